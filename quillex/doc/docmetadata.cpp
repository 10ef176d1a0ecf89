/*
 * Fills an IMetadataInfo with the properties of a Word binary file, given either a path or a
 * storage that is already open. Both ways hand over the associated strings first and read the
 * property sets second. The path version has to find the strings itself, through the file
 * information block in the main stream and the table stream which that block selects. The target
 * travels between the methods in m_info, which is set only while one of the two read calls runs.
 */
#include "doc/docmetadata.h"

#include "doc/docfib.h"
#include "doc/docstructures.h"
#include "metadata/compoundmetadata.h"
#include "metadata/metadatavocabulary.h"

#include <korv/archive.h>
#include <korv/exception.h>

#include <algorithm>

namespace MetadataFormats
{
namespace
{
// Holds the info for the length of one read, also when an exception passes.
class CHeldInfo
{
public:
    CHeldInfo(Korv::CPtr<Quillex::IMetadataInfo>& held, Quillex::IMetadataInfo* info) : m_held(held)
    {
        // Stops a null info before m_held is touched, so the member keeps its earlier state.
        if (!info)
            KORV_INTERNAL_ERROR();
        m_held = info;
    }
    ~CHeldInfo() { m_held = nullptr; }
    CHeldInfo(const CHeldInfo&) = delete;
    CHeldInfo& operator=(const CHeldInfo&) = delete;

private:
    Korv::CPtr<Quillex::IMetadataInfo>& m_held;
};

// The associated strings of the file: none when the FIB names no table.
Doc::CStringArray ReadAssociatedStrings(const Ole::CStorageReader& root)
{
    Doc::CStringArray strings;
    const auto mainStream = root.OpenStream(u"WordDocument");
    Korv::CArchive main(mainStream.get(), Korv::CArchive::load);
    Doc::CFib fib;
    Doc::ReadOrCorrupt([&] { fib.Read(main); });
    const char16_t* const tableName = fib.UsesTable1() ? u"1Table" : u"0Table";
    // A stream the file's own header names and that is not there is damage, not a missing file.
    if (!root.HasStream(tableName))
        Korv::GenerateCheck(Ole::ERR_QLX_FILE_CORRUPT);
    const auto tableStream = root.OpenStream(tableName);
    Korv::CArchive table(tableStream.get(), Korv::CArchive::load);
    // The structures are dropped when the lambda ends; they are read only so that a file with
    // broken tables fails here instead of yielding strings.
    Doc::ReadOrCorrupt([&] {
        Doc::CTableStreamData structures;
        structures.Read(table, main, fib);
    });
    const std::int32_t fc = fib.GetFc(Doc::pairSttbfAssoc);
    const std::uint32_t lcb = fib.GetLcb(Doc::pairSttbfAssoc);
    // A zero offset or length is no error and leaves the array empty.
    if (fc > 0 && lcb > 0)
        Doc::ReadBounded(table, fc, lcb, [&](Korv::CArchive& ar) { Doc::ReadSttb(strings, ar); });
    return strings;
}
} // namespace

CDocMetadata::~CDocMetadata() = default;

void CDocMetadata::ReadFile(const Korv::CUnicodeString& path, Quillex::IMetadataInfo* info)
{
    // Has to come before AddAssociatedStrings, which raises an internal error when no info is
    // held.
    const CHeldInfo held(m_info, info);
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    if (!file.Root().HasStream(u"WordDocument"))
        Korv::GenerateCheck(Ole::ERR_QLX_FILE_CORRUPT);
    AddAssociatedStrings(ReadAssociatedStrings(file.Root()));
    ReadPropertySets(file.Root());
}

void CDocMetadata::ReadFromStorage(const Ole::CStorageReader& storage, const Doc::CStringArray& associatedStrings,
                                   Quillex::IMetadataInfo* info)
{
    const CHeldInfo held(m_info, info);
    AddAssociatedStrings(associatedStrings);
    ReadPropertySets(storage);
}

void CDocMetadata::AddAssociatedStrings(const Doc::CStringArray& strings)
{
    if (!m_info)
        KORV_INTERNAL_ERROR();
    // Stops at the shorter table: a file with 12 strings uses the first 12 keys, and strings
    // beyond the last key are ignored. Empty strings are skipped, so they set no blank values.
    const int count = std::min(strings.Count(), wordAssociatedStringCount);
    for (int i = 0; i < count; ++i)
        if (!WordAssociatedStringKeys[i].IsEmpty() && !strings[i].IsEmpty())
            m_info->SetValue(WordAssociatedStringKeys[i], strings[i]);
}

void CDocMetadata::ReadPropertySets(const Ole::CStorageReader& storage)
{
    ReadSummaryPropertySets(storage, m_info.Get());
}
} // namespace MetadataFormats
