#include "blockkinds_helpers.h"

#include "engine/auxbody.h"
#include "engine/tableimpl.h"

#include <text/body.h>
#include <text/table.h>

#include <climits>
#include <random>
#include <set>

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
        std::vector<int> covered(static_cast<size_t>(size.cx) * size.cy, 0);
        for (const CCellGeometry& g : Geometry())
        {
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
        std::uniform_int_distribution<int> count(1, 9), place(-1, 6), span(0, 4);
        int cells = count(random);
        std::vector<CCellGeometry> made;
        CPtr<IBlock> row = Append(table.Get(), blockClassName); // a grouping block, as rows are
        for (int i = 0; i < cells; ++i)
        {
            made.push_back({place(random), place(random), span(random), span(random)});
            AddCell(made.back(), i % 2 ? row.Get() : nullptr);
        }
        table->Normalize();
        ExpectExactGrid();
        // No text is lost: a cell at the position of an earlier one hands it its paragraph.
        EXPECT_GE(ParagraphsIn(table.Get()), cells);
        std::vector<CCellGeometry> arranged = Geometry();
        int paragraphs = ParagraphsIn(table.Get());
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
    EXPECT_EQ(document->GetAuxBodyCount(), 1);
    EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{{0, 0, 2, 1}}));
    ExpectExactGrid();
}

TEST_F(Tables, FarOffOrHugeGeometryIsNoHugeGrid)
{
    AddCell({INT_MAX - 1, INT_MAX - 1, 1, 1});
    document->Normalize();
    EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{{0, 0, 1, 1}}));
    EXPECT_EQ(table->GetSize(), Korv::CSize(1, 1));

    for (CCellGeometry huge : {CCellGeometry{INT_MAX, 0, INT_MAX, 1}, CCellGeometry{0, 0, 5000, 5000}})
    {
        SCOPED_TRACE(testing::PrintToString(huge));
        SetUp();
        AddCell({0, 0, 1, 1});
        AddCell(huge);
        EXPECT_THROW(table->Normalize(), Korv::CCheckException);
        // Refused before the grid changed anything.
        EXPECT_EQ(Geometry(), (std::vector<CCellGeometry>{{0, 0, 1, 1}, huge}));
    }
}

TEST_F(Tables, ContentOutsideCellsIsGatheredIntoOnePlainBlock)
{
    CPtr<IBlock> stray = AppendParagraph(table.Get());
    CPtr<IBlock> row = Append(table.Get(), blockClassName);
    AddCell({0, 0, 1, 1}, row.Get());
    CPtr<IBlock> loose = AppendParagraph(row.Get());
    document->Normalize();
    CBlock* gathered = table->GetFirstChild();
    ASSERT_TRUE(gathered->IsPlainBlock());
    EXPECT_EQ(stray->GetParent(), gathered);
    EXPECT_EQ(loose->GetParent(), gathered);
    EXPECT_EQ(gathered->GetNext(), row.Get()); // the row keeps only its cell
    EXPECT_EQ(row->GetFirstChild(), row->GetLastChild());

    int children = 0;
    for (CBlock* child = table->GetFirstChild(); child; child = child->GetNext())
        ++children;
    document->Normalize();
    int again = 0;
    for (CBlock* child = table->GetFirstChild(); child; child = child->GetNext())
        ++again;
    EXPECT_EQ(again, children);
    EXPECT_EQ(table->GetFirstChild(), gathered);
}

TEST_F(Tables, AnEmptyTableGetsItsBlockThenItsFillerCell)
{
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
    table->RemoveChild(b.Get());
    EXPECT_TRUE(table->CanRemoveEmptyChild(a.Get())); // the lone cell goes when the table may
}

TEST_F(Tables, SettersNotifyOnlyChanges)
{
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
    static_cast<INotifySource<ITableNotification>*>(table.Get())->RemoveListener(&listener);
    static_cast<INotifySource<ITableCellNotification>*>(cell.Get())->RemoveListener(&listener);
}

TEST_F(Tables, StructuralAnswers)
{
    CPtr<IBlock> paragraph = AppendParagraph(body);
    CPtr<IBlock> block = Append(body, blockClassName);
    EXPECT_FALSE(table->CanContainChild(paragraph.Get()));
    EXPECT_TRUE(table->CanContainChild(block.Get()));
    EXPECT_TRUE(table->IsOnlyChildChain());
    EXPECT_TRUE(CBlock::FromInterface(block.Get())->IsPlainBlock());
    EXPECT_FALSE(table->IsPlainBlock());
}
