// The plain-text preview of a workbook, read from its records without building a document:
// each worksheet's name, then its cells, tabs between columns and line ends between rows.
#pragma once

#include "xls/xlsrecords.h"

#include <korv/string.h>

#include <map>
#include <vector>

namespace Xls
{
class CPreviewReader
{
public:
    Korv::CUnicodeString ReadPreviewText(const Korv::CUnicodeString& path, int maxLength);
    // The same over the workbook stream's bytes.
    Korv::CUnicodeString ReadPreviewText(Korv::CArchive& ar, int maxLength);

private:
    void ReadSheet(Korv::CArchive& ar, std::int64_t bofOffset, int maxLength);
    void StepTo(int row, int column);
    Quillex::CCellNumberFormat GetNumberFormat(int xfIndex) const;
    bool IsFull(int maxLength) const { return m_output.Length() >= maxLength; }

    Korv::CUnicodeString m_output;
    std::vector<Korv::CUnicodeString> m_strings;
    std::vector<CXfRecord> m_xfs;
    std::map<int, Korv::CUnicodeString> m_numberFormats;
    std::map<std::int64_t, Korv::CUnicodeString> m_sheetNames;
    bool m_dateSystem1904 = false;
    int m_column = 0;
    int m_row = 0;
};
} // namespace Xls
