#include "docx/docximporter.h"

#include "docx/docxmainimporter.h"
#include "docx/docxpackage.h"
#include "general/metadatainfo.h"
#include "general/storage.h"
#include "metadata/officexmetadata.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"

#include <text/body.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

namespace OXml
{
namespace
{
constexpr const char16_t* packageAttributeName = u"ZVK.Qlx.Docx.Package";
constexpr const char16_t* extendedPropertiesType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
constexpr const char16_t* corePropertiesType =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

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

// Only a package with both property parts gets properties. A part that cannot be read (a DTD,
// which is never loaded, malformed XML, a part that is missing) is left out of the document and of
// the package kept for the writer, with a warning; the text does not depend on it.
void AttachProperties(CDocxPackage& package, Text::ITextDocument& document)
{
    const CRelationships& relationships = package.GetPackageRelationships();
    const Korv::CUnicodeString extended = relationships.FindTargetByType(extendedPropertiesType);
    const Korv::CUnicodeString core = relationships.FindTargetByType(corePropertiesType);
    if (extended.IsEmpty() || core.IsEmpty())
        return;
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    bool any = false;
    const struct
    {
        Korv::CUnicodeString path;
        const char16_t* root;
        const CXMLNamespacesMap* map;
    } parts[] = {{extended, u"vt:properties", ExtendedPropertiesNamespaces},
                 {core, u"cp:coreproperties", CorePropertiesNamespaces}};
    for (const auto& part : parts)
    {
        Korv::CPtr<Quillex::CMetadataInfo> read(new Quillex::CMetadataInfo);
        bool failed = true;
        Korv::CallWarningOnException([&] {
            MetadataFormats::COfficeXMetadata().ReadOfficeXPropertyPart(part.path, part.root, part.map, *read);
            failed = false;
        });
        if (failed)
        {
            package.RemovePart(part.path);
            continue;
        }
        Korv::CArray<Korv::CUnicodeString> keys;
        read->GetKeys(keys);
        for (int i = 0; i < keys.GetSize(); ++i)
        {
            Korv::CUnicodeString value;
            read->GetValue(keys[i], value);
            info->SetValue(keys[i], value);
        }
        any = true;
    }
    if (any)
        document.SetAttribute(Quillex::metadataInfoClassName, info.Get());
}

// The writer reopens the package and writes a new main part, so the kept copy goes without it and
// is always in the zip form.
void KeepPackage(CDocxPackage& package, Text::ITextDocument& document, IProgressCallback* progress)
{
    Korv::FileSystem::Remove(package.GetMainPartPath());
    Korv::CTemporaryFileName temp(u"tmp");
    package.SaveParts();
    package.Save(temp.Name(), CPackage::zipKind, progress);
    Korv::CPtr<Quillex::CFileStorage> storage(new Quillex::CFileStorage(temp.Name()));
    document.SetAttribute(packageAttributeName, storage.Get());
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
    try
    {
        ImportPackage();
    }
    catch (const Korv::CUserException&)
    {
        m_document->CreateBody();
        m_document->DeleteAllAuxBodies();
        throw;
    }
    catch (const Korv::CFileException& e)
    {
        // A part that is not there; the file given itself missing is what it says.
        if (e.Kind() != Korv::CFileException::fileNotFound || e.FileName() == m_path)
            throw;
        CheckFileData(false);
    }
}

void CDocxImporter::ImportPackage()
{
    Text::ITextDocument& document = *m_document;
    Text::IStyleCollection& styles = PrepareBody(document);
    // Unpacking, the main part and keeping the package for the writer each take a share.
    QlxUtils::CProgressStage unpack(m_progress, 0, 15), body(m_progress, 15, 80), keep(m_progress, 80, 100);
    CDocxPackage package(m_path, m_packageKind, &unpack);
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
        Korv::CFile input(package.GetMainPartPath(), Korv::CFile::modeReadShared);
        COXmlParser(handler.Get(), WordprocessingMLNamespaces).Parse(input);
        context.Finish();
    }
    AttachProperties(package, document);
    KeepPackage(package, document, &keep);
    document.Normalize();
}
} // namespace OXml
