// What other formats' importers leave in a document reaches the .doc written from it: headers and
// footers, notes with their numbering, list levels and labels, and the document's properties, as
// our reader takes the file back and as LibreOffice reads it. One row per source.
#include "doctestsupport.h"
#include "exportertestsupport.h"
#include "importtestsupport.h"
#include "storiestestsupport.h"

#include "general/metadatainfo.h"
#include "general/outlinelevel.h"
#include "general/texttools.h"

#include "doc/docfilter.h"
#include "docx/docxfilters.h"
#include "htmlfilter/htmlfilter.h"
#include "odf/odffilters.h"
#include "ppt/pptfilter.h"
#include "rtf/rtffilter.h"

#include <ole/compoundfile.h>
#include <testsupport/command.h>

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using DocTests::Collapsed;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// A row drives one round of the first test: its filter imports the fixture, the .doc exporter
// writes the result, and our reader's take on that file is compared with the source document.
// Later the same row finds what LibreOffice made of the file.
struct CReachSource
{
    // Also the stem of the written .doc and of LibreOffice's outputs, so two rows of the same name
    // would overwrite each other's files.
    const char* name;
    // A function to call, not a filter object, so this static table constructs no filter.
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    const char* fixture; // below tests/fixtures/doc/cross
    bool stories;        // headers, footers and notes; HTML has none
};

// The first test walks this table twice and matches labels and properties to it by index, so both
// loops must take the rows in this order.
const CReachSource reachSources[] = {
    {"docx", &Quillex::CreateDocxFilter, "reach.docx", true},
    {"rtf", &Quillex::CreateRtfFilter, "reach.rtf", true},
    {"odt", &Quillex::CreateOdtFilter, "reach.odt", true},
    {"html", &Quillex::CreateHtmlFilter, "reach.html", false},
};

// Compared as a whole vector, so a story that is missing, additional or out of order fails the
// test. The entries stand in alphabetical order.
const std::vector<std::string> reachStories = {
    "endnote: First endnote body", "endnote: Second endnote body", "footer: Reach footer text",
    "footnote: Footnote body",     "header: Reach header text",
};

// The properties a .doc holds, as key=value; the description of the other formats (RTF's
// \doccomm among them) arrives as the comments.
std::vector<std::string> DocProperties(Text::ITextDocument& document)
{
    // The cast gives null when the attribute is absent or of another type. The loop then leaves
    // every value empty, and the result is an empty list.
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document.GetAttribute(Quillex::metadataInfoClassName));
    std::vector<std::string> properties;
    // The fixed order of keys lets two results be compared as vectors, whatever order the
    // documents hold their properties in.
    for (const char16_t* key : {u"title", u"subject", u"creator", u"keywords", u"comments", u"lastauthor", u"created",
                                u"company"})
    {
        // Declared inside the loop so that no value carries over from the key before.
        Korv::CUnicodeString value;
        // The description is asked for only when the comments key is not found, so a document's
        // own comments win. The key is turned into a string because comparing the bare pointers
        // would compare addresses, not characters.
        if (info && !info->GetValue(key, value) && std::u16string(key) == u"comments")
            Quillex::GetWrittenMetadataValue(*info, u"description", value);
        // An empty value is dropped, so a property that is present but empty compares equal to one
        // that is absent.
        if (!value.IsEmpty())
            properties.push_back(Korv::CUnicodeString(key).ToUtf8() + "=" + value.ToUtf8());
    }
    return properties;
}

// Splits at line feeds, passes each piece through Collapsed and drops those left empty. For
// "a\n\nb" the pieces are "a", "" and "b", and the result is "a" and "b", so blank lines never
// count in a comparison.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1)
    {
        // Without a further line feed, find returns npos, the largest size_t, and min turns it
        // into the text's size. The last line is thus taken too, and start then passes the size
        // and ends the loop.
        end = std::min(text.find('\n', start), text.size());
        if (const std::string line = Collapsed(text.substr(start, end - start)); !line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The lines from the one that ends with "Body before the list." on: our plain text writer's
// lines of the source are what the .doc gives back and what LibreOffice shows of it.
std::vector<std::string> ListLines(const std::vector<std::string>& lines)
{
    // Matches the line's end, so anything in front of the sentence does no harm. With no such line
    // the iterator is the end and the result is empty, which callers must tell from a real list.
    auto at = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.ends_with("Body before the list."); });
    std::vector<std::string> found;
    // The line of the note references is left out: the numbers stand where the reference
    // characters are.
    std::copy_if(at, lines.end(), std::back_inserter(found),
                 [](const std::string& line) { return !line.starts_with("Text with a footnote"); });
    // LibreOffice draws a bullet as the symbol font's private character.
    for (std::string& line : found)
        if (line.rfind("\xEF\x82\xB7", 0) == 0)
            line.replace(0, 3, "\xE2\x80\xA2");
    return found;
}

// Both loops of the first test build their paths through this function, so the name the .doc is
// written under and the one its converted outputs are looked up by stay the same.
std::string StemOf(const CReachSource& source)
{
    return std::string(source.name);
}

} // namespace

// Works in two passes. The first exports each source and reads it back, keeping the source's
// properties and labels; the second converts all the files at once and holds LibreOffice's view
// against those kept values. The expectations therefore come from the source documents, not from
// our reading of the .doc.
TEST(DocReach, OtherSourcesKeepStoriesLabelsAndPropertiesInTheDoc)
{
    const CTempFolder folder;
    // Each path is added with a leading space and in single quotes, so the list can go onto one
    // command line as separate arguments.
    std::string files;
    // One entry for each row, pushed in table order; the second loop reads entry i for row i.
    std::vector<std::vector<std::string>> properties;
    std::vector<std::vector<std::string>> labels;
    for (const CReachSource& source : reachSources)
    {
        SCOPED_TRACE(source.name);
        const std::string fixture = "doc/cross/" + std::string(source.fixture);
        const auto document = DocxTests::Import(*source.filter(), FrameworkTests::Fixture(fixture.c_str()));
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(StemOf(source) + ".doc"));
        Quillex::CreateDocFilter()->Export(document.Get(), target, nullptr, nullptr);
        files += " '" + target.ToUtf8() + "'";

        // A new filter reads the file, so the comparison sees only what was written to disk.
        const auto back = DocxTests::Import(*Quillex::CreateDocFilter(), target);
        // For HTML the expected list is empty, so the row also checks that the export invents no
        // stories.
        EXPECT_EQ(DocxTests::RtfStories(*back).stories, source.stories ? reachStories : std::vector<std::string>{});
        // Taken from the imported source: a property the source lacks is not demanded of the .doc,
        // but one that turns up only in the .doc fails.
        properties.push_back(DocProperties(*document));
        EXPECT_EQ(DocProperties(*back), properties.back());
        labels.push_back(ListLines(Lines(DocxTests::PlainText(*document))));
        // Guards the next comparison: if the marker line were not found, both lists would be empty
        // and would compare equal.
        EXPECT_GE(labels.back().size(), 6u);
        EXPECT_EQ(ListLines(Lines(DocxTests::PlainText(*back))), labels.back());
        // The note references come back as references, not as text.
        EXPECT_EQ(DocxTests::PlainText(*back).find('\x02'), std::string::npos);
    }
    // The skip returns from the test here, after our own round trip has been checked. Failures
    // recorded above still count.
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    // Starts as a failure, so the assertion does not pass unless the conversion sets it to zero.
    int status = -1;
    // Two conversions of the same files: plain text shows the labels as laid out, while the flat
    // ODF file shows metadata, headers, footers and notes. The filter name needs its quotes
    // because it holds spaces and parentheses.
    std::string log = DocxTests::ConvertWithLibreOffice(folder, "'txt:Text (encoded):UTF8'", files, status);
    ASSERT_EQ(status, 0) << log;
    log = DocxTests::ConvertWithLibreOffice(folder, "fodt", files, status);
    ASSERT_EQ(status, 0) << log;
    for (size_t i = 0; i < std::size(reachSources); ++i)
    {
        const CReachSource& source = reachSources[i];
        SCOPED_TRACE(source.name);
        const std::string office = folder.File(u"office").ToUtf8() + "/" + StemOf(source);
        EXPECT_EQ(ListLines(Lines(DocxTests::OfficeText(CUnicodeString::FromUtf8(office + ".txt")))), labels[i]);
        const std::string fodt = FrameworkTests::ReadFile(CUnicodeString::FromUtf8(office + ".fodt")).Std();
        // Asks whether the source had the property, so a format that delivered none is not held to
        // the fixed values below. The "=" in the prefix keeps a key from matching a longer one
        // that begins with it.
        const auto has = [&](const std::string& key) {
            return std::any_of(properties[i].begin(), properties[i].end(),
                               [&](const std::string& p) { return p.starts_with(key + "="); });
        };
        if (has("title"))
        {
            EXPECT_NE(fodt.find("<dc:title>Reach title</dc:title>"), std::string::npos);
        }
        if (has("creator"))
        {
            EXPECT_NE(fodt.find("<meta:initial-creator>Ann Author</meta:initial-creator>"), std::string::npos);
        }
        if (has("created"))
        {
            // The searched text stops at the minutes and has no closing tag, so seconds are not
            // compared.
            EXPECT_NE(fodt.find("<meta:creation-date>2021-03-04T05:06"), std::string::npos);
        }
        if (!source.stories)
            continue;
        // ODF keeps headers and footers in the master pages, so the search for them starts there
        // and ignores matches earlier in the file. The notes belong to the body and are looked for
        // in the whole file.
        const size_t masters = fodt.find("<office:master-styles>");
        ASSERT_NE(masters, std::string::npos);
        EXPECT_NE(fodt.find("Reach header text", masters), std::string::npos);
        EXPECT_NE(fodt.find("Reach footer text", masters), std::string::npos);
        for (const char* text : {"Footnote body", "First endnote body", "Second endnote body"})
            EXPECT_NE(fodt.find(text), std::string::npos) << text;
    }
}

// A presentation keeps its compound file too; the .doc written from it takes none of it (class id,
// "CompObj", "Pictures"), only the three streams and the property sets of its metadata.
TEST(DocReach, APresentationSourceLeavesItsCompoundFileOut)
{
    const CTempFolder folder;
    const auto document = DocxTests::Import(*Quillex::CreatePptFilter(), FrameworkTests::Fixture("ppt/sample.ppt"));
    const CUnicodeString target = folder.File(u"slides.doc");
    Quillex::CreateDocFilter()->Export(document.Get(), target, nullptr, nullptr);
    const Ole::CCompoundReader written = Ole::CCompoundReader::OpenFile(target);
    // A value-initialised class id stands for none, so an id carried over from the presentation's
    // root would differ.
    EXPECT_EQ(written.Root().GetClassId(), Ole::CClassId{});
    std::vector<std::string> names;
    for (const Ole::CStorageEntry& entry : written.Root().GetEntries())
        names.push_back(entry.name.ToUtf8());
    // Only puts failure messages in a stable order; the check below looks up each name by itself.
    std::sort(names.begin(), names.end());
    // The last literal is split because D is a hexadecimal digit: unsplit, "\x05D" would be read
    // as one longer escape. S is not such a digit, so the other name needs no split.
    std::vector<std::string> allowed = {"0Table", "Data", "WordDocument", "\x05SummaryInformation",
                                        "\x05" "DocumentSummaryInformation"};
    // Checks in one direction: a name outside the list fails, but a listed stream that is absent
    // does not.
    for (const std::string& name : names)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << name;
    // Names alone would not show presentation data copied into an allowed stream; the limit of
    // 65,536 bytes would, if there were much of it.
    EXPECT_LT(FrameworkTests::ReadFile(target).Length(), 64 * 1024);
}

// A long document of many lists keeps every list's labels, also past 2,046 lists, where the
// paragraphs' override numbers pass 2,046.
TEST(DocReach, TwoThousandListsKeepTheirLabels)
{
    const CTempFolder folder;
    // The two sizes lie on either side of 2,046, so the same expectation covers both cases.
    for (const int lists : {2000, 3000})
    {
        SCOPED_TRACE(lists);
        std::string html = "<html><body>";
        // Each list has a single item, so each must be labelled "1."; if two lists were joined,
        // the second item would come back as "2.". The item's own number tells the lines apart.
        for (int i = 0; i < lists; ++i)
            html += "<p>Before " + std::to_string(i) + "</p><ol><li>Item " + std::to_string(i) + "</li></ol>";
        html += "</body></html>";
        const CUnicodeString source = folder.Write(u"lists.html", Korv::CString(html.c_str()));
        const CUnicodeString target = folder.File(u"lists.doc");
        // The imported document is a temporary that lives until the end of the full statement, so
        // the pointer from Get stays valid throughout the export.
        Quillex::CreateDocFilter()->Export(DocxTests::Import(*Quillex::CreateHtmlFilter(), source).Get(), target, nullptr,
                                           nullptr);
        const std::vector<std::string> lines =
            Lines(DocxTests::PlainText(*DocxTests::Import(*Quillex::CreateDocFilter(), target)));
        int labelled = 0;
        // Searching backwards from position 0 can match only at the start: "1. Item 17" counts,
        // "2. Item 17" and a bare "Item 17" do not.
        for (const std::string& line : lines)
            if (line.rfind("1. Item ", 0) == 0)
                ++labelled;
        EXPECT_EQ(labelled, lists);
    }
}

// A table inside a list item labels none of its cells' paragraphs: the item before it and the one
// after keep their numbers, in our reading of the .doc and in LibreOffice's.
TEST(DocReach, ATableInAListItemLabelsNoneOfItsCells)
{
    const CTempFolder folder;
    const CUnicodeString source = folder.Write(
        u"items.html", Korv::CString("<html><body><ol><li>One<table><tr><td>Left cell</td><td>Right cell</td></tr>"
                                     "</table></li><li>Two</li></ol></body></html>"));
    const CUnicodeString target = folder.File(u"items.doc");
    Quillex::CreateDocFilter()->Export(DocxTests::Import(*Quillex::CreateHtmlFilter(), source).Get(), target, nullptr,
                                       nullptr);
    // A label on a cell would show as a prefix such as "2. Left cell", and the item after the
    // table would then no longer be "2.".
    const std::vector<std::string> expected = {"1. One", "Left cell", "Right cell", "2. Two"};
    std::vector<std::string> lines = Lines(DocxTests::PlainText(*DocxTests::Import(*Quillex::CreateDocFilter(), target)));
    // Cells may share a line with a separator of the plain text writer.
    auto words = [](std::vector<std::string> found) {
        std::vector<std::string> out;
        for (std::string& line : found)
        {
            // Turns each tab into a line feed so that Lines can split there: "Left cell\tRight
            // cell" gives two entries. The search resumes at the replaced character, which no
            // longer matches, so the loop moves on.
            for (size_t at = 0; (at = line.find('\t', at)) != std::string::npos;)
                line.replace(at, 1, "\n");
            for (const std::string& part : Lines(line))
                out.push_back(part);
        }
        return out;
    };
    EXPECT_EQ(words(lines), expected);
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    int status = -1;
    const std::string log =
        DocxTests::ConvertWithLibreOffice(folder, "'txt:Text (encoded):UTF8'", " '" + target.ToUtf8() + "'", status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(words(Lines(DocxTests::OfficeText(folder.File(u"office/items.txt")))), expected);
}

// The properties that a .doc and a DOCX hold from another format's document: the .doc's
// document summary (company, category, manager) and its user-defined section, the description
// as the comments (RTF's \doccomm too), and DOCX custom properties, as our readers take them back
// and as LibreOffice reads them.
TEST(DocReach, PropertiesReachTheSummarySetsAndTheCustomPart)
{
    const CTempFolder folder;
    const CUnicodeString rtf = folder.Write(
        u"info.rtf", Korv::CString("{\\rtf1\\ansi{\\info{\\title T}{\\company Firm Ltd}{\\category Reports}{\\manager Boss}"
                                   "{\\doccomm Described here}}Body\\par}"));
    // In each row "to" serves twice, as the exporter and then as the reader of its own output. The
    // ODT fixture appears under both targets because the same text is read back as "comments" from
    // a .doc and as "description" from a DOCX.
    const struct
    {
        // The part before the dot must be unique, since every conversion ends in .fodt: "odt-doc"
        // and "odt-docx" stay apart where two equal stems would not.
        const char* name;
        CUnicodeString source;
        Korv::CPtr<Quillex::ITextFormatFilter> (*from)();
        Korv::CPtr<Quillex::ITextFormatFilter> (*to)();
        std::vector<std::pair<std::string, std::string>> expected; // key, value read back
        std::vector<std::string> office;                           // what LibreOffice's meta holds
    } cases[] = {
        {"rtf-doc.doc", rtf, &Quillex::CreateRtfFilter, &Quillex::CreateDocFilter,
         {{"company", "Firm Ltd"}, {"category", "Reports"}, {"manager", "Boss"}, {"comments", "Described here"}},
         {"<dc:description>Described here</dc:description>"}},
        {"odt-doc.doc", FrameworkTests::Fixture("metadata/fields.odt"), &Quillex::CreateOdtFilter, &Quillex::CreateDocFilter,
         {{"user:Project", "Apollo"}, {"user:Approved", "true"}, {"comments", "Notes taken during the survey"}},
         {"<meta:user-defined meta:name=\"Project\" meta:value-type=\"string\">Apollo</meta:user-defined>",
          "<dc:description>Notes taken during the survey</dc:description>"}},
        {"odt-docx.docx", FrameworkTests::Fixture("metadata/fields.odt"), &Quillex::CreateOdtFilter, &Quillex::CreateDocxFilter,
         {{"user:Project", "Apollo"}, {"user:Approved", "true"}, {"description", "Notes taken during the survey"}},
         {"<meta:user-defined meta:name=\"Project\" meta:value-type=\"string\">Apollo</meta:user-defined>",
          "<dc:description>Notes taken during the survey</dc:description>"}},
    };
    std::string files;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(c.name));
        c.to()->Export(DocxTests::Import(*c.from(), c.source).Get(), target, nullptr, nullptr);
        files += " '" + target.ToUtf8() + "'";
        const auto back = DocxTests::Import(*c.to(), target);
        auto* info = dynamic_cast<Quillex::IMetadataInfo*>(back->GetAttribute(Quillex::metadataInfoClassName));
        // An assertion rather than an expectation, because the loop below dereferences the
        // pointer.
        ASSERT_NE(info, nullptr);
        for (const auto& [key, value] : c.expected)
        {
            CUnicodeString read;
            // The result of the lookup is checked apart from the value, so a missing key is told
            // from a wrong value in the failure output.
            EXPECT_TRUE(info->GetValue(CUnicodeString::FromUtf8(key), read)) << key;
            EXPECT_EQ(read.ToUtf8(), value) << key;
        }
    }
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    int status = -1;
    const std::string log = DocxTests::ConvertWithLibreOffice(folder, "fodt", files, status);
    ASSERT_EQ(status, 0) << log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cuts at the first dot, so "rtf-doc.doc" gives "rtf-doc" and its output is looked up as
        // "rtf-doc.fodt".
        const std::string stem = std::string(c.name).substr(0, std::string(c.name).find('.'));
        const std::string fodt =
            FrameworkTests::ReadFile(CUnicodeString::FromUtf8(folder.File(u"office").ToUtf8() + "/" + stem + ".fodt")).Std();
        for (const std::string& text : c.office)
            EXPECT_NE(fodt.find(text), std::string::npos) << text;
    }
}

// Past 2,046 lists, where readers stop numbering overrides, numbered lists keep their own counts
// and bullet lists share an override (a bullet counts nothing): LibreOffice shows every label.
TEST(DocReach, ListsPastTheOverrideLimitKeepTheirLabelsInLibreOffice)
{
    // The numbered lists alone exceed 2,046; with a bullet list after each, the document holds
    // 4,200 lists.
    const int lists = 2100;
    std::string html = "<html><body>";
    for (int i = 0; i < lists; ++i)
        html += "<p>Before " + std::to_string(i) + "</p><ol><li>Item " + std::to_string(i) + "</li></ol><ul><li>Dot " +
                std::to_string(i) + "</li></ul>";
    html += "</body></html>";
    const CTempFolder folder;
    const CUnicodeString target = folder.File(u"many.doc");
    Quillex::CreateDocFilter()->Export(
        DocxTests::Import(*Quillex::CreateHtmlFilter(), folder.Write(u"many.html", Korv::CString(html.c_str()))).Get(),
        target, nullptr, nullptr);
    // Counts by prefix, so "1. Item 5" counts but an item that continued an earlier list, "2. Item
    // 5", does not.
    auto count = [](const std::vector<std::string>& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
    };
    const std::vector<std::string> ours = Lines(DocxTests::PlainText(*DocxTests::Import(*Quillex::CreateDocFilter(), target)));
    EXPECT_EQ(count(ours, "1. Item "), lists);
    // The three bytes are U+2022, the bullet, in UTF-8. The private character that LibreOffice
    // writes is mapped to it below, so both outputs are counted with one prefix.
    EXPECT_EQ(count(ours, "\xE2\x80\xA2 Dot "), lists);
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    int status = -1;
    const std::string log =
        DocxTests::ConvertWithLibreOffice(folder, "'txt:Text (encoded):UTF8'", " '" + target.ToUtf8() + "'", status);
    ASSERT_EQ(status, 0) << log;
    // Not const, since the loop below rewrites the bullets in place.
    std::vector<std::string> office = Lines(DocxTests::OfficeText(folder.File(u"office/many.txt")));
    // LibreOffice draws a bullet as the symbol font's private character.
    for (std::string& line : office)
        if (line.starts_with("\xEF\x82\xB7"))
            line.replace(0, 3, "\xE2\x80\xA2");
    EXPECT_EQ(count(office, "1. Item "), lists);
    EXPECT_EQ(count(office, "\xE2\x80\xA2 Dot "), lists);
}

// The headings of other formats stay headings in the .doc, a heading of a style of another name
// included: our reader and LibreOffice find each at its level.
TEST(DocReach, HeadingsOfOtherFormatsKeepTheirOutlineLevels)
{
    // The stem is also the fixture's extension: "odt" reads docx/outline.odt and writes
    // from-odt.doc.
    const struct
    {
        const char* stem;
        Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    } sources[] = {{"odt", &Quillex::CreateOdtFilter}, {"rtf", &Quillex::CreateRtfFilter}, {"html", &Quillex::CreateHtmlFilter}};
    // Level and text in document order. The step from level 3 back to 1 shows that a level is read
    // for each heading and not carried on from the one before.
    const std::vector<std::string> expected = {"1 Alpha", "2 Beta", "3 Gamma", "1 Delta"};
    const CTempFolder folder;
    std::string files;
    for (const auto& source : sources)
    {
        SCOPED_TRACE(source.stem);
        const std::string fixture = std::string("docx/outline.") + source.stem;
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(std::string("from-") + source.stem + ".doc"));
        Quillex::CreateDocFilter()->Export(DocxTests::Import(*source.filter(), FrameworkTests::Fixture(fixture.c_str())).Get(),
                                           target, nullptr, nullptr);
        files += " '" + target.ToUtf8() + "'";
        const auto back = DocxTests::Import(*Quillex::CreateDocFilter(), target);
        Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
        Quillex::CollectParagraphs(back->GetBody(), paragraphs);
        std::vector<std::string> headings;
        // Level 0 marks a paragraph that is no heading, so body text is passed over.
        for (const auto& paragraph : paragraphs)
            if (const int level = Quillex::GetOutlineLevel(paragraph.Get()); level != 0)
            {
                Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
                range->GetEnd()->Move(-1, 0); // without the paragraph mark
                const std::string text = back->GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8();
                headings.push_back(std::to_string(level) + " " + Collapsed(text));
            }
        EXPECT_EQ(headings, expected);
    }
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    int status = -1;
    const std::string log = DocxTests::ConvertWithLibreOffice(folder, "fodt", files, status);
    ASSERT_EQ(status, 0) << log;
    for (const auto& source : sources)
    {
        SCOPED_TRACE(source.stem);
        const std::string fodt = FrameworkTests::ReadFile(
            CUnicodeString::FromUtf8(folder.File(u"office").ToUtf8() + "/from-" + source.stem + ".fodt")).Std();
        std::vector<std::string> headings;
        // The space after the tag name keeps longer element names that begin the same way from
        // matching. Going on from at + 1 finds the next heading.
        for (size_t at = fodt.find("<text:h "); at != std::string::npos; at = fodt.find("<text:h ", at + 1))
        {
            const size_t level = fodt.find("text:outline-level=\"", at);
            const size_t open = fodt.find('>', at);
            const size_t close = fodt.find("</text:h>", at);
            // A heading with no level attribute or end tag after it stops the scan; the list then
            // falls short and the comparison below fails.
            if (level == std::string::npos || open == std::string::npos || close == std::string::npos)
                break;
            std::string text;
            // Keeps only the characters outside tags, so "<text:span>Al</text:span>pha" yields
            // "Alpha". The flag is a size_t because it shares its declaration with the index.
            for (size_t i = open + 1, inTag = 0; i < close; ++i)
            {
                if (fodt[i] == '<')
                    inTag = 1;
                else if (fodt[i] == '>')
                    inTag = 0;
                else if (!inTag)
                    text += fodt[i];
            }
            // The searched attribute text, up to and including its opening quote, is 20 characters
            // long, so level + 20 is the first digit. One digit is read, which is enough for the
            // expected levels 1 to 3.
            headings.push_back(std::string(1, fodt[level + 20]) + " " + text);
        }
        EXPECT_EQ(headings, expected);
    }
}
