/*
 * Keeps the header of a "WordDocument" stream as an image with fixed places, and reads and writes
 * the packed form of the file. The image holds a base and four counted parts, each placed as if
 * the part before it were full, so fields keep their offset whatever counts a file has. Reading
 * checks the base before any part is touched; writing puts out just the counted values.
 */
#include "doc/docfib.h"

#include "doc/docstrings.h"

#include <quillex/errors.h>

namespace Doc
{
namespace
{
// Offsets in the image, not in the file. The words start with their count at 32 and values at 34,
// which leaves 28 bytes, or 14 words, before the longs at 62.
constexpr int baseSize = 32;
constexpr int wordsAt = 32;
constexpr int longsAt = 62;
constexpr int pairsAt = 152;
constexpr int wordsNewAt = 1618;
constexpr int pairSize = 8;

struct CFibPart
{
    int countAt;
    int maximum;
    int valueSize;
};

// The four variable parts in file order.
constexpr CFibPart fibParts[] = {
    {wordsAt, CFib::maxWords, 2},
    {longsAt, CFib::maxLongs, 4},
    {pairsAt, CFib::maxPairs, pairSize},
    {wordsNewAt, CFib::maxWordsNew, 2},
};

void CheckPair(int pair)
{
    if (pair < 0 || pair >= CFib::maxPairs)
        KORV_INTERNAL_ERROR();
}
} // namespace

const std::uint8_t* CFib::At(int offset, int size) const
{
    // The size is subtracted from the limit instead of added to the offset, so a large offset
    // cannot overflow the test.
    if (offset < 0 || offset > imageSize - size)
        KORV_INTERNAL_ERROR();
    return &m_image[static_cast<size_t>(offset)];
}

std::uint16_t CFib::Word(int offset) const
{
    return GetWord(At(offset, 2));
}

void CFib::SetWord(int offset, std::uint16_t value)
{
    Doc::SetWord(const_cast<std::uint8_t*>(At(offset, 2)), value);
}

std::uint32_t CFib::Long(int offset) const
{
    return GetLong(At(offset, 4));
}

void CFib::SetLong(int offset, std::uint32_t value)
{
    Doc::SetLong(const_cast<std::uint8_t*>(At(offset, 4)), value);
}

std::int32_t CFib::GetCount(int index) const
{
    if (index < 0 || index >= maxLongs)
        KORV_INTERNAL_ERROR();
    // The 2 steps over the count word: index 3 lies at 62 + 2 + 12 = 76.
    return static_cast<std::int32_t>(Long(longsAt + 2 + 4 * index));
}

void CFib::SetCount(int index, std::int32_t value)
{
    if (index < 0 || index >= maxLongs)
        KORV_INTERNAL_ERROR();
    SetLong(longsAt + 2 + 4 * index, static_cast<std::uint32_t>(value));
}

std::int32_t CFib::GetFc(int pair) const
{
    CheckPair(pair);
    // Pair 1 has its fc at 152 + 2 + 8 = 162 and its lcb four bytes on, at 166.
    return static_cast<std::int32_t>(Long(pairsAt + 2 + pairSize * pair));
}

std::uint32_t CFib::GetLcb(int pair) const
{
    CheckPair(pair);
    return Long(pairsAt + 6 + pairSize * pair);
}

void CFib::SetPair(int pair, std::uint32_t fc, std::uint32_t lcb)
{
    CheckPair(pair);
    SetLong(pairsAt + 2 + pairSize * pair, fc);
    SetLong(pairsAt + 6 + pairSize * pair, lcb);
}

void CFib::Read(Korv::CArchive& ar)
{
    // Values beyond a file's counts are not read, so they stay zero from here.
    m_image.fill(0);
    ReadFixed(ar, m_image.data(), baseSize);
    // Word 6/95 and older files are of another layout: they are refused in their own words.
    if (GetIdent() == word6Identifier || (GetIdent() == identifier && GetVersion() <= lastOldVersion))
        Korv::GenerateCheck(ERR_QLX_DOC_OLD_VERSION_NOT_SUPPORTED);
    if (GetIdent() != identifier || GetVersion() >= firstUnsupportedVersion)
        Korv::GenerateCheck(Quillex::ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION);
    if (IsEncrypted())
        Korv::GenerateCheck(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    if (IsTemplate())
        Korv::GenerateCheck(ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED);
    if (IsGlossary())
        Korv::GenerateCheck(ERR_QLX_DOC_AUTOTEXT_NOT_SUPPORTED);
    for (const CFibPart& part : fibParts)
    {
        ReadFixed(ar, &m_image[static_cast<size_t>(part.countAt)], 2);
        const int count = Word(part.countAt);
        // A longer part is cut to what the image holds and the rest skipped: with a maximum of 22
        // longs, a count of 25 skips 12 bytes. The stored count is lowered too, so that Write
        // agrees with the image.
        const int kept = count <= part.maximum ? count : part.maximum;
        ReadFixed(ar, &m_image[static_cast<size_t>(part.countAt + 2)], kept * part.valueSize);
        if (count > part.maximum)
        {
            CheckRemaining(ar, std::int64_t{count - part.maximum} * part.valueSize);
            ar.Skip(std::int64_t{count - part.maximum} * part.valueSize);
            SetWord(part.countAt, static_cast<std::uint16_t>(part.maximum));
        }
    }
}

void CFib::Write(Korv::CArchive& ar) const
{
    ar.Write(m_image.data(), baseSize);
    for (const CFibPart& part : fibParts)
    {
        const int count = Word(part.countAt);
        if (count > part.maximum)
            KORV_INTERNAL_ERROR();
        // Values at or beyond the count are not written, even if they were set in the image.
        ar.Write(&m_image[static_cast<size_t>(part.countAt)], 2 + count * part.valueSize);
    }
}

void CFib::SetDefaults()
{
    m_image.fill(0);
    SetWord(0, identifier);
    SetWord(2, 0x00C1);
    SetWord(4, 0x3AF6);
    SetWord(6, 0x0409);
    SetWord(8, 0);
    SetWord(10, 0x10F8);
    SetWord(12, 0x00BF);
    SetLong(14, 0);
    m_image[19] &= static_cast<std::uint8_t>(~0x10);
    SetWord(wordsAt, maxWords);
    SetWord(longsAt, maxLongs);
    // This count makes Write put out 2 + 164 * 8 = 1314 bytes for the pairs.
    SetWord(pairsAt, 164);
    SetWord(wordsNewAt, 2);
    SetWord(wordsNewAt + 2, 0x010C);
}
} // namespace Doc
