// Accents that a language treats as optional: the letter without them, and the letters that
// reduce to a base letter.
#include <glyphery/lettervariants.h>

#include "languagekeyed.h"
#include "symboltable.h"

namespace Unicode
{
namespace
{
using Glyphery::CCharEntry;
using Glyphery::CCharTable;
using Glyphery::CLayeredTable;
using Glyphery::IsSortedTable;

// Greek, French and Spanish drop the accents of capital letters.
constexpr CCharEntry westernAccents[] = {
    {0x00C0, u"A"},      {0x00C1, u"A"},      {0x00C2, u"A"},      {0x00C8, u"E"},      {0x00C9, u"E"},
    {0x00CA, u"E"},      {0x00CC, u"I"},      {0x00CD, u"I"},      {0x00CE, u"I"},      {0x00D2, u"O"},
    {0x00D3, u"O"},      {0x00D4, u"O"},      {0x00D9, u"U"},      {0x00DA, u"U"},      {0x00DB, u"U"},
    {0x0100, u"A"},      {0x0102, u"A"},      {0x0104, u"A"},      {0x0106, u"C"},      {0x0108, u"C"},
    {0x010A, u"C"},      {0x010C, u"C"},      {0x010E, u"D"},      {0x0112, u"E"},      {0x0114, u"E"},
    {0x0116, u"E"},      {0x0118, u"E"},      {0x011A, u"E"},      {0x011C, u"G"},      {0x011E, u"G"},
    {0x0120, u"G"},      {0x0122, u"G"},      {0x0124, u"H"},      {0x0128, u"I"},      {0x012A, u"I"},
    {0x012C, u"I"},      {0x012E, u"I"},      {0x0134, u"J"},      {0x0136, u"K"},      {0x0139, u"L"},
    {0x013B, u"L"},      {0x013D, u"L"},      {0x0143, u"N"},      {0x0145, u"N"},      {0x0147, u"N"},
    {0x014C, u"O"},      {0x014E, u"O"},      {0x0150, u"O"},      {0x0154, u"R"},      {0x0156, u"R"},
    {0x0158, u"R"},      {0x015A, u"S"},      {0x015C, u"S"},      {0x015E, u"S"},      {0x0160, u"S"},
    {0x0162, u"T"},      {0x0164, u"T"},      {0x0168, u"U"},      {0x016A, u"U"},      {0x016C, u"U"},
    {0x016E, u"U"},      {0x0170, u"U"},      {0x0172, u"U"},      {0x0174, u"W"},      {0x0176, u"Y"},
    {0x0179, u"Z"},      {0x017B, u"Z"},      {0x017D, u"Z"},      {0x0386, u"\u0391"}, {0x0388, u"\u0395"},
    {0x0389, u"\u0397"}, {0x038A, u"\u0399"}, {0x038C, u"\u039F"}, {0x038E, u"\u03A5"}, {0x038F, u"\u03A9"},
    {0x1E80, u"W"},      {0x1E82, u"W"},      {0x1EF2, u"Y"},
};
static_assert(IsSortedTable(westernAccents));
constexpr CCharTable westernAccentTable(westernAccents);
// Old French also drops the diaeresis of E and I.
constexpr CCharEntry oldFrenchAccents[] = {{0x00CB, u"E"}, {0x00CF, u"I"}};
constexpr CCharEntry russianAccents[] = {{0x0401, u"\u0415"}, {0x0451, u"\u0435"}};
constexpr CCharEntry ukrainianAccents[] = {{0x0490, u"\u0413"}, {0x0491, u"\u0433"}};
constexpr CCharEntry arabicAccents[] = {
    {0x0622, u"\u0627"}, {0x0623, u"\u0627"}, {0x0624, u"\u0648"}, {0x0625, u"\u0627"}, {0x0626, u"\u064A"},
};
static_assert(IsSortedTable(arabicAccents));

// Each base letter with the letters that reduce to it, itself first. These strings are data of
// their own: they leave out U+011A, U+0170, U+0172, U+00CB and U+00CF.
constexpr CCharEntry westernLetters[] = {
    {0x0041, u"A\u00C0\u00C2\u00C1\u0100\u0102\u0104"},
    {0x0043, u"C\u0108\u0106\u010A\u010C"},
    {0x0044, u"D\u010E"},
    {0x0045, u"E\u00C8\u00C9\u00CA\u0112\u0114\u0116\u0118"},
    {0x0047, u"G\u011C\u011E\u0120\u0122"},
    {0x0048, u"H\u0124"},
    {0x0049, u"I\u00CE\u00CC\u00CD\u0128\u012A\u012C\u012E"},
    {0x004A, u"J\u0134"},
    {0x004B, u"K\u0136"},
    {0x004C, u"L\u0139\u013B\u013D"},
    {0x004E, u"N\u0143\u0145\u0147"},
    {0x004F, u"O\u00D4\u00D2\u00D3\u014C\u014E\u0150"},
    {0x0052, u"R\u0154\u0156\u0158"},
    {0x0053, u"S\u0160\u015A\u015C\u015E"},
    {0x0054, u"T\u0162\u0164"},
    {0x0055, u"U\u00D9\u00DB\u00DA\u0168\u016A\u016C\u016E"},
    {0x0057, u"W\u0174\u1E80\u1E82"},
    {0x0059, u"Y\u0176\u1EF2"},
    {0x005A, u"Z\u0179\u017B\u017D"},
    {0x0110, u"\u0110\u0110"},
    {0x0126, u"\u0126\u0126"},
    {0x013F, u"\u013F\u013F"},
    {0x0141, u"\u0141\u0141"},
    {0x0166, u"\u0166\u0166"},
    {0x0391, u"\u0391\u0386"},
    {0x0395, u"\u0395\u0388"},
    {0x0397, u"\u0397\u0389"},
    {0x0399, u"\u0399\u038A"},
    {0x039F, u"\u039F\u038C"},
    {0x03A5, u"\u03A5\u038E"},
    {0x03A9, u"\u03A9\u038F"},
};
static_assert(IsSortedTable(westernLetters));
constexpr CCharEntry russianLetters[] = {{0x0415, u"\u0415\u0401"}, {0x0435, u"\u0435\u0451"}};
constexpr CCharEntry ukrainianLetters[] = {{0x0413, u"\u0413\u0490"}, {0x0433, u"\u0433\u0491"}};
constexpr CCharEntry arabicLetters[] = {
    {0x0627, u"\u0627\u0622\u0623\u0625"},
    {0x0648, u"\u0648\u0624"},
    {0x064A, u"\u064A\u0626"},
};

struct COptionalAccents
{
    CLayeredTable Drop;    // a letter to the letter without its optional accents
    CLayeredTable Letters; // a base letter to the letters that reduce to it
};

constexpr COptionalAccents western{{westernAccents, nullptr}, {westernLetters, nullptr}};
constexpr COptionalAccents oldFrench{{oldFrenchAccents, &westernAccentTable}, {westernLetters, nullptr}};
constexpr COptionalAccents russian{{russianAccents, nullptr}, {russianLetters, nullptr}};
constexpr COptionalAccents ukrainian{{ukrainianAccents, nullptr}, {ukrainianLetters, nullptr}};
constexpr COptionalAccents arabic{{arabicAccents, nullptr}, {arabicLetters, nullptr}};
constexpr COptionalAccents none{{{}, nullptr}, {{}, nullptr}};

// Old Spanish 0x800A, Greek 0x8008 and the French and Russian identifiers not listed have none.
constexpr Glyphery::CLanguageRecord<COptionalAccents> accentRecords[] = {
    {0x0408, &western}, {0x040C, &western},   {0x040A, &western}, {0x080A, &western},   {0x0C0A, &western},
    {0x100A, &western}, {0x140A, &western},   {0x180A, &western}, {0x1C0A, &western},   {0x200A, &western},
    {0x240A, &western}, {0x280A, &western},   {0x2C0A, &western}, {0x300A, &western},   {0x340A, &western},
    {0x380A, &western}, {0x3C0A, &western},   {0x400A, &western}, {0x440A, &western},   {0x480A, &western},
    {0x4C0A, &western}, {0x500A, &western},   {0x840A, &western}, {0x800C, &oldFrench}, {0x0419, &russian},
    {0x8019, &russian}, {0x0022, &ukrainian}, {0x0001, &arabic},
};

const COptionalAccents& AccentsFor(unsigned short language)
{
    return Glyphery::SelectForLanguage<COptionalAccents>(accentRecords, none, language);
}
} // namespace

const char16_t* DropOptionalAccent(char16_t letter, unsigned short language)
{
    return Glyphery::Lookup(AccentsFor(language).Drop, letter);
}

void DropOptionalAccents(const char16_t* src, char16_t* dst, int count, unsigned short language)
{
    if (count <= 0)
        return;
    if (!src || !dst)
        KORV_INTERNAL_ERROR();
    const CLayeredTable& table = AccentsFor(language).Drop;
    for (int i = 0; i < count; ++i)
        dst[i] = Glyphery::Lookup(table, src[i])[0];
}

Korv::CUnicodeString DropOptionalAccents(const Korv::CUnicodeString& text, unsigned short language)
{
    const CLayeredTable& table = AccentsFor(language).Drop;
    Korv::CUnicodeString result = text;
    for (int i = 0; i < result.Length(); ++i)
    {
        const char16_t first = Glyphery::Lookup(table, result[i])[0];
        if (first != 0 && first != result[i])
            result.SetAt(i, first);
    }
    return result;
}

const char16_t* GetLettersWithOptionalAccents(char16_t letter, unsigned short language)
{
    return Glyphery::Lookup(AccentsFor(language).Letters, letter);
}
} // namespace Unicode
