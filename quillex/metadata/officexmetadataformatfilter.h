// The metadata filters of the Office Open XML zip packages: the core and extended properties of
// WordprocessingML, SpreadsheetML and PresentationML packages. The single-file XML form is no
// file of theirs.
#pragma once

#include "metadata/metadataformatfilter.h"

#include <vector>

namespace Quillex
{
class COfficeXMetadataFormatFilter : public CReadOnlyMetadataFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override { return m_name; }
    // A zip package whose main content type is exactly one of the filter's; false for a file that
    // cannot be read.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override { return m_displayName; }
    Korv::CUnicodeString GetDefaultExtension() const override { return m_defaultExtension; }
    Korv::CPtr<IMetadataInfo> ReadMetadata(const Korv::CUnicodeString& path) override;

protected:
    COfficeXMetadataFormatFilter(const char16_t* name, const char16_t* displayMessage, const char16_t* defaultExtension,
                                 std::vector<Korv::CUnicodeString> contentTypes);

private:
    Korv::CUnicodeString m_name;
    Korv::CUnicodeString m_displayName;
    Korv::CUnicodeString m_defaultExtension;
    std::vector<Korv::CUnicodeString> m_contentTypes;
};

// "DocxMetadataFilter"
class CDocXMetadataFormatFilter : public COfficeXMetadataFormatFilter
{
public:
    CDocXMetadataFormatFilter();
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
};

// "XlsxMetadataFilter"
class CXlsXMetadataFormatFilter : public COfficeXMetadataFormatFilter
{
public:
    CXlsXMetadataFormatFilter();
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
};

// "PptxMetadataFilter": presentations and slide shows, not templates.
class CPptXMetadataFormatFilter : public COfficeXMetadataFormatFilter
{
public:
    CPptXMetadataFormatFilter();
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
};

constexpr const char16_t* docxMetadataFilterName = u"DocxMetadataFilter";
constexpr const char16_t* xlsxMetadataFilterName = u"XlsxMetadataFilter";
constexpr const char16_t* pptxMetadataFilterName = u"PptxMetadataFilter";
Korv::CPtr<IMetadataFormatFilter> CreateDocxMetadataFilter();
Korv::CPtr<IMetadataFormatFilter> CreateXlsxMetadataFilter();
Korv::CPtr<IMetadataFormatFilter> CreatePptxMetadataFilter();
} // namespace Quillex
