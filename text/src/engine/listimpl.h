// Lists and list items: plain blocks that answer the tree's structural questions so that the
// document keeps list items inside lists when it inserts blocks and joins paragraphs.
#pragma once

#include "engine/blockimpl.h"
#include "tools/notifyimpl.h"

#include <text/list.h>

namespace Text
{
class TEXT_API CListImpl : public CBlock,
                           public virtual IList,
                           public CNotifySourceImpl<INotifySource<IListNotification>>
{
public:
    bool IsList() const override { return true; }
    // Only list items belong in a list.
    bool CanContainChild(IBlock* child) const override;
    // The blocks after a deleted stretch move out of a container, but a list keeps its items.
    bool CanAcceptBlock(IBlock* child) const override;
    bool IsOnlyChildChain() const override { return true; }
    Korv::CPtr<CBlock> CreateEmpty(int flags) const override;
};

class TEXT_API CListItem : public CBlock, public virtual IListItem
{
public:
    bool IsListItem() const override { return true; }
    // Text deletion may join this item's paragraph with one of a sibling item or of the block
    // that holds the list, not with one elsewhere.
    bool CanMergeWith(IBlock* other) const override;
    Korv::CPtr<CBlock> CreateEmpty(int flags) const override;
};
} // namespace Text
