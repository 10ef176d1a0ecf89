/*
 * Lays the cells of a table out on a grid by walking its block tree. Build looks for row blocks,
 * each row gathers its cells in tree order, and each cell takes the first column not covered by a
 * cell placed before it. The runs in m_runs carry covered columns from one row to the next, so
 * rows must be placed from top to bottom. Row spans are cut only after the walk, when the number
 * of rows is known.
 */
#include "htmlfilter/htmltablegrid.h"

#include "htmlfilter/htmlstorages.h"

#include "general/rangedexport.h"

#include <text/block.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>

namespace Html
{
namespace
{
CTagStorage* KeptTag(Text::IBlock* block)
{
    return dynamic_cast<CTagStorage*>(block->GetAttribute(Quillex::rangedAttributeName));
}

// The walk stops at a cell, so a table nested inside one is not touched. A table met before any
// cell is an internal error.
void CollectCells(Text::IBlock* block, std::vector<Text::ITableCell*>& cells)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
            cells.push_back(cell);
        else if (dynamic_cast<Text::ITable*>(child))
            KORV_INTERNAL_ERROR();
        else
            CollectCells(child, cells);
    }
}
} // namespace

bool IsInHtmlTable(Text::IBlock* block)
{
    // The nearest cell or table above decides, starting with the block itself: a cell answers
    // false even when its table came from a TABLE element.
    for (Text::IBlock* b = block; b; b = b->GetParent())
    {
        if (dynamic_cast<Text::ITableCell*>(b))
            return false;
        if (dynamic_cast<Text::ITable*>(b))
        {
            Korv::IObject* kept = b->GetAttribute(Quillex::rangedAttributeName);
            auto* tag = dynamic_cast<CTagStorage*>(kept);
            if (kept && !tag)
                KORV_INTERNAL_ERROR();
            return !tag || !tag->tagName.CompareNoCase(u"FRAMESET");
        }
    }
    return false;
}

bool IsTableRowBlock(Text::IBlock* block)
{
    CTagStorage* tag = KeptTag(block);
    return tag && tag->tagName.CompareNoCase(u"TR");
}

CTableGridBuilder::CTableGridBuilder(Text::ITable* table, bool (*isRow)(Text::IBlock*))
    : m_table(table), m_isRow(isRow)
{
    if (!table || !isRow)
        KORV_INTERNAL_ERROR();
}

void CTableGridBuilder::Build()
{
    WalkRows(m_table.Get());
    // A row span ends with the table's last row, as in browsers: the grid holds no rows that no
    // row of the page made.
    const int rows = m_row + 1;
    // A cell at row 1 with a row span of 5 in a table of 3 rows gets 3 - 1 = 2.
    for (Text::ITableCell* cell : m_placed)
    {
        const Korv::CPoint at = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        if (at.y + span.cy > rows)
            cell->SetSpan(span.cx, rows - at.y);
    }
    m_table->SetSize(m_columns, std::min(m_rows, rows));
}

void CTableGridBuilder::WalkRows(Text::IBlock* block)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (m_isRow(child))
            PlaceRow(child);
        else if (dynamic_cast<Text::ITableCell*>(child))
            continue; // a cell outside any row gets no place
        else if (dynamic_cast<Text::ITable*>(child))
            KORV_INTERNAL_ERROR();
        else
            WalkRows(child);
    }
}

void CTableGridBuilder::PlaceRow(Text::IBlock* row)
{
    std::vector<Text::ITableCell*> cells;
    CollectCells(row, cells);
    // A row without cells neither advances m_row nor uses up a row of the spans from above.
    if (cells.empty())
        return;
    // A cell with row span 2 placed in row 0 starts with rowsLeft 2. Row 1 lowers it to 1, which
    // still blocks its columns; row 2 lowers it to 0 and the run goes.
    for (CRun& run : m_runs)
        --run.rowsLeft;
    std::erase_if(m_runs, [](const CRun& run) { return run.rowsLeft <= 0; });
    ++m_row;
    for (Text::ITableCell* cell : cells)
        PlaceCell(cell);
}

void CTableGridBuilder::PlaceCell(Text::ITableCell* cell)
{
    if (m_row < 0)
        KORV_INTERNAL_ERROR();
    const Korv::CSize span = cell->GetSpan();
    int columns = std::clamp(span.cx, 1, maxColumnSpan);
    const int rows = std::clamp(span.cy, 1, maxRowSpan);
    int column = 0;
    // With runs of one column at 0 and 3, column moves to 1, and a cell asking for 5 columns is
    // cut to the 2 before the next run. Inserting at that point keeps m_runs ascending, which this
    // search relies on.
    auto at = m_runs.begin();
    for (; at != m_runs.end(); ++at)
    {
        if (at->column > column)
        {
            columns = std::min(columns, at->column - column);
            break;
        }
        column = std::max(column, at->column + at->count);
    }
    m_runs.insert(at, CRun{column, columns, rows});
    cell->SetPosition(column, m_row);
    cell->SetSpan(columns, rows);
    m_placed.push_back(cell);
    m_columns = std::max(m_columns, column + columns);
    m_rows = std::max(m_rows, m_row + rows);
}
} // namespace Html
