#include "internetbase.h"

#include <gtest/gtest.h>

using Internet::CUrlComponents;
using Korv::CUnicodeString;

namespace
{
CUnicodeString U(const char* s)
{
    return CUnicodeString::FromUtf8(s);
}

TEST(UrlComponents, CracksEveryPart)
{
    CUrlComponents c;
    c.Crack(u"http://john:secret@www.example.com:8080/docs/page.html?lang=en&x=1#part");
    EXPECT_EQ(c.scheme.ToUtf8(), "http");
    EXPECT_EQ(c.userName.ToUtf8(), "john");
    EXPECT_EQ(c.password.ToUtf8(), "secret");
    EXPECT_EQ(c.host.ToUtf8(), "www.example.com");
    EXPECT_EQ(c.port, 8080);
    EXPECT_EQ(c.path.ToUtf8(), "/docs/page.html");
    EXPECT_EQ(c.extraInfo.ToUtf8(), "?lang=en&x=1#part");
    EXPECT_EQ(c.schemeNumber, Internet::schemeHttp);
}

TEST(UrlComponents, SchemesPortsAndUnusualText)
{
    struct
    {
        const char* url;
        int scheme, port;
        const char *host, *path, *extra;
    } cases[] = {
        {"HTTPS://example.com/", Internet::schemeHttps, 443, "example.com", "/", ""},
        {"ftp://ftp.example.org/pub", Internet::schemeFtp, 21, "ftp.example.org", "/pub", ""},
        {"mailto:someone@example.com?subject=Hi", Internet::schemeMailto, 0, "", "someone@example.com",
         "?subject=Hi"},
        {"file:///home/me/Документы/отчёт 1.png", Internet::schemeFile, 0, "",
         "/home/me/Документы/отчёт 1.png", ""},
        {"file://localhost/tmp/a%20b.png", Internet::schemeFile, 0, "localhost", "/tmp/a%20b.png", ""},
        {"http://例え.jp/パス", Internet::schemeHttp, 80, "例え.jp", "/パス", ""},
        {"custom:thing", Internet::schemeUnknown, 0, "", "thing", ""},
    };
    for (const auto& t : cases)
    {
        CUrlComponents c;
        c.Crack(U(t.url));
        EXPECT_EQ(c.schemeNumber, t.scheme) << t.url;
        EXPECT_EQ(c.port, t.port) << t.url;
        EXPECT_EQ(c.host.ToUtf8(), t.host) << t.url;
        EXPECT_EQ(c.path.ToUtf8(), t.path) << t.url;
        EXPECT_EQ(c.extraInfo.ToUtf8(), t.extra) << t.url;
    }
}

TEST(UrlComponents, TextThatIsNoUrlRaisesTheInternetException)
{
    const struct
    {
        const char* text;
        int code;
    } cases[] = {{"this is not a url", Internet::ERROR_INTERNET_UNRECOGNIZED_SCHEME},
                 {"", Internet::ERROR_INTERNET_UNRECOGNIZED_SCHEME},
                 {"http://host:123456/", Internet::ERROR_INTERNET_INVALID_URL}};
    for (const auto& t : cases)
    {
        CUrlComponents c;
        c.host = u"left over";
        try
        {
            c.Crack(U(t.text));
            ADD_FAILURE() << t.text;
        }
        catch (const Korv::CException& e)
        {
            auto* internet = dynamic_cast<const Internet::CInternetException*>(&e);
            ASSERT_TRUE(internet) << t.text;
            EXPECT_EQ(internet->GetErrorCode(), t.code);
            EXPECT_EQ(e.GetMessageText(), GetInternetErrorText(t.code));
            EXPECT_FALSE(e.GetMessageText().IsEmpty());
        }
        EXPECT_TRUE(c.host.IsEmpty());
        EXPECT_EQ(c.schemeNumber, -1);
    }
}

TEST(UrlComponents, LocalFileOfAPictureUrl)
{
    // What the HTML importer does with a picture's absolute URL: canonicalize with decoding,
    // then take the path of a file URL.
    CUnicodeString canonical;
    ASSERT_TRUE(Internet::CanonicalizeUrl(
        u"file:///home/me/page_files/./My%20image%C3%A9.png",
        Internet::ICU_DECODE | Internet::ICU_NO_ENCODE | Internet::ICU_BROWSER_MODE, canonical));
    CUrlComponents c;
    c.Crack(canonical);
    EXPECT_EQ(c.schemeNumber, Internet::schemeFile);
    EXPECT_EQ(c.path.ToUtf8(), "/home/me/page_files/My imageé.png");
}

TEST(EscapeUrl, EscapesEverythingThatIsNotUrlSafe)
{
    const struct
    {
        const char* url;
        const char* escaped;
    } cases[] = {
        {"http://example.com/a-b_c.d~e/!$&'()*+,;=:@?x=1#f",
         "http://example.com/a-b_c.d~e/!$&'()*+,;=:@?x=1#f"},
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"\x01\x7F[]{}<>\"\\^`|", "%01%7F%5B%5D%7B%7D%3C%3E%22%5C%5E%60%7C"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeUrl(U(c.url)).Std(), c.escaped) << c.url;
    int safe = 0;
    for (int c = 0; c < 256; ++c)
        safe += IsUrlSafeChar(static_cast<unsigned char>(c));
    EXPECT_EQ(safe, 26 + 26 + 10 + 20);
}

TEST(InternetErrors, Texts)
{
    EXPECT_EQ(GetInternetErrorText(Internet::ERROR_INTERNET_TIMEOUT).ToUtf8(), "The operation timed out.");
    EXPECT_TRUE(GetInternetErrorText(Internet::ERROR_INTERNET_EXTENDED_ERROR).IsEmpty());
    EXPECT_TRUE(GetInternetErrorText(99999).IsEmpty());
    try
    {
        ThrowInternetException(Internet::ERROR_INTERNET_TIMEOUT);
    }
    catch (const Internet::CInternetException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), 12002);
        EXPECT_EQ(e.GetMessageText().ToUtf8(), "The operation timed out.");
    }
}

TEST(GuidToString, UpperCaseHexInBraces)
{
    Internet::GUID g{0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
    EXPECT_EQ(GuidToString(g).ToUtf8(), "{275C23E2-3747-11D0-9FEA-00AA003F8646}");
    Internet::GUID zero{};
    EXPECT_EQ(GuidToString(zero).ToUtf8(), "{00000000-0000-0000-0000-000000000000}");
}
} // namespace
