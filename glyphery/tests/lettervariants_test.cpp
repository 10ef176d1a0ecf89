// Optional accents, compound letters, Arabic vowels, ligatures and the canonical order of marks.
#include "charclass_test_support.h"

#include <glyphery/letterssets.h>
#include <glyphery/lettervariants.h>

#include <chrono>
#include <string>

namespace
{
using namespace Unicode;
using CharClassTest::Units;
using Korv::CUnicodeString;

constexpr unsigned short english = 0x0409, german = 0x0407, french = 0x040C, russian = 0x0419;

// Without repeats Letter where the language keeps the accent, so one comparison serves both
// outcomes.
struct CAccentCase
{
    unsigned short Language;
    char16_t Letter;
    char16_t Without;
};

TEST(OptionalAccents, DependOnTheLanguage)
{
    // The whole id decides, not just its language part: É loses its accent under 0x040C but keeps
    // it under 0x080C, and Ë becomes E under 0x800C but not under 0x040C.
    const CAccentCase cases[] = {
        {0x0C0A, u'\u00C9', u'E'},       {french, u'\u00C9', u'E'},      {0x0408, u'\u0386', u'\u0391'},
        {0x800A, u'\u00C9', u'\u00C9'},  {0x080C, u'\u00C9', u'\u00C9'}, {0x8008, u'\u0386', u'\u0386'},
        {french, u'\u00E9', u'\u00E9'},  {0x040A, u'\u00E9', u'\u00E9'}, // lowercase letters keep theirs
        {french, u'\u00CB', u'\u00CB'},  {0x800C, u'\u00CB', u'E'},      {0x800C, u'\u011A', u'E'},
        {russian, u'\u0401', u'\u0415'}, {0x8019, u'\u0451', u'\u0435'}, {0x0819, u'\u0401', u'\u0401'},
        {0x0422, u'\u0491', u'\u0433'},  {0x0C01, u'\u0623', u'\u0627'}, {english, u'\u00C9', u'\u00C9'},
    };
    for (const CAccentCase& c : cases)
    {
        const std::u16string expected(1, c.Without);
        EXPECT_EQ(std::u16string(DropOptionalAccent(c.Letter, c.Language)), expected)
            << std::hex << c.Language << " " << unsigned(c.Letter);
    }
    EXPECT_EQ(DropOptionalAccents(CUnicodeString(u"\u00C9T\u00C9 \u00E9t\u00E9"), french).Std(),
              u"ETE \u00E9t\u00E9");
    // The third unit shows where writing stops: with length 2, À and à become A and à, and the x
    // after them stays, with no terminator put there.
    char16_t out[3] = {u'x', u'x', u'x'};
    DropOptionalAccents(u"\u00C0\u00E0", out, 2, french);
    EXPECT_EQ(std::u16string(out, 3), u"A\u00E0x");
    DropOptionalAccents(u"\u00C0", out, -1, french); // nothing written
    EXPECT_EQ(out[0], u'A');
    EXPECT_INTERNAL_ERROR(DropOptionalAccent(u'A', 0));
}

TEST(OptionalAccents, ListTheLettersThatReduceToABaseLetter)
{
    // The base letter comes first, then the letters that reduce to it. Ë is missing, in line with
    // French keeping its accent above.
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'E', french)),
              u"E\u00C8\u00C9\u00CA\u0112\u0114\u0116\u0118");
    // Old French shares the list, which leaves out the letters only its own table reduces.
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'E', 0x800C)),
              u"E\u00C8\u00C9\u00CA\u0112\u0114\u0116\u0118");
    // Ł is listed twice, so the list can't be taken for a set of distinct letters.
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'\u0141', french)), u"\u0141\u0141");
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'\u03A9', 0x0408)), u"\u03A9\u038F");
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'\u0435', russian)), u"\u0435\u0451");
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'\u0627', 0x0401)), u"\u0627\u0622\u0623\u0625");
    // With nothing to reduce, either in the language or for the letter, the list still holds the
    // letter itself.
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'E', english)), u"E");
    EXPECT_EQ(std::u16string(GetLettersWithOptionalAccents(u'B', french)), u"B");
}

TEST(CompoundLetters, DependOnTheLanguage)
{
    EXPECT_EQ(std::u16string(ExpandCompoundLetter(u'\u00FC', german)), u"ue");
    EXPECT_EQ(std::u16string(ExpandCompoundLetter(u'\u00FC', 0x8407)), u"ue");
    EXPECT_EQ(std::u16string(ExpandCompoundLetter(u'\u00FC', 0x8807)), u"\u00FC");
    // ß expands under English too, whereas ü depends on the id: 0x8407 takes it apart like German,
    // 0x8807 doesn't.
    EXPECT_EQ(std::u16string(ExpandCompoundLetter(u'\u00DF', english)), u"ss");
    EXPECT_EQ(std::u16string(ExpandCompoundLetter(u'\u00DF', german)), u"ss");
    EXPECT_EQ(std::u16string(ExpandCompoundLetter(u'\u04D4', russian)), u"\u0410\u0415");
    EXPECT_EQ(std::u16string(ExpandCompoundLetter(u'\u00C6', 0x0612)), u"\u00C6");
    // The text may grow, so a caller can't count on the input's length: ü gives ue and ß gives ss,
    // and four units become six.
    EXPECT_EQ(ExpandCompoundLetters(CUnicodeString(u"M\u00FC\u00DFe"), german).Std(), u"Muesse");
    EXPECT_EQ(ExpandCompoundLetters(CUnicodeString(u"plain"), german).Std(), u"plain");
}

TEST(CompoundLetters, DropArabicVowelMarks)
{
    EXPECT_EQ(DropOptionalVowels(CUnicodeString(u"\u0643\u064E\u062A\u064E\u0628"), 0x0401).Std(),
              u"\u0643\u062A\u0628");
    // U+064B and U+0652 are the two ends of the vowel run and both go; U+0653, just past it,
    // stays.
    EXPECT_EQ(DropOptionalVowels(CUnicodeString(u"\u064B\u0652\u0653"), 0x0401).Std(), u"\u0653");
    // Removing marks isn't all the call does: under English it gives two letters for æ.
    EXPECT_EQ(DropOptionalVowels(CUnicodeString(u"\u00E6"), english).Std(), u"ae");
}

// The ligature table holds the one-level compatibility decomposition of each member of the set.
TEST(Ligatures, ExpandEveryMemberOfTheSetOneLevel)
{
    SKIP_WITHOUT_DATA("ucd/5.2.0/UnicodeData.txt");
    const CharClassTest::CDatabase& ucd = CharClassTest::Database("5.2.0");
    int expanded = 0;
    for (unsigned code = 1; code <= 0xFFFF; ++code)
    {
        const char16_t c = static_cast<char16_t>(code);
        // Characters outside the set are expected to come back unchanged, so the loop also catches
        // an expansion where there should be none.
        std::u16string expected(1, c);
        if (LettersSets::TypographicLigatures.Has(c))
        {
            ++expanded;
            expected = CharClassTest::DecompositionText(ucd.at(code).Decomposition);
        }
        ASSERT_EQ(Units(ExpandTypographicLigature(c)), Units(expected)) << std::hex << code;
    }
    // The total guards against lost members: a character dropped from both the set and the
    // expansion would otherwise pass as unchanged.
    EXPECT_EQ(expanded, 289);
}

TEST(Ligatures, ExpandInText)
{
    EXPECT_EQ(std::u16string(ExpandTypographicLigature(u'\uFB00')), u"ff");
    // Expansion stops after one level: Ǆ gives D and Ž, without parting Ž into Z and its caron,
    // and U+FB05 below keeps its long s.
    EXPECT_EQ(std::u16string(ExpandTypographicLigature(u'\u01C4')), u"D\u017D");
    EXPECT_EQ(std::u16string(ExpandTypographicLigature(u'\uFB05')), u"\u017Ft");
    // The set covers more than joined letters: ⑴ becomes (1) and Ⅱ becomes II, so these four units
    // grow to eight.
    EXPECT_EQ(ExpandTypographicLigatures(CUnicodeString(u"\uFB01x\u2474\u2161")).Std(), u"fix(1)II");
}

TEST(CanonicalOrder, SortsRunsOfMarksStablyByClass)
{
    struct CCase
    {
        const char16_t* Text;
        const char16_t* Ordered;
    };
    // The classes are 1 for U+0334, 202 for U+0321, 220 for U+0316 and 230 for U+0300 and U+0301;
    // the first row goes from 230, 220, 1 to 1, 220, 230. A base letter ends a run, so in the
    // fourth row no mark crosses a or b and just the last pair swaps.
    const CCase cases[] = {
        {u"a\u0301\u0316\u0334", u"a\u0334\u0316\u0301"},
        {u"a\u0301\u0316\u0321", u"a\u0321\u0316\u0301"},
        {u"a\u0301\u0300\u0316", u"a\u0316\u0301\u0300"}, // equal classes keep their order
        {u"\u0301a\u0316\u0301b\u0301\u0316", u"\u0301a\u0316\u0301b\u0316\u0301"},
        {u"", u""},
        {u"abc", u"abc"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(Units(MakeCanonicalOrder(CUnicodeString(c.Text)).Std()), Units(c.Ordered));
}

// A text of nothing but marks is one run: ordering it must not take time quadratic in its length.
TEST(CanonicalOrder, LongRunOfMarksIsOrderedQuickly)
{
    std::u16string marks, ordered;
    // Classes 230 and 220 alternate, so each U+0316 has to pass every U+0301 before it, which is
    // costly for a sort that swaps neighbours.
    for (int i = 0; i < 100000; ++i)
        marks += i % 2 ? u'\u0316' : u'\u0301';
    ordered.append(50000, u'\u0316');
    ordered.append(50000, u'\u0301');
    const auto start = std::chrono::steady_clock::now();
    const std::u16string result = MakeCanonicalOrder(CUnicodeString(marks)).Std();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A plain truth test keeps a failure from printing two strings of 100000 units.
    EXPECT_TRUE(result == ordered);
}

// A character has a non-zero class exactly when it moves against U+0334 (class 1) or U+0301
// (class 230) in canonical ordering.
TEST(CanonicalOrder, KnowsEveryCombiningClassOfTheDatabase)
{
    SKIP_WITHOUT_DATA("ucd/5.2.0/UnicodeData.txt");
    const CharClassTest::CDatabase& ucd = CharClassTest::Database("5.2.0");
    int marks = 0;
    for (unsigned code = 1; code <= 0xFFFF; ++code)
    {
        const char16_t c = static_cast<char16_t>(code);
        // Two probes are needed, since equal classes don't move. A class above 1 makes c swap with
        // U+0334 in the first text; class 1 stands still there but passes U+0301 in the second.
        // Class 0 isn't reordered in either.
        const std::u16string before{c, u'\u0334'}, after{u'\u0301', c};
        const bool moves = MakeCanonicalOrder(CUnicodeString(before)).Std() != before ||
                           MakeCanonicalOrder(CUnicodeString(after)).Std() != after;
        auto it = ucd.find(code);
        const int expected = it == ucd.end() ? 0 : it->second.CombiningClass;
        ASSERT_EQ(moves, expected != 0) << std::hex << code;
        marks += moves;
    }
    EXPECT_EQ(marks, 552);
}
} // namespace
