// "PptxFilter": PresentationML packages in the zip form (.pptx, .ppsx), and what it shares with
// the single-file filter, which differs only in the package kind, the file test and the names.
#pragma once

#include <quillex/filters.h>

namespace Quillex
{
class CPptxFilterBase : public ITextFormatFilter
{
public:
    bool IsForeignFormat() const override { return true; }
    // The documents of either PresentationML filter, compared exactly.
    bool CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const override;
    // Also attaches the document information under "Qlx.DocumentInfo.1".
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;

protected:
    virtual int GetPackageKind() const = 0;
};

class CPptxFilter : public CPptxFilterBase
{
public:
    Korv::CUnicodeString GetName() const override;
    // A zip package whose main part is a presentation or a slide show.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    // Appends "pptx" and "ppsx".
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;

protected:
    int GetPackageKind() const override;
};

// The main content type of a zip package, when the file is one.
bool GetPptxZipMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);

constexpr const char16_t* pptxFilterName = u"PptxFilter";
constexpr const char16_t* pptxXmlFilterName = u"PptxXmlFilter";
Korv::CPtr<ITextFormatFilter> CreatePptxFilter();
} // namespace Quillex
