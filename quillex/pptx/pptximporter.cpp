/*
 * Fills a document from a presentation package and keeps the package for a later export. Import
 * hands the work to ImportPackage, which clears the body, opens the package and then takes slides,
 * masters and metadata from that one package object before storing its bytes as a document
 * attribute. Slides, notes, masters and layouts all pass through CSlideImporter, which is given
 * the part, the presentation and the block to fill.
 */
#include "pptx/pptximporter.h"

#include "drawingml/dmlparts.h"
#include "general/metadatainfo.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/texttools.h"
#include "metadata/officexmetadata.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "pptx/pptxtreetools.h"
#include "pptx/presentationpart.h"
#include "pptx/slideimporter.h"

#include <text/body.h>

#include <korv/exception.h>
#include <korv/file.h>

namespace OXml
{
CPptxImporter::CPptxImporter(const Korv::CUnicodeString& path, int kind, Text::ITextDocument* document,
                             IProgressCallback* progress)
    : m_path(path), m_kind(kind), m_document(document), m_progress(progress)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

CPptxImporter::~CPptxImporter() = default;

void CPptxImporter::Import()
{
    RunPackageImport(m_path, *m_document, [this] { ImportPackage(); });
}

void CPptxImporter::ImportPackage()
{
    Text::IBody* body = m_document->GetBody();
    // Earlier content goes first, since each slide's block is appended to the body.
    body->RemoveAllChildren();
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    if (!body->GetStyleCollection())
        KORV_INTERNAL_ERROR();
    // Unpacking, the slides, the masters and keeping the package each take a share.
    QlxUtils::CCancelScope cancel(m_progress);
    QlxUtils::CProgressStage unpack(&cancel, 0, 15), slides(&cancel, 15, 80), masters(&cancel, 80, 85),
        keep(&cancel, 85, 100);
    CPptxPackage package(m_path, m_kind, &unpack);
    try
    {
        ImportSlides(package, &slides);
        ImportMasters(package);
        masters.Done();
        ImportMetadata(package);
        KeepPackage(package, &keep);
    }
    catch (const Korv::CFileException& e)
    {
        package.CheckPartFileError(e);
        throw;
    }
    // Reached only when every step above has succeeded; an exception skips it.
    m_document->Normalize();
}

void CPptxImporter::ImportSlides(CPptxPackage& package, IProgressCallback* progress)
{
    CPresentationPart& presentation = package.GetPresentationPart();
    std::vector<CPresentationSlide*> slides;
    presentation.GetSlides(slides);
    Text::IBody* body = m_document->GetBody();
    const int count = static_cast<int>(slides.size());
    for (int i = 0; i < count; ++i)
    {
        if (!slides[static_cast<size_t>(i)])
            KORV_INTERNAL_ERROR();
        CPresentationSlide& slide = *slides[static_cast<size_t>(i)];
        Korv::CPtr<Text::IBlock> container = Quillex::AppendBlock(body);
        CSlideImporter(slide, presentation, container.Get()).Run();
        // Notes run on the same container as their slide, so slide and notes share one top-level
        // block.
        if (CNotesSlide* notes = slide.GetNotesSlide())
            CSlideImporter(*notes, presentation, container.Get()).Run();
        // With four slides the reports are 25, 50, 75 and 100, within the share from 15 to 80.
        QlxUtils::CProgressStage::Report(progress, 100 * (i + 1) / count);
    }
    Quillex::SetKeepFlag(body, true);
}

void CPptxImporter::ImportMasters(CPptxPackage& package)
{
    CPresentationPart& presentation = package.GetPresentationPart();
    std::vector<CMasterSlide*> masters;
    presentation.GetMasters(masters);
    std::vector<CSlidePart*> parts;
    for (CMasterSlide* master : masters)
    {
        if (!master)
            KORV_INTERNAL_ERROR();
        // Each master is followed by its own layouts: M1 with L1 and L2, then M2 with L3, gives
        // M1, L1, L2, M2, L3.
        parts.push_back(master);
        parts.insert(parts.end(), master->GetLayouts().begin(), master->GetLayouts().end());
    }
    // Both of these masters are optional, so null is passed over here, while a null in the list
    // above is an error.
    for (CMasterSlide* master : {presentation.GetNotesMaster(), presentation.GetHandoutMaster()})
        if (master)
            parts.push_back(master);
    Text::IAuxBody* aux = m_document->GetBody()->CreateAuxBody();
    if (!aux)
        KORV_INTERNAL_ERROR();
    for (CSlidePart* part : parts)
        CSlideImporter(*part, presentation, aux).Run();
    Quillex::SetKeepFlag(aux, true);
}

void CPptxImporter::ImportMetadata(CPptxPackage& package)
{
    const CRelationships& relationships = package.GetPackageRelationships();
    const Korv::CUnicodeString extended = MetadataFormats::FindExtendedPropertiesTarget(relationships);
    const Korv::CUnicodeString core = MetadataFormats::FindCorePropertiesTarget(relationships);
    // Both parts are needed for the read; when either is missing, the import goes on and the
    // document gets no metadata attribute here.
    if (extended.IsEmpty() || core.IsEmpty())
        return;
    Korv::CPtr<Quillex::CMetadataInfo> info = MetadataFormats::COfficeXMetadata().ReadOfficeXProperties(extended, core);
    m_document->SetAttribute(Quillex::metadataInfoClassName, info.Get());
}

// The exporter always finds a zip package: a single-file source is kept in the zip form.
void CPptxImporter::KeepPackage(CPptxPackage& package, IProgressCallback* progress)
{
    Korv::CPtr<Quillex::CFileStorage> storage;
    if (m_kind == CPackage::zipKind)
        storage = package.GetPartFiles().KeepSource();
    else
    {
        package.CPackage::SaveParts();
        storage = package.SaveZipInMemory(progress);
    }
    // The exporter looks for the package under this same attribute name and fails without it.
    m_document->SetAttribute(packageAttributeName, storage.Get());
    // KeepSource is given no progress callback, so for a zip source this is the stage's only
    // report.
    QlxUtils::CProgressStage::Report(progress, 100);
}
} // namespace OXml
