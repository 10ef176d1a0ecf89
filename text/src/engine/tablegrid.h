// The grid of one table while its normalization arranges it. The cells' rectangles are the grid:
// placing, trimming and filling the gaps cost the number of cells, not the area they span, so cells
// far apart make no large grid. Only normalization uses it; nothing of it is stored.
//
// Input is not trusted here: cell geometry is read in 64 bits, the grid starts at the smallest
// cell position and must fit 32 bits from there. Cells that overlap are resolved on a grid of
// slots, one per place, refused above maxTableGridSlots; a table whose gaps would take more than
// maxTableGridSlots steps to fill is refused too. Both are refused before any cell changes.
// Two cells at one position are merged: the later one's content moves into the earlier one.
// Cells that already tile the grid row after row, as imported sheets do, are checked in one pass
// and kept as they are; everything else takes the full arrangement.
#pragma once

#include "engine/tablegridgaps.h"
#include "engine/tableimpl.h"

#include <korv/object.h>

#include <vector>

namespace Text
{
class CTableGrid
{
public:
    CTableGrid(CTable& table, std::vector<Korv::CPtr<CTableCell>>& cells) : m_table(table), m_cells(cells) {}

    // Everything of ArrangeGrid after the cells were collected. Answers true when no cell was cut,
    // merged away or made: the table's tree is as it was.
    bool Arrange();

private:
    static constexpr int empty = -1;

    // The cells' rectangles relative to the grid's origin; a merged cell's is empty.
    std::vector<Korv::CRect> Rects() const;
    static bool Overlap(const std::vector<Korv::CRect>& rects);
    // Moves every cell by the grid's origin, which becomes (0, 0).
    void MoveToOrigin();
    // Carries out the plan of the gap filling: spans, and filler cells with a paragraph each.
    void FillGaps(const std::vector<CGapStep>& plan);

    // Placing cells that overlap, on slots.
    size_t Index(int column, int row) const { return static_cast<size_t>(row) * m_columns + column; }
    int& Slot(int column, int row) { return m_slots[Index(column, row)]; }
    Korv::CRect RectOf(const CTableCell& cell) const;
    Korv::CRect RectOf(Korv::CPoint position, Korv::CSize span) const;
    void Allocate(long long columns, long long rows);
    void PlaceCell(int index);
    // Places the cell where its slots are empty; on the first slot named by another cell, answers
    // that cell's index.
    int TryPlace(int index);
    void UnplaceCell(int index);
    // Answers false when the cell was merged into the occupant.
    bool ResolveOverlap(int occupant, int cell);
    void MergeInto(int occupant, int cell);

    CTable& m_table;
    std::vector<Korv::CPtr<CTableCell>>& m_cells; // a merged cell's entry becomes null
    long long m_originX = 0;
    long long m_originY = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<int> m_slots;
};
} // namespace Text
