// Table depth words that do not match the rows around them: the import keeps the nearest sound
// structure, rows closed at the depth they end, and refuses only depths no table can have.
#include "rtfimporttest.h"

#include "word/texttreegenerator.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Imported(const std::string& body)
{
    RtfTest::CImportedDocument imported(std::string(R"({\rtf1 )") + body + "}");
    return imported.Dump();
}

TEST(RtfDepthWords, LevelsLeftWithoutTheirRowsCloseOneByOne)
{
    struct CCase
    {
        const char* body;
        const char* tree;
    } const cases[] = {
        // Two levels left at once, neither row ever ended: the text was never in a table.
        {R"(\intbl\itap2 x\par\pard y\par)", "S('x''y')"},
        // The nested row ended, the row around it was never defined: the nested table stands
        // where its cell would have been.
        {R"(\intbl a\par\itap2 x\nestcell{\*\nesttableprops\trowd\cellx500\nestrow}\pard b\par)",
         "S('a'T1x1(R(C0,0/1x1('x')))'b')"},
        // Three levels opened at once; the innermost and the middle row end, the outer one never.
        {R"(\trowd\cellx1000\intbl\itap3 x\nestcell{\*\nesttableprops\trowd\cellx500\nestrow}\pard b\par)",
         "S(T1x1(R(C0,0/1x1(T1x1(R(C0,0/1x1('x'))))))'b')"},
        // A paragraph that skips a level on the way out: the middle row ends with the definition
        // given for it before the innermost table.
        {R"(\trowd\cellx1000\intbl a\par\itap2 x\nestcell{\*\nesttableprops\trowd\cellx500\nestrow})"
         R"(\itap3 y\nestcell{\*\nesttableprops\trowd\cellx300\nestrow}\itap1 z\cell\row\pard after\par)",
         "S(T1x1(R(C0,0/1x1('a'T2x2(R(C0,0/2x1('x'))R(C0,1/2x1(T1x1(R(C0,0/1x1('y'))))))'z')))'after')"},
        // A section ends inside three open levels: the row that never ended goes, as at any level.
        {R"(\trowd\cellx1000\intbl a\cell\row\intbl\itap3 x\nestcell\sect\pard b\par)",
         "S(T1x1(R(C0,0/1x1('a'))))S('b')"},
        // A row ended at a depth deeper than its paragraphs claimed.
        // A row ended deeper than any other: it is the one table.
        {R"(\trowd\cellx100\intbl\itap3 a\cell\row)", "S(T1x1(R(C0,0/1x1('a'))))"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        try
        {
            EXPECT_EQ(Imported(c.body), c.tree);
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << e.Describe();
        }
    }
}

TEST(RtfDepthWords, DepthsNoTableCanHaveAreDamage)
{
    const int cap = Quillex::CWordTextTreeGenerator::maxTableDepth;
    for (const std::string& depth : {std::string("2147483647"), std::string("-2147483648"), std::to_string(cap + 1),
                                     std::string("-1")})
    {
        const std::string rtf = R"({\rtf1 \trowd\cellx100\intbl\itap)" + depth + R"( x\nestcell\nestrow\par})";
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { RtfTest::CImportedDocument imported(rtf); })) << depth;
    }
    // The deepest nesting a file may have imports.
    const std::string deepest = R"({\rtf1 \intbl\itap)" + std::to_string(cap) + R"( x\nestcell{\*\nesttableprops\trowd\cellx100\nestrow}})";
    EXPECT_NO_THROW(RtfTest::CImportedDocument imported(deepest));
}

// LibreOffice 7.4 writes the second row of a table whose first row holds two nested levels as a
// row of the middle table, ends it with no cell definitions, and never ends the rows around it
// (its own text of the file stops after the first paragraph). Every cell's text stays, the cells
// without a definition taking the width of the cell before them.
TEST(RtfDepthWords, LibreOfficesThreeLevelTableKeepsEveryCell)
{
    std::string tree;
    try
    {
        RtfTest::CImportedDocument imported(RtfTest::ReadFixture("rtf/nested3.rtf"));
        tree = imported.Dump();
    }
    catch (const Korv::CException& e)
    {
        FAIL() << e.Describe();
    }
    EXPECT_EQ(tree, "S('Before.'T2x1(R(C0,0/1x1('outer A1')C1,0/1x1('outer B1'T3x1(R(C0,0/1x1('middle A1')"
                    "C1,0/1x1('middle B1'T2x1(R(C0,0/1x1('inner A1')C1,0/1x1('inner B1')))'outer A2')"
                    "C2,0/1x1('outer B2'))))))'After.')");
}
} // namespace
