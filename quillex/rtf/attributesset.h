// An ordered set of named values: the order in which names were set is kept, since writers emit
// the set in that order. One name may occur several times (Add); lookups then find the one added
// last, so a word given twice fills the occurrence just added.
#pragma once

#include <korv/containers.h>
#include <korv/string.h>

#include <memory>

namespace QlxUtils
{
[[noreturn]] void RaiseMissingAttribute();
} // namespace QlxUtils

// The list owns the attributes and fixes their order; the index maps a name to pointers into that
// list. A change must be made in both, and a name whose attributes are gone must leave the index,
// because lookups take the last pointer of its array without checking for an empty one.
template <class V> class CAttributesSet
{
public:
    class CAttribute : public Korv::CListNode
    {
    public:
        CAttribute(Korv::CUnicodeString name, const V& value) : m_name(std::move(name)), m_value(value) {}
        ~CAttribute() override = default;
        const Korv::CUnicodeString& Name() const { return m_name; }
        const V& Value() const { return m_value; }
        V& Value() { return m_value; }

    private:
        // The set renames attributes in place; others see the name as read-only, since changing it
        // directly would leave the index wrong.
        friend class CAttributesSet;
        Korv::CUnicodeString m_name;
        V m_value;
    };

    CAttributesSet() = default;
    CAttributesSet(const CAttributesSet& other) { CopyFrom(other); }
    CAttributesSet& operator=(const CAttributesSet& other)
    {
        // Without this test, RemoveAll would empty the source before it is copied.
        if (this != &other)
        {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~CAttributesSet() = default;

    bool Has(const Korv::CUnicodeString& name) const { return m_index.Contains(name); }
    int Count() const { return m_list.Count(); }
    bool IsEmpty() const { return m_list.IsEmpty(); }

    const V& Get(const Korv::CUnicodeString& name) const { return FindLast(name)->Value(); }
    V& Get(const Korv::CUnicodeString& name) { return FindLast(name)->Value(); }

    void Set(const Korv::CUnicodeString& name, const V& value)
    {
        if (CAttribute* a = FindLastOrNull(name))
        {
            a->m_value = value;
            // The node moves to the end of the list: with a and b set, setting a again gives the
            // order b, a. Its place in the index array is already last.
            m_list.AddTail(m_list.Detach(a));
            return;
        }
        Add(name, value);
    }
    void Add(const Korv::CUnicodeString& name, const V& value)
    {
        auto node = std::make_unique<CAttribute>(name, value);
        Korv::CArray<CAttribute*>& nodes = m_index[name];
        // Room is made before the list takes the node, so adding the pointer needs no allocation
        // that could fail once the node is in the list.
        nodes.Reserve(nodes.GetSize() + 1);
        nodes.Add(m_list.AddTail(node.release()));
    }
    void Remove(const Korv::CUnicodeString& name)
    {
        auto it = m_index.Find(name);
        if (it == m_index.end())
            return;
        for (CAttribute* a : it->second)
            m_list.Remove(a);
        m_index.Remove(it);
    }
    void Rename(const Korv::CUnicodeString& oldName, const Korv::CUnicodeString& newName)
    {
        auto it = m_index.Find(oldName);
        if (it == m_index.end())
            QlxUtils::RaiseMissingAttribute();
        if (oldName == newName)
            return;
        // The pointers are taken out before the entry is removed, and the target is looked up
        // afterwards, as both steps change the map that the iterator points into.
        Korv::CArray<CAttribute*> nodes = std::move(it->second);
        m_index.Remove(it);
        Korv::CArray<CAttribute*>& target = m_index[newName];
        for (CAttribute* a : nodes)
        {
            // The attributes keep their place in the list. If newName was in use, they go behind
            // its pointers, so lookups then find a renamed one.
            a->m_name = newName;
            target.Add(a);
        }
    }
    void RemoveAll()
    {
        m_list.RemoveAll();
        m_index.RemoveAll();
    }

    // The attributes in list order.
    typename Korv::CList<CAttribute>::iterator begin() const { return m_list.begin(); }
    typename Korv::CList<CAttribute>::iterator end() const { return m_list.end(); }

private:
    CAttribute* FindLastOrNull(const Korv::CUnicodeString& name) const
    {
        const Korv::CArray<CAttribute*>* nodes = m_index.FindValue(name);
        return nodes ? nodes->Last() : nullptr;
    }
    CAttribute* FindLast(const Korv::CUnicodeString& name) const
    {
        CAttribute* a = FindLastOrNull(name);
        if (!a)
            QlxUtils::RaiseMissingAttribute();
        return a;
    }
    // Adds the attributes one by one, so the copy gets its own nodes and an index pointing at
    // them; repeated names stay repeated.
    void CopyFrom(const CAttributesSet& other)
    {
        for (const CAttribute& a : other)
            Add(a.Name(), a.Value());
    }

    Korv::CList<CAttribute> m_list;
    Korv::CHashMap<Korv::CUnicodeString, Korv::CArray<CAttribute*>> m_index;
};
