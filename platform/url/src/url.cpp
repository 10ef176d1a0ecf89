#include <url/url.h>

#include <korv/utf8.h>

#include <uriparser/Uri.h>

#include <vector>

namespace Url
{
namespace
{
const char hexDigits[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsEscapeAt(std::string_view s, size_t i)
{
    return i + 2 < s.size() && s[i] == '%' && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0;
}

void AppendEscape(std::string& out, unsigned char c)
{
    out += '%';
    out += hexDigits[c >> 4];
    out += hexDigits[c & 0xF];
}

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Length of "scheme" in front of ":", 0 when the text does not start with one.
size_t SchemeLength(std::string_view s)
{
    if (s.empty() || !IsAsciiAlpha(s[0]))
        return 0;
    for (size_t i = 1; i < s.size(); ++i)
    {
        char c = s[i];
        if (c == ':')
            return i;
        if (!IsAsciiAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

// The escaped text that uriparser accepts, and for every byte of it the offset of the input
// byte it came from (one more entry for the end), so that parts map back onto the input.
std::string EscapeForParsing(std::string_view in, std::vector<size_t>& origin)
{
    size_t schemeLength = SchemeLength(in);
    size_t authorityStart = std::string_view::npos;
    size_t afterScheme = schemeLength ? schemeLength + 1 : 0;
    if (in.substr(afterScheme, 2) == "//")
        authorityStart = afterScheme + 2;
    size_t authorityEnd = authorityStart;
    if (authorityStart != std::string_view::npos)
    {
        authorityEnd = in.find_first_of("/?#", authorityStart);
        if (authorityEnd == std::string_view::npos)
            authorityEnd = in.size();
    }

    std::string out;
    out.reserve(in.size() + 16);
    origin.clear();
    origin.reserve(in.size() + 17);
    bool seenHash = false;
    for (size_t i = 0; i < in.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(in[i]);
        bool inAuthority =
            authorityStart != std::string_view::npos && i >= authorityStart && i < authorityEnd;
        bool escape = NeedsEscape(c) || (c == '%' && !IsEscapeAt(in, i)) || (c == '#' && seenHash) ||
                      ((c == '[' || c == ']') && !inAuthority);
        if (c == '#')
            seenHash = true;
        if (escape)
        {
            AppendEscape(out, c);
            origin.insert(origin.end(), 3, i);
        }
        else
        {
            out += static_cast<char>(c);
            origin.push_back(i);
        }
    }
    origin.push_back(in.size());
    return out;
}

class CParsedUri
{
public:
    explicit CParsedUri(const std::string& text) : m_text(text)
    {
        const char* errorPos = nullptr;
        m_ok = uriParseSingleUriExA(&m_uri, text.data(), text.data() + text.size(), &errorPos) == URI_SUCCESS;
    }
    ~CParsedUri() { uriFreeUriMembersA(&m_uri); }
    CParsedUri(const CParsedUri&) = delete;
    CParsedUri& operator=(const CParsedUri&) = delete;

    bool Ok() const { return m_ok; }
    UriUriA& Uri() { return m_uri; }
    size_t Offset(const char* p) const { return static_cast<size_t>(p - m_text.data()); }
    // uriparser points empty parts at a static string of its own, outside our text.
    bool IsInText(const UriTextRangeA& r) const
    {
        return r.first && r.first >= m_text.data() && r.afterLast <= m_text.data() + m_text.size() &&
               r.first <= r.afterLast;
    }

private:
    const std::string& m_text;
    UriUriA m_uri{};
    bool m_ok = false;
};

// Undoes the escapes in s. With onlyUnsafe, only those of bytes that NeedsEscape. %00 and escaped
// bytes that are not valid UTF-8 stay escaped.
std::string DecodeEscapes(std::string_view s, bool onlyUnsafe)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
    {
        if (!IsEscapeAt(s, i))
        {
            out += s[i++];
            continue;
        }
        unsigned char b = static_cast<unsigned char>(HexValue(s[i + 1]) << 4 | HexValue(s[i + 2]));
        if (b < 0x80)
        {
            if (b == 0 || (onlyUnsafe && !NeedsEscape(b)))
                out.append(s.substr(i, 3));
            else
                out += static_cast<char>(b);
            i += 3;
            continue;
        }
        // A run of escaped high bytes is decoded as a whole, or not at all.
        size_t start = i;
        std::string bytes;
        while (IsEscapeAt(s, i))
        {
            unsigned char h = static_cast<unsigned char>(HexValue(s[i + 1]) << 4 | HexValue(s[i + 2]));
            if (h < 0x80)
                break;
            bytes += static_cast<char>(h);
            i += 3;
        }
        if (Korv::ValidateUtf8(bytes))
            out += bytes;
        else
            out.append(s.substr(start, i - start));
    }
    return out;
}

std::string EncodeUnsafe(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char ch : s)
    {
        unsigned char c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c))
            AppendEscape(out, c);
        else
            out += ch;
    }
    return out;
}

void UpperCaseEscapes(std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (IsEscapeAt(s, i))
        {
            for (size_t k = i + 1; k <= i + 2; ++k)
                if (s[k] >= 'a' && s[k] <= 'f')
                    s[k] = static_cast<char>(s[k] - 'a' + 'A');
            i += 2;
        }
    }
}
} // namespace

bool NeedsEscape(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c)
    {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    default:
        return false;
    }
}

TCrackResult CrackUrl(std::string_view url, CUrlParts& parts)
{
    parts = CUrlParts();
    std::vector<size_t> origin;
    std::string escaped = EscapeForParsing(url, origin);
    CParsedUri parsed(escaped);
    if (!parsed.Ok())
        return crackInvalid;
    UriUriA& uri = parsed.Uri();
    if (!uri.scheme.first)
        return crackNoScheme;

    auto piece = [&](size_t from, size_t to)
    { return std::string(url.substr(origin[from], origin[to] - origin[from])); };
    auto range = [&](const UriTextRangeA& r) {
        return parsed.IsInText(r) ? piece(parsed.Offset(r.first), parsed.Offset(r.afterLast)) : std::string();
    };

    parts.scheme = range(uri.scheme);
    size_t pathStart = parsed.Offset(uri.scheme.afterLast) + 1;
    if (escaped.compare(pathStart, 2, "//") == 0)
    {
        parts.hasAuthority = true;
        pathStart = escaped.find_first_of("/?#", pathStart + 2);
        if (pathStart == std::string::npos)
            pathStart = escaped.size();
        std::string userInfo = range(uri.userInfo);
        size_t colon = userInfo.find(':');
        parts.userName = userInfo.substr(0, colon);
        if (colon != std::string::npos)
            parts.password = userInfo.substr(colon + 1);
        parts.host = range(uri.hostText);
        std::string port = range(uri.portText);
        if (port.size() > 5)
        {
            parts = CUrlParts(); // a failure leaves no parts behind
            return crackInvalid;
        }
        for (char c : port)
            parts.port = parts.port * 10 + (c - '0');
        if (parts.port > 65535)
        {
            parts = CUrlParts(); // a failure leaves no parts behind
            return crackInvalid;
        }
    }
    size_t pathEnd = escaped.find_first_of("?#", pathStart);
    if (pathEnd == std::string::npos)
        pathEnd = escaped.size();
    parts.path = piece(pathStart, pathEnd);
    parts.extraInfo = piece(pathEnd, escaped.size());
    return crackOk;
}

bool CanonicalizeUrl(std::string_view url, unsigned flags, std::string& result)
{
    const char* spaces = " \t\r\n\f\v";
    size_t first = url.find_first_not_of(spaces);
    if (first == std::string_view::npos)
        url = {};
    else
        url = url.substr(first, url.find_last_not_of(spaces) - first + 1);

    std::vector<size_t> origin;
    std::string escaped = EscapeForParsing(url, origin);
    CParsedUri parsed(escaped);
    if (!parsed.Ok())
        return false;
    UriUriA& uri = parsed.Uri();
    // uriparser writes an IPv6 address back from its binary form, in full ("0000:...:0001");
    // the address keeps the form it was written in.
    std::string ip6Text;
    if (uri.hostData.ip6 && parsed.IsInText(uri.hostText))
        for (const char* p = uri.hostText.first; p != uri.hostText.afterLast; ++p)
            ip6Text += *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
    unsigned mask = uriNormalizeSyntaxMaskRequiredA(&uri);
    if (flags & canonicalizeNoMeta)
        mask &= ~static_cast<unsigned>(URI_NORMALIZE_PATH);
    if (mask && uriNormalizeSyntaxExA(&uri, mask) != URI_SUCCESS)
        return false;
    int chars = 0;
    if (uriToStringCharsRequiredA(&uri, &chars) != URI_SUCCESS)
        return false;
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    int written = 0;
    if (uriToStringA(text.data(), &uri, chars + 1, &written) != URI_SUCCESS)
        return false;
    text.resize(static_cast<size_t>(chars));
    if (!ip6Text.empty())
    {
        // Neither scheme nor user info can hold "[", so the first one opens the address.
        size_t open = text.find('[');
        size_t close = open == std::string::npos ? open : text.find(']', open);
        if (close != std::string::npos)
            text.replace(open + 1, close - open - 1, ip6Text);
    }
    UpperCaseEscapes(text);

    if (flags & canonicalizeDecode)
    {
        size_t end = (flags & canonicalizeBrowserMode) ? text.find_first_of("?#") : std::string::npos;
        if (end == std::string::npos)
            end = text.size();
        text = DecodeEscapes(std::string_view(text).substr(0, end), false) + text.substr(end);
    }
    if (!(flags & canonicalizeNoEncode))
        text = EncodeUnsafe(text);
    else if (!(flags & canonicalizeDecode))
        text = DecodeEscapes(text, true);
    result = std::move(text);
    return true;
}
} // namespace Url
