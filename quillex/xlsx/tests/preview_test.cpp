// The preview text of workbooks: sheet names, rows and TABs, shared strings, formatted numbers,
// the length limit and the faults that end it.
#include "xlsx/xlsxpreviewreader.h"

#include "xlsxtestsupport.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

namespace
{
using namespace XlsxTests;

// Packs the parts into a package in a temporary folder and reads back at most max characters. The
// default of 1000 is longer than the texts expected here, so only the calls that pass a max see a
// cut.
std::string Preview(const CParts& parts, int max = 1000)
{
    CTempFolder folder;
    return OXml::ReadXlsxPreviewText(WritePackage(folder, parts), max).ToUtf8();
}

// Entry 1 has a TAB, a line feed and a phonetic run; the preview is expected to give "a bcp" for
// it.
const std::string strings = Part("sst", "<si><t>x</t></si><si><r><t>a\tb</t></r><r><t>c\n</t></r>"
                                        "<rPh><t>p</t></rPh></si>");

TEST(XlsxPreviewTest, SheetsRowsAndCells)
{
    // Beta starts at C3, so two empty rows and two TABs for A and B come before its text. The
    // hyperlink's display text must not show up.
    const CParts parts = Workbook({{"Alpha", Sheet("<row r='1'><c r='A1'><v>1</v></c><c r='B1' t='s'><v>0</v></c></row>"
                                                   "<row r='2'><c r='A2'><v>2</v></c></row>")},
                                   {"Beta", Sheet("<row r='3'><c r='C3' t='s'><v>1</v></c></row>",
                                                  "<hyperlinks><hyperlink ref='A1' display='no'/></hyperlinks>")}},
                                  strings);
    EXPECT_EQ(Preview(parts), "Alpha\r\n1\tx\t\r\n2\t\r\nBeta\r\n\r\n\r\n\t\ta bcp\t\r\n");
    // The limit cuts the result; a name longer than it is cut too.
    EXPECT_EQ(Preview(parts, 9), "Alpha\r\n1\t");
    EXPECT_EQ(Preview(parts, 3), "Alp");
}

// Serial day 45000 under format 14 reads as 03/15/2023. The cells have no r attribute and are
// placed one after another.
TEST(XlsxPreviewTest, NumberFormats)
{
    const std::string styles = Part("styleSheet", "<cellXfs><xf/><xf numFmtId='14'/></cellXfs>");
    EXPECT_EQ(Preview(Workbook({{"S", Sheet("<row><c s='1'><v>45000</v></c><c><v>0.25</v></c><c t='e'><v>#N/A</v></c>"
                                            "<c t='inlineStr'><is><t>in</t></is></c></row>")}},
                               {}, styles)),
              "S\r\n03/15/2023\t0.25\t#N/A\tin\t\r\n");
}

TEST(XlsxPreviewTest, FarCellStopsAtTheLimit)
{
    // This is the last cell a sheet can have. Filling up to it would take over a million line
    // breaks, so the limit has to end the filling itself.
    const CParts parts = Workbook({{"S", Sheet("<row r='1048576'><c r='XFD1048576'><v>1</v></c></row>")}});
    const std::string text = Preview(parts, 50);
    EXPECT_EQ(text.size(), 50u);
    EXPECT_EQ(text.substr(0, 5), "S\r\n\r\n");
}

TEST(XlsxPreviewTest, Faults)
{
    // The last case has no cells, so the string table is checked even when nothing refers to it.
    const struct
    {
        const char* name;
        CParts parts;
    } cases[] = {
        {"string without a table", Workbook({{"S", Sheet("<row><c t='s'><v>0</v></c></row>")}})},
        {"string index past the table", Workbook({{"S", Sheet("<row><c t='s'><v>5</v></c></row>")}}, strings)},
        {"style past the cell formats", Workbook({{"S", Sheet("<row><c s='3'><v>1</v></c></row>")}})},
        {"text outside an si", Workbook({{"S", Sheet("")}}, Part("sst", "<t>x</t>"))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameworkTests::ExpectCheck([&] { Preview(c.parts); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
    // A number-only sheet needs no shared strings.
    EXPECT_EQ(Preview(Workbook({{"S", Sheet("<row><c><v>4</v></c></row>")}})), "S\r\n4\t\r\n");
}
} // namespace
