#include "html/htmlmodule.h"

#include "html/htmldocumentinfo.h"
#include "html/htmlfilter.h"
#include "html/htmlimporter.h"
#include "html/htmlnullabletypes.h"
#include "html/htmlstorages.h"
#include "html/htmltag.h"

namespace Html
{
namespace
{
// Messages first; the value tables read the system colours once; the tag table is sorted once.
const Korv::CStaticInitializer steps[] = {
    {"ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT", &RegisterHtmlMessages, &UnregisterHtmlMessages},
    {"ZVK.Qlx.Html.Tag", &RegisterHtmlStorages, &UnregisterHtmlStorages},
    {"HTML value tables", &InitHtmlValueTables, &TermHtmlValueTables},
    {"HTML tag table", &InitHtmlTagTable, &TermHtmlTagTable},
    {"ZVK.Qlx.Html.HtmlDocumentInfoClass", &RegisterHtmlDocumentInfo, &UnregisterHtmlDocumentInfo},
};
const Quillex::CTextFilterEntry filters[] = {
    {u"HtmlFilter", &Quillex::CreateHtmlFilter, &Quillex::ReadHtmlPreview},
};
} // namespace

const Quillex::CFormatModule htmlModule{"html", steps, filters};
} // namespace Html
