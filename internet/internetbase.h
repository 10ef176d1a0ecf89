// URLs: their parts, a canonical form, escapes for relationship targets; the exception of failed
// internet calls; the text form of a GUID.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

#include <cstdint>
#include <utility>

namespace Internet
{
// Scheme numbers; the values are part of what callers compare against (5 is file).
enum TInternetScheme
{
    schemeUnknown = -1,
    schemeFtp = 1,
    schemeGopher = 2,
    schemeHttp = 3,
    schemeHttps = 4,
    schemeFile = 5,
    schemeNews = 6,
    schemeMailto = 7,
    schemeSocks = 8,
    schemeJavascript = 9,
    schemeVbscript = 10,
    schemeRes = 11,
};

// Error codes of internet calls, with the values callers know.
constexpr int ERROR_INTERNET_TIMEOUT = 12002;
constexpr int ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr int ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr int ERROR_INTERNET_INVALID_URL = 12005;
constexpr int ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;

class CInternetException : public Korv::CException
{
public:
    CInternetException(int errorCode, Korv::CUnicodeString text)
        : m_errorCode(errorCode), m_text(std::move(text))
    {
    }
    Korv::CUnicodeString GetMessageText() const override { return m_text; }
    int GetErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
    Korv::CUnicodeString m_text;
};

class CUrlComponents
{
public:
    Korv::CUnicodeString scheme;
    Korv::CUnicodeString host;
    Korv::CUnicodeString path;
    Korv::CUnicodeString userName;
    Korv::CUnicodeString password;
    Korv::CUnicodeString extraInfo; // "?query#fragment"
    int port = 0;                   // the scheme's default port when the URL names none
    int schemeNumber = schemeUnknown;

    // Fills the parts, each as written in the URL (escapes are not undone; raw spaces and other
    // characters are allowed). Text without a scheme, or with a broken authority or port,
    // raises CInternetException; the parts are empty then.
    void Crack(const Korv::CUnicodeString& url);
};

// Flags of CanonicalizeUrl; callers pass these values as they are.
constexpr unsigned ICU_BROWSER_MODE = 0x02000000; // decode only up to "?" or "#"
constexpr unsigned ICU_NO_META = 0x08000000;      // keep "." and ".." segments
constexpr unsigned ICU_DECODE = 0x10000000;       // undo escapes
constexpr unsigned ICU_NO_ENCODE = 0x20000000;    // don't escape what needs escapes

// Lower-cases scheme and host, removes dot segments and escapes as the flags ask. Decoding
// never yields U+0000 or broken UTF-8; those escapes stay. False for text that is no URL.
bool CanonicalizeUrl(const Korv::CUnicodeString& url, unsigned flags, Korv::CUnicodeString& result);

struct GUID
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
} // namespace Internet

// The URL as UTF-8 with "%" and every byte that is not URL-safe written as "%" and two
// upper-case hex digits, as relationship targets of Office Open XML want them.
Korv::CString EscapeUrl(const Korv::CUnicodeString& url);
// ASCII letters, digits and !#$&'()*+,-./:;=?@_~
bool IsUrlSafeChar(unsigned char c);
[[noreturn]] void ThrowInternetException(int errorCode);
// The text of an internet error code (or of a few system codes); empty when unknown. Nothing
// here talks to servers, so the extended error of a server's last response has no text.
Korv::CUnicodeString GetInternetErrorText(int errorCode);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex.
Korv::CUnicodeString GuidToString(const Internet::GUID& guid);
