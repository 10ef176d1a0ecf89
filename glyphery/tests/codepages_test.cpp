// The code-page table and the translation functions, on fixed cases.
#include "glyphery_test_support.h"

#include <glyphery/codepages.h>

#include <algorithm>
#include <climits>
#include <random>

using GlypheryTest::Bytes;
using GlypheryTest::Hex;

namespace
{
// The expected answers for one code page. The types list is complete: a type left out of it must
// be denied by CheckCodePageType, not merely go unchecked.
struct CRecordCase
{
    unsigned id;
    const char* name;
    const char16_t* displayName;
    unsigned char charSet;
    std::vector<int> types;
    int maxBytes;
};

// A sample over every family, with the fields a caller can see.
const CRecordCase kRecordCases[] = {
    {437, "US_MSDOS", u"US (MS-DOS)", 255, {cptMSDOS}, 1},
    {855, "Cyrillic_MSDOS", u"Cyrillic (MS-DOS)", 1, {cptMSDOS}, 1},
    {857, "Turkish_IBM", u"Turkish (MS-DOS)", 255, {cptMSDOS}, 1},
    {866, "Russian_MSDOS", u"Russian (MS-DOS)", 255, {cptMSDOS}, 1},
    {874, "Thai", u"Thai (Windows)", 222, {cptWindows, cptMSDOS}, 1},
    {932, "Japan_SJIS", u"Japanese (Shift-JIS)", 128, {cptWindows, cptMSDOS}, 2},
    {1251, "Cyrillic", u"Cyrillic (Windows)", 204, {cptWindows}, 1},
    {1252, "Latin", u"Western European (Windows)", 0, {cptWindows}, 1},
    {1258, "Vietnamese", u"Vietnamese (Windows)", 163, {cptWindows, cptMSDOS}, 1},
    {1361, "Korean_Johab", u"Korean (Johab)", 130, {cptWindows}, 2},
    {5002, "Armenian", u"Armenian", 1, {cptWindows, cptISO}, 1},
    {5005, "Hindi", u"Hindi", 1, {cptOther}, 1},
    {5006, "Bashkir", u"Bashkir", 1, {cptWindows, cptMSDOS}, 1},
    {5007, "Mathematical", u"Mathematical", 161, {cptWindows}, 1},
    {10000, "Roman_Macintosh", u"Western European (Mac)", 1, {cptMacintosh}, 1},
    {10008, "Chinese_Simpl_Mac", u"Chinese Simplified (Mac)", 1, {cptMacintosh}, 2},
    {20866, "KOI8", u"Cyrillic (KOI8-R)", 1, {cptISO}, 1},
    {28599, "Latin5_ISO", u"Turkish (ISO)", 1, {cptISO}, 1},
};

TEST(CodePageRecords, HoldTheirFields)
{
    for (const auto& c : kRecordCases)
    {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(CodePages::IsValidId(c.id));
        EXPECT_EQ(CodePages::GetName(c.id), Korv::CString(c.name));
        // The wide name is built from the same ASCII literal as the narrow one, so the two getters
        // can't drift apart unnoticed.
        EXPECT_EQ(CodePages::GetNameW(c.id), Korv::CUnicodeString::FromAscii(c.name));
        EXPECT_EQ(CodePages::GetId(c.name), c.id);
        EXPECT_EQ(CodePages::GetDisplayName(c.id), Korv::CUnicodeString(c.displayName));
        EXPECT_EQ(CodePages::GetDefaultCharSetCode(c.id), c.charSet);
        EXPECT_EQ(CodePages::GetDefaultChar(c.id), '?');
        EXPECT_EQ(CodePages::GetMaxMultiByteLength(c.id), c.maxBytes);
        EXPECT_EQ(CodePages::IsMultiByte(c.id), c.maxBytes > 1);
        // All eight type values are asked for each page. For 874 only cptWindows and cptMSDOS may
        // answer true, and the other six must answer false.
        for (int type = 0; type < 8; ++type)
            EXPECT_EQ(CodePages::CheckCodePageType(c.id, static_cast<TCodePageType>(type)),
                      std::count(c.types.begin(), c.types.end(), type) > 0)
                << "type " << type;
    }
}

TEST(CodePageRecords, EnumerateBucketByBucket)
{
    Korv::CArray<unsigned int> ids;
    // The array starts with an element that is no valid id. GetValidIds must replace the contents:
    // if it appended, the size would be 62 and the smallest id below would be 1, not 437.
    ids.Add(1);
    CodePages::GetValidIds(ids);
    ASSERT_EQ(ids.GetSize(), 61);
    for (int i = 1; i < ids.GetSize(); ++i)
    {
        // The order is by id modulo 53, then by id within one remainder. So 850 (remainder 2)
        // comes before 437 (remainder 13), though it is the larger number. A change to the table's
        // bucket count or insertion order shows up here.
        unsigned a = ids[i - 1], b = ids[i];
        EXPECT_TRUE(a % 53 < b % 53 || (a % 53 == b % 53 && a < b)) << a << " before " << b;
    }
    // The ids are sorted in a copy, since the checks on both ends and on duplicates need numeric
    // order and the bucket order doesn't give it.
    std::vector<unsigned> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.front(), 437u);
    EXPECT_EQ(sorted.back(), 28599u);
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    for (unsigned id : sorted)
    {
        EXPECT_TRUE(CodePages::IsValidName(CodePages::GetName(id).Str())) << id;
        // The round trip from id to name and back shows that no two pages share a name: the lookup
        // would return one id for both.
        EXPECT_EQ(CodePages::GetId(CodePages::GetName(id).Str()), id);
        EXPECT_EQ(CodePages::GetMaxMultiByteLength(id),
                  (id == 932 || id == 936 || id == 949 || id == 950 || id == 1361 || id == 10001 || id == 10002 ||
                   id == 10003 || id == 10008)
                      ? 2
                      : 1)
            << id;
    }
}

TEST(CodePageRecords, ConstantsAndNames)
{
    // Wide names are looked up through this page, which is why the cases below tell characters
    // that 1251 can write from those it can't.
    EXPECT_EQ(CodePages::GetNamesCodePageId(), 1251u);
    EXPECT_EQ(CodePages::GetLastUserCodePage(), 5009u);
    EXPECT_FALSE(CodePages::IsValidId(65001));
    EXPECT_FALSE(CodePages::IsValidId(0));
    EXPECT_FALSE(CodePages::IsValidId(1200));
    EXPECT_TRUE(CodePages::IsValidName("Latin"));
    EXPECT_FALSE(CodePages::IsValidName("latin")); // case-sensitive
    EXPECT_FALSE(CodePages::IsValidName(""));
    EXPECT_EQ(CodePages::GetId(u"Cyrillic_ISO"), 28595u);
    EXPECT_TRUE(CodePages::IsValidName(u"KOI8"));
    // The character can be written in 1251, so the lookup takes place and answers false. One that
    // 1251 lacks, such as U+4E00, is an internal error instead, as the next test checks.
    EXPECT_FALSE(CodePages::IsValidName(u"\u0416")); // in 1251, but no name
}

TEST(CodePageRecords, WrongArgumentsAreInternalErrors)
{
    EXPECT_INTERNAL_ERROR(CodePages::GetName(65001));
    EXPECT_INTERNAL_ERROR(CodePages::GetSymbols(1));
    EXPECT_INTERNAL_ERROR(CodePages::GetMaxMultiByteLength(0));
    EXPECT_INTERNAL_ERROR(CodePages::CheckCodePageType(12, cptWindows));
    // GetId needs a name that exists and treats an unknown one as an internal error. IsValidName
    // answers false for the same text, so it is the one to ask first when a name may be unknown.
    EXPECT_INTERNAL_ERROR(CodePages::GetId("latin"));
    EXPECT_INTERNAL_ERROR(CodePages::GetId(static_cast<const char*>(nullptr)));
    EXPECT_INTERNAL_ERROR(CodePages::GetId(static_cast<const char16_t*>(nullptr)));
    EXPECT_INTERNAL_ERROR(CodePages::IsValidName(static_cast<const char16_t*>(nullptr)));
    EXPECT_INTERNAL_ERROR(CodePages::GetId(u"Latin\u4E00")); // not writable in 1251
    EXPECT_INTERNAL_ERROR(CodePages::IsValidName(u"\u4E00"));
    EXPECT_INTERNAL_ERROR(CodePages::GetMultiByteLength(nullptr, 932));
    EXPECT_INTERNAL_ERROR(Unicode::TranslateUnicodeToChar(u'A', 65001));
    // The extended forms take 65001 besides the pages of the table, but not other Unicode ids such
    // as 1200.
    EXPECT_INTERNAL_ERROR(Unicode::TranslateCharToUnicodeExt(Korv::CString("A"), 1200));
    char out[4];
    char16_t wide[4];
    EXPECT_INTERNAL_ERROR(Unicode::TranslateUnicodeToChar(nullptr, out, 1, 1252));
    EXPECT_INTERNAL_ERROR(Unicode::TranslateUnicodeToChar(u"A", nullptr, 1, 1252));
    // A negative count is refused, while a count of zero is a valid empty run, as
    // RunsWriteOneBytePerCharacter shows.
    EXPECT_INTERNAL_ERROR(Unicode::TranslateUnicodeToChar(u"A", out, -1, 1252));
    EXPECT_INTERNAL_ERROR(Unicode::TranslateUnicodeToNearestChar(u"A", out, -1, 1252));
    EXPECT_INTERNAL_ERROR(Unicode::TranslateCharToUnicode("A", wide, -1, 1252));
    EXPECT_INTERNAL_ERROR(Unicode::TranslateCharToUnicode(nullptr, wide, 1, 1252));
    EXPECT_INTERNAL_ERROR(Unicode::TranslateCharToUnicode(static_cast<const char*>(nullptr), 1, 1252));
    // The text is empty, so nothing needs converting, yet the unknown target page 7 must still be
    // reported.
    EXPECT_INTERNAL_ERROR(CodePages::TranslateToCodePage(Korv::CString(), 1252, 7));
}

TEST(Translation, OneCharacter)
{
    EXPECT_EQ(Korv::CString(Unicode::TranslateUnicodeToChar(u'\u00E9', 1252)), Korv::CString("\xE9"));
    // The exact form answers null for a character the page lacks. The nearest form on the next
    // line answers the default character for it, so its result here can be used without a null
    // check.
    EXPECT_EQ(Unicode::TranslateUnicodeToChar(u'\u0410', 1252), nullptr);
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u0410', 1252), "?");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u0100', 1252), "A");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u221E', 1252), "8");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\uFF21', 1252), "A");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u2500', 1252), "-");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u250C', 1252), "+");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u0110', 1252), "\xD0");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u00E9', 1252), "\xE9");
    // No page encodes U+0000, as the loop at the end of this test checks, so even the nearest form
    // has only the default character to offer.
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\0', 1252), "?");
    EXPECT_EQ(Hex(Unicode::TranslateUnicodeToChar(u'\u3042', 932)), "82 A0");
    // This character is written as a pair, although the decoding cases below also read the lone
    // byte 85 as U+30FB. Decoding 85 and encoding the result therefore gives 81 45, not the byte
    // it began with.
    EXPECT_EQ(Hex(Unicode::TranslateUnicodeToChar(u'\u30FB', 932)), "81 45");
    EXPECT_EQ(Unicode::TranslateCharToUnicode('\xC0', 1251), u'\u0410');
    // A result of 0 means that the byte alone is no character. It can't be confused with a decoded
    // character, because U+0000 belongs to no page.
    EXPECT_EQ(Unicode::TranslateCharToUnicode('\x82', 932), 0); // a lead byte
    EXPECT_EQ(Unicode::TranslateCharToUnicode('\0', 1252), 0);
    Korv::CArray<unsigned int> ids;
    CodePages::GetValidIds(ids);
    for (unsigned id : ids)
    {
        // Zero has to stay out of every page: it ends the text in the string functions and stands
        // for no character in the one-character ones.
        EXPECT_EQ(Unicode::TranslateUnicodeToChar(u'\0', id), nullptr) << id;
        EXPECT_FALSE(CodePages::GetSymbols(id).Has(0)) << id;
    }
}

TEST(Translation, NearestFormsFollowCanonicalDecompositions)
{
    // A page without best-fit substitutes writes a character it lacks as the first character of
    // its canonical decomposition, followed down to the first one the page has.
    const struct
    {
        unsigned id;
        char16_t c;
        const char* bytes;
    } cases[] = {
        {28591, u'\u0100', "41"}, // A with macron
        {437, u'\u0101', "61"},
        {437, u'\u00C0', "41"},
        {437, u'\u1EA5', "83"},   // a with circumflex and acute: the a with circumflex of 437
        {850, u'\u0106', "43"},
        {437, u'\u2126', "EA"},   // the ohm sign is the capital omega
        {10000, u'\u0107', "63"},
        {10000, u'\u01CD', "41"},
        {10007, u'\u04C1', "86"}, // Zhe with breve: Zhe
        {10001, u'\u00E9', "65"},
        {28595, u'\u00C7', "43"},
        {28591, u'\u0410', "3F"}, // no decomposition: the default character
        {437, u'\u0100', "41"},
        {1252, u'\u0100', "41"},  // the best-fit substitutes stand as they were
        {1252, u'\u0410', "3F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Unicode::TranslateUnicodeToNearestChar(c.c, c.id)), Hex(Bytes(c.bytes))) << c.id << " " << std::hex << unsigned(c.c);
    // The decomposition serves the nearest form only. The exact form must go on answering null for
    // the same character and page, or callers would lose the sign that something was changed.
    EXPECT_EQ(Unicode::TranslateUnicodeToChar(u'\u0100', 28591), nullptr);
    // The string form applies the same rule to each character: U+0100 becomes A, while b and
    // U+010D are in 852 and are written as they are.
    EXPECT_EQ(Unicode::TranslateUnicodeToNearestChar(Korv::CUnicodeString(u"\u0100b\u010D"), 852), Korv::CString("Ab\x9F"));
}

TEST(Translation, NearestFormsFollowWideAndNarrowForms)
{
    // Where the canonical decompositions reach nothing, fullwidth and halfwidth forms are
    // written as the ordinary character they stand for, on every single-byte page without a
    // best-fit table (the Macintosh double-byte pages have the fullwidth letters themselves).
    for (unsigned id : {437u,   720u,   737u,   775u,   850u,   852u,   855u,   857u,   862u,   866u,   869u,
                        10000u, 10004u, 10005u, 10006u, 10007u, 10017u, 10021u, 10029u, 10079u, 10081u, 10082u,
                        20866u, 28591u, 28592u, 28593u, 28594u, 28595u, 28596u, 28597u, 28598u, 28599u})
    {
        // These fullwidth forms lie 0xFEE0 above their ASCII characters: FF21 less FEE0 is 41, the
        // letter A. The three cases here take a capital, a small letter and a digit.
        EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\uFF21', id), "A") << id;
        EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\uFF5A', id), "z") << id;
        EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\uFF10', id), "0") << id;
    }
    const struct
    {
        unsigned id;
        char16_t c;
        const char* bytes;
    } cases[] = {
        {437, u'\uFFE1', "9C"},   // fullwidth pound sign: the pound sign of 437
        {437, u'\uFFE8', "B3"},   // halfwidth light vertical: the box-drawing line
        {28595, u'\u3000', "20"}, // the ideographic space is a wide space
        {866, u'\uFFE9', "3F"},   // a halfwidth arrow whose arrow 866 lacks: the default character
        {1252, u'\uFF21', "41"},  // the best-fit pages keep their own table
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Unicode::TranslateUnicodeToNearestChar(c.c, c.id)), Hex(Bytes(c.bytes))) << c.id << " " << std::hex << unsigned(c.c);
    // As with decompositions, a width form is never an exact translation, so this answers null
    // although the nearest form writes A.
    EXPECT_EQ(Unicode::TranslateUnicodeToChar(u'\uFF21', 437), nullptr);
}

TEST(Translation, RunsWriteOneBytePerCharacter)
{
    // The fourth byte lies outside the count of 3 given below. It must still be x afterwards,
    // which shows that the run writes no terminator and nothing past its end.
    char out[4] = {'x', 'x', 'x', 'x'};
    // Page 932 has U+3042, but only as two bytes. A run gives each character exactly one byte, so
    // it writes the default character there, answers false and still goes on to B.
    EXPECT_FALSE(Unicode::TranslateUnicodeToChar(u"A\u3042B", out, 3, 932));
    EXPECT_EQ(std::string(out, 4), "A?Bx");
    EXPECT_TRUE(Unicode::TranslateUnicodeToChar(u"A\uFF76", out, 2, 932)); // halfwidth katakana: one byte
    EXPECT_EQ(Hex(std::string(out, 2)), "41 B6");
    EXPECT_TRUE(Unicode::TranslateUnicodeToChar(u"", out, 0, 1252));
    // One character for each way a byte is found: U+0100 has a best-fit substitute, U+0410 has
    // none and becomes the default character, and U+00E9 is in the page itself.
    Unicode::TranslateUnicodeToNearestChar(u"\u0100\u0410\u00E9", out, 3, 1252);
    EXPECT_EQ(Hex(std::string(out, 3)), "41 3F E9");
}

TEST(Translation, StringsWriteWholeEncodings)
{
    // The old contents must be gone after the call, so the output string is replaced and not
    // appended to.
    Korv::CString out("old");
    EXPECT_TRUE(Unicode::TranslateUnicodeToChar(Korv::CUnicodeString(u"A\u3042"), out, 932));
    EXPECT_EQ(Hex(out.Std()), "41 82 A0");
    // A character that can't be written doesn't stop the conversion. The rest of the text follows
    // the default character, and only the false answer tells of the loss. No best-fit A is used
    // here, since this is the exact form.
    EXPECT_FALSE(Unicode::TranslateUnicodeToChar(Korv::CUnicodeString(u"\u0100b"), out, 1252));
    EXPECT_EQ(out, Korv::CString("?b"));
    EXPECT_EQ(Unicode::TranslateUnicodeToNearestChar(Korv::CUnicodeString(u"\u0100\uFF42\u4E00"), 1252),
              Korv::CString("Ab?"));
}

TEST(Translation, DecodingStopsAtTheFirstBadByte)
{
    // The text is what comes out before the first byte that can't be decoded. Nothing after that
    // byte is used, even where it would decode: 82 20 41 gives no text at all, not a lone A.
    struct
    {
        unsigned id;
        const char* bytes;
        std::u16string text;
    } cases[] = {
        {1252, "41 00 42", u"A"},
        {932, "82", u""},           // a lead byte with nothing after it
        {932, "41 82", u"A"},
        {932, "41 82 A0 42", u"A\u3042B"},
        {932, "82 20 41", u""},     // a lead byte with a bad trail byte
        {932, "B6 85", u"\uFF76\u30FB"}, // a lone byte of 932 decodes alone
        {10021, "41 FC 42", u"A"},  // an undefined byte
        {1251, "C0 C1", u"\u0410\u0411"},
    };
    for (const auto& c : cases)
    {
        const std::string bytes = Bytes(c.bytes);
        EXPECT_EQ(Unicode::TranslateCharToUnicode(Korv::CString(bytes), c.id), Korv::CUnicodeString(c.text))
            << c.id << ": " << c.bytes;
        char16_t out[8];
        // The buffer form gets the full byte count, with the zero byte of the first case included,
        // and must stop at the same place as the string form. Its result is the number of units
        // written.
        EXPECT_EQ(Unicode::TranslateCharToUnicode(bytes.data(), out, static_cast<int>(bytes.size()), c.id),
                  static_cast<int>(c.text.size()));
    }
    // At most count bytes are read.
    char16_t out[4];
    EXPECT_EQ(Unicode::TranslateCharToUnicode("ABC", out, 2, 1252), 2);
    // The trail byte is there, but beyond the count, so the lead byte is treated as if the text
    // ended after it and nothing is decoded.
    EXPECT_EQ(Unicode::TranslateCharToUnicode("\x82\xA0", out, 1, 932), 0);
    EXPECT_EQ(Unicode::TranslateCharToUnicode("ABC", 2, 1252), Korv::CUnicodeString(u"AB"));
}

TEST(Translation, ACountBeyondTheTextReservesOnlyForTheText)
{
    // The string form reads up to the zero byte, whatever the count; memory follows the text.
    const char text[] = "0123456789";
    for (unsigned id : {1252u, 932u})
    {
        // The count is only an upper limit, and callers may pass a huge one for a zero-terminated
        // text. Reserving by the count would ask for about two thousand million units to hold ten
        // characters.
        Korv::CUnicodeString decoded = Unicode::TranslateCharToUnicode(text, INT_MAX, id);
        EXPECT_EQ(decoded, Korv::CUnicodeString(u"0123456789")) << id;
        // The limit leaves room for the string's own growth policy while still ruling out a
        // reservation made by the count.
        EXPECT_LT(decoded.Std().capacity(), 64u) << id;
    }
    EXPECT_EQ(Unicode::TranslateCharToUnicode(text, 4, 1252), Korv::CUnicodeString(u"0123"));
}

TEST(Translation, AZeroTerminatedSourceIsReadNoFurtherThanItsTerminator)
{
    // Each source ends at the last readable byte, so reading past its zero byte (or past the
    // count, where it has none) faults. On every page: a run of single bytes long enough for the
    // decoder's eight-byte steps, a run of pairs for its pair steps, and every cut of them, a
    // lead byte alone before the zero included; counts up to far beyond the text.
    GlypheryTest::CGuardedBytes guard;
    std::vector<int> counts;
    // The longest source built below has 12 bytes on a single-byte page and 24 on a double-byte
    // one, so 40 goes past the end of both. The counts near INT_MAX added after the loop catch
    // arithmetic on the count that overflows.
    for (int n = 1; n <= 40; ++n)
        counts.push_back(n);
    counts.insert(counts.end(), {INT_MAX / 2, INT_MAX - 1, INT_MAX});
    Korv::CArray<unsigned> ids;
    CodePages::GetValidIds(ids);
    for (unsigned id : ids)
    {
        const bool multiByte = CodePages::IsMultiByte(id);
        std::vector<std::string> singles, pairs;
        // The loop variable is wider than char16_t on purpose. A 16-bit one would wrap from FFFF
        // to 0 and never reach the limit of 0x10000 on a page with too few characters.
        for (char32_t c = 0x21; c < 0x10000 && (singles.size() < 12 || (multiByte && pairs.size() < 6)); ++c)
            if (const char* b = Unicode::TranslateUnicodeToChar(static_cast<char16_t>(c), id))
            {
                // The encoding is zero-terminated, so a nonzero second byte means a pair.
                std::vector<std::string>& kind = b[1] ? pairs : singles;
                if (kind.size() < (b[1] ? 6u : 12u))
                    kind.push_back(b);
            }
        ASSERT_EQ(singles.size(), 12u) << id;
        ASSERT_EQ(pairs.size(), multiByte ? 6u : 0u) << id;
        std::string source;
        // Nine single bytes make one full eight-byte step with one byte left over, so the pairs
        // that follow don't start on a step boundary.
        for (int i = 0; i < 9; ++i)
            source += singles[i];
        // The last pair is held back for the next statement, which sets it between single bytes.
        // The condition is written as i + 1 because pairs is empty on single-byte pages, where
        // size() - 1 would wrap to a huge number.
        for (size_t i = 0; i + 1 < pairs.size(); ++i)
            source += pairs[i];
        source += singles[9] + (multiByte ? pairs.back() : "") + singles[10] + singles[11];

        char16_t out[64];
        // Every prefix is tried, from the empty text to the whole source. On double-byte pages
        // some of the cuts fall inside a pair and leave its lead byte last.
        for (size_t n = 0; n <= source.size(); ++n)
        {
            const std::string text = source.substr(0, n);
            const char* terminated = guard.Place(text + '\0');
            for (int count : counts)
            {
                // The expected text comes from the string form, given a copy already cut to the
                // count, so the source at the guard is not involved in it. Where the count exceeds
                // the text, substr simply gives all of it.
                const Korv::CUnicodeString expected =
                    Unicode::TranslateCharToUnicode(Korv::CString(text.substr(0, static_cast<size_t>(count))), id);
                ASSERT_EQ(Unicode::TranslateCharToUnicode(terminated, out, count, id), expected.Length())
                    << id << ": " << Hex(text) << ", count " << count;
                ASSERT_EQ(Unicode::TranslateCharToUnicode(terminated, count, id), expected) << id << ": " << Hex(text);
            }
            const char* unterminated = guard.Place(text);
            // Without a terminator the count alone ends the reading, so it never goes above n
            // here. For the empty prefix the loop doesn't run.
            for (int count = 1; count <= static_cast<int>(n); ++count)
                ASSERT_EQ(Unicode::TranslateCharToUnicode(unterminated, out, count, id),
                          Unicode::TranslateCharToUnicode(Korv::CString(text.substr(0, static_cast<size_t>(count))), id).Length())
                    << id << ": " << Hex(text) << ", count " << count;
        }
        if (multiByte)
        {
            // The lead byte is followed by its terminator at the last readable byte. The length
            // must be 1, and finding it must not take a look past the zero.
            EXPECT_EQ(CodePages::GetMultiByteLength(guard.Place(pairs[0].substr(0, 1) + '\0'), id), 1) << id;
        }
    }
}

// The answer is 2 only for a complete pair. A lead byte without a good trail byte still counts as
// 1, so a caller stepping through the text moves on, while the end of the text and an undefined
// byte both give 0.
TEST(Translation, MultiByteLength)
{
    EXPECT_EQ(CodePages::GetMultiByteLength("\x82\xA0", 932), 2);
    EXPECT_EQ(CodePages::GetMultiByteLength("\x82", 932), 1);
    EXPECT_EQ(CodePages::GetMultiByteLength("\x82\x20", 932), 1);
    EXPECT_EQ(CodePages::GetMultiByteLength("A", 932), 1);
    EXPECT_EQ(CodePages::GetMultiByteLength("", 932), 0);
    // FC is undefined in 10021 and gives 0, unlike the lone lead byte above. A loop that advances
    // by this length has to handle 0 itself, or it would stay at the same place.
    EXPECT_EQ(CodePages::GetMultiByteLength("\xFC", 10021), 0);
    EXPECT_EQ(CodePages::GetMultiByteLength("\xE9\xE9", 1252), 1);
}

TEST(Translation, BetweenCodePages)
{
    EXPECT_EQ(CodePages::TranslateToCodePage(Korv::CString("\xC0"), 1251, 1252), Korv::CString("?"));
    EXPECT_EQ(CodePages::TranslateToCodePage(Korv::CString("\xC0"), 1252, 28591), Korv::CString("\xC0"));
    // The two bytes are U+0410 and U+0411 in 1251, and KOI8-R has the same letters at E1 and E2.
    // The bytes change while the text stays the same.
    EXPECT_EQ(CodePages::TranslateToCodePage(Korv::CString("\xC0\xC1"), 1251, 20866), Korv::CString("\xE1\xE2"));
    EXPECT_EQ(CodePages::TranslateToCodePage(Korv::CString("\x82\xA0"), 932, 932), Korv::CString("\x82\xA0"));
    EXPECT_EQ(CodePages::TranslateToCodePage(Korv::CString(), 932, 1252), Korv::CString());
}

TEST(Translation, ExtendedFormsAcceptUtf8)
{
    // IsValidId denies 65001, so this id works only in the extended forms. The plain ones treat it
    // as an internal error.
    EXPECT_EQ(Unicode::TranslateCharToUnicodeExt(Korv::CString("\xC3\xA9"), 65001), Korv::CUnicodeString(u"\u00E9"));
    EXPECT_EQ(Unicode::TranslateCharToUnicodeExt(Korv::CString("\xE9"), 1252), Korv::CUnicodeString(u"\u00E9"));
    Korv::CString out;
    // U+1F600 is two units in the source, a surrogate pair, and must come out as one four-byte
    // sequence rather than as two encoded surrogates.
    EXPECT_TRUE(Unicode::TranslateUnicodeToCharExt(Korv::CUnicodeString(u"\u00E9\U0001F600"), out, 65001));
    EXPECT_EQ(Hex(out.Std()), "C3 A9 F0 9F 98 80");
    // An unpaired surrogate ends the UTF-8 text, and the answer says that something was lost.
    EXPECT_FALSE(Unicode::TranslateUnicodeToCharExt(Korv::CUnicodeString(u"a\xD800" u"b"), out, 65001));
    EXPECT_EQ(out, Korv::CString("a"));
    // For a page of the table the extended form behaves like the plain one: the default character
    // is written and the answer is false, with no early end as in UTF-8.
    EXPECT_FALSE(Unicode::TranslateUnicodeToCharExt(Korv::CUnicodeString(u"\u0410"), out, 1252));
    EXPECT_EQ(out, Korv::CString("?"));
}

// The text loops take runs of characters at a time; whatever they meet, they must agree with
// converting one character at a time.
TEST(Translation, TextLoopsAgreeWithOneCharacterAtATime)
{
    // The seed is fixed, so a failing trial comes up again with the same text on the next run.
    std::mt19937 random(20261227);
    for (unsigned id : {1252u, 10021u, 932u, 936u, 950u, 1361u})
    {
        SCOPED_TRACE(id);
        const Korv::CUnicodeSet& symbols = CodePages::GetSymbols(id);
        std::vector<char16_t> members;
        // Next gives the first member at or after its argument and a negative number when there is
        // none, so each search has to start one above the last member found.
        for (int c = symbols.Next(0); c >= 0; c = symbols.Next(c + 1))
            members.push_back(static_cast<char16_t>(c));
        for (int trial = 0; trial < 300; ++trial)
        {
            // Long runs of characters, mostly of the page's own, now and then a byte or a
            // character it lacks.
            std::string bytes;
            std::u16string text;
            const int length = static_cast<int>(random() % 120);
            for (int i = 0; i < length; ++i)
            {
                const unsigned pick = random() % 100;
                // About half of the characters are small ASCII letters, which give the loops long
                // runs, and nearly all others are members of the page. The random characters start
                // at 1, since a zero would end the text early.
                char16_t c = pick < 2 ? static_cast<char16_t>(random() % 0xD800 + 1)
                             : pick < 50 ? static_cast<char16_t>(u'a' + random() % 26)
                                         : members[random() % members.size()];
                text += c;
                // Bytes and text part ways here: a pick of 0 puts a random nonzero byte among the
                // bytes, and a character the page lacks is left out of them. The text keeps both
                // characters, so the encoding check below still meets them.
                if (pick == 0)
                    bytes += static_cast<char>(random() % 255 + 1);
                else if (const char* encoded = Unicode::TranslateUnicodeToChar(c, id))
                    bytes += encoded;
            }

            std::u16string expected;
            char16_t one[2];
            for (size_t pos = 0; pos < bytes.size();)
            {
                const int n = bytes.size() - pos >= 2 ? 2 : 1;
                // One byte is tried before two, so a byte that is a character by itself is never
                // joined with the next. When neither works, the reference stops, as the text
                // functions do at the first bad byte.
                if (Unicode::TranslateCharToUnicode(bytes.data() + pos, one, 1, id) == 1)
                    pos += 1;
                else if (n == 2 && Unicode::TranslateCharToUnicode(bytes.data() + pos, one, 2, id) == 1)
                    pos += 2;
                else
                    break;
                expected += one[0];
            }
            ASSERT_EQ(Unicode::TranslateCharToUnicode(Korv::CString(bytes), id).Std(), expected) << Hex(bytes);

            for (bool nearest : {false, true})
            {
                std::string oneByOne;
                bool allExact = true;
                for (char16_t c : text)
                {
                    const char* encoded = nearest ? Unicode::TranslateUnicodeToNearestChar(c, id)
                                                  : Unicode::TranslateUnicodeToChar(c, id);
                    allExact = allExact && encoded;
                    // Only the exact form can give null for a character, and the string form must
                    // then have written the default character in its place and answered false.
                    oneByOne += encoded ? encoded : "?";
                }
                Korv::CString out;
                if (nearest)
                    out = Unicode::TranslateUnicodeToNearestChar(Korv::CUnicodeString(text), id);
                else
                    EXPECT_EQ(Unicode::TranslateUnicodeToChar(Korv::CUnicodeString(text), out, id), allExact);
                ASSERT_EQ(Hex(out.Std()), Hex(oneByOne)) << nearest;
            }
        }
    }
}

TEST(OwnCodePages, DuplicatesEncodeToTheChosenByte)
{
    // Here several bytes can stand for one character, and these cases fix the one that encoding
    // writes. Page 5002 writes the comma as AB and not as the ASCII 2C, so changing the choice
    // changes the bytes of texts encoded for these pages.
    struct
    {
        unsigned id;
        char16_t c;
        unsigned char byte;
    } cases[] = {
        {5002, u' ', 0x20}, {5002, u'(', 0xA5}, {5002, u')', 0xA4}, {5002, u',', 0xAB}, {5002, u'.', 0xA9},
        {5002, u'\u2026', 0xAE}, {5002, u'\u2013', 0xAC}, {5002, u'\u055A', 0xFE}, {5003, u'\u055A', 0xFE},
        {5004, u'\u2014', 0x2D}, {5004, u'\u2013', 0x5F}, {5004, u'\u00AB', 0xAE}, {5004, u'\u00BB', 0xAF},
        {5004, u'\u2026', 0xDE}, {5004, u'\u055A', 0xFE}, {10005, u'\u05B8', 0xDE}, {10021, u'\u0E48', 0xE8},
        {10021, u'\u0E4C', 0xEC}, {10021, u'\u0E4D', 0xED}, {10021, u'\u0E31', 0xD1}, {10021, u'\u0E47', 0xE7},
        {10021, u'\u0E37', 0xD7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Unicode::TranslateUnicodeToChar(c.c, c.id)), Hex(std::string(1, static_cast<char>(c.byte))))
            << c.id << " U+" << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(CodePages::GetSymbols(5002).Count(), 220);
    EXPECT_EQ(CodePages::GetSymbols(5003).Count(), 254);
    EXPECT_EQ(CodePages::GetSymbols(5004).Count(), 249);
    // A zero byte never decodes, so 255 characters is the most a single-byte page can hold.
    // Reaching it means that each byte from 01 to FF has a character of its own, with no
    // duplicates to choose between.
    for (unsigned id : {5000u, 5001u, 5005u, 5006u, 5007u, 5008u, 5009u})
        EXPECT_EQ(CodePages::GetSymbols(id).Count(), 255) << id;
    // Tajik has no room for "+", "-", "=" and "_".
    for (char16_t c : std::u16string(u"+-=_"))
        EXPECT_EQ(Unicode::TranslateUnicodeToChar(c, 5009), nullptr);
    // The best fit of an own page never writes a byte the page has given another character.
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u2500', 5009), "?");
    // The same box-drawing line becomes a hyphen here because page 5000 has one. Page 5009 has
    // none, so its answer above is the default character and not the byte 2D, which would read as
    // another character.
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u2500', 5000), "-");
    EXPECT_STREQ(Unicode::TranslateUnicodeToNearestChar(u'\u0100', 5005), "A");
}
} // namespace
