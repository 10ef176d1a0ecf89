// Compound letters (such as German umlauts written with a following e) and Arabic vowel marks.
#include <glyphery/letterssets.h>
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

constexpr CCharEntry defaultCompounds[] = {
    {0x00C6, u"AE"}, {0x00DF, u"ss"},           {0x00E6, u"ae"},           {0x0152, u"OE"},
    {0x0153, u"oe"}, {0x04D4, u"\u0410\u0415"}, {0x04D5, u"\u0430\u0435"},
};
static_assert(IsSortedTable(defaultCompounds));
constexpr CCharTable defaultCompoundTable(defaultCompounds);
constexpr CCharEntry germanCompounds[] = {
    {0x00C4, u"AE"}, {0x00D6, u"OE"}, {0x00DC, u"UE"}, {0x00E4, u"ae"}, {0x00F6, u"oe"}, {0x00FC, u"ue"},
};
static_assert(IsSortedTable(germanCompounds));

constexpr CLayeredTable defaultTable{{}, &defaultCompoundTable};
constexpr CLayeredTable germanTable{germanCompounds, &defaultCompoundTable};
constexpr CLayeredTable noCompounds{{}, nullptr};

// The German law variants 0x8807..0x9C07 keep the default table.
constexpr Glyphery::CLanguageRecord<CLayeredTable> compoundRecords[] = {
    {0x0407, &germanTable}, {0x0807, &germanTable}, {0x0C07, &germanTable}, {0x1007, &germanTable},
    {0x1407, &germanTable}, {0x8007, &germanTable}, {0x8407, &germanTable}, {0x0612, &noCompounds},
};

const CLayeredTable& CompoundsFor(unsigned short language)
{
    return Glyphery::SelectForLanguage<CLayeredTable>(compoundRecords, defaultTable, language);
}
} // namespace

const char16_t* ExpandCompoundLetter(char16_t letter, unsigned short language)
{
    return Glyphery::Lookup(CompoundsFor(language), letter);
}

Korv::CUnicodeString ExpandCompoundLetters(const Korv::CUnicodeString& text, unsigned short language)
{
    const CLayeredTable& table = CompoundsFor(language);
    return Glyphery::MapCharacters(text, [&](int, char16_t c) { return Glyphery::Lookup(table, c); });
}

Korv::CUnicodeString DropOptionalVowels(const Korv::CUnicodeString& text, unsigned short language)
{
    Korv::CUnicodeString result = ExpandCompoundLetters(text, language);
    std::u16string& units = result.Std();
    std::erase_if(units, [](char16_t c) { return LettersSets::ArabicVowels.Has(c); });
    return result;
}
} // namespace Unicode
