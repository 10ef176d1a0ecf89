/*
 * Builds a document from a parsed HTML page by walking its node tree without recursion. Import
 * loads the page, creates the body, the writer and the styles, and then lets Walk visit the nodes.
 * Walk gives an element to a tag importer, which is started before the element's children and
 * ended after them, while text is inserted at the writer's end. A stack of text instructions, kept
 * in step with the open importers, decides whether text is taken and whether its whitespace
 * collapses. Success and a user exception both leave a body that carries the import mark and is
 * normalized.
 */
#include "htmlonlibxml/htmlonlibxmlimporter.h"

#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"
#include "htmlonlibxml/htmlonlibxmlstorages.h"
#include "htmlonlibxml/htmlonlibxmltagstable.h"

#include "general/treewriter.h"

#include <quillex/htmlonlibxml.h>
#include <quillex/progress.h>

#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/exception.h>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
// Collapsing is inherited and importing text is not. Once an element keeps its whitespace,
// everything inside it does: a pushed true under a false is stored as false. Whether text is
// imported depends on the innermost item alone.
void CTextInstructionsStack::Push(bool importsText, bool collapsesWhitespace)
{
    const bool collapses = collapsesWhitespace && (m_items.empty() || m_items.back().collapsesWhitespace);
    m_items.push_back({importsText, collapses});
}

void CTextInstructionsStack::Pop()
{
    if (!m_items.empty())
        m_items.pop_back();
}

CHtmlOnLibxmlImporter::CHtmlOnLibxmlImporter(Text::ITextDocument* document, Korv::CBaseFile* file, int codePage,
                                             IProgressCallback* progress, const CUnicodeString& pageFolder)
    : m_document(document), m_file(file), m_codePage(codePage), m_cancel(progress), m_progress(progress ? &m_cancel : nullptr),
      m_pageFolder(pageFolder)
{
    if (!document)
        KORV_INTERNAL_ERROR();
}

CHtmlOnLibxmlImporter::~CHtmlOnLibxmlImporter() = default;

void CHtmlOnLibxmlImporter::Import(Quillex::IHtmlOnLibxmlFilterParameters* parameters)
{
    // The constructor accepts a null file, so it is caught here before anything is read.
    if (!m_file)
        KORV_INTERNAL_ERROR();
    CHtmlDocument page;
    // The page is loaded before the body is created, so a load that throws leaves the document as
    // it was.
    LoadHtmlPage(*m_file, m_codePage, page);
    m_document->CreateBody();
    m_writer = std::make_unique<Quillex::CTextTreeWriter>(m_document.Get());
    // No parameters means that inline styles are parsed.
    const bool parseStyles = parameters ? parameters->GetParseInlineStyles() : true;
    try
    {
        m_styles = std::make_unique<CHtmlOnLibxmlStyleCollection>(page, m_document.Get(), parseStyles);
        if (!page.IsEmpty())
            Walk(page);
    }
    catch (const Korv::CUserException&)
    {
        // The writer was made for the body that is now given up, so it goes first. The new body
        // gets the mark as well, since the mark is an attribute of the body, and the caller still
        // receives the exception.
        m_writer.reset();
        m_document->CreateBody();
        AttachImportMark();
        m_document->Normalize();
        throw;
    }
    AttachImportMark();
    m_document->Normalize();
}

// Takes the total from the styles, so m_styles has to exist before the walk starts.
void CHtmlOnLibxmlImporter::ReportProgress(int nodeNumber)
{
    QlxUtils::CProgressStage(m_progress).Report(nodeNumber, m_styles->GetNodeCount());
}

// Depth first in document order; nodes are numbered in pre-order from the root's 0. Each open
// element keeps its importer until its children are done.
void CHtmlOnLibxmlImporter::Walk(const CHtmlItem& root)
{
    struct COpenElement
    {
        CHtmlItem node;
        std::unique_ptr<CHtmlOnLibxmlTagImporter> importer;
    };
    const CHtmlOnLibxmlTagsImportTable table;
    std::vector<COpenElement> open;
    // An element below the depth limit has no importer and pushed no instructions, so it must not
    // pop any either; that would remove those of an element around it.
    const auto finish = [this](COpenElement& element) {
        if (!element.importer)
            return;
        element.importer->End();
        m_instructions.Pop();
    };
    // For a root with children A and B, where A holds one text, the numbers are root 0, A 1, the
    // text 2 and B 3. Nodes that import nothing are counted too, which keeps the numbers in line
    // with the page.
    int nodeNumber = 0;
    CHtmlItem node = root;
    for (;;)
    {
        ReportProgress(nodeNumber);
        COpenElement element{node, nullptr};
        bool isElement = false;
        switch (node.GetType())
        {
        case itemElement:
        case itemProcessingInstruction:
            isElement = true;
            // The number of open elements is the depth of this one. Deeper elements get no
            // importer, but their children are still visited, and their text follows the
            // instructions of the nearest element that has one.
            if (static_cast<int>(open.size()) < maxImportedDepth)
            {
                element.importer = table.CreateTagImporter(node, nodeNumber, m_writer.get(), m_styles.get());
                if (!element.importer)
                    KORV_INTERNAL_ERROR();
                element.importer->pageFolder = m_pageFolder;
                Text::CCharFormat charFormat;
                Text::CBlockFormat blockFormat;
                element.importer->Start(charFormat, blockFormat);
                m_instructions.Push(element.importer->ImportsText(), element.importer->CollapsesWhitespace());
            }
            break;
        case itemText:
            if (m_instructions.ImportsText())
                ImportText(node);
            break;
        case itemComment:
        case itemCData: CHtmlOnLibxmlTagLibxmlItem(nodeNumber, m_writer.get(), node).Import(); break;
        case itemEmpty: break;
        default: KORV_INTERNAL_ERROR();
        }
        CHtmlItem next;
        if (isElement && node.GetFirstChild(next))
        {
            // The element moves to the stack with its importer and is finished when its last child
            // is done. One without children is finished at once below.
            open.push_back(std::move(element));
            ++nodeNumber;
            node = next;
            continue;
        }
        if (isElement)
            finish(element);
        // The next sibling, else that of the nearest open element that has one.
        for (;;)
        {
            if (open.empty())
                return;
            COpenElement& parent = open.back();
            if (parent.node.GetNextChild(node, next))
            {
                ++nodeNumber;
                node = next;
                break;
            }
            // The parent's node is copied and its importer ended before pop_back, which destroys
            // what the reference points to. The search then goes on for the sibling after that
            // parent.
            node = parent.node;
            finish(parent);
            open.pop_back();
        }
    }
}

void CHtmlOnLibxmlImporter::ImportText(const CHtmlItem& textNode)
{
    CUnicodeString text;
    if (!textNode.GetText(text) || text.IsEmpty())
        return;
    if (m_instructions.CollapsesWhitespace())
        CollapseWhitespace(text);
    // What the writer's AppendText leaves, in one call of the engine instead of two: most of a
    // page's text comes this way.
    Korv::CPtr<Text::ITextPosition> at = m_writer->GetEndPosition();
    if (!at)
        KORV_INTERNAL_ERROR();
    // The text gets an empty character format of its own; its look comes from the writer's current
    // character style.
    m_document->InsertTextWithFormat(text, at.Get(), Text::CCharFormat(), m_writer->charStyle.Get());
}

void CHtmlOnLibxmlImporter::AttachImportMark()
{
    // The mark is created by its class name, so that class has to be registered before an import.
    Korv::CPtr<Korv::IObject> mark = Korv::CreateObject<Korv::IObject>(importMarkClassName);
    if (!dynamic_cast<CHtmlOnLibxmlImportMark*>(mark.Get()))
        KORV_INTERNAL_ERROR();
    Text::IBody* body = m_document->GetBody();
    if (!body)
        KORV_INTERNAL_ERROR();
    body->SetAttribute(importMarkAttributeName, mark.Get());
}
} // namespace HtmlOnLibxml
