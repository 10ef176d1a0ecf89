// The paragraph pieces of a range: each paragraph the range touches, in reading order, with the
// span [begin, end) of its characters that the range covers. Empty spans are not visited, so a
// range that ends at offset 0 of a paragraph does not touch it.
#pragma once

#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/textposition.h"

namespace Text
{
// Run searches flag: stop at the end of the start's paragraph.
constexpr int stopAtParagraphEnd = 0x1;

// The paragraph and offset of an engine position.
struct CPlace
{
    CParagraph* Paragraph;
    int Offset;
};

inline CPlace PlaceOf(ITextPosition* position)
{
    KORV_ASSERT(position);
    const CTextPosition& engine = CTextPosition::FromInterface(position);
    CParagraph* paragraph = engine.GetParagraphObject();
    KORV_ASSERT(paragraph);
    return {paragraph, engine.GetOffset()};
}

// The walk's first span must not be empty: forward, a start at its paragraph's end is moved to
// offset 0 of the next paragraph; backward, an end at offset 0 to the previous paragraph's end.
Korv::CPtr<ITextPosition> NormalizedPiecePosition(ITextPosition* position, bool backward);

// A range inside one paragraph of a document (its end may stand at the start of the next one):
// its one piece, visited without the walk's normalized copies. False when the range is not such.
template <class F> bool VisitSingleParagraph(ITextPosition* start, ITextPosition* end, F& visit)
{
    const CTextPosition& from = CTextPosition::FromInterface(start);
    const CTextPosition& to = CTextPosition::FromInterface(end);
    CParagraph* paragraph = from.GetParagraphObject();
    if (!paragraph || !to.GetParagraphObject() || !paragraph->IsInDocument() ||
        from.GetOffset() >= paragraph->GetLength())
        return false;
    CParagraph* last = nullptr;
    int stop = 0;
    to.NormalizeBackward(last, stop);
    if (last != paragraph)
        return false;
    const Korv::CPtr<CParagraph> keep(paragraph);
    if (from.GetOffset() < stop)
        visit(paragraph, from.GetOffset(), stop);
    return true;
}

// Calls visit(paragraph, begin, end) for each piece of [start, end), backward from the end when
// asked; visit answers false to stop the walk.
template <class F> void ForEachPiece(ITextPosition* start, ITextPosition* end, bool backward, F&& visit)
{
    KORV_ASSERT(start && end);
    if (start->IsEqual(end) || VisitSingleParagraph(start, end, visit))
        return;
    Korv::CPtr<ITextPosition> from =
        backward ? Korv::CPtr<ITextPosition>(start) : NormalizedPiecePosition(start, false);
    Korv::CPtr<ITextPosition> to =
        backward ? NormalizedPiecePosition(end, true) : Korv::CPtr<ITextPosition>(end);
    CParagraphRangeIterator it(from.Get(), to.Get());
    int b = 0, e = 0;
    for (CParagraph* p = backward ? it.Last(b, e) : it.First(b, e); p;
         p = backward ? it.Previous(b, e) : it.Next(b, e))
        if (!visit(p, b, e))
            return;
}
} // namespace Text
