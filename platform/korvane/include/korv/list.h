// The intrusive list: nodes derive from CListNode, and the list owns them.
//
// A node is deleted through its virtual destructor when it is removed or when the list goes.
// Detach hands a node back to the caller without deleting it.
#pragma once

#include <korv/base.h>

#include <cstddef>
#include <iterator>
#include <utility>

namespace Korv
{
class CListNode
{
public:
    CListNode() = default;
    CListNode(const CListNode&) {}
    CListNode& operator=(const CListNode&) { return *this; }
    virtual ~CListNode() = default;

    bool IsLinked() const { return m_owner != nullptr; }

private:
    template <class T> friend class CList;
    CListNode* m_prev = nullptr;
    CListNode* m_next = nullptr;
    const void* m_owner = nullptr;
};

template <class T> class CList
{
public:
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = T&;
        using pointer = T*;
        explicit iterator(CListNode* n) : m_node(n) {}
        T& operator*() const { return *static_cast<T*>(m_node); }
        T* operator->() const { return static_cast<T*>(m_node); }
        iterator& operator++()
        {
            m_node = m_node->m_next;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_node == o.m_node; }

    private:
        CListNode* m_node;
    };

    CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    CList(CList&& o) noexcept { Swap(o); }
    CList& operator=(CList&& o) noexcept
    {
        if (this != &o)
        {
            RemoveAll();
            Swap(o);
        }
        return *this;
    }
    virtual ~CList() { RemoveAll(); }

    int Count() const { return m_count; }
    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    T* GetFirst() const { return static_cast<T*>(m_first); }
    T* GetLast() const { return static_cast<T*>(m_last); }
    T* GetNext(const T* node) const
    {
        KORV_ASSERT(node && Owns(node));
        return static_cast<T*>(static_cast<const CListNode*>(node)->m_next);
    }
    T* GetPrev(const T* node) const
    {
        KORV_ASSERT(node && Owns(node));
        return static_cast<T*>(static_cast<const CListNode*>(node)->m_prev);
    }
    bool Owns(const T* node) const { return node && static_cast<const CListNode*>(node)->m_owner == this; }

    // The list takes ownership of node, which must not be in a list.
    T* AddTail(T* node) { return InsertAfter(GetLast(), node); }
    T* AddHead(T* node) { return InsertAfter(nullptr, node); }
    // Inserts after `after`; a null `after` inserts at the head.
    T* InsertAfter(T* after, T* node)
    {
        CListNode* n = Adopt(node);
        CListNode* a = after;
        KORV_ASSERT(!a || a->m_owner == this);
        n->m_prev = a;
        n->m_next = a ? a->m_next : m_first;
        (n->m_next ? n->m_next->m_prev : m_last) = n;
        (a ? a->m_next : m_first) = n;
        ++m_count;
        return node;
    }
    // Inserts before `before`; a null `before` appends.
    T* InsertBefore(T* before, T* node)
    {
        KORV_ASSERT(!before || Owns(before));
        return InsertAfter(before ? GetPrev(before) : GetLast(), node);
    }
    // Unlinks node and gives it back to the caller.
    T* Detach(T* node)
    {
        KORV_ASSERT(Owns(node));
        CListNode* n = node;
        (n->m_prev ? n->m_prev->m_next : m_first) = n->m_next;
        (n->m_next ? n->m_next->m_prev : m_last) = n->m_prev;
        n->m_prev = n->m_next = nullptr;
        n->m_owner = nullptr;
        --m_count;
        return node;
    }
    // Unlinks and deletes node.
    void Remove(T* node) { delete Detach(node); }
    void RemoveAll()
    {
        while (m_last)
            Remove(GetLast());
    }

    iterator begin() const { return iterator(m_first); }
    iterator end() const { return iterator(nullptr); }

    void Swap(CList& o) noexcept
    {
        std::swap(m_first, o.m_first);
        std::swap(m_last, o.m_last);
        std::swap(m_count, o.m_count);
        for (CListNode* n = m_first; n; n = n->m_next)
            n->m_owner = this;
        for (CListNode* n = o.m_first; n; n = n->m_next)
            n->m_owner = &o;
    }

private:
    CListNode* Adopt(T* node)
    {
        CListNode* n = node;
        KORV_ASSERT(n && !n->m_owner);
        n->m_owner = this;
        return n;
    }
    CListNode* m_first = nullptr;
    CListNode* m_last = nullptr;
    int m_count = 0;
};
} // namespace Korv
