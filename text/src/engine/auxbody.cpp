#include "engine/auxbody.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/position.h>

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

// The range of anchored text needs positions and the paragraph iterator.
Korv::CPtr<ITextRange> CAuxBody::GetAnchorRange()
{
    if (m_anchorBlock)
        return nullptr;
    KORV_INTERNAL_ERROR();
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
