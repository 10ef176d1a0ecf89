/*
 * Gathers what start-up needs to offer OpenDocument into one constant table, odfModule, built from
 * the constant arrays above it. The steps set up and take down the module's tables, the filter
 * rows connect each format's name with its factory and preview, and the detection rows lead from a
 * media type to one of those same filter names. Apart from the small preview adapter, no logic
 * lives here.
 */
#include "odf/odfmodule.h"

#include "metadata/openofficemetadataformatfilter.h"
#include "odf/elementdata.h"
#include "odf/elementimporter.h"
#include "odf/odfdocumentinfo.h"
#include "odf/odffilters.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpreviewreader.h"

#include <korv/exception.h>
#include <quillex/errors.h>

#include <iterator>

namespace Odf
{
namespace
{
const Korv::CMessageText filterNameMessages[] = {
    {u"MSG_QLX_FILTER_ODT_NAME", u"OpenDocument text"},
    {u"MSG_QLX_FILTER_ODP_NAME", u"OpenDocument presentation"},
    {u"MSG_QLX_FILTER_ODS_NAME", u"OpenDocument spreadsheet"},
};

// Each row pairs a set-up function with the one that undoes it; a new table needs both, or its
// state outlives the module.
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Odf element data classes", &RegisterElementDataClasses, &UnregisterElementDataClasses},
    {"OpenDocument namespaces", &BuildOdfNamespaces, &DestroyOdfNamespaces},
    {"OpenDocument element-name map", &BuildElementNameMap, &DestroyElementNameMap},
    {"ZVK.Qlx.Odf.OdfInfo", &RegisterOdfDocumentInfo, &UnregisterOdfDocumentInfo},
    {"OpenDocument preview element sets", &BuildPreviewElementSets, &DestroyPreviewElementSets},
};

// Adapts ReadPreviewText to the preview callback. One function serves all three formats, since
// nothing of the format is passed on; the last argument is ignored.
Korv::CUnicodeString PreviewOdf(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {.name = Quillex::odtFilterName,
     .create = &Quillex::CreateOdtFilter,
     .preview = &PreviewOdf,
     .place = 10,
     .contentDetected = true},
    {.name = Quillex::odpFilterName,
     .create = &Quillex::CreateOdpFilter,
     .preview = &PreviewOdf,
     .place = 11,
     .contentDetected = true},
    {.name = Quillex::odsFilterName,
     .create = &Quillex::CreateOdsFilter,
     .preview = &PreviewOdf,
     .place = 12,
     .contentDetected = true},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {Quillex::odtMetadataFilterName, &Quillex::CreateOdtMetadataFilter, 7},
    {Quillex::odpMetadataFilterName, &Quillex::CreateOdpMetadataFilter, 8},
    {Quillex::odsMetadataFilterName, &Quillex::CreateOdsMetadataFilter, 9},
};
// Any other media type (a drawing, a formula) is of no supported format.
const Quillex::COdfMimeTypeRow mimeTypes[] = {
    {"application/vnd.oasis.opendocument.text", Quillex::odtFilterName},
    {"application/vnd.oasis.opendocument.presentation", Quillex::odpFilterName},
    {"application/vnd.oasis.opendocument.spreadsheet", Quillex::odsFilterName},
};
// A flat OpenDocument file (.fodt, .fods, .fodp) is one XML document in the office namespace.
const Quillex::CRefusedNamespaceRow refusedNamespaces[] = {
    {u"urn:oasis:names:tc:opendocument:xmlns:office:1.0", &Quillex::ERR_QLX_FLAT_ODF_UNSUPPORTED}};
const Quillex::CDetectionRows detection{.odfMimeTypes = mimeTypes, .refusedXmlNamespaces = refusedNamespaces};
} // namespace

// A const at namespace scope has internal linkage by default; the extern declaration in the
// included header is what makes this one visible to other sources.
const Quillex::CFormatModule odfModule{
    "odf", steps, filters, metadataFilters, nullptr, filterNameMessages, &detection};
} // namespace Odf
