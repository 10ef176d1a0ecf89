// CString: bytes, with ASCII-only case.
#include <korv/exception.h>
#include <korv/string.h>

namespace Korv
{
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

CString& CString::Append(const void* data, int length)
{
    // Null data or a length of 0 or less leaves the string as it is.
    if (data && length > 0)
        m_s.append(static_cast<const char*>(data), static_cast<size_t>(length));
    return *this;
}

// A negative start counts as 0 without shortening count, so Mid(-2, 3) of "hello" is "hel". A
// negative count takes everything to the end.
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
    // Mid would take a negative count as the whole string, so it is caught here.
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

// Only A to Z change; bytes above 127 stay, so UTF-8 text remains well-formed.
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
    return CUnicodeString::FromAscii(m_s).Value(v, base);
}

unsigned CString::HashKey() const
{
    // FNV-1a in 32 bits, where wrapping is part of the method. The cast keeps bytes above 127 from
    // being sign-extended.
    unsigned h = 2166136261u;
    for (char c : m_s)
    {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}
} // namespace Korv
