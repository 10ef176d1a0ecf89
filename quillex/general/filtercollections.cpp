/*
 * Turns the registered filter entries into slots and fills the two filter collections from them.
 * AddFilters creates a filter for each slot that has a creation function, and the collection
 * refuses a second one of the same name. The text collection also keeps its own HTML slots, from
 * which SelectHtmlFilter later makes a filter and puts it at the index of its partner, so count
 * and order stay the same.
 */
#include "general/filtercollections.h"

namespace Quillex
{
namespace
{
CTextFilterSlot TextSlot(const char16_t* name)
{
    // A name without an entry still gives a slot, with a null creation function; FindHtmlFactory
    // then returns null for it, just as for an unknown name.
    const CTextFilterEntry* entry = FindTextFilterEntry(name);
    return {name, entry ? entry->create : nullptr};
}

// The filter whose place the named one takes when selected: the one it replaces, or the one that
// replaces it; empty when it has no such partner.
Korv::CUnicodeString PartnerOf(const Korv::CUnicodeString& name)
{
    // If entry B replaces A, this branch answers A for B, and the loop below answers B for A, so a
    // selection can be undone by selecting the other name.
    if (const CTextFilterEntry* entry = FindTextFilterEntry(name); entry && entry->replaces)
        return entry->replaces;
    for (const CTextFilterEntry* entry : GetTextFilterEntries())
        if (entry->replaces && name == entry->replaces)
            return entry->name;
    return {};
}

template <class Collection, class Slot> void AddFromSlots(Collection& collection, std::span<const Slot> slots)
{
    for (const Slot& slot : slots)
        if (slot.create)
        {
            auto filter = slot.create();
            // The filter must report the name its slot was registered under, since later lookups
            // go by GetName.
            if (!filter || !(filter->GetName() == slot.name))
                KORV_INTERNAL_ERROR();
            collection.Add(filter.Get());
        }
}
} // namespace

std::vector<CTextFilterSlot> GetTextFilterSlots()
{
    std::vector<CTextFilterSlot> slots;
    for (const CTextFilterEntry* entry : ByPlace(GetTextFilterEntries(), &CTextFilterEntry::place))
        slots.push_back({entry->name, entry->create});
    return slots;
}

std::vector<CMetadataFilterSlot> GetMetadataFilterSlots()
{
    std::vector<CMetadataFilterSlot> slots;
    for (const CMetadataFilterEntry* entry :
         ByPlace(GetMetadataFilterEntries(), &CMetadataFilterEntry::place))
        slots.push_back({entry->name, entry->create});
    return slots;
}

std::vector<CTextFilterSlot> GetReplacingFilterSlots()
{
    std::vector<CTextFilterSlot> slots;
    for (const CTextFilterEntry* entry : GetTextFilterEntries())
        if (entry->replaces)
            slots.push_back({entry->name, entry->create});
    return slots;
}

CTextFormatFilterCollection::CTextFormatFilterCollection(std::vector<CTextFilterSlot> htmlSlots)
    : m_htmlSlots(std::move(htmlSlots))
{
    if (!m_htmlSlots.empty())
        return;
    for (const CTextFilterSlot& slot : GetReplacingFilterSlots())
    {
        // Both directions need a factory: an entry B that replaces A adds A, then B. The slot was
        // made from an entry with replaces set, which is why the lookup is used without a null
        // test.
        m_htmlSlots.push_back(TextSlot(FindTextFilterEntry(slot.name)->replaces));
        m_htmlSlots.push_back(slot);
    }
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
    const Korv::CUnicodeString replaced = PartnerOf(name);
    if (replaced.IsEmpty())
        return false;
    const int index = m_filters.IndexOf(replaced);
    // A filter whose format is not built cannot be selected.
    const TextFilterFactory create = FindHtmlFactory(name);
    // Tested before anything is created, so a refused selection leaves the collection as it was;
    // the index is -1 when the partner is not held.
    if (index < 0 || !create)
        return false;
    Korv::CPtr<ITextFormatFilter> filter = create();
    if (!filter || !(filter->GetName() == name))
        KORV_INTERNAL_ERROR();
    // Replace does not look for duplicates as Add does; the FindFilter test at the top keeps the
    // names unique.
    m_filters.Replace(index, filter.Get());
    return true;
}
} // namespace Quillex
