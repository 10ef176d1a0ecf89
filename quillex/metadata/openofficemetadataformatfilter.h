// The metadata filters of the OpenDocument packages: text, presentations and spreadsheets, told
// apart by the package's "mimetype" entry.
#pragma once

#include "metadata/metadataformatfilter.h"

namespace Quillex
{
class COpenOfficeMetadataFormatFilter : public CReadOnlyMetadataFormatFilter
{
public:
    // Kinds: 0 text, 1 presentation, 2 spreadsheet.
    static constexpr int textKind = 0;
    static constexpr int presentationKind = 1;
    static constexpr int spreadsheetKind = 2;

    Korv::CUnicodeString GetName() const override { return m_name; }
    // The package's "mimetype" entry is the kind's media type; never raises for a file that cannot
    // be read.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override { return m_displayName; }
    Korv::CUnicodeString GetDefaultExtension() const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    Korv::CPtr<IMetadataInfo> ReadMetadata(const Korv::CUnicodeString& path) override;

protected:
    COpenOfficeMetadataFormatFilter(const char16_t* name, const char16_t* displayMessage, int kind);

private:
    Korv::CUnicodeString m_name;
    Korv::CUnicodeString m_displayName;
    int m_kind;
};

// "OdtMetadataFilter"
class COdtMetadataFormatFilter : public COpenOfficeMetadataFormatFilter
{
public:
    COdtMetadataFormatFilter();
};

// "OdpMetadataFilter"
class COdpMetadataFormatFilter : public COpenOfficeMetadataFormatFilter
{
public:
    COdpMetadataFormatFilter();
};

// "OdsMetadataFilter"
class COdsMetadataFormatFilter : public COpenOfficeMetadataFormatFilter
{
public:
    COdsMetadataFormatFilter();
};

constexpr const char16_t* odtMetadataFilterName = u"OdtMetadataFilter";
constexpr const char16_t* odpMetadataFilterName = u"OdpMetadataFilter";
constexpr const char16_t* odsMetadataFilterName = u"OdsMetadataFilter";
Korv::CPtr<IMetadataFormatFilter> CreateOdtMetadataFilter();
Korv::CPtr<IMetadataFormatFilter> CreateOdpMetadataFilter();
Korv::CPtr<IMetadataFormatFilter> CreateOdsMetadataFilter();
} // namespace Quillex
