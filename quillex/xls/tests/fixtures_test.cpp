// Workbooks made by LibreOffice: the import holds what python3-xlrd reads from the same file
// (NAME.values) and the texts LibreOffice's own csv shows (NAME.sheetN.csv); both written by
// tests/fixtures/xls/make.py. The kept fuzz inputs are refused in an orderly way.
#include "xlstestsupport.h"

#include "general/metadatainfo.h"
#include "general/spreadsheetvalues.h"
#include "general/storagefunctions.h"
#include "xls/xlsattributes.h"
#include "xls/xlsdocumentinfo.h"
#include "xls/xlspreviewreader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace
{
using namespace XlsTests;

// Compares imported workbooks with facts that other programs read from the same files. ReadFacts
// loads the kind, place and value of each cell, ReadCsv the texts as LibreOffice shows them, and
// ExpectWorkbook imports the workbook and checks each listed cell against them. The remaining
// tests cover what those lists leave out: grid size, text boxes, properties, the preview and
// damaged input.
struct CFact
{
    std::string kind;
    int row = 0;
    int column = 0;
    std::string value;
};

struct CSheetFacts
{
    std::string name;
    std::vector<CFact> cells;
};

struct CWorkbookFacts
{
    bool date1904 = false;
    std::vector<CSheetFacts> sheets;
};

// A line is "datemode" and a flag, "sheet" and a name, or a cell's kind, row, column and value.
// Cells go to the last sheet named, so a sheet line must come before its cells.
CWorkbookFacts ReadFacts(const std::string& name)
{
    std::ifstream in(FrameworkTests::Fixture(("xls/" + name + ".values").c_str()).ToUtf8());
    CWorkbookFacts facts;
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        // getline gives no field for nothing after the last tab, so a cell with an empty value has
        // three fields. That is why the fourth is tested for and not simply read.
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.at(0) == "datemode")
            facts.date1904 = fields.at(1) == "1";
        else if (fields.at(0) == "sheet")
            facts.sheets.push_back({fields.at(1), {}});
        else
            facts.sheets.back().cells.push_back({fields[0], std::stoi(fields.at(1)), std::stoi(fields.at(2)), fields.size() > 3 ? fields[3] : ""});
    }
    return facts;
}

// Tab-separated fields, quoted ones with doubled quotes and line breaks inside.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    // Binary mode leaves the line breaks as they are in the file; the loop below drops a carriage
    // return outside quotes and keeps one inside them.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            // The doubled quote has to be tested before the single one, which would end the field:
            // "a""b" in quotes reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == '\t')
            rows.back().push_back(std::exchange(field, {}));
        else if (c == '\n')
        {
            rows.back().push_back(std::exchange(field, {}));
            // A row is opened after each line break, so a file that ends with one gives an empty
            // last row.
            rows.emplace_back();
        }
        else if (c != '\r')
            field += c;
    }
    return rows;
}

// The facts keep one cell a line, so a line break within a text is written as a backslash and an
// n. Another backslash, or one at the very end, stays as it is.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n')
        {
            out += '\n';
            ++i;
        }
        else
            out += text[i];
    return out;
}

// A cell's text has U+2028 where the facts and the csv have a line break, so both are converted
// before they are compared with it.
std::string AsCellText(std::string text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\u2028") : std::string(1, c);
    return out;
}

void ExpectWorkbook(const std::string& name)
{
    SCOPED_TRACE(name);
    const CWorkbookFacts facts = ReadFacts(name);
    auto document = ImportXls(FrameworkTests::Fixture(("xls/" + name + ".xls").c_str()));
    Xls::CDocumentInfo info;
    const std::vector<Text::ITable*> tables = Tables(*document);
    ASSERT_EQ(tables.size(), facts.sheets.size());
    for (size_t s = 0; s < tables.size(); ++s)
    {
        const CSheetFacts& sheet = facts.sheets[s];
        SCOPED_TRACE(sheet.name);
        EXPECT_EQ(info.GetSheetName(tables[s]).ToUtf8(), sheet.name);
        // An empty sheet has no smallest row or column to count from, so its name is all that is
        // compared.
        if (sheet.cells.empty())
            continue;
        // The facts count from the sheet's first cell, the table from its first used row and
        // column. With the smallest used cell at row 2, column 1, the fact at row 4, column 3 is
        // looked up at column 2, row 2. The start value is above any row or column of a sheet.
        int left = 1 << 30, top = 1 << 30;
        for (const CFact& cell : sheet.cells)
        {
            left = std::min(left, cell.column);
            top = std::min(top, cell.row);
        }
        const auto csv = ReadCsv(FrameworkTests::Fixture(("xls/" + name + ".sheet" + std::to_string(s + 1) + ".csv").c_str()).ToUtf8());
        for (const CFact& cell : sheet.cells)
        {
            SCOPED_TRACE(std::to_string(cell.row) + "," + std::to_string(cell.column));
            Text::ITableCell* block = CellAt(tables[s], cell.column - left, cell.row - top);
            ASSERT_TRUE(block);
            const std::string text = TextOf(block);
            if (cell.kind == "text")
            {
                EXPECT_EQ(text, AsCellText(Unescape(cell.value)));
                // The csv starts at the sheet's first cell, so it is indexed by the fact's own row
                // and column, without the shift used for the table.
                ASSERT_LT(static_cast<size_t>(cell.row), csv.size());
                ASSERT_LT(static_cast<size_t>(cell.column), csv[static_cast<size_t>(cell.row)].size());
                EXPECT_EQ(AsCellText(csv[static_cast<size_t>(cell.row)][static_cast<size_t>(cell.column)]), text)
                    << "LibreOffice's csv";
            }
            else if (cell.kind == "number")
            {
                const double value = std::stod(cell.value);
                double ours = 0;
                // Text that does not parse as a number comes from a cell with a date format. It is
                // compared with the same serial value formatted as a date, counted from the
                // workbook's own start year.
                if (CUnicodeString::FromUtf8(text).Value(ours))
                    EXPECT_EQ(ours, value);
                else // a date format
                    EXPECT_EQ(text, Quillex::FormatSerialDate(u"%x", value, facts.date1904).ToUtf8());
            }
            else if (cell.kind == "boolean")
                EXPECT_EQ(text, cell.value == "1" ? "true" : "false");
            else
                EXPECT_EQ(text, Xls::GetErrorText().ToUtf8());
        }
    }
}

TEST(XlsFixturesTest, ImportHoldsWhatXlrdAndLibreOfficeRead)
{
    ExpectWorkbook("sample");
    ExpectWorkbook("date1904");
    ExpectWorkbook("chart");
}

// LibreOffice files patched by patch.py: formatted blank cells up to IV65536 and DIMENSIONS
// naming the whole sheet cost no cells; the grid is the values' own.
TEST(XlsFixturesTest, FormattedBlankCellsUpToTheLastCellCostNothing)
{
    const struct
    {
        const char* name;
        Korv::CSize size;
        std::string text;
    } cases[] = {{"blanks", {2, 2}, "north\u20293\u2029south\u20294.5"}, {"lastcell", {1, 1}, "first"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectWorkbook(c.name);
        auto document = ImportXls(FrameworkTests::Fixture(("xls/" + std::string(c.name) + ".xls").c_str()));
        Text::ITable* table = Tables(*document).at(0);
        EXPECT_EQ(table->GetSize(), c.size);
        // Counted separately from the size, so that cells beyond the values' own grid would show.
        EXPECT_EQ(CountCells(table), c.size.cx * c.size.cy);
        EXPECT_EQ(TextOf(table), c.text);
    }
}

// sample.xls with every worksheet's BOF record 20 bytes long (patch.py).
TEST(XlsFixturesTest, ABofLongerThanSixteenBytesIsReadByTheLengthItGives)
{
    auto sample = ImportXls(FrameworkTests::Fixture("xls/sample.xls"));
    const CUnicodeString path = FrameworkTests::Fixture("xls/bof20.xls");
    auto patched = ImportXls(path);
    const std::vector<Text::ITable*> expected = Tables(*sample);
    const std::vector<Text::ITable*> tables = Tables(*patched);
    ASSERT_EQ(tables.size(), expected.size());
    Xls::CDocumentInfo info;
    for (size_t t = 0; t < tables.size(); ++t)
    {
        EXPECT_EQ(info.GetSheetName(tables[t]), info.GetSheetName(expected[t]));
        EXPECT_EQ(TextOf(tables[t]), TextOf(expected[t]));
    }
    // The preview reads the file itself and not the imported document, so the longer BOF has to be
    // checked there as well.
    EXPECT_EQ(Xls::CPreviewReader().ReadPreviewText(path, 100000),
              Xls::CPreviewReader().ReadPreviewText(FrameworkTests::Fixture("xls/sample.xls"), 100000));
}

TEST(XlsFixturesTest, AChartInAWorksheetGivesItsTitleAsASeriesTextOfTheBody)
{
    auto document = ImportXls(FrameworkTests::Fixture("xls/chart.xls"));
    EXPECT_EQ(Tables(*document).size(), 1u) << "the chart inside the worksheet makes no block";
    Xls::CDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info.GetBlockAuxBodies(document->GetBody(), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(TextOf(bodies[0].Get()), "Sales chart");
}

TEST(XlsFixturesTest, TextBoxesShapesPropertiesAndPreviewOfTheSample)
{
    const CUnicodeString path = FrameworkTests::Fixture("xls/sample.xls");
    auto document = ImportXls(path);
    Xls::CDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info.GetBlockAuxBodies(Tables(*document).at(0), bodies);
    std::vector<std::string> texts;
    for (int i = 0; i < bodies.GetSize(); ++i)
        texts.push_back(TextOf(bodies[i].Get()));
    EXPECT_EQ(texts, (std::vector<std::string>{"Text box words", "Shape words"}));
    auto* metadata = dynamic_cast<Quillex::CMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    // The cast gives null both when the attribute is missing and when it is of another class, and
    // the lines below use the pointer.
    ASSERT_TRUE(metadata);
    CUnicodeString title;
    EXPECT_TRUE(metadata->GetValue(u"title", title));
    EXPECT_EQ(title, u"Quarterly figures");
    // The start compared below has 52 characters, so the limit of 60 falls behind it, and the
    // preview must then be cut at exactly 60.
    const CUnicodeString preview = Xls::CPreviewReader().ReadPreviewText(path, 60);
    const CUnicodeString start = CUnicodeString::FromUtf8("Übersicht\r\nplain bold and red\tline oneline two\tGrüße");
    EXPECT_EQ(preview.Left(start.Length()), start);
    EXPECT_EQ(preview.Length(), 60);
}

TEST(XlsFixturesTest, KeptFuzzInputsAreReadOrRefusedInAnOrderlyWay)
{
    // The fuzz target's inputs are workbook streams: each goes into a compound file of its own.
    const std::filesystem::path folder = FrameworkTests::FuzzFixture("xls").ToUtf8();
    CTempFolder temp;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        SCOPED_TRACE(entry.path().string());
        const CUnicodeString path = WriteCompoundFile(temp, FrameworkTests::ReadFile(CUnicodeString::FromUtf8(entry.path().string())).Std());
        ++count;
        // An input may be read or refused. A refusal by the import passes over the preview, and an
        // exception of another kind leaves the loop and fails the test.
        try
        {
            ImportXls(path);
            Xls::CPreviewReader().ReadPreviewText(path, 10000);
        }
        catch (const Korv::CCheckException&)
        {
        }
        catch (const Korv::CFileException&)
        {
        }
    }
    // Without this an empty folder would pass, with nothing tested.
    EXPECT_GT(count, 0);
}
} // namespace
