// The per-language character sets and alphabets.
#include <glyphery/charnames.h>
#include <glyphery/languages.h>
#include <glyphery/letterssets.h>

#include <korv/string.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
using Korv::CUnicodeSet;
using namespace Languages;

// Takes in both ends: the total in the digit test at the end comes out only if Range(u'0', u'9')
// holds ten characters.
CUnicodeSet Range(char16_t first, char16_t last)
{
    CUnicodeSet set;
    set.AddRange(first, last);
    return set;
}

CUnicodeSet Of(const char16_t* members) { return CUnicodeSet(members); }

// Whether every character of the word is in the set, as word-form search asks.
bool MadeOf(const char16_t* word, const CUnicodeSet& set)
{
    // An empty word has no character to fail the loop and would pass for every set, even an empty
    // one, so it is turned down first.
    if (!*word)
        return false;
    for (; *word; ++word)
        if (!set.Has(*word))
            return false;
    return true;
}

// Copies the library's array into a std::vector so that the tests can walk the ids with a
// range-based for.
std::vector<unsigned short> AllIds()
{
    Korv::CArray<unsigned short, Korv::CurrentMemoryManager> ids;
    GetValidIds(ids);
    std::vector<unsigned short> out;
    for (int i = 0; i < ids.GetSize(); ++i)
        out.push_back(ids[i]);
    return out;
}

TEST(LanguageSets, AlphabetsWithAndWithoutOptionalLetters)
{
    CUnicodeSet english = Range(u'A', u'Z');
    english |= Range(u'a', u'z');
    english |= Of(u".-'\u2019");
    EXPECT_EQ(GetAlphabet(0x0409), english);
    // Naming the characters must give the same 56 members, 52 letters and four marks. The name '1
    // therefore has to stand for U+2019, the one member the other names leave over.
    EXPECT_EQ(GetAlphabet(0x0409), Unicode::CreateSetFromNames("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
                                                               "a b c d e f g h i j k l m n o p q r s t u v w x y z . - ' '1"));
    // The curly apostrophe may stand inside a word because U+2019 is in the alphabet; é isn't, so
    // the next word fails at its last character.
    EXPECT_TRUE(MadeOf(u"don\u2019t", GetAlphabet(0x0409)));
    EXPECT_FALSE(MadeOf(u"caf\u00E9", GetAlphabet(0x0409)));

    // The range is the 64 letters from А to я. Ё and ё lie outside it, at U+0401 and U+0451, and
    // have to be added separately.
    CUnicodeSet russian = Range(0x0410, 0x044F);
    russian |= Of(u"\u0401\u0451.-'\u2019");
    EXPECT_EQ(GetAlphabet(0x0419), russian);

    // Spanish adds its accented letters to the Latin ones; Croatian also drops Q W X Y.
    CUnicodeSet spanish = english;
    spanish |= Of(u"\u00C1\u00C9\u00CD\u00D1\u00D3\u00DA\u00DC\u00E1\u00E9\u00ED\u00F1\u00F3\u00FA\u00FC");
    EXPECT_EQ(GetAlphabet(0x040A), spanish);
    EXPECT_EQ(&GetAlphabet(0x040A), &GetAlphabet(0x0456)); // Galician shares the Spanish object
    EXPECT_TRUE(GetAlphabet(0x041A).Has(0x0161));
    EXPECT_FALSE(GetAlphabet(0x041A).Has(u'Q'));
    EXPECT_FALSE(GetAlphabet(0x041A).Has(u'y'));

    EXPECT_TRUE(GetAlphabet(0x0445).IsEmpty()); // Bengali
    // No word passes against an empty alphabet, so a false answer here doesn't tell a foreign
    // letter from a language without an alphabet.
    EXPECT_FALSE(MadeOf(u"a", GetAlphabet(0x0445)));

    // These ids differ only above their low ten bits, which hold the language part, 1. Addresses
    // are compared, so equal copies would not do: one object has to serve all sixteen.
    for (unsigned short arabic : {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801,
                                  0x2C01, 0x3001, 0x3401, 0x3801, 0x3C01, 0x4001})
        EXPECT_EQ(&GetAlphabet(arabic), &GetAlphabet(0x0401));
    // The getter hands out a const reference to a shared set, so the four extra letters go into a
    // copy.
    CUnicodeSet farsi = GetAlphabet(0x0401);
    farsi |= Of(u"\u067E\u0686\u0698\u06AF");
    EXPECT_EQ(GetAlphabet(0x0429), farsi);

    const CUnicodeSet& chinese = GetAlphabet(0x0804);
    EXPECT_TRUE(chinese.Has(0x3105) && chinese.Has(0x3125) && chinese.Has(0x4E00) && chinese.Has(0x9FFF) && chinese.Has(0xFAFF));
    EXPECT_FALSE(chinese.Has(0x3042));
    const CUnicodeSet& japanese = GetAlphabet(0x0411);
    EXPECT_TRUE(japanese.Has(0x3042) && japanese.Has(0x30FF) && japanese.Has(0xFF61) && japanese.Has(0x9FFF));
    EXPECT_FALSE(japanese.Has(0x3105));
    const CUnicodeSet& korean = GetAlphabet(0x0412);
    EXPECT_TRUE(korean.Has(0xAC00) && korean.Has(0xD7A3) && korean.Has(0x1100) && korean.Has(0x3131));

    const CUnicodeSet& vietnamese = GetAlphabet(0x042A);
    for (char16_t c : {u'F', u'J', u'W', u'Z', u'f', u'j', u'w', u'z'})
        EXPECT_FALSE(vietnamese.Has(c));
    EXPECT_TRUE(vietnamese.Has(0x1EA0) && vietnamese.Has(0x1EF9));

    // Belarusian: Cyrillic І and Ў come in, И Щ Ъ go.
    EXPECT_TRUE(GetAlphabet(0x0423).Has(0x0406) && GetAlphabet(0x0423).Has(0x040E));
    EXPECT_FALSE(GetAlphabet(0x0423).Has(0x0418));
    // Altaic takes some Latin letters besides its Cyrillic ones.
    EXPECT_TRUE(GetAlphabet(0x0609).Has(u'J') && GetAlphabet(0x0609).Has(0x00FF) && GetAlphabet(0x0609).Has(0x04A4));
}

TEST(LanguageSets, DistinctAlphabets)
{
    std::set<const CUnicodeSet*> objects;
    std::set<std::string> contents;
    int empty = 0;
    for (unsigned short id : AllIds())
    {
        const CUnicodeSet& a = GetAlphabet(id);
        objects.insert(&a);
        // The image is the key for the contents, so sets with equal members fall together here
        // even when they are separate objects.
        contents.insert(a.Image().Std());
        if (a.IsEmpty())
            ++empty;
    }
    // Equal totals for contents and objects mean that no two objects hold the same characters. The
    // 44 counts languages, not sets: the empty alphabet is a single one of the 145, shared by
    // those languages.
    EXPECT_EQ(contents.size(), 145u);
    EXPECT_EQ(objects.size(), 145u);
    EXPECT_EQ(empty, 44);
}

TEST(LanguageSets, RoleSets)
{
    const CUnicodeSet& saudi = GetInterwordPunctuators(0x0401);
    EXPECT_TRUE(saudi.Has(0x060C) && saudi.Has(0x061B) && saudi.Has(0x061F));
    // 0x0801 and 0x4001 share their alphabet with 0x0401 but have no interword punctuators, so a
    // shared alphabet doesn't imply shared role sets.
    for (unsigned short id : {0x0801, 0x4001, 0x0420, 0x0445, 0x0610, 0x0612, 0x0812, 0x0439})
        EXPECT_TRUE(GetInterwordPunctuators(id).IsEmpty()) << std::hex << id;
    for (unsigned short id : {0x0422, 0x0419, 0x0402, 0x0C1A}) // profiles with the Cyrillic interword sets
    {
        EXPECT_TRUE(GetInterwordPunctuators(id).Has(u'N')) << std::hex << id;
        EXPECT_TRUE(GetInterwordPunctuators(id).Has(0x2116));
        EXPECT_FALSE(GetInterwordPunctuators(id).Has(u'#'));
    }
    EXPECT_EQ(GetInterwordPunctuators(0x041E), GetSuffixes(0x0409)); // Thai's are the common suffixes
    EXPECT_FALSE(GetInterwordPunctuators(0x041E).Has(u'('));
    EXPECT_TRUE(GetInterwordPunctuators(0x0409).Has(u'('));

    EXPECT_EQ(GetDigits(0x0412), Range(u'0', u'9'));
    EXPECT_TRUE(GetNumberPrefixes(0x0412).Has(0xFF03));
    EXPECT_TRUE(GetNumberSuffixes(0x0412).Has(0xFFE6));
    EXPECT_TRUE(GetNumberSeparators(0x0412).Has(0xFF1A));
    EXPECT_FALSE(GetNumberPrefixes(0x0812).Has(0xFF03));
    // Hindi takes the Devanagari digits in place of the ASCII ones, so '5' is no digit there.
    EXPECT_EQ(GetDigits(0x0439), Range(0x0966, 0x096F));
    EXPECT_FALSE(GetDigits(0x0439).Has(u'5'));
    EXPECT_TRUE(GetDigits(0x0411).Has(0x3200) && GetDigits(0x0411).Has(0x32FF));

    for (unsigned short id : AllIds())
    {
        // Checks both directions at once: the three Armenian ids must have ignorable symbols and
        // the rest must have none. This agrees with the count of 2 distinct ignorable sets further
        // down, the Armenian one and the empty one.
        const bool armenian = id == 0x042B || id == 0x802B || id == 0x842B;
        EXPECT_EQ(GetIgnorableSymbols(id).IsEmpty(), !armenian) << std::hex << id;
    }
    EXPECT_EQ(GetIgnorableSymbols(0x042B), Of(u"\u055B\u055C\u055E"));

    EXPECT_EQ(&GetPrefixes(0x0419), &GetPrefixes(0x0422)); // one object serves every language of a set
    EXPECT_EQ(GetPrefixes(0x0409).Count(), 13);
    EXPECT_EQ(GetSuffixes(0x0409).Count(), 19);
    EXPECT_EQ(GetNumberSeparators(0x0409).Count(), 13);
}

TEST(LanguageSets, DistinctRoleSets)
{
    const std::pair<const CUnicodeSet& (*)(unsigned short), size_t> roles[] = {
        {&GetPrefixes, 20}, {&GetSuffixes, 15}, {&GetInterwordPunctuators, 12}, {&GetIgnorableSymbols, 2},
        {&GetDigits, 5},    {&GetNumberPrefixes, 3}, {&GetNumberSuffixes, 3}, {&GetNumberSeparators, 3},
    };
    for (auto [getter, distinct] : roles)
    {
        // Starts afresh for each getter, so that equal sets of two different roles don't merge in
        // the total.
        std::set<std::string> contents;
        for (unsigned short id : AllIds())
            contents.insert(getter(id).Image().Std());
        EXPECT_EQ(contents.size(), distinct);
    }
}

TEST(LanguageSets, AllDigits)
{
    const CUnicodeSet& digits = Unicode::GetDigits();
    // Six runs of ten digits make 60, and the whole block U+3200..U+32FF adds 256, which gives
    // 316.
    EXPECT_EQ(digits.Count(), 316);
    CUnicodeSet expected = Range(u'0', u'9');
    // The first pair names its type because the compiler can't deduce the list's element type from
    // bare braces; the rest convert to it.
    for (auto [a, b] : {std::pair<char16_t, char16_t>{0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x0966, 0x096F},
                        {0x0E50, 0x0E59}, {0x3200, 0x32FF}, {0xFF10, 0xFF19}})
        expected |= Range(a, b);
    EXPECT_EQ(digits, expected);
}
} // namespace
