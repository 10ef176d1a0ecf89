// Frames and bodies: blocks that own a style collection. The geometry and copy operations of
// frames, and the anchors of aux bodies, join these interfaces with the frames themselves.
#pragma once

#include <text/api.h>
#include <text/block.h>

namespace Text
{
class IStyleCollection;

class TEXT_API IFrame : public virtual IBlock
{
public:
    virtual bool HasStyleCollection() const = 0;
    // The frame's own collection, or null. No reference is added.
    virtual IStyleCollection* GetStyleCollection() const = 0;
    // A new empty collection in place of the one the frame had.
    virtual void CreateStyleCollection() = 0;
};

class TEXT_API IBody : public virtual IFrame
{
};

class TEXT_API IAuxBody : public virtual IBody
{
};
} // namespace Text
