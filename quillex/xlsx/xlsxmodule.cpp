#include "xlsx/xlsxmodule.h"

#include "metadata/officexmetadataformatfilter.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxdocumentinfo.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxpreviewreader.h"

#include <korv/exception.h>

#include <iterator>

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
    {u"XlsxFilter", &Quillex::CreateXlsxFilter, &PreviewWorkbook},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {u"XlsxMetadataFilter", &Quillex::CreateXlsxMetadataFilter},
};
} // namespace

const Quillex::CFormatModule xlsxModule{"xlsx", steps, filters, metadataFilters, nullptr, xlsxNameMessage};
} // namespace OXml
