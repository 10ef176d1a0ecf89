// The run-length array: one value per position, kept as runs of equal values.
//
// The array never knows the text it describes: its owner applies every insertion, deletion and
// change of formatting to it, so that its length always equals the text's. Neighbouring runs
// never hold equal values after an edit, so the number of runs is the number of changes plus one.
// Many runs live in a balanced tree that knows how many positions each subtree covers, so one
// lookup or edit costs O(log n) wherever it falls; the run found last is remembered, so lookups
// inside it cost nothing.
#pragma once

#include "engine/collectionreftraits.h"
#include "tools/containerarchive.h"
#include "tools/lengthorrecord.h"
#include "tools/objectvaluetraits.h"
#include "tools/runstore.h"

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
#include <memory>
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
    // A copy starts without a cursor: the cursor names a place in the runs it was found in, which
    // the copy does not share.
    CRleArrayEx(const CRleArrayEx& other) : m_runs(other.m_runs), m_length(other.m_length) {}
    CRleArrayEx& operator=(const CRleArrayEx& other)
    {
        if (this != &other)
            CRleArrayEx(other).Swap(*this);
        return *this;
    }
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
        std::swap(m_cursor, other.m_cursor);
    }

    int GetLength() const { return m_length; }
    int GetRunCount() const { return m_runs.Count(); }
    const CRunType& GetRun(int index) const
    {
        KORV_ASSERT(index >= 0 && index < GetRunCount());
        return m_runs.Get(index);
    }
    int GetRunLength(int index) const { return GetRun(index).Length; }
    const T& GetRunValue(int index) const { return GetRun(index).Value; }

    // The run that holds the position, and where it begins. The run found last is remembered, so
    // that lookups inside one run cost no walk; any other costs one descent of the tree.
    void FindRun(int position, int& runIndex, int& runStart)
    {
        KORV_ASSERT(position >= 0 && position < m_length);
        if (m_cursor.Handle < 0 || position < m_cursor.Start ||
            position - m_cursor.Start >= m_runs.Get(m_cursor).Length)
            m_cursor = m_runs.Locate(position, m_cursor);
        runIndex = m_cursor.Rank;
        runStart = m_cursor.Start;
    }

    T& GetValueAt(int position)
    {
        int r, s;
        FindRun(position, r, s);
        return m_runs.Get(m_cursor).Value;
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
        {
            SetLength(r, Run(r).Length + count);
            m_length += count;
            return;
        }
        ResetCursor();
        if (position == s && r > 0 && Traits::Equal(Run(r - 1).Value, value))
            SetLength(r - 1, Run(r - 1).Length + count);
        else if (position == s)
            InsertRun(r, CRunType{count, value});
        else
        {
            // Split run r around the new run.
            CRunType tail{Run(r).Length - (position - s), Run(r).Value};
            SetLength(r, position - s);
            InsertRun(r + 1, CRunType{count, value});
            InsertRun(r + 2, std::move(tail));
        }
        m_length += count;
    }

    void Append(const T& value, int count)
    {
        KORV_ASSERT(count >= 0);
        CheckGrowth(count);
        if (count == 0)
            return;
        const int last = GetRunCount() - 1;
        if (last >= 0 && Traits::Equal(Run(last).Value, value))
            SetLength(last, Run(last).Length + count);
        else
        {
            ResetCursor(); // a new run may move the runs into a tree
            m_runs.PushBack(CRunType{count, value});
        }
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
        other.m_runs.ForEach(
            [&](const CRunType& run)
            {
                InsertValue(run.Value, position, run.Length);
                position += run.Length;
            });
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
        bool first = true;
        other.m_runs.ForEach(
            [&](const CRunType& run)
            {
                const int last = GetRunCount() - 1;
                if (first && last >= 0 && Traits::Equal(Run(last).Value, run.Value))
                    SetLength(last, Run(last).Length + run.Length);
                else
                {
                    ResetCursor(); // a new run may move the runs into a tree
                    m_runs.PushBack(run);
                }
                first = false;
            });
        m_length += other.m_length;
    }

    void Delete(int position, int count)
    {
        KORV_ASSERT(count >= 0 && position >= 0 && position <= m_length - count);
        if (count == 0)
            return;
        int r, s;
        FindRun(position, r, s);
        ResetCursor();
        int remaining = count;
        int cut = std::min(remaining, s + Run(r).Length - position);
        remaining -= cut;
        int next = r + 1;
        if (Run(r).Length == cut)
        {
            EraseRuns(r, 1);
            next = r;
        }
        else
            SetLength(r, Run(r).Length - cut);
        if (remaining > 0)
        {
            // Whole runs go in one cut; the run where the stretch ends loses its head.
            const CWhole whole = CountRunsWithin(next, remaining);
            EraseRuns(next, whole.Runs);
            remaining -= whole.Positions;
            if (remaining > 0)
                SetLength(next, Run(next).Length - remaining);
        }
        if (next > 0 && next < GetRunCount())
            JoinWithNext(next - 1);
        m_length -= count;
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
        if (begin == end)
            return;
        other.m_cursor = other.m_runs.Locate(begin, other.m_cursor);
        const int r = other.m_cursor.Rank;
        int at = other.m_cursor.Start;
        other.m_runs.VisitFrom(r,
                               [&](const CRunType& run)
                               {
                                   const int from = std::max(at, begin);
                                   const int to = std::min(at + run.Length, end);
                                   m_runs.PushBack(CRunType{to - from, run.Value});
                                   at += run.Length;
                                   return at >= end;
                               });
        m_length = end - begin;
        // Cutting the head off the first run joins it with the next when they are equal (only a
        // loaded array has such neighbours), as a deletion at the front does.
        if (r == 0 && begin > 0 && GetRunCount() > 1)
            JoinWithNext(0);
    }

    // Gives [position, position + count) the value; the length stays.
    void SetValue(const T& value, int position, int count)
    {
        KORV_ASSERT(count >= 1 && position >= 0 && position <= m_length - count);
        const int end = position + count;
        int d, f, e, h;
        FindRun(position, d, f);
        FindRun(end - 1, e, h);
        // Inside one run that holds the value already and that no equal neighbour could join,
        // every edit below would put the same run back.
        if (d == e && Traits::Equal(Run(d).Value, value) && (d == 0 || !Traits::Equal(Run(d - 1).Value, value)) &&
            (d + 1 == GetRunCount() || !Traits::Equal(Run(d + 1).Value, value)))
            return;
        ResetCursor();
        int g;
        if (d == e)
        {
            const int runLength = Run(d).Length;
            if (position == f && count == runLength)
            {
                SetRunValue(d, value);
                if (d + 1 < GetRunCount())
                    JoinWithNext(d);
                if (d > 0)
                    JoinWithNext(d - 1);
                return;
            }
            if (position == f)
            {
                SetLength(d, runLength - count);
                g = d;
            }
            else
            {
                if (end < f + runLength)
                    InsertRun(d + 1, CRunType{f + runLength - end, Run(d).Value});
                SetLength(d, position - f);
                g = d + 1;
            }
        }
        else
        {
            int first = d;
            int last = e;
            if (position > f)
            {
                SetLength(d, position - f);
                first = d + 1;
            }
            const int eLength = Run(e).Length;
            if (end < h + eLength)
            {
                SetLength(e, h + eLength - end);
                last = e - 1;
            }
            if (first <= last)
                EraseRuns(first, last - first + 1);
            g = first;
        }
        InsertRun(g, CRunType{count, value});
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
            m_runs.PushBack(CRunType{length, value});
            m_length = length;
        }
    }

    void RemoveAll()
    {
        m_runs.Clear();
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
            m_runs.ForEach(
                [&](const CRunType& run)
                {
                    ar << run.Length;
                    Traits::Store(ar, run.Value);
                });
            return;
        }
        RemoveAll();
        Korv::LoadOrBadArchive(ar, [&] { Load(ar, ownerLength); });
    }

    // Stores what an array of length positions holding the value stores, without making it.
    static void StoreUniform(Korv::CArchive& ar, const T& value, int length)
    {
        KORV_ASSERT(ar.IsStoring() && length >= 0);
        ar.WriteCount(length > 0 ? 1 : 0);
        if (length > 0)
        {
            ar << static_cast<std::int32_t>(length);
            Traits::Store(ar, value);
        }
    }

    friend bool operator==(const CRleArrayEx& a, const CRleArrayEx& b)
    {
        if (a.m_length != b.m_length || a.GetRunCount() != b.GetRunCount())
            return false;
        int i = 0;
        return !a.m_runs.VisitFrom(0,
                                   [&](const CRunType& run)
                                   {
                                       const CRunType& other = b.GetRun(i++);
                                       return run.Length != other.Length || !Traits::Equal(run.Value, other.Value);
                                   });
    }

private:
    void Load(Korv::CArchive& ar, int ownerLength)
    {
        const int count = ar.ReadCount(4 + Traits::minArchiveSize);
        m_runs.Reserve(LoadReservation(count));
        for (int i = 0; i < count; ++i)
        {
            std::int32_t length;
            ar >> length;
            if (length < 1 || length > INT32_MAX - m_length)
                ar.BadArchive();
            CRunType run{length, T{}};
            Traits::Load(ar, run.Value);
            m_runs.PushBack(std::move(run));
            m_length += length;
        }
        if (ownerLength >= 0 && m_length != ownerLength)
            ar.BadArchive();
    }

    struct CWhole
    {
        int Runs = 0;
        int Positions = 0;
    };
    // How many whole runs from run `from` on fit in `count` positions, and how many they cover.
    CWhole CountRunsWithin(int from, int count) const
    {
        CWhole whole;
        m_runs.VisitFrom(from,
                         [&](const CRunType& run)
                         {
                             if (whole.Positions + run.Length > count)
                                 return true;
                             whole.Positions += run.Length;
                             ++whole.Runs;
                             return false;
                         });
        return whole;
    }

    const CRunType& Run(int i) const { return GetRun(i); }
    void SetLength(int i, int length)
    {
        m_runs.SetLength(i, length);
    }
    void SetRunValue(int i, const T& value) { m_runs.SetValue(i, value); }
    void ResetCursor() { m_cursor = CRunPlace{}; }
    // The length is an int32; an edit that would pass it is a caller's fault.
    void CheckGrowth(int count) const { KORV_ASSERT(count >= 0 && count <= INT32_MAX - m_length); }

    void InsertRun(int at, CRunType run) { m_runs.Insert(at, std::move(run)); }
    void EraseRuns(int at, int count) { m_runs.Erase(at, count); }
    // Joins run i and run i + 1 when they hold equal values; the left run takes the length.
    void JoinWithNext(int i)
    {
        const CRunType& right = Run(i + 1);
        if (Traits::Equal(Run(i).Value, right.Value))
        {
            const int length = Run(i).Length + right.Length;
            EraseRuns(i + 1, 1);
            SetLength(i, length);
        }
    }

    CRunStore<CRunType> m_runs;
    std::int32_t m_length = 0;
    // The run found last; lookups inside it cost nothing. Only a hint: reset by most edits.
    mutable CRunPlace m_cursor;
};

// The character style of a run; null means none. Paragraphs and attributed ranges hold these
// without registering them anywhere.
using CStyleRef = CCollectionRef<IStyle>;

// The character formatting of a paragraph or an attributed range: seven run arrays of one length,
// six for the fields of the char-format record and one for the character style. Most paragraphs
// (every cell of a sheet, most lines of text) carry one format and no character style all
// along, so until an edit gives them two, the arrays are not made: the one format and style are
// kept alone (nothing at all when they are the empty format and no style). The arrays are made
// on first use through Runs() and kept from then on; reading and writing a record, a style or
// a run end, text edits and the archive work on either form alike.
class TEXT_API CCharFormatArray
{
public:
    struct CRuns
    {
        CRleArrayEx<Korv::CUnicodeString> FontName;
        CRleArrayEx<CTwoWords> Size; // unit, value
        CRleArrayEx<std::int32_t> TextColor;
        CRleArrayEx<std::int32_t> BackgroundColor;
        CRleArrayEx<std::int32_t> Flags;
        CRleArrayEx<std::int32_t> Mask;
        CRleArrayEx<CStyleRef> Style;
    };

    CCharFormatArray() = default;
    CCharFormatArray(const CCharFormatArray& other);
    CCharFormatArray& operator=(const CCharFormatArray& other);
    CCharFormatArray(CCharFormatArray&&) noexcept = default;
    CCharFormatArray& operator=(CCharFormatArray&&) noexcept = default;
    ~CCharFormatArray();

    int GetLength() const { return m_runs ? m_runs->FontName.GetLength() : m_one.Length(); }
    // The record assembled from the six field arrays at the position.
    CCharFormat GetCharFormat(int position);
    IStyle* GetStyleAt(int position);
    // One SetValue on each of the six field arrays; the styles stay.
    void SetCharFormat(const CCharFormat& format, int position, int count);
    // A SetValue on the style array.
    void SetStyle(IStyle* style, int position, int count);
    // [begin, end) gives way to count positions of the empty format and no style.
    void Replace(int begin, int end, int count);
    // length positions of the empty format and no style.
    void Reset(int length);
    void RemoveAll();
    // The end of the run of one record and style that holds the position (< the length).
    int GetRunEnd(int position);
    // The record of every position while there are no arrays; null while there are.
    const CCharFormat* GetOneFormat() const { return m_runs ? nullptr : &OneFormat(); }

    // The seven arrays, made from the one format on first use (by a const use too: the arrays
    // hold what the one format said, so nothing a reader sees changes).
    CRuns& Runs() { return MakeRuns(); }
    const CRuns& Runs() const { return MakeRuns(); }
    bool HasRuns() const { return m_runs != nullptr; }

    // The seven arrays in order. Loading checks that all of them cover the same length, which
    // must equal ownerLength when that is >= 0; ERR_BAD_ARCHIVE otherwise.
    void Serialize(Korv::CArchive& ar, int ownerLength = -1);

private:
    // The one format and style of every position while there are no arrays. The format is
    // never changed in place, so arrays holding equal formats may share one.
    struct COne
    {
        std::int32_t Length = 0;
        std::shared_ptr<const CCharFormat> Format;
        CStyleRef Style;
    };
    CRuns& MakeRuns() const;
    // Drops the arrays when each holds at most one run.
    void Compact();
    void SetOne(const CCharFormat& format, IStyle* style);
    bool IsEmptyOne() const { return !m_one.Record(); }
    const COne* One() const { return m_one.Record(); }
    // The one format while there are no arrays.
    const CCharFormat& OneFormat() const;

    mutable std::unique_ptr<CRuns> m_runs;
    // While there are no arrays: the length, with the one format and style unless they are the
    // empty format and no style. Not used while there are arrays.
    CLengthOrRecord<COne> m_one;
};
} // namespace Text
