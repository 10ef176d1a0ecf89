/*
 * Tells OpenDocument texts, presentations and spreadsheets apart by their declared media type and
 * leaves the reading of the metadata to COpenOfficeMetadata. One base class serves them all: its
 * kind number selects the row of a table that holds the media type and the extension, and the
 * derived classes merely fix the kind and the names.
 */
#include "metadata/openofficemetadataformatfilter.h"

#include "general/fileprobes.h"
#include "metadata/openofficemetadata.h"

#include <korv/exception.h>

namespace Quillex
{
namespace
{
struct COdfKind
{
    const char* mimeType;
    const char16_t* extension;
};
// Indexed by the kind constants, so the rows must keep their order: 0 text, 1 presentation, 2
// spreadsheet.
const COdfKind odfKinds[] = {
    {"application/vnd.oasis.opendocument.text", u"odt"},
    {"application/vnd.oasis.opendocument.presentation", u"odp"},
    {"application/vnd.oasis.opendocument.spreadsheet", u"ods"},
};
} // namespace

COpenOfficeMetadataFormatFilter::COpenOfficeMetadataFormatFilter(const char16_t* name, const char16_t* displayMessage,
                                                                 int kind)
    : m_name(name), m_displayName(Korv::CMessage(displayMessage).UnicodeStr()), m_kind(kind)
{
    // Keeps the later table lookups, which do not check the index, within bounds; a kind of 3 is a
    // programming error.
    if (kind < textKind || kind > spreadsheetKind)
        KORV_INTERNAL_ERROR();
}

bool COpenOfficeMetadataFormatFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    // The memory handler stands before the general one, so running out of memory is passed on and
    // not reported as a file of another format.
    try
    {
        // The whole media type must match, so a text template, whose type continues with
        // "-template", is not taken for a text.
        return ReadOdfMimetype(path) == Korv::CString(odfKinds[m_kind].mimeType);
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
}

Korv::CUnicodeString COpenOfficeMetadataFormatFilter::GetDefaultExtension() const
{
    return odfKinds[m_kind].extension;
}

void COpenOfficeMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    // The single extension comes from the same row as the default one, so the two cannot differ.
    AppendExtensions(extensions, {odfKinds[m_kind].extension});
}

Korv::CPtr<IMetadataInfo> COpenOfficeMetadataFormatFilter::ReadMetadata(const Korv::CUnicodeString& path)
{
    return MetadataFormats::COpenOfficeMetadata().ReadOdfMetaFromPackage(path);
}

COdtMetadataFormatFilter::COdtMetadataFormatFilter()
    : COpenOfficeMetadataFormatFilter(odtMetadataFilterName, u"MSG_QLX_FILTER_ODT_NAME", textKind)
{
}

COdpMetadataFormatFilter::COdpMetadataFormatFilter()
    : COpenOfficeMetadataFormatFilter(odpMetadataFilterName, u"MSG_QLX_FILTER_ODP_NAME", presentationKind)
{
}

COdsMetadataFormatFilter::COdsMetadataFormatFilter()
    : COpenOfficeMetadataFormatFilter(odsMetadataFilterName, u"MSG_QLX_FILTER_ODS_NAME", spreadsheetKind)
{
}

Korv::CPtr<IMetadataFormatFilter> CreateOdtMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new COdtMetadataFormatFilter);
}

Korv::CPtr<IMetadataFormatFilter> CreateOdpMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new COdpMetadataFormatFilter);
}

Korv::CPtr<IMetadataFormatFilter> CreateOdsMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new COdsMetadataFormatFilter);
}
} // namespace Quillex
