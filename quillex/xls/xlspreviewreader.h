// The plain-text preview of a workbook, read from its records without building a document:
// each worksheet's name, then its cells, tabs between columns and line ends between rows.
#pragma once

#include "xls/xlsglobals.h"

#include <korv/string.h>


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
    bool IsFull(int maxLength) const { return m_output.Length() >= maxLength; }

    Korv::CUnicodeString m_output;
    CWorkbookGlobals m_globals;
    int m_column = 0;
    int m_row = 0;
};
} // namespace Xls
