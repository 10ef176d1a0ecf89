#include "engine/textposition.h"
#include <text/cachedcast.h>

#include "engine/documentimpl.h"
#include "engine/paragraphiterator.h"

namespace Text
{
namespace
{
// The document of a position's paragraph; null when the position has none or the paragraph is
// in no document.
ITextDocument* DocumentOf(const ITextPosition* position)
{
    IParagraph* paragraph = position->GetParagraph();
    return paragraph ? paragraph->GetDocument() : nullptr;
}
} // namespace

CTextPosition::CTextPosition(IParagraph* paragraph, int offset)
    : m_paragraph(CParagraph::FromInterface(paragraph)), m_offset(offset)
{
}

const CTextPosition& CTextPosition::FromInterface(const ITextPosition* position)
{
    auto* engine = CachedCast<const CTextPosition>(position);
    KORV_ASSERT(engine);
    return *engine;
}

CTextPosition& CTextPosition::FromInterface(ITextPosition* position)
{
    auto* engine = CachedCast<CTextPosition>(position);
    KORV_ASSERT(engine);
    return *engine;
}

Korv::CPtr<ITextPosition> CTextPosition::Clone() const
{
    return Korv::CPtr<ITextPosition>(new CTextPosition(m_paragraph.Get(), m_offset));
}

void CTextPosition::CopyTo(ITextPosition* target) const
{
    CTextPosition& engine = FromInterface(target);
    engine.m_paragraph = m_paragraph;
    engine.m_offset = m_offset;
}

void CTextPosition::Set(IParagraph* paragraph, int offset)
{
    KORV_ASSERT(paragraph);
    m_paragraph = CParagraph::FromInterface(paragraph);
    m_offset = offset;
    CParagraph* normalized;
    NormalizeForward(normalized, m_offset);
    m_paragraph = normalized;
}

void CTextPosition::Assign(const ITextPosition* source)
{
    FromInterface(source).CopyTo(this);
}

void CTextPosition::NormalizeForward(CParagraph*& paragraph, int& offset) const
{
    KORV_ASSERT(m_paragraph);
    paragraph = m_paragraph.Get();
    offset = m_offset;
    if (m_offset != paragraph->GetLength() || !paragraph->IsInDocument())
        return;
    CParagraphIterator it(paragraph);
    if (CParagraph* next = it.Next(0))
    {
        paragraph = next;
        offset = 0;
    }
}

void CTextPosition::NormalizeBackward(CParagraph*& paragraph, int& offset) const
{
    KORV_ASSERT(m_paragraph);
    paragraph = m_paragraph.Get();
    offset = m_offset;
    if (m_offset != 0 || !paragraph->IsInDocument())
        return;
    CParagraphIterator it(paragraph);
    if (CParagraph* previous = it.Previous(0))
    {
        paragraph = previous;
        offset = previous->GetLength();
    }
}

int CTextPosition::Move(int count, int flags)
{
    KORV_ASSERT(m_paragraph);
    if (count > 0)
        return MoveForward(count, flags);
    if (count < 0)
        return MoveBackward(count, flags);
    return 0;
}

int CTextPosition::MoveForward(int count, int flags)
{
    long long c = static_cast<long long>(m_offset) + count;
    CParagraph* reached = m_paragraph.Get();
    if (c < reached->GetLength())
    {
        m_offset = static_cast<int>(c);
        return count;
    }
    // Crossing paragraphs needs the document the paragraph is still part of.
    KORV_ASSERT(reached->IsInDocument());
    CParagraphIterator it(reached);
    while (c >= reached->GetLength())
    {
        c -= reached->GetLength();
        CParagraph* next = it.Next(flags);
        if (!next)
        {
            m_paragraph = reached;
            m_offset = reached->GetLength();
            return static_cast<int>(count - c);
        }
        reached = next;
    }
    m_paragraph = reached;
    m_offset = static_cast<int>(c);
    return count;
}

int CTextPosition::MoveBackward(int count, int flags)
{
    long long d = static_cast<long long>(m_offset) + count;
    if (d >= 0)
    {
        m_offset = static_cast<int>(d);
        return count;
    }
    CParagraph* reached = m_paragraph.Get();
    KORV_ASSERT(reached->IsInDocument());
    CParagraphIterator it(reached);
    while (d < 0)
    {
        CParagraph* previous = it.Previous(flags);
        if (!previous)
        {
            m_paragraph = reached;
            m_offset = 0;
            return static_cast<int>(count - d);
        }
        reached = previous;
        d += reached->GetLength();
    }
    m_paragraph = reached;
    m_offset = static_cast<int>(d);
    return count;
}

// At the first (last) place of its paragraph, every block on the way up the first (last) child,
// and no body before (after) the top one.
bool CTextPosition::IsAtDocumentEdge(bool end) const
{
    KORV_ASSERT(m_paragraph && m_paragraph->IsInDocument());
    if (m_offset != (end ? m_paragraph->GetLength() : 0))
        return false;
    CBlock* block = m_paragraph.Get();
    for (; block->GetParent(); block = block->GetParent())
        if ((end ? block->GetParent()->GetLastChild() : block->GetParent()->GetFirstChild()) != block)
            return false;
    const CTextDocument& document = CTextDocument::FromInterface(m_paragraph->GetDocument());
    return !(end ? document.GetNextBody(block) : document.GetPreviousBody(block));
}

bool CTextPosition::IsAtStart() const
{
    return IsAtDocumentEdge(false);
}

bool CTextPosition::IsAtEnd() const
{
    return IsAtDocumentEdge(true);
}

bool CTextPosition::IsEqual(const ITextPosition* other) const
{
    KORV_ASSERT(other);
    const CTextPosition& engine = FromInterface(other);
    return engine.m_paragraph == m_paragraph && engine.m_offset == m_offset;
}

const CTextDocument& CTextPosition::CommonDocument(const ITextPosition* other) const
{
    KORV_ASSERT(other && m_paragraph);
    const CTextPosition& engine = FromInterface(other);
    KORV_ASSERT(engine.m_paragraph && m_paragraph->IsInDocument() && engine.m_paragraph->IsInDocument() &&
                m_paragraph->GetDocument() == engine.m_paragraph->GetDocument());
    return CTextDocument::FromInterface(m_paragraph->GetDocument());
}

int CTextPosition::Compare(const ITextPosition* other) const
{
    CommonDocument(other);
    const CTextPosition& engine = FromInterface(other);
    const std::uint64_t key = m_paragraph->GetOrderKey();
    const std::uint64_t otherKey = engine.m_paragraph->GetOrderKey();
    if (key == otherKey)
        return m_offset - engine.m_offset;
    return key > otherKey ? 1 : -1;
}

int CTextPosition::GetDistance(const ITextPosition* other) const
{
    CommonDocument(other);
    const CTextPosition& engine = FromInterface(other);
    if (engine.m_paragraph == m_paragraph)
        return engine.m_offset - m_offset;
    const int c = Compare(other);
    if (c == 0)
        return 0;
    Korv::CPtr<ITextPosition> from = c < 0 ? Clone() : other->Clone();
    Korv::CPtr<ITextPosition> to = c < 0 ? other->Clone() : Clone();
    CParagraphRangeIterator it(from.Get(), to.Get());
    long long sum = 0;
    int begin, end;
    for (CParagraph* p = it.First(begin, end); p; p = it.Next(begin, end))
        sum += end - begin;
    return static_cast<int>(c < 0 ? sum : -sum);
}

void CTextPosition::Serialize(Korv::CArchive&)
{
    KORV_INTERNAL_ERROR();
}

CTextRange::CTextRange(ITextPosition* start, ITextPosition* end) : m_start(start), m_end(end)
{
    KORV_ASSERT(start && end && DocumentOf(start) == DocumentOf(end));
}

Korv::CPtr<ITextRange> CTextRange::Clone() const
{
    return Korv::CPtr<ITextRange>(new CTextRange(m_start->Clone().Get(), m_end->Clone().Get()));
}

bool CTextRange::IsEmpty() const
{
    return m_start->IsEqual(m_end.Get());
}

bool CTextRange::Contains(const ITextPosition* position) const
{
    return m_start->Compare(position) <= 0 && position->Compare(m_end.Get()) < 0;
}

void CTextRange::Serialize(Korv::CArchive&)
{
    KORV_INTERNAL_ERROR();
}

void CTextRange::SetStart(ITextPosition* position)
{
    KORV_ASSERT(position && DocumentOf(position) == DocumentOf(m_end.Get()));
    m_start = position;
}

void CTextRange::SetEnd(ITextPosition* position)
{
    KORV_ASSERT(position && DocumentOf(position) == DocumentOf(m_start.Get()));
    m_end = position;
}

void CTextRange::NormalizeEnd()
{
    CTextPosition& end = CTextPosition::FromInterface(m_end.Get());
    CParagraph* paragraph;
    int offset;
    end.NormalizeForward(paragraph, offset);
    end.SetNormalized(paragraph, offset);
}
} // namespace Text
