// Files written by other software: our text against LibreOffice's text of the same file, and a
// few facts of the block tree per file.
#include "rtfimporttest.h"

#include <text/block.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace
{
void CollectParagraphs(Text::ITextDocument* document, Text::IBlock* block, std::vector<std::string>& lines)
{
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
    {
        Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(paragraph, 0);
        lines.push_back(document->GetTextByLength(start.Get(), paragraph->GetLength() - 1, 0).ToUtf8());
        return;
    }
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        CollectParagraphs(document, child, lines);
}

// Lines trimmed, empty ones dropped, line separators and tabs as spaces, runs of spaces as one.
std::vector<std::string> Normalized(const std::string& text, bool dropListLabels)
{
    std::string joined = std::regex_replace(text, std::regex("\xE2\x80\xA8|\t|\xEF\xBB\xBF|\r"), " ");
    std::vector<std::string> lines;
    std::istringstream in(joined);
    for (std::string line; std::getline(in, line);)
    {
        if (dropListLabels)
            line = std::regex_replace(line, std::regex("^\\s*([0-9]+\\.|[a-z]\\)|[IVX]+\\.|\xE2\x80\xA2)\\s"), "");
        line = std::regex_replace(line, std::regex(" +"), " ");
        line = std::regex_replace(line, std::regex("^ | $"), "");
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

struct CFixture
{
    const char* name;
    bool lists; // LibreOffice's text carries the list labels, which are no text of ours
};

const CFixture fixtures[] = {
    {"sample", false}, {"stylesheet", false}, {"headers", true}, {"pandoc", false}, {"abiword", true},
};

class RtfFixtureText : public testing::TestWithParam<CFixture>
{
};

TEST_P(RtfFixtureText, EqualsLibreOfficesText)
{
    const std::string name = GetParam().name;
    RtfTest::CImportedDocument imported(RtfTest::ReadFixture("rtf/" + name + ".rtf"));
    std::vector<std::string> ours;
    CollectParagraphs(imported.document.Get(), imported.document->GetBody(), ours);
    std::string joined;
    for (const std::string& line : ours)
        joined += line + "\n";
    EXPECT_EQ(Normalized(joined, false), Normalized(RtfTest::ReadFixture("rtf/" + name + ".txt"), GetParam().lists));
}

INSTANTIATE_TEST_SUITE_P(Files, RtfFixtureText, testing::ValuesIn(fixtures),
                         [](const testing::TestParamInfo<CFixture>& info) { return std::string(info.param.name); });

struct CFacts
{
    const char* name;
    const char* tree;
    std::vector<int> cellWidths;
};

// Sections, paragraphs, tables with their cells, and lists with their list types.
TEST(RtfFixtureFacts, BlockTrees)
{
    const CFacts facts[] = {
        {"sample",
         "S(L0(I('A sample document'))'The first paragraph has bold words and plain ones.'"
         "'Accents and symbols: café, naïve, € 5, “quoted”.'"
         "T2x2(R(C0,0/1x1('Name')C1,0/1x1('Value'))R(C0,1/1x1('Width')C1,1/1x1('Three inches')))"
         "'A paragraph after the table.''Last line.')",
         {1440, 4320, 1440, 4320}},
        {"headers",
         "S('Red Arial text, Привет.''Blue Courier New text.'"
         "L1(I('One')I(L2(I('One a')I(L5(I('One a I'))))))L6(I('Bullet')))",
         {}},
        {"abiword", "S('Green Arial'L1(I('one'))L6(I('dot'))'')S('')", {}},
        // Each level's bullet kind comes from its level text.
        {"bullets", "S(L6(I('Round')I(L7(I('White')I(L8(I('Square'))))))'Between.'L7(I('Second list')))", {}},
        {"pandoc", "S('Title''Some emphasis and code.''1.\tfirst''2.\tsecond''•\tbullet')", {}},
    };
    for (const CFacts& f : facts)
    {
        RtfTest::CImportedDocument imported(RtfTest::ReadFixture(std::string("rtf/") + f.name + ".rtf"));
        EXPECT_EQ(imported.Dump(), f.tree) << f.name;
        EXPECT_EQ(imported.CellWidths(), f.cellWidths) << f.name;
    }
}

// LibreOffice 7.4 writes a table nested in a cell without ending the outer cell and row (its own
// text of the file stops before the table): the outer row ends with the definition it was given
// before its cells, when the paragraph after it leaves both tables.
TEST(RtfFixtureFacts, AnOuterRowLeftOpenEndsWithItsOwnDefinition)
{
    RtfTest::CImportedDocument imported(RtfTest::ReadFixture("rtf/tables.rtf"));
    EXPECT_EQ(imported.Dump(), "S('Before the tables.'T2x1(R(C0,0/1x1('outer one')C1,0/1x1('outer two'"
                               "T2x1(R(C0,0/1x1('inner a')C1,0/1x1('inner b'))))))"
                               "L6(I('first item')I('second item'))'After a page break.')");
    EXPECT_EQ(imported.CellWidths(), (std::vector<int>{4819, 4819, 2410, 2410}));
}
} // namespace
