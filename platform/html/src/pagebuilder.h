// Builds a CPage from gumbo's tree: elements in pre-order, the markup steps with white space as
// the engine shows it, and the style sheets. Everything is walked with explicit stacks.
#pragma once

#include <html/htmlpage.h>

#include <functional>
#include <string>
#include <vector>

namespace HtmlEngine
{
class CPageBuilder
{
public:
    // poll: called every parsePollInterval steps of the long walks; may raise to stop the build.
    CPageBuilder(CPage& page, const std::function<void()>& poll) : m_page(page), m_poll(poll) {}
    void Build(const std::string& utf8);

private:
    struct CRawEvent
    {
        TMarkupContext context;
        int element;
        std::u16string text;
        bool preformatted;
    };
    struct CFrame
    {
        const void* node; // a gumbo node
        unsigned next;
        int element;
        int depth;
        bool keepsSpace;
    };
    void AddTree(const void* root, const std::string& source, int parent, int depth, int reparseDepth);
    void AddComment(const void* node, int parent, int depth);
    void AddElement(const void* node, const std::string& source, const CFrame& context, int reparseDepth,
                    std::vector<CFrame>& stack);
    void AddReparsedContent(const void* node, int parent, int depth, int reparseDepth);
    CElement MakeElement(const void* node, int parent, int depth) const;
    void FinishEvents();
    void CollapseWhiteSpace();
    void LinkScopes();
    void Poll();

    CPage& m_page;
    std::vector<CRawEvent> m_raw;
    const std::function<void()>& m_poll;
    unsigned m_steps = 0;
};
} // namespace HtmlEngine
