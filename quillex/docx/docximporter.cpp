#include "docx/docximporter.h"

#include "docx/docxmainimporter.h"
#include "docx/docxpackage.h"
#include "general/metadatainfo.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "metadata/officexmetadata.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"

#include <text/body.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>


namespace OXml
{
namespace
{

Text::IStyleCollection& PrepareBody(Text::ITextDocument& document)
{
    Text::IBody* body = document.GetBody();
    body->RemoveAllChildren();
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    Text::IStyleCollection* styles = body->GetStyleCollection();
    if (!styles)
        KORV_INTERNAL_ERROR();
    return *styles;
}

void AttachProperties(CDocxPackage& package, Text::ITextDocument& document)
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    if (package.ReadPropertyParts(info.Get(), true))
        document.SetAttribute(Quillex::metadataInfoClassName, info.Get());
}

// The writer reopens the kept package, always in the zip form: a zip source's own bytes, read
// once and never unpacked; a flat one saved as a zip in memory.
void KeepPackage(CDocxPackage& package, Text::ITextDocument& document, IProgressCallback* progress)
{
    Korv::CPtr<Quillex::CFileStorage> storage = package.GetPartFiles().GetSourceCopy();
    if (!storage)
    {
        package.SaveParts();
        storage = package.SaveZipInMemory(progress);
    }
    QlxUtils::CProgressStage(progress).Done();
    document.SetAttribute(docxPackageAttributeName, storage.Get());
}
} // namespace

CDocxImporter::CDocxImporter(const Korv::CUnicodeString& path, int packageKind, Text::ITextDocument* document,
                             IProgressCallback* progress)
    : m_path(path), m_packageKind(packageKind), m_document(document), m_progress(progress)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

void CDocxImporter::Import()
{
    RunPackageImport(m_path, *m_document, [this] { ImportPackage(); });
}

void CDocxImporter::ImportPackage()
{
    Text::ITextDocument& document = *m_document;
    Text::IStyleCollection& styles = PrepareBody(document);
    // Unpacking, the main part and keeping the package for the writer each take a share.
    QlxUtils::CCancelScope cancel(m_progress);
    QlxUtils::CProgressStage unpack(&cancel, 0, 15), body(&cancel, 15, 80), keep(&cancel, 80, 100);
    CDocxPackage package(m_path, m_packageKind, &unpack);
    // The source's bytes as they are, kept for the writer; its pictures are inflated from them
    // only when they are written.
    package.GetPartFiles().KeepSource();
    try
    {
        ImportParts(package, styles, body, keep);
    }
    catch (const Korv::CFileException& e)
    {
        package.CheckPartFileError(e);
        throw;
    }
}

void CDocxImporter::ImportParts(CDocxPackage& package, Text::IStyleCollection& styles,
                                QlxUtils::CProgressStage& body, QlxUtils::CProgressStage& keep)
{
    Text::ITextDocument& document = *m_document;
    package.GetStylesPart().ImportStyles(&styles, package.GetFormat());
    package.GetNumberingPart().MarkStyleLevels(&styles);
    {
        CWmlImportContext context(document.GetBody(), wmlStoryMain, package, package.GetMainPartRelationships());
        Korv::CPtr<CDocxMainImporter> handler(new CDocxMainImporter(context, &body));
        COXmlParser(handler.Get(), WordprocessingMLNamespaces).ParsePart(package.GetMainPartPath());
        context.Finish();
    }
    AttachProperties(package, document);
    KeepPackage(package, document, &keep);
    document.Normalize();
}
} // namespace OXml
