#include "drawingml/dmlformat.h"

#include "drawingml/themepart.h"
#include "oxml/oxmlvaluetables.h"
#include "general/texttools.h"
#include "general/xmlutil.h"
#include "oxml/relationships.h"

#include <internetbase.h>
#include <korv/exception.h>
#include <xmltools/xmlcommonimpl.h>

#include <algorithm>
#include <string>

namespace OXml
{
const char16_t* const HyperlinkRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

namespace
{
using Korv::CUnicodeString;

// The engine's alignment per DrawingML text alignment, in the order of the value table.
constexpr int alignmentOfTextAlign[] = {Text::alignCenter,  Text::alignJustify, Text::alignJustify,
                                        Text::alignJustify, Text::alignLeft,    Text::alignRight,
                                        Text::alignJustify};

const char16_t* AlignmentName(int alignment)
{
    switch (alignment)
    {
    case Text::alignLeft:
        return u"l";
    case Text::alignRight:
        return u"r";
    case Text::alignJustify:
        return u"just";
    default:
        return u"ctr";
    }
}

struct CSchemeList
{
    const char16_t* scheme;
    int listType;
};
// Schemes the model has no numbering for count as decimal, so they need no entry.
constexpr CSchemeList schemeLists[] = {
    {u"arabicPeriod", 1},  {u"alphaLcPeriod", 2},    {u"alphaLcParenBoth", 2}, {u"alphaLcParenR", 2},
    {u"alphaUcPeriod", 3}, {u"alphaUcParenBoth", 3}, {u"alphaUcParenR", 3},    {u"romanLcParenBoth", 4},
    {u"romanLcParenR", 4}, {u"romanLcPeriod", 4},    {u"romanUcPeriod", 5},    {u"romanUcParenBoth", 5},
    {u"romanUcParenR", 5}};

int ListTypeOfScheme(const CUnicodeString& scheme)
{
    for (const CSchemeList& entry : schemeLists)
        if (scheme == entry.scheme)
            return entry.listType;
    return Text::listDecimal;
}

const char16_t* SchemeOfListType(int listType)
{
    for (const CSchemeList& entry : schemeLists)
        if (entry.listType == listType)
            return entry.scheme;
    return u"arabicPeriod";
}

struct CThemeReference
{
    const char16_t* name;
    int themeFont;
};
// The complex-script references take the Latin typeface on purpose: that is what they show.
constexpr CThemeReference themeReferences[] = {{u"+mj-ea", 0}, {u"+mj-lt", 2}, {u"+mj-cs", 3},
                                               {u"+mn-ea", 4}, {u"+mn-lt", 6}, {u"+mn-cs", 7}};

CUnicodeString ResolveTypeface(const CThemePart* theme, CUnicodeString typeface)
{
    if (theme)
        for (const CThemeReference& reference : themeReferences)
            if (typeface == reference.name)
            {
                typeface = theme->GetFontTypeface(reference.themeFont);
                break;
            }
    typeface.Trim();
    return typeface;
}

bool Convert(Text::measure m, int toUnit, int& value)
{
    if (m.Unit == Text::unitNone || !Quillex::GetStyleTools()->ConvertMeasure(m, toUnit, 0, Text::measure{}))
        return false;
    value = m.Value;
    return true;
}

CUnicodeString Decimal(long long value)
{
    return CUnicodeString::FromAscii(std::to_string(value));
}

void SetFlag(Text::CCharFormat& format, std::uint32_t bit, bool on)
{
    format.Mask |= bit;
    if (on)
        format.Flags |= bit;
}

bool IsOn(const Text::CCharFormat& format, std::uint32_t bit)
{
    return (format.Mask & format.Flags & bit) != 0;
}

void ReadLineSpacing(const CXMLElement& element, Text::CBlockFormat& format)
{
    int value = 0;
    if (element.FindChildIntAttribute(u"a:lnSpc/a:spcPct", u"val", value))
        format.LineSpacing = {Text::unit240th, value / 1000 * 240 / 100};
    else if (element.FindChildIntAttribute(u"a:lnSpc/a:spcPts", u"val", value))
        format.LineSpacing = {Text::unitTwip, value / 5};
    else
        return;
    format.LineSpacingRule = Text::lineSpacingAtLeast;
    format.Mask |= Text::bfLineSpacing;
}

void ReadBullet(const CXMLElement& element, Text::CBlockFormat& format)
{
    if (!element.FindChild(u"a:buNone").IsEmpty())
        format.ListType = Text::listNone;
    else if (CXMLElement number = element.FindChild(u"a:buAutoNum"); !number.IsEmpty())
    {
        const CUnicodeString scheme = number.GetRequiredValue(u"type");
        int known = 0;
        if (!GetAutoNumberSchemeValue(scheme, known))
            ThrowXmlError();
        format.ListType = ListTypeOfScheme(scheme);
    }
    else if (!element.FindChild(u"a:buBlip").IsEmpty() || !element.FindChild(u"a:buChar").IsEmpty())
        format.ListType = Text::listBullet;
    else
        return;
    format.Mask |= Text::bfListType;
}

void WriteLineSpacing(CXMLElement element, const Text::measure& spacing)
{
    element.RemoveChild(u"a:lnSpc");
    if (spacing.Unit == Text::unit240th)
    {
        const long long percent = static_cast<long long>(spacing.Value) * 100 / 240 * 1000;
        element.AddChild(u"a:lnSpc").AddChild(u"a:spcPct").SetAttribute(u"val", Decimal(percent));
        return;
    }
    int twips = 0;
    if (Convert(spacing, Text::unitTwip, twips))
        element.AddChild(u"a:lnSpc").AddChild(u"a:spcPts").SetAttribute(u"val", Decimal(twips * 5LL));
}

void WriteBullet(CXMLElement element, int listType)
{
    for (const char16_t* name : {u"a:buNone", u"a:buAutoNum", u"a:buBlip", u"a:buFont", u"a:buChar"})
        element.RemoveChild(name);
    auto character = [&](const char16_t* typeface, const char16_t* ch)
    {
        element.AddChild(u"a:buFont").SetAttribute(u"typeface", typeface);
        element.AddChild(u"a:buChar").SetAttribute(u"char", ch);
    };
    switch (listType)
    {
    case Text::listNone:
        element.AddChild(u"a:buNone");
        break;
    case Text::listBullet:
        character(u"Symbol", u"\u00B7");
        break;
    case Text::listWhiteBullet:
        character(u"Courier New", u"o");
        break;
    case Text::listHyphenBullet:
        character(u"Wingdings", u"\u00A7");
        break;
    default:
        element.AddChild(u"a:buAutoNum").SetAttribute(u"type", SchemeOfListType(listType));
        break;
    }
}
} // namespace

void ReadDmlParagraphProperties(const CThemePart* theme, const CXMLElement& element,
                                Text::CBlockFormat& format, Text::CCharFormat& defaultRunFormat)
{
    format.Clear();
    defaultRunFormat = Text::CCharFormat();
    if (element.IsEmpty())
        return;
    CUnicodeString text;
    int value = 0;
    if (element.FindAttribute(u"algn", text) && GetTextAlignValue(text, value))
    {
        format.Alignment = alignmentOfTextAlign[value];
        format.Mask |= Text::bfAlignment;
    }
    // A negative indent is a hanging one, which the first-line indent cannot hold.
    if (element.FindIntAttribute(u"indent", value) && value >= 0)
    {
        format.FirstLineIndent = {Text::unitEmu, value};
        format.Mask |= Text::bfFirstLineIndent;
    }
    ReadLineSpacing(element, format);
    ReadBullet(element, format);
    // Bounded so that a huge level cannot nest millions of lists; a level above the ten that
    // exist still reaches the caller, which refuses it.
    if (element.FindIntAttribute(u"lvl", value))
    {
        format.ListLevel = std::clamp(value, 0, 9) + 1;
        format.Mask |= Text::bfListLevel;
    }
    ReadDmlRunProperties(theme, element.FindChild(u"a:defRPr"), defaultRunFormat);
}

void WriteDmlParagraphProperties(CXMLElement element, const Text::CBlockFormat& format,
                                 const Text::CCharFormat& defaultRunFormat)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    if (format.Defines(Text::bfAlignment))
        element.SetAttribute(u"algn", AlignmentName(format.Alignment));
    int emu = 0;
    if (format.Defines(Text::bfFirstLineIndent) && Convert(format.FirstLineIndent, Text::unitEmu, emu))
        element.SetAttribute(u"indent", Decimal(emu));
    if (format.Defines(Text::bfLineSpacing))
        WriteLineSpacing(element, format.LineSpacing);
    if (format.Defines(Text::bfListType))
        WriteBullet(element, format.ListType);
    if (format.Defines(Text::bfListLevel))
        element.SetAttribute(u"lvl", Decimal(std::clamp(format.ListLevel - 1, 0, 8)));
    if (defaultRunFormat.Mask != 0)
    {
        CXMLElement run = element.FindChild(u"a:defRPr");
        if (run.IsEmpty())
            run = element.AddChild(u"a:defRPr");
        WriteDmlRunProperties(run, defaultRunFormat);
    }
    Quillex::SortChildrenByElementOrder(Quillex::ParagraphPropertiesElementOrder(), element);
}

void ReadDmlRunProperties(const CThemePart* theme, const CXMLElement& element, Text::CCharFormat& format)
{
    format = Text::CCharFormat();
    if (element.IsEmpty())
        return;
    CUnicodeString text;
    bool on = false;
    if (element.FindAttribute(u"b", text) && ParseXmlBool(text, on))
        SetFlag(format, Text::cfBold, on);
    if (element.FindAttribute(u"i", text) && ParseXmlBool(text, on))
        SetFlag(format, Text::cfItalic, on);
    // Every underline style is an underline, small capitals are capitals.
    if (element.FindAttribute(u"u", text))
        SetFlag(format, Text::cfUnderline, text != u"none");
    if (element.FindAttribute(u"cap", text))
        SetFlag(format, Text::cfAllCaps, text != u"none");
    if (element.FindAttribute(u"strike", text))
        SetFlag(format, Text::cfStrikeThrough, text != u"noStrike");
    int value = 0;
    if (element.FindIntAttribute(u"baseline", value))
    {
        format.Mask |= Text::cfSubscript | Text::cfSuperscript;
        if (value >= 25000)
            format.Flags |= Text::cfSuperscript;
        else if (value <= -25000)
            format.Flags |= Text::cfSubscript;
    }
    for (const char16_t* font : {u"a:latin", u"a:cs", u"a:ea", u"a:sym"})
        if (element.FindChildAttribute(font, u"typeface", text))
        {
            format.FontName = ResolveTypeface(theme, text);
            format.Mask |= Text::cfFontName;
            break;
        }
    if (element.FindIntAttribute(u"sz", value))
    {
        format.Size = {Text::unitTwip, value / 5};
        format.Mask |= Text::cfSize;
    }
}

void WriteDmlRunProperties(CXMLElement element, const Text::CCharFormat& format)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    auto flag = [&](std::uint32_t bit, const char16_t* name, const char16_t* on, const char16_t* off)
    {
        if (format.Mask & bit)
            element.SetAttribute(name, IsOn(format, bit) ? on : off);
    };
    flag(Text::cfBold, u"b", u"true", u"false");
    flag(Text::cfItalic, u"i", u"true", u"false");
    flag(Text::cfUnderline, u"u", u"sng", u"none");
    flag(Text::cfAllCaps, u"cap", u"all", u"none");
    flag(Text::cfStrikeThrough, u"strike", u"sngStrike", u"noStrike");
    if (format.Mask & (Text::cfSubscript | Text::cfSuperscript))
        element.SetAttribute(u"baseline", IsOn(format, Text::cfSuperscript) ? u"30000"
                                          : IsOn(format, Text::cfSubscript) ? u"-30000"
                                                                            : u"0");
    if (format.Mask & Text::cfFontName)
    {
        for (const char16_t* font : {u"a:latin", u"a:ea", u"a:cs", u"a:sym"})
            element.RemoveChild(font);
        for (const char16_t* font : {u"a:latin", u"a:ea", u"a:cs", u"a:sym"})
            element.AddChild(font).SetAttribute(u"typeface", format.FontName);
    }
    int twips = 0;
    if ((format.Mask & Text::cfSize) && Convert(format.Size, Text::unitTwip, twips))
        element.SetAttribute(u"sz", Decimal(twips * 5LL));
    Quillex::SortChildrenByElementOrder(Quillex::RunPropertiesElementOrder(), element);
}

CUnicodeString GetDmlHyperlinkTarget(const CRelationships& relationships, const CXMLElement& element)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    CUnicodeString id;
    if (!element.FindChildAttribute(u"a:hlinkClick", u"r:id", id))
        element.FindChildAttribute(u"a:hlinkMouseOver", u"r:id", id);
    if (id.IsEmpty())
        return {};
    const CRelationship relationship = relationships.GetRelationship(id);
    if (!relationship.external || relationship.Type != HyperlinkRelationshipType)
        return {};
    return relationship.Target;
}

void SetDmlHyperlinkTarget(CXMLElement element, CRelationships& relationships, const CUnicodeString& target)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    if (GetDmlHyperlinkTarget(relationships, element) == target)
        return;
    element.RemoveChild(u"a:hlinkClick");
    element.RemoveChild(u"a:hlinkMouseOver");
    if (target.IsEmpty())
        return;
    const CUnicodeString escaped = CUnicodeString::FromUtf8(EscapeUrl(target).Std());
    const CUnicodeString id = relationships.AddExternalRelationship(HyperlinkRelationshipType, escaped);
    Quillex::InsertChildByElementOrder(element, u"a:hlinkClick").SetAttribute(u"r:id", id);
}
} // namespace OXml
