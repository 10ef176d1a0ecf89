/*
 * Builds the text model's table, a full grid of cells, from OpenDocument table, row and cell
 * elements. The importers share a cursor reached through the context's OpenTable: each cell takes
 * its place from it and moves the column on, and the end of a row moves the row on. Repeated rows
 * and cells become spans of a single cell. When the table ends, its cells are collected, cropped
 * to their bounding rectangle, laid into the grid with fillers in the holes, and given column
 * styles and widths. The content of covered or overlapped cells goes to aux blocks, found again by
 * column and row in CoveredCells.
 */
#include "odf/tableimporters.h"

#include "general/texttools.h"
#include "odf/importtools.h"
#include "odf/odfnamespaces.h"
#include "odf/paragraphimporters.h"
#include "oxml/oxmlcommon.h"

#include <text/cachedcast.h>

#include <korv/exception.h>

#include <algorithm>
#include <climits>

namespace Odf
{
namespace
{
// A decimal attribute (default when absent); a value that does not read counts as 0.
std::int64_t ReadCount(const CXMLAttributesBase& attributes, const Korv::CUnicodeString& name,
                       std::int64_t defaultValue)
{
    Korv::CUnicodeString value;
    if (!attributes.FindAttribute(name, value))
        return defaultValue;
    // The 0 for unreadable text is left to the callers to judge: as a row or column repeat it
    // fails their check for at least 1, while as a column span it makes the cell a covered one.
    long long read = 0;
    return value.Value(read) ? read : 0;
}

// Positions are added up in 64 bits and pass through here before they are narrowed, so a sum
// beyond INT_MAX is caught as bad file data and never cut down by the cast.
int CheckedInt(std::int64_t value)
{
    CheckFileData(value >= 0 && value <= INT_MAX);
    return static_cast<int>(value);
}

// Right and bottom lie just past the cell: position (2, 1) with a span of 3 by 1 gives left 2, top
// 1, right 5, bottom 2. The 64-bit members let position plus span exceed an int without overflow.
struct CCellRect
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

CCellRect CellRect(Text::ITableCell* cell)
{
    const Korv::CPoint at = cell->GetPosition();
    const Korv::CSize span = cell->GetSpan();
    return {at.x, at.y, std::int64_t(at.x) + span.cx, std::int64_t(at.y) + span.cy};
}

CCellRect BoundingRect(const std::vector<Text::ITableCell*>& cells, bool onlyCellsWithContent)
{
    CCellRect bounds;
    // Without this flag the zero rectangle would join the union and pull every result to the
    // origin. When no cell counts, that zero rectangle is returned, and IsEmpty is true for it.
    bool any = false;
    for (Text::ITableCell* cell : cells)
    {
        if (onlyCellsWithContent && !HasKeptContent(cell))
            continue;
        const CCellRect r = CellRect(cell);
        if (!any)
            bounds = r;
        else
        {
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
        any = true;
    }
    return bounds;
}

Text::ITableCell* AsCell(Text::IBlock* block)
{
    return Text::CachedCast<Text::ITableCell>(block);
}
} // namespace

// A run is stored with the index just past its end, not its length. Appending A three times and B
// twice gives (3, A), (5, B); four more B only raise the last end to 9. Counts of 0 or less add
// nothing.
template <class T> void CRunLengthList<T>::Append(const T& value, std::int64_t count)
{
    if (count <= 0)
        return;
    m_total += count;
    if (!m_runs.empty() && m_runs.back().second == value)
        m_runs.back().first = m_total;
    else
        m_runs.emplace_back(m_total, value);
}

// Finds the first run whose end lies beyond the index by binary search: with (3, A), (5, B), index
// 2 gives A and index 3 gives B. An index outside the list is an internal error, so callers
// compare with GetCount first.
template <class T> const T& CRunLengthList<T>::Get(std::int64_t index) const
{
    if (index < 0 || index >= m_total)
        KORV_INTERNAL_ERROR();
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                      [](std::int64_t i, const auto& r) { return i < r.first; });
    return run->second;
}

// Calls visit once for each run touched, with the number of places in it, so the cost follows the
// runs and not the count. With (3, A), (5, B), first 2 and count 3 lead to visit(A, 1) and
// visit(B, 2). The callback cannot stop the walk.
template <class T>
template <class F>
void CRunLengthList<T>::Visit(std::int64_t first, std::int64_t count, F visit) const
{
    if (first < 0 || count < 0 || first + count > m_total)
        KORV_INTERNAL_ERROR();
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), first,
                                [](std::int64_t i, const auto& r) { return i < r.first; });
    for (std::int64_t at = first, end = first + count; at < end; ++run)
    {
        const std::int64_t stop = std::min(end, run->first);
        visit(run->second, stop - at);
        at = stop;
    }
}

// Goes down through rows and row groups in document order but not into cells, so the cells of a
// table nested in a cell are not mixed in. Blocks that are neither cells nor have children, such
// as a row left without cells, are listed as stray.
void CollectTableCells(Text::IBlock* table, std::vector<Text::ITableCell*>& cells, std::vector<Text::IBlock*>& stray)
{
    for (Text::IBlock* child = table->GetFirstChild(); child; child = child->GetNext())
    {
        if (Text::ITableCell* cell = AsCell(child))
            cells.push_back(cell);
        else if (child->GetFirstChild())
        {
            // A nested table has to stand inside a cell, where this walk does not go.
            if (Text::CachedCast<Text::ITable>(child))
                KORV_INTERNAL_ERROR();
            CollectTableCells(child, cells, stray);
        }
        else
            stray.push_back(child);
    }
}

// An edge that does not fit an int is treated as bad file data.
Korv::CRect GetCellsBoundingRect(const std::vector<Text::ITableCell*>& cells, bool onlyCellsWithContent)
{
    const CCellRect r = BoundingRect(cells, onlyCellsWithContent);
    return Korv::CRect(CheckedInt(r.left), CheckedInt(r.top), CheckedInt(r.right), CheckedInt(r.bottom));
}

// Moves the cells to coordinates relative to the rectangle and trims those that cross its edge.
// With a rectangle from (1, 1) to (4, 4), a cell at (0, 1) spanning 3 by 1 ends at (0, 0) spanning
// 2 by 1. Cells wholly outside are only listed as stray; their blocks stay in the tree until
// RemoveStray.
void CropSheetCells(const Korv::CRect& rect, std::vector<Text::ITableCell*>& cells, std::vector<Text::IBlock*>& stray)
{
    // Cells outside are left out in one pass at the end: erasing each where it stands would cost
    // a sheet of many blank rows the square of its cells.
    for (size_t i = cells.size(); i-- > 0;)
    {
        const CCellRect r = CellRect(cells[i]);
        CCellRect cut{std::max<std::int64_t>(r.left, rect.left), std::max<std::int64_t>(r.top, rect.top),
                      std::min<std::int64_t>(r.right, rect.right), std::min<std::int64_t>(r.bottom, rect.bottom)};
        if (cut.IsEmpty())
        {
            stray.push_back(cells[i]);
            cells[i] = nullptr;
            continue;
        }
        cells[i]->SetPosition(static_cast<int>(cut.left - rect.left), static_cast<int>(cut.top - rect.top));
        cells[i]->SetSpan(static_cast<int>(cut.right - cut.left), static_cast<int>(cut.bottom - cut.top));
    }
    // The remaining cells keep their document order, which FillGrid needs to decide which of two
    // cells came first.
    std::erase(cells, nullptr);
}

// KeepOverlappedCell takes a cell out of its row without looking at the row, which may be left
// with no children.
void RemoveEmptyRows(Text::IBlock* table)
{
    for (Text::IBlock* child = table->GetFirstChild(); child;)
    {
        // Taken before the removal, after which the child is no longer linked to its sibling.
        Text::IBlock* next = child->GetNext();
        auto data = GetAttributeAs<CElementData>(child, ElementDataName());
        if (data && data->ElementName == u"table:table-row" && !child->GetFirstChild())
            table->RemoveChild(child);
        child = next;
    }
}

// The elements listed here are held back as prelude children. ReadColumns goes through them at the
// end of the table, once the origin of the cropped grid is known.
CTableImporter::CTableImporter() : m_extraData(Korv::MakeObject<CTableExtraData>())
{
    for (const char16_t* name : {u"table:title", u"table:desc", u"table:table-source", u"office:dde-source",
                                 u"table:scenario", u"office:forms", u"table:shapes", u"table:table-column-group",
                                 u"table:table-header-columns", u"table:table-columns", u"table:table-column"})
        PreludeNames.Add(name);
    EpilogueNames.Add(u"table:named-expressions");
    // The cursor carries a plain pointer; m_extraData holds the object.
    m_cursor.extraData = m_extraData.Get();
}

void CTableImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    // A table inside a cell passes this test because the cell importer clears OpenTable while its
    // content is read.
    CheckFileData(!context.CurrentParagraph && !context.OpenTable);
    m_savedContainer = context.GetCurrentContainer();
    // Decides how the bounds are found at the end: a sheet is cut down to the cells with content,
    // while a text table counts every cell.
    m_isSheet = GetParsingContext()->IsCurrentPath(u"office:spreadsheet");
    m_table = NewBlock<Text::IBlock>(Text::tableClassName);
    m_savedContainer->AppendChild(m_table.Get());
    m_table->SetAttribute(ElementDataName(), ElementData().Get());
    m_table->SetAttribute(tableExtraDataAttributeName, m_extraData.Get());
    SetKeepOption(m_table.Get(), true);
    context.CurrentContainer = m_table;
    context.OpenTable = &m_cursor;
}

void CTableImporter::OnElementEnd()
{
    COdfImportContext& context = Context();
    // The importers of the children must have put the container back by now; anything else is an
    // internal error.
    auto* table = dynamic_cast<Text::ITable*>(context.GetCurrentContainer());
    if (!table || table != m_table.Get())
        KORV_INTERNAL_ERROR();
    std::vector<Text::ITableCell*> cells;
    std::vector<Text::IBlock*> stray;
    CollectTableCells(table, cells, stray);
    CCellRect bounds = BoundingRect(cells, m_isSheet);
    // An empty rectangle is reset to zeros so that the sizes below come out as 0.
    if (bounds.IsEmpty())
        bounds = {};
    // Content in columns 1 to 3 and rows 2 to 4 gives bounds 1, 2, 4, 5, hence a grid of 3 by 3
    // with its origin at (1, 2). Each side is compared with maxGridPlaces before the two are
    // multiplied.
    const std::int64_t width = bounds.right - bounds.left;
    const std::int64_t height = bounds.bottom - bounds.top;
    // The grid is filled place by place: its size, never a repeat count, decides the cost.
    CheckFileData(width <= maxGridPlaces && height <= maxGridPlaces && width * height <= maxGridPlaces);
    const Korv::CSize size(static_cast<int>(width), static_cast<int>(height));
    table->SetSize(size.cx, size.cy);
    // Cropping makes the cells' positions relative. The origin is what leads back to the columns
    // and rows of the file, which the column formats and the CoveredCells keys use.
    m_extraData->OriginColumn = CheckedInt(bounds.left);
    m_extraData->OriginRow = CheckedInt(bounds.top);
    // A sheet keeps only its content's rectangle; every table's cells are placed relative to it.
    CropSheetCells(Korv::CRect(static_cast<int>(bounds.left), static_cast<int>(bounds.top),
                               static_cast<int>(bounds.right), static_cast<int>(bounds.bottom)),
                   cells, stray);
    // Leaves in cells only those that got a place; overlapped ones are out of the tree by then and
    // must not be formatted.
    FillGrid(table, size, cells);
    ReadColumns();
    ApplyColumnFormats(cells);
    // Strays wait until the grid is filled, since fillers are inserted next to the cells in the
    // tree.
    for (Text::IBlock* block : stray)
        RemoveStray(block);
    RemoveEmptyRows(table);
    context.OpenTable = nullptr;
    context.CurrentContainer = m_savedContainer;
}

// Works in two passes: the first claims a place for each cell and sets overlapped ones aside, the
// second puts a 1 by 1 filler into each hole. Afterwards every place of the grid belongs to a
// cell.
void CTableImporter::FillGrid(Text::ITable* table, const Korv::CSize& size, std::vector<Text::ITableCell*>& cells)
{
    const size_t width = static_cast<size_t>(size.cx);
    // One pointer for each place, row by row: in a grid 3 wide, (1, 2) is entry 7.
    std::vector<Text::ITableCell*> places(width * static_cast<size_t>(size.cy), nullptr);
    auto place = [&](std::int64_t x, std::int64_t y) -> Text::ITableCell*& {
        return places[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
    };
    std::vector<Text::ITableCell*> kept;
    for (Text::ITableCell* cell : cells)
    {
        const CCellRect r = CellRect(cell);
        // Cells outside a text table's grid cannot be: the grid is their bounding rectangle.
        if (r.left < 0 || r.top < 0 || r.right > size.cx || r.bottom > size.cy)
            KORV_INTERNAL_ERROR();
        if (r.IsEmpty())
            continue;
        // Two conflicts are told apart. A cell whose top left place is taken counts as overlapped
        // and is set aside; one that starts on a free place but runs into another cell is bad file
        // data. The order of cells therefore matters: the earlier one holds the place.
        if (place(r.left, r.top))
        {
            KeepOverlappedCell(cell);
            continue;
        }
        for (std::int64_t y = r.top; y < r.bottom; ++y)
            for (std::int64_t x = r.left; x < r.right; ++x)
            {
                CheckFileData(place(x, y) == nullptr);
                place(x, y) = cell;
            }
        kept.push_back(cell);
    }
    cells = kept;
    // The cell or filler that began last in reading order. A filler goes right behind it, in the
    // same parent block, so the order of the cells in the tree follows the grid. Holes before the
    // first origin go in front of the first cell.
    Text::IBlock* lastOrigin = nullptr;
    Text::IBlock* firstCell = cells.empty() ? nullptr : cells.front();
    for (std::int64_t y = 0; y < size.cy; ++y)
        for (std::int64_t x = 0; x < size.cx; ++x)
        {
            Text::ITableCell* cell = place(x, y);
            if (!cell)
            {
                Korv::CPtr<Text::ITableCell> filler = NewBlock<Text::ITableCell>(Text::tableCellClassName);
                filler->SetPosition(static_cast<int>(x), static_cast<int>(y));
                filler->SetSpan(1, 1);
                if (lastOrigin)
                    lastOrigin->InsertAfter(filler.Get());
                else if (firstCell)
                    firstCell->InsertBefore(filler.Get());
                else
                    table->AppendChild(filler.Get());
                place(x, y) = filler.Get();
                lastOrigin = filler.Get();
                continue;
            }
            const Korv::CPoint at = cell->GetPosition();
            // Only a cell's own top left place counts. In a 2 by 2 grid where A covers the left
            // column, B is at (1, 0) and (1, 1) is a hole, passing A again at (0, 1) must not move
            // lastOrigin back from B, or the filler would land before B.
            if (at.x == x && at.y == y)
                lastOrigin = cell;
        }
}

// Takes an overlapped cell out of the table. Its content, if there is any to keep, moves to an aux
// block whose id is recorded in CoveredCells.
void CTableImporter::KeepOverlappedCell(Text::ITableCell* cell)
{
    COdfImportContext& context = Context();
    const Korv::CPoint at = cell->GetPosition();
    // Cells are relative to the crop by now, while CTableCellImporter recorded its covered cells
    // by cursor position. Adding the origin makes the keys comparable: origin (2, 5) and cell (1,
    // 0) give (3, 5).
    const std::pair<int, int> key{m_extraData->OriginColumn + at.x, m_extraData->OriginRow + at.y};
    CheckFileData(m_extraData->CoveredCells.find(key) == m_extraData->CoveredCells.end());
    if (HasKeptContent(cell))
    {
        Text::IBlock* aux = context.AuxBlocks.CreateAuxBlock();
        while (Text::IBlock* child = cell->GetFirstChild())
        {
            // The pointer holds the child between its removal from the cell and its arrival in the
            // aux block.
            Korv::CPtr<Text::IBlock> moved = cell->RemoveChild(child);
            aux->AppendChild(moved.Get());
        }
        aux->SetAttribute(elementDataAttributeName, cell->GetAttribute(elementDataAttributeName));
        const int id = NewAuxId();
        aux->SetAttribute(auxIdAttributeName, MakeAuxIdObject(id).Get());
        m_extraData->CoveredCells[key] = id;
    }
    Text::IBlock* parent = cell->GetParent();
    if (!parent)
        KORV_INTERNAL_ERROR();
    parent->RemoveChild(cell);
}

void CTableImporter::ReadColumns()
{
    COdfImportContext& context = Context();
    // Flattened in document order, whether the columns stand alone or in groups, because a
    // column's place in the run lists is its number in the file.
    std::vector<CXMLElement> columns;
    for (const CXMLElement& child : PreludeChildren)
    {
        const Korv::CUnicodeString name = child.GetName();
        if (name == u"table:table-column")
            columns.push_back(child);
        else if (name == u"table:table-columns" || name == u"table:table-header-columns" ||
                 name == u"table:table-column-group")
        {
            Korv::CArray<CXMLElement> found;
            child.FindDescendants(u"table:table-column", found);
            for (const CXMLElement& column : found)
                columns.push_back(column);
        }
    }
    for (const CXMLElement& column : columns)
    {
        Korv::CPtr<Text::IStyle> style;
        Korv::CUnicodeString value;
        if (column.FindAttribute(u"table:default-cell-style-name", value))
            style = GetOrCreateOdfStyle(context.StyleCollection.Get(), familyTableCell, value);
        Text::measure width;
        CColumnStyleRecord* record = FindColumnStyle(
            &context.GetStylesExtraData(), column.GetValueOrDefault(u"table:style-name", defaultStyleName));
        // A parent chain that returns to a record it passed ends there.
        std::vector<const CColumnStyleRecord*> passed;
        // A column style without a width takes that of its nearest ancestor that has one.
        while (record && record->Width.Unit == Text::unitNone && !record->ParentName.IsEmpty() &&
               std::find(passed.begin(), passed.end(), record) == passed.end())
        {
            passed.push_back(record);
            record = FindColumnStyle(&context.GetStylesExtraData(), record->ParentName);
        }
        if (record)
            width = record->Width;
        const std::int64_t repeat = ReadCount(column, u"table:number-columns-repeated", 1);
        CheckFileData(repeat >= 1);
        // Both lists get an entry for every column, even a null style or an empty width, so that
        // one index means the same column in both.
        m_columnStyles.Append(style, repeat);
        m_columnWidths.Append(width, repeat);
    }
}

// Adds up the widths of a cell's columns in the unit of the first: 2cm and 1in give 2000 + 2540 =
// 4540 thousandths of a centimetre. Returns false, leaving width alone, if the columns are not all
// declared, a conversion fails or the sum does not fit an int.
bool CTableImporter::GetColumnsWidth(std::int64_t first, std::int64_t count, Text::measure& width) const
{
    if (count < 1 || first < 0 || first + count > m_columnWidths.GetCount())
        return false;
    bool ok = true;
    bool isFirst = true;
    long long sum = 0;
    int unit = Text::unitNone;
    m_columnWidths.Visit(first, count, [&](const Text::measure& w, std::int64_t n) {
        if (!ok)
            return;
        if (isFirst)
        {
            unit = w.Unit;
            isFirst = false;
        }
        if (unit == Text::unitNone || w.Unit == Text::unitNone)
        {
            // A single column without a width is a valid answer and gives a width without a unit.
            // Among several columns it makes the sum meaningless.
            ok = count == 1;
            return;
        }
        Text::measure converted = w;
        if (w.Unit != unit)
        {
            // INT_MIN serves as the mark of a failed conversion.
            const int value = Quillex::ConvertMeasureOr(w, unit, INT_MIN);
            if (value == INT_MIN)
            {
                ok = false;
                return;
            }
            converted.Value = value;
        }
        sum += static_cast<long long>(converted.Value) * n;
    });
    if (!ok)
        return false;
    if (sum > INT_MAX || sum < INT_MIN)
        return false;
    width = {unit, static_cast<int>(sum)};
    return true;
}

// Chooses the first style there is: the cell's own, its row's default (already set by
// CTableRowImporter), its column's default, then the default cell style.
void CTableImporter::ApplyColumnFormats(const std::vector<Text::ITableCell*>& cells)
{
    COdfImportContext& context = Context();
    for (Text::ITableCell* cell : cells)
    {
        // Back to the column number of the file: with origin 2, the cell at 1 belongs to column 3.
        const std::int64_t first = std::int64_t(m_extraData->OriginColumn) + cell->GetPosition().x;
        if (!cell->GetStyle())
        {
            Text::IStyle* style = nullptr;
            // Cells may stand beyond the last declared column, and Get does not accept such an
            // index.
            if (first < m_columnStyles.GetCount())
                style = m_columnStyles.Get(first).Get();
            if (!style)
                style = GetOrCreateOdfStyle(context.StyleCollection.Get(), familyTableCell, defaultStyleName);
            cell->SetStyle(style);
        }
        Text::measure width;
        if (GetColumnsWidth(first, cell->GetSpan().cx, width))
            cell->SetWidth(width.Unit, width.Value);
    }
}

// Removes the block along with every ancestor it is the only child of, so no empty rows or groups
// remain. The climb ends below m_savedContainer; the table itself is the most it can take.
void CTableImporter::RemoveStray(Text::IBlock* block)
{
    while (block->GetParent() && block->GetParent() != m_savedContainer.Get() &&
           block->GetParent()->GetFirstChild() == block->GetParent()->GetLastChild())
        block = block->GetParent();
    Text::IBlock* parent = block->GetParent();
    if (!parent)
        KORV_INTERNAL_ERROR();
    parent->RemoveChild(block);
}

// Runs after the row's cells, which took cursor.row as their position; only here does it move on.
// A row at 4 repeated 3 times gives its cells a height of 3 and leaves the cursor at row 7, so a
// large repeat count costs no more than a small one.
void CTableRowImporter::FinishNode(Text::IBlock* row)
{
    COdfImportContext& context = Context();
    CheckFileData(context.OpenTable != nullptr);
    CTableCursor& cursor = *context.OpenTable;
    const std::int64_t startRow = cursor.row;
    const std::int64_t repeat = ReadCount(KeptAttributes(), u"table:number-rows-repeated", 1);
    CheckFileData(repeat >= 1 && repeat <= INT_MAX);
    Korv::CUnicodeString styleName;
    if (KeptAttributes().FindAttribute(u"table:default-cell-style-name", styleName))
    {
        Text::IStyle* style = GetOrCreateOdfStyle(context.StyleCollection.Get(), familyTableCell, styleName);
        // Has to happen before the end of the table, where ApplyColumnFormats gives the remaining
        // cells their column's style.
        for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
            if (!child->GetStyle())
                child->SetStyle(style);
    }
    if (repeat >= 2)
        for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
        {
            Text::ITableCell* cell = AsCell(child);
            // The repeat count replaces the height, so a cell that already spans rows cannot stand
            // in a repeated row.
            CheckFileData(cell && cell->GetSpan().cy == 1);
            cell->SetSpan(cell->GetSpan().cx, static_cast<int>(repeat));
        }
    ReportParseProgress(context, GetParsingContext());
    cursor.column = 0;
    cursor.row = startRow + repeat;
    // Called for its check alone: the next row's cells need a position that fits an int.
    CheckedInt(cursor.row);
}

CTableCellImporter::CTableCellImporter()
{
    // Built once and shared, as a table may have very many cells.
    static const Korv::CArray<Korv::CUnicodeString> names = {u"table:cell-range-source", u"table:detective"};
    SharePreludeNames(names);
}

void CTableCellImporter::OnElementStart()
{
    // Every cell asks for these: their names are made once.
    static const Korv::CUnicodeString rowPath(u"table:table-row"),
        columnsSpannedName(u"table:number-columns-spanned"), rowsSpannedName(u"table:number-rows-spanned"),
        columnsRepeatedName(u"table:number-columns-repeated"), styleNameName(u"table:style-name"),
        valueTypeName(u"office:value-type");
    COdfImportContext& context = Context();
    m_savedContainer = context.GetCurrentContainer();
    CheckFileData(context.OpenTable != nullptr && GetParsingContext()->IsCurrentPath(rowPath));
    // Kept aside because OpenTable is cleared below; OnElementEnd needs the cursor to move it on
    // and put it back.
    m_cursor = context.OpenTable;
    m_column = m_cursor->column;
    m_row = m_cursor->row;
    const std::int64_t columnsSpanned = ReadCount(KeptAttributes(), columnsSpannedName, 1);
    const std::int64_t rowsSpanned = ReadCount(KeptAttributes(), rowsSpannedName, 1);
    m_columnsRepeated = ReadCount(KeptAttributes(), columnsRepeatedName, 1);
    CheckFileData(columnsSpanned >= 0 && rowsSpanned >= 1 && m_columnsRepeated >= 0);
    // With both factors within an int, their 64-bit product below cannot overflow.
    CheckFileData(columnsSpanned <= INT_MAX && rowsSpanned <= INT_MAX && m_columnsRepeated <= INT_MAX);
    // A span or repeat of 0 takes up no place in the grid, so such a cell is handled like a
    // covered one.
    m_covered = GetName() == u"table:covered-table-cell" || columnsSpanned == 0 || m_columnsRepeated == 0;
    CTableExtraData& extra = *m_cursor->extraData;
    // A covered cell gets an aux block outside the table and is recorded before its content is
    // known; OnElementEnd withdraws both if nothing was worth keeping.
    if (m_covered)
    {
        const std::pair<int, int> key{CheckedInt(m_column), CheckedInt(m_row)};
        CheckFileData(extra.CoveredCells.find(key) == extra.CoveredCells.end());
        m_holder = context.AuxBlocks.CreateAuxBlock();
        const int id = NewAuxId();
        m_holder->SetAttribute(auxIdAttributeName, MakeAuxIdObject(id).Get());
        extra.CoveredCells[key] = id;
    }
    else
    {
        // Repeats become width: a cell without a span repeated 3 times is one cell 3 columns wide.
        const std::int64_t columns = m_columnsRepeated * columnsSpanned;
        Korv::CPtr<Text::ITableCell> cell = NewBlock<Text::ITableCell>(context.Make.cell);
        cell->SetPosition(CheckedInt(m_column), CheckedInt(m_row));
        cell->SetSpan(CheckedInt(columns), static_cast<int>(rowsSpanned));
        // These two calls only check that the right and bottom edges still fit an int.
        CheckedInt(m_column + columns);
        CheckedInt(m_row + rowsSpanned);
        m_savedContainer->AppendChild(cell.Get());
        m_holder = cell;
    }
    m_holder->SetAttribute(ElementDataName(), ElementData().Get());
    Korv::CUnicodeString styleName;
    if (KeptAttributes().FindAttribute(styleNameName, styleName))
        m_holder->SetStyle(context.GetOdfStyle(familyTableCell, styleName));
    m_content = NewBlock<Text::IBlock>(context.Make.block);
    m_holder->AppendChild(m_content.Get());
    Korv::CUnicodeString valueType;
    SetKeepOption(m_content.Get(),
                  KeptAttributes().FindAttribute(valueTypeName, valueType) && valueType != u"string");
    // While the content is read no table is open: a nested table can start, and a row or cell
    // standing directly in the content is refused.
    context.OpenTable = nullptr;
    context.CurrentContainer = m_content;
    if (!m_covered)
    {
        // Whether the content lies in a list is asked once for each parent block and reused for
        // the cells that follow in it.
        if (m_cursor->contentCheckedIn.Get() != m_savedContainer.Get())
        {
            m_cursor->contentInList = Quillex::IsDirectlyInList(m_content.Get());
            m_cursor->contentCheckedIn = m_savedContainer;
        }
        if (!m_cursor->contentInList)
            context.OutsideLists = m_content;
    }
}

void CTableCellImporter::OnElementEnd()
{
    COdfImportContext& context = Context();
    // Asked before the empty paragraph is added below, so that the paragraph has no say in it.
    const bool hasContent = HasKeptContent(m_content.Get());
    if (!m_covered)
    {
        if (!hasContent && m_columnsRepeated > 1)
            SetKeepOption(m_content.Get(), true);
        // A cell in the grid has at least one paragraph, even if the file gave it none.
        if (!m_content->GetFirstChild())
            m_content->AppendChild(NewBlock<Text::IParagraph>(context.Make.paragraph).Get());
    }
    else if (!hasContent)
    {
        // Takes back what OnElementStart recorded. The casts lose nothing, as CheckedInt passed
        // both numbers there.
        m_cursor->extraData->CoveredCells.erase({static_cast<int>(m_column), static_cast<int>(m_row)});
        context.AuxBlocks.RemoveAuxBlock(m_holder.Get());
    }
    context.OutsideLists = nullptr;
    // Moves by the repeat count and not by the span, because covered cells in the file stand for
    // the spanned places: after a cell at 0 spanning 3, two covered cells take 1 and 2 and the
    // next one starts at 3.
    m_cursor->column = m_column + m_columnsRepeated;
    context.OpenTable = m_cursor;
    context.CurrentContainer = m_savedContainer;
}
} // namespace Odf
