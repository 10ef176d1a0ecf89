/*
 * Lists the format modules in one constant table, which start-up walks for their message texts,
 * for installing the modules and for their own start-up steps, so the row order decides the order
 * of all three.
 */
#include "library/formattable.h"

#include "doc/docmodule.h"
#include "docx/docxmodule.h"
#include "drawingml/dmlmodule.h"
#include "htmlfilter/htmlmodule.h"
#include "htmlonlibxml/htmlonlibxmlmodule.h"
#include "metadata/metadatamodule.h"
#include "mltd/mltdmodule.h"
#include "odf/odfmodule.h"
#include "officeart/officeartmodule.h"
#include "oxml/oxmlmodule.h"
#include "ppt/pptmodule.h"
#include "pptx/pptxmodule.h"
#include "rtf/rtfmodule.h"
#include "plaintext/plaintextmodule.h"
#include "word/wordmodule.h"
#include "xls/xlsmodule.h"
#include "xlsx/xlsxmodule.h"

namespace Quillex
{
namespace
{
// Holds addresses alone, so it is filled before any dynamic initialisation and can be read while
// the library's static object is still being constructed.
const CFormatModule* const formatTable[] = {
    &officeArtModule,
    &OXml::oxmlModule,
    &OXml::drawingMLModule,
    &wordModule,
    &MetadataFormats::metadataModule,
    &Rtf::rtfModule,
    &Doc::docModule,
    &OXml::docxModule,
    &OXml::pptxModule,
    &Ppt::pptModule,
    &OXml::xlsxModule,
    &Xls::xlsModule,
    &Odf::odfModule,
    &plainTextModule,
    &monolingualDocumentModule,
    &Html::htmlModule,
    &HtmlOnLibxml::htmlOnLibxmlModule,
};
} // namespace

std::span<const CFormatModule* const> GetFormatTable()
{
    return formatTable;
}
} // namespace Quillex
