// A set of UTF-16 units (the BMP), in 64 pages of 1,024 bits. An absent page has no members.
//
// Image form: an 8-byte little-endian page mask (bit i: page i has a member), then 128 bytes per
// set bit in ascending page order; bit j of a page is byte j/8, bit j%8. An empty set is 8 zeros.
#pragma once

#include <korv/string.h>

#include <array>
#include <vector>

namespace Korv
{
class KORV_API CUnicodeSet
{
public:
    static constexpr int pageCount = 64;
    static constexpr int pageBits = 1024;
    static constexpr int pageBytes = 128;

    CUnicodeSet() { m_index.fill(-1); }
    // Every unit of the string becomes a member.
    explicit CUnicodeSet(const CUnicodeString& members);
    explicit CUnicodeSet(const char16_t* members) : CUnicodeSet(CUnicodeString(members)) {}

    void Reset();
    bool Has(char16_t ch) const
    {
        int page = m_index[ch >> 10];
        return page >= 0 && (m_pages[static_cast<size_t>(page)][(ch & 1023) >> 6] >> (ch & 63)) & 1;
    }
    void Add(char16_t ch);
    void AddRange(char16_t first, char16_t last);
    void Remove(char16_t ch);
    // Installs one page from its 128-byte image.
    void SetPage(int page, const unsigned char* block128);
    bool HasPage(int page) const;
    CUnicodeSet& operator|=(const CUnicodeSet& other);
    CUnicodeSet& operator&=(const CUnicodeSet& other);
    CUnicodeSet& operator-=(const CUnicodeSet& other);

    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    // The first member at or after `from`, or -1. Iterate with for (c = Next(0); c >= 0; c = Next(c + 1)).
    int Next(int from) const;

    CString Image() const;
    // Replaces the set by an image. A short image raises the end-of-file file error naming fileName.
    void LoadImage(const unsigned char* data, size_t length, const CUnicodeString& fileName = u"memory file");

    friend KORV_API bool operator==(const CUnicodeSet& a, const CUnicodeSet& b);

private:
    using Page = std::array<std::uint64_t, 16>;
    Page& PageFor(int page);
    std::array<std::int8_t, pageCount> m_index;
    std::vector<Page> m_pages;
};
} // namespace Korv
