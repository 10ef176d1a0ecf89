/*
 * Converts CTime ticks to and from calendar fields and OLE dates, and formats them as text. Ticks
 * count from 1601-01-01, while DaysFromCivil and CivilFromDays count days from 1970, so epoch1601
 * is added or subtracted between the two. Days are split off with FloorDiv, which keeps the time
 * of day non-negative before 1601 too. No time zone is applied.
 */
#include <korv/time.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <locale.h>
#include <mutex>
#include <string>

namespace Korv
{
namespace
{
// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (m in 1..12).
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0, and (153 * month + 2) / 5 is the number of days before them: 31
    // for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Civil
{
    long long y;
    unsigned m, d;
};

constexpr Civil CivilFromDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr long long epoch1601 = DaysFromCivil(1601, 1, 1); // relative to 1970
// OLE day 0 as a day number from 1601: -25569 + 134774 = 109205.
constexpr long long epochOle = DaysFromCivil(1899, 12, 30) - epoch1601;
static_assert(epoch1601 == -134774);

// Rounds down where plain division rounds towards zero: FloorDiv(-1, 12) is -1, not 0.
long long FloorDiv(long long a, long long b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}
} // namespace

// Fields outside their usual range carry over: month 13 of 2023 is January 2024, and day 0 is the
// last day of the month before.
CTime CTime::CreateFromTimeGmt(int year, int month, int day, int hour, int minute, int second,
                               int millisecond, int /*flag*/)
{
    long long months = static_cast<long long>(year) * 12 + (static_cast<long long>(month) - 1);
    long long y = FloorDiv(months, 12);
    unsigned m = static_cast<unsigned>(months - y * 12) + 1;
    // 128 bits hold the sum for any int arguments, so the range check below sees the true value.
    __int128 days =
        static_cast<__int128>(DaysFromCivil(y, m, 1)) - epoch1601 + (static_cast<long long>(day) - 1);
    __int128 ticks = days * CTimeSpan::ticksPerDay + static_cast<__int128>(hour) * CTimeSpan::ticksPerHour +
                     static_cast<__int128>(minute) * CTimeSpan::ticksPerMinute +
                     static_cast<__int128>(second) * CTimeSpan::ticksPerSecond +
                     static_cast<__int128>(millisecond) * CTimeSpan::ticksPerMillisecond;
    if (ticks > INT64_MAX || ticks < INT64_MIN)
        KORV_INTERNAL_ERROR();
    return CTime(static_cast<std::int64_t>(ticks));
}

// The range test is written as a negation so that NaN fails it too. On failure out is left
// untouched.
bool CTime::CreateFromOleDate(double oleDate, CTime& out)
{
    // The OLE range: 0100-01-01 to 9999-12-31.
    if (!(oleDate >= -657434.0 && oleDate < 2958466.0))
        return false;
    // The fraction counts forward even for negative dates: -1.25 is day -1 at 06:00, that is
    // 1899-12-29 06:00.
    double whole = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - whole);
    // Rounding may give a full 86400000 ms, which the sum below carries into the next day.
    long long ms = std::llround(fraction * 86400000.0);
    long long ticks = (static_cast<long long>(whole) + epochOle) * CTimeSpan::ticksPerDay +
                      ms * CTimeSpan::ticksPerMillisecond;
    out = CTime(ticks);
    return true;
}

CTime CTime::CreateFromOleDate(double oleDate)
{
    CTime t;
    if (!CreateFromOleDate(oleDate, t))
        KORV_INTERNAL_ERROR();
    return t;
}

double CTime::GetAsOleDate() const
{
    long long days = FloorDiv(m_ticks, CTimeSpan::ticksPerDay);
    double fraction = static_cast<double>(m_ticks - days * CTimeSpan::ticksPerDay) / CTimeSpan::ticksPerDay;
    long long oleDays = days - epochOle;
    // Before 1899-12-30 the whole part counts back while the fraction still counts forward.
    if (oleDays < 0)
        return static_cast<double>(oleDays) - fraction;
    return static_cast<double>(oleDays) + fraction;
}

CTime::CFields CTime::GetFieldsGmt() const
{
    long long days = FloorDiv(m_ticks, CTimeSpan::ticksPerDay);
    long long rest = m_ticks - days * CTimeSpan::ticksPerDay;
    Civil c = CivilFromDays(days + epoch1601);
    CFields f;
    f.year = static_cast<int>(c.y);
    f.month = static_cast<int>(c.m);
    f.day = static_cast<int>(c.d);
    f.hour = static_cast<int>(rest / CTimeSpan::ticksPerHour);
    f.minute = static_cast<int>(rest / CTimeSpan::ticksPerMinute % 60);
    f.second = static_cast<int>(rest / CTimeSpan::ticksPerSecond % 60);
    f.millisecond = static_cast<int>(rest / CTimeSpan::ticksPerMillisecond % 1000);
    long long unixDays = days + epoch1601; // 1970-01-01 was a Thursday
    // The remainder is negative before 1970, so 7 is added; 4 is Thursday with Sunday as 0. Day -1
    // gives (-1 + 11) % 7 = 3, a Wednesday.
    f.dayOfWeek = static_cast<int>(((unixDays % 7) + 7 + 4) % 7);
    return f;
}

CUnicodeString CTime::Format(const CUnicodeString& pattern) const
{
    if (pattern.IsEmpty())
        return {};
    CFields f = GetFieldsGmt();
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_wday = f.dayOfWeek;
    // Counted from 0, as std::tm wants: 1 February gives 31.
    tm.tm_yday =
        static_cast<int>(DaysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)) -
                         DaysFromCivil(f.year, 1, 1));
    std::string format = pattern.ToUtf8();
    locale_t loc = CLocale();
    if (!loc)
        KORV_INTERNAL_ERROR();
    // strftime answers 0 both for "too small" and for an empty result; stop growing at a sane size.
    for (size_t size = 128; size <= 65536; size *= 4)
    {
        // The sizes tried are 128, 512, 2048, 8192 and 32768.
        std::string out(size, '\0');
        // The explicit "C" locale keeps day and month names independent of the program's own
        // locale.
        size_t n = strftime_l(out.data(), out.size(), format.c_str(), &tm, loc);
        if (n > 0)
        {
            out.resize(n);
            return CUnicodeString::FromUtf8(out);
        }
    }
    return {};
}
} // namespace Korv
