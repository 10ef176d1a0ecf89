// Case tables, case classes and comparison, against the character database and the language rules.
#include "charclass_test_support.h"

#include <glyphery/case.h>

#include <map>

namespace
{
using namespace Unicode;
using CharClassTest::Units;
using Korv::CUnicodeString;

// The low ten bits are the language and the rest the sublanguage. The two Azeri values differ only
// in the sublanguage, which is what selects the dotted and dotless i.
constexpr unsigned short english = 0x0409, german = 0x0407, greek = 0x0408, turkish = 0x041F,
                         azeriLatin = 0x042C, azeriCyrillic = 0x082C, user = 0x0612;

std::u16string Upper(const std::u16string& word, unsigned short language, TSymbolPosition position)
{
    return MakeUpper(CUnicodeString(word), language, position).Std();
}

std::u16string Lower(const std::u16string& word, unsigned short language, TSymbolPosition position)
{
    return MakeLower(CUnicodeString(word), language, position).Std();
}

// Every BMP character of version 5.1: simple mappings in the default tables and the case class,
// with the library's own additions.
TEST(Case, FollowsTheDatabaseCharacterByCharacter)
{
    SKIP_WITHOUT_DATA("ucd/5.1.0/UnicodeData.txt");
    // Entries here override the database. U+00DF becomes two letters, which a simple mapping
    // cannot express, so the expected values are strings and not single characters.
    const std::map<char16_t, std::u16string> extraUpper = {
        {0x00DF, u"SS"}, {0x0390, u"\u03AA"}, {0x03B0, u"\u03AB"}};
    const std::map<char16_t, std::u16string> extraLower = {
        {0x03D2, u"\u03C5"}, {0x03D3, u"\u03CD"}, {0x03D4, u"\u03CB"}};
    // Private-use characters that the library classes as letters. They are absent from the two
    // maps above because they have a case but no counterpart to convert to.
    const std::map<char16_t, TSymbolCase> ownLetters = {
        {0xE012, scUpper}, {0xE013, scLower}, {0xE014, scUpper}, {0xE015, scLower}};
    const CharClassTest::CDatabase& ucd = CharClassTest::Database("5.1.0");
    int counts[4] = {};
    for (unsigned code = 1; code <= 0xFFFF; ++code)
    {
        const char16_t c = static_cast<char16_t>(code);
        auto it = ucd.find(code);
        const CharClassTest::CDatabaseEntry* e = it == ucd.end() ? nullptr : &it->second;
        // A zero in the database entry means that there is no mapping, and the character is then
        // expected to stay as it is.
        std::u16string upper(1, e && e->Upper ? static_cast<char16_t>(e->Upper) : c);
        std::u16string lower(1, e && e->Lower ? static_cast<char16_t>(e->Lower) : c);
        if (extraUpper.count(c))
            upper = extraUpper.at(c);
        if (extraLower.count(c))
            lower = extraLower.at(c);
        TSymbolCase expected = scUndefined;
        if (e && e->Category == "Lu")
            expected = scUpper;
        else if (e && e->Category == "Ll")
            expected = scLower;
        else if (e && e->Category == "Lt")
            expected = scTitle;
        if (ownLetters.count(c))
            expected = ownLetters.at(c);
        // The middle position keeps the final sigma out of this comparison; the next test deals
        // with it.
        ASSERT_EQ(std::u16string(MakeUpper(c, english, spMiddle)), upper) << std::hex << code;
        ASSERT_EQ(std::u16string(MakeLower(c, english, spMiddle)), lower) << std::hex << code;
        ASSERT_EQ(GetSymbolCase(c), expected) << std::hex << code;
        ++counts[GetSymbolCase(c)];
    }
    // The totals include the library's own letters, two in each case, so 937 capitals and 1216
    // small letters come from the database.
    EXPECT_EQ(counts[scUpper], 939);
    EXPECT_EQ(counts[scLower], 1218);
    EXPECT_EQ(counts[scTitle], 31);
}

// The place in the word matters only for the final sigma: every other character, titlecase
// letters included, has the same upper and lower string in all four positions.
TEST(Case, DependsOnThePositionOnlyForTheFinalSigma)
{
    for (unsigned code = 1; code <= 0xFFFF; ++code)
    {
        const char16_t c = static_cast<char16_t>(code);
        const std::u16string upper = MakeUpper(c, greek, spMiddle), lower = MakeLower(c, greek, spMiddle);
        for (TSymbolPosition position : {spFirst, spLast, spSingle})
        {
            ASSERT_EQ(std::u16string(MakeUpper(c, greek, position)), upper) << std::hex << code;
            // spSingle contains the spLast bit, because a letter standing alone also ends its
            // word. A lone capital sigma therefore becomes U+03C2 as well, but in first position
            // it does not.
            const bool final = c == u'\u03A3' && (position & spLast);
            ASSERT_EQ(std::u16string(MakeLower(c, greek, position)), final ? u"\u03C2" : lower)
                << std::hex << code;
        }
    }
    // Titlecase letters go to their uppercase and lowercase pairs.
    EXPECT_EQ(Upper(u"\u01C5\u01C8", english, spSingle), u"\u01C4\u01C7");
    EXPECT_EQ(Lower(u"\u01C5", english, spFirst), u"\u01C6");
    // The function that returns one character agrees with the string forms for titlecase letters,
    // whose capital is a single character.
    EXPECT_EQ(ConvertToUpperCase(u'\u01F2', english, spFirst), u'\u01F1');
}

TEST(Case, LeavesLettersOfLaterVersionsAndOwnLettersUnmapped)
{
    // The first two letters came with version 5.2, one later than the tables, so they have no
    // mapping here. The last two have a case class and still convert to themselves.
    for (char16_t c : {u'\u0524', u'\u2C70', u'\uE012', u'\uE013'})
    {
        EXPECT_EQ(ConvertToUpperCase(c, english, spMiddle), c);
        EXPECT_EQ(ConvertToLowerCase(c, english, spMiddle), c);
    }
    // U+0000 gives an empty string, since the result is a zero-terminated string.
    EXPECT_EQ(std::u16string(MakeUpper(0, english, spMiddle)), u"");
    EXPECT_EQ(GetSymbolCase(u'\u01C5'), scTitle);
    EXPECT_EQ(GetSymbolCase(u'A'), scUpper);
    EXPECT_EQ(GetSymbolCase(u'1'), scUndefined);
}

// One letter with both results expected under a language; the test runs each row in all four
// positions.
struct CLanguageCase
{
    unsigned short Language;
    char16_t Letter;
    char16_t Upper;
    char16_t Lower;
};

TEST(Case, AppliesTheRulesOfTheLanguage)
{
    // The dotted and dotless i follow the Turkish rules for Turkish, also when only the primary
    // language 0x001F is given, and for Azeri in Latin script but not in Cyrillic. The user
    // language converts nothing at all.
    const CLanguageCase cases[] = {
        {english, u'i', u'I', u'i'},
        {english, u'I', u'I', u'i'},
        {turkish, u'i', u'\u0130', u'i'},
        {turkish, u'I', u'I', u'\u0131'},
        {0x001F, u'i', u'\u0130', u'i'},
        {azeriLatin, u'i', u'\u0130', u'i'},
        {azeriLatin, u'I', u'I', u'\u0131'},
        {azeriCyrillic, u'i', u'I', u'i'},
        {azeriCyrillic, u'I', u'I', u'i'},
        {turkish, u'\u0130', u'\u0130', u'i'},
        {user, u'a', u'a', u'a'},
        {user, u'A', u'A', u'A'},
        {0x0A12, u'a', u'A', u'a'}, // another sublanguage of "User" has the default tables
    };
    for (const CLanguageCase& c : cases)
        for (TSymbolPosition position : {spMiddle, spFirst, spLast, spSingle})
        {
            EXPECT_EQ(ConvertToUpperCase(c.Letter, c.Language, position), c.Upper)
                << std::hex << c.Language << " " << unsigned(c.Letter) << " " << position;
            EXPECT_EQ(ConvertToLowerCase(c.Letter, c.Language, position), c.Lower)
                << std::hex << c.Language << " " << unsigned(c.Letter) << " " << position;
        }
    EXPECT_EQ(Upper(u"istanbul", turkish, spSingle), u"\u0130STANBUL");
    EXPECT_EQ(Upper(u"istanbul", english, spSingle), u"ISTANBUL");
    // The user language switches off the final sigma too, so even in last position the capital
    // stays.
    EXPECT_EQ(Lower(u"\u03A3", user, spLast), u"\u03A3");
}

// Only the functions that return strings can make the text longer: six letters become the seven of
// STRASSE. The functions that write one character for each character read leave U+00DF alone.
TEST(Case, ExpandsSharpSInStringsOnly)
{
    EXPECT_EQ(Upper(u"stra\u00DFe", german, spSingle), u"STRASSE");
    EXPECT_EQ(std::u16string(MakeUpper(u'\u00DF', german, spMiddle)), u"SS");
    EXPECT_EQ(ConvertToUpperCase(u'\u00DF', german, spMiddle), u'\u00DF');
    char16_t out[6] = {};
    ConvertToUpperCase(u"stra\u00DFe", out, 6, german, spSingle);
    // The length is given because the buffer holds exactly six characters and no terminator.
    EXPECT_EQ(std::u16string(out, 6), u"STRA\u00DFE");
}

TEST(Case, LowersSigmaByItsPlaceInTheWord)
{
    // A final capital sigma becomes the final form only where the last-letter bit applies.
    EXPECT_EQ(std::u16string(MakeLower(u'\u03A3', greek, spLast)), u"\u03C2");
    EXPECT_EQ(std::u16string(MakeLower(u'\u03A3', greek, spSingle)), u"\u03C2");
    EXPECT_EQ(std::u16string(MakeLower(u'\u03A3', greek, spFirst)), u"\u03C3");
    // The sigma rule belongs to the letter and not to Greek, so it holds under Turkish as well.
    EXPECT_EQ(std::u16string(MakeLower(u'\u03A3', turkish, spLast)), u"\u03C2");

    const std::u16string odos = u"\u039F\u0394\u039F\u03A3";
    char16_t out[4];
    // The position describes the whole run. With spSingle the run is a complete word, so its last
    // letter takes the final form; with spFirst the word goes on after the run, and the same
    // letter becomes the ordinary U+03C3.
    ConvertToLowerCase(odos.data(), out, 4, greek, spSingle);
    EXPECT_EQ(Units(std::u16string(out, 4)), "03BF 03B4 03BF 03C2");
    ConvertToLowerCase(odos.data(), out, 4, greek, spFirst);
    EXPECT_EQ(out[3], u'\u03C3');
    // The string form lowers every character of a longer word as if inside it.
    EXPECT_EQ(Units(Lower(odos, greek, spSingle)), "03BF 03B4 03BF 03C3");
    // A string of one character does use the position it is given, unlike the longer word above.
    EXPECT_EQ(Units(Lower(u"\u03A3", greek, spLast)), "03C2");
    EXPECT_EQ(Lower(u"", greek, spSingle), u"");
    EXPECT_EQ(Upper(u"", greek, spSingle), u"");
}

TEST(Case, KeepsTheWordWhenNothingChanges)
{
    EXPECT_EQ(Upper(u"ABC 1", english, spSingle), u"ABC 1");
    EXPECT_EQ(Lower(u"abc", english, spSingle), u"abc");
    // A U+0000 inside a word stays where it is.
    EXPECT_EQ(Upper(std::u16string(u"a\0b", 3), english, spSingle), std::u16string(u"A\0B", 3));
}

// This overload also reports the class each character had before it was lowered: the A is written
// as a small letter but reported as scUpper. Small letters and digits are copied unchanged.
TEST(Case, LowersOnlyCapitalsAndStoresTheirClasses)
{
    const std::u16string text = u"A\u01C5b1\u03A3";
    char16_t out[5];
    TSymbolCase cases[5];
    ConvertToLowerCase(text.data(), out, cases, 5, greek, spSingle);
    EXPECT_EQ(Units(std::u16string(out, 5)), "0061 01C6 0062 0031 03C2");
    EXPECT_EQ(std::vector<TSymbolCase>(cases, cases + 5),
              (std::vector<TSymbolCase>{scUpper, scTitle, scLower, scUndefined, scUpper}));
    ConvertToLowerCase(text.data(), out, cases, 0, greek, spSingle); // nothing to do
}

TEST(Case, ComparesWithoutCase)
{
    EXPECT_TRUE(AreCaseInsensitiveEqual(u"Abc", u"aBC", english));
    EXPECT_FALSE(AreCaseInsensitiveEqual(u"ab", u"abc", english));
    EXPECT_FALSE(AreCaseInsensitiveEqual(u"abc", u"ab", english));
    EXPECT_TRUE(AreCaseInsensitiveEqual(u"", u"", english));
    EXPECT_FALSE(AreCaseInsensitiveEqual(u"abd", u"abc", english));
    // Dotless and dotted i meet only under the Turkish rules.
    EXPECT_TRUE(AreCaseInsensitiveEqual(u"\u0130z", u"iz", turkish));
    // By lowercase alone these two would be equal, since U+0130 goes to i under English as well.
    // They differ in uppercase, where i gives I, so a comparison that only lowers both sides would
    // break this line.
    EXPECT_FALSE(AreCaseInsensitiveEqual(u"\u0130z", u"iz", english));
    EXPECT_TRUE(AreCaseInsensitiveEqual(u'a', u'A', english, spMiddle));
    EXPECT_FALSE(AreCaseInsensitiveEqual(u'a', u'b', english, spMiddle));
    // A zero character is refused and not treated as unequal, and so is a null string.
    EXPECT_INTERNAL_ERROR(AreCaseInsensitiveEqual(u'a', 0, english, spMiddle));
    EXPECT_INTERNAL_ERROR(AreCaseInsensitiveEqual(nullptr, u"a", english));
}

TEST(Case, ConvertsLettersStepByStep)
{
    // Expansion decides the result here: the letter becomes a small "ae" although uppercase is
    // asked for as well. Without the expansion flag, the next line gets the capital with its dots.
    EXPECT_EQ(ConvertLetter(u'\u00E4', german, clMakeUpper | clExpandCompound, spMiddle).Std(), u"ae");
    EXPECT_EQ(ConvertLetter(u'\u00E4', german, clMakeUpper, spMiddle).Std(), u"\u00C4");
    EXPECT_EQ(ConvertLetter(u'\u00E9', 0x040C, clMakeUpper | clDropOptionalAccents, spMiddle).Std(), u"E");
    EXPECT_EQ(ConvertLetter(u'A', english, clMakeLower, spMiddle).Std(), u"a");
    // A flag value that selects none of the conversions above returns the letter unchanged.
    EXPECT_EQ(ConvertLetter(u'A', english, 0x100, spMiddle).Std(), u"A");
}

TEST(Case, RejectsUnknownLanguagesAndPositions)
{
    // Unknown ids raise an error and do not fall back to the default tables, so a caller cannot
    // pass 0 to mean "no language".
    for (unsigned short language : {0x0000, 0x0440, 0x0063, 0x03FF})
    {
        EXPECT_INTERNAL_ERROR(MakeUpper(u'a', language, spMiddle)) << std::hex << language;
        EXPECT_INTERNAL_ERROR(ConvertToLowerCase(u'A', language, spMiddle)) << std::hex << language;
    }
    // The positions run from 0 to 3, so these two values lie just outside either end.
    EXPECT_INTERNAL_ERROR(MakeUpper(u'a', english, static_cast<TSymbolPosition>(4)));
    EXPECT_INTERNAL_ERROR(MakeLower(CUnicodeString(u"a"), english, static_cast<TSymbolPosition>(-1)));
    char16_t out[1];
    // A negative length is an error, and so is a null source with something to convert. The
    // arguments are accepted as null only when the length is 0.
    EXPECT_INTERNAL_ERROR(ConvertToUpperCase(u"a", out, -1, english, spMiddle));
    EXPECT_INTERNAL_ERROR(ConvertToUpperCase(nullptr, out, 1, english, spMiddle));
    ConvertToUpperCase(nullptr, nullptr, 0, english, spMiddle); // an empty run needs no buffers
}

// These two functions are handed to the base library in the text services. They take neither
// language nor position and return one character, so U+00DF stays, i becomes a plain I, and
// capital sigma always gives U+03C3.
TEST(Case, GivesTheBaseLibraryItsSimpleMapping)
{
    EXPECT_EQ(SimpleToUpper(u'a'), u'A');
    EXPECT_EQ(SimpleToUpper(u'i'), u'I');
    EXPECT_EQ(SimpleToUpper(u'\u00DF'), u'\u00DF');
    EXPECT_EQ(SimpleToUpper(u'\u01C6'), u'\u01C4');
    EXPECT_EQ(SimpleToLower(u'\u0130'), u'i');
    EXPECT_EQ(SimpleToLower(u'\u03A3'), u'\u03C3');
    EXPECT_EQ(SimpleToLower(u'1'), u'1');
}
} // namespace
