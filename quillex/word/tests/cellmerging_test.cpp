/*
 * Checks how JoinMergedCells turns flagged cell pieces into spanning cells. Each case describes
 * its pieces as data; BuildTable makes real rows and cells of them, and two passes join them,
 * first across and then down. The outcome is compared in two ways: as a dump of the table that is
 * left, and as a log of the accepted joins written by the beforeJoin callback.
 */
#include "word/cellmerging.h"

#include "generatortestsupport.h"

#include <text/position.h>

#include <string>
#include <vector>

using namespace WordTests;

namespace
{
// One cell to build, with its grid position, column span and merge flags. In the flags 1 starts a
// chain, 2 continues one and 0 takes no part.
struct CPiece
{
    int x;
    int y;
    int columns;
    int horizontal;
    int vertical;
    // One entry per paragraph; an empty string still makes a paragraph, only without text.
    std::vector<std::u16string> paragraphs;
    // The cell stands in a block of its own inside the row.
    bool wrapped = false;
};

struct CJoinCase
{
    const char* name;
    bool moveContent;
    std::vector<CPiece> pieces;
    // The rows expected inside the table, in the notation of Dump; the test adds the T4x3 around
    // them.
    std::string table;
    // One entry per accepted join: its direction and the start's column span at that moment.
    std::string joins;
};

Korv::CPtr<Text::IBlock> NewBlock(const char16_t* className)
{
    return Korv::CreateObject<Text::IBlock>(className);
}

// Pieces of one row follow each other; a new y starts a new row.
std::vector<Quillex::CMergedCellPiece> BuildTable(Text::ITextDocument* document, Text::ITable* table,
                                                  const std::vector<CPiece>& pieces)
{
    std::vector<Quillex::CMergedCellPiece> built;
    Text::IBlock* row = nullptr;
    int rowY = -1;
    for (const CPiece& piece : pieces)
    {
        // Starting from -1 makes the first piece open a row. Only a change of y is noticed, so the
        // pieces of a row must stand together in the list.
        if (piece.y != rowY)
        {
            Korv::CPtr<Text::IBlock> next = NewBlock(u"ZVK.Text.Block");
            table->AppendChild(next.Get());
            row = next.Get();
            rowY = piece.y;
        }
        Text::IBlock* holder = row;
        if (piece.wrapped)
        {
            Korv::CPtr<Text::IBlock> wrapper = NewBlock(u"ZVK.Text.Block");
            row->AppendChild(wrapper.Get());
            holder = wrapper.Get();
        }
        // The row or wrapper takes the cell in before position, span and content are set.
        auto cell = Korv::CreateObject<Text::ITableCell>(Text::tableCellClassName);
        holder->AppendChild(cell.Get());
        cell->SetPosition(piece.x, piece.y);
        cell->SetSpan(piece.columns, 1);
        for (const std::u16string& text : piece.paragraphs)
        {
            auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
            cell->AppendChild(paragraph.Get());
            if (!text.empty())
            {
                Korv::CPtr<Text::ITextPosition> at = document->CreatePosition(paragraph.Get(), 0);
                document->InsertTextWithFormat(text, at.Get(), {}, nullptr);
            }
        }
        // Holds a plain pointer to the cell, which stays in the table after the local reference is
        // gone.
        built.push_back({cell.Get(), piece.horizontal, piece.vertical});
    }
    return built;
}
} // namespace

TEST(CellMerging, ChainsJoinOnTheGrid)
{
    // In the first case b joins a while the start spans 1 column (h1), then the third piece joins
    // at span 2 (h2). The empty last paragraphs of both are dropped, so a and b remain in a cell
    // of 3x1, and the piece with flag 0 stays at column 3.
    const CJoinCase cases[] = {
        {"horizontal chain: content moves without the last empty paragraph",
         true,
         {{0, 0, 1, 1, 0, {u"a"}}, {1, 0, 1, 2, 0, {u"b", u""}}, {2, 0, 1, 2, 0, {u""}}, {3, 0, 1, 0, 0, {u"c"}}},
         "R(C0,0/3x1('a''b')C3,0/1x1('c'))",
         "h1 h2 "},
        {"horizontal chain: content goes with the piece",
         false,
         {{0, 0, 1, 1, 0, {u"a"}}, {1, 0, 1, 2, 0, {u"b"}}},
         "R(C0,0/2x1('a'))",
         "h1 "},
        // A gap, a piece without a start, or another row ends the chain.
        {"broken chains stay apart",
         true,
         {{0, 0, 1, 1, 0, {u"a"}}, {2, 0, 1, 2, 0, {u"b"}}, {3, 0, 1, 2, 0, {u"c"}}, {0, 1, 1, 2, 0, {u"d"}}},
         "R(C0,0/1x1('a')C2,0/1x1('b')C3,0/1x1('c'))R(C0,1/1x1('d'))",
         ""},
        // A refused join ends the chain: the next piece has no start to join.
        {"vertical join refused by another column span",
         true,
         {{0, 0, 1, 0, 1, {u"a"}}, {0, 1, 2, 0, 2, {u"b"}}, {0, 2, 2, 0, 2, {u"c"}}},
         "R(C0,0/1x1('a'))R(C0,1/2x1('b'))R(C0,2/2x1('c'))",
         ""},
        // The second row is left empty: it goes, and so does the block that held the piece.
        {"vertical chain empties a row",
         true,
         {{0, 0, 1, 0, 1, {u"a"}}, {1, 0, 1, 0, 0, {u"x"}}, {0, 1, 1, 0, 2, {u"b"}, true}, {0, 2, 1, 0, 2, {u"c"}},
          {1, 2, 1, 0, 0, {u"y"}}},
         "R(C0,0/1x3('a''b''c')C1,0/1x1('x'))R(C1,2/1x1('y'))",
         "v1 v1 "},
        {"a horizontally joined start goes on downwards",
         false,
         {{0, 0, 1, 1, 1, {u"a"}}, {1, 0, 1, 2, 0, {u"b"}}, {0, 1, 2, 0, 2, {u"c"}}},
         "R(C0,0/2x2('a'))",
         "h1 v2 "},
    };
    for (const CJoinCase& c : cases)
    {
        auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        Text::IBlock* body = document->GetBody();
        // Clears what a new document starts with, so that the section below is the body's only
        // child.
        body->RemoveAllChildren();
        Korv::CPtr<Text::IBlock> section = NewBlock(u"ZVK.Text.Block");
        body->AppendChild(section.Get());
        auto table = Korv::CreateObject<Text::ITable>(Text::tableClassName);
        section->AppendChild(table.Get());
        // The grid size is the same for all cases, even those that fill less of it.
        table->SetSize(4, 3);
        std::vector<Quillex::CMergedCellPiece> pieces = BuildTable(document.Get(), table.Get(), c.pieces);

        std::string joins;
        Quillex::CCellJoinRule rule;
        rule.moveContent = c.moveContent;
        // Called before the join takes effect, so the logged span does not yet include the piece
        // being joined.
        rule.beforeJoin = [&joins](Text::ITableCell& start, Text::ITableCell&, bool horizontal) {
            joins += horizontal ? 'h' : 'v';
            joins += std::to_string(start.GetSpan().cx);
            joins += ' ';
        };
        // The order matters for the last case: the pass across widens the start to 2 columns,
        // which matches the piece of span 2 below it, and only then can the pass down join them
        // (v2).
        pieces = Quillex::JoinMergedCells(std::move(pieces), true, rule);
        Quillex::JoinMergedCells(std::move(pieces), false, rule);
        EXPECT_EQ(Dump(document.Get(), table.Get()), "T4x3(" + c.table + ")") << c.name;
        EXPECT_EQ(joins, c.joins) << c.name;
    }
}
