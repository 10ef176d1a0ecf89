/*
 * Ties the HTML filter's messages, start and stop functions and its one text filter entry into a
 * single constant descriptor for the library's start-up.
 */
#include "htmlfilter/htmlmodule.h"

#include "htmlfilter/htmldocumentinfo.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlfilter/htmlimporter.h"
#include "htmlfilter/htmlpreview.h"
#include "htmlfilter/htmlnullabletypes.h"
#include "htmlfilter/htmlstorages.h"
#include "htmlfilter/htmltag.h"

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
// Fields that are not named here keep their default values.
const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::htmlFilterName,
     .create = &Quillex::CreateHtmlFilter,
     .preview = &Quillex::ReadHtmlPreview,
     .place = 14,
     .fallbackPlace = 1},
};
} // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files link to this one.
const Quillex::CFormatModule htmlModule{"html", steps, filters, {}, nullptr, messages};
} // namespace Html
