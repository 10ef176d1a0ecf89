#include "xls/xlsglobals.h"

#include <quillex/errors.h>

#include <korv/exception.h>

namespace Xls
{
bool CWorkbookGlobals::ReadRecord(const CRecordHeader& header, Korv::CArchive& ar)
{
    const std::int64_t end = ar.GetPosition() + header.size;
    int remaining = header.size;
    if (header.type == RecordType::DATE1904 || header.type == RecordType::XF || header.type == RecordType::FORMAT)
        m_numberFormats.clear();
    switch (header.type)
    {
    case RecordType::DATE1904:
        dateSystem1904 = ReadU16(ar, remaining) != 0;
        break;
    case RecordType::FILEPASS:
        Korv::GenerateCheck(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    case RecordType::BOUNDSHEET:
    {
        const std::int64_t offset = ReadU32(ar, remaining);
        SkipBytes(ar, 2, remaining);
        sheetNames[offset] = ReadShortString(ar, remaining);
        break;
    }
    case RecordType::XF:
    {
        CXfRecord xf;
        CheckData(remaining >= CXfRecord::size);
        ar.Read(xf.bytes.data(), CXfRecord::size);
        xfs.push_back(xf);
        break;
    }
    case RecordType::FORMAT:
    {
        const int id = ReadU16(ar, remaining);
        numberFormats[id] = ReadString(ar, remaining);
        break;
    }
    case RecordType::SST:
    {
        ReadU32(ar, remaining); // the number of references
        const std::uint32_t unique = ReadU32(ar, remaining);
        strings.clear();
        // The count is only a claim: entries are read while it and the bytes last.
        for (std::uint32_t i = 0; i < unique; ++i)
        {
            CSstEntry entry;
            entry.Read(ar, remaining);
            strings.push_back(std::move(entry));
        }
        CheckData(remaining == 0);
        return true; // at the end of its last CONTINUE
    }
    default:
        return false;
    }
    ar.Seek(end);
    return true;
}

const CWorkbookGlobals::CNumberFormat& CWorkbookGlobals::GetFormat(int xfIndex) const
{
    CheckData(xfIndex >= 0 && static_cast<size_t>(xfIndex) < xfs.size());
    if (m_numberFormats.size() != xfs.size())
        m_numberFormats.assign(xfs.size(), std::nullopt);
    std::optional<CNumberFormat>& format = m_numberFormats[static_cast<size_t>(xfIndex)];
    if (!format)
    {
        format.emplace();
        format->Format.formatId = xfs[static_cast<size_t>(xfIndex)].GetFormatId();
        auto code = numberFormats.find(format->Format.formatId);
        if (code != numberFormats.end())
            format->Format.formatCode = code->second;
        format->Format.dateSystem1904 = dateSystem1904;
        format->Look = Quillex::GetValueLook(format->Format);
    }
    return *format;
}

const Quillex::CCellNumberFormat& CWorkbookGlobals::GetNumberFormat(int xfIndex) const
{
    return GetFormat(xfIndex).Format;
}

Quillex::CValueLook CWorkbookGlobals::GetValueLook(int xfIndex) const
{
    return GetFormat(xfIndex).Look;
}

const Korv::CUnicodeString& CWorkbookGlobals::GetSheetName(std::int64_t bofOffset) const
{
    auto name = sheetNames.find(bofOffset);
    // A worksheet that no BOUNDSHEET names has no place in the workbook.
    CheckData(name != sheetNames.end());
    return name->second;
}
} // namespace Xls
