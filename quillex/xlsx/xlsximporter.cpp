/*
 * Turns a workbook package into tables of the document's main body. The shared strings are parsed
 * first because the cells of the sheets refer to them by index; then the sheets follow in workbook
 * order, each with its drawing and comments. Metadata and the source package are attached at the
 * end. Progress is divided in advance by part size, and the stages must be taken in the order in
 * which they were weighed.
 */
#include "xlsx/xlsximporter.h"

#include "drawingml/dmlparts.h"
#include "general/metadatainfo.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/texttools.h"
#include "metadata/officexmetadata.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagefiles.h"
#include "xlsx/sharedstringsimporter.h"
#include "xlsx/sheetimporter.h"
#include "xlsx/workbook.h"
#include "xlsx/xlsxattributes.h"

#include <text/body.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

namespace OXml
{
namespace
{
// A missing part counts as 0, so weighing does not fail on it; the error is left to the step that
// needs the part.
std::int64_t PartSize(const Korv::CUnicodeString& path)
{
    if (path.IsEmpty() || !PartFileExists(path))
        return 0;
    return GetPartFileSize(path);
}

void ParsePart(const Korv::CUnicodeString& path, IXMLParserContentHandler* handler)
{
    COXmlParser(handler, SpreadsheetMLNamespaces).ParsePart(path);
}
} // namespace

CXlsxImporter::CXlsxImporter(const Korv::CUnicodeString& path, Text::ITextDocument* document,
                             IProgressCallback* progress)
    : m_path(path), m_document(document), m_progress(progress)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

void CXlsxImporter::Import()
{
    RunPackageImport(m_path, *m_document, [this] { ImportPackage(); });
}

// Sizes of 50, 100 and 50 give the weights 25, 50 and 25. Division rounds down, so three equal
// parts get 33 each and the sum stays at or below 100. The calculation is in 64 bits, which keeps
// size * 100 from overflowing for large parts.
std::vector<int> CXlsxImporter::WeighStages(const CXlsxPackage& package) const
{
    std::vector<std::int64_t> sizes{PartSize(package.GetWorkbook().GetSharedStringsTarget())};
    for (const CWorkbookSheet& sheet : package.GetWorkbook().GetSheets())
        sizes.push_back(PartSize(sheet.Target));
    std::int64_t total = 0;
    for (const std::int64_t size : sizes)
        total += size;
    std::vector<int> weights;
    for (const std::int64_t size : sizes)
        weights.push_back(total > 0 ? static_cast<int>(size * 100 / total) : 0);
    return weights;
}

void CXlsxImporter::ImportPackage()
{
    Text::IBody* body = m_document->GetBody();
    body->RemoveAllChildren();
    CXlsxPackage package(m_path);
    try
    {
        // The stages below report through this object rather than straight to the caller's
        // callback.
        QlxUtils::CCancelScope cancel(m_progress);
        const std::vector<int> weights = WeighStages(package);
        int from = 0;
        size_t stage = 0;
        // Hands out adjoining progress ranges: weights 25, 50 and 25 become 0 to 25, 25 to 75 and
        // 75 to 100. It must be called once for the shared strings and once for each sheet; at()
        // throws if it is called more often.
        auto nextStage = [&] {
            const int to = from + weights.at(stage++);
            QlxUtils::CProgressStage result(&cancel, from, to);
            from = to;
            return result;
        };

        const CXlsxStyles& styles = package.GetStyles();
        QlxUtils::CProgressStage stringsStage = nextStage();
        Korv::CPtr<CSharedStringsImporter> sharedStrings(new CSharedStringsImporter(styles, &stringsStage));
        const Korv::CUnicodeString stringsPath = package.GetWorkbook().GetSharedStringsTarget();
        // A workbook without shared strings is valid: the importer object then stays empty, and
        // its stage was taken with weight 0.
        if (!stringsPath.IsEmpty())
            ParsePart(stringsPath, sharedStrings.Get());
        stringsStage.Done();

        const std::vector<CWorkbookSheet> sheets = package.GetWorkbook().GetSheets();
        int commentIndex = 0;
        for (const CWorkbookSheet& sheet : sheets)
        {
            // Taken before the content type is tested, so a skipped sheet still uses up its own
            // weight and the later sheets keep theirs.
            QlxUtils::CProgressStage sheetStage = nextStage();
            CheckFileData(!sheet.Target.IsEmpty());
            // Sheets of other kinds, such as chart sheets, give no table here, but they remain in
            // the kept package.
            if (package.GetContentTypes().GetRequiredPartContentType(sheet.Target) != WorksheetContentType)
                continue;
            Korv::CPtr<CSheetImporter> importer(new CSheetImporter(body, sheet, sharedStrings.Get(), styles,
                                                                   package.GetTheme(), &sheetStage, package.GetFolder(),
                                                                   package.GetWorkbook().IsDate1904()));
            ParsePart(sheet.Target, importer.Get());
            // The table is built after the whole part has been parsed, and the drawing and
            // comments are imported once it is there.
            importer->BuildTable();
            importer->ImportDrawing();
            importer->ImportComments(commentIndex);
            sheetStage.Done();
        }
        Quillex::SetKeepFlag(body, true);
        ImportMetadata(package);
    }
    catch (const Korv::CFileException& e)
    {
        package.CheckPartFileError(e);
        throw;
    }
    // Reached only when the import went through, so a failed one does not attach the package.
    // Normalize comes last, after all content and attributes are in place.
    StorePackage(package);
    m_document->Normalize();
}

void CXlsxImporter::ImportMetadata(CXlsxPackage& package)
{
    const CRelationships& relationships = package.GetPackageRelationships();
    const Korv::CUnicodeString extended = MetadataFormats::FindExtendedPropertiesTarget(relationships);
    const Korv::CUnicodeString core = MetadataFormats::FindCorePropertiesTarget(relationships);
    // Both property parts are needed. If either is missing the document simply gets no metadata,
    // which is not an error.
    if (extended.IsEmpty() || core.IsEmpty())
        return;
    Korv::CPtr<Quillex::CMetadataInfo> info = MetadataFormats::COfficeXMetadata().ReadOfficeXProperties(extended, core);
    m_document->SetAttribute(Quillex::metadataInfoClassName, info.Get());
}

// The source package itself: the export writes the worksheets and the shared strings anew over
// their entries, so keeping them costs only their bytes.
void CXlsxImporter::StorePackage(CXlsxPackage& package)
{
    // CXlsxExporter::Export looks for this storage under the same attribute name and cannot work
    // without it.
    const Korv::CPtr<Quillex::CFileStorage> storage = package.GetPartFiles().KeepSource();
    if (!storage)
        KORV_INTERNAL_ERROR();
    m_document->SetAttribute(xlsxPackageAttributeName, storage.Get());
}
} // namespace OXml
