/*
 * Turns changes of a parallel text's fragment chain into undo events and plays an event back as
 * the opposite operation. A recording function converts the interface fragments to engine ones and
 * hands a factory to one shared helper, which builds the event only if the text has an undo
 * receiver. A split is undone by a merge, an insertion by a deletion, a move by the move in the
 * other direction. Merge and delete events read the chain in their constructors, so they must be
 * recorded before the chain changes.
 */
#include "parallel/parallelundo.h"

#include "parallel/paralleltext.h"

#include <functional>

namespace Text
{
namespace
{
// The construction checks run before the receiver is asked; nothing is made without one.
void HandParallel(IParallelText* text, const std::function<IUndoEvent*(CParallelText*)>& make)
{
    KORV_ASSERT(text);
    CParallelText& engine = CParallelText::FromInterface(text);
    if (IUndoReceiver* receiver = engine.GetUndoReceiver())
    {
        // The factory runs before this function returns, so the callers' lambdas may capture their
        // locals by reference.
        Korv::CPtr<IUndoEvent> event(make(&engine));
        receiver->AddEvent(event.Get());
    }
}

CParallelFragment* Engine(IParallelFragment* fragment)
{
    return CParallelFragment::FromInterface(fragment);
}

CParallelFragment* Required(IParallelFragment* fragment)
{
    // Merge and delete events dereference their fragments inside the constructor, so null has to
    // be caught here first.
    KORV_ASSERT(fragment);
    return Engine(fragment);
}

// The starts on the side of every fragment after first up to and including last.
void SaveStarts(CParallelFragment* first, CParallelFragment* last, int side, CPositionArray& starts)
{
    // In a chain A, B, C with first A and last C this stores the starts of B and C; with first
    // equal to last it stores nothing. The walk only goes forward, so last must not come before
    // first.
    for (CParallelFragment* f = first; f != last;)
    {
        f = f->GetNextLink();
        KORV_ASSERT(f);
        starts.Add(f->GetRange(side)->GetStart()->Clone());
    }
}
} // namespace

void RecordSplitFragmentUndo(IParallelText* text, IParallelFragment* first, int count)
{
    CParallelFragment* engine = Required(first);
    HandParallel(text, [&](CParallelText* t) { return new CSplitFragmentUndoEvent(t, engine, count); });
}

void RecordMergeFragmentsUndo(IParallelText* text, IParallelFragment* first, IParallelFragment* last)
{
    CParallelFragment *a = Required(first), *b = Required(last);
    HandParallel(text, [&](CParallelText* t) { return new CMergeFragmentsUndoEvent(t, a, b); });
}

void RecordSplitCellUndo(IParallelText* text, int side, IParallelFragment* target, IParallelFragment* first,
                         IParallelFragment* last)
{
    CParallelFragment *t0 = Engine(target), *a = Engine(first), *b = Engine(last);
    HandParallel(text, [&](CParallelText* t) { return new CSplitCellUndoEvent(t, side, t0, a, b); });
}

void RecordMergeCellsUndo(IParallelText* text, int side, IParallelFragment* first, IParallelFragment* last,
                          IParallelFragment* target)
{
    CParallelFragment *a = Required(first), *b = Required(last), *t0 = Engine(target);
    HandParallel(text, [&](CParallelText* t) { return new CMergeCellsUndoEvent(t, side, a, b, t0); });
}

void RecordMoveFragmentUndo(IParallelText* text, int side, IParallelFragment* fragment, bool toPrevious)
{
    CParallelFragment* f = Engine(fragment);
    HandParallel(text, [&](CParallelText* t) { return new CMoveFragmentUndoEvent(t, side, f, toPrevious); });
}

void RecordInsertFragmentUndo(IParallelText* text, IParallelFragment* fragment)
{
    CParallelFragment* f = Engine(fragment);
    HandParallel(text, [&](CParallelText* t) { return new CInsertFragmentUndoEvent(t, f); });
}

void RecordDeleteFragmentUndo(IParallelText* text, IParallelFragment* fragment)
{
    CParallelFragment* f = Required(fragment);
    HandParallel(text, [&](CParallelText* t) { return new CDeleteFragmentUndoEvent(t, f); });
}

void RecordChangeParagraphSignFragmentUndo(IParallelText* text, IParallelFragment* from,
                                           IParallelFragment* to, int side, int direction)
{
    CParallelFragment *a = Engine(from), *b = Engine(to);
    HandParallel(text, [&](CParallelText* t)
                 { return new CChangeParagraphSignFragmentUndoEvent(t, a, b, side, direction); });
}

void CSplitFragmentUndoEvent::Undo()
{
    // A count of 2 follows two links, from A over B to C, and A through C are merged. The pieces
    // are looked up at undo time, so the chain must again be as the split left it.
    CParallelFragment* last = m_first.Get();
    for (int i = 0; i < m_count; ++i)
    {
        last = last->GetNextLink();
        KORV_ASSERT(last);
    }
    m_text->MergeFragments(m_first.Get(), last);
}

CMergeFragmentsUndoEvent::CMergeFragmentsUndoEvent(CParallelText* text, CParallelFragment* first,
                                                   CParallelFragment* last)
    : m_text(text), m_first(first)
{
    SaveStarts(first, last, 0, m_starts0);
    SaveStarts(first, last, 1, m_starts1);
    // Same walk as in SaveStarts, so entry i here belongs to entry i of both start arrays.
    // SaveStarts has already checked these links for null.
    for (CParallelFragment* f = first; f != last;)
    {
        f = f->GetNextLink();
        m_fragments.Add(CFragmentRef(f));
    }
}

void CMergeFragmentsUndoEvent::Undo()
{
    // Offers the split the original fragment objects, since older events may still refer to them.
    m_text->SplitFragmentInto(m_first.Get(), m_starts0, m_starts1, &m_fragments);
}

void CSplitCellUndoEvent::Undo()
{
    m_text->MergeCells(m_side, m_first.Get(), m_last.Get(), m_target.Get());
}

CMergeCellsUndoEvent::CMergeCellsUndoEvent(CParallelText* text, int side, CParallelFragment* first,
                                           CParallelFragment* last, CParallelFragment* target)
    : m_text(text), m_side(side), m_target(target), m_first(first)
{
    SaveStarts(first, last, side, m_starts);
}

void CMergeCellsUndoEvent::Undo()
{
    m_text->SplitCell(m_side, m_target.Get(), m_starts, m_first.Get());
}

void CMoveFragmentUndoEvent::Undo()
{
    // The neighbour is looked up now, not saved. If B in A, B was moved to previous, the undo
    // finds A before B and moves A's side to next; this relies on the chain being as the move left
    // it.
    if (m_toPrevious)
    {
        CParallelFragment* previous = m_fragment->GetPreviousLink();
        KORV_ASSERT(previous);
        m_text->MoveToNext(m_side, previous);
    }
    else
    {
        CParallelFragment* next = m_fragment->GetNextLink();
        KORV_ASSERT(next);
        m_text->MoveToPrevious(m_side, next);
    }
}

void CInsertFragmentUndoEvent::Undo()
{
    m_text->DeleteFragment(m_fragment.Get());
}

void CDeleteFragmentUndoEvent::Undo()
{
    m_text->InsertFragment(m_previous.Get(), m_fragment.Get());
}

void CChangeParagraphSignFragmentUndoEvent::Undo()
{
    // The fragments keep their order and only the direction flips: 0 becomes 1, and any other
    // value becomes 0.
    m_text->MoveParagraphMark(m_from.Get(), m_to.Get(), m_side, m_direction == 0 ? 1 : 0);
}
} // namespace Text
