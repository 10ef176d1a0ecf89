/*
 * Plugs PowerPoint binary presentations into the text filter interface by handing each job on:
 * reading goes to Ppt::CImporter, writing to Ppt::CExporter, and recognition to a look for the
 * document stream in a compound file. CPptFilter adds no fields of its own, so whatever an export
 * needs from the earlier import travels on the Text::ITextDocument.
 */
#include "ppt/pptfilter.h"

#include "general/progresscallbacks.h"
#include "metadata/metadataformatfilter.h"
#include "ppt/pptdocumentinfo.h"
#include "ppt/pptexporter.h"
#include "ppt/pptimporter.h"

#include <korv/exception.h>

namespace Quillex
{
namespace
{
const Korv::CMessage pptDisplayName{u"MSG_QLX_FILTER_PPT_NAME"};
} // namespace

Korv::CUnicodeString CPptFilter::GetName() const
{
    return pptFilterName;
}

bool CPptFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    return IsCompoundFileWithStream(path, Ppt::documentStreamName);
}

bool CPptFilter::CanExportDocumentFrom(const Korv::CUnicodeString& filterName) const
{
    return filterName == GetName();
}

Korv::CUnicodeString CPptFilter::GetDisplayName() const
{
    return pptDisplayName.UnicodeStr();
}

Korv::CUnicodeString CPptFilter::GetDefaultExtension() const
{
    return u"ppt";
}

void CPptFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(u"ppt");
    extensions.Add(u"pps");
}

void CPptFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Ppt::CImporter(document, path).Import(progress);
    document->SetAttribute(u"Qlx.DocumentInfo.1", Korv::CPtr<Ppt::CPptDocumentInfo>(new Ppt::CPptDocumentInfo).Get());
}

void CPptFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                        Korv::IObject*)
{
    // The copy of the kept file asks the run's cancel through this scope.
    QlxUtils::CCancelScope cancel(progress);
    // Without a callback the exporter is given null, not the address of a scope that wraps
    // nothing, so its own null check on progress still tells the two cases apart.
    Ppt::CExporter(document).Export(path, progress ? &cancel : nullptr);
}

Korv::CPtr<ITextFormatFilter> CreatePptFilter()
{
    return Korv::MakeObject<CPptFilter>();
}
} // namespace Quillex
