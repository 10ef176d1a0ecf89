/*
 * Implements the two string classes, UTF-16 CUnicodeString and byte-based CString, with the
 * conversions between them, number parsing and formatting, and splitting and joining. Case mapping
 * and code page conversion first ask an optional table of text services and fall back to built-in
 * code, which knows ASCII case and a few encodings. Positions and lengths are int and count code
 * units or bytes, not characters, and a failed search gives -1. Formatted text is produced under
 * the C locale and then decoded as UTF-8 or kept as bytes.
 */
#include <korv/containers.h>
#include <korv/exception.h>
#include <korv/string.h>
#include <korv/unicodeset.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <locale.h>

namespace Korv
{
namespace
{
// Null means built-in behaviour only. Just the pointer is stored, so the table must stay alive
// while it is set. Readers load it once per call and work with that one value, so a concurrent
// change can't strike between their check and their use.
std::atomic<const CTextServices*> g_services{nullptr};

// Expects a code point that is not a surrogate; EncodeUtf8 replaces lone ones beforehand. U+20AC
// takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Lenient UTF-8 decoding for the built-in path: a bad sequence becomes U+FFFD.
std::u16string DecodeUtf8(const char* p, size_t n)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes: four
    // bytes give two units, shorter sequences one.
    out.reserve(n);
    size_t i = 0;
    // Tests the bounds as well as the bit pattern, so a sequence cut off by the end of the input
    // falls through to the error branch.
    auto cont = [&](size_t k) { return i + k < n && (static_cast<unsigned char>(p[i + k]) & 0xC0) == 0x80; };
    while (i < n)
    {
        unsigned char b = static_cast<unsigned char>(p[i]);
        char32_t c;
        size_t len;
        if (b < 0x80)
        {
            c = b;
            len = 1;
        }
        else if (b >= 0xC2 && b < 0xE0 && cont(1))
        {
            // Lead bytes C0 and C1 don't get here, as they could only begin overlong forms of
            // ASCII. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            c = ((b & 0x1F) << 6) | (p[i + 1] & 0x3F);
            len = 2;
        }
        else if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2))
        {
            c = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            len = 3;
            // Overlong forms and encoded surrogates are well-formed in their bits but invalid; the
            // three bytes together become one U+FFFD.
            if (c < 0x800 || (c >= 0xD800 && c < 0xE000))
                c = 0xFFFD;
        }
        else if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3))
        {
            c = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
            len = 4;
            // The same for overlong four-byte forms and for values above the last code point.
            if (c < 0x10000 || c > 0x10FFFF)
                c = 0xFFFD;
        }
        else
        {
            // Only one byte is skipped, so decoding picks up again at the very next one: E2 41
            // gives U+FFFD and then "A".
            c = 0xFFFD;
            len = 1;
        }
        i += len;
        if (c >= 0x10000)
        {
            // Splits into a surrogate pair. For U+1F600 the remainder is 0xF600, whose upper bits
            // 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
        else
            out += static_cast<char16_t>(c);
    }
    return out;
}

std::string EncodeUtf8(const char16_t* s, size_t n)
{
    std::string out;
    // Just a starting size, exact for ASCII; one unit can need up to three bytes.
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
        {
            // Joins a valid pair into one code point and steps over its second half. A surrogate
            // without its partner becomes U+FFFD in the branch below, so the output is well-formed
            // UTF-8.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

// Returns false for a code page it doesn't know and leaves out alone. A byte-order mark gets no
// special treatment and stays in the result.
bool BuiltinDecode(int cp, const char* p, size_t n, std::u16string& out)
{
    switch (cp)
    {
    case CP_UTF8:
        out = DecodeUtf8(p, n);
        return true;
    case CP_LATIN1:
        out.assign(n, u'\0');
        // The cast to unsigned char prevents sign extension, which could turn byte E9 into U+FFE9.
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>(p[i]);
        return true;
    case 1200:
    case 1201:
        // 1200 takes the low byte first, 1201 the high byte. An odd last byte is dropped by both
        // the division and the loop condition.
        out.assign(n / 2, u'\0');
        for (size_t i = 0; i + 1 < n; i += 2)
        {
            unsigned lo = static_cast<unsigned char>(p[i]), hi = static_cast<unsigned char>(p[i + 1]);
            out[i / 2] = static_cast<char16_t>(cp == 1200 ? (hi << 8 | lo) : (lo << 8 | hi));
        }
        return true;
    default:
        return false;
    }
}

// Counterpart of BuiltinDecode, with the same set of code pages.
bool BuiltinEncode(int cp, const char16_t* s, size_t n, std::string& out)
{
    switch (cp)
    {
    case CP_UTF8:
        out = EncodeUtf8(s, n);
        return true;
    case CP_LATIN1:
        out.assign(n, '\0');
        // Works per code unit, so a character outside the basic plane becomes two question marks.
        for (size_t i = 0; i < n; ++i)
            out[i] = s[i] < 0x100 ? static_cast<char>(s[i]) : '?';
        return true;
    case 1200:
    case 1201:
        out.resize(n * 2);
        for (size_t i = 0; i < n; ++i)
        {
            // Units are copied without checking surrogates. U+20AC is written as AC 20 for 1200
            // and as 20 AC for 1201.
            char lo = static_cast<char>(s[i] & 0xFF), hi = static_cast<char>(s[i] >> 8);
            out[2 * i] = cp == 1200 ? lo : hi;
            out[2 * i + 1] = cp == 1200 ? hi : lo;
        }
        return true;
    default:
        return false;
    }
}

// Reads the entire text as one number and gives false for anything else: an empty text, a bare
// sign, blanks, a digit not below base or a value outside Int. A minus is refused for unsigned
// types, even in "-0". The result is stored only at the end, so out keeps its old value on
// failure.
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
            // Division truncates toward zero, which makes this bound exact. For int and
            // "-2147483649" the last step has acc -214748364 and the bound (-2147483648 + 9) / 10
            // = -214748363, so the digit is refused before acc changes.
            if (acc < (limit + d) / base)
                return false;
            acc = acc * base - d;
        }
        else
        {
            // For unsigned short in base 16, "FFFF" passes with acc 4095 against (65535 - 15) / 16
            // = 4095. "10000" fails with acc 4096 against 65535 / 16 = 4095.
            if (acc > (limit - static_cast<Wide>(d)) / static_cast<Wide>(base))
                return false;
            acc = acc * base + d;
        }
    }
    out = static_cast<Int>(acc);
    return true;
}

bool ParseDouble(std::u16string_view s, double& out)
{
    if (s.empty() || s.size() > 400)
        return false;
    std::string a;
    for (char16_t c : s)
    {
        // Restricts the input to ASCII number characters before the cast to char; hexadecimal
        // floats and the words for infinity and NaN are refused.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-'))
            return false;
        a += static_cast<char>(c);
    }
    const char* b = a.data();
    const char* e = b + a.size();
    if (*b == '+')
    {
        ++b;
        if (b == e || *b == '-' || *b == '+')
            return false; // one sign only
    }
    double v;
    auto r = std::from_chars(b, e, v);
    // Both checks are needed: ec reports malformed or out-of-range numbers, ptr shows whether the
    // whole text was used.
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    out = v;
    return true;
}

template <class Int> std::u16string FormatInteger(Int v, int base)
{
    KORV_ASSERT(base >= 2 && base <= 36);
    // Holds 64 binary digits plus a sign, the longest 64-bit case.
    char buf[80];
    auto r = std::to_chars(buf, buf + sizeof buf, v, base);
    std::u16string out;
    for (char* p = buf; p < r.ptr; ++p)
        out += static_cast<char16_t>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    return out;
}

// Formatting happens in the C locale whatever the process set, so numbers in files keep "." as
// their decimal point.
class CCLocaleScope
{
public:
    // uselocale affects the calling thread only, so other threads keep their locale. The
    // destructor restores the previous one, also when an exception leaves the scope; copying is
    // barred because a copy would restore it a second time.
    CCLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CCLocaleScope() { uselocale(m_previous); }
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    static locale_t CLocale()
    {
        // Created once and kept for the life of the process.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return c;
    }
    locale_t m_previous;
};

std::string VFormat(const char* format, va_list args)
{
    CCLocaleScope cLocale;
    va_list copy;
    // The first vsnprintf only measures, and it uses up its argument list. It gets a copy so that
    // args is still intact for the second, writing call.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        KORV_INTERNAL_ERROR();
    // One extra byte for the terminator that vsnprintf writes; the final resize removes it again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// A fixed list, independent of the text services. It includes no-break spaces such as U+00A0, but
// not the zero-width U+200B or the byte-order mark U+FEFF, so trimming leaves those in place.
bool IsSpaceImpl(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
} // namespace

// Passing null returns to the built-in behaviour.
void SetTextServices(const CTextServices* services)
{
    g_services.store(services);
}

// Maps one unit to one unit, so a string never changes length when its case is changed. Without a
// ToUpper service only a to z are mapped.
char16_t ToUpperChar(char16_t c)
{
    const CTextServices* s = g_services.load();
    if (s && s->ToUpper)
        return s->ToUpper(c);
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

char16_t ToLowerChar(char16_t c)
{
    const CTextServices* s = g_services.load();
    if (s && s->ToLower)
        return s->ToLower(c);
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool IsSpace(char16_t ch)
{
    return IsSpaceImpl(ch);
}

unsigned GetUnicodeStringHash(std::u16string_view s)
{
    // FNV-1a over the code units.
    unsigned h = 2166136261u;
    for (char16_t c : s)
    {
        h ^= c;
        // Unsigned arithmetic wraps around, which the hash relies on.
        h *= 16777619u;
    }
    return h;
}

// Null hashes like an empty string. The result matches CUnicodeString::HashKey for the same text,
// so raw and wrapped keys can share a table.
unsigned GetUnicodeStringHash(const char16_t* s)
{
    return GetUnicodeStringHash(std::u16string_view(s ? s : u""));
}

// ---- CUnicodeString

CUnicodeString::CUnicodeString(const char16_t* s) : m_s(s ? s : u"") {}
// With a length given, the text may contain zero units. Null or a length of zero or less gives an
// empty string.
CUnicodeString::CUnicodeString(const char16_t* s, int length)
{
    if (s && length > 0)
        m_s.assign(s, static_cast<size_t>(length));
}

CUnicodeString CUnicodeString::FromUtf8(std::string_view utf8)
{
    return DecodeUtf8(utf8.data(), utf8.size());
}

// Widens byte by byte without decoding, so bytes above 7F become U+0080 to U+00FF.
CUnicodeString CUnicodeString::FromAscii(std::string_view ascii)
{
    std::u16string out(ascii.size(), u'\0');
    for (size_t i = 0; i < ascii.size(); ++i)
        out[i] = static_cast<unsigned char>(ascii[i]);
    return out;
}

std::string CUnicodeString::ToUtf8() const
{
    return EncodeUtf8(m_s.data(), m_s.size());
}

char16_t CUnicodeString::At(int i) const
{
    KORV_ASSERT(i >= 0 && i < Length());
    return m_s[static_cast<size_t>(i)];
}

void CUnicodeString::SetAt(int i, char16_t ch)
{
    KORV_ASSERT(i >= 0 && i < Length());
    m_s[static_cast<size_t>(i)] = ch;
}

void CUnicodeString::Reserve(int n)
{
    if (n > 0)
        m_s.reserve(static_cast<size_t>(n));
}

// Growing fills the new places with zero units, which count toward the length.
void CUnicodeString::SetLength(int n)
{
    KORV_ASSERT(n >= 0);
    m_s.resize(static_cast<size_t>(n));
}

CUnicodeString& CUnicodeString::operator+=(const char16_t* s)
{
    if (s)
        m_s += s;
    return *this;
}

CUnicodeString& CUnicodeString::Append(const char16_t* s, int length)
{
    if (s && length > 0)
        m_s.append(s, static_cast<size_t>(length));
    return *this;
}

void CUnicodeString::Insert(int index, const CUnicodeString& s)
{
    KORV_ASSERT(index >= 0 && index <= Length());
    m_s.insert(static_cast<size_t>(index), s.m_s);
}

void CUnicodeString::Insert(int index, char16_t ch)
{
    KORV_ASSERT(index >= 0 && index <= Length());
    m_s.insert(m_s.begin() + index, ch);
}

// index must lie within the string or at its end, but count may reach beyond it; erase then stops
// at the end.
void CUnicodeString::Delete(int index, int count)
{
    KORV_ASSERT(index >= 0 && count >= 0 && index <= Length());
    m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
}

// Tolerates ranges outside the string. A negative start is moved to 0 without shortening count, so
// Mid(-2, 3) of "abcde" is "abc". A negative count means the rest of the string, and one that is
// too large is clipped.
CUnicodeString CUnicodeString::Mid(int start, int count) const
{
    if (start < 0)
        start = 0;
    if (start >= Length())
        return {};
    size_t n = count < 0 ? std::u16string::npos : static_cast<size_t>(count);
    return CUnicodeString(m_s.substr(static_cast<size_t>(start), n));
}

CUnicodeString CUnicodeString::Left(int count) const
{
    // Needed because Mid would read a negative count as "everything".
    return count <= 0 ? CUnicodeString() : Mid(0, count);
}

CUnicodeString CUnicodeString::Right(int count) const
{
    if (count <= 0)
        return {};
    if (count >= Length())
        return *this;
    // For "abcde" and a count of 2 this starts at 5 - 2 = 3 and gives "de".
    return Mid(Length() - count);
}

static int ToIndex(size_t p)
{
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

// A negative from finds nothing here, whereas FindOneOf starts at 0 in that case.
int CUnicodeString::Find(char16_t ch, int from) const
{
    return from < 0 ? -1 : ToIndex(m_s.find(ch, static_cast<size_t>(from)));
}
int CUnicodeString::Find(const CUnicodeString& s, int from) const
{
    return from < 0 ? -1 : ToIndex(m_s.find(s.m_s, static_cast<size_t>(from)));
}
int CUnicodeString::ReverseFind(char16_t ch) const
{
    return ToIndex(m_s.rfind(ch));
}
int CUnicodeString::ReverseFind(const CUnicodeString& s) const
{
    return ToIndex(m_s.rfind(s.m_s));
}
bool CUnicodeString::StartsWith(const CUnicodeString& s) const
{
    return m_s.starts_with(s.m_s);
}
bool CUnicodeString::EndsWith(const CUnicodeString& s) const
{
    return m_s.ends_with(s.m_s);
}

int CUnicodeString::FindOneOf(const CUnicodeSet& set, int from) const
{
    for (int i = std::max(from, 0); i < Length(); ++i)
        if (set.Has(m_s[static_cast<size_t>(i)]))
            return i;
    return -1;
}

// from is exclusive: the search begins at the unit before it, so passing the last hit continues
// leftward and 0 finds nothing. A value out of range searches the whole string.
int CUnicodeString::ReverseFindOneOf(const CUnicodeSet& set, int from) const
{
    int i = (from < 0 || from > Length()) ? Length() : from;
    while (--i >= 0)
        if (set.Has(m_s[static_cast<size_t>(i)]))
            return i;
    return -1;
}

int CUnicodeString::Replace(const CUnicodeString& what, const CUnicodeString& with)
{
    // An empty pattern would match at the same position forever.
    if (what.IsEmpty())
        return 0;
    int count = 0;
    std::u16string out;
    size_t pos = 0;
    for (;;)
    {
        // Searches the unchanged original while the result grows in out, so inserted text is never
        // matched again. Replacing "aa" by "b" in "aaa" gives "ba" and a count of 1.
        size_t hit = m_s.find(what.m_s, pos);
        if (hit == std::u16string::npos)
            break;
        out.append(m_s, pos, hit - pos);
        out += with.m_s;
        pos = hit + what.m_s.size();
        ++count;
    }
    if (count)
    {
        // Adds the tail after the last hit. Without a hit the string isn't touched at all.
        out.append(m_s, pos);
        m_s = std::move(out);
    }
    return count;
}

int CUnicodeString::Replace(char16_t what, char16_t with)
{
    int count = 0;
    for (char16_t& c : m_s)
        if (c == what)
        {
            c = with;
            ++count;
        }
    return count;
}

int CUnicodeString::Remove(char16_t ch)
{
    size_t before = m_s.size();
    std::erase(m_s, ch);
    return static_cast<int>(before - m_s.size());
}

CUnicodeString& CUnicodeString::Trim()
{
    // The result doesn't depend on the order, but cutting the right end first leaves less for
    // TrimLeft to move.
    return TrimRight().TrimLeft();
}

CUnicodeString& CUnicodeString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsSpaceImpl(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CUnicodeString& CUnicodeString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsSpaceImpl(m_s[n - 1]))
        --n;
    m_s.resize(n);
    return *this;
}

CUnicodeString& CUnicodeString::MakeUpper()
{
    for (char16_t& c : m_s)
        c = ToUpperChar(c);
    return *this;
}

CUnicodeString& CUnicodeString::MakeLower()
{
    for (char16_t& c : m_s)
        c = ToLowerChar(c);
    return *this;
}

// Orders by lower-cased code units, not by the rules of a language. If one string is a prefix of
// the other, the shorter comes first.
int CUnicodeString::CmpNoCase(const CUnicodeString& other) const
{
    size_t n = std::min(m_s.size(), other.m_s.size());
    for (size_t i = 0; i < n; ++i)
    {
        char16_t a = ToLowerChar(m_s[i]), b = ToLowerChar(other.m_s[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return m_s.size() == other.m_s.size() ? 0 : (m_s.size() < other.m_s.size() ? -1 : 1);
}

// True means equal, unlike CmpNoCase. Comparing lengths first is valid because case mapping works
// unit by unit.
bool CUnicodeString::CompareNoCase(const CUnicodeString& other) const
{
    return m_s.size() == other.m_s.size() && CmpNoCase(other) == 0;
}

int CUnicodeString::Compare(const CUnicodeString& other) const
{
    int r = m_s.compare(other.m_s);
    // Reduces the library's arbitrary positive or negative result to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

unsigned CUnicodeString::HashKey() const
{
    return GetUnicodeStringHash(std::u16string_view(m_s));
}

// This and the following integer overloads share ParseInteger; the type of v decides the accepted
// range and whether a minus is allowed.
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

CString CUnicodeString::CreateString(int codePage) const
{
    std::string out;
    const CTextServices* s = g_services.load();
    // A service that is absent or returns false leaves the work to the built-in encoder. Whatever
    // it left in out does no harm, as each built-in branch overwrites it. A code page that neither
    // knows is an internal error.
    if (s && s->Encode && s->Encode(codePage, m_s.data(), m_s.size(), out))
        return CString(std::move(out));
    if (BuiltinEncode(codePage, m_s.data(), m_s.size(), out))
        return CString(std::move(out));
    KORV_INTERNAL_ERROR();
}

// ---- CString

void CString::Reserve(int n)
{
    if (n > 0)
        m_s.reserve(static_cast<size_t>(n));
}

void CString::SetLength(int n)
{
    KORV_ASSERT(n >= 0);
    m_s.resize(static_cast<size_t>(n));
}

// Copies raw bytes, zero bytes included; null data or a length of zero or less changes nothing.
CString& CString::Append(const void* data, int length)
{
    if (data && length > 0)
        m_s.append(static_cast<const char*>(data), static_cast<size_t>(length));
    return *this;
}

// Clips like CUnicodeString::Mid but counts bytes, so a cut can fall inside a UTF-8 sequence.
CString CString::Mid(int start, int count) const
{
    if (start < 0)
        start = 0;
    if (start >= Length())
        return {};
    size_t n = count < 0 ? std::string::npos : static_cast<size_t>(count);
    return CString(m_s.substr(static_cast<size_t>(start), n));
}

CString CString::Left(int count) const
{
    return count <= 0 ? CString() : Mid(0, count);
}

static int ToIndex8(size_t p)
{
    return p == std::string::npos ? -1 : static_cast<int>(p);
}
int CString::Find(const CString& s, int from) const
{
    return from < 0 ? -1 : ToIndex8(m_s.find(s.m_s, static_cast<size_t>(from)));
}
int CString::Find(char c, int from) const
{
    return from < 0 ? -1 : ToIndex8(m_s.find(c, static_cast<size_t>(from)));
}
int CString::ReverseFind(const CString& s) const
{
    return ToIndex8(m_s.rfind(s.m_s));
}
int CString::ReverseFind(char c) const
{
    return ToIndex8(m_s.rfind(c));
}

// Changes ASCII letters only and doesn't ask the text services, so multi-byte UTF-8 sequences stay
// intact.
CString& CString::MakeLower()
{
    for (char& c : m_s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return *this;
}

CString& CString::MakeUpper()
{
    for (char& c : m_s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return *this;
}

bool CString::Value(int& v, int base) const
{
    // Widening is enough here, since any byte above 7F is no digit and makes the parse fail.
    return CUnicodeString::FromAscii(m_s).Value(v, base);
}

unsigned CString::HashKey() const
{
    unsigned h = 2166136261u;
    for (char c : m_s)
    {
        // The cast keeps bytes above 7F from being sign-extended. For pure ASCII text the hash
        // equals that of the same CUnicodeString.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

CUnicodeString CString::CreateUnicodeString(int codePage) const
{
    std::u16string out;
    const CTextServices* s = g_services.load();
    // Mirrors CreateString: the service first, then the built-in decoder, then an internal error.
    if (s && s->Decode && s->Decode(codePage, m_s.data(), m_s.size(), out))
        return CUnicodeString(std::move(out));
    if (BuiltinDecode(codePage, m_s.data(), m_s.size(), out))
        return CUnicodeString(std::move(out));
    KORV_INTERNAL_ERROR();
}

// ---- free functions

void SplitStringsByDelimiter(CArray<CUnicodeString, void>& out, const CUnicodeString& text,
                             const CUnicodeString& delimiter, bool dropEmpty)
{
    // An empty delimiter can't split anything, so the text is passed on as a single piece. Pieces
    // are added to out, which isn't cleared first.
    if (delimiter.IsEmpty())
    {
        if (!(dropEmpty && text.IsEmpty()))
            out.Add(text);
        return;
    }
    int pos = 0;
    for (;;)
    {
        int hit = text.Find(delimiter, pos);
        // Without a further hit, the count of -1 takes the rest of the text. "a,,b" gives "a", ""
        // and "b", or just "a" and "b" with dropEmpty. A delimiter at the very end yields one more
        // empty piece.
        CUnicodeString piece = text.Mid(pos, hit < 0 ? -1 : hit - pos);
        if (!(dropEmpty && piece.IsEmpty()))
            out.Add(piece);
        if (hit < 0)
            break;
        pos = hit + delimiter.Length();
    }
}

CUnicodeString JoinStrings(const CArray<CUnicodeString, void>& parts, const CUnicodeString& delimiter)
{
    CUnicodeString out;
    for (int i = 0; i < parts.GetSize(); ++i)
    {
        // Places the delimiter between parts only; an empty list gives an empty string.
        if (i)
            out += delimiter;
        out += parts[i];
    }
    return out;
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

// Writes the shortest digits that read back as the same double.
CUnicodeString UnicodeStr(double v)
{
    if (std::isnan(v))
        return CUnicodeString(u"NaN");
    if (std::isinf(v))
        return CUnicodeString(v < 0 ? u"-INF" : u"INF");
    char buf[400];
    double a = std::fabs(v);
    std::to_chars_result r;
    // Fixed notation for magnitudes from 1e-6 up to but not including 1e21; beyond that, 1e21
    // becomes "1e+21".
    if (a == 0 || (a >= 1e-6 && a < 1e21))
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    if (r.ec != std::errc())
        KORV_INTERNAL_ERROR();
    // Also catches negative zero, whose sign is dropped.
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
    if (base == 16)
    {
        static const char digits[] = "0123456789ABCDEF";
        // Both halves of the byte are written, giving two digits even for small values: 171 is 10
        // and 11, "AB", and 5 is "05".
        char buf[2] = {digits[v >> 4], digits[v & 15]};
        return CString(buf, 2);
    }
    return CString(UnicodeStr(static_cast<unsigned>(v), base).ToUtf8());
}

CUnicodeString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    // The formatted bytes are read as UTF-8, so char strings passed as arguments must be UTF-8
    // too; invalid bytes become U+FFFD.
    return CUnicodeString::FromUtf8(s);
}

CString FormatCString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    // Keeps the formatted bytes as they are, without any decoding.
    return CString(std::move(s));
}
} // namespace Korv
