// Where a run array keeps its runs: a plain array while there are few, a counted B-tree once
// there are many. A short array is the common case (a paragraph changes its formatting a few times), and
// there shifting a few runs beats any tree; a long one needs the tree so that one edit never costs
// time proportional to its length. Runs are read and written by their index either way.
#pragma once

#include "tools/runtree.h"

#include <korv/base.h>
#include <korv/fastarray.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace Text
{
// A run found by position: its index, its first position and a handle through which its length and
// value are read at once until the next edit of the store.
struct CRunPlace
{
    int Rank = 0;
    int Start = 0;
    int Handle = -1;       // the index in the plain array or in the tree's leaf; -1: none
    void* Leaf = nullptr; // the tree's leaf
};

// R is a run: {int32 Length; value Value}.
template <class R> class CRunStore
{
public:
    // The plain array becomes a tree past maxPlain runs and a plain array again below minTree, so
    // that an array hovering at the limit does not change form on every edit.
    static constexpr int maxPlain = 64;
    static constexpr int minTree = 32;

    CRunStore() = default;
    CRunStore(const CRunStore& other) : m_plain(other.m_plain)
    {
        if (other.m_tree)
            m_tree = std::make_unique<CTree>(*other.m_tree);
    }
    CRunStore& operator=(const CRunStore& other)
    {
        if (this != &other)
        {
            CRunStore copy(other);
            Swap(copy);
        }
        return *this;
    }
    CRunStore(CRunStore&&) noexcept = default;
    CRunStore& operator=(CRunStore&&) noexcept = default;
    void Swap(CRunStore& other) noexcept
    {
        std::swap(m_plain, other.m_plain);
        std::swap(m_tree, other.m_tree);
    }

    int Count() const { return m_tree ? m_tree->Count() : m_plain.GetSize(); }
    const R& Get(int i) const { return m_tree ? m_tree->At(i) : m_plain[i]; }
    const R& Get(const CRunPlace& place) const { return m_tree ? CTree::At(Place(place)) : m_plain[place.Handle]; }
    R& Get(const CRunPlace& place) { return m_tree ? CTree::At(Place(place)) : m_plain[place.Handle]; }

    void SetLength(int i, int length)
    {
        if (m_tree)
            m_tree->SetLength(i, length);
        else
            m_plain[i].Length = length;
    }
    template <class V> void SetValue(int i, const V& value)
    {
        if (m_tree)
            m_tree->At(i).Value = value;
        else
            m_plain[i].Value = value;
    }

    void Insert(int i, R run)
    {
        if (m_tree)
        {
            m_tree->Insert(i, std::move(run));
            return;
        }
        m_plain.InsertAt(i, run);
        if (m_plain.GetSize() > maxPlain)
            MakeTree();
    }
    void PushBack(R run)
    {
        Insert(Count(), std::move(run));
    }
    void Erase(int i, int count)
    {
        if (count == 0)
            return; // the plain array would move each later run onto itself
        if (!m_tree)
        {
            m_plain.RemoveAt(i, count);
            return;
        }
        for (int k = 0; k < count; ++k)
            m_tree->Erase(i);
        if (m_tree->Count() < minTree)
            MakePlain();
    }
    void Clear()
    {
        m_plain.FreeExtra();
        m_tree.reset();
    }
    // Room for count runs, for loading; many runs go straight into a tree.
    void Reserve(int count)
    {
        if (count > maxPlain && Count() == 0)
        {
            m_plain.FreeExtra();
            m_tree = std::make_unique<CTree>();
        }
        else if (!m_tree)
            m_plain.Reserve(std::min(count, maxPlain));
    }

    // The run that holds the position (0 <= position < the sum of the lengths). The plain array
    // walks from the place found last, as neighbouring lookups are the usual ones; the tree steps
    // forward inside the leaf of that place when it can, else descends from its root.
    CRunPlace Locate(int position, const CRunPlace& last) const
    {
        return m_tree ? LocateInTree(position, last) : LocatePlain(position, last);
    }

    // Calls f(run) in order from index `from` on, until f answers true; answers whether it did.
    template <class F> bool VisitFrom(int from, const F& f) const
    {
        if (m_tree)
            return m_tree->VisitFrom(from, [&](R& run) { return f(static_cast<const R&>(run)); });
        for (int i = from; i < m_plain.GetSize(); ++i)
            if (f(m_plain[i]))
                return true;
        return false;
    }
    template <class F> void ForEach(const F& f) const
    {
        VisitFrom(0, [&](const R& run) {
            f(run);
            return false;
        });
    }

private:
    using CTree = CRunTree<R>;

    static typename CTree::CPlace Place(const CRunPlace& place)
    {
        return typename CTree::CPlace{place.Rank, place.Start, place.Leaf, place.Handle};
    }

    void MakeTree()
    {
        auto tree = std::make_unique<CTree>();
        for (const R& run : m_plain)
            tree->Insert(tree->Count(), run);
        m_tree = std::move(tree);
        m_plain.FreeExtra();
    }
    void MakePlain()
    {
        Korv::CFastArray<R, 1> plain;
        plain.Reserve(m_tree->Count());
        m_tree->VisitFrom(0, [&](R& run) {
            plain.Add(std::move(run));
            return false;
        });
        m_plain = std::move(plain);
        m_tree.reset();
    }

    CRunPlace LocatePlain(int position, const CRunPlace& last) const
    {
        int i = last.Rank;
        int s = last.Start;
        if (last.Handle < 0 || i >= m_plain.GetSize())
            i = s = 0;
        while (position < s)
        {
            KORV_ASSERT(i > 0);
            s -= m_plain[--i].Length;
        }
        while (s + m_plain[i].Length <= position)
        {
            s += m_plain[i++].Length;
            KORV_ASSERT(i < m_plain.GetSize());
        }
        return CRunPlace{i, s, i};
    }
    CRunPlace LocateInTree(int position, const CRunPlace& last) const
    {
        if (last.Handle >= 0 && last.Leaf)
        {
            typename CTree::CPlace near = Place(last);
            if (CTree::StepInLeaf(near, position))
                return CRunPlace{near.Rank, near.Start, near.Index, near.Leaf};
        }
        const typename CTree::CPlace place = m_tree->Locate(position);
        return CRunPlace{place.Rank, place.Start, place.Index, place.Leaf};
    }

    Korv::CFastArray<R, 1> m_plain; // uniform formatting costs no allocation
    std::unique_ptr<CTree> m_tree;
};
} // namespace Text
