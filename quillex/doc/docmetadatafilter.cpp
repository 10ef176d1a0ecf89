/*
 * Presents the metadata reader of Word binary files as a metadata filter. Questions about names,
 * extensions and readability go to the functions shared with the .doc text filter, so both give
 * the same answers, and only ReadMetadata does work of its own.
 */
#include "doc/docmetadatafilter.h"

#include "doc/docfilter.h"
#include "doc/docmetadata.h"
#include "general/metadatainfo.h"

namespace Quillex
{
Korv::CUnicodeString CDocMetadataFormatFilter::GetName() const
{
    return docMetadataFilterName;
}

// The .doc text filter's answers, body for body.
bool CDocMetadataFormatFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return CanReadDocFile(path);
}

Korv::CUnicodeString CDocMetadataFormatFilter::GetDisplayName() const
{
    return GetDocDisplayName();
}

Korv::CUnicodeString CDocMetadataFormatFilter::GetDefaultExtension() const
{
    return GetDocDefaultExtension();
}

void CDocMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    AppendDocExtensions(extensions);
}

Korv::CPtr<IMetadataInfo> CDocMetadataFormatFilter::ReadMetadata(const Korv::CUnicodeString& path)
{
    Korv::CPtr<IMetadataInfo> info(new CMetadataInfo);
    // The reader is a temporary that lets go of the info when ReadFile ends; an exception from it
    // leaves the caller without a partly filled info.
    MetadataFormats::CDocMetadata().ReadFile(path, info.Get());
    return info;
}

Korv::CPtr<IMetadataFormatFilter> CreateDocMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new CDocMetadataFormatFilter);
}
} // namespace Quillex
