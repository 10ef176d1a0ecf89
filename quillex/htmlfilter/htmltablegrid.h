// Turns the rows and cells of an imported HTML table into grid positions: each row's cells go to
// the first columns left free by cells of earlier rows that span down.
#pragma once

#include <korv/object.h>

#include <vector>

namespace Text
{
class CBlockFormat;
class IBlock;
class ITable;
class ITableCell;
} // namespace Text

namespace Html
{
// Spans beyond these are cut before any grid arithmetic, as browsers cut them.
inline constexpr int maxColumnSpan = 1000;
inline constexpr int maxRowSpan = 65534;

// True when the block is in a table made from a TABLE element, not in a cell of it first and not
// in a frame set's table.
bool IsInHtmlTable(Text::IBlock* block);
// A block made from a TR element.
bool IsTableRowBlock(Text::IBlock* block);
// The border sides that a table's frame or rules code selects, in the block format's mask:
// 1 top, 2 bottom, 3 and 4 all, 5 top and bottom, 6 left, 7 right, 8 left and right, else none.
void SetBorderSides(int value, Text::CBlockFormat& blockFormat);

class CTableGridBuilder
{
public:
    // A null table is an internal error. isRow tells the row blocks (TR elements by default).
    explicit CTableGridBuilder(Text::ITable* table, bool (*isRow)(Text::IBlock*) = &IsTableRowBlock);
    // Positions every cell inside a row and sets the table's size; row spans end at the last row.
    void Build();

private:
    struct CRun
    {
        int column;
        int count;
        int rowsLeft;
    };
    void WalkRows(Text::IBlock* block);
    void PlaceRow(Text::IBlock* row);
    void PlaceCell(Text::ITableCell* cell);

    Korv::CPtr<Text::ITable> m_table;
    bool (*m_isRow)(Text::IBlock*);
    int m_row = -1;
    std::vector<CRun> m_runs; // ascending by column
    std::vector<Text::ITableCell*> m_placed;
    int m_columns = 0;
    int m_rows = 0;
};
} // namespace Html
