/*
 * Works out the format a style or block ends up with by folding layers from the nearest outwards.
 * WalkStyleChain starts with a style's own format and slips each base style beneath it; the block
 * functions lay the block's own format over that result, and the inherited ones slip each
 * ancestor's combined format beneath. The accumulated record is the upper layer at each step, so a
 * feature once defined is kept, except that a relative font size is scaled by a size found farther
 * out.
 */
#include "format/effectiveformats.h"

#include "format/formatarithmetic.h"

#include <text/block.h>
#include <text/style.h>

#include <unordered_set>

namespace Text
{
namespace
{
// The styles a walk has passed. Chains are short, so the first few are searched in place.
class CPassedStyles
{
public:
    // False when the style was passed before.
    bool Enter(const IStyle* style)
    {
        for (int i = 0; i < m_count; ++i)
            if (m_first[i] == style)
                return false;
        if (!m_more.empty() && m_more.count(style))
            return false;
        // The first 16 styles go into the array; the 17th is the first to be inserted into the
        // set.
        if (m_count < inPlace)
            m_first[m_count++] = style;
        else
            m_more.insert(style);
        return true;
    }

private:
    static constexpr int inPlace = 16;
    const IStyle* m_first[inPlace] = {};
    int m_count = 0;
    std::unordered_set<const IStyle*> m_more;
};

template <class Format, class OwnFormat, class Combine>
Format& WalkStyleChain(Format& out, const IStyle* style, OwnFormat own, Combine combine)
{
    out = Format();
    if (!style)
        return out;
    CPassedStyles passed;
    // The starting style is entered too, so a chain A, B, A stops after B instead of laying A
    // under itself.
    passed.Enter(style);
    out = own(style);
    // out is both the result and the upper layer, so combine must finish reading it before
    // writing, as the Combine functions do with a local copy.
    for (const IStyle* base = style->GetBaseStyle(); base && passed.Enter(base); base = base->GetBaseStyle())
        combine(out, own(base), out);
    return out;
}

CBlockFormat OwnBlockFormatOverStyles(const IBlock* block)
{
    CBlockFormat format = block->GetBlockFormat(false);
    if (const IStyle* style = block->GetStyle())
    {
        CBlockFormat styles;
        GetStyleChainBlockFormat(styles, style);
        CombineBlockFormats(format, styles, format);
    }
    return format;
}
} // namespace

CCharFormat& GetStyleCharFormat(CCharFormat& out, const IStyle* style)
{
    return WalkStyleChain(
        out, style, [](const IStyle* s) { return s->GetCharFormat(false); },
        [](CCharFormat& o, const CCharFormat& base, const CCharFormat& over)
        { CombineCharFormats(o, base, over); });
}

CBlockFormat& GetStyleChainBlockFormat(CBlockFormat& out, const IStyle* style)
{
    return WalkStyleChain(
        out, style, [](const IStyle* s) { return s->GetBlockFormat(false); },
        [](CBlockFormat& o, const CBlockFormat& base, const CBlockFormat& over)
        { CombineBlockFormats(o, base, over); });
}

CCharFormat& GetBlockCharFormat(CCharFormat& out, const IBlock* block)
{
    KORV_ASSERT(block);
    CCharFormat own = block->GetCharFormat(false);
    if (const IStyle* style = block->GetStyle())
    {
        CCharFormat styles;
        GetStyleCharFormat(styles, style);
        return CombineCharFormats(out, styles, own);
    }
    out = std::move(own);
    return out;
}

CCharFormat& GetInheritedCharFormat(CCharFormat& out, const IBlock* block)
{
    KORV_ASSERT(block);
    CCharFormat result;
    GetBlockCharFormat(result, block);
    // An ancestor's own format and styles form one layer, so the block's style beats even the
    // parent's own format. A size of 50% here and 12 points in the parent give 6 points.
    for (const IBlock* ancestor = block->GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        CCharFormat farther;
        GetBlockCharFormat(farther, ancestor);
        CombineCharFormats(result, farther, result);
    }
    out = std::move(result);
    return out;
}

CBlockFormat& GetInheritedBlockFormat(CBlockFormat& out, const IBlock* block)
{
    KORV_ASSERT(block);
    CBlockFormat result = OwnBlockFormatOverStyles(block);
    for (const IBlock* ancestor = block->GetParent(); ancestor; ancestor = ancestor->GetParent())
        CombineBlockFormats(result, OwnBlockFormatOverStyles(ancestor), result);
    out = result;
    return out;
}
} // namespace Text
