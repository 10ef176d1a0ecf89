// Runs of a sheet's places that hold nothing at all (no value, no format of their own). Every
// writer shows each such place as an empty cell of its own, so the imports make one cell a place
// while the run is short; only a longer run is one cell over all its places, which keeps a sheet
// of values far apart as cheap as its records.
#pragma once

namespace Quillex
{
// The places a run may have and still be made cell by cell; the Word-family export tree writes
// rows of a tall span one by one up to the same bound.
inline constexpr long long maxBlankRunPlaces = 1024;

// Marks the one cell of a longer run (a CMarkAttribute): the OpenDocument writer gives it back its
// places as repeated cells and rows rather than as a span over covered cells.
inline constexpr const char16_t* blankRunAttributeName = u"ZVK.Qlx.BlankRun";

// Whether a run of columns by rows places gets a cell for each place.
inline bool SplitsBlankRun(long long columns, long long rows)
{
    return columns > 0 && rows > 0 && columns * rows <= maxBlankRunPlaces;
}

// The places a sheet's short runs may have in all: 65,536 and 16 for each place that gets a cell of
// its own, so that a sheet of values at both ends of many rows costs its records, not its area. A
// short run past the budget is one cell, as a long one is.
class CBlankRunBudget
{
public:
    explicit CBlankRunBudget(long long ownPlaces) : m_left(64 * maxBlankRunPlaces + 16 * ownPlaces) {}
    // Whether the run is made cell by cell; if so, its places are spent.
    bool Splits(long long columns, long long rows)
    {
        if (!SplitsBlankRun(columns, rows) || columns * rows > m_left)
            return false;
        m_left -= columns * rows;
        return true;
    }

private:
    long long m_left;
};
} // namespace Quillex
