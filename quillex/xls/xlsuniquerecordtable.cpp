/*
 * Collects the strings, fonts and XF records of an export without repeats and writes them out as
 * workbook records. Adding hashes the record, looks for an equal one under that hash and appends
 * only when there is none; the answered index is the place in the table, and the writers walk the
 * entries in that order. Additions must be finished before a writer runs, since the counts and the
 * bucket spacing come from the table as it stands.
 */
#include "xls/xlsuniquerecordtable.h"

#include "xls/xlsformats.h"

#include <korv/exception.h>

namespace Xls
{
namespace
{
std::uint32_t SstHash(const CSstEntry& entry)
{
    return entry.text.HashKey();
}

std::uint32_t FontHash(const CFontRecord& font)
{
    // The font's own hash covers just the 14 fixed bytes, so the name is mixed in to keep fonts
    // that differ by name alone apart.
    return font.GetHash() ^ font.name.HashKey();
}

void PutU16(Korv::CArchive& ar, int value)
{
    ar << static_cast<std::uint16_t>(value);
}

struct CBucket
{
    std::uint32_t position;
    std::uint16_t offset;
};
} // namespace

int CSstTable::Add(std::int64_t cellKey, const CSstEntry& entry)
{
    if (m_cells.count(cellKey))
        KORV_INTERNAL_ERROR();
    const std::uint32_t hash = SstHash(entry);
    int index = Find(entry, hash);
    if (index < 0)
        index = Append(entry, hash);
    m_cells.emplace(cellKey, index);
    return index;
}

int CSstTable::FindCell(std::int64_t cellKey) const
{
    auto it = m_cells.find(cellKey);
    return it == m_cells.end() ? -1 : it->second;
}

CFontTable::CFontTable(const std::vector<CFontRecord>& fonts)
{
    // Appended without a search: duplicates in the given list stay, so each font keeps the index
    // it had there.
    for (const CFontRecord& font : fonts)
        Append(font, FontHash(font));
}

int CFontTable::FindOrAdd(const CFontRecord& font, int hint)
{
    // An equal font at the hint wins even if a lower index holds the same one, which Find would
    // have chosen.
    if (hint >= 0 && hint < GetCount() && GetEntries()[static_cast<size_t>(hint)].IsEqual(font))
        return hint;
    const std::uint32_t hash = FontHash(font);
    const int index = Find(font, hash);
    return index >= 0 ? index : Append(font, hash);
}

CXfTable::CXfTable(const std::vector<CXfRecord>& xfs)
{
    for (const CXfRecord& xf : xfs)
        Append(xf, xf.GetHash());
}

int CXfTable::Add(std::int64_t cellKey, const CXfRecord& xf)
{
    if (m_cells.count(cellKey))
        KORV_INTERNAL_ERROR();
    int index = Find(xf, xf.GetHash());
    if (index < 0)
        index = Append(xf, xf.GetHash());
    m_cells.emplace(cellKey, index);
    return index;
}

int CXfTable::FindCell(std::int64_t cellKey) const
{
    auto it = m_cells.find(cellKey);
    return it == m_cells.end() ? -1 : it->second;
}

void WriteSst(const CSstTable& table, bool noCell, Korv::CArchive& ar)
{
    const int count = table.GetCount();
    // Strings per bucket, growing so that there are at most 128 buckets: 1023 strings give 8 and
    // 128 buckets, 1024 give 9 and 114.
    const int dsst = count / 128 < 8 ? 8 : count / 128 + 1;
    std::int64_t recordStart = ar.GetPosition();
    PutU16(ar, RecordType::SST);
    PutU16(ar, 0);
    ar << static_cast<std::uint32_t>(table.GetTotal()) << static_cast<std::uint32_t>(count);
    std::vector<CBucket> buckets;
    for (int i = 0; i < count; ++i)
    {
        const CSstEntry& entry = table.GetEntries()[static_cast<size_t>(i)];
        // An entry's header must not be split between records; this has to precede the bucket,
        // which notes the record the entry really starts in.
        if (recordStart + maxRecordSize - ar.GetPosition() < entry.GetHeaderSize())
            recordStart = StartContinue(ar, recordStart);
        // The offset counts from the record header, so the first string has 4 + 8 = 12.
        if (i % dsst == 0)
            buckets.push_back({static_cast<std::uint32_t>(ar.GetPosition()), static_cast<std::uint16_t>(ar.GetPosition() - recordStart)});
        recordStart = entry.Write(ar, recordStart);
    }
    const std::int64_t end = ar.GetPosition();
    // recordStart is by now the last record opened, SST or CONTINUE, whose size is still open.
    ar.Seek(recordStart + 2);
    PutU16(ar, static_cast<int>(end - recordStart - recordHeaderSize));
    ar.Seek(end);
    if (noCell)
    {
        if (!buckets.empty())
            KORV_INTERNAL_ERROR();
        buckets.assign(127, {0, 0});
    }
    PutU16(ar, RecordType::EXTSST);
    PutU16(ar, static_cast<int>(8 * buckets.size() + 2));
    PutU16(ar, dsst);
    for (const CBucket& bucket : buckets)
    {
        ar << bucket.position;
        PutU16(ar, bucket.offset);
        PutU16(ar, 0);
    }
}

void WriteFonts(const CFontTable& table, Korv::CArchive& ar)
{
    for (int i = 0; i < table.GetCount(); ++i)
    {
        // Left out of the stream but kept in the table, so the fonts behind it keep their indexes.
        if (i == unusedFontIndex)
            continue;
        const CFontRecord& font = table.GetEntries()[static_cast<size_t>(i)];
        PutU16(ar, RecordType::FONT);
        PutU16(ar, CFontRecord::fixedSize + GetShortStringSize(font.name));
        ar.Write(font.fixed.data(), CFontRecord::fixedSize);
        WriteShortString(font.name, ar);
    }
}

void WriteXfs(const CXfTable& table, Korv::CArchive& ar)
{
    for (const CXfRecord& xf : table.GetEntries())
    {
        PutU16(ar, RecordType::XF);
        PutU16(ar, CXfRecord::size);
        ar.Write(xf.bytes.data(), CXfRecord::size);
    }
}
} // namespace Xls
