/*
 * Translates attribute names to the numbers the program uses and back, by linear search through
 * constant tables. Two macros generate a pair of public functions per table, or only the
 * name-to-number one. Looking up an unknown name is an ordinary failure reported as false, whereas
 * asking for the name of an unlisted number is an internal error. Conversions for eight-digit
 * colours and two small string helpers complete the file.
 */
#include "oxml/oxmlvaluetables.h"

#include <korv/base.h>

#include <cstdio>
#include <span>

namespace OXml
{
namespace
{
// Either side may repeat within a table. Both searches stop at the first hit, so adding or moving
// a row can change results for existing rows.
struct CEntry
{
    const char16_t* name;
    int value;
};

// Tables in this order; entries in their order (the order decides which name a value gets).
constexpr CEntry borderStyles[] = {
    {u"nil", 0}, {u"none", 0}, {u"single", 1}, {u"thick", 1}, {u"dotted", 2}, {u"dashSmallGap", 3},
    {u"dashed", 4}, {u"dotDash", 5}, {u"dotDotDash", 6}, {u"double", 7}, {u"triple", 8},
    {u"thinThickSmallGap", 9}, {u"thickThinSmallGap", 10}, {u"thinThickThinSmallGap", 11},
    {u"thinThickMediumGap", 12}, {u"thickThinMediumGap", 13}, {u"thinThickThinMediumGap", 14},
    {u"thinThickLargeGap", 15}, {u"thickThinLargeGap", 16}, {u"thinThickThinLargeGap", 17}, {u"wave", 18},
    {u"doubleWave", 19}, {u"dashDotStroked", 20}, {u"threeDEmboss", 21}, {u"threeDEngrave", 22},
    {u"outset", 23}, {u"inset", 24}};
constexpr CEntry justifications[] = {{u"left", 0}, {u"center", 1}, {u"right", 2}, {u"both", 3}};
// Reading "bullet" gives 6, the first of its three rows; the rows for 8 and 7 exist so that those
// numbers can be written as "bullet" too. Likewise 2 is written as "lowerLetter", though
// "russianLower" also reads as 2.
constexpr CEntry numberFormats[] = {
    {u"none", 0}, {u"decimal", 1}, {u"lowerLetter", 2}, {u"russianLower", 2}, {u"upperLetter", 3},
    {u"russianUpper", 3}, {u"lowerRoman", 4}, {u"upperRoman", 5}, {u"bullet", 6}, {u"bullet", 8}, {u"bullet", 7}};
// There is no row for 0, so GetVerticalMergeName must not be called with it.
constexpr CEntry verticalMerges[] = {{u"continue", 2}, {u"restart", 1}};
constexpr CEntry lineRules[] = {{u"auto", 0}, {u"exact", 1}, {u"atLeast", 2}};
// The numbers are not row positions: "superscript" is 1 and "subscript" is 2.
constexpr CEntry verticalAligns[] = {{u"baseline", 0}, {u"subscript", 2}, {u"superscript", 1}};
// Rows are sorted by name here, so the numbers must be read from the entries and not from the
// order.
constexpr CEntry styleTypes[] = {{u"character", 1}, {u"numbering", 3}, {u"paragraph", 0}, {u"table", 2}};
constexpr CEntry widthTypes[] = {{u"nil", 0}, {u"pct", 1}, {u"dxa", 2}, {u"auto", 3}};
// Read only: no function turns these numbers back into names.
constexpr CEntry themeFonts[] = {{u"majorEastAsia", 0}, {u"majorBidi", 1}, {u"majorAscii", 2},
                                 {u"majorHAnsi", 3},    {u"minorEastAsia", 4}, {u"minorBidi", 5},
                                 {u"minorAscii", 6},    {u"minorHAnsi", 7}};
constexpr CEntry highlightColors[] = {
    {u"black", 0},     {u"blue", 1},        {u"cyan", 2},      {u"green", 3},       {u"magenta", 4},
    {u"red", 5},       {u"yellow", 6},      {u"white", 7},     {u"darkBlue", 8},    {u"darkCyan", 9},
    {u"darkGreen", 10}, {u"darkMagenta", 11}, {u"darkRed", 12}, {u"darkYellow", 13}, {u"darkGray", 14},
    {u"lightGray", 15}, {u"none", 16}};
constexpr CEntry placeholderTypes[] = {
    {u"title", 0}, {u"body", 1}, {u"ctrTitle", 2}, {u"subTitle", 3}, {u"dt", 4},     {u"sldNum", 5},
    {u"ftr", 6},   {u"hdr", 7},  {u"obj", 8},      {u"chart", 9},    {u"tbl", 10},   {u"clipArt", 11},
    {u"dgm", 12},  {u"media", 13}, {u"sldImg", 14}, {u"pic", 15}};
constexpr CEntry textAligns[] = {{u"ctr", 0}, {u"dist", 1}, {u"just", 2},    {u"justLow", 3},
                                 {u"l", 4},   {u"r", 5},    {u"thaiDist", 6}};
constexpr CEntry autoNumberSchemes[] = {
    {u"alphaLcParenBoth", 0},      {u"alphaUcParenBoth", 1},      {u"alphaLcParenR", 2},
    {u"alphaUcParenR", 3},         {u"alphaLcPeriod", 4},         {u"alphaUcPeriod", 5},
    {u"arabicParenBoth", 6},       {u"arabicParenR", 7},          {u"arabicPeriod", 8},
    {u"arabicPlain", 9},           {u"romanLcParenBoth", 10},     {u"romanUcParenBoth", 11},
    {u"romanLcParenR", 12},        {u"romanUcParenR", 13},        {u"romanLcPeriod", 14},
    {u"romanUcPeriod", 15},        {u"circleNumDbPlain", 16},     {u"circleNumWdBlackPlain", 17},
    {u"circleNumWdWhitePlain", 18}, {u"arabicDbPeriod", 19},      {u"arabicDbPlain", 20},
    {u"ea1ChsPeriod", 21},         {u"ea1ChsPlain", 22},          {u"ea1ChtPeriod", 23},
    {u"ea1ChtPlain", 24},          {u"ea1JpnChsDbPeriod", 25},    {u"ea1JpnKorPlain", 26},
    {u"ea1JpnKorPeriod", 27},      {u"arabic1Minus", 28},         {u"arabic2Minus", 29},
    {u"hebrew2Minus", 30},         {u"thaiAlphaPeriod", 31},      {u"thaiAlphaParenR", 32},
    {u"thaiAlphaParenBoth", 33},   {u"thaiNumPeriod", 34},        {u"thaiNumParenR", 35},
    {u"thaiNumParenBoth", 36},     {u"hindiAlphaPeriod", 37},     {u"hindiNumPeriod", 38},
    {u"hindiNumParenR", 39},       {u"hindiAlpha1Period", 40}};
constexpr CEntry cellTypes[] = {{u"b", 0}, {u"e", 1}, {u"inlineStr", 2}, {u"n", 3}, {u"s", 4}, {u"str", 5}};
// Numbered independently of borderStyles: "dotted" is 4 here and 2 there, "double" 6 here and 7
// there. The two sets must not be mixed.
constexpr CEntry cellBorderStyles[] = {
    {u"none", 0},         {u"thin", 1},          {u"medium", 2},          {u"dashed", 3},
    {u"dotted", 4},       {u"thick", 5},         {u"double", 6},          {u"hair", 7},
    {u"mediumDashed", 8}, {u"dashDot", 9},       {u"mediumDashDot", 10},  {u"dashDotDot", 11},
    {u"mediumDashDotDot", 12}, {u"slantDashDot", 13}};
// Also separate from justifications, where "left" is 0 and not 1.
constexpr CEntry horizontalAligns[] = {{u"general", 0}, {u"left", 1},    {u"center", 2},
                                       {u"right", 3},   {u"fill", 4},    {u"justify", 5},
                                       {u"centerContinuous", 6}, {u"distributed", 7}};
constexpr CEntry headerFooterTypes[] = {{u"default", 0}, {u"even", 1}, {u"first", 2}};

// Compares the whole name. On failure `value` is left untouched, so a caller can set a default
// beforehand but must not read an unset variable after false.
bool FindValue(std::span<const CEntry> table, const Korv::CUnicodeString& name, int& value)
{
    for (const CEntry& entry : table)
        if (name == entry.name)
        {
            value = entry.value;
            return true;
        }
    return false;
}

// Returns the first name listed for the number: in borderStyles 0 gives "nil" and not "none", and
// 1 gives "single" and not "thick".
Korv::CUnicodeString FindName(std::span<const CEntry> table, int value)
{
    for (const CEntry& entry : table)
        if (entry.value == value)
            return entry.name;
    // Reached only when no row has the number; callers must pass numbers that the table lists.
    KORV_INTERNAL_ERROR();
}
} // namespace

// `Kind` is pasted into the function name, so these functions cannot be found by searching for
// their full names. Each must match a declaration in the header.
#define OXML_VALUE_OPERATION(Kind, table) \
    bool Get##Kind##Value(const Korv::CUnicodeString& name, int& value) { return FindValue(table, name, value); }
// Adds the reverse function. Use it only for tables whose numbers are also written out.
#define OXML_BOTH_OPERATIONS(Kind, table) \
    OXML_VALUE_OPERATION(Kind, table)     \
    Korv::CUnicodeString Get##Kind##Name(int value) { return FindName(table, value); }

// Tables given only OXML_VALUE_OPERATION below are read but not written.
OXML_BOTH_OPERATIONS(BorderStyle, borderStyles)
OXML_BOTH_OPERATIONS(Justification, justifications)
OXML_BOTH_OPERATIONS(NumberFormat, numberFormats)
OXML_BOTH_OPERATIONS(VerticalMerge, verticalMerges)
OXML_BOTH_OPERATIONS(LineRule, lineRules)
OXML_BOTH_OPERATIONS(VerticalAlign, verticalAligns)
OXML_BOTH_OPERATIONS(StyleType, styleTypes)
OXML_BOTH_OPERATIONS(WidthType, widthTypes)
OXML_VALUE_OPERATION(ThemeFont, themeFonts)
OXML_BOTH_OPERATIONS(HighlightColor, highlightColors)
OXML_VALUE_OPERATION(PlaceholderType, placeholderTypes)
OXML_BOTH_OPERATIONS(TextAlign, textAligns)
OXML_BOTH_OPERATIONS(AutoNumberScheme, autoNumberSchemes)
OXML_BOTH_OPERATIONS(CellType, cellTypes)
OXML_VALUE_OPERATION(CellBorderStyle, cellBorderStyles)
OXML_VALUE_OPERATION(HorizontalAlign, horizontalAligns)
OXML_VALUE_OPERATION(HeaderFooterType, headerFooterTypes)
#undef OXML_BOTH_OPERATIONS
#undef OXML_VALUE_OPERATION

bool ParseArgbColor(const Korv::CUnicodeString& text, CArgbColor& color)
{
    // Exactly eight digits, alpha included; a six-digit colour is refused. `color` is assigned
    // only after all four pairs have parsed, so it keeps its old content on false.
    if (text.Length() != 8)
        return false;
    // In text order: alpha, red, green, blue.
    int bytes[4];
    for (int i = 0; i < 4; ++i)
    {
        const Korv::CUnicodeString pair = text.Mid(i * 2, 2);
        // Value takes a sign; a colour byte is two bare digits.
        if (pair[0] == u'+' || pair[0] == u'-' || !pair.Value(bytes[i], 16))
            return false;
    }
    color.alpha = static_cast<uint8_t>(bytes[0]);
    // The packed number has red in its lowest byte, the reverse of the text: "FF112233" gives
    // alpha 0xFF and color 0x332211.
    color.color = static_cast<uint32_t>(bytes[3]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 |
                  static_cast<uint32_t>(bytes[1]);
    return true;
}

// The inverse of ParseArgbColor: alpha 0xFF with color 0x332211 gives "FF112233". Bits of `color`
// above the lowest 24 are ignored, and the digits are upper case.
Korv::CUnicodeString FormatArgbColor(uint8_t alpha, uint32_t color)
{
    // Eight digits and the terminating zero. Each argument is at most 0xFF, so each takes exactly
    // two digits and the text fits.
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", alpha, color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    return Korv::CUnicodeString::FromUtf8(text);
}
} // namespace OXml

// Defined outside the namespace, like DiffersFromLiteral below.
void SplitString(Korv::CArray<Korv::CUnicodeString>& out, const Korv::CUnicodeString& text, char16_t delimiter,
                 int flags)
{
    // The library call takes a string and a bool: the single delimiter becomes a string of one
    // character, and any nonzero `flags` counts as true, with no separate bits.
    Korv::SplitStringsByDelimiter(out, text, Korv::CUnicodeString::FromChar(delimiter), flags != 0);
}

bool DiffersFromLiteral(const Korv::CUnicodeString& text, const char16_t* literal)
{
    // Built on the equality operator, so it agrees with the comparison FindValue makes.
    return !(text == literal);
}
