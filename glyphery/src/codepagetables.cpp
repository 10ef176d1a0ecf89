// The encoders of each page, built from its decoding tree the first time the page encodes.
#include "codepagetables.h"

#include <array>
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
            e = {{static_cast<char>(seq >> 8), static_cast<char>(seq & 0xFF), 0}, 2};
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
struct CEncoders
{
    CEncodeTable exact;
    CEncodeTable nearest;
    std::vector<std::unique_ptr<CBlock>> blocks;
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

std::unique_ptr<CEncoders> BuildEncoders(const CCodePageData& data)
{
    auto encoders = std::make_unique<CEncoders>();
    CEncodeTableBuilder exact(encoders->exact, encoders->blocks);
    AddTree(exact, data.Decoder, 0);
    for (int i = 0; i < data.ChoiceCount; ++i)
        exact.Set(data.Choices[2 * i], data.Choices[2 * i + 1]);
    CEncodeTableBuilder nearest(encoders->nearest, encoders->blocks);
    AddTree(nearest, data.Decoder, 0);
    for (int i = 0; i < data.ChoiceCount; ++i)
        nearest.Set(data.Choices[2 * i], data.Choices[2 * i + 1]);
    for (int i = 0; i < data.SubstituteCount; ++i)
        if (!nearest.Has(data.Substitutes[2 * i]))
            nearest.Set(data.Substitutes[2 * i], data.Substitutes[2 * i + 1]);
    // The text loops rely on U+0000 having no bytes.
    KORV_ASSERT(!exact.Has(0) && !nearest.Has(0));
    return encoders;
}

// Built at first use and freed by the library's shut-down, not by static destruction, whose
// order against the other libraries' shut-down is not fixed.
std::once_flag g_built[codePageCount];
CEncoders* g_encoders[codePageCount];

const CEncoders& Encoders(const CCodePageInfo& info)
{
    int index = CodePageIndex(info);
    std::call_once(g_built[index], [&] { g_encoders[index] = BuildEncoders(*info.Data).release(); });
    return *g_encoders[index];
}
} // namespace

void FreeCodePageEncoders()
{
    for (CEncoders*& encoders : g_encoders)
    {
        delete encoders;
        encoders = nullptr;
    }
}

const CEncodeTable& ExactTable(const CCodePageInfo& info) { return Encoders(info).exact; }

const CEncodeTable& NearestTable(const CCodePageInfo& info) { return Encoders(info).nearest; }

const char* EncodeExact(const CCodePageInfo& info, char16_t c) { return c == 0 ? nullptr : ExactTable(info).Find(c); }

const char* EncodeNearest(const CCodePageInfo& info, char16_t c) { return c == 0 ? nullptr : NearestTable(info).Find(c); }

std::size_t EncodeText(const CEncodeTable& table, const char16_t* text, std::size_t count, char defaultChar, char* out,
                       bool& exact)
{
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

int DecodeText(const CByteTreeNode& root, const unsigned char* p, int count, char16_t* dst)
{
    // Every root covers all 256 bytes, so a single byte is one indexing.
    KORV_ASSERT(root.First == 0 && root.Last == 0xFF);
    const std::uint16_t* values = root.Values;
    int pos = 0, written = 0;
    while (pos < count)
    {
        std::uint16_t v = values[p[pos]];
        if (v != 0 && v != leadByteValue)
        {
            dst[written++] = v;
            ++pos;
            continue;
        }
        char16_t c;
        int used = v == 0 ? 0 : DecodeCharacter(root, p + pos, count - pos, c);
        if (used == 0)
            break;
        dst[written++] = c;
        pos += used;
    }
    return written;
}
} // namespace Glyphery
