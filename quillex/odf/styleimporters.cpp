/*
 * Reads font declarations, styles, master pages and headers and footers into the import context.
 * Text, paragraph, cell, graphic and presentation styles become objects in the style collection;
 * list and column styles become records in a section of the extra data, and other style elements
 * are kept there as XML. Font declarations have to be read before the styles that name them, since
 * text properties resolve font names through the map they fill. A master page makes an auxiliary
 * block the current container, and its headers and footers attach their own blocks to that
 * container's data.
 */
#include "odf/styleimporters.h"

#include "general/texttools.h"
#include "general/listnumbering.h"
#include "general/texttoolsformats.h"
#include "odf/importtools.h"
#include "odf/odfnamespaces.h"
#include "odf/wordmarks.h"
#include "oxml/oxmlcommon.h"

#include <text/body.h>
#include <text/styletools.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

#include <iterator>

namespace Odf
{
namespace
{
bool Has(const CXMLElement& element, const char16_t* name, Korv::CUnicodeString& value)
{
    return element.FindAttribute(name, value);
}

// Returns the bit for raised text (0x20), lowered text (0x10), or 0. The number before the first
// percent sign decides, and the keywords count only if it is zero or unreadable. "33% 58%" gives
// 0x20 and "-33% 58%" gives 0x10. In "super 58%" the part "super 58" is no number, so the keyword
// gives 0x20. "0% 100%" gives 0.
int ReadTextPosition(const Korv::CUnicodeString& value)
{
    const int percent = value.Find(u'%');
    double number = 0;
    if (!(percent < 0 ? value : value.Left(percent)).Value(number))
        number = 0;
    if (number > 0)
        return 0x20;
    if (value.Find(u"super") >= 0)
        return 0x20;
    if (number < 0)
        return 0x10;
    if (value.Find(u"sub") >= 0)
        return 0x10;
    return 0;
}

struct CAlignment
{
    const char16_t* name;
    int alignment;
};

// "start" and "end" are mapped as in left-to-right text; the writing direction is not consulted.
const CAlignment alignments[] = {
    {u"start", Text::alignLeft}, {u"end", Text::alignRight},     {u"left", Text::alignLeft},
    {u"right", Text::alignRight}, {u"center", Text::alignCenter}, {u"justify", Text::alignJustify},
};

// Ties one attribute to the sides it sets, so that the shorthand and the single-side attributes
// run through the same loop.
struct CBorderAttribute
{
    const char16_t* name;
    std::initializer_list<int> sides;
};
} // namespace

// Keeps the first family of a list and drops its quotes: "'Some Face', serif" becomes "Some Face".
// Quotes turn into spaces first, and the trim then removes them at both ends.
Korv::CUnicodeString CleanFontFamily(const Korv::CUnicodeString& family)
{
    const int comma = family.Find(u',');
    Korv::CUnicodeString name = comma < 0 ? family : family.Left(comma);
    name.Replace(u'\'', u' ');
    name.Replace(u'"', u' ');
    name.Trim();
    return name;
}

// A style without a family, or with an unknown one, is an error in the file and is not skipped.
int GetStyleFamily(const CXMLElement& element)
{
    int family = 0;
    if (!ParseFamilyName(element.GetRequiredValue(u"style:family"), family))
        ThrowXmlError();
    return family;
}

// Mask tells which properties the element states, and Flags tells which of the on/off ones are on.
// A property that is absent leaves its mask bit clear, which keeps "not stated" apart from "stated
// as off".
Text::CCharFormat ReadTextProperties(const CXMLElement& properties, const COdfImportContext& context)
{
    if (properties.IsEmpty())
        KORV_INTERNAL_ERROR();
    Text::CCharFormat format;
    Korv::CUnicodeString value;
    // Sets the mask bit whenever the attribute exists and the flag only if the test passes. A
    // weight of "normal" or 600 therefore gives mask 0x1 without the flag, while "bold" or 700
    // gives both.
    auto effect = [&](const char16_t* name, std::uint32_t bit, auto isOn) {
        if (!Has(properties, name, value))
            return;
        format.Mask |= bit;
        if (isOn(value))
            format.Flags |= bit;
    };
    effect(u"fo:font-weight", 0x1, [](const Korv::CUnicodeString& v) {
        int weight = 0;
        return v == u"bold" || (v.Value(weight) && weight >= 700);
    });
    effect(u"fo:font-style", 0x2, [](const Korv::CUnicodeString& v) { return v == u"italic" || v == u"oblique"; });
    effect(u"style:text-underline-style", 0x4, [](const Korv::CUnicodeString& v) { return v != u"none"; });
    effect(u"style:text-line-through-style", 0x8, [](const Korv::CUnicodeString& v) { return v != u"none"; });
    // Both position bits enter the mask together, so a style that states "0% 100%" says that text
    // is neither raised nor lowered.
    if (Has(properties, u"style:text-position", value))
    {
        format.Mask |= 0x30;
        format.Flags |= ReadTextPosition(value);
    }
    effect(u"text:display", 0x40, [](const Korv::CUnicodeString& v) { return v == u"none"; });
    // Capitalized and uppercase text share one bit, so the difference between them survives only
    // in the kept element data.
    effect(u"fo:text-transform", 0x80,
           [](const Korv::CUnicodeString& v) { return v == u"capitalize" || v == u"uppercase"; });
    std::uint32_t color = 0;
    if (Has(properties, u"fo:background-color", value) && ParseOdfColor(value, color))
    {
        format.BackgroundColor = color;
        format.Mask |= Text::cfBackgroundColor;
    }
    // An explicit family wins over style:font-name. The latter names a font declaration, so it is
    // looked up in FontMap, which CFontFaceDeclarationsImporter fills.
    if (Has(properties, u"fo:font-family", value))
    {
        format.FontName = CleanFontFamily(value);
        format.Mask |= 0x1000000;
    }
    else if (Has(properties, u"style:font-name", value))
    {
        format.FontName = value;
        if (const auto found = context.FontMap.find(value); found != context.FontMap.end())
        {
            format.FontName = found->second;
            format.Mask |= 0x1000000;
        }
    }
    Text::measure size;
    // A size that does not parse as a length leaves its mask bit clear, so the style does not
    // claim to state one.
    if (Has(properties, u"fo:font-size", value) && ParseOdfLength(value, size))
    {
        format.Size = size;
        format.Mask |= 0x2000000;
    }
    // White text is white: only a missing colour is automatic.
    if (Has(properties, u"fo:color", value) && ParseOdfColor(value, color))
    {
        format.TextColor = color;
        format.Mask |= 0x4000000;
    }
    return format;
}

// Adds borders to a format the caller has already begun to fill, and touches only the sides whose
// attribute can be read.
void ReadBorders(const CXMLElement& properties, Text::CBlockFormat& format)
{
    // The order matters: fo:border comes first and fills four sides, then the single-side
    // attributes overwrite their own. With fo:border at 1pt and fo:border-left at 3pt, the left
    // side ends at 3pt and the other three at 1pt. The diagonals are not part of the shorthand.
    static const CBorderAttribute attributes[] = {
        {u"fo:border", {Text::borderTop, Text::borderBottom, Text::borderLeft, Text::borderRight}},
        {u"fo:border-top", {Text::borderTop}},
        {u"fo:border-bottom", {Text::borderBottom}},
        {u"fo:border-left", {Text::borderLeft}},
        {u"fo:border-right", {Text::borderRight}},
        {u"style:diagonal-tl-br", {Text::borderDiagonalDown}},
        {u"style:diagonal-bl-tr", {Text::borderDiagonalUp}},
    };
    for (const CBorderAttribute& attribute : attributes)
    {
        Text::CBorder border;
        if (!ReadOdfBorderAttribute(properties, attribute.name, border))
            continue;
        for (const int side : attribute.sides)
        {
            format.Borders[side] = border;
            format.Mask |= Text::BorderMaskBit(side);
        }
    }
}

// The element must not be empty, so callers test for a missing child first. As with text
// properties, only what is stated and readable enters the mask.
Text::CBlockFormat ReadParagraphProperties(const CXMLElement& properties)
{
    if (properties.IsEmpty())
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat format;
    Korv::CUnicodeString value;
    if (Has(properties, u"fo:text-align", value))
    {
        // Left is the fallback for a value that is not in the table. The mask bit is set even
        // then, because the attribute was stated.
        format.Alignment = Text::alignLeft;
        for (const CAlignment& row : alignments)
            if (value.CompareNoCase(row.name))
                format.Alignment = row.alignment;
        format.Mask |= Text::bfAlignment;
    }
    std::uint32_t color = 0;
    if (Has(properties, u"fo:background-color", value) && ParseOdfColor(value, color))
    {
        format.BackgroundColor = color;
        format.Mask |= Text::bfBackgroundColor;
    }
    Text::measure length;
    if (ReadOdfLengthAttribute(properties, u"fo:text-indent", length))
    {
        format.FirstLineIndent = length;
        format.Mask |= Text::bfFirstLineIndent;
    }
    // Tracks whether fo:line-height gave a usable value. If it is missing or is neither "normal"
    // nor a length, the at-least height is tried, so an exact height wins when both are present.
    bool lineHeight = false;
    if (Has(properties, u"fo:line-height", value))
    {
        if (value == u"normal")
        {
            format.LineSpacingRule = Text::lineSpacingSingle;
            lineHeight = true;
        }
        else if (ParseOdfLength(value, length))
        {
            format.LineSpacingRule = Text::lineSpacingExactly;
            format.LineSpacing = length;
            lineHeight = true;
        }
    }
    if (!lineHeight && ReadOdfLengthAttribute(properties, u"style:line-height-at-least", length))
    {
        format.LineSpacingRule = Text::lineSpacingAtLeast;
        format.LineSpacing = length;
        lineHeight = true;
    }
    if (lineHeight)
        format.Mask |= Text::bfLineSpacing;
    ReadBorders(properties, format);
    return format;
}

// Reads the background, vertical alignment and borders of a cell into the same format type that
// paragraphs use, which lets ImportTextStyle combine the two.
Text::CBlockFormat ReadTableCellProperties(const CXMLElement& properties)
{
    if (properties.IsEmpty())
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat format;
    Korv::CUnicodeString value;
    std::uint32_t color = 0;
    if (Has(properties, u"fo:background-color", value) && ParseOdfColor(value, color))
    {
        format.BackgroundColor = color;
        format.Mask |= Text::bfBackgroundColor;
    }
    if (Has(properties, u"style:vertical-align", value))
    {
        // The mask bit is set for any stated value. One other than the three below leaves all
        // alignment flags clear, which differs from not stating the attribute.
        format.Mask |= Text::bfCellVerticalAlignment;
        if (value == u"top")
            format.Flags |= Text::bfCellAlignTop;
        else if (value == u"middle")
            format.Flags |= Text::bfCellAlignMiddle;
        else if (value == u"bottom")
            format.Flags |= Text::bfCellAlignBottom;
    }
    ReadBorders(properties, format);
    return format;
}

// Maps a level element to a list type. Only the four names that ImportListStyle searches for may
// arrive here; another one is an internal error, not a file error.
int GetListLevelType(const CXMLElement& level)
{
    const Korv::CUnicodeString name = level.GetName();
    if (name == u"text:list-level-style-number" || name == u"text:outline-level-style")
    {
        Korv::CUnicodeString format;
        // A missing or empty number format means the level shows no number. Otherwise the first
        // character decides: "i" gives lower roman, and "1" falls to the default, decimal.
        if (!level.FindAttribute(u"style:num-format", format) || format.IsEmpty())
            return Text::listNone;
        switch (format[0])
        {
        case u'A':
            return Text::listUpperLetter;
        case u'I':
            return Text::listUpperRoman;
        case u'a':
            return Text::listLowerLetter;
        case u'i':
            return Text::listLowerRoman;
        default:
            return Text::listDecimal;
        }
    }
    if (name == u"text:list-level-style-bullet")
    {
        const Korv::CUnicodeString bullet = level.GetRequiredValue(u"text:bullet-char");
        // Checked before the first character is read, since that character alone picks the bullet
        // type.
        CheckFileData(!bullet.IsEmpty());
        return Quillex::ListTypeOfBullet(bullet[0]);
    }
    if (name == u"text:list-level-style-image")
        return Text::listBullet;
    KORV_INTERNAL_ERROR();
}

// The index in the table is the kind: style:header is 0, style:footer is 2 and style:footer-first
// is 5. CHeaderFooterImporter uses it as the key for aux ids and shown blocks and passes it to
// MarkWordHeaderFooter, so reordering the names changes what those mean. On false, kind keeps its
// old value.
bool FindHeaderFooterKind(const Korv::CUnicodeString& name, int& kind)
{
    static const char16_t* const names[] = {u"style:header",       u"style:header-left",
                                            u"style:footer",       u"style:footer-left",
                                            u"style:header-first", u"style:footer-first"};
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
        if (name.CompareNoCase(names[i]))
        {
            kind = i;
            return true;
        }
    return false;
}

void CFontFaceDeclarationsImporter::ImportElement(const CXMLElement& element)
{
    COdfImportContext& context = Context();
    // The whole declaration element is kept as XML; when several are read, the last one stays. The
    // map below instead gathers names from all of them.
    context.GetStylesExtraData().FontFaceDeclsXml = ElementData()->Xml;
    Korv::CArray<CXMLElement> faces;
    element.FindChildren(u"style:font-face", faces);
    for (const CXMLElement& face : faces)
    {
        Korv::CUnicodeString name;
        Korv::CUnicodeString family;
        // A face needs both a name and a family to enter the map. A name declared again takes the
        // later family.
        if (face.FindAttribute(u"style:name", name) && face.FindAttribute(u"svg:font-family", family))
            context.FontMap[name] = CleanFontFamily(family);
    }
}

// Gives the section that a style's record goes to. Automatic styles occur in both the content and
// the styles part, so the root element is included in those two paths to tell 0 from 1. The value
// 4 means the element stands elsewhere, and ImportElement then ignores it.
int CStyleImporter::GetStylesSection() const
{
    IParsingContext* parsing = GetParsingContext();
    if (parsing->IsCurrentPath(u"office:document-content/office:automatic-styles"))
        return 0;
    if (parsing->IsCurrentPath(u"office:document-styles/office:automatic-styles"))
        return 1;
    if (parsing->IsCurrentPath(u"office:styles"))
        return 2;
    if (parsing->IsCurrentPath(u"office:master-styles"))
        return 3;
    return 4;
}

// Sends an element to the reader for its kind. Whatever has no reader, including a style whose
// family is known but not handled in the switch, falls through to the end and is kept as XML in
// its section.
void CStyleImporter::ImportElement(const CXMLElement& element)
{
    const int section = GetStylesSection();
    if (section == 4)
        return;
    const Korv::CUnicodeString& name = GetName();
    if (name == u"style:style" || name == u"style:default-style")
    {
        const int family = GetStyleFamily(element);
        switch (family)
        {
        case familyParagraph:
        case familyText:
        case familyTableCell:
        case familyGraphic:
        case familyPresentation:
            ImportTextStyle(element, family, section);
            return;
        case familyTableColumn:
            ImportColumnStyle(element, section);
            return;
        default:
            break;
        }
    }
    else if (name == u"text:list-style" || name == u"text:outline-style")
    {
        ImportListStyle(element, section);
        return;
    }
    Context().GetStylesExtraData().GetSection(section).KeptStyleXml.Add(ElementData()->Xml);
}

// Fills one style of the collection. A default style has no name of its own and is stored under
// defaultStyleName, once for each family.
void CStyleImporter::ImportTextStyle(const CXMLElement& element, int family, int section)
{
    COdfImportContext& context = Context();
    const bool isDefault = GetName() == u"style:default-style";
    const Korv::CUnicodeString name = isDefault ? Korv::CUnicodeString(defaultStyleName)
                                                : element.GetRequiredValue(u"style:name");
    Text::IStyleCollection* styles = context.StyleCollection.Get();
    // The style may exist already, because an earlier style that names it as parent or next style
    // creates it on demand. If "A" has parent "B" and comes first, "B" is created there and filled
    // when its own element is read, so styles may come in either order.
    Text::IStyle* style = GetOrCreateOdfStyle(styles, family, name);
    style->SetAttribute(elementDataAttributeName, ElementData().Get());
    context.GetStylesExtraData().SetStyleSection(family, name, section);
    Korv::CUnicodeString value;
    // Only named paragraph styles can call for a master page. The erase drops an entry left by an
    // earlier style of the same name, so the last one read decides.
    if (family == familyParagraph && !isDefault)
    {
        // An empty name breaks the page and keeps its master page.
        if (element.FindAttribute(u"style:master-page-name", value) && !value.IsEmpty())
            context.MasterPageOfStyle[name] = value;
        else
            context.MasterPageOfStyle.erase(name);
    }
    if (element.FindAttribute(u"style:display-name", value))
        style->SetDisplayName(value);
    // Each named style without a parent is based on its family's default style. The default style
    // gets no base here, as it would otherwise be based on itself.
    if (!isDefault)
    {
        const Korv::CUnicodeString parent = element.GetValueOrDefault(u"style:parent-style-name", defaultStyleName);
        Quillex::SetBaseStyleSafe(style, GetOrCreateOdfStyle(styles, family, parent));
    }
    if (element.FindAttribute(u"style:next-style-name", value))
        style->SetNextStyle(GetOrCreateOdfStyle(styles, family, value));
    // The readers treat an empty element as an internal error, so each missing child is caught
    // here and gives an empty format, which states nothing.
    const CXMLElement textProperties = element.FindChild(u"style:text-properties");
    const Text::CCharFormat charFormat =
        textProperties.IsEmpty() ? Text::CCharFormat() : ReadTextProperties(textProperties, context);
    const CXMLElement paragraphProperties = element.FindChild(u"style:paragraph-properties");
    const CXMLElement cellProperties = element.FindChild(u"style:table-cell-properties");
    const Text::CBlockFormat paragraphFormat =
        paragraphProperties.IsEmpty() ? Text::CBlockFormat() : ReadParagraphProperties(paragraphProperties);
    const Text::CBlockFormat cellFormat =
        cellProperties.IsEmpty() ? Text::CBlockFormat() : ReadTableCellProperties(cellProperties);
    Text::CBlockFormat blockFormat;
    // A style has one block format, so the cell and paragraph properties are merged before it is
    // set.
    Quillex::GetStyleTools()->CombineBlockFormats(blockFormat, cellFormat, paragraphFormat);
    style->SetBlockFormat(blockFormat);
    style->SetCharFormat(charFormat);
}

// List styles do not enter the style collection. Each becomes a record with the type and, where
// needed, the first number of its levels. A style without a name, as an outline style may be, is
// recorded under defaultStyleName.
void CStyleImporter::ImportListStyle(const CXMLElement& element, int section)
{
    CListStyleRecord record;
    record.Name = element.GetValueOrDefault(u"style:name", defaultStyleName);
    record.ElementData = ElementData();
    // Levels are gathered by element name and stored under their text:level number, so their order
    // in the file does not matter. Should two kinds give the same level, the later kind in this
    // list sets the type.
    for (const char16_t* levelName : {u"text:list-level-style-number", u"text:list-level-style-bullet",
                                      u"text:list-level-style-image", u"text:outline-level-style"})
    {
        Korv::CArray<CXMLElement> levels;
        element.FindChildren(levelName, levels);
        for (const CXMLElement& level : levels)
        {
            const int number = level.GetRequiredIntAttribute(u"text:level");
            record.LevelTypes[number] = GetListLevelType(level);
            // Only a start other than 1 is stored, so a level absent from LevelStarts starts at 1.
            // The stored number is clamped first.
            int start = 1;
            if (level.FindIntAttribute(u"text:start-value", start) && start != 1)
                record.LevelStarts[number] = Quillex::ClampListStart(start);
        }
    }
    Context().GetStylesExtraData().GetSection(section).ListStyles.Add(record);
}

// Column styles are kept as records too. A default style gets no parent name, while a named style
// without a parent refers to the default one.
void CStyleImporter::ImportColumnStyle(const CXMLElement& element, int section)
{
    CColumnStyleRecord record;
    if (GetName() == u"style:default-style")
        record.Name = defaultStyleName;
    else
    {
        record.Name = element.GetRequiredValue(u"style:name");
        record.ParentName = element.GetValueOrDefault(u"style:parent-style-name", defaultStyleName);
    }
    const CXMLElement properties = element.FindChild(u"style:table-column-properties");
    Text::measure width;
    // Width is set only when a length was read; otherwise the record keeps its initial value.
    if (!properties.IsEmpty() && ReadOdfLengthAttribute(properties, u"style:column-width", width))
        record.Width = width;
    record.ElementData = ElementData();
    Context().GetStylesExtraData().GetSection(section).AddColumnStyle(record);
}

// Children with these names are taken as kept prelude or epilogue and not imported as content, so
// a style:style inside a master page does not go through CStyleImporter.
CMasterStyleImporter::CMasterStyleImporter()
{
    for (const char16_t* name : {u"draw:layer-set", u"office:forms", u"style:style"})
        PreludeNames.Add(name);
    for (const char16_t* name : {u"anim:animate", u"anim:set", u"anim:animateMotion", u"anim:animateColor",
                                 u"anim:animateTransform", u"anim:transitionFilter", u"anim:par", u"anim:seq",
                                 u"anim:iterate", u"anim:audio", u"anim:command"})
        EpilogueNames.Add(name);
}

void CMasterStyleImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    // The element has to stand directly under the body. OnElementEnd relies on this when it
    // returns to the body without having saved the container.
    CheckFileData(context.GetCurrentContainer() == context.Document->GetBody());
    Text::IBlock* aux = context.AuxBlocks.CreateAuxBlock();
    const int id = NewAuxId();
    aux->SetAttribute(auxIdAttributeName, MakeAuxIdObject(id).Get());
    aux->SetAttribute(elementDataAttributeName, ElementData().Get());
    // The id is listed for each element handled here, but only a style:master-page also gets an
    // entry in MasterPages, with no shown headers or footers yet.
    context.GetStylesExtraData().MasterPageAuxIds.Add(id);
    if (GetName() == u"style:master-page")
        context.MasterPages.push_back({KeptAttributes().GetValueOrDefault(u"style:name", {}), aux, {}});
    // From here on, content goes into the auxiliary block. CHeaderFooterImporter finds its master
    // page through this container.
    context.CurrentContainer = aux;
}

void CMasterStyleImporter::OnElementEnd()
{
    Context().CurrentContainer = Context().Document->GetBody();
}

CHeaderFooterImporter::CHeaderFooterImporter()
{
    for (const char16_t* name : {u"text:variable-decls", u"text:sequence-decls", u"text:user-field-decls",
                                 u"text:dde-connection-decls", u"text:alphabetical-index-auto-mark-file"})
        PreludeNames.Add(name);
}

// Gives the header or footer an auxiliary block of its own and links it by id to the master page,
// which is the current container at this point.
void CHeaderFooterImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    m_saved = context.GetCurrentContainer();
    int kind = 0;
    if (!FindHeaderFooterKind(GetName(), kind))
        KORV_INTERNAL_ERROR();
    Text::IBlock* aux = context.AuxBlocks.CreateAuxBlock();
    const int id = NewAuxId();
    aux->SetAttribute(auxIdAttributeName, MakeAuxIdObject(id).Get());
    aux->SetAttribute(elementDataAttributeName, ElementData().Get());
    // The first header or footer of a page creates the shared data object, and later ones add to
    // it. A second element of the same kind replaces the id of the first.
    Korv::CPtr<CMasterPageExtraData> data =
        GetAttributeAs<CMasterPageExtraData>(m_saved.Get(), masterPageExtraDataAttributeName);
    if (!data)
    {
        data = Korv::MakeObject<CMasterPageExtraData>();
        m_saved->SetAttribute(masterPageExtraDataAttributeName, data.Get());
    }
    data->HeaderFooterAuxIds[kind] = id;
    // The other formats hold one page style: the first master page with a header or footer shown.
    Korv::CUnicodeString display;
    // A header without style:display is shown; only the exact value "false" hides it. A hidden one
    // still has its block and id, so its content is kept.
    const bool shown = !KeptAttributes().FindAttribute(u"style:display", display) || display != u"false";
    // The first page with a shown header or footer is chosen once and stays chosen. If page one
    // hides its header and page two shows one, page two is taken, and only its shown blocks are
    // marked.
    if (shown && !context.WordHeadersMasterPage)
        context.WordHeadersMasterPage = m_saved;
    if (shown && context.WordHeadersMasterPage == m_saved)
        MarkWordHeaderFooter(context.Document.Get(), aux, kind);
    // The newest entry belongs to this header only if its page is the saved container, since
    // master elements other than style:master-page add no entry. A hidden header also removes a
    // shown one of the same kind read earlier.
    if (!context.MasterPages.empty() && context.MasterPages.back().Page == m_saved)
    {
        if (shown)
            context.MasterPages.back().Shown[kind] = aux;
        else
            context.MasterPages.back().Shown.erase(kind);
    }
    context.CurrentContainer = aux;
}

void CHeaderFooterImporter::OnElementEnd()
{
    // Returns to the master page's block, not to the body, so that the next header or footer of
    // that page finds the same container.
    Context().CurrentContainer = m_saved;
}
} // namespace Odf
