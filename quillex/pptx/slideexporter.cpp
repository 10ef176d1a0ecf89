/*
 * Writes the text of imported blocks back into the XML elements they came from. The function at
 * the end picks an exporter by the shape's element name and, for a graphic frame, by its uri.
 * Shapes and table cells share one path: paragraphs are collected from the block and handed to the
 * DrawingML text exporter, which calls back for the style of a paragraph level. Tables have their
 * rows rebuilt from the grid, while charts and diagrams are passed on to the graphic object
 * exporter.
 */
#include "pptx/slideexporter.h"

#include "drawingml/graphicobject.h"
#include "general/texttools.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "pptx/pptxstylesfactory.h"
#include "pptx/pptxtreetools.h"
#include "pptx/slideimporter.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/style.h>
#include <text/table.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
// The height of a row that keeps none: PresentationML's default row of 0.4 inch.
constexpr long long defaultRowHeight = 370840;
} // namespace

// The part is held by reference and the theme by plain pointer, so both must outlive the exporter.
CShapeTreeElementExporter::CShapeTreeElementExporter(Text::IBlock* block, const CShapeEntry& shape,
                                                     CSlidePart& part, const CThemePart* theme)
    : m_block(block), m_shape(shape), m_part(part), m_theme(theme)
{
    if (!block || shape.element.IsEmpty())
        KORV_INTERNAL_ERROR();
}

CShapeTreeElementExporter::~CShapeTreeElementExporter() = default;

Text::IStyle* CShapeTreeElementExporter::GetLevelStyle(int level)
{
    Text::ITextDocument* document = m_block->GetDocument();
    Text::IBody* body = document ? document->GetBody() : nullptr;
    Text::IStyleCollection* styles = body ? body->GetStyleCollection() : nullptr;
    if (!styles)
        return nullptr;
    // The name is built from part, shape and level, so it has to match what the import side used;
    // a lookup creates nothing.
    return styles->FindStyle(CPptxStylesFactory::MakeShapeStyleName(m_part, m_shape, level));
}

void CShapeTreeElementExporter::ExportParagraphs(const CXMLElement& textBody,
                                                 const Korv::CArray<Korv::CPtr<Text::IParagraph>>& paragraphs)
{
    CDmlTextExporter(paragraphs, textBody, m_theme, m_part.GetRelationships(), this).Export();
}

void CShapeExporter::Export()
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    // The importer nests a text block inside the shape block; collecting from the outer block
    // spares this code from knowing that depth.
    Quillex::CollectParagraphs(m_block.Get(), paragraphs);
    ExportParagraphs(m_shape.element.GetChild(u"p:txBody"), paragraphs);
}

CTableExporter::CTableExporter(Text::IBlock* block, const CShapeEntry& shape, CSlidePart& part,
                               const CThemePart* theme)
    : CShapeTreeElementExporter(block, shape, part, theme), m_table(dynamic_cast<Text::ITable*>(block)),
      m_scratch(PresentationMLNamespaces)
{
    // The base constructor has already rejected a null block, so a null here means a block of
    // another class.
    if (!m_table)
        KORV_INTERNAL_ERROR();
    m_columns = m_table->GetSize().cx;
    m_rows = m_table->GetSize().cy;
}

CTableExporter::~CTableExporter() = default;

void CTableExporter::Export()
{
    CXMLElement table = m_shape.element.GetChild(u"a:graphic/a:graphicData/a:tbl");
    // Only the rows go; the table's other children, such as a:tblPr and a:tblGrid, stay ahead of
    // the new rows.
    table.RemoveChildren(u"a:tr");
    const CTableCellIndex cells(m_table.Get(), true); // FindTableCell answers from it
    for (int r = 0; r < m_rows; ++r)
        WriteRow(table, r);
}

void CTableExporter::WriteRow(CXMLElement& table, int r)
{
    CXMLElement row = table.AddChild(u"a:tr");
    Text::IBlock* first = nullptr;
    for (int c = 0; c < m_columns; ++c)
    {
        CXMLElement tc = row.AddChild(u"a:tc");
        Text::ITableCell* cell = FindTableCell(m_table.Get(), r, c);
        // A grid position without a cell still gets its bare a:tc, or the later cells of the row
        // would move one column left.
        if (!cell)
            continue;
        const Korv::CPoint at = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        // A 2x2 cell at column 1, row 0 gives gridSpan 2 and rowSpan 2 at its origin, hMerge and
        // rowSpan 2 to its right, gridSpan 2 and vMerge below, and both merge flags on the
        // diagonal.
        if (at.x != c)
            tc.SetAttribute(u"hMerge", BoolToXmlString(true));
        else
            tc.SetAttribute(u"gridSpan", IntToXmlString(span.cx));
        if (at.y != r)
            tc.SetAttribute(u"vMerge", BoolToXmlString(true));
        else
            tc.SetAttribute(u"rowSpan", IntToXmlString(span.cy));
        // Text and properties belong to the origin alone; covered positions carry just their merge
        // attributes.
        if (at.x != c || at.y != r)
            continue;
        WriteCellText(tc, cell);
        // The schema wants a:tcPr after a:txBody, hence the append once the text is written.
        const CXMLElement properties = GetKeptElement(m_scratch, cell, u"a:tcPr");
        if (!properties.IsEmpty())
            tc.AppendChild(properties);
        if (!first)
            first = cell;
    }
    // The height sits on the leftmost cell that begins in the row, where the importer put it. A
    // row covered wholly from above has no such cell and gets the default.
    long long height = defaultRowHeight;
    if (first)
        GetInt64Attribute(first, rowHeightAttributeName, height);
    row.SetAttribute(u"h", Int64ToXmlString(height));
}

void CTableExporter::WriteCellText(CXMLElement& tc, Text::IBlock* cell)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(cell, paragraphs);
    CXMLElement textBody = tc.AddChild(u"a:txBody");
    // a:bodyPr is required and comes first in a text body, so it is added before any paragraph.
    textBody.AddChild(u"a:bodyPr");
    ExportParagraphs(textBody, paragraphs);
}

void CFrameExporter::Export()
{
    CGraphicObjectExporter(m_shape.element.GetChild(u"a:graphic"), m_block.Get(), &m_part.GetRelationships(), m_theme)
        .Export();
}

std::unique_ptr<CShapeTreeElementExporter> CreateShapeTreeElementExporter(Text::IBlock* block,
                                                                          const CShapeEntry& shape,
                                                                          CSlidePart& part,
                                                                          const CThemePart* theme)
{
    const Korv::CUnicodeString name = shape.element.GetName();
    if (name == u"p:sp")
        return std::make_unique<CShapeExporter>(block, shape, part, theme);
    // Picture blocks carry a shape id as well, so a caller has to pass p:pic over before coming
    // here.
    if (!(name == u"p:graphicFrame"))
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString uri = shape.element.GetChildRequiredAttribute(u"a:graphic/a:graphicData", u"uri");
    if (uri == DrawingMLTableNamespaceUri)
        return std::make_unique<CTableExporter>(block, shape, part, theme);
    // No check for a supported graphic is made: the importer creates a body only for frames that
    // passed it.
    return std::make_unique<CFrameExporter>(block, shape, part, theme);
}
} // namespace OXml
