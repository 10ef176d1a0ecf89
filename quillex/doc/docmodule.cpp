#include "doc/docmodule.h"

#include "doc/docblockstorage.h"
#include "doc/docfib.h"
#include "doc/docparser.h"
#include "doc/docpreview.h"
#include "doc/docstorage.h"
#include "doc/footnoteanchor.h"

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
    {"ZVK.Qlx.Doc.Block", &RegisterDocBlockStorage, &UnregisterDocBlockStorage},
    {"ZVK.Qlx.Doc.Fn", &RegisterDocStorages, &UnregisterDocStorages},
    {"ZVK.Qlx.Doc storages", &RegisterDocKeptStorages, &UnregisterDocKeptStorages},
    {"Word binary messages", &AddDocMessages, &RemoveDocMessages},
};
const Quillex::CTextFilterEntry filters[] = {
    {u"WordDocFilter", nullptr, &ReadDocPreview},
};
} // namespace

const Quillex::CFormatModule docModule{"doc", steps, filters};
} // namespace Doc
