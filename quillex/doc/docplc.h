// The PLC family of a .doc file: n+1 CPs (or FCs) and n entries of a fixed size, and the two
// PLCs the module interprets: the piece table and the section table.
#pragma once

#include "doc/docstrings.h"

#include <korv/archive.h>
#include <korv/array.h>

#include <cstdint>
#include <optional>

namespace Doc
{
class CPlc
{
public:
    explicit CPlc(int entrySize) : m_entrySize(entrySize) {}

    // The PLC of lcb bytes at the archive's position: lcb below 4 or not 4 more than a multiple
    // of 4 + the entry size is "ERR_QLX_FILE_CORRUPT", as are bytes the stream does not hold.
    void Read(Korv::CArchive& ar, std::int64_t lcb);
    // The CPs then the entries; nothing and 0 when empty. CPs not one more than entries is an
    // internal error.
    int Write(Korv::CArchive& ar) const;

    int GetEntrySize() const { return m_entrySize; }
    int GetCount() const { return m_count; }
    const std::uint8_t* GetEntry(int index) const;
    // Adds a CP; the first call of AddEntry on an empty PLC needs the first CP added before.
    void AddCp(std::int32_t cp) { cps.Add(cp); }
    void AddEntry(const std::uint8_t* entry);
    bool IsEmpty() const { return cps.IsEmpty(); }

    Korv::CArray<std::int32_t> cps;

private:
    int m_entrySize;
    int m_count = 0; // entries, which may be of size 0 (CPs only)
    CByteList m_entries;
};

struct CPiece
{
    std::int64_t fcStart = 0;
    std::int64_t fcEnd = 0;
    std::int32_t cpStart = 0;
    std::int32_t cpEnd = 0;
    int bytesPerChar = 2;
};

// The pieces of the text: PCDs kept as read, only the fc interpreted (bit 30: 8-bit characters
// at (fc without bit 30) / 2).
class CPieceTable
{
public:
    static constexpr int pcdSize = 8;
    static constexpr std::uint32_t compressedFlag = 0x40000000;

    // CPs that do not strictly ascend, or a piece whose bytes do not lie within the main stream of
    // mainStreamLength bytes, are "ERR_QLX_FILE_CORRUPT".
    void Read(Korv::CArchive& ar, std::int64_t lcb, std::int64_t mainStreamLength);
    int Write(Korv::CArchive& ar) const;
    // The piece holding cp; outside the table "ERR_QLX_FILE_CORRUPT".
    int FindPiece(std::int32_t cp) const;
    CPiece GetPiece(std::int32_t cp) const;
    CPiece GetPieceAt(int index) const;
    // The first call adds CP 0 too.
    void AddPiece(std::int32_t cpEnd, const std::uint8_t* pcd);

    int GetCount() const { return m_plc.GetCount(); }
    const Korv::CArray<std::int32_t>& GetCps() const { return m_plc.cps; }
    const std::uint8_t* GetPcd(int index) const { return m_plc.GetEntry(index); }

private:
    CPlc m_plc{pcdSize};
};

// The sections: the CPs of PlcfSed and each section's SEPX list, none for fcSepx 0xFFFFFFFF.
class CSectionTable
{
public:
    static constexpr int sedSize = 12;
    static constexpr std::uint32_t noSepx = 0xFFFFFFFF;

    void Read(Korv::CArchive& table, Korv::CArchive& main, std::int64_t lcb);
    // The SEPXs at the main archive's position, then the PLC to the table archive; its length.
    int Write(Korv::CArchive& main, Korv::CArchive& table) const;
    // The list of the section holding cp (null for none); before the first "ERR_QLX_FILE_CORRUPT".
    const CByteList* FindSection(std::int32_t cp) const;
    // The first call adds CP 0 too.
    void AddSection(std::int32_t cpEnd, const CByteList* sepx);

    int GetCount() const { return m_sepx.GetSize(); }
    const Korv::CArray<std::int32_t>& GetCps() const { return m_cps; }
    const std::optional<CByteList>& GetSepx(int index) const { return m_sepx[index]; }

private:
    Korv::CArray<std::int32_t> m_cps;
    Korv::CArray<std::optional<CByteList>> m_sepx;
};
} // namespace Doc
