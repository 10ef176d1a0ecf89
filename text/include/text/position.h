// Positions and ranges in a document. A position is a paragraph and a character offset in it
// (0 to the paragraph's length); positions compare in reading order. A range holds the two
// position objects it was given, so moving one of them moves that end of the range.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class IParagraph;

// Keeps Move inside the current body.
inline constexpr int moveWithinBody = 0x10000000;

class TEXT_API ITextPosition : public virtual Korv::IObject
{
public:
    virtual Korv::CPtr<ITextPosition> Clone() const = 0;
    // The target must be a position of this engine.
    virtual void CopyTo(ITextPosition* target) const = 0;
    // Takes the engine's paragraph, then normalizes forward: the paragraph's length becomes
    // offset 0 of the next paragraph when there is one.
    virtual void Set(IParagraph* paragraph, int offset) = 0;
    virtual void Assign(const ITextPosition* source) = 0;
    // Null when no paragraph is set.
    virtual IParagraph* GetParagraph() const = 0;
    virtual int GetOffset() const = 0;
    // Moves count characters in reading order (backward when negative); answers the signed
    // number actually moved.
    virtual int Move(int count, int flags) = 0;
    virtual bool IsAtStart() const = 0;
    virtual bool IsAtEnd() const = 0;
    // Same paragraph and offset, without normalization.
    virtual bool IsEqual(const ITextPosition* other) const = 0;
    // Negative, 0 or positive in reading order; within one paragraph, the offsets' difference.
    virtual int Compare(const ITextPosition* other) const = 0;
    // The signed number of characters from this position to the other.
    virtual int GetDistance(const ITextPosition* other) const = 0;
};

class TEXT_API ITextRange : public virtual Korv::IObject
{
public:
    // A new range over clones of both positions.
    virtual Korv::CPtr<ITextRange> Clone() const = 0;
    virtual ITextPosition* GetStart() const = 0;
    virtual ITextPosition* GetEnd() const = 0;
    virtual bool IsEmpty() const = 0;
    // start <= position < end.
    virtual bool Contains(const ITextPosition* position) const = 0;
};
} // namespace Text
