#include <html/markupguard.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace HtmlEngine
{
namespace
{
bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameChar(char16_t c)
{
    return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u':' || c == u'-' || c == u'_' || c == u'.';
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool IsOneOf(const std::u16string& name, std::initializer_list<std::u16string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never stay open, or that the parser closes by itself.
bool LeavesNothingOpen(const std::u16string& name)
{
    return IsOneOf(name, {u"area", u"base", u"basefont", u"bgsound", u"br", u"col", u"embed", u"frame", u"hr", u"img",
                          u"image", u"input", u"isindex", u"keygen", u"link", u"meta", u"param", u"source", u"spacer",
                          u"track", u"wbr", u"html", u"head", u"body", u"p", u"li", u"dt", u"dd", u"option",
                          u"optgroup", u"tr", u"td", u"th", u"tbody", u"thead", u"tfoot", u"colgroup", u"caption",
                          u"rb", u"rt", u"rtc", u"rp"});
}

// Elements whose content is text up to their end tag.
bool HoldsRawText(const std::u16string& name)
{
    return IsOneOf(name, {u"script", u"style", u"xmp", u"textarea", u"title", u"iframe", u"noembed"});
}

size_t FindNoCase(const std::u16string& text, const std::u16string& what, size_t from)
{
    for (size_t i = from; i + what.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < what.size())
        {
            char16_t c = text[i + k];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
            if (c != what[k])
                break;
            ++k;
        }
        if (k == what.size())
            return i;
    }
    return std::u16string::npos;
}
} // namespace

namespace
{
// One pass over the page: counts the elements left open and cuts the attributes past the limit.
class CMarkupGuard
{
public:
    CMarkupGuard(const std::u16string& s, const std::function<void()>& poll) : m_s(s), m_n(s.size()), m_poll(poll) {}

    // True when something was cut; the page is then in Result().
    bool Run()
    {
        size_t i = 0;
        while (i < m_n)
        {
            if (m_s[i] != u'<' || i + 1 >= m_n)
                ++i;
            else if (m_s.compare(i, 4, u"<!--") == 0)
                i = After(m_s.find(u"-->", i + 4), 3);
            else if (m_s[i + 1] == u'!' || m_s[i + 1] == u'?')
                i = After(m_s.find(u'>', i), 1);
            else if (m_s[i + 1] == u'/')
                i = CloseEndTag(i + 2);
            else if (!IsLetter(m_s[i + 1]))
                ++i;
            else if (!StartTag(i))
                break;
            else if (m_poll && ++m_tags % parsePollInterval == 0)
                m_poll();
        }
        return m_dropped;
    }

    std::u16string Result()
    {
        m_out.append(m_s, m_copied, std::u16string::npos);
        return std::move(m_out);
    }

private:
    size_t After(size_t found, size_t length) const { return found == std::u16string::npos ? m_n : found + length; }

    std::u16string ReadName(size_t& i) const
    {
        std::u16string name;
        while (i < m_n && IsNameChar(m_s[i]))
        {
            char16_t c = m_s[i++];
            name += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        }
        return name;
    }

    size_t CloseEndTag(size_t at)
    {
        std::u16string name = ReadName(at);
        auto found = m_open.find(name);
        if (found != m_open.end() && found->second > 0)
        {
            --found->second;
            --m_totalOpen;
        }
        return After(m_s.find(u'>', at), 1);
    }

    // Moves past one attribute (name, and value if any) starting at `at`.
    size_t SkipAttribute(size_t at) const
    {
        ++at; // a name may begin with "="
        while (at < m_n && !IsSpace(m_s[at]) && m_s[at] != u'/' && m_s[at] != u'>' && m_s[at] != u'=')
            ++at;
        size_t look = at;
        while (look < m_n && IsSpace(m_s[look]))
            ++look;
        if (look >= m_n || m_s[look] != u'=')
            return at;
        at = look + 1;
        while (at < m_n && IsSpace(m_s[at]))
            ++at;
        if (at < m_n && (m_s[at] == u'"' || m_s[at] == u'\''))
            return After(m_s.find(m_s[at], at + 1), 1);
        while (at < m_n && !IsSpace(m_s[at]) && m_s[at] != u'>')
            ++at;
        return at;
    }

    // Reads the attributes of a start tag; returns where the tag ends and cuts those past the limit.
    size_t ReadAttributes(size_t at)
    {
        int attributes = 0;
        size_t dropFrom = std::u16string::npos;
        while (at < m_n)
        {
            while (at < m_n && (IsSpace(m_s[at]) || m_s[at] == u'/'))
                ++at;
            if (at >= m_n || m_s[at] == u'>')
                break;
            const size_t start = at;
            at = SkipAttribute(at);
            if (++attributes == maxAttributesPerTag + 1)
                dropFrom = start;
        }
        if (dropFrom != std::u16string::npos)
        {
            // The tag keeps its end ("/>" or ">"), or what the text has of it.
            size_t keepFrom = at < m_n && at > dropFrom && m_s[at - 1] == u'/' ? at - 1 : at;
            m_out.append(m_s, m_copied, dropFrom - m_copied);
            m_copied = keepFrom;
            m_dropped = true;
        }
        return at;
    }

    // A start tag at i; false when the rest of the page is text (PLAINTEXT).
    bool StartTag(size_t& i)
    {
        size_t at = i + 1;
        const std::u16string name = ReadName(at);
        at = ReadAttributes(at);
        i = at < m_n ? at + 1 : m_n;
        if (name == u"plaintext")
            return false;
        if (HoldsRawText(name))
        {
            size_t end = FindNoCase(m_s, u"</" + name, i);
            i = end == std::u16string::npos ? m_n : end;
            return true;
        }
        if (!LeavesNothingOpen(name))
        {
            ++m_open[name];
            if (++m_totalOpen > maxOpenStartTags)
                Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
        }
        return true;
    }

    const std::u16string& m_s;
    const size_t m_n;
    std::u16string m_out;
    size_t m_copied = 0; // what precedes this is in m_out, when anything was dropped
    bool m_dropped = false;
    std::unordered_map<std::u16string, int> m_open;
    int m_totalOpen = 0;
    const std::function<void()>& m_poll;
    unsigned m_tags = 0;
};
} // namespace

Korv::CUnicodeString GuardMarkup(const Korv::CUnicodeString& html, const std::function<void()>& poll)
{
    CMarkupGuard guard(html.Std(), poll);
    if (!guard.Run())
        return html;
    return Korv::CUnicodeString(guard.Result());
}
} // namespace HtmlEngine
