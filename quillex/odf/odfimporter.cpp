#include "odf/odfimporter.h"

#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/texttoolsformats.h"
#include "metadata/openofficemetadata.h"
#include "odf/elementimporter.h"
#include "odf/mastersections.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlparseerrors.h"

#include <quillex/errors.h>
#include <text/body.h>

#include <korv/exception.h>
#include <korv/file.h>

namespace Odf
{
namespace
{
void ParseStream(COdfImportContext& context, const Korv::CUnicodeString& name, IProgressCallback* progress)
{
    context.Progress = progress;
    const Korv::CString bytes = context.Package->ReadFile(name);
    Korv::CMemoryFile input(bytes.Str(), bytes.Length());
    input.SetFileName(name);
    // Every block read asks whether to go on, also while an importer collects a large element whole.
    QlxUtils::CProgressFile asking(input);
    OXml::ParseKeepingErrors(new CInitialHandler(&context), OdfNamespaces, asking);
    context.PendingMarks.clear();
}
} // namespace

void CInitialHandler::StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase&, IElementParsingControl& control)
{
    Korv::CPtr<CElementImporter> importer = CreateElementImporter(name, m_context);
    CheckFileData(importer != nullptr);
    control.SetChildHandler(importer.Get());
}

COdfImporter::COdfImporter(const Korv::CUnicodeString& path, Text::ITextDocument* document, IProgressCallback* progress)
    : m_path(path), m_document(document), m_progress(progress)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

void COdfImporter::Import()
{
    OXml::RunPackageImport(m_path, *m_document, [this] { ImportPackage(); });
}

void COdfImporter::ImportPackage()
{
    QlxUtils::CCancelScope cancel(m_progress);
    m_document->CreateBody();
    m_document->DeleteAllAuxBodies();
    Text::IBody* body = m_document->GetBody();
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    Quillex::NormalizeDefaultFormats(body);

    COdfPackage package(m_path);
    if (package.Manifest->IsEncrypted(u"styles.xml") || package.Manifest->IsEncrypted(u"content.xml"))
        Korv::GenerateCheck(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);

    COdfImportContext context(m_document.Get(), &package);
    context.StylesExtraData = Korv::MakeObject<CStylesExtraData>();
    m_document->SetAttribute(stylesExtraDataAttributeName, context.StylesExtraData.Get());

    if (package.HasFile(u"styles.xml"))
        ParseStream(context, u"styles.xml", nullptr);
    CheckFileData(package.HasFile(u"content.xml"));
    ParseStream(context, u"content.xml", &cancel);
    // Spreadsheets and presentations have pages of their own.
    if (package.MimeType.Std().starts_with(GetMimeType(odfText).Std()))
        SplitBodyByMasterPages(context);
    context.AuxBlocks.MoveAuxBlocksToAuxBodies();
    if (package.HasFile(u"meta.xml"))
    {
        Korv::CPtr<Quillex::CMetadataInfo> info =
            MetadataFormats::COpenOfficeMetadata().ReadOdfMeta(package.GetFilePath(u"meta.xml"));
        m_document->SetAttribute(Quillex::metadataInfoClassName, info.Get());
    }
    // The source's bytes as they are: the writer reopens them in place and writes the two streams
    // anew, so nothing is re-packed here.
    m_document->SetAttribute(packageAttributeName, package.KeepSource().Get());
    m_document->Normalize();
}
} // namespace Odf
