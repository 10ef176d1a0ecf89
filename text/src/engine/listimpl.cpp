/*
 * Answers structural questions about lists and items from block types and parent links, without
 * changing the tree.
 */
#include "engine/listimpl.h"

namespace Text
{
bool CListImpl::CanContainChild(IBlock* child) const
{
    return dynamic_cast<IListItem*>(child) != nullptr;
}

bool CListImpl::CanAcceptBlock(IBlock* child) const
{
    return dynamic_cast<IListItem*>(child) == nullptr;
}

Korv::CPtr<CBlock> CListImpl::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CListImpl());
}

bool CListItem::CanMergeWith(IBlock* other) const
{
    const CBlock* block = FromInterface(other);
    if (block->GetParent() == GetParent())
        return true;
    // The nearest enclosing list decides: with a list inside a frame, that frame matches, but a
    // block further out does not.
    for (const CBlock* ancestor = GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (ancestor->IsList())
            return block == ancestor->GetParent();
    // Without an enclosing list, nothing restricts the merge.
    return true;
}

Korv::CPtr<CBlock> CListItem::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CListItem());
}
} // namespace Text
