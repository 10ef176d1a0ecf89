// UTF-16 and 8-bit strings of the base library.
//
// CUnicodeString holds UTF-16 code units (char16_t); CString holds bytes. Equality is exact and
// case-sensitive. Code-page conversions and case mapping beyond ASCII go through the text
// services that Glyphery installs at its start-up (SetTextServices); Glyphery also resolves code
// page 0 to the locale's ANSI page, and its case mapping is simple and locale-free. Before that only
// ASCII case, UTF-8 (65001), ISO-8859-1 (28591) and UTF-16 (1200 LE, 1201 BE) work, and any other
// page is an internal error.
//
// Settled here:
// - IsSpace, Trim, TrimLeft and TrimRight use Unicode's White_Space characters of the BMP.
// - Value(): the whole text must be the number: an optional "+" or "-", then digits of the base
//   (either case), nothing else; no spaces, no "0x". A value that does not fit fails. Hex input may
//   have any number of digits as long as the value fits the variable. Value(double&) also takes a
//   fraction and an exponent, never "inf" or "nan". A failure leaves the variable unchanged.
// - UnicodeStr(double) is the shortest text that reads back exactly, "." as the point, no locale.
// - Hex digits are upper case, two per byte (Str); callers that need lower case lower it.
// - SplitStringsByDelimiter(out, text, delimiter, dropEmpty) appends to out; dropEmpty true leaves
//   empty pieces out, false keeps them ("a,,b" gives three pieces).
#pragma once

#include <korv/base.h>

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace Korv
{
class CString;
class CUnicodeSet;
template <class T, class MM> class CArray;

// Code page 0 means the system's ANSI page; 65001 is UTF-8.
constexpr int CP_ACP = 0;
constexpr int CP_UTF8 = 65001;
constexpr int CP_LATIN1 = 28591;

class KORV_API CUnicodeString
{
public:
    CUnicodeString() = default;
    CUnicodeString(const char16_t* s);
    CUnicodeString(const char16_t* s, int length);
    CUnicodeString(std::u16string s) : m_s(std::move(s)) {}
    CUnicodeString(std::u16string_view s) : m_s(s) {}
    CUnicodeString(int count, char16_t ch) : m_s(count > 0 ? count : 0, ch) {}

    // ASCII or UTF-8 literals in tests and tables.
    static CUnicodeString FromUtf8(std::string_view utf8);
    static CUnicodeString FromAscii(std::string_view ascii);
    static CUnicodeString FromChar(char16_t ch) { return CUnicodeString(1, ch); }
    std::string ToUtf8() const;

    int Length() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    const char16_t* Str() const { return m_s.c_str(); }
    operator std::u16string_view() const { return m_s; }
    const std::u16string& Std() const { return m_s; }
    std::u16string& Std() { return m_s; }
    char16_t operator[](int i) const { return m_s[static_cast<size_t>(i)]; }
    char16_t At(int i) const; // internal error when out of range
    void SetAt(int i, char16_t ch);
    char16_t Last() const { return m_s.empty() ? 0 : m_s.back(); }

    // Room for n units; then fill through Buffer() and fix the length with SetLength.
    void Reserve(int n);
    void SetLength(int n);
    char16_t* Buffer() { return m_s.data(); }
    void Empty() { m_s.clear(); }

    CUnicodeString& operator+=(const CUnicodeString& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CUnicodeString& operator+=(const char16_t* s);
    CUnicodeString& operator+=(char16_t ch)
    {
        m_s += ch;
        return *this;
    }
    CUnicodeString& Append(const char16_t* s, int length);
    void Insert(int index, const CUnicodeString& s);
    void Insert(int index, char16_t ch);
    void InsertAtFront(const CUnicodeString& s) { Insert(0, s); }
    void Delete(int index, int count = 1);

    CUnicodeString Mid(int start, int count = -1) const;
    CUnicodeString Left(int count) const;
    CUnicodeString Right(int count) const;

    int Find(char16_t ch, int from = 0) const;
    int Find(const CUnicodeString& s, int from = 0) const;
    int ReverseFind(char16_t ch) const;
    int ReverseFind(const CUnicodeString& s) const;
    bool StartsWith(const CUnicodeString& s) const;
    bool EndsWith(const CUnicodeString& s) const;
    // First unit at or after `from` that is in the set; -1 when none.
    int FindOneOf(const CUnicodeSet& set, int from = 0) const;
    // Last unit strictly before `from` (-1: the whole string) that is in the set; -1 when none.
    int ReverseFindOneOf(const CUnicodeSet& set, int from = -1) const;

    // Replace every occurrence; answers the number replaced.
    int Replace(const CUnicodeString& what, const CUnicodeString& with);
    int Replace(char16_t what, char16_t with);
    // Removes every occurrence of ch; answers the number removed.
    int Remove(char16_t ch);

    // White space as IsSpace defines it.
    CUnicodeString& Trim();
    CUnicodeString& TrimLeft();
    CUnicodeString& TrimRight();

    CUnicodeString& MakeUpper();
    CUnicodeString& MakeLower();
    bool CompareNoCase(const CUnicodeString& other) const;
    int CmpNoCase(const CUnicodeString& other) const;
    int Compare(const CUnicodeString& other) const;

    unsigned HashKey() const;

    // The whole text must be the number: an optional sign, then digits of the base; no spaces.
    // On failure (including overflow) the variable keeps its value.
    bool Value(int& v, int base = 10) const;
    bool Value(long long& v, int base = 10) const;
    bool Value(long& v, int base = 10) const; // std::int64_t
    bool Value(unsigned& v, int base = 10) const;
    bool Value(unsigned char& v, int base = 16) const;
    bool Value(unsigned short& v, int base = 16) const;
    bool Value(double& v) const;

    CString CreateString(int codePage = CP_ACP) const;

    friend bool operator==(const CUnicodeString& a, const CUnicodeString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CUnicodeString& a, const char16_t* b) { return a.m_s == b; }
    friend std::strong_ordering operator<=>(const CUnicodeString& a, const CUnicodeString& b)
    {
        return a.m_s <=> b.m_s;
    }
    friend CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b)
    {
        return CUnicodeString(a.m_s + b.m_s);
    }
    friend CUnicodeString operator+(const CUnicodeString& a, const char16_t* b)
    {
        return CUnicodeString(a.m_s + b);
    }
    friend CUnicodeString operator+(const char16_t* a, const CUnicodeString& b)
    {
        return CUnicodeString(a + b.m_s);
    }
    friend CUnicodeString operator+(const CUnicodeString& a, char16_t b) { return CUnicodeString(a.m_s + b); }

private:
    std::u16string m_s;
};

class KORV_API CString
{
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int length) : m_s(s, static_cast<size_t>(length)) {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    int Length() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    const char* Str() const { return m_s.c_str(); }
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(m_s.data()); }
    const std::string& Std() const { return m_s; }
    std::string& Std() { return m_s; }
    operator std::string_view() const { return m_s; }
    char operator[](int i) const { return m_s[static_cast<size_t>(i)]; }

    void Reserve(int n);
    void SetLength(int n);
    char* Buffer() { return m_s.data(); }
    void Empty() { m_s.clear(); }
    CString& operator+=(const CString& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(char c)
    {
        m_s += c;
        return *this;
    }
    CString& Append(const void* data, int length);

    CString Mid(int start, int count = -1) const;
    CString Left(int count) const;
    int Find(const CString& s, int from = 0) const;
    int Find(char c, int from = 0) const;
    int ReverseFind(const CString& s) const;
    int ReverseFind(char c) const;

    CString& MakeLower(); // ASCII
    CString& MakeUpper(); // ASCII
    bool Value(int& v, int base = 10) const;
    unsigned HashKey() const;

    CUnicodeString CreateUnicodeString(int codePage = CP_ACP) const;

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_s <=> b.m_s; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }

private:
    std::string m_s;
};

// The hash that CUnicodeString::HashKey uses, over a zero-terminated string.
KORV_API unsigned GetUnicodeStringHash(const char16_t* s);
KORV_API unsigned GetUnicodeStringHash(std::u16string_view s);

// Unicode White_Space in the BMP.
KORV_API bool IsSpace(char16_t ch);

// Splits at every occurrence of delimiter. With dropEmpty, empty pieces are left out.
KORV_API void SplitStringsByDelimiter(CArray<CUnicodeString, void>& out, const CUnicodeString& text,
                                      const CUnicodeString& delimiter, bool dropEmpty);
KORV_API CUnicodeString JoinStrings(const CArray<CUnicodeString, void>& parts,
                                    const CUnicodeString& delimiter);

// Numbers as text: base 10 with "-" when negative; other bases in upper-case digits.
KORV_API CUnicodeString UnicodeStr(int v, int base = 10);
KORV_API CUnicodeString UnicodeStr(long long v, int base = 10);
KORV_API CUnicodeString UnicodeStr(unsigned v, int base = 10);
// std::int64_t and std::uint64_t are long and unsigned long here.
KORV_API CUnicodeString UnicodeStr(long v, int base = 10);
KORV_API CUnicodeString UnicodeStr(unsigned long v, int base = 10);
KORV_API CUnicodeString UnicodeStr(unsigned long long v, int base = 10);
// The shortest text that reads back to the same double, "." as the point, no exponent
// for magnitudes in [1e-6, 1e21).
KORV_API CUnicodeString UnicodeStr(double v);
KORV_API CUnicodeString UnicodeStr(bool v); // "true" / "false"
// A byte in the given base; base 16 gives two upper-case digits.
KORV_API CString Str(unsigned char v, int base = 16);
// printf-style formatting in the C locale.
KORV_API CUnicodeString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
KORV_API CString FormatCString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What Glyphery provides to the base library at its start-up: code-page conversions and
// simple, locale-free case mapping. A decoder/encoder answers false for a page it doesn't know.
struct CTextServices
{
    bool (*Decode)(int codePage, const char* bytes, size_t length, std::u16string& out) = nullptr;
    bool (*Encode)(int codePage, const char16_t* text, size_t length, std::string& out) = nullptr;
    char16_t (*ToUpper)(char16_t ch) = nullptr;
    char16_t (*ToLower)(char16_t ch) = nullptr;
};
KORV_API void SetTextServices(const CTextServices* services); // null restores the built-in ones
KORV_API char16_t ToUpperChar(char16_t ch);
KORV_API char16_t ToLowerChar(char16_t ch);

// Hashing adapters for standard containers.
struct CUnicodeStringHash
{
    size_t operator()(const CUnicodeString& s) const { return s.HashKey(); }
};
} // namespace Korv

template <> struct std::hash<Korv::CUnicodeString>
{
    size_t operator()(const Korv::CUnicodeString& s) const { return s.HashKey(); }
};
template <> struct std::hash<Korv::CString>
{
    size_t operator()(const Korv::CString& s) const { return s.HashKey(); }
};
