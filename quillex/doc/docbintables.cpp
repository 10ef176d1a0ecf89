/*
 * Reads and writes the tables that map stretches of the main stream to character and paragraph
 * properties, stored as 512-byte pages with a PLC of page numbers. In memory a table is a list of
 * FCs and a list of runs, with one FC more than there are runs: run i reaches from fcs[i] to fcs[i
 * + 1]. Reading joins the pages into these lists, and writing splits them up again by the space
 * each run needs. Paragraph lists too large for a page, and table properties, go to the Data
 * stream in TryAdd and are fetched back by ResolveDataReferences. The page writers expect the main
 * stream to stand at a page boundary.
 */
#include "doc/docbintables.h"

#include "doc/docproperties.h"
#include "general/progresscallbacks.h"

#include <korv/exception.h>

#include <array>
#include <set>

namespace Doc
{
namespace
{
using CPage = std::array<std::uint8_t, pageSize>;

constexpr int crunAt = pageSize - 1;
constexpr int chpxFree = 507; // 512 less the last FC and crun
constexpr int bxSize = 13;
constexpr int hugePapxSize = 27;
constexpr int papxPageFree = 505;

// Reads the pages the bin table names; a page named twice, or outside the main stream, is
// "ERR_QLX_FILE_CORRUPT".
template <class F> void ReadPages(Korv::CArchive& main, const CPageNumberPlc& plc, F&& readPage)
{
    // Keeps a damaged table from having the same page read over and over.
    std::set<std::uint32_t> seen;
    for (int i = 0; i < plc.GetCount(); ++i)
    {
        QlxUtils::CCancelScope::Check();
        const std::uint32_t number = plc.GetPage(i);
        if (!seen.insert(number).second)
            ThrowFileCorrupt();
        // Widened before the multiplication, as a 32-bit page number times 512 may not fit in 32
        // bits.
        const std::int64_t start = std::int64_t{number} * pageSize;
        CheckStreamRange(main, start, pageSize);
        CPage page;
        main.Seek(start);
        main.Read(page.data(), pageSize);
        readPage(page);
    }
}

std::int32_t PageFc(const CPage& page, int index)
{
    return static_cast<std::int32_t>(GetLong(&page[static_cast<size_t>(4 * index)]));
}

// The page's FCs, which must ascend from the table's last start on.
void CheckPageFcs(const Korv::CArray<std::int32_t>& fcs, const CPage& page, int crun)
{
    // The last FC is the previous page's end, which this page's first FC replaces; the one before
    // it is where the last run starts and must not be passed backwards. With {0, 1024, 1100} a
    // page may start at 1080 but not at 1000. The first page may start anywhere.
    const std::int32_t before = fcs.GetSize() >= 2 ? fcs[fcs.GetSize() - 2] : INT32_MIN;
    if (PageFc(page, 0) < before)
        ThrowFileCorrupt();
    for (int i = 0; i < crun; ++i)
        if (PageFc(page, i + 1) < PageFc(page, i))
            ThrowFileCorrupt();
}

// A run takes in its start and not its end: with {0, 10, 20} the position 10 belongs to run 1. A
// position at or past the last end gets the last run, one before the first start gets -1.
int FindRunIndex(const Korv::CArray<std::int32_t>& fcs, int runs, std::int32_t fc)
{
    if (runs == 0 || fc < fcs[0])
        return -1;
    return std::min(FindFirstAbove(fc, fcs) - 1, runs - 1);
}

void WritePadding(Korv::CArchive& main)
{
    const std::int64_t position = main.GetPosition();
    // Rounds up to a page boundary: 1000 becomes 1024, and 1024 stays, so no padding is written.
    const std::int64_t padded = (position + pageSize - 1) / pageSize * pageSize;
    for (std::int64_t i = position; i < padded; ++i)
        main << std::uint8_t{0};
}

// The division drops a remainder, so the stream must stand at the start of a page.
std::uint32_t PageNumber(Korv::CArchive& main)
{
    const std::int64_t number = main.GetPosition() / pageSize;
    if (number > INT32_MAX)
        KORV_INTERNAL_ERROR();
    return static_cast<std::uint32_t>(number);
}

// A Data-stream position as a 4-byte operand.
std::int32_t DataPosition(Korv::CArchive& data)
{
    AlignToEven(0, data);
    const std::int64_t position = data.GetPosition();
    if (position > INT32_MAX)
        KORV_INTERNAL_ERROR();
    return static_cast<std::int32_t>(position);
}

// The list after its first sprm.
CByteList RestAfterFirst(const CByteList& list)
{
    CSprmIterator it(list);
    const int operand = it.Next(0);
    CByteList rest;
    for (int i = operand + it.operandSize; i < list.GetSize(); ++i)
        rest.Add(list[i]);
    return rest;
}

// Answers 0 for a list too short to hold a code, which the callers compare with the codes they
// look for.
std::uint16_t FirstCode(const CByteList& list)
{
    return list.GetSize() >= 2 ? GetWord(&list[0]) : 0;
}

// Empties a bin table and reads the PLC of its pages.
template <class Runs>
CPageNumberPlc StartReading(Korv::CArray<std::int32_t>& fcs, Runs& runs, Korv::CArchive& table, std::int64_t lcb)
{
    fcs.RemoveAll();
    runs.clear();
    CPageNumberPlc plc;
    plc.Read(table, lcb);
    // The one FC more than runs that an empty table has too. The first page read replaces it with
    // its own start.
    fcs.Add(0);
    return plc;
}

// Pages start at the next multiple of 512 of the main stream; the PLC at the table's first FC.
template <class Runs>
CPageNumberPlc StartWriting(const Korv::CArray<std::int32_t>& fcs, const Runs& runs, Korv::CArchive& main)
{
    if (fcs.GetSize() != static_cast<int>(runs.size()) + 1)
        KORV_INTERNAL_ERROR();
    WritePadding(main);
    CPageNumberPlc plc;
    plc.Start(fcs[0]);
    return plc;
}
} // namespace

void CPageNumberPlc::Read(Korv::CArchive& ar, std::int64_t lcb)
{
    m_plc.Read(ar, lcb);
}

void CPageNumberPlc::Add(std::int32_t fc, std::uint32_t page)
{
    // Start must have set the first FC, since an entry here brings just the FC where its page
    // ends.
    if (m_plc.IsEmpty())
        KORV_INTERNAL_ERROR();
    m_plc.AddCp(fc);
    std::uint8_t entry[4];
    SetLong(entry, page);
    m_plc.AddEntry(entry);
}

int CPageNumberPlc::Write(Korv::CArchive& ar) const
{
    // Without pages there is no PLC, only the first FC.
    return GetCount() == 0 ? 0 : m_plc.Write(ar);
}

void CChpxBinTable::Read(Korv::CArchive& main, Korv::CArchive& table, std::int64_t lcb)
{
    const CPageNumberPlc plc = StartReading(fcs, runs, table, lcb);
    ReadPages(main, plc, [&](const CPage& page) {
        const int crun = page[crunAt];
        const int rgbAt = 4 * (crun + 1);
        // The FCs and the offset bytes must end before the count byte. 101 runs take 408 + 101 =
        // 509 bytes and pass; 102 would need 514.
        if (rgbAt + crun > crunAt)
            ThrowFileCorrupt();
        CheckPageFcs(fcs, page, crun);
        // The previous page's end gives way to this page's start, so a gap between pages goes to
        // the last run and the lists stay one apart.
        fcs.Last() = PageFc(page, 0);
        for (int i = 1; i <= crun; ++i)
            fcs.Add(PageFc(page, i));
        for (int i = 0; i < crun; ++i)
        {
            // Added before the offset is looked at, so a run without properties still has its
            // empty list.
            CByteList& list = runs.emplace_back();
            const int rgb = page[static_cast<size_t>(rgbAt + i)];
            if (rgb == 0)
                continue;
            // Offsets count in 2-byte units: 250 means byte 500. The length byte found there and
            // the bytes it counts must end before the count byte.
            const int at = 2 * rgb;
            if (at >= crunAt || at + 1 + page[static_cast<size_t>(at)] > crunAt)
                ThrowFileCorrupt();
            for (int b = 0; b < page[static_cast<size_t>(at)]; ++b)
                list.Add(page[static_cast<size_t>(at + 1 + b)]);
        }
    });
    if (fcs.GetSize() != GetRunCount() + 1)
        KORV_INTERNAL_ERROR();
}

CChpxBinTable::CRun CChpxBinTable::FindRun(std::int32_t fc) const
{
    const int index = FindRunIndex(fcs, GetRunCount(), fc);
    if (index < 0)
        return {};
    // The result points into this table's own list, so it must not be kept across a change to the
    // table.
    return CRun{&runs[static_cast<size_t>(index)], fcs[index], fcs[index + 1]};
}

// Gives just the end; the start is the FC already at the back, so the first FC has to be there
// before the first run.
void CChpxBinTable::AddRun(std::int32_t endFc, CByteList list)
{
    fcs.Add(endFc);
    runs.push_back(std::move(list));
}

// Answers the index after the last run that fits.
int CChpxBinTable::CountRunsForPage(int start) const
{
    if (start < 0 || start >= GetRunCount())
        KORV_INTERNAL_ERROR();
    int available = chpxFree;
    int end = start;
    while (end < GetRunCount())
    {
        // The 7 bytes are the run's FC (4), its offset byte, its length byte and one for
        // alignment. Lists of 20 bytes need 27 each, so 18 fit into the 507 and leave 21, too few
        // for another.
        const int need = runs[static_cast<size_t>(end)].GetSize() + 7;
        if (need >= available)
            break;
        available -= need;
        ++end;
    }
    // Without this an oversized list would never be passed and Write would not end.
    if (end == start)
        KORV_INTERNAL_ERROR();
    return end;
}

int CChpxBinTable::WritePage(Korv::CArchive& main, int start) const
{
    const int end = CountRunsForPage(start);
    const std::int64_t pageStart = main.GetPosition();
    main.Seek(pageStart + pageSize);
    main.Seek(pageStart);
    for (int i = start; i <= end; ++i)
        main << fcs[i];
    const std::int64_t rgbAt = main.GetPosition();
    // Skips the offset bytes, which are known only once the lists are placed; they are filled in
    // below.
    main.Seek(rgbAt + (end - start));
    CByteList rgb;
    for (int i = start; i < end; ++i)
    {
        const CByteList& list = runs[static_cast<size_t>(i)];
        // cb is one byte: the writers keep character lists within it.
        if (list.GetSize() > 0xFF)
            KORV_INTERNAL_ERROR();
        AlignToEven(0, main);
        // Relative to the page and halved, so that a position up to 510 fits in one byte; hence
        // the alignment before it.
        rgb.Add(static_cast<std::uint8_t>((main.GetPosition() - pageStart) / 2));
        main << static_cast<std::uint8_t>(list.GetSize());
        WriteByteList(main, list);
    }
    main.Seek(rgbAt);
    WriteByteList(main, rgb);
    main.Seek(pageStart + crunAt);
    // The last byte of the page. Writing it leaves the stream at the next page's start, where
    // PageNumber is asked again.
    main << static_cast<std::uint8_t>(end - start);
    return end;
}

int CChpxBinTable::Write(Korv::CArchive& main, Korv::CArchive& table) const
{
    CPageNumberPlc plc = StartWriting(fcs, runs, main);
    for (int start = 0; start < GetRunCount();)
    {
        const std::uint32_t number = PageNumber(main);
        start = WritePage(main, start);
        // start has moved on to the first run not written, whose FC is where this page ends.
        plc.Add(fcs[start], number);
    }
    return plc.Write(table);
}

void CPapxBinTable::Read(Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive* data, std::int64_t lcb)
{
    const CPageNumberPlc plc = StartReading(fcs, runs, table, lcb);
    ReadPages(main, plc, [&](const CPage& page) {
        const int crun = page[crunAt];
        const int bxAt = 4 * (crun + 1);
        // Each run takes an FC and 13 more bytes, of which the first is the offset, so 29 runs
        // (497 bytes) are the most that fit. Unlike a character page, one without runs is refused.
        if (crun == 0 || bxAt + bxSize * crun > crunAt)
            ThrowFileCorrupt();
        CheckPageFcs(fcs, page, crun);
        fcs.Pop();
        for (int i = 0; i <= crun; ++i)
            fcs.Add(PageFc(page, i));
        for (int i = 0; i < crun; ++i)
        {
            const int offset = page[static_cast<size_t>(bxAt + bxSize * i)];
            if (offset == 0)
                runs.emplace_back();
            else
                runs.push_back(ReadPapx(page.data(), 2 * offset, data));
        }
    });
    if (fcs.GetSize() != GetRunCount() + 1)
        KORV_INTERNAL_ERROR();
}

const CPapx* CPapxBinTable::FindRun(std::int32_t fc) const
{
    const int index = FindRunIndex(fcs, GetRunCount(), fc);
    return index < 0 ? nullptr : &runs[static_cast<size_t>(index)];
}

void CPapxBinTable::AddRun(std::int32_t endFc, CPapx papx)
{
    fcs.Add(endFc);
    runs.push_back(std::move(papx));
}

int CPapxBinTable::Write(Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive* data) const
{
    CPageNumberPlc plc = StartWriting(fcs, runs, main);
    for (int i = 0; i < GetRunCount();)
    {
        CPapxPageBuilder builder;
        // TryAdd keeps what it accepts and leaves the builder alone when it refuses, so the
        // refused run is offered again to the next page.
        while (i < GetRunCount() && builder.TryAdd(fcs[i], runs[static_cast<size_t>(i)], data))
            ++i;
        builder.AddLastFc(fcs[i]);
        const std::uint32_t number = PageNumber(main);
        plc.Add(fcs[i], number);
        builder.WritePage(main);
    }
    return plc.Write(table);
}

// A first byte other than 0 gives an odd size: 5 means 9 bytes, the istd and a list of 7. A first
// byte of 0 hands over to the next byte for an even size: 0 and 4 mean 8 bytes, with a list of 6.
CPapx ReadPapx(const std::uint8_t* page, int offset, Korv::CArchive* data)
{
    if (offset >= crunAt)
        ThrowFileCorrupt();
    int at = offset + 1;
    int size = 2 * page[offset] - 1;
    if (page[offset] == 0)
    {
        if (at >= crunAt)
            ThrowFileCorrupt();
        size = 2 * page[at++];
    }
    // At least the istd must be there, and the data must not run into the count byte.
    if (size < 2 || at + size > crunAt)
        ThrowFileCorrupt();
    CPapx papx;
    papx.istd = GetWord(page + at);
    for (int i = 2; i < size; ++i)
        papx.list.Add(page[at + i]);
    ResolveDataReferences(papx, data);
    return papx;
}

// Follows references as long as the list just fetched starts with another one, so a huge list may
// lead on to table properties. A position met twice would make this endless and counts as corrupt,
// as does a reference without a Data stream.
void ResolveDataReferences(CPapx& papx, Korv::CArchive* data)
{
    std::set<std::int64_t> visited;
    std::uint16_t code = FirstCode(papx.list);
    std::int64_t fc = GetFirstSprmLongOperand(papx.list);
    while (code == sprmPHugePapx || code == sprmPTableProps)
    {
        if (!data || !visited.insert(fc).second)
            ThrowFileCorrupt();
        CheckStreamRange(*data, fc, 2);
        data->Seek(fc);
        std::uint16_t length = 0;
        *data >> length;
        CByteList fetched;
        ReadByteList(*data, fetched, length);
        code = FirstCode(fetched);
        fc = GetFirstSprmLongOperand(fetched);
        if (FirstCode(papx.list) == sprmPHugePapx)
        {
            // The huge list replaces the PAPX's list. A leading sprmPIstd, as the page writer
            // puts there, is the paragraph's istd: kept in the list it would be kept sprms on
            // import and be written once more at every export.
            if (FirstCode(fetched) == sprmPIstd && fetched.GetSize() >= 4)
            {
                papx.istd = GetWord(&fetched[2]);
                fetched = RestAfterFirst(fetched);
                // Behind the istd there may be a table reference, which the loop has to see in
                // order to go on.
                code = FirstCode(fetched);
                fc = GetFirstSprmLongOperand(fetched);
            }
            papx.list = std::move(fetched);
            continue;
        }
        // Table properties are kept under our own code, before the rest of the list.
        CByteList list;
        AppendSprmOperand(list, sprmTableList, fetched.IsEmpty() ? nullptr : &fetched[0], fetched.GetSize());
        for (std::uint8_t b : RestAfterFirst(papx.list))
            list.Add(b);
        papx.list = std::move(list);
    }
}

// The bytes a paragraph takes on a page: 4 for the FC, 13 for its offset entry, 2 for the istd,
// the list, and a length of one byte before an odd list or two before an even one. A list of 6
// gives 27, which is hugePapxSize. Table properties are reckoned as a reference, as TryAdd will
// store them.
int GetPapxStoredSize(const CPapx& papx)
{
    int length = papx.list.GetSize();
    if (FirstCode(papx.list) == sprmTableList)
    {
        CSprmIterator it(papx.list);
        it.Next(0);
        length = length - it.operandSize + 6;
    }
    return length % 2 == 0 ? length + 21 : length + 20;
}

bool CPapxPageBuilder::TryAdd(std::int32_t fc, const CPapx& papx, Korv::CArchive* data)
{
    int need = GetPapxStoredSize(papx);
    if (need > papxPageFree)
        need = hugePapxSize;
    // Refuses before anything goes to the Data stream; the same paragraph comes again for the next
    // page and would otherwise be stored there twice.
    if (m_free < need)
        return false;
    // Works on a copy, so the table in memory keeps its full lists after writing.
    CPapx stored = papx;
    if (FirstCode(stored.list) == sprmTableList)
    {
        if (!data)
            KORV_INTERNAL_ERROR();
        CSprmIterator it(stored.list);
        const int operand = it.Next(0);
        const std::int32_t position = DataPosition(*data);
        *data << static_cast<std::uint16_t>(it.operandSize);
        data->Write(&stored.list[operand], it.operandSize);
        CByteList list;
        AppendSprm(list, sprmPTableProps, static_cast<std::uint32_t>(position));
        for (std::uint8_t b : RestAfterFirst(stored.list))
            list.Add(b);
        stored.list = std::move(list);
    }
    int size = GetPapxStoredSize(stored);
    // The list goes to the Data stream as a whole, behind a sprmPIstd that carries the istd, and
    // the page gets a 6-byte reference. The room for that was checked above.
    if (m_free < size)
    {
        // The stored length is 16 bits and includes the 4 bytes of the leading sprmPIstd.
        if (!data || stored.list.GetSize() > 0xFFFF - 4)
            KORV_INTERNAL_ERROR();
        const std::int32_t position = DataPosition(*data);
        *data << static_cast<std::uint16_t>(stored.list.GetSize() + 4) << sprmPIstd << stored.istd;
        WriteByteList(*data, stored.list);
        CPapx huge;
        huge.istd = 0;
        AppendSprm(huge.list, sprmPHugePapx, static_cast<std::uint32_t>(position));
        stored = std::move(huge);
        size = GetPapxStoredSize(stored);
    }
    // Just the start is kept; the end of the last paragraph comes from AddLastFc before the page
    // is written.
    m_fcs.Add(fc);
    m_papxs.push_back(std::move(stored));
    m_free -= size;
    return true;
}

void CPapxPageBuilder::WritePage(Korv::CArchive& main) const
{
    const std::int64_t pageStart = main.GetPosition();
    if (pageStart % pageSize != 0 || m_papxs.empty() || m_fcs.GetSize() != static_cast<int>(m_papxs.size()) + 1)
        KORV_INTERNAL_ERROR();
    for (std::int32_t fc : m_fcs)
        main << fc;
    // The first free 2-byte unit behind the FCs and the 13-byte entries. One paragraph takes 8 +
    // 13 = 21 bytes, so its data starts at unit 11, byte 22, after one byte of padding.
    int offset = (4 * m_fcs.GetSize() + bxSize * static_cast<int>(m_papxs.size()) + 1) / 2;
    const std::uint8_t phe[bxSize - 1] = {};
    for (const CPapx& papx : m_papxs)
    {
        if (offset > 0xFF)
            KORV_INTERNAL_ERROR();
        main << static_cast<std::uint8_t>(offset);
        main.Write(phe, sizeof phe);
        const int f = papx.list.GetSize();
        // Has to match what the second loop writes: a list of 6 takes 10 bytes and one of 7 takes
        // 10 as well, so both move on by 5 units and the next paragraph starts even.
        offset += f % 2 == 0 ? (f + 4) / 2 : (f + 3) / 2;
    }
    AlignToEven(0, main);
    for (const CPapx& papx : m_papxs)
    {
        if (main.GetPosition() % 2 != 0)
            KORV_INTERNAL_ERROR();
        const int f = papx.list.GetSize();
        if (f % 2 == 0)
            main << std::uint8_t{0} << static_cast<std::uint8_t>(f / 2 + 1);
        else
            main << static_cast<std::uint8_t>((f + 1) / 2 + 1);
        main << papx.istd;
        WriteByteList(main, papx.list);
    }
    // The data may fill the page up to the count byte but not cover it.
    if (main.GetPosition() > pageStart + crunAt)
        KORV_INTERNAL_ERROR();
    main.Seek(pageStart + crunAt);
    main << static_cast<std::uint8_t>(m_papxs.size());
}
} // namespace Doc
