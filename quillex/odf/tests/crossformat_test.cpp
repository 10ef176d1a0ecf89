// The three kinds through the framework as a host reaches them: detection names the filter, and
// what the import holds (text, tables, lists, notes, headers and footers, pictures) reaches the
// other formats' writers and comes back from them.
#include "odftestsupport.h"

#include <quillex/filters.h>

#include <gtest/gtest.h>

namespace
{
using namespace OdfTests;

Korv::CPtr<Quillex::IQuillex> Entry()
{
    auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    // The EXPECT form is needed because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_TRUE(entry);
    return entry;
}

TEST(OdfFramework, DetectionNamesTheFilterOfEachKind)
{
    const auto entry = Entry();
    // The first pair fixes the element type, and its deduction turns both literals into pointers,
    // so the other rows can be plain braces with literals of other lengths.
    for (const auto& [fixture, name] : {std::pair{"odf/sample.odt", u"OdtFilter"},
                                        {"odf/sheets.ods", u"OdsFilter"},
                                        {"odf/slides.odp", u"OdpFilter"}})
    {
        Quillex::ITextFormatFilter* detected = entry->DetectFilter(FrameworkTests::Fixture(fixture));
        // Stops before GetName would be called on a null filter.
        ASSERT_NE(detected, nullptr) << fixture;
        EXPECT_EQ(detected->GetName(), name);
    }
    EXPECT_NE(entry->GetMetadataFormatFilters()->FindFilter(u"OdtMetadataFilter"), nullptr);
}

// Each fixture is imported with its own filter, exported by four writers and read back by the
// filter that wrote it, which makes twelve round trips.
TEST(OdfFramework, WhatTheImportHoldsReachesTheOtherWriters)
{
    const auto entry = Entry();
    struct
    {
        const char* fixture;
        const char16_t* filter;
        // These are looked for as substrings of the body text read back, so neither their order
        // nor their formatting is compared.
        std::vector<std::string> texts;
    } const cases[] = {
        {"odf/sample.odt", u"OdtFilter",
         {"Sample heading", "Nested item", "Two rows", "Kanji", "Last paragraph"}},
        {"odf/sheets.ods", u"OdsFilter", {"Both fruit", "Pears", "C3", "D3"}},
        {"odf/slides.odp", u"OdpFilter", {"First slide title", "Notes of the first slide", "Point two"}},
    };
    CTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        Quillex::ITextFormatFilter* source = entry->GetTextFormatFilters()->FindFilter(c.filter);
        ASSERT_NE(source, nullptr);
        auto document = Import(*source, FrameworkTests::Fixture(c.fixture));
        for (const char* name : {"RtfFilter", "WordDocXFilter", "PlainTextFilter", "MonolingualDocumentFilter"})
        {
            SCOPED_TRACE(name);
            Quillex::ITextFormatFilter* filter = entry->GetTextFormatFilters()->FindFilter(CUnicodeString::FromUtf8(name));
            ASSERT_NE(filter, nullptr);
            ASSERT_TRUE(filter->CanExportDocumentFrom(c.filter));
            // All cases share the folder, so a later fixture is exported to the same path as an
            // earlier one for the same filter. Each file is therefore read back right after its
            // export.
            const CUnicodeString path = folder.File(u"out." + filter->GetDefaultExtension());
            filter->Export(document.Get(), path, nullptr, nullptr);
            auto back = Import(*filter, path);
            const std::string text = BodyText(*back);
            for (const std::string& expected : c.texts)
                EXPECT_NE(text.find(expected), std::string::npos) << expected;
        }
    }
}
} // namespace
