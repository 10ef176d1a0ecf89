// What the workbook import keeps beside the text for the export: the worksheet's own elements and
// place, and the attributes of rows, cells, hyperlinks and comments. Their archive forms are part
// of stored documents.
#pragma once

#include "xlsx/blankcells.h"

#include <text/textattribute.h>
#include <xmltools/xmlattributes.h>

#include <korv/geometry.h>
#include <korv/string.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OXml
{
inline constexpr const char16_t* sheetPropertiesName = u"ZVK.Qlx.Xlsx.SheetProperties";
inline constexpr const char16_t* worksheetNameAttributeName = u"ZVK.Qlx.Xlsx.WorksheetName";
inline constexpr const char16_t* rowPropertiesName = u"ZVK.Qlx.Xlsx.RowProperties";
inline constexpr const char16_t* cellPropertiesName = u"ZVK.Qlx.Xlsx.CellProperties";
inline constexpr const char16_t* hyperlinkPropertiesName = u"ZVK.Qlx.Xlsx.HyperlinkProperties";
inline constexpr const char16_t* commentPropertiesClassName = u"ZVK.Qlx.Xlsx.CommentPropertiesClass";
inline constexpr const char16_t* commentPropertiesName = u"ZVK.Qlx.Xlsx.CommentProperties";
inline constexpr const char16_t* worksheetDrawingMarkName = u"ZVK.Qlx.Xlsx.WorksheetDrawing";
inline constexpr const char16_t* xlsxPackageAttributeName = u"ZVK.Qlx.Xlsx.Package";
inline constexpr const char16_t* blankCellsName = u"ZVK.Qlx.Xlsx.BlankCells";

// The table of one worksheet: its sheet id, the sheet cell its cell (0, 0) shows, and the
// worksheet's children that the text does not hold, each as XML text in document order under its
// name (a name may repeat: cols, conditionalFormatting).
class CSheetProperties : public Text::ITextAttribute
{
public:
    void Serialize(Korv::CArchive& ar) override;

    bool HasElement(const Korv::CUnicodeString& name) const;
    // The first kept element of the name; a name not held is an internal error.
    Korv::CUnicodeString GetElementXml(const Korv::CUnicodeString& name) const;
    void AddElement(const Korv::CUnicodeString& name, const Korv::CUnicodeString& xml);

    std::int64_t SheetId = -1;
    Korv::CPoint Origin;
    std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> Elements;
};

// A copy of all attributes of one element (row, hyperlink).
class CAttributeSetProperties : public Text::ITextAttribute
{
public:
    CAttributeSetProperties();
    void Serialize(Korv::CArchive& ar) override;

    CXMLAttributes Attributes;
};

class CRowProperties : public CAttributeSetProperties
{
};

class CHyperlinkProperties : public CAttributeSetProperties
{
};

// One c element: its attributes, value and formula; on a merged range's top-left cell also the
// covered cells' own, by their offset from it.
class CCellProperties : public Text::ITextAttribute
{
public:
    CCellProperties();
    void Serialize(Korv::CArchive& ar) override;

    // "t" through the cell-type table; missing or unknown (also "d") is 3, "n".
    int GetCellType() const;
    // A null object, a negative offset or (0, 0) is an internal error.
    void AddCoveredCell(CCellProperties* properties, const Korv::CSize& offset);
    Korv::CPtr<CCellProperties> GetCoveredCell(const Korv::CSize& offset) const;

    CXMLAttributes CellAttributes;
    Korv::CUnicodeString Value;
    CXMLAttributes FormulaAttributes;
    Korv::CUnicodeString Formula;
    // Kept in insertion order so that the archive is the same for the same import.
    std::vector<std::pair<Korv::CPoint, Korv::CPtr<CCellProperties>>> CoveredCells;
};

class CCommentProperties : public Text::ITextAttribute
{
public:
    void Serialize(Korv::CArchive& ar) override;

    Korv::CUnicodeString Author;
    Korv::CUnicodeString Guid;
};

// The six classes, in this order; and back.
void RegisterXlsxAttributes();
void UnregisterXlsxAttributes();
} // namespace OXml
