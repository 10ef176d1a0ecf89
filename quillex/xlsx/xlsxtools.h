// The small shared pieces of the worksheet reader and writer: A1 references and ranges, the
// cursor over row and c elements, the schema order of a worksheet's children, the creation of
// engine blocks inside a parent, and the merged range that holds a cell.
#pragma once

#include <korv/geometry.h>
#include <korv/object.h>
#include <korv/string.h>

#include <span>
#include <vector>

class CXMLAttributesBase;

namespace Text
{
class IBlock;
class IParagraph;
class ITable;
class ITableCell;
} // namespace Text

namespace OXml
{
inline constexpr const char16_t* ColumnLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The largest sheet: columns A to XFD, rows 1 to 1,048,576.
inline constexpr int maxSheetColumns = 16384;
inline constexpr int maxSheetRows = 1048576;

// The children of a worksheet element in schema order.
std::span<const char16_t* const> GetWorksheetElementOrder();
bool IsWorksheetElementName(const Korv::CUnicodeString& name);

// Cells are {x: column, y: row} from 0; a negative coordinate is an internal error.
Korv::CUnicodeString FormatCellReference(const Korv::CPoint& cell);
// A row's r: its number from 1.
Korv::CUnicodeString FormatRowReference(int row);
// Upper-case letters, then a row number from 1; the cell is written only on success. Columns past
// XFD and rows past 1,048,576 fail.
bool ParseCellReference(const Korv::CUnicodeString& text, Korv::CPoint& cell);
// "A1:B3" is {0, 0, 2, 3}: right and bottom are outside. The corners are not put in order.
bool ParseCellRange(const Korv::CUnicodeString& text, Korv::CRect& range);
// "B2:C3", the last cell being the range's bottom-right one.
Korv::CUnicodeString FormatCellRange(const Korv::CRect& range);

// Follows the row and c elements of sheetData; rows and cells out of order are "ERR_QLX_FILE_CORRUPT".
struct CCellCursor
{
    int Column = -1;
    int Row = -1;

    void NextRow(const CXMLAttributesBase& row);
    void NextCell(const CXMLAttributesBase& cell);
    // The same with the c element's r read already: null without one.
    void NextCell(const Korv::CUnicodeString* reference);
};

// The first range that contains the cell, -1 when none does.
int FindMergedRange(const std::vector<Korv::CRect>& ranges, const Korv::CPoint& cell);
} // namespace OXml
