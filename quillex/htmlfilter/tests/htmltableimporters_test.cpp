/*
 * Imports small pages and compares the tables they turn into with the expected layout. FirstTable
 * finds the table, DescribeCells walks its blocks, and Grid joins the cells and the table's size
 * into one string, so a whole layout is a single comparison. What the string leaves out, such as
 * borders, colours, widths and frame blocks, is read from the blocks themselves. Colours are
 * numbers with red in the lowest byte: red is 0x0000FF and blue 0xFF0000.
 */
#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlfilter/htmltablegrid.h"

#include "htmltestsupport.h"

#include "general/storagefunctions.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <string>

using HtmlTests::ImportPage;

namespace
{
// Searches depth first and tests a child before going into it, so of nested tables the outer one
// is found. The block passed in is not tested itself, and null means there is no table below it.
Text::ITable* FirstTable(Text::IBlock* block)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* table = dynamic_cast<Text::ITable*>(child))
            return table;
        if (Text::ITable* inner = FirstTable(child))
            return inner;
    }
    return nullptr;
}

// Appends to out in document order. The walk goes through blocks such as rows but stops at a cell,
// and it skips tables, so cells of a nested table get no entry of their own.
void DescribeCells(Text::ITextDocument* document, Text::IBlock* block, std::string& out)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
        {
            // The range covers everything in the cell, a nested table's text included. That is why
            // a cell holding a table with "in" is written as "in@0,0".
            Korv::CPtr<Text::ITextRange> range = cell->GetRange();
            std::u16string text = document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
            // Paragraph ends belong to the range's text; without them an empty cell comes out as
            // just "@column,row".
            std::erase(text, u'\u2029');
            const Korv::CPoint at = cell->GetPosition();
            const Korv::CSize span = cell->GetSpan();
            out += (out.empty() ? "" : " ") + Korv::CUnicodeString(text).ToUtf8() + "@" + std::to_string(at.x) + "," +
                   std::to_string(at.y);
            if (span.cx != 1 || span.cy != 1)
                out += "/" + std::to_string(span.cx) + "x" + std::to_string(span.cy);
        }
        else if (!dynamic_cast<Text::ITable*>(child))
            DescribeCells(document, child, out);
    }
}

// "text@column,row" for each cell of the first table, "/columns x rows" for a span other than
// one by one, and the table's size last.
std::string Grid(const std::string& html)
{
    // Has to stay in scope until the string is built, as the table is a plain pointer into this
    // document.
    auto imported = ImportPage(html);
    Text::ITable* table = FirstTable(imported.document->GetBody());
    if (!table)
        return "(no table)";
    std::string out;
    DescribeCells(imported.document.Get(), table, out);
    const Korv::CSize size = table->GetSize();
    return out + " [" + std::to_string(size.cx) + "x" + std::to_string(size.cy) + "]";
}
} // namespace

// In the second case c holds column 2 in rows 0 and 1, so d, asking for three columns from column
// 0, gets two: 2x1. In the case of the huge spans a takes columns 0 to 999 of both rows, b starts
// at column 1000, and the first row gets an empty cell at 1000,0 to fill the 1001 columns.
TEST(HtmlTableImporters, RowsAndSpansMakeTheGrid)
{
    const struct
    {
        const char* html;
        const char* grid;
    } cases[] = {
        {"<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a@0,0/1x2 b@1,0 c@1,1 [2x2]"},
        // A column span that runs into a cell spanning down is cut.
        {"<table><tr><td>a</td><td>b</td><td rowspan=2>c</td></tr><tr><td colspan=3>d</td></tr></table>",
         "a@0,0 b@1,0 c@2,0/1x2 d@0,1/2x1 [3x2]"},
        // An empty row is no row; zero spans count as one.
        {"<table><tr></tr><tr><td colspan=0 rowspan=0>a</td></tr></table>", "a@0,0 [1x1]"},
        {"<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>x</td><td>y</td></tr></tbody></table>",
         "h@0,0/2x1 x@0,1 y@1,1 [2x2]"},
        // Spans beyond what browsers take are cut before they reach the grid, and row spans end
        // with the last row.
        {"<table><tr><td colspan=2000000000 rowspan=2000000000>a</td></tr><tr><td>b</td></tr></table>",
         "a@0,0/1000x2 @1000,0 b@1000,1 [1001x2]"},
        {"<table><tr><td rowspan=5>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a@0,0/1x2 b@1,0 c@1,1 [2x2]"},
        // A table in a cell is a table of its own.
        {"<table><tr><td><table><tr><td>in</td></tr></table></td><td>b</td></tr></table>", "in@0,0 b@1,0 [2x1]"},
    };
    for (const auto& c : cases)
    {
        // An exception from the import is recorded as a failure of its own page, with the message,
        // and the remaining cases still run.
        try
        {
            EXPECT_EQ(Grid(c.html), c.grid) << c.html;
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << c.html << ": " << e.GetMessageText().ToUtf8();
        }
    }
}

TEST(HtmlTableImporters, TableBordersAndCellFeatures)
{
    const struct
    {
        const char* attributes;
        std::uint32_t sides;
        Text::measure width;
    } cases[] = {
        {"", 0, {}},
        {"frame=box", 0xF0000, {}},
        {"frame=hsides rules=rows", 0xC0000, {}},
        {"frame=lhs border=2", 0x40000, {Text::unitPixel, 2}},
        {"frame=void", 0, {}},
    };
    for (const auto& c : cases)
    {
        auto imported = ImportPage(std::string("<table ") + c.attributes +
                                   " bordercolor=red bgcolor=#00FF00><tr><td width=50% bgcolor=blue>x</td></tr></table>");
        Text::ITable* table = FirstTable(imported.document->GetBody());
        ASSERT_TRUE(table) << c.attributes;
        const Text::CBlockFormat format = table->GetBlockFormat(false);
        EXPECT_EQ(format.Mask & Text::bfBorders & 0xF0000u, c.sides) << c.attributes;
        // Style, width and colour are compared just for the sides the format defines; which sides
        // those are was settled by the mask above. Without a border attribute the width stays the
        // empty measure, and border=2 makes it two pixels.
        for (int side = Text::borderTop; side <= Text::borderRight; ++side)
            if (format.Mask & Text::BorderMaskBit(side))
            {
                EXPECT_EQ(format.Borders[side].Style, Text::borderEmboss) << c.attributes;
                EXPECT_EQ(format.Borders[side].Width, c.width) << c.attributes;
                EXPECT_EQ(format.Borders[side].Color, 0x0000FFu) << c.attributes;
            }
        EXPECT_TRUE(format.Defines(Text::bfBackgroundColor)) << c.attributes;
        EXPECT_EQ(format.BackgroundColor, 0x00FF00u) << c.attributes;
        Text::IBlock* row = table->GetFirstChild();
        // Goes down through first children, so it works whether or not blocks lie between table
        // and row. If no row turns up, the loop ends with null and the assertion reports it.
        while (row && !Html::IsTableRowBlock(row))
            row = row->GetFirstChild();
        ASSERT_TRUE(row) << c.attributes;
        auto* cell = dynamic_cast<Text::ITableCell*>(row->GetFirstChild());
        ASSERT_TRUE(cell) << c.attributes;
        EXPECT_EQ(cell->GetWidth(), (Text::measure{Text::unitPercent, 50}));
        // The cell keeps its own blue next to the table's green.
        EXPECT_EQ(cell->GetBlockFormat(false).BackgroundColor, 0xFF0000u);
    }
}

// In the first case two columns are given but three frames, so the third opens a second row and
// stretches over both columns: "@0,1/2x1". Frames have no text of their own here, so their entries
// start with "@".
TEST(HtmlTableImporters, FrameSetsLayFramesOut)
{
    const struct
    {
        const char* html;
        const char* grid;
    } cases[] = {
        {"<frameset cols=\"50%,50%\"><frame src=a.html><frame src=b.html><frame src=c.html></frameset>",
         "@0,0 @1,0 @0,1/2x1 [2x2]"},
        {"<frameset rows=\"1,,2\" cols=\"\"><frame><frame></frameset>", "@0,0 @0,1 [1x2]"},
        // A nested frame set is a table in the outer one's next cell.
        {"<frameset cols=\"1,1\"><frame src=a.html><frameset rows=\"1,1\"><frame><frame></frameset></frameset>",
         "@0,0 @1,0 [2x1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Grid(c.html), c.grid) << c.html;

    // Picks the nested page by its position in cases; a case put in front of it would change what
    // is examined below.
    auto nested = ImportPage(cases[2].html);
    Text::ITable* outer = FirstTable(nested.document->GetBody());
    ASSERT_TRUE(outer);
    EXPECT_FALSE(outer->GetAttribute(u"ZVK.Qlx.Word.Ranged"));
    // The cells are direct children of the frame set's table, with no row block between them, so
    // the next sibling of the first cell is the second column.
    Text::IBlock* second = outer->GetFirstChild()->GetNext();
    auto* inner = dynamic_cast<Text::ITable*>(second->GetFirstChild());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetSize(), (Korv::CSize{1, 2}));
    // Each frame holds an empty frame block with its source kept for loading.
    Text::IBlock* firstCell = outer->GetFirstChild();
    Text::IBlock* frame = firstCell->GetLastChild();
    ASSERT_TRUE(dynamic_cast<Text::IFrame*>(frame));
    EXPECT_EQ(Quillex::GetStringAttribute(frame, Html::frameSourceName), Korv::CUnicodeString(u"a.html"));

    auto iframe = ImportPage("<p>x</p><iframe src=\"page.html\"></iframe>");
    // An inline frame makes no table, unlike a frame set.
    EXPECT_EQ(Grid("<p>x</p><iframe src=\"page.html\"></iframe>"), "(no table)");
}
