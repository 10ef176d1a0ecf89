#include "general/spreadsheetvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Quillex::CCellNumberFormat;
using Quillex::FormatSpreadsheetValue;

struct CValueCase
{
    const char16_t* code;
    int id;
    bool date1904;
    double value;
    const char16_t* expected;
};

std::string Utf8(const Korv::CUnicodeString& s) { return s.ToUtf8(); }

TEST(SpreadsheetValues, FormatsDatesTimesAndNumbersByTheFormat)
{
    const CValueCase cases[] = {
        {u"", 14, false, 1, u"01/01/1900"},   // day 1 of the 1900 system
        {u"", 14, false, 59, u"02/28/1900"},  // the last day before the leap day that never was
        {u"", 14, false, 61, u"03/01/1900"},
        {u"", 17, false, 36526, u"01/01/2000"}, // four-digit years: 1900 and 2000 differ
        {u"", 14, true, 0, u"01/01/1904"},
        {u"", 18, false, 0.75, u"18:00:00"},
        {u"", 47, false, 0.5, u"12:00:00"},
        {u"", 22, false, 61.5, u"Thu Mar  1 12:00:00 1900"},
        {u"", 3, false, 2.5, u"2.5"},
        {u"", 0, false, 42, u"42"},
        {u"[Red]0.00", 0, false, 5, u"5"},   // the d of Red is no day
        {u"[Cyan]0", 0, false, 7, u"7"},
        {u"dd/mm/yyyy", 0, false, 61, u"03/01/1900"},
        {u"h:mm", 0, false, 0.25, u"06:00:00"},
        {u"dd/mm/yyyy hh:mm", 0, false, 36526.5, u"Sat Jan  1 12:00:00 2000"},
        {u"DD/MM/YYYY", 0, false, 61, u"61"}, // capitals do not count
        {u"mm", 0, false, 61, u"61"},          // m is not tested
        {u"dd/mm/yyyy", 0, false, 730000.5, u"730000.5"},
        {u"dd/mm/yyyy", 0, false, -1, u"-1"},
    };
    for (const auto& c : cases)
    {
        CCellNumberFormat format{c.code, c.id, c.date1904};
        EXPECT_EQ(Utf8(FormatSpreadsheetValue(format, c.value)), Utf8(c.expected))
            << Utf8(c.code) << " id " << c.id << " value " << c.value;
    }
}

// The time type holds the years 100 to 9999 only; outside them the value stays a number.
TEST(SpreadsheetValues, ValuesNoTimeCanHoldStayNumbers)
{
    const CCellNumberFormat date{u"", 14, false};
    EXPECT_EQ(Utf8(FormatSpreadsheetValue(date, 3e6)), "3000000");
    EXPECT_EQ(Utf8(FormatSpreadsheetValue(date, -1e6)), "-1000000");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FormatSpreadsheetValue(date, nan), Korv::UnicodeStr(nan));
    EXPECT_EQ(Utf8(FormatSpreadsheetValue(CCellNumberFormat{u"yyyy", 0, false}, nan)), Utf8(Korv::UnicodeStr(nan)));
}
// The text written into one reused buffer is the time type's own for every look and the shortest
// number otherwise, whatever the buffer held before.
TEST(SpreadsheetValues, TheReusedBufferGivesTheSameText)
{
    const struct
    {
        int id;
        const char16_t* pattern;
    } looks[] = {{14, u"%x"}, {18, u"%X"}, {22, u"%c"}};
    Korv::CUnicodeString text(200, u'x');
    for (const auto& look : looks)
        for (const bool date1904 : {false, true})
        {
            const CCellNumberFormat format{u"", look.id, date1904};
            // Serial days from before 1900 to the year 9999, with times of day.
            for (double value = -700000.25; value < 3000000; value += 7919.371)
            {
                Quillex::FormatSpreadsheetValue(format, Quillex::GetValueLook(format), value, text);
                const Korv::CUnicodeString expected = Quillex::FormatSerialDate(look.pattern, value, date1904);
                ASSERT_EQ(Utf8(text), Utf8(expected)) << look.id << " " << value;
            }
        }
    const CCellNumberFormat plain{u"", 0, false};
    for (const double value : {0.0, -0.0, 1.0, -2.5, 0.1, 1e-7, 123456789.125, 1e21, 5e-324, 1.0 / 3})
    {
        Quillex::FormatSpreadsheetValue(plain, Quillex::CValueLook::number, value, text);
        EXPECT_EQ(Utf8(text), Utf8(FormatSpreadsheetValue(plain, value)));
        Korv::CUnicodeString expected = Korv::UnicodeStr(value);
        if (expected.EndsWith(u"."))
            expected.Delete(expected.Length() - 1);
        EXPECT_EQ(Utf8(text), Utf8(expected)) << value;
    }
}
} // namespace
