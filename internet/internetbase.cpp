/*
 * Splits URLs into components, canonicalizes and escapes them, and turns error codes into texts
 * and exceptions. The parsing itself is done by the Url library on UTF-8, so the functions here
 * convert on the way in and out and add scheme numbers and default ports from a table. A URL that
 * cannot be split ends in ThrowInternetException, which looks up the message for its code, whereas
 * a failed canonicalization is reported by the return value.
 */
#include "internetbase.h"

#include <url/url.h>

#include <array>

using namespace Korv;

namespace Internet
{
namespace
{
struct CSchemeEntry
{
    const char* name;
    TInternetScheme number;
    int defaultPort;
};

// Names must be in lower case, because FindScheme lowers only the text it is given. A port of 0
// means the scheme has no default.
const CSchemeEntry schemes[] = {
    {"ftp", schemeFtp, 21},          {"gopher", schemeGopher, 70}, {"http", schemeHttp, 80},
    {"https", schemeHttps, 443},     {"file", schemeFile, 0},      {"news", schemeNews, 0},
    {"mailto", schemeMailto, 0},     {"socks", schemeSocks, 1080}, {"javascript", schemeJavascript, 0},
    {"vbscript", schemeVbscript, 0}, {"res", schemeRes, 0},
};

// Takes its own copy to lower, so "HTTP" finds "http". Only A to Z are changed, independent of the
// locale. The result points into the static table, or is null for an unlisted scheme.
const CSchemeEntry* FindScheme(std::string scheme)
{
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const CSchemeEntry& e : schemes)
        if (scheme == e.name)
            return &e;
    return nullptr;
}
} // namespace

// The object is reset before parsing, so after an exception it holds default values and nothing of
// the previous URL.
void CUrlComponents::Crack(const CUnicodeString& url)
{
    *this = CUrlComponents();
    Url::CUrlParts parts;
    // A missing scheme has its own error code; every other failure counts as an invalid URL. The
    // throwing cases need no break, as ThrowInternetException does not return.
    switch (Url::CrackUrl(url.ToUtf8(), parts))
    {
    case Url::crackOk:
        break;
    case Url::crackNoScheme:
        ThrowInternetException(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    default:
        ThrowInternetException(ERROR_INTERNET_INVALID_URL);
    }
    scheme = CUnicodeString::FromUtf8(parts.scheme);
    host = CUnicodeString::FromUtf8(parts.host);
    path = CUnicodeString::FromUtf8(parts.path);
    userName = CUnicodeString::FromUtf8(parts.userName);
    password = CUnicodeString::FromUtf8(parts.password);
    extraInfo = CUnicodeString::FromUtf8(parts.extraInfo);
    const CSchemeEntry* known = FindScheme(parts.scheme);
    // An unlisted scheme is no error: the URL is still split and its scheme text kept.
    schemeNumber = known ? known->number : schemeUnknown;
    port = parts.port ? parts.port : known ? known->defaultPort : 0;
}

bool CanonicalizeUrl(const CUnicodeString& url, unsigned flags, CUnicodeString& result)
{
    // The flags are handed on unconverted, so the bits of both sets must agree; a change to one of
    // them stops the build here.
    static_assert(ICU_DECODE == Url::canonicalizeDecode && ICU_NO_ENCODE == Url::canonicalizeNoEncode &&
                  ICU_BROWSER_MODE == Url::canonicalizeBrowserMode && ICU_NO_META == Url::canonicalizeNoMeta);
    std::string text;
    // On failure the caller's result keeps its old value.
    if (!Url::CanonicalizeUrl(url.ToUtf8(), flags, text))
        return false;
    result = CUnicodeString::FromUtf8(text);
    return true;
}
} // namespace Internet

namespace
{
// Evaluated at compile time. With 256 entries, any unsigned char is a valid index.
constexpr std::array<bool, 256> MakeUrlSafeTable()
{
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = table[c - 'a' + 'A'] = true;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = true;
    // Anything not set stays false, among it the space, the double quote, "%" and every byte from
    // 0x80 up.
    for (const char* p = "!#$&'()*+,-./:;=?@_~"; *p; ++p)
        table[static_cast<unsigned char>(*p)] = true;
    return table;
}
constexpr std::array<bool, 256> urlSafe = MakeUrlSafeTable();

struct CErrorText
{
    int code;
    const char16_t* text;
};

// Searched from the top by GetInternetErrorText; the order does not matter as long as each code
// appears once.
const CErrorText errorTexts[] = {
    {2, u"The system cannot find the file specified."},
    {5, u"Access is denied."},
    {8, u"Not enough memory resources are available to process this command."},
    {87, u"The parameter is incorrect."},
    {12001, u"No more Internet handles can be allocated."},
    {12002, u"The operation timed out."},
    {12004, u"An internal error occurred."},
    {12005, u"The URL is invalid."},
    {12006, u"The URL does not use a recognized protocol."},
    {12007, u"The server name or address could not be resolved."},
    {12008, u"A protocol with the required capabilities was not found."},
    {12009, u"The option is invalid."},
    {12017, u"The operation was canceled."},
    {12029, u"A connection with the server could not be established."},
    {12030, u"The connection with the server was terminated abnormally."},
    {12031, u"The connection with the server was reset."},
};
} // namespace

bool IsUrlSafeChar(unsigned char c)
{
    return urlSafe[c];
}

// Works on UTF-8 bytes, so one character may give several escapes: "é" becomes "%C3%A9". A "%" is
// escaped too, which means that "%20" turns into "%2520"; pass text that is not escaped yet.
CString EscapeUrl(const CUnicodeString& url)
{
    std::string utf8 = url.ToUtf8();
    auto needsEscape = [](unsigned char c) { return c == '%' || !urlSafe[c]; };
    // Counting first lets text without escapes be moved out unchanged, and otherwise gives the
    // exact size, since each escape adds two characters.
    size_t escapes = 0;
    for (char c : utf8)
        escapes += needsEscape(static_cast<unsigned char>(c));
    if (!escapes)
        return CString(std::move(utf8));
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() + 2 * escapes);
    for (char ch : utf8)
    {
        // Through a signed char, bytes from 0x80 up would be negative and index outside the table
        // and the hex digits.
        unsigned char c = static_cast<unsigned char>(ch);
        if (needsEscape(c))
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        else
            out += ch;
    }
    return CString(std::move(out));
}

// The exception carries the code as well as its text, so an unlisted code still reaches the
// handler, with an empty message.
void ThrowInternetException(int errorCode)
{
    throw Internet::CInternetException(errorCode, GetInternetErrorText(errorCode));
}

// Returns an empty string for a code that is not in the table.
CUnicodeString GetInternetErrorText(int errorCode)
{
    for (const CErrorText& e : errorTexts)
        if (e.code == errorCode)
            return e.text;
    return {};
}

// Gives the braced form in upper case, with leading zeros, in groups of 8, 4, 4, 4 and 12 digits.
// The first two bytes of data4 form the fourth group, the other six the last.
CUnicodeString GuidToString(const Internet::GUID& g)
{
    return FormatString("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.data1),
                        static_cast<unsigned>(g.data2), static_cast<unsigned>(g.data3), g.data4[0],
                        g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
}
