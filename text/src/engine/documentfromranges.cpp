// Documents made from lists of ranges: each range's blocks are copied once into the new
// document's main body, from the level its chains of ancestors call for, its end paragraphs are
// cut to the range, and the aux bodies anchored in the copies follow with their content.
#include "engine/attributepattern.h"
#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/textposition.h"

#include <vector>

namespace Text
{
namespace
{
using CBlockChain = std::vector<CBlock*>;

// The blocks from the root down to the block.
CBlockChain ChainOf(CBlock* block)
{
    CBlockChain chain;
    for (CBlock* b = block; b; b = b->GetParent() ? CBlock::FromInterface(b->GetParent()) : nullptr)
        chain.push_back(b);
    return CBlockChain(chain.rbegin(), chain.rend());
}

// The block and its first (last) children down to a leaf.
CBlockChain EdgeChain(CBlock* block, bool last)
{
    CBlockChain chain;
    for (CBlock* b = block; b; b = last ? b->GetLastChild() : b->GetFirstChild())
        chain.push_back(b);
    return chain;
}

// The blocks of one level from start[i] to end[j], as the last children of parent; the first and
// the last go on down their chains, the ones between them are copied whole.
void CloneBlockChain(CTextDocument& target, CBlock* parent, const CBlockChain& start, size_t i,
                     const CBlockChain& end, size_t j)
{
    KORV_ASSERT(i < start.size() && j < end.size());
    if (start[i] == end[j]->GetNext())
        return;
    for (CBlock* block = start[i];; block = block->GetNext())
    {
        KORV_ASSERT(block);
        Korv::CPtr<CBlock> copy = block->CopyOnceInto(
            parent, parent->GetLastChild() ? CBlock::FromInterface(parent->GetLastChild()) : nullptr, 0);
        if (block->GetFirstChild())
        {
            const bool first = block == start[i], last = block == end[j];
            if (first && last)
                CloneBlockChain(target, copy.Get(), start, i + 1, end, j + 1);
            else if (first)
                CloneBlockChain(target, copy.Get(), start, i + 1, EdgeChain(block->GetLastChild(), true), 0);
            else if (last)
                CloneBlockChain(target, copy.Get(), EdgeChain(block->GetFirstChild(), false), 0, end, j + 1);
            else
                target.CloneChildBlocks(block, copy.Get(), nullptr, nullptr);
        }
        if (block == end[j])
            return;
    }
}

// The level at which a range's copy starts: 1 keeps every container below the body; trimming
// starts at the deepest block the chains share, climbing over only children up to a list or
// table, so a range inside one table or list keeps it, inside one cell only the cell's content.
size_t StartLevel(const CBlockChain& start, const CBlockChain& end, bool trimAncestors)
{
    if (!trimAncestors)
        return 1;
    size_t shared = 0;
    while (shared + 1 < start.size() && shared + 1 < end.size() && start[shared + 1] == end[shared + 1])
        ++shared;
    KORV_ASSERT(start[shared] == end[shared]);
    // Chains equal throughout but of different lengths: one paragraph above the other.
    KORV_ASSERT(!(shared + 1 == std::min(start.size(), end.size()) && start.size() != end.size()));
    if (start[shared]->IsParagraph())
        return shared;
    size_t level = shared;
    while (level > 0 && start[level]->IsOnlyChildChain())
        --level;
    return level + 1;
}

CParagraph* CopyOf(CParagraph* paragraph)
{
    auto* copy = dynamic_cast<CBlock*>(
        CRepeatObjectCollection::Current().FindDuplicate(static_cast<IBlock*>(paragraph)));
    KORV_ASSERT(copy && copy->AsParagraph());
    return copy->AsParagraph();
}

// The copies of the range's first and last paragraphs are cut to the range; a paragraph cut
// before its end gets a new mark formatted like the character before the cut.
void TrimCopiedParagraphs(CTextDocument& target, CParagraph* startParagraph, int startOffset,
                          CParagraph* endParagraph, int endOffset)
{
    if (startOffset > 0)
        CopyOf(startParagraph)->ReplaceText(0, startOffset, Korv::CUnicodeString(), nullptr, 0);
    if (endOffset >= endParagraph->GetLength())
        return;
    CParagraph* copy = CopyOf(endParagraph);
    const int cut = endOffset - (startParagraph == endParagraph ? startOffset : 0);
    KORV_ASSERT(cut >= 0 && cut < copy->GetLength());
    const int formatFrom = cut > 0 ? cut - 1 : 0;
    Korv::CPtr<CAttributePattern> pattern =
        copy->CreateAttributePattern(formatFrom, formatFrom + 1, 0, false);
    copy->ReplaceText(cut, copy->GetLength(), Korv::CUnicodeString(u"\u2029"),
                      static_cast<IAttributePattern*>(pattern.Get()), paragraphWithMark);
    target.SetSeparateLastParagraph(false);
}

// The target's main body stands for the source's; the body's own content comes along.
void CopyMainBody(CTextDocument& source, CTextDocument& target)
{
    CBodyItem* from = source.GetMainBody();
    CBodyItem* to = target.GetMainBody();
    KORV_ASSERT(from && to);
    CRepeatObjectCollection::Current().SetDuplicate(static_cast<IBlock*>(from), static_cast<IBlock*>(to));
    to->Simplify(nullptr, 0);
    from->CopyContentTo(to, 0);
}

// The aux bodies copied in the operation take their places in the target's collection, in the
// source's order: those anchored in the main body from index 0, the others beside the ones
// anchored in their bodies; then each gets its content, which may bring further aux bodies.
void PlaceCopiedAuxBodies(CTextDocument& source, CTextDocument& target)
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    CObjectCollection<IAuxBody>& list = target.GetAuxBodies();
    int next = 0;
    for (;;)
    {
        Korv::CArray<Korv::CPtr<Korv::IObject>> pending = repeat.TakePendingSources();
        if (pending.IsEmpty())
            return;
        CObjectCollection<IAuxBody>& sources = source.GetAuxBodies();
        for (int s = 0; s < sources.GetCount(); ++s)
        {
            IAuxBody* aux = sources.GetAt(s);
            bool met = false;
            for (int k = 0; k < pending.GetSize() && !met; ++k)
                met = pending[k].Get() == static_cast<Korv::IObject*>(aux);
            if (!met)
                continue;
            auto* copy = dynamic_cast<CAuxBody*>(repeat.FindDuplicate(static_cast<Korv::IObject*>(aux)));
            KORV_ASSERT(copy);
            // A copy whose anchoring text was cut away is held by nothing and is left out.
            if (list.GetHolderCount(copy) == 0)
                continue;
            if (list.IndexOf(copy) >= 0)
                list.Unlist(copy);
            int index = list.GetCount();
            if (copy->GetAnchorRoot() == target.GetMainBody() ||
                (copy->GetAnchorBlock() && copy->GetAnchorBlock()->GetRoot() == target.GetMainBody()))
                index = next++;
            else if (Korv::CPtr<ITextRange> anchor = copy->GetAnchorRange())
                index = target.GetAuxBodyInsertIndex(anchor->GetStart());
            list.InsertAt(copy, std::min(index, list.GetCount()));
            target.CloneChildBlocks(CBlock::FromInterface(static_cast<IAuxBody*>(aux)), copy, nullptr,
                                    nullptr);
        }
    }
}
} // namespace

void CTextDocument::CopyRangesInto(CTextDocument& target, const Korv::CArray<Korv::CPtr<ITextRange>>& ranges,
                                   bool trimAncestors)
{
    KORV_ASSERT(target.m_body && !target.m_body->GetFirstChild() && !ranges.IsEmpty());
    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(&target);
    DuplicateAttributesTo(target);
    CopyMainBody(*this, target);
    for (const Korv::CPtr<ITextRange>& range : ranges)
    {
        KORV_ASSERT(range);
        CParagraph* startParagraph = nullptr;
        CParagraph* endParagraph = nullptr;
        int startOffset = 0, endOffset = 0;
        CTextPosition::FromInterface(range->GetStart()).NormalizeForward(startParagraph, startOffset);
        CTextPosition::FromInterface(range->GetEnd()).NormalizeBackward(endParagraph, endOffset);
        KORV_ASSERT(startParagraph && endParagraph);
        // An empty range has nothing to copy: normalized, its ends meet or cross.
        if (startParagraph == endParagraph ? startOffset >= endOffset
                                           : startParagraph->GetOrderKey() > endParagraph->GetOrderKey())
            continue;
        KORV_ASSERT(startParagraph->GetRoot() == endParagraph->GetRoot());
        const CBlockChain start = ChainOf(startParagraph), end = ChainOf(endParagraph);
        const size_t level = StartLevel(start, end, trimAncestors);
        CloneBlockChain(target, target.m_body.Get(), start, level, end, level);
        TrimCopiedParagraphs(target, startParagraph, startOffset, endParagraph, endOffset);
    }
    PlaceCopiedAuxBodies(*this, target);
}

Korv::CPtr<ITextDocument>
CTextDocument::CreateDocumentFromRanges(const Korv::CArray<Korv::CPtr<ITextRange>>& ranges,
                                        bool trimAncestors)
{
    Korv::CPtr<CTextDocument> document(new CTextDocument());
    CopyRangesInto(*document, ranges, trimAncestors);
    document->Normalize();
    return document;
}
} // namespace Text
