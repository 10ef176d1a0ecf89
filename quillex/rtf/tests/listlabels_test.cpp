// How list paragraphs get their labels: list definitions outside the list table, numbering of the
// older form ("pn" groups), and the label text a file shows where it defines no list.
#include "rtfimporttest.h"

#include "rtf/rtfexporter.h"

#include <korv/file.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
struct CCase
{
    const char* body; // after the list tables
    const char* tree;
};

// One list (id 7, override 1): a decimal top level and a lower-letter second level.
constexpr const char* listTables = R"({\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}})"
                                   R"({\listlevel\levelnfc4}\listid7}})"
                                   R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})";

void ExpectTrees(const CCase* begin, const CCase* end)
{
    for (const CCase* c = begin; c != end; ++c)
    {
        SCOPED_TRACE(c->body);
        try
        {
            RtfTest::CImportedDocument imported(std::string(R"({\rtf1 )") + listTables + c->body + "}");
            EXPECT_EQ(imported.Dump(), c->tree);
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << e.Describe();
        }
    }
}

TEST(RtfListLabels, AListDefinitionOutsideTheListTableIsNoText)
{
    const CCase cases[] = {
        {R"({\list\listtemplateid1{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}})"
         R"({\listname List1382206859_1;}\listid99}a\par)",
         "S('a')"},
        {R"(a{\*\list{\listname x;}\listid5} b\par)", "S('a b')"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

TEST(RtfListLabels, NumberingOfTheOlderForm)
{
    const CCase cases[] = {
        // Bullets stay bullets; the texts before and after the number are no document text.
        {R"({\pntext\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent360{\pntxtb\'b7}}one\par)"
         R"({\pntext\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent360{\pntxtb\'b7}}two\par\pard after\par)",
         "S(L6(I('one')I('two'))'after')"},
        {R"({\pntext 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}one\par)"
         R"({\pntext 2.\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}two\par)",
         "S(L1(I('one')I('two')))"},
        {R"({\*\pn\pnlvlbody\pnlcltr{\pntxta )}}a\par{\*\pn\pnlvlbody\pnucrm}b\par)", "S(L2(I('a'))L5(I('b')))"},
        // Levels of an outline make one list.
        {R"({\*\pn\pnlvl1\pnucrm}top\par\pard{\*\pn\pnlvl2\pnlcltr}inner\par\pard{\*\pn\pnlvl1\pnucrm}next\par)",
         "S(L5(I('top')I(L2(I('inner')))I('next')))"},
        // A continuation paragraph has no number; "\pard" ends the numbering.
        {R"({\*\pn\pnlvlblt}one\par{\*\pn\pnlvlcont}more\par\pard plain\par)", "S(L6(I('one'))'more''plain')"},
        // A list that the file defines wins over the older form written beside it.
        {R"({\listtext 1.\tab}\ls1{\*\pn\pnlvlblt}one\par)", "S(L1(I('one')))"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

TEST(RtfListLabels, WhereNoListIsDefinedTheShownLabelStays)
{
    const CCase cases[] = {
        {R"({\listtext\pard\plain 1.\tab}\ls0 one\par)", "S('1.\tone')"},
        // An override number that the tables do not define.
        {R"({\listtext\f1\'b7\tab}\ls9 dot\par)", "S('\xC2\xB7\tdot')"},
        // Defined: the label is the list's own.
        {R"({\listtext 1.\tab}\ls1 one\par{\listtext a.\tab}\ls1\ilvl1 inner\par)",
         "S(L1(I('one')I(L2(I('inner')))))"},
        // Nothing inside a label acts on the document.
        {R"({\listtext 1.{\*\bkmkstart x}\par\cell\page}\ls0 one\par)", "S('1.one')"},
        // The paragraph after a table row, which is placed only when it ends.
        {R"(\trowd\cellx100\intbl a\cell\row\pard{\listtext 1.\tab}after\par)", "S(T1x1(R(C0,0/1x1('a')))'1.\tafter')"},
    };
    ExpectTrees(std::begin(cases), std::end(cases));
}

// A bullet level's text tells its kind. Each level text reads as if alone, so what one level text
// does (a font's character set, a font table) never changes how the next one reads.
TEST(RtfListLabels, BulletKindsComeFromLevelTexts)
{
    struct
    {
        const char* first;  // the level text of list 1
        const char* second; // the level text of list 2
        const char* tree;
    } cases[] = {
        {R"(\'01\u8226 ?;)", R"(\'01\u9702 ?;)", "S(L6(I('one'))L7(I('two')))"},
        {R"(\'01\u9642 ?;)", R"(\'01o;)", "S(L8(I('one'))L7(I('two')))"},
        // In the document's code page: the section sign is a square bullet.
        {R"(\'01\'a7;)", R"(\'01\'95;)", "S(L8(I('one'))L6(I('two')))"},
        // A character set read in one level text is not the next one's code page.
        {R"(\f0\fcharset128\'01\u9702 ?;)", R"(\'01\'a7;)", "S(L7(I('one'))L8(I('two')))"},
        // Nor does a font table in one hide the next one's text.
        {R"(\fonttbl\'01\u9702 ?;)", R"(\'01\u9642 ?;)", "S(L6(I('one'))L8(I('two')))"},
        {R"({\fonttbl}\'01\u9702 ?;)", R"(\'01\u9642 ?;)", "S(L7(I('one'))L8(I('two')))"},
        {R"(\uc0\'01\u9702;)", R"(\'01\u9642 ?;)", "S(L7(I('one'))L8(I('two')))"},
        {"", "\r\n\\'01\\u9642 ?;\r\n", "S(L6(I('one'))L8(I('two')))"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        const std::string rtf = std::string(R"({\rtf1\ansi\ansicpg1252{\*\listtable{\list{\listlevel\levelnfc23{\leveltext )") +
                                c.first + R"(}}\listid1}{\list{\listlevel\levelnfc23{\leveltext )" + c.second +
                                R"(}}\listid2}}{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1})"
                                R"({\listoverride\listid2\listoverridecount0\ls2}}\pard\ls1 one\par\pard\ls2 two\par})";
        try
        {
            EXPECT_EQ(RtfTest::CImportedDocument(rtf).Dump(), c.tree);
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << e.Describe();
        }
    }
}

// The made-up lists of the older form go into the header tables, so an RTF export writes them and
// the bullets come back as bullets.
TEST(RtfListLabels, BulletsOfTheOlderFormSurviveAnExport)
{
    RtfTest::CImportedDocument imported(R"({\rtf1 {\*\pn\pnlvlblt}one\par{\*\pn\pnlvlblt}two\par})");
    ASSERT_EQ(imported.Dump(), "S(L6(I('one')I('two')))");
    Korv::CMemoryFile out;
    Rtf::CExporter exporter(imported.document.Get());
    exporter.Export(&out, nullptr);
    RtfTest::CImportedDocument again(out.ToString().Std());
    EXPECT_EQ(again.Dump(), "S(L6(I('one')I('two')))");
}
} // namespace
