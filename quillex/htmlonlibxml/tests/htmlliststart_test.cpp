// Where the labels of an ordered list start, in both HTML filters: the imports read an ol's start
// value, and the writers give each numbered list the value its first label has, also where the
// list goes on counting a list before it.
#include "importtestsupport.h"

#include "general/listnumbering.h"
#include "general/rangedexport.h"
#include "general/storagefunctions.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using CFilterMaker = Korv::CPtr<Quillex::ITextFormatFilter> (*)();
using DocxTests::CTempFolder;
using Korv::CUnicodeString;

const struct
{
    const char* name;
    CFilterMaker filter;
} filters[] = {{"html", &Quillex::CreateHtmlFilter}, {"htmlonlibxml", &Quillex::CreateHtmlOnLibxmlFilter}};

Korv::CPtr<Text::ITextDocument> ImportPage(CFilterMaker filter, const std::string& page)
{
    const CTempFolder folder;
    return DocxTests::Import(*filter(), folder.Write(u"page.html", Korv::CString(page)));
}

void CollectLists(Text::IBlock* block, std::vector<Text::IBlock*>& lists)
{
    if (dynamic_cast<Text::IList*>(block))
        lists.push_back(block);
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        CollectLists(child, lists);
}

std::vector<Text::IBlock*> Lists(Text::ITextDocument& document)
{
    std::vector<Text::IBlock*> lists;
    CollectLists(document.GetBody(), lists);
    return lists;
}

std::optional<int> StartOf(Text::IBlock* list)
{
    int start = 0;
    if (!Quillex::TryGetStoredValue(list, Quillex::listStartAttributeName, start))
        return std::nullopt;
    return start;
}

// Without its kept markup, as a document of another importer: its lists are written from the
// model.
void DropKeptMarkup(Text::IBlock* block)
{
    block->SetAttribute(Quillex::rangedAttributeName, nullptr);
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        DropKeptMarkup(child);
}

// The start tags of the page's lists and items, in order, as "OL", "OL start=3", "UL" or "LI".
std::vector<std::string> ListTags(const std::string& page)
{
    std::vector<std::string> tags;
    for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1))
    {
        const std::string name = page.substr(at + 1, 2);
        if ((name != "OL" && name != "UL" && name != "LI") || (page[at + 3] != ' ' && page[at + 3] != '>'))
            continue;
        const std::string tag = page.substr(at, page.find('>', at) - at);
        std::string text = name;
        if (const size_t start = tag.find(" start=\""); start != std::string::npos)
            text += " start=" + tag.substr(start + 8, tag.find('"', start + 8) - start - 8);
        tags.push_back(text);
    }
    return tags;
}

TEST(HtmlListStart, BothImportsReadTheStartOfAnOrderedList)
{
    const struct
    {
        const char* list;
        std::optional<int> start;
    } cases[] = {
        {"<ol start=\"3\">", 3},
        {"<ol start=\" 7 \">", 7},
        {"<ol start=\"0\">", 0},
        // The word processors take no count below 0 or above 32767.
        {"<ol start=\"-2\">", 0},
        {"<ol start=\"40000\">", 32767},
        {"<ol start=\"x\">", std::nullopt},
        {"<ol start=\"\">", std::nullopt},
        {"<ol>", std::nullopt},
        // A browser shows bullets whatever the start.
        {"<ul start=\"3\">", std::nullopt},
    };
    for (const auto& filter : filters)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(filter.name) + " " + c.list);
            const auto document = ImportPage(filter.filter, std::string("<html><body>") + c.list + "<li>a</li></ol></body></html>");
            const std::vector<Text::IBlock*> lists = Lists(*document);
            ASSERT_EQ(lists.size(), 1u);
            EXPECT_EQ(StartOf(lists[0]), c.start);
        }
}

TEST(HtmlListStart, ListsThatGoOnCountingSayWhereTheirLabelsStart)
{
    struct CNumbering
    {
        const char* counter;
        int start;
        const char* restart;
    };
    const struct
    {
        const char* name;
        const char* body;
        // For each list of the page in document order; a null counter leaves the list alone.
        std::vector<CNumbering> numbering;
        std::vector<std::string> tags;
    } cases[] = {
        {"own start", "<ol><li>a</li><li>b</li></ol>", {{"", 3, ""}}, {"OL start=3", "LI", "LI"}},
        {"one count", "<ol><li>a</li><li>b</li></ol><p>x</p><ol><li>c</li></ol><p>y</p><ol><li>d</li></ol>",
         {{"c", 1, ""}, {"c", 1, ""}, {"c", 1, ""}}, {"OL", "LI", "LI", "OL start=3", "LI", "OL start=4", "LI"}},
        {"a count from 5", "<ol><li>a</li></ol><p>x</p><ol><li>b</li></ol>", {{"c", 5, ""}, {"c", 5, ""}},
         {"OL start=5", "LI", "OL start=6", "LI"}},
        {"two counts", "<ol><li>a</li><li>b</li></ol><p>x</p><ol><li>c</li></ol>", {{"c", 1, ""}, {"d", 1, ""}},
         {"OL", "LI", "LI", "OL", "LI"}},
        {"restarted", "<ol><li>a</li></ol><p>x</p><ol><li>b</li></ol><p>y</p><ol><li>c</li></ol>",
         {{"c", 1, ""}, {"c", 1, ""}, {"c", 1, "r"}}, {"OL", "LI", "OL start=2", "LI", "OL", "LI"}},
        // The inner list counts on its own; the outer count goes on after it.
        {"nested", "<ol><li>a<ol><li>in</li></ol></li><li>b</li></ol><p>x</p><ol><li>c</li></ol>",
         {{"c", 1, ""}, {nullptr, 0, nullptr}, {"c", 1, ""}}, {"OL", "LI", "OL", "LI", "LI", "OL start=3", "LI"}},
        // An item that begins with a nested list shows no label of its own: it is written inside the
        // item before, and b is the second label.
        {"item of a nested list alone", "<ol><li>a</li><li><ol><li>in</li></ol></li><li>b</li></ol><p>x</p><ol><li>c</li></ol>",
         {{"c", 1, ""}, {nullptr, 0, nullptr}, {"c", 1, ""}}, {"OL", "LI", "OL", "LI", "LI", "OL start=3", "LI"}},
        {"bullets", "<ul><li>a</li></ul><p>x</p><ul><li>b</li></ul>", {{"c", 1, ""}, {"c", 1, ""}},
         {"UL", "LI", "UL", "LI"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto document = ImportPage(&Quillex::CreateHtmlFilter, std::string("<html><body>") + c.body + "</body></html>");
        DropKeptMarkup(document->GetBody());
        document->GetBody()->SetAttribute(Html::htmlTagListName, nullptr);
        const std::vector<Text::IBlock*> lists = Lists(*document);
        ASSERT_EQ(lists.size(), c.numbering.size());
        for (size_t i = 0; i < lists.size(); ++i)
            if (c.numbering[i].counter)
                Quillex::SetListNumbering(*lists[i], CUnicodeString::FromUtf8(c.numbering[i].counter),
                                          c.numbering[i].start, CUnicodeString::FromUtf8(c.numbering[i].restart));
        for (const auto& filter : filters)
        {
            SCOPED_TRACE(filter.name);
            const CTempFolder folder;
            const CUnicodeString out = folder.File(u"out.html");
            filter.filter()->Export(document.Get(), out, nullptr, nullptr);
            const std::string page = FrameworkTests::ReadFile(out).Std();
            EXPECT_EQ(ListTags(page), c.tags) << page;
            // LibreOffice takes no start that follows type="1".
            if (std::string(c.name) == "own start")
            {
                EXPECT_NE(page.find("<OL start=\"3\" type=\"1\""), std::string::npos) << page;
            }
        }
    }
}

// A page of one filter written by either filter and read again by either keeps its list's start.
TEST(HtmlListStart, PagesKeepTheStartThroughEitherFilter)
{
    const std::string page = "<html><body><ol start=\"5\"><li>five</li><li>six</li></ol></body></html>";
    for (const auto& source : filters)
        for (const auto& writer : filters)
            for (const auto& reader : filters)
            {
                SCOPED_TRACE(std::string(source.name) + " -> " + writer.name + " -> " + reader.name);
                const auto document = ImportPage(source.filter, page);
                const CTempFolder folder;
                const CUnicodeString out = folder.File(u"out.html");
                writer.filter()->Export(document.Get(), out, nullptr, nullptr);
                const auto back = DocxTests::Import(*reader.filter(), out);
                const std::vector<Text::IBlock*> lists = Lists(*back);
                ASSERT_EQ(lists.size(), 1u) << FrameworkTests::ReadFile(out).Std();
                EXPECT_EQ(StartOf(lists[0]), 5);
            }
}
} // namespace
