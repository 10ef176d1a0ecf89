// Workbooks made by other software: the import holds what openpyxl reads from the same file
// (sample.values, written by tests/fixtures/xlsx/make.py), and the kept fuzz inputs are refused.
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxdocumentinfo.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxpreviewreader.h"
#include "xlsx/xlsxtools.h"

#include "general/metadatainfo.h"
#include "general/spreadsheetvalues.h"

#include "textfiltertestsupport.h"
#include "xlsxtestsupport.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
using namespace XlsxTests;

// Imports workbooks and compares the result with what other programs read from the same files. One
// test walks through tab-separated facts, where a sheet line selects the table that the following
// cell lines are checked against. Another parses a csv and compares it cell by cell with the
// imported text. The remaining tests check how the preview text begins and that each file in the
// fuzz directory is refused on import.
std::vector<std::vector<std::string>> ReadFacts(const char* name)
{
    std::ifstream in(FrameworkTests::Fixture(name).ToUtf8());
    std::vector<std::vector<std::string>> facts;
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        facts.push_back(fields);
    }
    return facts;
}

std::string Text(Text::IBlock* block)
{
    return TextOf(block);
}

Text::ITableCell* CellAt(Text::ITable* table, const std::string& ref)
{
    return SheetCell(table, ref);
}

TEST(XlsxFixturesTest, ImportHoldsWhatOpenpyxlReads)
{
    auto document = ImportXlsx(FrameworkTests::Fixture("xlsx/sample.xlsx"));
    // The tables are in workbook order, and the facts are expected to name the sheets in that
    // order too.
    const std::vector<Text::ITable*> tables = Tables(*document);
    OXml::CXlsxDocumentInfo info;
    // The current table and the count of sheets seen so far carry over from line to line, so the
    // order of the facts matters.
    Text::ITable* table = nullptr;
    size_t sheet = 0;
    for (const auto& fact : ReadFacts("xlsx/sample.values"))
    {
        // Each fact has at least a kind and a name or reference. An empty line gives no fields and
        // stops the test here, before fact[1] is read.
        ASSERT_GE(fact.size(), 2u);
        SCOPED_TRACE(fact[0] + " " + fact[1]);
        const std::string& kind = fact[0];
        if (kind == "sheet")
        {
            ASSERT_LT(sheet, tables.size());
            table = tables[sheet++];
            EXPECT_EQ(info.GetSheetName(table).ToUtf8(), fact[1]);
            continue;
        }
        // Still null until the first sheet fact, so a cell fact that precedes any sheet ends the
        // test instead of using a null table.
        ASSERT_TRUE(table);
        if (kind == "merged")
        {
            Korv::CRect range;
            // The fact names a whole range, so this kind is handled before the lookup of a single
            // cell below. For "D2:E3" the part up to the colon gives D2, the cell that carries the
            // merge, and the size 2 by 2 has to equal its span.
            ASSERT_TRUE(OXml::ParseCellRange(CUnicodeString::FromUtf8(fact[1]), range));
            Text::ITableCell* cell = CellAt(table, fact[1].substr(0, fact[1].find(':')));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->GetSpan(), range.Size());
            continue;
        }
        Text::ITableCell* cell = CellAt(table, fact[1]);
        ASSERT_TRUE(cell);
        if (kind == "string")
            EXPECT_EQ(Text(cell), fact[2]);
        else if (kind == "number")
        {
            // The fact holds the raw number and its format code, so the expected text is made by
            // the shared formatting function. No format id is given, hence -1, and "General" is
            // passed on as an empty code.
            Quillex::CCellNumberFormat format;
            format.formatId = -1;
            format.formatCode = fact[3] == "General" ? CUnicodeString() : CUnicodeString::FromUtf8(fact[3]);
            EXPECT_EQ(Text(cell), Quillex::FormatSpreadsheetValue(format, std::stod(fact[2])).ToUtf8());
        }
        else if (kind == "formula")
        {
            auto* properties = dynamic_cast<OXml::CCellProperties*>(cell->GetAttribute(OXml::cellPropertiesName));
            ASSERT_TRUE(properties);
            // The import keeps the formula without its leading equals sign, while openpyxl reports
            // it with one. A kept A1+B1 is compared as =A1+B1.
            EXPECT_EQ("=" + properties->Formula.ToUtf8(), fact[2]);
        }
        else if (kind == "link")
        {
            // The link is looked up at the first position of the cell's text, so it has to begin
            // with the text.
            Korv::CPtr<Text::ITextRange> range = cell->GetRange();
            Text::IHyperLink* link = document->GetHyperLink(range->GetStart());
            ASSERT_TRUE(link);
            EXPECT_EQ(link->GetTarget().ToUtf8(), fact[2]);
        }
        else if (kind == "comment")
        {
            Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
            info.GetBlockAuxBodies(cell, bodies);
            ASSERT_EQ(bodies.GetSize(), 1);
            // The author is kept in a properties object on the comment's body, while the comment's
            // text is the content of the body itself.
            auto* comment = dynamic_cast<OXml::CCommentProperties*>(bodies[0]->GetAttribute(OXml::commentPropertiesName));
            ASSERT_TRUE(comment);
            EXPECT_EQ(comment->Author.ToUtf8(), fact[2]);
            EXPECT_EQ(Text(bodies[0].Get()), fact[3]);
        }
        else
            ADD_FAILURE() << "unknown fact";
    }
    // Every sheet has to be named by a fact. Without this, a table that the facts do not mention,
    // or a fact file that cannot be opened, would go unnoticed.
    EXPECT_EQ(sheet, tables.size());

    // The kept worksheet children: both conditional formats, the cols and the table part.
    auto* properties = dynamic_cast<OXml::CSheetProperties*>(tables.at(0)->GetAttribute(OXml::sheetPropertiesName));
    ASSERT_TRUE(properties);
    int conditional = 0;
    // A name can occur more than once in Elements, so the entries are counted. HasElement could
    // not tell one conditional format from two.
    for (const auto& [name, xml] : properties->Elements)
        conditional += name == u"conditionalFormatting";
    EXPECT_EQ(conditional, 2);
    EXPECT_TRUE(properties->HasElement(u"cols"));
    EXPECT_TRUE(properties->HasElement(u"tableParts"));
}

TEST(XlsxFixturesTest, PreviewStartsWithTheFirstSheet)
{
    const std::string text = OXml::ReadXlsxPreviewText(FrameworkTests::Fixture("xlsx/sample.xlsx"), 40).ToUtf8();
    // The limit of 40 equals the byte length only because the beginning of this text is plain
    // ASCII.
    EXPECT_EQ(text.size(), 40u);
    // The sheet's name comes first on a line of its own. Each cell is followed by a tab, also the
    // last one of a row, and the row ends with CR LF. The 30 characters reach four letters into
    // the second row.
    EXPECT_EQ(text.substr(0, 30), "Sales\r\nRegion\tNet\tShare\t\r\nNort");
}

TEST(XlsxFixturesTest, FuzzInputsAreRefused)
{
    for (const auto& entry : std::filesystem::directory_iterator(FrameworkTests::FuzzFixture("xlsx").ToUtf8()))
    {
        SCOPED_TRACE(entry.path().filename().string());
        const CUnicodeString path = CUnicodeString::FromUtf8(entry.path().string());
        // Each input gets a new document, so nothing that a refused import may have left behind
        // reaches the next one.
        auto document = FrameworkTests::NewDocument();
        EXPECT_TRUE(Refused([&] { Quillex::CreateXlsxFilter()->Import(document.Get(), path, nullptr, nullptr); }));
        // The answer is not checked, since the preview may well find text in a file that the full
        // import refuses. The call only has to come back.
        Refused([&] { OXml::ReadXlsxPreviewText(path, 4096); });
    }
}
} // namespace

namespace
{
using namespace XlsxTests;

// The fields of a csv file as LibreOffice writes it: commas, quotes around fields with line
// breaks or quotes, doubled quotes inside.
std::vector<std::vector<std::string>> ReadCsv(const char* name)
{
    // Binary mode keeps the line ends as they are in the file, so the loop below decides about CR
    // and LF itself on each platform.
    std::ifstream in(FrameworkTests::Fixture(name).ToUtf8(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Starts with one empty row, so that rows.back() is valid from the first field on.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quoted)
        {
            // Inside quotes a doubled quote stands for one, and the second is skipped: "a""b"
            // gives a"b. A single quote only ends the quoted stretch, and the field is stored at
            // the next comma or line feed.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        }
        else if (c == '"')
            quoted = true;
        else if (c == ',')
            rows.back().push_back(field), field.clear();
        else if (c == '\n')
        {
            rows.back().push_back(field), field.clear();
            rows.emplace_back();
        }
        else if (c != '\r')
            field += c;
    }
    // The line feed that ends the last line has already opened another row. "a,b" with its line
    // feed gives one row of two fields and an empty one, which is taken off here.
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

TEST(XlsxFixturesTest, TextEqualsLibreOfficesCsv)
{
    auto document = ImportXlsx(FrameworkTests::Fixture("xlsx/calc.xlsx"));
    Text::ITable* table = Tables(*document).at(0);
    const auto rows = ReadCsv("xlsx/calc.csv");
    ASSERT_EQ(rows.size(), 2u);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
        {
            // Both indexes count from zero, so x 1 and y 1 give the reference B2.
            const std::string ref = OXml::FormatCellReference({static_cast<int>(x), static_cast<int>(y)}).ToUtf8();
            SCOPED_TRACE(ref);
            Text::ITableCell* cell = SheetCell(table, ref);
            ASSERT_TRUE(cell);
            std::string text = TextOf(cell);
            // A line break is the line separator here, a line feed in the csv.
            for (size_t at; (at = text.find("\u2028")) != std::string::npos;)
                text.replace(at, 3, "\n");
            if (ref == "B2")
                // Dates are written in the framework's date form, not the file's pattern.
                EXPECT_EQ(text, "03/15/2023");
            else
                EXPECT_EQ(text, rows[y][x]);
        }
    // The bold run came through as its own run with its kept rPr.
    Korv::CPtr<Text::ITextRange> range = SheetCell(table, "A1")->GetRange();
    // Six characters on from the start lies inside the bold run. The start of the cell is checked
    // as well, so bold spread over the whole cell would fail.
    Korv::CPtr<Text::ITextPosition> bold = document->CreateMovedPosition(range->GetStart(), 6);
    EXPECT_TRUE(document->GetCharFormat(bold.Get(), false).Flags & Text::cfBold);
    EXPECT_FALSE(document->GetCharFormat(range->GetStart(), false).Flags & Text::cfBold);
    // LibreOffice gives the core-properties relationship its own type; the properties still come.
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    ASSERT_TRUE(info);
    Korv::CUnicodeString revision;
    EXPECT_TRUE(info->GetValue(u"revisionnumber", revision));
    EXPECT_EQ(revision, Korv::CUnicodeString(u"0"));
}
} // namespace
