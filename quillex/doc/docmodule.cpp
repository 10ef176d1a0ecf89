/*
 * Gathers what the .doc format offers to the library into constant tables: messages, start-up
 * steps, a text filter, a metadata filter and a detection rule. The tables are private to this
 * file and reach the outside only through docModule, which refers to them, so they need static
 * storage. They stand before docModule because objects of one source file are initialised in the
 * order of their definitions.
 */
#include "doc/docmodule.h"

#include "doc/docblockstorage.h"
#include "doc/docdocumentinfo.h"
#include "doc/docfib.h"
#include "doc/docfilter.h"
#include "doc/docimporter.h"
#include "doc/docmetadatafilter.h"
#include "doc/docparser.h"
#include "doc/docpreview.h"
#include "doc/docrangedexporters.h"
#include "doc/docstorage.h"
#include "doc/wordoletools.h"
#include "word/footnoteanchor.h"

#include <iterator>

namespace Doc
{
namespace
{
// Apart from the filter's name, the keys are taken from the error constants themselves, so a text
// stays tied to its error if the identifier changes.
const Korv::CMessageText messages[] = {
    {u"MSG_QLX_FILTER_WORDDOC_NAME", u"Word 97-2003 document"},
    {ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED.Id(), u"The file is a Word template; templates are not supported."},
    {ERR_QLX_DOC_OLD_VERSION_NOT_SUPPORTED.Id(),
     u"The document is in the format of Word 6, Word 95 or older, which is not read (Word 97 and later are)."},
    {ERR_QLX_DOC_AUTOTEXT_NOT_SUPPORTED.Id(), u"The file is a Word AutoText file; AutoText files are not supported."},
    {ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED.Id(),
     u"The Word document was fast-saved; open it in Word and save it again without fast saves."},
    {ERR_QLX_WORD_OLE_NOT_INSTALLED.Id(), u"Microsoft Word is not installed, so the document could not be converted by it."},
    {ERR_QLX_WORD_OLE_VERSION_IS_INCOMPATIBLE.Id(), u"The installed Microsoft Word is too old to convert the document."},
    {ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME.Id(),
     u"No compatible Microsoft Word was found the last time, so the document was not converted by it."},
};

// Each step pairs a set-up function with the one that undoes it; a new table that is built at
// start-up needs both.
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Doc.DocInfo", &RegisterDocumentInfo, &UnregisterDocumentInfo},
    {"Quillex.DocFilterParameters", &Quillex::RegisterDocFilterParameters, &Quillex::UnregisterDocFilterParameters},
    {"ZVK.Qlx.Doc.Block", &RegisterDocBlockStorage, &UnregisterDocBlockStorage},
    {"ZVK.Qlx.Doc storages", &RegisterDocKeptStorages, &UnregisterDocKeptStorages},
    {"field keyword table", &BuildFieldTypeTable, &DestroyFieldTypeTable},
    {"revision sprm set", &BuildRevisionSprmSet, &DestroyRevisionSprmSet},
};
const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::docFilterName,
     .create = &Quillex::CreateDocFilter,
     .preview = &ReadDocPreview,
     .place = 1,
     .contentDetected = true},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::docMetadataFilterName, &Quillex::CreateDocMetadataFilter, 0},
};
// Ties a compound file holding a WordDocument stream to the .doc filter, the same stream that
// IsWordBinaryFile looks for.
const Quillex::CCompoundStreamRow streams[] = {{1, u"WordDocument", Quillex::docFilterName}};
const Quillex::CDetectionRows detection{.compoundStreams = streams};
} // namespace

// A const object is local to its source file by default; the extern declaration in the included
// header is what makes this one visible elsewhere.
const Quillex::CFormatModule docModule{"doc", steps, filters, metadataFilters, nullptr, messages, &detection};
} // namespace Doc
