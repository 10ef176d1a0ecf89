#include "doc/docblockstorage.h"

#include <korv/archive.h>

namespace Doc
{
CBlockStorage::CBlockStorage(int kind, const Korv::CArray<std::uint8_t>* sprms) : kind(kind)
{
    if (sprms)
        this->sprms = *sprms;
}

void CBlockStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar.WriteSmallValue(kind);
        ar << sprms;
        return;
    }
    int k = 0;
    Korv::CArray<std::uint8_t> bytes;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        k = ar.ReadSmallValue();
        ar >> bytes;
    });
    kind = k;
    sprms = std::move(bytes);
}

void RegisterDocBlockStorage()
{
    Korv::RegisterClass<CBlockStorage>(Quillex::docBlockStorageClassName);
}

void UnregisterDocBlockStorage()
{
    Korv::UnregisterCreateObjectFunction(typeid(CBlockStorage));
}
} // namespace Doc
