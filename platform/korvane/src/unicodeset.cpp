/*
 * Holds a set of UTF-16 code units as bitmaps, one page for each 1024 units, stored only for pages
 * that were touched. m_index gives the slot of a page in m_pages, or -1. Removing members never
 * frees a page, so HasPage, Image and the comparison go by the bits and not by m_index. Image and
 * LoadImage write and read the same byte form: a 64-bit page mask, then the non-empty pages in
 * ascending order.
 */
#include <korv/exception.h>
#include <korv/unicodeset.h>

#include <bit>

namespace Korv
{
// Works by code unit, so a surrogate pair adds its two halves as separate members.
CUnicodeSet::CUnicodeSet(const CUnicodeString& members) : CUnicodeSet()
{
    for (int i = 0; i < members.Length(); ++i)
        Add(members[i]);
}

void CUnicodeSet::Reset()
{
    m_index.fill(-1);
    m_pages.clear();
}

// The reference is good only until another page is added, as push_back may move the pages.
CUnicodeSet::Page& CUnicodeSet::PageFor(int page)
{
    if (m_index[static_cast<size_t>(page)] < 0)
    {
        m_index[static_cast<size_t>(page)] = static_cast<std::int8_t>(m_pages.size());
        m_pages.push_back(Page{});
    }
    return m_pages[static_cast<size_t>(m_index[static_cast<size_t>(page)])];
}

// The top 6 bits choose the page, the next 4 the word and the last 6 the bit: 0x0451 is page 1,
// word 1, bit 17.
void CUnicodeSet::Add(char16_t ch)
{
    PageFor(ch >> 10)[(ch & 1023) >> 6] |= std::uint64_t(1) << (ch & 63);
}

void CUnicodeSet::AddRange(char16_t first, char16_t last)
{
    // The counter is wider than char16_t, which would wrap after 0xFFFF and never pass a last of
    // 0xFFFF. Nothing is added when first is above last.
    for (unsigned c = first; c <= last; ++c)
        Add(static_cast<char16_t>(c));
}

// Makes no page: where there is none, ch is not a member.
void CUnicodeSet::Remove(char16_t ch)
{
    int page = m_index[ch >> 10];
    if (page >= 0)
        m_pages[static_cast<size_t>(page)][(ch & 1023) >> 6] &= ~(std::uint64_t(1) << (ch & 63));
}

// Replaces the whole page with the 128 bytes at block, which the caller must provide.
void CUnicodeSet::SetPage(int page, const unsigned char* block)
{
    KORV_ASSERT(page >= 0 && page < pageCount && block);
    Page& p = PageFor(page);
    for (int w = 0; w < 16; ++w)
    {
        // Assembled low byte first, so the result does not depend on the machine's byte order.
        std::uint64_t v = 0;
        for (int b = 0; b < 8; ++b)
            v |= std::uint64_t(block[w * 8 + b]) << (8 * b);
        p[static_cast<size_t>(w)] = v;
    }
}

bool CUnicodeSet::HasPage(int page) const
{
    if (page < 0 || page >= pageCount || m_index[static_cast<size_t>(page)] < 0)
        return false;
    for (std::uint64_t w : m_pages[static_cast<size_t>(m_index[static_cast<size_t>(page)])])
        if (w)
            return true;
    return false;
}

CUnicodeSet& CUnicodeSet::operator|=(const CUnicodeSet& other)
{
    for (int page = 0; page < pageCount; ++page)
    {
        int o = other.m_index[static_cast<size_t>(page)];
        if (o < 0)
            continue;
        Page& p = PageFor(page);
        for (size_t w = 0; w < 16; ++w)
            p[w] |= other.m_pages[static_cast<size_t>(o)][w];
    }
    return *this;
}

CUnicodeSet& CUnicodeSet::operator&=(const CUnicodeSet& other)
{
    for (int page = 0; page < pageCount; ++page)
    {
        int i = m_index[static_cast<size_t>(page)];
        if (i < 0)
            continue;
        // A page that other lacks is zeroed here and keeps its slot, so the indexes of the other
        // pages stay valid.
        int o = other.m_index[static_cast<size_t>(page)];
        for (size_t w = 0; w < 16; ++w)
            m_pages[static_cast<size_t>(i)][w] &= o < 0 ? 0 : other.m_pages[static_cast<size_t>(o)][w];
    }
    return *this;
}

CUnicodeSet& CUnicodeSet::operator-=(const CUnicodeSet& other)
{
    for (int page = 0; page < pageCount; ++page)
    {
        int i = m_index[static_cast<size_t>(page)];
        int o = other.m_index[static_cast<size_t>(page)];
        if (i < 0 || o < 0)
            continue;
        for (size_t w = 0; w < 16; ++w)
            m_pages[static_cast<size_t>(i)][w] &= ~other.m_pages[static_cast<size_t>(o)][w];
    }
    return *this;
}

int CUnicodeSet::Count() const
{
    int n = 0;
    for (const Page& p : m_pages)
        for (std::uint64_t w : p)
            n += std::popcount(w);
    return n;
}

// Answers the smallest member not below from, or -1. Calling it again with the result plus 1 walks
// the set in ascending order.
int CUnicodeSet::Next(int from) const
{
    if (from < 0)
        from = 0;
    while (from < 0x10000)
    {
        int page = m_index[static_cast<size_t>(from >> 10)];
        if (page < 0)
        {
            from = ((from >> 10) + 1) << 10;
            continue;
        }
        const Page& p = m_pages[static_cast<size_t>(page)];
        int w = (from & 1023) >> 6;
        // Masks off the members below from in the first word only; with from & 63 = 5, bits 5 to
        // 63 remain. Later words are taken whole.
        std::uint64_t bits = p[static_cast<size_t>(w)] & (~std::uint64_t(0) << (from & 63));
        for (;;)
        {
            if (bits)
                return (from & ~1023) + w * 64 + std::countr_zero(bits);
            if (++w == 16)
                break;
            bits = p[static_cast<size_t>(w)];
        }
        from = ((from >> 10) + 1) << 10;
    }
    return -1;
}

CString CUnicodeSet::Image() const
{
    // Pages without members are left out, so equal sets give equal bytes whatever their history.
    // The empty set is 8 zero bytes.
    std::uint64_t mask = 0;
    for (int page = 0; page < pageCount; ++page)
        if (HasPage(page))
            mask |= std::uint64_t(1) << page;
    CString out;
    for (int b = 0; b < 8; ++b)
        out += static_cast<char>((mask >> (8 * b)) & 0xFF);
    for (int page = 0; page < pageCount; ++page)
    {
        if (!(mask >> page & 1))
            continue;
        const Page& p = m_pages[static_cast<size_t>(m_index[static_cast<size_t>(page)])];
        for (std::uint64_t w : p)
            for (int b = 0; b < 8; ++b)
                out += static_cast<char>((w >> (8 * b)) & 0xFF);
    }
    return out;
}

void CUnicodeSet::LoadImage(const unsigned char* data, size_t length, const CUnicodeString& fileName)
{
    if (length < 8)
        ThrowFileException(CFileException::endOfFile, fileName);
    std::uint64_t mask = 0;
    for (int b = 0; b < 8; ++b)
        mask |= std::uint64_t(data[b]) << (8 * b);
    // Both length checks come before Reset, so a truncated image raises and leaves the set as it
    // was. Bytes beyond the needed length are ignored.
    size_t need = 8 + static_cast<size_t>(std::popcount(mask)) * pageBytes;
    if (length < need)
        ThrowFileException(CFileException::endOfFile, fileName);
    Reset();
    const unsigned char* p = data + 8;
    while (mask)
    {
        int page = std::countr_zero(mask);
        // Clears the lowest set bit, which takes the pages in the order Image wrote them.
        mask &= mask - 1;
        SetPage(page, p);
        p += pageBytes;
    }
}

// Slot order and emptied pages may differ between equal sets, so the images are compared and not
// the members.
bool operator==(const CUnicodeSet& a, const CUnicodeSet& b)
{
    return a.Image() == b.Image();
}
} // namespace Korv
