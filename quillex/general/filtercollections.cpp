#include "general/filtercollections.h"

namespace Quillex
{
namespace
{
constexpr const char16_t* htmlFilterName = u"HtmlFilter";
constexpr const char16_t* htmlOnLibxmlFilterName = u"HtmlOnLibxmlFilter";

// Collection order. The format modules' filters take their places by name.
const char16_t* const textFilterPlaces[] = {
    u"RtfFilter",  u"WordDocFilter", u"WordDocXFilter", u"DocxXmlFilter", u"PlainTextFilter",
    u"PptFilter",  u"PptxFilter",    u"PptxXmlFilter",  u"XlsFilter",     u"XlsxFilter",
    u"OdtFilter",  u"OdpFilter",     u"OdsFilter",      u"MonolingualDocumentFilter", htmlFilterName,
};

const char16_t* const metadataFilterPlaces[] = {
    u"DocMetadataFilter",  u"RtfMetadataFilter",  u"XlsMetadataFilter", u"PptMetadataFilter",
    u"DocxMetadataFilter", u"XlsxMetadataFilter", u"PptxMetadataFilter", u"OdtMetadataFilter",
    u"OdpMetadataFilter",  u"OdsMetadataFilter",
};

CTextFilterSlot TextSlot(const char16_t* name)
{
    const CTextFilterEntry* entry = FindTextFilterEntry(name);
    return {name, entry ? entry->create : nullptr};
}

template <class Collection, class Slot> void AddFromSlots(Collection& collection, std::span<const Slot> slots)
{
    for (const Slot& slot : slots)
        if (slot.create)
        {
            auto filter = slot.create();
            if (!filter || !(filter->GetName() == slot.name))
                KORV_INTERNAL_ERROR();
            collection.Add(filter.Get());
        }
}
} // namespace

std::vector<CTextFilterSlot> GetTextFilterSlots()
{
    std::vector<CTextFilterSlot> slots;
    for (const char16_t* name : textFilterPlaces)
        slots.push_back(TextSlot(name));
    return slots;
}

std::vector<CMetadataFilterSlot> GetMetadataFilterSlots()
{
    std::vector<CMetadataFilterSlot> slots;
    for (const char16_t* name : metadataFilterPlaces)
    {
        const CMetadataFilterEntry* entry = FindMetadataFilterEntry(name);
        slots.push_back({name, entry ? entry->create : nullptr});
    }
    return slots;
}

CTextFilterSlot GetHtmlOnLibxmlFilterSlot()
{
    return TextSlot(htmlOnLibxmlFilterName);
}

CTextFormatFilterCollection::CTextFormatFilterCollection(std::vector<CTextFilterSlot> htmlSlots)
    : m_htmlSlots(std::move(htmlSlots))
{
    if (m_htmlSlots.empty())
        m_htmlSlots = {TextSlot(htmlFilterName), GetHtmlOnLibxmlFilterSlot()};
}

void CTextFormatFilterCollection::AddFilters(std::span<const CTextFilterSlot> slots)
{
    AddFromSlots(*this, slots);
}

void CMetadataFormatFilterCollection::AddFilters(std::span<const CMetadataFilterSlot> slots)
{
    AddFromSlots(*this, slots);
}

TextFilterFactory CTextFormatFilterCollection::FindHtmlFactory(const Korv::CUnicodeString& name) const
{
    for (const CTextFilterSlot& slot : m_htmlSlots)
        if (name == slot.name)
            return slot.create;
    return nullptr;
}

bool CTextFormatFilterCollection::SelectHtmlFilter(const Korv::CUnicodeString& name)
{
    if (FindFilter(name))
        return false; // already selected
    Korv::CUnicodeString replaced;
    if (name == htmlOnLibxmlFilterName)
        replaced = htmlFilterName;
    else if (name == htmlFilterName)
        replaced = htmlOnLibxmlFilterName;
    else
        return false;
    const int index = m_filters.IndexOf(replaced);
    // A filter whose format is not built cannot be selected.
    const TextFilterFactory create = FindHtmlFactory(name);
    if (index < 0 || !create)
        return false;
    Korv::CPtr<ITextFormatFilter> filter = create();
    if (!filter || !(filter->GetName() == name))
        KORV_INTERNAL_ERROR();
    m_filters.Replace(index, filter.Get());
    return true;
}
} // namespace Quillex
