// The HTML fixtures through the host: detected as HTML, converted into every format that writes
// text and back, with the words LibreOffice reads from the source each time, and previewed as the
// start of the converted text.
#include "hostrun.h"

#include <testsupport/tempfolder.h>
#include <testsupport/words.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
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

namespace
{
std::string Base64(const std::string& bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
        // Pages wrap long base64 text.
        if (out.size() % 77 == 76)
            out += "\n";
    }
    return out;
}

std::string PercentEncoded(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string("%") + digits[c >> 4] + digits[c & 15];
    return out;
}
} // namespace

// Pictures a page holds as data: URLs, in base64 or percent-encoded, become pictures of the
// document in both imports, as files beside the page do; one that is damaged, of a type no picture
// reader knows or not what its type says is left out, and the page still converts. The meta
// elements' properties reach the writers of other formats.
TEST_F(HostTest, DataPicturesAndMetaPropertiesOfAPageReachOtherFormats)
{
    const std::string png = TestSupport::ReadFile(Fixture("images/quadrant.png"));
    const std::string gif = TestSupport::ReadFile(Fixture("images/quadrant.gif"));
    const std::string page =
        "<html><head><title>Page title</title>\n"
        "<meta name=\"author\" content=\"Ann Author\">\n"
        "<meta name=\"description\" content=\"What the page is\">\n"
        "<meta name=\"keywords\" content=\"red, green\">\n"
        "<meta name=\"classification\" content=\"The subject\">\n"
        "<meta name=\"created\" content=\"2024-03-05T10:20:30\">\n"
        "<meta name=\"no such property\" content=\"ignored\">\n"
        "</head><body><p>Base64 <img src=\"data:image/png;base64," +
        Base64(png) + "\" width=\"4\" height=\"4\"> percent <img src=\" DATA:image/GIF," + PercentEncoded(gif) +
        "\"> broken <img src=\"data:image/png;base64,iVBOR!!\"> unknown <img src=\"data:image/svg+xml,%3Csvg/%3E\">"
        " mismatched <img src=\"data:image/png;base64," + Base64(gif) + "\"> empty <img src=\"data:,\"> end</p>"
        "</body></html>\n";
    TestSupport::WriteFile(File("page.html"), page);
    const struct
    {
        const char* name;
        const char* import;
    } filters[] = {
        {"default import", ""},
        {"libxml2 import", "--filter HtmlOnLibxmlFilter "},
    };
    for (const auto& f : filters)
    {
        SCOPED_TRACE(f.name);
        // Through a format of its own, so that the pictures are written from the document.
        const std::string odt = File("document.odt");
        const CRun convert = Run(std::string("convert ") + f.import + Quote(File("page.html")) + " " + Quote(odt));
        ASSERT_EQ(convert.status, 0) << convert.err;
        TestSupport::CTempFolder out("data-pictures");
        const std::string target = out / "o.html";
        ASSERT_EQ(Run("convert " + Quote(odt) + " " + Quote(target)).status, 0);
        const std::string written = TestSupport::ReadFile(target);
        EXPECT_EQ(out.Names(), (std::vector<std::string>{"o", "o.html"}));
        std::vector<std::string> pictures;
        if (std::filesystem::is_directory(out / "o"))
            for (const auto& entry : std::filesystem::directory_iterator(out / "o"))
                pictures.push_back(entry.path().filename().string());
        std::sort(pictures.begin(), pictures.end());
        ASSERT_EQ(pictures.size(), 2u) << written;
        EXPECT_EQ(TestSupport::ReadFile(out / ("o/" + pictures[0])), png) << pictures[0];
        EXPECT_EQ(TestSupport::ReadFile(out / ("o/" + pictures[1])), gif) << pictures[1];
        for (const char* text : {"broken", "unknown", "mismatched", "empty", "end"})
            EXPECT_NE(written.find(text), std::string::npos) << text;

        const CRun properties = Run("metadata " + Quote(odt));
        ASSERT_EQ(properties.status, 0) << properties.err;
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"title", "Page title"}, {"creator", "Ann Author"}, {"description", "What the page is"},
                 {"keywords", "red, green"}, {"subject", "The subject"}})
            EXPECT_TRUE(HostTests::PrintsProperty(properties.out, key, value)) << key << "\n" << properties.out;
        EXPECT_NE(properties.out.find("\"created\": {"), std::string::npos) << properties.out;
        EXPECT_EQ(properties.out.find("ignored"), std::string::npos) << properties.out;
    }
}
