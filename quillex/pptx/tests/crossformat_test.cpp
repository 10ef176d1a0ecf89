// A presentation through the framework as a host reaches it: detection names the filter, the
// collection holds both filters in their places, and what the import holds reaches the other
// formats' writers and comes back from them.
#include "pptxtestsupport.h"

#include <quillex/filters.h>

#include <gtest/gtest.h>

namespace
{
using namespace PptxTests;

Korv::CPtr<Quillex::IQuillex> Entry()
{
    auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    EXPECT_TRUE(entry);
    return entry;
}

TEST(PptxFramework, DetectionAndCollectionPlaces)
{
    const auto entry = Entry();
    Quillex::ITextFormatFilterCollection* filters = entry->GetTextFormatFilters();
    int plain = -1, zip = -1, flat = -1;
    for (int i = 0; i < filters->GetCount(); ++i)
    {
        const CUnicodeString name = filters->GetFilter(i)->GetName();
        plain = name == u"PlainTextFilter" ? i : plain;
        zip = name == u"PptxFilter" ? i : zip;
        flat = name == u"PptxXmlFilter" ? i : flat;
    }
    EXPECT_LT(plain, zip);
    EXPECT_EQ(flat, zip + 1);
    for (const auto& [fixture, name] : {std::pair{"pptx/sample.pptx", u"PptxFilter"}, {"pptx/sample-flat.xml", u"PptxXmlFilter"}})
    {
        Quillex::ITextFormatFilter* detected = entry->DetectFilter(FrameworkTests::Fixture(fixture));
        ASSERT_NE(detected, nullptr) << fixture;
        EXPECT_EQ(detected->GetName(), name);
    }
}

// Every slide's shape texts and notes survive the other formats' writers.
TEST(PptxFramework, TextReachesTheOtherWriters)
{
    const auto entry = Entry();
    auto document = ImportPptx(FrameworkTests::Fixture("pptx/sample.pptx"));
    std::vector<std::string> expected;
    for (const std::string& line : Lines(SlideTexts(*document)))
        if (!line.starts_with("slide "))
            expected.push_back(line.substr(0, line.find('\t')));
    CTempFolder folder;
    for (const char* name : {"RtfFilter", "WordDocXFilter", "PlainTextFilter", "MonolingualDocumentFilter"})
    {
        SCOPED_TRACE(name);
        Quillex::ITextFormatFilter* filter = entry->GetTextFormatFilters()->FindFilter(CUnicodeString::FromUtf8(name));
        ASSERT_NE(filter, nullptr);
        ASSERT_TRUE(filter->CanExportDocumentFrom(u"PptxFilter"));
        const CUnicodeString path = folder.File(u"out." + filter->GetDefaultExtension());
        filter->Export(document.Get(), path, nullptr, nullptr);
        auto back = Import(*filter, path);
        const std::string text = BlockText(back->GetBody());
        for (const std::string& line : expected)
            EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}
} // namespace
