// Many runs in order, in a B-tree counted by runs and by positions: leaves hold up to 64 runs,
// inner nodes up to 64 children with the number of runs and of positions below each. Finding a
// run by index or by position, changing its length, inserting and erasing one cost O(log n) and
// read a few cache lines per level, so that a lookup among a million runs stays a handful of
// memory reads.
#pragma once

#include <korv/base.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace Text
{
// R is a run: {int32 Length; value Value}. Tests choose a small fan-out to grow tall trees.
template <class R, int MaxEntries = 64> class CRunTree
{
public:
    static constexpr int maxEntries = MaxEntries;
    static_assert(maxEntries >= 4, "a node must split into two halves of two or more");

    // A run found by position: its index, its first position, and where it sits.
    struct CPlace
    {
        int Rank = 0;
        int Start = 0;
        void* Leaf = nullptr;
        int Index = 0;
    };

    CRunTree() : m_root(new CLeaf) {}
    CRunTree(const CRunTree& other)
        : m_root(Copy(other.m_root, other.m_height)), m_height(other.m_height), m_count(other.m_count)
    {
    }
    CRunTree& operator=(const CRunTree&) = delete;
    ~CRunTree() { Free(m_root, m_height); }

    int Count() const { return m_count; }

    R& At(int rank)
    {
        KORV_ASSERT(rank >= 0 && rank < m_count);
        void* n = m_root;
        for (int h = m_height; h > 0; --h)
        {
            CInner* inner = static_cast<CInner*>(n);
            int j = 0;
            while (rank >= inner->Counts[j])
                rank -= inner->Counts[j++];
            n = inner->Children[j];
        }
        return static_cast<CLeaf*>(n)->Runs[rank];
    }
    static R& At(const CPlace& place) { return static_cast<CLeaf*>(place.Leaf)->Runs[place.Index]; }

    CPlace Locate(int position) const
    {
        CPlace place;
        void* n = m_root;
        for (int h = m_height; h > 0; --h)
        {
            const CInner* inner = static_cast<const CInner*>(n);
            int j = 0;
            while (position >= inner->Lengths[j])
            {
                position -= inner->Lengths[j];
                place.Start += inner->Lengths[j];
                place.Rank += inner->Counts[j++];
                KORV_ASSERT(j < inner->Count);
            }
            n = inner->Children[j];
        }
        CLeaf* leaf = static_cast<CLeaf*>(n);
        int i = 0;
        while (position >= leaf->Runs[i].Length)
        {
            position -= leaf->Runs[i].Length;
            place.Start += leaf->Runs[i++].Length;
            KORV_ASSERT(i < leaf->Count);
        }
        place.Rank += i;
        place.Leaf = leaf;
        place.Index = i;
        return place;
    }

    // Moves a place found before forward to the position when the position lies at or after it
    // in the same leaf; false, leaving the place, when it does not. A walk from run to run costs
    // no descent this way.
    static bool StepInLeaf(CPlace& place, int position)
    {
        const CLeaf* leaf = static_cast<const CLeaf*>(place.Leaf);
        if (!leaf || position < place.Start || place.Index < 0 || place.Index >= leaf->Count)
            return false;
        int i = place.Index;
        int s = place.Start;
        while (i < leaf->Count && s + leaf->Runs[i].Length <= position)
            s += leaf->Runs[i++].Length;
        if (i == leaf->Count)
            return false;
        place.Rank += i - place.Index;
        place.Index = i;
        place.Start = s;
        return true;
    }

    void SetLength(int rank, int length)
    {
        KORV_ASSERT(rank >= 0 && rank < m_count);
        SetLength(m_root, m_height, rank, length);
    }

    void Insert(int rank, R run)
    {
        KORV_ASSERT(rank >= 0 && rank <= m_count);
        // Every node that the insertion may split off is made first, so that running out of
        // memory leaves the tree as it was.
        CSpares spares;
        PrepareSpares(rank, spares);
        void* right = Insert(m_root, m_height, rank, run, spares);
        ++m_count;
        if (right)
        {
            // The root split: a new root above both halves.
            CInner* root = spares.TakeInner();
            AddChild(root, 0, m_root, m_height);
            AddChild(root, 1, right, m_height);
            m_root = root;
            ++m_height;
        }
    }

    void Erase(int rank)
    {
        KORV_ASSERT(rank >= 0 && rank < m_count);
        Erase(m_root, m_height, rank);
        --m_count;
        // A root with one child hands over to it.
        while (m_height > 0 && static_cast<CInner*>(m_root)->Count == 1)
        {
            CInner* old = static_cast<CInner*>(m_root);
            m_root = old->Children[0];
            old->Count = 0;
            delete old;
            --m_height;
        }
    }

    // Calls f(run) in order from index `from` on, until f answers true; answers whether it did.
    template <class F> bool VisitFrom(int from, const F& f) { return Visit(m_root, m_height, from, f); }

private:
    struct CLeaf
    {
        int Count = 0;
        R Runs[maxEntries];
    };
    struct CInner
    {
        int Count = 0;
        std::int32_t Counts[maxEntries];
        std::int32_t Lengths[maxEntries];
        void* Children[maxEntries];
    };

    struct CTotals
    {
        std::int32_t Count = 0;
        std::int32_t Length = 0;
    };
    static CTotals Totals(const void* n, int height)
    {
        CTotals t;
        if (height == 0)
        {
            const CLeaf* leaf = static_cast<const CLeaf*>(n);
            t.Count = leaf->Count;
            for (int i = 0; i < leaf->Count; ++i)
                t.Length += leaf->Runs[i].Length;
            return t;
        }
        const CInner* inner = static_cast<const CInner*>(n);
        for (int j = 0; j < inner->Count; ++j)
        {
            t.Count += inner->Counts[j];
            t.Length += inner->Lengths[j];
        }
        return t;
    }
    static int EntryCount(const void* n, int height)
    {
        return height == 0 ? static_cast<const CLeaf*>(n)->Count : static_cast<const CInner*>(n)->Count;
    }
    // Puts a child of the given height at entry j of inner, with its totals.
    static void AddChild(CInner* inner, int j, void* child, int height)
    {
        for (int k = inner->Count; k > j; --k)
        {
            inner->Counts[k] = inner->Counts[k - 1];
            inner->Lengths[k] = inner->Lengths[k - 1];
            inner->Children[k] = inner->Children[k - 1];
        }
        const CTotals t = Totals(child, height);
        inner->Counts[j] = t.Count;
        inner->Lengths[j] = t.Length;
        inner->Children[j] = child;
        ++inner->Count;
    }
    static void RemoveChild(CInner* inner, int j)
    {
        for (int k = j; k + 1 < inner->Count; ++k)
        {
            inner->Counts[k] = inner->Counts[k + 1];
            inner->Lengths[k] = inner->Lengths[k + 1];
            inner->Children[k] = inner->Children[k + 1];
        }
        --inner->Count;
    }
    static void Refresh(CInner* inner, int j, int height)
    {
        const CTotals t = Totals(inner->Children[j], height);
        inner->Counts[j] = t.Count;
        inner->Lengths[j] = t.Length;
    }
    // The child that holds index rank (rank becomes the index within it). For an insertion, an
    // index just past a child's last run stays in that child.
    static int ChildFor(const CInner* inner, int& rank, bool inserting)
    {
        int j = 0;
        while (j + 1 < inner->Count && (inserting ? rank > inner->Counts[j] : rank >= inner->Counts[j]))
            rank -= inner->Counts[j++];
        return j;
    }

    static int SetLength(void* n, int height, int rank, int length)
    {
        if (height == 0)
        {
            R& run = static_cast<CLeaf*>(n)->Runs[rank];
            const int delta = length - run.Length;
            run.Length = length;
            return delta;
        }
        CInner* inner = static_cast<CInner*>(n);
        const int j = ChildFor(inner, rank, false);
        const int delta = SetLength(inner->Children[j], height - 1, rank, length);
        inner->Lengths[j] += delta;
        return delta;
    }

    // The nodes one insertion may need: a leaf and an inner node per full level above it.
    struct CSpares
    {
        static constexpr int maxHeight = 32;
        std::unique_ptr<CLeaf> Leaf;
        std::unique_ptr<CInner> Inners[maxHeight];
        int InnerCount = 0;

        CLeaf* TakeLeaf()
        {
            KORV_ASSERT(Leaf);
            return Leaf.release();
        }
        CInner* TakeInner()
        {
            KORV_ASSERT(InnerCount > 0);
            return Inners[--InnerCount].release();
        }
    };
    // A split starts at a full leaf and climbs while the parent is full too; a full root adds a
    // new root.
    void PrepareSpares(int rank, CSpares& spares) const
    {
        bool full[CSpares::maxHeight + 1];
        const void* n = m_root;
        for (int h = m_height; h > 0; --h)
        {
            const CInner* inner = static_cast<const CInner*>(n);
            full[h] = inner->Count == maxEntries;
            n = inner->Children[ChildFor(inner, rank, true)];
        }
        if (static_cast<const CLeaf*>(n)->Count < maxEntries)
            return;
        spares.Leaf = std::make_unique<CLeaf>();
        int h = 1;
        while (h <= m_height && full[h])
            ++h;
        // h - 1 full levels split; past the root, a new root goes on top.
        const int inners = h - 1 + (h > m_height ? 1 : 0);
        KORV_ASSERT(inners <= CSpares::maxHeight);
        for (int k = 0; k < inners; ++k)
            spares.Inners[spares.InnerCount++] = std::make_unique<CInner>();
    }

    // Inserts into the subtree; answers the new right sibling when the subtree had to split.
    static void* Insert(void* n, int height, int rank, R& run, CSpares& spares)
    {
        if (height == 0)
        {
            CLeaf* leaf = static_cast<CLeaf*>(n);
            if (leaf->Count < maxEntries)
            {
                InsertIntoLeaf(leaf, rank, run);
                return nullptr;
            }
            CLeaf* right = spares.TakeLeaf();
            const int half = maxEntries / 2;
            for (int i = half; i < maxEntries; ++i)
                right->Runs[i - half] = std::move(leaf->Runs[i]);
            right->Count = maxEntries - half;
            leaf->Count = half;
            if (rank <= half)
                InsertIntoLeaf(leaf, rank, run);
            else
                InsertIntoLeaf(right, rank - half, run);
            return right;
        }
        CInner* inner = static_cast<CInner*>(n);
        const int j = ChildFor(inner, rank, true);
        void* split = Insert(inner->Children[j], height - 1, rank, run, spares);
        Refresh(inner, j, height - 1);
        if (!split)
            return nullptr;
        if (inner->Count < maxEntries)
        {
            AddChild(inner, j + 1, split, height - 1);
            return nullptr;
        }
        CInner* right = spares.TakeInner();
        const int half = maxEntries / 2;
        for (int k = half; k < maxEntries; ++k)
        {
            right->Counts[k - half] = inner->Counts[k];
            right->Lengths[k - half] = inner->Lengths[k];
            right->Children[k - half] = inner->Children[k];
        }
        right->Count = maxEntries - half;
        inner->Count = half;
        if (j + 1 <= half)
            AddChild(inner, j + 1, split, height - 1);
        else
            AddChild(right, j + 1 - half, split, height - 1);
        return right;
    }
    static void InsertIntoLeaf(CLeaf* leaf, int at, R& run)
    {
        for (int i = leaf->Count; i > at; --i)
            leaf->Runs[i] = std::move(leaf->Runs[i - 1]);
        leaf->Runs[at] = std::move(run);
        ++leaf->Count;
    }

    static void Erase(void* n, int height, int rank)
    {
        if (height == 0)
        {
            CLeaf* leaf = static_cast<CLeaf*>(n);
            for (int i = rank; i + 1 < leaf->Count; ++i)
                leaf->Runs[i] = std::move(leaf->Runs[i + 1]);
            leaf->Runs[--leaf->Count] = R{};
            return;
        }
        CInner* inner = static_cast<CInner*>(n);
        const int j = ChildFor(inner, rank, false);
        Erase(inner->Children[j], height - 1, rank);
        Refresh(inner, j, height - 1);
        if (inner->Counts[j] == 0 && inner->Count > 1)
        {
            Free(inner->Children[j], height - 1);
            RemoveChild(inner, j);
            return;
        }
        // A thin child joins a neighbour it fits in, so that nodes stay reasonably full.
        if (EntryCount(inner->Children[j], height - 1) < maxEntries / 4 && inner->Count > 1)
        {
            const int left = j > 0 ? j - 1 : j;
            if (EntryCount(inner->Children[left], height - 1) + EntryCount(inner->Children[left + 1], height - 1) <=
                maxEntries)
            {
                Join(inner->Children[left], inner->Children[left + 1], height - 1);
                Free(inner->Children[left + 1], height - 1);
                RemoveChild(inner, left + 1);
                Refresh(inner, left, height - 1);
            }
        }
    }
    // Moves every entry of b to the end of a (both of one height); b is left empty.
    static void Join(void* a, void* b, int height)
    {
        if (height == 0)
        {
            CLeaf* to = static_cast<CLeaf*>(a);
            CLeaf* from = static_cast<CLeaf*>(b);
            for (int i = 0; i < from->Count; ++i)
                to->Runs[to->Count++] = std::move(from->Runs[i]);
            from->Count = 0;
            return;
        }
        CInner* to = static_cast<CInner*>(a);
        CInner* from = static_cast<CInner*>(b);
        for (int k = 0; k < from->Count; ++k)
        {
            to->Counts[to->Count] = from->Counts[k];
            to->Lengths[to->Count] = from->Lengths[k];
            to->Children[to->Count++] = from->Children[k];
        }
        from->Count = 0;
    }

    template <class F> static bool Visit(void* n, int height, int from, const F& f)
    {
        if (height == 0)
        {
            CLeaf* leaf = static_cast<CLeaf*>(n);
            for (int i = from; i < leaf->Count; ++i)
                if (f(leaf->Runs[i]))
                    return true;
            return false;
        }
        CInner* inner = static_cast<CInner*>(n);
        for (int j = 0; j < inner->Count; ++j)
        {
            if (from >= inner->Counts[j])
            {
                from -= inner->Counts[j];
                continue;
            }
            if (Visit(inner->Children[j], height - 1, from, f))
                return true;
            from = 0;
        }
        return false;
    }

    static void* Copy(const void* n, int height)
    {
        if (height == 0)
            return new CLeaf(*static_cast<const CLeaf*>(n));
        const CInner* from = static_cast<const CInner*>(n);
        CInner* to = new CInner;
        to->Count = 0;
        try
        {
            for (int j = 0; j < from->Count; ++j)
            {
                to->Counts[j] = from->Counts[j];
                to->Lengths[j] = from->Lengths[j];
                to->Children[j] = Copy(from->Children[j], height - 1);
                to->Count = j + 1;
            }
        }
        catch (...)
        {
            Free(to, height);
            throw;
        }
        return to;
    }
    static void Free(void* n, int height)
    {
        if (height == 0)
        {
            delete static_cast<CLeaf*>(n);
            return;
        }
        CInner* inner = static_cast<CInner*>(n);
        for (int j = 0; j < inner->Count; ++j)
            Free(inner->Children[j], height - 1);
        delete inner;
    }

    void* m_root;
    int m_height = 0; // 0: the root is a leaf
    int m_count = 0;
};
} // namespace Text
