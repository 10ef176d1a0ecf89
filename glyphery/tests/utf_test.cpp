// UTF conversions: the stop-at-the-first-bad-sequence rule, against fixed cases and against glibc's
// iconv on random valid and broken input.
#include "glyphery_test_support.h"

#include <glyphery/utf.h>

#include <cerrno>
#include <climits>
#include <iconv.h>
#include <random>

using GlypheryTest::Bytes;
using GlypheryTest::Hex;
using GlypheryTest::Units;
using Unicode::CUtf32Array;

namespace
{
// Conversions between UTF-8, UTF-16 and UTF-32 are checked both for what they write and for how
// much input they report as consumed. The fixed cases give their bytes as hex text and compare
// results as hex, so that failures are readable. The random cases build input from RandomScalar,
// RandomBreak and Utf8Of, run it through Iconv as well, and require the same stopping point and
// output. Each random test has its own generator with a fixed seed, so a failing round comes back
// on the next run.
std::vector<std::uint32_t> Values(const CUtf32Array& a) { return std::vector<std::uint32_t>(a.begin(), a.end()); }

CUtf32Array Array(std::initializer_list<std::uint32_t> v) { return CUtf32Array(v); }

// The consumed count covers the bytes before the first bad sequence, and the units are what those
// bytes decode to. Both are checked, since good output with a wrong count would make a caller
// resume in the wrong place.
struct CUtf8Case
{
    const char* bytes;
    int consumed;
    std::u16string units;
};

TEST(Utf8ToUtf16, StopsAtTheFirstBadSequence)
{
    // A sequence counts as a whole or not at all. In E2 82 41 the first two bytes fit together,
    // but 41 is no continuation byte, so the answer is 0 and not 2.
    const CUtf8Case cases[] = {
        {"41 C3 A9", 3, u"A\u00E9"},
        {"41 C3", 1, u"A"},                        // truncated
        {"41 80 42", 1, u"A"},                     // stray continuation byte
        {"C0 80", 0, u""},                         // overlong
        {"C1 BF", 0, u""},                         // overlong
        {"E0 9F BF", 0, u""},                      // overlong three-byte form
        {"F0 8F BF BF", 0, u""},                   // overlong four-byte form
        {"F4 90 80 80", 0, u""},                   // above U+10FFFF
        {"F5 80 80 80", 0, u""},
        {"FF", 0, u""},
        {"F0 9F 98 80", 4, u"\U0001F600"},
        {"ED A0 BD ED B8 80", 6, u"\U0001F600"},   // an encoded surrogate pair
        {"ED A0 80 41", 4, u"\xD800" u"A"},        // an encoded lone surrogate passes unchanged
        {"EF BF BF", 3, u"\uFFFF"},
        {"F4 8F BF BF", 4, u"\U0010FFFF"},
        {"E2 82", 0, u""},                         // truncated three-byte sequence
        {"E2 82 41", 0, u""},                      // broken three-byte sequence
        {"41 00 42", 3, std::u16string(u"A\0B", 3)}, // a zero byte is U+0000
        {"", 0, u""},
    };
    for (const auto& c : cases)
    {
        // The old content must be gone afterwards, even when nothing could be decoded.
        Korv::CUnicodeString target(u"old");
        EXPECT_EQ(Unicode::Utf8ToUtf16(Korv::CString(Bytes(c.bytes)), target), c.consumed) << c.bytes;
        EXPECT_EQ(Units(target.Std()), Units(c.units)) << c.bytes;
    }
}

// This overload reads a single sequence and appends it, where the string overload replaces its
// target. An answer of 0 means that no complete, valid sequence starts at the pointer, and the
// target is then unchanged. A length of 0 or a null pointer is an internal error and not an answer
// of 0.
TEST(Utf8ToUtf16, OneSequenceAppendsAndAnswersItsLength)
{
    Korv::CUnicodeString target(u"x");
    const std::string bytes = Bytes("C3 A9 41");
    EXPECT_EQ(Unicode::Utf8ToUtf16(bytes.data(), 3, target), 2);
    EXPECT_EQ(target, Korv::CUnicodeString(u"x\u00E9"));
    EXPECT_EQ(Unicode::Utf8ToUtf16(bytes.data(), 1, target), 0); // truncated by the length given
    // The pointer now stands on A9, a continuation byte, which cannot begin a sequence.
    EXPECT_EQ(Unicode::Utf8ToUtf16(bytes.data() + 1, 2, target), 0);
    EXPECT_EQ(target, Korv::CUnicodeString(u"x\u00E9"));
    const std::string emoji = Bytes("F0 9F 98 80");
    EXPECT_EQ(Unicode::Utf8ToUtf16(emoji.data(), 4, target), 4);
    EXPECT_EQ(Units(target.Std()), Units(u"x\u00E9\U0001F600"));
    EXPECT_INTERNAL_ERROR(Unicode::Utf8ToUtf16(bytes.data(), 0, target));
    EXPECT_INTERNAL_ERROR(Unicode::Utf8ToUtf16(nullptr, 1, target));
}

TEST(Utf8ToUtf16, OneSequenceCutByAZeroByteIsReadNoFurther)
{
    // Each sequence, and each cut of it, ends at the last readable byte before an unreadable
    // page: a length beyond the buffer must not let the decoder look past the zero byte.
    GlypheryTest::CGuardedBytes guard;
    // The last two are invalid even when whole, so they expect 0 at every cut. ED A0 BD is a lone
    // surrogate, which this decoder accepts as three bytes.
    for (const char* hex : {"41", "C3 A9", "E2 82 AC", "F0 9F 98 80", "ED A0 BD", "E0 80 80", "F4 90 80 80"})
    {
        const std::string sequence = Bytes(hex);
        Korv::CUnicodeString whole;
        const int wholeLength = Unicode::Utf8ToUtf16(sequence.data(), static_cast<int>(sequence.size()), whole);
        for (size_t cut = 1; cut <= sequence.size(); ++cut)
        {
            const std::string bytes = sequence.substr(0, cut);
            // The byte after a cut is zero or lies outside the given length. Neither can continue
            // a sequence, so every real cut answers 0.
            const int expected = cut == sequence.size() ? wholeLength : 0;
            const char* terminated = guard.Place(bytes + '\0');
            // cut + 1 is the true size with the zero byte, and the rest claim more than there is.
            // Values at INT_MAX also expose bounds arithmetic that overflows.
            for (int length : {static_cast<int>(cut) + 1, 8, 64, INT_MAX - 1, INT_MAX})
            {
                Korv::CUnicodeString target;
                EXPECT_EQ(Unicode::Utf8ToUtf16(terminated, length, target), expected) << hex << ", cut " << cut;
            }
            Korv::CUnicodeString target;
            // No zero byte follows this time, so the length alone has to stop the decoder before
            // the unreadable page.
            EXPECT_EQ(Unicode::Utf8ToUtf16(guard.Place(bytes), static_cast<int>(cut), target), expected)
                << hex << ", cut " << cut;
        }
    }
}

// Two encoded surrogates become one value: ED A0 BD is D83D and ED B8 80 is DE00, so the result is
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The closing zero is an element of the array, so even
// empty input gives an array of one.
TEST(Utf8ToUtf32, JoinsEncodedSurrogatesAndEndsWithACountedZero)
{
    struct
    {
        const char* bytes;
        int consumed;
        std::vector<std::uint32_t> values;
    } cases[] = {
        {"ED A0 BD ED B8 80", 6, {0x1F600, 0}},
        {"ED A0 BD", 0, {0}},                 // a pending high surrogate at the end is not consumed
        {"ED A0 BD 41", 3, {0}},              // nor is what follows it when it is no low surrogate
        {"41 ED A0 BD C0", 1, {0x41, 0}},     // nor before an invalid sequence
        {"ED B8 80 41", 4, {0xDE00, 0x41, 0}}, // a lone low surrogate passes
        {"41 C3 A9 F0 9F 98 80", 7, {0x41, 0xE9, 0x1F600, 0}},
        {"41 80", 1, {0x41, 0}},
        {"", 0, {0}},
    };
    for (const auto& c : cases)
    {
        // The two sevens would show up in the result if the target were appended to or only partly
        // overwritten.
        CUtf32Array target = Array({7, 7});
        EXPECT_EQ(Unicode::Utf8ToUtf32(Korv::CString(Bytes(c.bytes)), target), c.consumed) << c.bytes;
        EXPECT_EQ(Values(target), c.values) << c.bytes;
    }
}

// Consumed counts UTF-16 units, not characters or bytes: a surrogate pair and one more letter make
// 3. A lone surrogate stops this direction, although Utf8ToUtf16 lets an encoded one through.
TEST(Utf16ToUtf8, StopsAtAnUnpairedSurrogate)
{
    struct
    {
        std::u16string units;
        int consumed;
        const char* bytes;
    } cases[] = {
        {u"A\xD800" u"B", 1, "41"},
        {u"\xDC00", 0, ""},
        {u"A\xD83D", 1, "41"},
        {u"\U0001F600\u00E9", 3, "F0 9F 98 80 C3 A9"},
        {std::u16string(u"\0", 1), 1, "00"},
        {u"\u0800\uFFFF", 2, "E0 A0 80 EF BF BF"},
    };
    for (const auto& c : cases)
    {
        Korv::CString target("old");
        EXPECT_EQ(Unicode::Utf16ToUtf8(Korv::CUnicodeString(c.units), target), c.consumed) << Units(c.units);
        EXPECT_EQ(Hex(target.Std()), Hex(Bytes(c.bytes))) << Units(c.units);
    }
}

TEST(Utf16ToUtf32, DecodesPairsStopsAtLoneSurrogatesAndEndsWithZero)
{
    CUtf32Array target;
    EXPECT_EQ(Unicode::Utf16ToUtf32(Korv::CUnicodeString(u"\U0001F600"), target), 2);
    EXPECT_EQ(Values(target), (std::vector<std::uint32_t>{0x1F600, 0}));
    // The zero in the middle is an ordinary value here. The result therefore holds 0x41, that zero
    // and the closing one, and the lone DC00 is left unread.
    EXPECT_EQ(Unicode::Utf16ToUtf32(Korv::CUnicodeString(std::u16string(u"A\0\xDC00", 3)), target), 2);
    EXPECT_EQ(Values(target), (std::vector<std::uint32_t>{0x41, 0, 0}));
    EXPECT_EQ(Unicode::Utf16ToUtf32(Korv::CUnicodeString(), target), 0);
    EXPECT_EQ(Values(target), (std::vector<std::uint32_t>{0}));
}

// A zero ends the input and is not counted, so an array with the closing zero that the decoders
// add can be passed straight back. Surrogate values are encoded as they stand. A value above
// 0x10FFFF raises an internal error instead of stopping the conversion.
TEST(Utf32, ReadsUpToTheFirstZeroAndRejectsValuesAboveTheRange)
{
    Korv::CUnicodeString units;
    EXPECT_EQ(Unicode::Utf32ToUtf16(Array({0x41, 0, 0x42}), units), 1);
    EXPECT_EQ(units, Korv::CUnicodeString(u"A"));
    EXPECT_EQ(Unicode::Utf32ToUtf16(Array({0xD800}), units), 1);
    EXPECT_EQ(Units(units.Std()), "D800");
    // The count is in UTF-32 values, so it is 2 although four UTF-16 units are written.
    EXPECT_EQ(Unicode::Utf32ToUtf16(Array({0x1F600, 0x10FFFF}), units), 2);
    EXPECT_EQ(Units(units.Std()), Units(u"\U0001F600\U0010FFFF"));
    EXPECT_INTERNAL_ERROR(Unicode::Utf32ToUtf16(Array({0x110000}), units));

    Korv::CString bytes;
    // Three values stand before the zero. The 0x43 after it is never read, and D800 becomes ED A0
    // 80.
    EXPECT_EQ(Unicode::Utf32ToUtf8(Array({0x41, 0xD800, 0x1F600, 0, 0x43}), bytes), 3);
    EXPECT_EQ(Hex(bytes.Std()), "41 ED A0 80 F0 9F 98 80");
    EXPECT_EQ(Unicode::Utf32ToUtf8(CUtf32Array(), bytes), 0);
    EXPECT_TRUE(bytes.IsEmpty());
    EXPECT_INTERNAL_ERROR(Unicode::Utf32ToUtf8(Array({0x41, 0xFFFFFFFF}), bytes));
}

// Each unit is swapped by itself, so a surrogate pair keeps its order: D83D DE00 becomes 3DD8
// 00DE. A second swap restores the original, and empty input stays empty.
TEST(ByteOrder, SwapsEveryUnitInPlace)
{
    Korv::CUnicodeString text(u"A\u1234\U0001F600");
    const Korv::CUnicodeString original = text;
    Unicode::ChangeUTF16ByteOrder(text);
    EXPECT_EQ(Units(text.Std()), "4100 3412 3DD8 00DE");
    Unicode::ChangeUTF16ByteOrder(text);
    EXPECT_EQ(text, original);
    Korv::CUnicodeString empty;
    Unicode::ChangeUTF16ByteOrder(empty);
    EXPECT_TRUE(empty.IsEmpty());

    CUtf32Array values = Array({0x41, 0x12345678});
    Unicode::ChangeUTF32ByteOrder(values);
    EXPECT_EQ(Values(values), (std::vector<std::uint32_t>{0x41000000, 0x78563412}));
    // Looking at memory shows that the stored bytes changed. The expected order, with 0x41 last,
    // holds on a little-endian machine.
    const auto* raw = reinterpret_cast<const unsigned char*>(values.Data());
    EXPECT_EQ(std::string(raw, raw + 4), std::string("\0\0\0\x41", 4));
    CUtf32Array none;
    Unicode::ChangeUTF32ByteOrder(none);
    EXPECT_TRUE(none.IsEmpty());
}

// ---- against iconv

struct CIconvResult
{
    size_t consumed; // input bytes
    std::string output;
};

// Converts until the end or the first sequence iconv rejects (invalid or incomplete).
CIconvResult Iconv(const char* to, const char* from, const std::string& input)
{
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // One input byte gives at most four output bytes, as with ASCII to UTF-32, and 16 are spare.
    // If the buffer ran full, iconv would stop early and look as if it had met a bad sequence.
    std::string output(input.size() * 4 + 16, '\0');
    // iconv takes a pointer to non-const char although it only reads the input.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    // The return value is not needed. On a rejected sequence iconv leaves the input position at
    // its start, so the two remaining counts tell how far it came and how much it wrote.
    iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    output.resize(output.size() - outLeft);
    return {input.size() - inLeft, output};
}

std::u16string FromUtf16Le(const std::string& bytes)
{
    std::u16string out;
    // An odd last byte is ignored. The unsigned casts stop bytes from 0x80 up from spreading their
    // sign: 3D D8 gives D83D.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return out;
}

std::string ToUtf16Le(const std::u16string& units)
{
    std::string out;
    for (char16_t u : units)
    {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::vector<std::uint32_t> FromUtf32Le(const std::string& bytes)
{
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    {
        std::uint32_t v = 0;
        // The highest byte stands last, so reading runs backwards: 00 F6 01 00 gives 0x1F600.
        for (int k = 3; k >= 0; --k)
            v = v << 8 | static_cast<unsigned char>(bytes[i + k]);
        out.push_back(v);
    }
    return out;
}

std::uint32_t RandomScalar(std::mt19937& rng)
{
    // Every length of encoding, around its boundaries too; no surrogates.
    static const std::pair<std::uint32_t, std::uint32_t> ranges[] = {
        {0x00, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF},
        {0x7E, 0x81}, {0x7FE, 0x801}, {0xFFFE, 0x10001}, {0x10FFFE, 0x10FFFF}};
    // The range is chosen before the value. A uniform choice over all code points would give
    // four-byte encodings nearly every time and seldom touch a boundary. The + 1 makes the upper
    // end reachable.
    const auto& r = ranges[rng() % std::size(ranges)];
    return r.first + rng() % (r.second - r.first + 1);
}

std::string Utf8Of(std::uint32_t cp)
{
    Korv::CString out;
    Unicode::Utf32ToUtf8(CUtf32Array({cp}), out);
    // A zero ends a UTF-32 array, so the encoder writes nothing for it and the single zero byte is
    // supplied here.
    return cp == 0 ? std::string(1, '\0') : out.Std();
}

// A broken sequence of one of the kinds a decoder must refuse.
std::string RandomBreak(std::mt19937& rng)
{
    auto cont = [&] { return static_cast<char>(0x80 + rng() % 0x40); };
    switch (rng() % 7)
    {
    case 0:
        return std::string(1, cont()); // stray continuation
    case 1:
        // C1 BF would decode to 7F, which fits in one byte.
        return std::string(1, static_cast<char>(0xC0 + rng() % 2)) + cont(); // overlong two-byte
    case 2:
        // E0 9F BF would be 7FF, which fits in two bytes. From A0 on, the second byte would be
        // valid.
        return std::string("\xE0") + static_cast<char>(0x80 + rng() % 0x20) + cont(); // overlong three-byte
    case 3:
        // F0 8F BF BF would be FFFF, which fits in three bytes. From 90 on, the second byte would
        // be valid.
        return std::string("\xF0") + static_cast<char>(0x80 + rng() % 0x10) + cont() + cont(); // overlong four-byte
    case 4:
        // F4 90 80 80 would be 110000, the first value past the range.
        return std::string("\xF4") + static_cast<char>(0x90 + rng() % 0x30) + cont() + cont(); // above U+10FFFF
    case 5:
        // The eleven values run from F5 to FF.
        return std::string(1, static_cast<char>(0xF5 + rng() % 11)); // never a lead byte
    default:
    {
        // The largest value is 0x10FF7F, so the encoder's range error cannot occur. A surrogate
        // can come up, and HasEncodedSurrogate then finds it if two bytes of it are kept.
        std::string whole = Utf8Of(0x80 + rng() % 0x10FF00);
        while (whole.size() < 2)
            whole = Utf8Of(0x800 + rng() % 0xC000);
        // At least one byte is kept and at least one is lost: a four-byte sequence keeps one to
        // three.
        return whole.substr(0, 1 + rng() % (whole.size() - 1)); // truncated
    }
    }
}

// Encoded surrogates are the one place where this decoder and iconv part on purpose.
bool HasEncodedSurrogate(const std::string& s)
{
    // After ED, a second byte of 80 to 9F gives the valid D000 to D7FF, and A0 to BF gives the
    // surrogates. ED is never a continuation byte, so a plain scan cannot mistake the middle of
    // another sequence for one.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0 &&
            static_cast<unsigned char>(s[i + 1]) <= 0xBF)
            return true;
    return false;
}

TEST(UtfAgainstIconv, Utf8DecodingStopsWhereIconvStops)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round)
    {
        std::string input;
        int tokens = 1 + static_cast<int>(rng() % 12);
        // About one token in six is broken. Good tokens may follow it, which shows that decoding
        // stops there and does not resume.
        for (int t = 0; t < tokens; ++t)
            input += rng() % 6 == 0 ? RandomBreak(rng) : Utf8Of(RandomScalar(rng));
        if (rng() % 4 == 0)
            input += Utf8Of(RandomScalar(rng));
        if (HasEncodedSurrogate(input))
            continue;
        // With the byte order in the encoding's name iconv writes no byte order mark, which would
        // otherwise stand before the expected units.
        const CIconvResult reference = Iconv("UTF-16LE", "UTF-8", input);
        Korv::CUnicodeString units;
        int consumed = Unicode::Utf8ToUtf16(Korv::CString(input), units);
        ASSERT_EQ(static_cast<size_t>(consumed), reference.consumed) << Hex(input);
        ASSERT_EQ(Units(units.Std()), Units(FromUtf16Le(reference.output))) << Hex(input);

        const CIconvResult wide = Iconv("UTF-32LE", "UTF-8", input);
        CUtf32Array values;
        consumed = Unicode::Utf8ToUtf32(Korv::CString(input), values);
        std::vector<std::uint32_t> expected = FromUtf32Le(wide.output);
        // iconv adds no closing zero, so the one that Utf8ToUtf32 writes is added to the expected
        // values.
        expected.push_back(0);
        ASSERT_EQ(static_cast<size_t>(consumed), wide.consumed) << Hex(input);
        ASSERT_EQ(Values(values), expected) << Hex(input);
    }
}

TEST(UtfAgainstIconv, Utf16DecodingStopsWhereIconvStops)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round)
    {
        std::u16string input;
        int units = 1 + static_cast<int>(rng() % 10);
        for (int u = 0; u < units; ++u)
        {
            // Two kinds in ten are surrogates drawn singly. They are mostly unpaired, but a high
            // one followed by a low one makes a valid pair, and both decoders must then accept it.
            unsigned kind = rng() % 10;
            if (kind == 0)
                input += static_cast<char16_t>(0xD800 + rng() % 0x400); // maybe unpaired
            else if (kind == 1)
                input += static_cast<char16_t>(0xDC00 + rng() % 0x400);
            else
            {
                std::uint32_t cp = RandomScalar(rng);
                Korv::CUnicodeString s;
                // A zero would end the array and add no unit, so 1 takes its place.
                Unicode::Utf32ToUtf16(CUtf32Array({cp == 0 ? 1u : cp}), s);
                input += s.Std();
            }
        }
        const std::string le = ToUtf16Le(input);
        const CIconvResult reference = Iconv("UTF-8", "UTF-16LE", le);
        Korv::CString bytes;
        int consumed = Unicode::Utf16ToUtf8(Korv::CUnicodeString(input), bytes);
        // Our count is in units and iconv's is in bytes, two to a unit.
        ASSERT_EQ(static_cast<size_t>(consumed) * 2, reference.consumed) << Units(input);
        ASSERT_EQ(Hex(bytes.Std()), Hex(reference.output)) << Units(input);

        const CIconvResult wide = Iconv("UTF-32LE", "UTF-16LE", le);
        CUtf32Array values;
        consumed = Unicode::Utf16ToUtf32(Korv::CUnicodeString(input), values);
        std::vector<std::uint32_t> expected = FromUtf32Le(wide.output);
        expected.push_back(0);
        ASSERT_EQ(static_cast<size_t>(consumed) * 2, wide.consumed) << Units(input);
        ASSERT_EQ(Values(values), expected) << Units(input);
    }
}

TEST(UtfAgainstIconv, Utf32EncodingMatchesIconv)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round)
    {
        CUtf32Array values;
        std::string le;
        int n = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < n; ++k)
        {
            std::uint32_t cp = RandomScalar(rng);
            // A zero would end the conversion early, and the count would no longer be n.
            if (cp == 0)
                cp = 0x30;
            values.Add(cp);
            // The lowest byte goes first, as UTF-32LE requires: 0x1F600 is written as 00 F6 01 00.
            for (int b = 0; b < 4; ++b)
                le += static_cast<char>(cp >> (8 * b) & 0xFF);
        }
        Korv::CString bytes;
        ASSERT_EQ(Unicode::Utf32ToUtf8(values, bytes), n);
        // RandomScalar yields no surrogates, so iconv accepts the whole input and comparing the
        // output is enough.
        ASSERT_EQ(Hex(bytes.Std()), Hex(Iconv("UTF-8", "UTF-32LE", le).output));
        Korv::CUnicodeString units;
        ASSERT_EQ(Unicode::Utf32ToUtf16(values, units), n);
        ASSERT_EQ(Units(units.Std()), Units(FromUtf16Le(Iconv("UTF-16LE", "UTF-32LE", le).output)));
    }
}
} // namespace
