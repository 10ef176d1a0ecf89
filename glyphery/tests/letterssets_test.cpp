// The letter sets: counts, their relations, and membership against the character database.
#include <glyphery/letterssets.h>

#include "ucd_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Korv::CUnicodeSet;

// One row ties a set to its two-letter category in the character database and to its expected
// size.
struct CCategorySet
{
    const char* Name;
    const CUnicodeSet& Set;
    const char* Category;
    int Count;
};

// The tests below need a row for each category that occurs and no category twice, since the sizes
// are summed and the sets united to make up the assigned characters. Cn, unassigned, has no row,
// so a character of that category must be in none of the sets.
const CCategorySet categorySets[] = {
    {"ControlCharacters", LettersSets::ControlCharacters, "Cc", 65},
    {"FormatCharacters", LettersSets::FormatCharacters, "Cf", 34},
    {"PrivateUseCharacters", LettersSets::PrivateUseCharacters, "Co", 6400},
    {"SurrogateCharacters", LettersSets::SurrogateCharacters, "Cs", 2048},
    {"UppercaseLetters", LettersSets::UppercaseLetters, "Lu", 943},
    {"LowercaseLetters", LettersSets::LowercaseLetters, "Ll", 1219},
    {"TitlecaseLetters", LettersSets::TitlecaseLetters, "Lt", 31},
    {"ModifierLetters", LettersSets::ModifierLetters, "Lm", 200},
    {"OtherLetters", LettersSets::OtherLetters, "Lo", 45877},
    {"NonSpacingMarks", LettersSets::NonSpacingMarks, "Mn", 875},
    {"SpacingCombiningMarks", LettersSets::SpacingCombiningMarks, "Mc", 262},
    {"EnclosingMarks", LettersSets::EnclosingMarks, "Me", 13},
    {"DecimalNumerals", LettersSets::DecimalNumerals, "Nd", 351},
    {"LetterNumerals", LettersSets::LetterNumerals, "Nl", 65},
    {"OtherNumerals", LettersSets::OtherNumerals, "No", 275},
    {"ConnectorPunctuationMarks", LettersSets::ConnectorPunctuationMarks, "Pc", 10},
    {"DashPunctuationMarks", LettersSets::DashPunctuationMarks, "Pd", 21},
    {"OpenPunctuationMarks", LettersSets::OpenPunctuationMarks, "Ps", 72},
    {"ClosePunctuationMarks", LettersSets::ClosePunctuationMarks, "Pe", 71},
    {"InitialQuotePunctuationMarks", LettersSets::InitialQuotePunctuationMarks, "Pi", 12},
    {"FinalQuotePunctuationMarks", LettersSets::FinalQuotePunctuationMarks, "Pf", 10},
    {"OtherPunctuationMarks", LettersSets::OtherPunctuationMarks, "Po", 355},
    {"MathSymbols", LettersSets::MathSymbols, "Sm", 935},
    {"CurrencySymbols", LettersSets::CurrencySymbols, "Sc", 46},
    {"ModifierSymbols", LettersSets::ModifierSymbols, "Sk", 99},
    {"OtherSymbols", LettersSets::OtherSymbols, "So", 2503},
    {"SpaceSeparators", LettersSets::SpaceSeparators, "Zs", 18},
    {"LineSeparators", LettersSets::LineSeparators, "Zl", 1},
    {"ParagraphSeparators", LettersSets::ParagraphSeparators, "Zp", 1},
};

TEST(LettersSets, Counts)
{
    for (const auto& s : categorySets)
        EXPECT_EQ(s.Set.Count(), s.Count) << s.Name;
    // Several of these follow from the rows above. Letters is Lu + Ll + Lt + Lo, 943 + 1219 + 31 +
    // 45877 = 48070, without the modifier letters; Marks is 875 + 262 + 13 = 1150.
    // AssignedCharacters and NotAssignedCharacters add up to 65535, one short of all 16-bit
    // values, since neither has U+0000.
    const std::pair<const CUnicodeSet&, int> others[] = {
        {LettersSets::AssignedCharacters, 62811},  {LettersSets::NotAssignedCharacters, 2724},
        {LettersSets::GraphicalCharacters, 60645}, {LettersSets::Letters, 48070},
        {LettersSets::Marks, 1150},                {LettersSets::UndefinedCaseCharacters, 63342},
        {LettersSets::ArabicVowels, 8},            {LettersSets::Vowels, 302},
        {LettersSets::TypographicLigatures, 289},  {LettersSets::SoftWordSeparators, 24},
        {LettersSets::Accents, 8},
        {Unicode::GetLettersWithCase(Unicode::scUpper), 939},
        {Unicode::GetLettersWithCase(Unicode::scLower), 1218},
        {Unicode::GetLettersWithCase(Unicode::scTitle), 31},
    };
    int i = 0;
    for (const auto& [set, count] : others)
        EXPECT_EQ(set.Count(), count) << "set " << i++;
}

TEST(LettersSets, CategoriesAreDisjointAndCoverTheAssigned)
{
    CUnicodeSet all;
    int total = 0;
    for (const auto& s : categorySets)
    {
        // The copy keeps the running union intact, as &= narrows the set it is applied to. The
        // check has to come before the union takes in s.Set, or the set would overlap itself.
        CUnicodeSet overlap = all;
        overlap &= s.Set;
        EXPECT_TRUE(overlap.IsEmpty()) << s.Name;
        all |= s.Set;
        total += s.Set.Count();
    }
    EXPECT_EQ(all.Count(), total);
    CUnicodeSet assigned = LettersSets::AssignedCharacters;
    // ControlCharacters has U+0000 but AssignedCharacters leaves it out, so it is added to make
    // the two sides meet: 62811 + 1 = 62812, the sum of the rows.
    assigned.Add(0);
    EXPECT_EQ(all, assigned);
}

TEST(LettersSets, EdgeMembers)
{
    EXPECT_TRUE(LettersSets::ControlCharacters.Has(0));
    EXPECT_FALSE(LettersSets::AssignedCharacters.Has(0));
    EXPECT_FALSE(LettersSets::NotAssignedCharacters.Has(0));
    EXPECT_TRUE(LettersSets::UppercaseLetters.Has(0x0524));
    // The two families follow different data: the category sets are checked against 5.2.0 below,
    // the sets by case against 5.1.0. U+0524 is a capital letter in the first but not in the
    // second.
    EXPECT_FALSE(Unicode::GetLettersWithCase(Unicode::scUpper).Has(0x0524));
    // U+E012 is a private-use character that the set by case takes for a capital; its category
    // stays private use, so UppercaseLetters lacks it.
    EXPECT_TRUE(Unicode::GetLettersWithCase(Unicode::scUpper).Has(0xE012));
    EXPECT_TRUE(LettersSets::PrivateUseCharacters.Has(0xE012));
    EXPECT_FALSE(LettersSets::UppercaseLetters.Has(0xE012));
    // GetLetters and LettersSets::Letters are not interchangeable: the first takes in some
    // modifier letters, U+02B0 but not U+02C6, while the second lacks even U+02B0.
    EXPECT_TRUE(Unicode::GetLetters().Has(0x02B0));
    EXPECT_FALSE(LettersSets::Letters.Has(0x02B0));
    EXPECT_FALSE(Unicode::GetLetters().Has(0x02C6));
    EXPECT_TRUE(Unicode::GetLetters().Has(0x0E31));
    EXPECT_TRUE(LettersSets::SpaceSeparators.Has(0x180E));
    // Being assigned isn't enough to be graphical: this space separator is left out, though a
    // private-use character is let in.
    EXPECT_FALSE(LettersSets::GraphicalCharacters.Has(0x180E));
    EXPECT_TRUE(LettersSets::GraphicalCharacters.Has(0xE000));
    EXPECT_TRUE(LettersSets::CurrencySymbols.Has(0x20B8));
    EXPECT_TRUE(LettersSets::NotAssignedCharacters.Has(0x20B9));
    EXPECT_TRUE(LettersSets::LowercaseLetters.Has(0x2071));
    EXPECT_FALSE(LettersSets::ModifierLetters.Has(0x207F));
    EXPECT_EQ(&Unicode::GetLettersWithCase(Unicode::scUndefined), &Unicode::GetLetters());
    // A value outside the enumeration falls back to the same letter set as scUndefined instead of
    // raising an error.
    EXPECT_EQ(&Unicode::GetLettersWithCase(static_cast<Unicode::TSymbolCase>(7)), &Unicode::GetLetters());
    EXPECT_TRUE(LettersSets::SoftWordSeparators.Has(0x00AD));
    EXPECT_TRUE(LettersSets::SoftWordSeparators.Has(0x201A));
    EXPECT_FALSE(LettersSets::SoftWordSeparators.Has(u'-'));
    // These are eight code points, and the Counts test fixes the size of ArabicVowels at 8, so the
    // set is exactly this run.
    for (char16_t c = 0x064B; c <= 0x0652; ++c)
        EXPECT_TRUE(LettersSets::ArabicVowels.Has(c));
    EXPECT_TRUE(LettersSets::Vowels.Has(0x1EF9));
    EXPECT_FALSE(LettersSets::Vowels.Has(u'B'));
    EXPECT_TRUE(LettersSets::TypographicLigatures.Has(0xFB4F));
}

TEST(LettersSets, MembersAgreeWithTheDatabase)
{
    SKIP_WITHOUT_UCD();
    const auto ucd52 = Glyphery2Test::ReadUcd("5.2.0");
    // The counter is wider than char16_t, which would wrap to 0 after 0xFFFF and never end the
    // loop.
    for (unsigned c = 0; c < 0x10000; ++c)
    {
        auto it = ucd52.find(c);
        // A code point the database doesn't list gets Cn, which matches no row, so every set in
        // the table has to reject it.
        std::string category = it == ucd52.end() ? "Cn" : it->second.Category;
        if (c == 0x2071 || c == 0x207F)
            category = "Ll"; // the superscript letters keep their lowercase category
        for (const auto& s : categorySets)
            ASSERT_EQ(s.Set.Has(static_cast<char16_t>(c)), category == s.Category) << s.Name << std::hex << " " << c;
    }
    const auto ucd51 = Glyphery2Test::ReadUcd("5.1.0");
    const CUnicodeSet& upper = Unicode::GetLettersWithCase(Unicode::scUpper);
    const CUnicodeSet& lower = Unicode::GetLettersWithCase(Unicode::scLower);
    const CUnicodeSet& letters = Unicode::GetLetters();
    for (unsigned c = 0; c < 0x10000; ++c)
    {
        auto it = ucd51.find(c);
        const std::string category = it == ucd51.end() ? "Cn" : it->second.Category;
        // These would break the comparison by category: U+E012, for one, is in the upper set while
        // its category isn't Lu.
        if (c >= 0xE012 && c <= 0xE015)
            continue;
        EXPECT_EQ(upper.Has(static_cast<char16_t>(c)), category == "Lu") << std::hex << c;
        EXPECT_EQ(lower.Has(static_cast<char16_t>(c)), category == "Ll") << std::hex << c;
        // Checked in one direction only: GetLetters must hold these four categories but may hold
        // more, as it does with U+02B0, so an equality test would fail.
        if (category == "Lu" || category == "Ll" || category == "Lt" || category == "Lo")
        {
            EXPECT_TRUE(letters.Has(static_cast<char16_t>(c))) << std::hex << c;
        }
    }
}
} // namespace
