/*
 * Describes the RTF format to the library as one constant record, built from static tables of
 * start-up steps, a text filter, a metadata filter and message texts.
 */
#include "rtf/rtfmodule.h"

#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtffilter.h"
#include "rtf/rtfmetadatafilter.h"
#include "rtf/rtfpreview.h"
#include "rtf/rtfrangedexporters.h"
#include "rtf/rtfstartup.h"
#include "rtf/rtfstorage.h"

namespace Rtf
{
namespace
{
const Korv::CMessageText messages[] = {{u"MSG_QLX_FILTER_RTF_NAME", u"Rich Text Format documents"}};
// Each step pairs a set-up function with the one that undoes it, so a new step needs both.
const Korv::CStaticInitializer steps[] = {
    {"RTF tables", &AddRtfTables, &RemoveRtfTables},
    {"ZVK.Qlx.Rtf storages", &RegisterRtfStorages, &UnregisterRtfStorages},
    {"RTF ranged exporter factory", &AddRangedExporterFactory, &RemoveRangedExporterFactory},
    {"ZVK.Qlx.Rtf.RtfDocumentInfoClass", &RegisterRtfDocumentInfo, &UnregisterRtfDocumentInfo},
};
const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::rtfFilterName,
     .create = &Quillex::CreateRtfFilter,
     .preview = &ReadRtfPreview,
     .place = 0,
     .fallbackPlace = 0},
};
// A metadata filter has a name and a create function too, but no preview.
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::rtfMetadataFilterName, &Quillex::CreateRtfMetadataFilter, 1},
};
} // namespace

const Quillex::CFormatModule rtfModule{"rtf", steps, filters, metadataFilters, nullptr, messages};
} // namespace Rtf
