/*
 * Ties the binary workbook format into the library as a set of tables: message texts, start-up
 * steps, the text filter with its preview function, the metadata filter, and the stream names by
 * which a compound file is recognised. The exported module object at the end refers to these
 * tables, so they stand before it.
 */
#include "xls/xlsmodule.h"

#include "metadata/compoundmetadataformatfilter.h"
#include "xls/xlsdocumentinfo.h"
#include "xls/xlsfilter.h"
#include "xls/xlsformats.h"
#include "xls/xlspreviewreader.h"

#include <korv/exception.h>
#include <quillex/errors.h>

#include <iterator>

namespace Xls
{
namespace
{
const Korv::CMessageText messages[] = {
    {u"MSG_QLX_FILTER_XLS_NAME", u"Excel 97-2003 workbook"},
    {u"MSG_QLX_XLS_FORMULA_ERROR", u"#ERROR"},
    {u"ERR_QLX_XLS_SHEET_NAME", u"The sheet name \"%1\" cannot be stored in a workbook; the sheet keeps \"%2\"."},
    {u"ERR_QLX_XLS_OLD_VERSION_NOT_SUPPORTED",
     u"The workbook is in the format of Excel 5.0/95 (BIFF5) or older, which is not read (Excel 97 and later are)."},
};
// The stream table below keeps the address of this object, so it has to have static storage and be
// defined ahead of that table.
constexpr Korv::CError oldWorkbook{u"ERR_QLX_XLS_OLD_VERSION_NOT_SUPPORTED"};

// The extension and the fill pattern weights are constant tables, built by the compiler.
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Xls.XlsInfo", &RegisterDocumentInfo, &UnregisterDocumentInfo},
    {"ZVK.Qlx.Xls.Fmt", &RegisterFormatStorage, &UnregisterFormatStorage},
};

// A fresh reader is made for each call, so nothing carries over from one preview to the next. The
// third argument is not used.
Korv::CUnicodeString PreviewWorkbook(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return CPreviewReader().ReadPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::xlsFilterName,
     .create = &Quillex::CreateXlsFilter,
     .preview = &PreviewWorkbook,
     .place = 8,
     .contentDetected = true},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::xlsMetadataFilterName, &Quillex::CreateXlsMetadataFilter, 2},
};
// A workbook of the versions before 97 has a "Book" stream and is refused.
const Quillex::CCompoundStreamRow streams[] = {
    {3, u"Workbook", Quillex::xlsFilterName},
    {4, u"Book", nullptr, &oldWorkbook},
};
const Quillex::CDetectionRows detection{.compoundStreams = streams};
} // namespace

const Quillex::CFormatModule xlsModule{"xls", steps, filters, metadataFilters, nullptr, messages, &detection};
} // namespace Xls
