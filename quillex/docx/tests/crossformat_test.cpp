// Documents of the other Word-family formats written as DOCX: their notes, comments, headers,
// footers, properties and list labels arrive as the DOCX importer reads them back, and what a
// kept package must not pass on stays out of the output.
#include "docx/docxpackage.h"
#include "exportertestsupport.h"
#include "importtestsupport.h"
#include "storiestestsupport.h"

#include "doc/docfilter.h"
#include "docx/docxfilters.h"
#include "htmlfilter/htmlfilter.h"
#include "odf/odffilters.h"
#include "general/metadatainfo.h"
#include "general/storage.h"
#include "oxml/oxmlattributes.h"
#include "rtf/rtffilter.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>
#include <testsupport/command.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/filesystem.h>
#include <packwell/ziparchive.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
using DocxTests::CStories;
using DocxTests::CWrittenPackage;
using DocxTests::DocxStories;
using DocxTests::RtfStories;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// The plain text filter's lines, list labels included, without the empty ones.
std::vector<std::string> TextLines(Text::ITextDocument& document)
{
    std::vector<std::string> lines;
    std::string text = DocxTests::PlainText(document);
    // A last line without a line break is found too: find gives npos, which is cut to the size,
    // and start then passes the end and stops the loop. "a\n\nb" gives "a" and "b", since the
    // empty line has end equal to start.
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1)
    {
        end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// One trip through the exporter: the document as the source format gave it, the document read back
// from the output, and the path of that output, which lies in the caller's folder.
struct CConversion
{
    Korv::CPtr<Text::ITextDocument> source;
    Korv::CPtr<Text::ITextDocument> back;
    CUnicodeString docx;
};

// The steps run in a fixed order: import, export, import of what was exported. The output takes
// the source's name without its extension, "stories.rtf" giving "stories.docx"; the LibreOffice
// test depends on this when it looks for "stories.txt".
CConversion RtfToDocx(const CTempFolder& folder, const CUnicodeString& rtf)
{
    CConversion conversion;
    conversion.source = DocxTests::Import(*Quillex::CreateRtfFilter(), rtf);
    conversion.docx = folder.File(Korv::FileSystem::GetName(rtf) + u".docx");
    Quillex::CreateDocxFilter()->Export(conversion.source.Get(), conversion.docx, nullptr, nullptr);
    conversion.back = DocxTests::Import(*Quillex::CreateDocxFilter(), conversion.docx);
    return conversion;
}

// One document with a sample of everything the stories test looks for: three headers and footers,
// a footnote, an endnote (\\ftnalt), a comment, five properties, a list of two levels, a named
// style and a field. The list labels come out as "1.", "a." and "2.". The author's \\'f6 is an o
// with diaeresis in the ANSI code page, which makes the name a check of the character conversion
// as well.
const char* const storiesRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid7}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\b Strong para;}}"
    "{\\info{\\title Cross title}{\\author Ann Author}{\\company Firm}"
    "{\\creatim\\yr2024\\mo3\\dy5\\hr10\\min30}{\\revtim\\yr2024\\mo4\\dy6\\hr11\\min45}}"
    "\\titlepg{\\header\\pard Plain header\\par}{\\footer\\pard Plain footer\\par}{\\headerf\\pard First header\\par}"
    "\\pard Body{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Foot note text\\par} more.\\par"
    "\\pard Ending{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End note text\\par}.\\par"
    "\\pard Commented{\\*\\atnid AA}{\\*\\atnauthor Ann Auth\\'f6r}\\chatn{\\*\\annotation\\pard Comment text\\par}.\\par"
    "\\pard\\ls1\\ilvl0{\\listtext 1.\\tab}First item\\par"
    "\\pard\\ls1\\ilvl1{\\listtext a.\\tab}Inner item\\par"
    "\\pard\\ls1\\ilvl0{\\listtext 2.\\tab}Second item\\par"
    "\\pard\\s1 Styled\\par"
    "\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of the field\\par}";

TEST(DocxCrossFormat, RtfStoriesPropertiesAndLabelsTravel)
{
    const CTempFolder folder;
    const CConversion conversion = RtfToDocx(folder, folder.Write(u"stories.rtf", Korv::CString(storiesRtf)));
    // The two importers keep stories in different ways, so each has its own collector. Both give
    // "kind: text" entries, which makes the documents comparable.
    const CStories source = RtfStories(*conversion.source);
    const CStories back = DocxStories(*conversion.back);
    // In alphabetical order, not in that of the RTF, where the headers come first.
    const std::vector<std::string> expected{"comment: Comment text", "endnote: End note text",  "footer: Plain footer",
                                            "footnote: Foot note text", "header: First header", "header: Plain header"};
    EXPECT_EQ(source.stories, expected) << "the RTF import marks every story";
    EXPECT_EQ(back.stories, source.stories);
    EXPECT_EQ(back.properties, source.properties);
    // Title, author, company, creation time and revision time. Without this count the comparison
    // above would also pass if both sides had found nothing.
    EXPECT_EQ(source.properties.size(), 5u);
    EXPECT_EQ(DocxTests::PlainText(*conversion.back), DocxTests::PlainText(*conversion.source))
        << "body text and list labels";

    // The checks from here on read the written XML itself. A mistake that exporter and importer
    // share would go unseen when the document is only read back.
    const CWrittenPackage written(conversion.docx);
    const std::string body = written.Body();
    for (const char* reference :
         {"<w:footnoteReference w:id=\"1\"/>", "<w:endnoteReference w:id=\"1\"/>", "<w:commentReference w:id=\"1\"/>"})
        EXPECT_NE(body.find(reference), std::string::npos) << reference << " in " << body;
    // The RTF has \\chftn twice for a note: the one in the body becomes the reference, the one
    // inside the note becomes this element.
    EXPECT_NE(written.Part(u"word/footnotes.xml").find("<w:footnoteRef/>"), std::string::npos)
        << "a note's own mark";
    EXPECT_NE(written.Part(u"word/footnotes.xml").find("w:type=\"separator\" w:id=\"-1\""), std::string::npos);
    // The name must arrive as UTF-8, where the letter is the two bytes C3 B6. The initials come
    // from \\atnid.
    EXPECT_NE(written.Part(u"word/comments.xml").find("w:author=\"Ann Auth\xC3\xB6r\" w:initials=\"AA\""),
              std::string::npos)
        << written.Part(u"word/comments.xml");
    // The last section properties are the ones of the body's end. Searching from there keeps a
    // reference in an earlier section from passing the test.
    const size_t section = body.rfind("<w:sectPr>");
    ASSERT_NE(section, std::string::npos) << body;
    EXPECT_NE(body.find("<w:headerReference w:type=\"first\"", section), std::string::npos);
    // Word uses a header of type "first" only in a section with this element, so the reference
    // alone would not show the header.
    EXPECT_NE(body.find("<w:titlePg/>", section), std::string::npos);
    // Readers that take levels from the definition alone see labels.
    const std::string numbering = written.Part(u"word/numbering.xml");
    // The space after the name matters here and below: "<w:num " must not match <w:numbering or
    // <w:numFmt.
    const size_t definition = numbering.find("<w:abstractNum ");
    ASSERT_NE(definition, std::string::npos) << numbering;
    // A w:num can carry levels too, as overrides, so finding a level somewhere is not enough: it
    // has to stand after the definition opens and before the first w:num. If there is no level,
    // find gives npos, the largest value, and the comparison fails.
    EXPECT_LT(numbering.find("<w:lvl w:ilvl=\"0\">", definition), numbering.find("<w:num ")) << numbering;
    EXPECT_NE(written.Part(u"docProps/core.xml").find("<dc:title>Cross title</dc:title>"), std::string::npos);
    // RTF times name no time zone. The hour and minute are written unchanged and marked as UTC:
    // \\hr10\\min30 gives 10:30:00Z.
    EXPECT_NE(written.Part(u"docProps/core.xml")
                  .find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-03-05T10:30:00Z</dcterms:created>"),
              std::string::npos)
        << written.Part(u"docProps/core.xml");
    EXPECT_NE(written.Part(u"docProps/app.xml").find("Firm</vt:Company>"), std::string::npos);
    EXPECT_NE(written.Part(u"word/styles.xml").find("<w:name w:val=\"Strong para\"/>"), std::string::npos)
        << written.Part(u"word/styles.xml");
    EXPECT_NE(written.Part(u"word/fontTable.xml").find("<w:font w:name=\"Times New Roman\"/>"), std::string::npos);
}

// Each RTF section with headers or footers of its own ends in section properties that name them;
// one without inherits, as in RTF.
TEST(DocxCrossFormat, RtfSectionsKeepTheirOwnHeaders)
{
    const CTempFolder folder;
    // The first section has a header, the second a header and a footer for left pages, the third
    // nothing. The first ends without \\par before \\sect and the second with one, and both must
    // give their properties to the last paragraph with text, without an extra paragraph behind it.
    const CConversion conversion = RtfToDocx(
        folder, folder.Write(u"sections.rtf",
                             Korv::CString("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\header\\pard H one\\par}"
                                           "\\pard One a\\par\\pard One b\\sect\\sectd{\\header\\pard H two\\par}"
                                           "{\\footerl\\pard F even\\par}\\pard Two\\par\\sect\\sectd\\pard Three\\par}")));
    EXPECT_EQ(DocxStories(*conversion.back).stories, RtfStories(*conversion.source).stories);
    const std::string body = CWrittenPackage(conversion.docx).Body();
    // Each section's properties: where they stand and what they name.
    std::vector<std::pair<size_t, std::string>> sections;
    // The tag is searched without its closing bracket, so that section properties with attributes
    // are found as well.
    for (size_t at = body.find("<w:sectPr"); at != std::string::npos; at = body.find("<w:sectPr", at + 1))
    {
        const std::string properties = body.substr(at, body.find("</w:sectPr>", at) - at);
        std::string names;
        // What header and footer references have in common. It relies on w:type being written as
        // the first attribute.
        const std::string type = "Reference w:type=\"";
        for (size_t reference = properties.find(type); reference != std::string::npos;
             reference = properties.find(type, reference + 1))
        {
            const size_t value = reference + type.size();
            // "header" and "footer" are both six characters long, so the six before the match tell
            // which it is. <w:headerReference w:type="default" adds "header:default ", with the
            // space that the expected strings below end in.
            names += properties.substr(reference - 6, 6) + ":" +
                     properties.substr(value, properties.find('"', value) - value) + " ";
        }
        sections.emplace_back(at, names);
    }
    // The last section has none of its own: its properties are the plain ones that Body() leaves out.
    ASSERT_EQ(sections.size(), 2u) << body;
    EXPECT_EQ(sections[0].second, "header:default ");
    // RTF's \\footerl, the footer of left pages, is the footer of type "even" in DOCX.
    EXPECT_EQ(sections[1].second, "header:default footer:even ");
    // A section's properties stand in its last paragraph's, ahead of that paragraph's text.
    EXPECT_LT(body.find("One a"), sections[0].first);
    EXPECT_GT(body.find("One b"), sections[0].first);
    // The positions must come in the order "One a", first properties, "One b", second properties,
    // "Two". Properties written behind their paragraph's text would break it.
    EXPECT_LT(body.find("One b"), sections[1].first);
    EXPECT_GT(body.find("<w:t>Two</w:t>"), sections[1].first);
    // Word shows even headers and footers only if the settings have this element, so the footer
    // needs it besides its reference.
    EXPECT_NE(CWrittenPackage(conversion.docx).Part(u"word/settings.xml").find("<w:evenAndOddHeaders/>"),
              std::string::npos);
}

// Every RTF fixture: what the RTF import found of notes, comments, headers, footers, properties
// and list labels, the DOCX import of the output finds too.
TEST(DocxCrossFormat, RtfFixturesKeepTheirStories)
{
    // One folder serves the whole loop. The outputs don't overwrite one another because the
    // fixtures come from a single directory and so differ in name.
    const CTempFolder folder;
    int converted = 0;
    // Subfolders are not entered, and the order of the entries is unspecified, so no check may
    // depend on it.
    for (const auto& entry : std::filesystem::directory_iterator(FrameworkTests::Fixture("rtf").ToUtf8()))
    {
        if (entry.path().extension() != ".rtf")
            continue;
        // Names the fixture in each failure below; otherwise nothing would tell which file it
        // belongs to.
        SCOPED_TRACE(entry.path().string());
        CConversion conversion;
        try
        {
            conversion = RtfToDocx(folder, CUnicodeString::FromUtf8(entry.path().string()));
        }
        catch (const Korv::CCheckException&)
        {
            continue; // a fixture the RTF import refuses
        }
        // Reached only when the whole conversion went through, so skipped fixtures don't count.
        ++converted;
        const CStories source = RtfStories(*conversion.source);
        const CStories back = DocxStories(*conversion.back);
        EXPECT_EQ(back.stories, source.stories);
        EXPECT_EQ(back.properties, source.properties);
        // A cell that ends in a table gets an empty paragraph in DOCX, which needs one there.
        EXPECT_EQ(TextLines(*conversion.back), TextLines(*conversion.source)) << "body text and list labels";
    }
    // Without this the test would pass with an empty directory, or if every fixture were skipped.
    EXPECT_GT(converted, 0);
}

// LibreOffice's text of the output shows the list labels and no stray characters.
TEST(DocxCrossFormat, LibreOfficeReadsTheConvertedRtf)
{
    // The test needs a program that need not be installed; without it the test is skipped and not
    // failed.
    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice is not installed";
    const CTempFolder folder;
    const CConversion conversion = RtfToDocx(folder, folder.Write(u"stories.rtf", Korv::CString(storiesRtf)));
    // Starts as a failure, so a status that was never set cannot pass the check below.
    int status = -1;
    const std::string log =
        DocxTests::ConvertWithLibreOffice(folder, "txt:Text", " '" + conversion.docx.ToUtf8() + "'", status);
    // Stops the test here, because without a successful conversion there may be no text file to
    // read.
    ASSERT_EQ(status, 0) << log;
    const std::string text = FrameworkTests::ReadFile(folder.File(u"office/stories.txt")).Std();
    // LibreOffice works the labels out from the numbering part, so this tests the written list
    // definitions with a reader other than the project's own importer.
    for (const char* line : {"1.", "2."})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    EXPECT_NE(text.find("Body"), std::string::npos) << text;
    // The source text has no capital X, so a line that ends in one would hold a character the
    // conversion brought in.
    EXPECT_EQ(text.find("X\n"), std::string::npos) << text;
}

// The headings of a written package as "level text": a paragraph's own w:outlineLvl, else the
// one its style carries (written 0 to 8, counted here from 1).
std::vector<std::string> WrittenHeadings(const CWrittenPackage& package)
{
    const std::regex level("<w:outlineLvl w:val=\"([0-9])\"/>");
    // From style id to level, counted from 1. Styles without a level have no entry. A level
    // inherited through w:basedOn is not followed, so a style must carry its own to count here.
    std::map<std::string, int> styles;
    const std::string stylesPart = package.Part(u"word/styles.xml");
    // The lazy group ends at the first closing tag, so one match covers one style. The dot does
    // not match line breaks in this grammar, which means the elements must be written without any
    // inside them.
    const std::regex style("<w:style [^>]*w:styleId=\"([^\"]*)\"[^>]*>(.*?)</w:style>");
    for (std::sregex_iterator it(stylesPart.begin(), stylesPart.end(), style), end; it != end; ++it)
        if (std::smatch found; std::regex_search((*it)[2].first, (*it)[2].second, found, level))
            styles[(*it)[1]] = std::stoi(found[1]) + 1;
    std::vector<std::string> headings;
    const std::string main = package.Part(u"word/document.xml");
    // The bracket after "p" keeps w:pPr and w:pStyle from being taken for paragraphs.
    const std::regex paragraph("<w:p[ >](.*?)</w:p>");
    const std::regex properties("<w:pPr>(.*?)</w:pPr>");
    const std::regex styleId("<w:pStyle w:val=\"([^\"]*)\"/>");
    const std::regex text("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    for (std::sregex_iterator it(main.begin(), main.end(), paragraph), end; it != end; ++it)
    {
        // Copied into a named string because the matches below hold iterators into it, and it must
        // live as long as they do.
        const std::string p = (*it)[1];
        int found = 0;
        if (std::smatch pPr; std::regex_search(p, pPr, properties))
        {
            const std::string inside = pPr[1];
            // The paragraph's own level wins; its style is looked up only if it has none. A style
            // that is missing from the map leaves the result 0, which means no heading.
            if (std::smatch own; std::regex_search(inside, own, level))
                found = std::stoi(own[1]) + 1;
            else if (std::smatch id; std::regex_search(inside, id, styleId) && styles.contains(id[1]))
                found = styles[id[1]];
        }
        std::string words;
        // A paragraph's text can be split over several runs, and their pieces are joined: "Al" and
        // "pha" count as "Alpha".
        for (std::sregex_iterator t(p.begin(), p.end(), text); t != end; ++t)
            words += (*t)[1];
        if (found != 0)
            headings.push_back(std::to_string(found) + " " + words);
    }
    return headings;
}

// The headings of every other format stay headings in the DOCX: those of a heading style through
// the level the written style carries, one whose style is no heading style through its own
// properties. LibreOffice, which takes a paragraph for a heading only by such a level, counts them
// all.
TEST(DocxCrossFormat, HeadingsOfOtherFormatsKeepTheirOutlineLevels)
{
    const struct
    {
        // The four fixtures hold the same outline, so one list of expected headings serves them
        // all.
        const char* fixture;
        // Keeps the outputs apart, "from-odt.docx" from "from-doc.docx". LibreOffice writes its
        // results into one folder under the same names, so two equal stems would overwrite each
        // other.
        const char* stem;
        Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    } sources[] = {{"docx/outline.odt", "odt", &Quillex::CreateOdtFilter},
                   {"docx/outline.doc", "doc", &Quillex::CreateDocFilter},
                   {"docx/outline.rtf", "rtf", &Quillex::CreateRtfFilter},
                   {"docx/outline.html", "html", &Quillex::CreateHtmlFilter}};
    const std::vector<std::string> expected = {"1 Alpha", "2 Beta", "3 Gamma", "1 Delta"};
    const CTempFolder folder;
    // Collects the quoted output paths, each with a space before it, so that one start of
    // LibreOffice converts all four.
    std::string files;
    for (const auto& source : sources)
    {
        SCOPED_TRACE(source.fixture);
        const auto document = DocxTests::Import(*source.filter(), FrameworkTests::Fixture(source.fixture));
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(std::string("from-") + source.stem + ".docx"));
        Quillex::CreateDocxFilter()->Export(document.Get(), target, nullptr, nullptr);
        EXPECT_EQ(WrittenHeadings(CWrittenPackage(target)), expected);
        files += " '" + target.ToUtf8() + "'";
    }
    // Placed after the loop on purpose: the written XML is checked even where LibreOffice is not
    // installed, and only the second half is skipped.
    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    int status = -1;
    // Flat ODF is a single XML file and not a package, so the headings can be searched for
    // directly in its text.
    const std::string log = DocxTests::ConvertWithLibreOffice(folder, "fodt", files, status);
    ASSERT_EQ(status, 0) << log;
    for (const auto& source : sources)
    {
        SCOPED_TRACE(source.fixture);
        const std::string fodt =
            FrameworkTests::ReadFile(CUnicodeString::FromUtf8(folder.File(u"office").ToUtf8() + "/from-" + source.stem + ".fodt"))
                .Std();
        std::vector<std::string> headings;
        // ODF counts outline levels from 1, so the number is compared as it stands, whereas
        // w:outlineLvl needs one added.
        const std::regex heading("<text:h [^>]*text:outline-level=\"([0-9])\"[^>]*>(.*?)</text:h>");
        // Removes markup inside a heading, such as spans, so that its bare text is left to
        // compare.
        const std::regex tag("<[^>]*>");
        for (std::sregex_iterator it(fodt.begin(), fodt.end(), heading), end; it != end; ++it)
            headings.push_back(std::string((*it)[1]) + " " + std::regex_replace(std::string((*it)[2]), tag, ""));
        EXPECT_EQ(headings, expected);
    }
}

// A source table without rows is nothing to write: the export gives the text around it.
TEST(DocxCrossFormat, EmptyTableExportsAsNothing)
{
    const CTempFolder folder;
    // Once a bare element, once with properties and a grid. The second shows that it is the
    // missing rows that count, not an element without content.
    for (const std::string table : {"<w:tbl/>", "<w:tbl><w:tblPr/><w:tblGrid/></w:tbl>"})
    {
        SCOPED_TRACE(table);
        const CUnicodeString path = DocxTests::WritePackage(folder, table + "<w:p><w:r><w:t>after</w:t></w:r></w:p>");
        const auto document = DocxTests::Import(*Quillex::CreateDocxFilter(), path);
        // Both rounds write the same file, and it is read before the next round replaces it.
        const CUnicodeString target = folder.File(u"out.docx");
        Quillex::CreateDocxFilter()->Export(document.Get(), target, nullptr, nullptr);
        const std::string body = CWrittenPackage(target).Body();
        // An open tag name without its end, so this also finds leftovers such as <w:tblPr or
        // <w:tblGrid. Word needs at least one row in a table, which is why nothing of it may be
        // written.
        EXPECT_EQ(body.find("<w:tbl"), std::string::npos) << body;
        EXPECT_NE(body.find("<w:t>after</w:t>"), std::string::npos) << body;
    }
}

// A kept package whose parts carry a document type declaration or relationships that leave the
// package: those parts and relationships stay out, the properties part is written anew.
TEST(DocxCrossFormat, HostileKeptPartsStayOut)
{
    const CTempFolder folder;
    const std::string rels = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
    const std::string officeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The declaration stands behind the XML declaration and a comment, so looking only at the
    // first markup would miss it. It has an external entity, e, and a nested one, b, which repeats
    // a four times.
    const std::string doctype = "<?xml version='1.0'?><!-- made by hand --><!DOCTYPE x [<!ENTITY e SYSTEM "
                                "'file:///etc/passwd'><!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;'>]>";
    // The counterpart: a part without a declaration, which has to come through the export byte for
    // byte.
    const std::string app = "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'>"
                            "<Company>Kept</Company></Properties>";
    const CUnicodeString kept = folder.File(u"kept.docx");
    {
        Zlib::CZipArchive zip;
        zip.Create(kept);
        zip.AddData(u"[Content_Types].xml", Korv::CString(DocxTests::mainPartContentTypes));
        // The package's own relationships carry the declaration too, yet the export still needs
        // them to list the properties parts. They are therefore written again and not left out
        // like the custom XML.
        zip.AddData(u"_rels/.rels",
                    Korv::CString(doctype + rels + "<Relationship Id='rId1' Type='" + officeRelationships +
                                  "officeDocument' Target='word/document.xml'/><Relationship Id='rId2' "
                                  "Type='http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                                  "core-properties' Target='docProps/core.xml'/><Relationship Id='rId3' Type='" +
                                  officeRelationships + "extended-properties' Target='docProps/app.xml'/>"
                                  "</Relationships>"));
        // Three cases in one part: an image whose path climbs above the package root, a target
        // inside the package that is itself refused, and an external hyperlink. Only the last one
        // may remain.
        zip.AddData(u"word/_rels/document.xml.rels",
                    Korv::CString(rels + "<Relationship Id='rId5' Type='" + officeRelationships +
                                  "image' Target='../../../../etc/passwd'/><Relationship Id='rId6' Type='" +
                                  officeRelationships + "customXml' Target='../customXml/item1.xml'/>"
                                  "<Relationship Id='rId7' Type='" + officeRelationships +
                                  "hyperlink' Target='https://example.org/' TargetMode='External'/></Relationships>"));
        // Refers to both entities in its content, so a reader that expanded them would have
        // something to expand.
        zip.AddData(u"customXml/item1.xml", Korv::CString(doctype + "<x>&e;&b;</x>"));
        zip.AddData(u"docProps/core.xml",
                    Korv::CString(doctype + "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/"
                                            "2006/metadata/core-properties' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                                            "<dc:title>&e;</dc:title></cp:coreProperties>"));
        zip.AddData(u"docProps/app.xml", Korv::CString(app));
        // The archive has to be complete on disk before the export opens it.
        zip.Close();
    }
    auto document = FrameworkTests::NewDocument();
    // Takes out what a new document already has, so that the body holds just the paragraph added
    // next.
    document->GetBody()->RemoveAllChildren();
    DocxTests::AppendParagraph(*document, *document->GetBody(), u"text");
    // This attribute is how a document carries the package it came from, and it is where the
    // export finds parts to take over. Setting it by hand stands in for an import of the file.
    document->SetAttribute(OXml::docxPackageAttributeName, Korv::CPtr<Quillex::CFileStorage>(new Quillex::CFileStorage(kept)).Get());
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    // The kept core properties are refused, so the title in the output can come only from here. It
    // differs from the kept one, which makes the source of the written title visible.
    info->SetValue(u"title", u"Clean title");
    document->SetAttribute(u"ZVK.Qlx.MetadataInfo", info.Get());

    const CUnicodeString target = folder.File(u"out.docx");
    OXml::ExportDocx(document.Get(), target, 0, nullptr);
    const CWrittenPackage written(target);
    // Part gives this text for a part that is not in the package, so an empty part would not pass.
    EXPECT_EQ(written.Part(u"customXml/item1.xml"), "(missing)");
    const std::string core = written.Part(u"docProps/core.xml");
    EXPECT_EQ(core.find("DOCTYPE"), std::string::npos) << core;
    EXPECT_NE(core.find("<dc:title>Clean title</dc:title>"), std::string::npos) << core;
    EXPECT_EQ(written.Part(u"docProps/app.xml"), app) << "a sound part stays as it was";
    const std::string main = written.Part(u"word/_rels/document.xml.rels");
    EXPECT_EQ(main.find("passwd"), std::string::npos) << main;
    // The relationship has to go together with its part; one left behind would point at nothing.
    EXPECT_EQ(main.find("customXml"), std::string::npos) << main;
    EXPECT_NE(main.find("https://example.org/"), std::string::npos) << "external targets stay";
    const std::string package = written.Part(u"_rels/.rels");
    // The properties part was written anew, so the package's relationships must still lead to it.
    EXPECT_NE(package.find("docProps/core.xml"), std::string::npos) << package;
    EXPECT_EQ(package.find("DOCTYPE"), std::string::npos) << "relationships are written again without it";
}
} // namespace
