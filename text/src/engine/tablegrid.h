// The grid of one table while its normalization arranges it: rows x columns slots, each empty or
// naming the cell that covers it. Only normalization uses it; nothing of it is stored.
//
// Input is not trusted here: cell geometry is read in 64 bits, the grid starts at the smallest
// cell position (so far-off cells don't make it huge) and is refused above maxTableGridSlots.
// Two cells at one position are merged: the later one's content moves into the earlier one.
#pragma once

#include "engine/tableimpl.h"

#include <korv/object.h>

#include <vector>

namespace Text
{
class CTableGrid
{
public:
    CTableGrid(CTable& table, std::vector<Korv::CPtr<CTableCell>>& cells) : m_table(table), m_cells(cells) {}

    // Everything of ArrangeGrid after the cells were collected.
    void Arrange();

private:
    static constexpr int empty = -1;

    size_t Index(int column, int row) const { return static_cast<size_t>(row) * m_columns + column; }
    int& Slot(int column, int row) { return m_slots[Index(column, row)]; }
    CTableCell* CellAt(int column, int row);
    // The cell's rectangle relative to the grid's origin.
    Korv::CRect RectOf(const CTableCell& cell) const;

    void Allocate(long long columns, long long rows);
    void PlaceCell(int index);
    // Places the cell where its slots are empty; on the first slot named by another cell, answers
    // that cell's index.
    int TryPlace(int index);
    void UnplaceCell(int index);
    // Answers false when the cell was merged into the occupant.
    bool ResolveOverlap(int occupant, int cell);
    void MergeInto(int occupant, int cell);
    Korv::CPoint TrimGrid();
    void FillGaps();
    Korv::CSize MeasureGap(int column, int row);
    bool ExtendLeftNeighbour(int column, int row, Korv::CSize gap);
    bool ExtendUpperNeighbour(int column, int row, Korv::CSize gap);
    void CreateFillerCell(int column, int row, Korv::CSize gap);
    void Fill(int index, int left, int top, int right, int bottom);

    CTable& m_table;
    std::vector<Korv::CPtr<CTableCell>>& m_cells; // a merged cell's entry becomes null
    long long m_originX = 0;
    long long m_originY = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<int> m_slots;
    std::vector<int> m_emptyBelow; // while the gaps are filled
};
} // namespace Text
