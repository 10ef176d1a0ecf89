/*
 * Checks the conversion between numbers and text in both directions, basic text operations, code
 * pages and formatting under a foreign locale. The parsing tests walk a table and preset the
 * target variable, so that a failed parse can be seen to leave it alone. Number output is compared
 * with fixed texts, and doubles are also read back from random bit patterns. The locale test
 * switches the locale of its own thread and restores it before checking the result.
 */
#include <korv/containers.h>
#include <korv/exception.h>
#include <korv/string.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <limits>
#include <random>

using namespace Korv;

// The whole text must be the number: optional sign, digits of the base, nothing else. On failure
// the variable keeps its value.
TEST(StringValue, IntegerParsingTable)
{
    // value counts only where ok is true; the failing rows carry a 0 that is not compared.
    struct Case
    {
        const char16_t* text;
        int base;
        bool ok;
        long long value;
    } cases[] = {
        {u"0", 10, true, 0},
        {u"42", 10, true, 42},
        {u"-42", 10, true, -42},
        {u"+42", 10, true, 42},
        {u"2147483647", 10, true, INT_MAX},
        {u"-2147483648", 10, true, INT_MIN},
        {u"2147483648", 10, false, 0},  // overflow
        {u"-2147483649", 10, false, 0}, // overflow
        {u"99999999999999999999", 10, false, 0},
        {u"", 10, false, 0},
        {u"-", 10, false, 0},
        {u" 1", 10, false, 0},
        {u"1 ", 10, false, 0},
        {u"1.5", 10, false, 0},
        {u"12a", 10, false, 0},
        {u"+-1", 10, false, 0},
        {u"\uFF11", 10, false, 0}, // a full-width digit is not a digit here
        {u"ff", 16, true, 255},
        {u"7FFFFFFF", 16, true, INT_MAX},
        {u"0x10", 16, false, 0},
        {u"777", 8, true, 511},
        {u"8", 8, false, 0},
    };
    for (const Case& c : cases)
    {
        // No row expects 1234, so finding it afterwards proves that a failed parse wrote nothing.
        int v = 1234;
        EXPECT_EQ(CUnicodeString(c.text).Value(v, c.base), c.ok) << CUnicodeString(c.text).ToUtf8();
        EXPECT_EQ(v, c.ok ? c.value : 1234) << CUnicodeString(c.text).ToUtf8();
    }

    // The negative limit is one larger in magnitude than the positive one: -9223372036854775808
    // fits, while the same digits without the sign overflow.
    long long big = 7;
    EXPECT_TRUE(CUnicodeString(u"-9223372036854775808").Value(big));
    EXPECT_EQ(big, LLONG_MIN);
    EXPECT_FALSE(CUnicodeString(u"9223372036854775808").Value(big));
    EXPECT_EQ(big, LLONG_MIN);

    // The range is that of the target type: hex A0 is 160 and fits a byte, hex 100 is 256 and does
    // not. A negative number is refused for an unsigned target.
    unsigned char byte = 9;
    EXPECT_TRUE(CUnicodeString(u"A0").Value(byte, 16));
    EXPECT_EQ(byte, 0xA0);
    EXPECT_FALSE(CUnicodeString(u"100").Value(byte, 16));
    EXPECT_FALSE(CUnicodeString(u"-1").Value(byte, 16));
    EXPECT_EQ(byte, 0xA0);
    unsigned short unit = 0;
    EXPECT_TRUE(CUnicodeString(u"FFFF").Value(unit, 16));
    EXPECT_EQ(unit, 0xFFFF);

    int fromBytes = 5;
    EXPECT_TRUE(CString("123").Value(fromBytes));
    EXPECT_EQ(fromBytes, 123);
    // The two bytes after "12" are a UTF-8 letter, so the text is not entirely digits.
    EXPECT_FALSE(CString("12\xC3\xA9").Value(fromBytes));
    EXPECT_EQ(fromBytes, 123);
}

TEST(StringValue, DoubleParsingTable)
{
    // A decimal comma, an exponent without digits and a value beyond the range of double all fail.
    // So do inf, nan and hexadecimal notation, which the C function strtod would accept.
    struct Case
    {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"1.5", true, 1.5},     {u"-0.25", true, -0.25}, {u"+3", true, 3},     {u"1e3", true, 1000},
        {u"2.5E-1", true, 0.25}, {u".5", true, 0.5},      {u"", false, 0},      {u"1,5", false, 0},
        {u" 1", false, 0},       {u"1e", false, 0},       {u"1e999", false, 0}, {u"inf", false, 0},
        {u"nan", false, 0},      {u"+-1", false, 0},      {u"--1", false, 0},   {u"0x1p3", false, 0},
    };
    for (const Case& c : cases)
    {
        double v = 42;
        EXPECT_EQ(CUnicodeString(c.text).Value(v), c.ok) << CUnicodeString(c.text).ToUtf8();
        EXPECT_EQ(v, c.ok ? c.value : 42) << CUnicodeString(c.text).ToUtf8();
    }
}

TEST(StringNumbers, DoubleTextIsShortestAndReadsBack)
{
    // The rows mark where the notation changes: 1e20 is written out but 1e21 takes an exponent,
    // and 0.000001 is written out but 1e-7 is not. The exponent has at least two digits, and
    // negative zero loses its sign.
    struct Case
    {
        double value;
        const char16_t* text;
    } cases[] = {
        {0.0, u"0"},
        {-0.0, u"0"},
        {1.0, u"1"},
        {-2.5, u"-2.5"},
        {0.1, u"0.1"},
        {1.0 / 3, u"0.3333333333333333"},
        {123456789012.0, u"123456789012"},
        {1e20, u"100000000000000000000"},
        {0.000001, u"0.000001"},
        {1e21, u"1e+21"},
        {1e-7, u"1e-07"},
        {5e-324, u"5e-324"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnicodeStr(c.value), c.text) << c.value;

    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i)
    {
        // Random bits, unlike random values from a range, reach very large, very small and
        // negative numbers alike. Some patterns are infinity or NaN, which have no number text and
        // are skipped.
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        double back = 0;
        CUnicodeString text = UnicodeStr(v);
        ASSERT_TRUE(text.Value(back)) << text.ToUtf8();
        // Exact equality is intended: the text must carry enough digits to give back the very same
        // double.
        EXPECT_EQ(back, v) << text.ToUtf8();
        EXPECT_EQ(text.Find(u','), -1);
    }
}

TEST(StringNumbers, IntegerAndHexText)
{
    EXPECT_EQ(UnicodeStr(-17), u"-17");
    EXPECT_EQ(UnicodeStr(255, 16), u"FF");
    EXPECT_EQ(UnicodeStr(std::int64_t(-9000000000)), u"-9000000000");
    EXPECT_EQ(UnicodeStr(LLONG_MIN), u"-9223372036854775808");
    // Str writes 10 as two hex digits, whereas UnicodeStr above is decimal unless given a base.
    EXPECT_EQ(Str(0x0A), CString("0A"));
    EXPECT_EQ(FormatCString("%02X%02X%02X", 1, 0xAB, 0xFF), CString("01ABFF"));
    EXPECT_EQ(FormatString("%010u", 92u), u"0000000092");
}

TEST(StringText, CaseSpaceSplitAndReplace)
{
    // CompareNoCase answers true for equal texts, while CmpNoCase below answers with a sign for
    // the order. Confusing the two reverses a condition.
    EXPECT_TRUE(CUnicodeString(u"Arial").CompareNoCase(u"ARIAL"));
    EXPECT_FALSE(CUnicodeString(u"Arial").CompareNoCase(u"Arial "));
    EXPECT_FALSE(CUnicodeString(u"B") == CUnicodeString(u"b"));
    // By character code "B" comes before "a"; only when case is ignored does apple sort before
    // Banana.
    EXPECT_LT(CUnicodeString(u"apple").CmpNoCase(u"Banana"), 0);
    EXPECT_EQ(CUnicodeString(u"MiXeD").MakeLower(), u"mixed");

    EXPECT_TRUE(IsSpace(u' '));
    EXPECT_TRUE(IsSpace(u'\t'));
    EXPECT_TRUE(IsSpace(u'\u3000'));
    EXPECT_FALSE(IsSpace(u'\u200B')); // zero width space is not White_Space
    EXPECT_FALSE(IsSpace(u'x'));
    // The no-break space in front is trimmed as well, and the space between a and b stays.
    EXPECT_EQ(CUnicodeString(u"\u00A0 a b\t\n").Trim(), u"a b");

    // Without dropEmpty there is one part more than there are delimiters: "a,,b," has three commas
    // and gives a, empty, b, empty, joined as "a||b|". An empty text gives one empty part, or none
    // with dropEmpty.
    struct Case
    {
        const char16_t* text;
        bool dropEmpty;
        int count;
        const char16_t* joined;
    } cases[] = {
        {u"a,,b,", false, 4, u"a||b|"}, {u"a,,b,", true, 2, u"a|b"},
        {u"", false, 1, u""},           {u"", true, 0, u""},
        {u",", false, 2, u"|"},
    };
    for (const Case& c : cases)
    {
        CArray<CUnicodeString> parts;
        parts.Add(u"kept"); // splitting appends
        SplitStringsByDelimiter(parts, c.text, u",", c.dropEmpty);
        // The extra one is the "kept" entry, which is removed before the parts are joined.
        ASSERT_EQ(parts.GetSize(), c.count + 1) << CUnicodeString(c.text).ToUtf8();
        parts.RemoveAt(0);
        EXPECT_EQ(JoinStrings(parts, u"|"), CUnicodeString(c.joined)) << CUnicodeString(c.text).ToUtf8();
    }

    CUnicodeString s(u"a\nb\nc");
    // The result is the number of replacements. The inserted text contains the searched one, so it
    // must not be searched again.
    EXPECT_EQ(s.Replace(u"\n", u"\r\n"), 2);
    EXPECT_EQ(s, u"a\r\nb\r\nc");
    EXPECT_EQ(s.Remove(u'\r'), 2);
    EXPECT_EQ(CUnicodeString(u"hello").Mid(1, 3), u"ell");
    // A start beyond the end gives an empty string, not an error.
    EXPECT_EQ(CUnicodeString(u"hello").Mid(9), u"");
    EXPECT_EQ(GetUnicodeStringHash(u"key"), CUnicodeString(u"key").HashKey());
}

TEST(StringText, BuiltInCodePages)
{
    CUnicodeString text(u"Gr\u00FC\u00DFe \u20AC");
    CString utf8 = text.CreateString(CP_UTF8);
    // The literal is split because a hex escape takes as many hex digits as follow; without the
    // break the "e" would become part of \x9F.
    EXPECT_EQ(utf8, CString("Gr\xC3\xBC\xC3\x9F"
                            "e \xE2\x82\xAC"));
    EXPECT_EQ(utf8.CreateUnicodeString(CP_UTF8), text);
    // In Latin-1 the byte value is the code point, so E9 becomes U+00E9.
    EXPECT_EQ(CString("\xE9").CreateUnicodeString(CP_LATIN1), u"\u00E9");
    // A page that nobody provides is an internal error, not a silent guess.
    EXPECT_THROW(CString("x").CreateUnicodeString(1251), CInternalError);
}

// Text that reaches files keeps "." as the decimal point even where the process uses a locale
// with a decimal comma.
TEST(Format, UsesTheCLocale)
{
    // Locale names differ between systems, so the first one that can be opened is used, and the
    // test is skipped if there is none.
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    locale_t comma = static_cast<locale_t>(0);
    for (const char* name : candidates)
        if ((comma = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0))) != static_cast<locale_t>(0))
            break;
    if (comma == static_cast<locale_t>(0))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    locale_t previous = uselocale(comma);
    Korv::CUnicodeString text = Korv::FormatString("%.2f", 1.5);
    // The old locale must be back in place before comma is freed, since a locale still in use may
    // not be released.
    uselocale(previous);
    freelocale(comma);
    EXPECT_EQ(text, u"1.50");
}
