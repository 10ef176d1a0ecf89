// Keyboard neighbours and the correction of Latin and Cyrillic look-alike letters.
#include "charclass_test_support.h"

#include <glyphery/lookalikes.h>

namespace
{
using namespace Unicode;
using Korv::CUnicodeString;

// Neighbours is the answer for going from A to B; the reverse pair needs a row of its own, as the
// relation isn't symmetric.
struct CKeyCase
{
    unsigned short Language;
    char16_t A;
    char16_t B;
    bool Neighbours;
};

TEST(Keyboard, KnowsTheNeighboursOfAKey)
{
    // A key isn't its own neighbour, capitals don't match, and q and w are neighbours under 0x0409
    // but not under 0x0809.
    const CKeyCase cases[] = {
        {0x0409, u'q', u'w', true},
        {0x0409, u'w', u'q', true},
        {0x0409, u'q', u'e', false},
        {0x0409, u'Q', u'W', false},
        {0x0409, u'l', u'p', true},
        {0x0409, u'p', u'l', false}, // as listed
        {0x0409, u'p', u'o', true},
        {0x0409, u'a', u'a', false},
        {0x0809, u'q', u'w', false},
        {0x0409, u'a', u'\u00E0', false},
        {0x0419, u'\u0439', u'\u0446', true},
        {0x0419, u'\u044A', u'\u0445', true},
        {0x0419, u'\u0439', u'\u0443', false},
        {0x0419, u'\u0451', u'\u0435', false},
        {0x0419, u'q', u'w', false},
        {0x8019, u'\u0439', u'\u0446', false},
    };
    for (const CKeyCase& c : cases)
        EXPECT_EQ(AreKeyboardNeighbours(c.Language, c.A, c.B), c.Neighbours)
            << std::hex << c.Language << " " << unsigned(c.A) << " " << unsigned(c.B);
}

TEST(LookAlikes, CorrectCyrillicToLatin)
{
    CUnicodeString word(u"\u0421\u043E\u0440\u043E\u043A"); // "сорок" with a capital С
    // True means that at least one letter changed, not that the word is now wholly Latin: к has no
    // counterpart and stays Cyrillic.
    EXPECT_TRUE(CorrectCyrillicLetters(word));
    EXPECT_EQ(word.Std(), u"Copo\u043A");
    CUnicodeString latin(u"Latin");
    EXPECT_FALSE(CorrectCyrillicLetters(latin));
    EXPECT_EQ(latin.Std(), u"Latin");
    EXPECT_EQ(CorrectCyrillicLetters(u'\u0458'), u'j');
    EXPECT_EQ(CorrectCyrillicLetters(u'\u0459'), u'\u0459');
    EXPECT_EQ(CorrectCyrillicLetters(u'\u0411'), u'\u0411');
}

TEST(LookAlikes, CorrectLatinToCyrillic)
{
    // x and y turn into х and у, z has no look-alike and stays, and the answer is still true.
    CUnicodeString word(u"xyz");
    EXPECT_TRUE(CorrectToCyrillicLetters(word));
    EXPECT_EQ(word.Std(), u"\u0445\u0443z");
    CUnicodeString none(u"\u0436z1");
    // Neither z nor 1 can be replaced and ж is Cyrillic already, so nothing changes and the answer
    // is false.
    EXPECT_FALSE(CorrectToCyrillicLetters(none));
    EXPECT_EQ(CorrectToCyrillicLetters(u'b'), u'\u044C');
    // ý is matched without regard to its accent, but that is no general rule: Ā below stays as it
    // is.
    EXPECT_EQ(CorrectToCyrillicLetters(u'\u00FD'), u'\u0443');
    EXPECT_EQ(CorrectToCyrillicLetters(u'\u0100'), u'\u0100');
}
} // namespace
