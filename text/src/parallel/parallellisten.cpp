// Keeping fragments whole: the parallel text listens to both documents and their paragraphs and
// brings the fragments' ranges back in line with the "ZVK.Text.Fr" runs after every change; text
// that arrives without a fragment of this text is given one.
#include "parallel/paralleltext.h"

#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"

#include <text/body.h>

namespace Text
{
CParallelFragment* CParallelText::RequireFragment(Korv::IObject* value)
{
    // A null value fails as well, since the cast of null yields null.
    auto* fragment = dynamic_cast<CParallelFragment*>(value);
    KORV_ASSERT(fragment);
    return fragment;
}

void CParallelText::ListenToTree(CBlock* block, bool listen)
{
    // The loop covers the block's following siblings and the recursion their children, so passing
    // the first block of a level reaches the whole level and what lies below it.
    for (; block; block = block->GetNext())
    {
        if (CParagraph* paragraph = block->AsParagraph())
        {
            if (listen)
                paragraph->AddListener(static_cast<IParagraphNotification*>(this));
            else
                paragraph->RemoveListener(static_cast<IParagraphNotification*>(this));
        }
        ListenToTree(block->GetFirstChild(), listen);
    }
}

void CParallelText::ListenToDocuments()
{
    for (auto& document : m_documents)
    {
        document->AddListener(static_cast<ITextNotification*>(this));
        // A document may have no main body yet; paragraphs attached later get their listener in
        // OnBlockAttached.
        if (CBodyItem* body = document->GetMainBody())
            ListenToTree(body, true);
    }
}

void CParallelText::StopListening()
{
    for (auto& document : m_documents)
    {
        document->RemoveListener(static_cast<ITextNotification*>(this));
        if (CBodyItem* body = document->GetMainBody())
            ListenToTree(body, false);
    }
}

void CParallelText::OnBlockAttached(IBlock*, IBlock* block)
{
    CParagraph* paragraph = CBlock::FromInterface(block)->AsParagraph();
    if (!paragraph)
        return;
    paragraph->AddListener(static_cast<IParagraphNotification*>(this));
    bool any = false;
    ForEachRun(paragraph,
               [&](CParallelFragment* fragment, int, int)
               {
                   any = true;
                   AssignParagraph(fragment, paragraph);
               });
    // A paragraph without a run still needs a fragment, or its side would have a stretch that
    // belongs to none.
    if (!any)
        AssignParagraph(nullptr, paragraph);
}

void CParallelText::AssignParagraph(CParallelFragment* fragment, CParagraph* paragraph)
{
    const bool aux = IsAuxParagraph(paragraph);
    // A run is kept if its fragment is in this chain and, in an aux paragraph, is the aux
    // fragment. Otherwise the paragraph is treated like one without a value.
    if (fragment && (!aux || fragment == GetAuxFragment()) && Contains(fragment))
    {
        // ExtendToRun finds its side by comparing documents, so the fragment must know this text's
        // documents first.
        fragment->SetDocuments(m_documents[0].Get(), m_documents[1].Get());
        fragment->ExtendToRun(paragraph);
        return;
    }
    // While suspended, known fragments above still widen, but no fragment is chosen for other
    // text.
    if (m_suspended)
        return;
    // A split made to open a fragment is tested by the operation that changed the document: the
    // paragraph has no value yet, so the text is not whole until this reaction ends.
    ++m_reacting;
    CParallelFragment* chosen = nullptr;
    try
    {
        chosen = ChooseFragmentFor(paragraph, aux);
    }
    catch (...)
    {
        // The count must drop on failure too, or TestIntegrity would stay switched off for the
        // rest of the text's life.
        --m_reacting;
        throw;
    }
    --m_reacting;
    KORV_ASSERT(chosen);
    // The value covers the whole paragraph and must be laid before ExtendToRun, which looks for
    // the run and does nothing without one.
    paragraph->SetObject(fragmentAttributeName, static_cast<IParallelFragment*>(chosen), 0,
                         paragraph->GetLength());
    chosen->ExtendToRun(paragraph);
}

CParallelFragment* CParallelText::ChooseFragmentFor(CParagraph* paragraph, bool aux)
{
    if (aux)
    {
        if (CParallelFragment* fragment = GetAuxFragment())
            return fragment;
        KORV_ASSERT(m_fragments.GetSize() > 0);
        OpenFragmentAfter(m_fragments[m_fragments.GetSize() - 1].Get());
        // The size is read again because opening a fragment has lengthened the chain.
        return m_fragments[m_fragments.GetSize() - 1].Get();
    }
    ITextDocument* document = paragraph->GetDocument();
    Korv::CPtr<ITextPosition> position = document->CreatePosition(paragraph, 0);
    // One step back from the paragraph's start lands in the preceding text, whose fragment is
    // preferred. When that step is impossible, the place at the paragraph's end is tried instead.
    if (position->Move(-1, 0) != -1)
        position = document->CreatePosition(paragraph, paragraph->GetLength());
    CParallelFragment* fragment = nullptr;
    // A position still inside this paragraph means that no neighbour was found, so the chain's
    // first fragment is taken, or null from an empty chain.
    if (position->GetParagraph() == static_cast<IParagraph*>(paragraph))
        fragment = m_fragments.GetSize() ? m_fragments[0].Get() : nullptr;
    else
        fragment = RequireFragment(document->GetObjectAttributeDirect(fragmentAttributeName, position.Get()));
    // Ordinary text must not join an aux fragment that already has text. With F followed by such a
    // fragment, the paragraph goes to F.
    if (fragment && fragment == GetAuxFragment() && !fragment->IsEmpty())
    {
        if (CParallelFragment* previous = fragment->GetPreviousLink())
            fragment = previous;
        else
            OpenFragmentBefore(fragment);
    }
    return fragment;
}

// A fragment of another text, or one that left the chain, keeps no range into this text: the range
// would hold the paragraphs that hold the fragment, and nothing would free either.
void CParallelText::Exclude(CParallelFragment* fragment, CParagraph* paragraph)
{
    if (Contains(fragment))
        fragment->ExcludeParagraph(paragraph);
    else
    {
        fragment->ClearRange(0);
        fragment->ClearRange(1);
    }
}

void CParallelText::RebuildRanges(int side)
{
    // ExtendToRun can widen a range but not shrink it, so stale ranges have to go before the walk.
    // The first run met then sets a range and later ones push its end on.
    for (int i = 0; i < m_fragments.GetSize(); ++i)
        m_fragments[i]->ClearRange(side);
    CParagraph* first = m_documents[side]->GetFirstParagraph();
    if (!first)
        return;
    CParagraphIterator walk(first);
    for (CParagraph* p = first; p; p = walk.NextLeafParagraph(true))
        ForEachRun(p,
                   [&](CParallelFragment* fragment, int, int)
                   {
                       if (fragment && Contains(fragment))
                           fragment->ExtendToRun(p);
                   });
}

void CParallelText::OnBlockDetached(IBlock*, IBlock* block)
{
    CParagraph* paragraph = CBlock::FromInterface(block)->AsParagraph();
    if (!paragraph)
        return;
    paragraph->RemoveListener(static_cast<IParagraphNotification*>(this));
    // The runs are still readable at this point, and each one tells which fragment has to let go
    // of the paragraph.
    ForEachRun(paragraph,
               [&](CParallelFragment* fragment, int, int) { Exclude(RequireFragment(fragment), paragraph); });
}

void CParallelText::OnBeforeTextReplace(IParagraph* iparagraph, int start, int end)
{
    CParagraph* paragraph = CParagraph::FromInterface(iparagraph);
    ForEachRun(paragraph,
               [&](CParallelFragment* fragment, int rs, int re)
               {
                   RequireFragment(fragment);
                   // Picks runs that lie wholly inside the replaced text: for 2 to 8, a run of 3
                   // to 6 is excluded and one of 0 to 4 is not. A pure insertion, with start equal
                   // to end, excludes nothing. This has to happen beforehand, because a run that
                   // vanishes can no longer be found by OnTextReplaced.
                   if (start <= rs && rs < end && start < re && re <= end)
                       Exclude(fragment, paragraph);
               });
}

void CParallelText::OnTextReplaced(IParagraph* iparagraph, int, int, int)
{
    CParagraph* paragraph = CParagraph::FromInterface(iparagraph);
    ForEachRun(paragraph,
               [&](CParallelFragment* fragment, int, int)
               {
                   // Runs that survived the replacement may have shifted or changed length, so
                   // their ranges are read anew from the text. Fragments outside the chain are
                   // passed over.
                   if (Contains(RequireFragment(fragment)))
                       fragment->IncludeParagraph(paragraph);
               });
}

void CParallelText::OnObjectAttributeChanged(IParagraph* iparagraph, const Korv::CUnicodeString& name,
                                             int start, int)
{
    // Outside an attribute copy the code that lays the fragment stores the range itself, as
    // AssignRange does, so reacting here is left to copies.
    if (!m_attributeCopy || name != fragmentAttributeName)
        return;
    CParagraph* paragraph = CParagraph::FromInterface(iparagraph);
    KORV_ASSERT(start >= 0 && start < paragraph->GetLength());
    // A null value at the start means that no fragment was laid there, and there is nothing to
    // include.
    if (Korv::IObject* value = paragraph->GetObjectAt(fragmentAttributeName, start))
        if (CParallelFragment* fragment = RequireFragment(value); Contains(fragment))
            fragment->IncludeParagraph(paragraph);
}
} // namespace Text
