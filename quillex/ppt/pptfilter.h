// "PptFilter": PowerPoint binary presentations (.ppt, .pps). Export works only on documents that
// this filter imported: it rewrites their kept records.
#pragma once

#include <quillex/filters.h>

namespace Quillex
{
class CPptFilter : public ITextFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override;
    // A compound file with a "PowerPoint Document" stream; never raises.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    bool CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    // Appends "ppt" and "pps".
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    // Attaches the document information only when the import succeeded.
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
};

constexpr const char16_t* pptFilterName = u"PptFilter";
Korv::CPtr<ITextFormatFilter> CreatePptFilter();
} // namespace Quillex
