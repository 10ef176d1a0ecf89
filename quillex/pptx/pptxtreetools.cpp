/*
 * Finds the table cell that covers a grid position, either by walking the table's children or from
 * an index kept while the table is worked on. An index registers itself per thread under its
 * table, and FindTableCell consults that registry first, so callers need not know whether one
 * exists. Both ways give a position to the first covering cell in child order. To keep this true,
 * cells must be reported through Add as they are appended, and spans must grow through Widen.
 */
#include "pptx/pptxtreetools.h"

#include <korv/exception.h>

#include <algorithm>
#include <limits>

namespace OXml
{
namespace
{
// The indexes alive on this thread, by table; one import or export runs on one thread.
thread_local std::unordered_map<Text::IBlock*, const CTableCellIndex*> liveIndexes;
} // namespace

CTableCellIndex::CTableCellIndex(Text::IBlock* table, bool clipToSize) : m_table(table), m_clip(clipToSize)
{
    if (!table || liveIndexes.count(table))
        KORV_INTERNAL_ERROR();
    if (clipToSize)
    {
        auto* sized = dynamic_cast<Text::ITable*>(table);
        if (!sized)
            KORV_INTERNAL_ERROR();
        // The size has to be known before the first Add, because Mark clips against it.
        m_columns = sized->GetSize().cx;
        m_rows = sized->GetSize().cy;
    }
    for (Text::IBlock* child = table->GetFirstChild(); child; child = child->GetNext())
    {
        auto* cell = dynamic_cast<Text::ITableCell*>(child);
        if (!cell)
            KORV_INTERNAL_ERROR();
        Add(cell);
    }
    // Registered last: if the constructor throws earlier, the destructor does not run, and no
    // entry may be left pointing at a dead index.
    liveIndexes.emplace(table, this);
}

CTableCellIndex::~CTableCellIndex()
{
    liveIndexes.erase(m_table);
}

std::uint64_t CTableCellIndex::Key(int row, int column)
{
    // The row fills the upper 32 bits and the column the lower: row 2, column 3 gives 8589934595.
    // Going through the unsigned 32-bit type keeps a negative column from spilling into the row
    // half.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32 | static_cast<std::uint32_t>(column);
}

Text::ITableCell* CTableCellIndex::Find(int row, int column) const
{
    auto found = m_grid.find(Key(row, column));
    return found == m_grid.end() ? nullptr : m_cells.at(found->second);
}

void CTableCellIndex::Add(Text::ITableCell* cell)
{
    if (!cell)
        KORV_INTERNAL_ERROR();
    // The number of cells so far serves as the ordinal, which equals child order only if the cell
    // was appended last.
    const int ordinal = static_cast<int>(m_ordinals.size());
    if (!m_ordinals.emplace(cell, ordinal).second)
        KORV_INTERNAL_ERROR();
    m_cells.emplace(ordinal, cell);
    const Korv::CPoint at = cell->GetPosition();
    const Korv::CSize span = cell->GetSpan();
    Mark(ordinal, at.x, at.y, static_cast<long long>(at.x) + span.cx, static_cast<long long>(at.y) + span.cy);
}

void CTableCellIndex::Widen(Text::ITableCell* cell, int columns, int rows)
{
    auto found = m_ordinals.find(cell);
    if (found == m_ordinals.end())
        KORV_INTERNAL_ERROR();
    const Korv::CPoint at = cell->GetPosition();
    const Korv::CSize old = cell->GetSpan();
    const int cx = std::max(old.cx, columns);
    const int cy = std::max(old.cy, rows);
    if (cx == old.cx && cy == old.cy)
        return;
    cell->SetSpan(cx, cy);
    // Widening a 2 by 1 cell at x 1, y 1 to 3 by 2 marks x 3 in row 1, then x 1 to 3 in row 2.
    const long long x = at.x, y = at.y;
    // The gained positions: the new columns of the old rows, then the new rows whole.
    Mark(found->second, x + old.cx, y, x + cx, y + old.cy);
    Mark(found->second, x, y + old.cy, x + cx, y + cy);
}

void CTableCellIndex::Mark(int ordinal, long long x0, long long y0, long long x1, long long y1)
{
    const long long limit = std::numeric_limits<int>::max();
    x0 = std::max(x0, 0LL);
    y0 = std::max(y0, 0LL);
    x1 = std::min(x1, m_clip ? static_cast<long long>(m_columns) : limit);
    y1 = std::min(y1, m_clip ? static_cast<long long>(m_rows) : limit);
    for (long long y = y0; y < y1; ++y)
        for (long long x = x0; x < x1; ++x)
        {
            // The lower ordinal wins. This matters in Widen, where an earlier cell can grow over a
            // position already held by a later one.
            auto [place, added] = m_grid.emplace(Key(static_cast<int>(y), static_cast<int>(x)), ordinal);
            if (!added && place->second > ordinal)
                place->second = ordinal;
        }
}

Text::ITableCell* FindTableCell(Text::IBlock* table, int row, int column)
{
    if (!table)
        KORV_INTERNAL_ERROR();
    // A clipped index answers null for positions outside the table's size.
    if (auto live = liveIndexes.find(table); live != liveIndexes.end())
        return live->second->Find(row, column);
    for (Text::IBlock* child = table->GetFirstChild(); child; child = child->GetNext())
    {
        auto* cell = dynamic_cast<Text::ITableCell*>(child);
        if (!cell)
            KORV_INTERNAL_ERROR();
        const Korv::CPoint at = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        if (at.x <= column && column < static_cast<long long>(at.x) + span.cx && at.y <= row &&
            row < static_cast<long long>(at.y) + span.cy)
            return cell;
    }
    return nullptr;
}
} // namespace OXml
