// What each importer holds of notes, comments, headers and footers reaches the RTF, the DOCX and
// the .doc writer: every fixture that has them is written in each form and read back, and the
// stories are there with their texts. The properties travel too.
#include "importtestsupport.h"
#include "odftestsupport.h"
#include "storiestestsupport.h"

#include "doc/docfilter.h"
#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "odf/odffilters.h"
#include "rtf/rtffilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
    // Fields stand as object characters, which the story texts leave out.
    {"ods", "odf/sheets.ods", &Quillex::CreateOdsFilter, {"footer: Page", "header: ???"}},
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
            if (OXml::GetIntAttribute(aux, OXml::storyTypeAttributeName, kind) &&
                OXml::GetIntAttribute(aux, OXml::headerFooterTypeAttributeName, type))
                slots[std::string(kind == 5 ? "header " : "footer ") +
                      (type == OXml::headerFooterEven ? "even" : type == OXml::headerFooterFirst ? "first" : "default")] =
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

INSTANTIATE_TEST_SUITE_P(Fixtures, Reach, ::testing::ValuesIn(reachCases),
                         [](const ::testing::TestParamInfo<CReachCase>& info) { return std::string(info.param.name); });
} // namespace
