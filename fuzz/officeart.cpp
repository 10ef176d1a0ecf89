// Reads arbitrary bytes as OfficeArt records, loads the delayed pictures from the same bytes as
// their delay stream and writes every picture out; then writes the records, reads that back and
// writes it again. Hostile input may only be refused as a damaged file, and whatever was read must
// write back to the same bytes twice.
#include "hostileinput.h"

#include "general/memoryfilebuffer.h"
#include "officeart/blipstore.h"
#include "officeart/bliptypes.h"
#include "officeart/escherfactory.h"

#include <quillex/errors.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using CRecords = std::vector<std::unique_ptr<Quillex::CRecord>>;

CRecords ReadAll(const void* data, int size)
{
    Quillex::CMemoryFileBuffer file(data, size);
    Korv::CArchive ar(&file, Korv::CArchive::load);
    CRecords records;
    while (ar.BytesRemaining() >= Quillex::recordHeaderSize)
        if (std::unique_ptr<Quillex::CRecord> record = Quillex::ReadRecord(ar, &Quillex::CEscherFactory::Get()))
            records.push_back(std::move(record));
    return records;
}

Korv::CString WriteAll(const CRecords& records)
{
    Korv::CString bytes;
    for (const auto& record : records)
        bytes += Quillex::WriteRecordBytes(*record);
    return bytes;
}

void ForEachEntry(Quillex::CRecord& record, void (*visit)(Quillex::COfficeArtFBSE&, Korv::CArchive&), Korv::CArchive& ar)
{
    if (auto* entry = dynamic_cast<Quillex::COfficeArtFBSE*>(&record))
        visit(*entry, ar);
    for (Quillex::CRecord* child = record.GetFirstChild(); child; child = child->GetNext())
        ForEachEntry(*child, visit, ar);
}

void LoadAndWritePicture(Quillex::COfficeArtFBSE& entry, Korv::CArchive& delay)
{
    FuzzSupport::RunOnHostileInput({&Quillex::ERR_QLX_FILE_CORRUPT},
                                   [&]
                                   {
                                       if (entry.IsDelayed())
                                           entry.ReadDelayedBlip(delay);
                                       if (const Quillex::CBlipRecord* blip = entry.GetBlip())
                                       {
                                           Korv::CMemoryFile picture;
                                           blip->WritePicture(picture);
                                       }
                                   });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool tables = (Quillex::FillBlipTables(), true);
    (void)tables;
    CRecords records;
    FuzzSupport::RunOnHostileInput({&Quillex::ERR_QLX_FILE_CORRUPT},
                                   [&] { records = ReadAll(data, static_cast<int>(size)); });
    if (records.empty())
        return 0;
    Quillex::CMemoryFileBuffer delayFile(data, static_cast<int>(size));
    Korv::CArchive delay(&delayFile, Korv::CArchive::load);
    for (const auto& record : records)
        ForEachEntry(*record, &LoadAndWritePicture, delay);

    const Korv::CString first = WriteAll(records);
    const Korv::CString second = WriteAll(ReadAll(first.Bytes(), first.Length()));
    if (!(first == second))
        std::abort();
    return 0;
}
