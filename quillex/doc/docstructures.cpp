/*
 * Loads, saves and copies the table-stream structures, with the FIB as their directory. Write puts
 * each structure at an even offset and records its offset and length under a pair; Read finds them
 * again through the same pairs and skips those of length 0, except the document properties, which
 * must be there. CopyTo joins the two over a memory file.
 */
#include "doc/docstructures.h"

#include "general/memoryfilebuffer.h"

#include <korv/exception.h>
#include <korv/file.h>

#include <limits>

namespace Doc
{
namespace
{
// With the 84 bytes of dopBase, a new document's properties take 616 bytes; Read sizes the tail by
// the source's length instead.
constexpr int dopTailSize = 532;

std::uint32_t TablePosition(Korv::CArchive& ar)
{
    const std::int64_t position = ar.GetPosition();
    if (position > std::numeric_limits<std::int32_t>::max())
        KORV_INTERNAL_ERROR();
    return static_cast<std::uint32_t>(position);
}

// Runs write at an even offset and records where it went and its length.
template <class F> void WritePair(Korv::CArchive& table, CFib& fib, int pair, F&& write)
{
    // Aligned before the offset is taken, so a padding byte belongs to no structure's length:
    // after one that ends at 101, the next is recorded at 102.
    AlignToEven(0, table);
    const std::uint32_t fc = TablePosition(table);
    const int lcb = write();
    fib.SetPair(pair, fc, static_cast<std::uint32_t>(lcb));
}

int WriteBytes(Korv::CArchive& table, const CByteList& bytes)
{
    WriteByteList(table, bytes);
    return bytes.GetSize();
}
} // namespace

CTableStreamData::CTableStreamData() : drawings(std::make_unique<COfficeArtContent>())
{
    SetWord(&dopBase[0], 1 << 5);  // fpc 1
    SetWord(&dopBase[2], 1 << 2);  // nFtn 1
    SetWord(&dopBase[10], 720);    // dxaTab
    SetWord(&dopBase[52], 1 << 2); // nEdn 1
    // Endnotes at the end of the document, numbered i, ii, ..., as Word numbers them unless told
    // otherwise: epc 3 and nfcEdnRef 2.
    SetWord(&dopBase[54], 3 | (2 << 6));
    dopTail.SetSize(dopTailSize);
}

CTableStreamData::~CTableStreamData() = default;

void CTableStreamData::Read(Korv::CArchive& table, Korv::CArchive& main, const CFib& fib)
{
    const auto read = [&](int pair, const std::function<void(Korv::CArchive&)>& reader) {
        ReadBounded(table, fib.GetFc(pair), fib.GetLcb(pair), reader);
    };
    // Checked first, so the tail's size below cannot be negative.
    if (fib.GetLcb(pairDop) < dopBaseSize)
        ThrowFileCorrupt();
    read(pairDop, [&](Korv::CArchive& ar) {
        ReadFixed(ar, dopBase.data(), dopBaseSize);
        ReadByteList(ar, dopTail, static_cast<int>(ar.GetLength() - dopBaseSize));
    });
    if (fib.GetLcb(pairSttbfFfn) != 0)
        read(pairSttbfFfn, [&](Korv::CArchive& ar) { fonts.Read(ar); });
    // The LVLs follow the PlfLst, outside its length.
    if (fib.GetLcb(pairPlfLst) != 0)
    {
        CheckStreamRange(table, fib.GetFc(pairPlfLst), fib.GetLcb(pairPlfLst));
        const std::int64_t fc = fib.GetFc(pairPlfLst);
        // The bound runs from the PlfLst to the end of the stream, since the pair's length leaves
        // out the LVLs. With fc 1000 in a stream of 5000 bytes, ReadLists gets 4000.
        ReadBounded(table, fc, table.GetLength() - fc, [&](Korv::CArchive& ar) { ReadLists(ar); });
    }
    // Must come after the lists, as the number of names is held against the number of lists.
    if (fib.GetLcb(pairSttbListNames) != 0)
        read(pairSttbListNames, [&](Korv::CArchive& ar) { ReadListNames(ar); });
    if (fib.GetLcb(pairPlfLfo) != 0)
        read(pairPlfLfo, [&](Korv::CArchive& ar) { ReadListOverrides(ar); });
    if (fib.GetLcb(pairStshf) != 0)
        read(pairStshf, [&](Korv::CArchive& ar) { styleSheet.Read(ar); });
    if (fib.GetLcb(pairGrpXstAtnOwners) != 0)
        read(pairGrpXstAtnOwners,
             [&](Korv::CArchive& ar) { ReadByteList(ar, commentAuthors, static_cast<int>(ar.GetLength())); });
    if (fib.GetLcb(pairDggInfo) != 0)
        read(pairDggInfo, [&](Korv::CArchive& ar) { drawings->Read(ar, main, ar.GetLength()); });
    if (fib.GetLcb(pairPlcocx) != 0)
        read(pairPlcocx, [&](Korv::CArchive& ar) { ReadByteList(ar, controls, static_cast<int>(ar.GetLength())); });
}

void CTableStreamData::Write(Korv::CArchive& table, Korv::CArchive& main, CFib& fib) const
{
    WritePair(table, fib, pairDop, [&] {
        table.Write(dopBase.data(), dopBaseSize);
        return dopBaseSize + WriteBytes(table, dopTail);
    });
    WritePair(table, fib, pairSttbfFfn, [&] { return fonts.Write(table); });
    // The recorded length is the PlfLst's alone, though the archive ends up behind the LVLs. The
    // next structure is placed by the archive's position, so it does not overlap them.
    WritePair(table, fib, pairPlfLst, [&] { return WriteLists(table); });
    WritePair(table, fib, pairSttbListNames, [&] { return WriteListNames(table); });
    WritePair(table, fib, pairPlfLfo, [&] { return WriteListOverrides(table); });
    WritePair(table, fib, pairStshf, [&] { return styleSheet.Write(table); });
    // Both pairs name the same bytes, so this has to follow the style sheet's own pair.
    fib.SetPair(pairStshfOrig, static_cast<std::uint32_t>(fib.GetFc(pairStshf)), fib.GetLcb(pairStshf));
    WritePair(table, fib, pairGrpXstAtnOwners, [&] { return WriteBytes(table, commentAuthors); });
    WritePair(table, fib, pairDggInfo, [&] { return drawings->Write(table, main); });
    WritePair(table, fib, pairPlcocx, [&] { return WriteBytes(table, controls); });
    AlignToEven(0, table);
}

void CTableStreamData::CopyTo(CTableStreamData& target) const
{
    Korv::CMemoryFile file;
    CFib scratch;
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        // One archive stands for both the table and the main stream, here and in the read below,
        // so offsets into either resolve in the same file. The scratch FIB carries them across.
        Write(ar, ar, scratch);
        ar.Close();
    }
    file.Seek(0, Korv::CBaseFile::begin);
    Korv::CArchive ar(&file, Korv::CArchive::load);
    target.Read(ar, ar, scratch);
}

CListDefinition& CTableStreamData::FindList(std::int32_t lsid) const
{
    // A linear search in which the first match wins. The reference is to the list this object
    // holds, so changes made through it show here.
    for (const auto& list : lists)
        if (list->GetLsid() == lsid)
            return *list;
    ThrowFileCorrupt();
}
} // namespace Doc
