#include "odf/odftablefixer.h"

#include "odf/elementdata.h"
#include "odf/odfexporttree.h"
#include "odf/odfstylesexporter.h"

#include <xmltools/xmlattributes.h>

#include <korv/exception.h>

#include <algorithm>

namespace Odf
{
namespace
{
// A kept count attribute, 1 when absent or not a number.
int KeptCount(const CContainerElementData* data, const Korv::CUnicodeString& name)
{
    if (!data)
        return 1;
    const int index = data->Attributes.FindIndex(name);
    int value = 1;
    if (index < 0 || !data->Attributes.ValueAt(index).Value(value))
        return 1;
    return value;
}

// Asked of every row and cell: made once.
const Korv::CUnicodeString& RowsRepeatedName()
{
    static const Korv::CUnicodeString name(u"table:number-rows-repeated");
    return name;
}

const Korv::CUnicodeString& ColumnsRepeatedName()
{
    static const Korv::CUnicodeString name(u"table:number-columns-repeated");
    return name;
}

bool IsCell(const IExportItem* item)
{
    return item->GetKind() == itemTableCell;
}
} // namespace

COdfTableFixer::COdfTableFixer(COdfStylesExporter& styles, CAuxBodies auxBodies, CTreeBuild build)
    : m_styles(styles), m_auxBodies(std::move(auxBodies)), m_build(std::move(build))
{
}

void COdfTableFixer::Fix(CTableExportItem* table)
{
    if (!table || m_table || !m_foreign.empty() || !m_rowTable.empty() || !m_cellTable.empty())
        KORV_INTERNAL_ERROR();
    m_table = table;
    m_columns = m_rows = 0;
    CollectRows(table);
    // Content that stands in the table outside any cell is written before it.
    for (IExportItem* item : m_foreign)
        m_table->GetParent()->InsertChildBefore(item->Detach(), m_table);
    MakeBands();
    for (IExportItem* item : m_collected)
        if (item->GetKind() == itemTableRow)
            AddRow(static_cast<CTableRowExportItem*>(item));
        else
            AddCell(static_cast<CTableCellExportItem*>(item));
    InsertMissingRows();
    AddCoveredCells();
    FillMissingCells();
    AddLeadingPadding();
    SetColumnStyles();
    m_table = nullptr;
    m_foreign.clear();
    m_rowTable.clear();
    m_cellTable.clear();
    m_collected.clear();
    m_bands.Clear();
}

void COdfTableFixer::CollectRows(IExportItem* container)
{
    for (IExportItem* child = container->GetFirstChild(); child;)
    {
        IExportItem* next = child->GetNext();
        switch (child->GetKind())
        {
        case itemTableRow:
        case itemTableCell:
            m_collected.push_back(child);
            break;
        case itemContainer: // kept row groups keep their rows inside them
            CollectRows(child);
            break;
        default:
            m_foreign.push_back(child);
        }
        child = next;
    }
}

// The grid rows fall into bands that are alike row for row: a row where a cell begins, a kept row
// (and its repeats), a row whose covered cells keep content, each stand alone; the rest, between
// the rows where a span ends, hold the same covered cells and are written as one repeated row.
// So a tall span costs its content, not its rows.
void COdfTableFixer::MakeBands()
{
    m_bands.Add(0);
    const auto addCell = [&](const CTableCellExportItem* cell) {
        const int y = cell->position.y;
        const int cy = std::max(1, static_cast<int>(cell->span.cy));
        // A sheet's long run of blank places is a band of its own, written as one repeated row.
        if (cell->blankRun)
        {
            m_bands.Add(y);
            m_bands.Add(y + cy);
        }
        else
            m_bands.AddSpan(y, cy);
        m_rows = std::max(m_rows, y + cy);
    };
    for (IExportItem* item : m_collected)
    {
        if (item->GetKind() != itemTableRow)
        {
            addCell(static_cast<CTableCellExportItem*>(item));
            continue;
        }
        auto* row = static_cast<CTableRowExportItem*>(item);
        IExportItem* first = row->GetFirstChild();
        if (!first || !IsCell(first))
            continue;
        const int r = static_cast<CTableCellExportItem*>(first)->position.y;
        m_bands.Add(r);
        m_bands.Add(r + std::max(1, KeptCount(row->elementData.Get(), u"table:number-rows-repeated")));
        for (IExportItem* child = first; child; child = child->GetNext())
            if (IsCell(child))
                addCell(static_cast<CTableCellExportItem*>(child));
    }
    if (CTableExtraData* extra = m_table->GetExtraData())
        for (const auto& [place, id] : extra->CoveredCells)
            if (id != -1)
                m_bands.AddSpan(place.second - extra->OriginRow, 1);
    m_bands.Add(m_rows);
    m_bands.Finish();
    m_rows = 0;
}

void COdfTableFixer::AddRow(CTableRowExportItem* row)
{
    if (!row || !row->elementData)
        KORV_INTERNAL_ERROR();
    IExportItem* first = row->GetFirstChild();
    if (!first)
    {
        // A kept row whose cells were all covered holds nothing to place it by; the grid makes
        // its row again.
        delete row->Detach();
        return;
    }
    if (!IsCell(first))
        KORV_INTERNAL_ERROR();
    const int r = static_cast<CTableCellExportItem*>(first)->position.y;
    const int repeat = std::max(1, KeptCount(row->elementData.Get(), RowsRepeatedName()));
    row->rowsRepeated = repeat;
    m_bands.ForEachIn(r, r + repeat, [&](int band) {
        if (!m_rowTable.emplace(band, row).second)
            KORV_INTERNAL_ERROR();
    });
    for (IExportItem* child = row->GetFirstChild(); child; child = child->GetNext())
    {
        if (!IsCell(child))
            KORV_INTERNAL_ERROR();
        auto* cell = static_cast<CTableCellExportItem*>(child);
        AddCell(cell);
        // The repeat writes the rows that the span stood for.
        cell->span.cy = std::max(1, static_cast<int>(cell->span.cy) - repeat + 1);
    }
}

void COdfTableFixer::AddCell(CTableCellExportItem* cell)
{
    if (!cell)
        KORV_INTERNAL_ERROR();
    const Korv::CPoint p = cell->position;
    const int cx = std::max(1, static_cast<int>(cell->span.cx));
    const int cy = std::max(1, static_cast<int>(cell->span.cy));
    for (int c = p.x; c < p.x + cx; ++c)
        m_bands.ForEachIn(p.y, p.y + cy, [&](int band) {
            if (!m_cellTable.emplace(std::make_pair(c, band), cell).second)
                KORV_INTERNAL_ERROR();
        });
    m_columns = std::max(m_columns, p.x + cx);
    m_rows = std::max(m_rows, p.y + cy);
    // Import made a span of a kept columns repeat: it becomes the repeat again.
    if (KeptCount(cell->elementData.Get(), ColumnsRepeatedName()) > 1)
    {
        cell->columnsRepeated = cx;
        cell->span = {1, 1};
    }
    // The one cell an import made of a long run of a sheet's blank places: its places are
    // repeated cells again, and its rows the repeat of its band's row, never a span over covered
    // places. A band that other cells split keeps the span.
    else if (cell->blankRun && m_bands.EndOf(p.y) == p.y + cy)
    {
        cell->columnsRepeated = cx;
        cell->span = {1, 1};
    }
}

CTableRowExportItem* COdfTableFixer::RowAt(int row) const
{
    const auto it = m_rowTable.find(row);
    if (it == m_rowTable.end())
        KORV_INTERNAL_ERROR();
    return it->second;
}

CTableCellBaseExportItem* COdfTableFixer::CellAt(int column, int row) const
{
    const auto it = m_cellTable.find({column, row});
    return it == m_cellTable.end() ? nullptr : it->second;
}

void COdfTableFixer::InsertMissingRows()
{
    CTableRowExportItem* previous = nullptr;
    for (int a = 0; a < m_rows;)
    {
        if (const auto it = m_rowTable.find(a); it != m_rowTable.end())
        {
            previous = it->second;
            a += it->second->rowsRepeated;
            continue;
        }
        auto* row = new CTableRowExportItem;
        row->rowsRepeated = m_bands.EndOf(a) - a;
        if (previous)
            previous->InsertAfter(row);
        else
            m_table->InsertFirstChild(row);
        m_rowTable[a] = row;
        // The cells that start in this row move into it, in column order.
        for (int i = 0; i < m_columns; ++i)
            if (CTableCellBaseExportItem* cell = CellAt(i, a);
                cell && cell->position.y == a && cell->GetParent() != row)
                row->AppendChild(cell->Detach());
        previous = row;
        a += row->rowsRepeated;
    }
}

void COdfTableFixer::AddCoveredCells()
{
    std::vector<CTableCellExportItem*> spanning;
    for (int c = 0; c < m_columns; ++c)
        m_bands.ForEachIn(0, m_rows, [&](int r) {
            CTableCellBaseExportItem* cell = CellAt(c, r);
            if (!cell || cell->position.x != c || cell->position.y != r)
                return;
            if (!IsCell(cell))
                KORV_INTERNAL_ERROR();
            auto* real = static_cast<CTableCellExportItem*>(cell);
            if (real->span.cx != 1 || real->span.cy != 1)
                spanning.push_back(real);
        });
    CTableExtraData* extra = m_table->GetExtraData();
    for (CTableCellExportItem* cell : spanning)
    {
        const Korv::CPoint p = cell->position;
        for (int c = p.x; c < p.x + cell->span.cx; ++c)
            m_bands.ForEachIn(p.y, p.y + cell->span.cy, [&](int r) {
                if (c == p.x && r == p.y)
                    return;
                auto* covered = new CTableCoveredCellExportItem;
                covered->position = {c, r};
                PlaceCell(covered);
                if (!extra)
                    return;
                const auto kept = extra->CoveredCells.find({extra->OriginColumn + c, extra->OriginRow + r});
                if (kept == extra->CoveredCells.end() || kept->second == -1)
                    return;
                // The content the source kept in this covered cell, in the cell's own element.
                std::unique_ptr<IExportItem> root = m_build(m_auxBodies(kept->second), 7);
                auto* container = dynamic_cast<CContainerExportItem*>(root.get());
                if (!container)
                    KORV_INTERNAL_ERROR();
                covered->elementData = container->elementData;
                while (IExportItem* child = root->GetFirstChild())
                    covered->AppendChild(child->Detach());
            });
    }
}

void COdfTableFixer::FillMissingCells()
{
    m_bands.ForEachIn(0, m_rows, [&](int r) {
        for (int c = 0; c < m_columns; ++c)
            if (!CellAt(c, r))
            {
                auto* cell = new CTableCellExportItem;
                cell->position = {c, r};
                PlaceCell(cell);
            }
    });
}

void COdfTableFixer::PlaceCell(CTableCellBaseExportItem* cell)
{
    if (!cell || !cell->IsRoot())
        KORV_INTERNAL_ERROR();
    const Korv::CPoint p = cell->position;
    CTableRowExportItem* row = RowAt(p.y);
    m_bands.ForEachIn(p.y, p.y + row->rowsRepeated, [&](int band) { m_cellTable[{p.x, band}] = cell; });
    for (int c = p.x - 1; c >= 0; --c)
        if (CTableCellBaseExportItem* left = CellAt(c, p.y); left && left->position.y == p.y)
        {
            left->InsertAfter(cell);
            return;
        }
    row->InsertFirstChild(cell);
}

void COdfTableFixer::AddLeadingPadding()
{
    CTableExtraData* extra = m_table->GetExtraData();
    if (!extra)
        return;
    const int leadingColumns = std::max(0, extra->OriginColumn);
    const int leadingRows = std::max(0, extra->OriginRow);
    if (leadingColumns > 0)
        for (int a = 0; a < m_rows;)
        {
            CTableRowExportItem* row = RowAt(a);
            auto* cell = new CTableCellExportItem;
            cell->columnsRepeated = leadingColumns;
            row->InsertFirstChild(cell);
            a += row->rowsRepeated;
        }
    if (leadingRows > 0)
    {
        auto* row = new CTableRowExportItem;
        row->rowsRepeated = leadingRows;
        auto* cell = new CTableCellExportItem;
        cell->columnsRepeated = m_columns + leadingColumns;
        row->AppendChild(cell);
        m_table->InsertFirstChild(row);
    }
}

void COdfTableFixer::SetColumnStyles()
{
    CTableExtraData* extra = m_table->GetExtraData();
    const int leadingColumns = extra ? std::max(0, extra->OriginColumn) : 0;
    m_table->SetColumnCount(m_columns + leadingColumns);
    // A kept table writes its kept column elements.
    if (m_table->elementData)
        return;
    for (int c = 0; c < m_columns; ++c)
        for (auto band = m_bands.Bounds().begin(); band != m_bands.Bounds().end() && *band < m_rows; ++band)
            if (CTableCellBaseExportItem* cell = CellAt(c, *band);
                cell && IsCell(cell) && static_cast<CTableCellExportItem*>(cell)->span.cx == 1)
            {
                m_table->SetColumnStyle(leadingColumns + c,
                                        m_styles.GetColumnStyleName(static_cast<CTableCellExportItem*>(cell)->width));
                break;
            }
}
} // namespace Odf
