// Structures a file leaves open: paragraphs still marked as table text after the last row, rows
// around a nested table that the file never ends, and destination words in the outer group itself,
// whose readers finish at the document's end.
#include "rtfimporttest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct CTreeCase
{
    const char* body; // the document's content after "{\rtf1 "
    const char* tree;
};

void ExpectTrees(const std::vector<CTreeCase>& cases)
{
    for (const CTreeCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        try
        {
            RtfTest::CImportedDocument imported(std::string(R"({\rtf1 )") + c.body + "}");
            EXPECT_EQ(imported.Dump(), c.tree);
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << e.Describe();
        }
    }
}

TEST(RtfOpenTables, TextAfterTheLastRowSurvivesAndOuterRowsEndWithTheirDefinition)
{
    ExpectTrees({
        // "\intbl" still in force after "\row": the text follows the table.
        {R"(\trowd\cellx1000\intbl a\cell\row after\par)", "S(T1x1(R(C0,0/1x1('a')))'after')"},
        {R"(\trowd\cellx1000\intbl a\cell\row after\par\pard b\par)", "S(T1x1(R(C0,0/1x1('a')))'after''b')"},
        {R"(\trowd\cellx1000\intbl a\cell\row after)", "S(T1x1(R(C0,0/1x1('a')))'after')"},
        // A row that does come takes the text into its first cell.
        {R"(\trowd\cellx1000\intbl a\cell\row after\par b\cell\row)",
         "S(T1x2(R(C0,0/1x1('a'))R(C0,1/1x1('after''b'))))"},
        // Table text that never reaches a row is a paragraph.
        {R"(\intbl a\par\pard b\par)", "S('a''b')"},
        // A row with an ended cell and no row end is unfinished, and goes.
        {R"(\pard x\par\trowd\cellx1000\intbl a\cell b\par\pard c\par)", "S('x''c')"},
        // The row around a nested table ends with the definition given before its cells, when
        // a paragraph leaves both tables or the document ends.
        {R"(\trowd\cellx1000\intbl a\par\itap2 x\nestcell{\*\nesttableprops\trowd\cellx500\nestrow}\pard b\par)",
         "S(T1x1(R(C0,0/1x1('a'T1x1(R(C0,0/1x1('x'))))))'b')"},
        {R"(\trowd\cellx1000\intbl a\par\itap2 x\nestcell{\*\nesttableprops\trowd\cellx500\nestrow})",
         "S(T1x1(R(C0,0/1x1('a'T1x1(R(C0,0/1x1('x')))))))"},
    });
}

// Cell and row ends without a row definition, as LibreOffice writes the table of a note, make a
// row whose cells have the default width; "\intbl" is not needed either.
TEST(RtfOpenTables, CellsWithoutARowDefinition)
{
    ExpectTrees({
        {R"(\pard Body a1\cell b1\cell\row\pard after\par)", "S(T2x1(R(C0,0/1x1('Body a1')C1,0/1x1('b1')))'after')"},
        {R"(\intbl a\cell\row\intbl b\cell\row\pard c\par)", "S(T1x2(R(C0,0/1x1('a'))R(C0,1/1x1('b')))'c')"},
        // A defined row after one without a definition keeps its own width: the rows' edges differ.
        {R"(a\cell\row\trowd\cellx3000\intbl b\cell\row\pard c\par)", "S(T2x2(R(C0,0/2x1('a'))R(C0,1/2x1('b')))'c')"},
    });
    RtfTest::CImportedDocument imported(R"({\rtf1 \pard a1\cell b1\cell\row\pard after\par})");
    EXPECT_EQ(imported.CellWidths(), (std::vector<int>{1440, 1440}));
    // In a note: the note keeps its table, the body its text.
    RtfTest::CImportedDocument note(
        R"({\rtf1 \pard Body{\super\chftn}{\*\footnote\chftn\pard Note\par\pard a1\cell b1\cell\row\pard end} after.\par})");
    EXPECT_EQ(note.Dump(), "S('Body# after.'){'#Note'T2x1(R(C0,0/1x1('a1')C1,0/1x1('b1')))'end'}");
}

TEST(RtfOuterGroup, ADestinationEndingWithTheDocumentImports)
{
    ExpectTrees({
        {R"(a\pict)", "S('a#')"},
        {R"(a\shppict)", "S('a#')"},
        {R"(a\shp x)", "S('a#')"},
        {R"(a\footnote b)", "S('a'){'b'}"},
        {R"(a\nesttableprops)", "S('a')"},
        {R"(a\xmlopen b)", "S('a')"},
    });
}
} // namespace
