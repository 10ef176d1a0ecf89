// Blank cells of a workbook as the table writers show them: a blank with a fill or a border of its
// own is a cell of its own with it, whatever its neighbours have; a short run of places that hold
// nothing is that many empty cells; no writer makes a merged cell of either. A run too long to be
// made place by place is one cell, which the OpenDocument writer writes back as repeats.
#include "general/blankruns.h"
#include "general/storagefunctions.h"

#include "docxtestsupport.h"
#include "xlsxtestsupport.h"

#include <quillex/filters.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace XlsxTests;

Quillex::ITextFormatFilter* Filter(const char16_t* name)
{
    static const auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    Quillex::ITextFormatFilter* filter = entry->GetTextFormatFilters()->FindFilter(name);
    EXPECT_NE(filter, nullptr);
    return filter;
}

// A writer's table as rows of cells, each "-" (no fill), "Y" (yellow) or "G" (green), with "b" for
// a border; "merged" where the writer spans or covers places.
using CGrid = std::vector<std::string>;

std::string FillOf(const std::string& text)
{
    std::smatch fill;
    static const std::regex colour(
        "(?:background-color: *#|w:fill=\"|fo:background-color=\"#)([0-9A-Fa-f]{6})");
    std::string code = "-";
    if (std::regex_search(text, fill, colour))
    {
        const std::string rgb = fill[1].str();
        code = rgb == "FFFF00" || rgb == "ffff00" ? "Y" : rgb == "00FF00" || rgb == "00ff00" ? "G" : "-";
    }
    static const std::regex border("border: *1|w:tcBorders|fo:border=");
    if (!std::regex_search(text, border))
        return code;
    return code == "-" ? "b" : code + "b";
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern, int group = 0)
{
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[group].str());
    return found;
}

CGrid HtmlGrid(const std::string& html)
{
    CGrid grid;
    static const std::regex row("<TR>([\\s\\S]*?)</TR>"), cell("<TD([^>]*)>");
    for (const std::string& tr : Matches(html, row, 1))
    {
        std::string line;
        for (const std::string& td : Matches(tr, cell, 1))
            line += (line.empty() ? "" : " ") +
                    (td.find("colspan") != std::string::npos || td.find("rowspan") != std::string::npos
                         ? "merged"
                         : FillOf(td));
        grid.push_back(line);
    }
    return grid;
}

CGrid DocxGrid(const std::string& xml)
{
    CGrid grid;
    static const std::regex row("<w:tr[ >][\\s\\S]*?</w:tr>"), cell("<w:tc>[\\s\\S]*?</w:tc>");
    for (const std::string& tr : Matches(xml, row))
    {
        std::string line;
        for (const std::string& tc : Matches(tr, cell))
            line += (line.empty() ? "" : " ") +
                    (tc.find("w:gridSpan") != std::string::npos || tc.find("w:vMerge") != std::string::npos
                         ? "merged"
                         : FillOf(tc));
        grid.push_back(line);
    }
    return grid;
}

// Repeated cells and rows count as many as they repeat.
CGrid OdtGrid(const std::string& xml)
{
    std::map<std::string, std::string> styles;
    static const std::regex style(
        "<style:style style:name=\"([^\"]+)\" style:family=\"table-cell\"[^>]*>([\\s\\S]*?)</style:style>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), style); it != std::sregex_iterator(); ++it)
        styles[(*it)[1].str()] = FillOf((*it)[2].str());
    CGrid grid;
    static const std::regex row("<table:table-row([^>]*)>([\\s\\S]*?)</table:table-row>"),
        cell("<table:(table-cell|covered-table-cell)([^>]*?)/?>"),
        repeat("number-(?:columns|rows)-repeated=\"(\\d+)\""), named("table:style-name=\"([^\"]+)\"");
    auto repeats = [&](const std::string& attributes)
    {
        std::smatch count;
        return std::regex_search(attributes, count, repeat) ? std::stoi(count[1].str()) : 1;
    };
    for (auto r = std::sregex_iterator(xml.begin(), xml.end(), row); r != std::sregex_iterator(); ++r)
    {
        std::string line;
        const std::string cells = (*r)[2].str();
        for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator();
             ++c)
        {
            const std::string attributes = (*c)[2].str();
            std::smatch name;
            std::string code = std::regex_search(attributes, name, named) ? styles[name[1].str()] : "-";
            if ((*c)[1].str() == "covered-table-cell" || attributes.find("-spanned") != std::string::npos)
                code = "merged";
            for (int i = repeats(attributes); i > 0; --i)
                line += (line.empty() ? "" : " ") + code;
        }
        for (int i = repeats((*r)[1].str()); i > 0; --i)
            grid.push_back(line);
    }
    return grid;
}

std::string Read(const CUnicodeString& path)
{
    std::ifstream file(path.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Entry(const CUnicodeString& path, const char* name)
{
    const auto entries = DocxTests::ZipEntries(path, false);
    const auto found = entries.find(name);
    return found == entries.end() ? std::string() : found->second;
}

struct CWriter
{
    const char16_t* filter;
    const char16_t* file;
    CGrid (*grid)(const CUnicodeString& path);
};

const CWriter writers[] = {
    {u"HtmlFilter", u"out.html", [](const CUnicodeString& path) { return HtmlGrid(Read(path)); }},
    {u"WordDocXFilter", u"out.docx",
     [](const CUnicodeString& path) { return DocxGrid(Entry(path, "word/document.xml")); }},
    {u"OdtFilter", u"out.odt",
     [](const CUnicodeString& path) { return OdtGrid(Entry(path, "content.xml")); }},
};

Korv::CPtr<Text::ITextDocument> ImportWith(const char16_t* filter, const CUnicodeString& path)
{
    Korv::CPtr<Text::ITextDocument> document = FrameworkTests::NewDocument();
    Filter(filter)->Import(document.Get(), path, nullptr, nullptr);
    return document;
}

// LibreOffice's workbooks of blank cells between values (sheets/blankcells.fods): yellow runs, a
// yellow, green, yellow row, two bordered blanks beside a place without format, and a row whose
// blank places hold nothing at all.
TEST(XlsxBlankFormsTest, FormattedBlanksAreCellsOfTheirOwnInEveryTableWriter)
{
    const CGrid expected = {"- Y Y Y -", "- Y G Y -", "- b b - -", "- Y Y Y -", "- - - - -"};
    for (const auto& [source, filter] :
         {std::pair{"sheets/blankcells.xls", u"XlsFilter"}, {"sheets/blankcells.xlsx", u"XlsxFilter"}})
    {
        const auto document = ImportWith(filter, FrameworkTests::Fixture(source));
        for (const CWriter& writer : writers)
        {
            SCOPED_TRACE(std::string(source) + " to " + CUnicodeString(writer.file).ToUtf8());
            CTempFolder folder;
            const CUnicodeString target = folder.File(writer.file);
            Filter(writer.filter)->Export(document.Get(), target, nullptr, nullptr);
            EXPECT_EQ(writer.grid(target), expected);
        }
        // One line a place in the plain text.
        CTempFolder folder;
        const CUnicodeString text = folder.File(u"out.txt");
        Filter(u"PlainTextFilter")->Export(document.Get(), text, nullptr, nullptr);
        // ASCII text: its UTF-16 without the byte-order mark and the high bytes.
        std::string written = Read(text);
        if (written.starts_with("\xFF\xFE"))
            written.erase(0, 2);
        std::erase(written, '\0');
        EXPECT_EQ(
            written,
            "top\r\n\r\n\r\n\r\nend\r\n1\r\n\r\n\r\n\r\n2\r\nmid\r\n\r\n\r\n\r\nx\r\n\r\n\r\n\r\n\r\n3\r\n"
            "last\r\n\r\n\r\n\r\n4")
            << source;
    }
}

// Runs of places that hold nothing around values far apart: up to 1,024 places they are that many
// cells; a longer one is one cell, which the OpenDocument writer writes as repeated cells and rows,
// never as a span over covered places.
TEST(XlsxBlankFormsTest, RunsOfNothingAreThatManyCellsOrRepeats)
{
    const struct
    {
        const char* name;
        std::string rows;
        // The ODT rows, "-" for an empty cell, as many as it repeats.
        size_t rowCount;
        std::string first, middle;
        bool marked;
    } cases[] = {
        // A1:D257: each row between is 4 places, the run of them 1,020.
        {"short run of rows",
         "<row r='1'><c r='A1'><v>1</v></c></row><row r='257'><c r='D257'><v>2</v></c></row>", 257, "- - - -",
         "- - - -", false},
        // A1:D2000: the rows between are one run of 7,992 places.
        {"long run of rows",
         "<row r='1'><c r='A1'><v>1</v></c></row><row r='2000'><c r='D2000'><v>2</v></c></row>", 2000,
         "- - - -", "- - - -", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        const CUnicodeString source = WritePackage(folder, Workbook({{"S", Sheet(c.rows)}}));
        const auto document = ImportXlsx(source);
        Text::ITable* table = Tables(*document).at(0);
        Text::ITableCell* between = SheetCell(table, "A2");
        ASSERT_TRUE(between);
        static const CUnicodeString mark(Quillex::blankRunAttributeName);
        EXPECT_EQ(Quillex::HasMarkAttribute(between, mark), c.marked);
        EXPECT_EQ(between->GetSpan(), c.marked ? Korv::CSize(4, 1998) : Korv::CSize(1, 1));
        const CUnicodeString odt = folder.File(u"out.odt");
        Filter(u"OdtFilter")->Export(document.Get(), odt, nullptr, nullptr);
        const CGrid grid = OdtGrid(Entry(odt, "content.xml"));
        ASSERT_EQ(grid.size(), c.rowCount);
        EXPECT_EQ(grid[0], c.first);
        EXPECT_EQ(grid[1], c.middle);
        EXPECT_EQ(grid[c.rowCount / 2], c.middle);
        EXPECT_EQ(grid.back(), "- - - -");
        // The HTML writer writes the short run place by place.
        if (c.marked)
            continue;
        const CUnicodeString html = folder.File(u"out.html");
        Filter(u"HtmlFilter")->Export(document.Get(), html, nullptr, nullptr);
        EXPECT_EQ(HtmlGrid(Read(html)), CGrid(c.rowCount, "- - - -"));
    }
}
} // namespace
