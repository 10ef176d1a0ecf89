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

Korv::CUnicodeString GuardMarkup(const Korv::CUnicodeString& html)
{
    const std::u16string& s = html.Std();
    const size_t n = s.size();
    std::u16string out;
    size_t copied = 0; // what precedes this is in out, when anything was dropped
    bool dropped = false;
    std::unordered_map<std::u16string, int> open;
    int totalOpen = 0;

    auto readName = [&](size_t& i)
    {
        std::u16string name;
        while (i < n && IsNameChar(s[i]))
        {
            char16_t c = s[i++];
            name += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        }
        return name;
    };

    size_t i = 0;
    while (i < n)
    {
        if (s[i] != u'<' || i + 1 >= n)
        {
            ++i;
            continue;
        }
        if (s.compare(i, 4, u"<!--") == 0)
        {
            size_t end = s.find(u"-->", i + 4);
            i = end == std::u16string::npos ? n : end + 3;
            continue;
        }
        if (s[i + 1] == u'!' || s[i + 1] == u'?')
        {
            size_t end = s.find(u'>', i);
            i = end == std::u16string::npos ? n : end + 1;
            continue;
        }
        if (s[i + 1] == u'/')
        {
            size_t at = i + 2;
            std::u16string name = readName(at);
            auto found = open.find(name);
            if (found != open.end() && found->second > 0)
            {
                --found->second;
                --totalOpen;
            }
            size_t end = s.find(u'>', at);
            i = end == std::u16string::npos ? n : end + 1;
            continue;
        }
        if (!IsLetter(s[i + 1]))
        {
            ++i;
            continue;
        }
        size_t at = i + 1;
        std::u16string name = readName(at);
        int attributes = 0;
        size_t dropFrom = std::u16string::npos;
        while (at < n)
        {
            while (at < n && (IsSpace(s[at]) || s[at] == u'/'))
                ++at;
            if (at >= n || s[at] == u'>')
                break;
            size_t start = at;
            ++at; // a name may begin with "="
            while (at < n && !IsSpace(s[at]) && s[at] != u'/' && s[at] != u'>' && s[at] != u'=')
                ++at;
            size_t look = at;
            while (look < n && IsSpace(s[look]))
                ++look;
            if (look < n && s[look] == u'=')
            {
                at = look + 1;
                while (at < n && IsSpace(s[at]))
                    ++at;
                if (at < n && (s[at] == u'"' || s[at] == u'\''))
                {
                    size_t close = s.find(s[at], at + 1);
                    at = close == std::u16string::npos ? n : close + 1;
                }
                else
                    while (at < n && !IsSpace(s[at]) && s[at] != u'>')
                        ++at;
            }
            if (++attributes == maxAttributesPerTag + 1)
                dropFrom = start;
        }
        if (dropFrom != std::u16string::npos)
        {
            // The tag keeps its end ("/>" or ">"), or what the text has of it.
            size_t keepFrom = at < n && at > dropFrom && s[at - 1] == u'/' ? at - 1 : at;
            out.append(s, copied, dropFrom - copied);
            copied = keepFrom;
            dropped = true;
        }
        i = at < n ? at + 1 : n;
        if (name == u"plaintext")
            break;
        if (HoldsRawText(name))
        {
            size_t end = FindNoCase(s, u"</" + name, i);
            i = end == std::u16string::npos ? n : end;
            continue;
        }
        if (!LeavesNothingOpen(name))
        {
            ++open[name];
            if (++totalOpen > maxOpenStartTags)
                Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
        }
    }
    if (!dropped)
        return html;
    out.append(s, copied, std::u16string::npos);
    return Korv::CUnicodeString(std::move(out));
}
} // namespace HtmlEngine
