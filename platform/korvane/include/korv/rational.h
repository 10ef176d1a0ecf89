// An exact fraction with a 64-bit numerator and denominator, always reduced, with a positive
// denominator.
//
// make(n, d) reduces and normalises the sign; safeMake(n, d) does the same for operands that may
// come from outside and refuses a zero denominator. Both raise an internal error for a zero
// denominator. Arithmetic is exact: it is done in 128 bits and reduced, and a result that does not
// fit into 64 bits raises an internal error instead of wrapping around.
#pragma once

#include <korv/base.h>

#include <compare>
#include <cstdint>
#include <type_traits>

namespace Korv
{
class KORV_API rational
{
public:
    constexpr rational() = default;
    // From integers only, so that a double is never truncated silently.
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    constexpr rational(I n) : m_num(static_cast<std::int64_t>(n))
    {
    }
    template <class I, class J, std::enable_if_t<std::is_integral_v<I> && std::is_integral_v<J>, int> = 0>
    rational(I n, J d) : rational(make(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d)))
    {
    }

    static rational make(std::int64_t n, std::int64_t d);
    static rational safeMake(std::int64_t n, std::int64_t d);

    std::int64_t Numerator() const { return m_num; }
    std::int64_t Denominator() const { return m_den; }
    std::int64_t numerator() const { return m_num; }
    std::int64_t denominator() const { return m_den; }
    double AsDouble() const { return static_cast<double>(m_num) / static_cast<double>(m_den); }
    bool IsInteger() const { return m_den == 1; }

    friend KORV_API rational operator+(const rational& a, const rational& b);
    friend KORV_API rational operator-(const rational& a, const rational& b);
    friend KORV_API rational operator*(const rational& a, const rational& b);
    // Division by zero is an internal error.
    friend KORV_API rational operator/(const rational& a, const rational& b);
    rational operator-() const;
    rational& operator+=(const rational& o) { return *this = *this + o; }
    rational& operator-=(const rational& o) { return *this = *this - o; }
    rational& operator*=(const rational& o) { return *this = *this * o; }
    rational& operator/=(const rational& o) { return *this = *this / o; }

    friend bool operator==(const rational& a, const rational& b)
    {
        return a.m_num == b.m_num && a.m_den == b.m_den;
    }
    friend KORV_API std::strong_ordering operator<=>(const rational& a, const rational& b);

private:
    static rational FromWide(__int128 n, __int128 d);
    std::int64_t m_num = 0;
    std::int64_t m_den = 1;
};
} // namespace Korv
