/*
 * Adds listeners and tells them that their source is released, under the same rules whether the
 * owner passes in its own array or CGenericNotifySourceImpl holds one.
 */
#include "tools/notifyimpl.h"

namespace Text
{
void AddGenericListener(CListenerArray<void>& listeners, bool released, Korv::IObject* listener)
{
    KORV_ASSERT(!released);
    KORV_ASSERT(dynamic_cast<IGenericNotifyListener*>(listener) != nullptr);
    listeners.Add(listener);
}

void ReleaseGenericListeners(CListenerArray<void>* listeners, Korv::IObject* source)
{
    if (!listeners)
        return;
    // The array stores void*, so each pointer first goes back to the IObject* it was added as;
    // dynamic_cast needs a class type to start from.
    listeners->ForEachUnguarded(
        [&](void* listener)
        { dynamic_cast<IGenericNotifyListener&>(*static_cast<Korv::IObject*>(listener)).OnSourceReleased(source); });
    listeners->Clear();
}

CGenericNotifySourceImpl::~CGenericNotifySourceImpl() = default;

void CGenericNotifySourceImpl::AddListener(Korv::IObject* listener)
{
    KORV_ASSERT(!m_released);
    KORV_ASSERT(dynamic_cast<IGenericNotifyListener*>(listener) != nullptr);
    m_listeners.Add(listener);
}

void CGenericNotifySourceImpl::RemoveListener(Korv::IObject* listener)
{
    m_listeners.Remove(listener);
}

void CGenericNotifySourceImpl::ReleaseListeners()
{
    KORV_ASSERT(!m_released);
    // Set before the walk, so that a listener calling AddListener from OnSourceReleased meets the
    // assertion.
    m_released = true;
    Korv::IObject* source = this;
    m_listeners.ForEachUnguarded(
        [&](Korv::IObject* listener)
        { dynamic_cast<IGenericNotifyListener&>(*listener).OnSourceReleased(source); });
    m_listeners.Clear();
}
} // namespace Text
