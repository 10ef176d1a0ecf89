/*
 * Checks the label texts of FormatListNumber and FormatRomanNumber: a table of ordinary cases,
 * then very long results, then arguments that must raise. An item's index counts from 0 but its
 * label from 1, so index 3 in style 4 reads "iv. ". FormatRomanNumber takes the shown number
 * itself and adds no full stop or space.
 */
#include "sharedtools.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <climits>

namespace
{
TEST(ListLabels, EveryStyle)
{
    const struct
    {
        unsigned type;
        int index;
        const char* label; // UTF-8
    } cases[] = {
        {0, 0, "  "},
        {0, 41, "  "},
        {0, -1, "  "},
        {1, 0, "1. "},
        {1, 9, "10. "},
        {1, INT_MAX, "2147483648. "},
        {2, 0, "a. "},
        {2, 25, "z. "},
        {2, 26, "aa. "},
        {2, 27, "bb. "},
        {2, 52, "aaa. "},
        {3, 0, "A. "},
        {3, 28, "CC. "},
        {4, 0, "i. "},
        {4, 3, "iv. "},
        {4, 8, "ix. "},
        {4, 13, "xiv. "},
        {4, 39, "xl. "},
        {4, 443, "cdxliv. "},
        {4, 1998, "mcmxcix. "},
        {4, 3999, "mmmm. "},
        {5, 0, "I. "},
        {5, 3, "IV. "},
        {5, 2023, "MMXXIV. "},
        {6, 0, "\u2022 "},
        {6, 1000, "\u2022 "},
        {7, 0, "\u25E6 "},
        {8, 5, "\u2043 "},
        {6, -1, "\u2022 "},
        {8, INT_MIN, "\u2043 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatListNumber(c.type, c.index).ToUtf8(), c.label) << c.type << " " << c.index;
}

TEST(ListLabels, LargeValues)
{
    // Letters repeat instead of counting in base 26: the index 2576 is 99 full rounds plus 2, so
    // the third letter stands 99 + 1 times.
    EXPECT_EQ(FormatListNumber(2, 26 * 99 + 2).ToUtf8(), std::string(100, 'c') + ". ");
    Korv::CUnicodeString roman = FormatListNumber(5, INT_MAX); // 2147483648
    // The 10 is the eight letters of 648 plus the full stop and the space.
    EXPECT_EQ(roman.Length(), 2147483 + 10);                   // m x 2147483, then DCXLVIII
    EXPECT_EQ(roman.Right(10).ToUtf8(), "DCXLVIII. ");
    // More letters than a string holds: refused, not cut short.
    EXPECT_THROW(FormatRomanNumber(LLONG_MAX, false), Korv::CMemoryException);
    EXPECT_THROW(FormatRomanNumber(1000LL * INT_MAX, false), Korv::CMemoryException);
}

TEST(ListLabels, Misuse)
{
    EXPECT_THROW(FormatListNumber(9, 0), Korv::CInternalError);
    // Index -1 would be number 0; the bullet styles and style 0 ignore the index and accept it.
    EXPECT_THROW(FormatListNumber(1, -1), Korv::CInternalError);
    EXPECT_THROW(FormatListNumber(4, -1), Korv::CInternalError);
    EXPECT_THROW(FormatListNumber(9, -1), Korv::CInternalError);
    EXPECT_THROW(FormatRomanNumber(0, false), Korv::CInternalError);
    EXPECT_EQ(FormatRomanNumber(4000, false).ToUtf8(), "mmmm");
}
} // namespace
