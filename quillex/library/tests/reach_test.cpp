// What each importer holds of notes, comments, headers and footers reaches the RTF, the DOCX and
// the .doc writer: every fixture that has them is written in each form and read back, and the
// stories are there with their texts. The properties travel too.
#include "importtestsupport.h"
#include "odftestsupport.h"
#include "storiestestsupport.h"

#include "doc/docblockstorage.h"
#include "doc/docfilter.h"
#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "odf/odffilters.h"
#include "pptx/pptxfilter.h"
#include "rtf/rtffilter.h"
#include "xlsx/xlsxfilter.h"

#include "general/imagefetcher.h"
#include "general/outlinelevel.h"

#include <testsupport/command.h>
#include <text/attributeobjects.h>
#include <text/paragraph.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using DocxTests::CStories;
using FrameworkTests::CTempFolder;

struct CReachCase
{
    const char* name;
    // A fixture, or with "inline:" the RTF text of a source written here.
    const char* fixture;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    // Sorted as the story collectors sort them.
    std::vector<std::string> stories;
};

// No RTF fixture has a comment: a source of each story, written here.
const char* const storiesRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Reach title}{\\author Ann Author}}"
    "\\titlepg{\\header\\pard Plain header\\par}{\\footer\\pard Plain footer\\par}{\\headerf\\pard First header\\par}"
    "\\pard Body{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Foot note text\\par} more.\\par"
    "\\pard Ending{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End note text\\par}.\\par"
    "\\pard Commented{\\*\\atnid AA}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation\\pard Comment text\\par}.\\par}";

// Not here: the presentation imports hang slide comments and footers at the slide, with no place
// in the text for a writer to put them, and the workbook and HTML imports keep none of these.
const CReachCase reachCases[] = {
    {"odt", "odf/sample.odt", &Quillex::CreateOdtFilter,
     {"comment: A comment on it.", "footer: Page footer", "footnote: The footnote text.", "header: Page header"}},
    // A page number keeps its text; the sheet name field stands as an object character, which the
    // story texts leave out.
    {"ods", "odf/sheets.ods", &Quillex::CreateOdsFilter, {"footer: Page 1", "header: ???"}},
    // LibreOffice gives the even and first pages footers of their own, and a PAGE result of 0.
    {"rtf", "inline:", &Quillex::CreateRtfFilter,
     {"comment: Comment text", "endnote: End note text", "footer: Plain footer", "footnote: Foot note text",
      "header: First header", "header: Plain header"}},
    {"docx", "docx/structure.docx", &Quillex::CreateDocxFilter,
     {"comment: A comment on a word.", "endnote: \u2020\tThe endnote text.", "footnote: *\tThe footnote text."}},
    // Headers and footers of two sections, the second with even and first pages of its own.
    {"docxsections", "docx/sections.docx", &Quillex::CreateDocxFilter,
     {"footer: ", "footer: Footer of the first section", "footer: Footer of the second section",
      "footer: Footer of the second section", "header: Even header of the second section",
      "header: First header of the second section", "header: Header of the first section",
      "header: Header of the second section"}},
    {"doc", "doc/sample.doc", &Quillex::CreateDocFilter,
     {"comment: Remark", "endnote: End note", "footer: ", "footer: Page 0", "footer: Page 0", "footnote: Foot note",
      "header: Even header", "header: First header", "header: Odd header"}},
};

// RTF times hold whole minutes: the times of a source that has seconds, as RTF keeps them.
std::vector<std::string> InWholeMinutes(std::vector<std::string> properties)
{
    constexpr long long minute = 600000000; // in the 100 ns steps of the stored times
    for (std::string& property : properties)
        for (const std::string key : {"created=", "lastsaved="})
            if (property.rfind(key, 0) == 0)
            {
                const long long time = std::stoll(property.substr(key.size()));
                property = key + std::to_string(time - time % minute);
            }
    return properties;
}

class Reach : public ::testing::TestWithParam<CReachCase>
{
};

TEST_P(Reach, StoriesAndPropertiesReachTheWordWriters)
{
    const CReachCase& c = GetParam();
    const CTempFolder folder;
    const std::string fixture = c.fixture;
    const Korv::CPtr<Text::ITextDocument> source = DocxTests::Import(
        *c.filter(), fixture == "inline:" ? folder.Write(u"source.rtf", Korv::CString(storiesRtf))
                                          : FrameworkTests::Fixture(c.fixture));
    CStories expected{c.stories, {}};
    DocxTests::AddProperties(*source, expected);
    ASSERT_FALSE(expected.properties.empty()) << "every fixture here has properties";

    const Korv::CUnicodeString rtf = folder.File(u"out.rtf");
    Quillex::CreateRtfFilter()->Export(source.Get(), rtf, nullptr, nullptr);
    const Korv::CPtr<Text::ITextDocument> back = DocxTests::Import(*Quillex::CreateRtfFilter(), rtf);
    CStories fromRtf = DocxTests::RtfStories(*back);
    EXPECT_EQ(fromRtf.stories, expected.stories) << "through RTF";
    // The RTF reader keeps \doccomm, which the writer gives the description, under its own name.
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(back->GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    if (Korv::CUnicodeString value; info && info->GetValue(u"doccomm", value))
        fromRtf.properties.push_back("description=" + value.ToUtf8());
    std::sort(fromRtf.properties.begin(), fromRtf.properties.end());
    std::vector<std::string> sorted = expected.properties;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(InWholeMinutes(fromRtf.properties), InWholeMinutes(sorted)) << "through RTF";

    const Korv::CUnicodeString docx = folder.File(u"out.docx");
    Quillex::CreateDocxFilter()->Export(source.Get(), docx, nullptr, nullptr);
    const CStories fromDocx = DocxTests::DocxStories(*DocxTests::Import(*Quillex::CreateDocxFilter(), docx));
    EXPECT_EQ(fromDocx.stories, expected.stories) << "through DOCX";
    EXPECT_EQ(fromDocx.properties, expected.properties) << "through DOCX";

    // The .doc writer gives a document of another filter a file of its three text streams alone,
    // so only a kept .doc brings its properties along.
    const Korv::CUnicodeString doc = folder.File(u"out.doc");
    Quillex::CreateDocFilter()->Export(source.Get(), doc, nullptr, nullptr);
    const CStories fromDoc = DocxTests::RtfStories(*DocxTests::Import(*Quillex::CreateDocFilter(), doc));
    EXPECT_EQ(fromDoc.stories, expected.stories) << "through .doc";
    if (std::string(c.name) == "doc")
    {
        EXPECT_EQ(fromDoc.properties, expected.properties) << "through .doc";
    }
}

// The header and footer texts by their Word slot (0 even header, 1 header, 2 even footer, 3
// footer), as the RTF importer marks them.
std::map<int, std::string> RtfSlots(Text::ITextDocument& document)
{
    std::map<int, std::string> slots;
    for (Text::IBlock* section = document.GetBody()->GetFirstChild(); section; section = section->GetNext())
        for (int i = 0; i < section->GetAuxBodyCount(); ++i)
            if (auto* slot = dynamic_cast<Quillex::CIntStorage*>(section->GetAuxBody(i)->GetAttribute(u"ZVK.Qlx.Doc.HdrIndex")))
                slots[slot->value] = DocxTests::StoryText(document, section->GetAuxBody(i));
    return slots;
}

// The same by the DOCX importer's story kinds and w:type: "header even", "footer default", ...
std::map<std::string, std::string> DocxSlots(Text::ITextDocument& document)
{
    std::map<std::string, std::string> slots;
    for (Text::IBlock* section = document.GetBody()->GetFirstChild(); section; section = section->GetNext())
        for (int i = 0; i < section->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = section->GetAuxBody(i);
            int kind = 0, type = 0;
            if (OXml::GetIntAttribute(aux, Quillex::docxStoryTypeAttributeName, kind) &&
                OXml::GetIntAttribute(aux, Quillex::docxHeaderFooterTypeAttributeName, type))
                slots[std::string(kind == 5 ? "header " : "footer ") +
                      (type == Quillex::docxHeaderFooterEven ? "even" : type == Quillex::docxHeaderFooterFirst ? "first" : "default")] =
                    DocxTests::StoryText(document, aux);
        }
    return slots;
}

// Left and right pages of the first master page that shows a header keep their sides; a hidden
// header and a later master page's give nothing; an endnote stays an endnote.
TEST(ReachOpenDocument, PageSidesMasterPagesAndNoteClasses)
{
    const CTempFolder folder;
    const std::string masters =
        "<style:master-page style:name='Empty'><style:header style:display='false'><text:p>Hidden</text:p>"
        "</style:header></style:master-page>"
        "<style:master-page style:name='Standard'><style:header><text:p>Right head</text:p></style:header>"
        "<style:header-left><text:p>Left head</text:p></style:header-left>"
        "<style:footer><text:p>Right foot</text:p></style:footer>"
        "<style:footer-left><text:p>Left foot</text:p></style:footer-left></style:master-page>"
        "<style:master-page style:name='Other'><style:header><text:p>Other head</text:p></style:header>"
        "</style:master-page>";
    const std::string body =
        "<text:p>Body<text:note text:id='n1' text:note-class='endnote'><text:note-citation>i</text:note-citation>"
        "<text:note-body><text:p>The end note</text:p></text:note-body></text:note> text.</text:p>";
    const Korv::CPtr<Text::ITextDocument> source =
        OdfTests::ImportOdt(OdfTests::WritePackage(folder, OdfTests::Content(body), {}, OdfTests::Styles("", masters)));

    const Korv::CUnicodeString rtf = folder.File(u"out.rtf");
    Quillex::CreateRtfFilter()->Export(source.Get(), rtf, nullptr, nullptr);
    const Korv::CPtr<Text::ITextDocument> fromRtf = DocxTests::Import(*Quillex::CreateRtfFilter(), rtf);
    EXPECT_EQ(RtfSlots(*fromRtf),
              (std::map<int, std::string>{{0, "Left head"}, {1, "Right head"}, {2, "Left foot"}, {3, "Right foot"}}));
    const std::vector<std::string> stories{"endnote: The end note", "footer: Left foot", "footer: Right foot",
                                           "header: Left head", "header: Right head"};
    EXPECT_EQ(DocxTests::RtfStories(*fromRtf).stories, stories);
    EXPECT_NE(FrameworkTests::ReadFile(rtf).Std().find("\\facingp"), std::string::npos) << "left pages of their own";

    const Korv::CUnicodeString docx = folder.File(u"out.docx");
    Quillex::CreateDocxFilter()->Export(source.Get(), docx, nullptr, nullptr);
    const Korv::CPtr<Text::ITextDocument> fromDocx = DocxTests::Import(*Quillex::CreateDocxFilter(), docx);
    EXPECT_EQ(DocxSlots(*fromDocx), (std::map<std::string, std::string>{{"footer default", "Right foot"},
                                                                         {"footer even", "Left foot"},
                                                                         {"header default", "Right head"},
                                                                         {"header even", "Left head"}}));
    EXPECT_EQ(DocxTests::DocxStories(*fromDocx).stories, stories);
    EXPECT_NE(DocxTests::ZipEntries(docx, false)["word/settings.xml"].find("<w:evenAndOddHeaders/>"), std::string::npos);

    // The .doc importer marks a section's slots as the RTF importer does.
    const Korv::CUnicodeString doc = folder.File(u"out.doc");
    Quillex::CreateDocFilter()->Export(source.Get(), doc, nullptr, nullptr);
    const Korv::CPtr<Text::ITextDocument> fromDoc = DocxTests::Import(*Quillex::CreateDocFilter(), doc);
    EXPECT_EQ(RtfSlots(*fromDoc),
              (std::map<int, std::string>{{0, "Left head"}, {1, "Right head"}, {2, "Left foot"}, {3, "Right foot"}}));
    EXPECT_EQ(DocxTests::RtfStories(*fromDoc).stories, stories);
}

// Whether the first .doc section that our .doc import keeps turns on its first page's header and
// footer.
bool DocSectionHasTitlePage(Text::ITextDocument& document)
{
    for (Text::IBlock* block = document.GetBody()->GetFirstChild(); block; block = block->GetNext())
        if (auto* kept = dynamic_cast<Doc::CBlockStorage*>(block->GetAttribute(Quillex::docBlockStorageClassName));
            kept && kept->kind == 1) // a section
            return kept->HasTitlePage();
    return false;
}

// A .doc section that shows a first page of its own keeps it in the RTF writer.
TEST(ReachWord, ADocTitlePageReachesTheRtfWriter)
{
    const Korv::CPtr<Text::ITextDocument> source =
        DocxTests::Import(*Quillex::CreateDocFilter(), FrameworkTests::Fixture("doc/sample.doc"));
    ASSERT_TRUE(DocSectionHasTitlePage(*source)) << "the fixture's first section has a first page of its own";
    const CTempFolder folder;
    const Korv::CUnicodeString rtf = folder.File(u"out.rtf");
    Quillex::CreateRtfFilter()->Export(source.Get(), rtf, nullptr, nullptr);
    EXPECT_NE(FrameworkTests::ReadFile(rtf).Std().find("\\titlepg"), std::string::npos);
}

// A master page's first-page header and footer give the Word-family outputs a first page of its
// own: without it a reader (LibreOffice among them) shows them nowhere.
TEST(ReachOpenDocument, FirstPageHeaderAndFooterTurnOnTheFirstPage)
{
    const CTempFolder folder;
    const std::string masters =
        "<style:master-page style:name='Standard'><style:header><text:p>Running head</text:p></style:header>"
        "<style:header-first><text:p>First head</text:p></style:header-first>"
        "<style:footer-first><text:p>First foot</text:p></style:footer-first></style:master-page>";
    const Korv::CPtr<Text::ITextDocument> source = OdfTests::ImportOdt(
        OdfTests::WritePackage(folder, OdfTests::Content("<text:p>Body</text:p>"), {}, OdfTests::Styles("", masters)));
    const struct
    {
        const char* name;
        Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
        std::function<bool(const Korv::CUnicodeString&)> firstPage;
    } writers[] = {
        {"rtf", &Quillex::CreateRtfFilter,
         [](const Korv::CUnicodeString& path)
         { return FrameworkTests::ReadFile(path).Std().find("\\titlepg") != std::string::npos; }},
        {"docx", &Quillex::CreateDocxFilter,
         [](const Korv::CUnicodeString& path)
         { return DocxTests::ZipEntries(path, false)["word/document.xml"].find("<w:titlePg") != std::string::npos; }},
        {"doc", &Quillex::CreateDocFilter,
         [](const Korv::CUnicodeString& path)
         { return DocSectionHasTitlePage(*DocxTests::Import(*Quillex::CreateDocFilter(), path)); }},
    };
    std::string outputs;
    for (const auto& writer : writers)
    {
        SCOPED_TRACE(writer.name);
        // Of names of their own: LibreOffice names its outputs after them.
        const Korv::CUnicodeString out =
            folder.File(Korv::CUnicodeString::FromUtf8(std::string("out-") + writer.name + "." + writer.name));
        writer.filter()->Export(source.Get(), out, nullptr, nullptr);
        outputs += " '" + out.ToUtf8() + "'";
        EXPECT_TRUE(writer.firstPage(out));
        const Korv::CPtr<Text::ITextDocument> back = DocxTests::Import(*writer.filter(), out);
        const std::vector<std::string> stories = std::string(writer.name) == "docx"
                                                     ? DocxTests::DocxStories(*back).stories
                                                     : DocxTests::RtfStories(*back).stories;
        EXPECT_EQ(stories, (std::vector<std::string>{"footer: First foot", "header: First head", "header: Running head"}));
    }
    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: its reading of the outputs is not checked";
    const std::string office = folder.File(u"office").ToUtf8();
    int status = 0;
    const std::string log =
        TestSupport::RunCommand("cd '" + folder.Path().ToUtf8() + "' && timeout 300 soffice -env:UserInstallation=file://" +
                                    office + "/profile --headless --convert-to fodt --outdir '" + office + "'" + outputs +
                                    " 2>&1",
                                status);
    ASSERT_EQ(status, 0) << log;
    for (const auto& writer : writers)
    {
        SCOPED_TRACE(writer.name);
        const std::string flat =
            FrameworkTests::ReadFile(Korv::CUnicodeString::FromUtf8(office + "/out-" + writer.name + ".fodt")).Std();
        for (const char* text : {"First head", "First foot", "Running head"})
        {
            EXPECT_NE(flat.find(text), std::string::npos) << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Reach, ::testing::ValuesIn(reachCases),
                         [](const ::testing::TestParamInfo<CReachCase>& info) { return std::string(info.param.name); });
} // namespace

namespace
{
// Every source of the table below written by every text writer and read again by our own
// importer of the writer's format: the notes, comments, headers and footers (by kind and text),
// the pictures, the list labels and the title come back as the source has them, except where a
// row names a known gap. LibreOffice, where it is installed, reads each output and finds the same
// texts and pictures.
struct CMatrixSource
{
    const char* name;
    // A fixture, or "inline:" for one of the sources written by the test.
    const char* fixture;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    std::vector<std::string> stories;
    size_t pictures;
    // The list labels in order, after their nesting as tabs (as ListLabels reads them).
    std::vector<std::string> labels;
    // Where set, the title the import must hold as the document's.
    const char* title = nullptr;
    // Properties, "key=value", that every writer holding them keeps ("user:" keys are custom ones).
    std::vector<std::string> properties = {};
    // Whether LibreOffice must find in each document written the texts of the source's headers
    // and footers as headers and footers of its pages.
    bool pageParts = false;
};

// A page with a title and meta properties, a heading, a nested list, the slide fixture's picture
// beside it and a picture given as a data: URL, and a numbered list whose first item holds a table.
const char* const matrixPage =
    "<html><head><title>Page title</title><meta name=\"author\" content=\"Page Author\">"
    "<meta name=\"description\" content=\"Page description\"></head><body><h2>Page heading</h2>"
    "<p>Before <img src=\"pic.png\" width=\"16\" height=\"8\"> after <img width=\"4\" height=\"3\" "
    "src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAEElEQVR4nGP4z8AARww4OQD1MQv1NXv7ggAAAABJRU5ErkJggg==\">."
    "</p><ul><li>One<ul><li>Inner</li></ul></li><li>Two</li></ul>"
    "<ol><li>First<table><tr><td>Cell A</td><td>Cell B</td></tr></table></li><li>Second</li></ol></body></html>";

const CMatrixSource matrixSources[] = {
    {"rtf", "inline:", &Quillex::CreateRtfFilter,
     {"comment: Comment text", "endnote: End note text", "footer: Plain footer", "footnote: Foot note text",
      "header: First header", "header: Plain header"},
     0, {}},
    {"doc", "doc/sample.doc", &Quillex::CreateDocFilter,
     {"comment: Remark", "endnote: End note", "footer: ", "footer: Page 0", "footer: Page 0", "footnote: Foot note",
      "header: Even header", "header: First header", "header: Odd header"},
     1, {"1.", "\ta.", "2."}},
    {"docx", "docx/structure.docx", &Quillex::CreateDocxFilter,
     {"comment: A comment on a word.", "endnote: \u2020\tThe endnote text.", "footnote: *\tThe footnote text."}, 0,
     {"1.", "\ta.", "\tb.", "2.", "\u2022", "\t\u25E6"}},
    {"odt", "odf/sample.odt", &Quillex::CreateOdtFilter,
     {"comment: A comment on it.", "footer: Page footer", "footnote: The footnote text.", "header: Page header"}, 1,
     {"1.", "2.", "\ta.", "\u2022"}},
    {"html", "inline:", &Quillex::CreateHtmlOnLibxmlFilter, {}, 2, {"\u2022", "\t\u2022", "\u2022", "1.", "2."}, "Page title",
     {"creator=Page Author", "description=Page description"}},
    // Headings of heading styles and of a style only its outline level makes one.
    {"outline", "docx/outline.odt", &Quillex::CreateOdtFilter, {}, 0, {}},
    // The description and custom properties of an OpenDocument text.
    {"fields", "metadata/fields.odt", &Quillex::CreateOdtFilter, {}, 0, {}, "Field Notes",
     {"description=Notes taken during the survey", "user:Project=Apollo"}},
    {"xlsx", "xlsx/sample.xlsx", &Quillex::CreateXlsxFilter, {"comment: checked", "comment: net of tax"}, 0, {}},
    // Three master pages taken in turn (the default one twice): each section has its own headers
    // and footers; an empty footer stops the landscape page from showing the one before it, and
    // LibreOffice gave the closing page an empty first page's footer.
    {"masters", "odf/masters.odt", &Quillex::CreateOdtFilter,
     {"footer: ", "footer: ", "footer: Closing footer", "footer: Standard footer", "footer: Standard footer",
      "header: Closing first header", "header: Closing header", "header: Landscape header", "header: Standard header",
      "header: Standard header"},
     0, {}, nullptr, {}, true},
    {"pptx", "pptx/picture.pptx", &Quillex::CreatePptxFilter, {}, 1, {}},
};

enum TStoryReader
{
    readRtf,  // the RTF and .doc importers' marks
    readDocx, // the DOCX importer's story kinds
    readOdt,  // the RTF marks (each section's headers and footers at its block), and the master
              // page's headers and footers at the main body where the text uses one
    readText, // HTML has no stories of its own: each story's text somewhere in the page
};

struct CMatrixWriter
{
    const char* name;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    TStoryReader reader;
};

const CMatrixWriter matrixWriters[] = {
    {"rtf", &Quillex::CreateRtfFilter, readRtf},   {"doc", &Quillex::CreateDocFilter, readRtf},
    {"docx", &Quillex::CreateDocxFilter, readDocx}, {"odt", &Quillex::CreateOdtFilter, readOdt},
    {"html", &Quillex::CreateHtmlFilter, readText}, {"htmlonlibxml", &Quillex::CreateHtmlOnLibxmlFilter, readText},
};

// What a pair loses today, and why.
struct CKnownGap
{
    const char* source;
    std::vector<std::string> writers;
    std::vector<std::string> stories; // those that do not come back
    const char* reason;
};

const CKnownGap knownGaps[] = {
    {"rtf", {"html", "htmlonlibxml"}, {"header: First header"},
     "a page has one running header: a first page's has no place in HTML"},
    {"doc", {"html", "htmlonlibxml"}, {"header: Even header", "header: First header"},
     "a page has one running header: an even or first page's has no place in HTML"},
    {"masters", {"html", "htmlonlibxml"},
     {"footer: Closing footer", "header: Closing first header", "header: Closing header", "header: Landscape header"},
     "a page has one running header and footer: the first section's"},
};

const CKnownGap* FindGap(const std::string& source, const std::string& writer)
{
    for (const CKnownGap& gap : knownGaps)
        if (gap.source == source && std::find(gap.writers.begin(), gap.writers.end(), writer) != gap.writers.end())
            return &gap;
    return nullptr;
}

// A story's text as a page shows it: after its note mark, without the line ends.
std::string PlainStoryText(const std::string& story)
{
    std::string text = story.substr(story.find(": ") + 2);
    if (const size_t tab = text.rfind('\t'); tab != std::string::npos)
        text = text.substr(tab + 1);
    return text;
}

std::string AllText(Text::ITextDocument& document)
{
    std::string text = DocxTests::StoryText(document, document.GetBody());
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
        text += "\n" + DocxTests::StoryText(document, document.GetAuxBody(i));
    for (char& c : text)
        if (c == '\t' || c == '\n')
            c = ' ';
    return text;
}

std::vector<std::string> MatrixStories(Text::ITextDocument& document, TStoryReader reader,
                                       const std::vector<std::string>& expected)
{
    std::vector<std::string> stories;
    switch (reader)
    {
    case readRtf:
        return DocxTests::RtfStories(document).stories;
    case readDocx:
        return DocxTests::DocxStories(document).stories;
    case readOdt:
    {
        stories = DocxTests::RtfStories(document).stories;
        Text::IBody* body = document.GetBody();
        for (int i = 0; i < body->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = body->GetAuxBody(i);
            auto* slot = dynamic_cast<Quillex::CIntStorage*>(aux->GetAttribute(Quillex::headerFooterSlotAttributeName));
            if (slot && aux->GetFirstChild())
                stories.push_back(std::string(slot->value <= 1 || slot->value == Quillex::wordFirstHeader ? "header: " : "footer: ") +
                                  DocxTests::StoryText(document, aux));
        }
        break;
    }
    case readText:
    {
        const std::string text = AllText(document);
        for (const std::string& story : expected)
            if (text.find(PlainStoryText(story)) != std::string::npos)
                stories.push_back(story);
        break;
    }
    }
    std::sort(stories.begin(), stories.end());
    return stories;
}

// The pictures of the main text that hold an image: a floating shape the .doc import keeps for
// its writer (a text box, a drawn rectangle) stands as a picture of no image type.
size_t PictureCount(Text::ITextDocument& document)
{
    size_t count = 0;
    const Korv::CUnicodeString text = document.GetText(document.GetStart().Get(), document.GetEnd().Get(), 0);
    for (int offset = 0; offset < text.Length(); ++offset)
        if (text[offset] == u'\uFFFC')
            if (Text::IPicture* picture =
                    document.GetPicture(document.CreateMovedPosition(document.GetStart().Get(), offset).Get()))
                if (auto* image = dynamic_cast<Quillex::IImageFetcher*>(picture->GetImage()))
                    count += image->GetImageType() != Quillex::imageNone ? 1 : 0;
    return count;
}

// The list labels a reader shows, in order: the plain text writer's, each after its nesting as
// tabs ("1.", "\t" and a bullet). A line of text that only looks like a label counts alike on
// both sides.
std::vector<std::string> ListLabels(Text::ITextDocument& document)
{
    static const std::regex label("^(\t*)([0-9]{1,5}\\.|[a-zA-Z]{1,4}\\.|\xE2\x80\xA2|\xE2\x97\xA6|\xE2\x81\x83) ");
    std::vector<std::string> labels;
    const std::string text = DocxTests::PlainText(document);
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1)
    {
        end = std::min(text.find('\n', start), text.size());
        std::smatch match;
        const std::string line = text.substr(start, end - start);
        if (std::regex_search(line, match, label))
            labels.push_back(match[1].str() + match[2].str());
    }
    return labels;
}

std::string Property(Text::ITextDocument& document, const std::string& key)
{
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document.GetAttribute(u"ZVK.Qlx.MetadataInfo"));
    Korv::CUnicodeString value;
    return info && info->GetValue(Korv::CUnicodeString::FromUtf8(key), value) ? value.ToUtf8() : std::string();
}

std::string Title(Text::ITextDocument& document)
{
    return Property(document, "title");
}

// The properties of the list that the document holds, as "key=value"; a description may come back
// under the name of the binary formats' comments.
std::vector<std::string> HeldProperties(Text::ITextDocument& document, const std::vector<std::string>& expected,
                                        bool customTooHeld)
{
    std::vector<std::string> held;
    for (const std::string& property : expected)
    {
        const std::string key = property.substr(0, property.find('='));
        if (!customTooHeld && key.starts_with("user:"))
            continue;
        std::string value = Property(document, key);
        if (value.empty() && key == "description")
            value = Property(document, "comments");
        held.push_back(key + "=" + value);
    }
    return held;
}

// The paragraphs of the main text that are headings, at their levels.
std::vector<int> Headings(Text::IBlock* block)
{
    std::vector<int> levels;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (dynamic_cast<Text::IParagraph*>(child))
        {
            if (const int level = Quillex::GetHeadingLevel(child))
                levels.push_back(level);
            continue;
        }
        const std::vector<int> inner = Headings(child);
        levels.insert(levels.end(), inner.begin(), inner.end());
    }
    return levels;
}

// The texts of the headers and footers that the master pages of LibreOffice's flat form hold.
std::set<std::string> PagePartTexts(const std::string& flat)
{
    static const std::regex part("<style:(header|footer)(-left|-first|)( [^>]*)?>([\\s\\S]*?)</style:\\1\\2>");
    static const std::regex tag("<[^>]*>|\\s+");
    std::set<std::string> texts;
    const size_t start = flat.find("<office:master-styles>");
    if (start == std::string::npos)
        return texts;
    const std::string masters = flat.substr(start, flat.find("</office:master-styles>") - start);
    for (auto at = std::sregex_iterator(masters.begin(), masters.end(), part); at != std::sregex_iterator(); ++at)
        if (const std::string text = std::regex_replace((*at)[4].str(), tag, ""); !text.empty())
            texts.insert(text);
    return texts;
}

TEST(ReachMatrix, EverySourceReachesEveryTextWriter)
{
    const CTempFolder folder;
    const auto slide = DocxTests::ZipEntries(FrameworkTests::Fixture("pptx/picture.pptx"), false);
    ASSERT_TRUE(slide.contains("ppt/media/image1.png"));
    folder.Write(u"pic.png", Korv::CString(slide.at("ppt/media/image1.png")));
    struct COutput
    {
        std::string source, writer, path;
        std::vector<std::string> stories;
        size_t pictures;
        bool pageParts;
    };
    std::vector<COutput> outputs;
    // The sources under names of their own, for LibreOffice's reading of them.
    std::vector<std::string> sourceCopies;
    for (const CMatrixSource& source : matrixSources)
    {
        SCOPED_TRACE(source.name);
        const std::string name = source.name;
        const Korv::CUnicodeString path =
            name == "rtf"    ? folder.Write(u"source.rtf", Korv::CString(storiesRtf))
            : name == "html" ? folder.Write(u"source.html", Korv::CString(matrixPage))
                             : FrameworkTests::Fixture(source.fixture);
        const Korv::CPtr<Text::ITextDocument> document = DocxTests::Import(*source.filter(), path);
        const std::string extension = path.ToUtf8().substr(path.ToUtf8().rfind('.'));
        sourceCopies.push_back(
            folder.Write(Korv::CUnicodeString::FromUtf8("source-" + name + extension), FrameworkTests::ReadFile(path)).ToUtf8());
        std::vector<std::string> sourceStories = source.stories;
        std::sort(sourceStories.begin(), sourceStories.end());
        EXPECT_EQ(PictureCount(*document), source.pictures);
        const std::string title = Title(*document);
        const std::vector<int> headings = Headings(document->GetBody());
        EXPECT_EQ(ListLabels(*document), source.labels);
        EXPECT_EQ(HeldProperties(*document, source.properties, true), source.properties);
        if (source.title)
        {
            EXPECT_EQ(title, source.title);
        }
        for (const CMatrixWriter& writer : matrixWriters)
        {
            SCOPED_TRACE(writer.name);
            const CKnownGap* gap = FindGap(source.name, writer.name);
            if (gap)
                std::cout << "known gap " << source.name << " -> " << writer.name << ": " << gap->reason << "\n";
            std::vector<std::string> stories;
            std::set_difference(sourceStories.begin(), sourceStories.end(), gap ? gap->stories.begin() : sourceStories.end(),
                                gap ? gap->stories.end() : sourceStories.end(), std::back_inserter(stories));
            const Korv::CPtr<Quillex::ITextFormatFilter> filter = writer.filter();
            const Korv::CUnicodeString out = folder.File(Korv::CUnicodeString::FromUtf8(name + "-" + writer.name + ".") +
                                                         filter->GetDefaultExtension());
            filter->Export(document.Get(), out, nullptr, nullptr);
            const Korv::CPtr<Text::ITextDocument> back = DocxTests::Import(*writer.filter(), out);
            EXPECT_EQ(MatrixStories(*back, writer.reader, sourceStories), stories);
            EXPECT_EQ(PictureCount(*back), source.pictures);
            EXPECT_EQ(Title(*back), title);
            EXPECT_EQ(ListLabels(*back), source.labels);
            EXPECT_EQ(Headings(back->GetBody()), headings) << "headings stay headings at their levels";
            // A page's meta elements hold the known properties, not a source's custom ones.
            const bool page = std::string(writer.name).starts_with("html");
            EXPECT_EQ(HeldProperties(*back, source.properties, !page), HeldProperties(*document, source.properties, !page));
            outputs.push_back({name, writer.name, out.ToUtf8(), stories, source.pictures, source.pageParts && !page});
        }
    }

    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: its reading of the outputs is not checked";
    // Pages are read as text documents, not as web pages; the workbook and the slides have no
    // text document form, and the outputs are held to what the table expects of them.
    std::string documents, pages;
    for (const COutput& output : outputs)
        (output.path.ends_with(".html") ? pages : documents) += " '" + output.path + "'";
    for (const std::string& copy : sourceCopies)
        if (!copy.ends_with(".xlsx") && !copy.ends_with(".pptx"))
            (copy.ends_with(".html") ? pages : documents) += " '" + copy + "'";
    const std::string office = folder.File(u"office").ToUtf8();
    for (const auto& [list, filter] : {std::pair{documents, ""}, std::pair{pages, " --infilter='HTML (StarWriter)'"}})
    {
        int status = 0;
        const std::string log = TestSupport::RunCommand(
            "cd '" + folder.Path().ToUtf8() + "' && timeout 600 soffice -env:UserInstallation=file://" + office +
                "/profile --headless" + filter + " --convert-to fodt --outdir '" + office + "'" + list + " 2>&1",
            status);
        ASSERT_EQ(status, 0) << log;
    }
    auto flatOf = [&](const std::string& path) {
        const std::string stem = path.substr(path.rfind('/') + 1);
        std::ifstream file(office + "/" + stem.substr(0, stem.rfind('.')) + ".fodt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    auto CountOf = [](const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    };
    auto images = [](const std::string& flat) {
        size_t count = 0;
        for (size_t at = flat.find("<draw:image"); at != std::string::npos; at = flat.find("<draw:image", at + 1))
            ++count;
        return count;
    };
    for (const COutput& output : outputs)
    {
        SCOPED_TRACE(output.source + " -> " + output.writer);
        const std::string flat = flatOf(output.path);
        ASSERT_FALSE(flat.empty()) << "LibreOffice read nothing";
        // What LibreOffice shows of the source itself: a field shows its own result there.
        std::string sourceFlat;
        for (const std::string& copy : sourceCopies)
            if (copy.find("/source-" + output.source + ".") != std::string::npos)
                sourceFlat = flatOf(copy);
        for (const std::string& story : output.stories)
        {
            if (sourceFlat.empty() || sourceFlat.find(PlainStoryText(story)) != std::string::npos)
            {
                EXPECT_NE(flat.find(PlainStoryText(story)), std::string::npos) << story;
            }
        }
        EXPECT_EQ(images(flat), sourceFlat.empty() ? output.pictures : images(sourceFlat));
        if (output.pageParts)
        {
            EXPECT_EQ(PagePartTexts(flat), PagePartTexts(sourceFlat)) << "headers and footers of the pages";
        }
        // LibreOffice counts as many headings in the output as in the source.
        if (!sourceFlat.empty())
        {
            EXPECT_EQ(CountOf(flat, "<text:h "), CountOf(sourceFlat, "<text:h ")) << "headings";
        }
    }
}
} // namespace
