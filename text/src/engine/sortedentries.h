// The entries of a hash map in the order of their keys: archives written from such maps come out
// the same whatever order the map happens to keep.
#pragma once

#include <algorithm>
#include <vector>

namespace Text
{
template <class Map> std::vector<const typename Map::value_type*> SortedEntries(const Map& map)
{
    std::vector<const typename Map::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    return entries;
}
} // namespace Text
