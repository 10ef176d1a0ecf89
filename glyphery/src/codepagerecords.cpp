// The code-page records, their hash by identifier and their index by name.
#include "codepagerecords.h"

#include "codepages_list.h"

#include <glyphery/packedset.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Glyphery
{
namespace
{
// Short names for the type flags, to keep the rows below readable. They are bits joined with |, as
// in W | D for a page that counts as both Windows and MS-DOS.
constexpr std::uint8_t W = typeWindows, D = typeMSDOS, M = typeMacintosh, I = typeISO, O = typeOther;

// One row for each code page, beginning with its identifier, its name, its display-name message
// and its tables. The position of a row is what the two indexes below store and what selects the
// page's set in SymbolSets. Both indexes are sorted from this table at compile time, so the
// searches do not depend on the order of the rows. Names are checked for repeats below, but
// identifiers are not: FindCodePage would reach only one of two rows with the same identifier.
constexpr CCodePageInfo kRecords[codePageCount] = {
    {437, "US_MSDOS", Korv::CMessage(u"MSG_US_MSDOS"), &kCodePage437, 255, D, 1, "?"},
    {720, "Arabic_TransparentASMO", Korv::CMessage(u"MSG_CODEPAGE_ARABIC_TRANSPARENT_ASMO"), &kCodePage720, 255, D, 1, "?"},
    {737, "Greek_737", Korv::CMessage(u"MSG_GREEK_737"), &kCodePage737, 255, D, 1, "?"},
    {775, "Baltic_MSDOS", Korv::CMessage(u"MSG_BALTIC_MSDOS"), &kCodePage775, 255, D, 1, "?"},
    {850, "LatinI_MSDOS", Korv::CMessage(u"MSG_LATIN_I_MSDOS"), &kCodePage850, 255, D, 1, "?"},
    {852, "Slavic_MSDOS", Korv::CMessage(u"MSG_SLAVIC_MSDOS"), &kCodePage852, 255, D, 1, "?"},
    {855, "Cyrillic_MSDOS", Korv::CMessage(u"MSG_CODEPAGE_CYRILLIC_MSDOS"), &kCodePage855, 1, D, 1, "?"},
    {857, "Turkish_IBM", Korv::CMessage(u"MSG_TURKISH_MSDOS"), &kCodePage857, 255, D, 1, "?"},
    {862, "Hebrew_MSDOS", Korv::CMessage(u"MSG_CODEPAGE_HEBREW_MSDOS"), &kCodePage862, 255, D, 1, "?"},
    {866, "Russian_MSDOS", Korv::CMessage(u"MSG_RUSSIAN_MSDOS"), &kCodePage866, 255, D, 1, "?"},
    {869, "Greek_869", Korv::CMessage(u"MSG_GREEK_869"), &kCodePage869, 255, D, 1, "?"},
    {874, "Thai", Korv::CMessage(u"MSG_CODEPAGE_THAI"), &kCodePage874, 222, W | D, 1, "?"},
    {932, "Japan_SJIS", Korv::CMessage(u"MSG_CODEPAGE_JAPAN_SJIS"), &kCodePage932, 128, W | D, 2, "?"},
    {936, "Chinese_Simpl_GB", Korv::CMessage(u"MSG_CODEPAGE_CHINESE_SIMPL_GB"), &kCodePage936, 134, W | D, 2, "?"},
    {949, "Korean", Korv::CMessage(u"MSG_CODEPAGE_KOREAN"), &kCodePage949, 129, W | D, 2, "?"},
    {950, "Chinese_Trad_Big", Korv::CMessage(u"MSG_CODEPAGE_CHINESE_TRAD_BIG"), &kCodePage950, 136, W | D, 2, "?"},
    {1250, "EasternEuropean", Korv::CMessage(u"MSG_EASTERN_EUROPEAN"), &kCodePage1250, 238, W, 1, "?"},
    {1251, "Cyrillic", Korv::CMessage(u"MSG_CYRILLIC"), &kCodePage1251, 204, W, 1, "?"},
    {1252, "Latin", Korv::CMessage(u"MSG_LATIN"), &kCodePage1252, 0, W, 1, "?"},
    {1253, "Greek", Korv::CMessage(u"MSG_GREEK"), &kCodePage1253, 161, W, 1, "?"},
    {1254, "Turkish", Korv::CMessage(u"MSG_TURKISH"), &kCodePage1254, 162, W, 1, "?"},
    {1255, "Hebrew", Korv::CMessage(u"MSG_CODEPAGE_HEBREW"), &kCodePage1255, 177, W, 1, "?"},
    {1256, "Arabic", Korv::CMessage(u"MSG_CODEPAGE_ARABIC"), &kCodePage1256, 178, W, 1, "?"},
    {1257, "Baltic", Korv::CMessage(u"MSG_BALTIC"), &kCodePage1257, 186, W, 1, "?"},
    {1258, "Vietnamese", Korv::CMessage(u"MSG_CODEPAGE_VIETNAMESE"), &kCodePage1258, 163, W | D, 1, "?"},
    {1361, "Korean_Johab", Korv::CMessage(u"MSG_CODEPAGE_KOREAN_JOHAB"), &kCodePage1361, 130, W, 2, "?"},
    {5000, "Tatar", Korv::CMessage(u"MSG_TATAR"), &kCodePage5000, 1, W, 1, "?"},
    {5001, "Tatar_MSDOS", Korv::CMessage(u"MSG_TATAR_MSDOS"), &kCodePage5001, 1, D, 1, "?"},
    {5002, "Armenian", Korv::CMessage(u"MSG_CODEPAGE_ARMENIAN"), &kCodePage5002, 1, W | I, 1, "?"},
    {5003, "Armenian_MSDOS", Korv::CMessage(u"MSG_CODEPAGE_ARMENIAN_MSDOS"), &kCodePage5003, 1, D, 1, "?"},
    {5004, "Armenian_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_ARMENIAN_MACINTOSH"), &kCodePage5004, 1, M, 1, "?"},
    {5005, "Hindi", Korv::CMessage(u"MSG_CODEPAGE_HINDI"), &kCodePage5005, 1, O, 1, "?"},
    {5006, "Bashkir", Korv::CMessage(u"MSG_CODEPAGE_BASHKIR"), &kCodePage5006, 1, W | D, 1, "?"},
    {5007, "Mathematical", Korv::CMessage(u"MSG_CODEPAGE_MATHEMATICAL"), &kCodePage5007, 161, W, 1, "?"},
    {5008, "Digits", Korv::CMessage(u"MSG_CODEPAGE_DIGITS"), &kCodePage5008, 1, O, 1, "?"},
    {5009, "Tajik", Korv::CMessage(u"MSG_CODEPAGE_TAJIK"), &kCodePage5009, 1, O, 1, "?"},
    {10000, "Roman_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_ROMAN_MACINTOSH"), &kCodePage10000, 1, M, 1, "?"},
    {10001, "Japan_Mac", Korv::CMessage(u"MSG_CODEPAGE_JAPAN_MAC"), &kCodePage10001, 1, M, 2, "?"},
    {10002, "Chinese_Trad_Mac", Korv::CMessage(u"MSG_CODEPAGE_CHINESE_TRAD_MAC"), &kCodePage10002, 1, M, 2, "?"},
    {10003, "Korean_Mac", Korv::CMessage(u"MSG_CODEPAGE_KOREAN_MAC"), &kCodePage10003, 1, M, 2, "?"},
    {10004, "Arabic_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_ARABIC_MACINTOSH"), &kCodePage10004, 1, M, 1, "?"},
    {10005, "Hebrew_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_HEBREW_MACINTOSH"), &kCodePage10005, 1, M, 1, "?"},
    {10006, "Greek_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_GREEK_MACINTOSH"), &kCodePage10006, 1, M, 1, "?"},
    {10007, "Cyrillic_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_CYRILLIC_MACINTOSH"), &kCodePage10007, 1, M, 1, "?"},
    {10008, "Chinese_Simpl_Mac", Korv::CMessage(u"MSG_CODEPAGE_CHINESE_SIMPL_MAC"), &kCodePage10008, 1, M, 2, "?"},
    {10017, "Ukrainian_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_UKRAINIAN_MACINTOSH"), &kCodePage10017, 1, M, 1, "?"},
    {10021, "Thai_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_THAI_MACINTOSH"), &kCodePage10021, 1, M, 1, "?"},
    {10029, "Latin2_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_LATIN2_MACINTOSH"), &kCodePage10029, 1, M, 1, "?"},
    {10079, "Icelandic_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_ICELANDIC_MACINTOSH"), &kCodePage10079, 1, M, 1, "?"},
    {10081, "Turkish_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_TURKISH_MACINTOSH"), &kCodePage10081, 1, M, 1, "?"},
    {10082, "Croatian_Macintosh", Korv::CMessage(u"MSG_CODEPAGE_CROATIAN_MACINTOSH"), &kCodePage10082, 1, M, 1, "?"},
    {20866, "KOI8", Korv::CMessage(u"MSG_KOI8"), &kCodePage20866, 1, I, 1, "?"},
    {28591, "Latin_ISO", Korv::CMessage(u"MSG_LATIN_ISO"), &kCodePage28591, 1, I, 1, "?"},
    {28592, "EasternEuropean_ISO", Korv::CMessage(u"MSG_EASTERN_EUROPEAN_ISO"), &kCodePage28592, 1, I, 1, "?"},
    {28593, "Turkish_ISO", Korv::CMessage(u"MSG_TURKISH_ISO"), &kCodePage28593, 1, I, 1, "?"},
    {28594, "Baltic_ISO", Korv::CMessage(u"MSG_BALTIC_ISO"), &kCodePage28594, 1, I, 1, "?"},
    {28595, "Cyrillic_ISO", Korv::CMessage(u"MSG_CYRILLIC_ISO"), &kCodePage28595, 1, I, 1, "?"},
    {28596, "Arabic_ISO", Korv::CMessage(u"MSG_CODEPAGE_ARABIC_ISO"), &kCodePage28596, 1, I, 1, "?"},
    {28597, "Greek_ISO", Korv::CMessage(u"MSG_GREEK_ISO"), &kCodePage28597, 1, I, 1, "?"},
    {28598, "Hebrew_ISO", Korv::CMessage(u"MSG_CODEPAGE_HEBREW_ISO"), &kCodePage28598, 1, I, 1, "?"},
    {28599, "Latin5_ISO", Korv::CMessage(u"MSG_CODEPAGE_LATIN5_ISO"), &kCodePage28599, 1, I, 1, "?"},
};

// Changing this number changes the enumeration order of CodePageInOrder as well as the hash.
constexpr unsigned bucketCount = 53;

// Record indexes bucket by bucket (id mod 53), ascending id within a bucket: the lookup order and
// the enumeration order.
struct CBucketIndex
{
    // Bucket b takes the places start[b] up to but not including start[b + 1] of order; the extra
    // element of start closes the last bucket. Both arrays hold bytes, so codePageCount must not
    // exceed 255.
    std::array<std::uint8_t, codePageCount> order{};
    std::array<std::uint8_t, bucketCount + 1> start{};
};

constexpr CBucketIndex MakeBucketIndex()
{
    CBucketIndex index;
    for (int i = 0; i < codePageCount; ++i)
        index.order[i] = static_cast<std::uint8_t>(i);
    // Sorting by bucket and then by identifier puts each bucket in one unbroken stretch. Bucket
    // 31, for example, holds 720, 932, 1250 and 28598, in that order.
    std::sort(index.order.begin(), index.order.end(), [](std::uint8_t a, std::uint8_t b) {
        unsigned ka = kRecords[a].Id % bucketCount, kb = kRecords[b].Id % bucketCount;
        return ka != kb ? ka < kb : kRecords[a].Id < kRecords[b].Id;
    });
    unsigned bucket = 0;
    for (int i = 0; i < codePageCount; ++i)
    {
        unsigned b = kRecords[index.order[i]].Id % bucketCount;
        // Sets the start of bucket b and of any empty buckets skipped on the way. The first two
        // places hold 10017 (bucket 0) and 850 (bucket 2), so at i = 1 both start[1] and start[2]
        // become 1, and bucket 1 is empty because its start equals the next one.
        while (bucket <= b)
            index.start[bucket++] = static_cast<std::uint8_t>(i);
    }
    // The buckets after the last one in use, and the closing element, point past the end of order,
    // so a search there finds nothing.
    while (bucket <= bucketCount)
        index.start[bucket++] = codePageCount;
    return index;
}

// Computed by the compiler, so lookups work even while other static objects are still being
// initialized.
constexpr CBucketIndex kBuckets = MakeBucketIndex();

// strcmp's order, usable in constant expressions: unsigned bytes.
constexpr int CompareNames(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        // Two equal bytes that are both 0 end the comparison as equal. The terminator is below
        // every other byte, so a prefix sorts first: "Arabic" comes before "Arabic_ISO".
        if (ca != cb || ca == 0)
            return ca < cb ? -1 : ca > cb ? 1 : 0;
    }
}

// Row positions sorted by name. FindCodePageByName searches with the same CompareNames; a
// different order in either place would break its binary search.
constexpr std::array<std::uint8_t, codePageCount> MakeNameIndex()
{
    std::array<std::uint8_t, codePageCount> order{};
    for (int i = 0; i < codePageCount; ++i)
        order[i] = static_cast<std::uint8_t>(i);
    std::sort(order.begin(), order.end(),
              [](std::uint8_t a, std::uint8_t b) { return CompareNames(kRecords[a].Name, kRecords[b].Name) < 0; });
    return order;
}

constexpr std::array<std::uint8_t, codePageCount> kNameIndex = MakeNameIndex();

constexpr bool NamesAreUnique()
{
    // Equal names are neighbours in the sorted index, so comparing each name with the one before
    // it is enough.
    for (int i = 1; i < codePageCount; ++i)
        if (CompareNames(kRecords[kNameIndex[i - 1]].Name, kRecords[kNameIndex[i]].Name) == 0)
            return false;
    return true;
}
static_assert(NamesAreUnique());

// Built on first use, by the start-up, so that the sets exist whatever the order in which the
// library's files are initialized.
Korv::CUnicodeSet* SymbolSets()
{
    // One set for each row of kRecords, at the same position as the row and not in bucket order.
    static Korv::CUnicodeSet sets[codePageCount];
    return sets;
}
} // namespace

const CCodePageInfo* FindCodePage(unsigned id)
{
    unsigned bucket = id % bucketCount;
    // Only the bucket of id is scanned: 1250 mod 53 is 31, so 720 and 932 are compared before 1250
    // is found. An unknown id, or one in an empty bucket, gives null.
    for (int i = kBuckets.start[bucket]; i < kBuckets.start[bucket + 1]; ++i)
        if (kRecords[kBuckets.order[i]].Id == id)
            return &kRecords[kBuckets.order[i]];
    return nullptr;
}

// For callers that need the page to exist: an unknown identifier is the internal error, where
// FindCodePage answers null.
const CCodePageInfo& GetCodePage(unsigned id)
{
    const CCodePageInfo* info = FindCodePage(id);
    if (!info)
        KORV_INTERNAL_ERROR();
    return *info;
}

const CCodePageInfo* FindCodePageByName(const char* name)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    const auto* it = std::lower_bound(kNameIndex.begin(), kNameIndex.end(), name, [](std::uint8_t i, const char* n) {
        return CompareNames(kRecords[i].Name, n) < 0;
    });
    // lower_bound gives the first name that is not below the one sought, which may be the end or a
    // different name, so both have to be ruled out. The comparison is case-sensitive.
    if (it == kNameIndex.end() || CompareNames(kRecords[*it].Name, name) != 0)
        return nullptr;
    return &kRecords[*it];
}

// Here index counts places in bucket order, not rows of kRecords: index 0 is code page 10017,
// whose row is number 45 counted from 0. Do not mix it with the answer of CodePageIndex.
const CCodePageInfo& CodePageInOrder(int index)
{
    KORV_ASSERT(index >= 0 && index < codePageCount);
    return kRecords[kBuckets.order[index]];
}

// The subtraction has a meaning only when info refers to an element of kRecords itself, as the
// references and pointers from the lookups above do. A copy of a record would give a wrong index.
int CodePageIndex(const CCodePageInfo& info) { return static_cast<int>(&info - kRecords); }

// Has to run before CodePageSymbols is of use, since until then the sets hold no characters of
// their pages. Each set is replaced as a whole, so a second call gives the same contents. If an
// image raises an error, the sets before it stay loaded.
void LoadCodePageSymbols()
{
    Korv::CUnicodeSet* sets = SymbolSets();
    for (int i = 0; i < codePageCount; ++i)
        Unicode::LoadPackedSet(sets[i], kRecords[i].Data->Symbols, kRecords[i].Data->SymbolsLength);
}

// Resets the sets one by one; the array itself remains, so LoadCodePageSymbols can fill it again.
void FreeCodePageSymbols()
{
    Korv::CUnicodeSet* sets = SymbolSets();
    for (int i = 0; i < codePageCount; ++i)
        sets[i].Reset();
}

// Answers a reference into the shared array and not a copy, so what the caller sees through it
// changes with LoadCodePageSymbols and FreeCodePageSymbols. info must be an element of kRecords,
// as CodePageIndex requires.
const Korv::CUnicodeSet& CodePageSymbols(const CCodePageInfo& info) { return SymbolSets()[CodePageIndex(info)]; }
} // namespace Glyphery
