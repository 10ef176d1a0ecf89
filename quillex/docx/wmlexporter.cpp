/*
 * Walks the block tree of one story, writes it through a single XML writer, and makes the
 * exporters for the ranged objects in its text. Export sends the body through the recursive
 * WriteBlock, finishes the paragraph exporter and, for the main body, adds the closing section
 * properties. The story exporter and its factory share the writer, the package and the counters.
 * Stories given the same counters object therefore never draw the same bookmark id.
 */
#include "docx/wmlexporter.h"

#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlrangeexporters.h"
#include "docx/wmltableexporter.h"
#include "general/imagefetcher.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "word/fieldcodes.h"
#include "word/wordstorages.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/position.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

namespace OXml
{
// One archive, made at the first call, serves every caller; it exists because WriteStart and
// WriteEnd take one.
Korv::CArchive& WmlExportArchive()
{
    static Korv::CArchive archive(4096);
    return archive;
}

CRangeExporterFactory::CRangeExporterFactory(CXMLWriter& writer, CDocxPackage& package, CRelationships& relationships,
                                             CWmlExportCounters& counters)
    : m_writer(writer), m_package(package), m_relationships(relationships), m_counters(counters)
{
}

// The order of the tests matters, since some classes match several of them. CSimpleFieldStorage is
// also a CFieldStorage, and CCrossLevelRangeAttribute is also an ICommentRange, so each must be
// tried before the more general type. A null result means that the object gets no exporter.
std::unique_ptr<Quillex::CRangedExporter> CRangeExporterFactory::CreateExporter(Korv::IObject* object,
                                                                                Text::ITextPosition* place)
{
    if (!place)
        KORV_INTERNAL_ERROR();
    if (auto* link = dynamic_cast<Text::IHyperLink*>(object))
    {
        // A link the field could not carry safely (script, blank) keeps its runs without a field.
        if (!Quillex::IsExportableLinkTarget(link->GetTarget()))
            return nullptr;
        return std::make_unique<CHyperlinkExporter>(link, m_writer);
    }
    // The counter is raised before use, so the first id is 1. Kept bookmark ranges below draw on
    // the same counter: a bookmark given 1 and a kept range made next get 1 and 2.
    if (auto* bookmark = dynamic_cast<Text::IBookmark*>(object))
        return std::make_unique<CBookmarkExporter>(bookmark, ++m_counters.bookmarkIds, m_writer);
    // The field storage is the object in the text, while the element to write comes from the
    // structure range it holds. For a plain structure range both arguments are the same object.
    if (auto* simple = dynamic_cast<CSimpleFieldStorage*>(object))
        return std::make_unique<CStructureRangeExporter>(simple, simple->GetElement().Get(), m_writer);
    if (auto* structure = dynamic_cast<CStructureRangeAttribute*>(object))
        return std::make_unique<CStructureRangeExporter>(structure, structure, m_writer);
    // Only a bookmark range takes a new number; any other range passes -1 and leaves the counter
    // alone.
    if (auto* range = dynamic_cast<CCrossLevelRangeAttribute*>(object))
        return std::make_unique<CCrossLevelRangeExporter>(
            range, range->endElementName == u"w:bookmarkEnd" ? ++m_counters.bookmarkIds : -1, m_writer);
    if (auto* range = dynamic_cast<Quillex::ICommentRange*>(object))
    {
        // Of another importer: its comment has the w:id the comments part gave it.
        Quillex::CWordStoryMark mark;
        // The mark is filled by the call, so its family may be read only after the call has
        // returned true.
        if (!range->GetCommentMark(mark) || mark.family != Quillex::wordMarksWord)
            return nullptr;
        // The key is the part kind together with the comment's index in its source. Without an
        // entry no range is written, so none refers to a comment that was given no id.
        const auto found = m_counters.foreign.noteIds.find({Quillex::wordPartComment, mark.index});
        if (found == m_counters.foreign.noteIds.end())
            return nullptr;
        return std::make_unique<CCommentRangeExporter>(object, found->second, m_writer);
    }
    if (auto* kept = dynamic_cast<CObjectAttribute*>(object))
        return std::make_unique<CObjectExporter>(kept, place, m_writer, m_package, m_relationships, m_counters);
    if (auto* field = dynamic_cast<Quillex::CFieldStorage*>(object))
        return std::make_unique<CFieldExporter>(field, m_writer, false);
    // Tried last, and the place counts as well as the object: a picture that is not exportable
    // there falls through to null.
    if (auto* picture = dynamic_cast<Quillex::IImageFetcher*>(object); picture && IsExportablePicture(picture, place))
        return std::make_unique<CImageExporter>(picture, m_writer, m_package, m_relationships, m_counters.imageNumbers);
    return nullptr;
}

// The writer, package and relationships are dereferenced to build the factory, so none of them may
// be null.
CWmlStoryExporter::CWmlStoryExporter(CXMLWriter* writer, Text::IBlock* body, int storyKind, CDocxPackage* package,
                                     CRelationships* partRelationships, CWmlExportCounters& counters, IProgressCallback* progress)
    : m_writer(writer), m_package(package), m_factory(*writer, *package, *partRelationships, counters),
      m_counters(counters), m_body(body),
      m_storyKind(storyKind)
{
    // An empty body is refused here because Export relies on the body having a last child.
    if (!body || !body->GetFirstChild())
        KORV_INTERNAL_ERROR();
    // Made last, since it is handed this exporter and the other members must be ready by then.
    m_paragraphs = std::make_unique<CWmlParagraphExporter>(this, progress);
}

CWmlStoryExporter::~CWmlStoryExporter() = default;

void CWmlStoryExporter::Export()
{
    WriteBlock(m_body.Get());
    // Comes before the section properties, which must be the last child of the body, so that
    // whatever it still writes lands ahead of them.
    m_paragraphs->Finish();
    if (m_storyKind != 0)
        return;
    // Properties kept on the last block win over new ones. If there are none and the package is
    // not new, nothing is written.
    CXMLElement sectPr = GetKeptElement(m_writer->GetDocument(), m_body->GetLastChild(), u"w:sectPr");
    if (!sectPr.IsEmpty())
        m_writer->WriteElement(sectPr);
    else if (m_counters.foreign.newPackage)
    {
        // Readers take a body without final section properties for a damaged one.
        const auto found = m_counters.foreign.sections.find(m_body->GetLastChild());
        // A last block without an entry in the map gets properties with no header or footer
        // references.
        CXMLMemoryDocument scratch(WordprocessingMLNamespaces);
        m_writer->WriteElement(BuildSectionProperties(
            scratch, found == m_counters.foreign.sections.end() ? std::vector<CWmlSectionReference>() : found->second));
    }
}

CXMLElement BuildSectionProperties(CXMLBaseDocument& document, const std::vector<CWmlSectionReference>& references)
{
    // Declared at the root, so that a writer copying the element declares nothing again.
    CXMLElement sectPr = document.LoadXml(Korv::CUnicodeString(u"<w:sectPr xmlns:w='") + WordprocessingMLNamespaceUri +
                                          u"' xmlns:r='" + OfficeRelationshipsNamespaceUri + u"'/>");
    bool first = false;
    // The schema puts every header reference and footer reference before the page.
    for (const CWmlSectionReference& reference : references)
    {
        CXMLElement element = sectPr.AddChild(reference.header ? u"w:headerReference" : u"w:footerReference");
        element.SetAttribute(u"w:type", reference.type);
        element.SetAttribute(u"r:id", reference.id);
        // The type is a character pointer, so it is wrapped in a string to compare the text and
        // not the addresses. One first-page reference is enough to set the flag, whether header or
        // footer.
        first = first || Korv::CUnicodeString(reference.type) == u"first";
    }
    // Sizes are in twentieths of a point, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches,
    // and the 720 below is half an inch.
    CXMLElement size = sectPr.AddChild(u"w:pgSz");
    size.SetAttribute(u"w:w", u"12240");
    size.SetAttribute(u"w:h", u"15840");
    CXMLElement margins = sectPr.AddChild(u"w:pgMar");
    for (const char16_t* side : {u"w:top", u"w:right", u"w:bottom", u"w:left"})
        margins.SetAttribute(side, u"1440");
    margins.SetAttribute(u"w:header", u"720");
    margins.SetAttribute(u"w:footer", u"720");
    margins.SetAttribute(u"w:gutter", u"0");
    // Without this element a reader ignores the first-page header and footer. The schema places it
    // after the page size and margins.
    if (first)
        sectPr.AddChild(u"w:titlePg");
    return sectPr;
}

void CWmlStoryExporter::WriteBlock(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // A structure element around whole blocks.
    std::unique_ptr<CStructureRangeExporter> structure;
    // A missing attribute or a ranged object of another class casts to null, and the block is then
    // written bare. A structure range at a level other than 0 is not written here either.
    if (auto* element = dynamic_cast<CStructureRangeAttribute*>(block->GetAttribute(Quillex::rangedAttributeName));
        element && element->level == 0)
    {
        structure = std::make_unique<CStructureRangeExporter>(element, element, *m_writer);
        structure->WriteStart(WmlExportArchive());
    }
    // A block that is neither paragraph nor table writes nothing of its own, only its children in
    // order, each of which may open a structure element inside this one.
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
        m_paragraphs->WriteParagraph(paragraph);
    else if (auto* table = dynamic_cast<Text::ITable*>(block))
        CWmlTableExporter(table, this).Write();
    else
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            WriteBlock(child);
    // Closes the element only after the whole block is out, so nested structures close from the
    // inside outwards.
    if (structure)
        structure->WriteEnd(WmlExportArchive());
}
} // namespace OXml
