/*
 * Carries the text of a chart part into text blocks and back. The constructor gathers the text
 * elements in document order, and an element's index in that list is the id that ties an imported
 * block to its element on export. Import adds one block for each element and, where the chart has
 * a user shapes drawing, a marked block for it. Export sends each child block back by its id or
 * its mark. Ids are meaningful only while the chart's elements keep the same order.
 */
#include "drawingml/chartpart.h"

#include "drawingml/dmlparts.h"
#include "drawingml/dmltextexporter.h"
#include "drawingml/dmltextimporter.h"
#include "drawingml/drawingpart.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

namespace OXml
{
const char16_t* const ChartUserShapesRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartUserShapes";

CChartPart::CChartPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : m_path(path), m_document(path, DrawingMLNamespaces, false),
      m_relationships(path, CRelationships::partLevel, packageFolder)
{
    const CXMLElement root = m_document.GetRoot();
    // Any other root is rejected as damaged file data before elements are collected.
    CheckFileData(!root.IsEmpty() && root.GetName() == u"c:chartSpace");
    CollectTextElements(root);
}

// Nesting is bounded by the parser's own depth limit, so a plain recursion is safe here.
void CChartPart::CollectTextElements(const CXMLElement& element)
{
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty();
         child = child.GetNextSiblingElement())
    {
        const Korv::CUnicodeString name = child.GetName();
        // A collected element is not searched further, so a c:v inside c:rich would not get an id
        // of its own. Values under c:numCache and c:numLit are numbers, not text, and are passed
        // over. Changing this choice shifts the ids of all later elements.
        if (name == u"c:rich" || name == u"c:v")
            m_textElements.push_back(child);
        else if (name != u"c:numCache" && name != u"c:numLit")
            CollectTextElements(child);
    }
}

std::vector<int> CChartPart::GetTextElementIds() const
{
    std::vector<int> ids(m_textElements.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int>(i);
    return ids;
}

CXMLElement CChartPart::GetTextElement(int id) const
{
    // An id outside the list is an internal error, not damaged file data, since ids are handed out
    // by this class.
    if (id < 0 || static_cast<size_t>(id) >= m_textElements.size())
        KORV_INTERNAL_ERROR();
    return m_textElements[static_cast<size_t>(id)];
}

void CChartPart::Import(Text::IBlock* target, const CThemePart* theme)
{
    CheckEmptyTarget(target);
    // This object lives until the function returns, so it is still in place when MayOpen is asked
    // about the drawing below.
    const CNestedPart nested(m_path);
    Quillex::SetKeepFlag(target, true);
    for (size_t i = 0; i < m_textElements.size(); ++i)
    {
        const CXMLElement& element = m_textElements[i];
        Korv::CPtr<Text::IBlock> item = Quillex::AppendBlock(target);
        SetIntAttribute(static_cast<int>(i), item.Get(), chartTextElementIdName);
        // Two levels are needed: the outer block carries the id and the inner one holds the text
        // with the keep flag off, while the target has it on.
        Korv::CPtr<Text::IBlock> holder = Quillex::AppendBlock(item.Get());
        Quillex::SetKeepFlag(holder.Get(), false);
        if (element.GetName() == u"c:rich")
        {
            CDmlTextImporter(element, holder.Get(), theme, m_relationships, nullptr).Import();
            continue;
        }
        auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        if (!paragraph)
            KORV_INTERNAL_ERROR();
        holder->AppendChild(paragraph.Get());
        Text::ITextDocument* document = paragraph->GetDocument();
        if (!document)
            KORV_INTERNAL_ERROR();
        Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(paragraph.Get(), 0);
        // The same position serves as both start and end, so the range is empty and the text is
        // inserted with nothing replaced.
        document->ReplaceText(element.GetText(), start.Get(), start.Get(), nullptr, 0);
        paragraph->SetBlockFormat(document->GetDefaultBlockFormat(0));
        paragraph->SetCharFormat(document->GetDefaultCharFormat(0));
    }
    const Korv::CUnicodeString drawing = m_relationships.FindTargetByType(ChartUserShapesRelationshipType);
    // Without a drawing that may be opened no marked block is made, and the target holds text
    // elements only.
    if (drawing.IsEmpty() || !CNestedPart::MayOpen(drawing))
        return;
    Korv::CPtr<Text::IBlock> shapes = Quillex::AppendBlock(target);
    Quillex::SetMarkAttribute(true, shapes.Get(), chartDrawingMarkName);
    CDrawingPart(drawing, m_relationships.GetPackageFolder()).Import(shapes.Get(), theme);
}

void CChartPart::Export(Text::IBlock* target, const CThemePart* theme)
{
    ForEachExportedChild(target, m_path,
                         [&](Text::IBlock* child)
                         {
                             if (Quillex::HasMarkAttribute(child, chartDrawingMarkName))
                                 ExportUserShapes(child, theme);
                             else
                                 ExportTextElement(child, theme);
                         });
}

// Takes the outer block that Import made, because the id sits there and not on the inner one. Rich
// text goes back paragraph by paragraph; a plain c:v gets a single string.
void CChartPart::ExportTextElement(Text::IBlock* block, const CThemePart* theme)
{
    int id = 0;
    if (!GetIntAttribute(block, chartTextElementIdName, id))
        KORV_INTERNAL_ERROR();
    CXMLElement element = GetTextElement(id);
    if (element.GetName() == u"c:rich")
    {
        Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
        Quillex::CollectParagraphs(block, paragraphs);
        CDmlTextExporter(paragraphs, element, theme, m_relationships, nullptr).Export();
        return;
    }
    Text::ITextDocument* document = block->GetDocument();
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!document || !range || !range->GetEnd())
        KORV_INTERNAL_ERROR();
    // Moving a clone leaves the range's own end where it is. The text read stops one position
    // before that end.
    Korv::CPtr<Text::ITextPosition> end = range->GetEnd()->Clone();
    end->Move(-1, 0);
    // Paragraphs and lines of a single value are joined with nothing between them.
    Korv::CUnicodeString text = document->GetText(range->GetStart(), end.Get(), 0);
    // Two paragraphs "North" and "East" are written as "NorthEast". Embedded objects have no form
    // in a plain value, so their placeholder characters are dropped as well.
    text.Remove(Text::objectReplacementChar);
    text.Remove(Text::paragraphMark);
    text.Remove(Text::lineSeparator);
    element.SetText(text);
}

void CChartPart::ExportUserShapes(Text::IBlock* block, const CThemePart* theme)
{
    const Korv::CUnicodeString drawing = m_relationships.FindTargetByType(ChartUserShapesRelationshipType);
    // A marked block implies that a drawing was found at import, so a missing relationship is an
    // internal error. A drawing that may not be opened is just skipped and stays unchanged.
    if (drawing.IsEmpty())
        KORV_INTERNAL_ERROR();
    if (!CNestedPart::MayOpen(drawing))
        return;
    CDrawingPart part(drawing, m_relationships.GetPackageFolder());
    part.Export(block, theme);
    // The part is local to this function, so its document and relationships have to be saved here
    // or the exported shapes are lost with it.
    part.GetDocument().Save();
    part.GetRelationships().Save();
}
} // namespace OXml
