// The rows of a table's grid in bands that are alike row for row, for the writers that write a run
// of rows only spans cover as one row, or not at all: the bounds where something begins or ends
// are gathered, and the distinct ones, in order, are the first rows of the bands.
#pragma once

#include <korv/exception.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Quillex
{
class CRowBands
{
public:
    void Add(int row) { m_bounds.push_back(row); }
    // A cell's rows: the one it begins in is a band of its own, and a band ends where it ends.
    void AddSpan(int row, int rows) { m_bounds.insert(m_bounds.end(), {row, row + 1, row + rows}); }
    // Once every bound is in: they are sorted, and those before the first row go.
    void Finish()
    {
        std::sort(m_bounds.begin(), m_bounds.end());
        m_bounds.erase(std::unique(m_bounds.begin(), m_bounds.end()), m_bounds.end());
        m_bounds.erase(m_bounds.begin(), std::lower_bound(m_bounds.begin(), m_bounds.end(), 0));
    }
    void Clear() { m_bounds.clear(); }

    const std::vector<int>& Bounds() const { return m_bounds; }
    // The bands between the bounds.
    size_t Count() const { return m_bounds.empty() ? 0 : m_bounds.size() - 1; }
    // The band that begins at the row; a row no bound stands at is an internal error.
    size_t IndexOf(int row) const
    {
        const auto it = std::lower_bound(m_bounds.begin(), m_bounds.end(), row);
        if (it == m_bounds.end() || *it != row)
            KORV_INTERNAL_ERROR();
        return static_cast<size_t>(it - m_bounds.begin());
    }
    // The first bound after the row; none is an internal error.
    int EndOf(int row) const
    {
        const auto next = std::upper_bound(m_bounds.begin(), m_bounds.end(), row);
        if (next == m_bounds.end())
            KORV_INTERNAL_ERROR();
        return *next;
    }
    // f(bound) for each bound in [from, to).
    template <class F> void ForEachIn(int from, int to, F&& f) const
    {
        for (auto it = std::lower_bound(m_bounds.begin(), m_bounds.end(), from); it != m_bounds.end() && *it < to; ++it)
            f(*it);
    }

private:
    std::vector<int> m_bounds;
};
} // namespace Quillex
