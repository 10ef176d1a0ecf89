// The HTML engine stand-in: one page parsed by gumbo into elements in source order and the
// markup steps of a walk over them (enter, exit, no scope, text), with attributes as written,
// outer HTML and the page's style sheets. It runs no script, fetches nothing and has no layout.
#pragma once

#include <html/cssmodel.h>

#include <korv/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace HtmlEngine
{
struct CAttribute
{
    Korv::CUnicodeString name;  // as written
    Korv::CUnicodeString value; // as written, character references decoded; empty without "="
};

struct CElement
{
    int sourceIndex = 0;            // its place in the page: elements in pre-order from 0
    int parent = -1;                // its parent's source index; -1 for the root and for markup outside it
    int depth = 0;                  // 0 for elements without a parent
    Korv::CUnicodeString tagName;   // upper case; "!" for comments and the doctype
    Korv::CUnicodeString nodeName;  // upper case, with the prefix ("O:P"); "#comment" for comments
    Korv::CUnicodeString scopeName; // the prefix as written ("o"), else "HTML"
    std::vector<CAttribute> attributes;
    bool isComment = false;
    bool hasScope = true; // false: void elements, comments, TITLE, SCRIPT and STYLE
    int enterEvent = -1;  // its enter (or no-scope) step
    int exitEvent = -1;   // its exit step; the same as enterEvent without scope
    Korv::CUnicodeString sourceText; // the whole source of a comment, TITLE, SCRIPT or STYLE
    Korv::CUnicodeString text;       // a comment's text between its marks, a TITLE's text
    CStyleDeclaration style;   // its "style" attribute
};

enum TMarkupContext
{
    contextEnterScope,
    contextExitScope,
    contextNoScope,
    contextText,
};

struct CMarkupEvent
{
    TMarkupContext context;
    int element = -1; // the element of an enter, exit or no-scope step
    Korv::CUnicodeString text;
};

class CPage
{
public:
    // html: the page's decoded text; url: the page's own URL, against which picture sources are
    // resolved (empty: none are). The poll, when given, is called at intervals of the parse's long
    // steps, so a caller can stop it by raising from the poll.
    static std::unique_ptr<CPage> Parse(const Korv::CUnicodeString& html, const Korv::CUnicodeString& url = {},
                                        const std::function<void()>& poll = {});

    const std::vector<CElement>& Elements() const { return m_elements; }
    const CElement& Element(int sourceIndex) const;
    // A pointer into the walk is an index here; Events().size() is the end of the page.
    const std::vector<CMarkupEvent>& Events() const { return m_events; }
    const std::vector<CStyleSheet>& StyleSheets() const { return m_styleSheets; }
    const Korv::CUnicodeString& Url() const { return m_url; }

    // An attribute's value as written, looked up ignoring case and under the DOM spellings
    // ("bgColor", "httpEquiv", "className"); none when it was not written.
    std::optional<Korv::CUnicodeString> GetAttribute(int sourceIndex, const Korv::CUnicodeString& name) const;
    // The element's markup: a comment, TITLE, SCRIPT or STYLE as written, any other element
    // rebuilt from its tag, its attributes as written and its content ("<BR>", "<P id=a>x</P>").
    Korv::CUnicodeString GetOuterHtml(int sourceIndex) const;
    // IMG: its "src" resolved against the page's URL; empty without one.
    Korv::CUnicodeString GetImageHref(int sourceIndex) const;
    // The innermost element open at a step: the parent of a no-scope element, the element of an
    // exit, the container of text; -1 outside every element.
    int GetScopeAt(int event) const;

private:
    friend class CPageBuilder;
    std::vector<CElement> m_elements;
    std::vector<CMarkupEvent> m_events;
    std::vector<CStyleSheet> m_styleSheets;
    std::vector<int> m_scopes; // per event: the innermost element open just before it
    Korv::CUnicodeString m_url;
};

// The page's file: URL from an absolute path ("file:///home/a%20b.html").
Korv::CUnicodeString FileUrlFromPath(const Korv::CUnicodeString& path);
// A reference resolved against a base URL; empty when either does not parse.
Korv::CUnicodeString ResolveUrl(const Korv::CUnicodeString& base, const Korv::CUnicodeString& reference);
} // namespace HtmlEngine
