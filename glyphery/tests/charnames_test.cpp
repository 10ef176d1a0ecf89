// Character names: the vocabulary, the lookups both ways and the names strings.
#include <glyphery/charnames.h>
#include <glyphery/codepages.h>
#include <glyphery/letterssets.h>

#include "ucd_reader.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using Korv::CInternalError;
using Korv::CUnicodeString;

// Checks the translation between character names and characters in both directions, for narrow and
// wide text. A table of known pairs drives the lookups by name, while a sweep over the BMP shows
// that the written form of each character reads back to it. Later tests put names together into
// strings and sets, compare two of those sets with the library's constants, and hold the
// Vietnamese names against the character database. Refused input is expected to give false from
// IsValidName and CInternalError from the calls that must return a value.
struct CNamedCharacter
{
    const char* Name;
    char16_t Character;
};

// Names the library's own names strings and documentation use, with their characters.
const CNamedCharacter knownNames[] = {
    {"A", 0x41}, {"z", 0x7A}, {"!", 0x21}, {"5", 0x35}, {"'", 0x27}, {"\"", 0x22}, {"SPACE", 0x20},
    {"bl", 0x7B}, {"br", 0x7D}, {"grave", 0x60}, {"A/", 0xC1}, {"E/", 0xC9}, {"L'", 0x13D}, {"d'", 0x10F},
    {"g'", 0x123}, {"A^/", 0x1EA4}, {"ohorn_.", 0x1EE3}, {"U:v", 0x1D9}, {"y_.", 0x1EF5}, {"AE", 0xC6},
    {"ae", 0xE6}, {"OE", 0x152}, {"oe", 0x153}, {"IJ", 0x132}, {"ij", 0x133}, {"Eng", 0x14A},
    {"Schwa", 0x18F}, {"D-1", 0x110}, {"L1", 0x141}, {"O1", 0xD8}, {"i.", 0x131}, {"f-", 0x17F},
    {"<<", 0xAB}, {">>", 0xBB}, {"(c)", 0xA9}, {"(R)", 0xAE}, {"+-", 0xB1}, {"1/2", 0xBD}, {"dg", 0xB0},
    {"!1", 0xA1}, {"?1", 0xBF}, {"Pnd", 0xA3}, {"Yen", 0xA5}, {"cent", 0xA2}, {"--", 0x2014},
    {"--1", 0x2013}, {"...", 0x2026}, {"TM", 0x2122}, {"inf", 0x221E}, {"UNKNOWN", 0xFFFD},
    {"Empty", 0xF8FE}, {"'1", 0x2019}, {"blt", 0x2022}, {"Euro", 0x20AC}, {"/1", 0xF7},
    {"circum", 0x2C6}, {"^1", 0x2C6}, {"caron", 0x2C7}, {"vs", 0x2C7}, {"tr_e", 0x25B},
    {"comb_/", 0x301}, {"math_element", 0x2208}, {"arr_L", 0x2190}, {"ocr_hook", 0x2440},
    {"Alpha", 0x391}, {"Sigma", 0x3A3}, {"Aton", 0x386}, {"_\xC0", 0x410}, {"\xED\xEC", 0x2116},
    {"ar_A", 0x531}, {"alef", 0x5D0}, {"kaff", 0x5DA}, {"arabic_alef", 0x627}, {"arabic_beh", 0x628},
    {"arabic_0", 0x660}, {"arabic_ext_0", 0x6F0}, {"dev_ka", 0x915}, {"dev_0", 0x966}, {"kai", 0xE01},
    {"th_0", 0xE50}, {"th_9", 0xE59}, {"ge_An", 0x10A0}, {"hi_a", 0x3041}, {"hi_A", 0x3042},
    {"ka_A", 0x30A2}, {"j_comma", 0x3001}, {"j_ko", 0x53E3}, {"j_ko-1", 0x5149}, {"j_sho-26", 0x75C7},
    {"full_width_!", 0xFF01}, {"circ19", 0x2473}, {"arabic_lam_with_meem_isolated", 0xFC42},
    {"G'2", 0xE012}, {"g'2", 0xE013}, {"O'", 0xE014}, {"o'", 0xE015},
};

// Each table entry is looked up twice, as narrow bytes and as UTF-16. Entries with bytes above
// 0x7F are code page 1251 text: "\xED\xEC" widens to U+043D U+043C, and both forms must give
// U+2116.
TEST(CharacterNames, KnownNamesGiveTheirCharacters)
{
    for (const auto& n : knownNames)
    {
        SCOPED_TRACE(n.Name);
        EXPECT_TRUE(Unicode::IsValidName(n.Name));
        EXPECT_EQ(Unicode::GetSymbol(n.Name), n.Character);
        // The wide form goes through code page 1251.
        const CUnicodeString wide = Unicode::TranslateCharToUnicode(Korv::CString(n.Name), 1251);
        EXPECT_EQ(Unicode::GetSymbol(wide.Str()), n.Character);
        EXPECT_TRUE(Unicode::IsValidName(wide.Str()));
    }
    // The numbered families are sampled at their first and last members, and just for validity;
    // their characters are not compared here.
    for (const char* family : {"circ1", "circ35", "inv_circ1", "inv_circ10", "paren1", "paren10", "j_paren1", "j_paren10"})
        EXPECT_TRUE(Unicode::IsValidName(family)) << family;
}

TEST(CharacterNames, EveryCharacterRoundTripsThroughItsName)
{
    // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would not end. The assertion stops at the first failure instead of reporting
    // thousands.
    for (unsigned c = 0; c < 0x10000; ++c)
    {
        const Korv::CString name = Unicode::GetName(static_cast<char16_t>(c));
        ASSERT_EQ(Unicode::GetSymbol(name.Str()), c) << name.Str();
    }
    EXPECT_EQ(Unicode::GetName(u'A').Std(), "0x0041"); // a named character is still written as its code
    EXPECT_EQ(Unicode::GetName(0x1E9E).Std(), "0x1E9E");
    EXPECT_EQ(Unicode::GetNameW(0x00C1), CUnicodeString(u"0x00C1"));
}

// A code is a lowercase "0x" and hex digits of either case. Leading zeros do not count against its
// length, so "0x0000000041" is still U+0041, and "0x" without digits is valid and means 0. Names
// are case-sensitive: "circ19" is known, "Circ19" is not.
TEST(CharacterNames, CodesAndUnknownNames)
{
    EXPECT_EQ(Unicode::GetSymbol("0x00c1"), 0xC1);
    EXPECT_EQ(Unicode::GetSymbol("0xC1"), 0xC1);
    EXPECT_EQ(Unicode::GetSymbol("0x0000000041"), u'A');
    EXPECT_EQ(Unicode::GetSymbol("0x"), 0);
    EXPECT_TRUE(Unicode::IsValidName("0x"));
    EXPECT_FALSE(Unicode::IsValidName("Circ19"));
    // Near misses of the code form: a digit outside hex, a sign, a space, a missing zero and a
    // capital X. Both calls must agree on each of them.
    for (const char* bad : {"nothing", "0xG1", "", "0x-41", "0x 41", "x41", "0X41"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Unicode::IsValidName(bad));
        EXPECT_THROW(Unicode::GetSymbol(bad), CInternalError);
    }
    // The casts choose between the narrow and wide overloads, which a bare nullptr would leave
    // ambiguous.
    EXPECT_THROW(Unicode::GetSymbol(static_cast<const char*>(nullptr)), CInternalError);
    EXPECT_THROW(Unicode::GetSymbol(static_cast<const char16_t*>(nullptr)), CInternalError);
    EXPECT_THROW(Unicode::IsValidName(static_cast<const char16_t*>(nullptr)), CInternalError);
}

TEST(CharacterNames, CodesBeyondTheBmpAreRefusedNotCut)
{
    EXPECT_FALSE(Unicode::IsValidName("0x1F600"));
    EXPECT_THROW(Unicode::GetSymbol("0x1F600"), CInternalError);
    // Cut to 16 bits this code would be 0x0041, a valid "A", so a silent truncation would show
    // here as a missing exception.
    EXPECT_THROW(Unicode::GetSymbol("0x10041"), CInternalError);
    EXPECT_FALSE(Unicode::IsValidName(u"0x1F600"));
    EXPECT_THROW(Unicode::CreateStringFromNames("A 0x10041"), CInternalError);
    // The highest code that still fits in one char16_t.
    EXPECT_EQ(Unicode::GetSymbol("0xFFFF"), 0xFFFF);
}

TEST(CharacterNames, WideNamesOutsideCodePage1251)
{
    // U+65E5 has no byte in code page 1251, so it cannot match a name, and it must be refused
    // rather than replaced by a substitute.
    EXPECT_FALSE(Unicode::IsValidName(u"\u65E5"));
    EXPECT_THROW(Unicode::GetSymbol(u"\u65E5"), CInternalError);
    EXPECT_EQ(Unicode::GetSymbol(u"\u043D\u043C"), 0x2116); // the two Cyrillic letters of the number sign
}

TEST(CharacterNames, NamesStrings)
{
    // Names are separated by spaces or tabs, and the separators leave nothing in the result.
    EXPECT_EQ(Unicode::CreateStringFromNames("A B\tC"), CUnicodeString(u"ABC"));
    // Blanks at either end are skipped, and the code 0 adds no character to the string.
    EXPECT_EQ(Unicode::CreateStringFromNames("  0x0 A  "), CUnicodeString(u"A"));
    EXPECT_EQ(Unicode::CreateStringFromNames(""), CUnicodeString());
    // Codes and plain marks mix freely. Note "/" and "/1": the first is the slash itself, the
    // second is U+00F7.
    EXPECT_EQ(Unicode::CreateStringFromNames("0xFF06 0xFF1A , . + - / /1 : * &"),
              CUnicodeString(u"\uFF06\uFF1A,.+-/\u00F7:*&"));
    // There is no range notation: the text holds no blank, is not a known name, and is refused as
    // a whole.
    EXPECT_THROW(Unicode::CreateStringFromNames("(0x41;0x43)"), CInternalError);
    EXPECT_THROW(Unicode::CreateStringFromNames("A nothing"), CInternalError);
    EXPECT_THROW(Unicode::CreateStringFromNames(nullptr), CInternalError);
    // A repeated name is no error and counts once. The set is written in code order, 0x0041 before
    // 0x0042, whereas a string keeps its own order, so "BA" begins with 0x0042. Both forms end
    // with a space after the last code.
    const Korv::CUnicodeSet set = Unicode::CreateSetFromNames("B A B");
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(Unicode::NamesStr(set).Std(), "0x0041 0x0042 ");
    EXPECT_EQ(Unicode::NamesUnicodeStr(set), CUnicodeString(u"0x0041 0x0042 "));
    EXPECT_EQ(Unicode::NamesStr(CUnicodeString(u"BA")).Std(), "0x0042 0x0041 ");
    EXPECT_EQ(Unicode::NamesUnicodeStr(CUnicodeString(u"BA")), CUnicodeString(u"0x0042 0x0041 "));
}

TEST(CharacterNames, TheSeparatorAndAccentStringsReadWithoutRanges)
{
    // Sets are compared whole, so a character missing from either side or extra in it fails, while
    // the order of the names does not matter.
    const Korv::CUnicodeSet separators = Unicode::CreateSetFromNames(
        "[ ] ( ) ! \" , . : ; ? 0x2018 0x2019 0x201a 0x201b 0x201c 0x201d 0x201e 0x201f 0x00ab 0x00bb 0x00bf 0x00a1 0x00ad");
    EXPECT_EQ(separators, LettersSets::SoftWordSeparators);
    EXPECT_EQ(Unicode::CreateSetFromNames("' 0x60 0xb4 0x2018 0x2019 0x201b 0x2032 0x2035"), LettersSets::Accents);
}

// The Vietnamese composites are written by base letter and signs in the order of their canonical
// decomposition: every one of the 24 base letters with each of the five tones has its name.
TEST(CharacterNames, VietnameseCompositesHaveTheirNames)
{
    SKIP_WITHOUT_UCD();
    const auto ucd = Glyphery2Test::ReadUcd("5.2.0");
    const char* bases[] = {"A", "a", "A^", "a^", "A(", "a(", "E", "e", "E^", "e^", "I", "i", "O", "o", "O^", "o^",
                           "Ohorn", "ohorn", "U", "u", "Uhorn", "uhorn", "Y", "y"};
    // Parallel to marks below: index t picks the tone's spelling here and its combining character
    // there, so the two lists must keep the same order.
    const char* tones[] = {"/", "`", "?", "~", "_."};
    const char16_t marks[] = {0x0301, 0x0300, 0x0309, 0x0303, 0x0323};
    int found = 0;
    for (const char* base : bases)
        for (int t = 0; t < 5; ++t)
        {
            // The dot below sorts before the circumflex and the breve, after the horn.
            std::string name = std::string(base) + tones[t];
            // For "A^" and the dot below, the plain joining gives "A^_."; the sign is found at 1
            // and the name is rebuilt as "A" + "_." + "^", that is "A_.^". "Ohorn_." holds neither
            // sign and stays as it is.
            const size_t sign = name.find_first_of("^(");
            if (t == 4 && sign != std::string::npos)
                name = name.substr(0, sign) + "_." + name.substr(sign, 1);
            SCOPED_TRACE(name);
            ASSERT_TRUE(Unicode::IsValidName(name.c_str()));
            const std::u16string composite(1, Unicode::GetSymbol(name.c_str()));
            const std::u16string parts{Unicode::GetSymbol(base), marks[t]};
            // Both sides are fully decomposed because a base such as "A^" is itself a composite:
            // with the acute it becomes A, U+0302, U+0301, the same as the single named character.
            EXPECT_EQ(Glyphery2Test::CanonicalDecomposition(ucd, composite), Glyphery2Test::CanonicalDecomposition(ucd, parts));
            // A name that gave back its bare base letter would mean that the tone was lost.
            EXPECT_NE(composite, parts.substr(0, 1));
            ++found;
        }
    // 24 base letters times 5 tones; a list that is shortened by accident fails here.
    EXPECT_EQ(found, 120);
}
} // namespace
