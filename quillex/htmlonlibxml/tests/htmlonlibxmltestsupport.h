// What the libxml2 HTML module's tests share: pages parsed from text and elements found in them.
#pragma once

#include <libxmlandwrapper/htmlitem.h>

#include <korv/file.h>
#include <korv/string.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace HtmlOnLibxmlTests
{
inline std::unique_ptr<HtmlOnLibxml::CHtmlDocument> ParsePage(const std::string& html)
{
    auto page = std::make_unique<HtmlOnLibxml::CHtmlDocument>();
    Korv::CMemoryFile file(html.data(), static_cast<int>(html.size()));
    page->Load(file);
    return page;
}

// Every element below and including root, in document order.
inline std::vector<HtmlOnLibxml::CHtmlItem> Elements(const HtmlOnLibxml::CHtmlItem& root)
{
    std::vector<HtmlOnLibxml::CHtmlItem> out;
    std::vector<HtmlOnLibxml::CHtmlItem> stack{root};
    while (!stack.empty())
    {
        HtmlOnLibxml::CHtmlItem item = stack.back();
        stack.pop_back();
        if (item.GetType() != HtmlOnLibxml::itemElement)
            continue;
        out.push_back(item);
        std::vector<HtmlOnLibxml::CHtmlItem> children;
        HtmlOnLibxml::CHtmlItem child;
        for (bool more = item.GetFirstChild(child); more; more = item.GetNextChild(child, child))
            children.push_back(child);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return out;
}

// The element with that id; an empty handle when there is none.
inline HtmlOnLibxml::CHtmlItem ById(const HtmlOnLibxml::CHtmlItem& root, const std::string& id)
{
    for (const HtmlOnLibxml::CHtmlItem& e : Elements(root))
        if (e.GetAttributeValue(u"id") == Korv::CUnicodeString::FromUtf8(id))
            return e;
    return {};
}

// The nth element (from 0) of that name.
inline HtmlOnLibxml::CHtmlItem ByName(const HtmlOnLibxml::CHtmlItem& root, const std::string& name, int nth = 0)
{
    for (const HtmlOnLibxml::CHtmlItem& e : Elements(root))
    {
        Korv::CUnicodeString n;
        e.GetName(n);
        if (n == Korv::CUnicodeString::FromUtf8(name) && nth-- == 0)
            return e;
    }
    return {};
}
} // namespace HtmlOnLibxmlTests
