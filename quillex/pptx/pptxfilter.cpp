/*
 * Offers presentation packages as a text format: the base class runs import and export for both
 * package forms, asking the derived filter through GetPackageKind which form to use, and
 * CPptxFilter supplies the zip form, its names and its file test. Import and Export each build an
 * importer or exporter object for a single run.
 */
#include "pptx/pptxfilter.h"

#include "general/fileprobes.h"
#include "general/keptpackage.h"
#include "oxml/package.h"
#include "pptx/presentationpart.h"
#include "pptx/pptxdocumentinfo.h"
#include "pptx/pptxexporter.h"
#include "pptx/pptximporter.h"

#include <korv/exception.h>

namespace Quillex
{
namespace
{
const Korv::CMessage pptxDisplayName{u"MSG_QLX_FILTER_PPTX_NAME"};
} // namespace

bool GetPptxZipMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    // The zip test goes first; when it fails, contentType is left as the caller passed it.
    return IsZipFile(path) && ::GetZipPackageMainContentType(path, contentType);
}

bool CPptxFilterBase::CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const
{
    return filterName == pptxFilterName || filterName == pptxXmlFilterName;
}

void CPptxFilterBase::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                             IProgressCallback* progress, Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    OXml::CPptxImporter(path, GetPackageKind(), document, progress).Import();
    // Attached after the import has run, so a failed import attaches no document information. It
    // records the name of the concrete filter.
    Korv::CPtr<OXml::CPptxDocumentInfo> info(new OXml::CPptxDocumentInfo(GetName()));
    document->SetAttribute(u"Qlx.DocumentInfo.1", info.Get());
}

void CPptxFilterBase::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                             IProgressCallback* progress, Korv::IObject*)
{
    Quillex::ExportFromKeptPackage([&] { OXml::CPptxExporter(document, path, GetPackageKind(), progress).Export(); });
}

Korv::CUnicodeString CPptxFilter::GetName() const
{
    return pptxFilterName;
}

bool CPptxFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    // Being a zip file is not enough: a word-processing package is one too, but its main part has
    // another content type.
    return GetPptxZipMainContentType(path, contentType) &&
           (contentType == OXml::PresentationMainContentType || contentType == OXml::SlideShowMainContentType);
}

Korv::CUnicodeString CPptxFilter::GetDisplayName() const
{
    return pptxDisplayName.UnicodeStr();
}

Korv::CUnicodeString CPptxFilter::GetDefaultExtension() const
{
    return u"pptx";
}

void CPptxFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(u"pptx");
    extensions.Add(u"ppsx");
}

int CPptxFilter::GetPackageKind() const
{
    return OXml::CPackage::zipKind;
}

Korv::CPtr<ITextFormatFilter> CreatePptxFilter()
{
    return Korv::MakeObject<CPptxFilter>();
}
} // namespace Quillex
