// Neighbouring keys of the US English (QWERTY) and Russian keyboards.
#include <glyphery/lookalikes.h>

#include <array>
#include <cstdint>
#include <span>

namespace Unicode
{
namespace
{
// A key and the keys next to it, as listed; the relation need not be symmetric.
struct CKeyRow
{
    char16_t Key;
    const char16_t* Neighbours;
};

constexpr CKeyRow englishRows[] = {
    {u'a', u"qswz"},   {u'b', u"ghnv"},   {u'c', u"dfvx"},   {u'd', u"cefrsx"}, {u'e', u"drsw"},
    {u'f', u"cdgrtv"}, {u'g', u"bfhtvy"}, {u'h', u"bgjnuy"}, {u'i', u"jkou"},   {u'j', u"hikmnu"},
    {u'k', u"ijlo"},   {u'l', u"kop"},    {u'm', u"jkn"},    {u'n', u"bhjm"},   {u'o', u"iklp"},
    {u'p', u"o"},      {u'q', u"aw"},     {u'r', u"deft"},   {u's', u"adewxz"}, {u't', u"fgry"},
    {u'u', u"hijy"},   {u'v', u"bcfg"},   {u'w', u"aeqs"},   {u'x', u"cdsz"},   {u'y', u"ghtu"},
    {u'z', u"asx"},
};

constexpr CKeyRow russianRows[] = {
    {u'а', u"векмпс"}, {u'б', u"длью"},   {u'в', u"аксучы"}, {u'г', u"норш"}, {u'д', u"бжзлщю"},
    {u'е', u"акнп"},   {u'ж', u"дзхэ"},   {u'з', u"джхщ"},   {u'и', u"мпрт"}, {u'й', u"фц"},
    {u'к', u"авеу"},   {u'л', u"бдошщь"}, {u'м', u"аипс"},   {u'н', u"гепр"}, {u'о', u"глртшь"},
    {u'п', u"аеимнр"}, {u'р', u"гинопт"}, {u'с', u"авмч"},   {u'т', u"иорь"}, {u'у', u"вкцы"},
    {u'ф', u"йцыя"},   {u'х', u"жзъэ"},   {u'ц', u"йуфы"},   {u'ч', u"всыя"}, {u'ш', u"глощ"},
    {u'щ', u"дзлш"},   {u'ъ', u"х"},      {u'ы', u"вуфцчя"}, {u'ь', u"блот"}, {u'э', u"жхъ"},
    {u'ю', u"бдж"},    {u'я', u"фчы"},
};

constexpr int keyCount = 64;

// Bit j of Masks[i]: the key of Base + j neighbours the key of Base + i.
struct CKeyboard
{
    unsigned short Language;
    char16_t Base;
    std::array<std::uint64_t, keyCount> Masks;
};

constexpr std::array<std::uint64_t, keyCount> BuildMasks(char16_t base, std::span<const CKeyRow> rows)
{
    std::array<std::uint64_t, keyCount> masks{};
    for (const CKeyRow& row : rows)
        for (const char16_t* n = row.Neighbours; *n; ++n)
            masks[static_cast<size_t>(row.Key - base)] |= std::uint64_t{1} << (*n - base);
    return masks;
}

constexpr CKeyboard keyboards[] = {
    {0x0409, u'a', BuildMasks(u'a', englishRows)},
    {0x0419, u'\u0430', BuildMasks(u'\u0430', russianRows)},
};

bool IsKey(const CKeyboard& keyboard, char16_t c)
{
    return c >= keyboard.Base && c - keyboard.Base < keyCount;
}
} // namespace

bool AreKeyboardNeighbours(unsigned short language, char16_t a, char16_t b)
{
    for (const CKeyboard& keyboard : keyboards)
    {
        if (keyboard.Language != language)
            continue;
        if (!IsKey(keyboard, a) || !IsKey(keyboard, b))
            return false;
        return (keyboard.Masks[static_cast<size_t>(a - keyboard.Base)] >> (b - keyboard.Base)) & 1;
    }
    return false;
}
} // namespace Unicode
