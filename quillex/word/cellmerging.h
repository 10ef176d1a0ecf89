// Merged table cells of the Word family: a file marks each piece of a merged cell, the first one
// as the start of the merge and the others as continuing it. Once the pieces stand on the grid
// (position and span), the pieces that continue a start directly after it, to its right or below
// it, are joined into it.
#pragma once

#include <functional>
#include <vector>

namespace Text
{
class ITableCell;
}

namespace Quillex
{
inline constexpr int cellMergeStart = 1;
inline constexpr int cellMergeContinue = 2;

// A cell and its merge marks, 0 (none), cellMergeStart or cellMergeContinue; any other value
// counts as none.
struct CMergedCellPiece
{
    Text::ITableCell* cell = nullptr;
    int horizontal = 0;
    int vertical = 0;
};

// What joining a piece into its start does beyond the spans.
struct CCellJoinRule
{
    // The joined piece's blocks move to the end of the start's, except a last paragraph that
    // holds nothing but its mark; otherwise they go with the piece.
    bool moveContent = true;
    // Called once a join is accepted, before the start's span grows.
    std::function<void(Text::ITableCell& start, Text::ITableCell& piece, bool horizontal)> beforeJoin;
};

// Joins the chains of one direction. The pieces come row by row and left to right; a chain goes
// on while the next piece stands in the same row one column on (horizontal), or in the same column
// one row down (vertical, the pieces taken column by column). A joined piece leaves its parent,
// and every ancestor it leaves empty goes too. Returns the pieces that remain, in the order taken.
std::vector<CMergedCellPiece> JoinMergedCells(std::vector<CMergedCellPiece> pieces, bool horizontal,
                                              const CCellJoinRule& rule);

// Joins one piece into a start: false, with nothing changed, when a vertical join meets another
// column span.
bool JoinCellInto(Text::ITableCell& start, Text::ITableCell& piece, bool horizontal, const CCellJoinRule& rule);
} // namespace Quillex
