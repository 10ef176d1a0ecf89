// What the globals substream holds that the import and the preview both read: the sheet names by
// their substream offsets, the number formats, the date system, the XF records and the shared
// strings.
#pragma once

#include "xls/xlsrecords.h"

#include <map>
#include <optional>
#include <vector>

namespace Xls
{
struct CWorkbookGlobals
{
    std::map<std::int64_t, Korv::CUnicodeString> sheetNames; // by the offset of the sheet's BOF
    std::map<int, Korv::CUnicodeString> numberFormats;       // by format id
    bool dateSystem1904 = false;
    std::vector<CXfRecord> xfs;
    std::vector<CSstEntry> strings;

    // Reads one of those records (the archive just behind its header) and leaves the archive at
    // the record's end, an SST's at the end of its last CONTINUE; false, reading nothing, for
    // another record. An encrypted workbook raises "ERR_QLX_ENCRYPTION_NOT_SUPPORTED".
    bool ReadRecord(const CRecordHeader& header, Korv::CArchive& ar);
    // The number format of an XF (the index as it is); one outside the table is damage. Made once
    // per XF: cells look it up rather than copy its format string.
    const Quillex::CCellNumberFormat& GetNumberFormat(int xfIndex) const;
    // What that format shows numbers as, decided with it.
    Quillex::CValueLook GetValueLook(int xfIndex) const;
    // The name of the sheet whose BOF is at the offset; none is damage.
    const Korv::CUnicodeString& GetSheetName(std::int64_t bofOffset) const;

private:
    // By XF index; emptied when an XF, FORMAT or DATE1904 record changes what they are made of.
    struct CNumberFormat
    {
        Quillex::CCellNumberFormat Format;
        Quillex::CValueLook Look = Quillex::CValueLook::number;
    };
    const CNumberFormat& GetFormat(int xfIndex) const;

    mutable std::vector<std::optional<CNumberFormat>> m_numberFormats;
};
} // namespace Xls
