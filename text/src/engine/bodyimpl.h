// The main body: the root of a document's block tree. The document gives it its document and
// attaches it directly; it is never linked under a parent.
#pragma once

#include "engine/frameimpl.h"

namespace Text
{
class TEXT_API CBodyItem : public CFrame, public virtual IBody
{
public:
    bool IsBody() const override { return true; }
    bool CanRemoveEmptyChild(IBlock*) const override { return true; }
    void InsertBefore(IBlock*) override;
    void InsertAfter(IBlock*) override;
};
} // namespace Text
