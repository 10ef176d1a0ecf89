/*
 * Connects the binary workbook format to the text filter interface. Reading runs through
 * Xls::CImporter and then attaches document information; writing goes to Xls::CExporter. The rest
 * answers questions about name, extension and readable files, and CreateXlsFilter hands out the
 * filter object.
 */
#include "xls/xlsfilter.h"

#include "metadata/metadataformatfilter.h"
#include "xls/xlsattributes.h"
#include "xls/xlsdocumentinfo.h"
#include "xls/xlsexporter.h"
#include "xls/xlsimporter.h"

#include <korv/exception.h>

namespace Xls
{
bool IsWorkbookFile(const Korv::CUnicodeString& path)
{
    return Quillex::IsCompoundFileWithStream(path, workbookStreamName);
}
} // namespace Xls

namespace Quillex
{
Korv::CUnicodeString CXlsFilter::GetName() const
{
    // CanExportDocumentFrom compares with this same constant, so the two must stay in step.
    return xlsFilterName;
}

bool CXlsFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return Xls::IsWorkbookFile(path);
}

bool CXlsFilter::CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const
{
    // CExporter needs the kept formats in the document, so a document that came through another
    // filter is turned down.
    return filterName == xlsFilterName;
}

Korv::CUnicodeString CXlsFilter::GetDisplayName() const
{
    return Korv::CMessage(u"MSG_QLX_FILTER_XLS_NAME").UnicodeStr();
}

Korv::CUnicodeString CXlsFilter::GetDefaultExtension() const
{
    return u"xls";
}

void CXlsFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(u"xls");
}

void CXlsFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Xls::CImporter(document).Import(path, progress);
    // Runs only once Import has returned, so an exception raised there skips the attachment.
    Korv::CPtr<Xls::CDocumentInfo> info(new Xls::CDocumentInfo);
    document->SetAttribute(u"Qlx.DocumentInfo.1", info.Get());
}

void CXlsFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    Xls::CExporter(document).Export(path, progress);
}

Korv::CPtr<ITextFormatFilter> CreateXlsFilter()
{
    return Korv::MakeObject<CXlsFilter>();
}
} // namespace Quillex
