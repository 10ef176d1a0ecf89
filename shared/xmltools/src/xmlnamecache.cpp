/*
 * Stores a converted name in an open-addressed table keyed by two addresses, doubling the table as
 * it fills.
 */
#include "xmlnamecache.h"

void CNameCache::Insert(const char* first, const char* second, const CParsedName* name)
{
    if (m_names.size() * 2 > m_slots.size())
    {
        // At most half full, so that probes stay short.
        std::vector<CSlot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const CSlot& slot : old)
            if (slot.name)
                Insert(slot.first, slot.second, slot.name);
    }
    // The table starts at 64 slots and doubles, so size minus one is a valid mask.
    size_t mask = m_slots.size() - 1;
    size_t i = Hash(first, second) & mask;
    while (m_slots[i].name)
        i = (i + 1) & mask;
    m_slots[i] = {first, second, name};
}
