/*
 * Translates HTML and CSS attribute text into the codes, colours and measures of the text model,
 * and back. Most readers search small constant keyword tables; a nullable type is set to null
 * first and gets a value only when the text is understood, so bad input ends as null, not as an
 * error. Colour names are the exception to constant tables: they live in a map that
 * InitHtmlValueTables must build before a colour name is looked up and TermHtmlValueTables drops.
 * Writing goes from code to keyword, where several codes may share one keyword.
 */
#include "htmlfilter/htmlnullabletypes.h"

#include "general/listnumbering.h"
#include "general/texttools.h"

#include <text/formats.h>
#include <text/paragraph.h>
#include <win/platform.h>

#include <memory>
#include <unordered_map>

using Korv::CUnicodeString;

namespace Html
{
namespace
{
// One row of a table that is searched from the top, so where a keyword or a code occurs twice, the
// first row wins.
struct CKeyword
{
    int code;
    const char16_t* keyword;
};

// The codes 1 to 7 are also what a bare digit in a length stands for, see CNullableLength.
constexpr CKeyword fontSizes[] = {{1, u"xx-small"}, {2, u"x-small"}, {3, u"small"}, {4, u"medium"},
                                  {5, u"large"},    {6, u"x-large"}, {7, u"xx-large"}};
// Each unit is two letters long; CNullableLength relies on this when it cuts the last two
// characters off.
constexpr CKeyword lengthUnits[] = {{Text::unitPixel, u"px"},      {Text::unitThousandthInch, u"in"},
                                    {Text::unitMicrometre, u"mm"}, {Text::unitThousandthCm, u"cm"},
                                    {Text::unitPica, u"pc"},       {Text::unitPoint, u"pt"}};
constexpr CKeyword alignments[] = {{0, u"left"}, {1, u"center"}, {2, u"right"}, {3, u"justify"}};
constexpr CKeyword tableFrames[] = {{0, u"void"}, {1, u"above"}, {2, u"below"}, {3, u"border"}, {4, u"box"},
                                    {5, u"hsides"}, {6, u"lhs"}, {7, u"rhs"}, {8, u"vsides"}};
// "all" and "groups" share code 3, so they cannot be told apart once read.
constexpr CKeyword tableRules[] = {{3, u"all"}, {5, u"cols"}, {3, u"groups"}, {0, u"none"}, {8, u"rows"}};
constexpr CKeyword borderWidths[] = {{CBorderWidth::kindDefault, u"default"}, {CBorderWidth::kindThin, u"thin"},
                                     {CBorderWidth::kindMedium, u"medium"}, {CBorderWidth::kindThick, u"thick"}};
// Reading finds the first nine; writing gives every code 0 to 24 a keyword.
constexpr CKeyword borderStyles[] = {
    {0, u"none"},    {2, u"dotted"},  {3, u"dashed"},  {1, u"solid"},   {19, u"double"}, {22, u"groove"},
    {21, u"ridge"},  {24, u"inset"},  {23, u"outset"}, {7, u"solid"},   {4, u"dashed"},  {5, u"dashed"},
    {6, u"dotted"},  {7, u"solid"},   {8, u"solid"},   {9, u"double"},  {10, u"double"}, {11, u"double"},
    {12, u"double"}, {13, u"double"}, {14, u"double"}, {15, u"double"}, {16, u"double"}, {17, u"double"},
    {18, u"solid"},  {20, u"dashed"}};

// Compares the whole text without regard to case and returns null when no row matches.
template <size_t N> const CKeyword* FindKeyword(const CKeyword (&table)[N], const CUnicodeString& text)
{
    for (const CKeyword& k : table)
        if (text.CompareNoCase(k.keyword))
            return &k;
    return nullptr;
}

// The code must be in the table: an unknown one is an internal error, unlike in GetListTypeName,
// which falls back.
template <size_t N> const char16_t* FindCode(const CKeyword (&table)[N], int code)
{
    for (const CKeyword& k : table)
        if (k.code == code)
            return k.keyword;
    KORV_INTERNAL_ERROR();
}

// The extended colour keywords as 0xRRGGBB, without "lightgray" and with darkseagreen at 8FBC8B.
struct CNamedColor
{
    // Must be lower case, since FindNamedColor lowers the text before it looks it up.
    const char16_t* name;
    std::uint32_t rgb;
};
constexpr CNamedColor namedColors[] = {
    {u"aliceblue", 0xF0F8FF}, {u"antiquewhite", 0xFAEBD7}, {u"aqua", 0x00FFFF}, {u"aquamarine", 0x7FFFD4},
    {u"azure", 0xF0FFFF}, {u"beige", 0xF5F5DC}, {u"bisque", 0xFFE4C4}, {u"black", 0x000000},
    {u"blanchedalmond", 0xFFEBCD}, {u"blue", 0x0000FF}, {u"blueviolet", 0x8A2BE2}, {u"brown", 0xA52A2A},
    {u"burlywood", 0xDEB887}, {u"cadetblue", 0x5F9EA0}, {u"chartreuse", 0x7FFF00}, {u"chocolate", 0xD2691E},
    {u"coral", 0xFF7F50}, {u"cornflowerblue", 0x6495ED}, {u"cornsilk", 0xFFF8DC}, {u"crimson", 0xDC143C},
    {u"cyan", 0x00FFFF}, {u"darkblue", 0x00008B}, {u"darkcyan", 0x008B8B}, {u"darkgoldenrod", 0xB8860B},
    {u"darkgray", 0xA9A9A9}, {u"darkgreen", 0x006400}, {u"darkgrey", 0xA9A9A9}, {u"darkkhaki", 0xBDB76B},
    {u"darkmagenta", 0x8B008B}, {u"darkolivegreen", 0x556B2F}, {u"darkorange", 0xFF8C00},
    {u"darkorchid", 0x9932CC}, {u"darkred", 0x8B0000}, {u"darksalmon", 0xE9967A}, {u"darkseagreen", 0x8FBC8B},
    {u"darkslateblue", 0x483D8B}, {u"darkslategray", 0x2F4F4F}, {u"darkslategrey", 0x2F4F4F},
    {u"darkturquoise", 0x00CED1}, {u"darkviolet", 0x9400D3}, {u"deeppink", 0xFF1493}, {u"deepskyblue", 0x00BFFF},
    {u"dimgray", 0x696969}, {u"dimgrey", 0x696969}, {u"dodgerblue", 0x1E90FF}, {u"firebrick", 0xB22222},
    {u"floralwhite", 0xFFFAF0}, {u"forestgreen", 0x228B22}, {u"fuchsia", 0xFF00FF}, {u"gainsboro", 0xDCDCDC},
    {u"ghostwhite", 0xF8F8FF}, {u"gold", 0xFFD700}, {u"goldenrod", 0xDAA520}, {u"gray", 0x808080},
    {u"grey", 0x808080}, {u"green", 0x008000}, {u"greenyellow", 0xADFF2F}, {u"honeydew", 0xF0FFF0},
    {u"hotpink", 0xFF69B4}, {u"indianred", 0xCD5C5C}, {u"indigo", 0x4B0082}, {u"ivory", 0xFFFFF0},
    {u"khaki", 0xF0E68C}, {u"lavender", 0xE6E6FA}, {u"lavenderblush", 0xFFF0F5}, {u"lawngreen", 0x7CFC00},
    {u"lemonchiffon", 0xFFFACD}, {u"lightblue", 0xADD8E6}, {u"lightcoral", 0xF08080}, {u"lightcyan", 0xE0FFFF},
    {u"lightgoldenrodyellow", 0xFAFAD2}, {u"lightgreen", 0x90EE90}, {u"lightgrey", 0xD3D3D3},
    {u"lightpink", 0xFFB6C1}, {u"lightsalmon", 0xFFA07A}, {u"lightseagreen", 0x20B2AA},
    {u"lightskyblue", 0x87CEFA}, {u"lightslategray", 0x778899}, {u"lightslategrey", 0x778899},
    {u"lightsteelblue", 0xB0C4DE}, {u"lightyellow", 0xFFFFE0}, {u"lime", 0x00FF00}, {u"limegreen", 0x32CD32},
    {u"linen", 0xFAF0E6}, {u"magenta", 0xFF00FF}, {u"maroon", 0x800000}, {u"mediumaquamarine", 0x66CDAA},
    {u"mediumblue", 0x0000CD}, {u"mediumorchid", 0xBA55D3}, {u"mediumpurple", 0x9370DB},
    {u"mediumseagreen", 0x3CB371}, {u"mediumslateblue", 0x7B68EE}, {u"mediumspringgreen", 0x00FA9A},
    {u"mediumturquoise", 0x48D1CC}, {u"mediumvioletred", 0xC71585}, {u"midnightblue", 0x191970},
    {u"mintcream", 0xF5FFFA}, {u"mistyrose", 0xFFE4E1}, {u"moccasin", 0xFFE4B5}, {u"navajowhite", 0xFFDEAD},
    {u"navy", 0x000080}, {u"oldlace", 0xFDF5E6}, {u"olive", 0x808000}, {u"olivedrab", 0x6B8E23},
    {u"orange", 0xFFA500}, {u"orangered", 0xFF4500}, {u"orchid", 0xDA70D6}, {u"palegoldenrod", 0xEEE8AA},
    {u"palegreen", 0x98FB98}, {u"paleturquoise", 0xAFEEEE}, {u"palevioletred", 0xDB7093},
    {u"papayawhip", 0xFFEFD5}, {u"peachpuff", 0xFFDAB9}, {u"peru", 0xCD853F}, {u"pink", 0xFFC0CB},
    {u"plum", 0xDDA0DD}, {u"powderblue", 0xB0E0E6}, {u"purple", 0x800080}, {u"red", 0xFF0000},
    {u"rosybrown", 0xBC8F8F}, {u"royalblue", 0x4169E1}, {u"saddlebrown", 0x8B4513}, {u"salmon", 0xFA8072},
    {u"sandybrown", 0xF4A460}, {u"seagreen", 0x2E8B57}, {u"seashell", 0xFFF5EE}, {u"sienna", 0xA0522D},
    {u"silver", 0xC0C0C0}, {u"skyblue", 0x87CEEB}, {u"slateblue", 0x6A5ACD}, {u"slategray", 0x708090},
    {u"slategrey", 0x708090}, {u"snow", 0xFFFAFA}, {u"springgreen", 0x00FF7F}, {u"steelblue", 0x4682B4},
    {u"tan", 0xD2B48C}, {u"teal", 0x008080}, {u"thistle", 0xD8BFD8}, {u"tomato", 0xFF6347},
    {u"turquoise", 0x40E0D0}, {u"violet", 0xEE82EE}, {u"wheat", 0xF5DEB3}, {u"white", 0xFFFFFF},
    {u"whitesmoke", 0xF5F5F5}, {u"yellow", 0xFFFF00}, {u"yellowgreen", 0x9ACD32},
};

// A colour name whose value comes from the system; the index is handed to GetSysColor.
struct CSystemColor
{
    const char16_t* name;
    int index;
};
// Several names may share an index, such as "buttonface" and "threedface" with 15.
constexpr CSystemColor systemColors[] = {
    {u"activeborder", 10},    {u"activecaption", 2},        {u"appworkspace", 12},     {u"background", 1},
    {u"buttonface", 15},      {u"buttonhighlight", 20},     {u"buttonshadow", 16},     {u"buttontext", 18},
    {u"captiontext", 9},      {u"graytext", 17},            {u"highlight", 13},        {u"highlighttext", 14},
    {u"inactiveborder", 11},  {u"inactivecaption", 3},      {u"inactivecaptiontext", 19}, {u"infobackground", 24},
    {u"infotext", 23},        {u"menu", 4},                 {u"menutext", 7},          {u"scrollbar", 0},
    {u"threeddarkshadow", 21}, {u"threedface", 15},         {u"threedhighlight", 20},  {u"threedlightshadow", 22},
    {u"threedshadow", 16},    {u"window", 5},               {u"windowframe", 6},       {u"windowtext", 8},
};

struct CValueTables
{
    std::unordered_map<CUnicodeString, COLORREF> colors; // keyed by the lower-case name
    // Taken from the sizes of the two arrays, not from the map.
    int colorCount = 0;
};
// Null before InitHtmlValueTables and after TermHtmlValueTables; FindNamedColor raises an internal
// error in that state.
std::unique_ptr<CValueTables> g_tables;

// The list types, entry 0 the empty keyword.
constexpr CKeyword listTypes[] = {{0, u""},  {1, u"1"},    {2, u"a"},      {3, u"A"},     {4, u"i"},
                                  {5, u"I"}, {6, u"disc"}, {7, u"circle"}, {8, u"square"}};

// Rejects empty text itself, so callers may pass what is left after cutting off a unit or a
// percent sign.
bool ReadDecimal(const CUnicodeString& text, int& value)
{
    return !text.IsEmpty() && text.Value(value, 10);
}

// A COLORREF keeps red in the lowest byte, so red and blue change places: coral, 0xFF7F50, becomes
// 0x507FFF.
COLORREF FromRgb(std::uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
} // namespace

// The system colours are copied here, so a later change of the desktop colours is not seen until
// the tables are built again. The tables are filled in a local object first; an exception leaves
// the global pointer as it was.
void InitHtmlValueTables()
{
    auto tables = std::make_unique<CValueTables>();
    for (const CNamedColor& c : namedColors)
        tables->colors.emplace(c.name, FromRgb(c.rgb));
    for (const CSystemColor& c : systemColors)
        tables->colors.emplace(c.name, Platform::GetSysColor(c.index));
    tables->colorCount = static_cast<int>(std::size(namedColors) + std::size(systemColors));
    g_tables = std::move(tables);
}

void TermHtmlValueTables()
{
    g_tables.reset();
}

// Gives 0 while the tables are not built.
int GetNamedColorCount()
{
    return g_tables ? g_tables->colorCount : 0;
}

// Leaves the size untouched when the text is no keyword, so a caller can set a default beforehand.
bool FindFontSizeKeyword(const CUnicodeString& text, int& size)
{
    const CKeyword* k = FindKeyword(fontSizes, text);
    if (k)
        size = k->code;
    return k != nullptr;
}

// Expects the bare unit, without the number; the output is written only on success.
bool FindLengthUnit(const CUnicodeString& suffix, int& unit)
{
    const CKeyword* k = FindKeyword(lengthUnits, suffix);
    if (k)
        unit = k->code;
    return k != nullptr;
}

// An absent attribute becomes null, while one that is present but empty is a value of its own.
void CNullableString::SetFromBstr(const std::optional<CUnicodeString>& text)
{
    if (text)
        SetValue(*text);
    else
        SetNull();
}

void CNullableString::SetFromBstrNormalized(const std::optional<CUnicodeString>& text)
{
    SetFromBstr(text);
    if (m_null)
        return;
    // The pair has to go before the single characters; otherwise "a\r\nb" would get two separators
    // in place of one.
    m_value.Replace(u"\r\n", Text::lineSeparatorText);
    m_value.Replace(u"\n", Text::lineSeparatorText);
    m_value.Replace(u"\r", Text::lineSeparatorText);
}

// Text that is empty or does not read as a decimal number gives null, not 0.
void CNullableInt::SetFromText(const CUnicodeString& text)
{
    int value = 0;
    if (ReadDecimal(text, value))
        SetValue(value);
    else
        SetNull();
}

// Absent text and text that yields no items both end as null, so a list that is not null has at
// least one item.
void CNullableStringList::SetFromBstr(const std::optional<CUnicodeString>& text)
{
    SetNull();
    if (!text)
        return;
    Korv::CArray<CUnicodeString> items;
    Korv::SplitStringsByDelimiter(items, *text, u",", true);
    if (items.GetSize() > 0)
        SetValue(items);
}

// Ignores case by lowering a copy of the text. The colour is written only when the name is found.
bool FindNamedColor(const CUnicodeString& text, COLORREF& color)
{
    if (!g_tables)
        KORV_INTERNAL_ERROR();
    CUnicodeString key = text;
    key.MakeLower();
    auto found = g_tables->colors.find(key);
    if (found == g_tables->colors.end())
        return false;
    color = found->second;
    return true;
}

// Needs exactly three decimal components, each of which may have spaces round it. The colour is
// written only after all three have been read.
bool ParseRgbFunction(const CUnicodeString& text, COLORREF& color)
{
    CUnicodeString t = text;
    t.Trim();
    if (!t.StartsWith(u"rgb(") || t.Last() != u')')
        return false;
    Korv::CArray<CUnicodeString> items;
    // Four characters go in front and one at the end: "rgb(255,127,80)" has 15, so Mid(4, 10)
    // leaves "255,127,80".
    Korv::SplitStringsByDelimiter(items, t.Mid(4, t.Length() - 5), u",", false);
    if (items.GetSize() != 3)
        return false;
    COLORREF result = 0;
    for (int i = 0; i < 3; ++i)
    {
        CUnicodeString item = items[i];
        item.Trim();
        int value = 0;
        if (!ReadDecimal(item, value))
            return false;
        // Component i lands in byte i, so red ends up lowest as COLORREF wants it, and FromRgb is
        // not needed here.
        result |= static_cast<COLORREF>(value & 0xFF) << (8 * i);
    }
    color = result;
    return true;
}

// Tries the rgb() form, then hexadecimal digits after "#", then the colour names. Empty text and
// "transparent" stay null, as does anything that none of these can read.
void CNullableColor::SetFromText(const CUnicodeString& source)
{
    SetNull();
    if (source.IsEmpty() || source.CompareNoCase(u"transparent"))
        return;
    // The rgb() form may hold spaces; everything else is cut at its first space.
    if (source.Length() >= 6 && source.StartsWith(u"rgb"))
    {
        // Cutting after the first bracket drops whatever follows it, as in "rgb(1,2,3) solid".
        // Text that starts this way never goes on to the colour names, even when it cannot be
        // read.
        int close = source.Find(u')');
        COLORREF color = 0;
        if (close > 0 && ParseRgbFunction(source.Left(close + 1), color))
            SetValue(color);
        return;
    }
    CUnicodeString text = source;
    int space = text.Find(u' ');
    // "red solid" is read as "red".
    if (space >= 0)
        text = text.Left(space);
    if (text.StartsWith(u"#"))
    {
        text = text.Mid(1);
        // The short form doubles each digit: "f80" becomes "ff8800", which is stored as 0x0088FF.
        // Lengths other than 3 and 6 give null.
        if (text.Length() == 3)
            text = CUnicodeString(std::u16string{text[0], text[0], text[1], text[1], text[2], text[2]});
        unsigned rgb = 0;
        if (text.Length() == 6 && text.Value(rgb, 16))
            SetValue(FromRgb(rgb));
        return;
    }
    COLORREF color = 0;
    if (FindNamedColor(text, color))
        SetValue(color);
}

// Takes the bytes from the lowest up, which is red, green, blue: 0x507FFF is written as "#FF7F50".
Korv::CUnicodeString CNullableColor::ToText() const
{
    const COLORREF c = GetValue();
    return u"#" + Korv::FormatString("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Tries size keywords, bare numbers, percentages and numbers with a unit, in that order. "x-large"
// and "6" both give font size step 6, "50%" gives percent 50 and "12pt" gives 12 points.
void CNullableLength::SetFromText(const CUnicodeString& text)
{
    SetNull();
    if (text.IsEmpty())
        return;
    if (const CKeyword* k = FindKeyword(fontSizes, text))
    {
        SetValue({Text::unitFontSizeStep, k->code});
        return;
    }
    int n = 0;
    if (ReadDecimal(text, n))
    {
        // A bare number counts only as a font size step, so "12" leaves the length null.
        if (n >= 1 && n <= 7)
            SetValue({Text::unitFontSizeStep, n});
        return;
    }
    if (text.Last() == u'%')
    {
        if (ReadDecimal(text.Left(text.Length() - 1), n))
            SetValue({Text::unitPercent, n});
        return;
    }
    // Two characters or fewer leave no room for a number in front of a unit.
    if (text.Length() <= 2)
        return;
    const CKeyword* unit = FindKeyword(lengthUnits, text.Right(2));
    if (!unit || !ReadDecimal(text.Left(text.Length() - 2), n))
        return;
    // These three units are kept in thousandths of what the text names: "5mm" is stored as 5000
    // and "2in" as 2000, while "5px" stays 5. ToText divides by the same 1000.
    const bool thousandths =
        unit->code == Text::unitMicrometre || unit->code == Text::unitThousandthInch || unit->code == Text::unitThousandthCm;
    SetValue({unit->code, thousandths ? n * 1000 : n});
}

// Writes each unit under the suffix that SetFromText reads, so 5000 micrometres become "5mm"
// again. A font size step has to be 1 to 7, or FindCode raises an internal error.
Korv::CUnicodeString CNullableLength::ToText() const
{
    Text::measure m = GetValue();
    switch (m.Unit)
    {
    case Text::unitNone: return {};
    case Text::unitMicrometre: return Korv::UnicodeStr(m.Value / 1000) + u"mm";
    case Text::unitThousandthInch: return Korv::UnicodeStr(m.Value / 1000) + u"in";
    case Text::unitThousandthCm: return Korv::UnicodeStr(m.Value / 1000) + u"cm";
    case Text::unitPoint: return Korv::UnicodeStr(m.Value) + u"pt";
    case Text::unitPixel: return Korv::UnicodeStr(m.Value) + u"px";
    case Text::unitPica: return Korv::UnicodeStr(m.Value) + u"pc";
    case Text::unitFontSizeStep: return FindCode(fontSizes, m.Value);
    default:
        // Units without a case above, percent among them, are converted to points; if that fails
        // the text is empty.
        if (Quillex::GetStyleTools()->ConvertMeasure(m, Text::unitPoint, 0, Text::measure{}))
            return Korv::UnicodeStr(m.Value) + u"pt";
        return {};
    }
}

// A width keyword is stored as its kind with an empty measure. Other text goes through
// CNullableLength, so "2px" becomes an explicit width of 2 pixels, and what that type cannot read
// stays null.
void CNullableBorderWidth::SetFromText(const CUnicodeString& text)
{
    SetNull();
    if (text.IsEmpty())
        return;
    if (const CKeyword* k = FindKeyword(borderWidths, text))
    {
        SetValue({k->code, {}});
        return;
    }
    CNullableLength length;
    length.SetFromText(text);
    if (!length.IsNull())
        SetValue({CBorderWidth::kindExplicit, length.GetValue()});
}

void CNullableBorderStyle::SetFromText(const CUnicodeString& text)
{
    SetNull();
    // The first nine rows hold each keyword once with the code that reading gives. The order of
    // the table matters here: a row moved among the first nine could change what a keyword means.
    for (size_t i = 0; i < 9; ++i)
        if (text.CompareNoCase(borderStyles[i].keyword))
        {
            SetValue(borderStyles[i].code);
            return;
        }
}

// Not every code survives a round trip: 21 is written as "ridge" and read back as 21, but 5 is
// written as "dashed" and read back as 3.
Korv::CUnicodeString CNullableBorderStyle::ToText() const
{
    return FindCode(borderStyles, GetValue());
}

// An unknown keyword leaves the value null, which keeps it apart from "void" with its code 0.
void CNullableTableFrame::SetFromText(const CUnicodeString& text)
{
    SetNull();
    if (const CKeyword* k = FindKeyword(tableFrames, text))
        SetValue(k->code);
}

// As with the frame, null means nothing was recognised, while "none" is the value 0.
void CNullableTableRules::SetFromText(const CUnicodeString& text)
{
    SetNull();
    if (const CKeyword* k = FindKeyword(tableRules, text))
        SetValue(k->code);
}

// The value must be 0 to 3; FindCode raises an internal error for others.
Korv::CUnicodeString CNullableAlignment::ToText() const
{
    return FindCode(alignments, GetValue());
}

// Compares with regard to case, since "a" and "A" are different types, 2 and 3. Returns the row in
// listTypes, or -1 when there is none.
int FindHtmlListType(const CUnicodeString& text)
{
    for (size_t i = 0; i < std::size(listTypes); ++i)
        if (text == listTypes[i].keyword)
            return static_cast<int>(i);
    return -1;
}

// Reads into a 64-bit value so that a number too large for an int, such as 5000000000, still
// reaches ClampListStart. The start is left alone when the text is blank or no number.
bool ParseListStart(const CUnicodeString& text, int& start)
{
    CUnicodeString trimmed = text;
    trimmed.Trim();
    long long value = 0;
    if (trimmed.IsEmpty() || !trimmed.Value(value, 10))
        return false;
    start = Quillex::ClampListStart(value);
    return true;
}

// A code without a row gets the keyword of row 0 and raises no error.
Korv::CUnicodeString GetListTypeName(int code)
{
    for (const CKeyword& k : listTypes)
        if (k.code == code)
            return k.keyword;
    return listTypes[0].keyword;
}

namespace
{
// Uses the same codes as listTypes, so a type read from CSS and one read from an attribute mean
// the same. The "alpha" and "latin" spellings share a code.
constexpr CKeyword cssListStyleTypes[] = {
    {0, u"none"},        {1, u"decimal"},     {2, u"lower-alpha"}, {2, u"lower-latin"}, {3, u"upper-alpha"},
    {3, u"upper-latin"}, {4, u"lower-roman"}, {5, u"upper-roman"}, {6, u"disc"},        {7, u"circle"},
    {8, u"square"}};
} // namespace

// Looks only at the first word, without regard to case: " Lower-Roman inside" is cut to
// "lower-roman" and gives 4. An unknown word gives -1, which differs from the 0 of "none".
int FindCssListStyleType(const CUnicodeString& value)
{
    CUnicodeString keyword(value);
    keyword.Trim();
    keyword.MakeLower();
    for (int i = 0; i < keyword.Length(); ++i)
        if (Korv::IsSpace(keyword[i]))
        {
            keyword = keyword.Left(i);
            break;
        }
    for (const CKeyword& k : cssListStyleTypes)
        if (keyword == k.keyword)
            return k.code;
    return -1;
}

// Builds a CSS declaration for bullet codes only; a code outside the range from listBullet to
// listHyphenBullet gives empty text.
CUnicodeString GetBulletListStyle(int code)
{
    if (code < Text::listBullet || code > Text::listHyphenBullet)
        return {};
    return u"list-style-type: " + GetListTypeName(code);
}

void CNullableListType::SetFromText(const CUnicodeString& text)
{
    SetNull();
    int index = FindHtmlListType(text);
    // An unknown type is treated as row 0, whose code 0 is never stored, so both leave the value
    // null. "A" gives 3.
    int code = listTypes[index < 0 ? 0 : index].code;
    if (code != 0)
        SetValue(code);
}

Korv::CUnicodeString CNullableListType::ToText() const
{
    return GetListTypeName(GetValue());
}
} // namespace Html
