// Frames, bodies and aux bodies: the roots and the boxes of a document's block tree. A frame may
// own a style collection and carries three geometry records of measures, which the engine
// stores, compares, copies and archives but never interprets: what each measure means is fixed by
// the importers and exporters that fill and read them.
#pragma once

#include <text/api.h>
#include <text/block.h>
#include <text/measure.h>

#include <korv/object.h>

#include <array>

namespace Text
{
class IStyleCollection;
class ITextDocument;
class ITextRange;

inline constexpr const char16_t* frameClassName = u"ZVK.Text.Frame";
inline constexpr const char16_t* bodyClassName = u"ZVK.Text.Body";
inline constexpr const char16_t* auxBodyClassName = u"ZVK.Text.Aux";

using CFramePosition = std::array<measure, 2>;
using CFrameSize = std::array<measure, 2>;
using CFrameMargins = std::array<measure, 4>;

class TEXT_API IFrame : public virtual IBlock
{
public:
    virtual bool HasStyleCollection() const = 0;
    // The frame's own collection, or null. No reference is added.
    virtual IStyleCollection* GetStyleCollection() const = 0;
    // A new empty collection in place of the one the frame had.
    virtual void CreateStyleCollection() = 0;
    // Copies the source's main body into this frame, which must be in a document and empty.
    virtual void CopyFromDocument(ITextDocument* source) = 0;
    // The setters notify the frame's listeners when the record changes; they record no undo event.
    virtual CFramePosition GetPosition() const = 0;
    virtual void SetPosition(const CFramePosition& position) = 0;
    virtual CFrameSize GetSize() const = 0;
    virtual void SetSize(const CFrameSize& size) = 0;
    virtual CFrameMargins GetMargins() const = 0;
    virtual void SetMargins(const CFrameMargins& margins) = 0;
};

class TEXT_API IFrameNotification
{
public:
    virtual void OnPositionChanged(IFrame* frame) = 0;
    virtual void OnSizeChanged(IFrame* frame) = 0;
    virtual void OnMarginsChanged(IFrame* frame) = 0;

protected:
    ~IFrameNotification() = default;
};

class TEXT_API IBody : public virtual IFrame
{
};

// A body anchored at a block or at a stretch of text of another body (notes, comments, headers).
class TEXT_API IAuxBody : public virtual IBody
{
public:
    // The anchor block of a block-anchored aux body (any kind of block); null for one anchored at
    // text. No reference is added.
    virtual IBlock* GetAnchorParagraph() const = 0;
    // Null for a block-anchored aux body; for a text-anchored one the first stretch of text that
    // carries it, or null when none does.
    virtual Korv::CPtr<ITextRange> GetAnchorRange() = 0;
};
} // namespace Text
