// The strip array: values over stretches [begin, end) of a text, where stretches may overlap and
// a character may carry several values at once.
//
// Adding a value keeps what is there (overlapping hyperlinks or bookmarks); setting one makes the
// range carry that value alone. Like the run-length array, it follows its text through its
// owner's calls. Strips stay sorted by begin ascending, then end descending, then age (the order
// number) ascending; the value in force at a character is that of the covering strip that sorts
// last.
#pragma once

#include "engine/repeatobjectcollection.h"
#include "tools/objectvaluetraits.h"

#include <korv/archive.h>
#include <korv/base.h>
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

// The length word of a stored container: >= 0, and the owner's length when that is known (>= 0).
inline std::int32_t ReadContainerLength(Korv::CArchive& ar, int ownerLength)
{
    std::int32_t length;
    ar >> length;
    if (length < 0 || (ownerLength >= 0 && length != ownerLength))
        ar.BadArchive();
    return length;
}

template <class T> struct CStrip
{
    std::int32_t Order = 0;
    std::int32_t Begin = 0;
    std::int32_t End = 0;
    T Value{};
};

template <class T, class Traits = CStripValueTraits<T>> class CStripArray
{
public:
    using value_type = T;
    using CStripType = CStrip<T>;

    CStripArray() = default;
    CStripArray(const CStripArray&) = default;
    CStripArray& operator=(const CStripArray&) = default;
    CStripArray(CStripArray&&) noexcept = default;
    CStripArray& operator=(CStripArray&&) noexcept = default;

    int GetLength() const { return m_length; }
    int GetStripCount() const { return static_cast<int>(m_strips.size()); }
    const T& GetEmptyValue() const { return m_empty; }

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

    void RemoveStrip(int index)
    {
        StripAt(index);
        m_strips.erase(m_strips.begin() + index);
    }

    const T& GetValueAt(int position) const
    {
        KORV_ASSERT(position >= 0 && position < m_length);
        for (int i = GetStripCount() - 1; i >= 0; --i)
        {
            const CStripType& s = m_strips[static_cast<size_t>(i)];
            if (s.Begin <= position && position < s.End)
                return s.Value;
        }
        return m_empty;
    }

    // Opens count characters before the position. Only a strip that holds the position strictly
    // inside grows; text at a strip's first character or at its end is not covered by it.
    void Insert(int position, int count)
    {
        KORV_ASSERT(position >= 0 && position <= m_length && count >= 0 && count <= INT32_MAX - m_length);
        if (count == 0)
            return;
        for (CStripType& s : Strips())
        {
            if (s.Begin < position && position < s.End)
                s.End += count;
            else if (s.Begin >= position)
            {
                s.Begin += count;
                s.End += count;
            }
        }
        m_length += count;
        Sort();
    }

    void Delete(int position, int count)
    {
        KORV_ASSERT(position >= 0 && count >= 0 && position <= m_length - count);
        if (count == 0)
            return;
        auto shift = [&](int x) { return x < position ? x : (x < position + count ? position : x - count); };
        for (CStripType& s : m_strips)
        {
            s.Begin = shift(s.Begin);
            s.End = shift(s.End);
        }
        std::erase_if(m_strips, [](const CStripType& s) { return s.Begin >= s.End; });
        m_length -= count;
        Sort();
    }

    // Pastes the other array at the position. Each pasted strip is set, so overlapping values of
    // the source arrive as one value per character.
    void InsertArray(const CStripArray& other, int position)
    {
        KORV_ASSERT(position >= 0 && position <= m_length);
        if (&other == this)
        {
            CStripArray copy(other);
            InsertArray(copy, position);
            return;
        }
        if (other.m_length == 0)
            return;
        Insert(position, other.m_length);
        for (int i = 0; i < other.GetStripCount(); ++i)
        {
            const CStripType& s = other.m_strips[static_cast<size_t>(i)];
            SetValue(s.Value, position + s.Begin, s.End - s.Begin);
        }
    }

    // Lays the value over [begin, begin + count) as a strip of its own, joined with strips of the
    // same value that overlap or touch it; values already there stay.
    void AddValue(const T& value, int begin, int count)
    {
        CheckRange(begin, count);
        const int end = begin + count;
        int b, e;
        if (FindValue(value, begin, b, e) && b <= begin && e >= end)
            return;
        if (IsEmptyValue(value))
        {
            ClearRange(begin, end);
            return;
        }
        if (count == 0)
            return;
        CStripType n{m_counter++, begin, end, value};
        for (int i = GetStripCount() - 1; i >= 0; --i)
        {
            const CStripType& s = m_strips[static_cast<size_t>(i)];
            if (Traits::Equal(s.Value, value) && s.End >= n.Begin && n.End >= s.Begin)
            {
                n.Begin = std::min(n.Begin, s.Begin);
                n.End = std::max(n.End, s.End);
                m_strips.erase(m_strips.begin() + i);
            }
        }
        InsertStrip(n);
    }

    // Makes [begin, begin + count) carry the value alone.
    void SetValue(const T& value, int begin, int count)
    {
        CheckRange(begin, count);
        if (count == 0)
            return;
        const int end = begin + count;
        int b, e;
        if (FindValue(value, begin, b, e) && b <= begin && e >= end)
            return;
        if (IsEmptyValue(value))
        {
            ClearRange(begin, end);
            return;
        }
        CStripType n{m_counter++, begin, end, value};
        std::vector<CStripType>& strips = Strips();
        for (int i = GetStripCount() - 1; i >= 0; --i)
        {
            const CStripType& s = strips[static_cast<size_t>(i)];
            if (Traits::Equal(s.Value, value) &&
                ((s.Begin >= begin && s.Begin <= end) || (s.End >= begin && s.End <= end)))
            {
                n.Begin = std::min(n.Begin, s.Begin);
                n.End = std::max(n.End, s.End);
                strips.erase(strips.begin() + i);
            }
        }
        for (int i = GetStripCount() - 1; i >= 0; --i)
            if (CutAway(i, begin, end, false))
                strips.erase(strips.begin() + i);
        strips.push_back(std::move(n));
        Sort();
    }

    // Removes every value from [begin, end).
    void ClearRange(int begin, int end)
    {
        KORV_ASSERT(begin >= 0 && end >= 0 && begin < end && end <= m_length);
        bool changed = false;
        for (int i = GetStripCount() - 1; i >= 0; --i)
        {
            const CStripType& s = m_strips[static_cast<size_t>(i)];
            if (s.Begin >= end || s.End <= begin)
                continue;
            changed = true;
            if (CutAway(i, begin, end, true))
                m_strips.erase(m_strips.begin() + i);
        }
        if (changed)
            Sort();
    }

    // Adds one strip with the next order number at its sorted place; answers its index.
    int AppendStrip(const T& value, int begin, int end)
    {
        KORV_ASSERT(begin >= 0 && begin <= end && end <= m_length);
        return InsertStrip(CStripType{m_counter++, begin, end, value});
    }

    // Puts a ready strip after every strip that does not sort after it; answers its index.
    int InsertStrip(const CStripType& strip)
    {
        std::vector<CStripType>& strips = Strips();
        auto at = std::upper_bound(strips.begin(), strips.end(), strip, SortsBefore);
        int index = static_cast<int>(at - strips.begin());
        strips.insert(at, strip);
        return index;
    }

    void RemoveValue(const T& value)
    {
        std::erase_if(m_strips, [&](const CStripType& s) { return Traits::Equal(s.Value, value); });
    }

    // Every strip goes and the order counter starts again; the length stays.
    void ClearValues()
    {
        m_strips.clear();
        m_counter = 0;
    }

    // The first stretch of the value at or after the position.
    bool FindValue(const T& value, int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 0 && position <= m_length);
        if (position == m_length)
            return false;
        for (int i = 0; i < GetStripCount(); ++i)
        {
            const CStripType& s = m_strips[static_cast<size_t>(i)];
            if (s.End > position && Traits::Equal(s.Value, value))
            {
                begin = std::max(s.Begin, position);
                end = s.End;
                return true;
            }
        }
        return false;
    }

    // The nearest stretch of the value before the position.
    bool FindValueBackward(const T& value, int position, int& begin, int& end) const
    {
        KORV_ASSERT(position > 0 && position <= m_length);
        for (int i = GetStripCount() - 1; i >= 0; --i)
        {
            const CStripType& s = m_strips[static_cast<size_t>(i)];
            if (s.Begin < position && Traits::Equal(s.Value, value))
            {
                begin = s.Begin;
                end = std::min(position, s.End);
                return true;
            }
        }
        return false;
    }

    // The first stretch at or after the position that carries any value: of the strips that
    // begin together there, the shortest that still reaches past the position.
    bool FindAnyValue(int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 0 && position <= m_length);
        if (position == m_length)
            return false;
        const int count = GetStripCount();
        for (int i = 0; i < count; ++i)
        {
            const std::vector<CStripType>& strips = m_strips;
            if (strips[static_cast<size_t>(i)].End <= position)
                continue;
            int j = i;
            while (j + 1 < count &&
                   strips[static_cast<size_t>(j + 1)].Begin == strips[static_cast<size_t>(i)].Begin &&
                   strips[static_cast<size_t>(j + 1)].End > position)
                ++j;
            begin = std::max(strips[static_cast<size_t>(j)].Begin, position);
            end = strips[static_cast<size_t>(j)].End;
            return true;
        }
        return false;
    }

    // The nearest stretch before the position that carries any value.
    bool FindAnyValueBackward(int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 1 && position <= m_length);
        for (int i = GetStripCount() - 1; i >= 0; --i)
        {
            const std::vector<CStripType>& strips = m_strips;
            if (strips[static_cast<size_t>(i)].Begin >= position)
                continue;
            int j = i;
            while (j > 0 && strips[static_cast<size_t>(j - 1)].End == strips[static_cast<size_t>(i)].End &&
                   strips[static_cast<size_t>(j - 1)].Begin < position)
                --j;
            begin = strips[static_cast<size_t>(j)].Begin;
            end = std::min(position, strips[static_cast<size_t>(j)].End);
            return true;
        }
        return false;
    }

    // The nearest place after the position where the set of values changes (the length at most).
    int GetNextChange(int position) const
    {
        int next = m_length;
        for (int i = 0; i < GetStripCount(); ++i)
        {
            const CStripType& s = m_strips[static_cast<size_t>(i)];
            if (s.End > position)
                next = std::min(next, s.Begin > position ? s.Begin : s.End);
        }
        return next;
    }

    // Only for an owner that opens an array at a length (a map array's new name).
    void SetLength(int length)
    {
        KORV_ASSERT(length >= 0 && GetStripCount() == 0);
        m_length = length;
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
            ar << m_length;
            ar.WriteCount(GetStripCount());
            for (int i = 0; i < GetStripCount(); ++i)
            {
                const CStripType& s = m_strips[static_cast<size_t>(i)];
                ar << s.Begin << s.End;
                Traits::Store(ar, s.Value);
            }
            return;
        }
        m_strips.clear();
        m_counter = 0;
        m_length = 0;
        Korv::LoadOrBadArchive(ar, [&] { Load(ar, ownerLength); });
    }

private:
    void Load(Korv::CArchive& ar, int ownerLength)
    {
        m_length = ReadContainerLength(ar, ownerLength);
        const int count = ar.ReadCount(8 + Traits::minArchiveSize);
        m_strips.reserve(static_cast<size_t>(std::min(count, 4096)));
        for (int i = 0; i < count; ++i)
        {
            CStripType s{i, 0, 0, Traits::EmptyValue()};
            ar >> s.Begin >> s.End;
            if (s.Begin < 0 || s.Begin >= s.End || s.End > m_length)
                ar.BadArchive();
            if (!m_strips.empty() && SortsBefore(s, m_strips.back()))
                ar.BadArchive();
            Traits::Load(ar, s.Value);
            m_strips.push_back(std::move(s));
            m_counter = i + 1;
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

    bool IsEmptyValue(const T& value) const { return Traits::Equal(value, m_empty); }

    void CheckRange(int begin, int count) const
    {
        KORV_ASSERT(begin >= 0 && count >= 0 && begin <= m_length - count);
    }

    std::vector<CStripType>& Strips() { return m_strips; }

    const CStripType& StripAt(int index) const
    {
        KORV_ASSERT(index >= 0 && index < GetStripCount());
        return m_strips[static_cast<size_t>(index)];
    }
    CStripType& StripAt(int index)
    {
        KORV_ASSERT(index >= 0 && index < GetStripCount());
        return m_strips[static_cast<size_t>(index)];
    }

    void Sort() { std::stable_sort(m_strips.begin(), m_strips.end(), SortsBefore); }

    // Cuts strip i away from [begin, end). A strip that spans the whole range keeps its left part
    // and its right part becomes a new strip (at its sorted place when sorted is set, else at the
    // end of the list for a later sort). Answers true when the strip must be removed.
    bool CutAway(int i, int begin, int end, bool sorted)
    {
        CStripType& s = m_strips[static_cast<size_t>(i)];
        if (s.Begin >= end || s.End <= begin)
            return false;
        if (s.Begin < begin)
        {
            if (s.End > end)
            {
                CStripType right{m_counter++, end, s.End, s.Value};
                s.End = begin;
                if (sorted)
                    InsertStrip(right);
                else
                    m_strips.push_back(std::move(right));
            }
            else
                s.End = begin;
            return false;
        }
        if (s.End <= end)
            return true;
        s.Begin = end;
        return false;
    }

    std::int32_t m_length = 0;
    std::int32_t m_counter = 0;
    std::vector<CStripType> m_strips; // allocates nothing until the first strip
    T m_empty = Traits::EmptyValue();
};
} // namespace Text
