/*
 * Keeps one fragment's stored range on both sides in step with the runs of the fragment attribute
 * in the two documents. Given positions pass through MakeRange, which brings them to one normal
 * form and turns an empty stretch into null. AssignRange also writes the attribute into the
 * document, while SetRange and the paragraph reactions ExtendToRun, IncludeParagraph and
 * ExcludeParagraph move the stored ends alone. GetRange reads that state back and, for an empty
 * side, derives a place from earlier fragments of the chain. The documents have to be set first,
 * since both the side lookup and the attribute write go through m_documents.
 */
#include "parallel/parallelfragment.h"

#include "engine/attributepattern.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"

#include <korv/exception.h>

namespace Text
{
int CheckedSide(int side)
{
    KORV_ASSERT(side == 0 || side == 1);
    return side;
}

namespace
{
// The position's place normalized over attached paragraphs only: a paragraph that is leaving the
// document while the listener reacts is still linked, and must not take a range's end.
void NormalizeForward(const ITextPosition* position, CParagraph*& paragraph, int& offset)
{
    const CTextPosition& engine = CTextPosition::FromInterface(position);
    paragraph = engine.GetParagraphObject();
    offset = engine.GetOffset();
    KORV_ASSERT(paragraph);
    // With paragraph A of length 5 followed by B, (A,5) becomes (B,0) while (A,4) stays. The end
    // of the last paragraph stays too, having no next paragraph to move to.
    if (offset < paragraph->GetLength() || !paragraph->GetDocument())
        return;
    CParagraphIterator walk(paragraph);
    if (CParagraph* next = walk.NextLeafParagraph(true))
    {
        paragraph = next;
        offset = 0;
    }
}

// The reverse step: (B,0) becomes (A,5) when A of length 5 precedes B. It expects the non-null
// paragraph that NormalizeForward has delivered.
void NormalizeBackward(CParagraph*& paragraph, int& offset)
{
    if (offset > 0 || !paragraph->GetDocument())
        return;
    CParagraphIterator walk(paragraph);
    if (CParagraph* previous = walk.PreviousLeafParagraph(true))
    {
        paragraph = previous;
        offset = previous->GetLength();
    }
}
} // namespace

bool IsSamePlace(const ITextPosition* a, const ITextPosition* b)
{
    CParagraph *pa, *pb;
    int oa, ob;
    NormalizeForward(a, pa, oa);
    NormalizeForward(b, pb, ob);
    return pa == pb && oa == ob;
}

CParallelFragment::CParallelFragment(CTextDocument* document0, ITextPosition* start0, ITextPosition* end0,
                                     CTextDocument* document1, ITextPosition* start1, ITextPosition* end1)
{
    // AssignRange asserts the side's document and writes the attribute through it, so the
    // documents come before both ranges.
    SetDocuments(document0, document1);
    AssignRange(0, start0, end0);
    AssignRange(1, start1, end1);
}

CParallelFragment* CParallelFragment::FromInterface(IParallelFragment* fragment)
{
    if (!fragment)
        return nullptr;
    auto* engine = dynamic_cast<CParallelFragment*>(fragment);
    KORV_ASSERT(engine);
    return engine;
}

ITextDocument* CParallelFragment::GetDocument(int side)
{
    return m_documents[CheckedSide(side)];
}

bool CParallelFragment::FindInParagraph(int* start, int* end, IBlock* paragraph)
{
    KORV_ASSERT(start && end && paragraph);
    ITextDocument* document = paragraph->GetDocument();
    KORV_ASSERT(document && (document == m_documents[0] || document == m_documents[1]));
    CParagraph* engine = CBlock::FromInterface(paragraph)->AsParagraph();
    KORV_ASSERT(engine);
    return FindRun(engine, *start, *end);
}

Korv::CPtr<ITextRange> CParallelFragment::GetRange(int side)
{
    // Any nonzero side means 1 here, as in the inline accessors, instead of failing as CheckedSide
    // does.
    side = side ? 1 : 0;
    Korv::CPtr<CTextRange> range;
    if (m_ranges[side])
        range = MakeRange(m_ranges[side]->GetStart(), m_ranges[side]->GetEnd(), false);
    else
    {
        Korv::CPtr<ITextPosition> at;
        // An empty side collapses to the end of the nearest earlier fragment with text on it. That
        // fragment has a stored range, so the nested GetRange takes the first branch and goes no
        // deeper.
        if (CParallelFragment* previous = FindPreviousWithText(side))
            at = previous->GetRange(side)->GetEnd()->Clone();
        else
        {
            // With no text before it, the empty side lies at the document's start; a document that
            // has no start position fails the assertion below.
            KORV_ASSERT(m_documents[side]);
            at = m_documents[side]->GetStart();
            KORV_ASSERT(at);
        }
        range = new CTextRange(at.Get(), at->Clone().Get());
    }
    CParagraph* paragraph;
    int offset;
    // MakeRange left the end backward, so it is turned forward again to coincide with the start of
    // the following fragment. A fragment that fills paragraph A of length 5 is stored with the end
    // (A,5) but returned with (B,0).
    NormalizeForward(range->GetEnd(), paragraph, offset);
    range->SetEnd(Korv::CPtr<ITextPosition>(new CTextPosition(paragraph, offset)).Get());
    return range;
}

Korv::CPtr<IAttributePattern> CParallelFragment::CreateAttributePattern()
{
    Korv::CPtr<CAttributePattern> pattern(new CAttributePattern(this));
    pattern->InitFromFragment(fragmentAttributeName, static_cast<IParallelFragment*>(this));
    return pattern;
}

Korv::CPtr<Korv::IObject> CParallelFragment::Duplicate()
{
    CRepeatObjectCollection& operation = CRepeatObjectCollection::Current();
    Korv::CPtr<CParallelFragment> copy(new CParallelFragment());
    // Ranges and chain links are left out of the copy: they describe the original's text. A side
    // without a document stays null.
    for (int side = 0; side < 2; ++side)
        if (m_documents[side])
            copy->m_documents[side] = dynamic_cast<CTextDocument*>(
                operation.FindDuplicate(static_cast<ITextDocument*>(m_documents[side])));
    DuplicateAttributesTo(*copy);
    return Korv::CPtr<Korv::IObject>(static_cast<IParallelFragment*>(copy.Get()));
}

Korv::CPtr<Korv::IObject> CParallelFragment::GetValueForInsertedText(ITextDocument*, ITextPosition* start,
                                                                     ITextPosition* end)
{
    KORV_ASSERT(start && end);
    IParallelFragment* self = this;
    // An empty insertion at offset 0 is accepted without looking at the neighbouring characters.
    if (start->IsEqual(end) && start->GetOffset() == 0)
        return Korv::CPtr<Korv::IObject>(self);
    // A replacement over text of several fragments asks each of them: the new text joins the
    // fragment the replaced text begins in, so that every character keeps exactly one fragment.
    CParagraph* paragraph;
    int offset;
    NormalizeForward(start, paragraph, offset);
    // With F on 0 to 5 and G on 5 to 10, replacing 2 to 8 gives F itself and G null. An insertion
    // at 5 goes to G, because the character after the place decides. At the end of the last
    // paragraph there is no such character and the result is null.
    if (offset < paragraph->GetLength() && paragraph->GetObjectAt(fragmentAttributeName, offset) == self)
        return Korv::CPtr<Korv::IObject>(self);
    return nullptr;
}

bool CParallelFragment::IsValidFor(ITextDocument* document)
{
    // The null test is needed because the document slots of a default-built fragment are null as
    // well and would match a null argument.
    return document && (document == m_documents[0] || document == m_documents[1]);
}

void CParallelFragment::Serialize(Korv::CArchive& ar)
{
    CAttributedObject::Serialize(ar);
}

void CParallelFragment::SetDocuments(CTextDocument* document0, CTextDocument* document1)
{
    KORV_ASSERT(document0 && document1);
    m_documents[0] = document0;
    m_documents[1] = document1;
}

Korv::CPtr<CTextRange> CParallelFragment::MakeRange(ITextPosition* start, ITextPosition* end,
                                                    bool emptyAsNull)
{
    KORV_ASSERT(start && end);
    CParagraph *sp, *ep;
    int so, eo;
    NormalizeForward(start, sp, so);
    NormalizeForward(end, ep, eo);
    Korv::CPtr<ITextPosition> first(new CTextPosition(sp, so));
    // Emptiness is judged after both ends are forward, so (A,5) to (B,0) counts as empty although
    // the paragraphs differ.
    if (sp == ep && so == eo)
    {
        if (emptyAsNull)
            return nullptr;
        return Korv::CPtr<CTextRange>(new CTextRange(first.Get(), first->Clone().Get()));
    }
    // A range from (A,0) to (B,0) is made to end at (A,5). The end paragraph then holds text of
    // the range, which IncludeParagraph and ExcludeParagraph rely on when they compare it with a
    // changed paragraph.
    NormalizeBackward(ep, eo);
    Korv::CPtr<ITextPosition> last(new CTextPosition(ep, eo));
    return Korv::CPtr<CTextRange>(new CTextRange(first.Get(), last.Get()));
}

void CParallelFragment::AssignRange(int side, ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    side = CheckedSide(side);
    Korv::CPtr<CTextRange> range = MakeRange(start, end, true);
    // The range is stored before the attribute is laid, so listeners told of the change already
    // find the new one. The local pointer keeps its positions alive even if a reaction replaces
    // the stored range.
    m_ranges[side] = range;
    if (range)
    {
        KORV_ASSERT(m_documents[side]);
        m_documents[side]->SetObjectAttribute(fragmentAttributeName, static_cast<IParallelFragment*>(this),
                                              range->GetStart(), range->GetEnd());
    }
}

void CParallelFragment::SetRange(int side, ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    m_ranges[CheckedSide(side)] = MakeRange(start, end, true);
}

void CParallelFragment::SetRangeFrom(int side, ITextRange* range)
{
    if (range)
        SetRange(side, range->GetStart(), range->GetEnd());
    else
        m_ranges[CheckedSide(side)].Reset();
}

CParallelFragment* CParallelFragment::FindPreviousWithText(int side) const
{
    for (CParallelFragment* f = m_previous; f; f = f->m_previous)
        if (!f->IsSideEmpty(side))
            return f;
    return nullptr;
}

void CParallelFragment::SwapSides()
{
    // Documents and ranges have to swap together, because SideOf finds the range's index by
    // comparing documents. The attribute values in the text name the fragment and not the side, so
    // they need no change.
    std::swap(m_documents[0], m_documents[1]);
    std::swap(m_ranges[0], m_ranges[1]);
}

int CParallelFragment::SideOf(CParagraph* paragraph) const
{
    KORV_ASSERT(paragraph);
    // A paragraph outside document 0 counts as side 1, so callers must pass a paragraph of one of
    // the two documents.
    return paragraph->GetDocument() == static_cast<ITextDocument*>(m_documents[0]) ? 0 : 1;
}

bool FindFragmentRun(CParagraph* paragraph, Korv::IObject* value, int from, int& begin, int& end)
{
    const bool found = value ? paragraph->FindObjectForward(begin, end, fragmentAttributeName, value, from)
                             : paragraph->FindAnyObjectForward(begin, end, fragmentAttributeName, from);
    if (!found)
        return false;
    // The value is read back from the text because the caller may have passed null for any value;
    // the joining below must follow one value.
    Korv::IObject* held = paragraph->GetObjectAt(fragmentAttributeName, begin);
    const int length = paragraph->GetLength();
    // Strips 0 to 3 and 3 to 7 of one value give the run 0 to 7. A next strip at 9 fails b == end
    // and stops the loop.
    for (int b, e;
         end < length && paragraph->FindObjectForward(b, e, fragmentAttributeName, held, end) && b == end;)
        end = e;
    return true;
}

bool CParallelFragment::FindRun(CParagraph* paragraph, int& begin, int& end) const
{
    auto* self = const_cast<IParallelFragment*>(static_cast<const IParallelFragment*>(this));
    return FindFragmentRun(paragraph, self, 0, begin, end);
}

void CParallelFragment::StoreRange(int side, ITextPosition* start, ITextPosition* end)
{
    // MakeRange builds new positions before the old range is released, so callers may pass an end
    // taken from the stored range itself.
    m_ranges[side] = MakeRange(start, end, true);
}

namespace
{
Korv::CPtr<ITextPosition> At(CParagraph* paragraph, int offset)
{
    return Korv::CPtr<ITextPosition>(new CTextPosition(paragraph, offset));
}

CParagraph* ParagraphOf(ITextPosition* position)
{
    return CTextPosition::FromInterface(position).GetParagraphObject();
}
} // namespace

// Widens the range and leaves it alone when the paragraph has no run. With 3 to 10 stored and a
// run of 0 to 7 in the same paragraph, the start moves to 0 and the end stays at 10.
void CParallelFragment::ExtendToRun(CParagraph* paragraph)
{
    int rs, re;
    if (!FindRun(paragraph, rs, re))
        return;
    const int side = SideOf(paragraph);
    Korv::CPtr<ITextPosition> runStart = At(paragraph, rs), runEnd = At(paragraph, re);
    CTextRange* range = m_ranges[side].Get();
    if (!range)
        StoreRange(side, runStart.Get(), runEnd.Get());
    else if (runStart->Compare(range->GetStart()) < 0)
        StoreRange(side, runStart.Get(), range->GetEnd());
    else if (range->GetEnd()->Compare(runEnd.Get()) < 0)
        StoreRange(side, range->GetStart(), runEnd.Get());
}

void CParallelFragment::IncludeParagraph(CParagraph* paragraph)
{
    int rs, re;
    // The call inside the assertion fills rs and re, so it must be evaluated for the rest to work.
    KORV_ASSERT(FindRun(paragraph, rs, re));
    const int side = SideOf(paragraph);
    Korv::CPtr<ITextPosition> runStart = At(paragraph, rs), runEnd = At(paragraph, re);
    Korv::CPtr<CTextRange> range = m_ranges[side];
    if (!range)
    {
        StoreRange(side, runStart.Get(), runEnd.Get());
        return;
    }
    ITextPosition* start = range->GetStart();
    ITextPosition* end = range->GetEnd();
    const bool startsHere = ParagraphOf(start) == paragraph;
    const bool endsHere = ParagraphOf(end) == paragraph;
    if (startsHere)
    {
        // A run that stops before the paragraph's end cannot continue into later paragraphs, so it
        // also fixes the range's end. In a paragraph of length 10, a run of 4 to 8 gives exactly
        // that range, while a run of 4 to 10 keeps an end lying further on.
        if (endsHere || re < paragraph->GetLength())
            StoreRange(side, runStart.Get(), runEnd.Get());
        else
            StoreRange(side, runStart.Get(), end);
    }
    else if (endsHere)
        StoreRange(side, start, runEnd.Get());
    else if (runStart->Compare(start) < 0)
    {
        // The range grows backward over an earlier paragraph, so the run must reach that
        // paragraph's end and the old start must sit at a paragraph's beginning, or the range
        // would cover foreign text.
        KORV_ASSERT(start->GetOffset() == 0 && re == paragraph->GetLength());
        StoreRange(side, runStart.Get(), end);
    }
    else if (runEnd->Compare(end) > 0)
    {
        // Growing forward needs a run that begins at the paragraph's start. A paragraph strictly
        // inside the range reaches neither branch and changes nothing.
        KORV_ASSERT(rs == 0);
        StoreRange(side, start, runEnd.Get());
    }
}

void CParallelFragment::ExcludeParagraph(CParagraph* paragraph)
{
    const int side = SideOf(paragraph);
    Korv::CPtr<CTextRange> range = m_ranges[side];
    if (!range)
        return;
    CParagraph* startParagraph = ParagraphOf(range->GetStart());
    CParagraph* endParagraph = ParagraphOf(range->GetEnd());
    // For a range over A, B and C, losing A moves the start to B's run, losing C moves the end to
    // B's run, and losing B changes nothing. The search walks from the given paragraph, so this
    // must run while it is still linked.
    if (startParagraph == paragraph && endParagraph == paragraph)
        m_ranges[side].Reset();
    else if (startParagraph == paragraph)
        StoreRange(side, FindRunStartAfter(paragraph, endParagraph).Get(), range->GetEnd());
    else if (endParagraph == paragraph)
        StoreRange(side, range->GetStart(), FindRunEndBefore(paragraph, startParagraph).Get());
}

Korv::CPtr<ITextPosition> CParallelFragment::FindRunStartAfter(CParagraph* paragraph, CParagraph* last) const
{
    return FindRunBeside(paragraph, last, true);
}

Korv::CPtr<ITextPosition> CParallelFragment::FindRunEndBefore(CParagraph* paragraph, CParagraph* first) const
{
    return FindRunBeside(paragraph, first, false);
}

// The start of this fragment's run in the nearest attached paragraph after the given one, or the
// end of its run in the nearest one before; reaching the range's other end paragraph without one,
// or the end of the walk, is an internal error.
Korv::CPtr<ITextPosition> CParallelFragment::FindRunBeside(CParagraph* paragraph, CParagraph* stop,
                                                           bool forward) const
{
    CParagraphIterator walk(paragraph);
    for (;;)
    {
        CParagraph* next = forward ? walk.NextLeafParagraph(true) : walk.PreviousLeafParagraph(true);
        KORV_ASSERT(next);
        int rs, re;
        if (FindRun(next, rs, re))
            return At(next, forward ? rs : re);
        // The stop is tested after its own run was looked for, since the range's other end
        // paragraph may be the one that supplies the place.
        KORV_ASSERT(next != stop);
    }
}
} // namespace Text
