// The fixtures through our import against LibreOffice's text of them, and back out through the
// export: imported again, read by libxml2's HTML parser, and as clipboard HTML. Hostile pages
// and documents end in pages that hold nothing from outside their folder.
#include "frameworktestsupport.h"
#include "htmltestsupport.h"

#include "htmlfilter/htmlfilter.h"
#include "htmlfilter/htmlstorages.h"
#include "rtf/rtfexporter.h"

#include "general/rangedexport.h"

#include <testsupport/tempfolder.h>
#include <testsupport/words.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/file.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::Fixture;
using HtmlTests::MainText;
using HtmlTests::NewDocument;
using Korv::CUnicodeString;

CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

// The expected and the actual texts both pass through this one splitter, so list labels and
// differences in white space do not count.
std::vector<std::string> Words(const std::string& text)
{
    return TestSupport::WordsWithoutListLabels(text);
}

// Turns the document's own separators into spaces before splitting. The lengths passed to replace
// are UTF-8 byte counts: three for U+2029 and U+2028, two for U+00A0. Each search starts again
// from the front and ends because the space put in cannot match.
std::vector<std::string> DocumentWords(Text::ITextDocument* document)
{
    std::string text = MainText(document);
    for (size_t at; (at = text.find("\u2029")) != std::string::npos;)
        text.replace(at, 3, " ");
    for (size_t at; (at = text.find("\u2028")) != std::string::npos;)
        text.replace(at, 3, " ");
    for (size_t at; (at = text.find("\u00A0")) != std::string::npos;)
        text.replace(at, 2, " ");
    return Words(text);
}

// The block tree, kept tags named: "Body[HTML](Block[BODY](P,Table(Cell 0,0 1x1(P))))".
std::string Outline(Text::IBlock* block)
{
    std::string out;
    // The first cast that succeeds names the block, so the order matters for a class that has
    // several of these interfaces. "Block" is what remains when none fits.
    if (dynamic_cast<Text::IParagraph*>(block))
        out = "P";
    else if (dynamic_cast<Text::ITable*>(block))
        out = "Table";
    else if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
        out = "Cell " + std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y) + " " +
              std::to_string(cell->GetSpan().cx) + "x" + std::to_string(cell->GetSpan().cy);
    else if (dynamic_cast<Text::IListItem*>(block))
        out = "Item";
    else if (dynamic_cast<Text::IList*>(block))
        out = "List";
    else if (dynamic_cast<Text::IBody*>(block))
        out = "Body";
    else
        out = "Block";
    // A block without the attribute, or with another class under that name, fails the cast and
    // gets no brackets. Only the tag name is shown, so a change in the kept HTML attributes does
    // not alter the outline.
    if (auto* kept = dynamic_cast<Html::CTagStorage*>(block->GetAttribute(Quillex::rangedAttributeName)))
        out += "[" + kept->tagName.ToUtf8() + "]";
    // A block without children gets no parentheses, which keeps an empty cell, "Cell 0,0 1x1",
    // distinct from one holding a paragraph, "Cell 0,0 1x1(P)".
    if (block->GetFirstChild())
    {
        out += "(";
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            out += Outline(child) + (child->GetNext() ? "," : "");
        out += ")";
    }
    return out;
}

// Starts from a new document each time, so that nothing of an earlier import can show up in the
// comparison. The filter is a temporary and is gone before the caller looks at the document.
Korv::CPtr<Text::ITextDocument> ImportFile(const std::string& path)
{
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Quillex::CHTMLFilter().Import(document.Get(), U(path), nullptr, nullptr);
    return document;
}

// Walks a node and its following siblings in document order and recurses into the children,
// appending to out.
void CollectText(xmlNode* node, std::string& out)
{
    for (; node; node = node->next)
    {
        // Comments and other node types fall through both branches and add nothing.
        if (node->type == XML_TEXT_NODE && node->content)
            out += reinterpret_cast<const char*>(node->content);
        else if (node->type == XML_ELEMENT_NODE)
        {
            const std::string name = reinterpret_cast<const char*>(node->name);
            // Script and style hold code, not words of the page; their whole subtree is passed
            // over.
            if (name == "script" || name == "style")
                continue;
            // Spaces on both sides keep the words of neighbouring elements apart: two cells with a
            // and b give " a  b ", not "ab".
            out += ' ';
            CollectText(node->children, out);
            out += ' ';
        }
    }
}

// The text of the page's body as libxml2's HTML parser reads it; empty when it cannot.
std::string LibxmlBodyText(const std::string& page)
{
    // Naming UTF-8 here overrides whatever the page declares, so this reading tests the text
    // alone; the declaration is checked separately by the caller. NONET keeps the parser off the
    // network.
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return {};
    std::string text;
    // A document without a root element gives a null node, the loop does not run and the text
    // stays empty.
    for (xmlNode* node = xmlDocGetRootElement(doc); node; node = node->next)
        for (xmlNode* child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(child->name)) == "body")
                CollectText(child->children, text);
    // The tree owns the node strings; by now they have been copied into text.
    xmlFreeDoc(doc);
    // Same treatment of no-break spaces as in DocumentWords, or the two word lists would split
    // differently.
    for (size_t at; (at = text.find("\u00A0")) != std::string::npos;)
        text.replace(at, 2, " ");
    return text;
}

} // namespace

TEST(HtmlRoundTrip, FixturesKeepTheirTextAndTreeThroughTheExport)
{
    // Each name stands for a pair of fixtures, the page and LibreOffice's text of it; a new name
    // needs both files.
    for (const char* name : {"sample", "writer", "russian-1251", "japanese-sjis"})
    {
        SCOPED_TRACE(name);
        const std::string source = Fixture((std::string("html/") + name + ".html").c_str()).ToUtf8();
        const std::vector<std::string> libreOffice =
            Words(TestSupport::ReadFile(Fixture((std::string("html/") + name + ".soffice.txt").c_str()).ToUtf8()));
        // With no expected words, an import that produced nothing would pass every comparison
        // below.
        ASSERT_FALSE(libreOffice.empty());
        Korv::CPtr<Text::ITextDocument> imported = ImportFile(source);
        EXPECT_EQ(DocumentWords(imported.Get()), libreOffice) << "our import against LibreOffice's text";

        TestSupport::CTempFolder folder;
        Quillex::CHTMLFilter().Export(imported.Get(), U(folder / "page.html"), nullptr, nullptr);
        const std::string page = TestSupport::ReadFile(folder / "page.html");
        // The bytes are UTF-8 and the page says so once: a declaration kept from the source would
        // make readers decode it in the source's code page.
        std::string lower = page;
        // The parameter is unsigned char because tolower is undefined for negative values, which
        // the non-ASCII bytes of UTF-8 are where char is signed.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The first and the last match are the same when there is at most one. A page with none
        // would pass as well, npos being equal to npos, so the next check is needed to show there
        // is one.
        EXPECT_EQ(lower.find("charset="), lower.rfind("charset=")) << page.substr(0, 400);
        EXPECT_NE(lower.find("charset=utf-8"), std::string::npos);
        Korv::CPtr<Text::ITextDocument> again = ImportFile(folder / "page.html");
        EXPECT_EQ(DocumentWords(again.Get()), libreOffice) << "imported again";
        // LibreOffice's text says nothing about structure, so the tree is compared with that of
        // the first import.
        EXPECT_EQ(Outline(again->GetBody()), Outline(imported->GetBody()));
        EXPECT_EQ(Words(LibxmlBodyText(page)), libreOffice) << "as libxml2 reads the export";

        // An unchanged clipboard export imports back with the same text.
        Korv::CMemoryFile clip;
        Quillex::CHTMLFilter().ExportToFile(imported.Get(), &clip, nullptr, nullptr);
        // Export and import share one file object and its position, so it has to go back to the
        // start before reading.
        clip.Seek(0, Korv::CBaseFile::begin);
        Korv::CPtr<Text::ITextDocument> pasted = NewDocument();
        Quillex::CHTMLFilter().ImportFromFile(pasted.Get(), &clip, nullptr, nullptr);
        EXPECT_EQ(DocumentWords(pasted.Get()), libreOffice) << "through the clipboard";
    }
}

TEST(HtmlRoundTrip, HostileSourcesReachNothingOutsideTheirFolder)
{
    TestSupport::CTempFolder root;
    // A string found nowhere else in the pages, so any output that contains it must have read the
    // file outside the folder.
    const std::string canary = "CANARY-bytes-4711";
    root.Write("canary.png", canary);
    root.Write("outside.html", "<p>OUTSIDE</p>");
    // A real picture, unlike the canary, so that one case can show a picture does reach the
    // output.
    const std::string inside = TestSupport::ReadFile(Fixture("images/quadrant.png").ToUtf8());
    root.Write("site/inside.png", inside);
    // The second step of the frame chain: page.html leads here, and from here one frame leaves the
    // folder while the other goes back to page.html.
    root.Write("site/inner.html", "<frameset cols=\"50%,50%\"><frame src=\"../outside.html\"><frame src=\"page.html\"></frameset>");
    const std::string canaryPath = root / "canary.png";
    // RTF writes picture bytes in hexadecimal.
    auto hex = [](const std::string& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes)
        {
            // High half first, in lower case: the canary's leading "CA" becomes "4341". The
            // unsigned loop variable keeps the index within 0 to 15 for bytes above 7F.
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    };
    const std::string canaryHex = hex(canary);
    const struct
    {
        const char* name;
        std::string html;
        const char* text; // the words the page keeps
        bool readsInside = false; // the RTF carries the picture inside the folder
    } cases[] = {
        // The one picture a page may bring along: the proof that the refusals below are refusals.
        {"a picture inside the folder", "<p>a<img src=\"inside.png\" width=2 height=2>b</p>", "ab", true},
        {"a relative path out of the folder", "<p>a<img src=\"../canary.png\">b</p>", "ab"},
        {"a file URL out of the folder", "<p>a<img src=\"file://" + canaryPath + "\">b</p>", "ab"},
        {"an absolute path", "<p>a<img src=\"" + canaryPath + "\">b</p>", "ab"},
        {"an http URL", "<p>a<img src=\"http://127.0.0.1:9/canary.png\">b</p>", "ab"},
        {"a frame of itself and one out of the folder",
         "<frameset cols=\"50%,50%\"><frame src=\"page.html\"><frame src=\"../outside.html\"></frameset>", ""},
        {"a frame chain that leaves the folder", "<frameset rows=\"50%,50%\"><frame src=\"inner.html\"></frameset>", ""},
        {"a colspan of two billion", "<table><tr><td colspan=2000000000>x</td></tr><tr><td>y</td></tr></table>", "xy"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        // Each case overwrites the same page.html, so the frames that name this file refer to the
        // case being run.
        const std::string source = root.Write("site/page.html", c.html);
        Korv::CPtr<Text::ITextDocument> document = ImportFile(source);
        std::string words;
        // The words are joined without spaces, so it does not matter whether the place of a
        // picture splits "a" from "b", or that x and y come from different cells.
        for (const std::string& w : DocumentWords(document.Get()))
            words += w;
        EXPECT_EQ(words, c.text);

        TestSupport::CTempFolder out;
        Quillex::CHTMLFilter().Export(document.Get(), U(out / "page.html"), nullptr, nullptr);
        Rtf::ExportRtfFile(document.Get(), U(out / "page.rtf"), nullptr);
        // The first 24 bytes, 48 digits, reach through the width and height of a PNG. The case
        // that finds them also shows that the exporter writes lower-case digits in an unbroken
        // run, without which the search for the canary's 34 digits below would prove nothing.
        EXPECT_EQ(TestSupport::ReadFile(out / "page.rtf").find(hex(inside.substr(0, 24))) != std::string::npos, c.readsInside);
        // Goes into subfolders too, so that picture files an export puts beside its page are
        // searched as well. The canary is looked for both as raw bytes and as RTF digits.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out.Path()))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string bytes = TestSupport::ReadFile(entry.path().string());
            EXPECT_EQ(bytes.find(canary), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(canaryHex), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find("OUTSIDE"), std::string::npos) << entry.path();
            // Bounds the output as well as its content: a colspan of two billion written out cell
            // by cell would go far past this.
            EXPECT_LT(bytes.size(), 100000u) << entry.path();
        }
        // The clock started before the import, so the limit covers reading, both exports and the
        // search. Frames that include each other without end would exceed it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    }
}
