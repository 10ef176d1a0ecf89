// The preview: the text of content.xml with its separators, a maximum length mid-paragraph, counts
// from the file that would ask for huge runs, and packages that have no readable content.
#include "odftestsupport.h"

#include "odf/odfpreviewreader.h"

#include <quillex/errors.h>

#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace
{
using namespace OdfTests;

// Writes the content into a package of its own and reads that back. The default of 1000 is longer
// than any text expected in the first test, so nothing there is cut. The result is an independent
// string, valid after the folder has gone.
std::string Preview(const std::string& content, int maxLength = 1000)
{
    CTempFolder folder;
    return Odf::ReadPreviewText(WritePackage(folder, content), maxLength).ToUtf8();
}

// Separators depend on the place. Outside a table a paragraph and a line break each end in CR LF.
// Inside a table a paragraph end, a tab and a line break each give one space, so the tab
// characters between cells and the CR LF after a row keep their meaning.
TEST(OdfPreview, TextOfTheBody)
{
    // Shared by two cases, so that the sheet case differs from the plain one just by the table's
    // name and the body element.
    const std::string row = "<table:table-row><table:table-cell><text:p>x</text:p></table:table-cell>"
                            "<table:table-cell><text:p>y</text:p></table:table-cell></table:table-row>";
    // Worked counts: a cell repeated 3 times gives its text once and then 3 tabs. A cell spanning
    // 2 columns and the covered cell after it give 3 tabs together, and the covered text is left
    // out. A tab with tab-ref 2 gives 2 tabs. A space count that is no number gives one space, and
    // a negative one gives none, so the last case reads "a bc".
    struct
    {
        const char* what;
        std::string body;
        std::string expected;
        // Cases that leave this out are text documents.
        std::string bodyElement = "office:text";
    } const cases[] = {
        {"paragraphs", "<text:p>A</text:p><text:h>B</text:h>", "A\r\nB\r\n"},
        {"table row", "<table:table>" + row + "</table:table>", "x \ty \r\n"},
        {"repeated cell",
         "<table:table><table:table-row><table:table-cell table:number-columns-repeated='3'><text:p>a</text:p>"
         "</table:table-cell><table:table-cell><text:p>z</text:p></table:table-cell></table:table-row></table:table>",
         "a \t\t\tz \r\n"},
        {"spanned and covered",
         "<table:table><table:table-row><table:table-cell table:number-columns-spanned='2'><text:p>a</text:p>"
         "</table:table-cell><table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell>"
         "<table:table-cell><text:p>b</text:p></table:table-cell></table:table-row></table:table>",
         "a \t\t\tb \r\n"},
        {"sheet name", "<table:table table:name='S'>" + row + "</table:table>", "S\r\nx \ty \r\n",
         "office:spreadsheet"},
        {"spaces, tabs and breaks",
         "<text:p>a<text:s text:c='3'/>b<text:tab text:tab-ref='2'/>c<text:line-break/>d<text:s/>e</text:p>",
         "a   b\t\tc\r\nd e\r\n"},
        {"tabs and breaks in a table",
         "<table:table><table:table-row><table:table-cell><text:p>a<text:tab/>b<text:line-break/>c</text:p>"
         "</table:table-cell></table:table-row></table:table>",
         "a b c \r\n"},
        {"hidden content",
         "<text:p>a<text:note><text:note-body><text:p>note</text:p></text:note-body></text:note>"
         "<office:annotation><text:p>comment</text:p></office:annotation>b<text:page-number>7</text:page-number>"
         "</text:p><text:tracked-changes><text:p>old</text:p></text:tracked-changes>",
         "ab\r\n"},
        {"frame in a paragraph",
         "<text:p>a<draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame></text:p>", "a\r\n"},
        {"presentation shapes",
         "<draw:page><draw:frame><draw:text-box><text:p/></draw:text-box></draw:frame>"
         "<draw:custom-shape><text:p>T</text:p></draw:custom-shape>"
         "<presentation:notes><draw:frame><draw:text-box><text:p>notes</text:p></draw:text-box></draw:frame>"
         "</presentation:notes></draw:page>",
         "T\r\n", "office:presentation"},
        {"counts that are not numbers", "<text:p>a<text:s text:c='x'/>b<text:s text:c='-4'/>c</text:p>", "a bc\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Preview(Content(c.body, "", c.bodyElement)), c.expected) << c.what;
}

// The cut may fall inside a paragraph, and then no separator follows. A maximum of 0 means no
// text, not "no limit".
TEST(OdfPreview, StopsAtTheMaximumLength)
{
    EXPECT_EQ(Preview(Content("<text:p>Hello world</text:p><text:p>more</text:p>"), 5), "Hello");
    EXPECT_EQ(Preview(Content("<text:p>ab</text:p>"), 0), "");
}

// The length limit of 100 has to bound the work as well as the result: a reader that first made
// the requested run and then cut it would need far too much time or memory.
TEST(OdfPreview, HostileInputFailsFastOrStaysSmall)
{
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 10000; ++i)
            s += "<text:span>";
        return s;
    }();
    // Each expected text is exactly 100 characters, with "a" counted in the first case. In the
    // third case the cell asks for 2147483647 repeats of a span just as large, about 4.6e18
    // columns, which is far beyond 32 bits.
    struct
    {
        const char* what;
        std::string content;
        const Korv::CError* error; // null: succeeds with the expected text
        std::string expected;
    } const cases[] = {
        {"huge space count", Content("<text:p>a<text:s text:c='2147483647'/></text:p>"), nullptr,
         "a" + std::string(99, ' ')},
        {"count past 2^31", Content("<text:p><text:tab text:tab-ref='99999999999999'/></text:p>"), nullptr,
         std::string(100, '\t')},
        {"huge spans and repeats",
         Content("<table:table><table:table-row><table:table-cell table:number-columns-spanned='2147483647' "
                 "table:number-columns-repeated='2147483647'/><table:table-cell/></table:table-row></table:table>"),
         nullptr, std::string(100, '\t')},
        {"malformed XML", "<office:document-content" + namespaces + "><office:body>", &ERR_XML_ERROR, ""},
        {"10,000 deep", Content("<text:p>" + deep + "</text:p>"), &ERR_XML_ERROR, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A steady clock is not moved by changes to the system time, so the difference is real
        // elapsed time.
        const auto start = std::chrono::steady_clock::now();
        if (c.error)
            FrameworkTests::ExpectCheck([&] { Preview(c.content, 100); }, *c.error);
        else
            EXPECT_EQ(Preview(c.content, 100), c.expected) << c.what;
        // Reached on both branches, so a refusal must be as quick as a success.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    }
}

// Each package is refused for a different reason, before any preview text is returned.
TEST(OdfPreview, PackagesWithoutReadableContent)
{
    CTempFolder folder;
    // Declares content.xml as encrypted. The entry's data in the case below is "xx", which is no
    // XML, so the expected error shows that the manifest is consulted before the content is
    // parsed.
    const std::string encryptedManifest =
        Manifest(FileEntry("/", textMimeType) +
                 "<manifest:file-entry manifest:full-path='content.xml' manifest:media-type='text/xml' "
                 "manifest:size='10'><manifest:encryption-data/></manifest:file-entry>");
    // 64 MiB of spaces, which pack into a very small entry. Wrapped in one element they are
    // well-formed, and the expected error is the corrupt file one, not the XML one.
    const std::string bomb(64 * 1024 * 1024, ' ');
    struct
    {
        const char* what;
        std::vector<CEntry> entries;
        const Korv::CError* error;
    } const cases[] = {
        {"no content.xml", {{"mimetype", textMimeType, true}}, &Quillex::ERR_QLX_FILE_CORRUPT},
        {"encrypted content",
         {{"mimetype", textMimeType, true}, {"META-INF/manifest.xml", encryptedManifest}, {"content.xml", "xx"}},
         &Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
        {"zip bomb", {{"mimetype", textMimeType, true}, {"content.xml", "<a>" + bomb + "</a>"}},
         &Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Started before the package is written, so the five seconds also cover packing the large
        // entry.
        const auto start = std::chrono::steady_clock::now();
        const CUnicodeString path = WriteZip(folder, u"p.odt", c.entries);
        FrameworkTests::ExpectCheck([&] { Odf::ReadPreviewText(path, 100); }, *c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    }
}

// The fuzz targets' kept inputs: each gives text or is refused, never an internal error.
TEST(OdfPreview, KeptFuzzInputsAreRefusedOrRead)
{
    // The iterator throws when the folder does not exist, so a missing folder fails the test
    // instead of passing with no inputs.
    for (const auto& entry : std::filesystem::directory_iterator(FrameworkTests::FuzzFixture("odf").ToUtf8()))
    {
        // Scripts lie in the same folder and are not inputs.
        if (entry.path().extension() == ".py")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        // These two exception types count as a refusal. Anything else that is thrown leaves the
        // loop and fails the test.
        try
        {
            EXPECT_LE(Odf::ReadPreviewText(CUnicodeString::FromUtf8(entry.path().string()), 200).Length(), 200);
        }
        catch (const Korv::CCheckException&)
        {
        }
        catch (const Korv::CFileException&)
        {
        }
    }
}
} // namespace
