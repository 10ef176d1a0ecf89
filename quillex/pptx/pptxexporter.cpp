/*
 * Writes a document's texts back into the package kept at import. Export reopens that package,
 * walks the document's aux bodies and then its main body, and finds each target by ids stored as
 * attributes: a part id on a block leads to the part, a shape id to the shape's entry, a comment
 * id to the comment. Changes gather in the package's parts and reach the target path in the last
 * step, so the order of saving the parts, checking and saving the package matters.
 */
#include "pptx/pptxexporter.h"

#include "drawingml/dmlparts.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "pptx/presentationpart.h"
#include "pptx/pptxtreetools.h"
#include "pptx/slideexporter.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/exportfile.h>

#include <vector>

namespace OXml
{
namespace
{
// Every block carrying a part id, in document order; the walk goes on into such blocks.
std::vector<Text::IBlock*> CollectSlideBlocks(Text::IBlock* root)
{
    std::vector<Text::IBlock*> found;
    std::vector<Text::IBlock*> pending{root};
    while (!pending.empty())
    {
        Text::IBlock* block = pending.back();
        pending.pop_back();
        if (block->GetAttribute(slideIdAttributeName))
            found.push_back(block);
        std::vector<Text::IBlock*> children;
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            children.push_back(child);
        // Children go on the stack last to first, so the first is popped next. For a root with
        // children A and B, where A holds A1, the visits are root, A, A1, B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}
} // namespace

CPptxExporter::CPptxExporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, int kind,
                             IProgressCallback* progress)
    : m_document(document), m_path(path), m_kind(kind), m_progress(progress)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

CPptxExporter::~CPptxExporter() = default;

void CPptxExporter::Export()
{
    // The cast also yields null when the attribute is absent, so one test covers a document
    // without a kept package and one with an object of another type.
    auto* storage = dynamic_cast<Quillex::CFileStorage*>(m_document->GetAttribute(packageAttributeName));
    if (!storage)
        KORV_INTERNAL_ERROR();
    Korv::CheckExportTarget(m_path); // before any work: the package is written last
    // Reopening the kept package, the slides, checking the entries the zip form copies and the
    // save each take a share. Everything reports through the scope, which the loops inside a
    // slide's text poll.
    QlxUtils::CCancelScope cancel(m_progress);
    QlxUtils::CProgressStage open(&cancel, 0, 10), slides(&cancel, 10, 70), check(&cancel, 70, 80),
        save(&cancel, 80, 100);
    // The kept bytes are always a zip package, whatever form is written; they are read in place.
    CPptxPackage package(storage->bytes.Data(), static_cast<size_t>(storage->bytes.GetSize()), &open);
    try
    {
        CPresentationPart& presentation = package.GetPresentationPart();
        // No progress is passed here: only the main body's slides fill the 10 to 70 share.
        for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
            ExportBody(presentation, m_document->GetAuxBody(i), nullptr);
        ExportBody(presentation, m_document->GetBody(), &slides);
        // Set before anything is saved, so that the written package carries the chosen type.
        SetMainContentType(package);
        package.SaveParts();
        if (m_kind == CPackage::zipKind) // the single-file form reads every part as it writes it
            package.GetPartFiles().CheckCopiedEntries(&check);
        package.Save(m_path, m_kind, &save);
    }
    catch (const Korv::CFileException& e)
    {
        package.CheckPartFileError(e);
        // Reached when the check above has raised no error of its own; the original exception then
        // goes on unchanged.
        throw;
    }
}

void CPptxExporter::ExportBody(CPresentationPart& presentation, Text::IBlock* block, IProgressCallback* progress)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    const std::vector<Text::IBlock*> slides = CollectSlideBlocks(block);
    const int count = static_cast<int>(slides.size());
    for (int i = 0; i < count; ++i)
    {
        Text::IBlock* slide = slides[static_cast<size_t>(i)];
        int id = -1;
        // Part ids index the presentation's parts: with 12 parts, 0 to 11 are valid. The test
        // comes before GetPart, whose result is dereferenced unchecked.
        if (!GetIntAttribute(slide, slideIdAttributeName, id) || id < 0 || id >= presentation.GetPartCount())
            KORV_INTERNAL_ERROR();
        CSlidePart& part = *presentation.GetPart(id);
        ExportShapes(slide, part, GetPartTheme(part, presentation));
        ExportComments(slide, part);
        if (progress)
            QlxUtils::CProgressStage::Report(progress, 100 * (i + 1) / count);
    }
}

void CPptxExporter::ExportShapes(Text::IBlock* slide, CSlidePart& part, const CThemePart* theme)
{
    std::vector<Text::IBlock*> shapes;
    if (!HoldsOnlyAnEmptyParagraph(slide)) // an emptied slide block: its shapes stay as they were
        for (Text::IBlock* child = slide->GetFirstChild(); child; child = child->GetNext())
            shapes.push_back(child);
    // Aux bodies are gathered even when the slide block was emptied, and go after the children;
    // those without a shape id, such as comments, are left to ExportComments.
    for (int i = 0; i < slide->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = slide->GetAuxBody(i);
        if (!aux)
            KORV_INTERNAL_ERROR();
        if (aux->GetAttribute(shapeIdAttributeName))
            shapes.push_back(aux);
    }
    for (Text::IBlock* shape : shapes)
    {
        long long id = 0;
        if (!GetInt64Attribute(shape, shapeIdAttributeName, id))
            KORV_INTERNAL_ERROR();
        const CShapeEntry& entry = part.GetShape(id);
        // A picture has no text to write: the package keeps it as it was.
        if (entry.element.GetName() == u"p:pic")
            continue;
        auto exporter = CreateShapeTreeElementExporter(shape, entry, part, theme);
        if (!exporter)
            KORV_INTERNAL_ERROR();
        exporter->Export();
    }
}

void CPptxExporter::ExportComments(Text::IBlock* slide, CSlidePart& part)
{
    // A part that is not a presentation slide, and a slide without a comments part, both end here
    // with nothing written.
    auto* presentationSlide = dynamic_cast<CPresentationSlide*>(&part);
    CCommentsPart* comments = presentationSlide ? presentationSlide->GetCommentsPart() : nullptr;
    if (!comments)
        return;
    Text::ITextDocument* document = slide->GetDocument();
    if (!document)
        KORV_INTERNAL_ERROR();
    for (int i = 0; i < slide->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = slide->GetAuxBody(i);
        if (!aux)
            KORV_INTERNAL_ERROR();
        int index = 0;
        // Aux bodies without a comment id hold other content, such as a shape's text. The id is
        // the comment's index in the part's list, and its range is checked when the text is set.
        if (!GetIntAttribute(aux, commentIdAttributeName, index))
            continue;
        Korv::CPtr<Text::ITextRange> range = aux->GetRange();
        if (!range)
            KORV_INTERNAL_ERROR();
        Korv::CUnicodeString text = document->GetText(range->GetStart(), range->GetEnd(), 0);
        for (char16_t dropped : {Text::paragraphMark, Text::lineSeparator, Text::objectReplacementChar})
            text.Remove(dropped);
        comments->SetCommentText(index, text);
    }
}

void CPptxExporter::SetMainContentType(CPptxPackage& package)
{
    const Korv::CUnicodeString main = package.GetPackageRelationships().FindTargetByType(OfficeDocumentRelationshipType);
    if (main.IsEmpty())
        KORV_INTERNAL_ERROR();
    // A dot counts only after the last slash, so that a folder's name is not taken for an
    // extension: in "/a.b/deck" the dot is at 2 and the slash at 4, and the presentation type is
    // set.
    const int dot = m_path.ReverseFind(u'.');
    const int slash = m_path.ReverseFind(u'/');
    const bool show = dot > slash && m_path.Mid(dot).CompareNoCase(u".ppsx");
    package.GetContentTypes().SetPartContentType(main, show ? SlideShowMainContentType : PresentationMainContentType);
}
} // namespace OXml
