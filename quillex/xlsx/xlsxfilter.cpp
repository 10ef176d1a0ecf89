/*
 * Connects the workbook importer and exporter to the general filter interface. Import fills the
 * document and attaches the document information; export is limited to documents that came in
 * through this same filter, because it needs the package kept by the import.
 */
#include "xlsx/xlsxfilter.h"

#include "general/fileprobes.h"
#include "general/keptpackage.h"
#include "oxml/package.h"
#include "xlsx/workbook.h"
#include "xlsx/xlsxdocumentinfo.h"
#include "xlsx/xlsxexporter.h"
#include "xlsx/xlsximporter.h"

#include <korv/exception.h>

namespace Quillex
{
namespace
{
// Holds the message id; the text for it is in the message table of the xlsx module.
const Korv::CMessage xlsxDisplayName{u"MSG_QLX_FILTER_XLSX_NAME"};

} // namespace

Korv::CUnicodeString CXlsxFilter::GetName() const
{
    return xlsxFilterName;
}

// The tests run from left to right, so the main content type is asked for only once the file is
// known to be a ZIP. The extension plays no part.
bool CXlsxFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString contentType;
    return IsZipFile(path) && ::GetZipPackageMainContentType(path, contentType) &&
           contentType == OXml::SpreadsheetMainContentType;
}

bool CXlsxFilter::CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const
{
    return filterName == xlsxFilterName;
}

Korv::CUnicodeString CXlsxFilter::GetDisplayName() const
{
    return xlsxDisplayName.UnicodeStr();
}

Korv::CUnicodeString CXlsxFilter::GetDefaultExtension() const
{
    return u"xlsx";
}

void CXlsxFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(u"xlsx");
}

void CXlsxFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                         Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // An exception from the importer skips the lines below, so a failed import does not attach
    // document information.
    OXml::CXlsxImporter(path, document, progress).Import();
    Korv::CPtr<OXml::CXlsxDocumentInfo> info(new OXml::CXlsxDocumentInfo);
    document->SetAttribute(u"Qlx.DocumentInfo.1", info.Get());
}

void CXlsxFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                         Korv::IObject*)
{
    Quillex::ExportFromKeptPackage([&] { OXml::CXlsxExporter(document, path, progress).Export(); });
}

Korv::CPtr<ITextFormatFilter> CreateXlsxFilter()
{
    return Korv::MakeObject<CXlsxFilter>();
}
} // namespace Quillex
