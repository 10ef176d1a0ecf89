// Tables from hand-made content: repeats become spans, covered cells with content go to aux bodies
// keyed by their place, the grid is completed and sheets are cropped, and cells get their styles
// and widths from the columns.
#include "odftestsupport.h"

#include "odf/odfdocumentinfo.h"

#include <quillex/errors.h>
#include <text/style.h>

#include <gtest/gtest.h>

namespace
{
using namespace OdfTests;

// The attributes go verbatim into the start tag. Empty text produces no text:p at all, so the cell
// is truly without content rather than holding an empty paragraph, which matters where an import
// tells empty cells from filled ones.
std::string Cell(const std::string& text, const std::string& attributes = "")
{
    return "<table:table-cell " + attributes + ">" + (text.empty() ? "" : "<text:p>" + text + "</text:p>") +
           "</table:table-cell>";
}

std::string Row(const std::string& cells, const std::string& attributes = "")
{
    return "<table:table-row " + attributes + ">" + cells + "</table:table-row>";
}

std::string Table(const std::string& rows)
{
    return "<table:table table:name='T'>" + rows + "</table:table>";
}

// Each cell as "x,y wxh text" in document order, fillers included.
std::vector<std::string> Layout(Text::IBlock* root)
{
    std::vector<Text::ITableCell*> cells;
    CollectBlocks(root, cells);
    std::vector<std::string> out;
    for (Text::ITableCell* cell : cells)
    {
        std::string text = BlockText(cell);
        // BlockText ends a paragraph with a newline, which is cut here so that the expected
        // strings stay short. The space before the text remains, so an empty filler at column 2,
        // row 1 reads "2,1 1x1 " with a trailing blank.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        out.push_back(std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y) + " " +
                      std::to_string(cell->GetSpan().cx) + "x" + std::to_string(cell->GetSpan().cy) + " " + text);
    }
    return out;
}

// A wrong count is recorded without ending the test: with several tables the first is returned,
// with none a null pointer. Callers therefore assert on the result before they use it.
Text::ITable* OnlyTable(Text::ITextDocument& document)
{
    std::vector<Text::ITable*> tables;
    CollectBlocks(document.GetBody(), tables);
    EXPECT_EQ(tables.size(), 1u);
    return tables.empty() ? nullptr : tables[0];
}

// Each case imports a small table and compares both the grid size and the cells in it. In the
// first case a row repeated 3 times and one more row give 4 rows: a and b become single cells 3
// rows high, and c and d start at row 3.
TEST(OdfTables, GridsFromRepeatsSpansAndCoveredCells)
{
    using V = std::vector<std::string>;
    struct
    {
        const char* what;
        std::string rows;
        // Columns first, then rows: {3, 2} is three columns wide and two rows high.
        Korv::CSize size;
        // Places that no source cell fills still have to appear, as 1x1 cells without text. In the
        // case of unequal rows, the second row has two cells in a grid of three columns, so "2,1
        // 1x1 " completes it.
        V layout;
    } const cases[] = {
        {"a repeated row", Row(Cell("a") + Cell("b"), "table:number-rows-repeated='3'") + Row(Cell("c") + Cell("d")),
         {2, 4}, V{"0,0 1x3 a", "1,0 1x3 b", "0,3 1x1 c", "1,3 1x1 d"}},
        {"a repeated cell", Row(Cell("a", "table:number-columns-repeated='4'") + Cell("b")), {5, 1},
         V{"0,0 4x1 a", "4,0 1x1 b"}},
        {"a span with empty covered cells",
         Row(Cell("a", "table:number-columns-spanned='2' table:number-rows-spanned='2'") +
             "<table:covered-table-cell/>" + Cell("b")) +
             Row("<table:covered-table-cell/><table:covered-table-cell/>" + Cell("c")),
         {3, 2}, V{"0,0 2x2 a", "2,0 1x1 b", "2,1 1x1 c"}},
        {"rows of unequal length", Row(Cell("a") + Cell("b") + Cell("c")) + Row(Cell("d") + Cell("e")), {3, 2},
         V{"0,0 1x1 a", "1,0 1x1 b", "2,0 1x1 c", "0,1 1x1 d", "1,1 1x1 e", "2,1 1x1 "}},
        {"an uncovered top-left place", Row("<table:covered-table-cell/>" + Cell("b")) + Row(Cell("c") + Cell("d")),
         {2, 2}, V{"0,0 1x1 ", "1,0 1x1 b", "0,1 1x1 c", "1,1 1x1 d"}},
        {"columns spanned 0 is a covered cell", Row(Cell("a") + Cell("", "table:number-columns-spanned='0'") + Cell("c")),
         {3, 1}, V{"0,0 1x1 a", "1,0 1x1 ", "2,0 1x1 c"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        auto document = ImportContent(folder, Table(c.rows));
        Text::ITable* table = OnlyTable(*document);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetSize(), c.size);
        EXPECT_EQ(Layout(table), c.layout);
    }
}

// Content that cannot have a cell of its own in the grid must survive in aux bodies, reachable by
// its place through the table's extra data and by its owning cell through the document info.
TEST(OdfTables, CoveredAndOverlappedContentIsKeptByPlace)
{
    CTempFolder folder;
    // b is covered by a's span and holds text; d is a real cell where a's span reaches.
    auto document = ImportContent(
        folder, Table(Row(Cell("a", "table:number-columns-spanned='2' table:number-rows-spanned='2'") +
                          "<table:covered-table-cell><text:p>b</text:p></table:covered-table-cell>") +
                      Row("<table:covered-table-cell/>" + Cell("d"))));
    Text::ITable* table = OnlyTable(*document);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Layout(table), (std::vector<std::string>{"0,0 2x2 a"}));
    auto* extra = dynamic_cast<Odf::CTableExtraData*>(table->GetAttribute(Odf::tableExtraDataAttributeName));
    ASSERT_NE(extra, nullptr);
    // Two entries, although a's 2x2 span hides three places: the covered cell at column 0, row 1
    // is empty and leaves no entry. Keys are column, then row, so b in the first row is {1, 0} and
    // d below it is {1, 1}.
    ASSERT_EQ(extra->CoveredCells.size(), 2u);
    const int b = extra->CoveredCells.at({1, 0});
    const int d = extra->CoveredCells.at({1, 1});
    EXPECT_EQ(BlockText(Odf::FindAuxBodyById(document.Get(), b)), "b\n");
    EXPECT_EQ(BlockText(Odf::FindAuxBodyById(document.Get(), d)), "d\n");
    std::vector<Text::ITableCell*> cells;
    CollectBlocks(table, cells);
    // The document info is found by its attribute name on the document and answers for a cell,
    // with no need of the table's extra data.
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(u"Qlx.DocumentInfo.1"));
    ASSERT_NE(info, nullptr);
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info->GetBlockAuxBodies(cells[0], bodies);
    ASSERT_EQ(bodies.GetSize(), 2);
    // The bodies come in row order, b from row 0 before d from row 1.
    EXPECT_EQ(BlockText(bodies[0].Get()) + BlockText(bodies[1].Get()), "b\nd\n");
    // A host that deletes one of them leaves the other.
    document->GetBody()->DeleteAuxBody(Odf::FindAuxBodyById(document.Get(), b));
    // The same array is passed again, still holding two entries. A count of 1 afterwards requires
    // the call to replace the old contents, not add to them.
    info->GetBlockAuxBodies(cells[0], bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(BlockText(bodies[0].Get()), "d\n");
}

// Each body breaks the table structure in one way, and the import must fail with the file-corrupt
// error instead of repairing it.
TEST(OdfTables, StructuralErrors)
{
    struct
    {
        const char* what;
        // This is the whole content, not just rows, because some cases put cells, rows or tables
        // in the wrong parent. In the partial overlap, b covers column 1 in rows 0 and 1, while c
        // starts at the free place 0,1 and reaches into column 1. Unlike d in the test above, c is
        // not wholly hidden, so it cannot simply be set aside.
        std::string body;
    } const cases[] = {
        {"rows spanned 0", Table(Row(Cell("a", "table:number-rows-spanned='0'")))},
        {"columns repeated below 0", Table(Row(Cell("a", "table:number-columns-repeated='-1'")))},
        {"rows repeated 0", Table(Row(Cell("a"), "table:number-rows-repeated='0'"))},
        {"a column repeated 0", "<table:table><table:table-column table:number-columns-repeated='0'/>" +
                                     Row(Cell("a")) + "</table:table>"},
        {"two cells overlapping in part",
         Table(Row(Cell("a") + Cell("b", "table:number-rows-spanned='2'")) +
               Row(Cell("c", "table:number-columns-spanned='2'")))},
        {"a repeated row with a two-row cell",
         Table(Row(Cell("a", "table:number-rows-spanned='2'"), "table:number-rows-repeated='2'"))},
        {"a cell outside a row", Table(Cell("a"))},
        {"a row outside a table", Row(Cell("a"))},
        {"a table directly in a row", Table("<table:table-row>" + Table(Row(Cell("a"))) + "</table:table-row>")},
        {"text in the cells of a table directly in a list",
         "<text:list>" + Table(Row(Cell("a") + Cell("b")) + Row(Cell("c"))) + "</text:list>"},
        {"text in the cells of a table in a list after one outside",
         Table(Row(Cell("a"))) + "<text:list>" + Table(Row(Cell("b"))) + "</text:list>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        // The import runs inside the lambda so that its failure is raised where ExpectCheck can
        // compare the error code.
        FrameworkTests::ExpectCheck([&] { ImportContent(folder, c.body); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
}

TEST(OdfTables, StylesAndWidthsComeFromTheColumns)
{
    // Widths are given in different units and, for one style, through its parent, so that the
    // import has to convert and to follow the inheritance.
    const std::string columns =
        "<style:style style:name='cm' style:family='table-column'><style:table-column-properties style:column-width='2cm'/></style:style>"
        "<style:style style:name='pt' style:family='table-column'><style:table-column-properties style:column-width='72pt'/></style:style>"
        "<style:style style:name='inherits' style:family='table-column' style:parent-style-name='cm'/>"
        "<style:style style:name='none' style:family='table-column'/>";
    // Three columns are declared, two of them inside a table-columns group. The second row reaches
    // a fourth column: d takes columns 0 and 1, e column 2 and f column 3. The first row has three
    // cells and so gets a filler at its end.
    const std::string body =
        "<table:table><table:table-column table:style-name='cm' table:default-cell-style-name='Col'/>"
        "<table:table-columns><table:table-column table:style-name='pt'/>"
        "<table:table-column table:style-name='inherits'/></table:table-columns>" +
        Row(Cell("a") + Cell("b", "table:style-name='Own'") + Cell("c"), "table:default-cell-style-name='Row'") +
        Row(Cell("d", "table:number-columns-spanned='2'") + "<table:covered-table-cell/>" + Cell("e") + Cell("f")) +
        "</table:table>";
    CTempFolder folder;
    auto document = ImportOdt(WritePackage(folder, Content(body), {}, Styles(columns)));
    std::vector<Text::ITableCell*> cells;
    CollectBlocks(document->GetBody(), cells);
    // In document order the indexes are a 0, b 1, c 2, the filler 3, d 4, e 5 and f 6.
    ASSERT_EQ(cells.size(), 7u); // with the filler at the end of the first row
    const auto style = [](Text::ITableCell* cell) { return cell->GetStyle() ? cell->GetStyle()->GetName().ToUtf8() : ""; };
    EXPECT_EQ(style(cells[0]), "odf:table-cell:Row") << "the row's default wins over the column's";
    EXPECT_EQ(style(cells[1]), "odf:table-cell:Own");
    EXPECT_EQ(style(cells[3]), "") << "a filler";
    // The second row has no default of its own, so d takes the default cell style of column 0,
    // where it starts.
    EXPECT_EQ(style(cells[4]), "odf:table-cell:Col");
    EXPECT_EQ(style(cells[6]), "odf:table-cell:default") << "beyond the declared columns";
    EXPECT_EQ(cells[0]->GetWidth(), (Text::measure{Text::unitThousandthCm, 2000}));
    EXPECT_EQ(cells[2]->GetWidth(), (Text::measure{Text::unitThousandthCm, 2000})) << "through the parent style";
    // A spanning cell is as wide as its columns together. 72 points are one inch, or 2.54 cm, so d
    // measures 2000 + 2540 = 4540 thousandths of a centimetre.
    EXPECT_EQ(cells[4]->GetWidth(), (Text::measure{Text::unitThousandthCm, 2000 + 2540})) << "2cm and 72pt";
    // No column declaration exists for f's place, so its width stays at the default measure.
    EXPECT_EQ(cells[6]->GetWidth(), Text::measure());
}

// The flag on a cell's first block depends on the cell's value type and content: it is expected
// for a float and for an empty cell, but not for a string or for text without a type.
TEST(OdfTables, ContentBlocksOfValuesMayGoWhenEmptied)
{
    CTempFolder folder;
    auto document = ImportContent(
        folder, Table(Row(Cell("1", "office:value-type='float'") + Cell("s", "office:value-type='string'") + Cell("n") +
                          Cell("", "table:number-columns-repeated='2'"))));
    std::vector<Text::ITableCell*> cells;
    CollectBlocks(document->GetBody(), cells);
    // The two repeated empty cells become one cell spanning two columns, hence 4 and not 5.
    ASSERT_EQ(cells.size(), 4u);
    const auto removable = [](Text::ITableCell* cell) {
        // The flag must be both defined and set in the format; a format that does not define it
        // counts as not removable. An empty cell must have a first block too, since it is read
        // here without a check.
        const Text::CBlockFormat f = cell->GetFirstChild()->GetBlockFormat(false);
        return f.Defines(Text::bfFlag10) && (f.Flags & Text::bfFlag10) != 0;
    };
    EXPECT_TRUE(removable(cells[0]));
    EXPECT_FALSE(removable(cells[1]));
    EXPECT_FALSE(removable(cells[2]));
    EXPECT_TRUE(removable(cells[3]));
}

TEST(OdfTables, SheetsAreCroppedToTheirContent)
{
    // C3:D4 inside a million repeated rows of a thousand empty cells.
    const std::string empty = Row("<table:table-cell table:number-columns-repeated='1000'/>", "table:number-rows-repeated='2'");
    // Both rows fill 2 + 1 + 1 + 996 = 1000 columns. With the two empty rows above, C3 lies at
    // column 2, row 2, counted from 0.
    const std::string content =
        Row("<table:table-cell table:number-columns-repeated='2'/>" + Cell("C3") + Cell("D3") +
            "<table:table-cell table:number-columns-repeated='996'/>") +
        Row("<table:table-cell table:number-columns-repeated='2'/>" + Cell("C4") + Cell("D4") +
            "<table:table-cell table:number-columns-repeated='996'/>");
    // Expanded place by place, this one element would be a thousand million cells, so the test
    // also depends on the import handling repeats as counts.
    const std::string tail = Row("<table:table-cell table:number-columns-repeated='1000'/>", "table:number-rows-repeated='1000000'");
    CTempFolder folder;
    auto document = ImportOdt(WritePackage(
        folder, Content(Table(empty + content + tail) + "<table:table table:name='Empty'>" + empty + "</table:table>",
                        "", "office:spreadsheet"),
        {}, "", "application/vnd.oasis.opendocument.spreadsheet"));
    std::vector<Text::ITable*> tables;
    CollectBlocks(document->GetBody(), tables);
    ASSERT_EQ(tables.size(), 1u) << "the sheet without content is gone";
    EXPECT_EQ(tables[0]->GetSize(), Korv::CSize(2, 2));
    // Positions count from the cropped corner, so C3 moves to 0,0.
    EXPECT_EQ(Layout(tables[0]), (std::vector<std::string>{"0,0 1x1 C3", "1,0 1x1 D3", "0,1 1x1 C4", "1,1 1x1 D4"}));
    auto* extra = dynamic_cast<Odf::CTableExtraData*>(tables[0]->GetAttribute(Odf::tableExtraDataAttributeName));
    // The origin keeps what was cut off at the left and top. Origin plus position gives the place
    // in the sheet: D4 at 1,1 comes back as column 3, row 3, counted from 0.
    EXPECT_EQ(extra->OriginColumn, 2);
    EXPECT_EQ(extra->OriginRow, 2);
}
} // namespace
