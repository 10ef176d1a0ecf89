/*
 * Imports a range of a loaded page's markup events into a text document, replacing its main text.
 * Import sets up the body, style index and writer, walks the events, then fills frames, normalises
 * and marks paragraphs, so each stage relies on what the one before it left. An enter event
 * creates a tag importer that waits in the open list until the exit event with the same source
 * index finds it, while text goes straight to the writer. A frame's page is imported by a nested
 * instance into a scratch document, and both share the list of open pages.
 */
#include "htmlfilter/htmlmarkupimporter.h"

#include "htmlfilter/htmlstorages.h"
#include "htmlfilter/htmlstyleindex.h"

#include "general/storagefunctions.h"
#include "general/treewriter.h"

#include <htmlloader.h>

#include <quillex/progress.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/filesystem.h>

#include <algorithm>

using Korv::CUnicodeString;

namespace Html
{
namespace
{
// A document without a main body cannot be imported into, so a null body is raised as an internal
// error and callers need no check of their own.
Text::IBody* MainBody(Text::ITextDocument* document)
{
    Text::IBody* body = document->GetBody();
    if (!body)
        KORV_INTERNAL_ERROR();
    return body;
}
} // namespace

CHtmlMarkupImporter::CHtmlMarkupImporter(const HtmlEngine::CPage* page, Text::ITextDocument* document,
                                         const CUnicodeString& path, IProgressCallback* progress,
                                         CFrameLoading* frames, const CHtmlTagTable* table)
    : m_page(page), m_document(document), m_table(table ? table : &GetHtmlTagTable()), m_path(path),
      m_progress(progress), m_frames(frames)
{
    if (!page || !document)
        KORV_INTERNAL_ERROR();
    // Once per page: the folder never changes within it, and canonicalising asks the system.
    if (m_frames)
        m_pictureFolder = Korv::FileSystem::GetDrivePath(Korv::FileSystem::CanonicalizePath(m_path));
}

CHtmlMarkupImporter::~CHtmlMarkupImporter()
{
    // Members are destroyed in reverse order of declaration, which would take the style index and
    // the writer away before the importers that were given pointers to them. Clearing the list
    // here lets the importers go first.
    m_openImporters.clear();
}

// Frames wait until the walk is over because the writer's pending list is filled during it.
// Marking comes last so that the marks land on the paragraphs that Normalize leaves.
void CHtmlMarkupImporter::Import(int begin, int end)
{
    Init();
    Walk(begin, end);
    LoadFrames();
    m_document->Normalize();
    MarkParagraphs();
}

void CHtmlMarkupImporter::Init()
{
    Text::IBody* body = MainBody(m_document.Get());
    // An import replaces the whole main text.
    body->RemoveAllChildren();
    // Declarations met before the root element are gathered here.
    body->SetAttribute(htmlTagListName, Korv::CPtr<Korv::IObject>(new CTagStorageList).Get());
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    // The index ties the page's style sheets to the body's style collection, so that collection
    // has to exist by now.
    m_styleIndex = std::make_unique<CStyleIndex>(&m_page->StyleSheets(), body->GetStyleCollection());
    m_writer = std::make_unique<Quillex::CTextTreeWriter>(m_document.Get());
    m_frameSet = nullptr;
}

// Limits are brought into the event list before the loop: with 120 events, (-1, -1) becomes [0,
// 120) and (100, 500) becomes [100, 120).
void CHtmlMarkupImporter::Walk(int begin, int end)
{
    const int size = static_cast<int>(m_page->Events().size());
    if (begin < 0)
        begin = 0;
    if (end < 0 || end > size)
        end = size;
    // An empty fragment, or one whose end comes before its start, has nothing to import.
    QlxUtils::CProgressStage walk(m_progress);
    for (int walker = begin; walker < end; ++walker)
    {
        Step(m_page->Events()[static_cast<size_t>(walker)]);
        walk.Report(walker + 1 - begin, end - begin);
    }
}

void CHtmlMarkupImporter::Step(const HtmlEngine::CMarkupEvent& event)
{
    // Text is handled before any element lookup, so neither the removed list nor the depth limit
    // holds it back. Soft hyphens are dropped, and a run made only of them writes nothing.
    if (event.context == HtmlEngine::contextText)
    {
        CUnicodeString text = event.text;
        text.Remove(u'\u00AD');
        if (text.IsEmpty())
            return;
        m_writer->AppendText(text);
        return;
    }
    // The tests below depend on the element alone, not on the kind of event, so an element skipped
    // on entry is skipped on exit too. Depth 256 still gets an importer, 257 does not.
    const HtmlEngine::CElement& element = m_page->Element(event.element);
    if (std::find(m_removed.begin(), m_removed.end(), element.sourceIndex) != m_removed.end())
        return;
    // Elements of other namespaces (a prefix) take no part; neither do those nested too deep.
    // Their text is still imported.
    if (element.tagName.IsEmpty() || element.scopeName != u"HTML" || element.depth > maxImportedDepth)
        return;
    CTagImportContext context;
    context.page = m_page;
    context.element = element.sourceIndex;
    context.styleIndex = m_styleIndex.get();
    context.writer = m_writer.get();
    context.framesetSlot = &m_frameSet;
    // A page from the clipboard has no folder of its own.
    context.pictureFolder = m_pictureFolder;
    switch (event.context)
    {
    case HtmlEngine::contextEnterScope:
    {
        Text::CCharFormat charFormat;
        Text::CBlockFormat blockFormat;
        // Both formats start out fresh for each element and are gone after the call.
        CreateTagImporter(context)->OnEnter(charFormat, blockFormat);
        break;
    }
    case HtmlEngine::contextExitScope:
    {
        CHTMLTagImporter* importer = FindOpenImporter(element.sourceIndex);
        // No importer is left when an outer element has already closed this one, or when the walk
        // began inside the element. In <b><i></b></i>, if the importer of b closes inner ones, the
        // later exit of i finds nothing.
        if (!importer)
            break;
        // Inner importers get their OnExit before the outer one does, so elements finish from the
        // inside out.
        if (importer->ClosesInner())
            CloseImportersAbove(element.sourceIndex);
        importer->OnExit();
        RemoveImporters(element.sourceIndex);
        break;
    }
    // An element without a scope gets no exit event, so its importer is created, used and removed
    // in one step.
    case HtmlEngine::contextNoScope:
        CreateTagImporter(context)->OnNoScope();
        RemoveImporters(element.sourceIndex);
        break;
    case HtmlEngine::contextText: break;
    }
}

// The table yields a factory for the node name, which is called with the context. The list owns
// the result; the returned pointer survives growth of the list, since only the unique_ptr moves,
// but not RemoveImporters.
CHTMLTagImporter* CHtmlMarkupImporter::CreateTagImporter(const CTagImportContext& context)
{
    std::unique_ptr<CHTMLTagImporter> importer = m_table->Find(context.Element().nodeName)(context);
    if (!importer)
        KORV_INTERNAL_ERROR();
    m_openImporters.push_back(std::move(importer));
    return m_openImporters.back().get();
}

// Searches from the innermost importer outwards and returns null when the element has none open.
CHTMLTagImporter* CHtmlMarkupImporter::FindOpenImporter(int sourceIndex)
{
    for (size_t i = m_openImporters.size(); i-- > 0;)
        if (m_openImporters[i]->GetSourceIndex() == sourceIndex)
            return m_openImporters[i].get();
    return nullptr;
}

// The element must have an importer in the list, as Step checks first; otherwise the loop would
// close every open one.
void CHtmlMarkupImporter::CloseImportersAbove(int sourceIndex)
{
    while (!m_openImporters.empty() && m_openImporters.back()->GetSourceIndex() != sourceIndex)
    {
        m_openImporters.back()->OnExit();
        m_openImporters.pop_back();
    }
}

void CHtmlMarkupImporter::RemoveImporters(int sourceIndex)
{
    std::erase_if(m_openImporters, [sourceIndex](const std::unique_ptr<CHTMLTagImporter>& importer)
                  { return importer->GetSourceIndex() == sourceIndex; });
}

// Without frame loading settings the pending frames stay as the walk left them. A frame whose
// source is not an .htm or .html page, or whose path fails a test below, is passed over without an
// error.
void CHtmlMarkupImporter::LoadFrames()
{
    if (!m_frames)
        return;
    // A copy: the pending list is the writer's, and the writer stays until the end.
    const Korv::CArray<Korv::CPtr<Korv::IObject>> pending = m_writer->pendingObjects;
    for (int i = 0; i < pending.GetSize(); ++i)
    {
        auto* frame = dynamic_cast<Text::IFrame*>(pending[i].Get());
        if (!frame)
            continue;
        const CUnicodeString source = Quillex::GetStringAttribute(frame, frameSourceName);
        const CUnicodeString ext = Korv::FileSystem::GetExt(source);
        if (!ext.CompareNoCase(u".html") && !ext.CompareNoCase(u".htm"))
            continue;
        CUnicodeString path;
        // Kind 0 is resolved against the folder of the current page, so a nested page's frames are
        // relative to that page; kinds 2 and 4 are used as they stand.
        const int kind = Korv::FileSystem::GetPathType(source);
        if (kind == 0)
            path = Korv::FileSystem::MergePath(Korv::FileSystem::GetDrivePath(m_path), source);
        else if (kind == 2 || kind == 4)
            path = source;
        else
            continue;
        // The folder test and the search for an open page both compare plain text, so they need
        // the path in its canonical form.
        path = Korv::FileSystem::CanonicalizePath(path);
        // Only pages inside the imported page's folder, never one already open, not too deep.
        if (!path.StartsWith(m_frames->folder) || m_frames->openPages.size() > static_cast<size_t>(maxFrameDepth) ||
            std::find(m_frames->openPages.begin(), m_frames->openPages.end(), path) != m_frames->openPages.end())
            continue;
        try
        {
            // The holder supplies the page, so it is declared outside the nested importer and
            // outlives it.
            CHtmlHolderRef holder;
            const HtmlEngine::CPage* framePage = holder.LoadHtmlFile(path);
            Korv::CPtr<Text::ITextDocument> scratch = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            if (!scratch)
                KORV_INTERNAL_ERROR();
            // The path is listed only while its page is being imported. Both ways out take it off
            // again, so a sibling frame may load the same page later, while a page that contains
            // itself is stopped.
            m_frames->openPages.push_back(path);
            try
            {
                CHtmlMarkupImporter nested(framePage, scratch.Get(), path, m_progress, m_frames, m_table);
                nested.Import();
            }
            catch (...)
            {
                m_frames->openPages.pop_back();
                throw;
            }
            m_frames->openPages.pop_back();
            Text::IBody* body = MainBody(scratch.Get());
            // Only the main text is to reach the frame, so the auxiliary bodies go first. Deleting
            // shifts the rest down, hence index 0 each time.
            while (body->GetAuxBodyCount() > 0)
                body->DeleteAuxBody(body->GetAuxBody(0));
            frame->CopyFromDocument(scratch.Get());
        }
        catch (const Korv::CFileException& e)
        {
            // A missing page or a bad path leaves the frame unfilled and the import goes on; other
            // file errors end the whole import.
            if (e.Kind() != Korv::CFileException::fileNotFound && e.Kind() != Korv::CFileException::badPath)
                throw;
        }
    }
}

// Steps from the start of the document to the end of each paragraph's range in turn.
void CHtmlMarkupImporter::MarkParagraphs()
{
    Korv::CPtr<Text::ITextPosition> position = m_document->GetStart();
    while (position && !position->IsAtEnd())
    {
        Text::IParagraph* paragraph = position->GetParagraph();
        Quillex::SetMarkAttribute(true, paragraph, implicitParagraphMarkName);
        Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
        if (!range)
            break;
        Korv::CPtr<Text::ITextPosition> next(range->GetEnd());
        // A range that ends where the position already stands would repeat for ever, so the loop
        // stops there.
        if (next->IsEqual(position.Get()))
            break;
        position = next;
    }
}
} // namespace Html
