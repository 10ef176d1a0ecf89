// The metadata filters of the Excel and PowerPoint binary files: the property sets of their compound
// files (the Word binary file's filter is the .doc module's).
#pragma once

#include "metadata/metadataformatfilter.h"

namespace Quillex
{
// The shell of the Excel and PowerPoint binary filters: a name, a display text looked up once and
// a default extension; the file test is the subclass's.
class CCompoundBasedMetadataFormatFilter : public CReadOnlyMetadataFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override { return m_name; }
    Korv::CUnicodeString GetDisplayName() const override { return m_displayName; }
    Korv::CUnicodeString GetDefaultExtension() const override { return m_defaultExtension; }
    // The property sets of the compound file; a file without them gives an empty object.
    Korv::CPtr<IMetadataInfo> ReadMetadata(const Korv::CUnicodeString& path) override;

protected:
    CCompoundBasedMetadataFormatFilter(const char16_t* name, const char16_t* displayMessage,
                                       const char16_t* defaultExtension);

private:
    Korv::CUnicodeString m_name;
    Korv::CUnicodeString m_displayName;
    Korv::CUnicodeString m_defaultExtension;
};

// "PptMetadataFilter": compound files with a "PowerPoint Document" stream.
class CPptMetadataFormatFilter : public CCompoundBasedMetadataFormatFilter
{
public:
    CPptMetadataFormatFilter();
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
};

// "XlsMetadataFilter": compound files with a "Workbook" stream.
class CXlsMetadataFormatFilter : public CCompoundBasedMetadataFormatFilter
{
public:
    CXlsMetadataFormatFilter();
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
};

constexpr const char16_t* pptMetadataFilterName = u"PptMetadataFilter";
constexpr const char16_t* xlsMetadataFilterName = u"XlsMetadataFilter";
Korv::CPtr<IMetadataFormatFilter> CreatePptMetadataFilter();
Korv::CPtr<IMetadataFormatFilter> CreateXlsMetadataFilter();
} // namespace Quillex
