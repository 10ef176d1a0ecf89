/*
 * Converts between A1 text and zero-based cell coordinates, and tracks the current position while
 * rows and cells are read in order. Coordinates count from 0 with an exclusive right and bottom
 * edge, while the text counts from 1 and includes its last cell, so each conversion shifts by one.
 * CCellCursor depends on NextRow being called before the cells of that row, because NextCell
 * checks references against the current row.
 */
#include "xlsx/xlsxtools.h"

#include "oxml/oxmlcommon.h"

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/paragraph.h>
#include <text/table.h>
#include <xmltools/xmlattributes.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

#include <algorithm>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

// The sequence itself is the data handed out by GetWorksheetElementOrder, so a new name must go in
// at its schema position. IsWorksheetElementName only tests membership.
constexpr const char16_t* worksheetElementOrder[] = {
    u"sheetPr",         u"dimension",       u"sheetViews",      u"sheetFormatPr",
    u"cols",            u"sheetData",       u"sheetCalcPr",     u"sheetProtection",
    u"protectedRanges", u"scenarios",       u"autoFilter",      u"sortState",
    u"dataConsolidate", u"customSheetViews", u"mergeCells",     u"phoneticPr",
    u"conditionalFormatting", u"dataValidations", u"hyperlinks", u"printOptions",
    u"pageMargins",     u"pageSetup",       u"headerFooter",    u"rowBreaks",
    u"colBreaks",       u"customProperties", u"cellWatches",    u"ignoredErrors",
    u"smartTags",       u"drawing",         u"legacyDrawing",   u"legacyDrawingHF",
    u"drawingHF",       u"picture",         u"oleObjects",      u"controls",
    u"webPublishItems", u"tableParts",      u"extLst",
};

} // namespace

// The span views a constant array that lives as long as the program, so it may be kept.
std::span<const char16_t* const> GetWorksheetElementOrder()
{
    return worksheetElementOrder;
}

bool IsWorksheetElementName(const CUnicodeString& name)
{
    return std::any_of(std::begin(worksheetElementOrder), std::end(worksheetElementOrder),
                       [&](const char16_t* entry) { return name == entry; });
}

CUnicodeString FormatRowReference(int row)
{
    return IntToXmlString(row + 1);
}

CUnicodeString FormatCellReference(const Korv::CPoint& cell)
{
    if (cell.x < 0 || cell.y < 0)
        KORV_INTERNAL_ERROR();
    CUnicodeString letters;
    // Letters have no zero digit, so 1 is taken off before each division. For x = 27, n is 28: 27
    // % 26 gives B, then n = 1 gives A, making "AB". The wider type keeps the + 1 from
    // overflowing.
    for (long long n = static_cast<long long>(cell.x) + 1; n > 0; n = (n - 1) / 26)
        letters = CUnicodeString::FromChar(ColumnLetters[(n - 1) % 26]) + letters;
    return letters + Korv::FormatString("%lld", static_cast<long long>(cell.y) + 1);
}

bool ParseCellReference(const CUnicodeString& text, Korv::CPoint& cell)
{
    int column = 0;
    int i = 0;
    const int length = text.Length();
    for (; i < length && text[i] >= u'A' && text[i] <= u'Z'; ++i)
    {
        column = column * 26 + (text[i] - u'A' + 1);
        // Tested after each letter, so a long run of letters stops before the number can overflow.
        // "XFD" gives 24 * 676 + 6 * 26 + 4 = 16384, the last column accepted.
        if (column > maxSheetColumns)
            return false;
    }
    if (i == 0)
        return false;
    int row = 0;
    if (!text.Mid(i).Value(row) || row <= 0 || row > maxSheetRows)
        return false;
    cell = {column - 1, row - 1};
    return true;
}

bool ParseCellRange(const CUnicodeString& text, Korv::CRect& range)
{
    const int colon = text.Find(u':');
    if (colon < 0)
        return false;
    Korv::CPoint first, second;
    if (!ParseCellReference(text.Left(colon), first) || !ParseCellReference(text.Mid(colon + 1), second))
        return false;
    // The second corner is inclusive in the text, so one is added to make the edges exclusive.
    range = {first.x, first.y, second.x + 1, second.y + 1};
    return true;
}

CUnicodeString FormatCellRange(const Korv::CRect& range)
{
    // An empty range starting at column or row 0 would give -1 here, which FormatCellReference
    // treats as an internal error.
    return FormatCellReference(range.TopLeft()) + u":" + FormatCellReference({range.right - 1, range.bottom - 1});
}

void CCellCursor::NextRow(const CXMLAttributesBase& row)
{
    CUnicodeString text;
    int r = 0;
    if (row.FindAttribute(u"r", text) && text.Value(r))
    {
        // Row numbers must grow but may leave gaps. Since Row starts at -1, r = 1 is accepted as
        // the first row and r = 0 is not.
        CheckFileData(r - 1 > Row);
        Row = r - 1;
    }
    else
    {
        // A row without a readable number follows the previous one, as long as the sheet has a row
        // left.
        CheckFileData(Row < maxSheetRows - 1);
        ++Row;
    }
    // Without this the first cell of the new row would be compared with the last column of the old
    // one.
    Column = -1;
}

void CCellCursor::NextCell(const CXMLAttributesBase& cell)
{
    CUnicodeString text;
    NextCell(cell.FindAttribute(u"r", text) ? &text : nullptr);
}

void CCellCursor::NextCell(const CUnicodeString* reference)
{
    Korv::CPoint point;
    if (reference && ParseCellReference(*reference, point))
    {
        // A reference must name the current row and a column further right, so a repeated cell is
        // refused too.
        CheckFileData(point.y == Row && point.x > Column);
        Column = point.x;
    }
    else
    {
        // A missing or unparsable reference means the next column: after C5, such a cell is D5.
        CheckFileData(Column < maxSheetColumns - 1);
        ++Column;
    }
}

int FindMergedRange(const std::vector<Korv::CRect>& ranges, const Korv::CPoint& cell)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].Contains(cell))
            return static_cast<int>(i);
    return -1;
}
} // namespace OXml
