#include "engine/tablegrid.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/paragraph.h>

#include <algorithm>
#include <climits>

namespace Text
{
CTableCell* CTableGrid::CellAt(int column, int row)
{
    int index = Slot(column, row);
    KORV_ASSERT(index != empty);
    return m_cells[static_cast<size_t>(index)].Get();
}

Korv::CRect CTableGrid::RectOf(const CTableCell& cell) const
{
    Korv::CPoint p = cell.GetPosition();
    Korv::CSize s = cell.GetSpan();
    long long left = p.x - m_originX, top = p.y - m_originY;
    KORV_ASSERT(left >= 0 && top >= 0 && left + s.cx <= m_columns && top + s.cy <= m_rows);
    return Korv::CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + s.cx),
                       static_cast<int>(top + s.cy));
}

void CTableGrid::Allocate(long long columns, long long rows)
{
    if (columns > maxTableGridSlots || rows > maxTableGridSlots || columns * rows > maxTableGridSlots)
        Korv::GenerateCheck(ERR_TEXT_TOO_LARGE);
    m_columns = static_cast<int>(columns);
    m_rows = static_cast<int>(rows);
    m_slots.assign(static_cast<size_t>(columns * rows), empty);
}

void CTableGrid::Arrange()
{
    if (m_cells.empty())
    {
        m_table.m_size = {1, 1};
        Allocate(1, 1);
        FillGaps();
        return;
    }
    // The grid spans the cells' bounding box: what lies before it would be trimmed anyway.
    long long left = LLONG_MAX, top = LLONG_MAX, right = 0, bottom = 0;
    for (const Korv::CPtr<CTableCell>& cell : m_cells)
    {
        cell->CorrectGeometry();
        Korv::CPoint p = cell->GetPosition();
        Korv::CSize s = cell->GetSpan();
        left = std::min<long long>(left, p.x);
        top = std::min<long long>(top, p.y);
        right = std::max(right, static_cast<long long>(p.x) + s.cx);
        bottom = std::max(bottom, static_cast<long long>(p.y) + s.cy);
    }
    m_originX = left;
    m_originY = top;
    Allocate(right - left, bottom - top);
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i])
            PlaceCell(static_cast<int>(i));
    Korv::CPoint offset = TrimGrid();
    m_originX += offset.x;
    m_originY += offset.y;
    m_table.m_size = {m_columns, m_rows};
    if (m_originX != 0 || m_originY != 0)
        for (const Korv::CPtr<CTableCell>& cell : m_cells)
            if (cell)
            {
                Korv::CPoint p = cell->GetPosition();
                cell->SetPosition(static_cast<int>(p.x - m_originX), static_cast<int>(p.y - m_originY));
            }
    m_originX = m_originY = 0;
    FillGaps();
}

// Each conflict strictly shrinks a span or merges a cell away, so the loop ends; it keeps the
// stack flat however many cells one cell cuts through.
void CTableGrid::PlaceCell(int index)
{
    std::vector<int> pending{index};
    while (!pending.empty())
    {
        int cell = pending.back();
        int occupant = TryPlace(cell);
        if (occupant == empty)
        {
            pending.pop_back();
            continue;
        }
        UnplaceCell(cell);
        UnplaceCell(occupant);
        if (!ResolveOverlap(occupant, cell))
            pending.pop_back();
        pending.push_back(occupant);
    }
}

int CTableGrid::TryPlace(int index)
{
    Korv::CRect r = RectOf(*m_cells[static_cast<size_t>(index)]);
    for (int row = r.top; row < r.bottom; ++row)
        for (int column = r.left; column < r.right; ++column)
        {
            int& slot = Slot(column, row);
            if (slot == empty)
                slot = index;
            else if (slot != index)
                return slot;
        }
    return empty;
}

void CTableGrid::UnplaceCell(int index)
{
    Korv::CRect r = RectOf(*m_cells[static_cast<size_t>(index)]);
    for (int row = r.top; row < r.bottom; ++row)
        for (int column = r.left; column < r.right; ++column)
            if (Slot(column, row) == index)
                Slot(column, row) = empty;
}

bool CTableGrid::ResolveOverlap(int occupant, int cell)
{
    CTableCell& a = *m_cells[static_cast<size_t>(occupant)];
    CTableCell& b = *m_cells[static_cast<size_t>(cell)];
    Korv::CPoint pa = a.GetPosition(), pb = b.GetPosition();
    Korv::CSize sa = a.GetSpan(), sb = b.GetSpan();
    if (pa.x < pb.x)
        a.SetSpan(pb.x - pa.x, sa.cy);
    else if (pa.x > pb.x)
        b.SetSpan(pa.x - pb.x, sb.cy);
    else if (pa.y < pb.y)
        a.SetSpan(sa.cx, pb.y - pa.y);
    else if (pa.y > pb.y)
        b.SetSpan(sb.cx, pa.y - pb.y);
    else
    {
        MergeInto(occupant, cell);
        return false;
    }
    return true;
}

// Two cells at one position: the later one's content, aux bodies and attributes go to the earlier
// one, which keeps its span, and the later one leaves the table.
void CTableGrid::MergeInto(int occupant, int cell)
{
    Korv::CPtr<CTableCell> from = m_cells[static_cast<size_t>(cell)];
    CTableCell* into = m_cells[static_cast<size_t>(occupant)].Get();
    while (CBlock* child = from->GetFirstChild())
    {
        Korv::CPtr<IBlock> moved = from->RemoveChild(child);
        into->AppendChild(moved.Get());
    }
    {
        CRepeatObjectCollection repeat;
        from->MoveAuxBodiesTo(into, true);
    }
    from->GetParent()->RemoveChild(from.Get());
    m_cells[static_cast<size_t>(cell)] = nullptr;
}

Korv::CPoint CTableGrid::TrimGrid()
{
    int firstRow = m_rows, lastRow = -1, firstColumn = m_columns, lastColumn = -1;
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
            if (Slot(column, row) != empty)
            {
                firstRow = std::min(firstRow, row);
                lastRow = row;
                firstColumn = std::min(firstColumn, column);
                lastColumn = std::max(lastColumn, column);
            }
    if (lastRow < 0)
        return {};
    int columns = lastColumn - firstColumn + 1, rows = lastRow - firstRow + 1;
    std::vector<int> trimmed(static_cast<size_t>(columns) * rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            trimmed[static_cast<size_t>(row) * columns + column] = Slot(column + firstColumn, row + firstRow);
    m_slots.swap(trimmed);
    m_columns = columns;
    m_rows = rows;
    return {firstColumn, firstRow};
}

void CTableGrid::FillGaps()
{
    // The empty run below each empty slot, counted once: every fill starts in the row being
    // scanned and runs down from it, so the runs of the slots still empty stay true, and a gap's
    // height costs its width instead of its area.
    m_emptyBelow.assign(m_slots.size(), 0);
    for (int row = m_rows - 1; row >= 0; --row)
        for (int column = 0; column < m_columns; ++column)
            if (Slot(column, row) == empty)
                m_emptyBelow[Index(column, row)] = 1 + (row + 1 < m_rows ? m_emptyBelow[Index(column, row + 1)] : 0);
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column)
        {
            if (Slot(column, row) != empty)
                continue;
            Korv::CSize gap = MeasureGap(column, row);
            if (!ExtendLeftNeighbour(column, row, gap) && !ExtendUpperNeighbour(column, row, gap))
                CreateFillerCell(column, row, gap);
        }
}

Korv::CSize CTableGrid::MeasureGap(int column, int row)
{
    int w = 0;
    int h = m_rows - row;
    while (column + w < m_columns && Slot(column + w, row) == empty)
    {
        h = std::min(h, m_emptyBelow[Index(column + w, row)]);
        ++w;
    }
    return {w, h};
}

void CTableGrid::Fill(int index, int left, int top, int right, int bottom)
{
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
        {
            KORV_ASSERT(Slot(column, row) == empty);
            Slot(column, row) = index;
        }
}

bool CTableGrid::ExtendLeftNeighbour(int column, int row, Korv::CSize gap)
{
    if (column == 0)
        return false;
    int index = Slot(column - 1, row);
    if (row > 0 && Slot(column - 1, row - 1) == index)
        return false; // it comes from the row above
    CTableCell* neighbour = m_cells[static_cast<size_t>(index)].Get();
    Korv::CSize span = neighbour->GetSpan();
    if (gap.cy < span.cy)
        return false;
    Fill(index, column, row, column + gap.cx, row + span.cy);
    neighbour->SetSpan(span.cx + gap.cx, span.cy);
    return true;
}

bool CTableGrid::ExtendUpperNeighbour(int column, int row, Korv::CSize gap)
{
    if (row == 0)
        return false;
    int index = Slot(column, row - 1);
    if (column > 0 && Slot(column - 1, row - 1) == index)
        return false; // it comes from the left
    CTableCell* neighbour = m_cells[static_cast<size_t>(index)].Get();
    Korv::CSize span = neighbour->GetSpan();
    if (gap.cx < span.cx)
        return false;
    Fill(index, column, row, column + span.cx, row + gap.cy);
    neighbour->SetSpan(span.cx, span.cy + gap.cy);
    return true;
}

void CTableGrid::CreateFillerCell(int column, int row, Korv::CSize gap)
{
    Korv::CPtr<ITableCell> created = Korv::CreateObject<ITableCell>(tableCellClassName);
    Korv::CPtr<CTableCell> cell(dynamic_cast<CTableCell*>(created.Get()));
    KORV_ASSERT(cell);
    cell->SetPosition(column, row);
    cell->SetSpan(gap.cx, gap.cy);
    auto first = std::find_if(m_cells.begin(), m_cells.end(), [](const auto& c) { return c != nullptr; });
    if (column > 0)
        CellAt(column - 1, row)->InsertAfter(cell.Get());
    else if (row > 0)
        CellAt(m_columns - 1, row - 1)->InsertAfter(cell.Get());
    else if (first != m_cells.end())
        (*first)->InsertBefore(cell.Get());
    else
        m_table.AppendChild(cell.Get());
    m_cells.push_back(cell);
    Korv::CPtr<IParagraph> paragraph = Korv::CreateObject<IParagraph>(paragraphClassName);
    cell->PrependChild(paragraph.Get());
    PlaceCell(static_cast<int>(m_cells.size() - 1));
}
} // namespace Text
