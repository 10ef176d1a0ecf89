// Imported RTF written back through the filter and read again: the text and the block tree come
// back, and writing that again gives the same bytes. (tables.rtf is left out: its outer cell ends
// with a nested table, which RTF writes with the paragraph that ends a cell, read back as one.)
#include "rtfimporttest.h"

#include "rtf/rtffilter.h"

#include <testsupport/tempfolder.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

namespace
{
std::string TextOf(Text::ITextDocument* document)
{
    return document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).ToUtf8();
}

TEST(RtfRoundTrip, FixturesComeBackThroughTheFilter)
{
    for (const char* name :
         {"sample.rtf", "headers.rtf", "stylesheet.rtf", "pandoc.rtf", "abiword.rtf", "picture.rtf"})
    {
        SCOPED_TRACE(name);
        TestSupport::CTempFolder folder;
        Quillex::CRtfFilter filter;
        const auto source = Korv::CUnicodeString::FromUtf8(
            folder.Write("source.rtf", RtfTest::ReadFixture(std::string("rtf/") + name)));
        const auto first = Korv::CUnicodeString::FromUtf8((folder.Path() + "/first.rtf"));
        const auto second = Korv::CUnicodeString::FromUtf8((folder.Path() + "/second.rtf"));

        Korv::CPtr<Text::ITextDocument> imported = RtfTest::NewDocument();
        Korv::CPtr<Text::ITextDocument> again = RtfTest::NewDocument();
        try
        {
            filter.Import(imported.Get(), source, nullptr, nullptr);
            filter.Export(imported.Get(), first, nullptr, nullptr);
            filter.Import(again.Get(), first, nullptr, nullptr);
            filter.Export(again.Get(), second, nullptr, nullptr);
        }
        catch (const Korv::CException& e)
        {
            FAIL() << e.Describe();
        }
        EXPECT_EQ(TextOf(again.Get()), TextOf(imported.Get()));
        EXPECT_EQ(WordTests::DumpBody(again.Get()), WordTests::DumpBody(imported.Get()));
        // Exporting what came back gives the first export's bytes.
        EXPECT_EQ(TestSupport::ReadFile(folder / "second.rtf"), TestSupport::ReadFile(folder / "first.rtf"));
    }
}
} // namespace
