// The two ordered filter collections of the entry object, and the fixed places of the filters.
#pragma once

#include "general/formatmodule.h"

#include <span>
#include <vector>

namespace Quillex
{
// A filter's place in its collection, with the creation function of the installed format module
// that offers the filter. A format that is not built has no module, so its filter is absent and the
// later ones move up.
struct CTextFilterSlot
{
    const char16_t* name;
    TextFilterFactory create;
};
struct CMetadataFilterSlot
{
    const char16_t* name;
    MetadataFilterFactory create;
};

std::vector<CTextFilterSlot> GetTextFilterSlots();
std::vector<CMetadataFilterSlot> GetMetadataFilterSlots();
// The filters that are not in the collection as built, but that SelectHtmlFilter may put in the
// place of the filter they replace.
std::vector<CTextFilterSlot> GetReplacingFilterSlots();

// The array both collections hold: no filter twice, no two filters of one name.
template <class I> class CFilterList
{
public:
    void Add(I* filter)
    {
        if (!filter)
            KORV_INTERNAL_ERROR();
        for (const Korv::CPtr<I>& held : m_filters)
            if (held.Get() == filter || held->GetName() == filter->GetName())
                KORV_INTERNAL_ERROR();
        m_filters.emplace_back(filter);
    }
    int GetCount() const { return static_cast<int>(m_filters.size()); }
    I* GetFilter(int index) const
    {
        if (index < 0 || index >= GetCount())
            KORV_INTERNAL_ERROR();
        return m_filters[static_cast<size_t>(index)].Get();
    }
    I* FindFilter(const Korv::CUnicodeString& name) const
    {
        for (const Korv::CPtr<I>& held : m_filters)
            if (held->GetName() == name)
                return held.Get();
        return nullptr;
    }
    int IndexOf(const Korv::CUnicodeString& name) const
    {
        for (int i = 0; i < GetCount(); ++i)
            if (m_filters[static_cast<size_t>(i)]->GetName() == name)
                return i;
        return -1;
    }
    void Replace(int index, I* filter) { m_filters.at(static_cast<size_t>(index)) = filter; }

private:
    std::vector<Korv::CPtr<I>> m_filters;
};

class CTextFormatFilterCollection : public ITextFormatFilterCollection
{
public:
    // Empty; the HTML filters that SelectHtmlFilter makes come from `htmlSlots` (when empty, those
    // of the installed modules: each replacing filter and the one it replaces).
    explicit CTextFormatFilterCollection(std::vector<CTextFilterSlot> htmlSlots = {});
    // One new filter of each slot that has a creation function, in order.
    void AddFilters(std::span<const CTextFilterSlot> slots);
    void Add(ITextFormatFilter* filter) { m_filters.Add(filter); }

    int GetCount() const override { return m_filters.GetCount(); }
    ITextFormatFilter* GetFilter(int index) const override { return m_filters.GetFilter(index); }
    ITextFormatFilter* FindFilter(const Korv::CUnicodeString& name) const override
    {
        return m_filters.FindFilter(name);
    }
    bool SelectHtmlFilter(const Korv::CUnicodeString& name) override;

private:
    TextFilterFactory FindHtmlFactory(const Korv::CUnicodeString& name) const;
    CFilterList<ITextFormatFilter> m_filters;
    std::vector<CTextFilterSlot> m_htmlSlots;
};

class CMetadataFormatFilterCollection : public IMetadataFormatFilterCollection
{
public:
    void AddFilters(std::span<const CMetadataFilterSlot> slots);
    void Add(IMetadataFormatFilter* filter) { m_filters.Add(filter); }

    int GetCount() const override { return m_filters.GetCount(); }
    IMetadataFormatFilter* GetFilter(int index) const override { return m_filters.GetFilter(index); }
    IMetadataFormatFilter* FindFilter(const Korv::CUnicodeString& name) const override
    {
        return m_filters.FindFilter(name);
    }

private:
    CFilterList<IMetadataFormatFilter> m_filters;
};
} // namespace Quillex
