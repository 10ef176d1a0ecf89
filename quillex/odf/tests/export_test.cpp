// The writer: new packages from documents of other formats, the XML forms of text, round trips of
// the fixtures through a kept package (with LibreOffice and xmllint as peers when installed), an
// edit that shows after re-import, and a failed export that leaves the target as it was.
#include "odftestsupport.h"

#include "general/metadatainfo.h"

#include <quillex/errors.h>
#include <quillex/filters.h>
#include <text/style.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace
{
using namespace OdfTests;

// Writes the text to in.txt in the folder and imports that file. The file stays there, so a test
// that lists the folder afterwards has to expect in.txt as well. The text goes through c_str(), so
// it ends at its first zero byte.
Korv::CPtr<Text::ITextDocument> PlainText(const CTempFolder& folder, const std::string& text)
{
    const CUnicodeString path = folder.Write(u"in.txt", Korv::CString(text.c_str()));
    return Import(*Filter(u"PlainTextFilter"), path);
}

// The inner XML of every text:p of the body, in order.
std::vector<std::string> ParagraphContents(const std::string& content)
{
    // Works on the serialized XML with a regular expression, without a parser. A body that is
    // missing makes find return npos, and substr then throws instead of giving an empty result
    // that could look like a pass.
    std::vector<std::string> out;
    // The attribute part is lazy so that a self-closed paragraph ends at its own "/>". A greedy
    // one would take the slash as an attribute character, match the second branch and swallow the
    // paragraph that follows. With the first branch, group 2 does not take part and reads as an
    // empty string, so an empty paragraph still holds its place in the result. The dot does not
    // match a line break, so the content of a paragraph has to be on one line.
    const std::regex paragraph("<text:p[^>]*?(/>|>(.*?)</text:p>)");
    const std::string body = content.substr(content.find("<office:body>"));
    // The iterators point into body, which therefore has to be a named variable that outlives the
    // loop.
    for (auto it = std::sregex_iterator(body.begin(), body.end(), paragraph); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[2]);
    return out;
}

// Compares the entry names as a whole list, which settles the order of the entries as well as the
// absence of further parts. An import of plain text brings no properties here, so there is no
// meta.xml either.
TEST(OdfExport, ANewPackageHoldsOnlyItsParts)
{
    CTempFolder folder;
    auto document = PlainText(folder, "one\ntwo\n");
    const CUnicodeString target = folder.File(u"out.odt");
    Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
    const auto entries = ReadZip(target);
    std::vector<std::string> names;
    for (const CZipEntry& entry : entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "META-INF/manifest.xml", "content.xml", "styles.xml"}));
    ASSERT_FALSE(entries.empty());
    // An OpenDocument package starts with its mimetype entry, uncompressed, so that the type can
    // be recognised from the first bytes of the file. A compressed or later entry would still
    // unzip, but would no longer serve that purpose.
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[0].data, textMimeType);
    const std::string manifest = EntryData(entries, "META-INF/manifest.xml");
    for (const char* expected : {"manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"",
                                 "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"",
                                 "manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\""})
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
    const std::string content = EntryData(entries, "content.xml");
    const std::string styles = EntryData(entries, "styles.xml");
    EXPECT_EQ(content.find("office:version"), std::string::npos);
    EXPECT_NE(content.find("<office:text text:use-soft-page-breaks=\"false\">"), std::string::npos);
    EXPECT_NE(styles.find("<office:master-styles/>"), std::string::npos);
    EXPECT_EQ(styles.find("office:font-face-decls"), std::string::npos);
    // Both paragraphs have equal formats: one automatic style serves them.
    EXPECT_EQ(ParagraphContents(content), (std::vector<std::string>{"one", "two", ""}));
    EXPECT_NE(content.find("<text:p text:style-name=\"P0\">one</text:p><text:p text:style-name=\"P0\">two"),
              std::string::npos);
    // The quotes are part of the search: a second automatic paragraph style would show as a
    // complete attribute value.
    EXPECT_EQ(content.find("\"P1\""), std::string::npos);
    // The line break that ends the input opens a third, empty paragraph. That is why the contents
    // above end with an empty string, and why the text read back has one line break more than the
    // input: three paragraphs, each closed by its own.
    EXPECT_EQ(BodyText(*ImportOdt(target)), "one\ntwo\n\n");
}

// The columns are derived from cell edges. The \cellx values are right edges in twips, 2000, 4000
// and 7000, which makes widths of 2000, 2000 and 3000. At 20 twips to the point the first two are
// 100pt each, so they become one column element repeated twice with TCO0, and the wider third one
// gets TCO1.
TEST(OdfExport, ATableOfTheModelGetsItsGridAndColumns)
{
    CTempFolder folder;
    const CUnicodeString rtf = folder.Write(
        u"t.rtf", Korv::CString("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard x {\\b bold} y\\par"
                                "\\trowd\\cellx2000\\cellx4000\\cellx7000 \\intbl a\\cell\\cell c\\cell\\row"
                                "\\trowd\\cellx2000\\cellx4000\\cellx7000 \\intbl d\\cell e\\cell f\\cell\\row"
                                "\\pard After\\par}"));
    auto document = Import(*Filter(u"RtfFilter"), rtf);
    const CUnicodeString target = folder.File(u"t.odt");
    Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
    const std::string content = EntryData(ReadZip(target), "content.xml");
    // Equal widths share one column style; a cell holding one empty paragraph is written empty.
    for (const char* expected :
         {"<table:table><table:table-column table:number-columns-repeated=\"2\" table:style-name=\"TCO0\"/>"
          "<table:table-column table:style-name=\"TCO1\"/><table:table-row>",
          "<table:table-cell table:style-name=\"TCE0\"/>",
          "<style:style style:family=\"table-column\" style:name=\"TCO0\"><style:table-column-properties "
          "style:column-width=\"100pt\"/></style:style>",
          "<text:span text:style-name=\"T1\">bold</text:span>", "fo:font-weight=\"bold\""})
        EXPECT_NE(content.find(expected), std::string::npos) << expected;
    // The pattern has no room for attributes, so it counts only rows written as bare elements. The
    // two rows of the source have to come out one by one, not folded into a repeat.
    const std::regex row("<table:table-row>");
    EXPECT_EQ(std::distance(std::sregex_iterator(content.begin(), content.end(), row), std::sregex_iterator()), 2);
    // The texts are compared between the two models, not with a literal, so the test depends on
    // the export and import agreeing and not on how the RTF reader lays out a table.
    EXPECT_EQ(BodyText(*ImportOdt(target)), BodyText(*document));
}

// The import may drop what a sheet does not need for reading, but the export has to restore it:
// the blank first row, the text under a spanned cell, and the repeat counts of rows and columns.
TEST(OdfExport, ASheetGetsItsRepeatsCutRowsAndCoveredContentBack)
{
    // Four columns throughout. The middle row adds up as one empty cell, one cell spanning two
    // columns, the covered cell beneath it and a last cell. The last row element stands for three
    // rows, each with an empty cell and three equal ones.
    const std::string sheet =
        "<table:table table:name='S'><table:table-column table:number-columns-repeated='4'/>"
        "<table:table-row><table:table-cell table:number-columns-repeated='4'/></table:table-row>"
        "<table:table-row><table:table-cell/><table:table-cell table:number-columns-spanned='2' "
        "office:value-type='string'><text:p>wide</text:p></table:table-cell><table:covered-table-cell "
        "office:value-type='string'><text:p>hidden</text:p></table:covered-table-cell><table:table-cell "
        "office:value-type='string'><text:p>x</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated='3'><table:table-cell/><table:table-cell "
        "table:number-columns-repeated='3' office:value-type='string'><text:p>r</text:p></table:table-cell>"
        "</table:table-row></table:table>";
    CTempFolder folder;
    const CUnicodeString source = WritePackage(folder, Content(sheet, "", "office:spreadsheet"), {}, "",
                                               "application/vnd.oasis.opendocument.spreadsheet");
    Quillex::ITextFormatFilter* filter = Filter(u"OdsFilter");
    auto document = Import(*filter, source);
    const CUnicodeString target = folder.File(u"out.ods");
    filter->Export(document.Get(), target, nullptr, nullptr);
    const std::string content = EntryData(ReadZip(target), "content.xml");
    // The source is written with single quotes and the expected strings with double ones, so a
    // match shows elements that were serialized again and not the source bytes passed through. The
    // content is printed on a failure because the missing piece alone does not tell what was
    // written instead.
    for (const char* expected :
         {"<table:table-row><table:table-cell table:number-columns-repeated=\"4\"/></table:table-row>",
          "<table:table-row><table:table-cell/><table:table-cell table:number-columns-spanned=\"2\"",
          "<table:covered-table-cell office:value-type=\"string\"><text:p>hidden</text:p></table:covered-table-cell>",
          "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell/><table:table-cell "
          "table:number-columns-repeated=\"3\" office:value-type=\"string\""})
        EXPECT_NE(content.find(expected), std::string::npos) << expected << "\n" << content;
    EXPECT_EQ(BodyText(*Import(*filter, target)), BodyText(*document));
}

// One document is exported twice. The numbers in the picture names have to start from 0 in each
// run: a counter that lived on in the filter or the document would name the pictures of the second
// file differently.
TEST(OdfExport, PicturesGetNamesOfTheirExportAndTheirType)
{
    CTempFolder folder;
    // The data is the eight-byte PNG signature followed by four filler bytes, so it is
    // recognisable by type but is no complete image. The goal size of 200 twips is the 10pt
    // expected in the frame, again at 20 twips to the point.
    const std::string picture = "{\\pict\\pngblip\\picw10\\pich10\\picwgoal200\\pichgoal200 89504e470d0a1a0a30303030}";
    const CUnicodeString rtf =
        folder.Write(u"p.rtf", Korv::CString(("{\\rtf1\\ansi\\pard a" + picture + " b" + picture + "\\par}").c_str()));
    auto document = Import(*Filter(u"RtfFilter"), rtf);
    std::string first;
    for (const char16_t* name : {u"one.odt", u"two.odt"})
    {
        const CUnicodeString target = folder.File(name);
        Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
        const auto entries = ReadZip(target);
        const std::string content = EntryData(entries, "content.xml");
        for (const char* expected : {"<draw:image xlink:href=\"Pictures/0.png\" xlink:type=\"simple\"/>",
                                     "<draw:image xlink:href=\"Pictures/1.png\" xlink:type=\"simple\"/>",
                                     "<draw:frame svg:width=\"10pt\" svg:height=\"10pt\">"})
            EXPECT_NE(content.find(expected), std::string::npos) << expected;
        // The hexadecimal escape ends before the P, which is no hexadecimal digit, so the literal
        // is the four bytes with which a PNG file begins.
        EXPECT_EQ(EntryData(entries, "Pictures/0.png").substr(0, 4), "\x89PNG");
        EXPECT_NE(EntryData(entries, "META-INF/manifest.xml")
                      .find("manifest:full-path=\"Pictures/1.png\" manifest:media-type=\"image/png\""),
                  std::string::npos);
        // Every export names its pictures alike.
        if (first.empty())
            first = content;
        else
            EXPECT_EQ(content, first);
    }
}

// The first list names a style that is defined nowhere and the second names none at all. Both have
// to end up with a style that exists in the written file, since a dangling name would leave the
// numbering to the reader.
TEST(OdfExport, AListWhoseStyleIsNotKeptGetsAGeneratedOne)
{
    CTempFolder folder;
    auto document = ImportContent(folder, "<text:list text:style-name='Missing'><text:list-item><text:p>a</text:p>"
                                          "</text:list-item></text:list><text:list><text:list-item><text:p>b</text:p>"
                                          "</text:list-item></text:list>");
    const CUnicodeString target = folder.File(u"l.odt");
    Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
    const std::string content = EntryData(ReadZip(target), "content.xml");
    // Both lists are of one type and share the style.
    const std::regex list("<text:list text:style-name=\"L0\"><text:list-item><text:p[^>]*>(a|b)</text:p>");
    // Exactly two matches are needed, one for the item a and one for b. The pattern fixes the name
    // L0, so a second generated style for the second list would lower the count to one.
    EXPECT_EQ(std::distance(std::sregex_iterator(content.begin(), content.end(), list), std::sregex_iterator()), 2)
        << content;
    // Captures the level and its left margin, while the number format, the suffix and the hanging
    // indent are fixed in the pattern. A level that differs in one of those is not matched and
    // shows up as a wrong count.
    const std::regex levels("<text:list-level-style-number style:num-format=\"1\" style:num-suffix=\".\" "
                            "text:level=\"([0-9]+)\"><style:list-level-properties text:list-level-position-and-"
                            "space-mode=\"label-alignment\"><style:list-level-label-alignment fo:margin-left=\"([^\"]+)\" "
                            "fo:text-indent=\"-0.635cm\"/>");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(content.begin(), content.end(), levels); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str() + " " + (*it)[2].str());
    // Stops here on a wrong count, because front and back on an empty vector are undefined. The
    // margins grow by 0.635cm a level: level 1 has 2 x 0.635 = 1.27cm and level 10 has 11 x 0.635
    // = 6.985cm, so the first and last values pin down the whole row.
    ASSERT_EQ(found.size(), 10u) << content;
    EXPECT_EQ(found.front(), "1 1.27cm");
    EXPECT_EQ(found.back(), "10 6.985cm");
}

// A first, undisturbed run records how many progress reports an export makes. The export is then
// repeated once for each report and cancelled there, so a new reporting step in the writer is
// covered without a change here.
TEST(OdfExport, ACancelAtAnyReportWritesNothing)
{
    CTempFolder folder;
    auto document = ImportOdt(FrameworkTests::Fixture("odf/sample.odt"));
    FrameworkTests::CRecordingProgress whole;
    Filter(u"OdtFilter")->Export(document.Get(), folder.File(u"whole.odt"), &whole, nullptr);
    ASSERT_FALSE(whole.reported.empty());
    // Progress must not run backwards. Equal neighbours are allowed, as is_sorted only objects to
    // a smaller value after a larger one.
    EXPECT_TRUE(std::is_sorted(whole.reported.begin(), whole.reported.end()));
    // Counts from 1 to the number of reports, inclusive, so the last report is cancelled too. At
    // that point the most has been written, and the target must still not appear.
    for (int at = 1; at <= static_cast<int>(whole.reported.size()); ++at)
    {
        SCOPED_TRACE(at);
        FrameworkTests::CRecordingProgress progress(at);
        // The same name is used in every round. A file left by one round would therefore fail the
        // check of that round and of those after it.
        const CUnicodeString target = folder.File(u"cancelled.odt");
        EXPECT_THROW(Filter(u"OdtFilter")->Export(document.Get(), target, &progress, nullptr), Korv::CUserException);
        EXPECT_FALSE(Korv::FileSystem::AccessFile(target, 0));
    }
    // The -A option lists hidden names as well, so a temporary file left behind by a cancelled run
    // shows whatever its name is. The source document is a fixture outside this folder and does
    // not appear.
    EXPECT_EQ(Shell("ls -A '" + folder.Path().ToUtf8() + "'"), "whole.odt\n");
}

// OpenDocument readers collapse a run of white space to one space and drop it at the start of a
// paragraph, so the writer has to spell out the rest with text:s. Between letters, four spaces
// become one literal space and a text:s with a count of 3. At the start or end of the paragraph no
// space is left literal: three leading ones give a count of 3. A count of 1 is left out.
TEST(OdfExport, SpacesTabsAndBreaks)
{
    struct
    {
        std::string line;
        std::string xml;
    } const cases[] = {
        {"a  b", "a <text:s/>b"},
        {"a    b", "a <text:s text:c=\"3\"/>b"},
        {"   x", "<text:s text:c=\"3\"/>x"},
        {"x  ", "x<text:s text:c=\"2\"/>"},
        {"a\tb", "a<text:tab/>b"},
        {"a & <b>", "a &amp; &lt;b&gt;"},
    };
    CTempFolder folder;
    std::string text;
    for (const auto& c : cases)
        text += c.line + "\n";
    const CUnicodeString target = folder.File(u"ws.odt");
    // The imported document is a temporary. It lives until the end of the full expression, which
    // includes the whole export, so the raw pointer taken from it stays valid.
    Filter(u"OdtFilter")->Export(PlainText(folder, text).Get(), target, nullptr, nullptr);
    const std::vector<std::string> paragraphs = ParagraphContents(EntryData(ReadZip(target), "content.xml"));
    // The text ends in a line break, so there is one more, empty paragraph than there are cases:
    // at least is the right comparison. It has to be an assertion, since the loop below indexes by
    // case number.
    ASSERT_GE(paragraphs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(paragraphs[i], cases[i].xml) << cases[i].line;
    // And they read back as the same text.
    EXPECT_EQ(BodyText(*ImportOdt(target)), text + "\n");
}

// A paragraph of one run of one format is written as its text, in a span of its style; links,
// bookmarks and a second run anywhere, the paragraph mark included, keep their items.
TEST(OdfExport, ParagraphsOfOneRunAndOfSeveral)
{
    // In the expected XML the letter T stands for a whole style-name attribute, put in by the
    // replacement further down. A space at the edge of a run is written as text:s even when more
    // text follows in the next span, as in the case with the link between a and b.
    struct
    {
        std::string rtf;
        std::string xml;
    } const cases[] = {
        {"{\\b whole}\\par", "<text:span T>whole</text:span>"},
        {"{\\b whol}e\\par", "<text:span T>whol</text:span><text:span T>e</text:span>"},
        {"plain{\\b \\par}", "<text:span T>plain</text:span>"},
        {"{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt link}}\\par",
         "<text:span T><text:a xlink:href=\"http://example.com/\" xlink:type=\"simple\">link</text:a></text:span>"},
        {"{\\*\\bkmkstart mark}marked{\\*\\bkmkend mark}\\par",
         "<text:span T><text:bookmark-start text:name=\"mark\"/></text:span><text:span T>marked</text:span>"
         "<text:span T><text:bookmark-end text:name=\"mark\"/></text:span>"},
        {"a {\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt in}} b\\par",
         "<text:span T>a<text:s/></text:span><text:span T><text:a xlink:href=\"http://example.com/\" "
         "xlink:type=\"simple\">in</text:a></text:span><text:span T><text:s/>b</text:span>"},
        {"two  spaces\\tab tab\\par", "<text:span T>two <text:s/>spaces<text:tab/>tab</text:span>"},
        {"\\par", ""},
    };
    CTempFolder folder;
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
    // The reset before each case keeps paragraph formatting from running on into the next one. The
    // space after the control word is its delimiter and not text, and RTF readers ignore the raw
    // line break.
    for (const auto& c : cases)
        rtf += "\\pard " + c.rtf + "\n";
    rtf += "}";
    auto document = Import(*Filter(u"RtfFilter"), folder.Write(u"runs.rtf", Korv::CString(rtf.c_str())));
    const CUnicodeString target = folder.File(u"runs.odt");
    Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
    std::vector<std::string> paragraphs = ParagraphContents(EntryData(ReadZip(target), "content.xml"));
    ASSERT_GE(paragraphs.size(), std::size(cases));
    // Style numbers depend on the order in which formats are met, so they are taken out of the
    // comparison. The expected strings thus show where spans begin and end, but not whether
    // neighbouring spans have different styles.
    const std::regex style("text:style-name=\"T[0-9]+\"");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::regex_replace(paragraphs[i], style, "T"), cases[i].xml) << cases[i].rtf;
}

// Three independent checks of the same export: the entries and the text as this program reads
// them, the XML as xmllint reads it, and the converted text as LibreOffice reads it. The last two
// run only where the tools are installed, so a pass without them says less.
TEST(OdfExport, RoundTripsKeepTheSourcePackage)
{
    // A peerFormat of null leaves out the comparison through LibreOffice. That is the case for the
    // slides, which are still checked by the other means.
    struct
    {
        const char* fixture;
        const char16_t* filter;
        const char16_t* target;
        const char* peerFormat;
    } const cases[] = {
        {"odf/sample.odt", u"OdtFilter", u"out.odt", "txt"},
        {"odf/sheets.ods", u"OdsFilter", u"out.ods", "csv"},
        {"odf/slides.odp", u"OdpFilter", u"out.odp", nullptr},
    };
    const bool xmllint = HasTool("xmllint");
    const bool soffice = HasTool("soffice");
    if (!soffice)
        std::cout << "soffice is not installed: LibreOffice does not read the exports\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        CTempFolder folder;
        const CUnicodeString source = FrameworkTests::Fixture(c.fixture);
        Quillex::ITextFormatFilter* filter = Filter(c.filter);
        auto document = Import(*filter, source);
        const CUnicodeString target = folder.File(c.target);
        filter->Export(document.Get(), target, nullptr, nullptr);

        ExpectSourceEntriesKept(ReadZip(source), ReadZip(target));
        EXPECT_EQ(BodyText(*Import(*filter, target)), BodyText(*document));
        if (xmllint)
            ExpectPartsWellFormed(folder, ReadZip(target));
        if (soffice && c.peerFormat)
        {
            const std::string base = folder.Path().ToUtf8();
            // The profile lies in the temporary folder, so the conversion neither touches the
            // user's settings nor gets handed to an instance that is already running. The time
            // limit ends a converter that hangs. The change of directory is needed because the
            // output folders are given as relative names.
            const std::string convert = std::string("cd '") + base + "' && timeout 120 soffice -env:UserInstallation=file://" + base +
                                        "/profile --headless --convert-to " +
                                        c.peerFormat + " --outdir ";
            // Source and export go to separate folders and are converted by the same command, so
            // differences caused by the installed version of LibreOffice fall on both sides alike.
            Shell(convert + "theirs '" + source.ToUtf8() + "' >/dev/null 2>&1");
            Shell(convert + "ours '" + target.ToUtf8() + "' >/dev/null 2>&1");
            // Takes off the leading "odf/" and the extension, because the converter names its
            // output after its input. For "odf/sample.odt" the last dot is at 10, so 10 - 4 = 6
            // characters from position 4 give "sample".
            const std::string stem = std::string(c.fixture).substr(4, std::string(c.fixture).rfind('.') - 4);
            const std::string theirs = Shell("cat '" + base + "/theirs/" + stem + "." + c.peerFormat + "'");
            const std::string ours = Shell("cat '" + base + "/ours/out." + c.peerFormat + "'");
            // The output of the converter is discarded, so a failed conversion shows only as
            // missing text. Without this check two failures would compare equal.
            EXPECT_FALSE(ours.empty());
            EXPECT_EQ(ours, theirs);
        }
    }
}

// The document comes from a package that the export could carry over. The test makes sure that a
// change made in the model after the import wins over what the source said.
TEST(OdfExport, AnEditShowsAfterReimport)
{
    CTempFolder folder;
    auto document = ImportOdt(FrameworkTests::Fixture("odf/sample.odt"));
    // "Plain" at the start of the second paragraph becomes bold.
    Text::IBlock* second = document->GetBody()->GetFirstChild();
    // Searching backwards from position 0 can match only there, so this asks whether the text
    // starts with the word. The loop also ends when the blocks run out, which the assertion after
    // it catches.
    while (second && BlockText(second).rfind("Plain", 0) != 0)
        second = second->GetNext();
    ASSERT_NE(second, nullptr);
    auto* paragraph = dynamic_cast<Text::IParagraph*>(second);
    ASSERT_NE(paragraph, nullptr);
    Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(paragraph, 0);
    Korv::CPtr<Text::ITextPosition> end = document->CreatePosition(paragraph, 5);
    // The bit goes into both members, one saying that the format speaks about bold and the other
    // giving the value. The check after the import asks for both in the same way.
    Text::CCharFormat bold;
    bold.Mask = bold.Flags = Text::cfBold;
    document->ChangeCharFormat(bold, start.Get(), end.Get());
    const CUnicodeString target = folder.File(u"edited.odt");
    Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);

    auto back = ImportOdt(target);
    EXPECT_EQ(BodyText(*back), BodyText(*document));
    Text::IBlock* block = back->GetBody()->GetFirstChild();
    while (block && BlockText(block).rfind("Plain", 0) != 0)
        block = block->GetNext();
    ASSERT_NE(block, nullptr);
    auto* backParagraph = dynamic_cast<Text::IParagraph*>(block);
    // The word covers offsets 0 to 4. Offset 2 lies inside it and has to be bold, offset 7 lies
    // beyond it and must not be, so a format spread over the whole paragraph fails too. Only the
    // first pair spells out its type, from which the element type of the list is deduced.
    for (const auto& [offset, isBold] : {std::pair{2, true}, {7, false}})
    {
        Korv::CPtr<Text::ITextPosition> at = back->CreatePosition(backParagraph, offset);
        const Text::CCharFormat format = back->GetCharFormat(at.Get(), true);
        EXPECT_EQ(format.Defines(Text::cfBold) && (format.Flags & Text::cfBold), isBold) << offset;
    }
}

TEST(OdfExport, AFailedExportLeavesTheTargetAsItWas)
{
    CTempFolder folder;
    auto document = PlainText(folder, "text\n");
    // A kept style whose XML does not parse ends the export.
    Text::IStyle* style = document->GetBody()->GetStyleCollection()->CreateStyle(u"odf:paragraph:Broken");
    Korv::CPtr<Odf::CAtomElementData> kept(new Odf::CAtomElementData);
    kept->ElementName = u"style:style";
    kept->Xml = u"<style:style";
    style->SetAttribute(Odf::elementDataAttributeName, kept.Get());
    // The target exists before the export, which must therefore not empty or replace it until the
    // new package is complete.
    const CUnicodeString target = folder.Write(u"keep.odt", Korv::CString("old bytes"));
    FrameworkTests::ExpectCheck([&] { Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr); },
                                ERR_XML_ERROR);
    EXPECT_EQ(ReadText(target), "old bytes");
    // The input written by the helper and the target are all that may remain. A temporary file of
    // the failed export would appear in this listing.
    EXPECT_EQ(Shell("ls -A '" + folder.Path().ToUtf8() + "'"), "in.txt\nkeep.odt\n");
}
} // namespace

namespace
{
// A kept part whose prolog declares a document type is not carried on unread: its entities could
// expand without end or name files outside the package. LibreOffice's Basic parts name a DTD by
// a bare file name and declare nothing: they stay.
TEST(OdfExport, KeptPartsWithADocumentTypeAreDropped)
{
    const std::string settings =
        "<office:document-settings xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'/>";
    // This part goes into every case and is always expected to survive, so a rule that simply
    // drops every part with a document type fails even where settings.xml is treated as expected.
    const std::string basic = "<?xml version='1.0' encoding='UTF-8'?>\n"
                              "<!DOCTYPE script:module PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
                              "\"module.dtd\">\n<script:module xmlns:script='http://openoffice.org/2000/script'/>";
    struct
    {
        const char* name;
        std::string prolog; // before settings.xml's root
        bool kept;
    } const cases[] = {
        {"no declaration", "<?xml version='1.0'?>\n<!-- a comment -->\n", true},
        {"entities inline", "<!DOCTYPE lol [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;&a;'>]>", false},
        {"a system file", "<?xml version='1.0'?><!DOCTYPE office:document-settings SYSTEM 'file:///etc/passwd'>", false},
        {"a public id with a path", "<!DOCTYPE x PUBLIC 'id' '../x.dtd'>", false},
        {"UTF-16", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        std::string part = c.prolog + settings;
        // This case is picked by its name and builds its bytes here, which is why its prolog in
        // the table is empty.
        if (std::string(c.name) == "UTF-16")
        {
            // "<!DOCTYPE x [...]>" in UTF-16 with its byte-order mark.
            const std::string text = "<!DOCTYPE x [<!ENTITY a 'b'>]>" + settings;
            // FF FE is the byte-order mark for little-endian UTF-16. Each ASCII character then
            // becomes its own byte followed by a zero, so "<" is 3C 00. A plain search for the
            // bytes of "<!DOCTYPE" finds nothing in such a part, yet it has to be dropped all the
            // same.
            part = "\xFF\xFE";
            for (char ch : text)
                part += std::string{ch, '\0'};
        }
        const std::string manifest =
            Manifest(FileEntry("/", textMimeType) + FileEntry("content.xml", "text/xml") +
                     FileEntry("settings.xml", "text/xml") + FileEntry("Basic/Standard/Module1.xml", "text/xml"));
        const CUnicodeString source = WriteZip(folder, u"in.odt",
                                               {{"mimetype", textMimeType, true},
                                                {"META-INF/manifest.xml", manifest},
                                                {"content.xml", Content("<text:p>Text</text:p>")},
                                                {"settings.xml", part},
                                                {"Basic/Standard/Module1.xml", basic}});
        auto document = ImportOdt(source);
        const CUnicodeString target = folder.File(u"out.odt");
        Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
        const auto written = ReadZip(target);
        const bool hasSettings = std::any_of(written.begin(), written.end(),
                                             [](const CZipEntry& e) { return e.name == "settings.xml"; });
        EXPECT_EQ(hasSettings, c.kept);
        const std::string writtenManifest = EntryData(written, "META-INF/manifest.xml");
        // The manifest has to agree with the entries in both directions: a dropped part must not
        // stay listed and a kept one must not lose its line. The quotes keep the search to the
        // complete path.
        EXPECT_EQ(writtenManifest.find("\"settings.xml\"") != std::string::npos, c.kept);
        EXPECT_EQ(EntryData(written, "Basic/Standard/Module1.xml"), basic);
        EXPECT_EQ(BodyText(*ImportOdt(target)), "Text\n");
    }
}
} // namespace

namespace
{
// A document of another format gets meta.xml from its properties, under the names the meta reader
// takes back: times as dates, the editing time as a duration, user fields by name; the program
// and the counts of the file read, and times the source does not have (zero), stay out.
TEST(OdfExport, PropertiesOfANewPackageGoToMetaXml)
{
    CTempFolder folder;
    auto document = PlainText(folder, "text\n");
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    // Times are counts of 100 nanoseconds, for dates from the start of 1601. The editing time
    // 37230000000 is 3723 seconds, which is 1 hour, 2 minutes and 3 seconds, or PT1H2M3S. The zero
    // for lastsaved means no time is known and must not become a date in 1601.
    const std::pair<const char16_t*, const char16_t*> values[] = {
        {u"title", u"A <title>"},          {u"creator", u"Ann"},       {u"lastauthor", u"Bob"},
        {u"keywords", u"one two"},         {u"description", u"About"}, {u"created", u"133514784000000000"},
        {u"lastsaved", u"0"},              {u"edittime", u"37230000000"}, {u"appname", u"Other program"},
        {u"wordcount", u"12"},             {u"user:Project", u"Quill"}};
    for (const auto& [key, value] : values)
        info->SetValue(key, value);
    document->SetAttribute(Quillex::metadataInfoClassName, info.Get());
    const CUnicodeString target = folder.File(u"out.odt");
    Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);

    const auto written = ReadZip(target);
    const std::string meta = EntryData(written, "meta.xml");
    // The names cross over: the creator of the model is meta:initial-creator, while dc:creator
    // holds the person who saved last. Mixing them up would still give well-formed XML, so both
    // are checked with different names.
    for (const char* expected : {"<dc:title>A &lt;title&gt;</dc:title>", "<meta:initial-creator>Ann</meta:initial-creator>",
                                 "<dc:creator>Bob</dc:creator>", "<meta:creation-date>2024-02-04T00:00:00Z</meta:creation-date>",
                                 "<meta:editing-duration>PT1H2M3S</meta:editing-duration>",
                                 "<meta:user-defined meta:name=\"Project\">Quill</meta:user-defined>"})
        EXPECT_NE(meta.find(expected), std::string::npos) << expected;
    for (const char* absent : {"dc:date", "meta:generator", "Other program", "word-count"})
        EXPECT_EQ(meta.find(absent), std::string::npos) << absent;
    EXPECT_NE(EntryData(written, "META-INF/manifest.xml").find("manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\""),
              std::string::npos);

    auto back = ImportOdt(target);
    // The cast gives null both for a missing attribute and for one of another type, so the
    // assertion covers the two cases together.
    auto* read = dynamic_cast<Quillex::IMetadataInfo*>(back->GetAttribute(Quillex::metadataInfoClassName));
    ASSERT_NE(read, nullptr);
    for (const auto& [key, value] :
         {std::pair{u"title", u"A <title>"}, std::pair{u"creator", u"Ann"}, std::pair{u"keywords", u"one two"},
          std::pair{u"created", u"133514784000000000"}, std::pair{u"edittime", u"37230000000"},
          std::pair{u"user:Project", u"Quill"}})
    {
        CUnicodeString got;
        EXPECT_TRUE(read->GetValue(key, got)) << CUnicodeString(key).ToUtf8();
        EXPECT_EQ(got.ToUtf8(), CUnicodeString(value).ToUtf8());
    }
    // Written again from the kept package, the meta part is the one it keeps.
    const CUnicodeString again = folder.File(u"again.odt");
    Filter(u"OdtFilter")->Export(back.Get(), again, nullptr, nullptr);
    // The whole part is compared as text, so a second export may not reorder, reformat or add to
    // the properties.
    EXPECT_EQ(EntryData(ReadZip(again), "meta.xml"), meta);
}

// The OLE property sets (.doc, .xls, .ppt) hold the description as "comments" and RTF as
// "doccomm": either becomes dc:description, and a description of its own comes first.
TEST(OdfExport, EverySourcesDescriptionGoesToMetaXml)
{
    struct Case
    {
        std::vector<std::pair<const char16_t*, const char16_t*>> values;
        const char* written; // null: no dc:description
    };
    // The last case has a title beside its empty comments, so there is still a property to write
    // while the description has none. An empty value has to leave the element out, not write it
    // empty.
    const Case cases[] = {
        {{{u"comments", u"From OLE"}}, "<dc:description>From OLE</dc:description>"},
        {{{u"doccomm", u"From RTF"}}, "<dc:description>From RTF</dc:description>"},
        {{{u"description", u"Own"}, {u"comments", u"Other"}}, "<dc:description>Own</dc:description>"},
        {{{u"title", u"T"}, {u"comments", u""}}, nullptr},
    };
    for (const Case& c : cases)
    {
        CTempFolder folder;
        auto document = PlainText(folder, "text\n");
        Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
        for (const auto& [key, value] : c.values)
            info->SetValue(key, value);
        document->SetAttribute(Quillex::metadataInfoClassName, info.Get());
        const CUnicodeString target = folder.File(u"out.odt");
        Filter(u"OdtFilter")->Export(document.Get(), target, nullptr, nullptr);
        const std::string meta = EntryData(ReadZip(target), "meta.xml");
        if (!c.written)
        {
            EXPECT_EQ(meta.find("dc:description"), std::string::npos) << meta;
            continue;
        }
        EXPECT_NE(meta.find(c.written), std::string::npos) << meta;
        // The first and the last occurrence are the same only if there is a single one. The check
        // before it is needed as well, since two failed searches would also compare equal.
        EXPECT_EQ(meta.find("<dc:description"), meta.rfind("<dc:description")) << "written once: " << meta;
        const auto back = ImportOdt(target);
        auto* read = dynamic_cast<Quillex::IMetadataInfo*>(back->GetAttribute(Quillex::metadataInfoClassName));
        ASSERT_NE(read, nullptr);
        CUnicodeString got;
        // Whichever key the source used, after the round trip the value is found under
        // description.
        EXPECT_TRUE(read->GetValue(u"description", got));
    }
}
} // namespace
