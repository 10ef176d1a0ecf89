// Tables from a document of any source: spans, vertical merges, rows that start or end inside
// the grid, empty rows and the column limit.
#include "exportertestsupport.h"
#include "importtestsupport.h"

#include "docx/docxexporter.h"
#include "docx/docxfilters.h"
#include "oxml/package.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/measure.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// A cell: column, row, span and text; wrapped: the paragraph inside a block of the cell, as
// other importers group a cell's content.
struct CCellSpec
{
    // Column and row count from 0, and cx and cy are the numbers of columns and rows covered: {1,
    // 0, 2, 1} is a cell in the first row over columns 1 and 2.
    int x, y, cx, cy;
    const char16_t* text;
    bool wrapped = false;
};

struct CTableDocument
{
    // Builds the grid from the listed cells only. Places that no cell covers stay empty, which the
    // tests use for skipped columns and rows without cells.
    CTableDocument(int columns, int rows, const std::vector<CCellSpec>& cells)
    {
        Text::IBody* body = document->GetBody();
        body->RemoveAllChildren();
        auto table = Korv::CreateObject<Text::ITable>(Text::tableClassName);
        body->AppendChild(table.Get());
        table->SetSize(columns, rows);
        for (const CCellSpec& spec : cells)
        {
            auto cell = Korv::CreateObject<Text::ITableCell>(Text::tableCellClassName);
            table->AppendChild(cell.Get());
            cell->SetPosition(spec.x, spec.y);
            cell->SetSpan(spec.cx, spec.cy);
            // Starts as the cell and becomes the inner block for a wrapped cell, so one call below
            // adds the paragraph in either case.
            Korv::CPtr<Text::IBlock> holder(cell.Get());
            if (spec.wrapped)
            {
                holder = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
                cell->AppendChild(holder.Get());
            }
            DocxTests::AppendParagraph(*document, *holder, spec.text);
        }
    }
    // The written w:tbl.
    std::string Export(const CTempFolder& folder) const
    {
        // Inside gives what stands between the tags, so the tags are put back to compare a whole
        // table.
        return "<w:tbl>" + DocxTests::ExportToFolder(document.Get(), folder).Inside("w:tbl") + "</w:tbl>";
    }
    Korv::CPtr<Text::ITextDocument> document = FrameworkTests::NewDocument();
};

// Expected XML of one cell. Empty text gives an empty paragraph, since a w:tc needs at least one,
// and w:tcPr is left out when there are no properties.
std::string Cell(const std::string& properties, const std::string& text)
{
    const std::string content = text.empty() ? "<w:p/>" : "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>") + content + "</w:tc>";
}

// Unlike a cell, a row has its properties element even when it is empty. The import test also
// builds its source rows with this.
std::string Row(const std::string& properties, const std::string& cells)
{
    return "<w:tr>" + (properties.empty() ? "<w:trPr/>" : "<w:trPr>" + properties + "</w:trPr>") + cells + "</w:tr>";
}

TEST(WmlTableExporter, GridsBecomeRowsOfCells)
{
    // In the second case "a" covers columns 1 and 2 of 5, which leaves one grid column before it
    // and two after. In "rows left out", "a" covers rows 0 and 1 and nothing is in row 2, so one
    // row of three is written, and its cell still has the restart mark.
    const struct
    {
        const char* name;
        int columns, rows;
        std::vector<CCellSpec> cells;
        std::string table;
    } cases[] = {
        {"vertical merge", 2, 2, {{0, 0, 1, 2, u"a"}, {1, 0, 1, 1, u"b"}, {1, 1, 1, 1, u"c"}},
         "<w:tbl>" + Row("", Cell("<w:vMerge w:val=\"restart\"/>", "a") + Cell("", "b")) +
             Row("", Cell("<w:vMerge w:val=\"continue\"/>", "") + Cell("", "c")) + "</w:tbl>"},
        {"grid before and after, a span", 5, 2, {{1, 0, 2, 1, u"a"}, {0, 1, 5, 1, u"b"}},
         "<w:tbl>" + Row("<w:gridBefore w:val=\"1\"/><w:gridAfter w:val=\"2\"/>", Cell("<w:gridSpan w:val=\"2\"/>", "a")) +
             Row("", Cell("<w:gridSpan w:val=\"5\"/>", "b")) + "</w:tbl>"},
        // Rows of continuations only and rows without cells are left out.
        {"rows left out", 1, 3, {{0, 0, 1, 2, u"a"}},
         "<w:tbl>" + Row("", Cell("<w:vMerge w:val=\"restart\"/>", "a")) + "</w:tbl>"},
        // A cell that ends with a paragraph inside a block needs no empty one after it.
        {"content in a block", 1, 1, {{0, 0, 1, 1, u"a", true}}, "<w:tbl>" + Row("", Cell("", "a")) + "</w:tbl>"},
    };
    const CTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CTableDocument(c.columns, c.rows, c.cells).Export(folder), c.table);
    }
}

// An imported table whose rows skip grid columns: the engine fills the skipped columns (stretching
// the cell above or to the left, or adding an empty cell), and the writer gives them back as
// skipped instead of writing merged or wider cells.
TEST(WmlTableExporter, ColumnsSkippedInTheSourceStaySkipped)
{
    const std::string none = "";
    const struct
    {
        const char* name;
        std::string rows;
        // Equal to the source rows except in the last case, where a w:vMerge without a value comes
        // back with "continue" spelled out. In "under a wider cell", "a" covers columns 0 and 1
        // while "c" begins at 1, so stretching "a" down over the skipped column would run into
        // "c".
        std::string written;
    } cases[] = {
        {"before, filled from above",
         Row(none, Cell("", "a") + Cell("", "b") + Cell("", "c")) +
             Row("<w:gridBefore w:val=\"1\"/>", Cell("", "d") + Cell("", "e")) +
             Row("<w:gridBefore w:val=\"2\"/>", Cell("", "f")),
         Row(none, Cell("", "a") + Cell("", "b") + Cell("", "c")) +
             Row("<w:gridBefore w:val=\"1\"/>", Cell("", "d") + Cell("", "e")) +
             Row("<w:gridBefore w:val=\"2\"/>", Cell("", "f"))},
        {"before, under a wider cell",
         Row(none, Cell("<w:gridSpan w:val=\"2\"/>", "a") + Cell("", "b")) +
             Row("<w:gridBefore w:val=\"1\"/>", Cell("", "c") + Cell("", "d")),
         Row(none, Cell("<w:gridSpan w:val=\"2\"/>", "a") + Cell("", "b")) +
             Row("<w:gridBefore w:val=\"1\"/>", Cell("", "c") + Cell("", "d"))},
        {"after, filled from the left",
         Row(none, Cell("", "a") + Cell("", "b") + Cell("", "c")) +
             Row("<w:gridAfter w:val=\"2\"/>", Cell("<w:noWrap/>", "d")),
         Row(none, Cell("", "a") + Cell("", "b") + Cell("", "c")) +
             Row("<w:gridAfter w:val=\"2\"/>", Cell("<w:noWrap/>", "d"))},
        {"a vertical merge beside a skipped column",
         Row(none, Cell("", "a") + Cell("<w:vMerge w:val=\"restart\"/>", "b") + Cell("", "c")) +
             Row("<w:gridBefore w:val=\"1\"/>", Cell("<w:vMerge/>", "") + Cell("", "d")),
         Row(none, Cell("", "a") + Cell("<w:vMerge w:val=\"restart\"/>", "b") + Cell("", "c")) +
             Row("<w:gridBefore w:val=\"1\"/>", Cell("<w:vMerge w:val=\"continue\"/>", "") + Cell("", "d"))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CTempFolder folder;
        // The source has no w:tblGrid, so the number of columns follows from the cells, spans and
        // skips of its rows alone.
        const auto document = DocxTests::Import(*Quillex::CreateDocxFilter(),
                                                DocxTests::WritePackage(folder, "<w:tbl>" + c.rows + "</w:tbl><w:p/>"));
        EXPECT_EQ("<w:tbl>" + DocxTests::ExportToFolder(document.Get(), folder).Inside("w:tbl") + "</w:tbl>",
                  "<w:tbl>" + c.written + "</w:tbl>");
    }
}

TEST(WmlTableExporter, CellWidthsWithoutKeptGrid)
{
    CTableDocument table(2, 1, {{0, 0, 1, 1, u"a"}, {1, 0, 1, 1, u"b"}});
    Text::IBlock* cells = table.document->GetBody()->GetFirstChild();
    // The casts are used unchecked because the constructor gives the table cells as its only
    // children. Percentages are written in fiftieths, 40 * 50 = 2000, and points in twentieths, 72
    // * 20 = 1440, so each cell keeps its kind of unit.
    dynamic_cast<Text::ITableCell*>(cells->GetFirstChild())->SetWidth(Text::unitPercent, 40);
    dynamic_cast<Text::ITableCell*>(cells->GetLastChild())->SetWidth(Text::unitPoint, 72);
    const CTempFolder folder;
    EXPECT_EQ(table.Export(folder),
              "<w:tbl>" +
                  Row("", Cell("<w:tcW w:w=\"2000\" w:type=\"pct\"/>", "a") +
                              Cell("<w:tcW w:w=\"1440\" w:type=\"dxa\"/>", "b")) +
                  "</w:tbl>");
}

TEST(WmlTableExporter, AtMostSixtyThreeColumns)
{
    const CTempFolder folder;
    // A single cell over the whole grid shows that the limit counts grid columns, not cells: 63
    // pass and 64 are refused.
    const std::string written = CTableDocument(63, 1, {{0, 0, 63, 1, u"wide"}}).Export(folder);
    EXPECT_NE(written.find("<w:gridSpan w:val=\"63\"/>"), std::string::npos) << written;
    const CTableDocument tooWide(64, 1, {{0, 0, 64, 1, u"wide"}});
    // The old content must survive the refused export, so the target is written first and read
    // back at the end.
    const CUnicodeString target = folder.Write(u"kept.docx", Korv::CString("old"));
    FrameworkTests::ExpectCheck([&] { OXml::ExportDocx(tooWide.document.Get(), target, 0, nullptr); },
                                Quillex::ERR_QLX_DOC_COLUMNS_EXCEEDED);
    EXPECT_EQ(FrameworkTests::ReadFile(target).Std(), "old");
}
} // namespace
