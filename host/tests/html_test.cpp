// The HTML fixtures through the host: detected as HTML, converted into every format that writes
// text and back, with the words LibreOffice reads from the source each time, and previewed as the
// start of the converted text.
#include "hostrun.h"

#include <testsupport/words.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using HostTests::CRun;
using HostTests::Fixture;
using HostTests::HostTest;
using HostTests::Quote;

using TestSupport::WordsWithoutListLabels;

std::string Lines(const std::string& text, int count)
{
    size_t at = 0;
    for (int i = 0; i < count && at != std::string::npos; ++i)
        at = text.find('\n', at + 1);
    return text.substr(0, at);
}

TEST_F(HostTest, HtmlFixturesConvertIntoEveryFormatAndBack)
{
    for (const char* name : {"sample", "writer", "russian-1251", "japanese-sjis"})
    {
        SCOPED_TRACE(name);
        const std::string source = Fixture(std::string("html/") + name + ".html");
        const std::vector<std::string> expected =
            WordsWithoutListLabels(TestSupport::ReadFile(Fixture(std::string("html/") + name + ".soffice.txt")));
        ASSERT_FALSE(expected.empty());

        const CRun detect = Run("detect " + Quote(source));
        EXPECT_EQ(detect.status, 0) << detect.err;
        EXPECT_EQ(detect.out.substr(0, 10), "HtmlFilter");

        const CRun text = Run("convert " + Quote(source) + " -");
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(WordsWithoutListLabels(text.out), expected);
        const CRun preview = Run("preview " + Quote(source));
        EXPECT_EQ(preview.status, 0) << preview.err;
        EXPECT_EQ(Lines(preview.out, 3), Lines(text.out, 3));

        for (const char* extension : {"txt", "rtf", "docx", "mltd", "html"})
        {
            SCOPED_TRACE(extension);
            const std::string target = File(std::string("out.") + extension);
            const CRun convert = Run("convert " + Quote(source) + " " + Quote(target));
            EXPECT_EQ(convert.status, 0) << convert.err;
            EXPECT_EQ(convert.err, "");
            const CRun back = Run("convert " + Quote(target) + " -");
            EXPECT_EQ(back.status, 0) << back.err;
            EXPECT_EQ(WordsWithoutListLabels(back.out), expected);
        }
    }
}

// Lists and the table of the fixtures reach the word-processing formats as lists and a table.
TEST_F(HostTest, HtmlListsAndTablesReachTheWordFormats)
{
    for (const char* extension : {"rtf", "docx"})
    {
        SCOPED_TRACE(extension);
        const std::string lists = File(std::string("lists.") + extension);
        ASSERT_EQ(Run("convert " + Quote(Fixture("html/sample.html")) + " " + Quote(lists)).status, 0);
        const std::string text = Run("convert " + Quote(lists) + " -").out;
        EXPECT_NE(text.find("\xE2\x80\xA2 apples from the north"), std::string::npos) << text;
        EXPECT_NE(text.find("2. count"), std::string::npos) << text;
        const std::string table = File(std::string("table.") + extension);
        ASSERT_EQ(Run("convert " + Quote(Fixture("html/writer.html")) + " " + Quote(table)).status, 0);
        // A package is compressed: its table is looked for in the RTF it becomes.
        const std::string rtf = File(std::string("table-") + extension + ".rtf");
        ASSERT_EQ(Run("convert " + Quote(table) + " " + Quote(rtf)).status, 0);
        EXPECT_NE(TestSupport::ReadFile(rtf).find("\\cell"), std::string::npos);
    }
}
} // namespace

namespace
{
// The kept markup survives the own format, and a page we wrote is written again byte for byte.
TEST_F(HostTest, HtmlPagesComeBackThroughTheOwnFormatAndAgainAlike)
{
    const std::string source = Quote(Fixture("html/sample.html"));
    ASSERT_EQ(Run("convert " + source + " " + Quote(File("direct.html"))).status, 0);
    ASSERT_EQ(Run("convert " + source + " " + Quote(File("kept.mltd"))).status, 0);
    ASSERT_EQ(Run("convert " + Quote(File("kept.mltd")) + " " + Quote(File("archived.html"))).status, 0);
    ASSERT_EQ(Run("convert " + Quote(File("direct.html")) + " " + Quote(File("again.html"))).status, 0);
    const std::string direct = TestSupport::ReadFile(File("direct.html"));
    EXPECT_NE(direct.find("<EM >first</EM>"), std::string::npos) << direct;
    EXPECT_EQ(TestSupport::ReadFile(File("archived.html")), direct);
    EXPECT_EQ(TestSupport::ReadFile(File("again.html")), direct);
}
} // namespace

// The libxml2 filter, chosen by name, reads the fixtures with LibreOffice's words into every
// format that writes text, and writes HTML that the default filter reads back the same.
TEST_F(HostTest, HtmlOnLibxmlFilterConvertsTheFixtures)
{
    for (const char* name : {"sample", "writer"})
    {
        SCOPED_TRACE(name);
        const std::string source = Fixture(std::string("html/") + name + ".html");
        const std::vector<std::string> expected =
            WordsWithoutListLabels(TestSupport::ReadFile(Fixture(std::string("html/") + name + ".soffice.txt")));
        const CRun text = Run("convert --filter HtmlOnLibxmlFilter " + Quote(source) + " -");
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(WordsWithoutListLabels(text.out), expected);
        for (const char* extension : {"txt", "rtf", "docx", "mltd", "html"})
        {
            SCOPED_TRACE(extension);
            const std::string target = File(std::string("libxml.") + extension);
            const CRun convert = Run("convert --filter HtmlOnLibxmlFilter " + Quote(source) + " " + Quote(target));
            EXPECT_EQ(convert.status, 0) << convert.err;
            EXPECT_EQ(convert.err, "");
            const CRun back = Run("convert " + Quote(target) + " -");
            EXPECT_EQ(back.status, 0) << back.err;
            EXPECT_EQ(WordsWithoutListLabels(back.out), expected);
        }
    }
    EXPECT_NE(Run("convert --filter NoSuchFilter " + Quote(Fixture("html/sample.html")) + " -").status, 0);
}

// A heading whose outline level shows no number is written by both HTML writers without list
// markup, which browsers and LibreOffice would number; a numbered list keeps its own.
TEST_F(HostTest, UnnumberedHeadingsGetNoListMarkupInEitherHtmlWriter)
{
    const std::string source = Fixture("docx/headings.docx");
    for (const char* to : {"", " --to HtmlOnLibxmlFilter"})
    {
        SCOPED_TRACE(to);
        const CRun convert = Run("convert " + Quote(source) + " out.html" + to);
        ASSERT_EQ(convert.status, 0) << convert.err;
        const std::string page = TestSupport::ReadFile(File("out.html"));
        const size_t alpha = page.find("Alpha");
        ASSERT_NE(alpha, std::string::npos) << page;
        for (const char* tag : {"<OL", "<LI", "<UL"})
            EXPECT_EQ(page.rfind(tag, alpha), std::string::npos) << tag << " before the first heading in " << page;
        EXPECT_NE(page.find("<OL type=\"1\">"), std::string::npos) << page;
        const CRun back = Run("convert out.html -");
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out.substr(0, back.out.find('\n')), "Alpha") << back.out;
    }
}
