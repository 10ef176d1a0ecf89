// Editing the chain: split, merge, cells, moves, deletion, insertion, the paragraph-mark move,
// reset and the exchange of the sides.
#include "parallel/paralleltext.h"
#include "parallel/parallelundo.h"

#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"

#include <text/body.h>

namespace Text
{
namespace
{
CParallelFragment* Required(IParallelFragment* fragment)
{
    KORV_ASSERT(fragment);
    return CParallelFragment::FromInterface(fragment);
}

// Moves a clone so that the position passed in, often the end of a live range, stays where it is.
// A negative count moves back.
Korv::CPtr<ITextPosition> ClonedMove(ITextPosition* position, int count)
{
    Korv::CPtr<ITextPosition> moved = position->Clone();
    moved->Move(count, 0);
    return moved;
}

CParagraph* ParagraphOf(ITextPosition* position)
{
    return CTextPosition::FromInterface(position).GetParagraphObject();
}
} // namespace

// Spans from the start of first to the end of last on one side. The order of the two is not
// checked here, so callers have to ensure it.
Korv::CPtr<ITextRange> CParallelText::MergedRange(CParallelFragment* first, CParallelFragment* last, int side)
{
    Korv::CPtr<ITextRange> a = first->GetRange(side), b = last->GetRange(side);
    return m_documents[CheckedSide(side)]->CreateRange(a->GetStart(), b->GetEnd());
}

// The kind of body is read from the paragraph's root, so a paragraph nested deeper in such a body
// counts as well.
bool CParallelText::IsAuxParagraph(CParagraph* paragraph)
{
    return dynamic_cast<IAuxBody*>(paragraph->GetRoot()) != nullptr;
}

// Only the last fragment can qualify, and each side that has text must start in an auxiliary body.
// A last fragment empty on both sides also passes, so callers that need text in it must test for
// that themselves.
CParallelFragment* CParallelText::GetAuxFragment()
{
    const int n = m_fragments.GetSize();
    if (n == 0)
        return nullptr;
    CParallelFragment* last = m_fragments[n - 1].Get();
    for (int side = 0; side < 2; ++side)
        if (!last->IsSideEmpty(side) && !IsAuxParagraph(ParagraphOf(last->GetRange(side)->GetStart())))
            return nullptr;
    return last;
}

// Leaves exactly one fragment that covers both documents. Two or more are all removed and a new
// one is added; a single one is kept and stretched, so pointers to it stay valid. The text itself
// is not touched.
void CParallelText::Reset()
{
    Fire(&IParallelTextNotification::OnBeforeReset);
    if (m_fragments.GetSize() >= 2)
        RemoveFragments(m_fragments[0].Get(), m_fragments[m_fragments.GetSize() - 1].Get(), true);
    Korv::CPtr<ITextPosition> start0 = m_documents[0]->GetStart(), end0 = m_documents[0]->GetEnd();
    Korv::CPtr<ITextPosition> start1 = m_documents[1]->GetStart(), end1 = m_documents[1]->GetEnd();
    KORV_ASSERT(start0 && start1);
    if (m_fragments.GetSize() == 1)
    {
        m_fragments[0]->AssignRange(0, start0.Get(), end0.Get());
        m_fragments[0]->AssignRange(1, start1.Get(), end1.Get());
    }
    else
        m_fragments.Add(Korv::CPtr<CParallelFragment>(new CParallelFragment(
            m_documents[0].Get(), start0.Get(), end0.Get(), m_documents[1].Get(), start1.Get(), end1.Get())));
    Fire(&IParallelTextNotification::OnAfterReset);
}

void CParallelText::SplitFragment(IParallelFragment* fragment, const CPositionArray& positions0,
                                  const CPositionArray& positions1)
{
    SplitFragmentInto(Required(fragment), positions0, positions1, nullptr);
}

// Cuts one fragment at n position pairs into n + 1. The original keeps the part before the first
// pair and n pieces follow it. For a side running 0 to 12 with cuts at 5 and 9, the original gets
// 0 to 5 and the pieces 5 to 9 and 9 to 12.
void CParallelText::SplitFragmentInto(CParallelFragment* fragment, const CPositionArray& positions0,
                                      const CPositionArray& positions1,
                                      const Korv::CArray<Korv::CPtr<CParallelFragment>>* reuse)
{
    RequireChainFragment(fragment);
    const int n = positions0.GetSize();
    KORV_ASSERT(n == positions1.GetSize());
    if (n == 0)
        return;
    // Fragments handed in for reuse must match the cuts one to one and must not be in the chain.
    // They take the place of new objects, which keeps their identity.
    KORV_ASSERT(!reuse || reuse->GetSize() == n);
    const CPositionArray* positions[2] = {&positions0, &positions1};
    for (const CPositionArray* array : positions)
        for (int i = 0; i < n; ++i)
            KORV_ASSERT((*array)[i]);
    // Ascending order is verified only when text tests are on, so callers must guarantee it. Equal
    // neighbours are allowed and give a piece that is empty on that side.
    if (AreTextTestsEnabled())
        for (const CPositionArray* array : positions)
            for (int i = 1; i < n; ++i)
                KORV_ASSERT((*array)[i - 1]->Compare((*array)[i].Get()) <= 0);
    RecordSplitFragmentUndo(this, fragment, n);
    // The full ranges are taken before any change, because the last piece needs the original ends
    // and the final step the original starts.
    Korv::CPtr<ITextRange> ranges[2] = {fragment->GetRange(0), fragment->GetRange(1)};
    const int index = IndexOf(fragment);
    // Going from the last cut to the first lets each piece be inserted directly behind the
    // original, at the same index, and still leaves them in reading order.
    for (int k = n - 1; k >= 0; --k)
    {
        ITextPosition* starts[2] = {positions0[k].Get(), positions1[k].Get()};
        ITextPosition* ends[2];
        for (int side = 0; side < 2; ++side)
            ends[side] = k == n - 1 ? ranges[side]->GetEnd() : (*positions[side])[k + 1].Get();
        Korv::CPtr<CParallelFragment> piece;
        if (reuse)
        {
            piece = (*reuse)[k];
            KORV_ASSERT(piece && !Contains(piece.Get()));
            piece->SetDocuments(m_documents[0].Get(), m_documents[1].Get());
            piece->AssignRange(0, starts[0], ends[0]);
            piece->AssignRange(1, starts[1], ends[1]);
        }
        else
            piece = new CParallelFragment(m_documents[0].Get(), starts[0], ends[0], m_documents[1].Get(),
                                          starts[1], ends[1]);
        CParallelFragment* next = fragment->GetNextLink();
        piece->SetPreviousLink(fragment);
        piece->SetNextLink(next);
        if (next)
            next->SetPreviousLink(piece.Get());
        fragment->SetNextLink(piece.Get());
        m_fragments.InsertAt(index + 1, piece);
    }
    // The original shrinks only after the pieces have taken over the text behind the first cut.
    for (int side = 0; side < 2; ++side)
        fragment->SetRange(side, ranges[side]->GetStart(), (*positions[side])[0].Get());
    Fire(&IParallelTextNotification::OnFragmentSplit, static_cast<IParallelFragment*>(fragment), positions0,
         positions1);
    TestIntegrity();
}

// The first fragment survives and takes the text of the whole run on both sides; the others leave
// the chain. Merging a fragment with itself does nothing and fires no event.
void CParallelText::MergeFragments(IParallelFragment* firstFragment, IParallelFragment* lastFragment)
{
    CParallelFragment* first = Required(firstFragment);
    CParallelFragment* last = Required(lastFragment);
    if (first == last)
        return;
    RequireChainFragment(first);
    RequireChainFragment(last);
    KORV_ASSERT(IndexOf(first) < IndexOf(last));
    RecordMergeFragmentsUndo(this, first, last);
    // Computed before the removal, while the whole run is still in the chain with its ranges
    // intact.
    Korv::CPtr<ITextRange> merged[2] = {MergedRange(first, last, 0), MergedRange(first, last, 1)};
    // The array holds a reference to each merged fragment, so listeners of the second event can
    // still look at those that have been removed.
    CFragmentArray fragments;
    for (CParallelFragment* f = first;; f = f->GetNextLink())
    {
        fragments.Add(Korv::CPtr<IParallelFragment>(f));
        if (f == last)
            break;
    }
    Fire(&IParallelTextNotification::OnBeforeFragmentsMerge, fragments);
    // The removals are not reported one by one, as the two merge events already describe them.
    RemoveFragments(first->GetNextLink(), last, false);
    for (int side = 0; side < 2; ++side)
        first->AssignRange(side, merged[side]->GetStart(), merged[side]->GetEnd());
    Fire(&IParallelTextNotification::OnAfterFragmentsMerge, fragments);
    TestIntegrity();
}

// Gathers the text of one side of a run into the target. No fragment leaves the chain and the
// other side is not touched, so the others simply become empty on this side.
void CParallelText::MergeCells(int side, IParallelFragment* firstFragment, IParallelFragment* lastFragment,
                               IParallelFragment* targetFragment)
{
    side = CheckedSide(side);
    CParallelFragment* first = Required(firstFragment);
    CParallelFragment* last = Required(lastFragment);
    CParallelFragment* target = Required(targetFragment);
    RequireChainFragment(first);
    RequireChainFragment(last);
    KORV_ASSERT(IndexOf(first) <= IndexOf(target) && IndexOf(target) <= IndexOf(last));
    RecordMergeCellsUndo(this, side, first, last, target);
    Fire(&IParallelTextNotification::OnBeforeCellsMerge, side, firstFragment, lastFragment, targetFragment);
    Korv::CPtr<ITextRange> merged = MergedRange(first, last, side);
    bool beforeTarget = true;
    // Emptied cells before the target collapse to the merged start and those after it to the
    // merged end, which keeps the ranges in order. Cells 0 to 5, 5 to 9 and 9 to 12 merged into
    // the middle one become 0 to 0, 0 to 12 and 12 to 12.
    for (CParallelFragment* f = first;; f = f->GetNextLink())
    {
        if (f == target)
        {
            f->AssignRange(side, merged->GetStart(), merged->GetEnd());
            beforeTarget = false;
        }
        else if (beforeTarget)
            f->AssignRange(side, merged->GetStart(), merged->GetStart());
        else
            f->AssignRange(side, merged->GetEnd(), merged->GetEnd());
        if (f == last)
            break;
    }
    Fire(&IParallelTextNotification::OnAfterCellsMerge, side, firstFragment, lastFragment, targetFragment);
    TestIntegrity();
}

// Spreads the target's text on one side over the n + 1 fragments beginning at first. Text 0 to 12
// cut at 5 and 9 gives them 0 to 5, 5 to 9 and 9 to 12. The target should lie in that run, since
// it gives up text only when the loop reaches it.
void CParallelText::SplitCell(int side, CParallelFragment* target, const CPositionArray& positions,
                              CParallelFragment* first)
{
    side = CheckedSide(side);
    KORV_ASSERT(target && first);
    RequireChainFragment(first);
    const int n = positions.GetSize();
    Korv::CPtr<ITextRange> range = target->GetRange(side);
    Korv::CPtr<ITextPosition> start = range->GetStart()->Clone();
    CParallelFragment* f = first;
    CParallelFragment* last = first;
    for (int i = 0; i <= n; ++i)
    {
        // The chain must have at least n + 1 fragments from first on, otherwise the run ends
        // before the text is used up.
        KORV_ASSERT(f);
        ITextPosition* end = i == n ? range->GetEnd() : positions[i].Get();
        KORV_ASSERT(end);
        if (f == target)
            f->SetRange(side, start.Get(), end);
        else
            f->AssignRange(side, start.Get(), end);
        start = end->Clone();
        last = f;
        f = f->GetNextLink();
    }
    // Recorded after the loop because only then is the last fragment of the run known; f has
    // already stepped past it.
    RecordSplitCellUndo(this, side, target, first, last);
    Fire(&IParallelTextNotification::OnCellSplit, side, static_cast<IParallelFragment*>(target), positions,
         static_cast<IParallelFragment*>(first));
    TestIntegrity();
}

// Here a is the later fragment and b the earlier. Exactly one must have text on this side, and the
// empty one receives it. The giver collapses to the far edge: with b at 4 to 10 and a empty at 10,
// a becomes 4 to 10 and b 4 to 4; the other way round a ends as 10 to 10.
void CParallelText::MoveText(CParallelFragment* a, CParallelFragment* b, int side)
{
    const bool aEmpty = a->IsSideEmpty(side), bEmpty = b->IsSideEmpty(side);
    KORV_ASSERT(aEmpty != bEmpty);
    if (aEmpty)
    {
        Korv::CPtr<ITextRange> stretch = b->GetRange(side);
        a->AssignRange(side, stretch->GetStart(), stretch->GetEnd());
        b->SetRange(side, stretch->GetStart(), stretch->GetStart());
    }
    else
    {
        Korv::CPtr<ITextRange> stretch = a->GetRange(side);
        b->AssignRange(side, stretch->GetStart(), stretch->GetEnd());
        a->SetRange(side, stretch->GetEnd(), stretch->GetEnd());
    }
}

void CParallelText::MoveToPrevious(int side, IParallelFragment* fragment)
{
    MoveToNeighbour(side, fragment, true);
}

void CParallelText::MoveToNext(int side, IParallelFragment* fragment)
{
    MoveToNeighbour(side, fragment, false);
}

// The flag only selects the neighbour. Which of the two gives its text depends on which one is
// empty on this side, so an empty fragment pulls the neighbour's text in. Having no neighbour in
// that direction is an error.
void CParallelText::MoveToNeighbour(int side, IParallelFragment* fragment, bool toPrevious)
{
    side = CheckedSide(side);
    CParallelFragment* f = Required(fragment);
    RequireChainFragment(f);
    CParallelFragment* neighbour = toPrevious ? f->GetPreviousLink() : f->GetNextLink();
    KORV_ASSERT(neighbour);
    // The text passes between the two in reading order: (fragment, previous) or (next, fragment).
    if (toPrevious)
        MoveText(f, neighbour, side);
    else
        MoveText(neighbour, f, side);
    RecordMoveFragmentUndo(this, side, f, toPrevious);
    Fire(toPrevious ? &IParallelTextNotification::OnMovedToPrevious
                    : &IParallelTextNotification::OnMovedToNext,
         side, fragment);
    TestIntegrity();
}

// Both sides must stay within one root body, and a side with text must not reach the end of its
// document. An empty side passes the second test wherever it lies.
bool CParallelText::IsRemovableFragment(ITextRange* range0, ITextRange* range1)
{
    for (ITextRange* range : {range0, range1})
    {
        if (ParagraphOf(range->GetStart())->GetRoot() != ParagraphOf(range->GetEnd())->GetRoot())
            return false;
        if (!range->IsEmpty() && range->GetEnd()->IsAtEnd())
            return false;
    }
    return true;
}

// The text of both sides is always deleted, but the fragment leaves the chain only if its ranges
// allow it; otherwise it stays behind without its text.
void CParallelText::DeleteFragment(IParallelFragment* fragment)
{
    CParallelFragment* f = Required(fragment);
    RequireChainFragment(f);
    Korv::CPtr<ITextRange> ranges[2] = {f->GetRange(0), f->GetRange(1)};
    // Decided before the deletion, since the test looks at the ranges as they were with their
    // text.
    const bool removable = IsRemovableFragment(ranges[0].Get(), ranges[1].Get());
    // Keeps the fragment alive to the end of the method, even after the chain has dropped its
    // reference.
    Korv::CPtr<CParallelFragment> hold(f);
    for (int side = 0; side < 2; ++side)
        if (!ranges[side]->IsEmpty())
            m_documents[side]->ReplaceText({}, ranges[side]->GetStart(), ranges[side]->GetEnd(), nullptr, 0);
    if (removable)
    {
        // Recorded while the fragment is still linked, so its place in the chain can still be
        // read.
        RecordDeleteFragmentUndo(this, f);
        RemoveFragments(f, f, true);
    }
    TestIntegrity();
}

// Keeps two structures in step: the previous and next links, and the array that owns the
// fragments. Both must show the same order. Ranges are not adjusted, so the caller supplies a
// fragment that fits the place.
void CParallelText::InsertFragment(CParallelFragment* after, CParallelFragment* fragment)
{
    KORV_ASSERT(fragment && !Contains(fragment));
    int index = 0;
    if (after)
    {
        RequireChainFragment(after);
        index = IndexOf(after) + 1;
        CParallelFragment* next = after->GetNextLink();
        fragment->SetNextLink(next);
        if (next)
            next->SetPreviousLink(fragment);
        after->SetNextLink(fragment);
        fragment->SetPreviousLink(after);
    }
    else
    {
        CParallelFragment* next = m_fragments.GetSize() ? m_fragments[0].Get() : nullptr;
        fragment->SetPreviousLink(nullptr);
        fragment->SetNextLink(next);
        if (next)
            next->SetPreviousLink(fragment);
    }
    m_fragments.InsertAt(index, Korv::CPtr<CParallelFragment>(fragment));
    RecordInsertFragmentUndo(this, fragment);
    // The event takes two fragments; a single insertion passes the same one twice.
    Fire(&IParallelTextNotification::OnFragmentInserted, static_cast<IParallelFragment*>(fragment),
         static_cast<IParallelFragment*>(fragment));
}

// Takes the run first..last out of links and array. Removing B and C from A B C D first links A
// with C, then A with D. No undo step is recorded here, so that is up to the caller.
void CParallelText::RemoveFragments(CParallelFragment* first, CParallelFragment* last, bool notify)
{
    // As when copying a run, a first that directly follows last means there is nothing to do.
    if (!first || first == last->GetNextLink())
        return;
    CParallelFragment* before = first->GetPreviousLink();
    for (CParallelFragment* f = first;;)
    {
        CParallelFragment* next = f->GetNextLink();
        if (before)
            before->SetNextLink(next);
        if (next)
            next->SetPreviousLink(before);
        // Held through the notification: the array's reference goes now.
        Korv::CPtr<CParallelFragment> removed(f);
        const int index = IndexOf(f);
        KORV_ASSERT(index >= 0);
        m_fragments.RemoveAt(index);
        if (notify)
            Fire(&IParallelTextNotification::OnFragmentRemoved, static_cast<IParallelFragment*>(f));
        if (f == last)
            break;
        f = next;
        KORV_ASSERT(f);
    }
}

// Makes sure the last ordinary fragment has text on both sides. A trailing auxiliary fragment with
// text is skipped and the one before it is taken, which must exist.
void CParallelText::FillEmptyLastFragment()
{
    const int n = m_fragments.GetSize();
    KORV_ASSERT(n > 0);
    CParallelFragment* target = m_fragments[n - 1].Get();
    if (GetAuxFragment() && !target->IsEmpty())
    {
        target = target->GetPreviousLink();
        KORV_ASSERT(target);
    }
    FillEmptySide(target, 0);
    FillEmptySide(target, 1);
    TestIntegrity();
}

void CParallelText::FillEmptySide(CParallelFragment* fragment, int side)
{
    if (!fragment->IsSideEmpty(side))
        return;
    // The nearest earlier fragment with text on this side gives up its last position. If there is
    // none the assertion fails, so an entirely empty side cannot be repaired this way.
    CParallelFragment* giver = fragment->FindPreviousWithText(side);
    KORV_ASSERT(giver);
    MoveParagraphMark(giver, fragment, side, 0);
}

// Shifts the border between two touching ranges by one position. From 0 to 8 and 8 to 12,
// direction 0 gives 0 to 7 and 7 to 12, and any other value 0 to 9 and 9 to 12. The fragment that
// gives must not be empty.
void CParallelText::MoveParagraphMark(CParallelFragment* from, CParallelFragment* to, int side, int direction)
{
    KORV_ASSERT(from && to);
    side = CheckedSide(side);
    Korv::CPtr<ITextRange> rf = from->GetRange(side), rt = to->GetRange(side);
    KORV_ASSERT(IsSamePlace(rf->GetEnd(), rt->GetStart()));
    if (direction == 0)
    {
        KORV_ASSERT(!rf->IsEmpty());
        Korv::CPtr<ITextPosition> p = ClonedMove(rf->GetEnd(), -1);
        // The receiving fragment is extended before the giving one is cut back; the other branch
        // keeps the same order.
        to->AssignRange(side, p.Get(), rt->GetEnd());
        from->SetRange(side, rf->GetStart(), p.Get());
    }
    else
    {
        KORV_ASSERT(!rt->IsEmpty());
        Korv::CPtr<ITextPosition> p = ClonedMove(rf->GetEnd(), 1);
        from->AssignRange(side, rf->GetStart(), p.Get());
        to->SetRange(side, p.Get(), rt->GetEnd());
    }
    RecordChangeParagraphSignFragmentUndo(this, from, to, side, direction);
    Fire(&IParallelTextNotification::OnParagraphMarkMoved, static_cast<IParallelFragment*>(from),
         static_cast<IParallelFragment*>(to), side);
}

// Documents and fragments must change together. Between the two events some fragments still have
// their old sides, so chain and documents do not yet agree.
void CParallelText::SwapSides()
{
    Fire(&IParallelTextNotification::OnBeforeSidesSwapped);
    std::swap(m_documents[0], m_documents[1]);
    for (int i = 0; i < m_fragments.GetSize(); ++i)
        m_fragments[i]->SwapSides();
    Fire(&IParallelTextNotification::OnAfterSidesSwapped);
}

// A cut at the very end leaves the fragment all its text and adds an empty one behind it.
void CParallelText::OpenFragmentAfter(CParallelFragment* fragment)
{
    CPositionArray positions[2];
    for (int side = 0; side < 2; ++side)
        positions[side].Add(fragment->GetRange(side)->GetEnd()->Clone());
    SplitFragmentInto(fragment, positions[0], positions[1], nullptr);
}

// A cut at the very start leaves the fragment passed in empty, and the new piece behind it takes
// all the text. Callers that go on working with the text must therefore move to the next fragment.
void CParallelText::OpenFragmentBefore(CParallelFragment* fragment)
{
    CPositionArray positions[2];
    for (int side = 0; side < 2; ++side)
        positions[side].Add(fragment->GetRange(side)->GetStart()->Clone());
    SplitFragmentInto(fragment, positions[0], positions[1], nullptr);
}
} // namespace Text
