/*
 * Pins down the base library's value types: times counted in ticks from 1601, OLE dates,
 * locale-free formatting, reduced fractions and half-open rectangles. The tests share no objects
 * and need no order among themselves; the one that changes the process's time locale puts it back
 * before it ends. Expected values come mostly from calendar fields or literal numbers, so a
 * conversion isn't judged by itself. Where a call reports failure by its result, the output
 * argument is also checked to be unchanged.
 */
#include <korv/exception.h>
#include <korv/geometry.h>
#include <korv/rational.h>
#include <korv/time.h>

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>

using namespace Korv;

namespace
{
std::string Text(const CTime& t, const char16_t* pattern)
{
    return t.Format(pattern).ToUtf8();
}
} // namespace

TEST(Time, OriginAndFileTimes)
{
    EXPECT_EQ(CTime::CreateZeroTime().GetTicks(), 0);
    EXPECT_EQ(CTime::CreateFromTimeGmt(1601, 1, 1, 0, 0, 0, 0, 0), CTime::CreateZeroTime());
    // 1970-01-01 is 11644473600 seconds after the origin.
    EXPECT_EQ(CTime::CreateFromTimeGmt(1970, 1, 1).GetAsFileTimeGmt(), 116444736000000000LL);
    CTime t = CTime::CreateFromTimeGmt(2010, 3, 4, 5, 6, 7, 0, 0);
    // 1267679167 seconds is 14672 days of 86400 seconds from 1970 to 2010-03-04, plus 18367
    // seconds for 05:06:07.
    EXPECT_EQ(t.GetAsFileTimeGmt(), 116444736000000000LL + 1267679167LL * CTimeSpan::ticksPerSecond);
    CTime::CFields f = t.GetFieldsGmt();
    EXPECT_EQ(f.year, 2010);
    EXPECT_EQ(f.month, 3);
    EXPECT_EQ(f.day, 4);
    EXPECT_EQ(f.hour, 5);
    EXPECT_EQ(f.minute, 6);
    EXPECT_EQ(f.second, 7);
    EXPECT_EQ(f.dayOfWeek, 4); // a Thursday

    // 99 is a marker: a time before the origin has no file time, so the call answers false and
    // must leave the variable alone.
    std::int64_t fileTime = 99;
    EXPECT_FALSE(CTime::CreateFromTimeGmt(1600, 12, 31).GetAsFileTimeGmt(fileTime));
    EXPECT_EQ(fileTime, 99);
    // Out-of-range fields carry over; zeros from failed parses give a time before the origin.
    EXPECT_EQ(CTime::CreateFromTimeGmt(2000, 13, 1), CTime::CreateFromTimeGmt(2001, 1, 1));
    // Day 0 is the day before the first, here February 29 of a leap year.
    EXPECT_EQ(CTime::CreateFromTimeGmt(2000, 3, 0), CTime::CreateFromTimeGmt(2000, 2, 29));
    EXPECT_LT(CTime::CreateFromTimeGmt(0, 0, 0).GetTicks(), 0);
    // Carrying over has a limit: a year this large raises instead of wrapping round to some other
    // date.
    EXPECT_THROW(CTime::CreateFromTimeGmt(INT_MAX, 1, 1), CInternalError);

    // Spans: 1601 is not a leap year; minutes are 600,000,000 ticks.
    CTime year = CTime::CreateFromTimeGmt(1602, 1, 1);
    EXPECT_EQ((year - CTime::CreateZeroTime()).GetTicks(), 365 * CTimeSpan::ticksPerDay);
    EXPECT_EQ((CTime::CreateZeroTime() + CTimeSpan::FromMinutes(90)).GetTicks(), 90 * 600000000LL);
}

TEST(Time, OleAutomationDates)
{
    // In a negative date the fraction still counts forward within the day: -1.25 is one day before
    // 1899-12-30 and then a quarter day on, 06:00 on the 29th. Day 61 is March 1 because 1900 is
    // not a leap year: day 2 is January 1 and day 33 February 1.
    struct Case
    {
        double ole;
        int y, mo, d, h, mi;
    } cases[] = {
        {0.0, 1899, 12, 30, 0, 0},     {1.0, 1899, 12, 31, 0, 0},    {2.0, 1900, 1, 1, 0, 0},
        {61.0, 1900, 3, 1, 0, 0},      {2.5, 1900, 1, 1, 12, 0},     {-1.25, 1899, 12, 29, 6, 0},
        {36526.75, 2000, 1, 1, 18, 0}, {731462.0, 3902, 9, 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        CTime t;
        ASSERT_TRUE(CTime::CreateFromOleDate(c.ole, t)) << c.ole;
        EXPECT_EQ(t, CTime::CreateFromTimeGmt(c.y, c.mo, c.d, c.h, c.mi)) << c.ole;
        EXPECT_DOUBLE_EQ(t.GetAsOleDate(), c.ole);
    }
    // A time of day that is not exact in binary still lands on the millisecond.
    CTime t = CTime::CreateFromOleDate(2.0 + 1.0 / 3);
    EXPECT_EQ(t, CTime::CreateFromTimeGmt(1900, 1, 1, 8, 0, 0));
    CTime untouched = CTime::CreateZeroTime();
    EXPECT_FALSE(CTime::CreateFromOleDate(1e300, untouched));
    EXPECT_FALSE(CTime::CreateFromOleDate(std::nan(""), untouched));
    EXPECT_EQ(untouched, CTime::CreateZeroTime());
}

TEST(Time, FormattingIgnoresTheProcessLocale)
{
    const char* previous = std::setlocale(LC_TIME, nullptr);
    // The text setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_TIME, "de_DE.UTF-8"); // when it exists it must change nothing
    CTime t = CTime::CreateFromTimeGmt(1900, 3, 1, 13, 5, 9);
    EXPECT_EQ(Text(t, u"%x"), "03/01/00");
    EXPECT_EQ(Text(t, u"%X"), "13:05:09");
    // %c pads the day to two columns with a space, hence the two spaces before the 1.
    EXPECT_EQ(Text(t, u"%c"), "Thu Mar  1 13:05:09 1900");
    EXPECT_EQ(Text(t, u"%Y-%m-%d"), "1900-03-01");
    EXPECT_EQ(Text(t, u""), "");
    // The checks above are EXPECTs, which don't leave the function on failure, so this restore is
    // still reached.
    std::setlocale(LC_TIME, saved.c_str());
}

TEST(Rational, ReducedWithPositiveDenominator)
{
    // The common factor 2 is divided out of 254/10, giving 127/5. For 6/-4 below, the sign also
    // moves to the numerator, giving -3/2.
    rational r = rational::make(254, 10);
    EXPECT_EQ(r.Numerator(), 127);
    EXPECT_EQ(r.Denominator(), 5);
    rational n = rational::safeMake(6, -4);
    EXPECT_EQ(n.Numerator(), -3);
    EXPECT_EQ(n.Denominator(), 2);
    EXPECT_THROW(rational::safeMake(1, 0), CInternalError);
    EXPECT_THROW(rational::make(1, 0), CInternalError);
    EXPECT_THROW(rational(1) / rational(0), CInternalError);

    EXPECT_EQ(rational(1, 2) + rational(1, 3), rational(5, 6));
    EXPECT_EQ(rational(1, 2) - rational(3, 4), rational(-1, 4));
    // 72/25400 reduces to 9/3175, and 25400 is 8 * 3175, so the product is exactly 72.
    EXPECT_EQ(rational(72, 25400) * rational(25400), rational(72));
    EXPECT_EQ(rational(3175, 2) / rational(3175, 2), rational(1));
    EXPECT_LT(rational(15, 2), rational(19, 2));
    EXPECT_GT(rational(-1, 3), rational(-1, 2));
    // Results are exact even where the cross products leave 64 bits, and refused where they don't fit.
    rational big = rational::make(INT64_MAX, 3);
    // Both cross products are 3 * INT64_MAX, too large for 64 bits, but the reduced result is 1/1.
    EXPECT_EQ(big * rational(3, INT64_MAX), rational(1));
    EXPECT_THROW(rational(INT64_MAX) + rational(1), CInternalError);
    // INT64_MIN has no positive counterpart in 64 bits, so making the denominator positive before
    // reducing would overflow.
    EXPECT_EQ(rational::safeMake(INT64_MIN, INT64_MIN), rational(1));
}

TEST(Geometry, RectanglesWithExclusiveEdges)
{
    // The edges are left, top, right, bottom, and the last two lie outside: x runs over 0 and 1, y
    // over 0 to 2.
    CRect a1b3(0, 0, 2, 3);
    EXPECT_TRUE(a1b3.Contains(CPoint(1, 2)));
    EXPECT_FALSE(a1b3.Contains(CPoint(2, 0)));
    EXPECT_FALSE(a1b3.Contains(CPoint(0, 3)));
    EXPECT_EQ(a1b3.Union(CRect()), a1b3);
    EXPECT_EQ(CRect().Union(a1b3), a1b3);
    EXPECT_EQ(CRect(5, 5, 5, 9).Union(a1b3), a1b3); // empty sides don't count
    EXPECT_EQ(a1b3.Union(CRect(4, 4, 5, 5)), CRect(0, 0, 5, 5));
    EXPECT_EQ(a1b3.Intersect(CRect(1, 1, 9, 9)), CRect(1, 1, 2, 3));
    // The two share only the edge x = 2. An empty overlap equals the default rectangle and keeps
    // no leftover coordinates.
    EXPECT_EQ(a1b3.Intersect(CRect(2, 0, 4, 4)), CRect());
    CRect used;
    // A cell covers one unit each way: (3, 4) becomes (3, 4, 4, 5) and (1, 7) becomes (1, 7, 2,
    // 8), whose union is checked below.
    used.AddCell(CPoint(3, 4));
    used.AddCell(CPoint(1, 7));
    EXPECT_EQ(used, CRect(1, 4, 4, 8));
}
