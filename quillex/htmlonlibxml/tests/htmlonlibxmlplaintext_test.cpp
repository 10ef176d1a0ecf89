/*
 * Runs the plain-text import over pages held in memory and compares the paragraphs it leaves in a
 * text document. The tests go through ImportBytes, which imports into a given or a new document
 * and reads the paragraphs back, and mostly compare through Show, which turns both sides into one
 * string. The tables pin how modes 1, 2 and 3 split text, and the fixture tests compare mode 2
 * with a plain-text rendering and with pages in other encodings. The rest check what a failed or
 * cancelled import leaves in the document and limit the time for oversized pages.
 */
#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"

#include "htmlonlibxmltestsupport.h"

#include "general/texttools.h"

#include "textfiltertestsupport.h"

#include <html/markupguard.h>
#include <quillex/progress.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

using namespace HtmlOnLibxml;
using Korv::CUnicodeString;

namespace
{
using Paragraphs = std::vector<std::u16string>;

Korv::CPtr<Text::ITextDocument> NewDocument()
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    document->CreateBody();
    return document;
}

// The text of a paragraph runs from position 0 to GetLength() - 1, so its last position is left
// out. A paragraph of length 1 reads as an empty string.
Paragraphs ParagraphsOf(Text::ITextDocument* document)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> list;
    Quillex::CollectParagraphs(document->GetBody(), list);
    Paragraphs out;
    for (int i = 0; i < list.GetSize(); ++i)
    {
        Korv::CPtr<Text::ITextPosition> from = document->CreatePosition(list[i].Get(), 0);
        Korv::CPtr<Text::ITextPosition> to = document->CreatePosition(list[i].Get(), list[i]->GetLength() - 1);
        out.push_back(document->GetText(from.Get(), to.Get(), 0).Std());
    }
    return out;
}

// With a document passed in, a test can see what becomes of its earlier content; otherwise a new
// one is made and dropped on return. An exception from Import() passes through before anything is
// read back, so failure tests call ParagraphsOf themselves.
Paragraphs ImportBytes(const std::string& bytes, int mode, Text::ITextDocument* into = nullptr,
                       IProgressCallback* progress = nullptr)
{
    Korv::CPtr<Text::ITextDocument> document = into ? Korv::CPtr<Text::ITextDocument>(into) : NewDocument();
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    CHtmlOnLibxmlPlainTextImporter importer(document.Get(), &file, 0, progress);
    importer.Import(mode);
    return ParagraphsOf(document.Get());
}

// The brackets keep paragraph limits visible: {u"a", u""} shows as [a][] and {u"a"} as [a], which
// plain joining would make equal.
std::string Show(const Paragraphs& paragraphs)
{
    std::string out;
    for (const auto& p : paragraphs)
        out += "[" + CUnicodeString(p).ToUtf8() + "]";
    return out;
}

struct CModeCase
{
    const char* what;
    const char* html;
    Paragraphs paragraphs;
};

// The html member is a C string, so a page is cut at its first NUL; pages with NUL bytes have to
// call ImportBytes with a string of explicit length.
void RunModeCases(int mode, const std::vector<CModeCase>& cases)
{
    for (const CModeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(ImportBytes(c.html, mode)), Show(c.paragraphs));
    }
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

TEST(HtmlOnLibxmlPlainText, ModeOneSplitsTextAndIgnoresElements)
{
    // Breaks at the start and runs of breaks make no empty paragraph, but one break at the end
    // opens an empty one. The literals are split after \xa8 and \x85 because a hex escape takes
    // every hex digit that follows, so the letters b and c would become part of it.
    RunModeCases(1, {
                        {"CR LF", "<p>a\r\nb</p>", {u"a", u"b"}},
                        {"breaks at the start and blank lines", "<p>\n\na\n\n\nb</p>", {u"a", u"b"}},
                        {"elements join", "<p>x</p><p>y</p>", {u"xy"}},
                        {"whitespace kept", "<p>a  \t b</p>", {u"a  \t b"}},
                        {"a line separator and next line split too", "<p>a\xe2\x80\xa8" "b\xc2\x85" "c</p>",
                         {u"a", u"b", u"c"}},
                        {"br is nothing", "<p>x<br>y</p>", {u"xy"}},
                        {"a break at the end leaves the next paragraph open", "<p>a\n</p>", {u"a", u""}},
                    });
}

TEST(HtmlOnLibxmlPlainText, ModeTwoBreaksAtBlocksAndCollapses)
{
    // The start of a block breaks the paragraph, not its end: a span after </p> joins the text
    // before it, while a second p does not. A run of tabs, line breaks and form feeds becomes one
    // space, yet plain spaces keep their number. A br stays inside the paragraph as U+2028, and an
    // empty page still gives one empty paragraph.
    RunModeCases(2, {
                        {"CR LF", "<p>a\r\nb</p>", {u"a b"}},
                        {"two paragraphs", "<p>x</p><p>y</p>", {u"x", u"y"}},
                        {"a span joins", "<p>x</p><span>y</span>", {u"xy"}},
                        {"br", "<p>x<br>y</p>", {u"x\u2028y"}},
                        {"tabs and breaks become one space", "<p>a\t\t\n\fb</p>", {u"a b"}},
                        {"spaces stay", "<p>a  b</p>", {u"a  b"}},
                        {"the title is text", "<title>T</title><p>x", {u"T", u"x"}},
                        {"comments, scripts and sheets are not",
                         "<!--c--><script>s()</script><style>p{}</style><p>x", {u"x"}},
                        {"cells", "<table><tr><td>a</td><td>b</td></tr></table>", {u"a", u"b"}},
                        {"an upper-case name", "<P>x</P><DIV>y</DIV>", {u"x", u"y"}},
                        {"a processing instruction by its target", "x<?p y?>z", {u"x", u"z"}},
                        {"empty", "", {u""}},
                    });
}

TEST(HtmlOnLibxmlPlainText, ModeThreeBreaksAtBlocksAndSplitsText)
{
    // Combines the block breaks of mode 2 with the text splitting of mode 1, so tabs and spaces
    // stay as they are. Three nested div elements give one paragraph, as a block without text
    // before it adds none.
    RunModeCases(3, {
                        {"nested blocks without text", "<div><div><div>x</div></div></div>", {u"x"}},
                        {"a line feed", "<p>a\nb</p>", {u"a", u"b"}},
                        {"two paragraphs", "<p>x</p><p>y</p>", {u"x", u"y"}},
                        {"whitespace kept", "<p>a \t b</p>", {u"a \t b"}},
                        {"br", "<p>x<br>y</p>", {u"x\u2028y"}},
                    });
}

// Mode 2 gives the words that pandoc's plain text of the same page gives, in the same order,
// leaving out the head's title (pandoc keeps document metadata out), its list markers, table
// rules and picture labels.
TEST(HtmlOnLibxmlPlainText, FixturesWordForWordAsPandoc)
{
    const std::string dir = std::string(QUILLEX_FIXTURES) + "/html/";
    for (const char* name : {"sample", "writer"})
    {
        SCOPED_TRACE(name);
        const std::string html = TestSupport::ReadFile(dir + name + ".html");
        Paragraphs paragraphs = ImportBytes(html, 2);
        auto page = HtmlOnLibxmlTests::ParsePage(html);
        CHtmlItem title = HtmlOnLibxmlTests::ByName(*page, "title");
        CHtmlItem text;
        CUnicodeString titleText;
        if (title.GetFirstChild(text))
            text.GetText(titleText);
        std::string ours;
        for (size_t i = 0; i < paragraphs.size(); ++i)
        {
            // Only the first paragraph can be the title; a later paragraph with the same words,
            // such as a heading, still counts.
            if (i == 0 && paragraphs[i] == titleText.Std())
                continue;
            ours += CUnicodeString(paragraphs[i]).ToUtf8() + "\n";
        }
        std::vector<std::string> expected;
        for (const std::string& w : Words(TestSupport::ReadFile(dir + name + ".txt")))
        {
            // Drops "-" and words like "1." or "12.", which begin with a digit and end with a full
            // stop. Only the expected side is filtered, so a fixture with such a word in its
            // running text would show up as a difference.
            const bool marker = w == "-" || (w.size() >= 2 && w.back() == '.' && isdigit(static_cast<unsigned char>(w[0])));
            const bool rule = w.find_first_not_of("+-|") == std::string::npos;
            std::string word = w;
            // Cuts the label with both brackets and keeps what is attached to it: "[a]b" has open
            // 0 and close 2, loses three characters and leaves "b". A label that is a word of its
            // own becomes empty and is skipped below.
            const size_t open = word.find('[');
            const size_t close = word.find(']');
            if (open != std::string::npos && close != std::string::npos && close > open)
                word.erase(open, close + 1 - open);
            if (!marker && !rule && !word.empty())
                expected.push_back(word);
        }
        EXPECT_EQ(Words(ours), expected);
        // One paragraph per block element: none is empty.
        for (const auto& p : paragraphs)
            EXPECT_FALSE(p.empty());
    }
}

TEST(HtmlOnLibxmlPlainText, DecodingAsTheHtmlFilterDoes)
{
    const std::string dir = std::string(QUILLEX_FIXTURES) + "/html/";
    // A page in UTF-16LE without a mark, one whose declaration lies, one in its declared code page,
    // each read as the UTF-8 page it was made from.
    struct Case
    {
        const char* file;
        const char* source;
    };
    // The UTF-8 source gets a byte order mark put in front, so the expected side does not depend
    // on guessing the encoding or on a declaration in the page.
    for (const Case& c : {Case{"unmarked-utf16le.html", "unmarked.utf8.html"}, Case{"lying-utf8.html", "lying.utf8.html"},
                          Case{"russian-1251.html", "russian.utf8.html"}})
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Show(ImportBytes(TestSupport::ReadFile(dir + c.file), 2)),
                  Show(ImportBytes("\xEF\xBB\xBF" + TestSupport::ReadFile(dir + c.source), 2)));
    }
    // A mark wins; NUL characters become spaces.
    EXPECT_EQ(Show(ImportBytes(std::string("\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9</p>"), 2)), Show({u"\u00E9t\u00E9"}));
    // The length is given because the literal holds NUL bytes, at which a plain C string would
    // end. Two bytes of mark and six UTF-16 units make 14; the unit 0 between a and b is the one
    // that becomes a space.
    EXPECT_EQ(Show(ImportBytes(std::string("\xFF\xFE<\0p\0>\0a\0\0\0b\0", 14), 2)), Show({u"a b"}));
    EXPECT_EQ(Show(ImportBytes(std::string("\xFE\xFF\0<\0p\0>\0a", 10), 2)), Show({u"a"}));
    EXPECT_EQ(Show(ImportBytes(std::string("<p>a\0b</p>", 10), 2)), Show({u"a b"}));
    EXPECT_EQ(Show(ImportBytes("x", 2)), Show({u"x"}));
}

TEST(HtmlOnLibxmlPlainText, AnOddUtf16FileLeavesTheDocument)
{
    auto document = NewDocument();
    ImportBytes("<p>kept</p>", 2, document.Get());
    // Seven bytes are the mark and two and a half UTF-16 units. The error has to come before the
    // import clears the document, so the old paragraph is still there.
    const std::string odd("\xFF\xFE<\0p\0>", 7);
    EXPECT_TRUE(TestSupport::RaisesCheck([&] { ImportBytes(odd, 2, document.Get()); }, Korv::ERR_BAD_TEXT_FILE));
    EXPECT_EQ(Show(ParagraphsOf(document.Get())), Show({u"kept"}));
}

TEST(HtmlOnLibxmlPlainText, ProgressAndCancel)
{
    std::string html = "<body>";
    for (int i = 0; i < 99; ++i)
        html += "<p>x</p>";
    FrameworkTests::CRecordingProgress never;
    ImportBytes(html, 2, nullptr, &never);
    // html, body, 99 paragraphs with a text each: 200 nodes, reported from 0 up to 99.
    ASSERT_EQ(never.reported.size(), 200u);
    EXPECT_EQ(never.reported.front(), 0);
    EXPECT_EQ(never.reported.back(), 99);

    auto document = NewDocument();
    ImportBytes("<p>before</p>", 2, document.Get());
    // Unlike a file that cannot be decoded, a cancelled import has already cleared the document:
    // "before" is gone and one empty paragraph is left.
    FrameworkTests::CRecordingProgress first(1);
    EXPECT_THROW(ImportBytes(html, 2, document.Get(), &first), Korv::CUserException);
    EXPECT_EQ(Show(ParagraphsOf(document.Get())), Show({u""}));
}

// Hostile pages: quick, clean, and nothing of the document lost before the error.
TEST(HtmlOnLibxmlPlainText, HostilePages)
{
    struct Case
    {
        const char* what;
        std::string html;
        bool corrupt;
    };
    std::string deep;
    for (int i = 0; i < 19000; ++i)
        deep += "<div>";
    deep += "deep";
    std::string tooDeep;
    // The <= gives one start tag more than the limit, the smallest page that must be refused.
    for (int i = 0; i <= HtmlEngine::maxOpenStartTags; ++i)
        tooDeep += "<span>";
    std::string manyAttributes = "<p";
    for (int i = 0; i < 50000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=x";
    manyAttributes += ">x";
    std::string bomb = "<style>";
    for (int i = 0; i < 200; ++i)
        bomb += "div ";
    bomb += "span { color: red }</style>" + deep;
    const Case cases[] = {
        {"19,000 nested elements", deep, false},
        {"more open tags than the guard allows", tooDeep, true},
        {"50,000 attributes", manyAttributes, false},
        {"a selector bomb", bomb, false},
        {"unclosed markup", "<p><b><i><table><tr><td><!-- <![CDATA[ &#xFFFFFFFF; &bogus; <a b\"c", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto document = NewDocument();
        ImportBytes("<p>kept</p>", 2, document.Get());
        const auto begin = std::chrono::steady_clock::now();
        if (c.corrupt)
        {
            // The refusal has to come before the document is touched, as the check of the old
            // paragraph shows.
            EXPECT_TRUE(TestSupport::RaisesCheck([&] { ImportBytes(c.html, 2, document.Get()); },
                                                 HtmlEngine::ERR_QLX_FILE_CORRUPT));
            EXPECT_EQ(Show(ParagraphsOf(document.Get())), Show({u"kept"}));
        }
        else
        {
            // The modes run one after the other into the same document, and the ten seconds below
            // cover all three together.
            for (int mode = 1; mode <= 3; ++mode)
                EXPECT_NO_THROW(ImportBytes(c.html, mode, document.Get()));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    }
}
