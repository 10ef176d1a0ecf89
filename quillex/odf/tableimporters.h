// Tables, rows and cells into the engine's grid: repeated rows and cells become one cell with a
// larger span, covered cells with content go to aux blocks keyed by their place, and at the table's
// end the grid is completed with empty cells, sheets are cropped to their content, and cells get
// their column widths and default styles.
#pragma once

#include "odf/treeimporters.h"

#include <text/table.h>

#include <korv/geometry.h>

#include <cstdint>
#include <vector>

namespace Odf
{
// A grid larger than this many places (after a sheet is cropped) is refused.
inline constexpr std::int64_t maxGridPlaces = std::int64_t(1) << 24;

// Where the next cell of the open table goes.
struct CTableCursor
{
    std::int64_t column = 0;
    std::int64_t row = 0;
    CTableExtraData* extraData = nullptr;
    // Whether a cell's content stands directly in a list, as a cell in this container learnt: the
    // content of every cell appended there has the same kinds of blocks above it.
    Korv::CPtr<Text::IBlock> contentCheckedIn;
    bool contentInList = false;
};

// Runs of equal values with their counts.
template <class T> class CRunLengthList
{
public:
    void Append(const T& value, std::int64_t count);
    std::int64_t GetCount() const { return m_total; }
    // Internal error at or beyond the end.
    const T& Get(std::int64_t index) const;
    // Calls visit(value, count) for the runs over [first, first + count), which must lie inside.
    template <class F> void Visit(std::int64_t first, std::int64_t count, F visit) const;

private:
    std::vector<std::pair<std::int64_t, T>> m_runs; // (end index, value)
    std::int64_t m_total = 0;
};

class CTableImporter : public CContainerElementImporter
{
public:
    CTableImporter();

protected:
    void OnElementStart() override;
    void OnElementEnd() override;

private:
    void ReadColumns();
    void FillGrid(Text::ITable* table, const Korv::CSize& size, std::vector<Text::ITableCell*>& cells);
    void KeepOverlappedCell(Text::ITableCell* cell);
    void ApplyColumnFormats(const std::vector<Text::ITableCell*>& cells);
    bool GetColumnsWidth(std::int64_t first, std::int64_t count, Text::measure& width) const;
    void RemoveStray(Text::IBlock* block);

    CTableCursor m_cursor;
    Korv::CPtr<CTableExtraData> m_extraData;
    Korv::CPtr<Text::IBlock> m_savedContainer;
    Korv::CPtr<Text::IBlock> m_table;
    bool m_isSheet = false;
    CRunLengthList<Korv::CPtr<Text::IStyle>> m_columnStyles;
    CRunLengthList<Text::measure> m_columnWidths;
};

class CTableRowImporter : public CNodeElementImporter
{
protected:
    void FinishNode(Text::IBlock* row) override;
};

class CTableCellImporter : public CContainerElementImporter
{
public:
    CTableCellImporter();

protected:
    void OnElementStart() override;
    void OnElementEnd() override;

private:
    Korv::CPtr<Text::IBlock> m_savedContainer;
    Korv::CPtr<Text::IBlock> m_holder;
    Korv::CPtr<Text::IBlock> m_content;
    CTableCursor* m_cursor = nullptr;
    std::int64_t m_column = 0;
    std::int64_t m_row = 0;
    std::int64_t m_columnsRepeated = 1;
    bool m_covered = false;
};

void CollectTableCells(Text::IBlock* table, std::vector<Text::ITableCell*>& cells, std::vector<Text::IBlock*>& stray);
Korv::CRect GetCellsBoundingRect(const std::vector<Text::ITableCell*>& cells, bool onlyCellsWithContent);
void CropSheetCells(const Korv::CRect& rect, std::vector<Text::ITableCell*>& cells, std::vector<Text::IBlock*>& stray);
void RemoveEmptyRows(Text::IBlock* table);
} // namespace Odf
