// Bodies: frames that are roots of a tree. The document's main body is one: the document gives
// it its document and attaches it directly; it is never linked under a parent.
#pragma once

#include "engine/frameimpl.h"

namespace Text
{
class TEXT_API CBodyItem : public CFrame, public virtual IBody
{
public:
    bool IsBody() const override { return true; }
    bool CanRemoveEmptyChild(IBlock*) const override { return true; }
    // A body has no siblings.
    void InsertBefore(IBlock*) override;
    void InsertAfter(IBlock*) override;
    // The style of this body's collection that stands for the given one, within the current
    // repeat-object operation: found by name, or made as its copy.
    IStyle* ImportStyle(IStyle* style) override;
    // Flags bit 0 also empties the own style collection.
    void Simplify(ISimplifyCallback* callback, int flags) override;
    Korv::CPtr<CBlock> CreateEmpty(int flags) const override;
    // Loading takes the operation's target document first.
    void Serialize(Korv::CArchive& ar) override;
};
} // namespace Text
