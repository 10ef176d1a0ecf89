// The UTF-8 module: both policies on fixed cases, and the vector fast path against the scalar one
// on random text that mixes ASCII runs of every length with longer sequences and bad bytes.
#include "test_support.h"

#include <korv/utf8.h>

#include <random>

using namespace Korv;
using KorvTest::Bytes;
using KorvTest::Hex;

namespace
{
// ASCII runs of random length between longer sequences, with a bad byte now and then.
std::string RandomUtf8(std::mt19937& random, size_t length, bool withBadBytes)
{
    using namespace std::literals;
    // The sv suffix keeps the length of each literal, without which "\x00" would be an empty
    // piece. Several pieces sit at the edge of what is allowed: F4 8F BF BF is U+10FFFF, ED 9F BF
    // is U+D7FF and EE 80 80 is U+E000, either side of the surrogates.
    static const std::string_view pieces[] = {
        "\xC3\xA9"sv, "\xD0\x96"sv, "\xE4\xB8\xAD"sv, "\xE2\x82\xAC"sv, "\xF0\x9F\x98\x80"sv,
        "\xF4\x8F\xBF\xBF"sv, "\xED\x9F\xBF"sv, "\xEE\x80\x80"sv, "\x00"sv,
    };
    // Stray continuation bytes, overlong forms, encoded surrogates, values above U+10FFFF,
    // impossible lead bytes and cut-off sequences. Neighbours can combine: E2 82 followed by 80 is
    // a valid character, so text built with these is not certain to be invalid.
    static const std::string_view bad[] = {
        "\x80"sv, "\xC0\x80"sv, "\xC2"sv, "\xE0\x9F\xBF"sv, "\xED\xA0\x80"sv, "\xED\xB0\x80"sv,
        "\xF0\x8F\xBF\xBF"sv, "\xF4\x90\x80\x80"sv, "\xF8"sv, "\xFF"sv, "\xE2\x82"sv, "\xF0\x9F\x98"sv,
    };
    std::string out;
    // The length is a lower bound: the last piece may run past it, and a length of 0 gives an
    // empty string.
    while (out.size() < length)
    {
        // Values 0 to 3 add an ASCII run of 0 to 39 bytes, long enough to cross 16-byte blocks at
        // varying offsets; 4 to 6 add a longer sequence, and 7 a bad one, or another good one when
        // bad bytes aren't wanted.
        const unsigned pick = random() % 8;
        if (pick < 4)
            out.append(random() % 40, static_cast<char>('a' + random() % 26));
        else if (pick < 7 || !withBadBytes)
            out += pieces[random() % std::size(pieces)];
        else
            out += bad[random() % std::size(bad)];
    }
    return out;
}
} // namespace

TEST(Utf8, LenientDecodingReplacesEachBadSequence)
{
    // A three- or four-byte form that has its continuation bytes but a forbidden value becomes one
    // U+FFFD. Where the lead byte is impossible or a continuation byte is missing, each byte is
    // replaced alone: F0 9F 98 41 gives three replacements, and the 41 survives as A.
    const struct
    {
        const char* bytes;
        std::u16string units;
    } cases[] = {
        {"41 C3 A9", u"A\u00E9"},
        {"F0 9F 98 80", u"\U0001F600"},
        {"41 80 42", u"A\uFFFD" u"B"},          // stray continuation byte
        {"C0 80", u"\uFFFD\uFFFD"},             // overlong two-byte form: each byte alone
        {"E0 80 80 41", u"\uFFFD" u"A"},        // complete overlong three-byte form: one character
        {"ED A0 80", u"\uFFFD"},                // an encoded surrogate
        {"F4 90 80 80", u"\uFFFD"},             // above U+10FFFF
        {"F0 80 80 80", u"\uFFFD"},
        {"E2 82", u"\uFFFD\uFFFD"},             // truncated
        {"E2 82 41", u"\uFFFD\uFFFD" u"A"},
        {"F0 9F 98 41", u"\uFFFD\uFFFD\uFFFD" u"A"},
        {"F5 80 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"41 00 42", std::u16string(u"A\0B", 3)},
        {"", u""},
    };
    for (const auto& c : cases)
        for (TUtfPath path : {TUtfPath::Fast, TUtfPath::Scalar})
        {
            // The decoder appends, so text already in the output must still stand in front of the
            // result.
            std::u16string out = u"old";
            Utf8ToUtf16Lenient(Bytes(c.bytes), out, path);
            EXPECT_EQ(out, u"old" + c.units) << c.bytes;
        }
}

TEST(Utf8, StrictDecodingStopsAndKeepsSurrogatesOnlyWhenAsked)
{
    const struct
    {
        const char* bytes;
        // Both policies stop at the first sequence they don't accept and answer the bytes before
        // it. For 41 ED A0 BD ED B8 80 that is 1 when surrogates are refused and the whole 7 when
        // they are kept; a cut-off sequence or a value above U+10FFFF stops both.
        size_t refused, kept; // bytes consumed
    } cases[] = {
        {"41 C3 A9", 3, 3},
        {"41 ED A0 BD ED B8 80", 1, 7},
        {"ED B0 80", 0, 3},
        {"41 C3", 1, 1},
        {"F4 90 80 80", 0, 0},
    };
    for (const auto& c : cases)
    {
        std::u16string out;
        EXPECT_EQ(Utf8ToUtf16Strict(Bytes(c.bytes), out), c.refused) << c.bytes;
        out.clear();
        EXPECT_EQ(Utf8ToUtf16Strict(Bytes(c.bytes), out, TEncodedSurrogates::Keep), c.kept) << c.bytes;
        // Validation goes with the refusing policy: text is valid exactly when that one consumes
        // it to the end.
        EXPECT_EQ(ValidateUtf8(Bytes(c.bytes)), c.refused == Bytes(c.bytes).size()) << c.bytes;
    }
    std::u16string out;
    // ED A0 BD is D83D and ED B8 80 is DE00. Kept side by side, the two units form the pair for
    // U+1F600.
    EXPECT_EQ(Utf8ToUtf16Strict(Bytes("ED A0 BD ED B8 80"), out, TEncodedSurrogates::Keep), 6u);
    EXPECT_EQ(out, u"\U0001F600");

    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>("\xE2\x82\xAC"), 3, cp), 3);
    EXPECT_EQ(cp, U'\u20AC');
    // The same bytes with one fewer available: an incomplete sequence answers 0, as does an empty
    // input.
    EXPECT_EQ(DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>("\xE2\x82\xAC"), 2, cp), 0);
    EXPECT_EQ(DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(""), 0, cp), 0);
}

// A bad byte at every place of a long ASCII run, so that it falls inside, at the edge of and
// after a 16-byte block.
TEST(Utf8, BadByteAtEveryPlaceOfAnAsciiRun)
{
    // 50 bytes are three blocks of 16 and a tail of two, so the bad byte visits each offset of a
    // block and the tail.
    for (size_t at = 0; at < 50; ++at)
    {
        std::string text(50, 'x');
        text[at] = '\xFF';
        std::u16string out;
        EXPECT_EQ(Utf8ToUtf16Strict(text, out), at);
        // What came before the bad byte is still delivered, not thrown away with it.
        EXPECT_EQ(out, std::u16string(at, u'x'));
        EXPECT_FALSE(ValidateUtf8(text)) << at;
        out.clear();
        Utf8ToUtf16Lenient(text, out);
        std::u16string expected(50, u'x');
        expected[at] = u'\uFFFD';
        EXPECT_EQ(out, expected) << at;

        std::u16string units(50, u'x');
        // A low surrogate with no high one before it, the encoder's counterpart of the bad byte.
        units[at] = u'\xDC00';
        std::string bytes;
        EXPECT_EQ(Utf16ToUtf8Strict(units, bytes), at);
        EXPECT_EQ(bytes, std::string(at, 'x'));
        bytes.clear();
        Utf16ToUtf8Lenient(units, bytes);
        // One unit becomes the three bytes of U+FFFD, with the 49 - at units behind it unharmed.
        EXPECT_EQ(bytes, std::string(at, 'x') + "\xEF\xBF\xBD" + std::string(49 - at, 'x'));
    }
}

TEST(Utf8, EncodingStopsOrReplacesAtAnUnpairedSurrogate)
{
    // Consumed counts UTF-16 units, not bytes: the first row takes 3 units and yields 6 bytes.
    // Surrogates in the wrong order are two unpaired ones and get two replacements. U+FFFF is no
    // surrogate and is encoded as usual. The literal before B is split because B would otherwise
    // be read as part of the hex escape.
    const struct
    {
        std::u16string units;
        size_t consumed;
        const char* strict;
        const char* lenient;
    } cases[] = {
        {u"A\u00E9\u20AC", 3, "41 C3 A9 E2 82 AC", "41 C3 A9 E2 82 AC"},
        {u"\U0001F600", 2, "F0 9F 98 80", "F0 9F 98 80"},
        {u"A\xD800" u"B", 1, "41", "41 EF BF BD 42"},
        {u"\xDC00\xD800", 0, "", "EF BF BD EF BF BD"},
        {u"A\xD83D", 1, "41", "41 EF BF BD"}, // a high surrogate at the end
        {u"\xFFFF", 1, "EF BF BF", "EF BF BF"},
    };
    for (const auto& c : cases)
    {
        std::string strict, lenient;
        EXPECT_EQ(Utf16ToUtf8Strict(c.units, strict), c.consumed) << c.strict;
        EXPECT_EQ(Hex(strict), c.strict);
        Utf16ToUtf8Lenient(c.units, lenient);
        EXPECT_EQ(Hex(lenient), c.lenient);
    }
    std::string out;
    AppendUtf8(out, 0xD800); // a surrogate value is written like any other
    EXPECT_EQ(Hex(out), "ED A0 80");
    // 0x110000 is the first value past the end of Unicode.
    EXPECT_THROW(AppendUtf8(out, 0x110000), CInternalError);
}

// The encoder works a piece of a few thousand units at a time; a pair across a piece's end is
// still one character, and a lone surrogate there still stops it.
TEST(Utf8, EncodingAcrossPieces)
{
    // The pair starts at unit `at`, so these ten starts, around 4096, move it step by step across
    // that position.
    for (size_t at = 4090; at < 4100; ++at)
    {
        std::u16string units(at, u'\u0416');
        units += u"\U0001F600";
        units += std::u16string(30, u'a');
        std::string bytes;
        ASSERT_EQ(Utf16ToUtf8Strict(units, bytes), units.size()) << at;
        std::u16string back;
        ASSERT_EQ(Utf8ToUtf16Strict(bytes, back), bytes.size());
        EXPECT_EQ(back, units) << at;

        // Overwriting the low half leaves the high surrogate at index `at` alone. The units before
        // it take two bytes each, so for at = 4096 the encoder stops with 8192 bytes written.
        units[at + 1] = u'b';
        bytes.clear();
        EXPECT_EQ(Utf16ToUtf8Strict(units, bytes), at) << at;
        EXPECT_EQ(bytes.size(), 2 * at);
    }
}

TEST(Utf8, FastAndScalarPathsAgree)
{
    // A fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(12);
    for (int round = 0; round < 400; ++round)
    {
        // Even rounds hold valid text, and odd ones may hold bad bytes. Lengths start at 0, so
        // empty input occurs too.
        const std::string text = RandomUtf8(random, random() % 300, round % 2);
        for (TEncodedSurrogates surrogates : {TEncodedSurrogates::Refuse, TEncodedSurrogates::Keep})
        {
            std::u16string fast, scalar;
            ASSERT_EQ(Utf8ToUtf16Strict(text, fast, surrogates, TUtfPath::Fast),
                      Utf8ToUtf16Strict(text, scalar, surrogates, TUtfPath::Scalar))
                << Hex(text);
            ASSERT_EQ(fast, scalar) << Hex(text);
        }
        std::u16string fast, scalar;
        Utf8ToUtf16Lenient(text, fast, TUtfPath::Fast);
        Utf8ToUtf16Lenient(text, scalar, TUtfPath::Scalar);
        ASSERT_EQ(fast, scalar) << Hex(text);

        // Valid text: both policies agree and the encoders give the bytes back.
        if (round % 2 == 0)
        {
            ASSERT_TRUE(ValidateUtf8(text)) << Hex(text);
            std::u16string strict;
            ASSERT_EQ(Utf8ToUtf16Strict(text, strict), text.size());
            ASSERT_EQ(strict, fast);
        }
        for (TUtfPath path : {TUtfPath::Fast, TUtfPath::Scalar})
        {
            std::string strict, lenient;
            const size_t consumed = Utf16ToUtf8Strict(fast, strict, path);
            Utf16ToUtf8Lenient(fast, lenient, path);
            // Lenient decoding leaves no unpaired surrogate, so the strict encoder gets to the end
            // in odd rounds as well.
            ASSERT_EQ(consumed, fast.size());
            ASSERT_EQ(strict, lenient);
            if (round % 2 == 0)
            {
                // Only valid text comes back byte for byte; in odd rounds bad bytes have already
                // turned into U+FFFD.
                ASSERT_EQ(strict, text);
            }
        }

        // A lone surrogate somewhere in the units.
        std::u16string units = fast;
        // An empty string has no place to change, and the remainder by its size would divide by
        // zero.
        if (!units.empty())
            units[random() % units.size()] = static_cast<char16_t>(0xD800 + random() % 0x800);
        std::string strictFast, strictScalar, lenientFast, lenientScalar;
        // The unit may be any surrogate, and may land next to another and pair up with it, so no
        // fixed result is expected, only that the two paths agree.
        ASSERT_EQ(Utf16ToUtf8Strict(units, strictFast, TUtfPath::Fast),
                  Utf16ToUtf8Strict(units, strictScalar, TUtfPath::Scalar));
        ASSERT_EQ(strictFast, strictScalar);
        Utf16ToUtf8Lenient(units, lenientFast, TUtfPath::Fast);
        Utf16ToUtf8Lenient(units, lenientScalar, TUtfPath::Scalar);
        ASSERT_EQ(lenientFast, lenientScalar);
    }
}

TEST(Utf8, ByteOrderMarks)
{
    const struct
    {
        const char* bytes;
        // 65001 is UTF-8, 1200 little-endian and 1201 big-endian UTF-16. An incomplete mark, such
        // as EF BB or a single FF, counts as none: both numbers are 0 and the mark converts to
        // false.
        int codePage, length;
    } cases[] = {
        {"EF BB BF 41", 65001, 3}, {"EF BB", 0, 0},   {"FF FE 41 00", 1200, 2}, {"FE FF 00 41", 1201, 2},
        {"FF FE", 1200, 2},        {"FF", 0, 0},      {"41 42 43", 0, 0},       {"", 0, 0},
    };
    for (const auto& c : cases)
    {
        const std::string head = Bytes(c.bytes);
        const CByteOrderMark mark = DetectByteOrderMark(head.data(), head.size());
        EXPECT_EQ(mark.CodePage, c.codePage) << c.bytes;
        EXPECT_EQ(mark.Length, c.length) << c.bytes;
        EXPECT_EQ(static_cast<bool>(mark), c.length != 0) << c.bytes;
    }
}
