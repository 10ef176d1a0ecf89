// The importer over small documents: the block tree it builds, the storages it leaves, styles,
// lists, cancel and damaged input.
#include "rtfimporttest.h"

#include "plaintext/plaintextfilter.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "rtf/rtfstorage.h"
#include "word/wordstorages.h"

#include <text/position.h>
#include <text/style.h>

#include <gtest/gtest.h>

using RtfTest::CImportedDocument;

namespace
{
// One row of the tree test. Both pointers go to string literals, so copying a row into the test
// parameters copies just two addresses.
struct CTreeCase
{
    const char* rtf;
    const char* tree;
};

// S section, 'text' paragraph (U+FFFC as #), T table with its grid, R row, C cell.
const CTreeCase treeCases[] = {
    {R"({\rtf1 a})", "S('a')"},
    {R"({\rtf1 a\sect})", "S('a')"},
    {R"({\rtf1 a\sect b})", "S('a')S('b')"},
    {R"({\rtf1 \sect})", "S('')"},
    {R"({\rtf1 a\par b\par})", "S('a''b')"},
    {R"({\rtf1 a\line b})", "S('a\u2028b')"},
    {R"({\rtf1 a\-b})", "S('ab')"},
    {R"({\rtf1 a\page b})", "S('a#b')"},
    {R"({\rtf1 {\deleted gone}kept\par})", "S('kept')"},
    {R"({\rtf1 \trowd\cellx1000\cellx2000\intbl a\cell b\cell\row\pard after\par})",
     "S(T2x1(R(C0,0/1x1('a')C1,0/1x1('b')))'after')"},
    {R"({\rtf1 \trowd\cellx1000\pard\intbl outer\par)"
     R"(\pard\intbl\itap2 inner\nestcell{\*\nesttableprops\trowd\cellx500\nestrow}\pard\intbl\itap1\cell\row})",
     "S(T1x1(R(C0,0/1x1('outer'T1x1(R(C0,0/1x1('inner')))''))))"},
};

// Holds no state; it only gives the rows their parameter type, and the test body builds a new
// document for each row.
class RtfImportTree : public testing::TestWithParam<CTreeCase>
{
};

// The dump is compared as a whole, so a surplus block fails as well as a lost one: a closing \sect
// or \par after text must leave no empty block behind, while a lone \sect still yields one section
// with one empty paragraph.
TEST_P(RtfImportTree, BuildsTheBlockTree)
{
    CImportedDocument imported(GetParam().rtf);
    EXPECT_EQ(imported.Dump(), GetParam().tree) << GetParam().rtf;
}

// Each row runs as a test of its own, so one wrong tree does not hide the others.
INSTANTIATE_TEST_SUITE_P(Cases, RtfImportTree, testing::ValuesIn(treeCases));

TEST(RtfImport, CellWidthsAreTheDistancesBetweenEdges)
{
    // \cellx gives the right edge of a cell and \trleft the left edge of the row, so the widths
    // are 1000 - (-100) = 1100, 2500 - 1000 = 1500 and 4000 - 2500 = 1500.
    CImportedDocument imported(R"({\rtf1 \trowd\trleft-100\cellx1000\cellx2500\cellx4000)"
                               R"(\intbl a\cell b\cell c\cell\row})");
    EXPECT_EQ(imported.CellWidths(), (std::vector<int>{1100, 1500, 1500}));
}

TEST(RtfImport, EdgesFarApartWrapInsteadOfOverflowing)
{
    // The true distance is -2147483647 - 2147483647 = -4294967294, which no 32-bit int holds.
    // Modulo 2^32 it is 2; a plain signed subtraction would be undefined behaviour.
    CImportedDocument imported(R"({\rtf1 \trowd\trleft2147483647\cellx-2147483647\intbl a\cell\row})");
    EXPECT_EQ(imported.CellWidths(), (std::vector<int>{2}));
}

TEST(RtfImport, BlocksCarryTheirSourceProperties)
{
    CImportedDocument imported(R"({\rtf1 \pard\qc\sb120 a\par\sect})");
    Text::IBlock* section = imported.document->GetBody()->GetFirstChild();
    // dynamic_cast gives null for a missing attribute as well as for one of another type, so the
    // ASSERT has to come before kind is read.
    auto* sectionStorage = dynamic_cast<Rtf::CBlockStorage*>(section->GetAttribute(Quillex::rtfBlockStorageClassName));
    ASSERT_TRUE(sectionStorage);
    EXPECT_EQ(sectionStorage->kind, Rtf::bkSection);
    auto* paragraph =
        dynamic_cast<Rtf::CBlockStorage*>(section->GetFirstChild()->GetAttribute(Quillex::rtfBlockStorageClassName));
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->kind, Rtf::bkParagraph);
    // \qc and \sb120 are the two names; \pard only sets the paragraph back to its defaults and is
    // not counted.
    EXPECT_EQ(paragraph->properties.names.GetSize(), 2);
    // Looked for on the body, not on the section. The cancel test below checks that this same
    // attribute is gone.
    EXPECT_TRUE(imported.document->GetBody()->GetAttribute(Rtf::headerStorageClassName));
}

TEST(RtfImport, APageBreakIsAnObjectCharacterNamingItsWord)
{
    CImportedDocument imported(R"({\rtf1 a\page b\column c})");
    EXPECT_EQ(imported.Dump(), "S('a#b#c')");
    // Positions count from 0 and an object takes one character: a is 0, the page break 1, b 2 and
    // the column break 3.
    auto* page = dynamic_cast<Quillex::CStringStorage*>(imported.ObjectAt(u"ZVK.Qlx.Rtf.SC", 1));
    auto* column = dynamic_cast<Quillex::CStringStorage*>(imported.ObjectAt(u"ZVK.Qlx.Rtf.SC", 3));
    ASSERT_TRUE(page && column);
    EXPECT_EQ(page->value, u"page");
    EXPECT_EQ(column->value, u"column");
}

TEST(RtfImport, EqualNeighbouringPropertiesShareOneTagAndFormatPropertiesGetNone)
{
    CImportedDocument imported(R"({\rtf1 {\ul\b a}{\ul b}{\uldb c}{\ul d}})");
    Korv::IObject* a = imported.ObjectAt(Rtf::tagStorageClassName, 0);
    Korv::IObject* b = imported.ObjectAt(Rtf::tagStorageClassName, 1);
    Korv::IObject* c = imported.ObjectAt(Rtf::tagStorageClassName, 2);
    Korv::IObject* d = imported.ObjectAt(Rtf::tagStorageClassName, 3);
    ASSERT_TRUE(a && b && c && d);
    // Addresses are compared: one storage object must serve both characters, not two objects of
    // equal content.
    EXPECT_EQ(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(c, d);
    auto* tag = dynamic_cast<Rtf::CTagStorage*>(a);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->name, u"Underline_");
    for (const char16_t* word : {u"b", u"fs", u"i", u"v", u"cb", u"highlight"})
        EXPECT_TRUE(Rtf::IsUntaggedCharacterProperty(word));
    EXPECT_FALSE(Rtf::IsUntaggedCharacterProperty(u"Underline_"));
}

TEST(RtfImport, StylesAreNamedByNumberWithTheSheetsNamesForDisplay)
{
    CImportedDocument imported(R"({\rtf1{\stylesheet{\s0 Normal;}{\s3\sbasedon0\snext0 Heading;})"
                               R"({\*\cs10 Strong;}}\pard\s3 a\par})");
    Text::IStyleCollection* styles = imported.document->GetBody()->GetStyleCollection();
    // The lookup name is the style number as text. "Heading" is only the display name, stored
    // without the semicolon that ends the entry.
    Text::IStyle* heading = styles->FindStyle(u"3");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->GetDisplayName(), u"Heading");
    EXPECT_EQ(heading->GetBaseStyle(), styles->FindStyle(u"0"));
    EXPECT_EQ(heading->GetNextStyle(), styles->FindStyle(u"0"));
    // No style here has the number -1, so a call that reports success without writing the value
    // still fails below.
    int number = -1;
    EXPECT_TRUE(Quillex::TryGetStoredValue(heading, Quillex::GetStyleIdAttributeName(1), number));
    EXPECT_EQ(number, 3);
    EXPECT_EQ(imported.document->GetBody()->GetFirstChild()->GetFirstChild()->GetStyle(), heading);
}

TEST(RtfImport, StyleLinksThatWouldCloseACycleAreDropped)
{
    // Style 1 is based on 2, so basing 2 on 1 would close 1-2-1 and is dropped. In the same way 2
    // keeps 3 as its next style, and 3 loses its link back to 2. A \snext that names its own
    // style, as in 1, is dropped too.
    CImportedDocument imported(R"({\rtf1{\stylesheet{\s1\sbasedon2\snext1 One;}{\s2\sbasedon1\snext3 Two;})"
                               R"({\s3\snext2 Three;}{\s4\sbasedon4 Four;}} a})");
    Text::IStyleCollection* styles = imported.document->GetBody()->GetStyleCollection();
    Text::IStyle* one = styles->FindStyle(u"1");
    Text::IStyle* two = styles->FindStyle(u"2");
    Text::IStyle* three = styles->FindStyle(u"3");
    ASSERT_TRUE(one && two && three);
    EXPECT_EQ(one->GetBaseStyle(), two);
    EXPECT_EQ(two->GetBaseStyle(), nullptr);
    EXPECT_EQ(one->GetNextStyle(), nullptr);
    EXPECT_EQ(two->GetNextStyle(), three);
    EXPECT_EQ(three->GetNextStyle(), nullptr);
    // A style based on itself is the shortest cycle.
    EXPECT_EQ(styles->FindStyle(u"4")->GetBaseStyle(), nullptr);
}

TEST(RtfImport, FacingPagesMarkTheDocument)
{
    CImportedDocument facing(R"({\rtf1\facingp a})");
    // The counterpart without \facingp shows that the mark comes from the word and is not set by
    // every import.
    CImportedDocument plain(R"({\rtf1 a})");
    EXPECT_TRUE(Quillex::HasMarkAttribute(facing.document.Get(), u"ZVK.Qlx.Word.FP"));
    EXPECT_FALSE(Quillex::HasMarkAttribute(plain.document.Get(), u"ZVK.Qlx.Word.FP"));
}

TEST(RtfImport, ListParagraphsBecomeListsOfTheOverridesLevelType)
{
    CImportedDocument imported(
        R"({\rtf1{\*\listtable{\list\listid7{\listlevel\levelnfc23}{\listlevel\levelnfc4}}})"
        R"({\*\listoverridetable{\listoverride\listid7\ls1}})"
        R"(\pard\ls1 a\par\pard\ls1\ilvl1 b\par\pard plain\par})");
    // A coarse check on purpose of the shape only: a section that holds some list and the plain
    // paragraph. The level types are compared in the next test.
    EXPECT_EQ(imported.Dump().substr(0, 2), "S(");
    EXPECT_NE(imported.Dump().find("L"), std::string::npos) << imported.Dump();
    EXPECT_NE(imported.Dump().find("'plain'"), std::string::npos);
}

TEST(RtfImport, LevelNumberFormatsFallBackToOne)
{
    Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
    // A named object, because the level formats are asked of it after Import has returned.
    Rtf::CRtfImporter importer(document.Get());
    RtfTest::CMemoryInput input(R"({\rtf1{\*\listtable{\list\listid7{\listlevel\levelnfc23}{\listlevel\levelnfc4}})"
                                R"({\list\listid8{\listlevel\levelnfc0}}})"
                                R"({\*\listoverridetable{\listoverride\listid7\ls1}{\listoverride\listid9\ls2}})"
                                R"({\listoverride\listid8\listoverridecount1{\lfolevel\levelnfc4}\ls3}} a})");
    importer.Import(&input.file, nullptr);
    const int bullet = Rtf::ListTypeOfLevelFormat(23);
    EXPECT_EQ(importer.GetLevelNumberFormat(1, 0), bullet);
    EXPECT_EQ(importer.GetLevelNumberFormat(1, 1), Rtf::ListTypeOfLevelFormat(4));
    // Each pair fails at another step: no override has number 5, override 2 names list 9, which
    // the table lacks, level -1 is below the range, and level 2 is past the two levels of list 7.
    for (const auto& [list, level] : {std::pair{5, 0}, {2, 0}, {1, -1}, {1, 2}})
        EXPECT_EQ(importer.GetLevelNumberFormat(list, level), 1) << list << "/" << level;
}

// The document as the plain text filter writes it, with LF line ends.
std::string LabelledText(Text::ITextDocument& document)
{
    Korv::CMemoryFile file;
    Quillex::CPlainTextFilter().ExportToFile(&document, &file, nullptr, nullptr);
    // Size() counts bytes, so half of it is the number of char16_t units. The last unit is left
    // out of the text, which needs at least one unit written, or the count would drop below zero.
    Korv::CUnicodeString text(
        std::u16string(reinterpret_cast<const char16_t*>(file.Data()), static_cast<size_t>(file.Size() / 2 - 1)));
    text.Replace(u"\r\n", u"\n");
    return text.ToUtf8();
}

TEST(RtfImport, ListLabelsCountAsTheListTableSays)
{
    // Level 0 lower letters from c, level 1 lower roman; the overrides 1 and 2 go on with one
    // count, override 3 starts level 0 again at a.
    CImportedDocument imported(
        R"({\rtf1{\*\listtable{\list\listid7{\listlevel\levelnfc4\levelstartat3}{\listlevel\levelnfc2}}})"
        R"({\*\listoverridetable{\listoverride\listid7\ls1}{\listoverride\listid7\ls2})"
        R"({\listoverride\listid7\listoverridecount1{\lfolevel\listoverridestartat\levelstartat1}\ls3}})"
        R"(\pard\ls1 one\par\pard\ls1\ilvl1 x\par\pard\ls1\ilvl1 y\par\pard\ls1 two\par\pard plain\par)"
        R"(\pard\ls2 three\par\pard\ls3 again\par\pard plain\par\pard\ls3 on\par})");
    // "one" takes 3 (c), x and y count on the inner level behind a tab, and "two" goes on with 4
    // (d) as if they were not there. "three" is 5 (e). The plain paragraph does not restart
    // override 3, so "on" is 2 (b).
    EXPECT_EQ(LabelledText(*imported.document),
              "c. one\n\ti. x\n\tii. y\nd. two\nplain\ne. three\na. again\nplain\nb. on");
}

// Counts the progress reports and refuses the one whose number it was given; the first report is
// number 1.
class CCancelAt : public IProgressCallback
{
public:
    explicit CCancelAt(int report) : m_report(report) {}
    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    void OnNotifyC(int) override {}
    // Counts before comparing, so the refused report is included in reports. With -1 the
    // comparison never matches and the object only counts.
    bool ReportProgress(int) override { return ++reports != m_report; }
    int reports = 0;

private:
    int m_report;
};

TEST(RtfImport, ACancelEmptiesTheMainBodyAndLeavesWithTheUserException)
{
    // Brings in a font, a style, a table row, a page break and a second section, so that cancels
    // fall among different kinds of content.
    const std::string rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}{\stylesheet{\s1 Body;}}\pard\s1 one\par)"
                            R"(\trowd\cellx1000\intbl cell\cell\row\pard two\page\sect three})";
    // A first run to the end finds out how many reports this input gives; the loop below then
    // cancels at each of them.
    CCancelAt counter(-1);
    {
        Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
        RtfTest::CMemoryInput input(rtf);
        Rtf::CRtfImporter(document.Get()).Import(&input.file, &counter);
    }
    // With fewer than two reports the loop would hardly test a cancel in the middle of the work.
    ASSERT_GT(counter.reports, 1);
    for (int report = 1; report <= counter.reports; ++report)
    {
        // A new document each time, so that nothing left by an earlier cancel can affect the next
        // one.
        Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
        RtfTest::CMemoryInput input(rtf);
        CCancelAt cancel(report);
        Rtf::CRtfImporter importer(document.Get());
        EXPECT_THROW(importer.Import(&input.file, &cancel), Korv::CUserException) << report;
        Text::IBody* body = document->GetBody();
        // Two end states are allowed: no block at all, or a single block without any text.
        EXPECT_TRUE(!body->GetFirstChild() || (!body->GetFirstChild()->GetNext() &&
                                               document->GetText(document->GetStart().Get(),
                                                                 document->GetEnd().Get(), 0)
                                                   .IsEmpty()))
            << report;
        EXPECT_FALSE(body->GetAttribute(Rtf::headerStorageClassName)) << report;
    }
}
} // namespace
