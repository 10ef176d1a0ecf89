// Counted collections: a document lists the objects that something in it still holds (its aux
// bodies, its named text attributes), in an order its callback chooses. Every place that holds
// such an object holds it through a holder (CCollectionRef, CNamedCollectionRef) that counts it
// in the collection; the object is listed from its first holder to its last.
//
// Archive of a collection: int32 count, then count shared-object references, none null.
#pragma once

#include "engine/repeatobjectcollection.h"
#include "tools/rankedlist.h"

#include <text/api.h>

#include <korv/archive.h>
#include <korv/base.h>
#include <korv/object.h>
#include <korv/string.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Text
{
template <class T> class IObjectCollectionCallback
{
public:
    // Where a newly held object is listed; -1 leaves it out of the order.
    virtual int GetInsertIndex(T* object) = 0;
    virtual void OnAdded(T* object) = 0;
    // Called before the object leaves the order.
    virtual void OnRemoved(T* object) = 0;
    // Called before anything changes the order.
    virtual void OnOrderChanging() {}
    // Whether the collection counts the object among its marked ones, asked as it is listed.
    virtual bool IsMarked(T*) { return false; }

protected:
    ~IObjectCollectionCallback() = default;
};

template <class T> class CObjectCollection
{
public:
    explicit CObjectCollection(IObjectCollectionCallback<T>* callback = nullptr) : m_callback(callback) {}
    CObjectCollection(const CObjectCollection&) = delete;
    CObjectCollection& operator=(const CObjectCollection&) = delete;
    virtual ~CObjectCollection() = default;

    void SetCallback(IObjectCollectionCallback<T>* callback) { m_callback = callback; }

    // One more holder; the new count.
    int Add(T* object)
    {
        KORV_ASSERT(object);
        // Every listed object has an entry, so a new entry means an unlisted object; an object put
        // back or loaded is listed with no holder yet, and its first holder only counts.
        auto [entry, unknown] = m_holders.try_emplace(object, 0);
        int& count = entry->second;
        if (++count == 1 && unknown)
        {
            int index = GetCount();
            if (m_callback)
            {
                // A refused place leaves the object unknown, not counted with no one holding it.
                try
                {
                    index = m_callback->GetInsertIndex(object);
                }
                catch (...)
                {
                    m_holders.erase(object);
                    throw;
                }
            }
            if (index != -1)
            {
                index = std::clamp(index, 0, GetCount());
                InsertInOrder(object, index);
                // A refused addition (an aux body whose paragraphs don't fit) leaves the
                // collection as it was.
                try
                {
                    if (m_callback)
                        m_callback->OnAdded(object);
                }
                catch (...)
                {
                    EraseFromOrder(IndexOf(object));
                    m_holders.erase(object);
                    throw;
                }
            }
        }
        return count;
    }

    // One holder less; the remaining count. The last one unlists the object.
    int Release(T* object)
    {
        auto it = m_holders.find(object);
        KORV_ASSERT(it != m_holders.end() && it->second > 0);
        if (it->second > 1)
            return --it->second;
        int index = IndexOf(object);
        if (index >= 0)
        {
            // Held for the callback, which may still look at the object after it leaves.
            Korv::CPtr<T> keep(object);
            if (m_callback)
                m_callback->OnRemoved(object);
            index = IndexOf(object);
            if (index >= 0)
                EraseFromOrder(index);
        }
        m_holders.erase(object);
        return 0;
    }

    int IndexOf(const T* object) const { return m_order.RankOf(object); }

    // Puts an unlisted object back at its place (undo of a deletion, pasting, document copies).
    void InsertAt(T* object, int index)
    {
        KORV_ASSERT(object && index >= 0 && index <= GetCount() && IndexOf(object) < 0);
        InsertInOrder(object, index);
        m_holders.try_emplace(object, 0);
        if (m_callback)
            m_callback->OnAdded(object);
    }

    // Takes a listed object out of the order whatever its holders say (one put back with none).
    void Unlist(T* object)
    {
        KORV_ASSERT(IndexOf(object) >= 0);
        Korv::CPtr<T> keep(object);
        if (m_callback)
            m_callback->OnRemoved(object);
        const int index = IndexOf(object);
        if (index >= 0)
            EraseFromOrder(index);
        if (GetHolderCount(object) == 0)
            m_holders.erase(object);
    }

    // Lists exactly these objects in this order (a document archive's list being loaded): known
    // ones keep their holders, new ones are announced with none. The caller has checked that every
    // object listed now is among them, once. A refused announcement leaves that object out.
    void SetOrder(const std::vector<Korv::CPtr<T>>& order)
    {
        std::vector<T*> added;
        for (const Korv::CPtr<T>& object : order)
            if (IndexOf(object.Get()) < 0)
                added.push_back(object.Get());
        ReplaceOrder(order);
        for (T* object : added)
        {
            m_holders.try_emplace(object, 0);
            try
            {
                if (m_callback)
                    m_callback->OnAdded(object);
            }
            catch (...)
            {
                EraseFromOrder(IndexOf(object));
                if (GetHolderCount(object) == 0)
                    m_holders.erase(object);
                throw;
            }
        }
    }

    // Takes out every listed object that nothing holds, without the callback.
    virtual void ForgetUnheld()
    {
        std::vector<Korv::CPtr<T>> kept;
        m_order.ForEach(
            [&](const Korv::CPtr<T>& object)
            {
                if (GetHolderCount(object.Get()) > 0)
                    kept.push_back(object);
            });
        ReplaceOrder(kept);
        std::erase_if(m_holders, [](const auto& entry) { return entry.second == 0; });
    }

    int GetCount() const { return m_order.Count(); }
    T* GetAt(int index) const
    {
        KORV_ASSERT(index >= 0 && index < GetCount());
        return m_order.At(index);
    }
    // How many listed objects the callback marked as they were listed.
    int GetMarkedCount() const { return m_order.FlaggedCount(); }
    // The number of holders, 0 for an object the collection does not know.
    int GetHolderCount(const T* object) const
    {
        auto it = m_holders.find(const_cast<T*>(object));
        return it == m_holders.end() ? 0 : it->second;
    }

    virtual void Serialize(Korv::CArchive& ar)
    {
        CRepeatObjectCollection& repeat = CRepeatObjectCollection::Current();
        if (ar.IsStoring())
        {
            ar.WriteCount(GetCount());
            m_order.ForEach([&](const Korv::CPtr<T>& object) { repeat.WriteObject(ar, object.Get()); });
            return;
        }
        std::unordered_map<T*, int> remembered;
        remembered.swap(m_holders);
        // Held until the new list is read.
        std::vector<Korv::CPtr<T>> old = ListedObjects();
        ReplaceOrder({});
        int count = ar.ReadCount(4);
        std::unordered_set<T*> seen;
        for (int i = 0; i < count; ++i)
        {
            Korv::CPtr<Korv::IObject> read = repeat.ReadObject(ar);
            T* object = dynamic_cast<T*>(read.Get());
            if (!object)
                ar.BadArchive();
            if (!seen.insert(object).second)
                ar.BadArchive(); // listed twice
            AppendToOrder(object);
            auto it = remembered.find(object);
            if (it != remembered.end())
            {
                m_holders[object] = it->second;
                continue;
            }
            m_holders[object] = 0;
            if (m_callback)
                m_callback->OnAdded(object);
        }
    }

protected:
    // The listed objects in order.
    std::vector<Korv::CPtr<T>> ListedObjects() const
    {
        std::vector<Korv::CPtr<T>> listed;
        listed.reserve(static_cast<size_t>(GetCount()));
        m_order.ForEach([&](const Korv::CPtr<T>& object) { listed.push_back(object); });
        return listed;
    }

private:
    bool IsMarked(T* object) const { return m_callback && m_callback->IsMarked(object); }
    void InsertInOrder(T* object, int index)
    {
        if (m_callback)
            m_callback->OnOrderChanging();
        m_order.Insert(index, object, IsMarked(object));
    }
    void AppendToOrder(T* object) { m_order.Insert(GetCount(), object, IsMarked(object)); }
    void EraseFromOrder(int index)
    {
        if (m_callback)
            m_callback->OnOrderChanging();
        m_order.Erase(index);
    }
    void ReplaceOrder(std::vector<Korv::CPtr<T>> order)
    {
        if (m_callback)
            m_callback->OnOrderChanging();
        // Built aside, so that running out of memory leaves the order as it was.
        CRankedList<T> fresh;
        for (const Korv::CPtr<T>& object : order)
            fresh.Insert(fresh.Count(), object.Get(), IsMarked(object.Get()));
        m_order = std::move(fresh);
    }

    IObjectCollectionCallback<T>* m_callback;
    CRankedList<T> m_order;
    std::unordered_map<T*, int> m_holders;
};

// The named text attributes of a document, also found by name.
class TEXT_API CNamedObjectCollection : public CObjectCollection<Korv::IObject>,
                                        private IObjectCollectionCallback<Korv::IObject>
{
public:
    CNamedObjectCollection() : CObjectCollection(this) {}
    // The object must be a text attribute (internal error otherwise).
    int Add(Korv::IObject* object);
    int Remove(Korv::IObject* object);
    bool HasName(const Korv::CUnicodeString& name) const;
    // The object registered under the name, or null. No reference is added.
    Korv::IObject* FindName(const Korv::CUnicodeString& name) const;
    void Serialize(Korv::CArchive& ar) override;
    void ForgetUnheld() override;

private:
    // The collection counts the listed objects of each name, so that a name whose entry goes is
    // looked for among the others only when another object of that name is listed.
    int GetInsertIndex(Korv::IObject*) override { return GetCount(); }
    void OnAdded(Korv::IObject* object) override;
    void OnRemoved(Korv::IObject* object) override;
    void RecountNames();

    std::unordered_map<Korv::CUnicodeString, Korv::IObject*> m_names;
    std::unordered_map<Korv::CUnicodeString, int> m_listedNames;
};

// Holds an object and counts it once in a collection (none when the collection is null).
template <class T> class CCollectionRef
{
public:
    CCollectionRef() = default;
    CCollectionRef(T* object, CObjectCollection<T>* collection) : m_object(object), m_collection(collection)
    {
        Register();
    }
    // Held without a collection (the style runs of paragraphs and attributed ranges).
    CCollectionRef(std::nullptr_t) {}
    CCollectionRef(const Korv::CPtr<T>& object) : m_object(object) {}
    CCollectionRef(const CCollectionRef& other) : CCollectionRef(other.m_object.Get(), other.m_collection) {}
    // A move hands the holder over: the count stays as it is (vectors of holders shift cheaply).
    CCollectionRef(CCollectionRef&& other) noexcept
        : m_object(std::move(other.m_object)), m_collection(std::exchange(other.m_collection, nullptr))
    {
    }
    CCollectionRef& operator=(const CCollectionRef& other)
    {
        if (this != &other)
            Assign(other.m_object.Get(), other.m_collection);
        return *this;
    }
    CCollectionRef& operator=(CCollectionRef&& other) noexcept
    {
        if (this != &other)
        {
            Unregister();
            m_object = std::move(other.m_object);
            m_collection = std::exchange(other.m_collection, nullptr);
        }
        return *this;
    }
    ~CCollectionRef() { Unregister(); }

    T* Get() const { return m_object.Get(); }
    T* operator->() const { return m_object.operator->(); }
    explicit operator bool() const { return m_object != nullptr; }
    bool IsNull() const { return m_object == nullptr; }
    operator Korv::CPtr<T>() const { return m_object; }
    CObjectCollection<T>* GetCollection() const { return m_collection; }

    // The old object is released from the collection, the new one counted there.
    void SetObject(T* object) { Assign(object, m_collection); }
    void SetCollection(CObjectCollection<T>* collection) { Assign(m_object.Get(), collection); }
    void Assign(T* object, CObjectCollection<T>* collection)
    {
        if (object == m_object.Get() && collection == m_collection)
            return;
        Korv::CPtr<T> keep(object);
        Unregister();
        m_object = object;
        m_collection = collection;
        try
        {
            Register();
        }
        catch (...)
        {
            m_collection = nullptr; // held, not counted
            throw;
        }
    }

    friend bool operator==(const CCollectionRef& a, const CCollectionRef& b) { return a.Get() == b.Get(); }

private:
    void Register()
    {
        if (m_object && m_collection)
            m_collection->Add(m_object.Get());
    }
    void Unregister()
    {
        if (m_object && m_collection)
            m_collection->Release(m_object.Get());
    }

    Korv::CPtr<T> m_object;
    CObjectCollection<T>* m_collection = nullptr;
};

// Holds an attribute value; a named text attribute is also registered in the candidate named
// collection (values of attribute bags and of the paragraphs' object strips).
class TEXT_API CNamedCollectionRef
{
public:
    CNamedCollectionRef() = default;
    CNamedCollectionRef(Korv::IObject* object, CNamedObjectCollection* candidate);
    CNamedCollectionRef(const CNamedCollectionRef& other);
    CNamedCollectionRef& operator=(const CNamedCollectionRef& other);
    ~CNamedCollectionRef();

    Korv::IObject* Get() const { return m_object.Get(); }
    explicit operator bool() const { return m_object != nullptr; }
    CNamedObjectCollection* GetCollection() const { return m_collection; }
    // Re-registers the value with the candidate (kept only for a named text attribute).
    void SetCollection(CNamedObjectCollection* candidate);
    void Assign(Korv::IObject* object, CNamedObjectCollection* candidate);

    friend bool operator==(const CNamedCollectionRef& a, const CNamedCollectionRef& b)
    {
        return a.Get() == b.Get();
    }

    // Whether the object is a text attribute that registers by name.
    static bool IsNamedAttribute(Korv::IObject* object);

private:
    void Register();
    void Unregister();

    Korv::CPtr<Korv::IObject> m_object;
    CNamedObjectCollection* m_collection = nullptr;
};
} // namespace Text
