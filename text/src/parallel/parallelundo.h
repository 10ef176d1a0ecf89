// Undo events of a parallel text's own chain and their recording functions. The text changes that
// the chain operations make inside the documents are recorded by the documents themselves.
// Events name the parallel text without holding it: the text holds the receiver that holds them.
#pragma once

#include "parallel/parallelfragment.h"

#include <text/parallel.h>
#include <text/undo.h>

namespace Text
{
class CParallelText;

// The count is the number of fragments that follow first after the split, not the number of
// pieces: a split into three passes 2.
TEXT_API void RecordSplitFragmentUndo(IParallelText* text, IParallelFragment* first, int count);
// Call it while first through last are still linked and have their old ranges, as the event copies
// the starts at once.
TEXT_API void RecordMergeFragmentsUndo(IParallelText* text, IParallelFragment* first,
                                       IParallelFragment* last);
TEXT_API void RecordSplitCellUndo(IParallelText* text, int side, IParallelFragment* target,
                                  IParallelFragment* first, IParallelFragment* last);
// Also recorded before the merge: the starts on the given side are read from the chain
// immediately.
TEXT_API void RecordMergeCellsUndo(IParallelText* text, int side, IParallelFragment* first,
                                   IParallelFragment* last, IParallelFragment* target);
// The flag gives the direction of the move being recorded, not that of its undo.
TEXT_API void RecordMoveFragmentUndo(IParallelText* text, int side, IParallelFragment* fragment,
                                     bool toPrevious);
TEXT_API void RecordInsertFragmentUndo(IParallelText* text, IParallelFragment* fragment);
// Call it before the fragment is unlinked, because the event takes its place from the previous
// link.
TEXT_API void RecordDeleteFragmentUndo(IParallelText* text, IParallelFragment* fragment);
TEXT_API void RecordChangeParagraphSignFragmentUndo(IParallelText* text, IParallelFragment* from,
                                                    IParallelFragment* to, int side, int direction);

using CFragmentRef = Korv::CPtr<CParallelFragment>;

class TEXT_API CSplitFragmentUndoEvent : public IUndoEvent
{
public:
    CSplitFragmentUndoEvent(CParallelText* text, CParallelFragment* first, int count)
        : m_text(text), m_first(first), m_count(count)
    {
    }
    void Undo() override;

private:
    CParallelText* m_text;
    CFragmentRef m_first;
    int m_count;
};

// Keeps what a split needs to restore the merged fragments: where each one after the first began
// on both sides, and the fragment objects themselves.
class TEXT_API CMergeFragmentsUndoEvent : public IUndoEvent
{
public:
    CMergeFragmentsUndoEvent(CParallelText* text, CParallelFragment* first, CParallelFragment* last);
    void Undo() override;

private:
    CParallelText* m_text;
    CFragmentRef m_first;
    CPositionArray m_starts0;
    CPositionArray m_starts1;
    // Without the first fragment, and in step with both start arrays: merging A, B, C leaves B and
    // C here and two starts per side. The references keep the fragments alive once they have left
    // the chain.
    Korv::CArray<CFragmentRef> m_fragments;
};

class TEXT_API CSplitCellUndoEvent : public IUndoEvent
{
public:
    CSplitCellUndoEvent(CParallelText* text, int side, CParallelFragment* target, CParallelFragment* first,
                        CParallelFragment* last)
        : m_text(text), m_side(side), m_target(target), m_first(first), m_last(last)
    {
    }
    void Undo() override;

private:
    CParallelText* m_text;
    int m_side;
    // Held as fragments instead of a count, so the undo passes them on without walking the chain.
    CFragmentRef m_target, m_first, m_last;
};

// Works on one side only, so it saves a single start array and no list of fragments to bring back.
class TEXT_API CMergeCellsUndoEvent : public IUndoEvent
{
public:
    CMergeCellsUndoEvent(CParallelText* text, int side, CParallelFragment* first, CParallelFragment* last,
                         CParallelFragment* target);
    void Undo() override;

private:
    CParallelText* m_text;
    int m_side;
    CFragmentRef m_target, m_first;
    // One start for each fragment after m_first up to the last merged one. The last fragment
    // itself is not kept, as the number of starts already tells how far the cells reached.
    CPositionArray m_starts;
};

class TEXT_API CMoveFragmentUndoEvent : public IUndoEvent
{
public:
    CMoveFragmentUndoEvent(CParallelText* text, int side, CParallelFragment* fragment, bool toPrevious)
        : m_text(text), m_side(side), m_fragment(fragment), m_toPrevious(toPrevious)
    {
    }
    void Undo() override;

private:
    CParallelText* m_text;
    int m_side;
    // The fragment named in the original move; the undo acts on its neighbour instead, so it must
    // be linked in the chain by then.
    CFragmentRef m_fragment;
    bool m_toPrevious;
};

class TEXT_API CInsertFragmentUndoEvent : public IUndoEvent
{
public:
    CInsertFragmentUndoEvent(CParallelText* text, CParallelFragment* fragment)
        : m_text(text), m_fragment(fragment)
    {
    }
    void Undo() override;

private:
    CParallelText* m_text;
    CFragmentRef m_fragment;
};

// Remembers the place by the neighbour rather than by an index, so that neighbour must be back in
// the chain when the undo runs.
class TEXT_API CDeleteFragmentUndoEvent : public IUndoEvent
{
public:
    CDeleteFragmentUndoEvent(CParallelText* text, CParallelFragment* fragment)
        : m_text(text), m_fragment(fragment), m_previous(fragment->GetPreviousLink())
    {
    }
    void Undo() override;

private:
    CParallelText* m_text;
    // This reference keeps the deleted fragment alive, so the undo puts back the same object.
    CFragmentRef m_fragment;
    // Null if nothing preceded the fragment; InsertFragment then receives null as its `after`.
    CFragmentRef m_previous;
};

class TEXT_API CChangeParagraphSignFragmentUndoEvent : public IUndoEvent
{
public:
    CChangeParagraphSignFragmentUndoEvent(CParallelText* text, CParallelFragment* from, CParallelFragment* to,
                                          int side, int direction)
        : m_text(text), m_from(from), m_to(to), m_side(side), m_direction(direction)
    {
    }
    void Undo() override;

private:
    CParallelText* m_text;
    CFragmentRef m_from, m_to;
    int m_side;
    // Effectively two-valued: the undo only tells 0 from everything else.
    int m_direction;
};
} // namespace Text
