// The paragraph's text search: the documented examples of each kind, and the plain and wildcard
// searches against std::search and std::regex over random texts, starts and options.
#include "paragraph_helpers.h"

#include "engine/textsearch.h"

#include <glyphery/languages.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <regex>
#include <string>

namespace TextTests
{
namespace
{
using Text::CParagraph;

constexpr unsigned short english = 0x0409;

struct ParagraphSearch : testing::Test, CParagraphDocument
{
    // [begin, end) of the hit, or nullopt.
    std::optional<std::pair<int, int>> Run(CParagraph* p, const std::u16string& pattern, int start,
                                           unsigned flags, const Text::CWordForms& forms = {},
                                           unsigned short language = english)
    {
        const Korv::CUnicodeString text = U(pattern);
        const Text::CFindSkipTable skips = Text::MakeFindSkipTable(text, flags);
        int b = -1, e = -1;
        const bool found = flags & Text::findBackward
                               ? p->FindTextBackward(b, e, text, skips, forms, start, flags, language)
                               : p->FindTextForward(b, e, text, skips, forms, start, flags, language);
        if (!found)
            return std::nullopt;
        return std::pair{b, e};
    }
};

using Hit = std::optional<std::pair<int, int>>;
constexpr auto none = std::nullopt;

// A search in a paragraph of the text from the start, and the hit it should give.
struct CSearchCase
{
    std::u16string text, pattern;
    int start;
    unsigned flags;
    Hit expected;
};

TEST_F(ParagraphSearch, DocumentedExamplesOfEachKind)
{
    using Text::findBackward, Text::findMatchCase, Text::findWholeWords, Text::findWildcards,
        Text::findWordForms;
    const CSearchCase cases[] = {
        {u"xaby", u"ab", 0, 0, std::pair{1, 3}},
        {u"xaby", u"ab", 2, 0, none},
        {u"xaby", u"ab", 3, findBackward, std::pair{1, 3}},
        {u"xaby", u"ab", 2, findBackward, none},
        {u"xaby", u"AB", 0, findMatchCase, none},
        {u"xaby", u"AB", 0, 0, std::pair{1, 3}},
        {u"xAby", u"aB", 4, findBackward, std::pair{1, 3}},
        {u"ab,cd", u"ab", 0, findWholeWords, std::pair{0, 2}},
        {u"abcd", u"ab", 0, findWholeWords, none},
        {u"x cd", u"cd", 0, findWholeWords, std::pair{2, 4}}, // ends just before the mark
        {u"abcd cd", u"cd", 7, findWholeWords | findBackward, std::pair{5, 7}},
        {u"ab cd", u"b c", 0, findWholeWords, none},
        {u"xy", u"xy\u2029", 0, findWholeWords, std::pair{0, 3}}, // a piece taking the mark in
        {u"xabbcxc", u"a*c", 0, findWildcards, std::pair{1, 5}},
        {u"abc", u"a?c", 0, findWildcards, std::pair{0, 3}},
        {u"aBC", u"**b*c*", 0, findWildcards | findMatchCase, std::pair{1, 3}}, // case never matters
        {u"abc", u"*", 0, findWildcards, none},
        {u"ab", u"b?", 0, findWildcards, std::pair{1, 3}}, // '?' matches the mark
        {u"xabbcxc", u"a*c", 7, findWildcards | findBackward, std::pair{1, 7}},
        {u"xabbcxc", u"b*c", 5, findWildcards | findBackward, std::pair{3, 5}},
        {u"abc", u"abc", 0, findWordForms | findWildcards, none},
    };
    for (const CSearchCase& c : cases)
    {
        CParagraph* p = Add(c.text);
        EXPECT_EQ(Run(p, c.pattern, c.start, c.flags), c.expected)
            << std::string(c.text.begin(), c.text.end()) << " / "
            << std::string(c.pattern.begin(), c.pattern.end());
    }
}

TEST_F(ParagraphSearch, CharactersBeyondTheFirstTwoHundredFiftySixSkipAsTheOthers)
{
    // The skip table reads the first 256 characters from an array and the rest from a map; a
    // pattern mixing both must shift and match the same either way.
    using Text::findBackward, Text::findMatchCase;
    const CSearchCase cases[] = {
        {u"a\u20acb\u20acc", u"\u20acC", 0, 0, std::pair{3, 5}},
        {u"a\u20acb\u20acc", u"\u20acC", 0, findMatchCase, none},
        {u"a\u20acb\u20acc", u"\u20acb", 0, findMatchCase, std::pair{1, 3}},
        {u"\u4e00x\u4e00\u4e01y", u"\u4e00\u4e01", 0, 0, std::pair{2, 4}},
        {u"\u4e00\u4e01x\u4e00\u4e01", u"\u4e00\u4e01", 5, findBackward, std::pair{3, 5}},
        {u"\u00ff\u0100\u00ff", u"\u0100\u00ff", 0, 0, std::pair{1, 3}},
        {u"zzzz", u"\u0100", 0, 0, none},
    };
    for (const CSearchCase& c : cases)
    {
        CParagraph* p = Add(c.text);
        EXPECT_EQ(Run(p, c.pattern, c.start, c.flags), c.expected) << &c - cases;
    }
}

TEST_F(ParagraphSearch, WordFormsFindWholeWordsOfTheList)
{
    using Text::findBackward, Text::findWordForms;
    auto forms = [](std::initializer_list<const char16_t*> list)
    {
        Text::CWordForms f;
        for (const char16_t* s : list)
            f.Add(s);
        return f;
    };
    CParagraph* p = Add(u"one two three ");
    EXPECT_EQ(Run(p, u"x", 0, findWordForms, forms({u"one", u"two"})), Hit(std::pair{0, 3}));
    EXPECT_EQ(Run(p, u"x", 0, findWordForms, forms({u"two"})), Hit(std::pair{4, 7}));
    EXPECT_EQ(Run(p, u"x", 0, findWordForms, forms({u"three"})), Hit(std::pair{8, 13}));
    EXPECT_EQ(Run(p, u"x", 0, findWordForms, forms({u"TWO"})), Hit(std::pair{4, 7})); // case-blind
    EXPECT_EQ(Run(p, u"x", 0, findWordForms, forms({u"tw"})), none);
    // A word starting at the start is taken; one running across it is not.
    EXPECT_EQ(Run(p, u"x", 4, findWordForms, forms({u"two"})), Hit(std::pair{4, 7}));
    EXPECT_EQ(Run(p, u"x", 5, findWordForms, forms({u"two"})), none);

    CParagraph* q = Add(u"one two ");
    EXPECT_EQ(Run(q, u"x", q->GetLength(), findWordForms | findBackward, forms({u"one"})),
              Hit(std::pair{0, 3}));
    // Backward a word ending at the start is taken; one running across it is not.
    EXPECT_EQ(Run(q, u"x", 7, findWordForms | findBackward, forms({u"two"})), Hit(std::pair{4, 7}));
    EXPECT_EQ(Run(q, u"x", 6, findWordForms | findBackward, forms({u"two"})), none);
}

TEST_F(ParagraphSearch, WordsAreRunsBetweenSeparators)
{
    CParagraph* p = Add(u"ab, cd");
    const Korv::CUnicodeSet& separators = Languages::GetInterwordPunctuators(english);
    int b = -1, e = -1;
    ASSERT_TRUE(p->FindWord(b, e, 0, separators, 0));
    EXPECT_EQ(std::pair(b, e), std::pair(0, 2));
    ASSERT_TRUE(p->FindWord(b, e, 1, separators, 0));
    EXPECT_EQ(std::pair(b, e), std::pair(4, 6));
    ASSERT_TRUE(p->FindWord(b, e, 4, separators, Text::findBackward)); // leaves the word it stands in
    EXPECT_EQ(std::pair(b, e), std::pair(0, 2));
    ASSERT_TRUE(p->FindWord(b, e, 5, separators, Text::findBackward)); // the word ends just after it
    EXPECT_EQ(std::pair(b, e), std::pair(4, 6));
    EXPECT_FALSE(p->FindWord(b, e, 6, separators, 0)); // only the mark is left
    EXPECT_EQ(CParagraph::SplitWildcardPattern(U(u"*a**bc*")).GetSize(), 2);
}

TEST_F(ParagraphSearch, LanguageZeroWithWordOptionsIsAnInternalError)
{
    CParagraph* p = Add(u"ab");
    for (unsigned flags :
         {Text::findWholeWords, Text::findWordForms, Text::findWholeWords | Text::findBackward})
        EXPECT_THROW(Run(p, u"ab", flags & Text::findBackward ? 2 : 0, flags, {}, 0), Korv::CInternalError);
}

// The texts of the random checks: ASCII letters in two cases, one letter with a non-ASCII case
// pair, spaces and interword punctuation.
const char16_t alphabet[] = u"aAbBéÉ ,x";

char16_t Fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c + 32;
    return c == u'É' ? u'é' : c;
}

bool Separator(char16_t c)
{
    return c == u' ' || c == u',' || c == u'\u2029';
}

std::u16string RandomText(std::mt19937& rng, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength),
        pick(0, static_cast<int>(std::size(alphabet)) - 2);
    std::u16string s(static_cast<size_t>(length(rng)), u' ');
    for (char16_t& c : s)
        c = alphabet[pick(rng)];
    return s;
}

// Every place of the pattern in the text (mark included) by std::search, filtered by the options;
// the first at or after start, or the last ending at or before it.
Hit Oracle(const std::u16string& text, const std::u16string& pattern, int start, unsigned flags)
{
    const bool matchCase = flags & Text::findMatchCase, whole = flags & Text::findWholeWords;
    auto equal = [&](char16_t t, char16_t p) { return matchCase ? t == p : Fold(t) == Fold(p); };
    const int length = static_cast<int>(text.size()), m = static_cast<int>(pattern.size());
    Hit best;
    for (auto it = text.begin();; ++it)
    {
        it = std::search(it, text.end(), pattern.begin(), pattern.end(), equal);
        if (it == text.end())
            break;
        const int b = static_cast<int>(it - text.begin()), e = b + m;
        const bool bounded =
            !whole || ((b == 0 || Separator(text[b - 1])) && (e + 1 >= length || Separator(text[e])));
        if (!bounded)
            continue;
        if (flags & Text::findBackward)
        {
            if (e <= start)
                best = std::pair{b, e};
        }
        else if (b >= start)
            return std::pair{b, e};
    }
    return best;
}

TEST_F(ParagraphSearch, PlainSearchAgreesWithStdSearch)
{
    std::mt19937 rng(1234);
    const unsigned options[] = {0, Text::findMatchCase, Text::findWholeWords,
                                Text::findWholeWords | Text::findMatchCase};
    for (int round = 0; round < 400; ++round)
    {
        const std::u16string body = RandomText(rng, 30);
        CParagraph* p = Add(body);
        const std::u16string text = body + u'\u2029';
        std::u16string pattern = RandomText(rng, 3);
        if (pattern.empty() || rng() % 3 == 0)
        {
            // Often a piece of the text itself, sometimes with the mark.
            const int b = static_cast<int>(rng() % text.size());
            pattern = text.substr(static_cast<size_t>(b), 1 + rng() % 3);
        }
        for (unsigned flags : options)
            for (unsigned direction : {0u, Text::findBackward})
            {
                const int start = static_cast<int>(rng() % (text.size() + 1));
                EXPECT_EQ(Run(p, pattern, start, flags | direction),
                          Oracle(text, pattern, start, flags | direction))
                    << "round " << round << " flags " << (flags | direction) << " start " << start;
            }
    }
}

// The wildcard pattern as an ECMAScript expression: '?' any unit (the mark included), '*' the
// shortest run, so that each piece takes its first place after the one before.
std::string Expression(const std::string& pattern)
{
    std::string out;
    for (char c : pattern)
        out += c == '?' ? std::string("[\\s\\S]") : c == '*' ? std::string("[\\s\\S]*?") : std::string(1, c);
    return out;
}

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c == u'\u2029' ? '\n' : static_cast<char>(c);
    return out;
}

Hit RegexOracle(std::string text, std::string pattern, int start, bool backward)
{
    // Stars at either end change nothing.
    const size_t first = pattern.find_first_not_of('*');
    if (first == std::string::npos)
        return std::nullopt;
    pattern = pattern.substr(first, pattern.find_last_not_of('*') + 1 - first);
    // Backward is forward over the reversed text before the start, with the pieces reversed.
    if (backward)
    {
        text = text.substr(0, static_cast<size_t>(start));
        std::reverse(text.begin(), text.end());
        std::reverse(pattern.begin(), pattern.end());
        start = 0;
    }
    const std::regex expression(Expression(pattern), std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    const std::string tail = text.substr(static_cast<size_t>(start));
    if (!std::regex_search(tail, match, expression))
        return std::nullopt;
    const int b = start + static_cast<int>(match.position(0)), e = b + static_cast<int>(match.length(0));
    if (backward)
        return std::pair{static_cast<int>(text.size()) - e, static_cast<int>(text.size()) - b};
    return std::pair{b, e};
}

TEST_F(ParagraphSearch, WildcardSearchAgreesWithRegex)
{
    std::mt19937 rng(99);
    const char pieces[] = "aAbx?*";
    for (int round = 0; round < 400; ++round)
    {
        std::u16string body;
        for (int n = static_cast<int>(rng() % 25); n > 0; --n)
            body += u"aAbBx "[rng() % 6];
        CParagraph* p = Add(body);
        const std::u16string text = body + u'\u2029';
        std::string pattern;
        for (int n = 1 + static_cast<int>(rng() % 5); n > 0; --n)
            pattern += pieces[rng() % 6];
        const std::u16string wide(pattern.begin(), pattern.end());
        for (bool backward : {false, true})
        {
            const int start = static_cast<int>(rng() % (text.size() + 1));
            const unsigned flags = Text::findWildcards | (backward ? Text::findBackward : 0u);
            EXPECT_EQ(Run(p, wide, start, flags), RegexOracle(Narrow(text), pattern, start, backward))
                << "round " << round << " '" << pattern << "' in '" << Narrow(body) << "' from " << start
                << (backward ? " backward" : "");
        }
    }
}
} // namespace
} // namespace TextTests
