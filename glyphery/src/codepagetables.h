// Encoding and decoding through a code page's tables.
#pragma once

#include "codepagerecords.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Glyphery
{
// The bytes of one character: zero-terminated, Length 0 when the page has none.
struct CEncodeEntry
{
    char Bytes[3];
    std::uint8_t Length;
};

// A direct table from UTF-16 units to their bytes over the whole BMP: a block of 256 entries per
// high byte. High bytes without any mapping share one empty block, so a lookup is two indexings
// and never a test.
class CEncodeTable
{
public:
    using CBlock = std::array<CEncodeEntry, 256>;

    CEncodeTable();
    const CEncodeEntry& operator[](char16_t c) const { return (*m_pages[c >> 8])[c & 0xFF]; }
    // The zero-terminated bytes, or null when there are none.
    const char* Find(char16_t c) const
    {
        const CEncodeEntry& e = (*this)[c];
        return e.Length ? e.Bytes : nullptr;
    }
    // Whether no character has more than one byte.
    bool SingleBytes() const { return m_singleBytes; }

private:
    friend class CEncodeTableBuilder;
    std::array<const CBlock*, 256> m_pages;
    bool m_singleBytes = true;
};

// A page's encoders, built on first use; fetch them once per text, not per character. The nearest
// table holds the exact pairs and the substitutes.
const CEncodeTable& ExactTable(const CCodePageInfo& info);
const CEncodeTable& NearestTable(const CCodePageInfo& info);

// The bytes of one character as a zero-terminated string of one or two bytes, or null when the
// table has none (U+0000 never has bytes).
const char* EncodeExact(const CCodePageInfo& info, char16_t c);
const char* EncodeNearest(const CCodePageInfo& info, char16_t c);

// Writes the bytes of count characters to out, `defaultChar` for one without bytes, clearing
// `exact` then; out has room for count × the page's MaxCharBytes bytes plus one. Answers the
// number of bytes written.
std::size_t EncodeText(const CEncodeTable& table, const char16_t* text, std::size_t count, char defaultChar, char* out,
                       bool& exact);

// Decodes the character at p (n bytes available, n >= 1): answers the bytes it takes, or 0 when
// the first byte does not start a character, the sequence breaks off or the input ends inside it.
inline int DecodeCharacter(const CByteTreeNode& root, const unsigned char* p, int n, char16_t& c)
{
    const CByteTreeNode* node = &root;
    for (int i = 0; i < n; ++i)
    {
        unsigned b = p[i];
        if (b < node->First || b > node->Last)
            return 0;
        std::uint16_t v = node->Values[b - node->First];
        if (v == 0)
            return 0;
        if (v != leadByteValue)
        {
            c = v;
            return i + 1;
        }
        node = &node->Children[node->ChildIndex[b - node->First]];
    }
    return 0;
}

// A page's decoder as direct tables, built on first use: the root's value of every byte, and in
// multi-byte pages the value of every pair of bytes, lead << 8 | trail (0 where the tree has none,
// and wherever the first byte is no lead byte). The trees have two levels at most.
struct CDecodeTable
{
    const std::uint16_t* Root;
    const std::uint16_t* Pairs; // null in single-byte pages
};

const CDecodeTable& DecodeTable(const CCodePageInfo& info);

// Decodes at most count bytes into dst, stopping where DecodeCharacter would; answers the number
// of characters written. Nothing past the first zero byte is read, so count may exceed the buffer
// of a zero-terminated source.
int DecodeText(const CDecodeTable& table, const unsigned char* p, int count, char16_t* dst);

// Frees the tables built so far; only the library's shut-down calls it.
void FreeCodePageEncoders();
} // namespace Glyphery
