// Points in time and spans, in 100-nanosecond ticks.
//
// CTime counts signed 64-bit ticks since 1601-01-01 00:00 UTC (the FILETIME origin), so the zero
// time is that origin and a span added to it gives a duration "since 1601". CTime is UTC only: it
// carries no zone and no conversion applies one. Dates use the proleptic Gregorian calendar.
// Text forms use the C locale: "%x" is mm/dd/yy, "%X" is HH:MM:SS and "%c" is
// "Www Mmm dd HH:MM:SS yyyy", whatever the process locale.
#pragma once

#include <korv/base.h>
#include <korv/string.h>

#include <compare>
#include <cstdint>

namespace Korv
{
class CTimeSpan
{
public:
    static constexpr std::int64_t ticksPerMicrosecond = 10;
    static constexpr std::int64_t ticksPerMillisecond = 10'000;
    static constexpr std::int64_t ticksPerSecond = 10'000'000;
    static constexpr std::int64_t ticksPerMinute = 60 * ticksPerSecond;
    static constexpr std::int64_t ticksPerHour = 60 * ticksPerMinute;
    static constexpr std::int64_t ticksPerDay = 24 * ticksPerHour;

    constexpr CTimeSpan() = default;
    constexpr explicit CTimeSpan(std::int64_t ticks) : m_ticks(ticks) {}
    static constexpr CTimeSpan FromDays(std::int64_t n) { return CTimeSpan(n * ticksPerDay); }
    static constexpr CTimeSpan FromHours(std::int64_t n) { return CTimeSpan(n * ticksPerHour); }
    static constexpr CTimeSpan FromMinutes(std::int64_t n) { return CTimeSpan(n * ticksPerMinute); }
    static constexpr CTimeSpan FromSeconds(std::int64_t n) { return CTimeSpan(n * ticksPerSecond); }

    constexpr std::int64_t GetTicks() const { return m_ticks; }
    constexpr CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_ticks + o.m_ticks); }
    constexpr CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_ticks - o.m_ticks); }
    constexpr CTimeSpan operator-() const { return CTimeSpan(-m_ticks); }
    CTimeSpan& operator+=(CTimeSpan o)
    {
        m_ticks += o.m_ticks;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan o)
    {
        m_ticks -= o.m_ticks;
        return *this;
    }
    friend constexpr auto operator<=>(const CTimeSpan&, const CTimeSpan&) = default;

private:
    std::int64_t m_ticks = 0;
};

class KORV_API CTime
{
public:
    constexpr CTime() = default;
    constexpr explicit CTime(std::int64_t ticks) : m_ticks(ticks) {}

    // The origin, 1601-01-01 00:00 UTC.
    static constexpr CTime CreateZeroTime() { return CTime(0); }
    // A UTC time. Fields out of their range carry over (month 13 is January of the next year,
    // day 0 the last day of the month before). flag is accepted for the callers' sake and ignored.
    // A time outside the 64-bit tick range is an internal error.
    static CTime CreateFromTimeGmt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                   int millisecond = 0, int flag = 0);
    static constexpr CTime CreateFromFileTime(std::int64_t fileTime) { return CTime(fileTime); }
    // An OLE automation date: days since 1899-12-30 00:00, the fraction being the time of day (for
    // negative dates the fraction still counts forward from midnight). The time is rounded to the
    // millisecond. False, with out untouched, for NaN or a date outside the years 100 to 9999.
    static bool CreateFromOleDate(double oleDate, CTime& out);
    // The same; a date that cannot be converted is an internal error.
    static CTime CreateFromOleDate(double oleDate);

    constexpr std::int64_t GetTicks() const { return m_ticks; }
    // The FILETIME value: the tick count itself.
    constexpr std::int64_t GetAsFileTimeGmt() const { return m_ticks; }
    // False, with fileTime untouched, for a time before the origin (which has no FILETIME value).
    bool GetAsFileTimeGmt(std::int64_t& fileTime) const
    {
        if (m_ticks < 0)
            return false;
        fileTime = m_ticks;
        return true;
    }
    double GetAsOleDate() const;

    struct CFields
    {
        int year, month, day, hour, minute, second, millisecond;
        int dayOfWeek; // 0 is Sunday
    };
    CFields GetFieldsGmt() const;

    // strftime-style text in the C locale ("%x", "%X", "%c", "%Y-%m-%d" ...).
    CUnicodeString Format(const CUnicodeString& pattern) const;

    constexpr CTime operator+(CTimeSpan s) const { return CTime(m_ticks + s.GetTicks()); }
    constexpr CTime operator-(CTimeSpan s) const { return CTime(m_ticks - s.GetTicks()); }
    constexpr CTimeSpan operator-(CTime o) const { return CTimeSpan(m_ticks - o.m_ticks); }
    CTime& operator+=(CTimeSpan s)
    {
        m_ticks += s.GetTicks();
        return *this;
    }
    CTime& operator-=(CTimeSpan s)
    {
        m_ticks -= s.GetTicks();
        return *this;
    }
    friend constexpr auto operator<=>(const CTime&, const CTime&) = default;

private:
    std::int64_t m_ticks = 0;
};
} // namespace Korv
