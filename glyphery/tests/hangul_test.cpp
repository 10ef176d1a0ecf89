// Hangul composition and decomposition, against the jamo names of the character database.
#include "charclass_test_support.h"

#include <glyphery/hangul.h>

namespace
{
using namespace Unicode;
using CharClassTest::FromUnits;
using CharClassTest::Units;

std::string Compose(const std::string& units)
{
    return Units(ComposeHangul(FromUnits(units).c_str()).Std());
}

std::string Decompose(const std::string& units, bool split, TCompatibilityJamoMode mode)
{
    return Units(DecomposeHangul(FromUnits(units).c_str(), split, mode).Std());
}

TEST(Hangul, RoundTripsEverySyllable)
{
    int syllables = 0;
    for (char16_t s = 0xAC00; s <= 0xD7A3; ++s, ++syllables)
    {
        const char16_t text[] = {s, 0};
        const std::u16string jamo = DecomposeHangul(text, false, cjmFixed).Std();
        ASSERT_TRUE(jamo.size() == 2 || jamo.size() == 3) << std::hex << unsigned(s);
        ASSERT_EQ(ComposeHangul(jamo.c_str()).Std(), std::u16string(1, s)) << std::hex << unsigned(s);
        // Split jamo compose back through the pair table.
        ASSERT_EQ(ComposeHangul(DecomposeHangul(text, true, cjmFixed).Str()).Std(), std::u16string(1, s))
            << std::hex << unsigned(s);
    }
    EXPECT_EQ(syllables, 11172);
}

// The syllable arithmetic takes its jamo in the order in which the database lists them.
TEST(Hangul, ListsSyllableJamoInTheOrderOfTheDatabase)
{
    SKIP_WITHOUT_DATA("ucd/5.1.0/Jamo.txt");
    std::vector<char16_t> leading, vowels, trailing;
    std::ifstream in(CharClassTest::DataPath("ucd/5.1.0/Jamo.txt"));
    std::string line;
    while (std::getline(in, line))
    {
        line = line.substr(0, line.find('#'));
        auto fields = CharClassTest::Split(line, ';');
        if (fields.size() < 2)
            continue;
        const char16_t jamo = static_cast<char16_t>(CharClassTest::Hex(fields[0]));
        (jamo < 0x1161 ? leading : jamo < 0x11A8 ? vowels : trailing).push_back(jamo);
    }
    ASSERT_EQ(leading.size(), 19u);
    ASSERT_EQ(vowels.size(), 21u);
    ASSERT_EQ(trailing.size(), 27u);
    for (size_t l = 0; l < leading.size(); ++l)
        for (size_t v = 0; v < vowels.size(); ++v)
            for (size_t t = 0; t <= trailing.size(); ++t)
            {
                std::u16string jamo{leading[l], vowels[v]};
                if (t > 0)
                    jamo += trailing[t - 1];
                const char16_t syllable = static_cast<char16_t>(0xAC00 + (l * 21 + v) * 28 + t);
                ASSERT_EQ(ComposeHangul(jamo.c_str()).Std(), std::u16string(1, syllable));
            }
}

// A pair of jamo of one kind joins into a compound; one named "X-Y" is written with the jamo X and
// Y of its kind (U+11F1 yesieung-sios is written with ieung, which has a jamo of its own). With the
// split flag, the compounds that decomposition produces come apart into the same pairs.
TEST(Hangul, JoinsPairsAsTheirNamesSay)
{
    SKIP_WITHOUT_DATA("ucd/5.2.0/UnicodeData.txt");
    const CharClassTest::CDatabase& ucd = CharClassTest::Database("5.2.0");
    std::map<std::string, char16_t> byName;
    for (const auto& [code, e] : ucd)
        byName[e.Name] = static_cast<char16_t>(code);
    std::map<char16_t, std::u16string> partsOf;
    for (const auto& [first, last] : {std::pair{0x1100, 0x1112}, std::pair{0x11A7, 0x11C2}})
        for (int a = first; a <= last; ++a)
            for (int b = first; b <= last; ++b)
            {
                const std::u16string pair{static_cast<char16_t>(a), static_cast<char16_t>(b)};
                const std::u16string joined = ComposeHangul(pair.c_str()).Std();
                if (joined != pair)
                {
                    ASSERT_EQ(joined.size(), 1u) << Units(pair);
                    ASSERT_EQ(partsOf.count(joined[0]), 0u) << Units(joined);
                    partsOf[joined[0]] = pair;
                }
            }
    EXPECT_EQ(partsOf.size(), 97u);
    int named = 0;
    for (const auto& [compound, parts] : partsOf)
    {
        const std::string& name = ucd.at(compound).Name;
        const size_t kind = name.find(' ', 7), dash = name.rfind('-');
        if (dash == std::string::npos || compound == 0x11F1)
            continue;
        const std::string prefix = name.substr(0, kind + 1);
        EXPECT_EQ(Units(parts), Units({byName[prefix + name.substr(kind + 1, dash - kind - 1)],
                                       byName[prefix + name.substr(dash + 1)]}))
            << name;
        ++named;
    }
    EXPECT_EQ(named, 82);
    // Compound trailing consonants of syllables, and compound forms of compatibility jamo.
    for (char16_t c = 0x3131; c <= 0x318E; ++c)
    {
        const char16_t one[] = {c, 0};
        const std::u16string whole = DecomposeHangul(one, false, cjmRightToLeft).Std();
        if (whole.size() == 1 && partsOf.count(whole[0]))
        {
            EXPECT_EQ(Units(DecomposeHangul(one, true, cjmRightToLeft).Std()), Units(partsOf[whole[0]]));
        }
    }
    EXPECT_EQ(Decompose("AC03 B2F3", true, cjmFixed), "1100 1161 11A8 11BA 1103 1161 11AF 11C2");
}

struct CHangulCase
{
    const char* Text;
    bool Split;
    TCompatibilityJamoMode Mode;
    const char* Expected;
};

TEST(Hangul, ComposesPairsAndSyllables)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1112 1161 11AB", "D55C"},      {"1100 1100", "1100 1100"},
        {"1109 1100 1161", "112D 1161"}, {"11A8 11BA", "11AA"},
        {"AC00 11A8", "AC01"},           {"AC01 11A8", "AC01 11A8"},
        {"11BC 11A8", "11EC"},           {"0041 1100 1161 0042", "0041 AC00 0042"},
        {"11DC 11A8", "11DC 11A8"}, // a compound is not joined again
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Compose(text), expected) << text;
    EXPECT_EQ(ComposeHangul(u"").Std(), u"");
    EXPECT_INTERNAL_ERROR(ComposeHangul(nullptr));
}

TEST(Hangul, DecomposesSyllablesAndCompatibilityJamo)
{
    const CHangulCase cases[] = {
        {"D55C", false, cjmFixed, "1112 1161 11AB"},
        {"AC00", false, cjmFixed, "1100 1161"},
        {"AC03", true, cjmFixed, "1100 1161 11A8 11BA"},
        {"AC03", false, cjmFixed, "1100 1161 11AA"},
        {"3131 314F", false, cjmFixed, "1100 1161"},
        {"3164 318E", false, cjmFixed, "1160 11A1"},
        {"3130", false, cjmFixed, ""},
        {"3133", true, cjmFixed, "11A8 11BA"},
        {"314E 314F", false, cjmLeftToRight, "1112 1161"},
        {"314E 314F 3134", false, cjmLeftToRight, ""}, // ㄴ could end the syllable or begin the next
        {"314E 314F 3133", false, cjmLeftToRight, "1112 1161 11AA"},
        {"314F", false, cjmLeftToRight, ""},
        {"314E 314F 314F", false, cjmLeftToRight, "1112 1161 314F"},
        {"314E 314F 3133 3131", false, cjmLeftToRight, "1112 1161 11AA 1100"},
        {"314E D55C 314F", false, cjmLeftToRight, ""}, // a syllable starts the machine afresh
        {"314E 314F 3134", false, cjmRightToLeft, "1112 1161 11AB"},
        {"3134 3134", false, cjmRightToLeft, "11AB 11AB"},
        {"3131 314F 3133", true, cjmRightToLeft, "1100 1161 11A8 11BA"},
        {"314F 314F", false, cjmRightToLeft, ""},
        {"3131", false, cjmRejected, ""},
        {"D55C 0041", false, cjmRejected, "1112 1161 11AB 0041"},
        {"", false, cjmLeftToRight, ""},
    };
    for (const CHangulCase& c : cases)
        EXPECT_EQ(Decompose(c.Text, c.Split, c.Mode), c.Expected) << c.Text << " mode " << c.Mode;
    EXPECT_INTERNAL_ERROR(DecomposeHangul(u"a", false, static_cast<TCompatibilityJamoMode>(4)));
    EXPECT_INTERNAL_ERROR(DecomposeHangul(nullptr, false, cjmFixed));
}

// The forms of a compatibility jamo are the conjoining jamo of the same letter name; the fixed
// table is the database's compatibility decomposition.
TEST(Hangul, ReadsCompatibilityJamoAsTheDatabaseNamesThem)
{
    SKIP_WITHOUT_DATA("ucd/5.2.0/UnicodeData.txt");
    const CharClassTest::CDatabase& ucd = CharClassTest::Database("5.2.0");
    std::map<std::string, char16_t> byName;
    for (const auto& [code, e] : ucd)
        byName[e.Name] = static_cast<char16_t>(code);
    auto formOf = [&](char16_t jamo, const std::string& kind) -> std::u16string
    {
        auto it = ucd.find(jamo);
        if (it == ucd.end() || it->second.Name.rfind("HANGUL LETTER ", 0) != 0)
            return u"";
        auto found = byName.find("HANGUL " + kind + " " + it->second.Name.substr(14));
        return found == byName.end() ? u"" : std::u16string(1, found->second);
    };
    int fixed = 0, leading = 0, vowels = 0, trailing = 0;
    for (char16_t c = 0x3130; c <= 0x318F; ++c)
    {
        const char16_t one[] = {c, 0};
        auto it = ucd.find(c);
        const std::u16string decomposition =
            it == ucd.end() ? u"" : CharClassTest::DecompositionText(it->second.Decomposition);
        ASSERT_EQ(DecomposeHangul(one, false, cjmFixed).Std(), decomposition) << std::hex << unsigned(c);
        fixed += !decomposition.empty();
        // Left to right, a first jamo must be a leading consonant.
        const std::u16string lead = formOf(c, "CHOSEONG");
        ASSERT_EQ(DecomposeHangul(one, false, cjmLeftToRight).Std(), lead) << std::hex << unsigned(c);
        leading += !lead.empty();
        // After ㄱ, a vowel takes its vowel form.
        const char16_t afterLeading[] = {0x3131, c, 0};
        const std::u16string vowel = formOf(c, "JUNGSEONG");
        if (!vowel.empty())
        {
            ASSERT_EQ(DecomposeHangul(afterLeading, false, cjmLeftToRight).Std(), u"\u1100" + vowel);
        }
        vowels += !vowel.empty();
        // Right to left, a last jamo is a trailing consonant, else a vowel.
        const std::u16string trail = formOf(c, "JONGSEONG");
        ASSERT_EQ(DecomposeHangul(one, false, cjmRightToLeft).Std(), trail.empty() ? vowel : trail)
            << std::hex << unsigned(c);
        trailing += !trail.empty();
    }
    EXPECT_EQ(fixed, 94);
    EXPECT_EQ(leading, 53);
    EXPECT_EQ(vowels, 28);
    EXPECT_EQ(trailing, 58);
}
} // namespace
