// CUnicodeString and the free functions over UTF-16 text.
#include <korv/containers.h>
#include <korv/exception.h>
#include <korv/string.h>
#include <korv/unicodeset.h>
#include <korv/utf8.h>

#include <algorithm>

namespace Korv
{
// The listed code points are all single UTF-16 units, so the trim loops can test unit by unit
// without pairing surrogates. Zero-width U+200B and U+FEFF are not in the list, and trimming
// leaves them in place.
bool IsSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

unsigned GetUnicodeStringHash(std::u16string_view s)
{
    // FNV-1a over the code units.
    unsigned h = 2166136261u;
    for (char16_t c : s)
    {
        // The whole 16-bit unit goes in at once, so the result differs from an FNV-1a run over the
        // same text's bytes. Unsigned overflow in the multiplication wraps, as the hash needs.
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

unsigned GetUnicodeStringHash(const char16_t* s)
{
    // Null hashes like the empty string. The view ends at the first zero unit, whereas HashKey
    // covers the full stored length, so the two can differ for a string with an embedded zero.
    return GetUnicodeStringHash(std::u16string_view(s ? s : u""));
}

// ---- CUnicodeString

CUnicodeString::CUnicodeString(const char16_t* s) : m_s(s ? s : u"") {}
CUnicodeString::CUnicodeString(const char16_t* s, int length)
{
    // A null pointer or a length of zero or less gives an empty string. Zero units within length
    // are kept.
    if (s && length > 0)
        m_s.assign(s, static_cast<size_t>(length));
}

CUnicodeString CUnicodeString::FromUtf8(std::string_view utf8)
{
    std::u16string out;
    // Never fails on bad bytes: each bad sequence becomes U+FFFD.
    Utf8ToUtf16Lenient(utf8, out);
    return out;
}

CUnicodeString CUnicodeString::FromAscii(std::string_view ascii)
{
    std::u16string out(ascii.size(), u'\0');
    for (size_t i = 0; i < ascii.size(); ++i)
        out[i] = static_cast<unsigned char>(ascii[i]);
    return out;
}

std::string CUnicodeString::ToUtf8() const
{
    std::string out;
    // An unpaired surrogate is written as U+FFFD, so such a string does not survive a round trip
    // through FromUtf8.
    Utf16ToUtf8Lenient(m_s, out);
    return out;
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
    // A negative n cast to size_t would be a huge request and make reserve throw.
    if (n > 0)
        m_s.reserve(static_cast<size_t>(n));
}

void CUnicodeString::SetLength(int n)
{
    KORV_ASSERT(n >= 0);
    // Growing fills the new places with zero units, which then belong to the string.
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
    // An index equal to Length() is allowed and appends.
    KORV_ASSERT(index >= 0 && index <= Length());
    m_s.insert(static_cast<size_t>(index), s.m_s);
}

void CUnicodeString::Insert(int index, char16_t ch)
{
    KORV_ASSERT(index >= 0 && index <= Length());
    m_s.insert(m_s.begin() + index, ch);
}

void CUnicodeString::Delete(int index, int count)
{
    KORV_ASSERT(index >= 0 && count >= 0 && index <= Length());
    // count may run past the end, since erase stops there: Delete(1, 100) on "abc" leaves "a".
    m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
}

CUnicodeString CUnicodeString::Mid(int start, int count) const
{
    // A negative start moves to 0 without shortening count, so Mid(-2, 3) of "abcdef" is "abc".
    if (start < 0)
        start = 0;
    if (start >= Length())
        return {};
    // Any negative count means the rest of the string.
    size_t n = count < 0 ? std::u16string::npos : static_cast<size_t>(count);
    return CUnicodeString(m_s.substr(static_cast<size_t>(start), n));
}

CUnicodeString CUnicodeString::Left(int count) const
{
    // Zero and negative counts are caught here because Mid would take a negative one as "to the
    // end".
    return count <= 0 ? CUnicodeString() : Mid(0, count);
}

CUnicodeString CUnicodeString::Right(int count) const
{
    if (count <= 0)
        return {};
    if (count >= Length())
        return *this;
    return Mid(Length() - count);
}

static int ToIndex(size_t p)
{
    return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CUnicodeString::Find(char16_t ch, int from) const
{
    // A negative from finds nothing, while FindOneOf treats it as 0.
    return from < 0 ? -1 : ToIndex(m_s.find(ch, static_cast<size_t>(from)));
}
int CUnicodeString::Find(const CUnicodeString& s, int from) const
{
    // An empty s is found at from itself, as long as from is not past the end.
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

int CUnicodeString::ReverseFindOneOf(const CUnicodeSet& set, int from) const
{
    // from is exclusive: the loop decrements first, so from 3 tests index 2 first and from 0 finds
    // nothing. A negative or too large from searches the whole string.
    int i = (from < 0 || from > Length()) ? Length() : from;
    while (--i >= 0)
        if (set.Has(m_s[static_cast<size_t>(i)]))
            return i;
    return -1;
}

int CUnicodeString::Replace(const CUnicodeString& what, const CUnicodeString& with)
{
    // An empty pattern would match at pos without moving it, and the loop would never end.
    if (what.IsEmpty())
        return 0;
    int count = 0;
    std::u16string out;
    size_t pos = 0;
    for (;;)
    {
        // The search runs over the untouched m_s while out is built, so inserted text is not
        // searched again: replacing "a" with "aa" in "aa" gives "aaaa" and a count of 2.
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
    // With the right end cut first, the erase in TrimLeft has no trailing space to move.
    return TrimRight().TrimLeft();
}

CUnicodeString& CUnicodeString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsSpace(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CUnicodeString& CUnicodeString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsSpace(m_s[n - 1]))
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

int CUnicodeString::CmpNoCase(const CUnicodeString& other) const
{
    // Lowered units are compared by value, not by any language's order. If the common part is
    // equal, the shorter string sorts first: "AB" against "abc" gives -1.
    size_t n = std::min(m_s.size(), other.m_s.size());
    for (size_t i = 0; i < n; ++i)
    {
        char16_t a = ToLowerChar(m_s[i]), b = ToLowerChar(other.m_s[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return m_s.size() == other.m_s.size() ? 0 : (m_s.size() < other.m_s.size() ? -1 : 1);
}

bool CUnicodeString::CompareNoCase(const CUnicodeString& other) const
{
    // True means equal here, the reverse of Compare and CmpNoCase, where 0 does. Unequal lengths
    // are settled without a look at the text.
    return m_s.size() == other.m_s.size() && CmpNoCase(other) == 0;
}

int CUnicodeString::Compare(const CUnicodeString& other) const
{
    int r = m_s.compare(other.m_s);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

unsigned CUnicodeString::HashKey() const
{
    // The hash is case-sensitive, so strings equal under CompareNoCase can have different keys.
    return GetUnicodeStringHash(std::u16string_view(m_s));
}

// ---- free functions

void SplitStringsByDelimiter(CArray<CUnicodeString, void>& out, const CUnicodeString& text,
                             const CUnicodeString& delimiter, bool dropEmpty)
{
    // Without a delimiter the text is one piece. Pieces are added to out, which is not cleared
    // first.
    if (delimiter.IsEmpty())
    {
        if (!(dropEmpty && text.IsEmpty()))
            out.Add(text);
        return;
    }
    int pos = 0;
    for (;;)
    {
        // The piece after the last delimiter counts even when empty: "a,,b," gives "a", "", "b",
        // "" and, with dropEmpty, "a", "b".
        int hit = text.Find(delimiter, pos);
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
        // Empty parts still get their delimiter, so joining undoes a split made with the same
        // delimiter and dropEmpty false.
        if (i)
            out += delimiter;
        out += parts[i];
    }
    return out;
}
} // namespace Korv
