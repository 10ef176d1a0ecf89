// The document's aux-body collection callback and the copy of another document's main body into
// a frame.
#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <algorithm>
#include <climits>

namespace Text
{
void CTextDocument::CAuxCallback::BeginBatch()
{
    if (m_depth++ > 0)
        return;
    for (int i = 0; i < m_document->m_auxBodies.GetCount(); ++i)
        m_snapshot.emplace_back(m_document->m_auxBodies.GetAt(i));
}

void CTextDocument::CAuxCallback::EndBatch()
{
    if (--m_depth == 0)
        m_snapshot.clear();
}

int CTextDocument::CAuxCallback::GetInsertIndex(IAuxBody* aux)
{
    if (!m_snapshot.empty())
    {
        auto at = std::find_if(m_snapshot.begin(), m_snapshot.end(),
                               [&](const Korv::CPtr<IAuxBody>& entry) { return entry.Get() == aux; });
        KORV_ASSERT(at != m_snapshot.end());
        // After the nearest one before it that is listed now.
        while (at != m_snapshot.begin())
        {
            const int index = m_document->m_auxBodies.IndexOf((--at)->Get());
            if (index >= 0)
                return index + 1;
        }
        return 0;
    }
    // One without a place of its own (a copy, another kind) goes last.
    auto* engine = dynamic_cast<CAuxBody*>(aux);
    int index = engine ? engine->TakeCollectionIndex() : -1;
    return index >= 0 ? index : INT_MAX;
}

void CTextDocument::CAuxCallback::OnAdded(IAuxBody* aux)
{
    CBlock* body = CBlock::FromInterface(aux);
    body->SetDocument(m_document);
    body->OnLinked();
    body->AttachAsRoot();
}

void CTextDocument::CAuxCallback::OnRemoved(IAuxBody* aux)
{
    // Put back by the undo of what removed its last holder, it returns to this place: the
    // collection is then as it is now.
    if (auto* engine = dynamic_cast<CAuxBody*>(aux))
        engine->SetCollectionIndex(m_document->m_auxBodies.IndexOf(aux));
    CBlock::FromInterface(aux)->DetachSubtree();
}

namespace
{
void CopyChildren(CBlock* source, CBlock* target)
{
    CBlock* previous = nullptr;
    for (CBlock* child = source->GetFirstChild(); child; child = child->GetNext())
    {
        Korv::CPtr<CBlock> copy = child->CopyOnceInto(target, previous, 0);
        CopyChildren(child, copy.Get());
        previous = copy.Get();
    }
}
} // namespace

void CTextDocument::CopyBodyIntoFrame(ITextDocument* source, IFrame* frame)
{
    CTextDocument& from = FromInterface(source);
    CBlock* target = CBlock::FromInterface(frame);
    KORV_ASSERT(from.m_body && target->GetDocument() == this);
    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(this);
    // The frame stands for the source body, also as the anchor root of copied aux bodies.
    repeat.SetDuplicate(static_cast<IBlock*>(from.m_body.Get()), static_cast<IBlock*>(target));
    from.m_body->CopyContentTo(target, 0);
    CopyChildren(from.m_body.Get(), target);
    // Aux bodies copied on the way are listed in the order of their sources, after the ones this
    // document has, and then get their own content, which may take further aux bodies along.
    for (;;)
    {
        Korv::CArray<Korv::CPtr<Korv::IObject>> pending = repeat.TakePendingSources();
        if (pending.GetSize() == 0)
            break;
        std::vector<CAuxBody*> sources;
        for (int i = 0; i < pending.GetSize(); ++i)
            if (auto* aux = dynamic_cast<CAuxBody*>(pending[i].Get()))
                sources.push_back(aux);
        std::stable_sort(sources.begin(), sources.end(), [&](CAuxBody* a, CAuxBody* b)
                         { return from.m_auxBodies.IndexOf(a) < from.m_auxBodies.IndexOf(b); });
        for (CAuxBody* aux : sources)
        {
            auto* copy = dynamic_cast<CAuxBody*>(repeat.FindDuplicate(static_cast<IAuxBody*>(aux)));
            KORV_ASSERT(copy);
            if (m_auxBodies.IndexOf(copy) < 0)
                m_auxBodies.InsertAt(copy, m_auxBodies.GetCount());
            CopyChildren(aux, copy);
        }
    }
}
} // namespace Text
