// The per-character containers of the text engine from arbitrary bytes: loading them inside a
// repeat-object collection, as a document archive would, and editing them by a script that the
// bytes spell, against plain models.
//
// Only the damaged-archive error is an answer to bad bytes. Loading reserves memory for what has
// arrived, never for what a count claims, so no input of a fuzzer's size justifies running out of
// memory: that, an internal error or a disagreement with a model aborts, so that the fuzzer
// reports it.
#include "engine/repeatobjectcollection.h"
#include "tools/maparray.h"
#include "tools/rlearrayex.h"
#include "tools/striparray.h"

#include <korv/archive.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "textcontainers: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

// Reads the script: one byte after another, zero once the bytes run out.
class CScript
{
public:
    CScript(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    int Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // 0 <= answer < bound (0 when bound is 0).
    int Below(int bound) { return bound <= 0 ? 0 : (Byte() << 8 | Byte()) % bound; }

    // One step: what to do, with which value, where and over how many (at most maxCount)
    // positions of a text of the given length.
    struct CStep
    {
        int Op;
        std::int32_t Value;
        int At;
        int Count;
    };
    CStep Step(int ops, int length, int maxCount)
    {
        CStep step;
        step.Op = Byte() % ops;
        step.Value = Byte() % 4;
        step.At = Below(length + 1);
        step.Count = Below(std::min(length - step.At, maxCount) + 1);
        return step;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

void LoadContainers(int kind, const std::uint8_t* data, std::size_t size)
{
    Korv::CMemoryFile file;
    file.Attach(data, static_cast<int>(size));
    Korv::CArchive ar(&file, Korv::CArchive::load);
    Text::CRepeatObjectCollection collection;
    switch (kind)
    {
    case 0: {
        Text::CCharFormatArray formats;
        formats.Serialize(ar);
        break;
    }
    case 1: {
        Text::CRleArrayEx<Korv::CUnicodeString> strings;
        strings.Serialize(ar);
        // A loaded array may hold equal neighbours; edits must still work on it.
        if (strings.GetLength() > 1)
        {
            strings.SetValue(u"x", strings.GetLength() / 2, 1);
            strings.Delete(0, 1);
        }
        break;
    }
    case 2: {
        Text::CStripArray<std::int32_t> strips;
        strips.Serialize(ar);
        if (strips.GetLength() > 1)
        {
            strips.Delete(strips.GetLength() / 2, 1);
            strips.Insert(0, 1);
            strips.SetValue(1, 0, 1);
        }
        break;
    }
    case 3: {
        Text::CStripArray<Korv::CPtr<Korv::IObject>> objects;
        objects.Serialize(ar);
        break;
    }
    default: {
        Text::CMapArray<Korv::CUnicodeString> names;
        names.Serialize(ar);
        break;
    }
    }
}

// Run array against one value per position.
void EditRuns(CScript& script)
{
    Text::CRleArrayEx<std::int32_t> runs;
    std::vector<std::int32_t> model;
    while (script.More())
    {
        const int length = static_cast<int>(model.size());
        const auto [op, value, at, count] = script.Step(6, length, 64);
        switch (op)
        {
        case 0:
            runs.InsertValue(value, at, count + 1);
            model.insert(model.begin() + at, static_cast<size_t>(count + 1), value);
            break;
        case 1:
            runs.Delete(at, count);
            model.erase(model.begin() + at, model.begin() + at + count);
            break;
        case 2:
            if (count > 0)
            {
                runs.SetValue(value, at, count);
                std::fill(model.begin() + at, model.begin() + at + count, value);
            }
            break;
        case 3: {
            Text::CRleArrayEx<std::int32_t> copy;
            copy.CopyRange(runs, at, at + count);
            const int to = script.Below(length + 1);
            runs.InsertArray(copy, to);
            const std::vector<std::int32_t> slice(model.begin() + at, model.begin() + at + count);
            model.insert(model.begin() + to, slice.begin(), slice.end());
            break;
        }
        default:
            if (length > 0)
                Check(runs.GetValueAt(script.Below(length)) >= 0, "lookup");
            continue;
        }
        Check(runs.GetLength() == static_cast<int>(model.size()), "run array length");
    }
    int position = 0;
    for (int i = 0; i < runs.GetRunCount(); ++i)
    {
        Check(runs.GetRunLength(i) >= 1, "empty run");
        Check(i == 0 || runs.GetRunValue(i) != runs.GetRunValue(i - 1), "equal neighbouring runs");
        for (int k = 0; k < runs.GetRunLength(i); ++k, ++position)
            Check(model[static_cast<size_t>(position)] == runs.GetRunValue(i), "run array value");
    }
    for (int p = 0; p < runs.GetLength(); p += 1 + p / 8)
        Check(runs.GetValueAt(p) == model[static_cast<size_t>(p)], "run array lookup");
}

// Strip array against what its own list answers when scanned the plain way.
void EditStrips(CScript& script)
{
    Text::CStripArray<std::int32_t> strips;
    strips.Insert(0, 1 + script.Below(200));
    while (script.More())
    {
        const int length = strips.GetLength();
        const auto [op, value, at, count] = script.Step(6, length, 16);
        switch (op)
        {
        case 0:
            strips.Insert(at, count);
            break;
        case 1:
            strips.Delete(at, count);
            break;
        case 2:
            if (count > 0 || value != 0)
                strips.SetValue(value, at, count);
            break;
        case 3:
            if (count > 0 || value != 0)
                strips.AddValue(value, at, count);
            break;
        case 4:
            if (count > 0)
                strips.ClearRange(at, at + count);
            break;
        default: {
            Text::CStripArray<std::int32_t> other;
            other.Insert(0, count + 1);
            other.AddValue(value == 0 ? 1 : value, 0, count + 1);
            strips.InsertArray(other, at);
            break;
        }
        }
    }
    const int n = strips.GetStripCount();
    std::vector<Text::CStrip<std::int32_t>> list;
    for (int i = 0; i < n; ++i)
    {
        const auto& s = strips.GetStripRecord(i);
        Check(0 <= s.Begin && s.Begin < s.End && s.End <= strips.GetLength(), "strip out of range");
        if (i > 0)
        {
            const auto& p = list.back();
            Check(p.Begin < s.Begin || (p.Begin == s.Begin && (p.End > s.End || (p.End == s.End && p.Order < s.Order))),
                  "strips out of order");
        }
        list.push_back(s);
    }
    for (int p = 0; p < strips.GetLength(); ++p)
    {
        std::int32_t expected = 0;
        for (int i = n - 1; i >= 0; --i)
            if (list[static_cast<size_t>(i)].Begin <= p && p < list[static_cast<size_t>(i)].End)
            {
                expected = list[static_cast<size_t>(i)].Value;
                break;
            }
        Check(strips.GetValueAt(p) == expected, "strip lookup");
        int next = strips.GetLength();
        for (const auto& s : list)
            if (s.End > p)
                next = std::min(next, s.Begin > p ? s.Begin : s.End);
        Check(strips.GetNextChange(p) == next, "next change");
        for (std::int32_t v = 1; v <= 3; ++v)
        {
            int b = -1, e = -1;
            const auto first = std::find_if(list.begin(), list.end(),
                                            [&](const auto& s) { return s.Value == v && s.End > p; });
            const bool found = strips.FindValue(v, p, b, e);
            Check(found == (first != list.end()), "find value");
            Check(!found || (b == std::max(first->Begin, p) && e == first->End), "find value stretch");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    try
    {
        const int kind = data[0] % 7;
        if (kind < 5)
            LoadContainers(kind, data + 1, size - 1);
        else
        {
            CScript script(data + 1, size - 1);
            if (kind == 5)
                EditRuns(script);
            else
                EditStrips(script);
        }
    }
    catch (const Korv::CCheckException& e)
    {
        if (!e.Is(Korv::ERR_BAD_ARCHIVE))
            Fail("a check error other than ERR_BAD_ARCHIVE");
    }
    catch (const Korv::CMemoryException&)
    {
        Fail("out of memory on an input of fuzzer size");
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "textcontainers: %s\n", e.Describe().c_str());
        Fail("an error that damaged bytes do not explain");
    }
    return 0;
}
