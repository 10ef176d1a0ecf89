// Documents that other importers made, written as OpenDocument text: their notes, comments,
// headers, footers and properties come back through our own reader, and LibreOffice (where it is
// installed) finds them in the file.
#include "odftestsupport.h"
#include "storiestestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace
{
using namespace OdfTests;

// An RTF source of each story, with a first-page header, a comment's author and properties.
const char* const storiesRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Reach title}{\\author Ann Author}"
    "{\\subject Reach subject}{\\creatim\\yr2024\\mo3\\dy4\\hr5\\min6}}"
    "\\titlepg{\\header\\pard Plain header\\par}{\\footer\\pard Plain footer\\par}{\\headerf\\pard First header\\par}"
    "\\pard Body{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Foot note text\\par} more.\\par"
    "\\pard Ending{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End note text\\par}.\\par"
    "\\pard Commented{\\*\\atnid AA}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation\\pard Comment text\\par}.\\par}";

struct CSourceCase
{
    const char* name;
    const char* fixture; // "inline:" for the RTF above
    const char16_t* filter; // its registered name
    // The stories our reader finds in the .odt, sorted: the headers and footers of every master
    // page the text uses, each section's at its block (where another section has left pages, a
    // section without them shows its one header on both sides).
    std::vector<std::string> stories;
    const char* commentAuthor; // empty: the source names none
    // What LibreOffice's flat form of the .odt holds.
    int notes;
    int annotations;
    std::vector<std::string> pageParts;
};

const CSourceCase sourceCases[] = {
    {"rtf", "inline:", u"RtfFilter",
     {"comment: Comment text", "endnote: End note text", "footer: Plain footer", "footnote: Foot note text",
      "header: First header", "header: Plain header"},
     "Ann", 2, 1, {"<style:footer>", "<style:header-first>", "<style:header>"}},
    {"docx", "docx/structure.docx", u"WordDocXFilter",
     {"comment: A comment on a word.", "endnote: \u2020\tThe endnote text.", "footnote: *\tThe footnote text."},
     "Grace Builder", 2, 1, {}},
    {"docxsections", "docx/sections.docx", u"WordDocXFilter",
     {"footer: ", "footer: Footer of the first section", "footer: Footer of the first section",
      "footer: Footer of the second section", "footer: Footer of the second section",
      "header: Even header of the second section", "header: First header of the second section",
      "header: Header of the first section", "header: Header of the first section",
      "header: Header of the second section"},
     "", 0, 0,
     {"<style:footer>", "<style:header>"}},
    {"doc", "doc/sample.doc", u"WordDocFilter",
     {"comment: Remark", "endnote: End note", "footer: ", "footer: Page 0", "footer: Page 0", "footnote: Foot note",
      "header: Even header", "header: First header", "header: Odd header"},
     "Ann", 2, 1,
     {"<style:footer-first>", "<style:footer-left>", "<style:footer>", "<style:header-first>", "<style:header-left>",
      "<style:header>"}},
};

// The stories of an OpenDocument import: notes and comments as the RTF importer marks them, and
// the headers and footers of the master page, which hang at the main body.
std::vector<std::string> OdfStories(Text::ITextDocument& document)
{
    std::vector<std::string> stories = DocxTests::RtfStories(document).stories;
    Text::IBody* body = document.GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        auto* slot = dynamic_cast<Quillex::CIntStorage*>(aux->GetAttribute(Quillex::headerFooterSlotAttributeName));
        if (slot && aux->GetFirstChild())
            stories.push_back(std::string(slot->value <= 1 || slot->value == Quillex::wordFirstHeader ? "header: "
                                                                                                       : "footer: ") +
                              DocxTests::StoryText(document, aux));
    }
    std::sort(stories.begin(), stories.end());
    return stories;
}

// OpenDocument has no company: the other shared properties, without the zero times that stand
// for a time the source does not have.
std::vector<std::string> Properties(Text::ITextDocument& document)
{
    DocxTests::CStories found;
    DocxTests::AddProperties(document, found);
    std::erase_if(found.properties, [](const std::string& p) {
        return p.rfind("company=", 0) == 0 || (p.size() > 2 && p.compare(p.size() - 2, 2, "=0") == 0);
    });
    std::sort(found.properties.begin(), found.properties.end());
    return found.properties;
}

std::vector<std::string> CommentAuthors(const std::string& content)
{
    std::vector<std::string> authors;
    // A comment over a range is named: its annotation has attributes.
    for (size_t at = content.find("<office:annotation"); at != std::string::npos;
         at = content.find("<office:annotation", at + 1))
    {
        if (content[at + 18] != '>' && content[at + 18] != ' ')
            continue;
        const size_t creator = content.find("<dc:creator>", at);
        const size_t end = content.find("</office:annotation>", at);
        if (creator < end)
            authors.push_back(content.substr(creator + 12, content.find('<', creator + 12) - creator - 12));
        else
            authors.emplace_back();
    }
    return authors;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class FromOthers : public ::testing::TestWithParam<CSourceCase>
{
};

TEST_P(FromOthers, NotesCommentsPagePartsAndPropertiesReachTheOdt)
{
    const CSourceCase& c = GetParam();
    const CTempFolder folder;
    const std::string fixture = c.fixture;
    Quillex::ITextFormatFilter* filter = Filter(c.filter);
    ASSERT_NE(filter, nullptr);
    const Korv::CPtr<Text::ITextDocument> source =
        Import(*filter, fixture == "inline:" ? folder.Write(u"source.rtf", Korv::CString(storiesRtf))
                                             : FrameworkTests::Fixture(c.fixture));
    const CUnicodeString odt = folder.File(u"out.odt");
    Quillex::CreateOdtFilter()->Export(source.Get(), odt, nullptr, nullptr);

    const Korv::CPtr<Text::ITextDocument> back = ImportOdt(odt);
    EXPECT_EQ(OdfStories(*back), c.stories);
    const std::vector<std::string> properties = Properties(*source);
    // No .doc fixture has properties of its own: only zero times.
    EXPECT_EQ(properties.empty(), std::string(c.name) == "doc");
    EXPECT_EQ(Properties(*back), properties);

    const std::vector<CZipEntry> written = ReadZip(odt);
    const std::string content = EntryData(written, "content.xml");
    const std::vector<std::string> authors = CommentAuthors(content);
    ASSERT_EQ(authors.size(), static_cast<size_t>(c.annotations));
    if (!authors.empty())
    {
        EXPECT_EQ(authors[0], c.commentAuthor);
    }
    EXPECT_NE(EntryData(written, "META-INF/manifest.xml").find("manifest:full-path=\"meta.xml\""), std::string::npos);

    if (!HasTool("soffice"))
    {
        std::cout << "soffice is not installed: LibreOffice does not read the export\n";
        return;
    }
    const std::string flat = CPeer().Convert(odt, "fodt");
    EXPECT_EQ(Count(flat, "<text:note "), c.notes);
    // Not the ends of ranged ones.
    EXPECT_EQ(Count(flat, "<office:annotation ") + Count(flat, "<office:annotation>"), c.annotations);
    for (const std::string& part : c.pageParts)
        EXPECT_NE(flat.find(part), std::string::npos) << part;
    if (c.pageParts.empty())
    {
        EXPECT_EQ(flat.find("<style:header>"), std::string::npos);
    }
    std::string title;
    if (auto* info = dynamic_cast<Quillex::IMetadataInfo*>(source->GetAttribute(u"ZVK.Qlx.MetadataInfo")))
        if (Korv::CUnicodeString value; info->GetValue(u"title", value))
            title = value.ToUtf8();
    if (!title.empty())
    {
        EXPECT_NE(flat.find("<dc:title>" + title + "</dc:title>"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, FromOthers, ::testing::ValuesIn(sourceCases),
                         [](const ::testing::TestParamInfo<CSourceCase>& info) { return std::string(info.param.name); });

// The texts of the headings of a content part or a flat document, in order.
std::vector<std::string> Headings(const std::string& xml)
{
    std::vector<std::string> headings;
    const std::regex tag("<[^>]*>");
    for (size_t at = xml.find("<text:h "); at != std::string::npos; at = xml.find("<text:h ", at + 1))
    {
        const size_t text = xml.find('>', at) + 1;
        headings.push_back(std::regex_replace(xml.substr(text, xml.find("</text:h>", text) - text), tag, ""));
    }
    return headings;
}

// A paragraph of a heading style is a heading of that style's level, outside any list when the
// source shows no number for it; LibreOffice counts as many as the source has.
TEST(OdfFromOthers, HeadingsStayHeadings)
{
    const char* const rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\stylesheet{\\s0 Normal;}"
        "{\\s1\\outlinelevel0 heading 1;}{\\s2\\sbasedon1\\outlinelevel1 heading 2;}{\\s3\\sbasedon2 Chapter;}}"
        "\\pard\\s1 Top\\par\\pard\\s0 Body\\par\\pard\\s2 Below\\par\\pard\\s3 Based\\par\\pard Heading 1\\par}";
    struct
    {
        const char* fixture; // null: the RTF above
        const char16_t* filter;
        std::vector<std::string> headings;
        std::vector<std::string> levels; // of text:outline-level, in order
    } const cases[] = {
        {"docx/headings.docx", u"WordDocXFilter", {"Alpha", "Beta", "Gamma"}, {"1", "2", "3"}},
        {"doc/headings.doc", u"WordDocFilter", {"Alpha", "Beta", "Gamma"}, {"1", "2", "3"}},
        // A style based on a heading style is a heading of its level; text that reads like a
        // style name is none.
        {nullptr, u"RtfFilter", {"Top", "Below", "Based"}, {"1", "2", "2"}},
    };
    const bool office = HasTool("soffice");
    if (!office)
        std::cout << "soffice is not installed: LibreOffice's headings are not counted\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture ? c.fixture : "rtf");
        const CTempFolder folder;
        const auto source = Import(*Filter(c.filter), c.fixture ? FrameworkTests::Fixture(c.fixture)
                                                                : folder.Write(u"in.rtf", Korv::CString(rtf)));
        const CUnicodeString odt = folder.File(u"out.odt");
        Filter(u"OdtFilter")->Export(source.Get(), odt, nullptr, nullptr);
        const std::string content = EntryData(ReadZip(odt), "content.xml");
        EXPECT_EQ(Headings(content), c.headings) << content;
        std::vector<std::string> levels;
        const std::regex level("<text:h [^>]*text:outline-level=\"([0-9])\"");
        for (auto it = std::sregex_iterator(content.begin(), content.end(), level); it != std::sregex_iterator(); ++it)
            levels.push_back((*it)[1]);
        EXPECT_EQ(levels, c.levels);
        // No number is shown: the headings stand outside lists.
        EXPECT_EQ(content.find("<text:list-item><text:h"), std::string::npos) << content;
        if (office)
        {
            EXPECT_EQ(Headings(CPeer().Convert(odt, "fodt")), c.headings);
        }
    }
}
// Fields of a Word-family source become OpenDocument fields holding their text; a date picture
// becomes a data style; a code without a field of its own leaves its text.
TEST(OdfFromOthers, FieldsBecomeOdfFieldsWithTheirText)
{
    struct
    {
        const char* code; // as RTF writes it
        const char* result;
        std::vector<std::string> written; // in content.xml; empty: no field element
    } const cases[] = {
        {"PAGE", "3", {"<text:page-number text:select-page=\"current\">3</text:page-number>"}},
        {"NUMPAGES \\\\* MERGEFORMAT", "9", {"<text:page-count>9</text:page-count>"}},
        {"TITLE", "Reach title", {"<text:title>Reach title</text:title>"}},
        {"AUTHOR", "Ann", {"<text:initial-creator>Ann</text:initial-creator>"}},
        {"DATE \\\\@ \"d MMMM yyyy\"", "4 March 2024",
         {"<text:date text:fixed=\"false\" style:data-style-name=\"QDS1\">4 March 2024</text:date>",
          "<number:date-style style:name=\"QDS1\"><number:day/><number:text> </number:text>"
          "<number:month number:style=\"long\" number:textual=\"true\"/><number:text> </number:text>"
          "<number:year number:style=\"long\"/></number:date-style>"}},
        {"TIME \\\\@ \"HH:mm\"", "05:06",
         {"<text:time text:fixed=\"false\" style:data-style-name=\"QDS2\">05:06</text:time>",
          "<number:time-style style:name=\"QDS2\"><number:hours number:style=\"long\"/><number:text>:</number:text>"
          "<number:minutes number:style=\"long\"/></number:time-style>"}},
        {"SEQ Figure \\\\* ARABIC", "2",
         {"<text:sequence text:name=\"Figure\" text:formula=\"ooow:Figure+1\" style:num-format=\"1\">2</text:sequence>"}},
        {"REF target \\\\h", "Target text",
         {"<text:bookmark-ref text:reference-format=\"text\" text:ref-name=\"target\">Target text</text:bookmark-ref>"}},
        {"STYLEREF \"heading 1\"", "Chapter one",
         {"<text:chapter text:display=\"name\" text:outline-level=\"1\">Chapter one</text:chapter>"}},
        {"MERGEFIELD Name", "Kept text", {}},
    };
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Reach title}}";
    for (const auto& c : cases)
        rtf += std::string("\\pard Field {\\field{\\*\\fldinst ") + c.code + "}{\\fldrslt " + c.result + "}}.\\par";
    rtf += "}";
    const CTempFolder folder;
    const auto source = Import(*Filter(u"RtfFilter"), folder.Write(u"in.rtf", Korv::CString(rtf)));
    const CUnicodeString odt = folder.File(u"out.odt");
    Filter(u"OdtFilter")->Export(source.Get(), odt, nullptr, nullptr);
    const std::string content = EntryData(ReadZip(odt), "content.xml");
    const std::string text = BodyText(*ImportOdt(odt));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        for (const std::string& written : c.written)
            EXPECT_NE(content.find(written), std::string::npos) << content;
        EXPECT_NE(text.find(std::string("Field ") + c.result + ".\n"), std::string::npos) << text;
    }
    EXPECT_EQ(content.find("MERGEFIELD"), std::string::npos);
    if (!HasTool("soffice"))
        return;
    // LibreOffice takes each as its field, showing the text written.
    const std::string flat = CPeer().Convert(odt, "fodt");
    for (const char* element : {"<text:page-number", "<text:page-count", "<text:title", "<text:date ", "<text:time ",
                                "<text:sequence ", "<text:bookmark-ref ", "<text:chapter "})
        EXPECT_NE(flat.find(element), std::string::npos) << element;
}

// Each section's own headers and footers get a master page that its first paragraph begins.
TEST(OdfFromOthers, EverySectionsHeadersGetAMasterPage)
{
    const char* const rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
        "{\\header\\pard First header\\par}{\\footer\\pard First footer\\par}\\pard One\\par\\sect"
        "\\sectd{\\header\\pard Second header\\par}\\pard Two\\par\\sect"
        "\\sectd{\\header\\pard Third header\\par}{\\footer\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}\\par}"
        "\\pard Three\\par}";
    const CTempFolder folder;
    const auto source = Import(*Filter(u"RtfFilter"), folder.Write(u"in.rtf", Korv::CString(rtf)));
    const CUnicodeString odt = folder.File(u"out.odt");
    Filter(u"OdtFilter")->Export(source.Get(), odt, nullptr, nullptr);
    const auto written = ReadZip(odt);
    const std::string styles = EntryData(written, "styles.xml");
    const std::string content = EntryData(written, "content.xml");
    // The pages in order, each with its own header (and footer), as their text shows them.
    const std::regex tag("<[^>]*>");
    std::vector<std::string> pages;
    const std::regex page("<style:master-page style:name=\"([^\"]*)\"[^>]*>(.*?)</style:master-page>");
    for (auto it = std::sregex_iterator(styles.begin(), styles.end(), page); it != std::sregex_iterator(); ++it)
        pages.push_back((*it)[1].str() + ": " + std::regex_replace((*it)[2].str(), tag, "|"));
    const std::regex bars("\\|+");
    for (std::string& p : pages)
        p = std::regex_replace(p, bars, "|");
    EXPECT_EQ(pages, (std::vector<std::string>{"Standard: |First header|First footer|", "Section2: |Second header|",
                                               "Section3: |Third header|Page|3|"}));
    EXPECT_NE(styles.find("<text:page-number text:select-page=\"current\">3</text:page-number>"), std::string::npos);
    for (const char* page : {"Section2", "Section3"})
        EXPECT_NE(content.find(std::string("style:master-page-name=\"") + page + "\""), std::string::npos) << content;
    if (!HasTool("soffice"))
        return;
    const std::string flat = CPeer().Convert(odt, "fodt");
    for (const char* header : {"First header", "Second header", "Third header", "First footer"})
        EXPECT_NE(flat.find(header), std::string::npos) << header;
}

// A section of its own page size and orientation gets a page layout of its own, whichever
// Word-family import kept it: DOCX section properties, RTF section words over the document's
// page, .doc section sprms. A landscape section stays landscape, with the headers and footers of
// each section; a single-section document's page becomes the one master page's.
struct CPageCase
{
    const char* name;
    const char* fixture; // "inline:" for the RTF of rtf
    const char* rtf;
    const char16_t* filter;
    std::vector<std::string> expected; // in styles.xml
    int landscapeLayouts;              // as LibreOffice reads the .odt
    int headersAndFooters;             // bodies LibreOffice finds in the master pages
};

void PrintTo(const CPageCase& c, std::ostream* os)
{
    *os << c.name;
}

const CPageCase pageCases[] = {
    {"docx", "docx/sections.docx", "", u"WordDocXFilter",
     {"<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"595.3pt\" "
      "fo:page-height=\"841.9pt\" style:print-orientation=\"portrait\"/>",
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"841.9pt\" "
      "fo:page-height=\"595.3pt\" style:print-orientation=\"landscape\"/>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">",
      "style:page-layout-name=\"pm2\"><style:header>"},
     1, 8},
    // LibreOffice writes the A5 landscape section's size without \lndscpsxn.
    {"rtfsections", "pages/pages.rtf", "", u"RtfFilter",
     {"<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"595.3pt\" "
      "fo:page-height=\"841.9pt\" style:print-orientation=\"portrait\"/>",
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"595.3pt\" "
      "fo:page-height=\"419.55pt\" style:print-orientation=\"landscape\"/>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"><style:header>", "Portrait header",
      "<style:master-page style:name=\"Section2\" style:page-layout-name=\"pm2\"><style:header>", "Landscape header"},
     1, 2},
    // LibreOffice's .doc holds empty first and left page headers too.
    {"docsections", "pages/pages.doc", "", u"WordDocFilter",
     {"<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"595.3pt\" "
      "fo:page-height=\"841.9pt\" style:print-orientation=\"portrait\"/>",
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"595.3pt\" "
      "fo:page-height=\"419.55pt\" style:print-orientation=\"landscape\"/>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"><style:header>", "Portrait header",
      "<style:master-page style:name=\"Section2\" style:page-layout-name=\"pm2\"><style:header>", "Landscape header"},
     1, 5},
    {"rtfletter", "pages/landscape.rtf", "", u"RtfFilter",
     {"<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"792pt\" "
      "fo:page-height=\"612pt\" style:print-orientation=\"landscape\"/>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"},
     1, 0},
    {"docletter", "pages/landscape.doc", "", u"WordDocFilter",
     {"<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"792pt\" "
      "fo:page-height=\"612pt\" style:print-orientation=\"landscape\"/>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"},
     1, 0},
    // A section that names nothing of its page takes the document's, orientation included; a
    // later one of its own size is landscape by that size.
    {"rtfdocumentpage", "inline:",
     "{\\rtf1\\ansi\\paperw16838\\paperh11906\\landscape\\pard Wide\\par\\sect"
     "\\sectd\\pgwsxn11906\\pghsxn16838\\pard Tall\\par\\sect\\sectd\\pgwsxn16838\\pghsxn11906\\pard Wide again\\par}",
     u"RtfFilter",
     {"<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"841.9pt\" "
      "fo:page-height=\"595.3pt\" style:print-orientation=\"landscape\"/>",
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"595.3pt\" "
      "fo:page-height=\"841.9pt\" style:print-orientation=\"portrait\"/>",
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>",
      "<style:master-page style:name=\"Section2\" style:page-layout-name=\"pm2\"/>",
      "<style:master-page style:name=\"Section3\" style:page-layout-name=\"pm1\"/>"},
     1, 0},
    // A size no page has is left to the reader.
    {"rtfoversize", "inline:", "{\\rtf1\\ansi\\paperw40000\\paperh12240\\pard Huge\\par}", u"RtfFilter", {}, 0, 0},
};

class OdfPages : public ::testing::TestWithParam<CPageCase>
{
};

TEST_P(OdfPages, ASectionsPageReachesItsPageLayout)
{
    const CPageCase& c = GetParam();
    const CTempFolder folder;
    const auto source = Import(*Filter(c.filter), std::string(c.fixture) == "inline:"
                                                      ? folder.Write(u"in.rtf", Korv::CString(c.rtf))
                                                      : FrameworkTests::Fixture(c.fixture));
    const CUnicodeString odt = folder.File(u"out.odt");
    Filter(u"OdtFilter")->Export(source.Get(), odt, nullptr, nullptr);
    const std::string styles = EntryData(ReadZip(odt), "styles.xml");
    for (const std::string& expected : c.expected)
        EXPECT_NE(styles.find(expected), std::string::npos) << expected << "\n" << styles;
    if (c.expected.empty())
    {
        EXPECT_EQ(styles.find("<style:page-layout"), std::string::npos) << styles;
    }
    if (!HasTool("soffice"))
        return;
    // LibreOffice shows the landscape pages and every header and footer body.
    const std::string flat = CPeer().Convert(odt, "fodt");
    const std::regex landscape("style:print-orientation=\"landscape\"");
    EXPECT_EQ(std::distance(std::sregex_iterator(flat.begin(), flat.end(), landscape), std::sregex_iterator()),
              c.landscapeLayouts);
    const std::regex part("<style:(header|footer)(-left|-first)?>");
    EXPECT_EQ(std::distance(std::sregex_iterator(flat.begin(), flat.end(), part), std::sregex_iterator()),
              c.headersAndFooters);
}

INSTANTIATE_TEST_SUITE_P(Sources, OdfPages, ::testing::ValuesIn(pageCases),
                         [](const ::testing::TestParamInfo<CPageCase>& info) { return std::string(info.param.name); });
} // namespace
