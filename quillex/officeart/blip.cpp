/*
 * Reads, copies and writes picture records and turns their data into picture files. The header
 * settles the layout: its instance tells whether a second UID follows the first, and its type
 * whether a metafile header or a tag byte comes before the data. Reading, writing and the length
 * count all rest on HasTwoUids and IsMetafile and must stay in step. The data is held as stored,
 * so a deflated metafile is inflated anew on each WritePicture call.
 */
#include "officeart/blip.h"

#include "general/memoryfilebuffer.h"
#include "officeart/bliptypes.h"

#include <quillex/errors.h>

#include <packwell/limits.h>
#include <packwell/zlibfile.h>

namespace Quillex
{
namespace
{
constexpr int uidSize = 16;
constexpr int metafileHeaderSize = 34;
constexpr int tagSize = 1;

// The archive's direction decides whether the fields are read or written. They go one by one, 4 +
// 16 + 8 + 4 + 1 + 1 = 34 bytes, because the struct in memory may carry padding that the record
// lacks.
void TransferMetafileHeader(Korv::CArchive& ar, CMetafileHeader& h)
{
    ar.Transfer(h.cbSize);
    for (std::int32_t& v : h.rcBounds)
        ar.Transfer(v);
    for (std::int32_t& v : h.ptSize)
        ar.Transfer(v);
    ar.Transfer(h.cbSave).Transfer(h.compression).Transfer(h.filter);
}

// Inflates a deflated metafile under the limits of zip entries: at most the entry cap in all, and
// once past the ratio-check size at least the minimum ratio of compressed to produced bytes.
Korv::CString InflateMetafile(const Korv::CString& data)
{
    CMemoryFileBuffer source(data.Bytes(), data.Length());
    Korv::CString inflated;
    try
    {
        Zlib::CZlibFile zlib(&source, Zlib::CZlibFile::read, 4096, Zlib::Limits::maxZipEntrySize);
        char buffer[4096];
        for (int n; (n = zlib.Read(buffer, sizeof buffer)) > 0;)
        {
            inflated.Append(buffer, n);
            const std::int64_t produced = inflated.Length();
            // The comparison stays in whole numbers: if the minimum were 1 percent, 2,000,000
            // produced bytes would need at least 20,000 bytes taken from the source.
            if (produced > Zlib::Limits::zipRatioCheckSize &&
                source.GetPosition() * 100 < produced * Zlib::Limits::minZipRatioPercent)
                Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
        }
    }
    catch (const Korv::CFileException&)
    {
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    }
    return inflated;
}
} // namespace

CBlipRecord::CBlipRecord(const CRecordHeader& header, Korv::CArchive& ar) : CRecord(header, ar)
{
    if (!IsBlipHeader(header))
        KORV_INTERNAL_ERROR();
    const int prefix = GetPrefixLength();
    // Checked before the subtraction below, which is unsigned and would wrap to a huge data length
    // for a record shorter than its prefix.
    if (header.length < static_cast<std::uint32_t>(prefix))
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    ar.Read(m_uid1.data(), uidSize);
    if (HasTwoUids())
        ar.Read(m_uid2.data(), uidSize);
    if (IsMetafile())
        TransferMetafileHeader(ar, m_metafile);
    else
        ar >> m_tag;
    m_data = ReadRecordBytes(ar, header.length - static_cast<std::uint32_t>(prefix));
}

CBlipRecord::CBlipRecord(int recordType, const void* data, int count)
    : CRecord(CRecordHeader::Make(0, GetBlipInstances(recordType).oneUid, recordType)),
      m_data(static_cast<const char*>(data), count)
{
    if (count < 0 || (count > 0 && !data))
        KORV_INTERNAL_ERROR();
}

CBlipRecord::CBlipRecord(const CBlipRecord& other)
    : CRecord(CRecordHeader{other.GetHeaderWord(), static_cast<std::uint32_t>(other.GetHeaderLength())}),
      m_uid1(other.m_uid1), m_uid2(other.m_uid2), m_metafile(other.m_metafile), m_tag(other.m_tag),
      m_data(other.m_data)
{
}

bool CBlipRecord::HasTwoUids() const
{
    return GetInstance() == GetBlipInstances(GetType()).twoUids;
}

bool CBlipRecord::IsMetafile() const
{
    return IsMetafileBlip(GetType());
}

int CBlipRecord::GetPrefixLength() const
{
    // A PNG with one UID has 16 + 1 = 17 bytes before its data, an EMF with two has 32 + 34 = 66.
    return uidSize * (HasTwoUids() ? 2 : 1) + (IsMetafile() ? metafileHeaderSize : tagSize);
}

int CBlipRecord::GetLength() const
{
    return m_data.Length() + GetPrefixLength();
}

void CBlipRecord::Write(Korv::CArchive& ar) const
{
    WriteHeader(ar);
    ar.Write(m_uid1.data(), uidSize);
    if (HasTwoUids())
        ar.Write(m_uid2.data(), uidSize);
    if (IsMetafile())
    {
        // TransferMetafileHeader takes a non-const reference, so this const method hands it a
        // copy.
        CMetafileHeader header = m_metafile;
        TransferMetafileHeader(ar, header);
    }
    else
        ar << m_tag;
    ar.Write(m_data.Bytes(), m_data.Length());
}

void CBlipRecord::WritePicture(Korv::CBaseFile& file) const
{
    if (!IsMetafile() || m_metafile.compression == CMetafileHeader::compressionNone)
    {
        file.Write(m_data.Bytes(), m_data.Length());
        return;
    }
    if (m_metafile.compression != CMetafileHeader::compressionDeflate)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    // Inflating into memory first means that a damaged stream raises its error before a byte
    // reaches the file.
    const Korv::CString inflated = InflateMetafile(m_data);
    file.Write(inflated.Bytes(), inflated.Length());
}
} // namespace Quillex
