// Builds a CPage from gumbo's tree: elements in pre-order, the markup steps with white space as
// the engine shows it, and the style sheets. Everything is walked with explicit stacks.
#pragma once

#include <html/htmlpage.h>

#include <string>
#include <vector>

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

    CPage& m_page;
    std::vector<CRawEvent> m_raw;
};
} // namespace HtmlEngine
