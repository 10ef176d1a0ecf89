#include "compoundlayout.h"
#include "glibsupport.h"

#include <ole/limits.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Ole
{
namespace
{
constexpr std::uint32_t maxRegularSector = 0xFFFFFFFA;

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
    CChecker(const CByteSource& read, std::int64_t fileSize, CCompoundLayout& layout)
        : m_read(read), m_fileSize(fileSize), m_layout(layout), m_fat(layout.fat)
    {
    }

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
        m_layout.sectorSize = m_sectorSize;
        // The header fills the first sector; a file no longer than that holds no sector at all.
        const std::int64_t body = m_fileSize - m_sectorSize;
        m_sectorCount = body > 0 ? (body + m_sectorSize - 1) / m_sectorSize : 0;
        const std::uint32_t fatSectors = Long(header + 44);
        const std::uint32_t directoryStart = Long(header + 48);
        m_miniCutoff = Long(header + 56);
        m_layout.miniCutoff = m_miniCutoff;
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
            if (m_directory.size() / directoryEntrySize >= static_cast<size_t>(maxDirectoryEntries) || !ReadSector(id, sector))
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
    // the root. Each storage's children are listed in the tree's order, which is also the order of
    // their names; the walk is iterative, so a long chain of siblings costs no stack.
    bool CheckTree()
    {
        struct CPending
        {
            std::uint32_t index;
            std::uint32_t storage;
            int storageDepth;
            int linkDepth;
        };
        std::vector<bool> seen(EntryCount());
        m_layout.entries.resize(EntryCount());
        m_layout.children.resize(EntryCount());
        std::vector<std::vector<std::uint32_t>> visited(EntryCount()); // per storage, in walk order
        std::vector<CPending> pending{{0, noStream, 0, 0}};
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
            const int type = entry[66];
            // An entry of no known kind, and a stream said to be longer than the whole file, end
            // their branch of the tree, as readers of these files have always treated them.
            if ((type != 1 && type != 2 && type != 5) || (type == 2 && Long(entry + 120) > m_fileSize))
                continue;
            CDirectoryEntry& out = m_layout.entries[next.index];
            if (!ReadName(entry, out.name))
                return false;
            out.type = type;
            out.start = Long(entry + 116);
            out.size = Long(entry + 120);
            std::memcpy(out.classId.data(), entry + 80, out.classId.size());
            m_reached.push_back(next.index);
            if (next.storage != noStream)
                visited[next.storage].push_back(next.index);
            // The root has no siblings in any real file, but they are followed all the same: one
            // that names an entry reaches that entry a second time, so it counts like any other
            // link. Out-of-range values there are ignored.
            if (type == 1 || type == 5)
                pending.push_back({Long(entry + 76), next.index, next.storageDepth + 1, next.linkDepth + 1});
            for (const int offset : {72, 68}) // the left sibling is walked first
            {
                const std::uint32_t link = Long(entry + offset);
                if (next.index != 0 || link < EntryCount())
                    pending.push_back({link, next.storage, next.storageDepth, next.linkDepth + 1});
            }
        }
        for (std::uint32_t storage = 0; storage < EntryCount(); ++storage)
            SortChildren(visited[storage], m_layout.children[storage]);
        return true;
    }

    // The name in UTF-16 units: at most 31 of them before the terminator, cut at the first zero.
    // A name that is no valid UTF-16 is damage.
    static bool ReadName(const unsigned char* entry, std::u16string& name)
    {
        const int units = std::min<int>(Word(entry + 64), 64) / 2;
        name.clear();
        for (int i = 0; i < units; ++i)
        {
            const char16_t c = static_cast<char16_t>(Word(entry + 2 * i));
            if (!c)
                break;
            name += c;
        }
        for (size_t i = 0; i < name.size(); ++i)
        {
            const char16_t c = name[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000)
                ++i;
            else if (c >= 0xD800 && c < 0xE000)
                return false;
        }
        return true;
    }

    // By length, then unit by unit in capitals; entries whose names compare equal (never in a
    // sound file) come latest walked first.
    void SortChildren(const std::vector<std::uint32_t>& walked, std::vector<std::uint32_t>& children) const
    {
        struct CKeyed
        {
            std::u16string key;
            size_t walk;
            std::uint32_t index;
        };
        std::vector<CKeyed> keyed;
        keyed.reserve(walked.size());
        for (size_t i = 0; i < walked.size(); ++i)
            keyed.push_back({UpperName(m_layout.entries[walked[i]].name), i, walked[i]});
        std::sort(keyed.begin(), keyed.end(), [](const CKeyed& a, const CKeyed& b) {
            if (a.key != b.key)
                return NameKeyLess(a.key, b.key);
            return a.walk > b.walk;
        });
        children.clear();
        children.reserve(keyed.size());
        for (const CKeyed& k : keyed)
            children.push_back(k.index);
    }

    bool CheckStreams(std::uint32_t miniFatStart)
    {
        const unsigned char* root = Entry(0);
        if (root[66] != 5)
            return false;
        const std::int64_t miniStreamSize = Long(root + 120);
        if (miniStreamSize > 0 &&
            !Walk(m_fat, m_owned, Long(root + 116), (miniStreamSize + m_sectorSize - 1) / m_sectorSize, m_layout.miniStream))
            return false;
        std::vector<std::uint32_t>& miniFat = m_layout.miniFat;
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
        std::vector<std::uint32_t> chain;
        for (std::uint32_t index : m_reached)
        {
            const CDirectoryEntry& entry = m_layout.entries[index];
            if (entry.type != 2 || entry.size == 0)
                continue;
            const bool ok = entry.size < m_miniCutoff
                                ? Walk(miniFat, m_miniOwned, entry.start, (entry.size + 63) / 64, chain, miniSectors)
                                : Walk(m_fat, m_owned, entry.start, (entry.size + m_sectorSize - 1) / m_sectorSize, chain);
            if (!ok)
                return false;
        }
        return true;
    }

    const CByteSource& m_read;
    std::int64_t m_fileSize;
    CCompoundLayout& m_layout;
    int m_sectorSize = 512;
    std::int64_t m_sectorCount = 0;
    std::int64_t m_miniCutoff = 4096;
    std::vector<std::uint32_t>& m_fat;
    std::vector<bool> m_owned;
    std::vector<bool> m_miniOwned;
    std::vector<unsigned char> m_directory;
    std::vector<std::uint32_t> m_reached;
};
} // namespace

std::vector<std::uint32_t> CCompoundLayout::Chain(const CDirectoryEntry& entry) const
{
    std::vector<std::uint32_t> chain;
    if (entry.type != 2 || entry.size <= 0)
        return chain;
    const bool mini = IsMini(entry);
    const std::vector<std::uint32_t>& table = mini ? miniFat : fat;
    const std::int64_t count = mini ? (entry.size + 63) / 64 : (entry.size + sectorSize - 1) / sectorSize;
    chain.reserve(static_cast<size_t>(count));
    // The layout checked this chain: it has count sectors, all in range.
    for (std::uint32_t id = entry.start; static_cast<std::int64_t>(chain.size()) < count; id = table[id])
        chain.push_back(id);
    return chain;
}

bool ReadCompoundLayout(const CByteSource& read, std::int64_t fileSize, CCompoundLayout& layout)
{
    layout = CCompoundLayout();
    return CChecker(read, fileSize, layout).Check();
}

// Only a name beyond ASCII needs the library that knows Unicode's mapping.
std::u16string UpperName(const std::u16string& name)
{
    std::u16string upper = name;
    for (char16_t& c : upper)
    {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
        else if (c >= 0x80 && (c < 0xD800 || c >= 0xE000))
        {
            const gunichar mapped = GlibToUpper(c);
            if (mapped <= 0xFFFF)
                c = static_cast<char16_t>(mapped);
        }
    }
    return upper;
}

bool NameKeyLess(const std::u16string& a, const std::u16string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}
} // namespace Ole
