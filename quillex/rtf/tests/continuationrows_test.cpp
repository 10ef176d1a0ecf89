// A table row that holds nothing but the continuations of merged cells from the row above is
// written as a part of that row by every Word-family writer: the merged cells keep their text and
// the rows around them stay as they were.
#include "doc/docfilter.h"
#include "docx/docxfilters.h"
#include "rtf/rtffilter.h"

#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// The first table in the block's tree (sections may hold it).
Text::ITable* FirstTable(Text::IBlock* block)
{
    // Depth first and in document order: a child that is a table is returned before its own
    // children are searched, so an outer table wins over one nested in its cells.
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* table = dynamic_cast<Text::ITable*>(child))
            return table;
        if (Text::ITable* inner = FirstTable(child))
            return inner;
    }
    return nullptr;
}

// The block's text as UTF-8. Paragraph separators become spaces, so the ones at the end can be
// trimmed by Cells as plain blanks.
std::string TextOf(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    CUnicodeString text = block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0);
    text.Replace(u"\u2029", u" ");
    return text.ToUtf8();
}

// The text of each cell that begins in the table, by its grid place "x,y".
std::map<std::string, std::string> Cells(Text::IBlock* block)
{
    // Blocks that are not cells, such as rows, are searched and their cells merged in; a cell
    // itself is not searched, so a table nested in it adds no places of its own. A place taken
    // over by a merge gets no entry, because no cell begins there.
    std::map<std::string, std::string> cells;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
        {
            const std::string place = std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y);
            std::string text = TextOf(cell);
            // Drops the blanks left by closing separators, so "a " compares equal to "a".
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            cells[place] = text;
        }
        else
        {
            const auto inner = Cells(child);
            cells.insert(inner.begin(), inner.end());
        }
    return cells;
}

TEST(ContinuationRowsTest, ARowOfContinuationsOnlyIsWrittenAsPartOfTheRowAbove)
{
    const std::string row = "\\trowd\\trrh400";
    const struct
    {
        // In the first case the middle row has only continuations: three source rows become two,
        // and "c" and "d" come back at y = 1. In the second the middle row also holds "e", so it
        // stays a row of its own; "0,1" is then missing from the expected map because the merged
        // cell begins at "0,0".
        const char* name;
        std::string rtf;
        int rowsWritten;
        std::map<std::string, std::string> cellsBack;
    } cases[] = {
        {"both cells merged down one row",
         row + "\\clvmgf\\cellx2000\\clvmgf\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\n" + row +
             "\\clvmrg\\cellx2000\\clvmrg\\cellx4000\\pard\\intbl \\cell \\cell\\row\n" + row +
             "\\cellx2000\\cellx4000\\pard\\intbl c\\cell d\\cell\\row\n",
         2,
         {{"0,0", "a"}, {"1,0", "b"}, {"0,1", "c"}, {"1,1", "d"}}},
        {"one cell merged down, a cell of its own beside it",
         row + "\\clvmgf\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\n" + row +
             "\\clvmrg\\cellx2000\\cellx4000\\pard\\intbl \\cell e\\cell\\row\n" + row +
             "\\cellx2000\\cellx4000\\pard\\intbl c\\cell d\\cell\\row\n",
         3,
         {{"0,0", "a"}, {"1,0", "b"}, {"1,1", "e"}, {"0,2", "c"}, {"1,2", "d"}}},
    };
    const struct
    {
        // The same function makes the filter for the export and for reading back; its address also
        // tells the RTF writer apart below.
        const char* name;
        Korv::CPtr<Quillex::ITextFormatFilter> (*create)();
        const char16_t* file;
    } writers[] = {
        {"RTF", &Quillex::CreateRtfFilter, u"out.rtf"},
        {"DOCX", &Quillex::CreateDocxFilter, u"out.docx"},
        {".doc", &Quillex::CreateDocFilter, u"out.doc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        const CUnicodeString source =
            folder.Write(u"in.rtf", Korv::CString("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\n" + c.rtf + "\\pard\\par}\n"));
        // Imported once and then exported by all three writers, so an export that changed the tree
        // would show in the writers after it.
        auto document = FrameworkTests::NewDocument();
        Quillex::CreateRtfFilter()->Import(document.Get(), source, nullptr, nullptr);
        for (const auto& writer : writers)
        {
            SCOPED_TRACE(writer.name);
            const CUnicodeString target = folder.File(writer.file);
            writer.create()->Export(document.Get(), target, nullptr, nullptr);
            // Only RTF can be searched as text, so the written rows are counted there directly;
            // the other formats are judged by the table read back.
            if (writer.create == &Quillex::CreateRtfFilter)
            {
                const std::string rtf = FrameworkTests::ReadFile(target).Std();
                const std::regex rowEnd("\\\\row ");
                EXPECT_EQ(std::distance(std::sregex_iterator(rtf.begin(), rtf.end(), rowEnd), std::sregex_iterator()),
                          c.rowsWritten);
            }
            auto back = FrameworkTests::NewDocument();
            writer.create()->Import(back.Get(), target, nullptr, nullptr);
            Text::ITable* table = FirstTable(back->GetBody());
            // Ends the test here when no table came back, since the next lines dereference the
            // pointer.
            ASSERT_TRUE(table);
            EXPECT_EQ(table->GetSize(), Korv::CSize(2, c.rowsWritten));
            EXPECT_EQ(Cells(table), c.cellsBack);
        }
    }
}
} // namespace
