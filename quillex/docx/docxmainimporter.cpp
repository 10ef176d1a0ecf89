/*
 * Streams the main document part and turns each child of the body into document content through
 * tables that pair an element's local name with an import function. The parser handler collects
 * one body child at a time and passes it to DispatchWmlElement, which chooses the table by the
 * context's level. Importers that go deeper change the level inside a CWmlContextState scope and
 * dispatch their own children, so the recursion follows the nesting of the XML. The context
 * carries the shared state: level, character format, current container, open fields, and the
 * deleted-mark flag that one paragraph leaves for the next.
 */
#include "docx/docxmainimporter.h"

#include "docx/wmlhyperlink.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmllistimporter.h"
#include "docx/wmlnoteimporter.h"
#include "docx/wmlpicture.h"
#include "docx/wmlsectionproperties.h"
#include "docx/wmlstructurerange.h"
#include "docx/wmltableimporter.h"

#include "general/outlinelevel.h"
#include "general/progresscallbacks.h"
#include "general/rangedexport.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"

#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace OXml
{
namespace
{
struct CElementRow
{
    // Local names without a prefix, because the lookup uses GetLocalName. The views point at
    // string literals, so they stay valid as map keys.
    std::u16string_view name;
    WmlElementImporter importer; // null: known and dropped
};

using CElementMap = std::unordered_map<std::u16string_view, WmlElementImporter>;

// Unwraps a tracked insertion or move target: its children are imported at the same level, as if
// the wrapper were absent. With w:del and w:moveFrom mapped to null, the document gets the text as
// it reads with the changes accepted.
void ImportChildren(CWmlImportContext& context, const CXMLElement& element)
{
    DispatchWmlChildren(context, element);
}

void ImportRun(CWmlImportContext& context, const CXMLElement& r)
{
    // Limits the level, format and style set below to this run.
    CWmlContextState state(context);
    context.SetLevel(wmlLevelRun);
    const CXMLElement rPr = r.FindChild(u"w:rPr");
    context.SetCharFormat(context.GetFormat().ReadRunProperties(rPr));
    context.SetCharStyle(context.FindStyle(context.GetFormat().GetRunStyleId(rPr)));
    // Taken before the children are dispatched, so that start and end enclose just what this run
    // inserted.
    const Korv::CPtr<Text::ITextPosition> start = context.GetEndPosition();
    DispatchWmlChildren(context, r);
    const Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
    // A run holding only dropped elements, such as w:lastRenderedPageBreak, inserts nothing; start
    // equals end and there is no text to carry its properties.
    if (!rPr.IsEmpty() && !end->IsEqual(start.Get()))
        KeepElementXmlOnRange(rPr, start.Get(), end.Get());
}

// Keeps an element's XML in an attribute object instead of interpreting it. The object also
// records the level it was found at, which decides its carrier: a paragraph of its own in the
// body, one replacement character inside a paragraph or run.
void ImportAsObject(CWmlImportContext& context, const CXMLElement& element)
{
    Korv::CPtr<CObjectAttribute> object(
        new CObjectAttribute(context.GetLevel(), element.GetXml(), Korv::CArray<Korv::CUnicodeString>()));
    switch (context.GetLevel())
    {
    case wmlLevelBody:
    {
        // The scope covers the block appended below, so later siblings continue from the state
        // before it.
        CWmlContextState state(context);
        auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        context.AppendBlock(paragraph.Get());
        paragraph->SetAttribute(Quillex::rangedAttributeName, object.Get());
        return;
    }
    case wmlLevelParagraph:
    case wmlLevelRun:
    {
        const Korv::CPtr<Text::ITextPosition> start = context.GetEndPosition();
        // The single replacement character gives the object a range to stand on; without it start
        // and end would coincide.
        context.InsertText(Text::objectReplacementText);
        const Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
        context.GetDocument().SetObjectAttribute(Quillex::rangedAttributeName, object.Get(), start.Get(), end.Get());
        return;
    }
    default:
        // Math or another object directly in a table or row has no place to stand.
        CheckFileData(false);
    }
}

void ImportText(CWmlImportContext& context, const CXMLElement& t)
{
    context.InsertText(t.GetText());
}

void ImportBreak(CWmlImportContext& context, const CXMLElement& element)
{
    // w:cr shares this importer and goes straight to the line separator. For w:br the defaults are
    // filled in first, so a bare element equals one with type "textWrapping" and clear "none",
    // while type "page" is kept as an object.
    if (element.GetName() == u"w:br")
    {
        Korv::CUnicodeString type, clear;
        if (!element.FindAttribute(u"w:type", type))
            type = u"textWrapping";
        if (!element.FindAttribute(u"w:clear", clear))
            clear = u"none";
        // Page and column breaks, and breaks that clear floating objects, are kept whole.
        if (!(type == u"textWrapping") || !(clear == u"none"))
        {
            ImportAsObject(context, element);
            return;
        }
    }
    context.InsertText(Text::lineSeparatorText);
}

// Also serves w:ptab, whose attributes are not read, so it becomes an ordinary tab.
void ImportTab(CWmlImportContext& context, const CXMLElement&)
{
    // A tab between a field's begin and separate belongs to its code.
    if (context.GetFields().IsInFieldCode())
        context.GetFields().AppendToField(u"\t");
    else
        context.InsertText(u"\t");
}

void ImportNoBreakHyphen(CWmlImportContext& context, const CXMLElement&)
{
    // U+2011 is Unicode's non-breaking hyphen, so the element can be held as plain text.
    context.InsertText(u"\u2011");
}

void ImportSymbol(CWmlImportContext& context, const CXMLElement& sym)
{
    CWmlContextState state(context);
    Korv::CUnicodeString font;
    if (sym.FindAttribute(u"w:font", font))
    {
        // The symbol's font lasts for its one character; the run's text after it keeps the run's.
        Text::CCharFormat format = context.GetCharFormat();
        format.FontName = font.Trim();
        // The mask bit goes with the value: it marks FontName as set in this format.
        format.Mask |= Text::cfFontName;
        context.SetCharFormat(format);
    }
    Korv::CUnicodeString code;
    unsigned short value = 0;
    // The code is hexadecimal: "F0B7" inserts the one character U+F0B7. If the attribute is absent
    // or does not parse, nothing is inserted.
    if (sym.FindAttribute(u"w:char", code) && code.Value(value, 16))
        context.InsertText(Korv::CUnicodeString(std::u16string(1, static_cast<char16_t>(value))));
}

// Only the base text is imported; the annotation above it is not visited.
void ImportRuby(CWmlImportContext& context, const CXMLElement& ruby)
{
    const CXMLElement base = ruby.GetChild(u"w:rubyBase");
    CWmlContextState state(context);
    // w:rubyBase holds runs, and "r" is listed only in the paragraph table. At the run level they
    // would be dropped as unknown; the scope brings the run level back afterwards.
    context.SetLevel(wmlLevelParagraph);
    DispatchWmlChildren(context, base);
}

// Elements that may stand at several levels. This table is consulted only when the level's own
// table lacks the name, so a row there takes precedence. A null row has the same effect as an
// unlisted name, but records that the element is known.
const CElementRow commonRows[] = {
    {u"sdt", &ImportWmlSdt},
    {u"customXml", &ImportWmlCustomXml},
    {u"bookmarkStart", &ImportWmlRangeStart},
    {u"commentRangeStart", &ImportWmlRangeStart},
    {u"permStart", &ImportWmlRangeStart},
    {u"customXmlInsRangeStart", &ImportWmlRangeStart},
    {u"customXmlDelRangeStart", &ImportWmlRangeStart},
    {u"customXmlMoveFromRangeStart", &ImportWmlRangeStart},
    {u"customXmlMoveToRangeStart", &ImportWmlRangeStart},
    {u"bookmarkEnd", &ImportWmlRangeEnd},
    {u"commentRangeEnd", &ImportWmlRangeEnd},
    {u"permEnd", &ImportWmlRangeEnd},
    {u"customXmlInsRangeEnd", &ImportWmlRangeEnd},
    {u"customXmlDelRangeEnd", &ImportWmlRangeEnd},
    {u"customXmlMoveFromRangeEnd", &ImportWmlRangeEnd},
    {u"customXmlMoveToRangeEnd", &ImportWmlRangeEnd},
    {u"ins", &ImportChildren},
    {u"moveTo", &ImportChildren},
    {u"del", nullptr},
    {u"moveFrom", nullptr},
    {u"moveFromRangeStart", nullptr},
    {u"moveFromRangeEnd", nullptr},
    {u"moveToRangeStart", nullptr},
    {u"moveToRangeEnd", nullptr},
    {u"proofErr", nullptr},
    {u"customXmlPr", nullptr},
    {u"oMathPara", &ImportAsObject},
    {u"oMath", &ImportAsObject},
};

// "tcPr" is a child of a table cell; its row here lets a cell's children go through the body
// table.
const CElementRow bodyRows[] = {
    {u"p", &ImportWmlParagraph},
    {u"tbl", &ImportTable},
    {u"altChunk", &ImportAsObject},
    {u"sectPr", &ImportWmlSectionProperties},
    {u"tcPr", nullptr},
};

// "pPr" is null because the paragraph importers look it up themselves; dispatching it as content
// would have no meaning.
const CElementRow paragraphRows[] = {
    {u"r", &ImportRun},
    {u"fldSimple", &ImportWmlSimpleField},
    {u"hyperlink", &ImportWmlHyperlink},
    {u"smartTag", &ImportWmlSmartTag},
    {u"bdo", &ImportWmlDirection},
    {u"dir", &ImportWmlDirection},
    {u"subDoc", &ImportAsObject},
    {u"pPr", nullptr},
    {u"smartTagPr", nullptr},
    {u"fldData", nullptr},
};

// "rPr" is null because ImportRun reads it before dispatching the children.
const CElementRow runRows[] = {
    {u"t", &ImportText},
    {u"cr", &ImportBreak},
    {u"br", &ImportBreak},
    {u"tab", &ImportTab},
    {u"ptab", &ImportTab},
    {u"noBreakHyphen", &ImportNoBreakHyphen},
    {u"sym", &ImportSymbol},
    {u"ruby", &ImportRuby},
    {u"footnoteReference", &ImportWmlNoteReference},
    {u"endnoteReference", &ImportWmlNoteReference},
    {u"commentReference", &ImportWmlNoteReference},
    {u"fldChar", &ImportWmlFieldChar},
    {u"drawing", &ImportWmlPicture},
    {u"pict", &ImportWmlPicture},
    {u"object", &ImportWmlPicture},
    {u"instrText", &ImportWmlInstrText},
    // Date parts, page numbers and note marks: "monthShort" belongs with its five siblings.
    {u"dayShort", &ImportAsObject},
    {u"monthShort", &ImportAsObject},
    {u"yearShort", &ImportAsObject},
    {u"dayLong", &ImportAsObject},
    {u"monthLong", &ImportAsObject},
    {u"yearLong", &ImportAsObject},
    {u"pgNum", &ImportAsObject},
    {u"annotationRef", &ImportAsObject},
    {u"footnoteRef", &ImportAsObject},
    {u"endnoteRef", &ImportAsObject},
    {u"separator", &ImportAsObject},
    {u"continuationSeparator", &ImportAsObject},
    {u"delText", nullptr},
    {u"delInstrText", nullptr},
    {u"lastRenderedPageBreak", nullptr},
    {u"softHyphen", nullptr},
    {u"rPr", nullptr},
};

const CElementRow tableRows[] = {
    {u"tr", &ImportTableRow},
    {u"tblPr", nullptr},
    {u"tblGrid", nullptr},
};

const CElementRow rowRows[] = {
    {u"tc", &ImportTableCell},
    {u"trPr", nullptr},
    {u"tblPrEx", nullptr},
};

template <std::size_t N> CElementMap MakeMap(const CElementRow (&rows)[N])
{
    // If a name were listed twice, emplace would keep the first row and ignore the later one.
    CElementMap map;
    for (const CElementRow& row : rows)
        map.emplace(row.name, row.importer);
    return map;
}

// Filled once at load and only read afterwards.
const CElementMap commonElements = MakeMap(commonRows);
// Indexed directly by the context's level, so the order must follow the level constants from
// wmlLevelBody to wmlLevelRow. A new level needs its map here and a wider range check in
// DispatchWmlElement.
const CElementMap levelElements[] = {MakeMap(bodyRows), MakeMap(paragraphRows), MakeMap(runRows),
                                     MakeMap(tableRows), MakeMap(rowRows)};

// A paragraph without w:pPr passes an empty handle on, so its mark is still given a format and
// style.
void ApplyMarkFormat(CWmlImportContext& context, Text::IParagraph& paragraph, const CXMLElement& pPr)
{
    ApplyWmlParagraphMarkFormat(context, paragraph, pPr.IsEmpty() ? CXMLElement() : pPr.FindChild(u"w:rPr"));
}
} // namespace

void DispatchWmlElement(CWmlImportContext& context, const CXMLElement& element)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    const int level = context.GetLevel();
    // The level is used as an array index below, so this check is what keeps the access in bounds.
    if (level < wmlLevelBody || level > wmlLevelRow)
        KORV_INTERNAL_ERROR();
    // The prefix is ignored, which lets m:oMath be found in the same tables as the w: elements.
    const Korv::CUnicodeString name = element.GetLocalName();
    const CElementMap& map = levelElements[level];
    auto found = map.find(name.Std());
    if (found == map.end())
    {
        found = commonElements.find(name.Std());
        if (found == commonElements.end())
            return;
    }
    if (found->second)
        found->second(context, element);
}

void DispatchWmlChildren(CWmlImportContext& context, const CXMLElement& element)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        // Polling for each child lets a cancel take effect inside a large table or paragraph, not
        // just between top-level blocks.
        QlxUtils::CCancelScope::Poll();
        DispatchWmlElement(context, child);
    }
}

void ImportWmlParagraph(CWmlImportContext& context, const CXMLElement& p)
{
    CWmlContextState state(context);
    context.SetLevel(wmlLevelParagraph);
    const CXMLElement pPr = p.FindChild(u"w:pPr");
    // The flag still describes the previous paragraph here; it is replaced for this one only after
    // the content is in. Paragraph "A" with a deleted mark followed by "B" gives one paragraph
    // "AB", and B's own style, numbering and block format are not applied.
    if (context.IsParagraphMarkDeleted())
    {
        // The previous paragraph's mark was deleted: this paragraph's content runs on in it.
        const Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
        context.SetCurrentContainer(end->GetParagraph());
        DispatchWmlChildren(context, p);
    }
    else
    {
        const CWmlFormat& format = context.GetFormat();
        Text::IStyle* style = context.FindStyle(format.GetParagraphStyleId(pPr));
        int numId = 0;
        int level = 0;
        // The order matters: the style supplies numbering first and the paragraph's own properties
        // are read after it, so direct numbering has the last word. A numId of 0 after both means
        // no list.
        GetStyleNumbering(style, numId, level);
        ReadWmlNumbering(pPr, numId, level);
        // The level comes from the file and may be out of range: -1 becomes 0, and anything above
        // maxWmlListLevel becomes that maximum.
        level = std::clamp(level, 0, maxWmlListLevel);
        if (numId != 0)
            EnterWmlList(level, context, numId);
        CreateWmlParagraph(context, p, ReadParagraphProperties(pPr), style);
    }
    // Left for the next paragraph. It is assigned on both paths, so a run of deleted marks joins
    // several paragraphs, and the first intact mark ends the joining.
    context.SetParagraphMarkDeleted(!pPr.IsEmpty() && !pPr.FindChild(u"w:rPr/w:del").IsEmpty());
    // The section this paragraph ends.
    const CXMLElement sectPr = pPr.IsEmpty() ? CXMLElement() : pPr.FindChild(u"w:sectPr");
    // Handled last, when the paragraph's content already belongs to the section being closed.
    if (!sectPr.IsEmpty())
        ImportWmlSectionProperties(context, sectPr);
}

void CreateWmlParagraph(CWmlImportContext& context, const CXMLElement& p, const Text::CBlockFormat& format,
                        Text::IStyle* style)
{
    auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    // The paragraph must be in the document before its children are dispatched, since they insert
    // at the context's end position.
    context.AppendBlock(paragraph.Get());
    paragraph->SetBlockFormat(format);
    paragraph->SetStyle(style);
    DispatchWmlChildren(context, p);
    const CXMLElement pPr = p.FindChild(u"w:pPr");
    ApplyMarkFormat(context, *paragraph, pPr);
    // w:outlineLvl counts from 0; 9 is body text, which records nothing.
    if (int outline = -1; !pPr.IsEmpty() && pPr.FindChildIntAttribute(u"w:outlineLvl", u"w:val", outline))
        Quillex::SetOutlineLevel(paragraph.Get(), outline + 1);
    // Kept whole beside the parsed format, so it includes properties that nothing here reads.
    if (!pPr.IsEmpty())
        KeepElementXml(paragraph.Get(), pPr);
}

void ApplyWmlParagraphMarkFormat(CWmlImportContext& context, Text::IParagraph& paragraph, const CXMLElement& rPr)
{
    Korv::CPtr<Text::ITextRange> range = paragraph.GetRange();
    Text::ITextPosition* start = range->GetStart();
    Text::ITextPosition* end = range->GetEnd();
    // Shrinks the range to the paragraph mark: start jumps to the end and steps back by one. For
    // "abc" with its mark, 0..4 becomes 3..4, so the text's own formatting is untouched.
    start->Assign(end);
    start->Move(-1, 0);
    const CWmlFormat& format = context.GetFormat();
    Text::ITextDocument& document = context.GetDocument();
    document.SetCharFormat(format.ReadRunProperties(rPr), start, end, false);
    document.SetCharStyle(context.FindStyle(format.GetRunStyleId(rPr)), start, end);
    if (!rPr.IsEmpty())
        KeepElementXmlOnRange(rPr, start, end);
}

CDocxMainImporter::CDocxMainImporter(CWmlImportContext& context, IProgressCallback* progress)
    : m_context(context), m_progress(progress)
{
    if (context.GetStoryKind() != wmlStoryMain || context.GetLevel() != wmlLevelBody)
        KORV_INTERNAL_ERROR();
}

void CDocxMainImporter::StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase&,
                                     IElementParsingControl& control)
{
    if (m_inBody)
    {
        // A body child is collected with its whole subtree and arrives in ProcessCollectedElement,
        // so its descendants do not pass through here.
        control.SetCollectElement(true);
        return;
    }
    IParsingContext* parsing = GetParsingContext();
    if (qualifiedName == u"w:document")
        CheckFileData(parsing->IsRootLevel());
    else if (qualifiedName == u"w:body")
    {
        CheckFileData(parsing->IsCurrentPath(u"w:document"));
        m_inBody = true;
    }
    else if (qualifiedName == u"w:background")
    {
        CheckFileData(parsing->IsCurrentPath(u"w:document"));
        // Collected while m_inBody is still false, which is how ProcessCollectedElement tells the
        // background from a body block.
        control.SetCollectElement(true);
    }
    else
        CheckFileData(false);
}

void CDocxMainImporter::EndElement(const Korv::CUnicodeString& qualifiedName)
{
    // Only the two streamed elements end here. StartElement has refused other names already, so
    // one reaching this point is a program error, not a damaged file.
    if (qualifiedName == u"w:body")
    {
        CheckFileData(m_inBody);
        m_inBody = false;
    }
    else if (!(qualifiedName == u"w:document"))
        KORV_INTERNAL_ERROR();
}

void CDocxMainImporter::ProcessCollectedElement(const CXMLElement& element)
{
    if (!m_inBody)
    {
        if (!(element.GetName() == u"w:background"))
            KORV_INTERNAL_ERROR();
        KeepElementXml(m_context.GetRoot(), element);
        return;
    }
    DispatchWmlElement(m_context, element);
    // Progress is taken from the parser's position in the part, once per top-level block.
    QlxUtils::CProgressStage::Report(m_progress, GetParsingContext()->GetProgress());
}

void CDocxMainImporter::StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                                            CXMLAttributesBase&, IElementParsingControl&)
{
    CheckFileData(false);
}

void CDocxMainImporter::EndUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&)
{
    // StartUnknownElement rejects the file first, so no matching end is expected.
    KORV_INTERNAL_ERROR();
}
} // namespace OXml
