// The run-length array: one value per position, kept as runs of equal values.
//
// The array never knows the text it describes: its owner applies every insertion, deletion and
// change of formatting to it, so that its length always equals the text's. Neighbouring runs
// never hold equal values after an edit, so the number of runs is the number of changes plus one.
// A cursor remembers the run found last; lookups near it cost a step or two.
#pragma once

#include "engine/collectionreftraits.h"
#include "engine/repeatobjectcollection.h"
#include "tools/objectvaluetraits.h"

#include <text/api.h>
#include <text/formats.h>
#include <text/style.h>

#include <korv/archive.h>
#include <korv/base.h>
#include <korv/fastarray.h>
#include <korv/object.h>
#include <korv/string.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Text
{
// The value of the size runs: the unit and the value word of a measure.
struct CTwoWords
{
    std::int32_t First = 0;
    std::int32_t Second = 0;

    friend bool operator==(const CTwoWords&, const CTwoWords&) = default;
};

// How a run value is compared and archived. Each instance of the array has one.
//   static bool Equal(const T&, const T&);
//   static void Store(Korv::CArchive&, const T&);
//   static void Load(Korv::CArchive&, T&);
//   static constexpr int minArchiveSize: the fewest bytes a stored value takes.
template <class T> struct CRleValueTraits;

template <> struct CRleValueTraits<std::int32_t>
{
    static bool Equal(std::int32_t a, std::int32_t b) { return a == b; }
    static void Store(Korv::CArchive& ar, std::int32_t v) { ar << v; }
    static void Load(Korv::CArchive& ar, std::int32_t& v) { ar >> v; }
    static constexpr int minArchiveSize = 4;
};

template <> struct CRleValueTraits<Korv::CUnicodeString>
{
    static bool Equal(const Korv::CUnicodeString& a, const Korv::CUnicodeString& b) { return a == b; }
    static void Store(Korv::CArchive& ar, const Korv::CUnicodeString& v) { ar << v; }
    static void Load(Korv::CArchive& ar, Korv::CUnicodeString& v) { ar >> v; }
    static constexpr int minArchiveSize = 1;
};

// The unit is usually small, so it goes in the compact form; the value word raw.
template <> struct CRleValueTraits<CTwoWords>
{
    static bool Equal(const CTwoWords& a, const CTwoWords& b) { return a == b; }
    static void Store(Korv::CArchive& ar, const CTwoWords& v)
    {
        ar.WriteSmallValue(v.First);
        ar << v.Second;
    }
    static void Load(Korv::CArchive& ar, CTwoWords& v)
    {
        v.First = ar.ReadSmallValue();
        ar >> v.Second;
    }
    static constexpr int minArchiveSize = 5;
};

// Object runs hold a reference and compare by identity.
template <class I> struct CRleValueTraits<Korv::CPtr<I>> : CObjectValueTraits<I>
{
};

template <class T> struct CRun
{
    std::int32_t Length = 0;
    T Value{};
};

template <class T, class Traits = CRleValueTraits<T>> class CRleArrayEx
{
public:
    using value_type = T;
    using CRunType = CRun<T>;

    CRleArrayEx() = default;
    CRleArrayEx(const CRleArrayEx&) = default;
    CRleArrayEx& operator=(const CRleArrayEx&) = default;
    CRleArrayEx(CRleArrayEx&& other) noexcept { Swap(other); }
    CRleArrayEx& operator=(CRleArrayEx&& other) noexcept
    {
        CRleArrayEx(std::move(other)).Swap(*this);
        return *this;
    }
    void Swap(CRleArrayEx& other) noexcept
    {
        std::swap(m_runs, other.m_runs);
        std::swap(m_length, other.m_length);
        std::swap(m_cursorRun, other.m_cursorRun);
        std::swap(m_cursorStart, other.m_cursorStart);
    }

    int GetLength() const { return m_length; }
    int GetRunCount() const { return m_runs.GetSize(); }
    const CRunType& GetRun(int index) const
    {
        KORV_ASSERT(index >= 0 && index < GetRunCount());
        return m_runs[index];
    }
    int GetRunLength(int index) const { return GetRun(index).Length; }
    const T& GetRunValue(int index) const { return GetRun(index).Value; }

    // The run that holds the position, and where it begins; the cursor moves there.
    void FindRun(int position, int& runIndex, int& runStart)
    {
        KORV_ASSERT(position >= 0 && position < m_length);
        int i = m_cursorRun;
        int s = m_cursorStart;
        if (i >= GetRunCount())
            i = s = 0;
        if (position < s)
        {
            while (position < s)
            {
                KORV_ASSERT(i > 0);
                --i;
                s -= m_runs[i].Length;
            }
        }
        else
        {
            while (s + m_runs[i].Length <= position)
            {
                s += m_runs[i].Length;
                ++i;
                KORV_ASSERT(i < GetRunCount());
            }
        }
        m_cursorRun = runIndex = i;
        m_cursorStart = runStart = s;
    }

    T& GetValueAt(int position)
    {
        int r, s;
        FindRun(position, r, s);
        return m_runs[r].Value;
    }

    // Opens count positions holding the value before the position.
    void InsertValue(const T& value, int position, int count)
    {
        KORV_ASSERT(count >= 0 && position >= 0 && position <= m_length);
        CheckGrowth(count);
        if (count == 0)
            return;
        if (position == m_length)
        {
            Append(value, count);
            return;
        }
        int r, s;
        FindRun(position, r, s);
        if (Traits::Equal(Run(r).Value, value))
            Run(r).Length += count;
        else if (position == s && r > 0 && Traits::Equal(Run(r - 1).Value, value))
        {
            Run(r - 1).Length += count;
            ResetCursor();
        }
        else if (position == s)
        {
            ResetCursor();
            InsertRuns(r, CRunType{count, value});
        }
        else
        {
            // Split run r around the new run.
            ResetCursor();
            InsertRuns(r + 1, CRunType{count, value}, CRunType{Run(r).Length - (position - s), Run(r).Value});
            Run(r).Length = position - s;
        }
        m_length += count;
    }

    void Append(const T& value, int count)
    {
        KORV_ASSERT(count >= 0);
        CheckGrowth(count);
        if (count == 0)
            return;
        if (!m_runs.IsEmpty() && Traits::Equal(m_runs.Last().Value, value))
            m_runs.Last().Length += count;
        else
            m_runs.Add(CRunType{count, value});
        m_length += count;
    }

    void InsertArray(const CRleArrayEx& other, int position)
    {
        KORV_ASSERT(position >= 0 && position <= m_length);
        if (&other == this)
        {
            CRleArrayEx copy(other);
            InsertArray(copy, position);
            return;
        }
        CheckGrowth(other.m_length);
        if (position == m_length)
        {
            AppendArray(other);
            return;
        }
        for (const CRunType& run : other.m_runs)
        {
            InsertValue(run.Value, position, run.Length);
            position += run.Length;
        }
    }

    void AppendArray(const CRleArrayEx& other)
    {
        if (&other == this)
        {
            CRleArrayEx copy(other);
            AppendArray(copy);
            return;
        }
        CheckGrowth(other.m_length);
        if (other.m_length == 0)
            return;
        int first = 0;
        if (!m_runs.IsEmpty() && Traits::Equal(m_runs.Last().Value, other.m_runs[0].Value))
        {
            m_runs.Last().Length += other.m_runs[0].Length;
            first = 1;
        }
        m_runs.Reserve(m_runs.GetSize() + other.m_runs.GetSize() - first);
        for (int i = first; i < other.m_runs.GetSize(); ++i)
            m_runs.Add(other.m_runs[i]);
        m_length += other.m_length;
    }

    void Delete(int position, int count)
    {
        KORV_ASSERT(count >= 0 && position >= 0 && position <= m_length - count);
        if (count == 0)
            return;
        int r, s;
        FindRun(position, r, s);
        int remaining = count;
        int cut = std::min(remaining, s + Run(r).Length - position);
        Run(r).Length -= cut;
        remaining -= cut;
        int next = r + 1;
        if (Run(r).Length == 0)
        {
            EraseRuns(r, 1);
            next = r;
        }
        while (remaining > 0)
        {
            cut = std::min(remaining, Run(next).Length);
            Run(next).Length -= cut;
            remaining -= cut;
            if (Run(next).Length == 0)
                EraseRuns(next, 1);
            else
                break;
        }
        if (next > 0 && next < GetRunCount())
            JoinWithNext(next - 1);
        m_length -= count;
        ResetCursor();
    }

    // Makes this array hold exactly the positions [begin, end) of the other.
    void CopyRange(const CRleArrayEx& other, int begin, int end)
    {
        KORV_ASSERT(begin >= 0 && begin <= end && end <= other.m_length);
        if (&other == this)
        {
            CRleArrayEx copy(other);
            CopyRange(copy, begin, end);
            return;
        }
        RemoveAll();
        AppendArray(other);
        Delete(end, m_length - end);
        Delete(0, begin);
    }

    // Gives [position, position + count) the value; the length stays.
    void SetValue(const T& value, int position, int count)
    {
        KORV_ASSERT(count >= 1 && position >= 0 && position <= m_length - count);
        const int end = position + count;
        int d, f, e, h;
        FindRun(position, d, f);
        FindRun(end - 1, e, h);
        int g;
        if (d == e)
        {
            const int runLength = Run(d).Length;
            if (position == f && count == runLength)
            {
                Run(d).Value = value;
                if (d + 1 < GetRunCount())
                    JoinWithNext(d);
                if (d > 0)
                    JoinWithNext(d - 1);
                ResetCursor();
                return;
            }
            if (position == f)
            {
                Run(d).Length -= count;
                g = d;
            }
            else
            {
                if (end < f + runLength)
                    InsertRuns(d + 1, CRunType{f + runLength - end, Run(d).Value});
                Run(d).Length = position - f;
                g = d + 1;
            }
        }
        else
        {
            int first = d;
            int last = e;
            if (position > f)
            {
                Run(d).Length = position - f;
                first = d + 1;
            }
            if (end < h + Run(e).Length)
            {
                Run(e).Length = h + Run(e).Length - end;
                last = e - 1;
            }
            if (first <= last)
                EraseRuns(first, last - first + 1);
            g = first;
        }
        InsertRuns(g, CRunType{count, value});
        if (g > 0)
        {
            m_cursorRun = g - 1;
            m_cursorStart = position - Run(g - 1).Length;
        }
        else
        {
            m_cursorRun = 0;
            m_cursorStart = position;
        }
        if (g + 1 < GetRunCount())
            JoinWithNext(g);
        if (g > 0)
            JoinWithNext(g - 1);
    }

    void SetAll(const T& value)
    {
        const int length = m_length;
        RemoveAll();
        if (length > 0)
        {
            m_runs.Add(CRunType{length, value});
            m_length = length;
        }
    }

    void RemoveAll()
    {
        m_runs.FreeExtra();
        m_length = 0;
        ResetCursor();
    }

    // Stores or loads. Loading trusts nothing: the run count must fit in the bytes left, every run
    // is at least one position long, and the lengths may not add up past the int32 range. An
    // owner that knows how long the array must be passes ownerLength (>= 0) and the runs must add
    // up to exactly that. Any failure raises ERR_BAD_ARCHIVE and leaves a consistent (partial)
    // array. Neighbouring equal runs load as stored.
    void Serialize(Korv::CArchive& ar, int ownerLength = -1)
    {
        if (ar.IsStoring())
        {
            ar.WriteCount(GetRunCount());
            for (const CRunType& run : m_runs)
            {
                ar << run.Length;
                Traits::Store(ar, run.Value);
            }
            return;
        }
        RemoveAll();
        Korv::LoadOrBadArchive(ar, [&] { Load(ar, ownerLength); });
    }

    friend bool operator==(const CRleArrayEx& a, const CRleArrayEx& b)
    {
        if (a.m_length != b.m_length || a.m_runs.GetSize() != b.m_runs.GetSize())
            return false;
        for (int i = 0; i < a.m_runs.GetSize(); ++i)
            if (a.m_runs[i].Length != b.m_runs[i].Length ||
                !Traits::Equal(a.m_runs[i].Value, b.m_runs[i].Value))
                return false;
        return true;
    }

private:
    void Load(Korv::CArchive& ar, int ownerLength)
    {
        const int count = ar.ReadCount(4 + Traits::minArchiveSize);
        m_runs.Reserve(std::min(count, 4096));
        for (int i = 0; i < count; ++i)
        {
            std::int32_t length;
            ar >> length;
            if (length < 1 || length > INT32_MAX - m_length)
                ar.BadArchive();
            CRunType run{length, T{}};
            Traits::Load(ar, run.Value);
            m_runs.Add(std::move(run));
            m_length += length;
        }
        if (ownerLength >= 0 && m_length != ownerLength)
            ar.BadArchive();
    }

    CRunType& Run(int i) { return m_runs[i]; }
    void ResetCursor() { m_cursorRun = m_cursorStart = 0; }
    // The length is an int32; an edit that would pass it is a caller's fault.
    void CheckGrowth(int count) const { KORV_ASSERT(count >= 0 && count <= INT32_MAX - m_length); }

    void InsertRuns(int at, const CRunType& run) { m_runs.InsertAt(at, run); }
    void InsertRuns(int at, const CRunType& first, const CRunType& second)
    {
        m_runs.Reserve(m_runs.GetSize() + 2);
        m_runs.InsertAt(at, first);
        m_runs.InsertAt(at + 1, second);
    }
    void EraseRuns(int at, int count) { m_runs.RemoveAt(at, count); }
    // Joins run i and run i + 1 when they hold equal values; the left run takes the length.
    void JoinWithNext(int i)
    {
        if (Traits::Equal(Run(i).Value, Run(i + 1).Value))
        {
            Run(i).Length += Run(i + 1).Length;
            EraseRuns(i + 1, 1);
        }
    }

    Korv::CFastArray<CRunType, 1> m_runs; // uniform formatting costs no allocation
    std::int32_t m_length = 0;
    std::int32_t m_cursorRun = 0;
    std::int32_t m_cursorStart = 0;
};

// The character style of a run; null means none. Paragraphs and attributed ranges hold these
// without registering them anywhere.
using CStyleRef = CCollectionRef<IStyle>;

// The character formatting of a paragraph or an attributed range: seven run arrays of one length,
// six for the fields of the char-format record and one for the character style. The owner
// applies every text edit to each of them.
class TEXT_API CCharFormatArray
{
public:
    CRleArrayEx<Korv::CUnicodeString> FontName;
    CRleArrayEx<CTwoWords> Size; // unit, value
    CRleArrayEx<std::int32_t> TextColor;
    CRleArrayEx<std::int32_t> BackgroundColor;
    CRleArrayEx<std::int32_t> Flags;
    CRleArrayEx<std::int32_t> Mask;
    CRleArrayEx<CStyleRef> Style;

    int GetLength() const { return FontName.GetLength(); }
    // The record assembled from the six field arrays at the position.
    CCharFormat GetCharFormat(int position);
    // One SetValue on each of the six field arrays; the styles stay.
    void SetCharFormat(const CCharFormat& format, int position, int count);
    void RemoveAll();

    // The seven arrays in order. Loading checks that all of them cover the same length, which
    // must equal ownerLength when that is >= 0; ERR_BAD_ARCHIVE otherwise.
    void Serialize(Korv::CArchive& ar, int ownerLength = -1);
};
} // namespace Text
