#include "generatortestsupport.h"
#include "wordtestsupport.h"

#include "general/rangedexport.h"
#include "general/storage.h"

#include <text/attributeobjects.h>
#include <text/position.h>

#include <gtest/gtest.h>

using namespace Quillex;
using namespace WordTests;

TEST_F(Generator, ParagraphsGoIntoSectionsMadeOnDemand)
{
    Para(u"a");
    Para(u"b");
    generator->EndPart();
    Para(u"c");
    EXPECT_EQ(Finish(), "S('a''b')S('c')");
}

TEST_F(Generator, TableLevels)
{
    // A level-2 paragraph after one of level 0 opens two tables, each with a row and a cell.
    Para(u"out");
    Para(u"in", 2);
    EXPECT_EQ(generator->GetCurrentSection(), document->GetBody()->GetFirstChild());
    ASSERT_NE(generator->EndCell(false), nullptr);
    ASSERT_NE(Row({{500}}), nullptr);
    Para(u"", 1);
    generator->EndCell(false);
    Row({{700}});
    Para(u"after");
    EXPECT_EQ(Finish(), "S('out'T1x1(R(C0,0/1x1(T1x1(R(C0,0/1x1('in')))'')))'after')");

    struct Case
    {
        const char* name;
        std::vector<int> levels;
    };
    const Case corrupt[] = {
        {"two levels left at once", {2, 0}},
        {"deeper than a file may nest", {65}},
        {"negative", {-1}},
    };
    for (const Case& c : corrupt)
    {
        SetUp();
        EXPECT_TRUE(RaisesCheck([&] {
            for (int level : c.levels)
                Para(u"x", level);
        })) << c.name;
    }
    SetUp();
    Para(u"deep", CWordTextTreeGenerator::maxTableDepth);
    EXPECT_EQ(generator->GetContainer()->GetParent()->GetParent()->GetParent() != nullptr, true);
}

TEST_F(Generator, GridsAndMerges)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<CRowCell>> rows;
        std::string table;
    };
    const Case cases[] = {
        {"running sums", {{{1000}, {2000}}, {{1500}, {1500}}},
         "T3x2(R(C0,0/1x1('')C1,0/2x1(''))R(C0,1/2x1('')C2,1/1x1('')))"},
        {"horizontal merge", {{{1000, 1}, {500, 2}}, {{1500}}}, "T1x2(R(C0,0/1x1(''))R(C0,1/1x1('')))"},
        // The middle row held only the merged cell's continuation: it goes, the grid keeps 3 rows.
        {"vertical merge", {{{1000, 0, 1}, {1000, 0, 1}}, {{1000, 0, 2}, {1000, 0, 2}}, {{1000, 0, 2}, {1000}}},
         "T2x3(R(C0,0/1x3('')C1,0/1x2(''))R(C1,2/1x1('')))"},
        // A continuation of another span does not merge.
        {"vertical merge needs the same span", {{{1000, 0, 1}, {1000}}, {{2000, 0, 2}}},
         "T2x2(R(C0,0/1x1('')C1,0/1x1(''))R(C0,1/2x1('')))"},
        {"widths below 1", {{{0}, {-5}}}, "T2x1(R(C0,0/1x1('')C1,0/1x1('')))"},
    };
    for (const Case& c : cases)
    {
        SetUp();
        for (const auto& row : c.rows)
        {
            for (size_t i = 0; i < row.size(); ++i)
                Cell(u"");
            Row(row);
        }
        // The part ends with the table still open: its level closes, no paragraph follows.
        EXPECT_EQ(Finish(), "S(" + c.table + ")") << c.name;
    }
}

// The pieces joined into a merged cell go with their content; the first piece keeps its own.
TEST_F(Generator, MergedPiecesGoWithTheirContent)
{
    Cell(u"a");
    Cell(u"b");
    Cell(u"c");
    Row({{1000, 1, 1}, {500, 2}, {500}});
    Cell(u"d");
    Cell(u"e");
    Row({{1500, 0, 2}, {500}});
    EXPECT_EQ(Finish(), "S(T2x2(R(C0,0/1x2('a')C1,0/1x1('c'))R(C1,1/1x1('e'))))");
}

TEST_F(Generator, RowsAndCellsThatDoNotMatch)
{
    // Three definitions and two cells keep two cells with the first two definitions.
    Cell(u"a");
    Cell(u"b");
    Row({{100}, {200}, {300}});
    // Two cells and one definition: the second cell goes.
    Cell(u"c");
    Cell(u"d");
    Row({{300}});
    // A cell never ended goes with its content.
    Cell(u"e");
    Para(u"unended", 1);
    Row({{300}});
    Para(u"");
    EXPECT_EQ(Finish(), "S(T2x3(R(C0,0/1x1('a')C1,0/1x1('b'))R(C0,1/2x1('c'))R(C0,2/2x1('e')))'')");

    // No cell at all is a damaged file; a row end outside a table does nothing.
    SetUp();
    Para(u"text");
    EXPECT_EQ(Row({{100}}), nullptr);
    Cell(u"a");
    EXPECT_TRUE(RaisesCheck([&] { Row({}); }));
    SetUp();
    Para(u"x");
    EXPECT_EQ(generator->EndCell(false), nullptr);
}

TEST_F(Generator, TablesLeftWithARowOpen)
{
    // The ended row stays; only the open one goes.
    Cell(u"a");
    Row({{100}});
    Cell(u"open");
    Para(u"after");
    // A table whose only row never ended goes whole.
    Cell(u"b");
    Para(u"end");
    EXPECT_EQ(Finish(), "S(T1x1(R(C0,0/1x1('a')))'after''end')");
}

TEST_F(Generator, RowsWiderThanAFileMayClaim)
{
    for (const std::vector<CRowCell>& row : {std::vector<CRowCell>{{0x7FFFFFFF}, {1}},
                                             std::vector<CRowCell>{{0x7FFFFFFF, 1}, {0x7FFFFFFF, 2}}})
    {
        SetUp();
        Cell(u"a");
        Cell(u"b");
        Row(row);
        EXPECT_TRUE(RaisesCheck([&] { Para(u"out"); }));
    }
}

TEST_F(Generator, HeadersAndAuxBodies)
{
    Para(u"main");
    Text::IBlock* section = generator->EndPart();
    generator->BeginHeaderFooter(section, 1);
    Para(u"first default header");
    generator->EndAuxBody();
    // The second header of one kind replaces the first.
    Text::IAuxBody* header = generator->BeginHeaderFooter(section, 1);
    EXPECT_EQ(header, section->GetAuxBody(2));
    Para(u"default header");
    generator->EndAuxBody();
    Text::IAuxBody* footer = generator->BeginHeaderFooter(section, 5);
    EXPECT_EQ(footer, section->GetAuxBody(1));
    Para(u"first footer");
    Para(u"in a table", 1);
    generator->EndCell(false);
    Row({{100}});
    generator->EndAuxBody();
    // The main text resumes where it was left.
    EXPECT_EQ(generator->GetContainer(), nullptr);
    Para(u"next");
    Text::IParagraph* anchor = Para(u"anchor");
    generator->BeginAuxBody(anchor);
    EXPECT_EQ(generator->GetCurrentSection(), nullptr);
    Para(u"note");
    generator->EndAuxBody();
    EXPECT_EQ(Finish(), "S('main'){'first footer'T1x1(R(C0,0/1x1('in a table')))}{'default header'}"
                        "S('next''anchor'{'note'})");

    // Ending what never began, or with a paragraph open, is a damaged file.
    SetUp();
    EXPECT_TRUE(RaisesCheck([&] { generator->EndAuxBody(); }));
    generator->BeginAuxBody(Para(u"x"));
    generator->AddTextRun(u"open", false, {}, nullptr);
    EXPECT_TRUE(RaisesCheck([&] { generator->EndAuxBody(); }));
    SetUp();
    generator->BeginAuxBody(Para(u"x"));
    Para(u"deep", 2);
    EXPECT_TRUE(RaisesCheck([&] { generator->EndAuxBody(); }));
}

TEST_F(Generator, FieldsNestedAndEmpty)
{
    generator->AddTextRun(u"a", false, {}, nullptr);
    Korv::CPtr<CFieldStorage> outer(new CFieldStorage(3));
    generator->BeginField(outer.Get());
    EXPECT_EQ(generator->AddTextRun(u"IF \uFFFC", false, {}, nullptr).Get(), nullptr);
    Korv::CPtr<CFieldStorage> inner(new CFieldStorage(4));
    generator->BeginField(inner.Get());
    EXPECT_EQ(generator->GetCurrentField(), inner.Get());
    generator->AddTextRun(u"PAGE", false, {}, nullptr);
    generator->SeparateField();
    EXPECT_TRUE(generator->IsInFieldCode());
    EXPECT_EQ(generator->AddTextRun(u"7", false, {}, nullptr).Get(), nullptr);
    EXPECT_EQ(generator->EndNestedField(), inner.Get());
    generator->AddTextRun(u" = 7", false, {}, nullptr);
    generator->SeparateField();
    EXPECT_TRUE(RaisesCheck([&] { generator->SeparateField(); }));
    generator->AddTextRun(u"yes", false, {}, nullptr);
    EXPECT_EQ(generator->EndField(), outer.Get());
    // A field with an empty result covers one U+FFFC.
    Korv::CPtr<CFieldStorage> empty(new CFieldStorage(5));
    generator->BeginField(empty.Get());
    generator->AddTextRun(u"SEQ", false, {}, nullptr);
    generator->EndField();
    Para(u"b");

    EXPECT_EQ(outer->code, Korv::CUnicodeString(u"IF \uFFFC = 7"));
    ASSERT_EQ(outer->GetObjects().GetSize(), 1);
    EXPECT_EQ(outer->GetObjects()[0].Get(), inner.Get());
    EXPECT_EQ(inner->code, Korv::CUnicodeString(u"PAGE"));
    EXPECT_EQ(inner->result, Korv::CUnicodeString(u"7"));
    EXPECT_TRUE(RaisesCheck([] {}) == false);

    EXPECT_EQ(Finish(), "S('ayes#b')");
    Korv::CPtr<Text::IParagraph> p(dynamic_cast<Text::IParagraph*>(document->GetBody()->GetFirstChild()->GetFirstChild()));
    auto at = [&](int offset) {
        return document->GetObjectAttribute(rangedAttributeName, document->CreatePosition(p.Get(), offset).Get());
    };
    EXPECT_EQ(at(0), nullptr);
    EXPECT_EQ(at(1), outer.Get());
    EXPECT_EQ(at(3), outer.Get());
    EXPECT_EQ(at(4), empty.Get());
    EXPECT_EQ(at(5), nullptr);

    SetUp();
    EXPECT_TRUE(RaisesCheck([&] { generator->SeparateField(); }));
    EXPECT_THROW(generator->BeginField(nullptr), Korv::CInternalError);
}

TEST_F(Generator, DeletedRunsMarksAndRows)
{
    generator->AddTextRun(u"keep ", false, {}, nullptr);
    generator->AddTextRun(u"gone ", true, {}, nullptr);
    generator->AddTextRun(u"this", false, {}, nullptr);
    Para(u"", 0, 0, 0, true);
    Para(u" joined");
    // The last paragraph of its container has nothing to join: it goes.
    Cell(u"a");
    Row({{100}});
    Para(u"deleted row", 1);
    generator->EndCell(false);
    Row({{100}}, true);
    Cell(u"b");
    Cell(u"c");
    Row({{50}, {50}});
    Para(u"");
    Para(u"last", 0, 0, 0, true);
    // The deleted row covered the grid's width alone: it goes and the row below moves up.
    EXPECT_EQ(Finish(), "S('keep this joined'T2x2(R(C0,0/2x1('a'))R(C0,1/1x1('b')C1,1/1x1('c')))'')");
}

TEST_F(Generator, ListsFromIdentifiers)
{
    Para(u"p1", 0, 5, 0);
    Para(u"p2", 0, 5, 1);
    Para(u"p3", 0, 5, 0);
    Para(u"plain");
    Para(u"q1", 0, 6, 12);
    Para(u"q2", 0, 6, 10);
    Para(u"r", 0, 7, -3);
    EXPECT_EQ(Finish(), "S(L50(I('p1')I(L51(I('p2')))I('p3'))'plain'"
                        "L60(I('q1')I(L61(I(L62(I(L63(I(L64(I(L65(I(L66(I(L67(I(L68(I('q2'))))))))))))))))))"
                        "L70(I('r')))");
}

TEST_F(Generator, OffsetsAndFinishing)
{
    CBlockOffset offset;
    generator->AddTextRun(u"abc", false, {}, nullptr);
    generator->GetCurrentOffset(offset);
    EXPECT_EQ(offset.GetOffset(), 3);
    Text::IParagraph* ended = Para(u"");
    generator->GetCurrentOffset(offset);
    EXPECT_EQ(offset.GetParagraph(), ended);
    EXPECT_EQ(offset.GetOffset(), 4);
    EXPECT_THROW(offset.Set(ended, 5), Korv::CInternalError);
    // Finishing with a part open is a broken invariant.
    EXPECT_THROW(generator->Finish(&lists), Korv::CInternalError);
    generator->EndPart();
    // A section for which only the default header was given keeps that one body.
    Text::IBlock* section = document->GetBody()->GetFirstChild();
    generator->BeginHeaderFooter(section, 1);
    Para(u"h");
    generator->EndAuxBody();
    EXPECT_EQ(Finish(), "S('abc'){'h'}");
}

TEST_F(Generator, HyperlinkFieldsAndPictures)
{
    Korv::CPtr<CFieldStorage> empty(new CFieldStorage(88));
    generator->BeginField(empty.Get());
    generator->AddTextRun(u"HYPERLINK \\l \"a b\"", false, {}, nullptr);
    generator->SeparateField();
    generator->EndField();
    Korv::CPtr<CFieldStorage> site(new CFieldStorage(88));
    generator->BeginField(site.Get());
    generator->AddTextRun(u"HYPERLINK \"http://x.org/a b\"", false, {}, nullptr);
    // No picture inside a field code.
    EXPECT_EQ(generator->AddPicture(false, {}, nullptr), nullptr);
    generator->SeparateField();
    generator->AddTextRun(u"site", false, {}, nullptr);
    generator->EndField();
    EXPECT_EQ(generator->AddPicture(true, {}, nullptr), nullptr);
    Text::CCharFormat bold;
    bold.Flags = Text::cfBold;
    bold.Mask = Text::cfBold;
    Text::IPicture* picture = generator->AddPicture(false, bold, nullptr);
    ASSERT_NE(picture, nullptr);
    Para(u"");
    EXPECT_EQ(Finish(), "S('#site#')");

    Text::IParagraph* p = dynamic_cast<Text::IParagraph*>(document->GetBody()->GetFirstChild()->GetFirstChild());
    auto pos = [&](int offset) { return document->CreatePosition(p, offset); };
    Text::IHyperLink* anchor = document->GetHyperLink(pos(0).Get());
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetTarget(), Korv::CUnicodeString(u"#a b"));
    EXPECT_EQ(anchor->GetAttribute(rangedAttributeName), empty.Get());
    Text::IHyperLink* link = document->GetHyperLink(pos(1).Get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link, document->GetHyperLink(pos(4).Get()));
    EXPECT_NE(link, anchor);
    EXPECT_EQ(link->GetTarget(), Korv::CUnicodeString(u"http://x.org/a b"));
    EXPECT_EQ(link->GetAttribute(rangedAttributeName), site.Get());
    // Fields written as hyperlinks are not ranged characters of their own.
    EXPECT_EQ(document->GetObjectAttribute(rangedAttributeName, pos(1).Get()), nullptr);
    EXPECT_EQ(document->GetHyperLink(pos(5).Get()), nullptr);
    EXPECT_EQ(document->GetPicture(pos(5).Get()), picture);
    EXPECT_TRUE(document->GetCharFormat(pos(5).Get(), false).Defines(Text::cfBold));
}

TEST_F(Generator, HeaderKindsAndTheirBodies)
{
    Para(u"main");
    Text::IBlock* section = generator->EndPart();
    const int bodyOfKind[] = {4, 2, 5, 3, 0, 1};
    for (int kind = 0; kind < 6; ++kind)
    {
        Text::IAuxBody* body = generator->BeginHeaderFooter(section, kind);
        EXPECT_EQ(body, section->GetAuxBody(bodyOfKind[kind])) << kind;
        Para(Korv::CUnicodeString::FromAscii(std::to_string(kind)).Std());
        generator->EndAuxBody();
    }
    EXPECT_EQ(section->GetAuxBodyCount(), 6);
    EXPECT_THROW(generator->BeginHeaderFooter(section, 6), Korv::CInternalError);
    EXPECT_EQ(Finish(), "S('main'){'4'}{'5'}{'1'}{'3'}{'0'}{'2'}");
}
