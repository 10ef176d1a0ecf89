/*
 * Gathers the library's set-up and tear-down into one Korv::CLibraryStartup object. Its table
 * pairs functions that register classes or fill tables with the functions that undo them, and
 * draws them from the general, Word, RTF, DOCX, DrawingML and metadata code. The functions are
 * merely named here; running them is left to CLibraryStartup. The caller becomes the sole owner of
 * the object.
 */
#include "general/startup.h"

#include "general/classes.h"
#include "general/messages.h"
#include "general/plaintextfilter.h"
#include "general/storage.h"
#include "general/texttools.h"
#include "general/xmlutil.h"

#include "doc/docblockstorage.h"
#include "doc/footnoteanchor.h"
#include "docx/docxdocumentinfo.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlformat.h"
#include "drawingml/dmlfield.h"
#include "metadata/metadatavocabulary.h"
#include "officeart/bliptypes.h"
#include "oxml/oxmlnamespaces.h"
#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfrangedexporters.h"
#include "rtf/rtfstartup.h"
#include "rtf/rtfstorage.h"
#include "word/wordstorages.h"

#include <xmltools/xmlcommonimpl.h>

namespace Quillex
{
// name and handle are handed on without being looked at.
std::unique_ptr<Korv::CLibraryStartup> StartLibrary(const char* name, const void* handle)
{
    // A new registered class or static table needs an entry with its label, its start function and
    // its undo function, in that order. Where there is nothing to build beforehand,
    // Korv::NothingToInitialize takes the start place, as for the style tools, which just have
    // something to release. The XML tools are no entry of the table but go in as the last two
    // arguments. The list's type is spelled out because make_unique cannot deduce it from bare
    // braces. The list is a temporary that ends with this statement.
    return std::make_unique<Korv::CLibraryStartup>(
        name, handle,
        std::initializer_list<Korv::CStaticInitializer>{
            {"framework messages", &AddFrameworkMessages, &RemoveFrameworkMessages},
            {"ZVK.Qlx.MetadataInfo", &RegisterMetadataInfo, &UnregisterMetadataInfo},
            {"Quillex.1, PreviewReader.1, Qlx.DocumentInfo.1", &RegisterEntryObjects, &UnregisterEntryObjects},
            {"storage objects", &RegisterStorageClasses, &UnregisterStorageClasses},
            {"style tools", &Korv::NothingToInitialize, &ReleaseStyleTools},
            {"Quillex.PlainTextFilterParameters", &RegisterPlainTextClasses, &UnregisterPlainTextClasses},
            {"DrawingML property element orders", &FillPropertiesElementOrders, &ClearPropertiesElementOrders},
            {"OfficeArt blip tables", &FillBlipTables, &ClearBlipTables},
            {"Office Open XML namespace maps", &OXml::BuildNamespaceMaps, &OXml::DestroyNamespaceMaps},
            {"RTF tables", &Rtf::AddRtfTables, &Rtf::RemoveRtfTables},
            {"metadata property tables", &MetadataFormats::BuildMetadataTables, &MetadataFormats::DestroyMetadataTables},
            {"ZVK.Qlx.Word.Field, ZVK.Qlx.Word.Bk, ZVK.Qlx.Doc.Aux", &RegisterWordStorages, &UnregisterWordStorages},
            {"ZVK.Qlx.Rtf storages", &Rtf::RegisterRtfStorages, &Rtf::UnregisterRtfStorages},
            {"DOCX attribute objects", &OXml::RegisterWmlAttributeObjects, &OXml::UnregisterWmlAttributeObjects},
            {"ZVK.Qlx.Docx.DocxInfo", &OXml::RegisterDocxDocumentInfo, &OXml::UnregisterDocxDocumentInfo},
            {"WordprocessingML property element orders", &OXml::FillWmlElementOrders, &OXml::ClearWmlElementOrders},
            {"ZVK.Qlx.DML.DrawingMLField", &OXml::RegisterDmlFieldClass, &OXml::UnregisterDmlFieldClass},
            {"ZVK.Qlx.Doc.Block", &Doc::RegisterDocBlockStorage, &Doc::UnregisterDocBlockStorage},
            {"RTF ranged exporter factory", &Rtf::AddRangedExporterFactory, &Rtf::RemoveRangedExporterFactory},
            {"ZVK.Qlx.Doc.Fn", &Doc::RegisterDocStorages, &Doc::UnregisterDocStorages},
            {"ZVK.Qlx.Rtf.RtfDocumentInfoClass", &Rtf::RegisterRtfDocumentInfo, &Rtf::UnregisterRtfDocumentInfo},
        },
        &InitializeXmlTools, &TerminateXmlTools);
}
} // namespace Quillex
