// A sequence of distinct objects, each held, that answers an object's place as cheaply as the
// object at a place: a treap whose nodes know their parents, so that finding, inserting and
// erasing at any place, and the place of an object, cost O(log n) expected. Stepping through the
// places in order costs O(1) amortized. Each entry carries a flag its owner sets when it is put
// in; the list counts the flagged entries.
#pragma once

#include <korv/base.h>
#include <korv/object.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Text
{
template <class T> class CRankedList
{
public:
    int Count() const { return SizeOf(m_root); }
    int FlaggedCount() const { return m_flagged; }
    bool Contains(const T* item) const { return m_nodeOf.find(item) != m_nodeOf.end(); }

    T* At(int rank) const
    {
        KORV_ASSERT(rank >= 0 && rank < Count());
        int node = -1;
        // Walks that go place by place (either way) step from the last answer.
        if (m_cursor >= 0 && rank == m_cursorRank)
            node = m_cursor;
        else if (m_cursor >= 0 && rank == m_cursorRank + 1)
            node = Successor(m_cursor);
        else if (m_cursor >= 0 && rank == m_cursorRank - 1)
            node = Predecessor(m_cursor);
        else
            node = NodeAt(rank);
        m_cursor = node;
        m_cursorRank = rank;
        return m_nodes[size_t(node)].Item.Get();
    }

    // -1 when the object is not in the list.
    int RankOf(const T* item) const
    {
        auto it = m_nodeOf.find(item);
        if (it == m_nodeOf.end())
            return -1;
        int node = it->second;
        int rank = SizeOf(Left(node));
        for (int parent = Parent(node); parent >= 0; node = parent, parent = Parent(node))
            if (Right(parent) == node)
                rank += SizeOf(Left(parent)) + 1;
        return rank;
    }

    // Either the object is in the list afterwards or, when memory runs out, nothing changed.
    void Insert(int rank, T* item, bool flagged)
    {
        KORV_ASSERT(item && rank >= 0 && rank <= Count() && !Contains(item));
        if (m_free < 0 && m_nodes.size() == m_nodes.capacity())
            m_nodes.reserve(std::max<size_t>(16, 2 * m_nodes.size()));
        auto entry = m_nodeOf.emplace(item, -1).first;
        const int node = NewNode(item, flagged);
        entry->second = node;
        m_flagged += flagged;
        m_cursor = -1;
        if (m_root < 0)
        {
            m_root = node;
            return;
        }
        // Down to the leaf place, each subtree on the way growing by one.
        int at = m_root;
        for (;;)
        {
            ++m_nodes[size_t(at)].Size;
            const int left = SizeOf(Left(at));
            int& child = rank <= left ? m_nodes[size_t(at)].Left : m_nodes[size_t(at)].Right;
            if (rank > left)
                rank -= left + 1;
            if (child < 0)
            {
                child = node;
                m_nodes[size_t(node)].Parent = at;
                break;
            }
            at = child;
        }
        while (Parent(node) >= 0 && m_nodes[size_t(Parent(node))].Priority < m_nodes[size_t(node)].Priority)
            RotateUp(node);
    }

    // The object leaves the list and is handed back, still held. Allocates nothing, so that a
    // holder going away in a destructor can always take its object out.
    Korv::CPtr<T> Erase(int rank)
    {
        KORV_ASSERT(rank >= 0 && rank < Count());
        const int node = NodeAt(rank);
        m_cursor = -1;
        // Rotated down to a leaf, then cut off.
        while (Left(node) >= 0 || Right(node) >= 0)
        {
            const int left = Left(node), right = Right(node);
            const int up = right < 0 || (left >= 0 && m_nodes[size_t(left)].Priority > m_nodes[size_t(right)].Priority)
                               ? left
                               : right;
            RotateUp(up);
        }
        const int parent = Parent(node);
        if (parent < 0)
            m_root = -1;
        else
        {
            (Left(parent) == node ? m_nodes[size_t(parent)].Left : m_nodes[size_t(parent)].Right) = -1;
            for (int at = parent; at >= 0; at = Parent(at))
                --m_nodes[size_t(at)].Size;
        }
        CNode& gone = m_nodes[size_t(node)];
        m_flagged -= gone.Flagged;
        m_nodeOf.erase(gone.Item.Get());
        Korv::CPtr<T> item = std::move(gone.Item);
        gone = CNode();
        // Free nodes form a chain through their left links.
        gone.Left = m_free;
        m_free = node;
        return item;
    }

    void Clear()
    {
        m_nodes.clear();
        m_free = -1;
        m_nodeOf.clear();
        m_root = -1;
        m_flagged = 0;
        m_cursor = -1;
    }

    // Every object in order.
    template <class F> void ForEach(F&& visit) const
    {
        for (int node = First(); node >= 0; node = Successor(node))
            visit(m_nodes[size_t(node)].Item);
    }

private:
    struct CNode
    {
        Korv::CPtr<T> Item;
        int Left = -1;
        int Right = -1;
        int Parent = -1;
        int Size = 1;
        std::uint32_t Priority = 0;
        bool Flagged = false;
    };

    int Left(int node) const { return m_nodes[size_t(node)].Left; }
    int Right(int node) const { return m_nodes[size_t(node)].Right; }
    int Parent(int node) const { return m_nodes[size_t(node)].Parent; }
    int SizeOf(int node) const { return node < 0 ? 0 : m_nodes[size_t(node)].Size; }

    // Takes a free node or the room reserved for one: throws nothing.
    int NewNode(T* item, bool flagged)
    {
        // xorshift: the shape only has to be random, not the numbers good.
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        CNode fresh;
        fresh.Item = Korv::CPtr<T>(item);
        fresh.Priority = m_seed;
        fresh.Flagged = flagged;
        if (m_free >= 0)
        {
            const int node = m_free;
            m_free = m_nodes[size_t(node)].Left;
            m_nodes[size_t(node)] = std::move(fresh);
            return node;
        }
        KORV_ASSERT(m_nodes.size() < m_nodes.capacity());
        m_nodes.push_back(std::move(fresh));
        return static_cast<int>(m_nodes.size() - 1);
    }

    int NodeAt(int rank) const
    {
        int at = m_root;
        for (;;)
        {
            const int left = SizeOf(Left(at));
            if (rank < left)
                at = Left(at);
            else if (rank == left)
                return at;
            else
            {
                rank -= left + 1;
                at = Right(at);
            }
        }
    }

    int First() const
    {
        int at = m_root;
        while (at >= 0 && Left(at) >= 0)
            at = Left(at);
        return at;
    }

    int Successor(int node) const
    {
        if (Right(node) >= 0)
        {
            node = Right(node);
            while (Left(node) >= 0)
                node = Left(node);
            return node;
        }
        int parent = Parent(node);
        while (parent >= 0 && Right(parent) == node)
        {
            node = parent;
            parent = Parent(node);
        }
        return parent;
    }

    int Predecessor(int node) const
    {
        if (Left(node) >= 0)
        {
            node = Left(node);
            while (Right(node) >= 0)
                node = Right(node);
            return node;
        }
        int parent = Parent(node);
        while (parent >= 0 && Left(parent) == node)
        {
            node = parent;
            parent = Parent(node);
        }
        return parent;
    }

    // The node takes its parent's place, the parent becoming its child.
    void RotateUp(int node)
    {
        CNode& x = m_nodes[size_t(node)];
        const int parent = x.Parent;
        CNode& p = m_nodes[size_t(parent)];
        const int grand = p.Parent;
        if (p.Left == node)
        {
            p.Left = x.Right;
            if (x.Right >= 0)
                m_nodes[size_t(x.Right)].Parent = parent;
            x.Right = parent;
        }
        else
        {
            p.Right = x.Left;
            if (x.Left >= 0)
                m_nodes[size_t(x.Left)].Parent = parent;
            x.Left = parent;
        }
        p.Parent = node;
        x.Parent = grand;
        if (grand < 0)
            m_root = node;
        else if (m_nodes[size_t(grand)].Left == parent)
            m_nodes[size_t(grand)].Left = node;
        else
            m_nodes[size_t(grand)].Right = node;
        p.Size = 1 + SizeOf(p.Left) + SizeOf(p.Right);
        x.Size = 1 + SizeOf(x.Left) + SizeOf(x.Right);
    }

    std::vector<CNode> m_nodes;
    int m_free = -1;
    std::unordered_map<const T*, int> m_nodeOf;
    int m_root = -1;
    int m_flagged = 0;
    std::uint32_t m_seed = 2463534242u;
    mutable int m_cursor = -1;
    mutable int m_cursorRank = -1;
};
} // namespace Text
