/*
 * Translates WordprocessingML property elements into CCharFormat and CBlockFormat records and
 * edits such elements to match a record. A record pairs its values with a Mask: a reader sets a
 * feature's bit when it finds a usable value, so "absent" stays distinct from "switched off". The
 * three CWmlFormat writers share one path: settle the style reference, read the element back with
 * the matching reader, cut that result to the features of the wanted record, and pass just the
 * difference to the helpers that edit child elements. A change to a reader therefore also changes
 * what its writer considers different and rewrites.
 */
#include "docx/wmlformat.h"

#include "docx/docxstylespart.h"
#include "oxml/oxmlvaluetables.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"

#include <text/style.h>
#include <text/styletools.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

#include <climits>
#include <iterator>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;
using Quillex::CElementOrderMap;
using namespace Text;

// The index is the highlight value, so the order is fixed: value 2 gives 0xFFFF00, and
// GetHighlightValue(0xFFFF00) searches its way back to 2.
constexpr std::uint32_t highlightColors[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF,
                                             0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000, 0x800080,
                                             0x000080, 0x008080, 0x808080, 0xC0C0C0};
// One past the last index of highlightColors. GetHighlightValue returns it for a colour outside
// the table and GetHighlightColor raises an internal error on it, so callers test for it first.
constexpr int noHighlight = 16;

// Ties a border element to its index in CBlockFormat::Borders; BorderMaskBit turns the same index
// into the Mask bit.
struct CBorderName
{
    const char16_t* name;
    int side;
};
// The order in which borders are read and written.
constexpr CBorderName borderNames[] = {
    {u"w:top", borderTop},         {u"w:bottom", borderBottom}, {u"w:insideV", borderInsideVertical},
    {u"w:insideH", borderInsideHorizontal}, {u"w:left", borderLeft}, {u"w:right", borderRight},
    {u"w:tl2br", borderDiagonalDown}, {u"w:tr2bl", borderDiagonalUp}};

// Ties an on/off element to the bit that stands for it in both Mask and Flags of a CCharFormat.
struct CToggle
{
    const char16_t* name;
    std::uint32_t bit;
};
// Two pairs of names share a bit: w:strike with w:dstrike, and w:caps with w:smallCaps.
// writtenToggles has one name per bit, so the writer creates neither w:dstrike nor w:smallCaps.
constexpr CToggle readToggles[] = {{u"w:b", cfBold},          {u"w:i", cfItalic},  {u"w:strike", cfStrikeThrough},
                                   {u"w:dstrike", cfStrikeThrough}, {u"w:vanish", cfHidden}, {u"w:caps", cfAllCaps},
                                   {u"w:smallCaps", cfAllCaps}};
constexpr CToggle writtenToggles[] = {
    {u"w:b", cfBold}, {u"w:i", cfItalic}, {u"w:strike", cfStrikeThrough}, {u"w:vanish", cfHidden}, {u"w:caps", cfAllCaps}};

// Line rule value (auto 0, exact 1, atLeast 2) by spacing kind (multiple 1, at least 2, exactly 3).
constexpr int lineRuleOfKind[] = {-1, 0, 2, 1};

const char16_t* const colorThemeAttributes[] = {u"w:themeColor", u"w:themeTint", u"w:themeShade"};
const char16_t* const fillThemeAttributes[] = {u"w:themeFill", u"w:themeFillTint", u"w:themeFillShade"};
const char16_t* const fontThemeAttributes[] = {u"w:asciiTheme", u"w:hAnsiTheme", u"w:csTheme"};
// Four ways to state one indent. They are removed together, because a leftover would compete with
// the one written.
const char16_t* const firstLineAttributes[] = {u"w:firstLineChars", u"w:hangingChars", u"w:firstLine", u"w:hanging"};

// Also false for an empty handle, which lets the readers return a cleared record before they look
// for children.
bool HasChildElements(const CXMLElement& element)
{
    return !element.IsEmpty() && !element.GetFirstChildElement().IsEmpty();
}

// The colour is written only on success, so a reader can pass the record's own field and set the
// Mask bit when this returns true.
bool ReadChildColor(const CXMLElement& parent, const CUnicodeString& path, const CUnicodeString& attribute,
                    std::uint32_t& color)
{
    CUnicodeString text;
    return parent.FindChildAttribute(path, attribute, text) && ParseWmlColor(text, color);
}

// CXMLElement is a handle, so the by-value parameter still edits the caller's element.
void RemoveAttributes(CXMLElement element, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        element.RemoveAttribute(name);
}
// Serves the named arrays above, which do not convert to an initializer_list.
template <size_t N> void RemoveAttributes(CXMLElement element, const char16_t* const (&names)[N])
{
    for (const char16_t* name : names)
        element.RemoveAttribute(name);
}

// The existing child, which keeps its place and its other attributes, or a new one at its place.
CXMLElement FeatureElement(const CElementOrderMap& order, CXMLElement parent, const CUnicodeString& name)
{
    CXMLElement child = parent.FindChild(name);
    return child.IsEmpty() ? Quillex::InsertChildByElementOrder(order, parent, name) : child;
}

// Drops an element once nothing is left on it; a w:ind that still carries w:left, for example,
// stays.
void RemoveIfEmpty(CXMLElement element)
{
    if (!element.IsEmpty() && element.GetCount() == 0 && element.GetFirstChildElement().IsEmpty())
        element.Remove();
}

// The theme attributes would override the value written.
void WriteColor(CXMLElement element, const CUnicodeString& attribute, std::uint32_t color)
{
    element.SetAttribute(attribute, FormatWmlColor(color));
    if (attribute == u"w:fill")
        RemoveAttributes(element, fillThemeAttributes);
    else
        RemoveAttributes(element, colorThemeAttributes);
}

void WriteShading(const CElementOrderMap& order, CXMLElement parent, std::uint32_t color)
{
    WriteColor(FeatureElement(order, parent, u"w:shd"), u"w:fill", color);
}

// The style reference as the first child when one is due, none otherwise.
void WriteStyleReference(CXMLElement parent, const CUnicodeString& name, const CUnicodeString& value)
{
    CXMLElement reference = parent.FindChild(name);
    if (value.IsEmpty())
    {
        if (!reference.IsEmpty())
            reference.Remove();
        return;
    }
    if (reference.IsEmpty())
        reference = parent.CreateFirstChild(name);
    reference.SetAttribute(u"w:val", value);
}

// The fallback serves an empty handle as well as a missing reference.
CUnicodeString StyleReference(const CXMLElement& properties, const char16_t* name, const CUnicodeString& fallback)
{
    CUnicodeString id;
    if (properties.IsEmpty() || !properties.FindChildAttribute(name, u"w:val", id))
        return fallback;
    return id;
}

// The writers compare the result with one style type before they call through the pointer, so null
// has to give a value that no type uses.
int StyleTypeOf(const CDocxStylesPart& styles, IStyle* style)
{
    return style ? styles.GetStyleType(style->GetName()) : -1;
}

// A value read from the file, kept only when it fits an int.
bool FitsInt(long long value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

// The sign picks the attribute: -360 twips becomes w:hanging="360", and 360 becomes
// w:firstLine="360". Other indents on w:ind, such as w:left, are not touched.
void WriteFirstLineIndent(CXMLElement pPr, const measure& indent)
{
    measure twips = indent;
    const bool converts = Quillex::GetStyleTools()->ConvertMeasure(twips, unitTwip, 0, measure{});
    CXMLElement ind = pPr.FindChild(u"w:ind");
    // With no value in twips there is nothing to write: the old first-line attributes go, and
    // w:ind with them if that leaves it bare. No w:ind is created on this path.
    if (!converts)
    {
        if (!ind.IsEmpty())
        {
            RemoveAttributes(ind, firstLineAttributes);
            RemoveIfEmpty(ind);
        }
        return;
    }
    ind = FeatureElement(ParagraphPropertiesOrder(), pPr, u"w:ind");
    // The reader takes the character-based attributes before the twip-based ones, so a kept
    // w:firstLineChars would hide the new w:firstLine.
    RemoveAttributes(ind, firstLineAttributes);
    // Widened so that negating INT_MIN below cannot overflow.
    const long long value = twips.Value;
    if (value >= 0)
        ind.SetAttribute(u"w:firstLine", Korv::UnicodeStr(value));
    else
        ind.SetAttribute(u"w:hanging", Korv::UnicodeStr(-value));
}

// The spacing is a pair of kind and value. Kind 3 (exactly) with 240 gives w:line="240" and,
// through lineRuleOfKind[3] = 1, the name of the exact rule. The range check protects that table
// lookup.
void WriteLineSpacing(CXMLElement pPr, const CBlockFormat& format)
{
    const Quillex::CLineSpacing spacing = Quillex::GetLineSpacing(format);
    if (spacing.first < 0 || spacing.first > 3)
        KORV_INTERNAL_ERROR();
    // Kind 0 means no line spacing, so the -1 in lineRuleOfKind is not reached. Only the two line
    // attributes are removed, since w:spacing may also hold the space before and after the
    // paragraph.
    if (spacing.first == 0)
    {
        CXMLElement element = pPr.FindChild(u"w:spacing");
        if (!element.IsEmpty())
        {
            RemoveAttributes(element, {u"w:line", u"w:lineRule"});
            RemoveIfEmpty(element);
        }
        return;
    }
    CXMLElement element = FeatureElement(ParagraphPropertiesOrder(), pPr, u"w:spacing");
    element.SetAttribute(u"w:line", Korv::UnicodeStr(spacing.second));
    element.SetAttribute(u"w:lineRule", GetLineRuleName(lineRuleOfKind[spacing.first]));
}

// The diff decides which features are touched and supplies their values. The full record is needed
// as well for vertical alignment, where two bits share one element.
void WriteRunFeatures(const CCharFormat& diff, const CCharFormat& written, CXMLElement rPr)
{
    const CElementOrderMap& order = RunPropertiesOrder();
    if (diff.Defines(cfFontName))
    {
        CXMLElement fonts = FeatureElement(order, rPr, u"w:rFonts");
        for (const char16_t* name : {u"w:hAnsi", u"w:cs", u"w:ascii"})
            fonts.SetAttribute(name, diff.FontName);
        // As with colours, a theme font left in place would take precedence over the names just
        // set.
        RemoveAttributes(fonts, fontThemeAttributes);
    }
    if (diff.Defines(cfSize))
    {
        measure halfPoints = diff.Size;
        // Both size elements follow the record, so complex script text gets the same size: 12
        // points gives 24 in each. A size that does not convert removes both.
        if (Quillex::GetStyleTools()->ConvertMeasure(halfPoints, unitHalfPoint, 0, measure{}))
            for (const char16_t* name : {u"w:sz", u"w:szCs"})
                FeatureElement(order, rPr, name).SetAttribute(u"w:val", Korv::UnicodeStr(halfPoints.Value));
        else
            for (const char16_t* name : {u"w:sz", u"w:szCs"})
                if (!rPr.FindChild(name).IsEmpty())
                    rPr.RemoveChild(name);
    }
    if (diff.Defines(cfTextColor))
        WriteColor(FeatureElement(order, rPr, u"w:color"), u"w:val", diff.TextColor);
    if (diff.Defines(cfBackgroundColor))
    {
        // A colour from the highlight table goes to w:highlight, any other to w:shd. 0xFFFF00 is
        // written as highlight 2, while 0xFFFF01 becomes shading.
        const int highlight = GetHighlightValue(diff.BackgroundColor);
        if (highlight != noHighlight)
            FeatureElement(order, rPr, u"w:highlight").SetAttribute(u"w:val", GetHighlightColorName(highlight));
        else
        {
            // The reader prefers w:highlight to w:shd, so an old highlight would mask the shading
            // written next.
            if (!rPr.FindChild(u"w:highlight").IsEmpty())
                rPr.RemoveChild(u"w:highlight");
            WriteShading(order, rPr, diff.BackgroundColor);
        }
    }
    // A toggle that is off is written with an explicit off value rather than removed, so that it
    // can also cancel one inherited from a style.
    for (const CToggle& toggle : writtenToggles)
        if (diff.Defines(toggle.bit))
            FeatureElement(order, rPr, toggle.name).SetAttribute(u"w:val", BoolToXmlString((diff.Flags & toggle.bit) != 0));
    if (diff.Defines(cfUnderline))
        FeatureElement(order, rPr, u"w:u").SetAttribute(u"w:val", (diff.Flags & cfUnderline) ? u"single" : u"none");
    if (diff.Mask & (cfSuperscript | cfSubscript))
    {
        // The value comes from the full record because the diff may hold just one of the two bits.
        // With neither bit on, the element is removed.
        const std::uint32_t on = written.Flags & written.Mask;
        if (on & (cfSuperscript | cfSubscript))
            FeatureElement(order, rPr, u"w:vertAlign")
                .SetAttribute(u"w:val", (on & cfSuperscript) ? u"superscript" : u"subscript");
        else if (!rPr.FindChild(u"w:vertAlign").IsEmpty())
            rPr.RemoveChild(u"w:vertAlign");
    }
}
} // namespace

bool ParseWmlColor(const CUnicodeString& text, std::uint32_t& color)
{
    if (text == u"auto")
    {
        color = automaticColor;
        return true;
    }
    return Quillex::ParseHexColor(text, color);
}

CUnicodeString FormatWmlColor(std::uint32_t color)
{
    return color == automaticColor ? CUnicodeString(u"auto") : Quillex::FormatHexColor(color);
}

std::uint32_t GetHighlightColor(int value)
{
    if (value < 0 || value >= static_cast<int>(std::size(highlightColors)))
        KORV_INTERNAL_ERROR();
    return highlightColors[value];
}

int GetHighlightValue(std::uint32_t color)
{
    for (size_t i = 0; i < std::size(highlightColors); ++i)
        if (highlightColors[i] == color)
            return static_cast<int>(i);
    return noHighlight;
}

CBlockFormat ReadParagraphProperties(const CXMLElement& pPr)
{
    CBlockFormat format;
    if (!HasChildElements(pPr))
        return format;
    if (ReadChildColor(pPr, u"w:shd", u"w:fill", format.BackgroundColor))
        format.Mask |= bfBackgroundColor;
    const CXMLElement ind = pPr.FindChild(u"w:ind");
    if (!ind.IsEmpty())
    {
        struct
        {
            const char16_t* name;
            int unit;
            int sign;
        } const attributes[] = {{u"w:firstLineChars", unitCharHundredth, 1},
                                {u"w:hangingChars", unitCharHundredth, -1},
                                {u"w:firstLine", unitTwip, 1},
                                {u"w:hanging", unitTwip, -1}};
        // The first attribute present wins, even if its value turns out unusable: the loop ends
        // either way. Character units come before twips, so w:firstLineChars="200" beats
        // w:firstLine="480", and w:hanging="360" alone gives -360 twips.
        for (const auto& attribute : attributes)
        {
            int value = 0;
            if (!ind.FindIntAttribute(attribute.name, value))
                continue;
            // Negating INT_MIN needs the wider type; the result does not fit an int and leaves the
            // indent undefined.
            const long long indent = static_cast<long long>(value) * attribute.sign;
            if (FitsInt(indent))
            {
                format.FirstLineIndent = measure{attribute.unit, static_cast<int>(indent)};
                format.Mask |= bfFirstLineIndent;
            }
            break;
        }
    }
    CUnicodeString text;
    int value = 0;
    if (pPr.FindChildAttribute(u"w:jc", u"w:val", text) && GetJustificationValue(text, value))
    {
        format.Alignment = value;
        format.Mask |= bfAlignment;
    }
    int line = 0;
    if (pPr.FindChildIntAttribute(u"w:spacing", u"w:line", line))
    {
        int rule = 0;
        if (!pPr.FindChildAttribute(u"w:spacing", u"w:lineRule", text) || !GetLineRuleValue(text, rule))
            rule = 0;
        // The inverse of lineRuleOfKind: rule 0 gives kind 1, rule 2 gives kind 2 and rule 1 gives
        // kind 3. A missing or unknown rule counts as 0.
        const int kind = rule == 0 ? 1 : rule == 2 ? 2 : 3;
        Quillex::SetLineSpacing(Quillex::CLineSpacing(kind, line), format);
    }
    return format;
}

CBlockFormat ReadTableProperties(const CXMLElement& element)
{
    CBlockFormat format;
    if (!HasChildElements(element))
        return format;
    // One reader serves table and cell elements, which differ in the name of their borders child.
    CXMLElement borders = element.FindChild(u"w:tblBorders");
    if (borders.IsEmpty())
        borders = element.FindChild(u"w:tcBorders");
    if (!borders.IsEmpty())
        ReadWmlBorders(borders, format);
    if (ReadChildColor(element, u"w:shd", u"w:fill", format.BackgroundColor))
        format.Mask |= bfBackgroundColor;
    return format;
}

void ReadWmlBorders(const CXMLElement& borders, CBlockFormat& format)
{
    for (const CBorderName& entry : borderNames)
    {
        const CXMLElement element = borders.FindChild(entry.name);
        if (element.IsEmpty())
            continue;
        CBorder& border = format.Borders[entry.side];
        CUnicodeString text;
        int value = 0;
        if (element.FindAttribute(u"w:val", text) && GetBorderStyleValue(text, value))
            border.Style = value;
        if (element.FindAttribute(u"w:color", text))
            ParseWmlColor(text, border.Color);
        // Eighths of a point; a width that does not fit stays undefined.
        int size = 0;
        if (element.FindIntAttribute(u"w:sz", size))
        {
            // One point is 12700 EMU, so w:sz="4", half a point, gives 4 * 12700 / 8 = 6350. The
            // product is formed in long long because a large size would overflow an int.
            const long long emu = static_cast<long long>(size) * 12700 / 8;
            if (FitsInt(emu))
                border.Width = measure{unitEmu, static_cast<int>(emu)};
        }
        // The presence of the element defines the border, even where an attribute is missing or
        // unreadable and the field keeps its default.
        format.Mask |= BorderMaskBit(entry.side);
    }
}

void WriteWmlBorders(CXMLElement borders, const CBlockFormat& format)
{
    if (borders.IsEmpty())
        KORV_INTERNAL_ERROR();
    for (const CBorderName& entry : borderNames)
    {
        if (!format.Defines(BorderMaskBit(entry.side)))
            continue;
        const CBorder& border = format.Borders[entry.side];
        CXMLElement element = FeatureElement(BordersOrder(), borders, entry.name);
        element.SetAttribute(u"w:val", GetBorderStyleName(border.Style));
        WriteColor(element, u"w:color", border.Color);
        measure emu = border.Width;
        // Back to eighths of a point: 6350 * 8 / 12700 = 4. Without a convertible width the old
        // w:sz must go, or it would be read as the width of the new border.
        if (Quillex::GetStyleTools()->ConvertMeasure(emu, unitEmu, 0, measure{}))
            element.SetAttribute(u"w:sz", Korv::UnicodeStr(static_cast<long long>(emu.Value) * 8 / 12700));
        else
            element.RemoveAttribute(u"w:sz");
    }
}

// The styles part is required because the id and type lookups use it unchecked; the theme may be
// null and is tested before use.
CWmlFormat::CWmlFormat(const CDocxStylesPart* styles, const IWmlThemeFonts* theme) : m_styles(styles), m_theme(theme)
{
    if (!styles)
        KORV_INTERNAL_ERROR();
}

CCharFormat CWmlFormat::ReadRunProperties(const CXMLElement& rPr) const
{
    CCharFormat format;
    if (!HasChildElements(rPr))
        return format;
    CUnicodeString text;
    // Explicit typefaces come before theme references, and the first one found names the font for
    // the whole run.
    for (const char16_t* name : {u"w:ascii", u"w:hAnsi", u"w:cs"})
        if (rPr.FindChildAttribute(u"w:rFonts", name, text))
        {
            format.FontName = text;
            format.Mask |= cfFontName;
            break;
        }
    // Without a theme, a run that has only theme references keeps its font undefined.
    if (!format.Defines(cfFontName) && m_theme)
        for (const char16_t* name : fontThemeAttributes)
        {
            int themeFont = 0;
            if (rPr.FindChildAttribute(u"w:rFonts", name, text) && GetThemeFontValue(text, themeFont))
            {
                format.FontName = m_theme->GetFontTypeface(themeFont);
                format.FontName.Trim();
                format.Mask |= cfFontName;
                break;
            }
        }
    int size = 0;
    if (rPr.FindChildIntAttribute(u"w:sz", u"w:val", size) || rPr.FindChildIntAttribute(u"w:szCs", u"w:val", size))
    {
        format.Size = measure{unitHalfPoint, size};
        format.Mask |= cfSize;
    }
    int highlight = noHighlight;
    // The value "none" must not reach GetHighlightColor. It falls through to the shading instead,
    // as does an unknown name.
    if (rPr.FindChildAttribute(u"w:highlight", u"w:val", text) && GetHighlightColorValue(text, highlight) &&
        highlight != noHighlight)
    {
        format.BackgroundColor = GetHighlightColor(highlight);
        format.Mask |= cfBackgroundColor;
    }
    else if (ReadChildColor(rPr, u"w:shd", u"w:fill", format.BackgroundColor))
        format.Mask |= cfBackgroundColor;
    if (ReadChildColor(rPr, u"w:color", u"w:val", format.TextColor))
    {
        format.Mask |= cfTextColor;
        // A colour that equals its background would hide the text: it stands for automatic.
        const std::uint32_t background = format.Defines(cfBackgroundColor) ? format.BackgroundColor : 0xFFFFFFu;
        // White text without a background becomes automatic, since the page is taken as white;
        // white text on a black highlight stays white.
        if (format.TextColor == background)
            format.TextColor = automaticColor;
    }
    for (const CToggle& toggle : readToggles)
    {
        const CXMLElement element = rPr.FindChild(toggle.name);
        if (element.IsEmpty())
            continue;
        // The Mask bit is set for an off value too: a bare w:b gives bold on, w:b with "0" gives
        // bold defined and off, and no w:b leaves it undefined.
        format.Mask |= toggle.bit;
        const bool on = ReadOnOffValue(element.GetValueOrDefault(u"w:val", {}), true);
        format.Flags = on ? (format.Flags | toggle.bit) : (format.Flags & ~toggle.bit);
    }
    const CXMLElement underline = rPr.FindChild(u"w:u");
    if (!underline.IsEmpty())
    {
        format.Mask |= cfUnderline;
        // Any style other than "none" counts as underlined. A kept "double" therefore equals a
        // record with underline on and is not rewritten as "single".
        if (underline.FindAttribute(u"w:val", text) && text != u"none")
            format.Flags |= cfUnderline;
    }
    int align = 0;
    if (rPr.FindChildAttribute(u"w:vertAlign", u"w:val", text) && GetVerticalAlignValue(text, align))
    {
        // Any other alignment, such as the baseline, gives 0 and so leaves both bits undefined.
        const std::uint32_t bit = align == 1 ? cfSuperscript : align == 2 ? cfSubscript : 0;
        format.Mask |= bit;
        format.Flags |= bit;
    }
    return format;
}

CUnicodeString CWmlFormat::GetRunStyleId(const CXMLElement& rPr) const
{
    return StyleReference(rPr, u"w:rStyle", m_styles->GetDefaultCharacterStyleId());
}

CUnicodeString CWmlFormat::GetParagraphStyleId(const CXMLElement& pPr) const
{
    return StyleReference(pPr, u"w:pStyle", m_styles->GetDefaultParagraphStyleId());
}

CUnicodeString CWmlFormat::GetTableStyleId(const CXMLElement& tblPr) const
{
    return StyleReference(tblPr, u"w:tblStyle", m_styles->GetDefaultTableStyleId());
}

void CWmlFormat::WriteRunProperties(const CCharFormat& format, IStyle* style, CXMLElement rPr) const
{
    if (rPr.IsEmpty())
        KORV_INTERNAL_ERROR();
    IStyleTools* tools = Quillex::GetStyleTools();
    const bool linked = StyleTypeOf(*m_styles, style) == CDocxStylesPart::characterType;
    const CCharFormat base = style ? style->GetCharFormat(true) : CCharFormat();
    CCharFormat written = format;
    // A style that w:rStyle cannot name, such as a paragraph style, has its format combined into
    // the record so that its values can appear on the run itself.
    if (!linked)
        tools->CombineCharFormats(written, base, format);
    // Highlighting that a character style carries is written on the run itself.
    if (linked && base.Defines(cfBackgroundColor) && GetHighlightValue(base.BackgroundColor) != noHighlight)
    {
        written.BackgroundColor = base.BackgroundColor;
        written.Mask |= cfBackgroundColor;
    }
    // The default style is left unnamed: GetRunStyleId returns it for a run without a reference.
    const bool reference = linked && style->GetName() != m_styles->GetDefaultCharacterStyleId();
    WriteStyleReference(rPr, u"w:rStyle", reference ? style->GetName() : CUnicodeString());
    CCharFormat back = ReadRunProperties(rPr);
    // Features that the element has but the record does not define drop out of the comparison, so
    // their children stay as they are.
    back.Mask &= written.Mask;
    CCharFormat diff;
    tools->DiffCharFormats(diff, written, back);
    WriteRunFeatures(diff, written, rPr);
}

void CWmlFormat::WriteParagraphProperties(const CBlockFormat& format, IStyle* style, CXMLElement pPr) const
{
    if (pPr.IsEmpty())
        KORV_INTERNAL_ERROR();
    IStyleTools* tools = Quillex::GetStyleTools();
    const bool linked = StyleTypeOf(*m_styles, style) == CDocxStylesPart::paragraphType;
    CBlockFormat written = format;
    // A style of another type cannot be referenced by w:pStyle, so its block format is combined
    // into the record before the comparison.
    if (style && !linked)
        tools->CombineBlockFormats(written, style->GetBlockFormat(true), format);
    const bool reference = linked && style->GetName() != m_styles->GetDefaultParagraphStyleId();
    WriteStyleReference(pPr, u"w:pStyle", reference ? style->GetName() : CUnicodeString());
    // The same read, mask and compare steps as for runs; each helper below then touches one child
    // of w:pPr, and only for a feature in the diff.
    CBlockFormat back = ReadParagraphProperties(pPr);
    back.Mask &= written.Mask;
    CBlockFormat diff;
    tools->DiffBlockFormats(diff, written, back);
    if (diff.Defines(bfBackgroundColor))
        WriteShading(ParagraphPropertiesOrder(), pPr, diff.BackgroundColor);
    if (diff.Defines(bfFirstLineIndent))
        WriteFirstLineIndent(pPr, diff.FirstLineIndent);
    if (diff.Defines(bfAlignment))
        FeatureElement(ParagraphPropertiesOrder(), pPr, u"w:jc").SetAttribute(u"w:val", GetJustificationName(diff.Alignment));
    if (diff.Defines(bfLineSpacing))
        WriteLineSpacing(pPr, diff);
}

void CWmlFormat::WriteTableProperties(const CBlockFormat& format, IStyle* style, CXMLElement element) const
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    IStyleTools* tools = Quillex::GetStyleTools();
    const bool tableElement = element.GetName() == u"w:tblPr";
    const bool cellElement = element.GetName() == u"w:tcPr";
    // Only w:tblPr can name a table style. For w:tcPr and w:tblPrEx the style counts as not
    // linked, and its format is combined into the record instead.
    const bool linked = StyleTypeOf(*m_styles, style) == CDocxStylesPart::tableType && tableElement;
    CBlockFormat written = format;
    if (style && !linked)
        tools->CombineBlockFormats(written, style->GetBlockFormat(false), format);
    if (tableElement)
    {
        const bool reference = linked && style->GetName() != m_styles->GetDefaultTableStyleId();
        WriteStyleReference(element, u"w:tblStyle", reference ? style->GetName() : CUnicodeString());
    }
    CBlockFormat back = ReadTableProperties(element);
    back.Mask &= written.Mask;
    CBlockFormat diff;
    tools->DiffBlockFormats(diff, written, back);
    // Diagonal borders exist for cells only.
    const std::uint32_t borderBits = diff.Mask & (cellElement ? bfBorders : 0x3F0000u);
    const CElementOrderMap& order = cellElement ? TableCellPropertiesOrder() : TablePropertiesOrder();
    if (borderBits)
    {
        // The copy narrows the Mask to the sides that differ, and WriteWmlBorders goes by that
        // Mask. The outer test keeps an empty borders element from being created when no side has
        // changed.
        CBlockFormat borders = diff;
        borders.Mask = borderBits;
        WriteWmlBorders(FeatureElement(order, element, cellElement ? u"w:tcBorders" : u"w:tblBorders"), borders);
    }
    if (diff.Defines(bfBackgroundColor))
        WriteShading(order, element, diff.BackgroundColor);
}
} // namespace OXml
