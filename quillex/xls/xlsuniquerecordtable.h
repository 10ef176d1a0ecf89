// The shared strings, fonts and XF records that an export writes, each kept once: a record equal
// to one present takes its index, and the string and XF tables remember the index chosen for each
// cell (by the cell's key, the source position behind its LABELSST).
#pragma once

#include "xls/xlsrecords.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Xls
{
// Equal records found through their hash; indexes never change once given.
template <class T> class CUniqueRecordTable
{
public:
    const std::vector<T>& GetEntries() const { return m_entries; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }

protected:
    // The lowest index of an equal record, or -1.
    int Find(const T& record, std::uint32_t hash) const
    {
        int found = -1;
        auto range = m_index.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it)
            if ((found < 0 || it->second < found) && m_entries[static_cast<size_t>(it->second)].IsEqual(record))
                found = it->second;
        return found;
    }
    int Append(const T& record, std::uint32_t hash)
    {
        const int index = GetCount();
        m_entries.push_back(record);
        m_index.emplace(hash, index);
        return index;
    }

private:
    std::vector<T> m_entries;
    std::unordered_multimap<std::uint32_t, int> m_index;
};

class CSstTable : public CUniqueRecordTable<CSstEntry>
{
public:
    // A key added before is an internal error.
    int Add(std::int64_t cellKey, const CSstEntry& entry);
    // -1 for a key never added.
    int FindCell(std::int64_t cellKey) const;
    // The number of string references (cells).
    int GetTotal() const { return static_cast<int>(m_cells.size()); }

private:
    std::unordered_map<std::int64_t, int> m_cells;
};

class CFontTable : public CUniqueRecordTable<CFontRecord>
{
public:
    explicit CFontTable(const std::vector<CFontRecord>& fonts);
    int FindOrAdd(const CFontRecord& font, int hint);
};

class CXfTable : public CUniqueRecordTable<CXfRecord>
{
public:
    explicit CXfTable(const std::vector<CXfRecord>& xfs);
    int Add(std::int64_t cellKey, const CXfRecord& xf);
    int FindCell(std::int64_t cellKey) const;

private:
    std::unordered_map<std::int64_t, int> m_cells;
};

// The records of the tables at the archive's position. The SST is followed by its EXTSST; with
// noCell, no cell came from the workbook and the index holds 127 empty buckets.
void WriteSst(const CSstTable& table, bool noCell, Korv::CArchive& ar);
void WriteFonts(const CFontTable& table, Korv::CArchive& ar);
void WriteXfs(const CXfTable& table, Korv::CArchive& ar);
} // namespace Xls
