/*
 * Writes a document back into the workbook package stored in it as an attribute. The kept bytes
 * are opened as a package, the worksheets and shared strings are written into its parts, and the
 * result is saved to the target path as the last step. One shared strings exporter serves all
 * sheets, so its part can be written only after the last of them.
 */
#include "xlsx/xlsxexporter.h"

#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "oxml/oxmlcommon.h"
#include "xlsx/sharedstringsexporter.h"
#include "xlsx/sheetexporter.h"
#include "xlsx/workbook.h"
#include "xlsx/xlsxattributes.h"

#include <text/body.h>
#include <text/paragraph.h>

#include <korv/exception.h>
#include <korv/exportfile.h>

namespace OXml
{
CXlsxExporter::CXlsxExporter(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                             IProgressCallback* progress)
    : m_document(document), m_path(path), m_progress(progress)
{
    if (!document || !document->GetBody())
        KORV_INTERNAL_ERROR();
}

void CXlsxExporter::Export()
{
    // The attribute is set by CXlsxImporter::StorePackage. Without it there is nothing to write
    // into, so a document from elsewhere is an internal error.
    auto* storage = dynamic_cast<Quillex::CFileStorage*>(m_document->GetAttribute(xlsxPackageAttributeName));
    if (!storage)
        KORV_INTERNAL_ERROR();
    Korv::CheckExportTarget(m_path); // before any work: the package is written last
    // The stages split the progress into 70 percent for writing the sheets, 10 for checking the
    // copied entries and 20 for saving.
    QlxUtils::CProgressStage sheets(m_progress, 0, 70), check(m_progress, 70, 80), save(m_progress, 80, 100);
    // Read in place from the kept bytes.
    CXlsxPackage package(storage->bytes.Data(), static_cast<size_t>(storage->bytes.GetSize()));
    try
    {
        Write(package, sheets);
        package.SaveParts();
        package.GetPartFiles().CheckCopiedEntries(&check);
        package.Save(m_path, CPackage::zipKind, &save);
    }
    catch (const Korv::CFileException& e)
    {
        package.CheckPartFileError(e);
        // CheckPartFileError sees the file error first and may replace it; otherwise the original
        // exception goes on to the caller.
        throw;
    }
}

void CXlsxExporter::Write(CXlsxPackage& package, QlxUtils::CProgressStage& progress)
{
    CWorkbookPart& workbook = package.GetWorkbook();
    if (workbook.GetSharedStringsTarget().IsEmpty())
        package.CreatePart(workbook.GetRelationships(), u"sharedStrings.xml", MakeOfficeRelationshipType(u"sharedStrings"),
                           SharedStringsContentType);
    // Read again, because the part may have just been created above. A target that is still empty
    // means the creation did not take effect.
    const Korv::CUnicodeString stringsPath = workbook.GetSharedStringsTarget();
    if (stringsPath.IsEmpty())
        KORV_INTERNAL_ERROR();
    CSharedStringsExporter sharedStrings(package.GetStyles());
    Text::IBlock* body = m_document->GetBody();
    Text::IBlock* first = body->GetFirstChild();
    // A body whose single child is a paragraph holds no worksheet table. The sheet loop is then
    // skipped, but the shared strings part is still written.
    const bool noSheets = first && !first->GetNext() && dynamic_cast<Text::IParagraph*>(first);
    int count = 0, done = 0;
    for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext())
        ++count;
    if (!noSheets)
        for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext())
        {
            // Each child of the body must be a sheet here. The exporter gathers its strings in
            // sharedStrings, which is why that object lives outside the loop.
            CSheetExporter sheet(child, workbook, package.GetStyles(), package.GetTheme(), sharedStrings,
                                 package.GetFolder());
            sheet.WriteSheet();
            sheet.ExportDrawing();
            sheet.ExportComments();
            sheet.UpdateTableParts();
            progress.Report(++done, count);
        }
    sharedStrings.Write(stringsPath);
}
} // namespace OXml
