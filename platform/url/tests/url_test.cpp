#include <url/url.h>

#include <gtest/gtest.h>

namespace
{
using Url::CUrlParts;

TEST(CrackUrl, SplitsEveryPart)
{
    struct
    {
        const char* url;
        const char *scheme, *user, *password, *host;
        int port;
        const char *path, *extra;
    } cases[] = {
        {"http://user:pass@www.example.com:8080/dir/page.html?q=1&r=2#top", "http", "user", "pass",
         "www.example.com", 8080, "/dir/page.html", "?q=1&r=2#top"},
        {"HTTPS://Example.com", "HTTPS", "", "", "Example.com", 0, "", ""},
        {"ftp://anon@ftp.example.org/pub/", "ftp", "anon", "", "ftp.example.org", 0, "/pub/", ""},
        {"http://[::1]:81/x", "http", "", "", "::1", 81, "/x", ""},
        {"http://h:/x", "http", "", "", "h", 0, "/x", ""},
        {"mailto:john.doe@example.com?subject=Hello%20there", "mailto", "", "", "", 0, "john.doe@example.com",
         "?subject=Hello%20there"},
        {"file:///home/me/report.txt", "file", "", "", "", 0, "/home/me/report.txt", ""},
        {"file://localhost/etc/hosts", "file", "", "", "localhost", 0, "/etc/hosts", ""},
        // What needs escaping comes back as it was written.
        {"file:///home/me/My Pictures/фото 1.png", "file", "", "", "", 0, "/home/me/My Pictures/фото 1.png",
         ""},
        {"http://h/a b?c d#e f", "http", "", "", "h", 0, "/a b", "?c d#e f"},
        {"http://h/100%/x{1}", "http", "", "", "h", 0, "/100%/x{1}", ""},
        {"http://h/a#b#c", "http", "", "", "h", 0, "/a", "#b#c"},
        {"http://h/a[1]", "http", "", "", "h", 0, "/a[1]", ""},
        {"javascript:alert(1)", "javascript", "", "", "", 0, "alert(1)", ""},
    };
    for (const auto& c : cases)
    {
        CUrlParts p;
        ASSERT_EQ(Url::CrackUrl(c.url, p), Url::crackOk) << c.url;
        EXPECT_EQ(p.scheme, c.scheme) << c.url;
        EXPECT_EQ(p.userName, c.user) << c.url;
        EXPECT_EQ(p.password, c.password) << c.url;
        EXPECT_EQ(p.host, c.host) << c.url;
        EXPECT_EQ(p.port, c.port) << c.url;
        EXPECT_EQ(p.path, c.path) << c.url;
        EXPECT_EQ(p.extraInfo, c.extra) << c.url;
    }
}

TEST(CrackUrl, RefusesWhatIsNoUrl)
{
    CUrlParts p;
    EXPECT_EQ(Url::CrackUrl("not a url", p), Url::crackNoScheme);
    EXPECT_EQ(Url::CrackUrl("", p), Url::crackNoScheme);
    EXPECT_EQ(Url::CrackUrl("/just/a/path", p), Url::crackNoScheme);
    EXPECT_EQ(Url::CrackUrl("http://h:99999/", p), Url::crackInvalid);
    EXPECT_TRUE(p.scheme.empty() && p.host.empty() && p.port == 0 && !p.hasAuthority);
    EXPECT_EQ(Url::CrackUrl("http://h:0000080/", p), Url::crackInvalid);
    EXPECT_EQ(Url::CrackUrl("http://[::1/", p), Url::crackInvalid);
    EXPECT_TRUE(p.scheme.empty()); // a failure leaves no parts behind
}

TEST(CanonicalizeUrl, Examples)
{
    const unsigned decode = Url::canonicalizeDecode, noEncode = Url::canonicalizeNoEncode,
                   browser = Url::canonicalizeBrowserMode, noMeta = Url::canonicalizeNoMeta;
    struct
    {
        const char* url;
        unsigned flags;
        const char* expected;
    } cases[] = {
        {"HTTP://Example.COM/a/./b/../c/%7euser/x%2fy", 0, "http://example.com/a/c/~user/x%2Fy"},
        {"  http://h/a b?c d  ", 0, "http://h/a%20b?c%20d"},
        {"http://h/caf\xC3\xA9", 0, "http://h/caf%C3%A9"},
        {"http://h/a b", noEncode, "http://h/a b"},
        {"http://h/a/../b", noMeta, "http://h/a/../b"},
        {"http://h/a%20b", decode, "http://h/a%20b"},
        // The flags the HTML importer passes to find the local file of a picture.
        {"file:///home/me/My%20Pictures/%D1%84%D0%BE%D1%82%D0%BE.png", decode | noEncode | browser,
         "file:///home/me/My Pictures/фото.png"},
        {"file:///home/me/a%20b.png?x=%2F%20", decode | noEncode | browser,
         "file:///home/me/a b.png?x=%2F%20"},
        {"file:///home/me/a%20b.png?x=%2F%20", decode | noEncode, "file:///home/me/a b.png?x=/ "},
        // Decoding never makes a NUL byte or broken UTF-8.
        {"file:///tmp/a%00b", decode | noEncode, "file:///tmp/a%00b"},
        {"file:///tmp/caf%E9.png", decode | noEncode, "file:///tmp/caf%E9.png"},
        {"file:///tmp/%e9%C3%A9", decode | noEncode, "file:///tmp/%E9%C3%A9"},
        {"images/../pic.png", 0, "pic.png"},
        // IPv6 addresses keep their short form.
        {"HTTP://[::1]:8080/a/../b", 0, "http://[::1]:8080/b"},
        {"http://u:p@[FE80::A:1]/x", 0, "http://u:p@[fe80::a:1]/x"},
        {"http://[v1.x]/", 0, "http://[v1.x]/"},
    };
    for (const auto& c : cases)
    {
        std::string result;
        ASSERT_TRUE(Url::CanonicalizeUrl(c.url, c.flags, result)) << c.url;
        EXPECT_EQ(result, c.expected) << c.url << " flags " << std::hex << c.flags;
    }
    std::string result = "kept";
    EXPECT_FALSE(Url::CanonicalizeUrl("http://[bad/", 0, result));
    EXPECT_EQ(result, "kept");
}
} // namespace
