// The direct tables of each page, encoders and decoder, built from its decoding tree the first
// time the page converts text.
#include "codepagetables.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace Glyphery
{
namespace
{
using CBlock = CEncodeTable::CBlock;

const CBlock kEmptyBlock{};
} // namespace

CEncodeTable::CEncodeTable() { m_pages.fill(&kEmptyBlock); }

// Fills one table, giving it a block of its own for every high byte it maps.
class CEncodeTableBuilder
{
public:
    CEncodeTableBuilder(CEncodeTable& table, std::vector<std::unique_ptr<CBlock>>& blocks) : m_table(table), m_blocks(blocks) {}

    bool Has(char16_t c) const { return m_table[c].Length != 0; }
    void Set(char16_t c, unsigned seq)
    {
        CBlock*& block = m_writable[c >> 8];
        if (!block)
        {
            m_blocks.push_back(std::make_unique<CBlock>());
            block = m_blocks.back().get();
            m_table.m_pages[c >> 8] = block;
        }
        CEncodeEntry& e = (*block)[c & 0xFF];
        if (seq > 0xFF)
        {
            e = {{static_cast<char>(seq >> 8), static_cast<char>(seq & 0xFF), 0}, 2};
            m_table.m_singleBytes = false;
        }
        else
            e = {{static_cast<char>(seq), 0, 0}, 1};
    }

private:
    CEncodeTable& m_table;
    std::vector<std::unique_ptr<CBlock>>& m_blocks;
    std::array<CBlock*, 256> m_writable{};
};

namespace
{
struct CPageTables
{
    CEncodeTable exact;
    CEncodeTable nearest;
    std::vector<std::unique_ptr<CBlock>> blocks;
    CDecodeTable decoder{};
    std::vector<std::uint16_t> pairs;
};

void AddTree(CEncodeTableBuilder& table, const CByteTreeNode& node, unsigned prefix)
{
    for (int b = node.First; b <= node.Last; ++b)
    {
        std::uint16_t v = node.Values[b - node.First];
        unsigned seq = prefix << 8 | static_cast<unsigned>(b);
        if (v == leadByteValue)
            AddTree(table, node.Children[node.ChildIndex[b - node.First]], seq);
        else if (v != 0 && !table.Has(v))
            table.Set(v, seq);
    }
}

void FlattenTree(CPageTables& tables, const CByteTreeNode& root)
{
    KORV_ASSERT(root.First == 0 && root.Last == 0xFF);
    tables.decoder.Root = root.Values;
    for (int b = 0; b < 256; ++b)
    {
        if (root.Values[b] != leadByteValue)
            continue;
        if (tables.pairs.empty())
            tables.pairs.resize(0x10000);
        const CByteTreeNode& child = root.Children[root.ChildIndex[b]];
        for (int t = child.First; t <= child.Last; ++t)
        {
            KORV_ASSERT(child.Values[t - child.First] != leadByteValue);
            tables.pairs[static_cast<size_t>(b << 8 | t)] = child.Values[t - child.First];
        }
    }
    tables.decoder.Pairs = tables.pairs.empty() ? nullptr : tables.pairs.data();
}

std::unique_ptr<CPageTables> BuildTables(const CCodePageData& data)
{
    auto tables = std::make_unique<CPageTables>();
    CEncodeTableBuilder exact(tables->exact, tables->blocks);
    AddTree(exact, data.Decoder, 0);
    for (int i = 0; i < data.ChoiceCount; ++i)
        exact.Set(data.Choices[2 * i], data.Choices[2 * i + 1]);
    CEncodeTableBuilder nearest(tables->nearest, tables->blocks);
    AddTree(nearest, data.Decoder, 0);
    for (int i = 0; i < data.ChoiceCount; ++i)
        nearest.Set(data.Choices[2 * i], data.Choices[2 * i + 1]);
    for (int i = 0; i < data.SubstituteCount; ++i)
        if (!nearest.Has(data.Substitutes[2 * i]))
            nearest.Set(data.Substitutes[2 * i], data.Substitutes[2 * i + 1]);
    // The text loops rely on U+0000 having no bytes.
    KORV_ASSERT(!exact.Has(0) && !nearest.Has(0));
    FlattenTree(*tables, data.Decoder);
    return tables;
}

// Built at first use and freed by the library's shut-down, not by static destruction, whose
// order against the other libraries' shut-down is not fixed.
std::once_flag g_built[codePageCount];
CPageTables* g_tables[codePageCount];

const CPageTables& Tables(const CCodePageInfo& info)
{
    int index = CodePageIndex(info);
    std::call_once(g_built[index], [&] { g_tables[index] = BuildTables(*info.Data).release(); });
    return *g_tables[index];
}
} // namespace

void FreeCodePageEncoders()
{
    for (CPageTables*& tables : g_tables)
    {
        delete tables;
        tables = nullptr;
    }
}

const CEncodeTable& ExactTable(const CCodePageInfo& info) { return Tables(info).exact; }

const CEncodeTable& NearestTable(const CCodePageInfo& info) { return Tables(info).nearest; }

const CDecodeTable& DecodeTable(const CCodePageInfo& info) { return Tables(info).decoder; }

const char* EncodeExact(const CCodePageInfo& info, char16_t c) { return c == 0 ? nullptr : ExactTable(info).Find(c); }

const char* EncodeNearest(const CCodePageInfo& info, char16_t c) { return c == 0 ? nullptr : NearestTable(info).Find(c); }

std::size_t EncodeText(const CEncodeTable& table, const char16_t* text, std::size_t count, char defaultChar, char* out,
                       bool& exact)
{
    if (table.SingleBytes())
    {
        // One byte per character, without a branch: the byte, or the default for none.
        bool none = false;
        for (std::size_t i = 0; i < count; ++i)
        {
            char b = table[text[i]].Bytes[0];
            none |= b == 0;
            out[i] = b != 0 ? b : defaultChar;
        }
        if (none)
            exact = false;
        return count;
    }
    char* o = out;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CEncodeEntry& e = table[text[i]];
        if (e.Length == 0)
        {
            *o++ = defaultChar;
            exact = false;
            continue;
        }
        // Both bytes are stored whatever the length; the caller's spare byte takes the second.
        o[0] = e.Bytes[0];
        o[1] = e.Bytes[1];
        o += e.Length;
    }
    return static_cast<std::size_t>(o - out);
}

namespace
{
// A value that is a character: neither undefined (0) nor a lead byte (0xFFFF).
inline bool IsCharacter(std::uint16_t v) { return static_cast<std::uint16_t>(v - 1) < 0xFFFE; }
// As a bit, so that eight tests combine without a branch each.
inline unsigned CharacterBit(std::uint16_t v) { return IsCharacter(v) ? 1u : 0u; }
} // namespace

int DecodeText(const CDecodeTable& table, const unsigned char* p, int count, char16_t* dst)
{
    const std::uint16_t* root = table.Root;
    const unsigned char* s = p;
    // A zero byte stops decoding, and the caller's count may run past the terminator of its
    // buffer: the look-ahead loops below read only up to the first zero byte.
    const unsigned char* const end = p + ::strnlen(reinterpret_cast<const char*>(p), static_cast<size_t>(count));
    char16_t* d = dst;
    while (s < end)
    {
        std::uint16_t v = root[*s];
        if (IsCharacter(v))
        {
            // A run of single bytes goes eight at a time, stored only once all eight are
            // characters, then one at a time to its end.
            while (end - s >= 8)
            {
                std::uint16_t v0 = root[s[0]], v1 = root[s[1]], v2 = root[s[2]], v3 = root[s[3]];
                std::uint16_t v4 = root[s[4]], v5 = root[s[5]], v6 = root[s[6]], v7 = root[s[7]];
                if (!(CharacterBit(v0) & CharacterBit(v1) & CharacterBit(v2) & CharacterBit(v3) &
                      CharacterBit(v4) & CharacterBit(v5) & CharacterBit(v6) & CharacterBit(v7)))
                    break;
                d[0] = v0, d[1] = v1, d[2] = v2, d[3] = v3, d[4] = v4, d[5] = v5, d[6] = v6, d[7] = v7;
                s += 8;
                d += 8;
            }
            while (s < end && IsCharacter(v = root[*s]))
            {
                *d++ = v;
                ++s;
            }
            continue;
        }
        if (v == 0 || end - s < 2)
            break;
        std::uint16_t c = table.Pairs[s[0] << 8 | s[1]];
        if (!IsCharacter(c))
            break;
        *d++ = c;
        s += 2;
        // A run of double-byte characters, in a loop of its own so that its branches stay
        // predictable. A pair that starts with no lead byte is 0 and leaves the loop; so does a
        // bad pair, at which the outer loop stops.
        while (end - s >= 4)
        {
            std::uint16_t c0 = table.Pairs[s[0] << 8 | s[1]], c1 = table.Pairs[s[2] << 8 | s[3]];
            if (!(CharacterBit(c0) & CharacterBit(c1)))
                break;
            d[0] = c0, d[1] = c1;
            s += 4;
            d += 2;
        }
    }
    return static_cast<int>(d - dst);
}
} // namespace Glyphery
