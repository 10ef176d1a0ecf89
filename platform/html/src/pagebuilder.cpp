/*
 * Turns UTF-8 markup into a page's elements, events, scopes and style sheets. Gumbo builds a tree
 * first; a walk of it then appends elements to the page and raw events to m_raw, which refer to
 * elements by index. Only when the walk has ended does a second stage apply the white-space rules
 * to the raw events and write the page's final ones, and a third links events and scopes. The
 * stages must run in that order, since event positions are not final until empty texts are gone.
 * An element's index is the list size just before it is appended, so nothing else may be appended
 * in between.
 */
#include "pagebuilder.h"

#include <html/markupguard.h>

#include <korv/exception.h>
#include <korv/utf8.h>

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <memory>

namespace HtmlEngine
{
namespace
{
// NOFRAMES content is markup parsed again; content of NOFRAMES inside it stays text this deep.
constexpr int maxReparseDepth = 8;

// Gumbo's own free walks the tree recursively, so its memory comes from an arena that is freed
// whole and the tree is never freed node by node.
class CArena
{
public:
    // Hands out memory by moving an offset forward through the current chunk. There is no
    // per-block release; destroying the arena frees the chunks together.
    void* Allocate(size_t size)
    {
        // Rounds up to a multiple of 16, so that m_used stays a multiple of 16 too: a request for
        // 20 bytes takes 32.
        size = (size + 15) & ~size_t(15);
        // A request above 64 KiB gets a chunk of its own. m_current and m_used stay as they are,
        // so small requests go on filling the chunk they were using.
        if (size > chunkSize / 4)
        {
            m_chunks.push_back(std::make_unique<unsigned char[]>(size));
            return m_chunks.back().get();
        }
        // The null test matters when the first request was a large one: the list is then not
        // empty, yet there is no current chunk to take from.
        if (m_chunks.empty() || m_used + size > chunkSize || m_current == nullptr)
        {
            m_chunks.push_back(std::make_unique<unsigned char[]>(chunkSize));
            m_current = m_chunks.back().get();
            m_used = 0;
        }
        void* p = m_current + m_used;
        m_used += size;
        return p;
    }

private:
    static constexpr size_t chunkSize = 256 * 1024;
    std::vector<std::unique_ptr<unsigned char[]>> m_chunks;
    unsigned char* m_current = nullptr;
    size_t m_used = 0;
};

// Gumbo is C code, so no C++ exception may pass through it; a failed allocation is reported as
// null instead.
void* ArenaAllocate(void* userdata, size_t size)
{
    try
    {
        return static_cast<CArena*>(userdata)->Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void ArenaFree(void*, void*)
{
}

// Keeps the arena, the source and the tree alive together. The tree lies in the arena, and its
// original-text pieces point into source, so neither may go before the last use of output.
struct CParse
{
    CArena arena;
    std::string source;
    GumboOutput* output = nullptr;
};

// The parse lives on the heap and is returned by pointer, so the addresses of arena and source
// stay fixed. Moving the struct itself could relocate a short string's characters and leave the
// tree pointing at the old place.
std::unique_ptr<CParse> ParseMarkup(std::string source, bool fragment)
{
    auto parse = std::make_unique<CParse>();
    // Must come before the parse, because gumbo's pieces refer to the buffer it is given.
    parse->source = std::move(source);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ArenaAllocate;
    options.deallocator = &ArenaFree;
    options.userdata = &parse->arena;
    options.max_errors = 0;
    if (fragment)
    {
        // Parses the content as if it stood inside BODY.
        options.fragment_context = GUMBO_TAG_BODY;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    parse->output = gumbo_parse_with_options(&options, parse->source.data(), parse->source.size());
    if (!parse->output)
        Korv::ThrowMemoryException();
    return parse;
}

std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string out;
    Korv::Utf8ToUtf16Lenient(utf8, out);
    return out;
}

// Changes ASCII letters alone; other characters, accented letters among them, stay as they are.
std::u16string Upper(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return s;
}

bool IsOneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Tags that get a single no-scope event; their children, if gumbo gives any, are not walked.
bool IsVoid(std::u16string_view tag)
{
    return IsOneOf(tag, {u"AREA", u"BASE", u"BASEFONT", u"BGSOUND", u"BR", u"COL", u"EMBED", u"FRAME", u"HR", u"IMG",
                         u"IMAGE", u"INPUT", u"ISINDEX", u"KEYGEN", u"LINK", u"META", u"PARAM", u"SOURCE", u"SPACER",
                         u"TRACK", u"WBR"});
}

// Tags whose content is stored as text on the element and produces no text events.
bool IsWholeSource(std::u16string_view tag)
{
    return IsOneOf(tag, {u"TITLE", u"SCRIPT", u"STYLE"});
}

bool KeepsWhiteSpace(std::u16string_view tag)
{
    return IsOneOf(tag, {u"PRE", u"LISTING", u"XMP", u"TEXTAREA", u"PLAINTEXT"});
}

// Elements at whose edges white space goes.
bool IsBlockEdge(std::u16string_view tag)
{
    return IsOneOf(tag, {u"ADDRESS", u"ARTICLE", u"ASIDE", u"BLOCKQUOTE", u"BODY", u"BR", u"CAPTION", u"CENTER", u"DD",
                         u"DETAILS", u"DIR", u"DIV", u"DL", u"DT", u"FIELDSET", u"FIGCAPTION", u"FIGURE", u"FOOTER",
                         u"FORM", u"FRAMESET", u"H1", u"H2", u"H3", u"H4", u"H5", u"H6", u"HEAD", u"HEADER", u"HR",
                         u"HTML", u"LI", u"LISTING", u"MAIN", u"MENU", u"NAV", u"NOFRAMES", u"OL", u"OPTION", u"P",
                         u"PLAINTEXT", u"PRE", u"SECTION", u"SUMMARY", u"TABLE", u"TBODY", u"TD", u"TFOOT", u"TH",
                         u"THEAD", u"TR", u"UL", u"XMP", u"TEXTAREA", u"TITLE"});
}

// U+00A0 is not in the set, so a no-break space survives collapsing and counts as content.
bool IsCollapsible(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Offsets are bytes of the UTF-8 source, not UTF-16 units. A range that is empty, reversed or past
// the end gives an empty string.
std::u16string Slice(const std::string& source, size_t start, size_t end)
{
    if (start > source.size() || end > source.size() || start >= end)
        return {};
    return ToUtf16(std::string_view(source).substr(start, end - start));
}

// Joins the direct text children in order; children of other kinds are left out.
std::u16string TextOf(const GumboVector& children)
{
    std::u16string text;
    for (unsigned i = 0; i < children.length; ++i)
    {
        const GumboNode* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
            text += ToUtf16(child->v.text.text);
    }
    return text;
}

// The doctype as written: gumbo keeps no position for it.
std::u16string FindDoctype(const std::string& source)
{
    for (size_t at = source.find("<!"); at != std::string::npos; at = source.find("<!", at + 2))
    {
        // Two characters for "<!" and seven for the word make nine; the length test keeps the
        // comparison inside the buffer. The word matches in any letter case.
        if (source.size() - at < 9 || strncasecmp(source.data() + at + 2, "doctype", 7) != 0)
            continue;
        // Without a closing bracket the slice runs to the end of the source.
        size_t end = source.find('>', at);
        return Slice(source, at, end == std::string::npos ? source.size() : end + 1);
    }
    return u"<!DOCTYPE>";
}
// Preformatted text keeps its spaces; each line break becomes CR LF.
std::u16string NormalizeLineBreaks(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n')
        {
            // Takes CR LF as one break, so "a\r\nb" gives one line end and not two. A lone CR or
            // LF also gives one.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u"\r\n";
        }
        else
            out += c;
    }
    return out;
}

// A run of white space becomes one space, none where the text stands at an edge.
std::u16string CollapseSpaces(const std::u16string& text, bool& atEdge)
{
    // atEdge carries over between calls, which lets a run of spaces span several texts: "a "
    // followed by " b" gives "a " and "b".
    std::u16string out;
    for (char16_t c : text)
    {
        if (IsCollapsible(c))
        {
            if (!atEdge)
                out += u' ';
            atEdge = true;
        }
        else
        {
            out += c;
            atEdge = false;
        }
    }
    return out;
}
} // namespace

void CPageBuilder::Build(const std::string& utf8)
{
    std::unique_ptr<CParse> parse = ParseMarkup(utf8, false);
    const GumboNode* document = parse->output->document;
    if (document->v.document.has_doctype)
    {
        CElement doctype;
        // Taken before the append, so it is the position the doctype will have.
        const int index = static_cast<int>(m_page.m_elements.size());
        doctype.sourceIndex = index;
        doctype.tagName = u"!";
        doctype.nodeName = u"#comment";
        doctype.scopeName = u"HTML";
        doctype.isComment = true;
        doctype.hasScope = false;
        doctype.sourceText = FindDoctype(parse->source);
        // Drops the leading "<!" and the last character: "<!DOCTYPE html>" has 15 characters, so
        // 12 are taken from position 2, giving "DOCTYPE html".
        doctype.text = doctype.sourceText.Mid(2, doctype.sourceText.Length() - 3);
        m_page.m_elements.push_back(std::move(doctype));
        m_raw.push_back({contextNoScope, index, {}, false});
    }
    // Depth -1 for the document puts its direct children at depth 0.
    AddTree(document, parse->source, -1, -1, 0);
    FinishEvents();
}

// Walks the tree in pre-order. A frame remembers which child comes next, so nesting costs heap and
// not call stack; the recursion left is through reparsed NOFRAMES content, which maxReparseDepth
// bounds.
void CPageBuilder::AddTree(const void* rootNode, const std::string& source, int parent, int depth, int reparseDepth)
{
    const GumboNode* root = static_cast<const GumboNode*>(rootNode);
    std::vector<CFrame> stack;
    // The document, and a fragment's root, only hold what is added.
    stack.push_back({root, 0, parent, depth, false});
    while (!stack.empty())
    {
        Poll();
        CFrame& frame = stack.back();
        const GumboNode* node = static_cast<const GumboNode*>(frame.node);
        // Documents and elements keep their children in different members of gumbo's union, so the
        // type must be tested before reading.
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                         : node->v.element.children;
        if (frame.next >= children.length)
        {
            // The root got no enter event here, so it gets no exit event either; this keeps the
            // two kinds in pairs.
            if (node != root)
                m_raw.push_back({contextExitScope, frame.element, {}, false});
            stack.pop_back();
            continue;
        }
        // The position moves on before the child is handled, so the walk resumes at the next
        // sibling once the child's own frame is popped.
        const GumboNode* child = static_cast<const GumboNode*>(children.data[frame.next++]);
        // Copied: adding a child may grow the stack and move the frame.
        const CFrame context = frame;
        switch (child->type)
        {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            m_raw.push_back({contextText, -1, ToUtf16(child->v.text.text), context.keepsSpace});
            break;
        case GUMBO_NODE_COMMENT:
            AddComment(child, context.element, context.depth + 1);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            // May push a frame for the child; the next turn of the loop then goes down into it.
            AddElement(child, source, context, reparseDepth, stack);
            break;
        default:
            break;
        }
    }
}

void CPageBuilder::AddComment(const void* commentNode, int parent, int depth)
{
    const GumboNode* node = static_cast<const GumboNode*>(commentNode);
    CElement comment;
    comment.sourceIndex = static_cast<int>(m_page.m_elements.size());
    comment.parent = parent;
    comment.depth = parent < 0 ? 0 : depth;
    comment.tagName = u"!";
    comment.nodeName = u"#comment";
    comment.scopeName = u"HTML";
    comment.isComment = true;
    comment.hasScope = false;
    comment.text = ToUtf16(node->v.text.text);
    const GumboStringPiece& original = node->v.text.original_text;
    // The comment as written is preferred; where gumbo gives no original piece, it is rebuilt
    // around the text.
    comment.sourceText = original.length ? ToUtf16(std::string_view(original.data, original.length))
                                         : u"<!--" + comment.text.Std() + u"-->";
    m_raw.push_back({contextNoScope, comment.sourceIndex, {}, false});
    m_page.m_elements.push_back(std::move(comment));
}

// An element ends in one of three ways: as a leaf with one no-scope event, as NOFRAMES whose
// content is added before returning, or as a new frame whose exit event AddTree adds later.
void CPageBuilder::AddElement(const void* elementNode, const std::string& source, const CFrame& context,
                              int reparseDepth, std::vector<CFrame>& stack)
{
    const GumboNode* node = static_cast<const GumboNode*>(elementNode);
    const GumboElement& e = node->v.element;
    const int childDepth = context.depth + 1;
    CElement element = MakeElement(elementNode, context.element, childDepth);
    // A copy, because the element is moved into the page while the tag is still needed.
    const std::u16string tag = element.tagName.Std();
    const int index = element.sourceIndex;
    if (IsWholeSource(tag) || IsVoid(tag))
    {
        element.hasScope = false;
        if (IsWholeSource(tag))
        {
            element.text = TextOf(e.children);
            // Both tags must be present in the source. For "<title>T</title>" at offset 0, the end
            // tag starts at 8 and is 8 long, so the slice covers 0 to 16. The offsets count within
            // the source passed in, which for reparsed content is the fragment's own.
            if (e.original_tag.length && e.original_end_tag.length)
                element.sourceText = Slice(source, e.start_pos.offset, e.end_pos.offset + e.original_end_tag.length);
            if (tag == u"STYLE")
                m_page.m_styleSheets.push_back(CStyleSheet::Parse(element.text.Std()));
        }
        m_page.m_elements.push_back(std::move(element));
        m_raw.push_back({contextNoScope, index, {}, false});
        return;
    }
    // Appended before its children are visited, which gives a parent a lower index than its
    // descendants.
    m_page.m_elements.push_back(std::move(element));
    m_raw.push_back({contextEnterScope, index, {}, false});
    // At the depth limit this branch is skipped, and the ordinary walk adds the content as plain
    // text.
    if (tag == u"NOFRAMES" && reparseDepth < maxReparseDepth)
    {
        AddReparsedContent(elementNode, index, childDepth, reparseDepth);
        m_raw.push_back({contextExitScope, index, {}, false});
        return;
    }
    // The flag is inherited: a SPAN inside PRE keeps its white space as well.
    stack.push_back({node, 0, index, childDepth, context.keepsSpace || KeepsWhiteSpace(tag)});
}

// NOFRAMES content is text to gumbo but markup to the engine: it is parsed again as a fragment.
void CPageBuilder::AddReparsedContent(const void* elementNode, int parent, int depth, int reparseDepth)
{
    const GumboNode* node = static_cast<const GumboNode*>(elementNode);
    std::u16string content = TextOf(node->v.element.children);
    std::string utf8;
    Korv::Utf16ToUtf8Lenient(content, utf8);
    std::unique_ptr<CParse> fragment = ParseMarkup(std::move(utf8), true);
    // The fragment is freed on return. That is possible because the walk copies text, names and
    // attributes into the page and keeps no gumbo pointer.
    AddTree(fragment->output->root, fragment->source, parent, depth, reparseDepth + 1);
}

// Builds the element without appending it. Its sourceIndex holds only if the caller appends it
// before any other element.
CElement CPageBuilder::MakeElement(const void* elementNode, int parent, int depth) const
{
    const GumboElement& e = static_cast<const GumboNode*>(elementNode)->v.element;
    std::u16string name;
    if (e.tag == GUMBO_TAG_UNKNOWN && e.original_tag.length)
    {
        // A copy, since gumbo's helper trims the piece in place and the node's own original_tag
        // has to stay whole.
        GumboStringPiece piece = e.original_tag;
        gumbo_tag_from_original_text(&piece);
        name = ToUtf16(std::string_view(piece.data, piece.length));
    }
    if (name.empty())
        name = ToUtf16(e.tag == GUMBO_TAG_UNKNOWN ? "unknown" : gumbo_normalized_tagname(e.tag));
    CElement element;
    element.sourceIndex = static_cast<int>(m_page.m_elements.size());
    element.parent = parent;
    element.depth = parent < 0 ? 0 : depth;
    size_t colon = name.find(u':');
    // "o:p" gives scope name "o", tag name "P" and node name "O:P". A colon in first place is no
    // prefix, so such a name stays whole under HTML.
    if (colon != std::u16string::npos && colon > 0)
    {
        element.scopeName = name.substr(0, colon);
        element.tagName = Upper(name.substr(colon + 1));
    }
    else
    {
        element.scopeName = u"HTML";
        element.tagName = Upper(name);
    }
    element.nodeName = Upper(name);
    for (unsigned i = 0; i < e.attributes.length; ++i)
    {
        const GumboAttribute* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
        CAttribute attribute;
        // Prefers the spelling of the source, so HREF stays HREF.
        attribute.name = a->original_name.length
                             ? ToUtf16(std::string_view(a->original_name.data, a->original_name.length))
                             : ToUtf16(a->name);
        attribute.value = ToUtf16(a->value);
        // The parsed style is an addition: the attribute itself stays in the list too.
        if (attribute.name.CompareNoCase(u"style"))
            element.style = CStyleDeclaration::Parse(attribute.value.Std());
        element.attributes.push_back(std::move(attribute));
    }
    return element;
}

// The step count runs on through the tree walk and both later passes. When the callback raises,
// the page is left partly filled.
void CPageBuilder::Poll()
{
    if (m_poll && ++m_steps % parsePollInterval == 0)
        m_poll();
}

void CPageBuilder::FinishEvents()
{
    CollapseWhiteSpace();
    m_raw.clear();
    LinkScopes();
}

// The engine's white-space rules: runs collapse to one space, and spaces at a block's edges go.
void CPageBuilder::CollapseWhiteSpace()
{
    std::vector<CMarkupEvent>& events = m_page.m_events;
    events.reserve(m_raw.size());
    bool atEdge = true;   // leading white space goes
    int lastText = -1;    // the text whose trailing space goes at the next edge
    // Closes a block edge: removes the space that ended the last collapsed text, and makes the
    // next text drop its leading space.
    auto edge = [&]()
    {
        if (lastText >= 0)
        {
            std::u16string& t = events[static_cast<size_t>(lastText)].text.Std();
            if (!t.empty() && t.back() == u' ')
                t.pop_back();
        }
        lastText = -1;
        atEdge = true;
    };
    for (CRawEvent& raw : m_raw)
    {
        Poll();
        if (raw.context == contextText)
        {
            // With "  one \n\t two  " right after a P tag, the leading run goes and the others
            // shrink, giving "one two "; the edge at the end tag then removes the last space.
            std::u16string out = raw.preformatted ? NormalizeLineBreaks(raw.text) : CollapseSpaces(raw.text, atEdge);
            // Preformatted text is exempt from trimming, and a space that follows it is kept.
            if (raw.preformatted)
            {
                lastText = -1;
                atEdge = false;
            }
            // lastText is left alone here, so an earlier text whose space absorbed this one can
            // still be trimmed at the next edge.
            if (out.empty())
                continue;
            events.push_back({contextText, -1, Korv::CUnicodeString(std::move(out))});
            if (!raw.preformatted)
                lastText = static_cast<int>(events.size()) - 1;
            continue;
        }
        const CElement& element = m_page.m_elements[static_cast<size_t>(raw.element)];
        // Inline tags, comments and elements such as SCRIPT change no state, so white space
        // collapses across them: "<b>a </b> c" gives "a " and "c".
        if (IsBlockEdge(element.tagName.Std()))
            edge();
        else if (raw.context == contextNoScope && !element.isComment &&
                 !IsOneOf(element.tagName.Std(), {u"SCRIPT", u"STYLE", u"META", u"LINK", u"BASE"}))
        {
            // A picture or a control is content: the spaces around it stay.
            lastText = -1;
            atEdge = false;
        }
        events.push_back({raw.context, raw.element, {}});
    }
    // Trims a trailing space that no block edge followed.
    edge();
    // Text that lost its only space.
    std::erase_if(events, [](const CMarkupEvent& e) { return e.context == contextText && e.text.IsEmpty(); });
}

// Each event learns its enclosing scope, each element its enter and exit events.
void CPageBuilder::LinkScopes()
{
    std::vector<CMarkupEvent>& events = m_page.m_events;
    m_page.m_scopes.resize(events.size());
    std::vector<int> open;
    for (size_t i = 0; i < events.size(); ++i)
    {
        Poll();
        // Read before the event takes effect: an enter event gets the scope around the element,
        // while an exit event gets the element itself. -1 means that nothing is open.
        m_page.m_scopes[i] = open.empty() ? -1 : open.back();
        CMarkupEvent& e = events[i];
        if (e.context == contextText)
            continue;
        CElement& element = m_page.m_elements[static_cast<size_t>(e.element)];
        if (e.context == contextEnterScope)
        {
            element.enterEvent = static_cast<int>(i);
            open.push_back(e.element);
        }
        else if (e.context == contextExitScope)
        {
            element.exitEvent = static_cast<int>(i);
            // No match against the element is needed, since the tree walk emits enter and exit
            // events properly nested.
            if (!open.empty())
                open.pop_back();
        }
        else
            element.enterEvent = element.exitEvent = static_cast<int>(i);
    }
}
} // namespace HtmlEngine
