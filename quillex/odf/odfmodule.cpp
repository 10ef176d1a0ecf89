#include "odf/odfmodule.h"

#include "metadata/openofficemetadataformatfilter.h"
#include "odf/elementdata.h"
#include "odf/elementimporter.h"
#include "odf/odfdocumentinfo.h"
#include "odf/odffilters.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpreviewreader.h"

#include <korv/exception.h>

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

const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Odf element data classes", &RegisterElementDataClasses, &UnregisterElementDataClasses},
    {"OpenDocument namespaces", &BuildOdfNamespaces, &DestroyOdfNamespaces},
    {"OpenDocument element-name map", &BuildElementNameMap, &DestroyElementNameMap},
    {"ZVK.Qlx.Odf.OdfInfo", &RegisterOdfDocumentInfo, &UnregisterOdfDocumentInfo},
    {"OpenDocument preview element sets", &BuildPreviewElementSets, &DestroyPreviewElementSets},
};

Korv::CUnicodeString PreviewOdf(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    return ReadPreviewText(path, maxLength);
}

const Quillex::CTextFilterEntry filters[] = {
    {u"OdtFilter", &Quillex::CreateOdtFilter, &PreviewOdf},
    {u"OdpFilter", &Quillex::CreateOdpFilter, &PreviewOdf},
    {u"OdsFilter", &Quillex::CreateOdsFilter, &PreviewOdf},
};
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {u"OdtMetadataFilter", &Quillex::CreateOdtMetadataFilter},
    {u"OdpMetadataFilter", &Quillex::CreateOdpMetadataFilter},
    {u"OdsMetadataFilter", &Quillex::CreateOdsMetadataFilter},
};
} // namespace

const Quillex::CFormatModule odfModule{"odf", steps, filters, metadataFilters, nullptr, filterNameMessages};
} // namespace Odf
