/*
 * Reads, builds, searches and writes tables that map ranges of CPs to fixed-size entries. CPlc
 * does the byte work for the other two: CPieceTable turns a CP into a byte range of the main
 * stream, and CSectionTable pairs each section with a property list that lies in the main stream
 * while its PLC lies in the table stream. Lookups rest on ascending CPs, entry i covering cps[i]
 * up to but not including cps[i + 1].
 */
#include "doc/docplc.h"

#include <korv/exception.h>

namespace Doc
{
void CPlc::Read(Korv::CArchive& ar, std::int64_t lcb)
{
    // With 8-byte entries an lcb of 28 gives (28 - 4) / 12 = 2 entries and 3 CPs; an lcb of 4 is a
    // valid table of one CP and no entries.
    if (lcb < 4 || (lcb - 4) % (4 + m_entrySize) != 0)
        ThrowFileCorrupt();
    // Comes before the arrays are sized, so a damaged length does not lead to a huge allocation.
    CheckRemaining(ar, lcb);
    const int count = static_cast<int>((lcb - 4) / (4 + m_entrySize));
    cps.RemoveAll();
    cps.SetSize(count + 1);
    ar.Read(&cps[0], (count + 1) * 4);
    ReadByteList(ar, m_entries, count * m_entrySize);
    m_count = count;
}

int CPlc::Write(Korv::CArchive& ar) const
{
    if (cps.IsEmpty() && m_count == 0)
        return 0;
    if (cps.GetSize() != GetCount() + 1)
        KORV_INTERNAL_ERROR();
    ar.Write(&cps[0], cps.GetSize() * 4);
    WriteByteList(ar, m_entries);
    return cps.GetSize() * 4 + m_entries.GetSize();
}

const std::uint8_t* CPlc::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        KORV_INTERNAL_ERROR();
    return m_entrySize == 0 ? nullptr : &m_entries[index * m_entrySize];
}

void CPlc::AddEntry(const std::uint8_t* entry)
{
    for (int i = 0; i < m_entrySize; ++i)
        m_entries.Add(entry[i]);
    // Counted apart from m_entries, whose size says nothing when entries are 0 bytes long.
    ++m_count;
}

void CPieceTable::Read(Korv::CArchive& ar, std::int64_t lcb, std::int64_t mainStreamLength)
{
    m_plc.Read(ar, lcb);
    const Korv::CArray<std::int32_t>& cps = m_plc.cps;
    for (int i = 0; i < GetCount(); ++i)
    {
        // FindPiece's search needs this order, and it also keeps a piece's byte range from being
        // empty or negative.
        if (cps[i] >= cps[i + 1])
            ThrowFileCorrupt();
        const CPiece piece = GetPieceAt(i);
        if (piece.fcEnd > mainStreamLength)
            ThrowFileCorrupt();
    }
}

int CPieceTable::Write(Korv::CArchive& ar) const
{
    return m_plc.Write(ar);
}

int CPieceTable::FindPiece(std::int32_t cp) const
{
    const Korv::CArray<std::int32_t>& cps = m_plc.cps;
    if (GetCount() == 0 || cp < cps[0] || cp >= cps.Last())
        ThrowFileCorrupt();
    // With CPs 0, 10, 30 a cp of 10 finds 30 at index 2, hence piece 1.
    return FindFirstAbove(cp, cps) - 1;
}

CPiece CPieceTable::GetPieceAt(int index) const
{
    const std::uint32_t fc = GetLong(m_plc.GetEntry(index) + 2);
    CPiece piece;
    piece.cpStart = m_plc.cps[index];
    piece.cpEnd = m_plc.cps[index + 1];
    if (fc & compressedFlag)
    {
        // An fc of 0x40001000 for CPs 10 to 30 starts at 0x1000 / 2 = 0x800 and ends 20 bytes on,
        // at 0x814. Without the flag, 0x1000 would end 40 bytes on, at 0x1028.
        piece.bytesPerChar = 1;
        piece.fcStart = (fc & ~compressedFlag) / 2;
    }
    else
    {
        piece.bytesPerChar = 2;
        piece.fcStart = fc;
    }
    piece.fcEnd = piece.fcStart + (std::int64_t{piece.cpEnd} - piece.cpStart) * piece.bytesPerChar;
    return piece;
}

CPiece CPieceTable::GetPiece(std::int32_t cp) const
{
    return GetPieceAt(FindPiece(cp));
}

void CPieceTable::AddPiece(std::int32_t cpEnd, const std::uint8_t* pcd)
{
    if (m_plc.IsEmpty())
        m_plc.AddCp(0);
    m_plc.AddCp(cpEnd);
    m_plc.AddEntry(pcd);
}

void CSectionTable::Read(Korv::CArchive& table, Korv::CArchive& main, std::int64_t lcb)
{
    CPlc plc(sedSize);
    plc.Read(table, lcb);
    m_cps = plc.cps;
    m_sepx.RemoveAll();
    for (int i = 0; i < plc.GetCount(); ++i)
    {
        const std::uint32_t fcSepx = GetLong(plc.GetEntry(i) + 2);
        std::optional<CByteList> sepx;
        if (fcSepx != noSepx)
        {
            CheckStreamRange(main, fcSepx, 2);
            main.Seek(fcSepx);
            std::uint16_t cb = 0;
            main >> cb;
            sepx.emplace();
            ReadByteList(main, *sepx, cb);
        }
        // Added even when there is no list, so that index i here stays the section starting at
        // m_cps[i]. A length of 0 gives an empty list, which is not the same as none.
        m_sepx.Add(std::move(sepx));
    }
}

int CSectionTable::Write(Korv::CArchive& main, Korv::CArchive& table) const
{
    CPlc plc(sedSize);
    plc.cps = m_cps;
    // The lists go out first because each entry records the position its list was written at; the
    // PLC can follow only when all are known.
    for (const std::optional<CByteList>& sepx : m_sepx)
    {
        std::uint8_t sed[sedSize] = {};
        std::uint32_t fcSepx = noSepx;
        if (sepx)
        {
            if (sepx->GetSize() > 0xFFFF || main.GetPosition() >= noSepx)
                KORV_INTERNAL_ERROR();
            fcSepx = static_cast<std::uint32_t>(main.GetPosition());
            main << static_cast<std::uint16_t>(sepx->GetSize());
            WriteByteList(main, *sepx);
        }
        SetLong(sed + 2, fcSepx);
        plc.AddEntry(sed);
    }
    return plc.Write(table);
}

const CByteList* CSectionTable::FindSection(std::int32_t cp) const
{
    if (m_sepx.IsEmpty() || cp < m_cps[0])
        ThrowFileCorrupt();
    // A cp at or past the last CP counts as part of the last section instead of failing.
    const int index = std::min(FindFirstAbove(cp, m_cps) - 1, m_sepx.GetSize() - 1);
    const std::optional<CByteList>& sepx = m_sepx[index];
    return sepx ? &*sepx : nullptr;
}

void CSectionTable::AddSection(std::int32_t cpEnd, const CByteList* sepx)
{
    if (m_cps.IsEmpty())
        m_cps.Add(0);
    m_cps.Add(cpEnd);
    m_sepx.Add(sepx ? std::optional<CByteList>(*sepx) : std::nullopt);
}
} // namespace Doc
