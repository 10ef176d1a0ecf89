/*
 * Lays out a complete compound file in memory from a flat list of entries whose first is the root
 * storage. BuildCompoundFile first places the streams and counts the sectors of each region, then
 * fills the sectors and allocation tables, then writes the directory and last the header. An
 * entry's index in the list is also its directory number, so child lists, tree links and written
 * entries agree without translation. CTreeBuilder turns each storage's child list into the sibling
 * tree that the directory stores.
 */
#include "compoundbuilder.h"
#include "compoundlayout.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

namespace Ole
{
namespace
{
constexpr std::uint32_t freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD, difatSector = 0xFFFFFFFC;
constexpr std::int64_t sectorSize = 512, miniSectorSize = 64, miniCutoff = 4096, entrySize = directoryEntrySize;
constexpr std::int64_t perSector = sectorSize / 4, headerDifat = headerDifatCount;
// The name field has room for 32 units, and the last one is the terminating zero.
constexpr size_t maxNameUnits = 31;

// Division rounded up: 513 bytes take 2 sectors of 512, and 0 bytes take none.
std::int64_t Units(std::int64_t bytes, std::int64_t unit)
{
    return (bytes + unit - 1) / unit;
}

// Low byte first, as the format stores its numbers. The string must already reach past the place
// written.
void Put16(std::string& s, std::int64_t at, std::uint32_t v)
{
    s[static_cast<size_t>(at)] = static_cast<char>(v);
    s[static_cast<size_t>(at) + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& s, std::int64_t at, std::uint32_t v)
{
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// Links `count` entries of a sector table from `start` into one chain.
void Chain(std::vector<std::uint32_t>& table, std::int64_t start, std::int64_t count)
{
    // From 5 with a count of 3, entry 5 holds 6, entry 6 holds 7 and entry 7 ends the chain. A
    // count of 0 writes nothing, so callers needn't test for absent regions.
    for (std::int64_t i = 0; i < count; ++i)
        table[static_cast<size_t>(start + i)] =
            i + 1 < count ? static_cast<std::uint32_t>(start + i + 1) : endOfChain;
}

struct CLinks
{
    std::uint32_t left = noStream, right = noStream, child = noStream;
    bool red = false;
};

// One storage's children as a tree split at the middle: every level is full but the deepest,
// whose entries are red, so every path holds as many black entries and no red one has a red child.
class CTreeBuilder
{
public:
    // Both vectors are held by reference and must outlive the builder; links needs one element for
    // each entry.
    CTreeBuilder(const std::vector<CBuiltEntry>& entries, std::vector<CLinks>& links)
        : m_entries(entries), m_links(links)
    {
    }

    std::uint32_t Build(const std::vector<std::uint32_t>& children)
    {
        struct CKeyed
        {
            std::u16string key;
            std::uint32_t index;
        };
        std::vector<CKeyed> keyed;
        keyed.reserve(children.size());
        // The key is made from the name as cut for the directory, so the order matches what a
        // reader will see.
        for (std::uint32_t child : children)
            keyed.push_back({UpperName(m_entries[child].name.substr(0, maxNameUnits)), child});
        // Stable, so names with equal keys keep the order of the child list.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const CKeyed& a, const CKeyed& b) { return NameKeyLess(a.key, b.key); });
        m_sorted.clear();
        for (const CKeyed& k : keyed)
            m_sorted.push_back(k.index);
        // Counts the full levels. With 5 children, 1 and 3 fit but 7 doesn't, so the depth is 2
        // and the two entries on that third level become red. With 3 children the depth is also 2,
        // but nothing lies there and the tree is black throughout.
        m_redDepth = 0;
        while ((size_t{2} << m_redDepth) - 1 <= m_sorted.size())
            ++m_redDepth;
        return Split(0, m_sorted.size(), 0);
    }

private:
    // Handles the half-open range [begin, end) of the sorted children and answers the entry at its
    // root. An empty range gives noStream, which also serves a storage without children. Halving
    // keeps the recursion shallow.
    std::uint32_t Split(size_t begin, size_t end, int depth)
    {
        if (begin >= end)
            return noStream;
        const size_t middle = begin + (end - begin) / 2;
        const std::uint32_t at = m_sorted[middle];
        CLinks& links = m_links[at];
        links.left = Split(begin, middle, depth + 1);
        links.right = Split(middle + 1, end, depth + 1);
        links.red = depth == m_redDepth;
        return at;
    }

    const std::vector<CBuiltEntry>& m_entries;
    std::vector<CLinks>& m_links;
    std::vector<std::uint32_t> m_sorted;
    int m_redDepth = 0;
};
} // namespace

bool BuildCompoundFile(const std::vector<CBuiltEntry>& entries, Korv::CString& bytes)
{
    const std::int64_t count = static_cast<std::int64_t>(entries.size());
    // A false result, here or at the size check below, leaves `bytes` as it was.
    if (count == 0 || !entries[0].isStorage || count > INT_MAX / entrySize)
        return false;

    // Where each stream goes: its own sectors, or mini sectors of the mini stream.
    std::vector<std::int64_t> start(entries.size(), -1);
    std::int64_t bigSectors = 0, miniSectors = 0;
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const std::int64_t length = entries[i].isStorage ? 0 : entries[i].bytes.Length();
        // Empty streams occupy nothing and keep the start -1, which later becomes an end-of-chain
        // start.
        if (length == 0)
            continue;
        // At 4096 bytes a stream takes 8 sectors of its own; at 4095 it takes 64 mini sectors.
        // start[i] thus counts in one unit or the other, and the copying loop below must use the
        // same cutoff to read it.
        if (length >= miniCutoff)
        {
            start[i] = bigSectors;
            bigSectors += Units(length, sectorSize);
        }
        else
        {
            start[i] = miniSectors;
            miniSectors += Units(length, miniSectorSize);
        }
    }
    // The mini stream is itself stored in ordinary sectors: 9 mini sectors are 576 bytes and take
    // 2 of them.
    const std::int64_t miniStreamSectors = Units(miniSectors * miniSectorSize, sectorSize);
    const std::int64_t miniFatSectors = Units(miniSectors * 4, sectorSize);
    const std::int64_t directorySectors = Units(count * entrySize, sectorSize);
    const std::int64_t data = bigSectors + miniStreamSectors + miniFatSectors + directorySectors;
    std::int64_t fatSectors = 1, difatSectors = 0;
    // The FAT also describes its own sectors and those of the DIFAT, so its size is found by
    // trying. With 127 data sectors, one FAT sector of 128 entries suffices; with 128, the FAT
    // sector itself no longer fits and a second is needed.
    for (;; ++fatSectors)
    {
        // A DIFAT sector lists 127 FAT sectors and keeps its last place for the link to the next
        // one. None is needed up to 109 FAT sectors.
        difatSectors = fatSectors > headerDifat ? Units(fatSectors - headerDifat, perSector - 1) : 0;
        if (fatSectors * perSector >= data + fatSectors + difatSectors)
            break;
    }
    // The sectors in file order: streams, mini stream, mini FAT, directory, FAT, DIFAT.
    const std::int64_t miniStreamAt = bigSectors, miniFatAt = miniStreamAt + miniStreamSectors,
                       directoryAt = miniFatAt + miniFatSectors, fatAt = directoryAt + directorySectors,
                       difatAt = fatAt + fatSectors, total = difatAt + difatSectors;
    // The extra sector is the header. Checking before anything is allocated keeps the file's
    // length within an int.
    if ((total + 1) * sectorSize > INT_MAX)
        return false;
    // Sector 0 begins right after the 512-byte header, at byte 512.
    const auto offset = [](std::int64_t sector) { return (sector + 1) * sectorSize; };

    // Zero filling supplies the padding after streams, the ends of names and the fields not
    // written below.
    std::string file(static_cast<size_t>((total + 1) * sectorSize), '\0');
    // Places beyond the last sector stay marked as free.
    std::vector<std::uint32_t> fat(static_cast<size_t>(fatSectors * perSector), freeSector);
    std::vector<std::uint32_t> miniFat(static_cast<size_t>(miniFatSectors * perSector), freeSector);
    std::string miniStream(static_cast<size_t>(miniStreamSectors * sectorSize), '\0');
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (start[i] < 0)
            continue;
        const Korv::CString& stream = entries[i].bytes;
        if (stream.Length() >= miniCutoff)
        {
            std::memcpy(file.data() + offset(start[i]), stream.Bytes(), static_cast<size_t>(stream.Length()));
            Chain(fat, start[i], Units(stream.Length(), sectorSize));
        }
        else
        {
            std::memcpy(miniStream.data() + start[i] * miniSectorSize, stream.Bytes(),
                        static_cast<size_t>(stream.Length()));
            Chain(miniFat, start[i], Units(stream.Length(), miniSectorSize));
        }
    }
    if (!miniStream.empty())
        std::memcpy(file.data() + offset(miniStreamAt), miniStream.data(), miniStream.size());
    Chain(fat, miniStreamAt, miniStreamSectors);
    Chain(fat, miniFatAt, miniFatSectors);
    Chain(fat, directoryAt, directorySectors);
    // The sectors of the two tables are marked with their own values, not chained; they are found
    // through the header and the DIFAT.
    for (std::int64_t i = 0; i < fatSectors; ++i)
        fat[static_cast<size_t>(fatAt + i)] = fatSector;
    for (std::int64_t i = 0; i < difatSectors; ++i)
        fat[static_cast<size_t>(difatAt + i)] = difatSector;
    for (size_t i = 0; i < miniFat.size(); ++i)
        Put32(file, offset(miniFatAt) + 4 * static_cast<std::int64_t>(i), miniFat[i]);
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(file, offset(fatAt) + 4 * static_cast<std::int64_t>(i), fat[i]);

    // The directory: entries in the order they were made, each storage's children as a tree.
    std::vector<CLinks> links(entries.size());
    CTreeBuilder tree(entries, links);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].isStorage)
            links[i].child = tree.Build(entries[i].children);
    // Runs over the slots of whole sectors, four to each: 5 entries take 2 sectors, and the 3
    // slots left over are written as unused.
    for (std::int64_t i = 0; i < directorySectors * (sectorSize / entrySize); ++i)
    {
        const std::int64_t at = offset(directoryAt) + i * entrySize;
        if (i >= count)
        {
            // Zero would name the root entry, so unused slots need explicit empty links.
            Put32(file, at + 68, noStream);
            Put32(file, at + 72, noStream);
            Put32(file, at + 76, noStream);
            continue;
        }
        const CBuiltEntry& entry = entries[static_cast<size_t>(i)];
        const std::u16string name = i == 0 ? u"Root Entry" : entry.name.substr(0, maxNameUnits);
        for (size_t k = 0; k < name.size(); ++k)
            Put16(file, at + 2 * static_cast<std::int64_t>(k), name[k]);
        // The length is in bytes and includes the terminating zero: the 10 units of "Root Entry"
        // give 22.
        Put16(file, at + 64, static_cast<std::uint32_t>(2 * (name.size() + 1)));
        // The format's entry types: 5 for the root, 1 for a storage, 2 for a stream.
        file[static_cast<size_t>(at + 66)] = static_cast<char>(i == 0 ? 5 : entry.isStorage ? 1 : 2);
        const CLinks& l = links[static_cast<size_t>(i)];
        file[static_cast<size_t>(at + 67)] = l.red ? 0 : 1;
        Put32(file, at + 68, l.left);
        Put32(file, at + 72, l.right);
        Put32(file, at + 76, l.child);
        if (entry.isStorage)
            std::memcpy(file.data() + at + 80, entry.classId.data(), entry.classId.size());
        if (i == 0)
        {
            // The root's start and size fields describe the mini stream. The size counts used mini
            // sectors and isn't rounded up to whole sectors.
            Put32(file, at + 116, miniStreamSectors ? static_cast<std::uint32_t>(miniStreamAt) : endOfChain);
            Put32(file, at + 120, static_cast<std::uint32_t>(miniSectors * miniSectorSize));
        }
        else if (!entry.isStorage)
        {
            const std::int64_t first = start[static_cast<size_t>(i)];
            // A sector number or a mini sector number, depending on the length beside it; a reader
            // chooses by the same cutoff.
            Put32(file, at + 116, first < 0 ? endOfChain : static_cast<std::uint32_t>(first));
            Put32(file, at + 120, static_cast<std::uint32_t>(entry.bytes.Length()));
        }
    }

    // The header, with the first 109 FAT sectors; the DIFAT sectors list the rest.
    std::memcpy(file.data(), compoundSignature, sizeof compoundSignature);
    // The format's fixed values: minor version 3E, major version 3, the byte-order mark, then
    // sector sizes as powers of two, 9 for 512 and 6 for 64.
    Put16(file, 24, 0x3E);
    Put16(file, 26, 3);
    Put16(file, 28, 0xFFFE);
    Put16(file, 30, 9);
    Put16(file, 32, 6);
    Put32(file, 44, static_cast<std::uint32_t>(fatSectors));
    Put32(file, 48, static_cast<std::uint32_t>(directoryAt));
    Put32(file, 56, static_cast<std::uint32_t>(miniCutoff));
    Put32(file, 60, miniFatSectors ? static_cast<std::uint32_t>(miniFatAt) : endOfChain);
    Put32(file, 64, static_cast<std::uint32_t>(miniFatSectors));
    Put32(file, 68, difatSectors ? static_cast<std::uint32_t>(difatAt) : endOfChain);
    Put32(file, 72, static_cast<std::uint32_t>(difatSectors));
    for (std::int64_t i = 0; i < headerDifat; ++i)
        Put32(file, 76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(fatAt + i) : freeSector);
    for (std::int64_t d = 0; d < difatSectors; ++d)
    {
        const std::int64_t at = offset(difatAt + d);
        for (std::int64_t k = 0; k < perSector - 1; ++k)
        {
            // The header covers 0 to 108, the first DIFAT sector 109 to 235, and the second begins
            // at 236. Places past the last FAT sector are marked free.
            const std::int64_t listed = headerDifat + d * (perSector - 1) + k;
            Put32(file, at + 4 * k, listed < fatSectors ? static_cast<std::uint32_t>(fatAt + listed) : freeSector);
        }
        // The last place links to the next DIFAT sector or ends the chain.
        Put32(file, at + 4 * (perSector - 1),
              d + 1 < difatSectors ? static_cast<std::uint32_t>(difatAt + d + 1) : endOfChain);
    }
    bytes = Korv::CString(std::move(file));
    return true;
}
} // namespace Ole
