// The engine's position: a paragraph and an offset in it (0 to the paragraph's length).
//
// A position holds a reference on its paragraph, so it never points at freed memory. A position
// whose paragraph has left its document is invalid for everything that needs the document
// (comparing, measuring, walking across paragraphs): those raise the internal error.
#pragma once

#include "engine/paragraphimpl.h"

#include <text/position.h>

namespace Text
{
class TEXT_API CTextPosition : public virtual ITextPosition
{
public:
    CTextPosition() = default;
    // The offset is stored unchanged, not normalized.
    CTextPosition(CParagraph* paragraph, int offset) : m_paragraph(paragraph), m_offset(offset) {}
    CTextPosition(IParagraph* paragraph, int offset);

    // The engine's position behind an interface pointer; null or another class is an internal
    // error.
    static const CTextPosition& FromInterface(const ITextPosition* position);
    static CTextPosition& FromInterface(ITextPosition* position);

    Korv::CPtr<ITextPosition> Clone() const override;
    void CopyTo(ITextPosition* target) const override;
    void Set(IParagraph* paragraph, int offset) override;
    void Assign(const ITextPosition* source) override;
    IParagraph* GetParagraph() const override { return m_paragraph.Get(); }
    int GetOffset() const override { return m_offset; }
    int Move(int count, int flags) override;
    bool IsAtStart() const override;
    bool IsAtEnd() const override;
    bool IsEqual(const ITextPosition* other) const override;
    int Compare(const ITextPosition* other) const override;
    int GetDistance(const ITextPosition* other) const override;
    // Positions are not archived.
    void Serialize(Korv::CArchive& ar) override;

    virtual CParagraph* GetParagraphObject() const { return m_paragraph.Get(); }

    // The place itself, or offset 0 of the next paragraph when it is at its paragraph's end
    // (crossing bodies); the mirror turns offset 0 into the previous paragraph's end.
    void NormalizeForward(CParagraph*& paragraph, int& offset) const;
    void NormalizeBackward(CParagraph*& paragraph, int& offset) const;
    // Takes a place that NormalizeForward gave, which Set would only normalize again.
    void SetNormalized(CParagraph* paragraph, int offset)
    {
        KORV_ASSERT(paragraph);
        m_paragraph = paragraph;
        m_offset = offset;
    }

private:
    // The document both positions belong to; a position outside any document, or of another
    // document, is an internal error.
    const CTextDocument& CommonDocument(const ITextPosition* other) const;
    bool IsAtDocumentEdge(bool end) const;
    int MoveForward(int count, int flags);
    int MoveBackward(int count, int flags);

    Korv::CPtr<CParagraph> m_paragraph;
    int m_offset = 0;
};

class TEXT_API CTextRange : public virtual ITextRange
{
public:
    // Both given and in one document (internal error otherwise); the range holds these very
    // position objects.
    CTextRange(ITextPosition* start, ITextPosition* end);

    Korv::CPtr<ITextRange> Clone() const override;
    ITextPosition* GetStart() const override { return m_start.Get(); }
    ITextPosition* GetEnd() const override { return m_end.Get(); }
    bool IsEmpty() const override;
    bool Contains(const ITextPosition* position) const override;
    // Ranges are not archived.
    void Serialize(Korv::CArchive& ar) override;

    void SetStart(ITextPosition* position);
    void SetEnd(ITextPosition* position);
    void NormalizeEnd();

private:
    Korv::CPtr<ITextPosition> m_start;
    Korv::CPtr<ITextPosition> m_end;
};
} // namespace Text
