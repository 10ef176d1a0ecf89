// A workbook package: the workbook part with its ordered sheet list, the theme and the styles,
// loaded when the package is opened and alive as long as it is.
#pragma once

#include "drawingml/themepart.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/package.h"
#include "oxml/relationships.h"
#include "xlsx/xlsxstyles.h"

#include <korv/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace OXml
{
extern const char16_t* const SpreadsheetMainContentType;
extern const char16_t* const WorksheetContentType;
extern const char16_t* const SharedStringsContentType;

// The relationship type of the officeDocument relationships namespace with the last segment.
Korv::CUnicodeString MakeOfficeRelationshipType(const char16_t* lastSegment);

struct CWorkbookSheet
{
    // The part file, empty when the relationship's target names none inside the package.
    Korv::CUnicodeString Target;
    Korv::CUnicodeString Name;
    std::int64_t SheetId = -1;
};

class CWorkbookPart
{
public:
    // Loads the part (missing: the file error), its relationships and the sheet list. No sheets
    // element, or a sheet without r:id, sheetId or name, or a sheetId that is no integer, is
    // "ERR_XML_ERROR"; no sheet, an r:id no relationship has, or a negative sheetId
    // "ERR_QLX_FILE_CORRUPT".
    CWorkbookPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder);

    // The first sheet of the id; none is an internal error.
    CWorkbookSheet FindSheet(std::int64_t sheetId) const;
    Korv::CUnicodeString GetSharedStringsTarget() const;
    const std::vector<CWorkbookSheet>& GetSheets() const { return m_sheets; }
    // workbookPr's date1904: serial days count from 1904-01-01 instead of 1900.
    bool IsDate1904() const { return m_date1904; }
    CRelationships& GetRelationships() { return m_relationships; }
    const CRelationships& GetRelationships() const { return m_relationships; }
    COXmlFileDocument& GetDocument() { return *m_document; }

private:
    void Read();

    std::unique_ptr<COXmlFileDocument> m_document;
    CRelationships m_relationships;
    std::vector<CWorkbookSheet> m_sheets;
    bool m_date1904 = false;
};

class CXlsxPackage : public CPackage
{
public:
    // Opens the zip package and loads its workbook (reached through the officeDocument
    // relationship: none is "ERR_QLX_FILE_CORRUPT"), its theme when it has one, and its styles.
    explicit CXlsxPackage(const Korv::CUnicodeString& path);
    // The same over zip bytes held in memory (the package an import kept), read in place.
    CXlsxPackage(const void* zipBytes, size_t size);
    ~CXlsxPackage() override;

    // The workbook document and its relationships, then the content types and package relationships.
    void SaveParts() override;

    CWorkbookPart& GetWorkbook();
    const CWorkbookPart& GetWorkbook() const;
    const CXlsxStyles& GetStyles() const;
    const CThemePart* GetTheme() const { return m_theme.get(); }

private:
    void OpenWorkbook();

    std::unique_ptr<CWorkbookPart> m_workbook;
    std::unique_ptr<CThemePart> m_theme;
    std::unique_ptr<CXlsxStyles> m_styles;
};
} // namespace OXml
