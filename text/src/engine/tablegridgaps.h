// How the gaps of a table's grid are filled, worked out on the cells' rectangles alone: a sweep
// over the rows where some cell ends, so the cost follows the number of cells, not the grid's
// area. Nothing here touches a cell; the table grid carries the plan out afterwards.
#pragma once

#include <text/api.h>

#include <korv/geometry.h>

#include <cstddef>
#include <vector>

namespace Text
{
struct CGapStep
{
    enum Kind
    {
        widen,    // the cell left of the gap takes its width
        lengthen, // the cell above the gap takes its height
        filler    // a new cell covers the gap
    };
    enum Link
    {
        afterCell,   // a filler goes after `anchor`
        beforeFirst, // before the table's first cell, or as its last child without cells
    };

    Kind kind;
    int cell;         // index into the rectangles; a filler's is the next free one
    Korv::CRect rect; // the cell's rectangle after the step
    Link link = afterCell;
    int anchor = -1;
};

// Whether the cells, in their order, already cover every place of columns x rows once, each
// starting at the first place (row by row, left to right) the cells before it leave free: what an
// import that writes row after row makes, and a grid with nothing to resolve, trim or fill. One pass
// over the cells; it answers false, leaving the full arrangement to decide, for anything else and
// for tilings whose rows' frontiers would cost more to follow than a few steps a cell.
TEXT_API bool TilesInRowOrder(const std::vector<Korv::CRect>& rects, int columns, int rows);

// `rects` are the placed cells, disjoint and inside columns x rows (an empty rectangle stands for a
// cell that is gone); fillers are appended to it. Refuses with ERR_TEXT_TOO_LARGE when more than
// maxSteps steps would be needed.
TEXT_API std::vector<CGapStep> PlanGapFilling(std::vector<Korv::CRect>& rects, int columns, int rows,
                                              size_t maxSteps);
} // namespace Text
