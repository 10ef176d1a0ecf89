/*
 * Writes paragraphs as w:p elements with their properties, runs and ranged objects. WriteParagraph
 * cuts the text into pieces of uniform attributes, writes a run for each, and updates the range
 * state between runs, so that ranges open and close at the right place. Property elements are
 * built from key structs and recorded, and an equal key replays the recording. Open ranges,
 * progress and list ids carry over from one paragraph to the next, so the same exporter has to be
 * kept between them, with Finish called after the last.
 */
#include "docx/wmlparagraphexporter.h"

#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlexporter.h"
#include "docx/wmlformat.h"
#include "docx/wmllistimporter.h"
#include "general/listnumbering.h"
#include "general/outlinelevel.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttoolsformats.h"
#include "general/xmlutil.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

#include <quillex/progress.h>
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <korv/exception.h>

#include <tuple>

namespace OXml
{
namespace
{
constexpr char16_t tabChar = 0x0009;
constexpr char16_t noBreakHyphen = 0x2011;
constexpr int maxListLevel = 8;
const char16_t* const numberingIdName = OXml::numberingIdAttributeName;
const char16_t* const numberingLevelName = OXml::numberingLevelAttributeName;
// The marks that the other Word-family importers leave on a note's or comment's reference and on
// a note's own automatic mark.
const char16_t* const foreignMarkNames[] = {Quillex::footnoteAnchorClassName, Quillex::endnoteAnchorAttributeName, Quillex::commentAnchorAttributeName,
                                            Quillex::noteMarkAttributeName};

bool HasChildElement(const CXMLElement& element) { return !element.GetFirstChildElement().IsEmpty(); }

// Appends a copy of the child at its schema place in the property element.
void InsertOrdered(CXMLElement parent, const CXMLElement& child)
{
    // Puts an empty element of the same name at the right place, copies the child in after it,
    // then removes the empty one.
    CXMLElement place = Quillex::InsertChildByElementOrder(ParagraphPropertiesOrder(), parent, child.GetName());
    place.InsertAfter(child);
    place.Remove();
}

Text::IList* ParentList(Text::IBlock* item)
{
    // Null for anything but an item directly inside a list, which is what ends the climb through
    // nested lists in FindNumbering.
    if (!dynamic_cast<Text::IListItem*>(item))
        return nullptr;
    return dynamic_cast<Text::IList*>(item->GetParent());
}

// The position holding the paragraph mark.
Korv::CPtr<Text::ITextPosition> MarkPosition(Text::IParagraph* paragraph)
{
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    if (!range || !range->GetEnd())
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextPosition> mark = range->GetEnd()->Clone();
    // The mark is the paragraph's last character, so one step back from the end reaches it.
    mark->Move(-1, 0);
    return mark;
}
} // namespace

// Splits the text at characters that have an element of their own: "a", tab, "b" becomes w:t,
// w:tab, w:t. The caller must have opened the w:r.
void WriteRunText(CXMLWriter& writer, const Korv::CUnicodeString& text, bool instruction,
                  const CXMLAttributesBase* spacePreserved)
{
    static const Korv::CUnicodeString textName = u"w:t", instructionName = u"w:instrText";
    const Korv::CUnicodeString& textElement = instruction ? instructionName : textName;
    const int length = text.Length();
    int start = 0;
    auto flush = [&](int end) {
        // Skips empty stretches, so two tabs in a row, or one at either end, produce no empty text
        // element.
        if (end <= start)
            return;
        const Korv::CUnicodeString stretch = text.Mid(start, end - start);
        // XML consumers may drop outer white space from a text element unless xml:space says to
        // preserve it. A caller that writes many runs passes the attribute set ready made.
        if (!NeedsSpacePreserve(stretch))
            writer.StartElement(textElement);
        else if (spacePreserved)
            writer.StartElement(textElement, *spacePreserved);
        else
        {
            CXMLAttributes attributes(writer.GetNamespacesMap());
            attributes.SetAttribute(u"xml:space", u"preserve");
            writer.StartElement(textElement, attributes);
        }
        writer.Characters(stretch);
        writer.EndElement(textElement);
    };
    for (int i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        const char16_t* name = c == tabChar               ? u"w:tab"
                               : c == noBreakHyphen       ? u"w:noBreakHyphen"
                               : c == Text::lineSeparator ? u"w:br"
                                                          : nullptr;
        if (!name)
            continue;
        flush(i);
        writer.StartElement(name);
        writer.EndElement(name);
        start = i + 1;
    }
    flush(length);
}

// Collects what BuildRunProperties needs to know about a position. Equal keys must lead to equal
// w:rPr elements, because WriteRun replays a recorded element for them; a new input to the build
// therefore belongs in the key as well.
CWmlRunPropertiesKey GetRunPropertiesKey(Text::ITextPosition* position)
{
    Text::ITextDocument* textDocument =
        position && position->GetParagraph() ? position->GetParagraph()->GetDocument() : nullptr;
    if (!textDocument)
        KORV_INTERNAL_ERROR();
    static const Korv::CUnicodeString keptName = MakeXmlDataAttributeName(u"w:rPr");
    CWmlRunPropertiesKey key;
    key.kept = GetRangeStringAttribute(position, keptName);
    key.format = textDocument->GetCharFormat(position, false);
    key.style = textDocument->GetCharStyle(position);
    return key;
}

CXMLElement BuildRunProperties(const CWmlFormat& format, const CWmlRunPropertiesKey& key, CXMLBaseDocument& document)
{
    // The kept XML is the base, so properties the text model does not hold survive, and the
    // current format is then written over it. The language and font hint are removed first so that
    // their kept values do not carry over.
    CXMLElement rPr = key.kept.IsEmpty() ? document.CreateRoot(u"w:rPr") : document.LoadXml(key.kept);
    rPr.RemoveChild(u"w:lang");
    if (CXMLElement fonts = rPr.FindChild(u"w:rFonts"); !fonts.IsEmpty())
        fonts.RemoveAttribute(u"w:hint");
    format.WriteRunProperties(key.format, key.style, rPr);
    return rPr;
}

CXMLElement BuildRunProperties(const CWmlFormat& format, Text::ITextPosition* position, CXMLBaseDocument& document)
{
    return BuildRunProperties(format, GetRunPropertiesKey(position), document);
}

bool CParagraphCloseObjectsCallback::ShouldClose(Korv::IObject* object)
{
    // A simple field or structure range encloses its content in one element, which cannot reach
    // past the end of w:p.
    if (dynamic_cast<CSimpleFieldStorage*>(object) || dynamic_cast<CStructureRangeAttribute*>(object))
        return true;
    // These are written with separate start and end markers, so they may run on into later
    // paragraphs. Object types not named in either test close with the paragraph.
    if (dynamic_cast<Text::IBookmark*>(object) || dynamic_cast<CCrossLevelRangeAttribute*>(object) ||
        dynamic_cast<Quillex::CFieldStorage*>(object))
        return false;
    return true;
}

CWmlParagraphExporter::CWmlParagraphExporter(CWmlStoryExporter* story, IProgressCallback* progress)
    : m_story(story), m_writer(story->GetWriter()), m_state(&story->GetFactory()), m_progress(progress),
      m_spacePreserved(m_writer.GetNamespacesMap())
{
    m_spacePreserved.SetAttribute(u"xml:space", u"preserve");
}

void CWmlParagraphExporter::ReportProgress(Text::IParagraph* paragraph)
{
    // Counting walks the whole tree, so it is done for the first paragraph and the total is then
    // reused. Zero afterwards is an internal error, as the tree holds at least this paragraph.
    if (m_total == 0)
        m_total = static_cast<int>(QlxUtils::CountParagraphs(paragraph->GetRoot()));
    ++m_count;
    if (m_total == 0)
        KORV_INTERNAL_ERROR();
    if (m_progress)
        QlxUtils::CProgressStage(m_progress).Report(m_count, m_total);
}

bool CWmlParagraphExporter::WriteBlockObject(Text::IParagraph* paragraph)
{
    auto* object = dynamic_cast<CObjectAttribute*>(paragraph->GetAttribute(Quillex::rangedAttributeName));
    if (!object)
        return false;
    // Level 0 is body level: the stored XML is a complete element that stands beside paragraphs,
    // not inside one.
    if (object->level != 0)
        KORV_INTERNAL_ERROR();
    m_writer.WriteElement(m_writer.GetDocument().LoadXml(object->elementXml));
    // Length 1 means the paragraph has nothing but its mark and exists to carry the object, so no
    // w:p is written. With text as well, the result is false and the w:p follows the object.
    return paragraph->GetLength() == 1;
}

void CWmlParagraphExporter::WriteParagraph(Text::IParagraph* paragraph)
{
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    // Comes before the early return so that paragraphs replaced by a block object still count
    // towards the total.
    ReportProgress(paragraph);
    if (WriteBlockObject(paragraph))
        return;
    m_writer.StartElement(u"w:p");
    WriteParagraphProperties(paragraph);

    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    if (!range || !range->GetStart())
        KORV_INTERNAL_ERROR();
    // Leaves the mark out of the pieces; its character properties go into w:pPr instead.
    range->GetEnd()->Move(-1, 0);
    Korv::CArchive& ar = WmlExportArchive();
    // Opens ranges that begin at the paragraph's start. This has to follow w:pPr, which must be
    // the first child of w:p, and precede the first run.
    m_state.EnterParagraph(ar, range->GetStart());

    Quillex::CTextIteratorWithFactory pieces(range.Get(), &m_story->GetFactory());
    // Also splits the text where the kept w:rPr or a foreign mark changes. WriteRun reads these at
    // the start of a piece, so a change in the middle of one would be missed.
    pieces.names.Add(MakeXmlDataAttributeName(u"w:rPr"));
    for (const char16_t* name : foreignMarkNames)
        pieces.names.Add(name);
    while (Korv::CPtr<Text::ITextRange> piece = pieces.Next())
    {
        WriteRun(piece->GetStart(), piece->GetEnd());
        // Ranges that start or end at this point are written here, between two w:r elements.
        m_state.EnterParagraph(ar, piece->GetEnd());
    }
    CloseParagraphObjects();
    m_writer.EndElement(u"w:p");
}

void CWmlParagraphExporter::CloseParagraphObjects()
{
    // The filter leaves bookmarks, cross-level ranges and fields open for the next paragraph, so
    // the position is dropped only when no exporter remains open.
    CParagraphCloseObjectsCallback filter;
    m_state.CloseRanges(WmlExportArchive(), &filter);
    m_state.CloseAll(WmlExportArchive(), &filter);
    if (!m_state.HasOpenExporters())
        m_state.DropPosition();
}

void CWmlParagraphExporter::Finish()
{
    // Passing no filter takes in the ranges that CloseParagraphObjects left open.
    m_state.CloseRanges(WmlExportArchive(), nullptr);
    m_state.CloseAll(WmlExportArchive(), nullptr);
    if (!m_state.HasOpenExporters())
        m_state.DropPosition();
}

// In the main story this looks for a reference to a note or comment, in a note's story for the
// automatic mark at its head. The mark is meant to be used only when the result is true, since a
// failed id lookup still sets mark.id to 0.
bool CWmlParagraphExporter::FindForeignMark(Text::ITextPosition* start, CForeignMark& mark) const
{
    Text::ITextDocument* document = start->GetParagraph()->GetDocument();
    const CWmlForeignStories& foreign = m_story->GetCounters().foreign;
    auto idOf = [&](int partKind, int index) {
        const auto found = foreign.noteIds.find({partKind, index});
        mark.id = found == foreign.noteIds.end() ? 0 : found->second;
        return found != foreign.noteIds.end();
    };
    if (m_story->GetStoryKind() == 0)
    {
        // References are written only for the notes and comments given ids.
        if (foreign.noteIds.empty())
            return false;
        // The numbers used with noteIds are part kinds, not story kinds: endnotes are 5 here but 2
        // as a story, comments 4 but 1, and footnotes happen to be 3 in both.
        for (const auto& [name, partKind, element] : {std::tuple{Quillex::footnoteAnchorClassName, 3, u"w:footnoteReference"},
                                                       std::tuple{Quillex::endnoteAnchorAttributeName, 5, u"w:endnoteReference"}})
            if (auto* anchor = dynamic_cast<Quillex::CFootnoteAnchor*>(document->GetObjectAttribute(name, start));
                anchor && idOf(partKind, anchor->GetNoteNumber()))
            {
                mark.element = element;
                // A reference that is not automatic shows its own text as the mark, which WriteRun
                // announces with w:customMarkFollows.
                mark.custom = anchor->GetAutomatic() == 0;
                return true;
            }
        if (auto* comment = dynamic_cast<Quillex::CIntStorage*>(document->GetObjectAttribute(Quillex::commentAnchorAttributeName, start));
            comment && idOf(4, comment->value))
        {
            mark.element = u"w:commentReference";
            return true;
        }
        return false;
    }
    // A note's own automatic mark.
    const int kind = m_story->GetStoryKind();
    auto* special = dynamic_cast<Quillex::CCharStorage*>(document->GetObjectAttribute(Quillex::noteMarkAttributeName, start));
    if (!special || special->value != u'\u0002' || (kind != 2 && kind != 3))
        return false;
    mark.element = kind == 3 ? u"w:footnoteRef" : u"w:endnoteRef";
    // Tells WriteRun to leave out w:id, as w:footnoteRef and w:endnoteRef take none; they refer to
    // the note they stand in.
    mark.id = -1;
    return true;
}

void CWmlParagraphExporter::WriteRun(Text::ITextPosition* start, Text::ITextPosition* end)
{
    Text::ITextDocument* document = start->GetParagraph()->GetDocument();
    Korv::CUnicodeString text = document->GetText(start, end, 0);
    // The placeholder character stands for an object and is not text, so it must not reach w:t.
    text.Remove(Text::objectReplacementChar);
    text.Remove(Text::paragraphMark);
    CForeignMark mark;
    // Looked up before the test for empty text: a reference may cover nothing but a placeholder,
    // and its run must still be written.
    const bool marked = m_story->GetCounters().foreign.newPackage && FindForeignMark(start, mark);
    if (text.IsEmpty() && !marked)
        return;
    m_writer.StartElement(u"w:r");
    const CWmlRunPropertiesKey key = GetRunPropertiesKey(start);
    // The build runs once for each distinct key. If it gives no child elements the recording stays
    // empty, and the run gets no w:rPr at all.
    const XmlPlatform::CEventRecording& rPr =
        m_story->GetCounters().properties.runs.Get(key, [&](XmlPlatform::CEventRecording& recording) {
            CXMLMemoryDocument scratch(WordprocessingMLNamespaces);
            CXMLElement built = BuildRunProperties(m_story->GetPackage().GetFormat(), key, scratch);
            if (HasChildElement(built))
                m_writer.RecordElement(built, recording);
        });
    // w:rPr has to be the first child of the run, ahead of the reference and the text.
    if (!rPr.IsEmpty())
        m_writer.WriteRecorded(rPr);
    if (marked)
    {
        CXMLAttributes attributes(m_writer.GetNamespacesMap());
        // A custom mark is the text that follows the reference.
        if (mark.custom && !text.IsEmpty())
            attributes.SetAttribute(u"w:customMarkFollows", u"1");
        if (mark.id >= 0)
            attributes.SetAttribute(u"w:id", Korv::UnicodeStr(mark.id));
        m_writer.StartElement(mark.element, attributes);
        m_writer.EndElement(mark.element);
    }
    WriteRunText(m_writer, text, false, &m_spacePreserved);
    m_writer.EndElement(u"w:r");
}

void CWmlParagraphExporter::WriteParagraphProperties(Text::IParagraph* paragraph)
{
    static const Korv::CUnicodeString keptName = MakeXmlDataAttributeName(u"w:pPr");
    // Gathers what BuildParagraphProperties depends on apart from the section, because equal keys
    // share one recording.
    CWmlParagraphPropertiesKey key;
    key.kept = GetStringAttribute(paragraph, keptName);
    key.format = Quillex::GetExportBlockFormat(paragraph);
    key.style = paragraph->GetStyle();
    key.mainStory = m_story->GetStoryKind() == 0;
    FindNumbering(paragraph, key);
    // A heading whose style does not carry its level gets it in its own properties.
    if (const int level = Quillex::GetOutlineLevel(paragraph); level != Quillex::GetStyleOutlineLevel(key.style))
        key.outlineLevel = level;
    Korv::CPtr<Text::ITextPosition> mark = MarkPosition(paragraph);
    key.mark = GetRunPropertiesKey(mark.Get());
    // A paragraph that closes a section is rare and carries the section's own properties.
    if (Text::IBlock* section = key.mainStory ? FindEndedSection(paragraph) : nullptr)
    {
        // Written directly and not recorded: the section is not in the key, so a later paragraph
        // with an equal key would replay this w:sectPr and end a section of its own.
        CXMLElement pPr = BuildParagraphProperties(key, section);
        if (HasChildElement(pPr))
            m_writer.WriteElement(pPr);
        return;
    }
    const XmlPlatform::CEventRecording& pPr =
        m_story->GetCounters().properties.paragraphs.Get(key, [&](XmlPlatform::CEventRecording& recording) {
            CXMLElement built = BuildParagraphProperties(key, nullptr);
            if (HasChildElement(built))
                m_writer.RecordElement(built, recording);
        });
    if (!pPr.IsEmpty())
        m_writer.WriteRecorded(pPr);
}

CXMLElement CWmlParagraphExporter::BuildParagraphProperties(const CWmlParagraphPropertiesKey& key,
                                                            Text::IBlock* section)
{
    CXMLBaseDocument& document = m_writer.GetDocument();
    CXMLElement pPr = key.kept.IsEmpty() ? document.CreateRoot(u"w:pPr") : document.LoadXml(key.kept);
    const CWmlFormat& format = m_story->GetPackage().GetFormat();
    format.WriteParagraphProperties(key.format, key.style, pPr);

    // The kept numbering may no longer match the paragraph's place in the lists, so it is replaced
    // by what FindNumbering worked out.
    pPr.RemoveChild(u"w:numPr");
    if (key.numbered)
    {
        CXMLElement numPr = Quillex::InsertChildByElementOrder(ParagraphPropertiesOrder(), pPr, u"w:numPr");
        // w:ilvl comes before w:numId in the schema, so it is added first and taken out again for
        // id 0. A lone w:numId of 0 switches off numbering that the style would otherwise supply.
        numPr.AddChild(u"w:ilvl");
        numPr.AddChild(u"w:numId").SetAttribute(u"w:val", Korv::UnicodeStr(key.numberingId));
        if (key.numberingId != 0)
            numPr.GetChild(u"w:ilvl").SetAttribute(u"w:val", Korv::UnicodeStr(key.numberingLevel));
        else
            numPr.RemoveChild(u"w:ilvl");
    }
    // A w:outlineLvl already present at this point is left as it is.
    if (key.outlineLevel != 0 && pPr.FindChild(u"w:outlineLvl").IsEmpty())
        WriteOutlineLevel(pPr, key.outlineLevel);

    if (key.mainStory)
    {
        // A kept w:sectPr would end a section wherever its paragraph now stands, so it is written
        // again only for a paragraph that really closes one.
        pPr.RemoveChild(u"w:sectPr");
        if (section)
        {
            CXMLMemoryDocument scratch(WordprocessingMLNamespaces);
            CXMLElement sectPr = GetKeptElement(scratch, section, u"w:sectPr");
            const CWmlForeignStories& foreign = m_story->GetCounters().foreign;
            if (const auto found = foreign.sections.find(section);
                sectPr.IsEmpty() && foreign.newPackage && found != foreign.sections.end())
                sectPr = BuildSectionProperties(scratch, found->second);
            if (!sectPr.IsEmpty())
                InsertOrdered(pPr, sectPr);
        }
    }

    // Inside w:pPr this element describes the paragraph mark, so it is rebuilt from the mark's own
    // key.
    pPr.RemoveChild(u"w:rPr");
    CXMLMemoryDocument scratch(WordprocessingMLNamespaces);
    CXMLElement markProperties = BuildRunProperties(format, key.mark, scratch);
    // Here w:del would declare the paragraph mark itself a tracked deletion, so a kept one is not
    // carried over.
    markProperties.RemoveChild(u"w:del");
    if (HasChildElement(markProperties))
        InsertOrdered(pPr, markProperties);
    return pPr;
}

// Ids are settled for the outermost list, so nested lists share its instance. An id found earlier
// or stored on the list is used first, then the instance of a shared count, and last a newly
// created one.
int CWmlParagraphExporter::GetListNumberingId(Text::IBlock* outermost)
{
    int id = 0;
    if (m_listNumbering.Lookup(outermost, id))
        return id;
    if (GetIntAttribute(outermost, numberingIdName, id))
        return id;
    // A list that goes on a count of the source takes that count's instance, unless it names a
    // restart not met yet: then the count starts again in an instance of its own.
    Korv::CUnicodeString restart;
    CCountedNumbering* counted = nullptr;
    if (const std::u16string count = Quillex::WrittenCountOf(*outermost); !count.empty())
    {
        counted = &m_countedNumbering[count];
        Quillex::TryGetStringAttribute(outermost, Quillex::listRestartAttributeName, restart);
        // The restart name is recorded even when the count has no instance yet. Say a first list
        // without a restart creates id 7. The next list that names restart "r" gets a new
        // instance, 8, and later lists of the count use 8, including those that name "r" again.
        const bool restarts = !restart.IsEmpty() && counted->restarts.insert(restart.Std()).second;
        if (counted->id != 0 && !restarts)
        {
            m_listNumbering.SetAt(outermost, counted->id);
            return counted->id;
        }
    }
    CDocxNumberingsPart& numbering = m_story->GetPackage().GetNumberingPart();
    id = numbering.CreateNum(numbering.CreateAbstractNum());
    m_listNumbering.SetAt(outermost, id);
    // From here on the newest instance is the one that later lists of this count continue.
    if (counted)
        counted->id = id;
    return id;
}

void CWmlParagraphExporter::FindNumbering(Text::IParagraph* paragraph, CWmlParagraphPropertiesKey& key)
{
    int id = 0;
    int level = 0;
    Text::IBlock* item = paragraph->GetParent();
    // The number belongs to the first paragraph of an item. Further paragraphs in the same item
    // keep id 0, so they do not count as items of their own.
    Text::IList* list = item && item->GetFirstChild() == paragraph ? ParentList(item) : nullptr;
    if (list)
    {
        Text::IList* outermost = list;
        int depth = 0;
        // A nested list sits in an item of the outer list, so each step climbs two blocks. A list
        // inside one item of another gives depth 1.
        while (Text::IList* outer = ParentList(outermost->GetParent()))
        {
            outermost = outer;
            ++depth;
        }
        id = GetListNumberingId(outermost);
        // Levels run from 0 to 8, so a list nested deeper, at depth 10 for example, is written at
        // level 8.
        level = std::min(depth, maxListLevel);
        if (id != 0)
        {
            // The format comes from the innermost list, although the id is the outermost one's. A
            // list that sets no type itself takes its style's, and type 0 is passed if neither
            // defines one.
            Text::CBlockFormat format = list->GetBlockFormat(true);
            if (!format.Defines(Text::bfListType) && list->GetStyle())
                format = Quillex::GetStyleBlockFormat(list->GetStyle());
            // The count's first list, or one that restarts it, gives the instance its start.
            int start = 1;
            if (!Quillex::TryGetIntAttribute(list, Quillex::listStartAttributeName, start))
                start = 1;
            m_story->GetPackage().GetNumberingPart().SetLevelFormat(
                id, level, format.Defines(Text::bfListType) ? static_cast<int>(format.ListType) : 0, start);
        }
    }
    int styleId = 0;
    int styleLevel = 0;
    if (Text::IStyle* style = paragraph->GetStyle())
    {
        GetIntAttribute(style, numberingIdName, styleId);
        GetIntAttribute(style, numberingLevelName, styleLevel);
    }
    // Numbering goes into the paragraph only where it differs from the style's. With a style at id
    // 4, level 0, a paragraph at 4, level 1 writes both values, while one at 4, level 0 writes
    // nothing. One outside a list has id 0, which differs from 4 and turns the style's numbering
    // off.
    key.numbered = styleId != id || styleLevel != level;
    // Zeroed when not written, so paragraphs that leave numbering to the style do not get
    // different keys because of it.
    key.numberingId = key.numbered ? id : 0;
    key.numberingLevel = key.numbered ? level : 0;
}

Text::IBlock* CWmlParagraphExporter::FindEndedSection(Text::IParagraph* paragraph) const
{
    Text::IBlock* body = paragraph->GetRoot();
    Text::IBlock* section = paragraph->GetParent();
    // Climbs to the child of the body that contains the paragraph, however deeply lists or tables
    // nest it.
    while (section && section != body && section->GetParent() != body)
        section = section->GetParent();
    // The last section is left out because WordprocessingML keeps its properties at the end of the
    // body, not on a paragraph. A paragraph directly under the body belongs to no section block.
    if (!section || section == body || section == body->GetLastChild())
        return nullptr;
    Korv::CPtr<Text::ITextRange> own = paragraph->GetRange();
    Korv::CPtr<Text::ITextRange> whole = section->GetRange();
    // Equal end positions identify the section's final paragraph, also when it is nested in a list
    // that ends the section.
    if (!own || !whole || !own->GetEnd()->IsEqual(whole->GetEnd()))
        return nullptr;
    return section;
}
} // namespace OXml
