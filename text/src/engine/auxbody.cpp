#include "engine/auxbody.h"

#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"
#include "engine/textposition.h"

#include <text/position.h>

#include <algorithm>

namespace Text
{
CAuxBody::CAuxBody(IBlock* anchor, int kind, int collectionIndex) : m_collectionIndex(collectionIndex)
{
    KORV_ASSERT(kind == anchorBlock || kind == anchorText);
    CBlock* block = FromInterface(anchor);
    if (kind == anchorBlock)
    {
        m_anchorBlock = block;
        m_anchorRoot = FromInterface(block->GetRoot());
    }
    else
        m_anchorRoot = block;
    SetDocument(m_anchorRoot->GetDocument());
}

CBlock* CAuxBody::ScopeBlock() const
{
    KORV_ASSERT(m_anchorBlock || m_anchorRoot);
    return m_anchorBlock ? m_anchorBlock : m_anchorRoot;
}

IStyleCollection* CAuxBody::GetEnclosingStyleCollection() const
{
    if (HasStyleCollection())
        return GetStyleCollection();
    return ScopeBlock()->GetEnclosingStyleCollection();
}

bool CAuxBody::IsStyleDefined(IStyle* style) const
{
    if (HasStyleCollection())
        return OwnsStyleName(style);
    return ScopeBlock()->IsStyleDefined(style);
}

IStyle* CAuxBody::ImportStyle(IStyle* style)
{
    return ScopeBlock()->ImportStyle(style);
}

// The first stretch of the anchor body's text that carries this body's strips, running on across
// paragraphs only while each continues from offset 0 to its end. The walk starts at the first
// paragraph the document noted with the strips, when it knows it, not at the body's start.
Korv::CPtr<ITextRange> CAuxBody::GetAnchorRange()
{
    if (m_anchorBlock || !m_anchorRoot)
        return nullptr;
    Korv::CPtr<ITextRange> whole = m_anchorRoot->GetRange();
    if (!whole)
        return nullptr;
    IAuxBody* self = this;
    Korv::CPtr<ITextPosition> from = whole->GetStart();
    const CParagraph* noted = nullptr;
    if (ITextDocument* document = GetDocument();
        document && CTextDocument::FromInterface(document).FindFirstAnchoredParagraph(self, m_anchorRoot, noted))
        from = Korv::CPtr<ITextPosition>(new CTextPosition(const_cast<CParagraph*>(noted), 0));
    CParagraph* startParagraph = nullptr;
    CParagraph* endParagraph = nullptr;
    int startOffset = 0, endOffset = 0;
    CParagraphRangeIterator walk(from.Get(), whole->GetEnd());
    int b, e;
    for (CParagraph* paragraph = walk.First(b, e); paragraph; paragraph = walk.Next(b, e))
    {
        int runBegin, runEnd;
        const bool found = paragraph->FindAuxAnchor(self, runBegin, runEnd);
        if (!startParagraph)
        {
            if (!found)
                continue;
            if (runBegin >= e)
                return nullptr;
            startParagraph = paragraph;
            startOffset = runBegin;
        }
        else if (!found || runBegin != 0)
            break;
        endParagraph = paragraph;
        endOffset = std::min(runEnd, e);
        if (runEnd < e)
            break;
    }
    if (!startParagraph)
        return nullptr;
    // Each held at once, so that a failing allocation leaks none.
    const Korv::CPtr<ITextPosition> start(new CTextPosition(startParagraph, startOffset));
    const Korv::CPtr<ITextPosition> end(new CTextPosition(endParagraph, endOffset));
    Korv::CPtr<CTextRange> range(new CTextRange(start.Get(), end.Get()));
    range->NormalizeEnd();
    return range;
}

Korv::CPtr<CAuxBody> CAuxBody::DuplicateOnce()
{
    CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
    if (auto* copy = dynamic_cast<CAuxBody*>(repeat.FindDuplicate(static_cast<IAuxBody*>(this))))
        return Korv::CPtr<CAuxBody>(copy);
    Korv::CPtr<CAuxBody> copy(new CAuxBody());
    copy->SetDocument(repeat.GetTargetDocument());
    repeat.AddDuplicate(static_cast<IAuxBody*>(this), static_cast<IAuxBody*>(copy.Get()));
    auto copyOf = [&](CBlock* anchor) -> CBlock*
    {
        if (!anchor)
            return nullptr;
        auto* mapped = dynamic_cast<CBlock*>(repeat.FindDuplicate(static_cast<IBlock*>(anchor)));
        KORV_ASSERT(mapped);
        return mapped;
    };
    copy->m_anchorBlock = copyOf(m_anchorBlock);
    copy->m_anchorRoot = copyOf(m_anchorRoot);
    // After the anchors: the copy's style scope runs through them.
    CopyContentTo(copy.Get(), 0);
    return copy;
}
} // namespace Text
