/*
 * Recognises Word, Excel and PowerPoint packages by their main content type and leaves the reading
 * of their properties to COfficeXMetadata. The base class does the work from the strings its
 * constructor receives; the derived classes supply those constants and their list of extensions.
 * The create functions hand the filters out through the common interface.
 */
#include "metadata/officexmetadataformatfilter.h"

#include "general/fileprobes.h"
#include "metadata/officexmetadata.h"
#include "oxml/package.h"

#include <korv/exception.h>

#include <algorithm>

namespace Quillex
{
// The message is turned into text once, here, so the filter keeps the display name it had when it
// was constructed.
COfficeXMetadataFormatFilter::COfficeXMetadataFormatFilter(const char16_t* name, const char16_t* displayMessage,
                                                           const char16_t* defaultExtension,
                                                           std::vector<Korv::CUnicodeString> contentTypes)
    : m_name(name), m_displayName(Korv::CMessage(displayMessage).UnicodeStr()), m_defaultExtension(defaultExtension),
      m_contentTypes(std::move(contentTypes))
{
}

bool COfficeXMetadataFormatFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    try
    {
        // The zip probe comes first, so other files are turned away before a content type is
        // looked for. The handler covers file exceptions only; any other kind reaches the caller.
        if (!IsZipFile(path) || !GetZipPackageMainContentType(path, contentType))
            return false;
    }
    catch (const Korv::CFileException&)
    {
        return false; // a file that cannot be read is none of ours, as for the other filters
    }
    // The match is exact: a main type that is not listed, such as that of a macro-enabled
    // document, is refused even though the package has the same structure.
    return std::find(m_contentTypes.begin(), m_contentTypes.end(), contentType) != m_contentTypes.end();
}

// Does not repeat the check of CanReadFile. A package that lacks either property part raises an
// exception here instead of giving a partial result.
Korv::CPtr<IMetadataInfo> COfficeXMetadataFormatFilter::ReadMetadata(const Korv::CUnicodeString& path)
{
    return MetadataFormats::COfficeXMetadata().ReadOfficeXPropertiesFromPackage(path);
}

CDocXMetadataFormatFilter::CDocXMetadataFormatFilter()
    : COfficeXMetadataFormatFilter(
          docxMetadataFilterName, u"MSG_QLX_FILTER_WORDDOCX_NAME", u"docx",
          {u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"})
{
}

void CDocXMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    AppendExtensions(extensions, {u"docx"});
}

CXlsXMetadataFormatFilter::CXlsXMetadataFormatFilter()
    : COfficeXMetadataFormatFilter(
          xlsxMetadataFilterName, u"MSG_QLX_FILTER_XLSX_NAME", u"xlsx",
          {u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"})
{
}

void CXlsXMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    AppendExtensions(extensions, {u"xlsx"});
}

// Presentations and slide shows have different main types, so both are listed. The type decides,
// not the file's extension: a slide show renamed to "pptx" is still accepted.
CPptXMetadataFormatFilter::CPptXMetadataFormatFilter()
    : COfficeXMetadataFormatFilter(
          pptxMetadataFilterName, u"MSG_QLX_FILTER_PPTX_NAME", u"pptx",
          {u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
           u"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"})
{
}

void CPptXMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    AppendExtensions(extensions, {u"pptx", u"ppsx"});
}

Korv::CPtr<IMetadataFormatFilter> CreateDocxMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new CDocXMetadataFormatFilter);
}

Korv::CPtr<IMetadataFormatFilter> CreateXlsxMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new CXlsXMetadataFormatFilter);
}

Korv::CPtr<IMetadataFormatFilter> CreatePptxMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new CPptXMetadataFormatFilter);
}
} // namespace Quillex
