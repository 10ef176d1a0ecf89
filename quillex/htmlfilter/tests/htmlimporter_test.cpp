/*
 * Follows a page from bytes to document: detecting its code page, parsing and walking its markup,
 * and driving tag importers that write blocks and text. Expected texts come from UTF-8 copies of
 * the fixtures, from Pandoc's plain text or from short pages written to a temporary folder. A
 * recording tag table shows which importers ran, beside the text that arrived. Further tests cover
 * clipboard fragments, progress and cancelling, pages loaded into frames, very deep or large
 * markup, and reading an element's attributes.
 */
#include "frameworktestsupport.h"
#include "htmltestsupport.h"

#include "htmlfilter/htmlattributes.h"
#include "htmlfilter/htmlimporter.h"
#include "htmlfilter/htmlmarkupimporter.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "general/treewriter.h"

#include <html/markupguard.h>
#include <htmlloader.h>
#include <sharedtools.h>

#include <quillex/progress.h>

#include <text/block.h>
#include <text/body.h>
#include <text/paragraph.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using HtmlTests::CRecordingTagTable;
using HtmlTests::DocumentText;
using HtmlTests::NewDocument;
using Korv::CUnicodeString;

CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

// The search restarts at the front after each cut, so a match formed by the cut itself goes too:
// "aabb" without "ab" ends up empty. The string to remove must not be empty, since it would be
// found at 0 without end.
std::string Without(std::string text, const std::string& what)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what))
        text.erase(at, what.size());
    return text;
}

// Splits at any run of white space, so texts compared by their words may differ in spacing and
// line breaks.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Names are compared in upper case, as the parsed page gives them. BR is listed because it parts
// words as a paragraph does.
bool IsBlock(const CUnicodeString& tag)
{
    for (const char16_t* t : {u"P", u"H1", u"H2", u"H3", u"LI", u"UL", u"OL", u"TD", u"TR", u"TABLE", u"DIV",
                              u"PRE", u"BR", u"HEADER", u"BODY", u"HEAD", u"HTML", u"BLOCKQUOTE"})
        if (tag == t)
            return true;
    return false;
}

// The walk's text, a space at every block edge.
std::string WalkedText(const HtmlEngine::CPage& page)
{
    // An inline element adds nothing, so "a<b>b</b>" stays the one word "ab", while
    // "<p>a</p><p>b</p>" gives two. Both edges of a block add a space, so the result is meant to
    // be compared by words, or with another walk.
    std::string out;
    for (const HtmlEngine::CMarkupEvent& e : page.Events())
    {
        if (e.context == HtmlEngine::contextText)
            out += e.text.ToUtf8();
        else if (IsBlock(page.Element(e.element).tagName))
            out += ' ';
    }
    return out;
}

// Dropping the paragraph marks joins neighbouring paragraphs without a space: items "one" and
// "two" come back as "onetwo".
std::string ImportedText(const CUnicodeString& path, bool clipboard, const Html::CHtmlTagTable* table = nullptr)
{
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Html::CHTMLImporter(path, document.Get(), clipboard, nullptr, table).Import();
    return Without(HtmlTests::MainText(document.Get()), "\u2029");
}

TEST(HtmlImport, FixturesDecodeToTheirSources)
{
    struct
    {
        const char* fixture;
        const char* source;
        // A Windows code page number: 65001 is UTF-8, 1200 is UTF-16 little endian, 932 is
        // Shift_JIS and 1251 is Cyrillic.
        int codePage;
    } cases[] = {
        {"html/russian-1251.html", "html/russian.utf8.html", 1251},
        {"html/japanese-sjis.html", "html/japanese.utf8.html", 932},
        {"html/unmarked-utf16le.html", "html/unmarked.utf8.html", 1200},
        // UTF-8 without a mark, declared by a meta charset
        {"html/sample.html", "html/sample.html", 65001},
        // declarations that the bytes belie go to the statistics
        {"html/lying-utf8.html", "html/lying.utf8.html", 1251},
        {"html/lying-sjis.html", "html/lying.utf8.html", 1251},
        {"html/lying-utf16.html", "html/unmarked.utf8.html", 65001},
    };
    // Detection and decoding are checked separately: first the number, then the text of the page
    // as loaded, which must equal that of the UTF-8 source.
    for (const auto& c : cases)
    {
        const CUnicodeString path = Fixture(c.fixture);
        EXPECT_EQ(DetectFileCodePage(path), c.codePage) << c.fixture;
        CHtmlHolderRef holder;
        const HtmlEngine::CPage* page = holder.LoadHtmlFile(path);
        // Read with the code page given outright, so the expected text does not depend on the
        // detection under test.
        Korv::CFile source(Fixture(c.source), Korv::CFile::modeRead);
        auto expected = HtmlEngine::CPage::Parse(source.ReadText(65001));
        EXPECT_EQ(WalkedText(*page), WalkedText(*expected)) << c.fixture;
        // Two empty walks would also compare equal; this rules that out.
        EXPECT_FALSE(WalkedText(*page).empty());
    }
}

// Other software's pages walk to the words its own plain-text conversion gives, its list
// markers, table rules and picture labels aside.
TEST(HtmlImport, WalkedTextMatchesPandocsPlainText)
{
    for (const char* name : {"sample", "writer"})
    {
        CHtmlHolderRef holder;
        const HtmlEngine::CPage* page = holder.LoadHtmlFile(Fixture((std::string("html/") + name + ".html").c_str()));
        Korv::CFile plain(Fixture((std::string("html/") + name + ".txt").c_str()), Korv::CFile::modeRead);
        // Picture labels are cut from '[' through ']' inclusive: in "a [pic] b" these stand at 2
        // and 6, so 5 characters go. This must happen before the split, as a label may contain
        // spaces.
        std::string plainText = plain.ReadText(65001).ToUtf8();
        // picture labels
        for (size_t open = plainText.find('['); open != std::string::npos; open = plainText.find('['))
            plainText.erase(open, plainText.find(']', open) - open + 1);
        std::vector<std::string> expected;
        for (const std::string& w : Words(plainText))
        {
            // Drops a lone dash, one digit with a dot such as "2.", and words made only of the
            // characters that draw table rules. A number of two digits such as "12." would stay
            // and count as text.
            const bool marker = w == "-" || (w.size() == 2 && w[1] == '.' && isdigit(static_cast<unsigned char>(w[0]))) ||
                                w.find_first_not_of("+-|") == std::string::npos;
            if (!marker)
                expected.push_back(w);
        }
        EXPECT_EQ(Words(WalkedText(*page)), expected) << name;
        // The import puts the walk's text into the document.
        auto squeezed = [](const std::string& text)
        {
            // White space is taken out on both sides here, because the imported text has lost its
            // paragraph marks and words at paragraph edges already run together in it.
            std::string out;
            for (const std::string& w : Words(text))
                out += w;
            return out;
        };
        // Preformatted line ends are line separators in the document.
        EXPECT_EQ(squeezed(Without(ImportedText(Fixture((std::string("html/") + name + ".html").c_str()), false),
                                   "\u2028")),
                  squeezed(WalkedText(*page)))
            << name;
    }
}

TEST(HtmlImport, ClipboardFragmentsWidenToTheirContext)
{
    struct
    {
        const char* html;
        // A plus stands for entering an element and a minus for leaving it, in the order of the
        // walk. TBODY appears although the source has none, because the parser supplies it.
        const char* calls; // the importers the widened fragment drives
        // May hold more than the marked text: widening to the heading also brings the "x" before
        // the start marker, and widening to the list brings "one".
        const char* text;
    } cases[] = {
        {"<p>before <b><i><!--StartFragment-->bi<!--EndFragment--></i></b> after</p>", "+B +I -I -B", "bi"},
        {"<h2>x<!--StartFragment-->head<!--EndFragment--></h2>", "+H2 -H2", "xhead"},
        {"<ol><li>one</li><li><!--StartFragment-->item<!--EndFragment--></li></ol>", "", "item"},
        {"<ul><li>one</li><!--StartFragment--><li>two</li><!--EndFragment--></ul>", "+UL +LI -LI +LI -LI -UL",
         "onetwo"},
        {"<table><tr><td>a</td><td><!--StartFragment-->cell<!--EndFragment--></td></tr></table>", "", "cell"},
        {"<table><tr><!--StartFragment--><td>a</td><!--EndFragment--></tr></table>",
         "+TABLE +TBODY +TR +TD -TD -TR -TBODY -TABLE", "a"},
        // the first start marker counts; a second one is an ordinary comment
        {"<p><!--StartFragment-->a<!--StartFragment-->b<!--EndFragment--></p>", "=#comment", "ab"},
        // an end marker before the start marker: the stretch runs backwards and brings nothing
        {"<p><!--EndFragment-->x<!--StartFragment-->y</p>", "", ""},
        // an empty fragment imports nothing
        {"<p>x<!--StartFragment--><!--EndFragment-->y</p>", "", ""},
    };
    CTempFolder folder;
    for (const auto& c : cases)
    {
        const CUnicodeString path = folder.Write(u"clip.html", Korv::CString(c.html));
        // A new table for each case, so the recorded calls belong to this import alone.
        CRecordingTagTable table;
        EXPECT_EQ(ImportedText(path, true, table.Get()), c.text) << c.html;
        EXPECT_EQ(table.Calls(), c.calls) << c.html;
    }
    // A start marker without an end marker is refused as a whole, unlike the markers in reverse
    // order above, which import nothing without an error.
    const CUnicodeString unmarked = folder.Write(u"none.html", Korv::CString("<p><!--StartFragment-->x</p>"));
    ExpectCheck([&] { ImportedText(unmarked, true); }, Html::ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
}

// Cancels at a chosen report by returning false, and checks on the way that the bar never steps
// back or passes 100. A stopAt of -1 never matches, since the count starts at 1, so the import
// runs to its end.
class CCountingProgress : public IProgressCallback
{
public:
    explicit CCountingProgress(int stopAt) : m_stopAt(stopAt) {}
    bool ReportProgress(int percent) override
    {
        // An equal percentage is allowed: work that cannot move the bar still reports, so that the
        // user can cancel during it.
        EXPECT_GE(percent, m_last);
        EXPECT_LE(percent, 100);
        m_last = percent;
        // Counted before the comparison, so a stopAt of 1 cancels at the very first report.
        return ++calls != m_stopAt;
    }
    int calls = 0;

private:
    int m_stopAt;
    int m_last = 0;
};

TEST(HtmlImport, ProgressAndCancel)
{
    const CUnicodeString path = Fixture("html/sample.html");
    {
        CCountingProgress progress(-1);
        Korv::CPtr<Text::ITextDocument> document = NewDocument();
        Html::CHTMLImporter(path, document.Get(), false, &progress).Import();
        EXPECT_GT(progress.calls, 10);
    }
    // Cancelled at the first report: the main body is empty and the cancel goes on to the caller.
    CCountingProgress progress(1);
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    EXPECT_THROW(Html::CHTMLImporter(path, document.Get(), false, &progress).Import(), Korv::CUserException);
    EXPECT_EQ(progress.calls, 1);
    // A cancelled import must not leave half a page behind in the body.
    EXPECT_EQ(document->GetBody()->GetFirstChild(), nullptr);
}

// The pages of a frame set are walked after the set's own page: the bar stays where it is (the
// counting callback fails on a step back) while every report still asks, to the last.
TEST(HtmlImport, FramePagesNeitherMoveTheBarBackNorMissACancel)
{
    CTempFolder folder;
    std::string paragraphs;
    // Twenty paragraphs in each of two pages make 40, so the bound of 40 reports below cannot be
    // met unless the frame pages report as well.
    for (int i = 0; i < 20; ++i)
        paragraphs += "<p>line " + std::to_string(i) + "</p>";
    folder.Write(u"left.html", Korv::CString(paragraphs));
    folder.Write(u"right.html", Korv::CString(paragraphs));
    const CUnicodeString path = folder.Write(
        u"frames.html", Korv::CString("<frameset cols=\"50%,50%\"><frame src=left.html><frame src=right.html></frameset>"));
    // This run only counts the reports. The second run takes that count as its stopping point and
    // so cancels at the very last one, which works because the same page reports equally often
    // each time.
    CCountingProgress progress(-1);
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Html::CHTMLImporter(path, document.Get(), false, &progress).Import();
    ASSERT_GT(progress.calls, 40) << "the frame pages report too";
    EXPECT_NE(ImportedText(path, false).find("line 19"), std::string::npos);

    CCountingProgress last(progress.calls);
    Korv::CPtr<Text::ITextDocument> cancelled = NewDocument();
    EXPECT_THROW(Html::CHTMLImporter(path, cancelled.Get(), false, &last).Import(), Korv::CUserException);
    EXPECT_EQ(cancelled->GetBody()->GetFirstChild(), nullptr);
}

// Hostile pages end quickly and cleanly: read, or refused as damaged.
TEST(HtmlImport, HostilePages)
{
    // Builds the nested cases without closing tags; the parser has to close the elements itself at
    // the end of the input.
    auto repeat = [](const std::string& s, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // The names run from a0 to a199999 and none occurs twice, so the parser cannot shorten the
    // list by dropping duplicates.
    std::string manyAttributes = "<p";
    for (int i = 0; i < 200000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=v";
    manyAttributes += ">text</p>";
    struct
    {
        const char* name;
        std::string html;
        bool clipboard;
        // When set, the import must raise the file-corrupt check, and the text of the row is not
        // looked at. Nesting of 19,000 levels is still read, with its innermost text arriving;
        // 100,000 is refused.
        bool refused;
        const char* text;
    } cases[] = {
        {"19,000 nested DIVs", repeat("<div>", 19000) + "deep", false, false, "deep"},
        {"100,000 nested DIVs", repeat("<div>", 100000) + "deep", false, true, ""},
        {"a tag of 200,000 attributes", manyAttributes, false, false, "text"},
        {"an empty fragment", "<!--StartFragment--><!--EndFragment-->", true, false, ""},
    };
    CTempFolder folder;
    for (const auto& c : cases)
    {
        // The 20 seconds allowed per case include writing the file. They are there to catch work
        // that grows out of proportion to the page's size, not to measure speed.
        const auto start = std::chrono::steady_clock::now();
        const CUnicodeString path = folder.Write(u"hostile.html", Korv::CString(c.html));
        // An imported element records two words, one for entering and one for leaving, which is
        // where the factor 2 in the bound below comes from. The bound holds for the refused case
        // too.
        CRecordingTagTable table;
        if (c.refused)
            ExpectCheck([&] { ImportedText(path, c.clipboard, table.Get()); }, HtmlEngine::ERR_QLX_FILE_CORRUPT);
        else
            EXPECT_EQ(ImportedText(path, c.clipboard, table.Get()), c.text) << c.name;
        // Elements deeper than the limit take no importer.
        EXPECT_LE(Words(table.Calls()).size(), static_cast<size_t>(2 * (Html::maxImportedDepth + 3))) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.name;
    }
}

// A frame importer of the test's own: a frame block with its source, on the writer's pending list.
class CTestFrameImporter : public Html::CHTMLTagImporter
{
public:
    using Html::CHTMLTagImporter::CHTMLTagImporter;
    // Appends an empty frame block that carries the address of its page, which the import then
    // loads into it. The base class runs first, as for an ordinary element.
    void OnEnter(Text::CCharFormat& c, Text::CBlockFormat& b) override
    {
        Html::CHTMLTagImporter::OnEnter(c, b);
        Korv::CPtr<Text::IBlock> frame = Korv::CreateObject<Text::IBlock>(Text::frameClassName);
        // A frame without a src gets an empty source rather than no attribute.
        const auto src = m_context.page->GetAttribute(m_context.element, u"src");
        frame->SetAttribute(Html::frameSourceName, new Quillex::CObjectStorage<CUnicodeString>(src.value_or(u""), true));
        Quillex::CTextTreeWriter& writer = *m_context.writer;
        // Remembered before the append and set again afterwards, so that what follows the IFRAME
        // goes beside the frame block and not into it.
        Korv::CPtr<Text::IBlock> container = writer.container;
        writer.AppendChild(frame.Get());
        writer.AddPendingObject(frame.Get());
        writer.SetContainer(container.Get());
    }
    static std::unique_ptr<Html::CHTMLTagImporter> Create(const Html::CTagImportContext& context)
    {
        return std::make_unique<CTestFrameImporter>(context);
    }
    // The plain base importer, so that only IFRAME elements produce frame blocks in this test.
    static std::unique_ptr<Html::CHTMLTagImporter> CreateRoot(const Html::CTagImportContext& context)
    {
        return std::make_unique<Html::CHTMLTagImporter>(context);
    }
};

// Includes the paragraphs inside frame blocks, which is how the text of a loaded page becomes
// visible. The bar after each paragraph marks its end, so "C8|" matches that paragraph and not a
// longer one starting with C8.
std::string AllParagraphs(Text::ITextDocument* document)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(document->GetBody(), paragraphs);
    std::string out;
    for (int i = 0; i < paragraphs.GetSize(); ++i)
    {
        Korv::CPtr<Text::ITextRange> range = paragraphs[i]->GetRange();
        out += Without(document->GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8(), "\u2029") + "|";
    }
    return out;
}

// The folder of the top page is the boundary: a page beside it loads, while one reached through
// "../" does not. A text file, a missing file and a page already open are passed over too, without
// failing the import.
TEST(HtmlImport, FramesLoadOnlyPagesInsideTheFolderNotTooDeepAndNeverTwice)
{
    CTempFolder folder;
    Korv::FileSystem::MakeDir(folder.File(u"site"));
    folder.Write(u"outside.html", Korv::CString("<p>OUTSIDE</p>"));
    folder.Write(u"site/inner.htm", Korv::CString("<p>INNER</p>"));
    folder.Write(u"site/notes.txt", Korv::CString("NOTES"));
    // Page i holds a frame for page i + 1. The top page opens chain1 as the first level, so C8
    // arriving without C9 means that eight levels below the top page are loaded.
    for (int i = 1; i <= 10; ++i)
        folder.Write(U("site/chain" + std::to_string(i) + ".html"),
                     Korv::CString("<p>C" + std::to_string(i) + "</p><iframe src=chain" + std::to_string(i + 1) +
                                   ".html></iframe>"));
    const CUnicodeString top =
        folder.Write(u"site/top.html", Korv::CString("<p>TOP</p><iframe src=inner.htm></iframe>"
                                                     "<iframe src=../outside.html></iframe>"
                                                     "<iframe src=top.html></iframe><iframe src=notes.txt></iframe>"
                                                     "<iframe src=missing.html></iframe>"
                                                     "<iframe src=chain1.html></iframe>"));
    const Html::CHtmlTagEntry entries[] = {{u"IFRAME", &CTestFrameImporter::Create}};
    Html::CHtmlTagTable table(entries, &CTestFrameImporter::CreateRoot);
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Html::CHTMLImporter(top, document.Get(), false, nullptr, &table).Import();
    const std::string text = AllParagraphs(document.Get());
    EXPECT_NE(text.find("TOP"), std::string::npos) << text;
    EXPECT_NE(text.find("INNER"), std::string::npos) << text;
    EXPECT_EQ(text.find("OUTSIDE"), std::string::npos) << text;
    EXPECT_EQ(text.find("NOTES"), std::string::npos) << text;
    EXPECT_EQ(text.find("TOP", text.find("TOP") + 1), std::string::npos) << text; // not loaded again
    EXPECT_NE(text.find("C8|"), std::string::npos) << text;
    EXPECT_EQ(text.find("C9|"), std::string::npos) << text;

    // Clipboard content loads no frame page.
    const CUnicodeString clip =
        folder.Write(u"site/clip.html", Korv::CString("<!--StartFragment--><iframe src=inner.htm></iframe>x<!--EndFragment-->"));
    // The same table and an existing page inside the folder are used again; only the clipboard
    // flag differs, so that alone keeps INNER out.
    Korv::CPtr<Text::ITextDocument> pasted = NewDocument();
    Html::CHTMLImporter(clip, pasted.Get(), true, nullptr, &table).Import();
    EXPECT_EQ(AllParagraphs(pasted.Get()).find("INNER"), std::string::npos);
}

TEST(HtmlImport, MarkupDetails)
{
    // Soft hyphens go; a prefixed element takes no importer but its text comes; every paragraph is
    // marked as coming from the source.
    CRecordingTagTable table;
    // The source is a bare paragraph; HTML, HEAD and BODY in the recorded calls come from the
    // parser. The o:p element is missing from them although its word arrives.
    auto imported = HtmlTests::ImportPage("<p>soft\xC2\xADhyphen<o:p>word</o:p></p>", table.Get());
    EXPECT_EQ(Without(DocumentText(imported.document.Get()), "\u2029"), "softhyphenword");
    EXPECT_EQ(table.Calls(), "+HTML +HEAD -HEAD +BODY +P -P -BODY -HTML");
    Text::IBlock* paragraph = imported.document->GetBody()->GetFirstChild();
    ASSERT_TRUE(paragraph);
    EXPECT_TRUE(Quillex::HasMarkAttribute(paragraph, Html::implicitParagraphMarkName));
}

TEST(HtmlImport, AttributesAsTheTagImportersReadThem)
{
    auto page = HtmlEngine::CPage::Parse(U("<a HREF='../a b.html' style='COLOR: red;font-weight:bold' x>l</a>"));
    int a = -1;
    // Looks the element up by its upper-case node name, since the parser adds elements of its own
    // around the link and its index is not known beforehand.
    for (const auto& e : page->Elements())
        if (e.nodeName == u"A")
            a = e.sourceIndex;
    auto pair = Html::ReadElementAttributes(*page, a);
    // Names and values are parallel arrays, the value at i belonging to the name at i, so both
    // sizes must hold before the loop reads them.
    ASSERT_EQ(pair->names.GetSize(), 3);
    ASSERT_EQ(pair->values.GetSize(), 3);
    // Names keep the case and order of the source, while the style value is rewritten: property
    // names in lower case, with a space after each colon and semicolon. An attribute without a
    // value, like x, has the empty string.
    const char* names[] = {"HREF", "style", "x"};
    // The style as its CSS text; a relative URL as written.
    const char* values[] = {"../a b.html", "color: red; font-weight: bold", ""};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pair->names[i].ToUtf8(), names[i]);
        EXPECT_EQ(pair->values[i].ToUtf8(), values[i]);
    }
    // The lookup ignores case: "href" finds the attribute written as HREF. An absent attribute
    // gives no value at all, which keeps it apart from one that is present but empty.
    EXPECT_EQ(Html::GetElementAttribute(*page, a, u"href", 2).value().ToUtf8(), "../a b.html");
    EXPECT_FALSE(Html::GetElementAttribute(*page, a, u"title", 0).has_value());
}
} // namespace
