/*
 * Gives the header instances and the type code of a picture record type, from two hash maps built
 * out of one constant table. FillBlipTables has to run before the maps are used, and after
 * ClearBlipTables a map lookup is an internal error until they are filled again. IsMetafileBlip
 * compares constants and needs no maps.
 */
#include "officeart/bliptypes.h"

#include <korv/hashmap.h>

#include <optional>

namespace Quillex
{
namespace
{
struct CBlipKind
{
    int recordType;
    CBlipInstances instances;
    int typeCode;
};

// The first instance of a pair means one UID, the second two: a PNG header with 0x6E1 is read with
// two UIDs.
const CBlipKind blipKinds[] = {
    {blipTypeEmf, {0x3D4, 0x3D5}, 2},     {blipTypeWmf, {0x216, 0x217}, 3},
    {blipTypePict, {0x542, 0x543}, 4},    {blipTypeJpeg, {0x46A, 0x46B}, 5},
    {blipTypePng, {0x6E0, 0x6E1}, 6},     {blipTypeDib, {0x7A8, 0x7A9}, 7},
    {blipTypeTiff, {0x6E4, 0x6E5}, 0x11}, {blipTypeCmykJpeg, {0x6E2, 0x6E3}, 0x12},
};

struct CBlipTables
{
    Korv::CHashMap<int, CBlipInstances> instanceMap;
    Korv::CHashMap<int, int> typeMap;
};

std::optional<CBlipTables> tables;

const CBlipTables& Tables()
{
    if (!tables)
        KORV_INTERNAL_ERROR(); // the library's start-up fills them
    return *tables;
}
} // namespace

void FillBlipTables()
{
    tables.emplace();
    tables->instanceMap.InitHashTable(Korv::UpperPrimeNumber(7));
    tables->typeMap.InitHashTable(Korv::UpperPrimeNumber(7));
    for (const CBlipKind& kind : blipKinds)
        tables->instanceMap.SetAt(kind.recordType, kind.instances);
    for (const CBlipKind& kind : blipKinds)
        tables->typeMap.SetAt(kind.recordType, kind.typeCode);
}

void ClearBlipTables()
{
    if (!tables)
        return;
    tables->typeMap.RemoveAll();
    tables->instanceMap.RemoveAll();
    tables.reset();
}

bool IsBlipHeader(const CRecordHeader& header)
{
    CBlipInstances instances{};
    // PICT has a table row, so its instances and type code can be looked up, yet its headers are
    // refused here and ReadBlipOrAtom reads such a record as an atom.
    if (header.GetType() == blipTypePict || !Tables().instanceMap.Lookup(header.GetType(), instances))
        return false;
    return header.GetInstance() == instances.oneUid || header.GetInstance() == instances.twoUids;
}

CBlipInstances GetBlipInstances(int recordType)
{
    return Tables().instanceMap.Get(recordType);
}

int GetBlipTypeCode(int recordType)
{
    return Tables().typeMap.Get(recordType);
}

bool IsMetafileBlip(int recordType)
{
    return recordType == blipTypeEmf || recordType == blipTypeWmf || recordType == blipTypePict;
}
} // namespace Quillex
