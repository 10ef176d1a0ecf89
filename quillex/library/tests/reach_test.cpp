// What each importer holds of notes, comments, headers and footers reaches the RTF and the DOCX
// writer: every fixture that has them is written in both forms and read back, and the stories
// are there with their texts. The properties travel too.
#include "importtestsupport.h"
#include "storiestestsupport.h"

#include "doc/docfilter.h"
#include "docx/docxfilters.h"
#include "odf/odffilters.h"
#include "ppt/pptfilter.h"
#include "rtf/rtffilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using DocxTests::CStories;
using FrameworkTests::CTempFolder;

struct CReachCase
{
    const char* name;
    const char* fixture;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    // Sorted as the story collectors sort them.
    std::vector<std::string> stories;
};

const CReachCase reachCases[] = {
    {"odt", "odf/sample.odt", &Quillex::CreateOdtFilter,
     {"comment: A comment on it.", "footer: Page footer", "footnote: The footnote text.", "header: Page header"}},
    // Fields stand as object characters, which the story texts leave out.
    {"ods", "odf/sheets.ods", &Quillex::CreateOdsFilter, {"footer: Page", "header: ???"}},
    // LibreOffice gives the even and first pages footers of their own, and a PAGE result of 0.
    {"doc", "doc/sample.doc", &Quillex::CreateDocFilter,
     {"comment: Remark", "endnote: End note", "footer: ", "footer: Page 0", "footer: Page 0", "footnote: Foot note",
      "header: Even header", "header: First header", "header: Odd header"}},
};

class Reach : public ::testing::TestWithParam<CReachCase>
{
};

TEST_P(Reach, StoriesAndPropertiesReachRtfAndDocx)
{
    const CReachCase& c = GetParam();
    const CTempFolder folder;
    const Korv::CPtr<Text::ITextDocument> source = DocxTests::Import(*c.filter(), FrameworkTests::Fixture(c.fixture));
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
    EXPECT_EQ(fromRtf.properties, sorted) << "through RTF";

    const Korv::CUnicodeString docx = folder.File(u"out.docx");
    Quillex::CreateDocxFilter()->Export(source.Get(), docx, nullptr, nullptr);
    const CStories fromDocx = DocxTests::DocxStories(*DocxTests::Import(*Quillex::CreateDocxFilter(), docx));
    EXPECT_EQ(fromDocx.stories, expected.stories) << "through DOCX";
    EXPECT_EQ(fromDocx.properties, expected.properties) << "through DOCX";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Reach, ::testing::ValuesIn(reachCases),
                         [](const ::testing::TestParamInfo<CReachCase>& info) { return std::string(info.param.name); });
} // namespace
