#include "exporttree_fakes.h"

#include "general/storage.h"

#include <quillex/progress.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <testsupport/archives.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quillex;
using namespace ExportTreeFakes;

namespace
{
class CCancelAfter : public IProgressCallback
{
public:
    explicit CCancelAfter(int calls) : m_calls(calls) {}
    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    void OnNotifyC(int) override {}
    bool ReportProgress(int) override { return m_calls-- > 0; }

private:
    int m_calls;
};

struct CCell
{
    int x, y, cx, cy;
    std::u16string text;
    int width = 0; // twips set on the cell; 0: none
};

class ExportTree : public testing::Test, protected CBlockMaker
{
protected:
    void SetUp() override
    {
        document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        body = document->GetBody();
        body->RemoveAllChildren();
    }
    // An engine grid table: cells straight under the table.
    Text::ITable* GridTable(Text::IBlock* parent, int cx, int cy, const std::vector<CCell>& cells)
    {
        auto* table = Append<Text::ITable>(parent, Text::tableClassName);
        table->SetSize(cx, cy);
        for (const CCell& c : cells)
            Cell(table, c.x, c.y, c.cx, c.cy, c.text, c.width);
        return table;
    }
    // Builds, normalises and writes the main body.
    std::string Export()
    {
        CDomItem root(body);
        CExportTreeBuilder builder(factory);
        builder.BuildSubtree(&root, body);
        builder.NormalizeSections(&root);
        return TestSupport::Store([&](Korv::CArchive& ar) { root.Write(ar, nullptr); });
    }

    Text::IBody* body = nullptr;
    CLogFactory factory;
};
} // namespace

TEST_F(ExportTree, SectionsHoldTablesAndParagraphsAndEndWithAParagraph)
{
    Paragraph(body, u"a");
    Paragraph(body, u"b");
    Text::IBlock* section = Append(body, u"ZVK.Text.Block");
    Paragraph(section, u"c");
    GridTable(section, 1, 1, {{0, 0, 1, 1, u"x"}});
    Append(body, u"ZVK.Text.Block");
    EXPECT_EQ(Export(), "<sec><p/><p/></sec>"
                        "<sec><p/><table><row><c0 w=9463><p/></c></row></table><p/></sec>"
                        "<sec><p/></sec>");
}

TEST_F(ExportTree, GridTables)
{
    struct Case
    {
        const char* name;
        int cx, cy;
        std::vector<CCell> cells;
        std::string rows;
    };
    const Case cases[] = {
        {"weights 10 and 0", 2, 1, {{0, 0, 1, 1, u"0123456789"}, {1, 0, 1, 1, u""}},
         "<row><c0 w=8602><p/></c><c0 w=860><p/></c></row>"},
        {"out of column order", 2, 1, {{1, 0, 1, 1, u""}, {0, 0, 1, 1, u"0123456789"}},
         "<row><c0 w=8602><p/></c><c0 w=860><p/></c></row>"},
        // A spanning cell adds its length divided by its span to each column: 6/2 + 3 = 6, 3.
        {"column span", 2, 2, {{0, 0, 2, 1, u"abcdef"}, {0, 1, 1, 1, u"abc"}, {1, 1, 1, 1, u""}},
         "<row><c0 w=9462><p/></c></row><row><c0 w=6308><p/></c><c0 w=3154><p/></c></row>"},
        // Small weights are raised to a share of the largest: 100 / (2 * 2) = 25.
        {"least share", 2, 1, {{0, 0, 1, 1, std::u16string(100, u'x')}, {1, 0, 1, 1, u"x"}},
         "<row><c0 w=7570><p/></c><c0 w=1892><p/></c></row>"},
        // The continuation adds no weight: 1 and 2.
        {"vertical merge", 2, 2, {{0, 0, 1, 2, u"x"}, {1, 0, 1, 1, u"x"}, {1, 1, 1, 1, u"x"}},
         "<row><c1 w=3154><p/></c><c0 w=6308><p/></c></row><row><c2 w=3154></c><c0 w=6308><p/></c></row>"},
        {"merge past the grid's rows stops at the last", 1, 2, {{0, 0, 1, 2, u""}},
         "<row><c1 w=9463><p/></c></row><row><c2 w=9463></c></row>"},
        // Rows that continuations alone cover are written while they are not many more than the
        // rows where cells begin: 1,152 of them after two such rows, but not 1,153 (a sheet's tall
        // blank span would make millions).
        {"tall merge at the bound", 2, 1154, {{0, 0, 1, 1154, u""}, {1, 0, 1, 1, u""}, {1, 1, 1, 1153, u""}},
         "<row><c1 w=4731><p/></c><c0 w=4731><p/></c></row><row><c2 w=4731></c><c1 w=4731><p/></c></row>" +
             [] {
                 std::string rows;
                 for (int i = 0; i < 1152; ++i)
                     rows += "<row><c2 w=4731></c><c2 w=4731></c></row>";
                 return rows;
             }()},
        {"tall merge past the bound", 2, 1155, {{0, 0, 1, 1155, u""}, {1, 0, 1, 1, u""}, {1, 1, 1, 1154, u""}},
         "<row><c1 w=4731><p/></c><c0 w=4731><p/></c></row><row><c2 w=4731></c><c1 w=4731><p/></c></row>"},
    };
    for (const Case& c : cases)
    {
        SetUp();
        Text::IBlock* section = Append(body, u"ZVK.Text.Block");
        GridTable(section, c.cx, c.cy, c.cells);
        EXPECT_EQ(Export(), "<sec><table>" + c.rows + "</table><p/></sec>") << c.name;
    }
}

TEST_F(ExportTree, NestedGridTableTakesItsCellsWidth)
{
    Text::IBlock* section = Append(body, u"ZVK.Text.Block");
    auto* outer = Append<Text::ITable>(section, Text::tableClassName);
    outer->SetSize(2, 1);
    auto* sized = Append<Text::ITableCell>(outer, Text::tableCellClassName);
    sized->SetPosition(0, 0);
    sized->SetSpan(1, 1);
    Cell(outer, 1, 0, 1, 1);
    // The outer cell's text is its inner table's: 3 + 1 characters.
    GridTable(sized, 2, 1, {{0, 0, 1, 1, u"abc"}, {1, 0, 1, 1, u"d"}});
    // Outer weights 4 and 0 -> 4 and 1: 9463 * 4 / 5 = 7570; inner 3 and 1 over it.
    EXPECT_EQ(Export(), "<sec><table><row><c0 w=7570><table><row><c0 w=5677><p/></c><c0 w=1892><p/></c></row></table><p/></c>"
                        "<c0 w=1892><p/></c></row></table><p/></sec>");
}

// Tables as the Word-family importers leave them: rows of cells with widths; a grid row in which
// no cell begins has no row block.
TEST_F(ExportTree, RowTablesRestoreMissingRows)
{
    Text::IBlock* section = Append(body, u"ZVK.Text.Block");
    auto* table = Append<Text::ITable>(section, Text::tableClassName);
    table->SetSize(2, 3);
    Text::IBlock* row0 = Append(table, u"ZVK.Text.Block");
    Cell(row0, 0, 0, 1, 3, {}, 1000);
    Cell(row0, 1, 0, 1, 2, {}, 2000);
    Text::IBlock* row2 = Append(table, u"ZVK.Text.Block");
    Cell(row2, 1, 2, 1, 1, {}, 2000);
    EXPECT_EQ(Export(), "<sec><table>"
                        "<row><c1 w=1000><p/></c><c1 w=2000><p/></c></row>"
                        "<row><c2 w=1000></c><c2 w=2000></c></row>"
                        "<row><c2 w=1000></c><c0 w=2000><p/></c></row>"
                        "</table><p/></sec>");
}

// Rows that an edit added as plain blocks, which get no node, among kept rows: their cells form
// rows of their own and take the widths of the same columns' cells or a share of the table's.
TEST_F(ExportTree, RowTablesTakeRowsAddedWithoutNodes)
{
    Text::IBlock* section = Append(body, u"ZVK.Text.Block");
    auto* table = Append<Text::ITable>(section, Text::tableClassName);
    table->SetSize(2, 4);
    auto added = [&] {
        Text::IBlock* row = Append(table, u"ZVK.Text.Block");
        row->SetAttribute(addedRowAttributeName, Korv::MakeObject<CIntStorage>(1, false).Get());
        return row;
    };
    Text::IBlock* first = added();
    Cell(first, 0, 0, 1, 1);
    Cell(first, 1, 0, 1, 1);
    Text::IBlock* kept = Append(table, u"ZVK.Text.Block");
    Cell(kept, 0, 1, 1, 1, {}, 1000);
    Cell(kept, 1, 1, 1, 1, {}, 2000);
    // Two added rows one after the other: a row each.
    Cell(added(), 0, 2, 2, 1);
    Cell(added(), 1, 3, 1, 1);
    EXPECT_EQ(Export(), "<sec><table>"
                        "<row><c0 w=1000><p/></c><c0 w=2000><p/></c></row>"
                        "<row><c0 w=1000><p/></c><c0 w=2000><p/></c></row>"
                        "<row><c0 w=9463><p/></c></row>"
                        "<row><c0 w=2000><p/></c></row>"
                        "</table><p/></sec>");
}

TEST_F(ExportTree, BrokenGridsAreInternalErrors)
{
    struct Case
    {
        const char* name;
        int cx, cy;
        std::vector<CCell> cells;
    };
    const Case cases[] = {
        {"row outside", 1, 1, {{0, 1, 1, 1, u""}}},
        {"column outside", 1, 1, {{1, 0, 1, 1, u""}}},
        {"negative position", 2, 1, {{-1, 0, 1, 1, u""}}},
        {"span past the columns", 2, 1, {{1, 0, 2, 1, u""}}},
        {"span below 1", 2, 1, {{0, 0, 0, 1, u""}}},
        {"row span below 1", 2, 1, {{0, 0, 1, 0, u""}}},
        {"two cells in one column", 2, 1, {{0, 0, 1, 1, u""}, {0, 0, 1, 1, u""}}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        GridTable(Append(body, u"ZVK.Text.Block"), c.cx, c.cy, c.cells);
        EXPECT_THROW(Export(), Korv::CInternalError) << c.name;
    }

    // A row table whose row holds no cell, and one whose rows claim more than the grid.
    for (int rows : {1, 2})
    {
        SetUp();
        auto* table = Append<Text::ITable>(Append(body, u"ZVK.Text.Block"), Text::tableClassName);
        table->SetSize(1, 1);
        for (int i = 0; i < rows; ++i)
        {
            Text::IBlock* row = Append(table, u"ZVK.Text.Block");
            if (rows == 2)
                Cell(row, 0, 0, 1, 1);
        }
        EXPECT_THROW(Export(), Korv::CInternalError) << rows;
    }
}

TEST_F(ExportTree, HelpersAndCancel)
{
    Text::IBlock* section = Append(body, u"ZVK.Text.Block");
    Paragraph(section, u"a");
    auto* outer = GridTable(section, 1, 1, {{0, 0, 1, 1, u""}});
    GridTable(outer->GetFirstChild(), 1, 1, {{0, 0, 1, 1, u"x"}});

    CDomItem root(body);
    CExportTreeBuilder builder(factory);
    builder.BuildSubtree(&root, body);
    builder.NormalizeSections(&root);
    CDomItem* innerParagraph = root.GetFirstChild()->GetFirstChild()->GetNext() // table
                                   ->GetFirstChild()->GetFirstChild()          // row, cell
                                   ->GetFirstChild()->GetNext()               // inner table
                                   ->GetFirstChild()->GetFirstChild()->GetFirstChild();
    ASSERT_EQ(innerParagraph->GetKind(), domParagraph);
    EXPECT_EQ(innerParagraph->GetRoot(), &root);
    EXPECT_EQ(innerParagraph->GetDepth(), 8);
    EXPECT_EQ(innerParagraph->GetTableNestingLevel(), 2);
    EXPECT_EQ(root.GetTableNestingLevel(), 0);

    // A cancel raises the user exception at the node it is asked for, before that node writes
    // anything; nothing after it is written either.
    CCancelAfter cancel(3);
    bool cancelled = false;
    const std::string written = TestSupport::Store(
        [&](Korv::CArchive& ar)
        {
            try
            {
                root.Write(ar, &cancel);
            }
            catch (const Korv::CUserException&)
            {
                cancelled = true;
            }
        });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(written, "<sec><p/>");
}
