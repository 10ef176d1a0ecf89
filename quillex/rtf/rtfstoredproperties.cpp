/*
 * Keeps a property set as two parallel lists, names and values paired by index, and moves it
 * between live sets and the archive. It also hands out storage ids and archives single destination
 * records.
 */
#include "rtf/rtfstoredproperties.h"

#include <atomic>

namespace Rtf
{
namespace
{
std::atomic<std::int32_t> storageIdCounter{0};

// The smallest archive form of a value: its type byte.
constexpr int minValueSize = 1;
// A string's compact length.
constexpr int minStringSize = 1;
} // namespace

// Returns the counter's value before the increment, so ids start at 0. The atomic step keeps two
// threads from getting the same id.
std::int32_t NextStorageId()
{
    return storageIdCounter.fetch_add(1);
}

// Appends to what is already stored; it does not clear the lists first.
void CStoredProperties::Assign(const CPropertySet& set)
{
    names.Reserve(names.GetSize() + set.Count());
    values.Reserve(values.GetSize() + set.Count());
    for (const auto& a : set)
    {
        names.Add(a.Name());
        values.Add(a.Value());
    }
}

// Adds in stored order to whatever the set already holds. Lists of unequal length are a program
// error here, since loading refuses them.
void CStoredProperties::CopyTo(CPropertySet& set) const
{
    if (names.GetSize() != values.GetSize())
        KORV_INTERNAL_ERROR();
    for (int i = 0; i < names.GetSize(); ++i)
        set.Add(names[i], values[i]);
}

void CStoredProperties::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << names << values;
        return;
    }
    // Reads by hand what the array operators wrote, a count and then the elements, so that counts
    // can be checked and reservations capped.
    int nameCount = ar.ReadCount(minStringSize);
    Korv::CArray<Korv::CUnicodeString> loadedNames;
    loadedNames.Reserve(std::min(nameCount, Korv::CArchive::maxPreparedElements));
    for (int i = 0; i < nameCount; ++i)
    {
        Korv::CUnicodeString name;
        ar >> name;
        loadedNames.Add(std::move(name));
    }
    // Names and values pair by index: a list whose counts differ cannot be a set.
    int valueCount = ar.ReadCount(minValueSize);
    ar.Check(valueCount == nameCount);
    Korv::CArray<CValue> loadedValues;
    loadedValues.Reserve(std::min(valueCount, Korv::CArchive::maxPreparedElements));
    for (int i = 0; i < valueCount; ++i)
    {
        CValue value;
        ar >> value;
        loadedValues.Add(value);
    }
    // Both lists are replaced together, so a failed load cannot leave new names beside old values.
    names = std::move(loadedNames);
    values = std::move(loadedValues);
}

// The call order is the archive format for both directions.
void CDestinationRecord::Serialize(Korv::CArchive& ar)
{
    ar.Transfer(name).Transfer(ignorable).Transfer(text).Transfer(id);
}
} // namespace Rtf
