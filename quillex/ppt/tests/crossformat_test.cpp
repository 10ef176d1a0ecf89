// A PowerPoint binary presentation through the framework as a host reaches it: detection names
// the filter, the collections hold the text and metadata filters, what the import holds reaches
// the other formats' writers, and the properties are those an independent reader sees.
#include "ppttestsupport.h"

#include <quillex/filters.h>
#include <quillex/metadatainfo.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace PptTests;

namespace
{
Korv::CPtr<Quillex::IQuillex> Entry()
{
    auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    EXPECT_TRUE(entry);
    return entry;
}

// The texts of the sample as LibreOffice lists them, without the listing's marks.
std::vector<std::string> SampleTexts()
{
    // Lines starting with "slide " are left out. Of the others only the part before the first tab
    // is kept, so a line "Title\tshape" gives "Title"; a line without a tab is kept whole.
    std::ifstream in(std::string(QUILLEX_FIXTURES) + "/ppt/sample.slides");
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("slide "))
            texts.push_back(line.substr(0, line.find('\t')));
    return texts;
}
} // namespace

TEST(PptFramework, DetectionFindsTheFilter)
{
    const auto entry = Entry();
    Quillex::ITextFormatFilter* detected = entry->DetectFilter(FrameworkTests::Fixture("ppt/sample.ppt"));
    ASSERT_NE(detected, nullptr);
    EXPECT_EQ(detected->GetName(), CUnicodeString(u"PptFilter"));
    EXPECT_NE(entry->GetTextFormatFilters()->FindFilter(u"PptFilter"), nullptr);
}

// Each filter writes the same imported document and reads its own file back, and the sample's
// texts are then looked for in the result. The filter must also accept PptFilter as the source of
// a document.
TEST(PptFramework, TextReachesTheOtherWriters)
{
    const auto entry = Entry();
    auto document = ImportPpt(FrameworkTests::Fixture("ppt/sample.ppt"));
    CTempFolder folder;
    for (const char* name : {"RtfFilter", "WordDocXFilter", "PlainTextFilter", "MonolingualDocumentFilter"})
    {
        SCOPED_TRACE(name);
        Quillex::ITextFormatFilter* filter = entry->GetTextFormatFilters()->FindFilter(CUnicodeString::FromUtf8(name));
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->CanExportDocumentFrom(u"PptFilter"));
        const CUnicodeString path = folder.File(u"out." + filter->GetDefaultExtension());
        filter->Export(document.Get(), path, nullptr, nullptr);
        // A new document for each filter keeps the text of an earlier round from satisfying the
        // search.
        auto back = FrameworkTests::NewDocument();
        filter->Import(back.Get(), path, nullptr, nullptr);
        const std::string text = BlockText(back->GetBody());
        for (const std::string& line : SampleTexts())
        {
            // A line with an object character counts as found without a search; only plain text
            // has to survive the other format.
            const bool found = line.find("\uFFFC") != std::string::npos || text.find(line) != std::string::npos;
            EXPECT_TRUE(found) << line;
        }
    }
}

TEST(PptFramework, MetadataIsWhatOlefileReads)
{
    const auto entry = Entry();
    Quillex::IMetadataFormatFilterCollection* filters = entry->GetMetadataFormatFilters();
    Quillex::IMetadataFormatFilter* filter = filters->FindFilter(u"PptMetadataFilter");
    ASSERT_NE(filter, nullptr);
    auto info = filter->ReadMetadata(FrameworkTests::Fixture("ppt/sample.ppt"));
    // Maps the names in the fixture to the filter's own, which differ for "author" and "creator".
    // A name missing here makes at() throw.
    const std::map<std::string, std::string> keys = {{"title", "title"}, {"subject", "subject"}, {"author", "creator"}, {"keywords", "keywords"}};
    std::ifstream in(std::string(QUILLEX_FIXTURES) + "/ppt/sample.properties");
    int checked = 0;
    for (std::string line; std::getline(in, line); ++checked)
    {
        const std::string name = line.substr(0, line.find('\t'));
        SCOPED_TRACE(name);
        CUnicodeString value;
        EXPECT_TRUE(info->GetValue(CUnicodeString::FromUtf8(keys.at(name)), value));
        EXPECT_EQ(value.ToUtf8(), line.substr(line.find('\t') + 1));
    }
    // Without this count, a missing or empty fixture would run the loop zero times and pass.
    EXPECT_EQ(checked, 4);
}
