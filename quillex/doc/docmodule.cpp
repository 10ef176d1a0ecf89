#include "doc/docmodule.h"

#include "doc/docblockstorage.h"
#include "doc/docdocumentinfo.h"
#include "doc/docfilter.h"
#include "doc/docimporter.h"
#include "doc/docfib.h"
#include "doc/docparser.h"
#include "doc/docpreview.h"
#include "doc/docrangedexporters.h"
#include "doc/docstorage.h"
#include "doc/footnoteanchor.h"
#include "doc/wordoletools.h"

#include <iterator>

namespace Doc
{
namespace
{
const Korv::CMessageText docMessages[] = {
    {ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED.Id(), u"The file is a Word template; templates are not supported."},
    {ERR_QLX_DOC_AUTOTEXT_NOT_SUPPORTED.Id(), u"The file is a Word AutoText file; AutoText files are not supported."},
    {ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED.Id(),
     u"The Word document was fast-saved; open it in Word and save it again without fast saves."},
};

void AddDocMessages()
{
    Korv::AddMessageTexts(docMessages, std::size(docMessages));
}

void RemoveDocMessages()
{
    Korv::RemoveMessageTexts(docMessages, std::size(docMessages));
}

const Korv::CStaticInitializer steps[] = {
    {"Word automation errors", &AddWordOleMessages, &RemoveWordOleMessages},
    {"ZVK.Qlx.Doc.DocInfo", &RegisterDocumentInfo, &UnregisterDocumentInfo},
    {"MSG_QLX_FILTER_WORDDOC_NAME", &Quillex::AddDocFilterMessages, &Quillex::RemoveDocFilterMessages},
    {"Quillex.DocFilterParameters", &Quillex::RegisterDocFilterParameters, &Quillex::UnregisterDocFilterParameters},
    {"ZVK.Qlx.Doc.Block", &RegisterDocBlockStorage, &UnregisterDocBlockStorage},
    {"ZVK.Qlx.Doc.Fn", &RegisterDocStorages, &UnregisterDocStorages},
    {"ZVK.Qlx.Doc storages", &RegisterDocKeptStorages, &UnregisterDocKeptStorages},
    {"Word binary messages", &AddDocMessages, &RemoveDocMessages},
    {"field keyword table", &BuildFieldTypeTable, &DestroyFieldTypeTable},
    {"revision sprm set", &BuildRevisionSprmSet, &DestroyRevisionSprmSet},
};
const Quillex::CTextFilterEntry filters[] = {
    {u"WordDocFilter", &Quillex::CreateDocFilter, &ReadDocPreview},
};
} // namespace

const Quillex::CFormatModule docModule{"doc", steps, filters};
} // namespace Doc
