/*
 * Exact fractions with 64-bit parts. Each arithmetic operator computes an unreduced result in 128
 * bits and hands it to FromWide, which alone normalizes, checks the range and narrows. Comparison
 * needs no new fraction and works on the 128-bit products directly.
 */
#include <korv/rational.h>

namespace Korv
{
namespace
{
using Wide = __int128;

Wide Abs(Wide v)
{
    return v < 0 ? -v : v;
}

Wide Gcd(Wide a, Wide b)
{
    a = Abs(a);
    b = Abs(b);
    while (b)
    {
        Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}
} // namespace

// Leaves the denominator positive and the fraction in lowest terms: 6/-4 becomes -6/4, then -3/2.
// Zero becomes 0/1, as Gcd(0, d) is d.
rational rational::FromWide(Wide n, Wide d)
{
    if (d == 0)
        KORV_INTERNAL_ERROR();
    if (d < 0)
    {
        n = -n;
        d = -d;
    }
    Wide g = Gcd(n, d);
    if (g > 1)
    {
        n /= g;
        d /= g;
    }
    // Checked after reducing, so a large intermediate result is fine as long as its lowest terms
    // fit.
    if (n > INT64_MAX || n < INT64_MIN || d > INT64_MAX)
        KORV_INTERNAL_ERROR();
    rational r;
    r.m_num = static_cast<std::int64_t>(n);
    r.m_den = static_cast<std::int64_t>(d);
    return r;
}

rational rational::make(std::int64_t n, std::int64_t d)
{
    return FromWide(n, d);
}
rational rational::safeMake(std::int64_t n, std::int64_t d)
{
    return FromWide(n, d);
}

rational operator+(const rational& a, const rational& b)
{
    return rational::FromWide(static_cast<Wide>(a.m_num) * b.m_den + static_cast<Wide>(b.m_num) * a.m_den,
                              static_cast<Wide>(a.m_den) * b.m_den);
}

rational operator-(const rational& a, const rational& b)
{
    return rational::FromWide(static_cast<Wide>(a.m_num) * b.m_den - static_cast<Wide>(b.m_num) * a.m_den,
                              static_cast<Wide>(a.m_den) * b.m_den);
}

rational operator*(const rational& a, const rational& b)
{
    return rational::FromWide(static_cast<Wide>(a.m_num) * b.m_num, static_cast<Wide>(a.m_den) * b.m_den);
}

rational operator/(const rational& a, const rational& b)
{
    // A zero b makes the denominator zero, which FromWide rejects.
    return rational::FromWide(static_cast<Wide>(a.m_num) * b.m_den, static_cast<Wide>(a.m_den) * b.m_num);
}

rational rational::operator-() const
{
    // Widened before negating, because -INT64_MIN doesn't fit in 64 bits.
    return FromWide(-static_cast<Wide>(m_num), m_den);
}

std::strong_ordering operator<=>(const rational& a, const rational& b)
{
    // Cross-multiplying keeps the order because denominators are positive: 1/2 < 2/3 since 3 < 4.
    return static_cast<Wide>(a.m_num) * b.m_den <=> static_cast<Wide>(b.m_num) * a.m_den;
}
} // namespace Korv
