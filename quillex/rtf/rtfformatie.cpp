/*
 * Translates between the words kept in an RTF property set and the engine's character and block
 * formats. Reading looks words up, resolves font and colour numbers through the header tables and
 * records in Mask which fields count as defined. Writing characters, borders and shading first
 * reads the same set back and compares, while font size, alignment, first indent and line spacing
 * are set without comparison. The header tables are const here, so fonts and colours have to be in
 * them before a format is written. Paragraph and cell versions share helpers and differ in the
 * word tables they pass.
 */
#include "rtf/rtfformatie.h"

#include "rtf/rtfexporttools.h"

#include "general/outlinelevel.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"

#include <text/style.h>

#include <korv/exception.h>

#include <algorithm>

namespace Rtf
{
namespace
{
// No colour, or the automatic one. It has the bits of -1, so it cannot equal a 24-bit colour such
// as white.
constexpr std::uint32_t noColor = 0xFFFFFFFF;
constexpr std::uint32_t white = 0xFFFFFF;
// ReadCharFormat marks these as defined for every set, so WriteCharFormat can compare them without
// testing the base mask first.
constexpr std::uint32_t alwaysDefined = Text::cfFontName | Text::cfSize | Text::cfEffects;
// Shading counts hundredths of a percent: 2500 is 25 %, and 10000 is the whole.
constexpr int fullShading = 10000;

// Ties an engine effect flag to the property that carries it. Subscript and superscript share one
// property, so WriteCharFormat has to look back over earlier rows before it removes anything.
struct CEffectRow
{
    std::uint32_t bit;
    const char16_t* property;
    const char16_t* alsoRemoved; // null: none
    const char16_t* value;       // null: a flag
};

constexpr CEffectRow effectRows[] = {
    {Text::cfBold, u"b", nullptr, nullptr},
    {Text::cfItalic, u"i", nullptr, nullptr},
    {Text::cfUnderline, u"Underline_", nullptr, u"ul"},
    {Text::cfStrikeThrough, u"strike", u"striked", nullptr},
    {Text::cfSubscript, u"SuperSub_", nullptr, u"sub"},
    {Text::cfSuperscript, u"SuperSub_", nullptr, u"super"},
    {Text::cfHidden, u"v", nullptr, nullptr},
    {Text::cfAllCaps, u"caps", u"scaps", nullptr},
};

// Tables of these are searched by name when reading and by code when writing, so where several
// names share a code, row order decides which one is written.
struct CNamedCode
{
    const char16_t* name;
    std::int32_t code;
};

constexpr CNamedCode alignments[] = {{u"ql", 0}, {u"qr", 2}, {u"qc", 1}, {u"qj", 3}};

// Code 7 is written "brdrdb": "brdrth" is RTF's thick single border, so it comes after it here and
// both still read as 7.
constexpr CNamedCode borderStyles[] = {{u"", 0},
                                       {u"brdrnil", 0},
                                       {u"brdrnone", 0},
                                       {u"brdrtbl", 0},
                                       {u"brdrs", 1},
                                       {u"brdrdb", 7},
                                       {u"brdrdot", 2},
                                       {u"brdrdashsm", 3},
                                       {u"brdrdash", 4},
                                       {u"brdrdashd", 5},
                                       {u"brdrdashdd", 6},
                                       {u"brdrth", 7},
                                       {u"brdrtriple", 8},
                                       {u"brdrtnthsg", 9},
                                       {u"brdrthtnsg", 10},
                                       {u"brdrtnthtnsg", 11},
                                       {u"brdrtnthmg", 12},
                                       {u"brdrthtnmg", 13},
                                       {u"brdrtnthtnmg", 14},
                                       {u"brdrtnthlg", 15},
                                       {u"brdrthtnlg", 16},
                                       {u"brdrtnthtnlg", 17},
                                       {u"brdrwavy", 18},
                                       {u"brdrwavydb", 19},
                                       {u"brdrdashdotstr", 20},
                                       {u"brdremboss", 21},
                                       {u"brdrengrave", 22},
                                       {u"brdroutset", 23},
                                       {u"brdrinset", 24}};

// Leaves code untouched when no row is accepted. Both callers rely on this: they put a default
// there first and ignore the result.
template <std::size_t N>
bool CodeOfName(const CNamedCode (&table)[N], const Korv::CUnicodeString& name, std::int32_t& code)
{
    for (const CNamedCode& row : table)
        if (name.CompareNoCase(Korv::CUnicodeString(row.name)))
        {
            code = row.code;
            return true;
        }
    return false;
}

// Nothing is returned after the loop, so a code outside the table has to end in the internal
// error.
template <std::size_t N> const char16_t* NameOfCode(const CNamedCode (&table)[N], std::int32_t code)
{
    for (const CNamedCode& row : table)
        if (row.code == code)
            return row.name;
    KORV_INTERNAL_ERROR();
}

// Callers test Has first; this then checks the type, so a flag or string stored under an integer
// name is an internal error and not a made-up number. The -1 that CFormatReader stores for a word
// without a parameter passes as an ordinary integer.
std::int32_t IntegerOf(const CPropertySet& set, const Korv::CUnicodeString& name)
{
    const CValue& v = set.Get(name);
    if (v.GetType() != VT_Integer)
        KORV_INTERNAL_ERROR();
    return v.GetInteger();
}

const Korv::CUnicodeString& StringOf(const CPropertySet& set, const Korv::CUnicodeString& name)
{
    const CValue& v = set.Get(name);
    if (v.GetType() != VT_String)
        KORV_INTERNAL_ERROR();
    return v.GetString();
}

// The first colour-table entry of exactly that colour; -1 when none.
std::int32_t ColorIndex(const CHeaderTables& tables, std::uint32_t colour)
{
    for (int i = 0; i < tables.colours.GetSize(); ++i)
        if (static_cast<std::uint32_t>(tables.colours[i].colour) == colour)
            return i;
    // Writers store this -1 in the set as it is, and GetColorProperty reads it back as noColor
    // because it is below 0.
    return -1;
}

void SetInteger(CPropertySet& set, const char16_t* name, std::int32_t value)
{
    set.Set(name, CValue(value));
}

struct CShadingNames
{
    const char16_t* pattern;
    const char16_t* background;
    const char16_t* shading;
};
constexpr CShadingNames paragraphShading{u"cfpat", u"cbpat", u"shading"};
constexpr CShadingNames cellShading{u"clcfpat", u"clcbpat", u"clshdng"};

void ReadShading(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables,
                 const CShadingNames& names)
{
    std::uint32_t c = GetShadingColor(set, names.pattern, names.background, names.shading, tables);
    if (c == noColor)
        return;
    format.BackgroundColor = c;
    format.Mask |= Text::bfBackgroundColor;
}

void WriteShading(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables,
                  const CShadingNames& names)
{
    // Reads the set through the import code, so final colours are compared and not words: a
    // pattern with a percentage stays as written while its mix still equals the wanted colour.
    Text::CBlockFormat current;
    ReadShading(set, current, tables, names);
    if (!format.Defines(Text::bfBackgroundColor) || format.BackgroundColor == current.BackgroundColor)
        return;
    // The new description is a solid colour. Both colour words get the same index and the
    // percentage goes to 0, so nothing of the old pattern is left in the mix.
    SetInteger(set, names.shading, 0);
    std::int32_t i = ColorIndex(tables, format.BackgroundColor);
    SetInteger(set, names.pattern, i);
    SetInteger(set, names.background, i);
}

struct CBorderWord
{
    const char16_t* name;
    int side;
};
constexpr CBorderWord paragraphBorders[] = {{u"brdrt", Text::borderTop},
                                            {u"brdrb", Text::borderBottom},
                                            {u"brdrl", Text::borderLeft},
                                            {u"brdrr", Text::borderRight}};
// The diagonal names are easily swapped: in RTF, cldglu runs from top left to bottom right and
// cldgll from top right to bottom left.
constexpr CBorderWord cellBorders[] = {
    {u"clbrdrt", Text::borderTop},         {u"clbrdrb", Text::borderBottom},
    {u"clbrdrl", Text::borderLeft},        {u"clbrdrr", Text::borderRight},
    {u"cldglu", Text::borderDiagonalDown}, {u"cldgll", Text::borderDiagonalUp}};

void ReadBorder(const CPropertySet& set, const char16_t* name, int side, Text::CBlockFormat& format,
                const CHeaderTables& tables)
{
    // A missing word leaves the side undefined, while a word that is present defines it even when
    // its style is brdrnone.
    if (!set.Has(name))
        return;
    format.Borders[side] = BorderFromValue(set.Get(name), tables);
    format.Mask |= Text::BorderMaskBit(side);
}

template <std::size_t N>
void WriteBorders(const Text::CBlockFormat& format, const Text::CBlockFormat& current,
                  const CBorderWord (&words)[N], CPropertySet& set, const CHeaderTables& tables)
{
    // Sides that compare equal keep their stored value. A border read from brdrth has code 7, and
    // rewriting it needlessly would turn it into brdrdb, the first name with that code.
    for (const CBorderWord& w : words)
        if (format.Defines(Text::BorderMaskBit(w.side)) &&
            !(format.Borders[w.side] == current.Borders[w.side]))
            set.Set(w.name, BorderToValue(format.Borders[w.side], tables));
}
} // namespace

std::uint32_t GetColorProperty(const CPropertySet& set, const Korv::CUnicodeString& name,
                               const CHeaderTables& tables)
{
    std::int32_t index = IntegerOf(set, name);
    // With three colours in the table, 0 to 2 are valid, and 3 or -1 gives noColor.
    if (index < 0 || index >= tables.colours.GetSize())
        return noColor;
    return static_cast<std::uint32_t>(tables.colours[index].colour);
}

std::uint32_t GetShadingColor(const CPropertySet& set, const Korv::CUnicodeString& patternName,
                              const Korv::CUnicodeString& backgroundName,
                              const Korv::CUnicodeString& shadingName, const CHeaderTables& tables)
{
    bool hasPattern = set.Has(patternName);
    bool hasBackground = set.Has(backgroundName);
    if (!hasPattern && !hasBackground)
        return noColor;
    // One colour that is not named counts as white; with neither named, the function has already
    // returned noColor, which callers take as no shading at all.
    std::uint32_t pattern = hasPattern ? GetColorProperty(set, patternName, tables) : white;
    std::uint32_t background = hasBackground ? GetColorProperty(set, backgroundName, tables) : white;
    // Percentages outside 0..100 % are taken as the nearest end.
    int shading = set.Has(shadingName) ? std::clamp(IntegerOf(set, shadingName), 0, fullShading) : 0;
    // The weight always lies in 0..10000 here: a stored 12000 arrives as 10000, and the -1 of a
    // word without a parameter as 0.
    return Quillex::MixColors(pattern, background, shading, fullShading);
}

Text::CCharFormat ReadCharFormat(const CHeaderTables& tables, const CPropertySet& set)
{
    Text::CCharFormat f;
    f.Mask = alwaysDefined;
    // A font number that the table lacks leaves FontName at its initial value, although the mask
    // already calls it defined.
    std::int32_t font = set.Has(u"f") ? IntegerOf(set, u"f") : tables.defaultFont;
    if (const CFontEntry* entry = tables.fonts.FindValue(font))
        f.FontName = entry->name;
    // RTF counts font size in half points, so the default 24 is 12 pt.
    f.Size = Text::measure{Text::unitHalfPoint, set.Has(u"fs") ? IntegerOf(set, u"fs") : 24};
    if (set.Has(u"cf"))
    {
        f.TextColor = GetColorProperty(set, u"cf", tables);
        f.Mask |= Text::cfTextColor;
    }
    std::uint32_t shading = GetShadingColor(set, u"chcfpat", u"chcbpat", u"chshdng", tables);
    if (shading != noColor)
    {
        f.BackgroundColor = shading;
        f.Mask |= Text::cfBackgroundColor;
    }
    // Read after the shading words, so the highlight wins when a run has both.
    if (set.Has(u"highlight"))
    {
        f.BackgroundColor = GetColorProperty(set, u"highlight", tables);
        f.Mask |= Text::cfBackgroundColor;
    }
    if (set.Has(u"b"))
        f.Flags |= Text::cfBold;
    if (set.Has(u"i"))
        f.Flags |= Text::cfItalic;
    if (set.Has(u"Underline_"))
        f.Flags |= Text::cfUnderline;
    if (set.Has(u"strike") || set.Has(u"striked"))
        f.Flags |= Text::cfStrikeThrough;
    if (set.Has(u"v"))
        f.Flags |= Text::cfHidden;
    if (set.Has(u"caps") || set.Has(u"scaps"))
        f.Flags |= Text::cfAllCaps;
    // One property holds both effects, so a run cannot have the two at once; any value other than
    // "sub" counts as superscript.
    if (set.Has(u"SuperSub_"))
        f.Flags |= StringOf(set, u"SuperSub_") == u"sub" ? Text::cfSubscript : Text::cfSuperscript;
    // Text in the colour of its background cannot be seen: it takes the automatic colour.
    std::uint32_t background = f.Defines(Text::cfBackgroundColor) ? f.BackgroundColor : white;
    // An undefined background counts as white: a text colour of 0xFFFFFF on an unshaded run
    // becomes noColor, but over a dark highlight it stays white.
    if (f.TextColor == background)
        f.TextColor = noColor;
    return f;
}

void WriteCharFormat(const Text::CCharFormat& format, CPropertySet& set, const CHeaderTables& tables)
{
    // Taken before any change, so every comparison below is against the set as it came in. Text
    // whose colour the read replaced by noColor also compares equal to noColor here and keeps its
    // "cf".
    Text::CCharFormat base = ReadCharFormat(tables, set);
    KORV_ASSERT(base.Defines(alwaysDefined));
    if (format.Defines(Text::cfFontName) && format.FontName != base.FontName)
        SetInteger(set, u"f", tables.FindFontByName(format.FontName));
    // The size goes out in half points, so 10.5 pt is written as 21.
    if (format.Defines(Text::cfSize))
        SetInteger(set, u"fs", Quillex::ConvertMeasure(format.Size, Text::unitHalfPoint));
    if (format.Defines(Text::cfTextColor) && format.TextColor != base.TextColor)
        SetInteger(set, u"cf", ColorIndex(tables, format.TextColor));
    if (format.Defines(Text::cfBackgroundColor) && format.BackgroundColor != base.BackgroundColor)
    {
        SetInteger(set, u"chshdng", 0);
        std::int32_t i = ColorIndex(tables, format.BackgroundColor);
        SetInteger(set, u"chcfpat", i);
        SetInteger(set, u"chcbpat", i);
    }
    std::uint32_t setThisPass = 0; // rows whose property this pass has set
    for (const CEffectRow& row : effectRows)
    {
        // Skips effects the format leaves open and those that already match. A match keeps its own
        // spelling, so "scaps" is not turned into "caps", nor a double underline "uldb" into plain
        // "ul".
        if (!format.Defines(row.bit) || (format.Flags & row.bit) == (base.Flags & row.bit))
            continue;
        if (format.Flags & row.bit)
        {
            set.Set(row.property, row.value ? CValue(Korv::CUnicodeString(row.value)) : CValue());
            setThisPass |= row.bit;
        }
        else
        {
            // Going from superscript to subscript, the subscript row sets SuperSub_ to "sub"; the
            // superscript row then finds its flag gone and would remove that same property. The
            // look back prevents this. In the other direction, the subscript row removes the
            // property first and the superscript row sets it anew.
            bool setEarlier = false;
            for (const CEffectRow& earlier : effectRows)
            {
                if (&earlier == &row)
                    break;
                if ((setThisPass & earlier.bit) && Korv::CUnicodeString(earlier.property) == row.property)
                    setEarlier = true;
            }
            if (!setEarlier)
                set.Remove(row.property);
        }
        // Reading accepts either word for strike-through and for capitals, so switching the effect
        // off has to remove both, or the next read would still report it.
        if (row.alsoRemoved)
            set.Remove(row.alsoRemoved);
    }
}

Text::CBorder BorderFromValue(const CValue& value, const CHeaderTables& tables)
{
    const CBorderProperty& b = value.GetBorder();
    Text::CBorder border;
    // A width or colour of -1 means that the border gave none, and the CBorder default stays. Any
    // other colour index outside the table becomes 0, not noColor.
    if (b.width != -1)
        border.Width = Text::measure{Text::unitTwip, b.width};
    if (b.colour != -1)
        border.Color = b.colour >= 0 && b.colour < tables.colours.GetSize()
                           ? static_cast<std::uint32_t>(tables.colours[b.colour].colour)
                           : 0;
    // An unknown style name leaves the style that a new CBorder starts with.
    CodeOfName(borderStyles, b.style, border.Style);
    return border;
}

const char16_t* BorderStyleName(std::int32_t code)
{
    return NameOfCode(borderStyles, code);
}

CValue BorderToValue(const Text::CBorder& border, const CHeaderTables& tables)
{
    CBorderProperty b;
    b.style = BorderStyleName(border.Style);
    // With style 0 the colour and width keep the values a new CBorderProperty starts with. A width
    // in unitNone is likewise left out.
    if (border.Style != 0)
    {
        b.colour = ColorIndex(tables, border.Color);
        if (border.Width.Unit != Text::unitNone)
            b.width = Quillex::ConvertMeasure(border.Width, Text::unitTwip);
    }
    return CValue(b);
}

void ReadAlignment(const CPropertySet& set, Text::CBlockFormat& format)
{
    format.Mask |= Text::bfAlignment;
    // Stands both for a missing property and for a name the table lacks: CFormatReader files "qd"
    // under Alignment_, for example, and it is read as left.
    format.Alignment = Text::alignLeft;
    if (set.Has(u"Alignment_"))
        CodeOfName(alignments, StringOf(set, u"Alignment_"), format.Alignment);
}

void WriteAlignment(const Text::CBlockFormat& format, CPropertySet& set)
{
    if (format.Defines(Text::bfAlignment))
        set.Set(u"Alignment_", CValue(Korv::CUnicodeString(NameOfCode(alignments, format.Alignment))));
}

void ReadFirstIndent(const CPropertySet& set, Text::CBlockFormat& format)
{
    format.Mask |= Text::bfFirstLineIndent;
    // The character-based indent wins over "fi" when both are present: "cufi200" gives 200
    // hundredths, two characters, and a "fi420" beside it is ignored.
    if (set.Has(u"cufi"))
        format.FirstLineIndent = Text::measure{Text::unitCharHundredth, IntegerOf(set, u"cufi")};
    else
        format.FirstLineIndent = Text::measure{Text::unitTwip, set.Has(u"fi") ? IntegerOf(set, u"fi") : 0};
}

void WriteFirstIndent(const Text::CBlockFormat& format, CPropertySet& set)
{
    if (format.Defines(Text::bfFirstLineIndent))
        SetInteger(set, u"fi", Quillex::ConvertMeasure(format.FirstLineIndent, Text::unitTwip));
}

void ReadLineSpacing(const CPropertySet& set, Text::CBlockFormat& format)
{
    int kind = 0;
    int value = 0;
    if (set.Has(u"sl"))
    {
        std::int32_t s = IntegerOf(set, u"sl");
        std::int32_t m = set.Has(u"slmult") ? IntegerOf(set, u"slmult") : 0;
        // Kind 1 is a multiple, 2 a minimum and 3 an exact height: "sl360" with "slmult1" gives
        // {1, 360}, "sl360" alone {2, 360} and "sl-360" {3, 360}. Zero, a negative multiple or
        // another "slmult" leaves {0, 0}. INT32_MIN is kept out because negating it would
        // overflow.
        if (m == 1 && s > 0)
            kind = 1, value = s;
        else if (m == 0 && s > 0)
            kind = 2, value = s;
        else if (m == 0 && s < 0 && s != INT32_MIN)
            kind = 3, value = -s;
    }
    Quillex::SetLineSpacing({kind, value}, format);
}

void WriteLineSpacing(const Text::CBlockFormat& format, CPropertySet& set)
{
    // Converted without a reference size, so that an absolute spacing stays absolute ("sl-240"
    // with "slmult0" comes back as it was read).
    const auto [kind, value] = Quillex::GetLineSpacing(format);
    if (kind == 0)
        return;
    // Exact spacing is written negative; the negative of the smallest integer does not exist, so
    // the nearest one stands for it.
    std::int32_t exact = value == INT32_MIN ? INT32_MAX : -value;
    SetInteger(set, u"sl", kind == 3 ? exact : value);
    // Written for every kind, since a 1 left in the set would turn a minimum or exact height into
    // a multiple.
    SetInteger(set, u"slmult", kind == 1 ? 1 : 0);
}

void ReadParagraphBorders(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables)
{
    for (const CBorderWord& w : paragraphBorders)
        ReadBorder(set, w.name, w.side, format, tables);
    // The order sets precedence: "box" replaces the four single sides, and "brdrbar", read last,
    // replaces the left one again.
    if (set.Has(u"box"))
    {
        Text::CBorder box = BorderFromValue(set.Get(u"box"), tables);
        // Counts through the side constants, so the four edges have to be numbered without a gap
        // from borderTop to borderRight.
        for (int side = Text::borderTop; side <= Text::borderRight; ++side)
        {
            format.Borders[side] = box;
            format.Mask |= Text::BorderMaskBit(side);
        }
    }
    ReadBorder(set, u"brdrbar", Text::borderLeft, format, tables);
}

void WriteParagraphBorders(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables)
{
    Text::CBlockFormat current;
    // This read folds "box" and "brdrbar" into the sides, so a side that "box" already supplies
    // compares equal and gets no word of its own.
    ReadParagraphBorders(set, current, tables);
    WriteBorders(format, current, paragraphBorders, set, tables);
}

void ReadCellBorders(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables)
{
    for (const CBorderWord& w : cellBorders)
        ReadBorder(set, w.name, w.side, format, tables);
}

void WriteCellBorders(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables)
{
    Text::CBlockFormat current;
    ReadCellBorders(set, current, tables);
    WriteBorders(format, current, cellBorders, set, tables);
}

void ReadParagraphShading(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables)
{
    ReadShading(set, format, tables, paragraphShading);
}

void ReadCellShading(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables)
{
    ReadShading(set, format, tables, cellShading);
}

void WriteParagraphShading(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables)
{
    WriteShading(format, set, tables, paragraphShading);
}

void WriteCellShading(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables)
{
    WriteShading(format, set, tables, cellShading);
}

// Each step adds its own bits to Mask. Alignment, first indent and line spacing are handled for
// every set, borders and shading only where their words are present.
Text::CBlockFormat ReadBlockFormat(const CPropertySet& set, const CHeaderTables& tables)
{
    Text::CBlockFormat format;
    ReadAlignment(set, format);
    ReadFirstIndent(set, format);
    ReadLineSpacing(set, format);
    ReadParagraphBorders(set, format, tables);
    ReadParagraphShading(set, format, tables);
    return format;
}

void WriteCellFormat(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables)
{
    // The caller must have set the cell's right edge; a set without it is an internal error.
    if (!set.Has(u"cellx"))
        KORV_INTERNAL_ERROR();
    std::int32_t cellx = IntegerOf(set, u"cellx");
    WriteCellBorders(format, set, tables);
    WriteCellShading(format, set, tables);
    SetInteger(set, u"cellx", cellx);
}

void WriteRowPadding(const Text::CBlockFormat& format, Korv::CArchive& ar)
{
    if (!format.Defines(Text::bfPadding))
        return;
    const Text::CPadding& p = format.Padding;
    // Added in 64 bits, since two 32-bit paddings can overflow an int; half of the sum fits 32
    // bits again. Left 108 and right 108 give 108, and an odd sum such as 215 is cut to 107.
    std::int64_t sum = static_cast<std::int64_t>(p.Left) + p.Right;
    if (sum != 0)
        WriteProperty("trgaph", CValue(static_cast<std::int32_t>(sum / 2)), ar);
    struct
    {
        std::int32_t value;
        const char* word;
        const char* unitWord;
    } const sides[] = {{p.Left, "trpaddl", "trpaddfl"},
                       {p.Top, "trpaddt", "trpaddft"},
                       {p.Right, "trpaddr", "trpaddfr"},
                       {p.Bottom, "trpaddb", "trpaddfb"}};
    // A side of 0 gets neither its amount nor its unit word.
    for (const auto& side : sides)
        if (side.value != 0)
        {
            WriteProperty(side.word, CValue(side.value), ar);
            WriteProperty(side.unitWord, CValue(3), ar); // 3: twips
        }
}
void WriteOutlineLevel(Text::IBlock* paragraph, CPropertySet& set)
{
    if (set.Has(u"outlinelevel"))
        return;
    // Engine levels count from 1, with 0 for body text, while RTF counts from 0: level 1 is
    // written as 0, and level 0 writes nothing.
    if (const int level = Quillex::GetOutlineLevel(paragraph))
        set.Set(u"outlinelevel", CValue(static_cast<std::int32_t>(level - 1)));
}
} // namespace Rtf
