/*
 * Finds the neighbouring paragraph in a document's block tree, and on top of that walks the
 * paragraphs between two positions together with the offsets covered in each. Single steps in both
 * directions share one loop, which goes from leaf to leaf until a leaf is a paragraph that
 * qualifies. The range walk settles its two ends at construction and then keeps its direction and
 * its finished state in one flag word. First therefore has to come before Next, and Last before
 * Previous, on the same object.
 */
#include "engine/paragraphiterator.h"

#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"

#include <text/position.h>

namespace Text
{
namespace
{
// The leaf after (before) the block in reading order: climbing from it, the first next
// (previous) sibling, or body when crossing bodies, gives the leaf reached by descending through
// its first (last) children. Null when there is none anywhere up the chain.
CBlock* StepLeaf(const CTextDocument& document, CBlock* block, bool forward, bool crossBodies)
{
    for (; block; block = block->GetParent())
    {
        CBlock* beside = forward ? block->GetNext() : block->GetPrevious();
        // This is asked at each level of the climb that has no sibling, so a null answer only
        // means climbing on.
        if (!beside && crossBodies)
            beside = forward ? document.GetNextBody(block) : document.GetPreviousBody(block);
        if (!beside)
            continue;
        // A container without children ends the descent itself and is returned as the leaf; Step
        // passes over it because it is no paragraph.
        while (CBlock* child = forward ? beside->GetFirstChild() : beside->GetLastChild())
            beside = child;
        return beside;
    }
    return nullptr;
}
} // namespace

CParagraphIterator::CParagraphIterator(CParagraph* paragraph) : m_current(paragraph)
{
    KORV_ASSERT(paragraph && paragraph->GetDocument());
    m_document = &CTextDocument::FromInterface(paragraph->GetDocument());
}

CParagraph* CParagraphIterator::Step(bool forward, bool crossBodies, bool attachedOnly, bool clearAtEnd)
{
    KORV_ASSERT(m_current);
    CBlock* block = m_current;
    // The search continues from the leaf just seen, not from m_current, so leaves that are passed
    // over do not become current.
    while ((block = StepLeaf(*m_document, block, forward, crossBodies)))
    {
        CParagraph* paragraph = block->AsParagraph();
        if (paragraph && (!attachedOnly || paragraph->IsAttached()))
            return m_current = paragraph;
    }
    if (clearAtEnd)
        m_current = nullptr;
    return nullptr;
}

CParagraph* CParagraphIterator::Next(int flags)
{
    return Step(true, !(flags & moveWithinBody), false, false);
}

CParagraph* CParagraphIterator::Previous(int flags)
{
    return Step(false, !(flags & moveWithinBody), false, false);
}

CParagraph* CParagraphIterator::NextLeafParagraph(bool attachedOnly)
{
    return Step(true, true, attachedOnly, true);
}

CParagraph* CParagraphIterator::PreviousLeafParagraph(bool attachedOnly)
{
    return Step(false, true, attachedOnly, true);
}

CParagraphRangeIterator::CParagraphRangeIterator(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    const CTextPosition& from = CTextPosition::FromInterface(start);
    const CTextPosition& to = CTextPosition::FromInterface(end);
    KORV_ASSERT(from.GetParagraphObject() && to.GetParagraphObject() && from.GetParagraphObject()->IsInDocument() &&
                to.GetParagraphObject()->IsInDocument() &&
                from.GetParagraphObject()->GetDocument() == to.GetParagraphObject()->GetDocument());
    // Equal positions finish the walk before any paragraph is stored; Begin tests the flag before
    // it uses them.
    if (from.IsEqual(&to))
    {
        m_flags = finished;
        return;
    }
    CParagraph* paragraph;
    // The ends are normalized towards each other. Should they cross, the key comparison below
    // catches it between two paragraphs, and the begin < end test in Span within one.
    from.NormalizeForward(paragraph, m_startOffset);
    m_startParagraph = paragraph;
    to.NormalizeBackward(paragraph, m_endOffset);
    m_endParagraph = paragraph;
    // A start after the end would walk on to the end of the document: it covers nothing.
    const std::uint64_t startKey = m_startParagraph->GetOrderKey();
    // A key of 0 means none is assigned, and then the ends are taken in the order given.
    const std::uint64_t endKey = m_endParagraph->GetOrderKey();
    if (m_startParagraph != m_endParagraph && startKey && endKey && startKey > endKey)
        m_flags = finished;
}

CParagraph* CParagraphRangeIterator::Span(int& begin, int& end)
{
    // From offset 3 of a paragraph of length 10 to offset 5 of the next, the spans are [3, 10) and
    // [0, 5).
    begin = m_current == m_startParagraph ? m_startOffset : 0;
    end = m_current == m_endParagraph ? m_endOffset : m_current->GetLength();
    // The far end marks the walk finished while its own span is still handed out, so the next Step
    // answers null without moving.
    if ((m_current == m_endParagraph && (m_flags & walkForward)) ||
        (m_current == m_startParagraph && (m_flags & walkBackward)))
        m_flags |= finished;
    return begin < end ? m_current.Get() : nullptr;
}

CParagraph* CParagraphRangeIterator::Begin(int direction, int& begin, int& end)
{
    KORV_ASSERT(!m_current);
    if (m_flags & finished)
        return nullptr;
    m_current = direction == walkForward ? m_startParagraph : m_endParagraph;
    // Span needs the direction to tell which end is the far one, and Step asserts that it is
    // called the same way.
    m_flags |= direction;
    return Span(begin, end);
}

CParagraph* CParagraphRangeIterator::Step(int direction, int& begin, int& end)
{
    KORV_ASSERT(m_current && (m_flags & direction));
    if (m_flags & finished)
        return nullptr;
    CParagraphIterator it(m_current.Get());
    // Flags 0 let the step cross bodies, so a range may begin in one body and end in another.
    m_current = direction == walkForward ? it.Next(0) : it.Previous(0);
    if (!m_current)
    {
        m_flags |= finished;
        return nullptr;
    }
    return Span(begin, end);
}

CParagraph* CParagraphRangeIterator::First(int& begin, int& end)
{
    return Begin(walkForward, begin, end);
}

CParagraph* CParagraphRangeIterator::Last(int& begin, int& end)
{
    return Begin(walkBackward, begin, end);
}

CParagraph* CParagraphRangeIterator::Next(int& begin, int& end)
{
    return Step(walkForward, begin, end);
}

CParagraph* CParagraphRangeIterator::Previous(int& begin, int& end)
{
    return Step(walkBackward, begin, end);
}
} // namespace Text
