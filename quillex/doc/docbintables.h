// The character and paragraph property pages of a .doc file (512-byte CHPX and PAPX pages of
// the main stream) with the bin tables that locate them, and the Data-stream forms of
// paragraph property lists too large for a page.
#pragma once

#include "doc/docplc.h"
#include "doc/docstrings.h"

#include <memory>
#include <vector>

namespace Doc
{
inline constexpr int pageSize = 512;

// PlcfBteChpx and PlcfBtePapx as stored: FCs and page numbers.
class CPageNumberPlc
{
public:
    // lcb below 4 or not 4 more than a multiple of 8 is "ERR_QLX_FILE_CORRUPT".
    void Read(Korv::CArchive& ar, std::int64_t lcb);
    // The first FC, then one FC and page per page.
    void Start(std::int32_t fc) { m_plc.AddCp(fc); }
    void Add(std::int32_t fc, std::uint32_t page);
    // Nothing and 0 without pages; FCs not one more than pages is an internal error.
    int Write(Korv::CArchive& ar) const;

    const Korv::CArray<std::int32_t>& GetFcs() const { return m_plc.cps; }
    int GetCount() const { return m_plc.GetCount(); }
    std::uint32_t GetPage(int index) const { return GetLong(m_plc.GetEntry(index)); }

private:
    CPlc m_plc{4};
};

struct CPapx
{
    static constexpr std::uint16_t noStyle = 0x0FFF;
    std::uint16_t istd = noStyle;
    CByteList list;
};

// Run i covers main-stream bytes [fcs[i], fcs[i + 1]).
class CChpxBinTable
{
public:
    struct CRun
    {
        const CByteList* list = nullptr; // null: no run holds the FC
        std::int32_t first = 0;
        std::int32_t end = 0;
    };

    CChpxBinTable() { fcs.Add(0); }

    // The bin table of lcb bytes at the table archive's position and its pages.
    void Read(Korv::CArchive& main, Korv::CArchive& table, std::int64_t lcb);
    CRun FindRun(std::int32_t fc) const;
    void AddRun(std::int32_t endFc, CByteList list);
    // Pages from the next multiple of 512 of the main stream, the bin table to the table
    // archive; answers its length.
    int Write(Korv::CArchive& main, Korv::CArchive& table) const;
    // The index after the last run that fits a page from start.
    int CountRunsForPage(int start) const;
    int WritePage(Korv::CArchive& main, int start) const;

    int GetRunCount() const { return static_cast<int>(runs.size()); }

    Korv::CArray<std::int32_t> fcs;
    std::vector<CByteList> runs;
};

class CPapxBinTable
{
public:
    CPapxBinTable() { fcs.Add(0); }

    // data may be null when the file has no Data stream; a reference into it is then
    // "ERR_QLX_FILE_CORRUPT".
    void Read(Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive* data, std::int64_t lcb);
    // The PAPX of the run holding fc, or null.
    const CPapx* FindRun(std::int32_t fc) const;
    void AddRun(std::int32_t endFc, CPapx papx);
    int Write(Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive* data) const;

    int GetRunCount() const { return static_cast<int>(runs.size()); }

    Korv::CArray<std::int32_t> fcs;
    std::vector<CPapx> runs;
};

// One PapxInFkp of a page image at offset: its istd and list, with sprmPHugePapx and
// sprmPTableProps references resolved from the Data stream (a table list kept under our own
// code). A chain that comes back to an offset is "ERR_QLX_FILE_CORRUPT".
CPapx ReadPapx(const std::uint8_t* page, int offset, Korv::CArchive* data);
// Resolves the Data-stream references of a PAPX's list.
void ResolveDataReferences(CPapx& papx, Korv::CArchive* data);
// The bytes a PAPX takes in a page (FC, BX and PapxInFkp).
int GetPapxStoredSize(const CPapx& papx);

class CPapxPageBuilder
{
public:
    // Adds a run when it fits, moving a table list or a list too large for a page into the
    // Data stream first.
    bool TryAdd(std::int32_t fc, const CPapx& papx, Korv::CArchive* data);
    void AddLastFc(std::int32_t fc) { m_fcs.Add(fc); }
    void WritePage(Korv::CArchive& main) const;

private:
    int m_free = 505;
    Korv::CArray<std::int32_t> m_fcs;
    std::vector<CPapx> m_papxs;
};
} // namespace Doc
