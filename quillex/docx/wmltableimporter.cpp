/*
 * Builds a table block from w:tbl, w:tr and w:tc in two phases. While the children are dispatched,
 * rows and cells only record what the grid needs, with merge marks and a row's first column held
 * as temporary attributes on the blocks. Once the rows are complete, the layout reads those
 * attributes, gives each cell its position, sizes the table and joins merged pieces. The
 * attributes are stripped after that, so layout has to come before removal.
 */
#include "docx/wmltableimporter.h"

#include "docx/docxmainimporter.h"
#include "docx/wmlimportlimits.h"
#include "docx/wmlstructurerange.h"
#include "oxml/oxmlvaluetables.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "word/cellmerging.h"

#include <korv/exception.h>

#include <algorithm>

namespace OXml
{
namespace
{
// These three names live only from the import of a row or cell until its table ends. A further
// temporary attribute must also be added to RemoveTemporaryAttributes, or it stays in the
// document.
constexpr const char16_t* rowStartAttribute = u"ZVK.Qlx.Docx.RowStartingColumnIndex";
constexpr const char16_t* verticalMergeAttribute = u"ZVK.Qlx.Docx.VerticalMergeType";
constexpr const char16_t* horizontalMergeAttribute = u"ZVK.Qlx.Docx.HorizontalMergeType";
constexpr int mergeRestart = Quillex::cellMergeStart;
constexpr int mergeContinue = Quillex::cellMergeContinue;

// False covers a missing parent, child or w:val as well as text that is no number. Callers don't
// use the value after false: the cell import sets its span back to 1.
bool ReadIntValue(const CXMLElement& parent, const char16_t* path, int& value)
{
    if (parent.IsEmpty())
        return false;
    const CXMLElement element = parent.FindChild(path);
    Korv::CUnicodeString text;
    return !element.IsEmpty() && element.FindAttribute(u"w:val", text) && text.Value(value);
}

// A grid count the file gives: more than the bound is a damaged file, not a huge table.
void CheckColumns(long long columns)
{
    // The bound itself is still accepted. The parameter is long long so that a sum of two int
    // spans can be checked before it is narrowed.
    CheckFileData(columns <= maxWmlTableColumns);
}

void KeepIfPresent(Text::IAttributedObject* object, const CXMLElement& element)
{
    if (!element.IsEmpty())
        KeepElementXml(object, element);
}

// No merge element means no mark at all, while an element without w:val, or with a value other
// than the two known ones, counts as a continuation. A bare w:vMerge therefore joins the cell to a
// piece before it instead of starting a new merge.
void SetMergeMark(Text::IAttributedObject* cell, const CXMLElement& tcPr, const char16_t* path, const char16_t* name)
{
    if (tcPr.IsEmpty())
        return;
    const CXMLElement merge = tcPr.FindChild(path);
    if (merge.IsEmpty())
        return;
    Korv::CUnicodeString text;
    int value = mergeContinue;
    if (!merge.FindAttribute(u"w:val", text) || !GetVerticalMergeValue(text, value) ||
        (value != mergeRestart && value != mergeContinue))
        value = mergeContinue;
    SetIntAttribute(value, cell, name);
}

// A missing or unknown w:type is read as type 2, plain twips, and an unreadable w:w as 0. Without
// w:tcW the result is the empty measure, the same as for a type the switch doesn't handle.
Text::measure CellWidth(const CXMLElement& tcPr)
{
    const CXMLElement tcW = tcPr.IsEmpty() ? CXMLElement() : tcPr.FindChild(u"w:tcW");
    if (tcW.IsEmpty())
        return {};
    Korv::CUnicodeString text;
    int w = 0;
    if (!tcW.FindAttribute(u"w:w", text) || !text.Value(w))
        w = 0;
    int type = 2;
    if (!tcW.FindAttribute(u"w:type", text) || !GetWidthTypeValue(text, type))
        type = 2;
    switch (type)
    {
    case 0:
        return {Text::unitTwip, 0};
    case 1:
        // The file counts in fiftieths of a percent: 2500 becomes 50. The division drops the
        // remainder, so 2549 gives 50 too.
        return {Text::unitPercent, w / 50};
    case 2:
        return {Text::unitTwip, w};
    default:
        return {};
    }
}

// Counts the block itself along with its ancestors, so a table passed in adds one.
int TableDepth(Text::IBlock* block)
{
    int depth = 0;
    for (; block; block = block->GetParent())
        if (dynamic_cast<Text::ITable*>(block))
            ++depth;
    return depth;
}

int MarkOf(Text::ITableCell* cell, const char16_t* name)
{
    int mark = 0;
    return GetIntAttribute(cell, name, mark) ? mark : 0;
}

Quillex::CMergedCellPiece PieceOf(Text::ITableCell* cell)
{
    return {cell, MarkOf(cell, horizontalMergeAttribute), MarkOf(cell, verticalMergeAttribute)};
}

// Follows a chain of sole children down from the row block until one carries the attribute. The
// attribute is tested before the children are counted, so a row with many cells still yields its
// own value. The walk ends at a cell, which keeps it from reading the rows of a nested table.
bool StartingColumn(Text::IBlock* block, int& column)
{
    for (; block; block = block->GetFirstChild())
    {
        if (GetIntAttribute(block, rowStartAttribute, column))
            return true;
        if (block->GetFirstChild() != block->GetLastChild() || !block->GetFirstChild() ||
            dynamic_cast<Text::ITableCell*>(block->GetFirstChild()))
            return false;
    }
    return false;
}

// The column runs on by reference through wrapper blocks, so cells inside and outside them share
// one count. Starting at 1, cells spanning 2 and 1 columns land at 1 and 3 and leave the column at
// 4. Cells are not descended into, so nested tables keep their own positions.
void PlaceCells(Text::IBlock* block, int row, int& column, std::vector<Text::ITableCell*>& cells)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
        {
            cell->SetPosition(column, row);
            column += cell->GetSpan().cx;
            CheckColumns(column);
            cells.push_back(cell);
        }
        else
            PlaceCells(child, row, column, cells);
}

void RemoveTemporaryAttributes(Text::IBlock* block)
{
    for (const char16_t* name : {rowStartAttribute, verticalMergeAttribute, horizontalMergeAttribute})
        block->SetAttribute(name, nullptr);
    // This reaches into nested tables too, which lose nothing: each was laid out when its own
    // import ended, before the outer table's.
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        RemoveTemporaryAttributes(child);
}

// The table's rows in order: a structure element around rows holds rows of its own.
void CollectRows(Text::IBlock* block, std::vector<Text::IBlock*>& rows)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (GetWmlStructureBlockRange(child, wmlLevelTable))
            CollectRows(child, rows);
        else
            rows.push_back(child);
}

} // namespace

void ImportTable(CWmlImportContext& context, const CXMLElement& tbl)
{
    // Checked before the new table is appended, so the depth counts only the tables around it.
    CheckFileData(TableDepth(context.GetCurrentContainer()) < maxWmlTableNesting);
    CWmlContextState state(context);
    context.SetLevel(wmlLevelTable);
    auto table = Korv::CreateObject<Text::ITable>(Text::tableClassName);
    context.AppendBlock(table.Get());
    const CXMLElement tblPr = tbl.FindChild(u"w:tblPr");
    table->SetBlockFormat(ReadTableProperties(tblPr));
    table->SetStyle(context.FindStyle(context.GetFormat().GetTableStyleId(tblPr)));
    DispatchWmlChildren(context, tbl);
    LayOutTableCells(*table);
    RemoveTemporaryAttributes(table.Get());
    KeepIfPresent(table.Get(), tblPr);
    KeepIfPresent(table.Get(), tbl.FindChild(u"w:tblGrid"));
}

void ImportTableRow(CWmlImportContext& context, const CXMLElement& tr)
{
    CWmlContextState state(context);
    context.SetLevel(wmlLevelRow);
    auto row = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    context.AppendBlock(row.Get());
    const CXMLElement tblPrEx = tr.FindChild(u"w:tblPrEx");
    row->SetBlockFormat(ReadTableProperties(tblPrEx));
    const CXMLElement trPr = tr.FindChild(u"w:trPr");
    int before = 0;
    // Only a positive count is stored; otherwise the layout starts the row at column 0. With a
    // count of 2 the first cell stands in column 2.
    if (ReadIntValue(trPr, u"w:gridBefore", before) && before > 0)
    {
        CheckColumns(before);
        SetIntAttribute(before, row.Get(), rowStartAttribute);
    }
    DispatchWmlChildren(context, tr);
    KeepIfPresent(row.Get(), trPr);
    KeepIfPresent(row.Get(), tblPrEx);
}

void ImportTableCell(CWmlImportContext& context, const CXMLElement& tc)
{
    CWmlContextState state(context);
    context.SetLevel(wmlLevelBody);
    auto cell = Korv::CreateObject<Text::ITableCell>(Text::tableCellClassName);
    context.AppendBlock(cell.Get());
    const CXMLElement tcPr = tc.FindChild(u"w:tcPr");
    int span = 1;
    if (!ReadIntValue(tcPr, u"w:gridSpan", span) || span <= 0)
        span = 1;
    CheckColumns(span);
    // Height is 1 here even for vertically merged cells, because the marks are resolved only after
    // all rows are known.
    cell->SetSpan(span, 1);
    SetMergeMark(cell.Get(), tcPr, u"w:vMerge", verticalMergeAttribute);
    SetMergeMark(cell.Get(), tcPr, u"w:hMerge", horizontalMergeAttribute);
    cell->SetBlockFormat(ReadTableProperties(tcPr));
    const Text::measure width = CellWidth(tcPr);
    cell->SetWidth(width.Unit, width.Value);
    DispatchWmlChildren(context, tc);
    KeepIfPresent(cell.Get(), tcPr);
}

void LayOutTableCells(Text::ITable& table)
{
    std::vector<Quillex::CMergedCellPiece> pieces;
    std::vector<Text::IBlock*> rowBlocks;
    CollectRows(&table, rowBlocks);
    int columns = 0;
    int rows = 0;
    for (Text::IBlock* row : rowBlocks)
    {
        int column = 0;
        if (!StartingColumn(row, column))
            column = 0;
        std::vector<Text::ITableCell*> cells;
        PlaceCells(row, rows, column, cells);
        for (Text::ITableCell* cell : cells)
            pieces.push_back(PieceOf(cell));
        // The widest row sets the column count: rows ending at columns 3 and 5 give 5. A row block
        // without cells still takes up a grid row.
        columns = std::max(columns, column);
        ++rows;
    }
    table.SetSize(columns, rows);
    // The pieces' content moves into the cell they join.
    Quillex::CCellJoinRule join;
    // Spans that each passed the check can exceed the bound together, so the sum is tested before
    // every horizontal join.
    join.beforeJoin = [](Text::ITableCell& first, Text::ITableCell& cell, bool horizontal) {
        if (horizontal)
            CheckColumns(static_cast<long long>(first.GetSpan().cx) + cell.GetSpan().cx);
    };
    // The pieces left by the first pass are the input of the second, so the second works on cells
    // that are already joined. The two calls can't run independently.
    pieces = Quillex::JoinMergedCells(std::move(pieces), true, join);
    Quillex::JoinMergedCells(std::move(pieces), false, join);
}
} // namespace OXml
