/*
 * Checks that a table turns its cells into a grid where each slot belongs to one cell, and that it
 * gathers content outside them without losing text. The Tables tests build trees through the
 * fixture, normalize them and compare geometry in document order, so the place of a filler in the
 * tree counts as much as its position. The TableGaps tests call the planning functions straight on
 * rectangles and compare them with slot-by-slot versions written here. Those versions hold an
 * entry for each slot and suit small grids only.
 */
#include "blockkinds_helpers.h"

#include "engine/auxbody.h"
#include "engine/tablegridgaps.h"
#include "engine/tableimpl.h"

#include <text/body.h>
#include <text/table.h>

#include <climits>
#include <random>
#include <set>
#include <sstream>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
struct CCellGeometry
{
    int x, y, cx, cy;
    friend bool operator==(const CCellGeometry&, const CCellGeometry&) = default;
};

std::ostream& operator<<(std::ostream& out, const CCellGeometry& g)
{
    return out << "(" << g.x << "," << g.y << " " << g.cx << "x" << g.cy << ")";
}

struct Tables : DocumentFixture
{
    CPtr<CTable> table;

    // Tests also call this in loops: each call appends one more table to the same body and turns
    // table to it. The tables of earlier rounds stay in the document's tree.
    void SetUp() override
    {
        CPtr<ITable> made = Append<ITable>(body, tableClassName);
        table = dynamic_cast<CTable*>(made.Get());
        ASSERT_TRUE(table);
    }
    // A cell with a paragraph, straight under the table.
    CPtr<CTableCell> AddCell(const CCellGeometry& g, IBlock* parent = nullptr)
    {
        CPtr<ITableCell> cell = Append<ITableCell>(parent ? parent : table.Get(), tableCellClassName);
        cell->SetPosition(g.x, g.y);
        cell->SetSpan(g.cx, g.cy);
        AppendParagraph(cell.Get());
        return CPtr<CTableCell>(dynamic_cast<CTableCell*>(cell.Get()));
    }
    std::vector<CPtr<CTableCell>> Cells() const
    {
        std::vector<CPtr<CTableCell>> cells;
        table->CollectCells(cells);
        return cells;
    }
    std::vector<CCellGeometry> Geometry() const
    {
        std::vector<CCellGeometry> out;
        for (const CPtr<CTableCell>& cell : Cells())
            out.push_back({cell->GetPosition().x, cell->GetPosition().y, cell->GetSpan().cx, cell->GetSpan().cy});
        return out;
    }
    int ParagraphsIn(const CBlock* block) const
    {
        int count = block->IsParagraph() ? 1 : 0;
        for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            count += ParagraphsIn(child);
        return count;
    }
    // Every slot of the table's size is covered by exactly one cell and no cell reaches outside.
    void ExpectExactGrid() const
    {
        Korv::CSize size = table->GetSize();
        ASSERT_GE(size.cx, 1);
        ASSERT_GE(size.cy, 1);
        // One counter per slot, row after row: slot (x, y) is at y * cx + x. The memory grows with
        // the area, so this is no check for very large sheets.
        std::vector<int> covered(static_cast<size_t>(size.cx) * size.cy, 0);
        for (const CCellGeometry& g : Geometry())
        {
            // Has to come before the counting, where a cell reaching outside would write past the
            // vector. The assertion leaves only this helper, and the calling test goes on.
            ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.cx >= 1 && g.cy >= 1 && g.x + g.cx <= size.cx &&
                        g.y + g.cy <= size.cy)
                << g;
            for (int y = g.y; y < g.y + g.cy; ++y)
                for (int x = g.x; x < g.x + g.cx; ++x)
                    ++covered[static_cast<size_t>(y) * size.cx + x];
        }
        for (int c : covered)
            EXPECT_EQ(c, 1);
    }
};

struct CGridCase
{
    const char* name;
    Korv::CSize declared;
    std::vector<CCellGeometry> cells;
    std::vector<CCellGeometry> expected; // in document order, fillers included
    Korv::CSize size;
};
} // namespace

TEST_F(Tables, NormalizationArrangesTheGrid)
{
    // Cells are placed in document order. A cell that starts inside an earlier one cuts that one:
    // 2x1 at (0,0) ends at column 1 when another cell starts there. A cell that runs into a placed
    // one is cut itself: 3x1 at (0,0) stops before the cell at (1,0), and the grid is 2x1. In the
    // left-edge case the gap at (1,0) is filled first by widening (0,0) to two columns; it is then
    // too wide for the gap at (0,1), which gets a filler after (2,0), the last cell of the row
    // above.
    const CGridCase cases[] = {
        {"gap widens the left neighbour", {3, 1}, {{0, 0, 1, 1}, {2, 0, 1, 1}}, {{0, 0, 2, 1}, {2, 0, 1, 1}}, {3, 1}},
        {"overlap cuts the occupant", {0, 0}, {{0, 0, 2, 1}, {1, 0, 1, 1}}, {{0, 0, 1, 1}, {1, 0, 1, 1}}, {2, 1}},
        {"overlap cuts the later cell", {0, 0}, {{1, 0, 1, 1}, {0, 0, 3, 1}}, {{1, 0, 1, 1}, {0, 0, 1, 1}}, {2, 1}},
        {"vertical overlap", {0, 0}, {{0, 0, 1, 3}, {0, 1, 1, 1}}, {{0, 0, 1, 1}, {0, 1, 1, 1}}, {1, 2}},
        {"trimmed to the one cell", {0, 0}, {{2, 3, 1, 1}}, {{0, 0, 1, 1}}, {1, 1}},
        {"missing corner widens the lower left",
         {2, 2},
         {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}},
         {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 2, 1}},
         {2, 2}},
        {"a neighbour from above lengthens the upper one",
         {0, 0},
         {{0, 0, 1, 2}, {1, 0, 1, 1}},
         {{0, 0, 1, 2}, {1, 0, 1, 2}},
         {2, 2}},
        // The filler goes after the cell left of its gap...
        {"a gap no neighbour fits gets a filler",
         {0, 0},
         {{0, 0, 1, 2}, {1, 0, 2, 1}, {2, 1, 1, 1}},
         {{0, 0, 1, 2}, {1, 1, 1, 1}, {1, 0, 2, 1}, {2, 1, 1, 1}},
         {3, 2}},
        // ... or, at the left edge, after the last cell of the row above.
        {"a filler at the left edge",
         {0, 0},
         {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 1, 2}},
         {{0, 0, 2, 1}, {1, 1, 1, 1}, {2, 0, 1, 2}, {0, 1, 1, 1}},
         {3, 2}},
        {"negative position and empty span are corrected", {0, 0}, {{-4, 0, 0, -2}, {1, 0, 1, 1}},
         {{0, 0, 1, 1}, {1, 0, 1, 1}}, {2, 1}},
    };
    for (const CGridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        table->SetSize(c.declared.cx, c.declared.cy);
        for (const CCellGeometry& g : c.cells)
            AddCell(g);
        document->Normalize();
        EXPECT_EQ(Geometry(), c.expected);
        EXPECT_EQ(table->GetSize(), c.size);
        ExpectExactGrid();
        // One paragraph for each cell: those given keep theirs and a filler brings its own.
        EXPECT_EQ(ParagraphsIn(table.Get()), static_cast<int>(c.expected.size()));
    }
}

TEST_F(Tables, RandomCellSetsBecomeExactGridsThatStayPut)
{
    std::mt19937 random(1717);
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE(round);
        SetUp();
        // Small ranges make collisions frequent; -1 for a place and 0 for a span bring in values
        // that have to be corrected.
        std::uniform_int_distribution<int> count(1, 9), place(-1, 6), span(0, 4);
        int cells = count(random);
        std::vector<CCellGeometry> made;
        CPtr<IBlock> row = Append(table.Get(), blockClassName); // a grouping block, as rows are
        for (int i = 0; i < cells; ++i)
        {
            made.push_back({place(random), place(random), span(random), span(random)});
            // The row block was appended first, so the cells with an odd number come before the
            // even ones in document order.
            AddCell(made.back(), i % 2 ? row.Get() : nullptr);
        }
        table->Normalize();
        ExpectExactGrid();
        // No text is lost: a cell at the position of an earlier one hands it its paragraph.
        EXPECT_GE(ParagraphsIn(table.Get()), cells);
        std::vector<CCellGeometry> arranged = Geometry();
        int paragraphs = ParagraphsIn(table.Get());
        // A second pass over an exact grid must change nothing, neither cells nor paragraphs.
        table->Normalize();
        EXPECT_EQ(Geometry(), arranged);
        EXPECT_EQ(ParagraphsIn(table.Get()), paragraphs);
        if (HasFailure())
        {
            for (const CCellGeometry& g : made)
                ADD_FAILURE() << "input " << g;
            break;
        }
    }
}

TEST_F(Tables, TwoCellsAtOnePositionAreMerged)
{
    CPtr<CTableCell> first = AddCell({1, 1, 2, 1});
    CPtr<CTableCell> second = AddCell({1, 1, 1, 2});
    IBlock* moved = second->GetFirstChild();
    // Anchored at the cell itself: placing an aux body among text-anchored ones comes later.
    CPtr<CAuxBody> note(new CAuxBody(second.Get(), CAuxBody::anchorBlock, 0));
    second->InsertAuxBody(note.Get(), 0);
    document->Normalize();
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(first->GetLastChild(), moved);
    ASSERT_EQ(first->GetAuxBodyCount(), 1); // its note too, still in the document
    EXPECT_EQ(first->GetAuxBody(0), note.Get());
    EXPECT_EQ(note->GetAnchorParagraph(), static_cast<IBlock*>(first.Get()));
    // The document still has one note: it was anchored anew to the first cell, neither lost with
    // the second nor copied.
    EXPECT_EQ(document->GetAuxBodyCount(), 1);
    // The first cell keeps its own 2x1 span, the second's 1x2 is dropped, and the merged cell
    // moves from (1,1) to the origin.
    EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{{0, 0, 2, 1}}));
    ExpectExactGrid();
}

TEST_F(Tables, FarOffOrHugeGeometryIsNoHugeGrid)
{
    // The far edge is INT_MAX exactly, the last value that doesn't overflow. The empty space
    // before the cell is trimmed away.
    AddCell({INT_MAX - 1, INT_MAX - 1, 1, 1});
    document->Normalize();
    EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{{0, 0, 1, 1}}));
    EXPECT_EQ(table->GetSize(), Korv::CSize(1, 1));

    // The first ends at INT_MAX + INT_MAX, which doesn't fit an int; the second spans 25 million
    // slots from the position the small cell already has.
    for (CCellGeometry huge : {CCellGeometry{INT_MAX, 0, INT_MAX, 1}, CCellGeometry{0, 0, 5000, 5000}})
    {
        SCOPED_TRACE(testing::PrintToString(huge));
        SetUp();
        AddCell({0, 0, 1, 1});
        AddCell(huge);
        // Only this table is normalized: the one of the round before is still in the body with its
        // huge cell.
        EXPECT_THROW(table->Normalize(), Korv::CCheckException);
        // Refused before the grid changed anything.
        EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{{0, 0, 1, 1}, huge}));
    }
}

// Cells far apart on a sheet of 16,384 columns and 1,048,576 rows: a grid of slots would take
// billions of them; the cells and spans come out as the slot-by-slot rules give them.
TEST_F(Tables, FarApartCellsArrangeByTheirNumberNotTheirArea)
{
    const int right = 16383, bottom = 1048575;
    // In the first case (0,0) widens over its free row to 16384 columns and then lengthens down to
    // the row above the corner cell. The last row has 16383 free slots, too few for a cell 16384
    // wide, so it gets a filler. In the diagonal, (0,0) stops above row 500000; the 8000 columns
    // left of the middle cell become a filler 548576 rows deep, and the middle cell grows to 8384
    // by 548575, leaving a last filler of 8383 by 1 beside the corner.
    const CGridCase cases[] = {
        {"a value in the far corner",
         {0, 0},
         {{0, 0, 1, 1}, {right, bottom, 1, 1}},
         {{0, 0, right + 1, bottom}, {0, bottom, right, 1}, {right, bottom, 1, 1}},
         {right + 1, bottom + 1}},
        {"the same, far off the origin",
         {0, 0},
         {{1000000, 2000000, 1, 1}, {1000000 + right, 2000000 + bottom, 1, 1}},
         {{0, 0, right + 1, bottom}, {0, bottom, right, 1}, {right, bottom, 1, 1}},
         {right + 1, bottom + 1}},
        {"a diagonal",
         {0, 0},
         {{0, 0, 1, 1}, {8000, 500000, 1, 1}, {right, bottom, 1, 1}},
         {{0, 0, right + 1, 500000},
          {0, 500000, 8000, bottom + 1 - 500000},
          {8000, bottom, right - 8000, 1},
          {8000, 500000, right + 1 - 8000, bottom - 500000},
          {right, bottom, 1, 1}},
         {right + 1, bottom + 1}},
        {"blank runs around the values already fill it",
         {0, 0},
         {{0, 0, 1, 1}, {1, 0, right, 1}, {0, 1, right + 1, bottom - 1}, {0, bottom, right, 1}, {right, bottom, 1, 1}},
         {{0, 0, 1, 1}, {1, 0, right, 1}, {0, 1, right + 1, bottom - 1}, {0, bottom, right, 1}, {right, bottom, 1, 1}},
         {right + 1, bottom + 1}},
    };
    for (const CGridCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const CCellGeometry& g : c.cells)
            AddCell(g);
        document->Normalize();
        // Compared cell by cell and not with ExpectExactGrid, whose counters would number 2^34
        // here.
        EXPECT_EQ(Geometry(), c.expected);
        EXPECT_EQ(table->GetSize(), c.size);
        EXPECT_EQ(ParagraphsIn(table.Get()), static_cast<int>(c.expected.size()));
    }
}

// Straight on the rectangles: a long diagonal across the sheet is filled with a few spanning
// cells per cell, quickly, and a plan longer than its bound is refused.
TEST(TableGaps, ADiagonalIsFilledByTheNumberOfItsCells)
{
    const int columns = 16384, rows = 1048576, cells = 16000;
    std::vector<Korv::CRect> diagonal;
    for (int i = 0; i < cells; ++i)
    {
        // Spreads the cells evenly from the first row to the last: i = 0 gives row 0 and i = 15999
        // gives row 1048575. The product reaches about 16.8 billion and needs long long.
        int x = i, y = static_cast<int>(static_cast<long long>(i) * (rows - 1) / (cells - 1));
        diagonal.emplace_back(x, y, x + 1, y + 1);
    }
    std::vector<Korv::CRect> rects = diagonal;
    // The bound of four steps a cell is the cost check: a filling by places would pass it by far.
    std::vector<CGapStep> plan = PlanGapFilling(rects, columns, rows, 4 * cells);
    // Every place is covered exactly once.
    long long area = 0;
    // The whole sheet is 2^34 places, too many to visit one by one and too many for an int, so the
    // areas are summed.
    for (const Korv::CRect& r : rects)
        area += static_cast<long long>(r.Width()) * r.Height();
    EXPECT_EQ(area, static_cast<long long>(columns) * rows);

    // The first plan changed the rectangles, so the second starts from the saved ones. With one
    // step a cell allowed instead of four, the plan doesn't fit.
    rects = diagonal;
    EXPECT_THROW(PlanGapFilling(rects, columns, rows, cells), Korv::CCheckException);
}

namespace
{
// The gaps filled slot by slot over a whole grid: the oracle for small grids.
std::vector<CGapStep> FillSlotBySlot(std::vector<Korv::CRect>& rects, int columns, int rows)
{
    // Holds the index of the cell in each slot, -1 for a free one.
    std::vector<int> slots(static_cast<size_t>(columns) * rows, -1);
    auto slot = [&](int x, int y) -> int& { return slots[static_cast<size_t>(y) * columns + x]; };
    auto fill = [&](int cell, const Korv::CRect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                slot(x, y) = cell;
    };
    // An empty rectangle fills no slot but keeps its index, so the numbers in the steps still
    // match the input.
    for (size_t i = 0; i < rects.size(); ++i)
        fill(static_cast<int>(i), rects[i]);
    std::vector<CGapStep> steps;
    // Slots are visited in row order and each step is written back at once, so a gap sees what the
    // ones before it left. Slots to the left and in the row above are filled by then, and their
    // index is never -1.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            if (slot(x, y) != -1)
                continue;
            int w = 0;
            while (x + w < columns && slot(x + w, y) == -1)
                ++w;
            int h = 0;
            // Adds a row only while the whole run is free in it: h += free adds 0 for the first
            // blocked row, and free then ends the loop. The run's own row counts, so h is at least
            // 1.
            for (bool free = true; free && y + h < rows; h += free)
                for (int c = x; c < x + w; ++c)
                    free = free && slot(c, y + h) == -1;
            if (x > 0)
            {
                int cell = slot(x - 1, y);
                Korv::CRect& r = rects[static_cast<size_t>(cell)];
                // The left neighbour is widened only if it starts in this row and the gap is as
                // deep as it is high; otherwise it would stop being a rectangle or run into
                // another cell. A gap of two columns and three rows beside a cell one row high
                // gives it only the top row, and the other rows are met again later.
                if (!(y > 0 && slot(x - 1, y - 1) == cell) && h >= r.Height())
                {
                    fill(cell, Korv::CRect(x, y, x + w, y + r.Height()));
                    r.right += w;
                    steps.push_back({CGapStep::widen, cell, r});
                    continue;
                }
            }
            if (y > 0)
            {
                int cell = slot(x, y - 1);
                Korv::CRect& r = rects[static_cast<size_t>(cell)];
                // The same from above: the upper cell must start in this column and be no wider
                // than the gap. It takes only its own width; the rest of the gap is met at the
                // next columns.
                if (!(x > 0 && slot(x - 1, y - 1) == cell) && w >= r.Width())
                {
                    fill(cell, Korv::CRect(x, y, x + r.Width(), y + h));
                    r.bottom += h;
                    steps.push_back({CGapStep::lengthen, cell, r});
                    continue;
                }
            }
            // A filler takes the whole gap and the next free index, so it must be made before
            // push_back changes the size.
            CGapStep step{CGapStep::filler, static_cast<int>(rects.size()), Korv::CRect(x, y, x + w, y + h)};
            // The anchor is the cell to go after: the left neighbour or, at the left edge, the
            // cell in the last slot of the row above. Only a gap at (0,0) has neither and goes
            // before the first cell.
            if (x > 0)
                step.anchor = slot(x - 1, y);
            else if (y > 0)
                step.anchor = slot(columns - 1, y - 1);
            else
                step.link = CGapStep::beforeFirst;
            rects.push_back(step.rect);
            fill(step.cell, step.rect);
            steps.push_back(step);
        }
    return steps;
}

std::string Describe(const CGapStep& s)
{
    std::ostringstream out;
    out << s.kind << " cell " << s.cell << " (" << s.rect.left << "," << s.rect.top << ")-(" << s.rect.right << ","
        << s.rect.bottom << ") link " << s.link << " " << s.anchor;
    return out.str();
}
} // namespace

TEST(TableGaps, TheSweepFillsAsSlotBySlot)
{
    std::mt19937 random(2029);
    for (int round = 0; round < 2000; ++round)
    {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> size(1, 9);
        int columns = size(random), rows = size(random);
        std::uniform_int_distribution<int> x(0, columns - 1), y(0, rows - 1), tries(0, 12);
        std::vector<Korv::CRect> rects;
        for (int i = tries(random); i > 0; --i)
        {
            int left = x(random), top = y(random);
            // Width and height are taken modulo the room left, so a rectangle never leaves the
            // grid: with 5 columns and left = 3, a draw of 4 gives 4 % 2 = 0 and a width of 1.
            Korv::CRect r(left, top, left + 1 + x(random) % (columns - left), top + 1 + y(random) % (rows - top));
            bool free = true;
            for (const Korv::CRect& o : rects)
                free = free && (o.right <= r.left || r.right <= o.left || o.bottom <= r.top || r.bottom <= o.top);
            rects.push_back(free ? r : Korv::CRect()); // an empty one stands for a merged cell
        }
        std::vector<Korv::CRect> swept = rects, slotted = rects;
        // A step fills at least one slot and the grid has 81 at most, so a plan that matches stays
        // far below the bound of 1000.
        std::vector<CGapStep> plan = PlanGapFilling(swept, columns, rows, 1000);
        std::vector<CGapStep> expected = FillSlotBySlot(slotted, columns, rows);
        ASSERT_EQ(plan.size(), expected.size());
        for (size_t i = 0; i < plan.size(); ++i)
        {
            const CGapStep &a = plan[i], &b = expected[i];
            ASSERT_TRUE(a.kind == b.kind && a.cell == b.cell && a.rect == b.rect && a.link == b.link &&
                        (a.link != CGapStep::afterCell || a.anchor == b.anchor))
                << i << ": " << Describe(a) << " instead of " << Describe(b);
        }
    }
}

namespace
{
// A random tiling of columns x rows, its cells in row order, as a sheet import writes them.
std::vector<Korv::CRect> TileInRowOrder(std::mt19937& random, int columns, int rows)
{
    std::vector<bool> taken(static_cast<size_t>(columns) * rows, false);
    auto at = [&](int x, int y) { return taken[static_cast<size_t>(y) * columns + x]; };
    std::uniform_int_distribution<int> span(1, 3), plain(0, 2);
    std::vector<Korv::CRect> rects;
    // Each slot still free starts the next cell, so the cells come out ordered by top and then
    // left, and no slot is left over.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            if (at(x, y))
                continue;
            int cx = 1, cy = 1;
            if (plain(random) == 0) // most cells take one place
            {
                cx = span(random);
                cy = span(random);
            }
            // The span is cut where the sheet ends or another cell begins: three columns drawn at
            // column 6 of 8 become two.
            int width = 0;
            while (width < cx && x + width < columns && !at(x + width, y))
                ++width;
            int height = 1;
            for (bool free = true; free && height < cy && y + height < rows; height += free)
                for (int c = x; c < x + width; ++c)
                    free = free && !at(c, y + height);
            for (int r = y; r < y + height; ++r)
                for (int c = x; c < x + width; ++c)
                    taken[static_cast<size_t>(r) * columns + c] = true;
            rects.emplace_back(x, y, x + width, y + height);
        }
    return rects;
}

// Slot by slot: every place covered once, and each cell starts after the one before it in row order.
bool CoversOnceInRowOrder(const std::vector<Korv::CRect>& rects, int columns, int rows)
{
    std::vector<int> covered(static_cast<size_t>(columns) * rows, 0);
    for (size_t i = 0; i < rects.size(); ++i)
    {
        const Korv::CRect& r = rects[i];
        if (r.left < 0 || r.top < 0 || r.right > columns || r.bottom > rows || r.right <= r.left ||
            r.bottom <= r.top)
            return false;
        // Strict order also refuses the same position twice. The pair compares the row first and
        // then the column.
        if (i > 0 && std::pair(r.top, r.left) <= std::pair(rects[i - 1].top, rects[i - 1].left))
            return false;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ++covered[static_cast<size_t>(y) * columns + x];
    }
    return std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; });
}
} // namespace

// The one-pass check takes every tiling written in row order, and nothing the full arrangement
// would change: it answers as the slots do on tilings with a cell dropped, cut, widened, doubled
// or moved out of order.
TEST(TableGaps, TheRowOrderCheckAcceptsWhatNeedsNothing)
{
    std::mt19937 random(4111);
    enum Change { none, drop, cut, widen, lengthen, twice, swap, changes };
    for (int round = 0; round < 3000; ++round)
    {
        SCOPED_TRACE(round);
        std::uniform_int_distribution<int> size(1, 8), change(0, changes - 1);
        int columns = size(random), rows = size(random);
        std::vector<Korv::CRect> rects = TileInRowOrder(random, columns, rows);
        // At least every fourth round keeps the tiling as made, so that acceptance is tested often
        // enough too.
        Change made = round % 4 == 0 ? none : static_cast<Change>(change(random));
        size_t i = std::uniform_int_distribution<size_t>(0, rects.size() - 1)(random);
        size_t j = std::uniform_int_distribution<size_t>(0, rects.size() - 1)(random);
        switch (made)
        {
        case drop: rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i)); break;
        // Takes a column if more than one is left, and always a row, so a cell one row high
        // becomes empty.
        case cut: rects[i].right = std::max(rects[i].left + 1, rects[i].right - 1), --rects[i].bottom; break;
        case widen: rects[i].right = std::min(columns, rects[i].right + 1); break;
        case lengthen: rects[i].bottom = std::min(rows, rects[i].bottom + 1); break;
        case twice: rects.insert(rects.begin() + static_cast<std::ptrdiff_t>(j), rects[i]); break;
        case swap: std::swap(rects[i], rects[j]); break;
        default: break;
        }
        // Computed and not assumed from the change, since some change nothing: widening at the
        // right edge or swapping a cell with itself still leaves a valid tiling.
        bool expected = CoversOnceInRowOrder(rects, columns, rows);
        // Checks the helpers against each other: an unchanged tiling must pass the slot count.
        ASSERT_TRUE(made != none || expected);
        ASSERT_EQ(TilesInRowOrder(rects, columns, rows), expected) << "change " << made;
        if (expected)
        {
            // Nothing left to fill: the full arrangement would keep every cell as it is.
            std::vector<Korv::CRect> planned = rects;
            EXPECT_TRUE(PlanGapFilling(planned, columns, rows, 1000).empty());
            EXPECT_EQ(planned, rects);
        }
    }
    EXPECT_FALSE(TilesInRowOrder({}, 1, 1));
}

// A sheet written row after row under its row blocks, with merged places and off the origin: the
// cells keep their tree and spans and move to the origin; one missing cell still gets its filler.
TEST_F(Tables, ASheetWrittenRowByRowMovesToTheOriginAsItIs)
{
    // The sheet starts at column 2 and row 1, so each cell moves by (-2, -1): {5, 1, 1, 2} becomes
    // {3, 0, 1, 2}.
    const std::vector<std::vector<CCellGeometry>> sheet = {
        {{2, 1, 1, 1}, {3, 1, 2, 1}, {5, 1, 1, 2}},
        {{2, 2, 2, 2}, {4, 2, 1, 1}},
        {{4, 3, 2, 1}},
    };
    // The second round leaves out {4, 2, 1, 1}. No neighbour can take that slot: the one on the
    // left is two rows high and the one above two columns wide. A filler of the same geometry
    // stands there, and both rounds expect the same list.
    for (bool gap : {false, true})
    {
        SCOPED_TRACE(gap);
        SetUp();
        std::vector<CPtr<CTableCell>> added;
        for (const std::vector<CCellGeometry>& cells : sheet)
        {
            CPtr<IBlock> row = Append(table.Get(), blockClassName);
            for (const CCellGeometry& g : cells)
                if (!(gap && g.x == 4 && g.y == 2))
                    added.push_back(AddCell(g, row.Get()));
        }
        document->Normalize();
        EXPECT_EQ(table->GetSize(), Korv::CSize(4, 3));
        ExpectExactGrid();
        EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{
                                  {0, 0, 1, 1}, {1, 0, 2, 1}, {3, 0, 1, 2}, {0, 1, 2, 2}, {2, 1, 1, 1}, {2, 2, 2, 1}}));
        // The missing cell's filler comes after the cell left of it, with a paragraph of its own.
        std::vector<CPtr<CTableCell>> cells = Cells();
        if (gap)
        {
            ASSERT_EQ(cells.size(), added.size() + 1);
            EXPECT_EQ(ParagraphsIn(cells[4].Get()), 1);
            cells.erase(cells.begin() + 4);
        }
        EXPECT_EQ(cells, added);
    }
}

namespace
{
// The tree below a block: P a paragraph, B a block, T a table, a cell with its geometry.
std::string Dump(const CBlock* block)
{
    // A paragraph is a leaf; any other block shows its children in brackets, so a table with one
    // cell in a row reads T[B[C(0,0 1x1)[P]]].
    std::ostringstream out;
    if (block->IsParagraph())
        return "P";
    if (const auto* cell = dynamic_cast<const CTableCell*>(block))
        out << "C" << CCellGeometry{cell->GetPosition().x, cell->GetPosition().y, cell->GetSpan().cx,
                                    cell->GetSpan().cy};
    else
        out << (block->IsTable() ? "T" : "B");
    out << "[";
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        out << Dump(child);
    out << "]";
    return out.str();
}
} // namespace

// Sheets written row by row, with rows or without, with a cell missing or not, with content
// outside the cells in the places a document may hold it: normalizing the table leaves the same
// tree as arranging its grid and then gathering its strays.
TEST_F(Tables, SheetsNormalizeAsArrangingThenGathering)
{
    std::mt19937 random(6007);
    std::uniform_int_distribution<int> size(1, 5), coin(0, 1), quarter(0, 3);
    for (int round = 0; round < 400; ++round)
    {
        SCOPED_TRACE(round);
        SetUp();
        const int columns = size(random), rows = size(random);
        std::vector<Korv::CRect> rects = TileInRowOrder(random, columns, rows);
        // Sometimes one cell is missing, which leaves a gap inside the sheet or, at its edge, may
        // make the sheet smaller. At least one cell stays.
        if (quarter(random) == 0 && rects.size() > 1)
            rects.erase(rects.begin() + std::uniform_int_distribution<std::ptrdiff_t>(0, rects.size() - 1)(random));
        const bool inRows = coin(random), firstBlock = quarter(random) != 0, lastBlock = quarter(random) == 0,
                   tableInFirst = quarter(random) == 0;
        // A row holds a paragraph: none, the first or the last.
        const int strayRow = quarter(random) == 0 ? coin(random) ? rects.front().top : rects.back().top : -1;
        // A table among the rows, holding this table's first cell or one after all others; its
        // cell is at its own origin once it is normalized.
        enum Nested { none, first, firstInRow, last };
        Nested nested = static_cast<Nested>(quarter(random));
        if (nested == firstInRow && !inRows)
            nested = first;
        // If the nested table holds the first cell, the sheet has to start at (0,0): the nested
        // table moves its cell to its own origin, and only then is that also its place here.
        // Otherwise the sheet may be off by 3 columns and 2 rows.
        const Korv::CPoint origin(nested == first || nested == firstInRow ? 0 : coin(random) * 3,
                                  nested == first || nested == firstInRow ? 0 : coin(random) * 2);
        auto addCell = [&](IBlock* into, const Korv::CRect& r)
        {
            CPtr<ITableCell> cell = Append<ITableCell>(into, tableCellClassName);
            cell->SetPosition(origin.x + r.left, origin.y + r.top);
            cell->SetSpan(r.Width(), r.Height());
            AppendParagraph(cell.Get());
        };

        // The same table twice, made from the same choices.
        auto build = [&](IBlock* into)
        {
            IBlock* row = nullptr;
            int rowTop = -1;
            if (firstBlock)
            {
                CPtr<IBlock> block = Append(into, blockClassName);
                AppendParagraph(block.Get());
                if (tableInFirst)
                {
                    CPtr<IBlock> inner = Append(block.Get(), tableClassName);
                    AppendParagraph(Append(inner.Get(), blockClassName).Get());
                }
            }
            for (const Korv::CRect& r : rects)
            {
                // The cells come in row order, so a new top means a new row block; a row in which
                // no cell starts gets none.
                if (inRows && r.top != rowTop)
                {
                    row = Append(into, blockClassName).Get();
                    rowTop = r.top;
                    if (r.top == strayRow)
                        AppendParagraph(row);
                }
                IBlock* parent = inRows ? row : into;
                if (&r == &rects.front() && (nested == first || nested == firstInRow))
                    parent = Append(nested == first ? into : row, tableClassName).Get();
                addCell(parent, r);
            }
            // Its cell is put at row rows + 1, below all others, so that it stays last in row
            // order.
            if (nested == last)
                addCell(Append(into, tableClassName).Get(), Korv::CRect(0, rows + 1, 1, rows + 2));
            if (lastBlock)
                AppendParagraph(Append(into, blockClassName).Get());
        };
        build(table.Get());
        CPtr<CTable> other(dynamic_cast<CTable*>(Append<ITable>(body, tableClassName).Get()));
        build(other.Get());
        const std::string made = Dump(table.Get());
        ASSERT_EQ(made, Dump(other.Get()));

        table->Normalize();
        // The qualified name calls the base version, not the table's override. The grid is
        // arranged before the strays are gathered, and table->Normalize() has to give the same
        // tree whichever way it takes.
        other->CBlock::Normalize(); // the children first, nested tables among them
        other->ArrangeGrid();
        other->GatherStrays();
        EXPECT_EQ(Dump(table.Get()), Dump(other.Get())) << "made " << made;
        EXPECT_EQ(table->GetSize(), other->GetSize());
        if (HasFailure())
            break;
    }
}

TEST_F(Tables, ContentOutsideCellsIsGatheredIntoOnePlainBlock)
{
    CPtr<IBlock> stray = AppendParagraph(table.Get());
    CPtr<IBlock> row = Append(table.Get(), blockClassName);
    AddCell({0, 0, 1, 1}, row.Get());
    CPtr<IBlock> loose = AppendParagraph(row.Get());
    document->Normalize();
    // Both strays, one straight under the table and one inside the row, end up in a single block
    // that becomes the table's first child.
    CBlock* gathered = table->GetFirstChild();
    ASSERT_TRUE(gathered->IsPlainBlock());
    EXPECT_EQ(stray->GetParent(), gathered);
    EXPECT_EQ(loose->GetParent(), gathered);
    EXPECT_EQ(gathered->GetNext(), row.Get()); // the row keeps only its cell
    EXPECT_EQ(row->GetFirstChild(), row->GetLastChild());

    int children = 0;
    for (CBlock* child = table->GetFirstChild(); child; child = child->GetNext())
        ++children;
    // A second pass meets paragraphs outside cells again, now in the gathered block, and must
    // leave them there: same block, same number of children.
    document->Normalize();
    int again = 0;
    for (CBlock* child = table->GetFirstChild(); child; child = child->GetNext())
        ++again;
    EXPECT_EQ(again, children);
    EXPECT_EQ(table->GetFirstChild(), gathered);
}

TEST_F(Tables, AnEmptyTableGetsItsBlockThenItsFillerCell)
{
    // One pass doesn't bring an empty table to its final state: the first gives it a plain block
    // with a paragraph and no cell, the second adds a 1x1 filler behind that block.
    document->Normalize();
    CBlock* block = table->GetFirstChild();
    ASSERT_TRUE(block && block->IsPlainBlock());
    EXPECT_EQ(block, table->GetLastChild());
    EXPECT_TRUE(block->GetFirstChild()->IsParagraph());
    EXPECT_TRUE(Cells().empty());

    document->Normalize();
    EXPECT_EQ(table->GetFirstChild(), block);
    ASSERT_TRUE(block->GetNext() && block->GetNext()->IsTableCell());
    EXPECT_EQ(block->GetNext(), table->GetLastChild());
    EXPECT_TRUE(block->GetNext()->GetFirstChild()->IsParagraph());
    EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{{0, 0, 1, 1}}));
    EXPECT_EQ(table->GetSize(), Korv::CSize(1, 1));
}

TEST_F(Tables, RemovingEmptiedCells)
{
    CPtr<CTableCell> a = AddCell({0, 0, 1, 1});
    CPtr<CTableCell> b = AddCell({1, 0, 1, 1});
    CBlock* paragraph = a->GetFirstChild();
    EXPECT_TRUE(table->CanRemoveEmptyChild(paragraph)); // its cell still holds it
    a->RemoveAllChildren();
    EXPECT_FALSE(table->CanRemoveEmptyChild(a.Get())); // several cells: a cell stays
    CPtr<IBlock> stray = AppendParagraph(table.Get());
    EXPECT_TRUE(table->CanRemoveEmptyChild(stray.Get())); // not in a cell
    // With b gone, the same question about the same empty cell gets the other answer.
    table->RemoveChild(b.Get());
    EXPECT_TRUE(table->CanRemoveEmptyChild(a.Get())); // the lone cell goes when the table may
}

TEST_F(Tables, SettersNotifyOnlyChanges)
{
    // One object listens to both the table and the cell, so the shared log also shows the order
    // between them.
    struct CListener : ITableNotification, ITableCellNotification
    {
        std::vector<std::string> log;
        void OnTableSizeChanged(ITable*) override { log.push_back("size"); }
        void OnCellPositionChanged(ITableCell*) override { log.push_back("position"); }
        void OnCellSpanChanged(ITableCell*) override { log.push_back("span"); }
        void OnCellWidthChanged(ITableCell*) override { log.push_back("width"); }
    } listener;
    CPtr<CTableCell> cell = AddCell({0, 0, 1, 1});
    static_cast<INotifySource<ITableNotification>*>(table.Get())->AddListener(&listener);
    static_cast<INotifySource<ITableCellNotification>*>(cell.Get())->AddListener(&listener);
    // Each value is set twice, or first to what AddCell gave it, so half of the eight calls change
    // nothing and must stay silent.
    table->SetSize(2, 3);
    table->SetSize(2, 3);
    cell->SetPosition(0, 0);
    cell->SetPosition(0, 1);
    cell->SetSpan(1, 1);
    cell->SetSpan(1, 2);
    cell->SetWidth(5, 1440);
    cell->SetWidth(5, 1440);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"size", "position", "span", "width"}));
    EXPECT_EQ(cell->GetWidth(), (measure{5, 1440}));
    // The listener is a local and must be taken off before it is destroyed.
    static_cast<INotifySource<ITableNotification>*>(table.Get())->RemoveListener(&listener);
    static_cast<INotifySource<ITableCellNotification>*>(cell.Get())->RemoveListener(&listener);
}

TEST_F(Tables, StructuralAnswers)
{
    CPtr<IBlock> paragraph = AppendParagraph(body);
    CPtr<IBlock> block = Append(body, blockClassName);
    // Only an answer, not a bar: other tests here append paragraphs straight to a table, and
    // normalizing gathers them.
    EXPECT_FALSE(table->CanContainChild(paragraph.Get()));
    EXPECT_TRUE(table->CanContainChild(block.Get()));
    EXPECT_TRUE(table->IsOnlyChildChain());
    EXPECT_TRUE(CBlock::FromInterface(block.Get())->IsPlainBlock());
    EXPECT_FALSE(table->IsPlainBlock());
}
