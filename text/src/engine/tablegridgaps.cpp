#include "engine/tablegridgaps.h"

#include "engine/documentimpl.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <optional>

namespace Text
{
namespace
{
bool IsGone(const Korv::CRect& r)
{
    return r.right <= r.left;
}

// The cells still below the sweep row, over the elementary column ranges between the cells'
// edges: a segment tree where each cell sits in the nodes that cover its columns exactly.
// Answers the first row a cell takes within a range of columns, which is how far a gap reaches down.
class CColumnIndex
{
public:
    CColumnIndex(const std::vector<Korv::CRect>& rects, const std::vector<int>& byTop, std::vector<int> edges,
                 int passedRow)
        : m_rects(rects), m_edges(std::move(edges))
    {
        size_t segments = m_edges.size() - 1;
        m_own.resize(4 * segments);
        m_next.assign(m_own.size(), 0);
        m_ownTop.assign(m_own.size(), INT_MAX);
        m_subTop.assign(m_own.size(), INT_MAX);
        for (int cell : byTop) // in row order, so every node's list is sorted by top
            if (m_rects[static_cast<size_t>(cell)].top > passedRow)
                Insert(1, 0, Segments(), Edge(m_rects[cell].left), Edge(m_rects[cell].right), cell);
        Build(1, 0, Segments());
    }

    // Forgets the cells that start at or above `row`.
    void Pass(int row) { Drop(1, 0, Segments(), 0, Segments(), row); }

    int FirstTop(int left, int right) const { return Query(1, 0, Segments(), Edge(left), Edge(right)); }

private:
    int Segments() const { return static_cast<int>(m_edges.size()) - 1; }
    int Edge(int x) const
    {
        auto it = std::lower_bound(m_edges.begin(), m_edges.end(), x);
        KORV_ASSERT(it != m_edges.end() && *it == x);
        return static_cast<int>(it - m_edges.begin());
    }
    int TopOf(size_t node) const
    {
        const std::vector<int>& own = m_own[node];
        return m_next[node] < own.size() ? m_rects[static_cast<size_t>(own[m_next[node]])].top : INT_MAX;
    }
    void Pull(size_t node, bool leaf)
    {
        m_ownTop[node] = TopOf(node);
        m_subTop[node] =
            leaf ? m_ownTop[node] : std::min({m_ownTop[node], m_subTop[2 * node], m_subTop[2 * node + 1]});
    }
    void Insert(size_t node, int lo, int hi, int a, int b, int cell)
    {
        if (b <= lo || hi <= a)
            return;
        if (a <= lo && hi <= b)
        {
            m_own[node].push_back(cell);
            return;
        }
        int mid = lo + (hi - lo) / 2;
        Insert(2 * node, lo, mid, a, b, cell);
        Insert(2 * node + 1, mid, hi, a, b, cell);
    }
    void Build(size_t node, int lo, int hi)
    {
        if (hi - lo > 1)
        {
            int mid = lo + (hi - lo) / 2;
            Build(2 * node, lo, mid);
            Build(2 * node + 1, mid, hi);
        }
        Pull(node, hi - lo == 1);
    }
    // Visits only the nodes whose subtree still holds a cell starting at or above `row`.
    void Drop(size_t node, int lo, int hi, int a, int b, int row)
    {
        if (b <= lo || hi <= a || m_subTop[node] > row)
            return;
        const std::vector<int>& own = m_own[node];
        while (m_next[node] < own.size() && m_rects[static_cast<size_t>(own[m_next[node]])].top <= row)
            ++m_next[node];
        if (hi - lo > 1)
        {
            int mid = lo + (hi - lo) / 2;
            Drop(2 * node, lo, mid, a, b, row);
            Drop(2 * node + 1, mid, hi, a, b, row);
        }
        Pull(node, hi - lo == 1);
    }
    // The cells of a node cover its whole range: those of the nodes on the way down meet the
    // range in part, those below a node inside the range meet it all.
    int Query(size_t node, int lo, int hi, int a, int b) const
    {
        if (b <= lo || hi <= a)
            return INT_MAX;
        if (a <= lo && hi <= b)
            return m_subTop[node];
        int mid = lo + (hi - lo) / 2;
        return std::min({m_ownTop[node], Query(2 * node, lo, mid, a, b), Query(2 * node + 1, mid, hi, a, b)});
    }

    const std::vector<Korv::CRect>& m_rects;
    std::vector<int> m_edges; // sorted, unique
    std::vector<std::vector<int>> m_own;
    std::vector<size_t> m_next; // per node, its first cell still below the sweep
    std::vector<int> m_ownTop;
    std::vector<int> m_subTop;
};

// The rows are scanned top to bottom and each row left to right, as a grid of slots would be,
// but only the rows where a cell ends can hold an empty slot (the row above is full by then), and
// only in the columns of the cells that end there.
class CGapPlanner
{
public:
    CGapPlanner(std::vector<Korv::CRect>& rects, int columns, int rows, size_t maxSteps)
        : m_rects(rects), m_columns(columns), m_rows(rows), m_maxSteps(maxSteps)
    {
    }

    std::vector<CGapStep> Plan()
    {
        std::vector<int> edges{0, m_columns};
        for (size_t i = 0; i < m_rects.size(); ++i)
        {
            const Korv::CRect& r = m_rects[i];
            if (IsGone(r))
                continue;
            m_byTop.push_back(static_cast<int>(i));
            edges.push_back(r.left);
            edges.push_back(r.right);
            ScheduleEnd(static_cast<int>(i));
        }
        std::stable_sort(m_byTop.begin(), m_byTop.end(),
                         [&](int a, int b) {
                             return m_rects[static_cast<size_t>(a)].top < m_rects[static_cast<size_t>(b)].top;
                         });
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        m_edges = std::move(edges);
        m_endings[0]; // the first row is scanned whatever ends there
        // A scan schedules only rows below it, so the first entry is always the next row to scan.
        while (!m_endings.empty())
        {
            auto event = m_endings.begin();
            ScanRow(event->first, event->second);
            m_endings.erase(event);
        }
        return std::move(m_steps);
    }

private:
    using CRowCells = std::map<int, int>; // left column -> cell, disjoint within the row

    Korv::CRect& Rect(int cell) { return m_rects[static_cast<size_t>(cell)]; }

    void ScheduleEnd(int cell)
    {
        if (Rect(cell).bottom < m_rows)
            m_endings[Rect(cell).bottom].push_back(cell);
    }

    void StartCells(int row, bool inclusive)
    {
        while (m_started < m_byTop.size())
        {
            int cell = m_byTop[m_started];
            int top = Rect(cell).top;
            if (top > row || (top == row && !inclusive))
                break;
            m_active.emplace(Rect(cell).left, cell);
            ++m_started;
        }
    }

    void ScanRow(int row, const std::vector<int>& ending)
    {
        StartCells(row, false);
        m_ended.clear();
        for (int cell : ending)
        {
            m_active.erase(Rect(cell).left);
            m_ended.emplace(Rect(cell).left, cell);
        }
        StartCells(row, true);
        if (m_index)
            m_index->Pass(row);
        m_row = row;

        // The empty runs of the row, found before any of them is filled: a fill stays within its gap.
        std::vector<std::pair<int, int>> candidates;
        if (row == 0)
            candidates.emplace_back(0, m_columns);
        for (const auto& [left, cell] : m_ended)
            if (!candidates.empty() && candidates.back().second == left)
                candidates.back().second = Rect(cell).right;
            else
                candidates.emplace_back(left, Rect(cell).right);
        std::vector<std::pair<int, int>> runs;
        for (auto [from, to] : candidates)
        {
            int x = from;
            auto it = m_active.upper_bound(x);
            if (it != m_active.begin() && Rect(std::prev(it)->second).right > x)
                --it;
            while (x < to)
            {
                if (it != m_active.end() && Rect(it->second).left <= x)
                {
                    x = Rect(it->second).right;
                    ++it;
                    continue;
                }
                int end = it != m_active.end() ? std::min(Rect(it->second).left, to) : to;
                runs.emplace_back(x, end);
                x = end;
            }
        }
        for (auto [from, to] : runs)
            for (int column = from; column < to;)
                column += FillGap(column, to - column);
    }

    int GapHeight(int column, int width)
    {
        if (!m_index)
            m_index.emplace(m_rects, m_byTop, m_edges, m_row);
        return std::min(m_rows, m_index->FirstTop(column, column + width)) - m_row;
    }

    // The cell covering (column, row - 1).
    int CellAbove(int column)
    {
        auto it = m_active.upper_bound(column);
        if (it != m_active.begin())
        {
            const Korv::CRect& r = Rect(std::prev(it)->second);
            if (r.right > column && r.top < m_row)
                return std::prev(it)->second;
        }
        it = m_ended.upper_bound(column);
        KORV_ASSERT(it != m_ended.begin() && Rect(std::prev(it)->second).right > column);
        return std::prev(it)->second;
    }

    // The cell covering (column - 1, row).
    int CellLeft(int column)
    {
        auto it = m_active.upper_bound(column - 1);
        KORV_ASSERT(it != m_active.begin() && Rect(std::prev(it)->second).right == column);
        return std::prev(it)->second;
    }

    void Record(CGapStep step)
    {
        if (m_steps.size() >= m_maxSteps)
            Korv::GenerateCheck(ERR_TEXT_TOO_LARGE);
        m_steps.push_back(step);
    }

    // Fills the gap starting at (column, row) and `width` wide; answers the columns it filled.
    int FillGap(int column, int width)
    {
        int row = m_row;
        std::optional<int> height;
        auto measured = [&]
        {
            if (!height)
                height = GapHeight(column, width);
            return *height;
        };
        if (column > 0)
        {
            int cell = CellLeft(column);
            Korv::CRect& r = Rect(cell);
            // A neighbour that comes from the row above cannot widen.
            if (!(row > 0 && r.top < row) && measured() >= r.Height())
            {
                r.right += width;
                Record({CGapStep::widen, cell, r});
                return width;
            }
        }
        if (row > 0)
        {
            // The cell above an empty slot ends there.
            auto it = m_ended.upper_bound(column);
            KORV_ASSERT(it != m_ended.begin() && Rect(std::prev(it)->second).right > column);
            --it;
            int cell = it->second;
            Korv::CRect& r = Rect(cell);
            // A neighbour that comes from the left cannot lengthen.
            if (!(column > 0 && r.left < column) && width >= r.Width())
            {
                r.bottom = row + measured();
                m_ended.erase(it);
                m_active.emplace(r.left, cell);
                ScheduleEnd(cell);
                Record({CGapStep::lengthen, cell, r});
                return r.Width();
            }
        }
        int cell = static_cast<int>(m_rects.size());
        Korv::CRect r(column, row, column + width, row + measured());
        CGapStep step{CGapStep::filler, cell, r};
        if (column > 0)
            step.anchor = CellLeft(column);
        else if (row > 0)
            step.anchor = CellAbove(m_columns - 1);
        else
            step.link = CGapStep::beforeFirst;
        Record(step);
        m_rects.push_back(r);
        m_active.emplace(column, cell);
        ScheduleEnd(cell);
        return width;
    }

    std::vector<Korv::CRect>& m_rects;
    int m_columns;
    int m_rows;
    size_t m_maxSteps;
    std::vector<int> m_byTop; // the placed cells in row order
    std::vector<int> m_edges;
    size_t m_started = 0;                      // how many of m_byTop have entered m_active
    std::map<int, std::vector<int>> m_endings; // row -> the cells whose bottom it is
    CRowCells m_active;                        // the cells covering the scanned row
    CRowCells m_ended;                         // the cells whose bottom is the scanned row
    int m_row = 0;
    std::optional<CColumnIndex> m_index; // made at the first gap that needs its height
    std::vector<CGapStep> m_steps;
};
} // namespace

// The frontier is where each column's covered rows end, as runs of columns left to right. A row
// where the next cell starts is walked once along the previous frontier: runs ending above it are a
// gap, runs reaching below it are carried, and runs ending at it must be taken, from their left,
// by the next cells in order.
bool TilesInRowOrder(const std::vector<Korv::CRect>& rects, int columns, int rows)
{
    struct CRun
    {
        int right;
        int bottom;
    };
    if (rects.empty() || columns <= 0 || rows <= 0)
        return false;
    const size_t budget = 4 * rects.size() + 16;
    size_t steps = 0;
    std::vector<CRun> frontier{{columns, 0}}, next;
    size_t cell = 0;
    int row = 0;
    while (cell < rects.size())
    {
        row = rects[cell].top;
        next.clear();
        size_t run = 0;
        for (int x = 0; x < columns;)
        {
            while (frontier[run].right <= x)
                ++run;
            if (++steps > budget)
                return false;
            const CRun& here = frontier[run];
            if (here.bottom > row)
            {
                next.push_back(here);
                x = here.right;
                continue;
            }
            if (here.bottom < row || cell == rects.size())
                return false;
            const Korv::CRect& r = rects[cell];
            if (r.top != row || r.left != x || r.right > columns || r.bottom > rows || r.right <= r.left ||
                r.bottom <= r.top)
                return false;
            // Every run the cell reaches into must end at this row too.
            for (size_t covered = run; frontier[covered].right < r.right;)
            {
                if (++steps > budget)
                    return false;
                if (frontier[++covered].bottom != row)
                    return false;
            }
            next.push_back({r.right, r.bottom});
            x = r.right;
            ++cell;
        }
        frontier.swap(next);
        if (cell < rects.size() && rects[cell].top <= row)
            return false;
    }
    return std::all_of(frontier.begin(), frontier.end(), [&](const CRun& run) { return run.bottom == rows; });
}

std::vector<CGapStep> PlanGapFilling(std::vector<Korv::CRect>& rects, int columns, int rows, size_t maxSteps)
{
    return CGapPlanner(rects, columns, rows, maxSteps).Plan();
}
} // namespace Text
