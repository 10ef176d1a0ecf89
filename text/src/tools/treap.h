// A sequence kept in a randomized balanced binary tree (a treap), the storage behind the strip
// array: finding, inserting and removing by rank or by a monotone test cost O(log n) expected,
// however the edits fall.
//
// Nodes live in one pool and name each other by index (-1 for none), so that copying a tree is
// copying its pool. Each node carries a summary of its
// subtree that the policy computes, and may carry changes not yet handed to its children:
//   struct CSummary;                                        kept in every node
//   static void Pull(CNode&, const CNode* left, const CNode* right);  recompute the summary
//   static void Push(CNode&, CNode* left, CNode* right);    hand pending changes to the children
// Every walk pushes before it looks below a node, and pulls on its way back up after a change.
#pragma once

#include <korv/base.h>
#include <korv/fastarray.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Text
{
template <class P, class Policy> class CTreap
{
public:
    struct CNode
    {
        P Item{};
        typename Policy::CSummary Summary{};
        std::int32_t Left = -1;
        std::int32_t Right = -1;
        std::int32_t Size = 1;     // nodes in the subtree
        std::int32_t LeftSize = 0; // nodes in the left subtree, so that a descent reads no child
    };

    int Root() const { return m_root; }
    int Count() const { return SizeOf(m_root); }
    bool IsEmpty() const { return m_root < 0; }
    CNode& Node(int i) { return m_nodes[i]; }
    const CNode& Node(int i) const { return m_nodes[i]; }
    int SizeOf(int i) const { return i < 0 ? 0 : m_nodes[i].Size; }
    const CNode* Child(int i) const { return i < 0 ? nullptr : &m_nodes[i]; }

    void Push(int i)
    {
        CNode& n = m_nodes[i];
        Policy::Push(n, n.Left < 0 ? nullptr : &m_nodes[n.Left], n.Right < 0 ? nullptr : &m_nodes[n.Right]);
    }
    void Pull(int i)
    {
        CNode& n = m_nodes[i];
        n.LeftSize = SizeOf(n.Left);
        n.Size = 1 + n.LeftSize + SizeOf(n.Right);
        Policy::Pull(n, Child(n.Left), Child(n.Right));
    }

    void Clear()
    {
        m_nodes.FreeExtra();
        m_free.clear();
        m_root = -1;
    }
    void Reserve(int count) { m_nodes.Reserve(count); }

    // The node at a rank, pushing on the way down.
    int At(int rank)
    {
        KORV_ASSERT(rank >= 0 && rank < Count());
        int t = m_root;
        for (;;)
        {
            Push(t);
            const int left = m_nodes[t].LeftSize;
            if (rank < left)
                t = m_nodes[t].Left;
            else if (rank == left)
                return t;
            else
            {
                rank -= left + 1;
                t = m_nodes[t].Right;
            }
        }
    }

    // How many nodes from the start satisfy a test that holds for a prefix of the sequence.
    template <class F> int CountPrefix(const F& inPrefix)
    {
        int count = 0;
        for (int t = m_root; t >= 0;)
        {
            Push(t);
            if (inPrefix(m_nodes[t].Item))
            {
                count += m_nodes[t].LeftSize + 1;
                t = m_nodes[t].Right;
            }
            else
                t = m_nodes[t].Left;
        }
        return count;
    }

    void InsertAt(int rank, P item)
    {
        KORV_ASSERT(rank >= 0 && rank <= Count());
        const int node = NewNode(std::move(item));
        int a, b;
        SplitAt(m_root, rank, a, b);
        m_root = Merge(Merge(a, node), b);
    }
    void PushBack(P item)
    {
        const int node = NewNode(std::move(item));
        m_root = Merge(m_root, node);
    }
    void EraseAt(int rank, int count = 1)
    {
        KORV_ASSERT(rank >= 0 && count >= 0 && rank <= Count() - count);
        if (count == 0)
            return;
        int a, rest, middle, b;
        SplitAt(m_root, rank, a, rest);
        SplitAt(rest, count, middle, b);
        Release(middle);
        m_root = Merge(a, b);
    }

    // Changes the item at a rank with f(item) and brings the summaries above it up to date.
    template <class F> void UpdateAt(int rank, const F& f)
    {
        KORV_ASSERT(rank >= 0 && rank < Count());
        UpdateAt(m_root, rank, f);
    }

    // Calls f(item) for every item in order.
    template <class F> void ForEach(const F& f)
    {
        VisitFrom(m_root, 0, [&](P& item) {
            f(item);
            return false;
        });
    }
    // Calls f(item) for every item of a subtree (one cut off the tree, say) in order.
    template <class F> void ForEachIn(int t, const F& f)
    {
        VisitFrom(t, 0, [&](P& item) {
            f(item);
            return false;
        });
    }
    // Calls f(item) in order from a rank on, until f answers true; answers whether it did.
    template <class F> bool VisitFrom(int rank, const F& f) { return VisitFrom(m_root, rank, f); }
    // Calls f(item) in reverse order from a rank down, until f answers true.
    template <class F> bool VisitBackFrom(int rank, const F& f) { return VisitBackFrom(m_root, rank, f); }

    // Tree surgery for owners that cut the sequence apart and join it again.
    void SplitAt(int t, int rank, int& a, int& b)
    {
        if (t < 0)
        {
            a = b = -1;
            return;
        }
        Push(t);
        CNode& n = m_nodes[t];
        const int left = n.LeftSize;
        if (rank <= left)
        {
            int l = n.Left;
            SplitAt(l, rank, a, m_nodes[t].Left);
            b = t;
        }
        else
        {
            int r = n.Right;
            SplitAt(r, rank - left - 1, m_nodes[t].Right, b);
            a = t;
        }
        Pull(t);
    }
    // Splits by a test that holds for a prefix: a gets the prefix, b the rest.
    template <class F> void SplitWhere(int t, const F& inPrefix, int& a, int& b)
    {
        if (t < 0)
        {
            a = b = -1;
            return;
        }
        Push(t);
        if (inPrefix(m_nodes[t].Item))
        {
            int r = m_nodes[t].Right;
            SplitWhere(r, inPrefix, m_nodes[t].Right, b);
            a = t;
        }
        else
        {
            int l = m_nodes[t].Left;
            SplitWhere(l, inPrefix, a, m_nodes[t].Left);
            b = t;
        }
        Pull(t);
    }
    int Merge(int a, int b)
    {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        if (Priority(a) > Priority(b))
        {
            Push(a);
            const int merged = Merge(m_nodes[a].Right, b);
            m_nodes[a].Right = merged;
            Pull(a);
            return a;
        }
        Push(b);
        const int merged = Merge(a, m_nodes[b].Left);
        m_nodes[b].Left = merged;
        Pull(b);
        return b;
    }
    void SetRoot(int t) { m_root = t; }
    // Frees a whole subtree, releasing its items.
    void Release(int t)
    {
        if (t < 0)
            return;
        Release(m_nodes[t].Left);
        Release(m_nodes[t].Right);
        FreeNode(t);
    }
    void FreeNode(int t)
    {
        m_nodes[t].Item = P{};
        m_free.push_back(t);
    }
    int NewNode(P item)
    {
        int i;
        if (!m_free.empty())
        {
            i = m_free.back();
            m_free.pop_back();
            m_nodes[i] = CNode{};
        }
        else
        {
            m_nodes.Add(CNode{});
            i = m_nodes.GetSize() - 1;
        }
        CNode& n = m_nodes[i];
        n.Item = std::move(item);
        Pull(i);
        return i;
    }

private:
    template <class F> void UpdateAt(int t, int rank, const F& f)
    {
        Push(t);
        const int left = m_nodes[t].LeftSize;
        if (rank < left)
            UpdateAt(m_nodes[t].Left, rank, f);
        else if (rank == left)
            f(m_nodes[t].Item);
        else
            UpdateAt(m_nodes[t].Right, rank - left - 1, f);
        Pull(t);
    }

    template <class F> bool VisitFrom(int t, int rank, const F& f)
    {
        if (t < 0)
            return false;
        Push(t);
        const int left = m_nodes[t].LeftSize;
        if (rank < left && VisitFrom(m_nodes[t].Left, rank, f))
            return true;
        if (rank <= left && f(m_nodes[t].Item))
            return true;
        return VisitFrom(m_nodes[t].Right, rank > left ? rank - left - 1 : 0, f);
    }
    template <class F> bool VisitBackFrom(int t, int rank, const F& f)
    {
        if (t < 0 || rank < 0)
            return false;
        Push(t);
        const int left = m_nodes[t].LeftSize;
        if (rank > left && VisitBackFrom(m_nodes[t].Right, rank - left - 1, f))
            return true;
        if (rank >= left && f(m_nodes[t].Item))
            return true;
        return VisitBackFrom(m_nodes[t].Left, rank >= left ? left - 1 : rank, f);
    }

    // A node's priority is a hash of its place in the pool: unrelated to the order of the items,
    // and costing no room in the node.
    static std::uint32_t Priority(int i)
    {
        std::uint32_t x = static_cast<std::uint32_t>(i) + 0x9E3779B9u;
        x ^= x >> 16;
        x *= 0x85EBCA6Bu;
        x ^= x >> 13;
        x *= 0xC2B2AE35u;
        x ^= x >> 16;
        return x;
    }

    // Most trees hold one node all their life (a value laid over a whole paragraph), so the
    // first node lives in the tree itself and a second one starts the heap block.
    Korv::CFastArray<CNode, 1> m_nodes;
    std::vector<std::int32_t> m_free;
    std::int32_t m_root = -1;
};
} // namespace Text
