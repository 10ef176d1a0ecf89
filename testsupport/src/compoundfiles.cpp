/*
 * Builds a whole compound file image in one string. Sizes come first: each stream is given mini
 * sectors or full sectors, then the number of FAT sectors is raised until the table covers
 * everything, itself included, which fixes all sector numbers. Header, allocation tables and
 * stream bytes are then written into the zero-filled image at those positions. The directory comes
 * last, its entries linked into a balanced tree.
 */
#include <testsupport/compoundfiles.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace TestSupport
{
namespace
{
constexpr std::uint32_t endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD,
                        difatSector = 0xFFFFFFFC, noStream = 0xFFFFFFFF;
constexpr size_t sectorSize = 512, miniSize = 64, cutoff = 4096;

// Little-endian, low byte first; the string must already reach past the written bytes, since
// nothing here grows it.
void Put16(std::string& s, size_t at, std::uint32_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& s, size_t at, std::uint32_t v)
{
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// Rounds up: 0 bytes need 0 units, 65 bytes need two units of 64.
size_t Units(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit;
}

// A name in capitals, the format's order within one length.
std::u16string Upper(const std::u16string& name)
{
    std::u16string upper = name;
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    return upper;
}
} // namespace

std::string BalancedCompoundFile(const std::vector<std::pair<std::u16string, std::string>>& given, int extra)
{
    std::vector<std::pair<std::u16string, std::string>> streams = given;
    for (int i = 1; i <= extra; ++i)
    {
        char name[16];
        // An X and seven digits make exactly the 8 characters copied below, which holds for
        // numbers up to 9999999.
        std::snprintf(name, sizeof name, "X%07d", i);
        streams.emplace_back(std::u16string(name, name + 8), std::string());
    }
    // The root takes entry 0, so stream i has directory entry i + 1.
    const size_t entries = streams.size() + 1;
    // Where each stream's bytes go: mini sectors or sectors, counted from the start of each area.
    std::vector<size_t> start(streams.size());
    size_t miniSectors = 0, bigSectors = 0;
    for (size_t i = 0; i < streams.size(); ++i)
    {
        const size_t length = streams[i].second.size();
        // An empty stream takes no space; its start stays 0 and is not used, as its directory
        // entry gets the end-of-chain mark.
        if (length == 0)
            continue;
        if (length < cutoff)
        {
            start[i] = miniSectors;
            miniSectors += Units(length, miniSize);
        }
        else
        {
            start[i] = bigSectors;
            bigSectors += Units(length, sectorSize);
        }
    }
    const size_t directorySectors = Units(entries * 128, sectorSize);
    const size_t miniFatSectors = Units(miniSectors * 4, sectorSize);
    const size_t miniStreamSectors = Units(miniSectors * miniSize, sectorSize);
    const size_t data = directorySectors + miniFatSectors + miniStreamSectors + bigSectors;
    size_t fatSectors = 1, difatSectors = 0;
    // The FAT also needs entries for its own and the DIFAT sectors, so its size depends on itself.
    // With 127 data sectors one FAT sector's 128 entries are just enough; with 128 a second one is
    // needed.
    for (;;)
    {
        // The header lists the first 109 FAT sectors. Each DIFAT sector lists 127 more and keeps
        // its last slot for the link to the next.
        difatSectors = fatSectors > 109 ? Units(fatSectors - 109, sectorSize / 4 - 1) : 0;
        if (fatSectors * (sectorSize / 4) >= fatSectors + difatSectors + data)
            break;
        ++fatSectors;
    }
    // The sectors in file order: FAT, DIFAT, directory, mini FAT, mini stream, big streams.
    const size_t directoryAt = fatSectors + difatSectors, miniFatAt = directoryAt + directorySectors,
                 miniStreamAt = miniFatAt + miniFatSectors, bigAt = miniStreamAt + miniStreamSectors;
    const size_t total = bigAt + bigSectors;
    std::string file((1 + total) * sectorSize, '\0');
    // The header fills the first 512 bytes, so sector 0 starts at byte 512 and sector 2 at byte
    // 1536.
    const auto sector = [](size_t id) { return (id + 1) * sectorSize; };

    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    Put16(file, 24, 0x3E);
    Put16(file, 26, 3);
    Put16(file, 28, 0xFFFE);
    // This and the next value are powers of two that must agree with sectorSize and miniSize: 2^9
    // is 512, 2^6 is 64.
    Put16(file, 30, 9);
    Put16(file, 32, 6);
    Put32(file, 44, static_cast<std::uint32_t>(fatSectors));
    Put32(file, 48, static_cast<std::uint32_t>(directoryAt));
    Put32(file, 56, static_cast<std::uint32_t>(cutoff));
    Put32(file, 60, miniFatSectors ? static_cast<std::uint32_t>(miniFatAt) : endOfChain);
    Put32(file, 64, static_cast<std::uint32_t>(miniFatSectors));
    Put32(file, 68, difatSectors ? static_cast<std::uint32_t>(fatSectors) : endOfChain);
    Put32(file, 72, static_cast<std::uint32_t>(difatSectors));
    // The FAT occupies the first sectors of the file, so each one's number equals its index.
    for (size_t i = 0; i < 109; ++i)
        Put32(file, 76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(i) : freeSector);
    for (size_t d = 0; d < difatSectors; ++d)
    {
        const size_t per = sectorSize / 4 - 1;
        for (size_t k = 0; k < per; ++k)
        {
            // The second DIFAT sector (d = 1) starts with FAT sector 109 + 127 = 236.
            const size_t fat = 109 + d * per + k;
            Put32(file, sector(fatSectors + d) + 4 * k, fat < fatSectors ? static_cast<std::uint32_t>(fat) : freeSector);
        }
        Put32(file, sector(fatSectors + d) + 4 * per,
              d + 1 < difatSectors ? static_cast<std::uint32_t>(fatSectors + d + 1) : endOfChain);
    }
    // Starting with all entries free leaves those beyond the last used sector correctly marked.
    std::vector<std::uint32_t> fat(fatSectors * (sectorSize / 4), freeSector);
    // Each area is contiguous, so an entry points to the following number and the last one ends
    // the chain: from 5, count 3 gives 6, 7, end. A count of 0 writes nothing.
    const auto chain = [&](std::vector<std::uint32_t>& table, size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i)
            table[from + i] = i + 1 < count ? static_cast<std::uint32_t>(from + i + 1) : endOfChain;
    };
    for (size_t i = 0; i < fatSectors; ++i)
        fat[i] = fatSector;
    for (size_t i = 0; i < difatSectors; ++i)
        fat[fatSectors + i] = difatSector;
    chain(fat, directoryAt, directorySectors);
    chain(fat, miniFatAt, miniFatSectors);
    chain(fat, miniStreamAt, miniStreamSectors);
    std::vector<std::uint32_t> miniFat(miniFatSectors * (sectorSize / 4), freeSector);
    for (size_t i = 0; i < streams.size(); ++i)
    {
        const std::string& bytes = streams[i].second;
        if (bytes.empty())
            continue;
        if (bytes.size() < cutoff)
        {
            chain(miniFat, start[i], Units(bytes.size(), miniSize));
            // Mini sector n lies at n * 64 in the mini stream, whose sectors are consecutive.
            file.replace(sector(miniStreamAt) + start[i] * miniSize, bytes.size(), bytes);
        }
        else
        {
            // Big streams are chained in the main FAT, where their relative start must be shifted
            // by the start of their area.
            chain(fat, bigAt + start[i], Units(bytes.size(), sectorSize));
            file.replace(sector(bigAt + start[i]), bytes.size(), bytes);
        }
    }
    // Entry i goes to slot i % 128 of sector i / 128: entry 130 is slot 2 of sector 1.
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(file, sector(i / (sectorSize / 4)) + 4 * (i % (sectorSize / 4)), fat[i]);
    for (size_t i = 0; i < miniFat.size(); ++i)
        Put32(file, sector(miniFatAt + i / (sectorSize / 4)) + 4 * (i % (sectorSize / 4)), miniFat[i]);

    // The directory: the root, then the streams in the order given; the tree over them is built
    // from their sorted order, each subtree's middle entry at its top.
    std::vector<size_t> order(streams.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Readers search the tree by this order, so another one would make lookups miss streams.
    // Length decides first: "Z" comes before "AA".
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const std::u16string &x = streams[a].first, &y = streams[b].first;
        return x.size() != y.size() ? x.size() < y.size() : Upper(x) < Upper(y);
    });
    std::vector<std::uint32_t> left(entries, noStream), right(entries, noStream);
    // Links the half-open range of the sorted order into a subtree and returns the directory entry
    // at its top, or noStream when the range is empty. With three streams the second in order is
    // the top, the first its left child and the third its right.
    const std::function<std::uint32_t(size_t, size_t)> balance = [&](size_t from, size_t to) -> std::uint32_t {
        if (from >= to)
            return noStream;
        const size_t middle = from + (to - from) / 2;
        const size_t entry = order[middle] + 1;
        left[entry] = balance(from, middle);
        right[entry] = balance(middle + 1, to);
        return static_cast<std::uint32_t>(entry);
    };
    const std::uint32_t top = balance(0, order.size());
    const size_t directory = sector(directoryAt);
    // Covers every 128-byte slot of the directory sectors, four to a sector: 5 entries take 2
    // sectors, so 3 slots stay unused. Those still need their links set, because a zero link would
    // name the root.
    for (size_t i = 0; i < directorySectors * sectorSize / 128; ++i)
    {
        const size_t e = directory + 128 * i;
        Put32(file, e + 68, noStream);
        Put32(file, e + 72, noStream);
        Put32(file, e + 76, noStream);
        if (i >= entries)
            continue;
        const std::u16string name = i == 0 ? u"Root Entry" : streams[i - 1].first;
        // At most 31 units are copied, which leaves room for the terminating zero in the 64-byte
        // name field.
        for (size_t k = 0; k < name.size() && k < 31; ++k)
            Put16(file, e + 2 * k, name[k]);
        // The length is in bytes and counts the terminator: "Root Entry" gives 22.
        Put16(file, e + 64, static_cast<std::uint32_t>(2 * (std::min<size_t>(name.size(), 31) + 1)));
        file[e + 66] = i == 0 ? 5 : 2;
        file[e + 67] = 1; // black
        Put32(file, e + 68, left[i]);
        Put32(file, e + 72, right[i]);
        if (i == 0)
        {
            // The root's child link leads to the tree, and its start and size describe the mini
            // stream that holds all small streams.
            Put32(file, e + 76, top);
            Put32(file, e + 116, miniStreamSectors ? static_cast<std::uint32_t>(miniStreamAt) : endOfChain);
            Put32(file, e + 120, static_cast<std::uint32_t>(miniSectors * miniSize));
            continue;
        }
        const std::string& bytes = streams[i - 1].second;
        // A small stream's start is a mini sector number within the mini stream; a big one's is a
        // sector number in the file.
        Put32(file, e + 116,
              bytes.empty() ? endOfChain
                            : static_cast<std::uint32_t>(bytes.size() < cutoff ? start[i - 1] : bigAt + start[i - 1]));
        Put32(file, e + 120, static_cast<std::uint32_t>(bytes.size()));
    }
    return file;
}
} // namespace TestSupport
