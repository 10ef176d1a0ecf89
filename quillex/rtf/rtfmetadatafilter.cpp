/*
 * Presents RTF files to the metadata filter interface: recognition, display name and extensions
 * are answered by an RTF text filter held for this object's lifetime, while the properties come
 * from the info group's own reader.
 */
#include "rtf/rtfmetadatafilter.h"

#include "rtf/rtffilter.h"
#include "rtf/rtfmetadata.h"

namespace Quillex
{
CRtfMetadataFormatFilter::CRtfMetadataFormatFilter() : m_textFilter(CreateRtfFilter()) {}

Korv::CUnicodeString CRtfMetadataFormatFilter::GetName() const
{
    return rtfMetadataFilterName;
}

bool CRtfMetadataFormatFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return m_textFilter->CanReadFile(path);
}

Korv::CUnicodeString CRtfMetadataFormatFilter::GetDisplayName() const
{
    return m_textFilter->GetDisplayName();
}

Korv::CUnicodeString CRtfMetadataFormatFilter::GetDefaultExtension() const
{
    return m_textFilter->GetDefaultExtension();
}

void CRtfMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    m_textFilter->GetExtensions(extensions);
}

Korv::CPtr<IMetadataInfo> CRtfMetadataFormatFilter::ReadMetadata(const Korv::CUnicodeString& path)
{
    // Each call has a reader of its own, so no property of one file carries over to the next. The
    // returned pointer keeps the metadata after the reader is gone.
    MetadataFormats::CRtfMetadataFileParseImport reader;
    return reader.ReadFile(path);
}

Korv::CPtr<IMetadataFormatFilter> CreateRtfMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new CRtfMetadataFormatFilter);
}
} // namespace Quillex
