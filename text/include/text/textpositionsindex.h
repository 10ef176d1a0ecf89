// Positions to document-wide offsets and back: the offset of a position counts the characters
// before it with all paragraphs laid end to end in reading order, each with its mark. The index
// describes the document as it was when attached.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class ITextDocument;
class ITextPosition;

inline constexpr const char16_t* textPositionsIndexClassName = u"ZVK.Text.TextPositionsIndex";

class TEXT_API ITextPositionsIndex : public virtual Korv::IObject
{
public:
    // Indexes every paragraph of the document, which is held; null is an internal error.
    virtual void Attach(ITextDocument* document) = 0;
    // No reference is added.
    virtual ITextDocument* GetDocument() = 0;
    virtual int GetOffset(ITextPosition* position) = 0;
    // Null beyond the end of the last paragraph; a negative offset is an internal error.
    virtual Korv::CPtr<ITextPosition> GetPosition(int offset) = 0;
};
} // namespace Text
