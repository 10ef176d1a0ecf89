/*
 * Instantiates the map array for its three value kinds and ties attribute names to the current
 * archive's collection and the name table.
 */
#include "tools/maparray.h"

#include "engine/attributenametable.h"
#include "engine/repeatobjectcollection.h"

namespace Text
{
template class CMapArray<std::int32_t>;
template class CMapArray<Korv::CUnicodeString>;
template class CMapArray<Korv::CPtr<Korv::IObject>>;

void WriteAttributeName(Korv::CArchive& ar, const Korv::CUnicodeString& name)
{
    CRepeatObjectCollection::Current().WriteName(ar, name);
}

const Korv::CUnicodeString& InternAttributeName(const Korv::CUnicodeString& name)
{
    return CAttributeNameTable::Intern(name);
}

Korv::CUnicodeString ReadAttributeName(Korv::CArchive& ar)
{
    // Interning makes equal names share one entry; the result is returned by value.
    return CAttributeNameTable::Intern(CRepeatObjectCollection::Current().ReadName(ar));
}
} // namespace Text
