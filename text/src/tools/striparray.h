// The strip array: values over stretches [begin, end) of a text, where stretches may overlap and
// a character may carry several values at once.
//
// Adding a value keeps what is there (overlapping hyperlinks or bookmarks); setting one makes the
// range carry that value alone. Like the run-length array, it follows its text through its
// owner's calls. Strips stay sorted by begin ascending, then end descending, then age (the order
// number) ascending; the value in force at a character is that of the covering strip that sorts
// last.
//
// The strips live in a balanced tree in that order, which knows the furthest end below each node
// and moves whole stretches of strips at once, so an edit or lookup costs O(log n) plus the strips
// it meets. The searches for a value (FindValue, FindValueBackward) walk from the position until
// they meet a strip of it.
#pragma once

#include "tools/containerarchive.h"
#include "tools/lengthorrecord.h"
#include "tools/objectvaluetraits.h"
#include "tools/treap.h"

#include <korv/archive.h>
#include <korv/base.h>
#include <korv/fastarray.h>
#include <korv/object.h>
#include <korv/string.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace Text
{
// How a strip value is compared, what stands for no value, and how it is archived.
//   static T EmptyValue();
//   static bool Equal(const T&, const T&);
//   static void Store(Korv::CArchive&, const T&);
//   static void Load(Korv::CArchive&, T&);
//   static constexpr int minArchiveSize: the fewest bytes a stored value takes.
template <class T> struct CStripValueTraits;

template <> struct CStripValueTraits<std::int32_t>
{
    static std::int32_t EmptyValue() { return 0; }
    static bool Equal(std::int32_t a, std::int32_t b) { return a == b; }
    static void Store(Korv::CArchive& ar, std::int32_t v) { ar << v; }
    static void Load(Korv::CArchive& ar, std::int32_t& v) { ar >> v; }
    static constexpr int minArchiveSize = 4;
};

template <> struct CStripValueTraits<Korv::CUnicodeString>
{
    static Korv::CUnicodeString EmptyValue() { return {}; }
    static bool Equal(const Korv::CUnicodeString& a, const Korv::CUnicodeString& b) { return a == b; }
    static void Store(Korv::CArchive& ar, const Korv::CUnicodeString& v) { ar << v; }
    static void Load(Korv::CArchive& ar, Korv::CUnicodeString& v) { ar >> v; }
    static constexpr int minArchiveSize = 1;
};

// Object strips hold a reference and compare by identity; null is no value.
template <class I> struct CStripValueTraits<Korv::CPtr<I>> : CObjectValueTraits<I>
{
    static Korv::CPtr<I> EmptyValue() { return nullptr; }
};

template <class T> struct CStrip
{
    std::int32_t Order = 0;
    std::int32_t Begin = 0;
    std::int32_t End = 0;
    T Value{};
};

// The tree behind a strip array: strips in sorted order, each subtree knowing the furthest end of
// its strips, and a shift of both ends that it has not yet handed to its children.
struct CStripTreePolicy
{
    struct CSummary
    {
        std::int32_t MaxEnd = 0;
        std::int32_t Shift = 0;
    };
    template <class N> static void Pull(N& n, const N* left, const N* right)
    {
        std::int32_t maxEnd = n.Item.End;
        if (left)
            maxEnd = std::max(maxEnd, left->Summary.MaxEnd);
        if (right)
            maxEnd = std::max(maxEnd, right->Summary.MaxEnd);
        n.Summary.MaxEnd = maxEnd;
    }
    template <class N> static void Push(N& n, N* left, N* right)
    {
        if (n.Summary.Shift == 0)
            return;
        if (left)
            Move(*left, n.Summary.Shift);
        if (right)
            Move(*right, n.Summary.Shift);
        n.Summary.Shift = 0;
    }
    // Moves a whole subtree: its root at once, the rest when a walk passes.
    template <class N> static void Move(N& n, std::int32_t by)
    {
        n.Item.Begin += by;
        n.Item.End += by;
        n.Summary.MaxEnd += by;
        n.Summary.Shift += by;
    }
};

template <class T, class Traits = CStripValueTraits<T>> class CStripArray
{
public:
    using value_type = T;
    using CStripType = CStrip<T>;

    CStripArray() = default;
    CStripArray(const CStripArray& other)
        : m_body(other.m_body)
    {
    }
    CStripArray& operator=(const CStripArray& other)
    {
        if (this != &other)
        {
            CStripArray copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CStripArray(CStripArray&&) noexcept = default;
    CStripArray& operator=(CStripArray&&) noexcept = default;

    int GetLength() const { return m_body.Length(); }
    int GetStripCount() const { return ExistingTree() ? ExistingTree()->Count() : 0; }
    const T& GetEmptyValue() const { return EmptyValue(); }

    const T& GetStrip(int index, int& begin, int& end) const
    {
        const CStripType& s = StripAt(index);
        begin = s.Begin;
        end = s.End;
        return s.Value;
    }
    // The writable form, through which owners change a strip's value in place.
    T& GetStrip(int index, int& begin, int& end)
    {
        CStripType& s = StripAt(index);
        begin = s.Begin;
        end = s.End;
        return s.Value;
    }
    const CStripType& GetStripRecord(int index) const { return StripAt(index); }

    // Call f(strip) in list order, until f answers true, for the strips that hold the position,
    // that overlap [begin, end), or that span all of [begin, end). Each walk skips the subtrees
    // that end too early, so it costs O(log n) per strip it meets, not a pass over every strip.
    template <class F> void VisitCovering(int position, const F& f) const
    {
        VisitForward(position, position + 1, [&](int, const CStripType& s) { return f(s); });
    }
    template <class F> void VisitOverlapping(int begin, int end, const F& f) const
    {
        VisitForward(end - 1, begin + 1, [&](int, const CStripType& s) { return f(s); });
    }
    template <class F> void VisitSpanning(int begin, int end, const F& f) const
    {
        VisitForward(begin, end, [&](int, const CStripType& s) { return f(s); });
    }
    // ... and for the strips that overlap or touch [begin, end].
    template <class F> void VisitTouching(int begin, int end, const F& f) const
    {
        VisitForward(end, begin, [&](int, const CStripType& s) { return f(s); });
    }

    // How many strips begin at or before the position: the index of the first that begins after it.
    int CountBeginningBy(int position) const
    {
        if (!ExistingTree())
            return 0;
        return ExistingTree()->CountPrefix([&](const CStripType& s) { return s.Begin <= position; });
    }

    void RemoveStrip(int index)
    {
        StripAt(index);
        Tree().EraseAt(index);
    }

    // Of the strips that cover the position, the one that sorts last.
    const T& GetValueAt(int position) const
    {
        KORV_ASSERT(position >= 0 && position < GetLength());
        const T* value = &EmptyValue();
        VisitBackward(position, position + 1,
                      [&](int, const CStripType& s)
                      {
                          value = &s.Value;
                          return true;
                      });
        return *value;
    }

    // Opens count characters before the position. Only a strip that holds the position strictly
    // inside grows; text at a strip's first character or at its end is not covered by it. The
    // order of the strips does not change.
    void Insert(int position, int count)
    {
        KORV_ASSERT(position >= 0 && position <= GetLength() && count >= 0 && count <= INT32_MAX - GetLength());
        if (count == 0)
            return;
        if (ExistingTree())
            OpenAt(ExistingTree()->Root(), position, count);
        m_body.SetLength(GetLength() + count);
    }

    void Delete(int position, int count)
    {
        KORV_ASSERT(position >= 0 && count >= 0 && position <= GetLength() - count);
        if (count == 0)
            return;
        if (!ExistingTree())
        {
            m_body.SetLength(GetLength() - count);
            return;
        }
        const int stop = position + count;
        auto shift = [&](int x) { return x < position ? x : (x < stop ? position : x - count); };
        // Strips that begin before the stretch and end after its start, and strips that begin
        // inside it, may change their place in the order: they are taken out, cut and put back.
        // Strips that begin after it only move left.
        int before, rest, inside, after;
        Tree().SplitWhere(Tree().Root(), [&](const CStripType& s) { return s.Begin < position; }, before, rest);
        Tree().SplitWhere(rest, [&](const CStripType& s) { return s.Begin < stop; }, inside, after);
        if (after >= 0)
            CStripTreePolicy::Move(Tree().Node(after), -count);
        CStripList moved;
        Tree().ForEachIn(inside,
                         [&](CStripType& s)
                         {
                             if (s.End > stop)
                                 moved.Add(CStripType{s.Order, position, s.End - count, s.Value});
                         });
        Tree().Release(inside);
        before = TakeEndsAfter(before, position, moved, shift);
        Tree().SetRoot(Tree().Merge(before, after));
        for (CStripType& s : moved)
            InsertStrip(s);
        m_body.SetLength(GetLength() - count);
    }

    // Pastes the other array at the position. Each pasted strip is set, so overlapping values of
    // the source arrive as one value per character.
    void InsertArray(const CStripArray& other, int position)
    {
        KORV_ASSERT(position >= 0 && position <= GetLength());
        if (&other == this)
        {
            CStripArray copy(other);
            InsertArray(copy, position);
            return;
        }
        if (other.GetLength() == 0)
            return;
        Insert(position, other.GetLength());
        if (other.ExistingTree())
            other.ExistingTree()->ForEach([&](const CStripType& s) { SetValue(s.Value, position + s.Begin, s.End - s.Begin); });
    }

    // Lays the value over [begin, begin + count) as a strip of its own, joined with strips of the
    // same value that overlap or touch it; values already there stay.
    void AddValue(const T& value, int begin, int count)
    {
        CheckRange(begin, count);
        const int end = begin + count;
        if (Covers(value, begin, end))
            return;
        if (IsEmptyValue(value))
        {
            ClearRange(begin, end);
            return;
        }
        if (count == 0)
            return;
        CStripType n{NextOrder(), begin, end, value};
        // From the last strip to the first, each one of the value that reaches the new strip as
        // it has grown so far joins it; only strips beginning at or before end can.
        Korv::CFastArray<int, fewStrips> joined;
        VisitBackward(end, n.Begin,
                      [&](int rank, const CStripType& s)
                      {
                          if (Traits::Equal(s.Value, value) && s.End >= n.Begin)
                          {
                              n.Begin = std::min(n.Begin, s.Begin);
                              n.End = std::max(n.End, s.End);
                              joined.Add(rank);
                          }
                          return false;
                      });
        for (int rank : joined)
            Tree().EraseAt(rank);
        InsertStrip(n);
    }

    // Makes [begin, begin + count) carry the value alone.
    void SetValue(const T& value, int begin, int count)
    {
        CheckRange(begin, count);
        if (count == 0)
            return;
        const int end = begin + count;
        if (Covers(value, begin, end))
            return;
        if (IsEmptyValue(value))
        {
            ClearRange(begin, end);
            return;
        }
        CStripType n{NextOrder(), begin, end, value};
        // Every strip that touches the range, from the last to the first.
        CTouchedList touched = CollectBackward(end, begin);
        // Strips of the value with an end in the range join the new strip...
        for (CTouched& t : touched)
        {
            const CStripType& s = t.Strip;
            if (Traits::Equal(s.Value, value) &&
                ((s.Begin >= begin && s.Begin <= end) || (s.End >= begin && s.End <= end)))
            {
                n.Begin = std::min(n.Begin, s.Begin);
                n.End = std::max(n.End, s.End);
                t.Fate = fateRemoved;
            }
        }
        // ...and every other strip is cut away from the range.
        CStripList added;
        for (CTouched& t : touched)
            if (t.Fate != fateRemoved)
                CutAway(t, begin, end, added);
        added.Add(std::move(n));
        Replace(touched, added);
    }

    // Removes every value from [begin, end).
    void ClearRange(int begin, int end)
    {
        KORV_ASSERT(begin >= 0 && end >= 0 && begin < end && end <= GetLength());
        CTouchedList touched = CollectBackward(end - 1, begin + 1);
        CStripList added;
        for (CTouched& t : touched)
            CutAway(t, begin, end, added);
        Replace(touched, added);
    }

    // Adds one strip with the next order number at its sorted place; answers its index.
    int AppendStrip(const T& value, int begin, int end)
    {
        KORV_ASSERT(begin >= 0 && begin <= end && end <= GetLength());
        return InsertStrip(CStripType{NextOrder(), begin, end, value});
    }

    // Puts a ready strip after every strip that does not sort after it; answers its index.
    int InsertStrip(const CStripType& strip)
    {
        const int index = Tree().CountPrefix([&](const CStripType& s) { return !SortsBefore(strip, s); });
        Tree().InsertAt(index, strip);
        return index;
    }

    void RemoveValue(const T& value)
    {
        std::vector<CStripType> kept;
        Tree().ForEach(
            [&](CStripType& s)
            {
                if (!Traits::Equal(s.Value, value))
                    kept.push_back(std::move(s));
            });
        Tree().Clear();
        for (CStripType& s : kept)
            Tree().PushBack(std::move(s));
    }

    // Every strip goes and the order counter starts again; the length stays.
    void ClearValues() { m_body.Drop(); }

    // The first stretch of the value at or after the position: a strip of it that covers the
    // position, else the first of it that begins after the position.
    bool FindValue(const T& value, int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 0 && position <= GetLength());
        if (position == GetLength())
            return false;
        const CStripType* found = FirstCovering(value, position);
        if (!found && ExistingTree())
            ExistingTree()->VisitFrom(CountBeginningBy(position), StopAtValue(value, found));
        if (!found)
            return false;
        begin = std::max(found->Begin, position);
        end = found->End;
        return true;
    }

    // The nearest stretch of the value before the position.
    bool FindValueBackward(const T& value, int position, int& begin, int& end) const
    {
        KORV_ASSERT(position > 0 && position <= GetLength());
        const CStripType* found = nullptr;
        if (!ExistingTree())
            return false;
        Tree().VisitBackFrom(CountBeginningBefore(position) - 1, StopAtValue(value, found));
        if (!found)
            return false;
        begin = found->Begin;
        end = std::min(position, found->End);
        return true;
    }

    // The stretch of the value that holds the character at the position, or (before) the one
    // before it: what the searches above find when their stretch touches the position, found
    // among the strips over that character alone, since strips of one value never overlap.
    bool FindValueAround(const T& value, int position, bool before, int& begin, int& end) const
    {
        KORV_ASSERT(before ? position > 0 && position <= GetLength() : position >= 0 && position <= GetLength());
        if (!before && position == GetLength())
            return false;
        const CStripType* found = FirstCovering(value, before ? position - 1 : position);
        if (!found)
            return false;
        begin = before ? found->Begin : std::max(found->Begin, position);
        end = before ? std::min(position, found->End) : found->End;
        return true;
    }

    // The first stretch at or after the position that carries any value: of the strips that
    // begin together there, the shortest that still reaches past the position.
    bool FindAnyValue(int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 0 && position <= GetLength());
        if (position == GetLength())
            return false;
        int first = -1;
        VisitForward(position, position + 1,
                     [&](int rank, const CStripType&)
                     {
                         first = rank;
                         return true;
                     });
        if (first < 0)
            first = CountBeginningBy(position);
        if (first >= GetStripCount())
            return false;
        const CStripType* last = &StripAt(first);
        const int from = last->Begin;
        Tree().VisitFrom(first + 1,
                         [&](const CStripType& s)
                         {
                             if (s.Begin != from || s.End <= position)
                                 return true;
                             last = &s;
                             return false;
                         });
        begin = std::max(last->Begin, position);
        end = last->End;
        return true;
    }

    // The nearest stretch before the position that carries any value.
    bool FindAnyValueBackward(int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 1 && position <= GetLength());
        const int last = CountBeginningBefore(position) - 1;
        if (last < 0)
            return false;
        const CStripType* earliest = &StripAt(last);
        const int to = earliest->End;
        Tree().VisitBackFrom(last - 1,
                             [&](const CStripType& s)
                             {
                                 if (s.End != to || s.Begin >= position)
                                     return true;
                                 earliest = &s;
                                 return false;
                             });
        begin = earliest->Begin;
        end = std::min(position, earliest->End);
        return true;
    }

    // The nearest place after the position where the set of values changes (the length at most):
    // the first begin after it, or the nearest end of a strip that covers it.
    int GetNextChange(int position) const
    {
        int next = GetLength();
        const int first = CountBeginningBy(position);
        if (first < GetStripCount())
            next = std::min(next, StripAt(first).Begin);
        VisitForward(position, position + 1,
                     [&](int, const CStripType& s)
                     {
                         next = std::min(next, s.End);
                         return false;
                     });
        return next;
    }

    // Only for an owner that opens an array at a length (a map array's new name).
    void SetLength(int length)
    {
        KORV_ASSERT(length >= 0 && GetStripCount() == 0);
        m_body.SetLength(length);
    }

    // Stores or loads. Loading trusts nothing: the length is >= 0 (and equals ownerLength when
    // that is >= 0), the strip count fits in the bytes left, every strip satisfies
    // 0 <= begin < end <= length, and the list is in sorted order (begin ascending, end
    // descending). Anything else raises ERR_BAD_ARCHIVE. Loaded strips are numbered 0, 1, 2, ...
    // in stored order.
    void Serialize(Korv::CArchive& ar, int ownerLength = -1)
    {
        if (ar.IsStoring())
        {
            ar << static_cast<std::int32_t>(GetLength());
            ar.WriteCount(GetStripCount());
            if (ExistingTree())
                ExistingTree()->ForEach(
                [&](const CStripType& s)
                {
                    ar << s.Begin << s.End;
                    Traits::Store(ar, s.Value);
                });
            return;
        }
        m_body.Reset();
        Korv::LoadOrBadArchive(ar, [&] { Load(ar, ownerLength); });
    }

private:
    using CTree = CTreap<CStripType, CStripTreePolicy>;
    // An edit usually meets a few strips: lists of that many need no heap block.
    static constexpr int fewStrips = 8;
    using CStripList = Korv::CFastArray<CStripType, fewStrips>;

    void Load(Korv::CArchive& ar, int ownerLength)
    {
        m_body.SetLength(ReadContainerLength(ar, ownerLength));
        const int count = ar.ReadCount(8 + Traits::minArchiveSize);
        if (count > 0)
            Tree().Reserve(LoadReservation(count));
        CStripType previous;
        for (int i = 0; i < count; ++i)
        {
            CStripType s{i, 0, 0, Traits::EmptyValue()};
            ar >> s.Begin >> s.End;
            if (s.Begin < 0 || s.Begin >= s.End || s.End > GetLength())
                ar.BadArchive();
            if (i > 0 && SortsBefore(s, previous))
                ar.BadArchive();
            Traits::Load(ar, s.Value);
            previous.Begin = s.Begin;
            previous.End = s.End;
            previous.Order = s.Order;
            Tree().PushBack(std::move(s));
            m_body.Make().Counter = i + 1;
        }
    }

    static bool SortsBefore(const CStripType& a, const CStripType& b)
    {
        if (a.Begin != b.Begin)
            return a.Begin < b.Begin;
        if (a.End != b.End)
            return a.End > b.End;
        return a.Order < b.Order;
    }

    bool IsEmptyValue(const T& value) const { return Traits::Equal(value, EmptyValue()); }

    void CheckRange(int begin, int count) const
    {
        KORV_ASSERT(begin >= 0 && count >= 0 && begin <= GetLength() - count);
    }

    const CStripType& StripAt(int index) const
    {
        KORV_ASSERT(index >= 0 && index < GetStripCount());
        return Tree().Node(Tree().At(index)).Item;
    }
    CStripType& StripAt(int index)
    {
        KORV_ASSERT(index >= 0 && index < GetStripCount());
        return Tree().Node(Tree().At(index)).Item;
    }

    int CountBeginningBefore(int position) const
    {
        if (!ExistingTree())
            return 0;
        return ExistingTree()->CountPrefix([&](const CStripType& s) { return s.Begin < position; });
    }

    // A value already covers [begin, end) when the first strip of it in list order that covers
    // begin reaches end: what a search for the value from begin finds.
    bool Covers(const T& value, int begin, int end) const
    {
        if (begin >= GetLength())
            return false;
        const CStripType* first = FirstCovering(value, begin);
        return first && first->End >= end;
    }
    const CStripType* FirstCovering(const T& value, int position) const
    {
        const CStripType* found = nullptr;
        const auto stop = StopAtValue(value, found);
        VisitForward(position, position + 1, [&](int, const CStripType& s) { return stop(s); });
        return found;
    }
    // A visitor that stops at the first strip of the value it meets and keeps it in found.
    static auto StopAtValue(const T& value, const CStripType*& found)
    {
        return [&value, &found](const CStripType& s)
        {
            if (Traits::Equal(s.Value, value))
                found = &s;
            return found != nullptr;
        };
    }

    // Calls f(rank, strip) in list order for the strips that begin at or before maxBegin and end
    // at or after minEnd, until f answers true. Subtrees whose strips all end earlier are skipped,
    // so the walk costs O(log n) per strip it reports.
    template <class F> void VisitForward(int maxBegin, int minEnd, const F& f) const
    {
        if (ExistingTree())
            VisitForward(ExistingTree()->Root(), 0, maxBegin, minEnd, f);
    }
    template <class F> bool VisitForward(int t, int base, int maxBegin, int minEnd, const F& f) const
    {
        if (t < 0 || Tree().Node(t).Summary.MaxEnd < minEnd)
            return false;
        // Tests count the nodes a walk enters through their value traits.
        if constexpr (requires { Traits::CountVisit(); })
            Traits::CountVisit();
        Tree().Push(t);
        const auto& n = Tree().Node(t);
        const int left = n.LeftSize;
        if (VisitForward(n.Left, base, maxBegin, minEnd, f))
            return true;
        if (n.Item.Begin > maxBegin)
            return false;
        if (n.Item.End >= minEnd && f(base + left, n.Item))
            return true;
        return VisitForward(n.Right, base + left + 1, maxBegin, minEnd, f);
    }
    // The same in reverse list order. minEnd may be lowered by f as the walk goes on.
    template <class F> void VisitBackward(int maxBegin, const int& minEnd, const F& f) const
    {
        if (ExistingTree())
            VisitBackward(ExistingTree()->Root(), 0, maxBegin, minEnd, f);
    }
    template <class F> bool VisitBackward(int t, int base, int maxBegin, const int& minEnd, const F& f) const
    {
        if (t < 0 || Tree().Node(t).Summary.MaxEnd < minEnd)
            return false;
        Tree().Push(t);
        const auto& n = Tree().Node(t);
        const int left = n.LeftSize;
        if (n.Item.Begin <= maxBegin)
        {
            if (VisitBackward(n.Right, base + left + 1, maxBegin, minEnd, f))
                return true;
            if (n.Item.End >= minEnd && f(base + left, n.Item))
                return true;
        }
        return VisitBackward(n.Left, base, maxBegin, minEnd, f);
    }

    // Insert, in one walk down the tree: strips from the position on move right, strips before it
    // that reach past it grow.
    void OpenAt(int t, int position, int count)
    {
        if (t < 0)
            return;
        Tree().Push(t);
        auto& n = Tree().Node(t);
        if (n.Item.Begin >= position)
        {
            n.Item.Begin += count;
            n.Item.End += count;
            if (n.Right >= 0)
                CStripTreePolicy::Move(Tree().Node(n.Right), count);
            OpenAt(n.Left, position, count);
        }
        else
        {
            if (n.Item.End > position)
                n.Item.End += count;
            GrowEndsAfter(n.Left, position, count);
            OpenAt(n.Right, position, count);
        }
        Tree().Pull(t);
    }
    // Strips before the position that reach past it grow.
    void GrowEndsAfter(int t, int position, int count)
    {
        if (t < 0 || Tree().Node(t).Summary.MaxEnd <= position)
            return;
        Tree().Push(t);
        auto& n = Tree().Node(t);
        if (n.Item.End > position)
            n.Item.End += count;
        GrowEndsAfter(n.Left, position, count);
        GrowEndsAfter(n.Right, position, count);
        Tree().Pull(t);
    }
    // Delete: strips before the stretch that reach into it leave the tree with their end moved;
    // answers the subtree that stays.
    template <class F> int TakeEndsAfter(int t, int position, CStripList& taken, const F& shift)
    {
        if (t < 0 || Tree().Node(t).Summary.MaxEnd <= position)
            return t;
        Tree().Push(t);
        const int left = TakeEndsAfter(Tree().Node(t).Left, position, taken, shift);
        const int right = TakeEndsAfter(Tree().Node(t).Right, position, taken, shift);
        auto& n = Tree().Node(t);
        n.Left = left;
        n.Right = right;
        if (n.Item.End <= position)
        {
            Tree().Pull(t);
            return t;
        }
        CStripType s = std::move(n.Item);
        s.End = shift(s.End);
        taken.Add(std::move(s));
        Tree().FreeNode(t);
        return Tree().Merge(left, right);
    }

    // A strip met by a write, and what the write does to it.
    enum TFate
    {
        fateKept,
        fateChanged,
        fateRemoved
    };
    struct CTouched
    {
        int Rank;
        CStripType Strip;
        TFate Fate = fateKept;
    };
    using CTouchedList = Korv::CFastArray<CTouched, fewStrips>;
    // The strips that begin at or before maxBegin and end at or after minEnd, last first.
    CTouchedList CollectBackward(int maxBegin, int minEnd) const
    {
        CTouchedList touched;
        VisitBackward(maxBegin, minEnd,
                      [&](int rank, const CStripType& s)
                      {
                          touched.Add(CTouched{rank, s});
                          return false;
                      });
        return touched;
    }
    // Cuts a strip away from [begin, end). A strip that spans the whole range keeps its left part
    // and its right part becomes a new strip with the next order number.
    void CutAway(CTouched& t, int begin, int end, CStripList& added)
    {
        CStripType& s = t.Strip;
        if (s.Begin >= end || s.End <= begin)
            return;
        if (s.Begin < begin)
        {
            if (s.End > end)
                added.Add(CStripType{NextOrder(), end, s.End, s.Value});
            s.End = begin;
            t.Fate = fateChanged;
        }
        else if (s.End <= end)
            t.Fate = fateRemoved;
        else
        {
            s.Begin = end;
            t.Fate = fateChanged;
        }
    }
    // Takes the changed and removed strips out (the list runs from the last rank down, so the
    // ranks still to go stay valid), then puts the changed ones and the new ones at their places.
    void Replace(CTouchedList& touched, CStripList& added)
    {
        for (const CTouched& t : touched)
            if (t.Fate != fateKept)
                Tree().EraseAt(t.Rank);
        for (CTouched& t : touched)
            if (t.Fate == fateChanged)
                InsertStrip(t.Strip);
        for (const CStripType& s : added)
            InsertStrip(s);
    }

    // Lookups change nothing a caller sees (they only hand pending shifts down the tree), so the
    // const accessors may descend it too.
    // Made with the first strip (most arrays never get one); until then the one word holds the
    // length.
    struct CBody
    {
        std::int32_t Length = 0;
        std::int32_t Counter = 0; // the order number of the next strip
        CTree Tree;
    };
    mutable CLengthOrRecord<CBody> m_body;
    CTree* ExistingTree() const
    {
        CBody* body = m_body.Record();
        return body ? &body->Tree : nullptr;
    }
    CTree& Tree() const { return m_body.Make().Tree; }
    std::int32_t NextOrder() { return m_body.Make().Counter++; }
    // One empty value for every array of the type.
    static const T& EmptyValue()
    {
        static const T empty = Traits::EmptyValue();
        return empty;
    }
};
} // namespace Text
