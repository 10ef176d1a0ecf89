// Other programs read our pages: libxml2's xmllint parses each export of the HTML fixtures and
// each golden page without errors and finds the document's words in its body, and LibreOffice
// takes the same words from our export as from the page it came from. Each check skips, saying
// so, when its program is not installed.
#include "htmlonlibxmltestfilter.h"

#include "frameworktestsupport.h"

#include <testsupport/command.h>
#include <testsupport/tempfolder.h>
#include <testsupport/words.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace HtmlOnLibxmlTests;
using Korv::CUnicodeString;

namespace
{
const char* const fixtures[] = {"sample",           "writer",        "japanese.utf8",     "japanese-sjis",
                                "russian.utf8",     "russian-1251",  "unmarked.utf8",     "unmarked-utf16le",
                                "lying.utf8",       "lying-utf8",    "lying-utf16",       "lying-sjis"};

std::string Quote(const std::string& path)
{
    std::string out = "'";
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string FixturePath(const std::string& relative)
{
    return FrameworkTests::Fixture(relative.c_str()).ToUtf8();
}

// Our document's words: paragraph marks and line separators part words as spaces do.
std::vector<std::string> DocumentWords(Text::ITextDocument* document)
{
    std::string text = BodyText(document);
    for (const char* separator : {"\u2028", "\u00A0", "|"})
        for (size_t at; (at = text.find(separator)) != std::string::npos;)
            text.replace(at, std::string(separator).size(), " ");
    return TestSupport::WordsWithoutListLabels(text);
}

// The page's path exported through the filter into the folder, under the name.
std::string ExportFixture(const std::string& source, const TestSupport::CTempFolder& folder, const std::string& name,
                          Korv::CPtr<Text::ITextDocument>& document)
{
    document = NewTextDocument();
    Quillex::CHtmlOnLibxmlFilter filter;
    filter.Import(document.Get(), CUnicodeString::FromUtf8(source), nullptr, nullptr);
    const std::string target = folder / name;
    filter.Export(document.Get(), CUnicodeString::FromUtf8(target), nullptr, nullptr);
    return target;
}

// What xmllint's HTML parser reports for the file, one message a line.
std::string XmllintErrors(const std::string& path)
{
    int status = 0;
    const std::string out = TestSupport::RunCommand("xmllint --html --noout --nonet " + Quote(path) + " 2>&1", status);
    return status == 0 ? out : out + "(exit status " + std::to_string(status) + ")\n";
}

// The tags xmllint calls invalid in its report.
std::set<std::string> InvalidTags(const std::string& report)
{
    std::set<std::string> tags;
    static const std::regex invalid("Tag ([^ ]+) invalid");
    for (std::sregex_iterator it(report.begin(), report.end(), invalid), end; it != end; ++it)
        tags.insert((*it)[1]);
    return tags;
}

// The report without its messages about those tags (each message is three lines: where, the
// source line, the caret).
std::string WithoutInvalidTags(const std::string& report, const std::set<std::string>& tags)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::set<std::string> found = InvalidTags(lines[i]);
        if (found.size() == 1 && tags.count(*found.begin()))
        {
            i += 2;
            continue;
        }
        out += lines[i] + "\n";
    }
    return out;
}

std::vector<std::string> XmllintBodyWords(const std::string& path)
{
    int status = 0;
    const std::string text = TestSupport::RunCommand(
        "xmllint --html --nonet --xpath 'string(//body)' " + Quote(path) + " 2>/dev/null", status);
    EXPECT_EQ(status, 0) << path;
    std::string spaced = text;
    for (size_t at; (at = spaced.find("\u00A0")) != std::string::npos;)
        spaced.replace(at, 2, " ");
    return TestSupport::WordsWithoutListLabels(spaced);
}
std::string Joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words)
        out += word;
    return out;
}
} // namespace

TEST(HtmlOnLibxmlPeers, XmllintReadsEachExportWithItsWords)
{
    if (!TestSupport::CanRun("xmllint --version"))
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed: the exports are not checked with it";
    TestSupport::CTempFolder folder("htmlonlibxml-xmllint");
    for (const char* name : fixtures)
    {
        SCOPED_TRACE(name);
        const std::string source = FixturePath(std::string("html/") + name + ".html");
        Korv::CPtr<Text::ITextDocument> document;
        const std::string page = ExportFixture(source, folder, std::string(name) + ".html", document);
        // Elements outside HTML 4.0 that the page itself holds are kept, and xmllint names them
        // in the export as it does in the source; nothing else may be reported.
        EXPECT_EQ(WithoutInvalidTags(XmllintErrors(page), InvalidTags(XmllintErrors(source))), "")
            << TestSupport::ReadFile(page).substr(0, 2000);
        EXPECT_EQ(XmllintBodyWords(page), DocumentWords(document.Get()));
    }

    // The goldens: pages (the clipboard one from its StartHTML offset) with the words we read.
    for (const auto& entry : std::filesystem::directory_iterator(FixturePath("htmlonlibxml/golden")))
    {
        if (entry.path().extension() != ".html")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes = TestSupport::ReadFile(entry.path().string());
        if (bytes.rfind("StartHTML:", 0) == 0)
            bytes.erase(0, std::stoul(bytes.substr(10, 10)));
        const std::string page = folder.Write(entry.path().filename().string(), bytes);
        EXPECT_EQ(XmllintErrors(page), "") << bytes;
        // A BR parts words for us and not in xmllint's string: the characters are compared.
        EXPECT_EQ(Joined(XmllintBodyWords(page)), Joined(DocumentWords(ImportBytes(bytes).Get()))) << bytes;
    }
}

TEST(HtmlOnLibxmlPeers, LibreOfficeReadsTheSameWordsFromOurExport)
{
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: it does not read the exports";
    TestSupport::CTempFolder folder("htmlonlibxml-soffice");
    // LibreOffice decodes what a page declares; the pages that lie about it (the UTF-8 sources of
    // the encoded ones declare the encoding they are made into) read differently there whatever
    // we write, so only the honest ones are compared.
    const char* const honest[] = {"sample", "writer", "japanese-sjis", "russian-1251"};
    std::string files;
    for (const char* name : honest)
    {
        Korv::CPtr<Text::ITextDocument> document;
        files += " " + Quote(folder.Write(std::string(name) + ".html",
                                          TestSupport::ReadFile(FixturePath(std::string("html/") + name + ".html"))));
        files += " " + Quote(ExportFixture(FixturePath(std::string("html/") + name + ".html"), folder,
                                           std::string(name) + ".ours.html", document));
    }
    // One run for all pages, with a profile of its own.
    int status = 0;
    TestSupport::RunCommand("cd " + Quote(folder.Path()) + " && HOME=" + Quote(folder / "home") +
                                " timeout 300 soffice -env:UserInstallation=file://" + folder.Path() +
                                "/profile --headless --convert-to 'txt:Text (encoded):UTF8' --outdir " +
                                Quote(folder / "text") + files + " >/dev/null 2>&1",
                            status);
    ASSERT_EQ(status, 0);
    for (const char* name : honest)
    {
        SCOPED_TRACE(name);
        const std::vector<std::string> source =
            TestSupport::WordsWithoutListLabels(TestSupport::ReadFile(folder / ("text/" + std::string(name) + ".txt")));
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(TestSupport::WordsWithoutListLabels(
                      TestSupport::ReadFile(folder / ("text/" + std::string(name) + ".ours.txt"))),
                  source);
    }
}
