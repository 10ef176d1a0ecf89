// The one implementation of the listener sources, a base class of each owner.
//
// Listeners are called in registration order with the owner's own interface pointer first. A
// listener may add or remove listeners while it is being called: a listener added meanwhile is
// not called by the running notification, and removing one never makes the walk skip or repeat
// another. A listener's memory exception propagates at once; any other exception of the base
// library goes to the warning hook and the walk goes on.
#pragma once

#include <text/notify.h>

#include <korv/exception.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Text
{
// The walk state shared by both sources: the listener array and the firing cursor. When no
// notification runs, the cursor equals the number of listeners.
template <class L> class CListenerArray
{
public:
    int Count() const { return m_list ? static_cast<int>(m_list->Listeners.size()) : 0; }
    L* At(int i) const { return m_list->Listeners[static_cast<size_t>(i)]; }
    int Find(const L* listener) const
    {
        for (int i = Count() - 1; i >= 0; --i)
            if (At(i) == listener)
                return i;
        return -1;
    }
    void Add(L* listener)
    {
        KORV_ASSERT(listener && Find(listener) < 0);
        if (!m_list)
            m_list = std::make_unique<CList>();
        // The first listener removing itself leaves the cursor at -1 until the walk steps on; a
        // listener it adds then goes first and, like any listener added during a walk, is not
        // called by it.
        auto& listeners = m_list->Listeners;
        listeners.insert(listeners.begin() + std::max(m_list->Cursor, 0), listener);
        ++m_list->Cursor;
    }
    void Remove(const L* listener)
    {
        int i = Find(listener);
        if (i < 0)
            return;
        m_list->Listeners.erase(m_list->Listeners.begin() + i);
        if (m_list->Cursor >= i)
            --m_list->Cursor;
    }
    // Calls f(listener) for each listener, as the class comment describes.
    template <class F> void ForEach(F&& f)
    {
        if (Count() == 0)
            return;
        for (m_list->Cursor = 0; m_list->Cursor < Count(); ++m_list->Cursor)
        {
            L* listener = At(m_list->Cursor);
            Korv::CallWarningOnException([&] { f(listener); });
        }
    }
    // Like ForEach, but exceptions pass through unhandled.
    template <class F> void ForEachUnguarded(F&& f)
    {
        if (Count() == 0)
            return;
        for (m_list->Cursor = 0; m_list->Cursor < Count(); ++m_list->Cursor)
            f(At(m_list->Cursor));
    }
    void Clear() { m_list.reset(); }

private:
    struct CList
    {
        std::vector<L*> Listeners;
        int Cursor = 0;
    };
    // Most sources never have a listener, so the list and its cursor are made by the first.
    std::unique_ptr<CList> m_list;
};

template <class I> class CNotifySourceImpl;

template <class T> class CNotifySourceImpl<INotifySource<T>> : public INotifySource<T>
{
public:
    void AddListener(T* listener) override { m_listeners.Add(listener); }
    void RemoveListener(T* listener) override { m_listeners.Remove(listener); }

protected:
    // Fires one notification: Notify(&T::OnSomething, ownerInterface, arguments...).
    template <class... P, class... A> void Notify(void (T::*operation)(P...), A&&... args)
    {
        m_listeners.ForEach([&](T* listener) { (listener->*operation)(args...); });
    }
    int GetListenerCount() const { return m_listeners.Count(); }

private:
    CListenerArray<T> m_listeners;
};

// A typed source whose listener array its owner keeps: an owner with several sources that are
// seldom listened to keeps all their arrays behind one pointer of its own. The array holds the
// listeners as void*, each converted from and back to T*.
template <class T> class CHeldNotifySourceImpl : public INotifySource<T>
{
public:
    void AddListener(T* listener) override { HeldListeners(static_cast<T*>(nullptr), true)->Add(listener); }
    void RemoveListener(T* listener) override
    {
        if (CListenerArray<void>* listeners = HeldListeners(static_cast<T*>(nullptr), false))
            listeners->Remove(listener);
    }

protected:
    template <class... P, class... A> void Notify(void (T::*operation)(P...), A&&... args)
    {
        if (CListenerArray<void>* listeners = HeldListeners(static_cast<T*>(nullptr), false))
            listeners->ForEach([&](void* listener) { (static_cast<T*>(listener)->*operation)(args...); });
    }
    // The owner's array for this source; with make it is made when missing, else null then. The
    // tag only tells one source's array from another's.
    virtual CListenerArray<void>* HeldListeners(T* tag, bool make) = 0;
};

// The generic source's rules, for owners that keep the listener array themselves.
TEXT_API void AddGenericListener(CListenerArray<void>& listeners, bool released, Korv::IObject* listener);
// Tells every listener once, in order, then forgets them; the listeners' exceptions are not caught.
TEXT_API void ReleaseGenericListeners(CListenerArray<void>* listeners, Korv::IObject* source);

class TEXT_API CGenericNotifySourceImpl : public IGenericNotifySource
{
public:
    ~CGenericNotifySourceImpl() override;
    // Refused (internal error) once the listeners have been released.
    void AddListener(Korv::IObject* listener) override;
    void RemoveListener(Korv::IObject* listener) override;

protected:
    // Called by the owner's destructor: tells every listener once, in order, then forgets them.
    // A second call is an internal error; the listeners' exceptions are not caught.
    void ReleaseListeners();
    bool IsReleased() const { return m_released; }
    bool HasGenericListeners() const { return m_listeners.Count() > 0; }

private:
    CListenerArray<Korv::IObject> m_listeners;
    bool m_released = false;
};
} // namespace Text
