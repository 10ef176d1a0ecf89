// Counted collections: a document lists the objects that something in it still holds (its aux
// bodies, its named text attributes), in an order its callback chooses. Every place that holds
// such an object holds it through a holder (CCollectionRef, CNamedCollectionRef) that counts it
// in the collection; the object is listed from its first holder to its last.
//
// Archive of a collection: int32 count, then count shared-object references, none null.
#pragma once

#include "engine/repeatobjectcollection.h"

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

    int IndexOf(const T* object) const
    {
        auto it = m_places.find(object);
        if (it == m_places.end())
            return -1;
        if (int index = PlaceOf(object, it->second); index >= 0)
            return index;
        Reindex();
        it = m_places.find(object);
        return it == m_places.end() ? -1 : PlaceOf(object, it->second);
    }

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
        for (const Korv::CPtr<T>& object : m_order)
            if (GetHolderCount(object.Get()) > 0)
                kept.push_back(object);
        ReplaceOrder(kept);
        std::erase_if(m_holders, [](const auto& entry) { return entry.second == 0; });
    }

    int GetCount() const { return static_cast<int>(m_order.size()); }
    T* GetAt(int index) const
    {
        KORV_ASSERT(index >= 0 && index < GetCount());
        return m_order[static_cast<size_t>(index)].Get();
    }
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
            for (const Korv::CPtr<T>& object : m_order)
                repeat.WriteObject(ar, object.Get());
            return;
        }
        std::unordered_map<T*, int> remembered;
        remembered.swap(m_holders);
        // Held until the new list is read.
        std::vector<Korv::CPtr<T>> old = m_order;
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
            m_order.emplace_back(object);
            m_places[object] = {i, m_shifts.size()};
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

private:
    // Where a listed object was put and how many shifts of the order were recorded then.
    struct CPlace
    {
        int index;
        size_t shifts;
    };
    // A place moved by the inserts (+1) and erasures (-1) at the recorded places since it was
    // taken, or -1 when it no longer holds the object.
    int PlaceOf(const T* object, const CPlace& place) const
    {
        int index = place.index;
        for (size_t k = place.shifts; k < m_shifts.size(); ++k)
        {
            const auto [at, delta] = m_shifts[k];
            if (delta > 0 ? index >= at : index > at)
                index += delta;
        }
        if (index < 0 || index >= GetCount() || m_order[static_cast<size_t>(index)].Get() != object)
            return -1;
        return index;
    }
    // Every listed object has its entry already, which is overwritten in place.
    void Reindex() const
    {
        m_shifts.clear();
        for (int i = 0; i < GetCount(); ++i)
            m_places[m_order[static_cast<size_t>(i)].Get()] = {i, 0};
    }
    // Edits at the end move no place; others are recorded until so many have piled up that one
    // pass over the order is cheaper than following them on each lookup.
    void RecordShift(int at, int delta)
    {
        m_shifts.emplace_back(at, delta);
        if (m_shifts.size() > std::max<size_t>(64, m_order.size() / 64))
            Reindex();
    }
    void InsertInOrder(T* object, int index)
    {
        if (m_callback)
            m_callback->OnOrderChanging();
        m_order.insert(m_order.begin() + index, Korv::CPtr<T>(object));
        if (index + 1 < GetCount())
            RecordShift(index, 1);
        m_places[object] = {index, m_shifts.size()};
    }
    void EraseFromOrder(int index)
    {
        if (m_callback)
            m_callback->OnOrderChanging();
        m_places.erase(m_order[static_cast<size_t>(index)].Get());
        m_order.erase(m_order.begin() + index);
        if (index < GetCount())
            RecordShift(index, -1);
    }
    void ReplaceOrder(std::vector<Korv::CPtr<T>> order)
    {
        if (m_callback)
            m_callback->OnOrderChanging();
        m_order = std::move(order);
        m_places.clear();
        Reindex();
    }

    IObjectCollectionCallback<T>* m_callback;
    std::vector<Korv::CPtr<T>> m_order;
    std::unordered_map<T*, int> m_holders;
    // The place of every listed object, so that lookups stay cheap in long lists.
    mutable std::unordered_map<const T*, CPlace> m_places;
    mutable std::vector<std::pair<int, int>> m_shifts;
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
    CCollectionRef& operator=(const CCollectionRef& other)
    {
        if (this != &other)
            Assign(other.m_object.Get(), other.m_collection);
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
