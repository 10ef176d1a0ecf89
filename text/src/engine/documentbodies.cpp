// The document's aux-body collection callback.
#include "engine/auxbody.h"
#include "engine/documentimpl.h"

#include <algorithm>
#include <climits>

namespace Text
{
void CTextDocument::CAuxCallback::BeginBatch()
{
    if (m_depth++ == 0)
        m_snapshotDue = true;
}

void CTextDocument::CAuxCallback::OnChanging()
{
    if (!m_snapshotDue)
        return;
    m_snapshotDue = false;
    for (int i = 0; i < m_document->m_auxBodies.GetCount(); ++i)
        m_snapshot.emplace_back(m_document->m_auxBodies.GetAt(i));
}

void CTextDocument::CAuxCallback::EndBatch()
{
    if (--m_depth == 0)
    {
        m_snapshot.clear();
        m_snapshotDue = false;
    }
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
} // namespace Text
