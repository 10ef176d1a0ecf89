/*
 * Calls the filter the way a host program would: with clipboard data held in memory, with a page
 * on disk, and with questions about names and extensions. Clipboard input is a text header of byte
 * offsets followed by the page; Header builds it and ReadClipboard passes the whole to the parser.
 * Import leaves a document info attribute on the document, and the last test asks it which
 * auxiliary bodies belong to the main body and to a link. Malformed clipboard data must raise one
 * particular check, whether it fails in the header or for want of fragment markers.
 */
#include "htmlfilter/htmldocumentinfo.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlfilter/htmlimporter.h"
#include "htmlfilter/htmlstorages.h"

#include "htmltestsupport.h"

#include "general/storagefunctions.h"

#include <quillex/documentinfo.h>

#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>

#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using Korv::CUnicodeString;
using HtmlTests::MainText;
using HtmlTests::NewDocument;

namespace
{
// Ten-digit padding gives the header one fixed length, whatever the offsets, and -1 fits too, as
// "-000000001". The four lines take 22, 20, 26 and 24 bytes, 92 in all, so a caller can know where
// the page starts before the header is written.
std::string Header(int startHtml, int endHtml, int startFragment, int endFragment)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "StartHTML:%010d\r\nEndHTML:%010d\r\nStartFragment:%010d\r\nEndFragment:%010d\r\n",
                  startHtml, endHtml, startFragment, endFragment);
    return buffer;
}

// The memory file is built on the caller's bytes, which outlive it here because the text is
// returned converted.
std::string ReadClipboard(const std::string& bytes)
{
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    return Html::ReadClipboardHtml(file).ToUtf8();
}
} // namespace

TEST(HtmlFilter, ReadsClipboardHeaders)
{
    const std::string page = "<html><body><!--StartFragment-->x<!--EndFragment--></body></html>";
    // The length of what Header writes. A change to its keys or padding must change this number,
    // the "starthtml:92" literals and the 92 in the next test.
    const int start = 92;
    const int end = start + static_cast<int>(page.size());
    // The x stands at index 32 of the page, after 12 bytes of tags and a 20-byte comment, so the
    // fragment runs from 124 to 125.
    const int fragmentStart = start + static_cast<int>(page.find("x"));
    const struct
    {
        const char* what;
        std::string bytes;
        // With both page offsets at -1 the fragment's offsets choose the text, and the result is
        // "x" alone; otherwise the page offsets do, and the markers stay in the result.
        const char* html; // null: rejected
    } cases[] = {
        {"page offsets", Header(start, end, fragmentStart, fragmentStart + 1) + page, page.c_str()},
        {"fragment offsets", Header(-1, -1, fragmentStart, fragmentStart + 1) + page, "x"},
        {"StartHTML -1 without EndHTML -1", Header(-1, end, fragmentStart, fragmentStart + 1) + page, nullptr},
        {"zero start", Header(0, end, 0, 0) + page, nullptr},
        {"end before start", Header(end, start, 0, 0) + page, nullptr},
        {"lower-case key", "starthtml:92\r\nEndHTML:93\r\n" + page, nullptr},
        {"no line end after a key", "EndHTML:100\r\nStartHTML:92", nullptr},
        {"a value that is no number", "StartHTML:9x\r\nEndHTML:100\r\n", nullptr},
        // The value reaches the number parser as written, trailing space included.
        {"a trailing space", "StartHTML:92 \r\nEndHTML:100\r\n", nullptr},
        // An end past the data takes what there is.
        {"an end past the data", Header(start, end + 1000, 0, 0) + page, page.c_str()},
    };
    for (const auto& c : cases)
    {
        if (c.html)
            EXPECT_EQ(ReadClipboard(c.bytes), c.html) << c.what;
        else
            EXPECT_TRUE(TestSupport::RaisesCheck([&] { ReadClipboard(c.bytes); },
                                                 Html::ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT))
                << c.what;
    }
}

// TMPDIR points at a folder of the test's own, so whatever temporary file the import forgets would
// be listed there at the end, after a successful import and after a refused one.
TEST(HtmlFilter, ClipboardImportLeavesNoTemporaryFile)
{
    TestSupport::CTempFolder temp;
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer getenv returned. After that, old
    // serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    // Text beyond Latin-1 comes back as written.
    const std::string page = "<html><body><p>before <b><!--StartFragment-->\xD0\xB6\xE2\x82\xAC<!--EndFragment--></b></p>"
                             "</body></html>";
    // The fragment offsets are 0 here: with valid page offsets the comments in the page mark what
    // is imported.
    const std::string bytes = Header(92, 92 + static_cast<int>(page.size()), 0, 0) + page;
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Quillex::CHTMLFilter filter;
    filter.ImportFromFile(document.Get(), &file, nullptr, nullptr);
    // The word "before" lies outside the markers and stays out; the two characters come with the
    // mark of the paragraph that holds them.
    EXPECT_EQ(MainText(document.Get()), "\xD0\xB6\xE2\x82\xAC\u2029");
    EXPECT_TRUE(document->GetAttribute(Quillex::documentInfoAttributeName));
    // A page without the markers fails the same way, and leaves nothing behind either.
    const std::string unmarked = Header(92, 92 + 10, 0, 0) + "<p>none</p>";
    Korv::CMemoryFile bad(unmarked.data(), static_cast<int>(unmarked.size()));
    EXPECT_TRUE(TestSupport::RaisesCheck([&] { filter.ImportFromFile(NewDocument().Get(), &bad, nullptr, nullptr); },
                                         Html::ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT));
    EXPECT_TRUE(temp.Names().empty());
    // The environment is shared by the whole process, so the variable goes back to its old value,
    // or is removed if there was none.
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(HtmlFilter, NamesAndExtensions)
{
    Quillex::CHTMLFilter filter;
    EXPECT_EQ(filter.GetName(), CUnicodeString(u"HtmlFilter"));
    EXPECT_EQ(filter.GetDefaultExtension(), CUnicodeString(u"html"));
    Korv::CArray<CUnicodeString> extensions;
    // An entry already in the array must survive: GetExtensions appends, so its two names land at
    // indexes 1 and 2.
    extensions.Add(u"before");
    filter.GetExtensions(extensions);
    ASSERT_EQ(extensions.GetSize(), 3);
    EXPECT_EQ(extensions[1], CUnicodeString(u"html"));
    EXPECT_EQ(extensions[2], CUnicodeString(u"htm"));
    // The extension matches in any case.
    for (const char16_t* path : {u"/a/b.html", u"/a/b.HTM", u"b.Html"})
        EXPECT_TRUE(filter.CanReadFile(path)) << CUnicodeString(path).ToUtf8();
    // Only the part after the last dot counts, and it must match in full: a file called "html" has
    // no extension, and "b.html.txt" is a text file.
    for (const char16_t* path : {u"/a/b.xhtml", u"/a/html", u"/a/b.html.txt"})
        EXPECT_FALSE(filter.CanReadFile(path)) << CUnicodeString(path).ToUtf8();
    EXPECT_FALSE(filter.GetDisplayName().IsEmpty());
}

TEST(HtmlDocumentInfo, ReportsTheKeptAuxBodies)
{
    TestSupport::CTempFolder folder;
    const std::string path = folder.Write("page.html", "<html><head><title>T</title></head><body title=B>"
                                                       "<p><a href=x.html title=L>link</a></p></body></html>");
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Quillex::CHTMLFilter().Import(document.Get(), CUnicodeString::FromUtf8(path), nullptr, nullptr);
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(Quillex::documentInfoAttributeName));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFilterName(), CUnicodeString(u"HtmlFilter"));

    // The main body: its marked head body; an array that held entries is cleared first.
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    bodies.Add(Korv::CPtr<Text::IAuxBody>());
    info->GetBlockAuxBodies(document->GetBody(), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_TRUE(Quillex::HasMarkAttribute(bodies[0].Get(), Html::htmlAuxMarkName));

    // The link's title at its text; another filter's aux strings are not reported.
    Korv::CPtr<Text::ITextPosition> link = HtmlTests::PositionOf(document.Get(), "link");
    // Four positions on, the length of "link", so that the foreign string is anchored to the same
    // stretch as the title.
    Korv::CPtr<Text::ITextPosition> after = document->CreateMovedPosition(link.Get(), 4);
    Quillex::AddAuxStringAt(link.Get(), after.Get(), u"ZVK.Qlx.HtmlOnLibxml.AuxString.3title", u"other");
    // The array still holds the head body from the call above, so a size of 1 shows both that it
    // was cleared and that the foreign string was left out.
    info->GetAnchoredAuxBodies(link.Get(), bodies, nullptr);
    ASSERT_EQ(bodies.GetSize(), 1);
    Korv::CPtr<Text::ITextRange> range = bodies[0]->GetRange();
    EXPECT_EQ(document->GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8(), "L\u2029");

    // Archived and loaded back by its class name.
    auto copy = dynamic_cast<Text::ITextAttribute*>(info)->Duplicate();
    EXPECT_TRUE(dynamic_cast<Html::CHtmlDocumentInfo*>(copy.Get()));
}
