// Custom XML tags: each opening group is kept as its source over the text up to its closing mark,
// and the writer gives the tags back.
#include "rtfimporttest.h"

#include "general/rangedexport.h"
#include "rtf/rtffilter.h"
#include "rtf/rtfstorage.h"

#include <testsupport/tempfolder.h>

#include <text/pattern.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
using RtfTest::CImportedDocument;

// A character of the document as the cases write it: U+FFFC as #, a paragraph end as |.
char Plain(char16_t c)
{
    return c == u'\uFFFC' ? '#' : c == u'\r' || c == u'\n' || c == u'\u2029' ? '|' : static_cast<char>(c);
}

std::string PlainText(Text::ITextDocument* document)
{
    const Korv::CUnicodeString all = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0);
    std::string text;
    for (char16_t c : all.Std())
        text += Plain(c);
    while (!text.empty() && text.back() == '|')
        text.pop_back();
    return text;
}

// The kept tags in the order they opened, each as "source=covered text", separated by spaces.
std::string DumpTags(Text::ITextDocument* document)
{
    const std::u16string text = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Std();
    std::map<std::int32_t, std::pair<std::string, std::string>> tags;
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
    {
        Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(document->GetStart().Get(), i);
        std::vector<Korv::CPtr<Korv::IObject>> values;
        document->GetAttributePatternAt(at.Get())->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
        for (const auto& value : values)
            if (auto* kept = dynamic_cast<Rtf::CDestinationStorage*>(value.Get()))
            {
                auto& tag = tags[kept->record.id];
                tag.first = kept->record.text.Std();
                tag.second += Plain(text[static_cast<std::size_t>(i)]);
            }
    }
    std::string dump;
    for (const auto& [id, tag] : tags)
        dump += (dump.empty() ? "" : " ") + tag.first + "=" + tag.second;
    return dump;
}

TEST(RtfXmlTags, OpeningGroupsAreKeptOverTheTextUpToTheirClosingMark)
{
    struct Case
    {
        const char* body;
        const char* text;
        const char* tags;
    };
    const Case cases[] = {
        {R"(a{\*\xmlopen\xmlns1{\factoidname place}}bc{\*\xmlclose}d)", "abcd", R"(\xmlns1{\factoidname place}=bc)"},
        // Attributes stay part of the kept source; a space after the word is its delimiter.
        {R"({\*\xmlopen \xmlns2{\factoidname date}{\*\xmlattr\xmlattrns0{\*\xmlattrname Month}{\*\xmlattrvalue 1}}})"
         R"(May{\*\xmlclose})",
         "May",
         R"(\xmlns2{\factoidname date}{\*\xmlattr\xmlattrns0{\*\xmlattrname Month}{\*\xmlattrvalue 1}}=May)"},
        // Each closing mark ends the most recent open tag.
        {R"({\*\xmlopen{\xmlname o}}a{\*\xmlopen{\xmlname i}}b{\*\xmlclose}c{\*\xmlclose}d)", "abcd",
         R"({\xmlname o}=abc {\xmlname i}=b)"},
        // An empty tag covers one object character, at a paragraph's start or inside it.
        {R"({\*\xmlopen{\xmlname e}}{\*\xmlclose}a)", "#a", R"({\xmlname e}=#)"},
        {R"(a{\*\xmlopen{\xmlname e}}{\*\xmlclose}b)", "a#b", R"({\xmlname e}=#)"},
        // A tag may span paragraphs.
        {R"({\*\xmlopen{\xmlname p}}a\par b{\*\xmlclose}c)", "a|bc", R"({\xmlname p}=a|b)"},
        // A closing mark without a tag, and a tag never closed, leave nothing.
        {R"({\*\xmlclose}a{\*\xmlopen{\xmlname never}}b)", "ab", ""},
        // Binary data inside the group is skipped over, not read as braces.
        {"{\\*\\xmlopen{\\xmlname b}{\\bin1 }}}x{\\*\\xmlclose}", "x", "{\\xmlname b}{\\bin1 }}=x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        CImportedDocument imported(std::string(R"({\rtf1 )") + c.body + "}");
        EXPECT_EQ(PlainText(imported.document.Get()), c.text);
        EXPECT_EQ(DumpTags(imported.document.Get()), c.tags);
    }
}

TEST(RtfXmlTags, TagsComeBackThroughTheFilter)
{
    const std::string source =
        R"({\rtf1 a{\*\xmlopen\xmlns1{\factoidname place}}b{\*\xmlopen{\xmlname i}}c{\*\xmlclose}d{\*\xmlclose}e\par})";
    TestSupport::CTempFolder folder;
    Quillex::CRtfFilter filter;
    const auto input = Korv::CUnicodeString::FromUtf8(folder.Write("source.rtf", source));
    const auto first = Korv::CUnicodeString::FromUtf8(folder / "first.rtf");
    Korv::CPtr<Text::ITextDocument> imported = RtfTest::NewDocument();
    Korv::CPtr<Text::ITextDocument> again = RtfTest::NewDocument();
    try
    {
        filter.Import(imported.Get(), input, nullptr, nullptr);
        filter.Export(imported.Get(), first, nullptr, nullptr);
        filter.Import(again.Get(), first, nullptr, nullptr);
    }
    catch (const Korv::CException& e)
    {
        FAIL() << e.Describe();
    }
    const std::string written = TestSupport::ReadFile(folder / "first.rtf");
    EXPECT_NE(written.find(R"({\*\xmlopen \xmlns1{\factoidname place}})"), std::string::npos) << written;
    EXPECT_EQ(DumpTags(imported.Get()), R"(\xmlns1{\factoidname place}=bcd {\xmlname i}=c)");
    EXPECT_EQ(DumpTags(again.Get()), DumpTags(imported.Get()));
}
} // namespace
