#include "odf/odfexporter.h"

#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "odf/elementdata.h"
#include "odf/odfbodywriter.h"
#include "odf/odfexportcontext.h"
#include "odf/odfexporttree.h"
#include "odf/odfmetawriter.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"
#include "odf/odfstylesexporter.h"
#include "oxml/packagepartwriter.h"

#include <quillex/progress.h>
#include <text/block.h>
#include <text/document.h>
#include <xmltools/xmlwriter.h>

#include <korv/exception.h>
#include <korv/exportfile.h>

namespace Odf
{
using Korv::CUnicodeString;

COdfExporter::COdfExporter(int kind, Text::ITextDocument* document, const CUnicodeString& path,
                           IProgressCallback* progress)
    : m_kind(kind), m_document(document), m_path(path), m_progress(progress)
{
    GetMimeType(kind); // another kind is an internal error
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

COdfExporter::~COdfExporter()
{
    m_body.reset();
    m_styles.reset();
    m_context.reset();
    m_package.reset();
}

void COdfExporter::Export()
{
    Korv::CheckExportTarget(m_path); // before any work: the package is written last
    // Reopening the package, naming the styles and writing the two parts each take a share; nothing
    // is reported once the save has begun: the target is in place by its end, too late for a cancel.
    // The loops deep in the tree building poll the scope; the stages report through it.
    QlxUtils::CCancelScope cancel(m_progress);
    QlxUtils::CProgressStage open(&cancel, 0, 10), names(&cancel, 10, 40), parts(&cancel, 40, 80);
    OpenPackage();
    open.Done();
    m_context = std::make_unique<COdfExportContext>(m_kind, m_document.Get(), m_package.get());
    m_styles = std::make_unique<COdfStylesExporter>(m_document.Get());
    m_styles->CollectStyles();
    // The trees are built before anything is written: building names the automatic styles that
    // both parts write before their bodies.
    COdfBodyWriter bodies(*m_context, *m_styles);
    m_styles->BuildMasterPages(bodies, *m_context);
    m_body = bodies.BuildMainBody();
    names.Done();
    WriteStylesPart();
    parts.ReportProgress(50);
    WriteContentPart();
    WriteMetaPart(*m_package, m_document.Get());
    parts.Done();
    m_package->Save(m_path);
    m_body.reset();
    m_styles.reset();
    m_context.reset();
    m_package.reset();
}

void COdfExporter::OpenPackage()
{
    Korv::IObject* kept = m_document->GetAttribute(packageAttributeName);
    if (kept)
    {
        auto* storage = dynamic_cast<Quillex::CFileStorage*>(kept);
        if (!storage)
            KORV_INTERNAL_ERROR();
        // Read in place from memory; nothing of it is unpacked to disk. The kept bytes are the
        // source package (documents archived by earlier versions keep it without the two streams):
        // the streams the import turned into the document are written anew, never carried over.
        m_package = std::make_unique<COdfPackage>(storage->bytes.Data(), static_cast<size_t>(storage->bytes.GetSize()));
        for (const char16_t* rewritten : {u"styles.xml", u"content.xml"})
            m_package->RemoveFile(rewritten);
        m_package->DropPartsWithDocumentType();
    }
    else
        m_package = std::make_unique<COdfPackage>();
    m_package->MimeType = GetMimeType(m_kind);
    m_package->Manifest->SetMediaType(u"/", CUnicodeString::FromUtf8(m_package->MimeType.Str()));
}

void COdfExporter::WriteStylesPart()
{
    OXml::CPackagePartWriter writer(m_package->GetFilePath(u"styles.xml"), OdfNamespaces);
    {
        CXMLWriterElementScope root(writer, u"office:document-styles");
        m_styles->WriteFontFaceDecls(writer);
        m_styles->WriteCommonStyles(writer);
        m_styles->WriteStylesAutomaticStyles(writer);
        m_styles->WriteMasterStyles(writer);
    }
    writer.Close();
    m_package->Manifest->SetMediaType(u"styles.xml", u"text/xml");
}

void COdfExporter::WriteContentPart()
{
    OXml::CPackagePartWriter writer(m_package->GetFilePath(u"content.xml"), OdfNamespaces);
    {
        CXMLWriterElementScope root(writer, u"office:document-content");
        if (auto* scripts = dynamic_cast<CAtomElementData*>(m_document->GetAttribute(scriptsDataAttributeName)))
            writer.WriteElement(writer.GetDocument().LoadXml(scripts->Xml));
        m_styles->WriteFontFaceDecls(writer);
        m_styles->WriteContentAutomaticStyles(writer);
        CXMLWriterElementScope body(writer, u"office:body");
        m_body->Write(writer);
    }
    writer.Close();
    m_package->Manifest->SetMediaType(u"content.xml", u"text/xml");
}
} // namespace Odf
