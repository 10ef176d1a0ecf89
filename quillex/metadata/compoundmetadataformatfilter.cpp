#include "metadata/compoundmetadataformatfilter.h"

#include "general/metadatainfo.h"
#include "metadata/compoundmetadata.h"

#include <ole/compoundfile.h>

#include <korv/exception.h>

namespace Quillex
{
CCompoundBasedMetadataFormatFilter::CCompoundBasedMetadataFormatFilter(const char16_t* name, const char16_t* displayMessage,
                                                                       const char16_t* defaultExtension)
    : m_name(name), m_displayName(Korv::CMessage(displayMessage).UnicodeStr()), m_defaultExtension(defaultExtension)
{
}

Korv::CPtr<IMetadataInfo> CCompoundBasedMetadataFormatFilter::ReadMetadata(const Korv::CUnicodeString& path)
{
    Korv::CPtr<IMetadataInfo> info(new CMetadataInfo);
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    MetadataFormats::ReadSummaryPropertySets(file.Root(), info.Get());
    return info;
}

CPptMetadataFormatFilter::CPptMetadataFormatFilter()
    : CCompoundBasedMetadataFormatFilter(pptMetadataFilterName, u"MSG_QLX_FILTER_PPT_NAME", u"ppt")
{
}

bool CPptMetadataFormatFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return IsCompoundFileWithStream(path, u"PowerPoint Document");
}

void CPptMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    AppendExtensions(extensions, {u"ppt", u"pps"});
}

CXlsMetadataFormatFilter::CXlsMetadataFormatFilter()
    : CCompoundBasedMetadataFormatFilter(xlsMetadataFilterName, u"MSG_QLX_FILTER_XLS_NAME", u"xls")
{
}

bool CXlsMetadataFormatFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return IsCompoundFileWithStream(path, u"Workbook");
}

void CXlsMetadataFormatFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    AppendExtensions(extensions, {u"xls"});
}

Korv::CPtr<IMetadataFormatFilter> CreatePptMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new CPptMetadataFormatFilter);
}

Korv::CPtr<IMetadataFormatFilter> CreateXlsMetadataFilter()
{
    return Korv::CPtr<IMetadataFormatFilter>(new CXlsMetadataFormatFilter);
}
} // namespace Quillex
