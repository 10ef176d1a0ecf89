// The text filters of WordprocessingML packages: "WordDocXFilter" for the zip form and
// "DocxXmlFilter" for the single-file XML form.
#pragma once

#include <quillex/filters.h>

namespace Quillex
{
// Holds what the zip and single-file forms share; a derived class adds its name, extension, file
// check and package kind.
class CDocxFilterBase : public ITextFormatFilter
{
public:
    bool IsForeignFormat() const override { return true; }
    // The source format does not matter, because the exporter builds a new package for a document
    // that has none kept.
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    // The writer is not wired yet: the internal error.
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;

protected:
    // Asked by both Import and Export, so a filter reads and writes the same form. The two filters
    // here return zipKind and flatKind of CPackage.
    virtual int GetPackageKind() const = 0;
};

class CDocxFilter : public CDocxFilterBase
{
public:
    Korv::CUnicodeString GetName() const override;
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    // Also attaches the document information under "Qlx.DocumentInfo.1".
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;

protected:
    int GetPackageKind() const override;
};

// Inherits Import unchanged, so documents read from the single-file form do not get the document
// information that CDocxFilter attaches.
class CDocxXmlFilter : public CDocxFilterBase
{
public:
    Korv::CUnicodeString GetName() const override;
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    bool WritesText() const override { return true; }

protected:
    int GetPackageKind() const override;
};

// CDocxDocumentInfo passes this same name to its base class, so both follow a change made here.
constexpr const char16_t* docxFilterName = u"WordDocXFilter";
constexpr const char16_t* docxXmlFilterName = u"DocxXmlFilter";
Korv::CPtr<ITextFormatFilter> CreateDocxFilter();
Korv::CPtr<ITextFormatFilter> CreateDocxXmlFilter();
} // namespace Quillex
