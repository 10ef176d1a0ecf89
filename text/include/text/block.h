// A node of a document's block tree, as the style tools read it.
// The tree-editing, aux-body and archive operations join this interface with the block tree.
#pragma once

#include <text/api.h>
#include <text/formats.h>

#include <korv/object.h>

namespace Text
{
class IStyle;

class TEXT_API IBlock : public virtual Korv::IObject
{
public:
    // No reference is added; null for a root.
    virtual IBlock* GetParent() const = 0;
    // The block's own style, or null.
    virtual IStyle* GetStyle() const = 0;
    // false: the block's own record (empty when it has none).
    virtual CCharFormat GetCharFormat(bool effective) const = 0;
    virtual CBlockFormat GetBlockFormat(bool effective) const = 0;
};
} // namespace Text
