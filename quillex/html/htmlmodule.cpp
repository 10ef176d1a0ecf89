/*
 * Describes the HTML format to the rest of the program as constant tables, gathered in one module
 * object. Each start-up step comes with the function that undoes it, and the single filter entry
 * carries its factory and its preview reader. The code here runs none of these functions: it only
 * hands out their addresses.
 */
#include "html/htmlmodule.h"

#include "html/htmldocumentinfo.h"
#include "html/htmlfilter.h"
#include "html/htmlimporter.h"
#include "html/htmlpreview.h"
#include "html/htmlnullabletypes.h"
#include "html/htmlstorages.h"
#include "html/htmltag.h"

namespace Html
{
namespace
{
const Korv::CMessageText messages[] = {
    {u"ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT", u"The clipboard HTML is damaged or has no marked fragment."},
    {u"MSG_QLX_FILTER_HTML_NAME", u"HTML pages"},
};
// The value tables read the system colours once; the tag table is sorted once.
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Html.Tag", &RegisterHtmlStorages, &UnregisterHtmlStorages},
    {"HTML value tables", &InitHtmlValueTables, &TermHtmlValueTables},
    {"HTML tag table", &InitHtmlTagTable, &TermHtmlTagTable},
    {"ZVK.Qlx.Html.HtmlDocumentInfoClass", &RegisterHtmlDocumentInfo, &UnregisterHtmlDocumentInfo},
};
// Designated initialisers must follow the declaration order of the struct's members.
const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::htmlFilterName,
     .create = &Quillex::CreateHtmlFilter,
     .preview = &Quillex::ReadHtmlPreview,
     .place = 14,
     .fallbackPlace = 1},
};
} // namespace

const Quillex::CFormatModule htmlModule{"html", steps, filters, {}, nullptr, messages};
} // namespace Html
