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
// One block per high byte that has a mapping: 256 entries of {b1, b2, 0}, or {b, 0, 0}; an entry
// whose first byte is 0 has no mapping (no character ever encodes to the byte 0).
using CEntry = std::array<char, 3>;
using CBlock = std::array<CEntry, 256>;

class CEncodeTable
{
public:
    const char* Find(char16_t c) const
    {
        const CBlock* block = m_pages[c >> 8];
        if (!block)
            return nullptr;
        const CEntry& e = (*block)[c & 0xFF];
        return e[0] ? e.data() : nullptr;
    }
    bool Has(char16_t c) const { return Find(c) != nullptr; }
    void Set(char16_t c, unsigned seq)
    {
        CBlock*& block = m_pages[c >> 8];
        if (!block)
        {
            m_blocks.push_back(std::make_unique<CBlock>());
            block = m_blocks.back().get();
        }
        CEntry& e = (*block)[c & 0xFF];
        if (seq > 0xFF)
            e = {static_cast<char>(seq >> 8), static_cast<char>(seq & 0xFF), 0};
        else
            e = {static_cast<char>(seq), 0, 0};
    }

private:
    std::array<CBlock*, 256> m_pages{};
    std::vector<std::unique_ptr<CBlock>> m_blocks;
};

struct CEncoders
{
    CEncodeTable exact;
    CEncodeTable nearest;
};

void AddTree(CEncodeTable& table, const CByteTreeNode& node, unsigned prefix)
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
    CEncodeTable& exact = encoders->exact;
    AddTree(exact, data.Decoder, 0);
    for (int i = 0; i < data.ChoiceCount; ++i)
        exact.Set(data.Choices[2 * i], data.Choices[2 * i + 1]);
    CEncodeTable& nearest = encoders->nearest;
    AddTree(nearest, data.Decoder, 0);
    for (int i = 0; i < data.ChoiceCount; ++i)
        nearest.Set(data.Choices[2 * i], data.Choices[2 * i + 1]);
    for (int i = 0; i < data.SubstituteCount; ++i)
        if (!nearest.Has(data.Substitutes[2 * i]))
            nearest.Set(data.Substitutes[2 * i], data.Substitutes[2 * i + 1]);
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

const char* EncodeExact(const CCodePageInfo& info, char16_t c)
{
    return c == 0 ? nullptr : Encoders(info).exact.Find(c);
}

const char* EncodeNearest(const CCodePageInfo& info, char16_t c)
{
    return c == 0 ? nullptr : Encoders(info).nearest.Find(c);
}

int DecodeCharacter(const CByteTreeNode& root, const unsigned char* p, int n, char16_t& c)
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
} // namespace Glyphery
