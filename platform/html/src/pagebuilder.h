// Builds a CPage from gumbo's tree: elements in pre-order, the markup steps with white space as
// the engine shows it, and the style sheets. Everything is walked with explicit stacks.
#pragma once

#include <html/htmlpage.h>

#include <string>

namespace HtmlEngine
{
class CPageBuilder
{
public:
    explicit CPageBuilder(CPage& page) : m_page(page) {}
    void Build(const std::string& utf8);

private:
    struct CRawEvent
    {
        TMarkupContext context;
        int element;
        std::u16string text;
        bool preformatted;
    };
    void AddTree(const void* root, const std::string& source, int parent, int depth, int reparseDepth);
    void FinishEvents();

    CPage& m_page;
    std::vector<CRawEvent> m_raw;
};
} // namespace HtmlEngine
