/*
 * Turns a styles part into lookup tables while constructing, and answers from those tables
 * afterwards. Fonts, fills and borders are found by their position in the part, number formats by
 * their id, and the cellXfs entries are resolved last by copying what they point to into one
 * record. Colours pass through ReadColor, which needs the palette and theme ready before fonts,
 * fills and borders are read. In the resulting formats Mask says which features are stated and
 * Flags whether a stated switch is on, and WriteFont uses the same split to write back only what
 * is stated.
 */
#include "xlsx/xlsxstyles.h"

#include "drawingml/themepart.h"
#include "general/spreadsheetcolors.h"
#include "general/texttools.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlvaluetables.h"

#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

#include <cmath>
#include <iterator>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;
using CElements = Korv::CArray<CXMLElement>;

struct CBuiltInFormat
{
    int id;
    const char16_t* code;
};

constexpr CBuiltInFormat builtInFormats[] = {
    {0, u""},           {1, u"0"},           {2, u"0.00"},         {3, u"#,##0"},
    {4, u"#,##0.00"},   {9, u"0%"},          {10, u"0.00%"},       {11, u"0.00E+00"},
    {12, u"# ?/?"},     {13, u"# ?\?/?\?"},  {14, u"mm-dd-yy"},    {15, u"d-mmm-yy"},
    {16, u"d-mmm"},     {17, u"mmm-yy"},     {18, u"h:mm AM/PM"},  {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},      {21, u"h:mm:ss"},    {22, u"m/d/yy h:mm"}, {37, u"#,##0 ;(#,##0)"},
    {38, u"#,##0 ;[Red](#,##0)"},            {39, u"#,##0.00;(#,##0.00)"},
    {40, u"#,##0.00;[Red](#,##0.00)"},       {45, u"mm:ss"},       {46, u"[h]:mm:ss"},
    {47, u"mmss.0"},    {48, u"##0.0E+0"},   {49, u"@"},
};

// By the value GetCellBorderStyleValue gives: {line style, width in pixels}.
struct CBorderStyle
{
    int style;
    int width;
};

// The position is the style value, so the order must stay in step with GetCellBorderStyleValue.
// Value 5, for example, gives line style 1 at 3 pixels.
constexpr CBorderStyle borderStyles[] = {
    {0, 0}, {1, 1}, {1, 2}, {4, 1}, {2, 1}, {1, 3}, {7, 1}, {4, 1}, {4, 2}, {5, 1}, {5, 2}, {6, 1}, {6, 2}, {20, 2},
};

// By the value GetHorizontalAlignValue gives: general, left, center, right, fill, justify,
// centerContinuous, distributed. "left" is the engine's left alignment, as the binary format has it.
constexpr int horizontalAlignments[] = {0, 0, 1, 2, 3, 3, 1, 3};

// An apply switch is on unless it says "0" or "false".
bool IsApplied(const CXMLElement& xf, const char16_t* name)
{
    CUnicodeString text;
    bool value = true;
    if (xf.FindAttribute(name, text))
        ParseXmlBool(text, value);
    return value;
}

// False both for a missing attribute and for text that is no number, so LoadCellFormats treats an
// unreadable id like an absent one and keeps the default.
bool FindDecimal(const CXMLElement& element, const char16_t* name, int& value)
{
    CUnicodeString text;
    return element.FindAttribute(name, text) && text.Value(value);
}

// A child's val as an XML boolean; a missing or unreadable val is true.
bool IsValTrue(const CXMLElement& child)
{
    CUnicodeString text;
    bool value = true;
    if (child.FindAttribute(u"val", text))
        ParseXmlBool(text, value);
    return value;
}

// Looks at direct children only and takes the first of that name; the result is an empty element
// when there is none, which callers must test before use.
CXMLElement FirstChild(const CXMLElement& element, const char16_t* name)
{
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == name)
            return child;
    return {};
}

// Removes every child of that name first, so the element ends with exactly one.
void ReplaceChild(CXMLElement& element, const CUnicodeString& name, const CUnicodeString& val)
{
    element.RemoveChildren(name);
    element.AddChild(name).SetAttribute(u"val", val);
}
} // namespace

CXlsxStyles::CXlsxStyles(const CUnicodeString& stylesPath, const CThemePart* theme) : m_theme(theme)
{
    // Both defaults are set before the test for an empty path, so number format codes and indexed
    // colours exist even without a styles part.
    AddBuiltInNumberFormats();
    AddDefaultIndexedColors();
    if (stylesPath.IsEmpty())
        return;
    m_document = std::make_unique<COXmlFileDocument>(stylesPath, SpreadsheetMLNamespaces, false);
    m_root = m_document->GetRoot();
    CheckFileData(!m_root.IsEmpty() && m_root.GetName() == u"styleSheet");
    // The order matters: the palette comes first because fonts, fills and borders resolve their
    // colours as they are read, and the cell formats come last because they copy from all the
    // other tables.
    LoadIndexedColors();
    LoadNumberFormats();
    LoadFonts();
    LoadFills();
    LoadBorders();
    LoadCellFormats();
}

CXlsxStyles::~CXlsxStyles() = default;

void CXlsxStyles::AddBuiltInNumberFormats()
{
    for (const CBuiltInFormat& format : builtInFormats)
        m_numberFormats[format.id] = format.code;
}

void CXlsxStyles::AddDefaultIndexedColors()
{
    // The palette may be filled by default only once, and before LoadIndexedColors has put the
    // workbook's own colours there.
    if (!m_indexedColors.empty())
        KORV_INTERNAL_ERROR();
    const auto& palette = Quillex::GetDefaultIndexedColors();
    m_indexedColors.assign(palette.begin(), palette.end());
}

// A palette in the part replaces the default one as a whole. With 8 rgbColor entries, indexes 0 to
// 7 resolve and index 8 gives the automatic colour.
void CXlsxStyles::LoadIndexedColors()
{
    CElements colors;
    m_root.FindChildren(u"colors/indexedColors/rgbColor", colors);
    if (colors.GetSize() == 0)
        return;
    m_indexedColors.clear();
    // Every entry adds one colour, even when none resolves, so that positions keep matching the
    // indexes used elsewhere.
    for (int i = 0; i < colors.GetSize(); ++i)
        m_indexedColors.push_back(ReadColor(colors[i]));
}

void CXlsxStyles::LoadNumberFormats()
{
    CElements formats;
    m_root.FindChildren(u"numFmts/numFmt", formats);
    for (int i = 0; i < formats.GetSize(); ++i)
    {
        const int id = formats[i].GetRequiredIntAttribute(u"numFmtId");
        const CUnicodeString code = formats[i].GetRequiredValue(u"formatCode");
        // emplace refuses an id that is already in the map. The built-in codes are there by now,
        // so a numFmt with id 14 is refused just like a second definition of a custom id.
        CheckFileData(m_numberFormats.emplace(id, code).second);
    }
}

void CXlsxStyles::LoadFonts()
{
    if (!m_fonts.empty())
        KORV_INTERNAL_ERROR();
    CElements fonts;
    m_root.FindChildren(u"fonts/font", fonts);
    for (int i = 0; i < fonts.GetSize(); ++i)
        m_fonts.push_back(ReadFont(fonts[i]));
}

// Kept as a map from fill position to colour, because a fill may have none. A missing entry means
// no background, which differs from an entry holding the automatic colour.
void CXlsxStyles::LoadFills()
{
    if (!m_fillColors.empty())
        KORV_INTERNAL_ERROR();
    CElements fills;
    m_root.FindChildren(u"fills/fill", fills);
    for (int i = 0; i < fills.GetSize(); ++i)
    {
        CXMLElement color;
        const CXMLElement gradient = FirstChild(fills[i], u"gradientFill");
        // A block format has room for one background colour, so a gradient is reduced to the
        // colour of a stop.
        if (!gradient.IsEmpty())
            color = gradient.FindChild(u"stop/color");
        else
        {
            const CXMLElement pattern = FirstChild(fills[i], u"patternFill");
            if (pattern.IsEmpty())
                ThrowXmlError();
            // A solid pattern is painted in its foreground colour, so fgColor becomes the
            // background of the cell. Other patterns are represented by bgColor, and "none", also
            // assumed when the type is missing, stores nothing.
            const CUnicodeString type = pattern.GetValueOrDefault(u"patternType", u"none");
            if (type == u"solid")
                color = FirstChild(pattern, u"fgColor");
            else if (type != u"none")
                color = FirstChild(pattern, u"bgColor");
        }
        if (!color.IsEmpty())
            m_fillColors[i] = ReadColor(color);
    }
}

void CXlsxStyles::LoadBorders()
{
    if (!m_borders.empty())
        KORV_INTERNAL_ERROR();
    CElements borders;
    m_root.FindChildren(u"borders/border", borders);
    static constexpr struct
    {
        const char16_t* name;
        int side;
    } sides[] = {{u"left", Text::borderLeft}, {u"right", Text::borderRight}, {u"top", Text::borderTop},
                 {u"bottom", Text::borderBottom}};
    for (int i = 0; i < borders.GetSize(); ++i)
    {
        Text::CBlockFormat format;
        for (const auto& side : sides)
        {
            const CXMLElement child = FirstChild(borders[i], side.name);
            if (child.IsEmpty())
                continue;
            // A side that is present sets its mask bit even if its style is none; a side without
            // an element leaves the bit clear.
            format.Borders[side.side] = ReadBorder(child);
            format.Mask |= Text::BorderMaskBit(side.side);
        }
        // One diagonal element describes both directions, and the switches on the border element
        // choose which of them get it. With neither switch on, the diagonal is dropped.
        const CXMLElement diagonal = FirstChild(borders[i], u"diagonal");
        if (!diagonal.IsEmpty())
        {
            const Text::CBorder border = ReadBorder(diagonal);
            if (borders[i].GetBoolAttribute(u"diagonalUp", false))
            {
                format.Borders[Text::borderDiagonalUp] = border;
                format.Mask |= Text::BorderMaskBit(Text::borderDiagonalUp);
            }
            if (borders[i].GetBoolAttribute(u"diagonalDown", false))
            {
                format.Borders[Text::borderDiagonalDown] = border;
                format.Mask |= Text::BorderMaskBit(Text::borderDiagonalDown);
            }
        }
        // A border without any sides is added too, since borderId counts every border element.
        m_borders.push_back(format);
    }
}

void CXlsxStyles::LoadCellFormats()
{
    if (!m_cellFormats.empty())
        KORV_INTERNAL_ERROR();
    CElements xfs;
    m_root.FindChildren(u"cellXfs/xf", xfs);
    for (int i = 0; i < xfs.GetSize(); ++i)
    {
        const CXMLElement& xf = xfs[i];
        CCellFormat format;
        int id = 0;
        // An unknown number format id is tolerated and leaves the code at its default, while a
        // font or border id outside its table stops the load.
        if (IsApplied(xf, u"applyNumberFormat") && FindDecimal(xf, u"numFmtId", id))
            if (auto found = m_numberFormats.find(id); found != m_numberFormats.end())
                format.numberFormat = found->second;
        if (IsApplied(xf, u"applyFont") && FindDecimal(xf, u"fontId", id))
        {
            CheckFileData(id >= 0 && id < static_cast<int>(m_fonts.size()));
            format.font = m_fonts[static_cast<size_t>(id)];
        }
        if (IsApplied(xf, u"applyBorder") && FindDecimal(xf, u"borderId", id))
        {
            CheckFileData(id >= 0 && id < static_cast<int>(m_borders.size()));
            // This assigns the whole block format, so it must come before the fill and alignment
            // below, which add their own bits to Mask. Done later, it would wipe them out.
            format.block = m_borders[static_cast<size_t>(id)];
        }
        // Fills without a colour are not in the map, so a failed lookup is normal here and does
        // not count as damage to the file.
        if (IsApplied(xf, u"applyFill") && FindDecimal(xf, u"fillId", id))
            if (auto found = m_fillColors.find(id); found != m_fillColors.end())
            {
                format.block.BackgroundColor = found->second;
                format.block.Mask |= Text::bfBackgroundColor;
            }
        CUnicodeString horizontal;
        int align = 0;
        // The alignment is set only if the name is known and its value has an entry in the table.
        // For "center", third in the table's order, the entry is 1.
        if (IsApplied(xf, u"applyAlignment") && xf.FindChildAttribute(u"alignment", u"horizontal", horizontal) &&
            GetHorizontalAlignValue(horizontal, align) && align >= 0 && align < static_cast<int>(std::size(horizontalAlignments)))
        {
            format.block.Alignment = horizontalAlignments[align];
            format.block.Mask |= Text::bfAlignment;
        }
        m_cellFormats.push_back(std::move(format));
    }
}

// Negative indexes are refused as well, so a caller that uses -1 for "no style" must test for it
// first. The reference stays valid as long as this object, since the table does not change after
// construction.
const CXlsxStyles::CCellFormat& CXlsxStyles::GetCellFormat(int xf) const
{
    CheckFileData(xf >= 0 && xf < static_cast<int>(m_cellFormats.size()));
    return m_cellFormats[static_cast<size_t>(xf)];
}

const CUnicodeString& CXlsxStyles::GetNumberFormat(int xf) const
{
    return GetCellFormat(xf).numberFormat;
}

// Both outputs are overwritten completely; nothing the caller had set in them survives.
void CXlsxStyles::GetCellFormats(int xf, Text::CBlockFormat& block, Text::CCharFormat& font) const
{
    const CCellFormat& format = GetCellFormat(xf);
    block = format.block;
    font = format.font;
}

Text::CCharFormat CXlsxStyles::ReadFont(const CXMLElement& element) const
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    Text::CCharFormat format;
    static constexpr struct
    {
        const char16_t* name;
        std::uint32_t bit;
    } toggles[] = {{u"b", Text::cfBold}, {u"i", Text::cfItalic}, {u"strike", Text::cfStrikeThrough}};
    // A missing element leaves the feature unstated, which is not the same as off: b with val "0"
    // sets the bold bit in Mask but not in Flags, while no b at all sets neither.
    for (const auto& toggle : toggles)
        if (const CXMLElement child = FirstChild(element, toggle.name); !child.IsEmpty())
        {
            format.Mask |= toggle.bit;
            if (IsValTrue(child))
                format.Flags |= toggle.bit;
        }
    CUnicodeString text;
    int vertical = 0;
    if (const CXMLElement child = FirstChild(element, u"vertAlign");
        !child.IsEmpty() && child.FindAttribute(u"val", text) && GetVerticalAlignValue(text, vertical) &&
        vertical >= 0 && vertical <= 2)
    {
        // Subscript and superscript exclude each other, so any known value states both. Value 0
        // therefore turns both off explicitly.
        format.Mask |= Text::cfSubscript | Text::cfSuperscript;
        if (vertical == 1)
            format.Flags |= Text::cfSuperscript;
        else if (vertical == 2)
            format.Flags |= Text::cfSubscript;
    }
    if (const CXMLElement child = FirstChild(element, u"u"); !child.IsEmpty())
    {
        format.Mask |= Text::cfUnderline;
        // A u element without a val means underlined, and any kind other than "none" becomes the
        // one underline flag.
        if (!child.FindAttribute(u"val", text) || text != u"none")
            format.Flags |= Text::cfUnderline;
    }
    // Run properties name the font in rFont and a font element in name; trying both lets one
    // reader serve either kind of element.
    if (element.FindChildAttribute(u"rFont", u"val", text) || element.FindChildAttribute(u"name", u"val", text))
    {
        format.FontName = text.Trim();
        format.Mask |= Text::cfFontName;
    }
    double size = 0;
    // The limit keeps the rounded size within the range of int; a size that is not finite or is
    // too large is left unstated.
    if (element.FindChildAttribute(u"sz", u"val", text) && text.Value(size) && std::isfinite(size) &&
        std::fabs(size) < 1e9)
    {
        format.Size = {Text::unitPoint, static_cast<int>(std::lround(size))};
        format.Mask |= Text::cfSize;
    }
    if (const CXMLElement child = FirstChild(element, u"color"); !child.IsEmpty())
    {
        // A colour that cannot be resolved is still stated, as the automatic colour.
        format.TextColor = ReadColor(child);
        format.Mask |= Text::cfTextColor;
    }
    return format;
}

void CXlsxStyles::WriteFont(const Text::CCharFormat& format, CXMLElement element) const
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    static constexpr struct
    {
        const char16_t* name;
        std::uint32_t bit;
    } toggles[] = {{u"b", Text::cfBold}, {u"i", Text::cfItalic}, {u"strike", Text::cfStrikeThrough}};
    // A switch that is stated but off is written out as false instead of being left out, so that
    // ReadFont finds it stated again.
    for (const auto& toggle : toggles)
        if (format.Mask & toggle.bit)
            ReplaceChild(element, toggle.name, BoolToXmlString((format.Flags & toggle.bit) != 0));
    if (format.Mask & (Text::cfSubscript | Text::cfSuperscript))
    {
        // Flag bits without their mask bit are ignored. If both remain, superscript wins; if
        // neither does, value 0 is written.
        const std::uint32_t on = format.Mask & format.Flags;
        ReplaceChild(element, u"vertAlign",
                     GetVerticalAlignName((on & Text::cfSuperscript) ? 1 : (on & Text::cfSubscript) ? 2 : 0));
    }
    if (format.Mask & Text::cfUnderline)
        ReplaceChild(element, u"u", (format.Flags & Text::cfUnderline) ? u"single" : u"none");
    // The element's own name decides which child carries the font name, matching the two names
    // ReadFont accepts.
    if (format.Mask & Text::cfFontName)
        ReplaceChild(element, element.GetName() == u"rPr" ? u"rFont" : u"name", format.FontName);
    if (format.Mask & Text::cfSize)
    {
        element.RemoveChildren(u"sz");
        Text::measure size = format.Size;
        // The old sz is already gone at this point, so if the measure cannot be converted to
        // points the element ends up without a size.
        if (Quillex::GetStyleTools()->ConvertMeasure(size, Text::unitPoint, 0, {Text::unitPoint, 12}))
            element.AddChild(u"sz").SetAttribute(u"val", DoubleToXmlString(size.Value));
    }
    if (format.Mask & Text::cfTextColor)
    {
        element.RemoveChildren(u"color");
        CXMLElement color = element.AddChild(u"color");
        // ReadColor finds no rgb, theme or indexed attribute on such an element and returns the
        // automatic colour again, so the value survives a round trip.
        if (format.TextColor == Text::automaticColor)
            color.SetAttribute(u"auto", u"true");
        else
            color.SetAttribute(u"rgb", FormatArgbColor(0, format.TextColor));
    }
}

std::uint32_t CXlsxStyles::ReadColor(const CXMLElement& element) const
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    CUnicodeString text;
    CArgbColor argb;
    // An rgb value that cannot be parsed does not end the search; the theme and indexed attributes
    // are still tried.
    if (element.FindAttribute(u"rgb", text) && ParseArgbColor(text, argb))
        return argb.color;
    int index = 0;
    // With a theme loaded, a theme attribute settles the result: an index out of range gives the
    // automatic colour and indexed is not consulted. Without a theme the attribute is ignored.
    if (m_theme && element.FindAttribute(u"theme", text))
    {
        const auto& colors = m_theme->GetThemeColors();
        return text.Value(index) && index >= 0 && index < static_cast<int>(colors.size())
                   ? colors[static_cast<size_t>(index)]
                   : Text::automaticColor;
    }
    if (element.FindAttribute(u"indexed", text) && text.Value(index) && index >= 0 &&
        index < static_cast<int>(m_indexedColors.size()))
        return m_indexedColors[static_cast<size_t>(index)];
    return Text::automaticColor;
}

Text::CBorder CXlsxStyles::ReadBorder(const CXMLElement& element) const
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    int style = 0;
    CUnicodeString name;
    // A missing or unknown style name counts as no line.
    if (!element.FindAttribute(u"style", name) || !GetCellBorderStyleValue(name, style))
        style = 0;
    // The value comes from GetCellBorderStyleValue and not directly from the file, so one outside
    // the table means the two are out of step, hence an internal error.
    if (style < 0 || style >= static_cast<int>(std::size(borderStyles)))
        KORV_INTERNAL_ERROR();
    Text::CBorder border;
    border.Style = borderStyles[style].style;
    if (style != 0)
        border.Width = {Text::unitPixel, borderStyles[style].width};
    const CXMLElement color = FirstChild(element, u"color");
    border.Color = color.IsEmpty() ? Text::automaticColor : ReadColor(color);
    return border;
}
} // namespace OXml
