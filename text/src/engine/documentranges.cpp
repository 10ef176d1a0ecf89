// How range operations of the document read empty ranges, walk pieces and fix where a search
// from an optional position starts and how far it may go.
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"

#include <algorithm>

namespace Text
{
namespace
{
constexpr int searchInBody = findInBody;
}

// The argument is left as it was; the result is a new position built from the paragraph and offset
// the chosen normalization writes out.
Korv::CPtr<ITextPosition> NormalizedPiecePosition(ITextPosition* position, bool backward)
{
    const CTextPosition& engine = CTextPosition::FromInterface(position);
    CParagraph* paragraph = nullptr;
    int offset = 0;
    if (backward)
        engine.NormalizeBackward(paragraph, offset);
    else
        engine.NormalizeForward(paragraph, offset);
    return Korv::CPtr<ITextPosition>(new CTextPosition(paragraph, offset));
}

// Offset 0 gives a plain copy, so the result never steps into the paragraph before.
Korv::CPtr<ITextPosition> CTextDocument::GetPrecedingCharPosition(ITextPosition* position)
{
    KORV_ASSERT(position);
    Korv::CPtr<ITextPosition> moved = position->Clone();
    if (position->GetOffset() == 0)
        return moved;
    KORV_ASSERT(moved->Move(-1, 0) == -1);
    return moved;
}

// A given position is copied whatever the flags say. Without one, a forward search begins at the
// document's start, and only the backward case looks at the flag.
Korv::CPtr<ITextPosition> CTextDocument::GetSearchStart(ITextPosition* from, int flags, bool backward)
{
    if (from)
        return from->Clone();
    if (!backward)
        return GetStart();
    if (!(flags & searchInBody))
        return GetEnd();
    KORV_ASSERT(m_body);
    Korv::CPtr<ITextRange> range = m_body->GetRange();
    // Null when the body has no range, so callers have to test for it.
    return range ? range->GetEnd()->Clone() : nullptr;
}

Korv::CPtr<ITextRange> CTextDocument::GetSearchScope(ITextPosition* start, int flags, bool backward)
{
    KORV_ASSERT(start);
    if (!(flags & searchInBody))
        return CreateRange(GetStart().Get(), GetEnd().Get());
    CParagraph* paragraph = CTextPosition::FromInterface(start).GetParagraphObject();
    // A backward search reads what lies before the start, so the body comes from the paragraph the
    // backward form names, not from the one stored in the position.
    if (backward)
    {
        int offset = 0;
        CTextPosition::FromInterface(start).NormalizeBackward(paragraph, offset);
    }
    KORV_ASSERT(paragraph);
    IBlock* root = paragraph->GetRoot();
    KORV_ASSERT(root);
    Korv::CPtr<ITextRange> range = root->GetRange();
    KORV_ASSERT(range);
    return range;
}

// Null means there is nothing to search; scope has been set by then all the same.
Korv::CPtr<ITextPosition> CTextDocument::StartRunSearch(ITextPosition* from, int flags,
                                                        Korv::CPtr<ITextRange>& scope)
{
    Korv::CPtr<ITextPosition> start = GetSearchStart(from, flags, false);
    KORV_ASSERT(start);
    scope = GetSearchScope(start.Get(), flags, false);
    if (from && from->IsEqual(scope->GetEnd()))
        return nullptr;
    start = NormalizedPiecePosition(start.Get(), false);
    // At the end of a body searched alone there is nothing left to read.
    if (flags & searchInBody && start->IsEqual(scope->GetEnd()))
        return nullptr;
    return start;
}

// The first piece has to pass alike, or last stays null and the assertion fails. From offset 2 in
// a paragraph of length 6, a run end of 6 equals stop, so the next paragraph is tried; a run end
// of 3 there gives that paragraph and 3. With stopAtMark the walk ends after the first piece.
Korv::CPtr<ITextPosition> CTextDocument::FollowRun(ITextPosition* start, ITextPosition* scopeEnd,
                                                   bool stopAtMark,
                                                   const std::function<bool(CParagraph*, int)>& alike,
                                                   int (CParagraph::*runEnd)(int))
{
    CParagraph* last = nullptr;
    int end = 0;
    ForEachPiece(start, scopeEnd, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     if (!alike(paragraph, begin))
                         return false;
                     last = paragraph;
                     end = (paragraph->*runEnd)(begin);
                     KORV_ASSERT(end >= 0);
                     end = std::min(end, stop);
                     return !stopAtMark && end == stop;
                 });
    KORV_ASSERT(last);
    return CreatePosition(last, end);
}
} // namespace Text
