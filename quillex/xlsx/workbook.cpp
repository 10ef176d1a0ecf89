/*
 * Opens a workbook package and holds its main parts for as long as the package lives. The package
 * relationships lead to the workbook part, whose own relationships lead to the theme and the
 * styles, so the parts load in that order. Reading the workbook resolves each listed sheet to its
 * part file once, and later lookups use that list. Damage in the file is reported as a file error,
 * while asking for something that was never loaded is an internal error.
 */
#include "xlsx/workbook.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

namespace OXml
{
const char16_t* const SpreadsheetMainContentType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char16_t* const WorksheetContentType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char16_t* const SharedStringsContentType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// The slash is added here, so the segment comes without one: "theme" gives the namespace followed
// by "/theme".
Korv::CUnicodeString MakeOfficeRelationshipType(const char16_t* lastSegment)
{
    return Korv::CUnicodeString(OfficeRelationshipsNamespaceUri) + u"/" + lastSegment;
}

CWorkbookPart::CWorkbookPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : m_document(std::make_unique<COXmlFileDocument>(path, SpreadsheetMLNamespaces, false)),
      m_relationships(path, CRelationships::partLevel, packageFolder)
{
    // Reading needs both the document and the relationships, which the initialisers have set up by
    // now.
    Read();
}

void CWorkbookPart::Read()
{
    const CXMLElement root = m_document->GetRoot();
    if (root.IsEmpty())
        ThrowXmlError();
    const CXMLElement sheets = root.GetChild(u"sheets");
    // The records keep the order of the file. Children with another name are passed over, and a
    // list left with no sheet at all is refused below.
    for (CXMLElement sheet = sheets.GetFirstChildElement(); !sheet.IsEmpty(); sheet = sheet.GetNextSiblingElement())
    {
        if (sheet.GetName() != u"sheet")
            continue;
        CWorkbookSheet record;
        record.Target = m_relationships.GetPartTarget(sheet.GetRequiredValue(u"r:id"));
        record.SheetId = sheet.GetRequiredInt64Attribute(u"sheetId");
        CheckFileData(record.SheetId >= 0);
        record.Name = sheet.GetRequiredValue(u"name");
        m_sheets.push_back(std::move(record));
    }
    CheckFileData(!m_sheets.empty());
    // Unlike sheets, workbookPr may be missing, and the date flag is then false.
    const CXMLElement properties = root.FindChild(u"workbookPr");
    m_date1904 = !properties.IsEmpty() && properties.GetBoolAttribute(u"date1904", false);
}

// Ids are not checked for duplicates when read, so the first match decides. Callers should pass an
// id taken from GetSheets, as an unknown one counts as a program error and not as a bad file.
CWorkbookSheet CWorkbookPart::FindSheet(std::int64_t sheetId) const
{
    for (const CWorkbookSheet& sheet : m_sheets)
        if (sheet.SheetId == sheetId)
            return sheet;
    KORV_INTERNAL_ERROR();
}

Korv::CUnicodeString CWorkbookPart::GetSharedStringsTarget() const
{
    return m_relationships.FindTargetByType(MakeOfficeRelationshipType(u"sharedStrings"));
}

CXlsxPackage::CXlsxPackage(const Korv::CUnicodeString& path) : CPackage(path, zipKind)
{
    OpenWorkbook();
}

CXlsxPackage::CXlsxPackage(const void* zipBytes, size_t size) : CPackage(zipBytes, size)
{
    OpenWorkbook();
}

void CXlsxPackage::OpenWorkbook()
{
    const Korv::CUnicodeString main = GetPackageRelationships().FindTargetByType(OfficeDocumentRelationshipType);
    CheckFileData(!main.IsEmpty());
    try
    {
        // The styles receive a raw pointer to the theme, so the theme has to be loaded first;
        // without one the pointer is null. The styles object is created even when the workbook
        // names no styles part, so GetStyles works after every successful opening.
        m_workbook = std::make_unique<CWorkbookPart>(main, GetFolder());
        const Korv::CUnicodeString theme =
            m_workbook->GetRelationships().FindTargetByType(MakeOfficeRelationshipType(u"theme"));
        if (!theme.IsEmpty())
            m_theme = std::make_unique<CThemePart>(theme);
        const Korv::CUnicodeString styles =
            m_workbook->GetRelationships().FindTargetByType(MakeOfficeRelationshipType(u"styles"));
        m_styles = std::make_unique<CXlsxStyles>(styles, m_theme.get());
    }
    catch (const Korv::CFileException& e)
    {
        // If this check does not raise an error of its own, the original exception goes on
        // unchanged.
        CheckPartFileError(e); // a part missing or unreadable in the package is damage
        throw;
    }
}

// The styles go before the theme because they were given a pointer to it.
CXlsxPackage::~CXlsxPackage()
{
    // Before the base deletes the folder.
    m_styles.reset();
    m_theme.reset();
    m_workbook.reset();
}

// The theme and the styles are not written here.
void CXlsxPackage::SaveParts()
{
    GetWorkbook().GetDocument().Save();
    GetWorkbook().GetRelationships().Save();
    CPackage::SaveParts();
}

CWorkbookPart& CXlsxPackage::GetWorkbook()
{
    if (!m_workbook)
        KORV_INTERNAL_ERROR();
    return *m_workbook;
}

const CWorkbookPart& CXlsxPackage::GetWorkbook() const
{
    if (!m_workbook)
        KORV_INTERNAL_ERROR();
    return *m_workbook;
}

const CXlsxStyles& CXlsxPackage::GetStyles() const
{
    if (!m_styles)
        KORV_INTERNAL_ERROR();
    return *m_styles;
}
} // namespace OXml
