/*
 * Folds the pieces of merged cells into the cell that starts the merge and takes them out of the
 * table. One pass over the pieces keeps the start of the open chain; each accepted piece widens
 * that start, hands over its blocks if the rule says so, and is then removed. Positions and spans
 * are read from the cells, so they must be set before the first join.
 */
#include "word/cellmerging.h"

#include <text/paragraph.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>

namespace Quillex
{
namespace
{
int MarkOf(const CMergedCellPiece& piece, bool horizontal)
{
    return horizontal ? piece.horizontal : piece.vertical;
}

// Only positions count here, not spans: after column 1 the next piece must stand at column 2 of
// the same row. The caller compares neighbouring pieces, not the start, so a chain can run over
// many cells.
bool Follows(Text::ITableCell* cell, Text::ITableCell* next, bool horizontal)
{
    const Korv::CPoint a = cell->GetPosition();
    const Korv::CPoint b = next->GetPosition();
    return horizontal ? (b.y == a.y && b.x == a.x + 1) : (b.x == a.x && b.y == a.y + 1);
}

void SortByColumn(std::vector<CMergedCellPiece>& pieces)
{
    std::sort(pieces.begin(), pieces.end(), [](const CMergedCellPiece& a, const CMergedCellPiece& b) {
        const Korv::CPoint pa = a.cell->GetPosition();
        const Korv::CPoint pb = b.cell->GetPosition();
        // Two different cells at one position would have no defined order, so they raise an error.
        if (pa.x == pb.x && pa.y == pb.y && a.cell != b.cell)
            KORV_INTERNAL_ERROR();
        return pa.x != pb.x ? pa.x < pb.x : pa.y < pb.y;
    });
}

void MoveContent(Text::ITableCell& start, Text::ITableCell& piece)
{
    while (Text::IBlock* child = piece.GetFirstChild())
    {
        Korv::CPtr<Text::IBlock> moved = piece.RemoveChild(child);
        auto* paragraph = dynamic_cast<Text::IParagraph*>(moved.Get());
        // The child is already out, so an empty piece means this was its last block. A length of 1
        // is the paragraph mark alone; an empty paragraph further up still moves.
        if (!piece.GetFirstChild() && paragraph && paragraph->GetLength() == 1)
            break;
        start.AppendChild(moved.Get());
    }
}

// A row whose cells were all joined into the rows above goes; the table itself never empties.
void RemoveWithEmptiedAncestors(Text::IBlock& block)
{
    Text::IBlock* parent = block.GetParent();
    KORV_ASSERT(parent);
    parent->RemoveChild(&block);
    while (parent && !parent->GetFirstChild())
    {
        if (dynamic_cast<Text::ITable*>(parent))
            KORV_INTERNAL_ERROR();
        // The next ancestor is read before the removal, as the parent may not outlive it.
        Text::IBlock* up = parent->GetParent();
        if (up)
            up->RemoveChild(parent);
        parent = up;
    }
}
} // namespace

std::vector<CMergedCellPiece> JoinMergedCells(std::vector<CMergedCellPiece> pieces, bool horizontal,
                                              const CCellJoinRule& rule)
{
    // Row by row, the cells (0,0) and (0,1) of one column are parted by (1,0); sorting makes them
    // neighbours.
    if (!horizontal)
        SortByColumn(pieces);
    std::vector<CMergedCellPiece> remaining;
    Text::ITableCell* start = nullptr;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const CMergedCellPiece& piece = pieces[i];
        // A joined piece leaves its table; its position still decides whether the chain goes on.
        const Korv::CPtr<Text::ITableCell> hold(piece.cell);
        const int mark = MarkOf(piece, horizontal);
        if (mark == cellMergeStart)
        {
            start = piece.cell;
            remaining.push_back(piece);
        }
        else if (mark == cellMergeContinue && start)
        {
            if (!JoinCellInto(*start, *piece.cell, horizontal, rule))
            {
                // A refused piece stays as a cell of its own and ends the chain, so continuing
                // pieces after it stay too.
                start = nullptr;
                remaining.push_back(piece);
            }
        }
        else
        {
            start = nullptr;
            remaining.push_back(piece);
        }
        if (i + 1 < pieces.size() && !Follows(piece.cell, pieces[i + 1].cell, horizontal))
            start = nullptr;
    }
    return remaining;
}

bool JoinCellInto(Text::ITableCell& start, Text::ITableCell& piece, bool horizontal, const CCellJoinRule& rule)
{
    const Korv::CSize a = start.GetSpan();
    const Korv::CSize c = piece.GetSpan();
    if (horizontal)
    {
        if (a.cy != c.cy || start.GetPosition().y != piece.GetPosition().y)
            KORV_INTERNAL_ERROR();
    }
    else
    {
        // A different width is an ordinary refusal and is found before anything changes; the other
        // mismatches raise an error.
        if (a.cx != c.cx)
            return false;
        if (start.GetPosition().x != piece.GetPosition().x)
            KORV_INTERNAL_ERROR();
    }
    if (rule.beforeJoin)
        rule.beforeJoin(start, piece, horizontal);
    if (horizontal)
        start.SetSpan(a.cx + c.cx, a.cy);
    else
        start.SetSpan(a.cx, a.cy + c.cy);
    if (rule.moveContent)
        MoveContent(start, piece);
    // A caller that reads the piece after this must hold a reference, as JoinMergedCells does.
    RemoveWithEmptiedAncestors(piece);
    return true;
}
} // namespace Quillex
