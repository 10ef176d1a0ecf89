// Numbers read from and written as text.
#include <korv/exception.h>
#include <korv/string.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Korv
{
namespace
{
// Strict parse of a whole text: an optional sign, then at least one digit valid in base, with
// letters of either case standing for 10 to 35. Spaces, prefixes such as "0x" and a lone sign are
// refused. out is written only on success, so a caller's default survives a failed parse.
template <class Int> bool ParseInteger(std::u16string_view s, int base, Int& out)
{
    if (s.empty() || base < 2 || base > 36)
        return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == u'+' || s[0] == u'-')
    {
        negative = s[0] == u'-';
        if constexpr (!std::numeric_limits<Int>::is_signed)
            if (negative)
                return false;
        i = 1;
    }
    if (i == s.size())
        return false;
    using Wide = std::conditional_t<std::numeric_limits<Int>::is_signed, long long, unsigned long long>;
    // Accumulate negatively for signed types so that the minimum value fits.
    Wide acc = 0;
    // The bound comes from the target type, not from Wide, so the loop refuses a value too large
    // for Int before the final narrowing cast.
    const Wide limit = negative ? static_cast<Wide>(std::numeric_limits<Int>::min())
                                : static_cast<Wide>(std::numeric_limits<Int>::max());
    for (; i < s.size(); ++i)
    {
        char16_t c = s[i];
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'z')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            d = c - u'A' + 10;
        else
            return false;
        if (d >= base)
            return false;
        if (negative)
        {
            // Tested before multiplying, so acc can't overflow. For int and "-2147483648", the
            // last digit gives (-2147483648 + 8) / 10 = -214748364, which equals acc, and the
            // digit is accepted.
            if (acc < (limit + d) / base)
                return false;
            acc = acc * base - d;
        }
        else
        {
            // For unsigned char, "255" reaches acc 25 with d 5, and (255 - 5) / 10 = 25 lets it
            // through. For "256" the quotient is 24, so it is refused.
            if (acc > (limit - static_cast<Wide>(d)) / static_cast<Wide>(base))
                return false;
            acc = acc * base + d;
        }
    }
    out = static_cast<Int>(acc);
    return true;
}

// Takes plain decimal or exponent notation, always with "." as the decimal point, because
// std::from_chars ignores the locale. out stays untouched on failure.
bool ParseDouble(std::u16string_view s, double& out)
{
    if (s.empty() || s.size() > 400)
        return false;
    std::string a;
    for (char16_t c : s)
    {
        // This filter keeps out the words for infinity and NaN, which from_chars would accept, and
        // ensures that the narrowing to char below loses nothing.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-'))
            return false;
        a += static_cast<char>(c);
    }
    const char* b = a.data();
    const char* e = b + a.size();
    // from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
    if (*b == '+')
    {
        ++b;
        if (b == e || *b == '-' || *b == '+')
            return false; // one sign only
    }
    double v;
    auto r = std::from_chars(b, e, v);
    // Values out of range set ec. Text left over, as the "e" in "1.5e", leaves ptr short of e.
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    out = v;
    return true;
}

template <class Int> std::u16string FormatInteger(Int v, int base)
{
    KORV_ASSERT(base >= 2 && base <= 36);
    // Base 2 needs the most room: 64 digits and a sign for a 64-bit value.
    char buf[80];
    auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    std::u16string out;
    // to_chars writes lower-case digits; they are raised here, so 255 in base 16 gives "FF".
    for (char* p = buf; p < r.ptr; ++p)
        out += static_cast<char16_t>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    return out;
}
} // namespace

bool CUnicodeString::Value(int& v, int base) const
{
    return ParseInteger(m_s, base, v);
}
bool CUnicodeString::Value(long long& v, int base) const
{
    return ParseInteger(m_s, base, v);
}
bool CUnicodeString::Value(long& v, int base) const
{
    return ParseInteger(m_s, base, v);
}
bool CUnicodeString::Value(unsigned& v, int base) const
{
    return ParseInteger(m_s, base, v);
}
bool CUnicodeString::Value(unsigned char& v, int base) const
{
    return ParseInteger(m_s, base, v);
}
bool CUnicodeString::Value(unsigned short& v, int base) const
{
    return ParseInteger(m_s, base, v);
}
bool CUnicodeString::Value(double& v) const
{
    return ParseDouble(m_s, v);
}

CUnicodeString UnicodeStr(int v, int base)
{
    return FormatInteger(v, base);
}
CUnicodeString UnicodeStr(long long v, int base)
{
    return FormatInteger(v, base);
}
CUnicodeString UnicodeStr(unsigned v, int base)
{
    return FormatInteger(v, base);
}
CUnicodeString UnicodeStr(long v, int base)
{
    return FormatInteger(v, base);
}
CUnicodeString UnicodeStr(unsigned long v, int base)
{
    return FormatInteger(v, base);
}
CUnicodeString UnicodeStr(unsigned long long v, int base)
{
    return FormatInteger(v, base);
}

CUnicodeString UnicodeStr(double v)
{
    if (std::isnan(v))
        return CUnicodeString(u"NaN");
    if (std::isinf(v))
        return CUnicodeString(v < 0 ? u"-INF" : u"INF");
    char buf[400];
    double a = std::fabs(v);
    std::to_chars_result r;
    // Everyday magnitudes are written without an exponent, so 0.00001 doesn't turn into "1e-05".
    // Outside this range to_chars picks the shorter notation, which also keeps the text far below
    // the buffer size.
    if (a == 0 || (a >= 1e-6 && a < 1e21))
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    if (r.ec != std::errc())
        KORV_INTERNAL_ERROR();
    // Negative zero would otherwise come out as "-0".
    if (v == 0)
        return CUnicodeString(u"0");
    return CUnicodeString::FromAscii(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

CUnicodeString UnicodeStr(bool v)
{
    return CUnicodeString(v ? u"true" : u"false");
}

CString Str(unsigned char v, int base)
{
    // Base 16 is padded to two digits, so 10 gives "0A"; other bases get no padding.
    if (base == 16)
    {
        static const char digits[] = "0123456789ABCDEF";
        char buf[2] = {digits[v >> 4], digits[v & 15]};
        return CString(buf, 2);
    }
    return CString(UnicodeStr(static_cast<unsigned>(v), base).ToUtf8());
}
} // namespace Korv
