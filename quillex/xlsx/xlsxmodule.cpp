#include "xlsx/xlsxmodule.h"

#include "metadata/officexmetadataformatfilter.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxdocumentinfo.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxpreviewreader.h"

#include <korv/exception.h>

#include <iterator>

#include <quillex/errors.h>

namespace OXml
{
namespace
{
const Korv::CMessageText xlsxNameMessage[] = {{u"MSG_QLX_FILTER_XLSX_NAME", u"Excel workbook"}};

// The column letters and the worksheet element order are constant tables, built by the compiler.
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Xlsx attribute classes", &RegisterXlsxAttributes, &UnregisterXlsxAttributes},
    {"ZVK.Qlx.Xlsx.XlsxInfo", &RegisterXlsxDocumentInfo, &UnregisterXlsxDocumentInfo},
};

Korv::CUnicodeString PreviewWorkbook(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadXlsxPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::xlsxFilterName,
     .create = &Quillex::CreateXlsxFilter,
     .preview = &PreviewWorkbook,
     .place = 9,
     .contentDetected = true},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::xlsxMetadataFilterName, &Quillex::CreateXlsxMetadataFilter, 5},
};
// There is no single-file workbook row: such a package is of no supported format.
const Quillex::CContentTypeRow contentTypes[] = {
    {false, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
     Quillex::xlsxFilterName},
};
// SpreadsheetML 2003, which is refused by its own error.
const Quillex::CRefusedNamespaceRow refusedNamespaces[] = {
    {u"urn:schemas-microsoft-com:office:spreadsheet", &Quillex::ERR_QLX_XML_OFFICE_2003_UNSUPPORTED}};
const Quillex::CDetectionRows detection{.contentTypes = contentTypes,
                                        .refusedXmlNamespaces = refusedNamespaces};
} // namespace

const Quillex::CFormatModule xlsxModule{"xlsx",  steps,           filters,   metadataFilters,
                                        nullptr, xlsxNameMessage, &detection};
} // namespace OXml
