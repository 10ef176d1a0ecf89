// Formatted blank cells cost no engine object and come back on export in their places; a workbook
// in the 1904 date system shows the dates LibreOffice shows.
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxpreviewreader.h"

#include "docxtestsupport.h"
#include "textfiltertestsupport.h"
#include "xlsxtestsupport.h"

#include <testsupport/archives.h>

#include <text/block.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace
{
using namespace XlsxTests;

const std::string twoStyles = Part("styleSheet", "<cellXfs><xf/><xf numFmtId='0'/></cellXfs>");

int CountCells(Text::IBlock* block)
{
    int count = 0;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        count += dynamic_cast<Text::ITableCell*>(child) ? 1 : CountCells(child);
    return count;
}

std::string SheetXml(const CUnicodeString& path)
{
    const auto entries = DocxTests::ZipEntries(path, false);
    const auto found = entries.find("xl/worksheets/sheet1.xml");
    return found == entries.end() ? std::string() : found->second;
}

// Every c and row element of the sheet's data, in order, as written: the round trip must keep them.
std::vector<std::string> DataElements(const std::string& xml)
{
    const size_t start = xml.find("<sheetData");
    const size_t end = xml.find("</sheetData>");
    if (start == std::string::npos || end == std::string::npos)
        return {};
    const std::string data = xml.substr(start, end - start);
    std::vector<std::string> elements;
    const std::regex element("<(row|c) ([^>]*?)/?>");
    for (auto it = std::sregex_iterator(data.begin(), data.end(), element); it != std::sregex_iterator(); ++it)
        elements.push_back((*it)[0].str());
    return elements;
}

CUnicodeString Export(Text::ITextDocument& document, const CTempFolder& folder, const char16_t* name)
{
    const CUnicodeString target = folder.File(name);
    Quillex::CreateXlsxFilter()->Export(&document, target, nullptr, nullptr);
    return target;
}

TEST(XlsxBlankCellsTest, FixturesHoldFourCellsAndKeepTheirBlanks)
{
    for (const char* name : {"xlsx/blank-range.xlsx", "xlsx/blank-corner.xlsx"})
    {
        SCOPED_TRACE(name);
        const CUnicodeString source = FrameworkTests::Fixture(name);
        auto document = ImportXlsx(source);
        const auto tables = Tables(*document);
        ASSERT_EQ(tables.size(), 1u);
        // LibreOffice's csv of both reads north 12.5 and south 7 in B2:C3, the rest empty.
        EXPECT_EQ(tables[0]->GetSize(), Korv::CSize(2, 2));
        EXPECT_EQ(CountCells(tables[0]), 4);
        EXPECT_EQ(TextOf(SheetCell(tables[0], "B2")), "north");
        EXPECT_EQ(TextOf(SheetCell(tables[0], "C2")), "12.5");
        EXPECT_EQ(TextOf(SheetCell(tables[0], "B3")), "south");
        EXPECT_EQ(TextOf(SheetCell(tables[0], "C3")), "7");

        CTempFolder folder;
        const CUnicodeString exported = Export(*document, folder, u"out.xlsx");
        const std::vector<std::string> before = DataElements(SheetXml(source));
        const std::vector<std::string> after = DataElements(SheetXml(exported));
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(after, before);
        // And the export, read and written again, is the same file.
        auto again = ImportXlsx(exported);
        EXPECT_EQ(SheetXml(Export(*again, folder, u"again.xlsx")), SheetXml(exported));
    }
}

TEST(XlsxBlankCellsTest, BlankCellsAroundTheTableComeBackInPlace)
{
    // Blank rows above and below, blank cells left and right of the values, runs of alike cells
    // and rows, a row without r and a cell whose r is written with a leading zero.
    const std::string rows =
        "<row r='1' ht='20'><c r='A1' s='1'/><c r='B1' s='1'/><c r='C1' s='1'/></row>"
        "<row r='2' ht='20'><c r='A2' s='1'/><c r='B2' s='1'/><c r='C2' s='1'/></row>"
        "<row r='3'><c r='A3' s='1'/><c r='B3'><v>1</v></c><c r='C3' s='1'/><c r='D3' s='1'/></row>"
        "<row r='4'><c r='A4' s='1'/><c r='B4' s='1'/><c r='C4'><v>2</v></c><c r='E4' s='1'/></row>"
        "<row ht='9'><c r='A05' s='1'/></row>"
        "<row r='9' s='1' customFormat='1'><c r='Z9' s='1'/></row>";
    CTempFolder folder;
    const CUnicodeString source = WritePackage(folder, Workbook({{"S", Sheet(rows)}}, {}, twoStyles));
    auto document = ImportXlsx(source);
    Text::ITable* table = Tables(*document).at(0);
    EXPECT_EQ(table->GetSize(), Korv::CSize(2, 2));
    EXPECT_EQ(CountCells(table), 4);
    EXPECT_EQ(TextOf(SheetCell(table, "B3")), "1");
    EXPECT_EQ(TextOf(SheetCell(table, "C4")), "2");
    // The blank C3 and B4 inside the table are cells with their style; the blanks beside the
    // table are kept and written back as they were.
    for (const char* blank : {"C3", "B4"})
    {
        Text::ITableCell* cell = SheetCell(table, blank);
        ASSERT_TRUE(cell) << blank;
        EXPECT_NE(cell->GetAttribute(OXml::cellPropertiesName), nullptr) << blank;
        EXPECT_EQ(cell->GetSpan(), Korv::CSize(1, 1)) << blank;
    }
    auto* blanks = dynamic_cast<OXml::CBlankCells*>(table->GetAttribute(OXml::blankCellsName));
    ASSERT_TRUE(blanks);
    // Rows 1 and 2 are one run of two; rows 3 and 4 carry their blank cells; then rows 5 and 9.
    ASSERT_EQ(blanks->Rows.size(), 5u);
    EXPECT_EQ(blanks->Rows[0].Count, 2);
    ASSERT_EQ(blanks->Rows[0].Cells->size(), 1u);
    EXPECT_EQ(blanks->Rows[0].Cells->at(0).Count, 3);

    const std::vector<std::string> written = DataElements(SheetXml(Export(*document, folder, u"out.xlsx")));
    const std::vector<std::string> expected = {
        "<row r=\"1\" ht=\"20\">", "<c r=\"A1\" s=\"1\"/>", "<c r=\"B1\" s=\"1\"/>", "<c r=\"C1\" s=\"1\"/>",
        "<row r=\"2\" ht=\"20\">", "<c r=\"A2\" s=\"1\"/>", "<c r=\"B2\" s=\"1\"/>", "<c r=\"C2\" s=\"1\"/>",
        "<row r=\"3\">", "<c r=\"A3\" s=\"1\"/>", "<c r=\"B3\" t=\"n\">", "<c r=\"C3\" s=\"1\"/>", "<c r=\"D3\" s=\"1\"/>",
        "<row r=\"4\">", "<c r=\"A4\" s=\"1\"/>", "<c r=\"B4\" s=\"1\"/>", "<c r=\"C4\" t=\"n\">", "<c r=\"E4\" s=\"1\"/>",
        "<row ht=\"9\" r=\"5\">", "<c r=\"A5\" s=\"1\"/>",
        "<row r=\"9\" s=\"1\" customFormat=\"1\">", "<c r=\"Z9\" s=\"1\"/>"};
    EXPECT_EQ(written, expected);
}

TEST(XlsxBlankCellsTest, HostileRangesCostWhatTheirContentCosts)
{
    // Formatted rows to the last row of the sheet, each with the last column, around two values.
    std::string rows = "<row r='1'><c r='A1'><v>1</v></c><c r='B1'><v>2</v></c><c r='XFD1' s='1'/></row>";
    for (int row = 2; row <= 3000; ++row)
        rows += "<row r='" + std::to_string(row) + "' s='1' customFormat='1'><c r='XFD" + std::to_string(row) + "' s='1'/></row>";
    rows += "<row r='1048576'><c r='A1048576' s='1'/><c r='XFD1048576' s='1'/></row>";
    CTempFolder folder;
    const CUnicodeString source =
        WritePackage(folder, Workbook({{"S", Sheet(rows, {}, "<dimension ref='A1:XFD1048576'/>")}}, {}, twoStyles));
    auto document = ImportXlsx(source);
    Text::ITable* table = Tables(*document).at(0);
    EXPECT_EQ(table->GetSize(), Korv::CSize(2, 1));
    EXPECT_EQ(CountCells(table), 2);
    auto* blanks = dynamic_cast<OXml::CBlankCells*>(table->GetAttribute(OXml::blankCellsName));
    ASSERT_TRUE(blanks);
    // Row 1's XFD1, one run for rows 2 to 3000, and the last row.
    EXPECT_EQ(blanks->Rows.size(), 3u);
    const std::vector<std::string> before = DataElements(SheetXml(source));
    std::vector<std::string> after = DataElements(SheetXml(Export(*document, folder, u"out.xlsx")));
    EXPECT_EQ(after.size(), before.size());
}

TEST(XlsxBlankCellsTest, ValuesFarApartCostTheirCellsAndComeBackAsTheyWere)
{
    struct
    {
        const char* name;
        std::string rows;
        std::string after;
        // What the export keeps of after.
        std::string kept;
        std::vector<std::string> values;
        // A cell a place, but one for each run of more than 1,024 places holding nothing (of a
        // row, or of rows without cells of their own).
        int cells;
    } cases[] = {
        {"A1 and IV65536",
         "<row r=\"1\"><c r=\"A1\" t=\"n\"><v>1</v></c></row><row r=\"65536\"><c r=\"IV65536\" t=\"n\"><v>2</v></c></row>",
         "", "", {"1", "2"}, (1 + 255) + 1 + (255 + 1)},
        {"A1 and XFD1048576",
         "<row r=\"1\"><c r=\"A1\" t=\"n\"><v>1</v></c></row>"
         "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"n\"><v>2</v></c></row>",
         "", "", {"1", "2"}, 2 + 1 + 2},
        // Styled blanks inside the range, a hyperlink on one of them, a row without cells.
        {"diagonal",
         "<row r=\"1\"><c r=\"A1\" t=\"n\"><v>1</v></c><c r=\"C1\" s=\"1\"/></row>"
         "<row r=\"2\"><c r=\"A2\" s=\"1\"/><c r=\"B2\" t=\"n\"><v>2</v></c><c r=\"C2\" s=\"1\"/></row>"
         "<row r=\"3\" ht=\"20\"/>"
         "<row r=\"4\"><c r=\"B4\" s=\"1\"/><c r=\"D4\" t=\"n\"><v>4</v></c><c r=\"E4\" s=\"1\"/></row>",
         "<hyperlinks><hyperlink ref=\"C2\" location=\"S!A1\"/></hyperlinks>",
         "<hyperlinks><hyperlink ref=\"C2\" location=\"S!A1\"/></hyperlinks>", {"1", "2", "4"}, 4 * 4},
        // A styled blank covered by B2:C3; C3:D4 overlaps it and is dropped. Row 3 has A3 and D3
        // beside the merged cell.
        {"merged",
         "<row r=\"1\"><c r=\"A1\" t=\"n\"><v>1</v></c></row><row r=\"2\"><c r=\"C2\" s=\"1\"/></row>"
         "<row r=\"5\"><c r=\"D5\" t=\"n\"><v>5</v></c></row>",
         "<mergeCells count=\"2\"><mergeCell ref=\"B2:C3\"/><mergeCell ref=\"C3:D4\"/></mergeCells>",
         "<mergeCells count=\"1\"><mergeCell ref=\"B2:C3\"/></mergeCells>", {"1", "5"}, 4 + 3 + 2 + 4 + 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        const CUnicodeString source = WritePackage(folder, Workbook({{"S", Sheet(c.rows, c.after)}}, {}, twoStyles));
        auto document = ImportXlsx(source);
        Text::ITable* table = Tables(*document).at(0);
        EXPECT_EQ(CountCells(table), c.cells);
        std::vector<std::string> values;
        for (Text::IBlock* row = table->GetFirstChild(); row; row = row->GetNext())
            for (Text::IBlock* cell = row->GetFirstChild(); cell; cell = cell->GetNext())
                if (const std::string text = TextOf(cell); !text.empty())
                    values.push_back(text);
        EXPECT_EQ(values, c.values);

        const std::string exported = SheetXml(Export(*document, folder, u"out.xlsx"));
        EXPECT_EQ(DataElements(exported), DataElements(SheetXml(source)));
        EXPECT_NE(exported.find(c.kept), std::string::npos) << exported;
        auto again = ImportXlsx(folder.File(u"out.xlsx"));
        EXPECT_EQ(SheetXml(Export(*again, folder, u"again.xlsx")), exported);
    }
}

TEST(XlsxBlankCellsTest, AlikeBlankRowsShareTheirAttributesAlsoWhenReadBack)
{
    // Rows whose styles alternate join no run, but their attribute sets and cell runs are one
    // object per style; odd places (no r, a leading zero) keep their own text.
    std::string rows = "<row r='1'><c r='A1'><v>1</v></c></row>";
    for (int row = 2; row <= 400; ++row)
    {
        const std::string r = std::to_string(row), style = row % 2 ? "1" : "0";
        rows += "<row r='" + r + "' s='" + style + "' customFormat='1' ht='12.8'><c r='B" + r + "' s='" + style +
                "'/><c r='C" + r + "' s='" + style + "'/><c r='D" + r + "' s='" + style + "'/></row>";
    }
    rows += "<row s='1'><c r='B0401' s='1'/></row><row r='0402'><c s='1'/></row>";
    CTempFolder folder;
    const CUnicodeString source = WritePackage(folder, Workbook({{"S", Sheet(rows)}}, {}, twoStyles));
    auto document = ImportXlsx(source);
    Text::ITable* table = Tables(*document).at(0);
    auto* blanks = dynamic_cast<OXml::CBlankCells*>(table->GetAttribute(OXml::blankCellsName));
    ASSERT_TRUE(blanks);
    auto distinct = [](const OXml::CBlankCells& kept) {
        std::set<const void*> rowSets, cellRuns, cellSets;
        for (const OXml::CBlankCells::CRowRun& row : kept.Rows)
        {
            rowSets.insert(row.Attributes.get());
            cellRuns.insert(row.Cells.get());
            for (const OXml::CBlankCells::CCellRun& cell : *row.Cells)
                cellSets.insert(cell.Attributes.get());
        }
        return std::vector<size_t>{kept.Rows.size(), rowSets.size(), cellRuns.size(), cellSets.size()};
    };
    // 399 alternating rows and the two odd ones: the two styles' row and cell attributes, each odd
    // row's own, the cell without r its own; two cell runs and the two odd rows' own.
    const std::vector<size_t> expected = {401, 4, 4, 3};
    EXPECT_EQ(distinct(*blanks), expected);
    const std::string bytes = TestSupport::StoreObject(blanks);
    Korv::CPtr<Korv::IObject> back = TestSupport::LoadObject(bytes);
    auto* typed = dynamic_cast<OXml::CBlankCells*>(back.Get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(distinct(*typed), expected);
    EXPECT_EQ(TestSupport::StoreObject(typed), bytes);

    const std::vector<std::string> written = DataElements(SheetXml(Export(*document, folder, u"out.xlsx")));
    ASSERT_EQ(written.size(), 1 + 1 + 399 * 4 + 4u);
    EXPECT_EQ(written[2], "<row r=\"2\" s=\"0\" customFormat=\"1\" ht=\"12.8\">");
    EXPECT_EQ(written[7], "<c r=\"B3\" s=\"1\"/>");
    const std::vector<std::string> odd(written.end() - 4, written.end());
    const std::vector<std::string> oddExpected = {"<row s=\"1\" r=\"401\">", "<c r=\"B401\" s=\"1\"/>",
                                                  "<row r=\"402\">", "<c s=\"1\" r=\"A402\"/>"};
    EXPECT_EQ(odd, oddExpected);
}

TEST(XlsxDate1904Test, DatesEqualLibreOfficesCsv)
{
    // date1904.csv, LibreOffice's reading of the fixture: 01/02/1904,03/15/2024 / 12/31/1999,42.
    const CUnicodeString source = FrameworkTests::Fixture("xlsx/date1904.xlsx");
    auto document = ImportXlsx(source);
    Text::ITable* table = Tables(*document).at(0);
    EXPECT_EQ(TextOf(SheetCell(table, "A1")), "01/02/1904");
    EXPECT_EQ(TextOf(SheetCell(table, "B1")), "03/15/2024");
    EXPECT_EQ(TextOf(SheetCell(table, "A2")), "12/31/1999");
    EXPECT_EQ(TextOf(SheetCell(table, "B2")), "42");
    EXPECT_EQ(OXml::ReadXlsxPreviewText(source, 1000).ToUtf8(),
              "Dates\r\n01/02/1904\t03/15/2024\t\r\n12/31/1999\t42\t\r\n");
    // Unchanged dates are no edits: the export keeps their serial numbers.
    CTempFolder folder;
    const std::string xml = SheetXml(Export(*document, folder, u"out.xlsx"));
    EXPECT_NE(xml.find("<c r=\"A1\" s=\"1\" t=\"n\"><v>1</v></c>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<v>43904</v>"), std::string::npos);
}
} // namespace
