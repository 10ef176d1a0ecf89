/*
 * Turns a table's collected cells into a grid that starts at (0, 0), with no overlaps and no empty
 * places. Arrange drives the work: it measures the cells, returns early if they already tile the
 * grid, settles overlaps on slots, trims, plans the gap filling on rectangles alone, and only then
 * moves the cells and carries out the plan. Cells are named by their index in m_cells throughout,
 * so a merged cell leaves a null entry and fillers are appended. Rectangles are relative to the
 * grid's origin, so origin and cell positions must change together.
 */
#include "engine/tablegrid.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/paragraph.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <queue>
#include <utility>

namespace Text
{
Korv::CRect CTableGrid::RectOf(const CTableCell& cell) const
{
    return RectOf(cell.GetPosition(), cell.GetSpan());
}

Korv::CRect CTableGrid::RectOf(Korv::CPoint p, Korv::CSize s) const
{
    // The origin is subtracted in 64 bits. With the origin at (3, 2), a cell at (5, 2) spanning 2
    // x 1 becomes left 2, top 0, right 4, bottom 1.
    long long left = p.x - m_originX, top = p.y - m_originY;
    KORV_ASSERT(left >= 0 && top >= 0 && left + s.cx <= m_columns && top + s.cy <= m_rows);
    return Korv::CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + s.cx),
                       static_cast<int>(top + s.cy));
}

std::vector<Korv::CRect> CTableGrid::Rects() const
{
    std::vector<Korv::CRect> rects(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i])
            rects[i] = RectOf(*m_cells[i]);
    return rects;
}

// A sweep down the cells' tops with the cells covering the current row, disjoint while no two
// overlap, kept by their left column.
bool CTableGrid::Overlap(const std::vector<Korv::CRect>& rects)
{
    std::vector<const Korv::CRect*> byTop;
    // Merged cells have rectangles without width and take no part in the sweep.
    for (const Korv::CRect& r : rects)
        if (r.right > r.left)
            byTop.push_back(&r);
    std::sort(byTop.begin(), byTop.end(),
              [](const Korv::CRect* a, const Korv::CRect* b) { return a->top < b->top; });
    std::map<int, const Korv::CRect*> covering;
    auto laterBottom = [](const Korv::CRect* a, const Korv::CRect* b) { return a->bottom > b->bottom; };
    std::priority_queue<const Korv::CRect*, std::vector<const Korv::CRect*>, decltype(laterBottom)> ends(
        laterBottom);
    for (const Korv::CRect* r : byTop)
    {
        // Bottoms are exclusive: a cell ending at row 3 does not meet one starting there. Ended
        // cells must leave before the lookup, or they would be reported as overlaps.
        while (!ends.empty() && ends.top()->bottom <= r->top)
        {
            covering.erase(ends.top()->left);
            ends.pop();
        }
        // As the covering cells are disjoint, only the nearest on each side can collide. With [0,
        // 2) and [4, 6) covering, a new [1, 3) clears the right one, since 4 is not below 3, but
        // hits the left one, whose right edge 2 is beyond 1.
        auto next = covering.lower_bound(r->left);
        if (next != covering.end() && next->first < r->right)
            return true;
        if (next != covering.begin() && std::prev(next)->second->right > r->left)
            return true;
        covering.emplace(r->left, r);
        ends.push(r);
    }
    return false;
}

void CTableGrid::Allocate(long long columns, long long rows)
{
    // Each side is checked first, so the product is formed only from sides within the limit.
    if (columns > maxTableGridSlots || rows > maxTableGridSlots || columns * rows > maxTableGridSlots)
        Korv::GenerateCheck(ERR_TEXT_TOO_LARGE);
    m_slots.assign(static_cast<size_t>(columns * rows), empty);
}

bool CTableGrid::Arrange()
{
    // Without cells the plan for a 1 x 1 grid is a single filler, so the table gets one cell and
    // the answer is false.
    if (m_cells.empty())
    {
        std::vector<Korv::CRect> none;
        std::vector<CGapStep> plan = PlanGapFilling(none, 1, 1, maxTableGridSlots);
        m_table.m_size = {1, 1};
        FillGaps(plan);
        return false;
    }
    // The grid spans the cells' bounding box: what lies before it would be trimmed anyway. The
    // cells are read once here; their rectangles come from what was read.
    long long left = LLONG_MAX, top = LLONG_MAX, right = 0, bottom = 0;
    std::vector<std::pair<Korv::CPoint, Korv::CSize>> geometry;
    geometry.reserve(m_cells.size());
    for (const Korv::CPtr<CTableCell>& cell : m_cells)
    {
        // Clamps positions to at least 0 and spans to at least 1, so the maxima below can start at
        // 0 and no rectangle made here is empty.
        cell->CorrectGeometry();
        Korv::CPoint p = cell->GetPosition();
        Korv::CSize s = cell->GetSpan();
        geometry.emplace_back(p, s);
        left = std::min<long long>(left, p.x);
        top = std::min<long long>(top, p.y);
        right = std::max(right, static_cast<long long>(p.x) + s.cx);
        bottom = std::max(bottom, static_cast<long long>(p.y) + s.cy);
    }
    if (right - left > INT_MAX || bottom - top > INT_MAX)
        Korv::GenerateCheck(ERR_TEXT_TOO_LARGE);
    // RectOf reads the origin and the grid's size, so all four are set before the first rectangle
    // is made.
    m_originX = left;
    m_originY = top;
    m_columns = static_cast<int>(right - left);
    m_rows = static_cast<int>(bottom - top);
    std::vector<Korv::CRect> rects(m_cells.size());
    for (size_t i = 0; i < geometry.size(); ++i)
        rects[i] = RectOf(geometry[i].first, geometry[i].second);
    std::vector<std::pair<Korv::CPoint, Korv::CSize>>().swap(geometry);
    if (TilesInRowOrder(rects, m_columns, m_rows))
    {
        // Nothing overlaps, nothing lies outside the cells and no place is empty.
        m_table.m_size = {m_columns, m_rows};
        MoveToOrigin();
        return true;
    }
    if (Overlap(rects))
    {
        Allocate(m_columns, m_rows);
        for (size_t i = 0; i < m_cells.size(); ++i)
            if (m_cells[i])
                PlaceCell(static_cast<int>(i));
        std::vector<int>().swap(m_slots);
        // Read again because placing may have shortened spans and merged cells away.
        rects = Rects();
    }
    // Trimmed to what the placed cells cover.
    int x0 = INT_MAX, y0 = INT_MAX, x1 = 0, y1 = 0;
    // Cutting can leave outer columns unused: a cell at (0, 0) spanning 5 columns, cut by a
    // one-column cell at (1, 0), keeps one column, and the grid shrinks from 5 columns to 2.
    for (const Korv::CRect& r : rects)
        if (r.right > r.left)
        {
            x0 = std::min(x0, r.left);
            y0 = std::min(y0, r.top);
            x1 = std::max(x1, r.right);
            y1 = std::max(y1, r.bottom);
        }
    for (Korv::CRect& r : rects)
        if (r.right > r.left)
            r = Korv::CRect(r.left - x0, r.top - y0, r.right - x0, r.bottom - y0);
    // Planning can refuse the table, so it comes before the size and positions are written. The
    // plan uses trimmed coordinates, which the cells match only after MoveToOrigin, so FillGaps
    // runs last.
    std::vector<CGapStep> plan = PlanGapFilling(rects, x1 - x0, y1 - y0, maxTableGridSlots);
    m_table.m_size = {x1 - x0, y1 - y0};
    m_originX += x0;
    m_originY += y0;
    MoveToOrigin();
    FillGaps(plan);
    return false;
}

void CTableGrid::MoveToOrigin()
{
    if (m_originX != 0 || m_originY != 0)
        for (const Korv::CPtr<CTableCell>& cell : m_cells)
            if (cell)
            {
                Korv::CPoint p = cell->GetPosition();
                cell->SetPosition(static_cast<int>(p.x - m_originX), static_cast<int>(p.y - m_originY));
            }
    m_originX = m_originY = 0;
}

// Each conflict strictly shrinks a span or merges a cell away, so the loop ends; it keeps the
// stack flat however many cells one cell cuts through.
void CTableGrid::PlaceCell(int index)
{
    std::vector<int> pending{index};
    while (!pending.empty())
    {
        // On a conflict both cells are lifted and the occupant is pushed above the cell, so the
        // shortened pair is placed again, occupant first. After a merge only the occupant goes
        // back.
        int cell = pending.back();
        int occupant = TryPlace(cell);
        if (occupant == empty)
        {
            pending.pop_back();
            continue;
        }
        // Both are lifted before ResolveOverlap because UnplaceCell finds the slots from the
        // current span; once it is cut, the slots outside it would stay taken.
        UnplaceCell(cell);
        UnplaceCell(occupant);
        if (!ResolveOverlap(occupant, cell))
            pending.pop_back();
        pending.push_back(occupant);
    }
}

// On a conflict the slots claimed so far stay claimed; PlaceCell clears them through UnplaceCell.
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

// Clears only slots naming this cell, since a placement that stopped midway leaves the others'
// slots within its rectangle.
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
    // The cell starting further left is cut at the other's left edge; in the same column, the
    // upper one is cut at the other's top. An occupant at x 0 spanning 3 keeps 2 when the cell
    // starts at x 2. The starts differ, so the new span is at least 1.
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
    // Holds the cell while it is removed from its parent and its entry is cleared.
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
    // Cleared rather than erased, so the indices in the slots and on the pending stack stay valid.
    m_cells[static_cast<size_t>(cell)] = nullptr;
}

void CTableGrid::FillGaps(const std::vector<CGapStep>& plan)
{
    // Steps run in plan order, as a later one may widen, lengthen or anchor to a filler made
    // earlier.
    for (const CGapStep& step : plan)
    {
        Korv::CSize span(step.rect.Width(), step.rect.Height());
        // Widening and lengthening keep the left and top edges, so the span alone changes.
        if (step.kind != CGapStep::filler)
        {
            m_cells[static_cast<size_t>(step.cell)]->SetSpan(span.cx, span.cy);
            continue;
        }
        KORV_ASSERT(static_cast<size_t>(step.cell) == m_cells.size());
        Korv::CPtr<ITableCell> created = Korv::CreateObject<ITableCell>(tableCellClassName);
        Korv::CPtr<CTableCell> cell(dynamic_cast<CTableCell*>(created.Get()));
        KORV_ASSERT(cell);
        cell->SetPosition(step.rect.left, step.rect.top);
        cell->SetSpan(span.cx, span.cy);
        // Skips entries emptied by merging, as the new cell needs a living sibling to go before.
        auto first = std::find_if(m_cells.begin(), m_cells.end(), [](const auto& c) { return c != nullptr; });
        if (step.link == CGapStep::afterCell)
            m_cells[static_cast<size_t>(step.anchor)]->InsertAfter(cell.Get());
        else if (first != m_cells.end())
            (*first)->InsertBefore(cell.Get());
        else
            m_table.AppendChild(cell.Get());
        // Appending gives the filler the index the plan assigned to it.
        m_cells.push_back(cell);
        Korv::CPtr<IParagraph> paragraph = Korv::CreateObject<IParagraph>(paragraphClassName);
        cell->PrependChild(paragraph.Get());
    }
}
} // namespace Text
