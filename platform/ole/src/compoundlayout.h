// A compound file's own structure, read and checked in one pass over its header, FAT, DIFAT, mini
// FAT and directory: a sector chain that loops, leaves the file or ends before its stream, and a
// directory link that comes back, are damage of the file, never a shorter, valid file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Ole
{
// Values of the format that its reader and writer share.
inline constexpr unsigned char compoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t noStream = 0xFFFFFFFF;
inline constexpr int headerDifatCount = 109;
inline constexpr int directoryEntrySize = 128;

// Reads count bytes at offset into buffer; false when the file does not hold them.
using CByteSource = std::function<bool(std::int64_t offset, void* buffer, int count)>;

struct CDirectoryEntry
{
    std::u16string name;
    int type = 0; // 1 storage, 2 stream, 5 root
    std::uint32_t start = 0;
    std::int64_t size = 0;
    std::array<unsigned char, 16> classId{};
    bool IsStorage() const { return type == 1 || type == 5; }
};

struct CCompoundLayout
{
    int sectorSize = 512;
    std::int64_t miniCutoff = 4096;
    std::vector<std::uint32_t> fat;
    std::vector<std::uint32_t> miniFat;
    // The sectors of the mini stream, in order.
    std::vector<std::uint32_t> miniStream;
    // Indexed by directory position; only the entries reached from the root are filled in.
    std::vector<CDirectoryEntry> entries;
    // Per directory position of a storage: its children's positions, in the order readers list
    // them (by name length, then by name in capitals, as the file's own tree sorts them).
    std::vector<std::vector<std::uint32_t>> children;

    // The file offset of a byte of a regular sector, -1 for a sector outside the file.
    std::int64_t SectorOffset(std::uint32_t sector) const { return (std::int64_t{sector} + 1) * sectorSize; }
    // The sectors of a stream's chain (from the FAT, or the mini FAT for a small stream), checked
    // when the layout was read.
    std::vector<std::uint32_t> Chain(const CDirectoryEntry& entry) const;
    bool IsMini(const CDirectoryEntry& entry) const { return entry.size < miniCutoff; }
};

// A name in capitals, unit by unit with Unicode's simple mapping: the key a storage's children are
// ordered by, by its length first, then unit by unit.
std::u16string UpperName(const std::u16string& name);
bool NameKeyLess(const std::u16string& upperA, const std::u16string& upperB);

// False when the file is no sound compound file: the checks above, storages nested deeper than
// maxStorageDepth, an entry further than maxDirectoryLinkDepth links from the root.
bool ReadCompoundLayout(const CByteSource& read, std::int64_t fileSize, CCompoundLayout& layout);
} // namespace Ole
