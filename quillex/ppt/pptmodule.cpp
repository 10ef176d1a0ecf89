/*
 * Describes the PowerPoint binary format to the library in one constant, pptModule, built from
 * tables of start-up steps, filters, metadata filters, messages and detection rows. Detection goes
 * by the names of streams in a compound file: one row leads to the text filter, the other to the
 * encryption error. pptModule refers to the tables by array or pointer, so they have static
 * lifetime, and they stand before it in the file.
 */
#include "ppt/pptmodule.h"

#include "metadata/compoundmetadataformatfilter.h"
#include "ppt/pptdocumentinfo.h"
#include "ppt/pptfilter.h"
#include "ppt/pptpreview.h"
#include "ppt/pptstorages.h"

#include <korv/exception.h>
#include <quillex/errors.h>

#include <iterator>

namespace Ppt
{
namespace
{
const Korv::CMessageText pptNameMessage[] = {{u"MSG_QLX_FILTER_PPT_NAME", u"PowerPoint 97-2003 presentation"}};

const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Ppt.PptDocumentInfoClass", &RegisterPptDocumentInfo, &UnregisterPptDocumentInfo},
    {"ZVK.Qlx.Ppt storages", &RegisterPptStorages, &UnregisterPptStorages},
};

// Gives the path overload of ReadPreviewText the signature that the filter entry takes; the third
// argument is ignored.
Korv::CUnicodeString Preview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::pptFilterName,
     .create = &Quillex::CreatePptFilter,
     .preview = &Preview,
     .place = 5,
     .contentDetected = true},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::pptMetadataFilterName, &Quillex::CreatePptMetadataFilter, 3},
};
// An encrypted presentation keeps its properties in an "EncryptedSummary" stream: it is refused as
// encrypted before its records are read.
const Quillex::CCompoundStreamRow streams[] = {
    {0, u"EncryptedSummary", nullptr, &Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
    {2, u"PowerPoint Document", Quillex::pptFilterName}};
const Quillex::CDetectionRows detection{.compoundStreams = streams};
} // namespace

const Quillex::CFormatModule pptModule{"ppt",   steps,          filters,   metadataFilters,
                                       nullptr, pptNameMessage, &detection};
} // namespace Ppt
