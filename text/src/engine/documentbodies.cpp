// The document's aux-body collection callback.
#include "engine/auxbody.h"
#include "engine/documentimpl.h"

#include <algorithm>
#include <climits>

namespace Text
{
void CTextDocument::CAuxCallback::BeginBatch()
{
    ++m_depth;
}

void CTextDocument::CAuxCallback::EndBatch()
{
    if (--m_depth > 0)
        return;
    m_snapshot.clear();
    m_snapshotPlaces.clear();
    m_snapshotTaken = false;
}

// Most edits leave the list alone, so the copy is made only before its first change.
void CTextDocument::CAuxCallback::TakeSnapshot()
{
    if (m_depth == 0 || m_snapshotTaken)
        return;
    m_snapshotTaken = true;
    const CObjectCollection<IAuxBody>& bodies = m_document->m_auxBodies;
    for (int i = 0; i < bodies.GetCount(); ++i)
    {
        m_snapshot.emplace_back(bodies.GetAt(i));
        m_snapshotPlaces.emplace(bodies.GetAt(i), static_cast<size_t>(i));
    }
}

void CTextDocument::CAuxCallback::OnOrderChanging()
{
    TakeSnapshot();
}

int CTextDocument::CAuxCallback::GetInsertIndex(IAuxBody* aux)
{
    TakeSnapshot();
    if (!m_snapshot.empty())
    {
        auto place = m_snapshotPlaces.find(aux);
        KORV_ASSERT(place != m_snapshotPlaces.end());
        // After the nearest one before it that is listed now.
        for (size_t at = place->second; at > 0; --at)
        {
            const int index = m_document->m_auxBodies.IndexOf(m_snapshot[at - 1].Get());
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

bool CTextDocument::CAuxCallback::IsMarked(IAuxBody* aux)
{
    // Anchored at a block is the only kind with an anchor block; anything else may have strips.
    auto* engine = dynamic_cast<CAuxBody*>(aux);
    return !engine || !engine->GetAnchorBlock();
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
} // namespace Text
