// Copying text and fragments: fragments are duplicated inside a repeat-object operation that maps
// the source documents to the target's, and the text copied in the same operation carries the
// copies; the listener then builds the copies' ranges as the copied paragraphs arrive.
#include "parallel/paralleltext.h"

#include "engine/documentimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"

namespace Text
{
void CParallelText::CopyFragments(CParallelText& target, CParallelFragment* after, CParallelFragment* first,
                                  CParallelFragment* last)
{
    CRepeatObjectCollection& operation = CRepeatObjectCollection::Current();
    if (!first || first == last->GetNextLink())
        return;
    for (CParallelFragment* f = first;; f = f->GetNextLink())
    {
        KORV_ASSERT(f);
        Korv::CPtr<Korv::IObject> duplicate = operation.DuplicateOnce(static_cast<IParallelFragment*>(f));
        auto* copy = dynamic_cast<CParallelFragment*>(duplicate.Get());
        KORV_ASSERT(copy);
        copy->SetDocuments(target.m_documents[0].Get(), target.m_documents[1].Get());
        target.InsertFragment(after, copy);
        after = copy;
        if (f == last)
            break;
    }
}

void CParallelText::RebuildFragmentsByParagraph()
{
    Korv::CPtr<ITextPosition> start0 = m_documents[0]->GetStart(), end0 = m_documents[0]->GetEnd();
    Korv::CPtr<ITextPosition> start1 = m_documents[1]->GetStart(), end1 = m_documents[1]->GetEnd();
    KORV_ASSERT(start0 && start1);
    CParagraphRangeIterator walk0(start0.Get(), end0.Get());
    CParagraphRangeIterator walk1(start1.Get(), end1.Get());
    CPositionArray positions0, positions1;
    int b, e;
    // The first paragraphs open the one fragment that is split.
    walk0.First(b, e);
    walk1.First(b, e);
    for (;;)
    {
        CParagraph* p0 = walk0.Next(b, e);
        CParagraph* p1 = walk1.Next(b, e);
        if (!p0 || !p1)
            break;
        positions0.Add(m_documents[0]->CreatePosition(p0, 0));
        positions1.Add(m_documents[1]->CreatePosition(p1, 0));
    }
    Reset();
    SplitFragmentInto(m_fragments[0].Get(), positions0, positions1, nullptr);
}

void CParallelText::FillGaps()
{
    Korv::CPtr<ITextRange> previous[2];
    for (int side = 0; side < 2; ++side)
    {
        Korv::CPtr<ITextPosition> start = m_documents[side]->GetStart();
        KORV_ASSERT(start);
        previous[side] = m_documents[side]->CreateRange(start.Get(), start.Get());
    }
    for (int i = 0; i < m_fragments.GetSize(); ++i)
    {
        CParallelFragment* fragment = m_fragments[i].Get();
        Korv::CPtr<ITextRange> ranges[2] = {fragment->GetRange(0), fragment->GetRange(1)};
        if (!IsSamePlace(ranges[0]->GetStart(), previous[0]->GetEnd()) ||
            !IsSamePlace(ranges[1]->GetStart(), previous[1]->GetEnd()))
        {
            Korv::CPtr<CParallelFragment> gap(new CParallelFragment(
                m_documents[0].Get(), previous[0]->GetEnd(), ranges[0]->GetStart(), m_documents[1].Get(),
                previous[1]->GetEnd(), ranges[1]->GetStart()));
            InsertFragment(fragment->GetPreviousLink(), gap.Get());
            ++i;
        }
        previous[0] = ranges[0];
        previous[1] = ranges[1];
    }
    Korv::CPtr<ITextPosition> ends[2] = {m_documents[0]->GetEnd(), m_documents[1]->GetEnd()};
    if (!IsSamePlace(previous[0]->GetEnd(), ends[0].Get()) || !IsSamePlace(previous[1]->GetEnd(), ends[1].Get()))
    {
        const int n = m_fragments.GetSize();
        Korv::CPtr<CParallelFragment> gap(new CParallelFragment(m_documents[0].Get(), previous[0]->GetEnd(),
                                                                ends[0].Get(), m_documents[1].Get(),
                                                                previous[1]->GetEnd(), ends[1].Get()));
        InsertFragment(n ? m_fragments[n - 1].Get() : nullptr, gap.Get());
    }
}

void CParallelText::ReplaceSide1Range(ITextRange* source, ITextRange* target)
{
    KORV_ASSERT(source && target);
    for (ITextRange* range : {source, target})
        KORV_ASSERT(range->GetStart()->GetParagraph() == range->GetEnd()->GetParagraph());
    Korv::CArray<Korv::CPtr<ITextRange>> ranges;
    ranges.Add(m_documents[0]->CreateRange(source->GetStart(), source->GetEnd()));
    Korv::CPtr<ITextDocument> copy = m_documents[0]->CreateDocumentFromRanges(ranges, true);
    IParallelFragment* fragment = GetFragmentAt(1, target->GetStart());
    KORV_ASSERT(fragment);
    Korv::CPtr<IAttributePattern> pattern = fragment->CreateAttributePattern();
    m_documents[1]->InsertDocument(copy.Get(), target->GetStart(), target->GetEnd(), pattern.Get());
}
} // namespace Text
