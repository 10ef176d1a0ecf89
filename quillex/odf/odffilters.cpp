#include "odf/odffilters.h"

#include "odf/odfdocumentinfo.h"
#include "odf/odfexporter.h"
#include "odf/odfimporter.h"
#include "odf/odfpackage.h"

#include "general/imagetools.h"
#include "general/keptpackage.h"
#include "general/progresscallbacks.h"

#include <text/document.h>

#include <korv/exception.h>

namespace Quillex
{
COdfFilter::COdfFilter(const char16_t* name, const char16_t* displayMessage, int type)
    : m_name(name), m_displayName(Korv::CMessage(displayMessage).UnicodeStr()), m_type(type)
{
    Odf::GetMimeType(type); // an unknown type is an internal error
}

bool COdfFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return Odf::ReadPackageMimeType(path) == Odf::GetMimeType(m_type);
}

bool COdfFilter::CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const
{
    if (m_type == Odf::odfText)
        return filterName != odpFilterName && filterName != odsFilterName;
    return filterName == m_name;
}

Korv::CUnicodeString COdfFilter::GetDefaultExtension() const
{
    return Odf::GetFileExtension(m_type);
}

void COdfFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(Odf::GetFileExtension(m_type));
}

void COdfFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Odf::COdfImporter(path, document, progress).Import();
    Korv::CPtr<Odf::CDocumentInfo> info(new Odf::CDocumentInfo(m_name));
    document->SetAttribute(u"Qlx.DocumentInfo.1", info.Get());
}

void COdfFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    // Metafiles played into the pictures ask the run's cancel, and cost a share of one budget.
    QlxUtils::CCancelScope cancel(progress);
    const Quillex::CMetafileBudget budget;
    Quillex::ExportFromKeptPackage([&] { Odf::COdfExporter(m_type, document, path, progress ? &cancel : nullptr).Export(); });
}

COdtFilter::COdtFilter() : COdfFilter(odtFilterName, u"MSG_QLX_FILTER_ODT_NAME", Odf::odfText) {}
COdpFilter::COdpFilter() : COdfFilter(odpFilterName, u"MSG_QLX_FILTER_ODP_NAME", Odf::odfPresentation) {}
COdsFilter::COdsFilter() : COdfFilter(odsFilterName, u"MSG_QLX_FILTER_ODS_NAME", Odf::odfSpreadsheet) {}

Korv::CPtr<ITextFormatFilter> CreateOdtFilter()
{
    return Korv::MakeObject<COdtFilter>();
}

Korv::CPtr<ITextFormatFilter> CreateOdpFilter()
{
    return Korv::MakeObject<COdpFilter>();
}

Korv::CPtr<ITextFormatFilter> CreateOdsFilter()
{
    return Korv::MakeObject<COdsFilter>();
}
} // namespace Quillex
