/*
 * Holds a block's kind and raw sprm bytes, carries both through an archive, and answers section
 * questions by searching the bytes at each call, so no parsed value is cached. Only kind 1 is
 * searched; other kinds get the defaults. The registration pair ties the class to its archive
 * name.
 */
#include "doc/docblockstorage.h"

#include "doc/docproperties.h"

#include <korv/archive.h>

namespace Doc
{
CBlockStorage::CBlockStorage(int kind, const Korv::CArray<std::uint8_t>* sprms) : kind(kind)
{
    if (sprms)
        this->sprms = *sprms;
}

bool CBlockStorage::HasTitlePage() const
{
    constexpr std::uint16_t sprmSFTitlePage = 0x300A;
    std::int32_t value = 0;
    // The kind test comes first, so row and paragraph bytes are not searched and cannot raise the
    // corrupt-file error here.
    return kind == 1 && FindLastSprmValue(sprms, sprmSFTitlePage, value) && value != 0;
}

Quillex::CKeptPageWords CBlockStorage::GetPageWords() const
{
    constexpr std::uint16_t sprmSXaPage = 0xB01F;
    constexpr std::uint16_t sprmSYaPage = 0xB020;
    constexpr std::uint16_t sprmSBOrientation = 0x301D;
    // The orientation's values: 1 portrait, 2 landscape.
    constexpr std::int32_t landscape = 2;
    Quillex::CKeptPageWords words;
    if (kind != 1)
        return words;
    std::int32_t value = 0;
    if (FindLastSprmValue(sprms, sprmSXaPage, value))
        words.width = value;
    if (FindLastSprmValue(sprms, sprmSYaPage, value))
        words.height = value;
    if (FindLastSprmValue(sprms, sprmSBOrientation, value))
        words.landscape = value == landscape;
    return words;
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
    // Reads into locals in the order of the storing branch; a load that throws leaves kind and
    // sprms as they were.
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
