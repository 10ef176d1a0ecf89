// What the PresentationML importer and exporter share about the blocks they make: the attribute
// names that tie blocks to parts, shapes and comments, and the lookup of the table cell that
// covers a grid position.
#pragma once

#include <text/table.h>

#include <cstdint>
#include <unordered_map>

namespace OXml
{
inline constexpr const char16_t* slideIdAttributeName = u"ZVK.Qlx.Pptx.SlideId";
inline constexpr const char16_t* shapeIdAttributeName = u"ZVK.Qlx.Pptx.ShapeId";
inline constexpr const char16_t* commentIdAttributeName = u"ZVK.Qlx.Pptx.CommentId";
inline constexpr const char16_t* rowHeightAttributeName = u"ZVK.Qlx.Pptx.RowHeight";
inline constexpr const char16_t* packageAttributeName = u"ZVK.Qlx.Pptx.Package";

// The cells of one table by grid position, kept while the table is imported or exported, so that
// a lookup costs no walk over the cells. It answers what a walk over the table's children would:
// the first cell in child order whose span covers the position. While it lives, FindTableCell
// answers for its table from it (on this thread).
class CTableCellIndex
{
public:
    // Indexes the cells the table holds. With clipToSize (the exporter's), only positions inside
    // the table's size are indexed, since no other position is asked for; without it (the
    // importer's, on a new table) cells come in through Add and Widen.
    explicit CTableCellIndex(Text::IBlock* table, bool clipToSize = false);
    ~CTableCellIndex();
    CTableCellIndex(const CTableCellIndex&) = delete;
    CTableCellIndex& operator=(const CTableCellIndex&) = delete;

    // Null when no cell covers the position.
    Text::ITableCell* Find(int row, int column) const;
    // A cell just appended to the table, after every indexed one.
    void Add(Text::ITableCell* cell);
    // Widens an indexed cell's span (never narrows it) and indexes the positions it gains.
    void Widen(Text::ITableCell* cell, int columns, int rows);

private:
    static std::uint64_t Key(int row, int column);
    // Positions [x0, x1) x [y0, y1) go to the cell unless a cell earlier in child order has them.
    void Mark(int ordinal, long long x0, long long y0, long long x1, long long y1);

    Text::IBlock* m_table;
    bool m_clip;
    int m_columns = 0;
    int m_rows = 0;
    std::unordered_map<std::uint64_t, int> m_grid;           // position -> cell ordinal
    std::unordered_map<Text::ITableCell*, int> m_ordinals;   // cell -> its place among the children
    std::unordered_map<int, Text::ITableCell*> m_cells;      // ordinal -> cell
};

// The first cell child of the table whose span covers (row, column), or null; a null table or a
// child that is not a cell is an internal error. From the table's index while one lives (so that
// merged tables cost no quadratic search), else by a walk over the cells.
Text::ITableCell* FindTableCell(Text::IBlock* table, int row, int column);
} // namespace OXml
