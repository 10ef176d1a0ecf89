// "XlsFilter": workbooks in the binary format (.xls).
#pragma once

#include <quillex/filters.h>

namespace Quillex
{
class CXlsFilter : public ITextFormatFilter
{
public:
    bool IsForeignFormat() const override { return true; }
    Korv::CUnicodeString GetName() const override;
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    // Only its own documents.
    bool CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    // Also attaches the document information under "Qlx.DocumentInfo.1"; a cancel leaves none.
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
};

constexpr const char16_t* xlsFilterName = u"XlsFilter";
Korv::CPtr<ITextFormatFilter> CreateXlsFilter();
} // namespace Quillex

namespace Xls
{
// A compound file with a "Workbook" stream; never raises (but for lack of memory).
bool IsWorkbookFile(const Korv::CUnicodeString& path);
} // namespace Xls
