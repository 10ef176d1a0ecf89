// A readable picture of a paragraph's or range's content for comparisons: per character the
// values of every name (overlaps in strip order) and the anchored bodies; the format runs as they
// stand, since equal neighbours always join.
#pragma once

#include "engine/paragraphcontent.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace TextTests
{
inline std::string Id(const void* p)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

inline std::string Text8(const Korv::CUnicodeString& s)
{
    return s.ToUtf8();
}

template <class T, class F> void DumpStrips(const Text::CMapArray<T>& map, char kind, std::vector<std::string>& cells, F&& show)
{
    std::vector<int> order(static_cast<size_t>(map.GetNameCount()));
    for (int i = 0; i < map.GetNameCount(); ++i)
        order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return map.GetName(a) < map.GetName(b); });
    for (int i : order)
        for (int at = 0; at < static_cast<int>(cells.size()); ++at)
        {
            std::string values;
            const auto& strips = map.GetStripsAt(i);
            for (int k = 0; k < strips.GetStripCount(); ++k)
            {
                int b, e;
                const T& value = strips.GetStrip(k, b, e);
                if (b <= at && at < e)
                    values += show(value) + ",";
            }
            if (!values.empty())
                cells[static_cast<size_t>(at)] += std::string(1, kind) + Text8(map.GetName(i)) + "=" + values + " ";
        }
}

template <class T, class F> std::string DumpRuns(const Text::CRleArrayEx<T>& runs, F&& show)
{
    std::string out;
    for (int r = 0; r < runs.GetRunCount(); ++r)
        out += std::to_string(runs.GetRunLength(r)) + ":" + show(runs.GetRunValue(r)) + " ";
    return out;
}

// One line per character, then one per format array.
inline std::vector<std::string> Dump(const Text::CParagraphContent& c)
{
    std::vector<std::string> cells(static_cast<size_t>(c.GetLength()));
    for (int at = 0; at < c.GetLength(); ++at)
        cells[static_cast<size_t>(at)] = std::to_string(int(c.Text[at])) + " ";
    DumpStrips(c.Data, 'd', cells, [](std::int32_t v) { return std::to_string(v); });
    DumpStrips(c.Strings, 's', cells, [](const Korv::CUnicodeString& v) { return "'" + Text8(v) + "'"; });
    DumpStrips(c.Objects, 'o', cells, [](const Text::CNamedCollectionRef& v) { return Id(v.Get()); });
    // A body anchors a character or not: how many of its strips cover it does not matter.
    for (int at = 0; at < c.GetLength(); ++at)
    {
        std::vector<std::string> bodies;
        for (int k = 0; k < c.Anchors.GetStripCount(); ++k)
        {
            int b, e;
            const auto& aux = c.Anchors.GetStrip(k, b, e);
            if (b <= at && at < e && std::find(bodies.begin(), bodies.end(), Id(aux.Get())) == bodies.end())
                bodies.push_back(Id(aux.Get()));
        }
        std::sort(bodies.begin(), bodies.end());
        for (const std::string& body : bodies)
            cells[static_cast<size_t>(at)] += "a" + body + " ";
    }
    auto number = [](std::int32_t v) { return std::to_string(v); };
    const Text::CCharFormatArray::CRuns& f = c.Formats.Runs();
    cells.push_back(DumpRuns(f.FontName, [](const Korv::CUnicodeString& v) { return Text8(v); }));
    cells.push_back(DumpRuns(f.Size, [](const Text::CTwoWords& v) {
        return std::to_string(v.First) + "/" + std::to_string(v.Second);
    }));
    cells.push_back(DumpRuns(f.TextColor, number));
    cells.push_back(DumpRuns(f.BackgroundColor, number));
    cells.push_back(DumpRuns(f.Flags, number));
    cells.push_back(DumpRuns(f.Mask, number));
    cells.push_back(DumpRuns(f.Style, [](const Text::CStyleRef& v) { return Id(v.Get()); }));
    return cells;
}

// Every container has the text's length.
inline bool HasOneLength(const Text::CParagraphContent& c)
{
    const int n = c.GetLength();
    const Text::CCharFormatArray::CRuns& f = c.Formats.Runs();
    return c.Data.GetLength() == n && c.Strings.GetLength() == n && c.Objects.GetLength() == n &&
           c.Anchors.GetLength() == n && f.FontName.GetLength() == n && f.Size.GetLength() == n &&
           f.TextColor.GetLength() == n && f.BackgroundColor.GetLength() == n && f.Flags.GetLength() == n &&
           f.Mask.GetLength() == n && f.Style.GetLength() == n;
}
} // namespace TextTests
