/*
 * Connects the two WordprocessingML filters with the importer and exporter. Import and export are
 * shared in the base class, and the package kind that each filter returns selects the zip or the
 * single-file form. Recognition goes by the content type of the package's main part, not by the
 * file extension, and neither filter accepts the other's form.
 */
#include "docx/docxfilters.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxexporter.h"
#include "docx/docximporter.h"
#include "docx/docxpackage.h"
#include "general/keptpackage.h"
#include "general/fileprobes.h"
#include "oxml/package.h"

#include <korv/exception.h>

namespace Quillex
{
namespace
{
const Korv::CMessage docxDisplayName{u"MSG_QLX_FILTER_WORDDOCX_NAME"};
const Korv::CMessage docxXmlDisplayName{u"MSG_QLX_FILTER_DOCX_XML_NAME"};

// The zip probe comes first, so a file that is no zip is never opened as a package and leaves
// contentType as it was.
bool HasZipMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    return IsZipFile(path) && ::GetZipPackageMainContentType(path, contentType);
}
} // namespace

void CDocxFilterBase::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(GetDefaultExtension());
}

void CDocxFilterBase::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                             IProgressCallback* progress, Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    OXml::CDocxImporter importer(path, GetPackageKind(), document, progress);
    importer.Import();
}

void CDocxFilterBase::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                             IProgressCallback* progress, Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // The lambda holds the arguments by reference, so it has to run before this call returns.
    Quillex::ExportFromKeptPackage([&] { OXml::ExportDocx(document, path, GetPackageKind(), progress); });
}

Korv::CUnicodeString CDocxFilter::GetName() const
{
    return docxFilterName;
}

bool CDocxFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    return HasZipMainContentType(path, contentType) && contentType == OXml::WordMainPartContentType;
}

Korv::CUnicodeString CDocxFilter::GetDisplayName() const
{
    return docxDisplayName.UnicodeStr();
}

Korv::CUnicodeString CDocxFilter::GetDefaultExtension() const
{
    return u"docx";
}

void CDocxFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                         Korv::IObject* parameters)
{
    // The information is attached only once the import has succeeded; an exception leaves the
    // document without it. The single-file filter has no such step.
    CDocxFilterBase::Import(document, path, progress, parameters);
    Korv::CPtr<OXml::CDocxDocumentInfo> info(new OXml::CDocxDocumentInfo);
    document->SetAttribute(u"Qlx.DocumentInfo.1", info.Get());
}

int CDocxFilter::GetPackageKind() const
{
    return OXml::CPackage::zipKind;
}

Korv::CUnicodeString CDocxXmlFilter::GetName() const
{
    return docxXmlFilterName;
}

bool CDocxXmlFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    // A zip package whose main content type can be read is refused whatever that type is, so a
    // zipped workbook is neither filter's file. The reset below clears what the zip probe may have
    // left.
    if (HasZipMainContentType(path, contentType))
        return false;
    contentType = {};
    return ::GetFlatPackageMainContentType(path, contentType) && contentType == OXml::WordMainPartContentType;
}

Korv::CUnicodeString CDocxXmlFilter::GetDisplayName() const
{
    return docxXmlDisplayName.UnicodeStr();
}

Korv::CUnicodeString CDocxXmlFilter::GetDefaultExtension() const
{
    return u"xml";
}

int CDocxXmlFilter::GetPackageKind() const
{
    return OXml::CPackage::flatKind;
}

Korv::CPtr<ITextFormatFilter> CreateDocxFilter()
{
    return Korv::MakeObject<CDocxFilter>();
}

Korv::CPtr<ITextFormatFilter> CreateDocxXmlFilter()
{
    return Korv::MakeObject<CDocxXmlFilter>();
}
} // namespace Quillex
