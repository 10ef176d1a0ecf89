// Imported RTF written back through the filter and read again: the text and the block tree come
// back, and writing that again gives the same bytes; what the header keeps comes back as the
// source had it; the shipped sample's conversion against the sample. (tables.rtf is left out: its
// outer cell ends with a nested table, which RTF writes with the paragraph that ends a cell, read
// back as one.)
#include "keptsource.h"
#include "rtfimporttest.h"

#include "rtf/rtffilter.h"

#include <testsupport/tempfolder.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
std::string TextOf(Text::ITextDocument* document)
{
    return document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).ToUtf8();
}

const char* const importedFixtures[] = {"sample.rtf", "headers.rtf", "stylesheet.rtf",
                                        "pandoc.rtf", "abiword.rtf",  "picture.rtf"};

// One case per fixture, so that they run in parallel.
class RtfFixtureRoundTrip : public testing::TestWithParam<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(Fixtures, RtfFixtureRoundTrip, testing::ValuesIn(importedFixtures),
                         [](const testing::TestParamInfo<const char*>& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_P(RtfFixtureRoundTrip, FixturesComeBackThroughTheFilter)
{
    const char* const name = GetParam();
    TestSupport::CTempFolder folder;
    Quillex::CRtfFilter filter;
    const auto source = Korv::CUnicodeString::FromUtf8(
        folder.Write("source.rtf", RtfTest::ReadFixture(std::string("rtf/") + name)));
    const auto first = Korv::CUnicodeString::FromUtf8((folder.Path() + "/first.rtf"));
    const auto second = Korv::CUnicodeString::FromUtf8((folder.Path() + "/second.rtf"));

    Korv::CPtr<Text::ITextDocument> imported = RtfTest::NewDocument();
    Korv::CPtr<Text::ITextDocument> again = RtfTest::NewDocument();
    try
    {
        filter.Import(imported.Get(), source, nullptr, nullptr);
        filter.Export(imported.Get(), first, nullptr, nullptr);
        filter.Import(again.Get(), first, nullptr, nullptr);
        filter.Export(again.Get(), second, nullptr, nullptr);
    }
    catch (const Korv::CException& e)
    {
        FAIL() << e.Describe();
    }
    EXPECT_EQ(TextOf(again.Get()), TextOf(imported.Get()));
    EXPECT_EQ(WordTests::DumpBody(again.Get()), WordTests::DumpBody(imported.Get()));
    // Exporting what came back gives the first export's bytes.
    EXPECT_EQ(TestSupport::ReadFile(folder / "second.rtf"), TestSupport::ReadFile(folder / "first.rtf"));
}

// What an imported file's header keeps comes back from an unchanged export as the source had it,
// compared on the raw bytes of both.
TEST_P(RtfFixtureRoundTrip, UnchangedExportGivesBackTheKeptHeader)
{
    const char* const name = GetParam();
    KeptSource::ExpectUnchangedExportKeepsTheSource(RtfTest::ReadFixture(std::string("rtf/") + name));
}

// The shipped sample converted to RTF cannot give back its own bytes: the writer has its own layout
// and regenerates what the reader does not keep. The converted file is committed beside the goldens
// (QUILLEX_UPDATE_GOLDEN=1 rewrites it), so that it shows as a diff against the sample, and each
// kind of difference is stated here with the sample's form and ours.
TEST(RtfRoundTrip, SampleComesBackInTheWritersOwnForm)
{
    TestSupport::CTempFolder folder;
    Quillex::CRtfFilter filter;
    const std::string sample = RtfTest::ReadFixture("rtf/sample.rtf");
    const auto source = Korv::CUnicodeString::FromUtf8(folder.Write("sample.rtf", sample));
    const auto target = Korv::CUnicodeString::FromUtf8(folder.Path() + "/out.rtf");
    Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
    filter.Import(document.Get(), source, nullptr, nullptr);
    filter.Export(document.Get(), target, nullptr, nullptr);
    const std::string written = TestSupport::ReadFile(folder / "out.rtf");
    const std::string golden = std::string(QUILLEX_FIXTURES) + "/rtf/golden/sample.rtf";
    if (std::getenv("QUILLEX_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << written;
    else
        EXPECT_EQ(written, RtfTest::ReadFixture("rtf/golden/sample.rtf"));

    struct CDifference
    {
        const char* what;
        const char* sample;
        const char* ours; // null: nothing in its place
    };
    const CDifference differences[] = {
        {"a space after \\rtf1 and after the kept settings, where the sample starts a line",
         "{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{", "{\\rtf1 \\ansi\\deff3\\adeflang1025 {\\fonttbl {"},
        {"the fonts that the text uses are the kept ones, declared in the code page the text fits (1252), "
         "so none is added; the table ends its line and the colour table's word is followed by a space",
         "DejaVu Sans;}}\n{\\colortbl;", "DejaVu Sans;}}\n{\\colortbl ;"},
        {"each table ends its line", "Table Contents;}\n}{\\*\\listtable{", "Table Contents;}\n}\n{\\*\\listtable {"},
        {"the override table is written as an ignorable destination", "}{\\listoverridetable{",
         "}\n{\\*\\listoverridetable {"},
        {"destinations that the reader skips are not written", "{\\*\\generator LibreOffice", nullptr},
        {"destinations that the reader skips are not written", "{\\*\\pgdsctbl", nullptr},
        {"the footnote separator, read after \\sectd, goes with the header's kept destinations",
         "\\aftnnrlc\n{\\*\\ftnsep\\chftnsep}\\pgndec", "}{\\*\\ftnsep \\chftnsep}\\deftab709"},
        {"document words read after \\sectd go with the others, before the section", "\\margbsxn1134\\ftnbj",
         "\\margb1134\\ftnbj\\ftnstart1"},
        {"paragraph properties are those the reader keeps, then alignment and indent of the format",
         "\\pard\\plain \\s0\\rtlch\\af5\\afs24\\alang1081 \\ltrch", "\n\\pard\\plain\\s0\\nowidctlpar\\ql\\fi0 \\plain "},
        {"text runs follow \\plain and their properties instead of standing in groups",
         "{\\loch\nThe first paragraph has }{\\loch\\b\\loch\nbold words}",
         "\\plain \\cf0\\f3\\lang1033\\kerning1\\langfe2052\\fs24 The first paragraph has "
         "\\plain \\cf0\\f3\\lang1033\\kerning1\\langfe2052\\fs24\\b bold words"},
        {"characters of the font's code page are written as \\' escapes without \\u",
         "caf\\u233\\'e9, na\\u239\\'efve, \\u8364\\'80 5", "caf\\'e9, na\\'efve, \\'80 5"},
        {"a row's definition is written before its cells and again after them", "\\cellx5760\\pard\\plain",
         "\\cellx1440 \\cellx5760 \\intbl\\itap1\n\\pard\\plain\\intbl\\itap1"},
        {"a row's definition is written before its cells and again after them", "Value}\\cell\\row\\pard",
         "Value\\plain \\cf0\\f3\\lang1033\\kerning1\\langfe2052\\fs24 \\cell \n\\trowd "},
        {"the last section ends with \\pard", "Last line.}\n\\par }", "Last line.\\plain "},
    };
    for (const CDifference& d : differences)
    {
        SCOPED_TRACE(d.what);
        EXPECT_NE(sample.find(d.sample), std::string::npos) << d.sample;
        EXPECT_EQ(written.find(d.sample), std::string::npos) << d.sample;
        if (d.ours)
        {
            EXPECT_NE(written.find(d.ours), std::string::npos) << d.ours;
        }
    }
    EXPECT_TRUE(written.ends_with("\\fs24 \\par\\pard}"));
    // User-defined properties are kept with the header's destinations.
    EXPECT_NE(written.find("{\\*\\userprops"), std::string::npos);
}
} // namespace
