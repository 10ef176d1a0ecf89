// The intrusive tree node: parent, previous and next sibling, first and last child.
//
// A node owns its children: deleting a node deletes its subtree, children first-to-last, after
// unlinking the node from its own parent. Detach unlinks a node (with its subtree) and gives it
// back to the caller. The usual form is CTree<T, T, T> with class T : public CTree<T, T, T>; P is
// the type the parent is reached as and C the type of the children, each deriving from CTree too.
#pragma once

#include <korv/base.h>

namespace Korv
{
class CTreeLinks
{
public:
    CTreeLinks() = default;
    CTreeLinks(const CTreeLinks&) = delete;
    CTreeLinks& operator=(const CTreeLinks&) = delete;
    virtual ~CTreeLinks()
    {
        DeleteChildren();
        if (m_parent)
            Unlink();
    }

    bool HasChildren() const { return m_first != nullptr; }
    bool IsRoot() const { return m_parent == nullptr; }

private:
    template <class, class, class> friend class CTree;
    void LinkChildAfter(CTreeLinks* child, CTreeLinks* after)
    {
        KORV_ASSERT(child && child != this && !child->m_parent && !child->m_prev && !child->m_next);
        KORV_ASSERT(!after || after->m_parent == this);
        for (const CTreeLinks* a = this; a; a = a->m_parent)
            KORV_ASSERT(a != child); // a node cannot go under its own subtree
        child->m_parent = this;
        child->m_prev = after;
        child->m_next = after ? after->m_next : m_first;
        (child->m_next ? child->m_next->m_prev : m_last) = child;
        (after ? after->m_next : m_first) = child;
    }
    void Unlink()
    {
        KORV_ASSERT(m_parent);
        (m_prev ? m_prev->m_next : m_parent->m_first) = m_next;
        (m_next ? m_next->m_prev : m_parent->m_last) = m_prev;
        m_parent = m_prev = m_next = nullptr;
    }
    void DeleteChildren()
    {
        while (m_first)
        {
            CTreeLinks* child = m_first;
            child->Unlink();
            delete child;
        }
    }

    CTreeLinks* m_parent = nullptr;
    CTreeLinks* m_prev = nullptr;
    CTreeLinks* m_next = nullptr;
    CTreeLinks* m_first = nullptr;
    CTreeLinks* m_last = nullptr;
};

template <class T, class P = T, class C = T> class CTree : public CTreeLinks
{
public:
    P* GetParent() const { return Cast<P>(m_parent); }
    T* GetPrev() const { return Cast<T>(m_prev); }
    T* GetNext() const { return Cast<T>(m_next); }
    C* GetFirstChild() const { return Cast<C>(m_first); }
    C* GetLastChild() const { return Cast<C>(m_last); }
    int GetChildCount() const
    {
        int n = 0;
        for (const CTreeLinks* c = m_first; c; c = c->m_next)
            ++n;
        return n;
    }

    // Links child (a detached node) as the last, the first, or right after `after` (null: first).
    C* AppendChild(C* child)
    {
        LinkChildAfter(Links(child), m_last);
        return child;
    }
    C* InsertFirstChild(C* child)
    {
        LinkChildAfter(Links(child), nullptr);
        return child;
    }
    C* InsertChildAfter(C* child, C* after)
    {
        LinkChildAfter(Links(child), Links(after));
        return child;
    }
    C* InsertChildBefore(C* child, C* before)
    {
        CTreeLinks* b = Links(before);
        KORV_ASSERT(!b || b->m_parent == this);
        LinkChildAfter(Links(child), b ? b->m_prev : m_last);
        return child;
    }
    // Links sibling (a detached node) right after this node, under the same parent.
    T* InsertAfter(T* sibling)
    {
        KORV_ASSERT(m_parent);
        m_parent->LinkChildAfter(Links(sibling), this);
        return sibling;
    }
    // Unlinks this node and its subtree from the parent; the caller owns it afterwards.
    T* Detach()
    {
        if (m_parent)
            Unlink();
        return static_cast<T*>(this);
    }
    // Deletes every child with its subtree.
    void RemoveAllChildren() { DeleteChildren(); }

private:
    template <class X> static X* Cast(CTreeLinks* p) { return p ? static_cast<X*>(p) : nullptr; }
    template <class X> static CTreeLinks* Links(X* p) { return p; }
};
} // namespace Korv
