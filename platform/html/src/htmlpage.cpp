/*
 * Builds a page from HTML text and answers questions about it. Parsing sends the text through the
 * markup guard, converts it to UTF-8 and lets the page builder fill the element, event and scope
 * lists; the readers below only look things up in them. Outer HTML is rebuilt by replaying an
 * element's events from its enter to its exit step. The URL functions at the end turn a file path
 * into a URL and resolve picture sources against the page's address.
 */
#include <html/htmlpage.h>
#include <html/markupguard.h>

#include "pagebuilder.h"

#include <korv/exception.h>
#include <korv/utf8.h>
#include <url/url.h>

#include <uriparser/Uri.h>

#include <cstdio>

namespace HtmlEngine
{
namespace
{
// DOM property names whose attribute is spelled otherwise.
struct CDomSpelling
{
    const char16_t* property;
    const char16_t* attribute;
};
// Only names that differ by more than case need an entry; "bgColor" already finds "bgcolor"
// because the lookup ignores case.
constexpr CDomSpelling domSpellings[] = {
    {u"httpEquiv", u"http-equiv"},
    {u"className", u"class"},
    {u"htmlFor", u"for"},
    {u"acceptCharset", u"accept-charset"},
};

// Works on UTF-8 bytes, so a character of several bytes becomes several escapes.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (unsigned char c : text)
    {
        if (Url::NeedsEscape(c))
        {
            // Room for "%", two digits and the closing zero. The byte has to be unsigned, or
            // values from 0x80 up could print as more than two digits.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Decides whether a value can stand without quotes. Since "&", "<" and quotes are not in the set,
// a plain value needs no escaping either.
bool IsPlainValue(const Korv::CUnicodeString& value)
{
    if (value.IsEmpty())
        return false;
    for (char16_t c : value.Std())
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
              c == u'.' || c == u'_' || c == u':' || c == u'#' || c == u'%' || c == u'/'))
            return false;
    return true;
}

void AppendEscapedText(std::u16string& out, const std::u16string& text, bool attribute)
{
    for (char16_t c : text)
    {
        switch (c)
        {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\u00A0': out += u"&nbsp;"; break;
        case u'"':
            // A quote needs escaping only inside a quoted attribute value; in text it falls
            // through and is copied.
            if (attribute)
            {
                out += u"&quot;";
                break;
            }
            [[fallthrough]];
        default: out += c;
        }
    }
}

void AppendStartTag(std::u16string& out, const CElement& element)
{
    out += u'<';
    out += element.nodeName.Std();
    for (const CAttribute& a : element.attributes)
    {
        out += u' ';
        out += a.name.Std();
        // An empty value is written as the bare name, so "disabled" and an empty "disabled"
        // attribute look the same.
        if (a.value.IsEmpty())
            continue;
        out += u'=';
        if (IsPlainValue(a.value))
            out += a.value.Std();
        else
        {
            out += u'"';
            AppendEscapedText(out, a.value.Std(), true);
            out += u'"';
        }
    }
    out += u'>';
}
} // namespace

std::unique_ptr<CPage> CPage::Parse(const Korv::CUnicodeString& html, const Korv::CUnicodeString& url,
                                     const std::function<void()>& poll)
{
    std::unique_ptr<CPage> page(new CPage());
    page->m_url = url;
    std::string utf8;
    // The guard has to run before the parser sees the text. It or the poll may raise; the page is
    // already owned by the unique_ptr and is then freed.
    Korv::Utf16ToUtf8Lenient(GuardMarkup(html, poll).Std(), utf8);
    CPageBuilder(*page, poll).Build(utf8);
    return page;
}

const CElement& CPage::Element(int sourceIndex) const
{
    // A wrong index is a caller's error here, so the parent value -1 must be tested before it is
    // passed in.
    if (sourceIndex < 0 || sourceIndex >= static_cast<int>(m_elements.size()))
        KORV_INTERNAL_ERROR();
    return m_elements[static_cast<size_t>(sourceIndex)];
}

std::optional<Korv::CUnicodeString> CPage::GetAttribute(int sourceIndex, const Korv::CUnicodeString& name) const
{
    Korv::CUnicodeString wanted = name;
    for (const CDomSpelling& s : domSpellings)
        if (name.CompareNoCase(s.property))
            wanted = s.attribute;
    // The first attribute that matches wins. One written without a value gives an empty string,
    // not none.
    for (const CAttribute& a : Element(sourceIndex).attributes)
        if (a.name.CompareNoCase(wanted))
            return a.value;
    return std::nullopt;
}

Korv::CUnicodeString CPage::GetImageHref(int sourceIndex) const
{
    std::optional<Korv::CUnicodeString> src = GetAttribute(sourceIndex, u"src");
    if (!src || src->IsEmpty())
        return {};
    Korv::CUnicodeString trimmed = *src;
    trimmed.Trim();
    // Without a page URL the source is returned as written, only trimmed.
    return m_url.IsEmpty() ? trimmed : ResolveUrl(m_url, trimmed);
}

int CPage::GetScopeAt(int event) const
{
    // The end-of-page position has no scope entry and so gives -1.
    if (event < 0 || event >= static_cast<int>(m_scopes.size()))
        return -1;
    return m_scopes[static_cast<size_t>(event)];
}

Korv::CUnicodeString CPage::GetOuterHtml(int sourceIndex) const
{
    const CElement& element = Element(sourceIndex);
    // These elements are returned as written, because escaping would change the content of a
    // script or style.
    if (!element.sourceText.IsEmpty())
        return element.sourceText;
    std::u16string out;
    if (!element.hasScope)
    {
        AppendStartTag(out, element);
        return Korv::CUnicodeString(std::move(out));
    }
    // The steps between enter and exit cover all descendants, so no recursion is needed: enter P,
    // text "x", no-scope BR, exit P gives "<P>x<BR></P>".
    for (int i = element.enterEvent; i >= 0 && i <= element.exitEvent; ++i)
    {
        const CMarkupEvent& e = m_events[static_cast<size_t>(i)];
        switch (e.context)
        {
        case contextEnterScope: AppendStartTag(out, Element(e.element)); break;
        case contextExitScope: out += u"</" + Element(e.element).nodeName.Std() + u">"; break;
        case contextNoScope:
        {
            const CElement& child = Element(e.element);
            if (!child.sourceText.IsEmpty())
                out += child.sourceText.Std();
            else
                AppendStartTag(out, child);
            break;
        }
        case contextText: AppendEscapedText(out, e.text.Std(), false); break;
        }
    }
    return Korv::CUnicodeString(std::move(out));
}

Korv::CUnicodeString FileUrlFromPath(const Korv::CUnicodeString& path)
{
    std::string utf8;
    Korv::Utf16ToUtf8Lenient(path.Std(), utf8);
    std::string url = "file://";
    for (unsigned char c : utf8)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~')
            url += static_cast<char>(c);
        else
        {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return Korv::CUnicodeString::FromUtf8(url);
}

Korv::CUnicodeString ResolveUrl(const Korv::CUnicodeString& base, const Korv::CUnicodeString& reference)
{
    // The parsed URIs point into these two strings, so both have to live until the result has been
    // written out.
    std::string baseText = Escaped(base.ToUtf8());
    std::string referenceText = Escaped(reference.ToUtf8());
    UriUriA baseUri, referenceUri, resolved;
    const char* error = nullptr;
    if (uriParseSingleUriA(&baseUri, baseText.c_str(), &error) != URI_SUCCESS)
        return {};
    Korv::CUnicodeString result;
    if (uriParseSingleUriA(&referenceUri, referenceText.c_str(), &error) == URI_SUCCESS)
    {
        if (uriAddBaseUriA(&resolved, &referenceUri, &baseUri) == URI_SUCCESS)
        {
            int chars = 0;
            if (uriToStringCharsRequiredA(&resolved, &chars) == URI_SUCCESS)
            {
                // The required count leaves out the closing zero, so the buffer has one character
                // more, which the resize takes off again.
                std::string text(static_cast<size_t>(chars) + 1, '\0');
                if (uriToStringA(text.data(), &resolved, chars + 1, nullptr) == URI_SUCCESS)
                {
                    text.resize(static_cast<size_t>(chars));
                    result = Korv::CUnicodeString::FromUtf8(text);
                }
            }
            uriFreeUriMembersA(&resolved);
        }
        uriFreeUriMembersA(&referenceUri);
    }
    // Every path after the base was parsed ends here, so later steps must not return early.
    uriFreeUriMembersA(&baseUri);
    return result;
}
} // namespace HtmlEngine
