#include "metadata/htmlmetadata.h"

#include "metadatatestsupport.h"

#include "general/metadatainfo.h"

#include <testsupport/tempfolder.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/time.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MetadataTests::CValues;

namespace
{
// Every meta element of the page read in document order into one object.
CValues ReadPage(const std::string& html)
{
    HtmlOnLibxml::CHtmlDocument page;
    Korv::CMemoryFile file(html.data(), static_cast<int>(html.size()));
    page.Load(file);
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    std::vector<HtmlOnLibxml::CHtmlItem> stack{page};
    while (!stack.empty())
    {
        HtmlOnLibxml::CHtmlItem item = stack.back();
        stack.pop_back();
        Korv::CUnicodeString name;
        if (item.GetType() == HtmlOnLibxml::itemElement && item.GetName(name) && name == u"meta")
            MetadataFormats::ReadHtmlMetadata(item, info.Get());
        std::vector<HtmlOnLibxml::CHtmlItem> children;
        HtmlOnLibxml::CHtmlItem child;
        for (bool more = item.GetFirstChild(child); more; more = item.GetNextChild(child, child))
            children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return MetadataTests::Values(*info);
}
} // namespace

TEST(HtmlMetadata, EveryAttributeOfTheMetaElements)
{
    struct Case
    {
        const char* what;
        std::string html;
        CValues values;
    };
    const Case cases[] = {
        {"a name and its content", "<meta name=\"keywords\" content=\"red, green\">",
         {{"html:name", "keywords"}, {"html:content", "red, green"}}},
        {"the last element wins", "<meta name=author content=Ann><meta name=description content=\"A page\">",
         {{"html:name", "description"}, {"html:content", "A page"}}},
        {"a charset", "<meta charset=utf-8>", {{"html:charset", "utf-8"}}},
        {"an empty value adds nothing and keeps an earlier one",
         "<meta name=a content=kept><meta name=b content=\"\">", {{"html:name", "b"}, {"html:content", "kept"}}},
        {"an attribute without a value", "<meta itemprop name=x>", {{"html:name", "x"}}},
        {"names as the parser gives them", "<meta HTTP-EQUIV=Refresh CONTENT=5>",
         {{"html:http-equiv", "Refresh"}, {"html:content", "5"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadPage(c.html), c.values);
    }
    EXPECT_THROW(MetadataFormats::ReadHtmlMetadata(HtmlOnLibxml::CHtmlItem(), nullptr), Korv::CInternalError);
}

TEST(HtmlMetadata, TheHeadsOfTheHtmlFixtures)
{
    const std::string dir = std::string(QUILLEX_FIXTURES) + "/html/";
    EXPECT_EQ(ReadPage(TestSupport::ReadFile(dir + "sample.html")),
              (CValues{{"html:charset", "utf-8"},
                       {"html:name", "viewport"},
                       {"html:content", "width=device-width, initial-scale=1.0, user-scalable=yes"}}));
    EXPECT_EQ(ReadPage(TestSupport::ReadFile(dir + "writer.html")),
              (CValues{{"html:http-equiv", "content-type"}, {"html:name", "changed"}, {"html:content", "00:00:00"}}));
}

// A meta element's name and content as the property of the document's own key that writers of
// other formats write: the common names and Dublin Core's, each key under its own name, dates as
// time numbers; names of no property, empty contents and dates that do not parse add nothing.
TEST(HtmlMetadata, NamedMetaElementsGiveTheDocumentsProperties)
{
    Korv::CUnicodeString created;
    ASSERT_TRUE(Quillex::FormatTimeAsNumber(Korv::CTime::CreateFromTimeGmt(2024, 3, 5) + Korv::CTimeSpan::FromSeconds(37230), created));
    const struct
    {
        const char* name;
        const char* content;
        const char* key; // null: nothing added
        std::string value;
    } cases[] = {
        {"author", "Ann Author", "creator", "Ann Author"},
        {"DC.Creator", "Ann", "creator", "Ann"},
        {"description", " A page ", "description", "A page"},
        {"keywords", "red, green", "keywords", "red, green"},
        {"classification", "Subject", "subject", "Subject"},
        {"subject", "Subject", "subject", "Subject"},
        {"changedby", "Bob", "lastauthor", "Bob"},
        {"company", "Acme", "company", "Acme"},
        {"created", "2024-03-05T10:20:30", "created", created.ToUtf8()},
        {"created", "2024-03-05T10:20:30Z", "created", created.ToUtf8()},
        {"created", "yesterday", nullptr, ""},
        {"title", "Not the title", nullptr, ""},
        {"viewport", "width=device-width", nullptr, ""},
        {"author", "", nullptr, ""},
        {"", "orphan", nullptr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.content);
        Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
        MetadataFormats::AddHtmlMetaProperty(Korv::CUnicodeString::FromUtf8(c.name),
                                             Korv::CUnicodeString::FromUtf8(c.content), info.Get());
        CValues expected;
        if (c.key)
            expected = {{c.key, c.value}};
        EXPECT_EQ(MetadataTests::Values(*info), expected);
    }
}
