/*
 * Builds the text that stands in front of a list item. FormatListNumber picks the label by list
 * type and leaves letters to Letters and numerals to FormatRomanNumber, which works from a fixed
 * table of digits. Numbers travel as long long, so the highest int index still has a successor.
 */
#include "sharedtools.h"

#include <korv/exception.h>

#include <climits>
#include <iterator>

using namespace Korv;

namespace
{
struct CRomanDigit
{
    const char16_t* text;
    long long value;
};

// Smallest first; the conversion walks it from the end.
constexpr CRomanDigit romanDigits[] = {
    {u"i", 1},   {u"iv", 4},  {u"v", 5},    {u"ix", 9},  {u"x", 10},   {u"xl", 40},  {u"l", 50},
    {u"xc", 90}, {u"c", 100}, {u"cd", 400}, {u"d", 500}, {u"cm", 900}, {u"m", 1000},
};

// The letter repeats once more after each 26 items: number 25 gives "z", 26 gives "aa" and 27
// gives "bb", not "ab".
CUnicodeString Letters(long long number, char16_t first)
{
    return CUnicodeString(static_cast<int>(number / 26 + 1), static_cast<char16_t>(first + number % 26));
}
} // namespace

// Takes the largest digit that fits until nothing is left: 1994 gives m, cm, xc and iv, so
// "mcmxciv". The pairs stand in the table as digits of their own, so no subtraction rule is
// needed.
CUnicodeString FormatRomanNumber(long long value, bool upperCase)
{
    KORV_ASSERT(value >= 1);
    CUnicodeString text;
    const CRomanDigit& largest = romanDigits[std::size(romanDigits) - 1];
    if (value >= largest.value)
    {
        // Past this the letters m alone would not fit into a string.
        if (value / largest.value > INT_MAX - 16)
            ThrowMemoryException();
        // All the m's are made at once; 4000 gives four and leaves 0, which skips the loop below.
        text = CUnicodeString(static_cast<int>(value / largest.value), largest.text[0]);
        value %= largest.value;
    }
    for (size_t i = std::size(romanDigits); i-- > 0 && value > 0;)
    {
        while (value >= romanDigits[i].value)
        {
            text += romanDigits[i].text;
            value -= romanDigits[i].value;
        }
    }
    if (upperCase)
        text.MakeUpper();
    return text;
}

CUnicodeString FormatListNumber(unsigned type, int index)
{
    // Two spaces and the bullets do not depend on the index.
    KORV_ASSERT(index >= 0 || type == 0 || (type >= 6 && type <= 8));
    long long number = index; // index + 1 must not overflow
    switch (type)
    {
    case 0:
        return u"  ";
    case 1:
        return UnicodeStr(number + 1) + u". ";
    case 2:
        return Letters(number, u'a') + u". ";
    case 3:
        return Letters(number, u'A') + u". ";
    case 4:
        return FormatRomanNumber(number + 1, false) + u". ";
    case 5:
        return FormatRomanNumber(number + 1, true) + u". ";
    case 6:
        return u"\u2022 ";
    case 7:
        return u"\u25E6 ";
    case 8:
        return u"\u2043 ";
    default:
        KORV_INTERNAL_ERROR();
    }
}
