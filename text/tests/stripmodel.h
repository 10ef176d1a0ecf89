// A plain per-character model of a strip array of numbers, for differential tests.
//
// Each character keeps, per value, the identity of the strip that gives it that value. A strip is
// then a maximal stretch of one (value, identity) pair, which is all the model needs to know to
// follow the strip array's rules: text opened strictly inside a strip belongs to it, text opened
// where two strips meet belongs to neither, and a strip split in two becomes two strips.
#pragma once

#include "tools/striparray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace ContainerTests
{
class CStripModel
{
public:
    struct CRunOf
    {
        int Value, Id, Begin, End;
    };

    explicit CStripModel(int length = 0) : m_chars(static_cast<size_t>(length)) {}

    int Length() const { return static_cast<int>(m_chars.size()); }

    // Every strip, as maximal stretches of one value and identity, ordered by value then begin.
    std::vector<CRunOf> Runs() const
    {
        std::vector<CRunOf> runs;
        std::map<int, CRunOf> open;
        for (int i = 0; i <= Length(); ++i)
        {
            const std::map<int, int> none;
            const std::map<int, int>& here = i < Length() ? m_chars[static_cast<size_t>(i)] : none;
            for (auto it = open.begin(); it != open.end();)
            {
                auto found = here.find(it->first);
                if (found == here.end() || found->second != it->second.Id)
                {
                    it->second.End = i;
                    runs.push_back(it->second);
                    it = open.erase(it);
                }
                else
                    ++it;
            }
            for (auto [value, id] : here)
                if (!open.count(value))
                    open[value] = CRunOf{value, id, i, 0};
        }
        std::sort(runs.begin(), runs.end(),
                  [](const CRunOf& a, const CRunOf& b)
                  { return std::tie(a.Value, a.Begin) < std::tie(b.Value, b.Begin); });
        return runs;
    }

    std::vector<CRunOf> RunsOf(int value) const
    {
        std::vector<CRunOf> runs;
        for (const CRunOf& r : Runs())
            if (r.Value == value)
                runs.push_back(r);
        return runs;
    }

    void Insert(int at, int count)
    {
        std::map<int, int> inside;
        if (at > 0 && at < Length())
            for (auto [value, id] : m_chars[static_cast<size_t>(at - 1)])
            {
                auto next = m_chars[static_cast<size_t>(at)].find(value);
                if (next != m_chars[static_cast<size_t>(at)].end() && next->second == id)
                    inside[value] = id;
            }
        m_chars.insert(m_chars.begin() + at, static_cast<size_t>(count), inside);
    }

    void Delete(int at, int count) { m_chars.erase(m_chars.begin() + at, m_chars.begin() + at + count); }

    void ClearRange(int begin, int end)
    {
        SplitAround(begin, end, -1);
        for (int i = begin; i < end; ++i)
            m_chars[static_cast<size_t>(i)].clear();
    }

    void AddValue(int value, int begin, int count)
    {
        const int end = begin + count;
        if (Covers(value, begin, end))
            return;
        if (value == 0)
        {
            ClearRange(begin, end);
            return;
        }
        if (count == 0)
            return;
        int b = begin, e = end;
        std::vector<CRunOf> runs = RunsOf(value);
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            if (it->End >= b && e >= it->Begin)
            {
                b = std::min(b, it->Begin);
                e = std::max(e, it->End);
            }
        Fill(value, b, e);
    }

    void SetValue(int value, int begin, int count)
    {
        const int end = begin + count;
        if (count == 0 || Covers(value, begin, end))
            return;
        if (value == 0)
        {
            ClearRange(begin, end);
            return;
        }
        int b = begin, e = end;
        for (const CRunOf& r : RunsOf(value))
            if ((r.Begin >= begin && r.Begin <= end) || (r.End >= begin && r.End <= end))
            {
                b = std::min(b, r.Begin);
                e = std::max(e, r.End);
            }
        SplitAround(begin, end, value);
        for (int i = begin; i < end; ++i)
            m_chars[static_cast<size_t>(i)].clear();
        Fill(value, b, e);
    }

    // Pasting: open the room, then set each strip of the source in its list order.
    template <class A> void InsertArray(const A& other, int at)
    {
        if (other.GetLength() == 0)
            return;
        Insert(at, other.GetLength());
        for (int i = 0; i < other.GetStripCount(); ++i)
        {
            int b, e;
            int value = other.GetStrip(i, b, e);
            SetValue(value, at + b, e - b);
        }
    }

    void ClearValues()
    {
        for (auto& c : m_chars)
            c.clear();
    }

    // The values at a character.
    std::vector<int> ValuesAt(int at) const
    {
        std::vector<int> values;
        for (auto [value, id] : m_chars[static_cast<size_t>(at)])
            values.push_back(value);
        return values;
    }

private:
    // The first stretch of the value at or after begin (what FindValue answers) covers [begin, end).
    bool Covers(int value, int begin, int end) const
    {
        if (begin >= Length())
            return false;
        for (const CRunOf& r : RunsOf(value))
            if (r.End > begin)
                return r.Begin <= begin && r.End >= end;
        return false;
    }

    // A strip that reaches over both ends of [begin, end) keeps its left part; its right part
    // becomes a strip of its own. Strips of `keep` are left alone.
    void SplitAround(int begin, int end, int keep)
    {
        for (const CRunOf& r : Runs())
            if (r.Value != keep && r.Begin < begin && r.End > end)
            {
                int id = m_nextId++;
                for (int i = end; i < r.End; ++i)
                    m_chars[static_cast<size_t>(i)][r.Value] = id;
            }
    }

    void Fill(int value, int begin, int end)
    {
        int id = m_nextId++;
        for (int i = begin; i < end; ++i)
            m_chars[static_cast<size_t>(i)][value] = id;
    }

    std::vector<std::map<int, int>> m_chars;
    int m_nextId = 1;
};

// The array holds exactly the model's strips, in sorted order, and answers lookups like it.
inline void ExpectSameStrips(const Text::CStripArray<std::int32_t>& array, const CStripModel& model)
{
    ASSERT_EQ(array.GetLength(), model.Length());
    const std::vector<CStripModel::CRunOf> runs = model.Runs();
    std::vector<std::tuple<int, int, int>> actual, expected;
    for (int i = 0; i < array.GetStripCount(); ++i)
    {
        int b, e;
        int value = array.GetStrip(i, b, e);
        ASSERT_TRUE(0 <= b && b < e && e <= array.GetLength())
            << "strip " << i << " [" << b << ", " << e << ")";
        if (i > 0)
        {
            int pb, pe;
            array.GetStrip(i - 1, pb, pe);
            ASSERT_TRUE(pb < b || (pb == b && pe >= e))
                << "strips " << i - 1 << " and " << i << " out of order";
        }
        actual.emplace_back(value, b, e);
    }
    for (const CStripModel::CRunOf& r : runs)
        expected.emplace_back(r.Value, r.Begin, r.End);
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(actual, expected);

    // The value in force is the covering strip that begins last, the shorter of two that begin
    // together; only strips of equal extent are left to age, which the model doesn't keep.
    for (int at = 0; at < model.Length(); ++at)
    {
        std::vector<const CStripModel::CRunOf*> covering;
        for (const CStripModel::CRunOf& r : runs)
            if (r.Begin <= at && at < r.End)
                covering.push_back(&r);
        int got = array.GetValueAt(at);
        if (covering.empty())
        {
            ASSERT_EQ(got, 0) << "at " << at;
            continue;
        }
        std::sort(covering.begin(), covering.end(),
                  [](const auto* a, const auto* b)
                  { return std::make_tuple(-a->Begin, a->End) < std::make_tuple(-b->Begin, b->End); });
        bool tie = covering.size() > 1 && covering[0]->Begin == covering[1]->Begin &&
                   covering[0]->End == covering[1]->End;
        if (!tie)
        {
            ASSERT_EQ(got, covering[0]->Value) << "at " << at;
        }
        else
        {
            std::vector<int> values = model.ValuesAt(at);
            ASSERT_NE(std::find(values.begin(), values.end(), got), values.end()) << "at " << at;
        }
    }
}
} // namespace ContainerTests

namespace ContainerTests
{
// Where the model's set of values next changes after the position (the length at most).
inline int NextChange(const CStripModel& model, int at)
{
    int next = model.Length();
    for (const CStripModel::CRunOf& r : model.Runs())
        if (r.End > at)
            next = std::min(next, r.Begin > at ? r.Begin : r.End);
    return next;
}
} // namespace ContainerTests
