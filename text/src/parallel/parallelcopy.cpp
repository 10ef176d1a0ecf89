// Copying text and fragments: fragments are duplicated inside a repeat-object operation that maps
// the source documents to the target's, and the text copied in the same operation carries the
// copies; the listener then builds the copies' ranges as the copied paragraphs arrive.
#include "parallel/paralleltext.h"

#include "engine/bodyimpl.h"
#include "engine/documentimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"
#include "engine/textposition.h"

#include <korv/archive.h>
#include <korv/file.h>

namespace Text
{
// Clones the run first..last behind after, or at the head of the target when after is null. The
// caller must already have opened a repeat-object operation and mapped both documents in it,
// because the copies are looked up and made through the current one. Text copied later in the same
// operation then meets these same copies.
void CParallelText::CopyFragments(CParallelText& target, CParallelFragment* after, CParallelFragment* first,
                                  CParallelFragment* last)
{
    CRepeatObjectCollection& operation = CRepeatObjectCollection::Current();
    // A run whose first fragment is the one following last counts as empty, so nothing is copied.
    // When first is not null, last must not be null either.
    if (!first || first == last->GetNextLink())
        return;
    for (CParallelFragment* f = first;; f = f->GetNextLink())
    {
        KORV_ASSERT(f);
        // Asking the operation for the duplicate, rather than constructing one here, keeps a
        // single copy per source fragment for as long as the operation lasts.
        Korv::CPtr<Korv::IObject> duplicate = operation.DuplicateOnce(static_cast<IParallelFragment*>(f));
        auto* copy = dynamic_cast<CParallelFragment*>(duplicate.Get());
        KORV_ASSERT(copy);
        copy->SetDocuments(target.m_documents[0].Get(), target.m_documents[1].Get());
        target.InsertFragment(after, copy);
        // The next copy goes behind this one. Leaving after unchanged would put the copies into
        // the target in reverse order.
        after = copy;
        if (f == last)
            break;
    }
}

// Pairs paragraph i of side 0 with paragraph i of side 1 and stops at the shorter side. With 3
// paragraphs against 5, two position pairs are collected, giving three fragments; the third holds
// paragraph 3 of side 0 and paragraphs 3 to 5 of side 1.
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
    // Reset leaves exactly one fragment spanning both documents, which is what the split needs to
    // start from. With no positions collected the split returns at once and that single fragment
    // stays.
    Reset();
    SplitFragmentInto(m_fragments[0].Get(), positions0, positions1, nullptr);
}

// Makes the chain cover both documents without holes by inserting a fragment wherever a range does
// not begin where the one before it ended. Fragments already in the chain keep their ranges.
void CParallelText::FillGaps()
{
    Korv::CPtr<ITextRange> previous[2];
    for (int side = 0; side < 2; ++side)
    {
        Korv::CPtr<ITextPosition> start = m_documents[side]->GetStart();
        KORV_ASSERT(start);
        // An empty range at the document start stands in for the fragment before the first, so
        // text ahead of the first fragment is found by the same comparison as text between two.
        previous[side] = m_documents[side]->CreateRange(start.Get(), start.Get());
    }
    for (int i = 0; i < m_fragments.GetSize(); ++i)
    {
        CParallelFragment* fragment = m_fragments[i].Get();
        Korv::CPtr<ITextRange> ranges[2] = {fragment->GetRange(0), fragment->GetRange(1)};
        // A hole on one side is enough. If side 0 jumps from 5 to 8 while side 1 continues at 20,
        // the new fragment gets 5 to 8 on side 0 and an empty range at 20 on side 1.
        if (!IsSamePlace(ranges[0]->GetStart(), previous[0]->GetEnd()) ||
            !IsSamePlace(ranges[1]->GetStart(), previous[1]->GetEnd()))
        {
            Korv::CPtr<CParallelFragment> gap(
                new CParallelFragment(m_documents[0].Get(), previous[0]->GetEnd(), ranges[0]->GetStart(),
                                      m_documents[1].Get(), previous[1]->GetEnd(), ranges[1]->GetStart()));
            InsertFragment(fragment->GetPreviousLink(), gap.Get());
            // The gap took index i and pushed the fragment to i + 1. This step together with the
            // loop's own moves on to the fragment that has not been looked at yet.
            ++i;
        }
        previous[0] = ranges[0];
        previous[1] = ranges[1];
    }
    Korv::CPtr<ITextPosition> ends[2] = {m_documents[0]->GetEnd(), m_documents[1]->GetEnd()};
    if (!IsSamePlace(previous[0]->GetEnd(), ends[0].Get()) ||
        !IsSamePlace(previous[1]->GetEnd(), ends[1].Get()))
    {
        const int n = m_fragments.GetSize();
        Korv::CPtr<CParallelFragment> gap(new CParallelFragment(m_documents[0].Get(), previous[0]->GetEnd(),
                                                                ends[0].Get(), m_documents[1].Get(),
                                                                previous[1]->GetEnd(), ends[1].Get()));
        // In an empty chain, previous still marks the document starts, so this one fragment covers
        // both texts completely and is inserted at the head.
        InsertFragment(n ? m_fragments[n - 1].Get() : nullptr, gap.Get());
    }
}

// Replaces a stretch inside one paragraph of side 1 with a copy of a stretch inside one paragraph
// of side 0. The new text belongs to the fragment found at the target's start, not to the fragment
// the source came from.
void CParallelText::ReplaceSide1Range(ITextRange* source, ITextRange* target)
{
    KORV_ASSERT(source && target);
    for (ITextRange* range : {source, target})
        KORV_ASSERT(range->GetStart()->GetParagraph() == range->GetEnd()->GetParagraph());
    IParallelFragment* fragment = GetFragmentAt(1, target->GetStart());
    KORV_ASSERT(fragment);
    // The fragment and its pattern are fetched before the text changes, while the target's start
    // still identifies the place being replaced.
    Korv::CPtr<IAttributePattern> pattern = fragment->CreateAttributePattern();
    // An empty source only takes the target's text away; its copy would bring a paragraph mark.
    if (source->IsEmpty())
    {
        CopyIntoSide1(
            [&]() -> IBlock*
            {
                m_documents[1]->ReplaceText(Korv::CUnicodeString(), target->GetStart(), target->GetEnd(),
                                            nullptr, 0);
                return nullptr;
            });
        return;
    }
    Korv::CArray<Korv::CPtr<ITextRange>> ranges;
    ranges.Add(m_documents[0]->CreateRange(source->GetStart(), source->GetEnd()));
    Korv::CPtr<ITextDocument> copy = m_documents[0]->CreateDocumentFromRanges(ranges, true);
    CParagraph* paragraph = nullptr;
    int offset = 0;
    // Paragraph and offset are noted now because the replacement changes the text around the
    // target. The start of the inserted stretch is built again from them afterwards, and keep
    // holds the paragraph until then.
    CTextPosition::FromInterface(target->GetStart()).NormalizeForward(paragraph, offset);
    Korv::CPtr<CParagraph> keep(paragraph);
    CopyIntoSide1(
        [&]() -> IBlock*
        {
            Korv::CPtr<ITextPosition> after = m_documents[1]->InsertDocument(copy.Get(), target->GetStart(),
                                                                             target->GetEnd(), pattern.Get());
            // Joining the copy to the text around it lays the copied characters' own fragment
            // values, copies of side 0's fragments, over the pattern's: they are cleared and the
            // target's fragment set alone.
            Korv::CPtr<ITextPosition> start = m_documents[1]->CreatePosition(paragraph, offset);
            CParagraphRangeIterator walk(start.Get(), after.Get());
            int b = 0, e = 0;
            for (CParagraph* p = walk.First(b, e); p; p = walk.Next(b, e))
                if (b < e)
                {
                    p->SetObject(fragmentAttributeName, nullptr, b, e);
                    p->SetObject(fragmentAttributeName, static_cast<IParallelFragment*>(fragment), b, e);
                }
            return nullptr;
        });
}
} // namespace Text

namespace Text
{
namespace
{
// Maps the other text's documents to this one's, so that duplicated fragments get this text's.
void MapDocuments(CRepeatObjectCollection& operation, CParallelText& from, CParallelText& to)
{
    // The mapping has to be in place before the first fragment is duplicated in the operation.
    // Side maps to the same side, so a copy never ends up with its documents crossed.
    for (int side = 0; side < 2; ++side)
        operation.SetDuplicate(static_cast<ITextDocument*>(from.GetEngineDocument(side)),
                               static_cast<ITextDocument*>(to.GetEngineDocument(side)));
}

CParallelFragment* LastOf(CParallelText& text)
{
    const int n = text.GetFragmentCount();
    return n ? text.GetFragment(n - 1) : nullptr;
}
} // namespace

// Makes side 1 a full copy of side 0 by writing side 0 to memory and loading it into side 1, then
// rebuilds the chain paragraph by paragraph. The previous alignment is lost.
void CParallelText::CopySide0ToSide1()
{
    Fire(&IParallelTextNotification::OnBeforeSide1Rebuilt);
    {
        CFlagScope suspended(m_suspended);
        Korv::CMemoryFile file(1024);
        file.SetFileName(u"side 0");
        {
            // Storing, loading and taking over attributes each run in a fresh operation of their
            // own, so objects registered during one step are not found again in the next.
            CRepeatObjectCollection operation(CRepeatObjectCollection::fresh);
            Korv::CArchive ar(&file, Korv::CArchive::store, 4096);
            m_documents[0]->Serialize(ar);
            // The archive buffers what it writes, so it is closed before the file is rewound and
            // read.
            ar.Close();
        }
        file.Seek(0, 0);
        {
            CRepeatObjectCollection operation(CRepeatObjectCollection::fresh);
            Korv::CArchive ar(&file, Korv::CArchive::load, 4096);
            m_documents[1]->Serialize(ar);
        }
        {
            CRepeatObjectCollection operation(CRepeatObjectCollection::fresh);
            KORV_ASSERT(m_documents[1]->TakeAttributesFrom(m_documents[0].Get(), true));
        }
        RebuildFragmentsByParagraph();
    }
    Fire(&IParallelTextNotification::OnAfterSide1Rebuilt);
}

// The document and block copies attach each copied paragraph before its text and values arrive,
// and tell no listener when they do; the pattern gives the copy its fragment. So the listener
// stays out of the copy and the ranges are made from the runs once it is done.
IBlock* CParallelText::CopyIntoSide1(const std::function<IBlock*()>& copy)
{
    IBlock* result = nullptr;
    {
        CFlagScope suspended(m_suspended);
        result = copy();
    }
    RebuildRanges(1);
    return result;
}

// The copy takes the fragment in which the target's first paragraph starts, even if the target
// block reaches into later fragments. The lookup comes first because the target is replaced by the
// copy.
IBlock* CParallelText::ReplaceSide1Block(IBlock* source, IBlock* target)
{
    KORV_ASSERT(source && target);
    CParagraph* first = CBlock::FromInterface(target)->GetFirstParagraph();
    KORV_ASSERT(first);
    Korv::CPtr<ITextPosition> at = m_documents[1]->CreatePosition(first, 0);
    IParallelFragment* fragment = GetFragmentAt(1, at.Get());
    KORV_ASSERT(fragment);
    Korv::CPtr<IAttributePattern> pattern = fragment->CreateAttributePattern();
    IBlock* copy =
        CopyIntoSide1([&] { return m_documents[1]->ReplaceBlockWithCopy(source, target, pattern.Get()); });
    return copy;
}

// At least one of parent and previous must be given, and previous wins if both are. The copy joins
// the fragment at the end of previous, or without it the fragment at the start of parent.
IBlock* CParallelText::InsertSide1Block(IBlock* source, IBlock* parent, IBlock* previous)
{
    KORV_ASSERT(source && (parent || previous));
    Korv::CPtr<ITextPosition> at;
    if (previous)
    {
        CParagraph* last = CBlock::FromInterface(previous)->GetLastParagraph();
        KORV_ASSERT(last);
        at = m_documents[1]->CreatePosition(last, last->GetLength());
        // At the very end of the document the position is moved back by one, so that the fragment
        // lookup gets a place inside the text instead of the end behind it.
        if (at->IsAtEnd())
            at->Move(-1, 0);
    }
    else
    {
        CParagraph* first = CBlock::FromInterface(parent)->GetFirstParagraph();
        KORV_ASSERT(first);
        at = m_documents[1]->CreatePosition(first, 0);
    }
    IParallelFragment* fragment = GetFragmentAt(1, at.Get());
    KORV_ASSERT(fragment);
    Korv::CPtr<IAttributePattern> pattern = fragment->CreateAttributePattern();
    IBlock* copy = CopyIntoSide1(
        [&] { return m_documents[1]->InsertBlockCopy(source, parent, previous, pattern.Get()); });
    return copy;
}

// The result is that of the attribute transfer on side 0. Gaps are not filled here, unlike in the
// variant that works on a list of paragraphs.
bool CParallelText::CopyFrom(IParallelText* otherText)
{
    CParallelText& other = FromInterface(otherText);
    return TakeOverFrom(
        other, false, [&] { return m_documents[0]->TakeAttributesFrom(other.m_documents[0].Get(), false); });
}

// Entry i of the list receives the values of the other text's paragraph i. A null entry still uses
// up its source paragraph: with {A, null, B}, A takes from the first and B from the third. Surplus
// entries stay as they are, and a missing main body counts as success.
bool CParallelText::CopyFromOntoParagraphs(IParallelText* otherText,
                                           const Korv::CArray<Korv::CPtr<IParagraph>>& paragraphs)
{
    CParallelText& other = FromInterface(otherText);
    return TakeOverFrom(
        other, true,
        [&]
        {
            CBodyItem* body = other.m_documents[0]->GetMainBody();
            CParagraph* from = body ? body->GetFirstParagraph() : nullptr;
            if (!from)
                return true;
            CParagraphIterator walk(from);
            for (int i = 0; from && i < paragraphs.GetSize(); ++i, from = walk.Next(moveWithinBody))
                if (paragraphs[i] &&
                    !CParagraph::FromInterface(paragraphs[i].Get())->CopyFrom(from, false, false))
                    return false;
            return true;
        });
}

// The other's fragments replace this text's, side 0 takes the values its characters carry, and
// side 1 becomes a copy of the other's; false when side 0 does not match, side 1 then unchanged.
bool CParallelText::TakeOverFrom(CParallelText& other, bool fillGaps, const std::function<bool()>& copySide0)
{
    CRepeatObjectCollection operation;
    operation.SetCopyForeignAttributes(true);
    operation.SetTargetDocument(m_documents[0].Get());
    MapDocuments(operation, other, *this);
    // The old chain goes before the copies arrive, so the copies are inserted into an empty chain.
    // Listeners hear of each removal.
    if (CParallelFragment* first = m_fragments.GetSize() ? m_fragments[0].Get() : nullptr)
        RemoveFragments(first, LastOf(*this), true);
    if (other.GetFragmentCount())
        other.CopyFragments(*this, nullptr, other.GetFragment(0), LastOf(other));
    {
        CFlagScope copying(m_attributeCopy);
        // By this point the chain already holds the other's fragments, so a caller that gets false
        // must not assume that this text is as it was before.
        if (!copySide0())
            return false;
    }
    // Null entries and paragraphs beyond the list receive no fragment values, which can leave
    // stretches that no fragment covers. They are closed before side 1 is replaced.
    if (fillGaps)
        FillGaps();
    CFlagScope suspended(m_suspended);
    m_documents[1]->CopyDocumentContent(other.m_documents[1].Get());
    RebuildRanges(1);
    return true;
}

// The new text gets copies of the fragments and of the text they cover; this one is not changed
// and records nothing.
Korv::CPtr<IParallelText> CParallelText::CreateFromFragments(IParallelFragment* firstFragment,
                                                             IParallelFragment* lastFragment)
{
    CParallelFragment* first = CParallelFragment::FromInterface(firstFragment);
    CParallelFragment* last = CParallelFragment::FromInterface(lastFragment);
    RequireChainFragment(first);
    RequireChainFragment(last);
    KORV_ASSERT(IndexOf(first) <= IndexOf(last));
    CRepeatObjectCollection operation;
    Korv::CPtr<CParallelText> copy(new CParallelText(false));
    MapDocuments(operation, *this, *copy);
    CopyFragments(*copy, nullptr, first, last);
    // The flag belongs to the new text, the one being filled, and not to this one.
    CFlagScope suspended(copy->m_suspended);
    for (int side = 0; side < 2; ++side)
    {
        Korv::CPtr<ITextRange> merged = MergedRange(first, last, side);
        // With nothing to copy on this side, neither the text copy nor the rebuilding of ranges is
        // run.
        if (merged->IsEmpty())
            continue;
        Korv::CArray<Korv::CPtr<ITextRange>> ranges;
        ranges.Add(merged);
        m_documents[side]->CopyRangesInto(*copy->m_documents[side], ranges, true);
        // The copy fills paragraphs after they attached: the ranges come from the runs.
        copy->RebuildRanges(side);
    }
    return Korv::CPtr<IParallelText>(static_cast<IParallelText*>(copy.Get()));
}

// Inserts the other text's fragments behind atFragment, and its text at the end of that fragment
// on both sides. With a null atFragment both go to the start. A text cannot be inserted into
// itself.
void CParallelText::InsertParallelText(IParallelText* otherText, IParallelFragment* atFragment)
{
    CParallelText& other = FromInterface(otherText);
    CParallelFragment* at = CParallelFragment::FromInterface(atFragment);
    KORV_ASSERT(&other != this);
    // Both sides are checked before anything changes.
    for (int side = 0; side < 2; ++side)
    {
        const int limit = m_documents[side]->GetParagraphLimit();
        const int count =
            m_documents[side]->GetParagraphCount() + other.m_documents[side]->GetParagraphCount() + 1;
        // A limit of -1 means there is none. The count includes one extra paragraph: with a limit
        // of 100, 60 and 39 paragraphs just pass (60 + 39 + 1 = 100), while 60 and 40 do not.
        if (limit != -1 && count > limit)
            Korv::GenerateCheck(ERR_TEXT_TOO_LARGE);
    }
    CRepeatObjectCollection operation;
    MapDocuments(operation, other, *this);
    // The fragments come before the text, so that copied characters find the duplicates already
    // registered in the operation.
    if (other.GetFragmentCount())
        other.CopyFragments(*this, at, other.GetFragment(0), LastOf(other));
    CFlagScope suspended(m_suspended);
    for (int side = 0; side < 2; ++side)
    {
        CTextDocument& source = *other.m_documents[side];
        if (source.IsEmpty())
            continue;
        Korv::CPtr<ITextPosition> where =
            at ? at->GetRange(side)->GetEnd()->Clone() : m_documents[side]->GetStart();
        // The same position serves as start and end, so the copy is inserted and no existing text
        // is replaced.
        m_documents[side]->InsertDocumentCopy(&source, where.Get(), where.Get(), nullptr, this);
        // The copy fills paragraphs after they attached: the ranges come from the runs.
        RebuildRanges(side);
    }
    TestIntegrity();
}
} // namespace Text
