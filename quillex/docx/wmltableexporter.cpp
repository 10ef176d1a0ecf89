#include "docx/wmltableexporter.h"

#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlexporter.h"
#include "docx/wmlrangeexporters.h"
#include "docx/wmlstructurerange.h"
#include "docx/wmlformat.h"
#include "oxml/oxmlvaluetables.h"
#include "general/texttools.h"
#include "general/xmlutil.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/measure.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace OXml
{
namespace
{
constexpr int maxColumns = 63;
constexpr int unitPercent = 7;
constexpr int unitTwips = 5;

bool HasChildElement(const CXMLElement& element) { return !element.GetFirstChildElement().IsEmpty(); }

constexpr int rowStructureLevel = 3;
constexpr int cellStructureLevel = 4;

void AddValueChild(const Quillex::CElementOrderMap& order, CXMLElement parent, const Korv::CUnicodeString& name,
                   const Korv::CUnicodeString& value)
{
    Quillex::InsertChildByElementOrder(order, parent, name).SetAttribute(u"w:val", value);
}
} // namespace

// The structure elements of one level (3 around rows, 4 around cells) open across consecutive rows
// or cells: each is started before the first it holds and ended after the last, so an element
// around several rows is written once.
class CStructureSpans
{
public:
    CStructureSpans(int level, CXMLWriter& writer) : m_level(level), m_writer(writer) {}
    CStructureSpans(const CStructureSpans&) = delete;
    CStructureSpans& operator=(const CStructureSpans&) = delete;

    // Ends the open elements that do not hold the cell, then starts those that do, outermost first.
    void Enter(Text::ITableCell* cell, Text::ITable* table)
    {
        std::vector<Text::IBlock*> chain;
        for (Text::IBlock* block = cell->GetParent(); block != table; block = block->GetParent())
        {
            if (!block)
                KORV_INTERNAL_ERROR();
            if (GetWmlStructureBlockRange(block, m_level))
                chain.insert(chain.begin(), block);
        }
        std::size_t common = 0;
        while (common < m_open.size() && common < chain.size() && m_open[common].block == chain[common])
            ++common;
        Leave(common);
        for (std::size_t i = common; i < chain.size(); ++i)
        {
            CStructureRangeAttribute* element = GetWmlStructureBlockRange(chain[i], m_level);
            m_open.push_back({chain[i], std::make_unique<CStructureRangeExporter>(element, element, m_writer)});
            m_open.back().exporter->WriteStart(WmlExportArchive());
        }
    }
    // Ends the open elements beyond the first ones kept, innermost first.
    void Leave(std::size_t keep = 0)
    {
        while (m_open.size() > keep)
        {
            m_open.back().exporter->WriteEnd(WmlExportArchive());
            m_open.pop_back();
        }
    }

private:
    struct COpen
    {
        Text::IBlock* block;
        std::unique_ptr<CStructureRangeExporter> exporter;
    };
    int m_level;
    CXMLWriter& m_writer;
    std::vector<COpen> m_open;
};

CWmlTableExporter::CWmlTableExporter(Text::ITable* table, CWmlStoryExporter* story) : m_table(table), m_story(story)
{
    if (!table)
        KORV_INTERNAL_ERROR();
    const Korv::CSize size = table->GetSize();
    if (size.cx < 0 || size.cy < 0)
        KORV_INTERNAL_ERROR();
    // A table without a row or a column (a source's w:tbl with no w:tr) holds no cell to write.
    if (size.cx == 0 || size.cy == 0)
    {
        Collect(table);
        return;
    }
    if (size.cx > maxColumns)
        throw Korv::CCheckException(Quillex::ERR_QLX_DOC_COLUMNS_EXCEEDED);
    m_columns = size.cx;
    m_rows = size.cy;
    Collect(table);
    MakeBands();
    // The columns an imported row skipped come back as skipped; should that leave a hole inside
    // a row (a table edited since), the grid is written as the engine holds it.
    if (!Place(SourceColumns()))
    {
        m_spans.clear();
        if (!Place(std::vector<std::pair<int, int>>(m_bands.Count(), {0, m_columns})))
            KORV_INTERNAL_ERROR();
    }
}

void CWmlTableExporter::Collect(Text::IBlock* block)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* paragraph = dynamic_cast<Text::IParagraph*>(child))
            m_loose.emplace_back(paragraph);
        else if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
        {
            const Korv::CPoint at = cell->GetPosition();
            const Korv::CSize span = cell->GetSpan();
            if (at.x < 0 || at.y < 0 || span.cx < 1 || span.cy < 1 || span.cx > m_columns - at.x ||
                span.cy > m_rows - at.y)
                KORV_INTERNAL_ERROR();
            m_cells.emplace_back(cell);
        }
        else
            Collect(child);
    }
}

// The grid rows fall into bands that are alike row for row: a row where a cell begins is a band of
// its own, and the rows between, continuations only, form bands that end where a span ends. Those
// are never written, so the grid costs the cells, not the rows they span.
void CWmlTableExporter::MakeBands()
{
    m_bands.Add(0);
    m_bands.Add(m_rows);
    for (const auto& cell : m_cells)
        m_bands.AddSpan(cell->GetPosition().y, cell->GetSpan().cy);
    m_bands.Finish();
}

size_t CWmlTableExporter::BandOf(int row) const
{
    if (row >= m_rows)
        KORV_INTERNAL_ERROR();
    return m_bands.IndexOf(row);
}

namespace
{
int KeptValue(const CXMLElement& parent, const char16_t* name, int otherwise)
{
    const CXMLElement element = parent.IsEmpty() ? CXMLElement() : parent.FindChild(name);
    Korv::CUnicodeString text;
    int value = 0;
    return !element.IsEmpty() && element.FindAttribute(u"w:val", text) && text.Value(value) && value > 0 ? value
                                                                                                     : otherwise;
}

// Whether the last thing written for the block's content is a paragraph: blocks that only group
// their children (an imported cell's own block, a list) are written as their content, while a
// structure element around a block is written around it.
bool EndsWithParagraph(Text::IBlock* block)
{
    for (Text::IBlock* last = block->GetLastChild(); last; last = last->GetLastChild())
    {
        if (dynamic_cast<Text::IParagraph*>(last))
            return true;
        auto* element = dynamic_cast<CStructureRangeAttribute*>(last->GetAttribute(Quillex::rangedAttributeName));
        if (dynamic_cast<Text::ITable*>(last) || (element && element->level == 0))
            return false;
    }
    return false;
}

// A cell the engine made to fill a slot no row covered: nothing kept, one empty paragraph.
bool IsFiller(Text::ITableCell* cell)
{
    auto* paragraph = dynamic_cast<Text::IParagraph*>(cell->GetFirstChild());
    return !cell->GetAttribute(MakeXmlDataAttributeName(u"w:tcPr")) && paragraph && !paragraph->GetNext() &&
           paragraph->GetLength() == 1;
}
} // namespace

// Per grid row, the columns [first, end) the row had in the source: the engine fills the columns a
// row skipped with w:gridBefore or w:gridAfter by stretching a neighbour or adding an empty cell,
// and the kept w:trPr and w:tcPr tell those columns apart. A row nothing tells about spans the grid.
std::vector<std::pair<int, int>> CWmlTableExporter::SourceColumns() const
{
    std::vector<std::pair<int, int>> source(m_bands.Count(), {0, m_columns});
    // Each row block with its grid row, the lowest of its cells: the engine may put a filler of the
    // next row beside them.
    std::vector<std::pair<Text::ITableCell*, Text::IBlock*>> cells;
    std::map<Text::IBlock*, int> rowOf;
    for (const auto& cell : m_cells)
    {
        Text::IBlock* block = FindRowBlock(cell.Get());
        if (block == m_table.Get())
            continue;
        cells.emplace_back(cell.Get(), block);
        const auto [found, added] = rowOf.emplace(block, cell->GetPosition().y);
        if (!added)
            found->second = std::min(found->second, cell->GetPosition().y);
    }
    CXMLBaseDocument& document = m_story->GetWriter().GetDocument();
    std::map<Text::IBlock*, std::pair<int, int>> columns;
    for (const auto& [block, row] : rowOf)
    {
        const CXMLElement trPr = GetKeptElement(document, block, u"w:trPr");
        const int first = std::min(KeptValue(trPr, u"w:gridBefore", 0), m_columns);
        columns[block] = {first, std::max(first, m_columns - KeptValue(trPr, u"w:gridAfter", 0))};
    }
    // The row's own cells widen the range: their columns, with the kept span of a cell the engine
    // may have stretched.
    for (const auto& [cell, block] : cells)
    {
        const Korv::CPoint at = cell->GetPosition();
        if (at.y != rowOf[block] || IsFiller(cell))
            continue;
        int span = cell->GetSpan().cx;
        if (span > 1)
        {
            const CXMLElement tcPr = GetKeptElement(document, cell, u"w:tcPr");
            if (!tcPr.IsEmpty() && tcPr.FindChild(u"w:hMerge").IsEmpty())
                span = std::min(KeptValue(tcPr, u"w:gridSpan", 1), span);
        }
        auto& [first, last] = columns[block];
        first = std::min(first, at.x);
        last = std::max(last, at.x + span);
    }
    for (const auto& [block, range] : columns)
        source[BandOf(rowOf[block])] = range;
    return source;
}

// Fills the grid with each cell cut to the source columns of the rows it covers (source has one
// range a band); false when a row is left with a hole between its first and its last cell.
bool CWmlTableExporter::Place(const std::vector<std::pair<int, int>>& source)
{
    const size_t bands = m_bands.Count();
    m_grid.assign(static_cast<size_t>(m_columns) * bands, nullptr);
    const auto inside = [&](size_t band, int left, int right) {
        return left >= source[band].first && right <= source[band].second;
    };
    for (const auto& cell : m_cells)
    {
        const Korv::CPoint at = cell->GetPosition();
        Korv::CSize span = cell->GetSpan();
        const size_t first = BandOf(at.y);
        span.cx = std::min(span.cx, source[first].second - at.x);
        if (span.cx <= 0 || !inside(first, at.x, at.x + span.cx))
        {
            // Only a filler the engine made lies wholly outside its row.
            if (!IsFiller(cell.Get()))
                return false;
            continue;
        }
        size_t end = first + 1;
        while (m_bands.Bounds()[end] < at.y + span.cy && inside(end, at.x, at.x + span.cx))
            ++end;
        span.cy = m_bands.Bounds()[end] - at.y;
        if (span.cx != cell->GetSpan().cx || span.cy != cell->GetSpan().cy)
            m_spans[cell.Get()] = span;
        for (int column = at.x; column < at.x + span.cx; ++column)
            for (size_t band = first; band < end; ++band)
                m_grid[static_cast<size_t>(column) * bands + band] = cell;
    }
    for (size_t band = 0; band < bands; ++band)
    {
        const int row = m_bands.Bounds()[band];
        const int first = FirstColumn(row);
        // A row without cells (an empty w:tr of the source) is left out when written.
        for (int column = first; first >= 0 && column <= LastColumn(row); ++column)
            if (!Slot(column, row))
                return false;
    }
    return true;
}

Korv::CSize CWmlTableExporter::WrittenSpan(Text::ITableCell* cell) const
{
    const auto found = m_spans.find(cell);
    return found == m_spans.end() ? cell->GetSpan() : found->second;
}

Text::ITableCell* CWmlTableExporter::Slot(int column, int row) const
{
    return m_grid[static_cast<size_t>(column) * m_bands.Count() + BandOf(row)].Get();
}

int CWmlTableExporter::FirstColumn(int row) const
{
    for (int column = 0; column < m_columns; ++column)
        if (Slot(column, row))
            return column;
    return -1;
}

int CWmlTableExporter::LastColumn(int row) const
{
    for (int column = m_columns - 1; column >= 0; --column)
        if (Slot(column, row))
            return column;
    return -1;
}

void CWmlTableExporter::Write()
{
    for (const auto& paragraph : m_loose)
        m_story->WriteBlock(paragraph.Get());
    if (m_rows == 0)
        return;
    CXMLWriter& writer = m_story->GetWriter();
    writer.StartElement(u"w:tbl");
    CXMLElement tblPr = GetKeptElementOrCreate(writer.GetDocument(), m_table.Get(), u"w:tblPr");
    m_story->GetPackage().GetFormat().WriteTableProperties(m_table->GetBlockFormat(false), m_table->GetStyle(), tblPr);
    if (HasChildElement(tblPr))
        writer.WriteElement(tblPr);
    CXMLElement grid = GetKeptElement(writer.GetDocument(), m_table.Get(), u"w:tblGrid");
    m_keptGrid = !grid.IsEmpty();
    if (m_keptGrid)
        writer.WriteElement(grid);
    CStructureSpans structures(rowStructureLevel, writer);
    for (size_t band = 0; band < m_bands.Count(); ++band)
        WriteRow(m_bands.Bounds()[band], structures);
    structures.Leave();
    writer.EndElement(u"w:tbl");
}

Text::IBlock* CWmlTableExporter::FindRowBlock(Text::ITableCell* cell) const
{
    const Korv::CUnicodeString trPr = MakeXmlDataAttributeName(u"w:trPr");
    const Korv::CUnicodeString tblPrEx = MakeXmlDataAttributeName(u"w:tblPrEx");
    for (Text::IBlock* block = cell->GetParent();; block = block->GetParent())
    {
        if (!block)
            KORV_INTERNAL_ERROR();
        if (block == m_table.Get() || block->GetAttribute(trPr) || block->GetAttribute(tblPrEx))
            return block;
    }
}

void CWmlTableExporter::WriteRow(int row, CStructureSpans& structures)
{
    const int first = FirstColumn(row);
    const int last = LastColumn(row);
    Text::ITableCell* starting = nullptr;
    for (int column = first; first >= 0 && column <= last && !starting; ++column)
        if (Slot(column, row)->GetPosition().y == row)
            starting = Slot(column, row);
    // Rows of continuations only, and rows without cells, are not written.
    if (!starting)
        return;
    CXMLWriter& writer = m_story->GetWriter();
    const CWmlFormat& format = m_story->GetPackage().GetFormat();
    structures.Enter(starting, m_table.Get());
    writer.StartElement(u"w:tr");
    Text::IBlock* rowBlock = FindRowBlock(starting);
    if (rowBlock != m_table.Get())
    {
        CXMLElement tblPrEx = GetKeptElementOrCreate(writer.GetDocument(), rowBlock, u"w:tblPrEx");
        format.WriteTableProperties(rowBlock->GetBlockFormat(false), nullptr, tblPrEx);
        if (HasChildElement(tblPrEx))
            writer.WriteElement(tblPrEx);
    }
    CXMLElement trPr = GetKeptElementOrCreate(writer.GetDocument(), rowBlock, u"w:trPr");
    trPr.RemoveChild(u"w:gridBefore");
    trPr.RemoveChild(u"w:gridAfter");
    if (first > 0)
        AddValueChild(TableRowPropertiesOrder(), trPr, u"w:gridBefore", Korv::UnicodeStr(first));
    if (last < m_columns - 1)
        AddValueChild(TableRowPropertiesOrder(), trPr, u"w:gridAfter", Korv::UnicodeStr(m_columns - 1 - last));
    writer.WriteElement(trPr);
    CStructureSpans cells(cellStructureLevel, writer);
    for (int column = first; column <= last; ++column)
        WriteCell(column, row, cells);
    cells.Leave();
    writer.EndElement(u"w:tr");
}

void CWmlTableExporter::WriteCell(int column, int row, CStructureSpans& structures)
{
    Text::ITableCell* cell = Slot(column, row);
    if (!cell)
        KORV_INTERNAL_ERROR();
    if (cell->GetPosition().x != column)
        return;
    CXMLWriter& writer = m_story->GetWriter();
    const bool continues = cell->GetPosition().y != row;
    if (continues)
        structures.Leave();
    else
        structures.Enter(cell, m_table.Get());
    writer.StartElement(u"w:tc");
    WriteCellProperties(cell, row);
    if (!continues)
        for (Text::IBlock* child = cell->GetFirstChild(); child; child = child->GetNext())
            m_story->WriteBlock(child);
    // A cell ends with a paragraph.
    if (continues || !EndsWithParagraph(cell))
    {
        writer.StartElement(u"w:p");
        writer.EndElement(u"w:p");
    }
    writer.EndElement(u"w:tc");
}

void CWmlTableExporter::WriteCellProperties(Text::ITableCell* cell, int row)
{
    CXMLWriter& writer = m_story->GetWriter();
    const Quillex::CElementOrderMap& order = TableCellPropertiesOrder();
    CXMLElement tcPr = GetKeptElementOrCreate(writer.GetDocument(), cell, u"w:tcPr");
    if (!m_keptGrid && tcPr.FindChild(u"w:tcW").IsEmpty())
    {
        const Text::measure width = cell->GetWidth();
        const int twips = width.Unit == unitPercent ? INT_MIN : Quillex::ConvertMeasureOr(width, unitTwips, INT_MIN);
        if (width.Unit == unitPercent || twips != INT_MIN)
        {
            CXMLElement tcW = Quillex::InsertChildByElementOrder(order, tcPr, u"w:tcW");
            tcW.SetAttribute(u"w:w", Korv::UnicodeStr(width.Unit == unitPercent ? width.Value * 50 : twips));
            tcW.SetAttribute(u"w:type", GetWidthTypeName(width.Unit == unitPercent ? 1 : 2));
        }
    }
    tcPr.RemoveChild(u"w:gridSpan");
    tcPr.RemoveChild(u"w:vMerge");
    tcPr.RemoveChild(u"w:hMerge");
    const Korv::CSize span = WrittenSpan(cell);
    if (span.cx > 1)
        AddValueChild(order, tcPr, u"w:gridSpan", Korv::UnicodeStr(span.cx));
    if (span.cy > 1)
        AddValueChild(order, tcPr, u"w:vMerge", GetVerticalMergeName(cell->GetPosition().y == row ? 1 : 2));
    m_story->GetPackage().GetFormat().WriteTableProperties(cell->GetBlockFormat(false), cell->GetStyle(), tcPr);
    if (HasChildElement(tcPr))
        writer.WriteElement(tcPr);
}
} // namespace OXml
