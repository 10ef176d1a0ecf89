/*
 * Owns the two documents and the ordered chain of fragments that has to cover both of them without
 * gaps. Construction fills the documents before listening to them, and destruction stops listening
 * before ranges, fragments and documents are let go. From then on the listener reactions keep the
 * ranges in step with the text, and CheckIntegrity proves the covering by comparing where
 * neighbouring fragments end and start. Serialize stores the chain ahead of the documents and
 * loads in the same order, ending the document part with that check.
 */
#include "parallel/paralleltext.h"

#include "engine/bodyimpl.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"

#include <text/body.h>
#include <text/style.h>

#include <korv/threads.h>

namespace Text
{
namespace
{
const Korv::CCacheSetup<bool> textTestsSetting(u"EnableTextTests", u"Private", false);

void AddDefaultParagraph(CTextDocument& document)
{
    Korv::CPtr<IBlock> paragraph(dynamic_cast<IBlock*>(Korv::DoCreateObject(paragraphClassName).Get()));
    KORV_ASSERT(paragraph);
    IBody* body = document.GetBody();
    body->PrependChild(paragraph.Get());
    // CreateStyle below needs a collection, so a body that lacks one gets it first.
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    IStyle* style = body->GetStyleCollection()->CreateStyle(u"default");
    KORV_ASSERT(style);
    style->SetBlockFormat(document.GetDefaultBlockFormat(0));
    style->SetCharFormat(document.GetDefaultCharFormat(0));
    paragraph->SetStyle(style);
}
} // namespace

CParallelText::CParallelText(bool withParagraphs)
{
    for (auto& document : m_documents)
        document = new CTextDocument();
    // Without paragraphs the chain may stay empty: CheckIntegrity accepts a text in which neither
    // document has a start.
    if (withParagraphs)
    {
        AddDefaultParagraph(*m_documents[0]);
        AddDefaultParagraph(*m_documents[1]);
        Reset();
    }
    // Listening begins after the setup, so the default paragraphs cause no reactions and
    // ListenToTree registers with them once.
    ListenToDocuments();
}

CParallelText::~CParallelText()
{
    // The receiver is detached from the text and both documents before it is told, and the local
    // pointer keeps it alive for that call.
    if (GetUndoReceiver())
        if (Korv::CPtr<IUndoReceiver> receiver = DetachUndoReceiver())
            receiver->OnSourceDestroyed();
    // Reactions must end before the teardown, which would otherwise look like edits to be
    // repaired. The ranges go next, while the chain and the paragraphs can still be walked.
    StopListening();
    ReleaseFragmentRanges();
    m_fragments.RemoveAll();
    for (auto& document : m_documents)
        document.Reset();
    RemoveAllAttributes();
}

// Ranges hold their paragraphs and the paragraphs' attribute runs hold the fragments: the ranges
// of every fragment still met in the text go first, or the two would keep each other alive.
void CParallelText::ReleaseFragmentRanges()
{
    for (int i = 0; i < m_fragments.GetSize(); ++i)
        for (int side = 0; side < 2; ++side)
            m_fragments[i]->ClearRange(side);
    // Clearing the chain is not enough: characters may still carry fragments that have left it or
    // that belong to another text.
    for (auto& document : m_documents)
    {
        CParagraph* first = document->GetFirstParagraph();
        if (!first)
            continue;
        CParagraphIterator walk(first);
        for (CParagraph* p = first; p; p = walk.NextLeafParagraph(false))
        {
            // Every value, also one that another value laid over the same characters hides.
            const CStripArray<CNamedCollectionRef>* strips =
                p->GetContent().Objects.FindStrips(fragmentAttributeName);
            for (int k = 0; strips && k < strips->GetStripCount(); ++k)
            {
                int b, e;
                // Values of another class are skipped. A fragment met several times is simply
                // cleared again, which does no harm.
                if (auto* fragment = dynamic_cast<CParallelFragment*>(strips->GetStrip(k, b, e).Get()))
                {
                    fragment->ClearRange(0);
                    fragment->ClearRange(1);
                }
            }
        }
    }
}

CParallelText& CParallelText::FromInterface(IParallelText* text)
{
    auto* engine = dynamic_cast<CParallelText*>(text);
    KORV_ASSERT(engine);
    return *engine;
}

ITextDocument* CParallelText::GetDocument(int side)
{
    return m_documents[CheckedSide(side)].Get();
}

IParallelFragment* CParallelText::GetFirstFragment()
{
    return m_fragments.GetSize() ? m_fragments[0].Get() : nullptr;
}

IParallelFragment* CParallelText::GetLastFragment()
{
    const int n = m_fragments.GetSize();
    return n ? m_fragments[n - 1].Get() : nullptr;
}

IParallelFragment* CParallelText::GetFragmentAt(int side, ITextPosition* position)
{
    Korv::IObject* value =
        m_documents[CheckedSide(side)]->GetObjectAttributeDirect(fragmentAttributeName, position);
    // The result is null where the characters carry no value or one that is not a fragment.
    return dynamic_cast<IParallelFragment*>(value);
}

int CParallelText::IndexOf(const CParallelFragment* fragment) const
{
    for (int i = 0; i < m_fragments.GetSize(); ++i)
        if (m_fragments[i].Get() == fragment)
            return i;
    return -1;
}

void CParallelText::RequireChainFragment(const CParallelFragment* fragment) const
{
    KORV_ASSERT(fragment && Contains(fragment));
}

void CParallelText::SetUndoReceiver(IUndoReceiver* receiver)
{
    CUndoableImpl::SetUndoReceiver(receiver);
    // Both documents report to the same receiver as the text, so edits on either side reach one
    // undo history.
    m_documents[0]->SetUndoReceiver(receiver);
    m_documents[1]->SetUndoReceiver(receiver);
}

Korv::CPtr<IUndoReceiver> CParallelText::DetachUndoReceiver()
{
    m_documents[1]->DetachUndoReceiver();
    m_documents[0]->DetachUndoReceiver();
    // The documents let go first; the text's own receiver is the one handed back to the caller.
    return CUndoableImpl::DetachUndoReceiver();
}

bool CParallelText::AreTextTestsEnabled()
{
    return textTestsSetting.Get();
}

bool CParallelText::CheckIntegrity()
{
    const int n = m_fragments.GetSize();
    bool tested[2];
    Korv::CPtr<ITextPosition> starts[2], ends[2];
    for (int side = 0; side < 2; ++side)
    {
        starts[side] = m_documents[side]->GetStart();
        ends[side] = m_documents[side]->GetEnd();
        // A side without a start position has no paragraphs to cover. It is left out below, where
        // GetRange could fail its assertion for want of a start.
        tested[side] = starts[side] != nullptr;
    }
    if (!tested[0] && !tested[1])
        return true;
    // A side with paragraphs cannot be tiled by no fragment at all.
    if (n == 0)
        return false;
    Korv::CPtr<ITextRange> previous[2];
    for (int side = 0; side < 2; ++side)
        if (tested[side])
        {
            previous[side] = m_fragments[0]->GetRange(side);
            // The first fragment must begin where the document does, even if it is empty on this
            // side.
            if (!IsSamePlace(previous[side]->GetStart(), starts[side].Get()))
                return false;
        }
    for (int i = 1; i < n; ++i)
        for (int side = 0; side < 2; ++side)
            if (tested[side])
            {
                Korv::CPtr<ITextRange> range = m_fragments[i]->GetRange(side);
                // Fragments over 0 to 4 and 4 to 10 pass; 0 to 4 and 5 to 10 fail, as 5 is not 4.
                // A fragment empty on this side passes, because GetRange places it at the end of
                // the text before it.
                if (!IsSamePlace(range->GetStart(), previous[side]->GetEnd()))
                    return false;
                previous[side] = range;
            }
    // The last end is compared separately, since the loop above says nothing about text left over
    // behind the final fragment.
    for (int side = 0; side < 2; ++side)
        if (tested[side] && !IsSamePlace(previous[side]->GetEnd(), ends[side].Get()))
            return false;
    return true;
}

void CParallelText::TestIntegrity()
{
    // During a reaction a paragraph may not have its fragment yet, so the check waits until the
    // count is back at zero.
    if (m_reacting == 0 && AreTextTestsEnabled())
        KORV_ASSERT(CheckIntegrity());
}

void CParallelText::Serialize(Korv::CArchive& ar)
{
    CRepeatObjectCollection operation;
    CRepeatObjectCollection& current = CRepeatObjectCollection::Current();
    if (ar.IsStoring())
    {
        // The count goes first because LoadChain has to know how many records to read before the
        // documents follow.
        const std::int32_t count = m_fragments.GetSize();
        ar << count;
        for (int i = 0; i < count; ++i)
            current.WriteObject(ar, static_cast<IParallelFragment*>(m_fragments[i].Get()));
        m_documents[0]->Serialize(ar);
        m_documents[1]->Serialize(ar);
        CAttributedObject::Serialize(ar);
        return;
    }
    // The old chain is removed before loading, so that LoadChain appends to an empty one and its
    // duplicate test sees the loaded fragments alone.
    if (CParallelFragment* first = m_fragments.GetSize() ? m_fragments[0].Get() : nullptr)
        RemoveFragments(first, m_fragments[m_fragments.GetSize() - 1].Get(), true);
    Korv::LoadOrBadArchive(ar, [&] { LoadChain(ar, current); });
    m_documents[0]->Serialize(ar);
    m_documents[1]->Serialize(ar);
    // The check needs both documents, as ranges are not in the archive and follow from the
    // paragraphs read. Bad data is reported as a load error here, not through the assertion that
    // TestIntegrity uses.
    if (!CheckIntegrity())
        Korv::GenerateCheck(ERR_PARALLEL_TEXT_IS_NOT_INTEGRAL);
    Korv::LoadOrBadArchive(ar, [&] { CAttributedObject::Serialize(ar); });
}

void CParallelText::LoadChain(Korv::CArchive& ar, CRepeatObjectCollection& operation)
{
    // Every fragment record takes at least its four-byte key.
    const int count = ar.ReadCount(4);
    CParallelFragment* previous = nullptr;
    for (int i = 0; i < count; ++i)
    {
        Korv::CPtr<Korv::IObject> read = operation.ReadObject(ar);
        auto* fragment = dynamic_cast<CParallelFragment*>(read.Get());
        // Another object here is damaged data like any other; a repeated fragment would link the
        // chain into a ring.
        if (!fragment || Contains(fragment))
            ar.BadArchive();
        // The fragment must know the documents before paragraphs arrive, because ExtendToRun uses
        // them to tell the side.
        fragment->SetDocuments(m_documents[0].Get(), m_documents[1].Get());
        // Ranges start out empty and are filled by OnBlockAttached as paragraphs with runs of this
        // fragment are attached.
        fragment->ClearRange(0);
        fragment->ClearRange(1);
        // The links repeat the order of m_fragments in both directions: for F, G and H, G points
        // back to F and, after the next round, on to H.
        fragment->SetPreviousLink(previous);
        fragment->SetNextLink(nullptr);
        if (previous)
            previous->SetNextLink(fragment);
        m_fragments.Add(Korv::CPtr<CParallelFragment>(fragment));
        previous = fragment;
    }
}

void CParallelText::Simplify(int flags)
{
    m_documents[0]->SimplifyWith(this, flags);
    m_documents[1]->SimplifyWith(this, flags);
    RemoveAllAttributes();
    // The fragments lose their named attributes but stay in the chain with their ranges, so the
    // covering still holds for the test below.
    for (int i = 0; i < m_fragments.GetSize(); ++i)
        m_fragments[i]->RemoveAllAttributes();
    TestIntegrity();
}

bool CParallelText::IsReserved(const Korv::CUnicodeString& name)
{
    // This attribute ties characters to their fragments; the ranges could not be rebuilt from the
    // text without it.
    return name == fragmentAttributeName;
}

bool CParallelText::AcceptsAttribute(const Korv::CUnicodeString& name, Korv::IObject*)
{
    // The name alone decides and the value is ignored. A fragment set as an ordinary attribute
    // would bypass the upkeep of chain and ranges.
    return name != fragmentAttributeName;
}
} // namespace Text
