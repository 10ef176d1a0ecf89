// The base library's string conversions go through Glyphery's tables once it is loaded.
#include "glyphery_test_support.h"

#include <glyphery/codepages.h>

#include <win/platform.h>

namespace
{
// Each case sends text through the Korv string conversions and compares the result with the code
// page functions, with literal strings or with the page the platform reports. The first case
// builds its text from every page's own symbol set, so it needs no list of expected characters.
// The others fix what becomes of input a page cannot hold, which page number 0 selects, and case
// mapping outside ASCII.
TEST(TextServices, EveryPageConvertsStrings)
{
    Korv::CArray<unsigned int> ids;
    CodePages::GetValidIds(ids);
    for (unsigned id : ids)
    {
        SCOPED_TRACE(id);
        const Korv::CUnicodeSet& symbols = CodePages::GetSymbols(id);
        std::u16string text;
        // Next(c) starts looking at c itself and goes negative when nothing is left, so c + 1
        // steps past the symbol just taken. The limit of 3000 units bounds the work on large
        // pages.
        for (int c = symbols.Next(0); c >= 0 && text.size() < 3000; c = symbols.Next(c + 1))
            text += static_cast<char16_t>(c);
        Korv::CString bytes = Korv::CUnicodeString(text).CreateString(static_cast<int>(id));
        Korv::CString exact;
        // A true result means that no symbol needed a replacement, so the equality below also
        // shows that CreateString put in no "?".
        EXPECT_TRUE(Unicode::TranslateUnicodeToChar(Korv::CUnicodeString(text), exact, id));
        EXPECT_EQ(bytes, exact);
        EXPECT_EQ(bytes.CreateUnicodeString(static_cast<int>(id)), Korv::CUnicodeString(text));
    }
}

TEST(TextServices, ReplaceWhatTheyCannotConvert)
{
    // Best fit, then "?"; zero units and bytes pass.
    EXPECT_EQ(Korv::CUnicodeString(std::u16string(u"\u0100\0\u0410", 3)).CreateString(1252), Korv::CString(std::string("A\0?", 3)));
    // An undefined byte and a broken two-byte sequence become U+FFFD, and decoding goes on.
    EXPECT_EQ(Korv::CString("A\xFC" "B").CreateUnicodeString(10021), Korv::CUnicodeString(u"A\uFFFDB"));
    // 0x20 cannot follow the lead byte 0x82, so only 0x82 is replaced and the blank is read again
    // by itself. 82 A0 is U+3042, and the last 0x82 has no second byte.
    EXPECT_EQ(Korv::CString("\x82\x20\x82\xA0\x82").CreateUnicodeString(932), Korv::CUnicodeString(u"\uFFFD \u3042\uFFFD"));
    EXPECT_EQ(Korv::CString(std::string("A\0B", 3)).CreateUnicodeString(1251), Korv::CUnicodeString(std::u16string(u"A\0B", 3)));
}

TEST(TextServices, CodePageZeroIsTheLocalesAnsiPage)
{
    const int acp = Platform::GetACP();
    const Korv::CString bytes("\x80\xC0\xE9");
    EXPECT_EQ(bytes.CreateUnicodeString(0), bytes.CreateUnicodeString(acp));
    const Korv::CUnicodeString text(u"\u20AC\u0410\u00E9");
    EXPECT_EQ(text.CreateString(0), text.CreateString(acp));
    // UTF-8 and the UTF-16 pages stay with the base library.
    EXPECT_EQ(Korv::CString("\xC3\xA9").CreateUnicodeString(65001), Korv::CUnicodeString(u"\u00E9"));
}

TEST(TextServices, BaseLibraryCaseGoesBeyondAscii)
{
    Korv::CUnicodeString text(u"\u0414\u043E\u043C \u00C9t\u00E9");
    EXPECT_EQ(Korv::CUnicodeString(text).MakeLower(), Korv::CUnicodeString(u"\u0434\u043E\u043C \u00E9t\u00E9"));
    EXPECT_EQ(Korv::CUnicodeString(text).MakeUpper(), Korv::CUnicodeString(u"\u0414\u041E\u041C \u00C9T\u00C9"));
    // CompareNoCase answers true for equal text. It is not a three-way comparison in which 0 means
    // equal.
    EXPECT_TRUE(text.CompareNoCase(u"\u0434\u041E\u043C \u00E9T\u00C9"));
    EXPECT_FALSE(text.CompareNoCase(u"\u0434\u041E\u043C \u00E9T\u00C8"));
}
} // namespace
