/*
 * Decides which styles an exported document needs, names them and writes them. CollectStyles sorts
 * the document's styles into three tables: automatic styles of the content, automatic styles of
 * the styles part, and common styles. While the bodies are built, the name getters look for a
 * fitting style and add a new one to the table or record set that m_place selects. The write
 * methods then put out what has gathered, so a section may be written only after the bodies that
 * use it are built. BuildMasterPages switches m_place for its own run and also fills the page
 * layouts that WriteStylesAutomaticStyles writes.
 */
#include "odf/odfstylesexporter.h"

#include "general/texttools.h"
#include "odf/odfbodywriter.h"
#include "odf/odfexportcontext.h"
#include "odf/odfexporttree.h"
#include "odf/odfnamespaces.h"

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/body.h>
#include <text/document.h>
#include <text/style.h>
#include <text/styletools.h>
#include <text/table.h>
#include <xmltools/xmlelement.h>
#include <xmltools/xmlwriter.h>

#include <korv/exception.h>

#include <algorithm>
#include <set>

namespace Odf
{
namespace
{
using Korv::CUnicodeString;

// Indexes into both m_tables and m_records, and the section numbers that the kept data answers
// with. m_records has a further section, 3, which WriteMasterStyles writes.
constexpr int placeContentAutomatic = 0;
constexpr int placeStylesAutomatic = 1;
constexpr int placeCommon = 2;

CUnicodeString Decimal(int n)
{
    return Korv::UnicodeStr(n);
}

// A new element in the writer's scratch document that declares the prefixes its attributes and
// children use, so that they declare nothing of their own; the writer drops the declarations.
CXMLElement NewElement(CXMLWriter& writer, const CUnicodeString& name)
{
    return writer.GetDocument().LoadXml(
        u"<" + name +
        u" xmlns:style='urn:oasis:names:tc:opendocument:xmlns:style:1.0'"
        u" xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0'"
        u" xmlns:fo='urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'/>");
}

// An empty value leaves the attribute untouched, so on an element loaded from kept XML the kept
// value stays.
void SetIfNotEmpty(CXMLElement& element, const char16_t* name, const CUnicodeString& value)
{
    if (!value.IsEmpty())
        element.SetAttribute(name, value);
}

// Kept XML may already have this child; changes must go into it, not into a second one beside it.
CXMLElement GetOrAddChild(CXMLElement& element, const char16_t* name)
{
    CXMLElement child = element.FindChild(name);
    return child.IsEmpty() ? element.AddChild(name) : child;
}

// Mask tells which properties the format defines and Flags tells their value. A property defined
// as off is written out, so that it overrides the parent style: bold in Mask but not in Flags
// gives "normal".
void WriteTextProperties(CXMLElement& element, const Text::CCharFormat& f)
{
    const auto on = [&](std::uint32_t bit) { return (f.Flags & bit) != 0; };
    if (f.Mask & Text::cfBold)
        element.SetAttribute(u"fo:font-weight", on(Text::cfBold) ? u"bold" : u"normal");
    if (f.Mask & Text::cfItalic)
        element.SetAttribute(u"fo:font-style", on(Text::cfItalic) ? u"italic" : u"normal");
    if (f.Mask & Text::cfUnderline)
        element.SetAttribute(u"style:text-underline-style", on(Text::cfUnderline) ? u"solid" : u"none");
    if (f.Mask & Text::cfStrikeThrough)
        element.SetAttribute(u"style:text-line-through-style", on(Text::cfStrikeThrough) ? u"solid" : u"none");
    // Two bits share one attribute. Flags are cut to the defined bits first; superscript wins if
    // both are on, and "0%" states normal position when neither is.
    if (f.Mask & (Text::cfSubscript | Text::cfSuperscript))
    {
        const std::uint32_t position = f.Flags & f.Mask;
        element.SetAttribute(u"style:text-position", (position & Text::cfSuperscript) ? u"super"
                                                      : (position & Text::cfSubscript) ? u"sub"
                                                                                       : u"0%");
    }
    if (f.Mask & Text::cfHidden)
        element.SetAttribute(u"text:display", on(Text::cfHidden) ? u"none" : u"true");
    if (f.Mask & Text::cfAllCaps)
        element.SetAttribute(u"fo:text-transform", on(Text::cfAllCaps) ? u"uppercase" : u"none");
    if (f.Mask & Text::cfBackgroundColor)
        SetIfNotEmpty(element, u"fo:background-color", FormatColor(f.BackgroundColor));
    if (f.Mask & Text::cfFontName)
        element.SetAttribute(u"fo:font-family", f.FontName);
    if (f.Mask & Text::cfSize)
        SetIfNotEmpty(element, u"fo:font-size", FormatLength(f.Size));
    if (f.Mask & Text::cfTextColor)
        SetIfNotEmpty(element, u"fo:color", FormatColor(f.TextColor));
}

void WriteBorders(CXMLElement& element, const Text::CBlockFormat& f)
{
    const auto& b = f.Borders;
    const std::uint32_t four = Text::BorderMaskBit(Text::borderTop) | Text::BorderMaskBit(Text::borderBottom) |
                               Text::BorderMaskBit(Text::borderLeft) | Text::BorderMaskBit(Text::borderRight);
    // The shorthand is used only if the four sides are defined and equal. With only top and bottom
    // defined, it would also draw the left and right sides, so each defined side gets its own
    // attribute instead.
    if ((f.Mask & four) == four && b[Text::borderTop] == b[Text::borderBottom] &&
        b[Text::borderTop] == b[Text::borderLeft] && b[Text::borderTop] == b[Text::borderRight])
        element.SetAttribute(u"fo:border", FormatBorder(b[Text::borderTop]));
    else
    {
        const std::pair<int, const char16_t*> sides[] = {{Text::borderTop, u"fo:border-top"},
                                                         {Text::borderBottom, u"fo:border-bottom"},
                                                         {Text::borderLeft, u"fo:border-left"},
                                                         {Text::borderRight, u"fo:border-right"}};
        for (const auto& [side, name] : sides)
            if (f.Mask & Text::BorderMaskBit(side))
                element.SetAttribute(name, FormatBorder(b[side]));
    }
    // The shorthand does not cover the diagonals, so they are written on their own in both cases.
    if (f.Mask & Text::BorderMaskBit(Text::borderDiagonalUp))
        element.SetAttribute(u"style:diagonal-bl-tr", FormatBorder(b[Text::borderDiagonalUp]));
    if (f.Mask & Text::BorderMaskBit(Text::borderDiagonalDown))
        element.SetAttribute(u"style:diagonal-tl-br", FormatBorder(b[Text::borderDiagonalDown]));
}

// Three bits for one choice, as WriteTableCellProperties reads them: 0x2 is top, 0x4 middle and
// 0x8 bottom.
constexpr std::uint32_t cellVerticalAlignment = 0x2 | 0x4 | 0x8;
constexpr std::uint32_t bfFirstLineIndent = 0x8000;
constexpr std::uint32_t bfLineSpacing = 0x4000000;

void WriteParagraphProperties(CXMLElement& element, const Text::CBlockFormat& f)
{
    if (f.Mask & Text::bfAlignment)
    {
        // Indexed by the alignment's value, so the order must follow it: 0 is start and 3 is
        // justify.
        const char16_t* const names[] = {u"start", u"center", u"end", u"justify"};
        if (f.Alignment < 0 || f.Alignment > 3)
            KORV_INTERNAL_ERROR();
        element.SetAttribute(u"fo:text-align", names[f.Alignment]);
    }
    if (f.Mask & Text::bfBackgroundColor)
        SetIfNotEmpty(element, u"fo:background-color", FormatColor(f.BackgroundColor));
    if (f.Mask & bfFirstLineIndent)
        SetIfNotEmpty(element, u"fo:text-indent", FormatLength(f.FirstLineIndent));
    // Only the at-least and exact rules carry a length into the file; with another rule the line
    // height is written as normal.
    if (f.Mask & bfLineSpacing)
    {
        if (f.LineSpacingRule == Text::lineSpacingAtLeast)
            SetIfNotEmpty(element, u"style:line-height-at-least", FormatLength(f.LineSpacing));
        else if (f.LineSpacingRule == Text::lineSpacingExactly)
            SetIfNotEmpty(element, u"fo:line-height", FormatLength(f.LineSpacing));
        else
            element.SetAttribute(u"fo:line-height", u"normal");
    }
    WriteBorders(element, f);
}

void WriteTableCellProperties(CXMLElement& element, const Text::CBlockFormat& f)
{
    if (f.Mask & cellVerticalAlignment)
    {
        const std::uint32_t on = f.Flags & cellVerticalAlignment;
        // Defined without one of the three: the import met a value it does not model.
        element.SetAttribute(u"style:vertical-align", (on & 0x2)   ? u"top"
                                                      : (on & 0x4) ? u"middle"
                                                      : (on & 0x8) ? u"bottom"
                                                                   : u"automatic");
    }
    if (f.Mask & Text::bfBackgroundColor)
        SetIfNotEmpty(element, u"fo:background-color", FormatColor(f.BackgroundColor));
    WriteBorders(element, f);
}
} // namespace

// Puts the entry's formats on the element, which may be new or loaded from kept XML. For a kept
// style the formats hold only what differs from that XML, so they must be laid over it and an
// empty mask must add no child.
void WriteStyleProperties(const CStyleEntry& entry, CXMLElement& element)
{
    if (entry.charFormat.Mask != 0)
    {
        CXMLElement child = GetOrAddChild(element, u"style:text-properties");
        WriteTextProperties(child, entry.charFormat);
    }
    Text::CBlockFormat paragraphPart = entry.blockFormat;
    if (entry.family == familyTableCell)
    {
        // A cell style's block format mixes properties of two elements. Alignment, first-line
        // indent and line spacing go to the paragraph properties and the rest to the cell
        // properties: a centred cell with a background gets both children. Other families lose the
        // vertical alignment bits, which only cells can write.
        constexpr std::uint32_t paragraphBits = Text::bfAlignment | bfFirstLineIndent | bfLineSpacing;
        Text::CBlockFormat cellPart = entry.blockFormat;
        cellPart.Mask &= ~paragraphBits;
        paragraphPart.Mask &= paragraphBits;
        if (cellPart.Mask != 0)
        {
            CXMLElement child = GetOrAddChild(element, u"style:table-cell-properties");
            WriteTableCellProperties(child, cellPart);
        }
    }
    else
        paragraphPart.Mask &= ~cellVerticalAlignment;
    if (paragraphPart.Mask != 0)
    {
        CXMLElement child = GetOrAddChild(element, u"style:paragraph-properties");
        WriteParagraphProperties(child, paragraphPart);
    }
}

void CStyleTable::Add(const CStyleEntry& entry)
{
    // The size before the append is the index of the new entry, so the two lines must stay in this
    // order.
    m_index[{entry.family, entry.name.Std()}] = m_entries.size();
    m_entries.push_back(entry);
}

bool CStyleTable::Contains(int family, const CUnicodeString& name) const
{
    return m_index.count({family, name.Std()}) != 0;
}

// Finds a style that would look the same, the newest first, and returns an empty name if there is
// none. The entry's own name, display name and next style are not compared. Kept data is matched
// as an object, not by its XML text.
CUnicodeString CStyleTable::FindEquivalent(const CStyleEntry& entry) const
{
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->family == entry.family && it->kept == entry.kept && it->parentName == entry.parentName &&
            it->masterPageName == entry.masterPageName &&
            tools->IsEqualBlockFormat(it->blockFormat, entry.blockFormat) &&
            tools->IsEqualCharFormat(it->charFormat, entry.charFormat))
            return it->name;
    return {};
}

COdfStylesExporter::COdfStylesExporter(Text::ITextDocument* document) : m_document(document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // Null for a document without kept styles data; the code that uses m_kept checks for that.
    m_kept = Korv::CPtr<CStylesExtraData>(
        dynamic_cast<CStylesExtraData*>(document->GetAttribute(stylesExtraDataAttributeName)));
    // Starting from the kept records lets the name checks for list and column styles see the names
    // already in use.
    if (m_kept)
        for (int i = 0; i < CStylesExtraData::sectionCount; ++i)
            m_records[i] = m_kept->GetSection(i);
}

CStyleTable& COdfStylesExporter::Table(int place)
{
    if (place < placeContentAutomatic || place > placeCommon)
        KORV_INTERNAL_ERROR();
    return m_tables[place];
}

// Works in two passes: names are settled for the whole collection first, because an entry refers
// to its base and next style by name and these may come later in the list. The tables are not
// cleared, so a second call would add the styles again.
void COdfStylesExporter::CollectStyles()
{
    // Remembered answers name styles chosen before this collection and must not outlive it.
    m_answers.clear();
    Text::IBody* body = m_document->GetBody();
    if (!body || !body->HasStyleCollection())
        return;
    Korv::CArray<Korv::CPtr<Text::IStyle>> styles;
    body->GetStyleCollection()->GetStyles(styles);
    for (const auto& style : styles)
    {
        COdfStyleKey key;
        if (!ParseOdfStyleName(style->GetName(), key))
        {
            // A style with kept data but no parsable name still tells its family: it is the part
            // of the name before the colon, or the whole name if there is none.
            if (style->GetAttribute(elementDataAttributeName))
            {
                const CUnicodeString name = style->GetName();
                const int colon = name.Find(u':');
                if (!ParseFamilyName(colon < 0 ? name : name.Left(colon), key.family))
                    KORV_INTERNAL_ERROR();
            }
            else
            {
                // For other styles the family follows from the root of the base chain. A root that
                // defines no block formats makes a character style, otherwise it is a paragraph
                // style. Asking the root gives the same family to styles on one chain.
                Text::IStyle* root = style.Get();
                while (root->GetBaseStyle())
                    root = root->GetBaseStyle();
                key.family = root->GetBlockFormat(false).Mask == 0 ? familyText : familyParagraph;
            }
            key.name = MakeAutomaticName(key.family);
        }
        m_styleNames[style.Get()] = key;
    }
    // Another style can name only a common style as its parent, so the styles that serve as bases
    // are gathered before places are chosen. Styles without a base put a null in the set, which
    // matches no style.
    std::set<Text::IStyle*> bases;
    for (const auto& style : styles)
        bases.insert(style->GetBaseStyle());
    for (const auto& style : styles)
    {
        const CStyleEntry entry = MakeStyleEntry(style.Get());
        int place = placeContentAutomatic;
        // The section a style was read from decides. If it is not known, a display name, derived
        // styles or being the default style makes it common, and the rest become automatic.
        if (!m_kept || !m_kept->FindStyleSection(entry.family, entry.name, place))
            place = !entry.displayName.IsEmpty() || bases.count(style.Get()) || entry.name == defaultStyleName
                        ? placeCommon
                        : placeContentAutomatic;
        Table(place).Add(entry);
    }
}

CStyleEntry COdfStylesExporter::MakeStyleEntry(Text::IStyle* style)
{
    CStyleEntry entry;
    // Throws for a style that the first pass of CollectStyles has not named.
    const COdfStyleKey& key = m_styleNames.at(style);
    entry.family = key.family;
    entry.name = key.name;
    entry.displayName = style->GetDisplayName();
    entry.kept = Korv::CPtr<CAtomElementData>(GetAtomElementData(style));
    // Formats stay empty for a kept style, since its XML already states them; filling them would
    // write them a second time over that XML.
    if (!entry.kept)
    {
        entry.blockFormat = style->GetBlockFormat(false);
        entry.charFormat = style->GetCharFormat(false);
    }
    // A base or next style outside the collection has no name in the file, so the reference is
    // left out.
    if (Text::IStyle* base = style->GetBaseStyle(); base && m_styleNames.count(base))
        entry.parentName = m_styleNames[base].name;
    if (Text::IStyle* next = style->GetNextStyle(); next && m_styleNames.count(next))
        entry.nextName = m_styleNames[next].name;
    return entry;
}

// Counts up from the family's counter until a name is free in the three tables. With the counter
// at 4 and P4 taken, the result is P5 and the counter moves to 6, so later calls do not try the
// taken names again.
CUnicodeString COdfStylesExporter::MakeAutomaticName(int family)
{
    const char16_t* prefix = family == familyParagraph ? u"P"
                             : family == familyText    ? u"T"
                             : family == familyTableCell ? u"TCE"
                                                         : nullptr;
    // Only these three families get automatic styles from here.
    if (!prefix)
        KORV_INTERNAL_ERROR();
    int n = m_counters[family];
    CUnicodeString candidate;
    for (;; ++n)
    {
        candidate = prefix + Decimal(n);
        const bool taken = std::any_of(std::begin(m_tables), std::end(m_tables),
                                       [&](const CStyleTable& t) { return t.Contains(family, candidate); });
        if (!taken)
            break;
    }
    m_counters[family] = n + 1;
    return candidate;
}

// Answers repeated requests from a short list before doing the full search, since neighbouring
// runs and paragraphs often share their formats. The place is part of the key because a name from
// one automatic section is of no use in the other.
CUnicodeString COdfStylesExporter::GetAutomaticStyleName(int family, Text::IStyle* style,
                                                         const Text::CCharFormat& charFormat,
                                                         const Text::CBlockFormat& blockFormat)
{
    // Nothing to express: an empty name tells the caller that no style is needed.
    if (!style && charFormat.Mask == 0 && blockFormat.Mask == 0)
        return {};
    for (const CAnswer& answer : m_answers)
        if (answer.place == m_place && answer.family == family && answer.style == style &&
            answer.charFormat == charFormat && answer.blockFormat == blockFormat)
            return answer.name;
    const CUnicodeString name = FindAutomaticStyleName(family, style, charFormat, blockFormat);
    constexpr size_t answersKept = 8;
    CAnswer answer{m_place, family, style, charFormat, blockFormat, name};
    if (m_answers.size() < answersKept)
        m_answers.push_back(std::move(answer));
    else
        m_answers[m_nextAnswer] = std::move(answer);
    // Moves on in both cases, so once the eight places are filled, new answers replace the old
    // ones in turn.
    m_nextAnswer = (m_nextAnswer + 1) % answersKept;
    return name;
}

// Three cases lead to an entry. A common style of the same family becomes the parent and only
// differences are stored. An automatic one cannot be a parent, so its content is taken into the
// new entry. A style of another family cannot be referred to at all, so its formats are folded in.
CUnicodeString COdfStylesExporter::FindAutomaticStyleName(int family, Text::IStyle* style,
                                                          const Text::CCharFormat& charFormat,
                                                          const Text::CBlockFormat& blockFormat)
{
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    CStyleEntry entry;
    entry.family = family;
    entry.blockFormat = blockFormat;
    entry.charFormat = charFormat;
    if (style && m_styleNames.count(style))
    {
        const COdfStyleKey key = m_styleNames[style];
        if (key.family == family)
        {
            // The style's full format, inherited parts included, is cut to what the caller's
            // format defines. If the style sets bold and a colour and the run defines only bold,
            // just bold is compared and the colour does not appear as a difference.
            Text::CBlockFormat baseBlock = style->GetBlockFormat(true);
            baseBlock.Mask &= blockFormat.Mask;
            tools->DiffBlockFormats(entry.blockFormat, blockFormat, baseBlock);
            Text::CCharFormat baseChar = style->GetCharFormat(true);
            baseChar.Mask &= charFormat.Mask;
            tools->DiffCharFormats(entry.charFormat, charFormat, baseChar);
            if (m_tables[placeCommon].Contains(key.family, key.name))
            {
                // The common style already says everything, so no automatic style is made.
                if (entry.blockFormat.Mask == 0 && entry.charFormat.Mask == 0)
                    return key.name;
                entry.parentName = key.name;
            }
            else
            {
                // With kept XML the entry shares that XML and WriteStyleProperties lays the
                // differences over it. Without it, the style's own formats are combined with the
                // differences on top.
                entry.kept = Korv::CPtr<CAtomElementData>(GetAtomElementData(style));
                if (!entry.kept)
                {
                    Text::CBlockFormat block;
                    tools->CombineBlockFormats(block, style->GetBlockFormat(false), entry.blockFormat);
                    entry.blockFormat = block;
                    Text::CCharFormat chars;
                    tools->CombineCharFormats(chars, style->GetCharFormat(false), entry.charFormat);
                    entry.charFormat = chars;
                }
            }
        }
        else
        {
            // Inherited formats are included here, because the entry gets no parent that could
            // supply them.
            Text::CBlockFormat block;
            tools->CombineBlockFormats(block, style->GetBlockFormat(true), blockFormat);
            entry.blockFormat = block;
            Text::CCharFormat chars;
            tools->CombineCharFormats(chars, style->GetCharFormat(true), charFormat);
            entry.charFormat = chars;
        }
    }
    // New styles may go only into an automatic section; the common table is filled by
    // CollectStyles alone.
    if (m_place != placeContentAutomatic && m_place != placeStylesAutomatic)
        KORV_INTERNAL_ERROR();
    CStyleTable& target = m_tables[m_place];
    // The entry is still unnamed during the search, so a match uses up no number of the family's
    // counter.
    const CUnicodeString found = target.FindEquivalent(entry);
    if (!found.IsEmpty())
        return found;
    entry.name = MakeAutomaticName(family);
    target.Add(entry);
    return entry.name;
}

namespace
{
// The block's formats with those of its ancestors and their styles under them, up to the first
// boundary: a cell, a kept element's style, or a root.
void GatherBlockFormats(Text::IBlock* block, Text::CBlockFormat& blockFormat, Text::CCharFormat& charFormat)
{
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    blockFormat.Clear();
    charFormat = Text::CCharFormat();
    for (Text::IBlock* at = block; at;)
    {
        Text::CBlockFormat b;
        // The last argument wins over the one before it, so what was gathered further in stays: a
        // centred paragraph in a right-aligned block remains centred. The result goes to a
        // separate variable because the old value is still an input.
        tools->CombineBlockFormats(b, at->GetBlockFormat(false), blockFormat);
        Text::CCharFormat c;
        tools->CombineCharFormats(c, at->GetCharFormat(false), charFormat);
        blockFormat = b;
        charFormat = c;
        // A block's style lies under its own formats but over those of its parent, so it is added
        // before the climb goes on.
        if (Text::IStyle* style = at->GetStyle())
        {
            tools->CombineBlockFormats(b, style->GetBlockFormat(true), blockFormat);
            tools->CombineCharFormats(c, style->GetCharFormat(true), charFormat);
            blockFormat = b;
            charFormat = c;
        }
        Text::IBlock* parent = at->GetParent();
        // The test is on the parent, so the starting block may itself be a cell. What lies beyond
        // a boundary belongs to another element's style, and repeating it here would fix it in
        // each paragraph inside.
        if (!parent || Text::CachedCast<Text::ITableCell>(parent) ||
            (parent->GetStyle() && parent->GetStyle()->GetAttribute(ElementDataName())) ||
            (parent->GetRoot() == parent &&
             (parent->GetAttribute(ElementDataName()) || Text::CachedCast<Text::IAuxBody>(parent))))
            break;
        at = parent;
    }
}
} // namespace

CUnicodeString COdfStylesExporter::GetParagraphStyleName(Text::IBlock* paragraph)
{
    Text::CBlockFormat blockFormat;
    Text::CCharFormat charFormat;
    // Formats set on enclosing blocks end up in the paragraph's own style, as the climb collects
    // them.
    GatherBlockFormats(paragraph, blockFormat, charFormat);
    // The list type is the list's business.
    blockFormat.Mask &= ~Text::bfListType;
    return GetAutomaticStyleName(familyParagraph, paragraph->GetStyle(), charFormat, blockFormat);
}

// Gives a variant of a paragraph style that also starts a page with the given master page. An
// automatic style is copied, since it cannot be a parent; a common one becomes the parent of a new
// style. Only the current section is searched, so the paragraph's style must have been requested
// for the same place.
CUnicodeString COdfStylesExporter::GetMasterPageStyleName(const CUnicodeString& paragraphStyle,
                                                          const CUnicodeString& masterPage)
{
    if (m_place != placeContentAutomatic && m_place != placeStylesAutomatic)
        KORV_INTERNAL_ERROR();
    CStyleTable& target = m_tables[m_place];
    CStyleEntry entry;
    entry.family = familyParagraph;
    const auto& entries = target.Entries();
    const auto automatic = std::find_if(entries.begin(), entries.end(), [&](const CStyleEntry& e) {
        return e.family == familyParagraph && e.name == paragraphStyle;
    });
    if (automatic != entries.end())
        entry = *automatic;
    else
        entry.parentName = paragraphStyle; // a common style, or none
    // The copy must not keep the name of its source, which stays in use for paragraphs without the
    // page change.
    entry.name.Empty();
    entry.masterPageName = masterPage;
    // The master page is part of the comparison, so the plain style does not match, but an earlier
    // request for the same formats and page does.
    const CUnicodeString found = target.FindEquivalent(entry);
    if (!found.IsEmpty())
        return found;
    entry.name = MakeAutomaticName(familyParagraph);
    target.Add(entry);
    return entry.name;
}

CUnicodeString COdfStylesExporter::GetCellStyleName(Text::IBlock* cell, bool withFirstParagraph)
{
    Text::CBlockFormat blockFormat;
    Text::CCharFormat charFormat;
    GatherBlockFormats(cell, blockFormat, charFormat);
    if (withFirstParagraph)
    {
        // Goes down the first children to the innermost block. A cell without content ends at
        // itself and keeps only its own formats.
        Text::IBlock* first = cell;
        while (first->GetFirstChild())
            first = first->GetFirstChild();
        if (first != cell)
        {
            Text::CBlockFormat firstBlock;
            Text::CCharFormat firstChars;
            // This climb stops below the cell that holds the block, so the two gathered sets do
            // not overlap; the paragraph's formats then win over the cell's.
            GatherBlockFormats(first, firstBlock, firstChars);
            Text::IStyleTools* tools = Quillex::GetStyleTools();
            Text::CBlockFormat block;
            tools->CombineBlockFormats(block, blockFormat, firstBlock);
            Text::CCharFormat chars;
            tools->CombineCharFormats(chars, charFormat, firstChars);
            blockFormat = block;
            charFormat = chars;
        }
    }
    return GetAutomaticStyleName(familyTableCell, cell->GetStyle(), charFormat, blockFormat);
}

CUnicodeString COdfStylesExporter::GetTextStyleName(Text::ITextPosition* position)
{
    Text::IStyle* style = m_document->GetCharStyle(position);
    // Only the formats set on the characters themselves are asked for; those of the style come in
    // through the style argument.
    const Text::CCharFormat format = m_document->GetCharFormat(position, false);
    return GetAutomaticStyleName(familyText, style, format, Text::CBlockFormat());
}

bool COdfStylesExporter::IsListStyleNameTaken(const CUnicodeString& name) const
{
    // Searches the three places and not just the current one, so that a generated name is not
    // mistaken for a kept style of another section.
    for (int place = 0; place < 3; ++place)
        for (const CListStyleRecord& record : m_records[place].ListStyles)
            if (record.Name == name)
                return true;
    return false;
}

bool COdfStylesExporter::IsColumnStyleNameTaken(const CUnicodeString& name) const
{
    for (int place = 0; place < 3; ++place)
        for (const CColumnStyleRecord& record : m_records[place].ColumnStyles)
            if (record.Name == name)
                return true;
    return false;
}

// Keeps the list's original style as long as it still fits, otherwise makes a plain one for the
// list type. Levels start at 1, and a list without a defined type counts as decimal.
CUnicodeString COdfStylesExporter::GetListStyleName(Text::IBlock* list, int level)
{
    if (level < 1)
        KORV_INTERNAL_ERROR();
    const Text::CBlockFormat format = list->GetBlockFormat(true);
    const int type = format.Defines(Text::bfListType) ? format.ListType : Text::listDecimal;
    if (CContainerElementData* kept = GetContainerElementData(list))
    {
        CUnicodeString name;
        if (kept->Attributes.FindAttribute(u"text:style-name", name))
        {
            // A list may refer to a common style or to one of its own section, so these two places
            // are searched, the common one first.
            CListStyleRecord* record = FindListStyleRecord(m_records[placeCommon].ListStyles, name);
            if (!record)
                record = FindListStyleRecord(m_records[m_place].ListStyles, name);
            if (record)
            {
                // The kept name is used only if its type for this level is still the list's type.
                // If numbers have since become bullets, the old style would show the wrong label.
                const auto it = record->LevelTypes.find(level);
                if (it != record->LevelTypes.end() && it->second == type)
                    return name;
            }
        }
    }
    // One generated style for each pair of place and type; an empty string marks a pair that has
    // none yet.
    CUnicodeString& remembered = m_listStyleNames[{m_place, type}];
    if (remembered.IsEmpty())
    {
        CListStyleRecord record;
        do
            record.Name = u"L" + Decimal(m_listCounter++);
        while (IsListStyleNameTaken(record.Name));
        // Ten levels get the same type, so lists of different depth can share the style and the
        // level need not be part of the key.
        for (int i = 1; i <= 10; ++i)
            record.LevelTypes[i] = type;
        m_records[m_place].ListStyles.Add(record);
        remembered = record.Name;
    }
    return remembered;
}

CUnicodeString COdfStylesExporter::GetColumnStyleName(const Text::measure& width)
{
    // A column without a width needs no style.
    if (width.Unit == Text::unitNone)
        return {};
    // Widths are matched by unit and value as they stand, so equal lengths in two units get two
    // styles.
    CUnicodeString& remembered = m_columnStyleNames[{m_place, width.Unit, width.Value}];
    if (remembered.IsEmpty())
    {
        CColumnStyleRecord record;
        do
            record.Name = u"TCO" + Decimal(m_columnCounter++);
        while (IsColumnStyleNameTaken(record.Name));
        record.Width = width;
        m_records[m_place].ColumnStyles.Add(record);
        remembered = record.Name;
    }
    return remembered;
}

namespace
{
// Exact: a twip is five hundredths of a point.
CUnicodeString TwipsAsPoints(int twips)
{
    // Works in whole hundredths to avoid rounding: 567 twips are 2835 hundredths, "28.35pt"; 11906
    // twips give 59530 and "595.3pt"; 1 twip gives "0.05pt", where the zero after the point must
    // be added. The number must not be negative, or a minus sign would land after the point.
    const int hundredths = twips * 5;
    CUnicodeString text = Decimal(hundredths / 100);
    if (const int rest = hundredths % 100; rest != 0)
        text += rest % 10 == 0 ? u"." + Decimal(rest / 10) : (rest < 10 ? u".0" : u".") + Decimal(rest);
    return text + u"pt";
}

constexpr const char16_t* numberNamespaceUri = u"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
constexpr const char16_t* styleNamespaceUri = u"urn:oasis:names:tc:opendocument:xmlns:style:1.0";
} // namespace

CUnicodeString COdfStylesExporter::GetDataStyleName(const CUnicodeString& element, const CUnicodeString& children)
{
    // The lookup adds the key before the name is made, so the map's size already counts it and the
    // first name is QDS1. The map is shared by the places, which keeps the numbers distinct across
    // them.
    CUnicodeString& remembered = m_dataStyleNames[{m_place, element.Std(), children.Std()}];
    if (remembered.IsEmpty())
    {
        // Data styles of a source of another format: no kept style has a name of this form.
        remembered = u"QDS" + Decimal(static_cast<int>(m_dataStyleNames.size()));
        // Stored as text that WriteRecordSet later loads on its own, so it declares the two
        // prefixes itself. The element name and children are inserted as they are and must already
        // be well-formed XML.
        m_records[m_place].KeptStyleXml.Add(u"<" + element + u" xmlns:number=\"" + numberNamespaceUri +
                                            u"\" xmlns:style=\"" + styleNamespaceUri + u"\" style:name=\"" +
                                            remembered + u"\">" + children + u"</" + element + u">");
    }
    return remembered;
}

void COdfStylesExporter::WriteFontFaceDecls(CXMLWriter& writer)
{
    // Without kept declarations none are written; generated text properties give the font family
    // directly and need no declaration.
    if (m_kept && !m_kept->FontFaceDeclsXml.IsEmpty())
        writer.WriteElement(writer.GetDocument().LoadXml(m_kept->FontFaceDeclsXml));
}

void COdfStylesExporter::WriteTable(CXMLWriter& writer, const CStyleTable& table)
{
    for (const CStyleEntry& entry : table.Entries())
    {
        CXMLElement element;
        if (entry.kept)
        {
            // Loaded anew for each entry, because several entries may share one kept XML and the
            // changes below must affect only this one.
            element = writer.GetDocument().LoadXml(entry.kept->Xml);
            // The writer does not keep the language of the text it writes.
            if (CXMLElement properties = element.FindChild(u"style:text-properties"); !properties.IsEmpty())
                for (const char16_t* name : {u"fo:language", u"fo:language-asian", u"fo:language-complex",
                                             u"fo:country", u"style:country-asian", u"style:country-complex"})
                    properties.RemoveAttribute(name);
        }
        else
            element = NewElement(writer, entry.name == defaultStyleName ? u"style:default-style" : u"style:style");
        // The kept XML may carry the name of the style it came from, so the entry's name replaces
        // it. The default style is identified by its family alone and has no name.
        if (entry.name != defaultStyleName)
            element.SetAttribute(u"style:name", entry.name);
        element.SetAttribute(u"style:family", GetFamilyName(entry.family));
        if (!entry.displayName.IsEmpty())
            element.SetAttribute(u"style:display-name", entry.displayName);
        // The default style applies without being named as a parent, and it has no name that could
        // be referred to.
        if (!entry.parentName.IsEmpty() && entry.parentName != defaultStyleName)
            element.SetAttribute(u"style:parent-style-name", entry.parentName);
        if (!entry.nextName.IsEmpty())
            element.SetAttribute(u"style:next-style-name", entry.nextName);
        if (!entry.masterPageName.IsEmpty())
            element.SetAttribute(u"style:master-page-name", entry.masterPageName);
        // Comes after the kept XML is loaded, so that the entry's formats replace the kept values.
        WriteStyleProperties(entry, element);
        writer.WriteElement(element);
    }
}

void COdfStylesExporter::WriteRecordSet(CXMLWriter& writer, const CStyleSection& section)
{
    CXMLMemoryDocument& scratch = writer.GetDocument();
    for (const CListStyleRecord& record : section.ListStyles)
    {
        // A record with kept data is written from its XML as it stands; only generated records are
        // built below.
        if (record.ElementData)
        {
            writer.WriteElement(scratch.LoadXml(record.ElementData->Xml));
            continue;
        }
        CXMLElement style = NewElement(writer, u"text:list-style");
        style.SetAttribute(u"style:name", record.Name);
        for (const auto& [level, type] : record.LevelTypes)
        {
            // Types 0 to 5 are numberings and 6 to 8 are bullets; the two arrays below are indexed
            // by this split.
            if (type < 0 || type > 8)
                KORV_INTERNAL_ERROR();
            CXMLElement levelElement;
            if (type <= 5)
            {
                const char16_t* const formats[] = {u"", u"1", u"a", u"A", u"i", u"I"};
                levelElement = style.AddChild(u"text:list-level-style-number");
                levelElement.SetAttribute(u"style:num-format", formats[type]);
                // A level without a number shows no label, not the full stop after an empty one.
                if (type != Text::listNone)
                    levelElement.SetAttribute(u"style:num-suffix", u".");
            }
            else
            {
                // The characters the other writers and the word processors' own defaults draw.
                const char16_t* const bullets[] = {u"\u2022", u"\u25E6", u"\u25AA"};
                levelElement = style.AddChild(u"text:list-level-style-bullet");
                levelElement.SetAttribute(u"text:bullet-char", bullets[type - 6]);
            }
            levelElement.SetAttribute(u"text:level", Decimal(level));
            CXMLElement properties = levelElement.AddChild(u"style:list-level-properties");
            properties.SetAttribute(u"text:list-level-position-and-space-mode", u"label-alignment");
            CXMLElement alignment = properties.AddChild(u"style:list-level-label-alignment");
            // Each level moves in by 0.635 cm, and the label hangs by the same amount to the left.
            // Level 1 has its text at 1.27 cm and its label at 0.635 cm; level 2 has them at 1.905
            // cm and 1.27 cm.
            SetIfNotEmpty(alignment, u"fo:margin-left", FormatLength({Text::unitThousandthCm, 635 * (level + 1)}));
            SetIfNotEmpty(alignment, u"fo:text-indent", FormatLength({Text::unitThousandthCm, -635}));
        }
        writer.WriteElement(style);
    }
    for (const CColumnStyleRecord& record : section.ColumnStyles)
    {
        if (record.ElementData)
        {
            writer.WriteElement(scratch.LoadXml(record.ElementData->Xml));
            continue;
        }
        CXMLElement style = NewElement(writer, u"style:style");
        style.SetAttribute(u"style:family", u"table-column");
        style.SetAttribute(u"style:name", record.Name);
        if (!record.ParentName.IsEmpty() && record.ParentName != defaultStyleName)
            style.SetAttribute(u"style:parent-style-name", record.ParentName);
        CXMLElement properties = style.AddChild(u"style:table-column-properties");
        SetIfNotEmpty(properties, u"style:column-width", FormatLength(record.Width));
        writer.WriteElement(style);
    }
    // Holds the data styles from GetDataStyleName along with what the section was read with.
    for (const CUnicodeString& xml : section.KeptStyleXml)
        writer.WriteElement(scratch.LoadXml(xml));
}

void COdfStylesExporter::WriteCommonStyles(CXMLWriter& writer)
{
    CXMLWriterElementScope scope(writer, u"office:styles");
    WriteTable(writer, m_tables[placeCommon]);
    WriteRecordSet(writer, m_records[placeCommon]);
}

void COdfStylesExporter::WriteStylesAutomaticStyles(CXMLWriter& writer)
{
    CXMLWriterElementScope scope(writer, u"office:automatic-styles");
    WriteTable(writer, m_tables[placeStylesAutomatic]);
    WriteRecordSet(writer, m_records[placeStylesAutomatic]);
    // Filled by BuildMasterPages, which therefore has to run before this.
    for (const COdfBodyWriter::CPageLayout& page : m_foreignPageLayouts)
    {
        CXMLElement layout = NewElement(writer, u"style:page-layout");
        layout.SetAttribute(u"style:name", page.name);
        CXMLElement properties = layout.AddChild(u"style:page-layout-properties");
        // A page without a full size gets no size attributes, and its orientation is left out with
        // them.
        if (page.page.width > 0 && page.page.height > 0)
        {
            properties.SetAttribute(u"fo:page-width", TwipsAsPoints(page.page.width));
            properties.SetAttribute(u"fo:page-height", TwipsAsPoints(page.page.height));
            properties.SetAttribute(u"style:print-orientation", page.page.landscape ? u"landscape" : u"portrait");
        }
        layout.AddChild(u"style:header-style");
        layout.AddChild(u"style:footer-style");
        writer.WriteElement(layout);
    }
}

void COdfStylesExporter::BuildMasterPages(COdfBodyWriter& bodies, const COdfExportContext& context)
{
    if (m_masterPagesBuilt)
        KORV_INTERNAL_ERROR();
    // Set before the work starts: a second run would append the master pages again.
    m_masterPagesBuilt = true;
    // Styles requested while headers and footers are built must land beside the master pages, not
    // among the content's automatic styles. The place is set back at the end for the bodies that
    // follow.
    m_place = placeStylesAutomatic;
    if (m_kept)
        for (int id : m_kept->MasterPageAuxIds)
            m_masterPages.push_back(bodies.BuildMasterPage(context.GetAuxBody(id)));
    // Master pages are made up only if the kept data yielded none, so the two kinds never mix.
    if (m_masterPages.empty())
        m_masterPages = bodies.BuildForeignMasterPages(m_foreignPageLayouts);
    m_place = placeContentAutomatic;
}

void COdfStylesExporter::WriteMasterStyles(CXMLWriter& writer)
{
    CXMLWriterElementScope scope(writer, u"office:master-styles");
    for (const auto& page : m_masterPages)
        page->Write(writer);
    // The section after the three style places: what the kept data holds for the master styles
    // element itself.
    WriteRecordSet(writer, m_records[3]);
}

void COdfStylesExporter::WriteContentAutomaticStyles(CXMLWriter& writer)
{
    CXMLWriterElementScope scope(writer, u"office:automatic-styles");
    WriteTable(writer, m_tables[placeContentAutomatic]);
    WriteRecordSet(writer, m_records[placeContentAutomatic]);
}
} // namespace Odf
