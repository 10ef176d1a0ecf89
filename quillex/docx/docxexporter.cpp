#include "docx/docxexporter.h"

#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlexporter.h"
#include "general/rangedexport.h"
#include "general/texttoolsiterator.h"
#include "general/storage.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/relationships.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/style.h>
#include <text/table.h>

#include <xmltools/xmlwriter.h>

#include <quillex/progress.h>

#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/tempfile.h>

#include <algorithm>
#include <vector>

namespace OXml
{
namespace
{
const char16_t* const packageAttributeName = u"ZVK.Qlx.Docx.Package";
const char16_t* const storyTypeName = u"ZVK.Qlx.Docx.StoryType";
const char16_t* const noteIdName = u"ZVK.Qlx.Docx.NoteId";
const char16_t* const headerFooterIdName = u"ZVK.Qlx.Docx.HeaderOrFooterRelationshipId";
const char16_t* const headerType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
const char16_t* const footerType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

enum TStoryKind : int
{
    storyComments = 1,
    storyEndnotes = 2,
    storyFootnotes = 3,
    storyFooter = 4,
    storyHeader = 5,
    storyTextBox = 7,
};

constexpr int styleParagraph = 0;
constexpr int styleCharacter = 1;
constexpr int styleTable = 2;

// The highest w:id that the kept ranges of the block's text keep for themselves (comment,
// permission and custom-XML ranges), so that new bookmark ids stay clear of them.
int HighestKeptRangeId(Text::ITextDocument* document, Text::IBlock* body)
{
    int highest = 0;
    Korv::CPtr<Text::ITextRange> range = body->GetRange();
    if (!range)
        return highest;
    Quillex::CTextIterator pieces(range.Get(), 0);
    pieces.names.Add(Quillex::rangedAttributeName);
    while (Korv::CPtr<Text::ITextRange> piece = pieces.Next())
    {
        Korv::CPtr<Text::IAttributePattern> pattern = document->GetAttributePatternAt(piece->GetStart());
        if (!pattern)
            continue;
        std::vector<Korv::CPtr<Korv::IObject>> values;
        pattern->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
        for (const auto& value : values)
            if (auto* kept = dynamic_cast<CCrossLevelRangeAttribute*>(value.Get());
                kept && kept->endElementName != u"w:bookmarkEnd")
                highest = std::max(highest, kept->id);
    }
    return highest;
}
} // namespace

CDocxExporter::CDocxExporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, int packageKind,
                             IProgressCallback* progress)
    : m_document(document), m_path(path), m_packageKind(packageKind), m_progress(progress)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

CDocxExporter::~CDocxExporter() = default;

void CDocxExporter::Export()
{
    if (m_package)
        KORV_INTERNAL_ERROR();
    m_counters = {};
    m_counters.bookmarkIds = HighestKeptRangeId(m_document.Get(), m_document->GetBody());
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
        m_counters.bookmarkIds =
            std::max(m_counters.bookmarkIds, HighestKeptRangeId(m_document.Get(), m_document->GetAuxBody(i)));
    Korv::CheckExportTarget(m_path); // before any work: the package is written last
    // Reopening the kept package, the main part, the other parts and the zip save each take a share.
    QlxUtils::CProgressStage open(m_progress, 0, 10), mainPart(m_progress, 10, 60), parts(m_progress, 60, 65),
        save(m_progress, 65, 100);
    OpenPackage(&open);
    ExportStyles();
    WriteMainPart(&mainPart);
    WriteStories();
    m_package->SaveParts();
    parts.Done();
    m_package->Save(m_path, m_packageKind, &save);
    m_package.reset();
}

void CDocxExporter::OpenPackage(IProgressCallback* progress)
{
    Korv::IObject* kept = m_document->GetAttribute(packageAttributeName);
    if (!kept)
    {
        m_package = std::make_unique<CDocxPackage>();
        return;
    }
    auto* storage = dynamic_cast<Quillex::CFileStorage*>(kept);
    if (!storage)
        KORV_INTERNAL_ERROR();
    // The kept bytes are always a zip package, whatever form is written.
    Korv::CTemporaryFileName copy(u"tmp");
    storage->SaveToFile(copy.Name());
    m_package = std::make_unique<CDocxPackage>(copy.Name(), CPackage::zipKind, progress);
}

void CDocxExporter::ExportStyles()
{
    Text::IBody* body = m_document->GetBody();
    if (!body->HasStyleCollection())
        return;
    AddBlockStyles(body);
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
        AddBlockStyles(m_document->GetAuxBody(i));
    Korv::CArray<Korv::CPtr<Text::IStyle>> styles;
    body->GetStyleCollection()->GetStyles(styles);
    for (int i = 0; i < styles.GetSize(); ++i)
        m_package->GetStylesPart().ExportStyle(styles[i].Get(), styleCharacter, m_package->GetFormat());
}

void CDocxExporter::AddBlockStyles(Text::IBlock* block)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (Text::IStyle* style = child->GetStyle())
            m_package->GetStylesPart().ExportStyle(
                style, dynamic_cast<Text::ITable*>(child) ? styleTable : styleParagraph, m_package->GetFormat());
        AddBlockStyles(child);
    }
}

void CDocxExporter::WriteMainPart(IProgressCallback* progress)
{
    Text::IBody* body = m_document->GetBody();
    CXMLFileWriter writer(m_package->GetMainPartPath(), WordprocessingMLNamespaces);
    writer.StartElement(u"w:document");
    CXMLElement background = GetKeptElement(writer.GetDocument(), body, u"w:background");
    if (!background.IsEmpty())
        writer.WriteElement(background);
    writer.StartElement(u"w:body");
    {
        CWmlStoryExporter story(&writer, body, 0, m_package.get(), &m_package->GetMainPartRelationships(),
                                m_counters, progress);
        story.Export();
    }
    writer.EndElement(u"w:body");
    writer.EndElement(u"w:document");
    writer.Close();
}

void CDocxExporter::WriteStories()
{
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = m_document->GetAuxBody(i);
        int kind = 0;
        if (!GetIntAttribute(body, storyTypeName, kind))
            continue;
        switch (kind)
        {
        case storyComments:
            WriteNote(body, m_package->GetCommentsPart(), kind);
            break;
        case storyEndnotes:
            WriteNote(body, m_package->GetEndnotesPart(), kind);
            break;
        case storyFootnotes:
            WriteNote(body, m_package->GetFootnotesPart(), kind);
            break;
        case storyFooter:
        case storyHeader:
            WriteHeaderFooter(body, kind);
            break;
        case storyTextBox:
            break;
        default:
            KORV_INTERNAL_ERROR();
        }
    }
}

void CDocxExporter::WriteHeaderFooter(Text::IAuxBody* body, int kind)
{
    const Korv::CUnicodeString id = GetStringAttribute(body, headerFooterIdName);
    if (id.IsEmpty())
        KORV_INTERNAL_ERROR();
    CRelationships& main = m_package->GetMainPartRelationships();
    const Korv::CUnicodeString path = main.GetTarget(id, kind == storyHeader ? headerType : footerType);
    // The resolver answers nothing for an external target or one outside the package folder.
    CheckFileData(!main.GetRelationship(id).external && !path.IsEmpty());
    const Korv::CUnicodeString root = kind == storyHeader ? u"w:hdr" : u"w:ftr";
    CXMLFileWriter writer(path, WordprocessingMLNamespaces);
    writer.StartElement(root);
    CRelationships relationships(path, CRelationships::partLevel, m_package->GetFolder());
    {
        CWmlStoryExporter story(&writer, body, kind, m_package.get(), &relationships, m_counters, nullptr);
        story.Export();
    }
    relationships.Save();
    writer.EndElement(root);
    writer.Close();
}

void CDocxExporter::WriteNote(Text::IAuxBody* body, CDocxNotesPart* part, int kind)
{
    int id = 0;
    if (!GetIntAttribute(body, noteIdName, id) || !part)
        KORV_INTERNAL_ERROR();
    CXMLElement item = part->GetItem(id);
    if (item.IsEmpty())
        KORV_INTERNAL_ERROR();
    item.RemoveAllChildren();
    CXMLDOMWriter writer(item, WordprocessingMLNamespaces);
    {
        CWmlStoryExporter story(&writer, body, kind, m_package.get(), &part->GetRelationships(), m_counters, nullptr);
        story.Export();
    }
    writer.Close();
    part->SetChanged();
}

void ExportDocx(Text::ITextDocument* document, const Korv::CUnicodeString& path, int packageKind,
                IProgressCallback* progress)
{
    CDocxExporter exporter(document, path, packageKind, progress);
    exporter.Export();
}
} // namespace OXml
