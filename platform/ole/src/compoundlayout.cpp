#include "structurecheck.h"

#include <ole/limits.h>

#include <cstring>
#include <vector>

namespace Ole
{
namespace
{
constexpr std::uint32_t maxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t noStream = 0xFFFFFFFF;
constexpr int headerDifatCount = 109;
constexpr int directoryEntrySize = 128;

std::uint32_t Long(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Word(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

class CChecker
{
public:
    CChecker(const CByteSource& read, std::int64_t fileSize) : m_read(read), m_fileSize(fileSize) {}

    bool Check()
    {
        unsigned char header[512];
        if (m_fileSize < 512 || !m_read(0, header, sizeof header))
            return false;
        const int sectorShift = Word(header + 30);
        const int miniShift = Word(header + 32);
        if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
            return false;
        m_sectorSize = 1 << sectorShift;
        // The header fills the first sector; a file no longer than that holds no sector at all.
        const std::int64_t body = m_fileSize - m_sectorSize;
        m_sectorCount = body > 0 ? (body + m_sectorSize - 1) / m_sectorSize : 0;
        const std::uint32_t fatSectors = Long(header + 44);
        const std::uint32_t directoryStart = Long(header + 48);
        m_miniCutoff = Long(header + 56);
        const std::uint32_t miniFatStart = Long(header + 60);
        const std::uint32_t difatStart = Long(header + 68);
        if (fatSectors > m_sectorCount)
            return false;
        std::vector<std::uint32_t> fatIds;
        for (int i = 0; i < headerDifatCount && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(Long(header + 76 + 4 * i));
        if (!ReadDifat(difatStart, fatSectors, fatIds) || !ReadFat(fatIds))
            return false;
        std::vector<std::uint32_t> directory;
        if (!Walk(m_fat, m_owned, directoryStart, -1, directory))
            return false;
        if (!ReadDirectory(directory))
            return false;
        return CheckTree() && CheckStreams(miniFatStart);
    }

private:
    bool ReadSector(std::uint32_t id, std::vector<unsigned char>& bytes)
    {
        if (id >= m_sectorCount)
            return false;
        const std::int64_t offset = (std::int64_t{id} + 1) * m_sectorSize;
        if (offset >= m_fileSize)
            return false;
        // The last sector may end early; what it lacks reads as zeros.
        const int available = static_cast<int>(std::min<std::int64_t>(m_sectorSize, m_fileSize - offset));
        bytes.assign(static_cast<size_t>(m_sectorSize), 0);
        return m_read(offset, bytes.data(), available);
    }

    bool ReadDifat(std::uint32_t id, std::uint32_t fatSectors, std::vector<std::uint32_t>& fatIds)
    {
        std::vector<bool> seen(static_cast<size_t>(m_sectorCount));
        std::vector<unsigned char> sector;
        const int perSector = m_sectorSize / 4 - 1;
        while (fatIds.size() < fatSectors)
        {
            if (id >= m_sectorCount || seen[id])
                return false;
            seen[id] = true;
            if (!ReadSector(id, sector))
                return false;
            for (int i = 0; i < perSector && fatIds.size() < fatSectors; ++i)
                fatIds.push_back(Long(&sector[static_cast<size_t>(4 * i)]));
            id = Long(&sector[static_cast<size_t>(4 * perSector)]);
        }
        return true;
    }

    bool ReadFat(const std::vector<std::uint32_t>& fatIds)
    {
        std::vector<unsigned char> sector;
        for (std::uint32_t id : fatIds)
        {
            if (!ReadSector(id, sector))
                return false;
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(Long(&sector[static_cast<size_t>(4 * i)]));
        }
        return true;
    }

    // The sectors of a chain, wanted -1 for all of them up to its end, else the first wanted,
    // which the chain must have. No sector belongs to two chains or twice to one: that is a loop
    // or two streams over the same bytes.
    static bool Walk(const std::vector<std::uint32_t>& table, std::vector<bool>& owned, std::uint32_t start,
                     std::int64_t wanted, std::vector<std::uint32_t>& chain, std::int64_t limit = -1)
    {
        chain.clear();
        if (limit < 0)
            limit = static_cast<std::int64_t>(table.size());
        owned.resize(table.size());
        for (std::uint32_t id = start; wanted < 0 || static_cast<std::int64_t>(chain.size()) < wanted; id = table[id])
        {
            if (id == endOfChain && wanted < 0)
                return true;
            if (id > maxRegularSector || id >= table.size() || id >= limit || owned[id])
                return false;
            owned[id] = true;
            chain.push_back(id);
        }
        return true;
    }

    bool ReadDirectory(const std::vector<std::uint32_t>& chain)
    {
        std::vector<unsigned char> sector;
        for (std::uint32_t id : chain)
        {
            if (!ReadSector(id, sector))
                return false;
            m_directory.insert(m_directory.end(), sector.begin(), sector.end());
        }
        return m_directory.size() >= directoryEntrySize;
    }

    const unsigned char* Entry(std::uint32_t index) const
    {
        return &m_directory[static_cast<size_t>(index) * directoryEntrySize];
    }
    std::uint32_t EntryCount() const { return static_cast<std::uint32_t>(m_directory.size() / directoryEntrySize); }

    // Every entry is reached once from the root, through sibling and child links, storages nest
    // no deeper than maxStorageDepth, and no entry lies more than maxDirectoryLinkDepth links below
    // the root: readers walk these links recursively, and a long chain of siblings would take
    // them as deep as the chain is long.
    bool CheckTree()
    {
        struct CPending
        {
            std::uint32_t index;
            int storageDepth;
            int linkDepth;
        };
        std::vector<bool> seen(EntryCount());
        std::vector<CPending> pending{{0, 0, 0}};
        while (!pending.empty())
        {
            const CPending next = pending.back();
            pending.pop_back();
            if (next.index == noStream)
                continue;
            if (next.index >= EntryCount() || seen[next.index] || next.storageDepth > maxStorageDepth ||
                next.linkDepth > maxDirectoryLinkDepth)
                return false;
            seen[next.index] = true;
            const unsigned char* entry = Entry(next.index);
            m_reached.push_back(next.index);
            // The root has no siblings in any real file, but the compound-file reader follows
            // its links all the same: one that names an entry reaches that entry a second time
            // (and the reader then loses it), so it counts like any other link. Out-of-range
            // values there are ignored, as the reader ignores them.
            for (const int offset : {68, 72})
            {
                const std::uint32_t link = Long(entry + offset);
                if (next.index != 0 || link < EntryCount())
                    pending.push_back({link, next.storageDepth, next.linkDepth + 1});
            }
            if (entry[66] == 1 || entry[66] == 5)
                pending.push_back({Long(entry + 76), next.storageDepth + 1, next.linkDepth + 1});
        }
        return true;
    }

    bool CheckStreams(std::uint32_t miniFatStart)
    {
        const unsigned char* root = Entry(0);
        if (root[66] != 5)
            return false;
        std::vector<std::uint32_t> chain;
        const std::int64_t miniStreamSize = Long(root + 120);
        if (miniStreamSize > 0 && !Walk(m_fat, m_owned, Long(root + 116), (miniStreamSize + m_sectorSize - 1) / m_sectorSize, chain))
            return false;
        std::vector<std::uint32_t> miniFat;
        if (miniFatStart != endOfChain)
        {
            std::vector<std::uint32_t> miniFatChain;
            if (!Walk(m_fat, m_owned, miniFatStart, -1, miniFatChain))
                return false;
            std::vector<unsigned char> sector;
            for (std::uint32_t id : miniFatChain)
            {
                if (!ReadSector(id, sector))
                    return false;
                for (int i = 0; i < m_sectorSize / 4; ++i)
                    miniFat.push_back(Long(&sector[static_cast<size_t>(4 * i)]));
            }
        }
        const std::int64_t miniSectors = miniStreamSize / 64;
        for (std::uint32_t index : m_reached)
        {
            const unsigned char* entry = Entry(index);
            if (entry[66] != 2)
                continue;
            const std::int64_t size = Long(entry + 120);
            if (size == 0)
                continue;
            const std::uint32_t start = Long(entry + 116);
            const bool ok = size < m_miniCutoff ? Walk(miniFat, m_miniOwned, start, (size + 63) / 64, chain, miniSectors)
                                                : Walk(m_fat, m_owned, start, (size + m_sectorSize - 1) / m_sectorSize, chain);
            if (!ok)
                return false;
        }
        return true;
    }

    const CByteSource& m_read;
    std::int64_t m_fileSize;
    int m_sectorSize = 512;
    std::int64_t m_sectorCount = 0;
    std::int64_t m_miniCutoff = 4096;
    std::vector<std::uint32_t> m_fat;
    std::vector<bool> m_owned;
    std::vector<bool> m_miniOwned;
    std::vector<unsigned char> m_directory;
    std::vector<std::uint32_t> m_reached;
};
} // namespace

bool IsCompoundStructureSound(const CByteSource& read, std::int64_t fileSize)
{
    return CChecker(read, fileSize).Check();
}
} // namespace Ole
