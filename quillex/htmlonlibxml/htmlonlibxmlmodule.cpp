#include "htmlonlibxml/htmlonlibxmlmodule.h"

#include "htmlonlibxml/htmlonlibxmlcssselector.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"
#include "htmlonlibxml/htmlonlibxmlstorages.h"
#include "htmlonlibxml/htmlonlibxmltagstable.h"

namespace HtmlOnLibxml
{
namespace
{
// The tag table, its kept-attribute table, the pseudo-classes and the plain-text block tags, then
// the storages' registered names. The value tables are the HTML module's, filled before these.
const Korv::CStaticInitializer steps[] = {
    {"libxml2 HTML tag table", &InitHtmlOnLibxmlTagTables, &TermHtmlOnLibxmlTagTables},
    {"libxml2 HTML pseudo-classes", &InitPseudoClassTable, &TermPseudoClassTable},
    {"libxml2 HTML plain-text block tags", &InitPlainTextBlockTags, &TermPlainTextBlockTags},
    {"HtmlOnLibxmlTagStorage", &RegisterHtmlOnLibxmlStorages, &UnregisterHtmlOnLibxmlStorages},
    {"Quillex.HtmlOnLibxmlFilterParameters", &RegisterHtmlOnLibxmlFilterClasses, &UnregisterHtmlOnLibxmlFilterClasses},
};
// Not in the collection until the host selects it in place of "HtmlFilter".
const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::htmlOnLibxmlFilterName,
     .create = &Quillex::CreateHtmlOnLibxmlFilter,
     .replaces = Quillex::htmlFilterName},
};
} // namespace

const Quillex::CFormatModule htmlOnLibxmlModule{"htmlonlibxml", steps, filters};
} // namespace HtmlOnLibxml
