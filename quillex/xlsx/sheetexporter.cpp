/*
 * Writes one worksheet of the document back into its package part, together with the drawing,
 * comments and table parts that hang on it. The constructor finds the part's path and
 * relationships and collects the cells worth writing into m_cells, which the sheet data, merges,
 * hyperlinks and table headers then share. WriteSheet generates four elements from the table and
 * copies the others from the XML kept at import. It also feeds the shared-string exporter, so that
 * table can be written only after the sheets. Positions in the table are relative; adding the
 * sheet's Origin gives zero-based sheet coordinates.
 */
#include "xlsx/sheetexporter.h"

#include "drawingml/drawingpart.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlvaluetables.h"
#include "oxml/packagepartwriter.h"
#include "xlsx/commentreference.h"
#include "xlsx/commentsexporter.h"
#include "xlsx/sharedstringsexporter.h"
#include "xlsx/workbook.h"
#include "xlsx/xlsxstyles.h"
#include "xlsx/xlsxtools.h"

#include <internetbase.h>
#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>
#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmlwriter.h>

#include <korv/exception.h>

#include <algorithm>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

// An inline string goes out as a shared one: MakeCellAttributes changes the type, so WriteCell
// treats a remaining inline type as an internal error.
constexpr int cellTypeInlineString = 2;
constexpr int cellTypeSharedString = 4;

CCellProperties* CellPropertiesOf(Text::IBlock* cell)
{
    // The cast gives null both for a missing attribute and for one of another class; callers take
    // null as a cell without kept properties.
    return dynamic_cast<CCellProperties*>(cell->GetAttribute(cellPropertiesName));
}

// The cells worth writing: with text beyond the final mark, or with kept properties, or (when
// asked) with a comment. Nested tables are not entered.
void CollectSheetCells(Text::IBlock* block, std::vector<Korv::CPtr<Text::ITableCell>>& cells, bool commented = false)
{
    // Descends through blocks that are neither cells nor tables, so the cells come out in document
    // order. WriteSheetData relies on that order to choose the cell that decides a row's
    // attributes.
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* cell = dynamic_cast<Text::ITableCell*>(child))
        {
            // A cell's range includes its final paragraph mark: an empty cell has a distance of 1
            // and "ab" has 3, hence the test for more than 1 below.
            Korv::CPtr<Text::ITextRange> range = cell->GetRange();
            if (!range || !range->GetStart() || !range->GetEnd())
                KORV_INTERNAL_ERROR();
            // The kept properties first: they decide for nearly every imported cell without its text.
            if (CellPropertiesOf(cell) || (commented && cell->GetAuxBodyCount() > 0))
                cells.emplace_back(cell);
            else if (Korv::CPtr<Text::ITextRange> text = WithoutCommentReferences(range.Get());
                     text->GetStart()->GetDistance(text->GetEnd()) > 1)
                cells.emplace_back(cell);
        }
        else if (!dynamic_cast<Text::ITable*>(child))
            CollectSheetCells(child, cells, commented);
    }
}

// The cell's text without its final paragraph mark, as a shared string writes it.
CUnicodeString CellText(Text::ITableCell* cell)
{
    // Moves a clone of the end, so the cell's own range is not changed by cutting off the mark.
    Korv::CPtr<Text::ITextRange> range = cell->GetRange();
    Korv::CPtr<Text::ITextPosition> end = range->GetEnd()->Clone();
    end->Move(-1, 0);
    return NormalizeSharedStringText(cell->GetDocument()->GetText(range->GetStart(), end.Get(), 0));
}

// Properties without a value or a formula.
bool IsBlank(const CCellProperties& properties)
{
    // Formula attributes count as content even without formula text, because WriteCell writes an f
    // element for them alone.
    return properties.Value.IsEmpty() && properties.Formula.IsEmpty() && properties.FormulaAttributes.GetCount() == 0;
}

// The empty properties a merged cell the file had no c element for holds its covered cells in,
// while its text is still empty: no element.
bool IsElementless(const CCellProperties& properties, Text::ITableCell* cell)
{
    // The text is tested last, as reading it costs more than looking at the properties.
    return properties.CellAttributes.GetCount() == 0 && IsBlank(properties) && CellText(cell).IsEmpty();
}

CXMLAttributes MakeRowAttributes(int row, const CRowProperties* properties)
{
    // Works on a copy, so the kept properties stay as imported. The r is set anew in either case
    // and overrides the kept one.
    CXMLAttributes attributes = properties ? properties->Attributes : CXMLAttributes(SpreadsheetMLNamespaces);
    attributes.SetAttribute(u"r", FormatRowReference(row));
    return attributes;
}

CXMLAttributes MakeCellAttributes(const Korv::CPoint& sheetPoint, const CCellProperties* properties)
{
    // A cell without kept properties can be here only for its text, so it starts as a shared
    // string. As t is set in every case, the caller can read the type back from the attributes.
    CXMLAttributes attributes = properties ? properties->CellAttributes : CXMLAttributes(SpreadsheetMLNamespaces);
    attributes.SetAttribute(u"r", FormatCellReference(sheetPoint));
    int type = properties ? properties->GetCellType() : cellTypeSharedString;
    if (type == cellTypeInlineString)
        type = cellTypeSharedString;
    attributes.SetAttribute(u"t", GetCellTypeName(type));
    return attributes;
}

int GetRequiredCellType(const CXMLAttributesBase& attributes, const char16_t* name)
{
    // A t whose name is not a known cell type is reported as an XML error instead of falling back
    // to the initial 0.
    int type = 0;
    if (!GetCellTypeValue(attributes.GetRequiredValue(name), type))
        ThrowXmlError();
    return type;
}

void WriteKeptElement(CXMLWriter& writer, const CUnicodeString& xml)
{
    CXMLMemoryDocument document(SpreadsheetMLNamespaces);
    writer.WriteElement(document.LoadXml(xml));
}

// Renames the columns of one table part after the text now in their header cells. Each check comes
// before the single Save at the end, so a part that fails halfway keeps its old content on disk.
void UpdateTablePart(const CTableCellMap& cells, const CUnicodeString& path, const Korv::CPoint& origin)
{
    CheckFileData(!path.IsEmpty());
    COXmlFileDocument document(path, SpreadsheetMLNamespaces, false);
    const CXMLElement root = document.GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"table");
    Korv::CRect range;
    CheckFileData(ParseCellRange(root.GetRequiredValue(u"ref"), range) && !range.IsEmpty());
    Korv::CArray<CXMLElement> columns;
    root.FindChildren(u"tableColumns/tableColumn", columns);
    // The columns are matched to the range by order alone, so there must be one tableColumn per
    // sheet column: a range three columns wide needs three.
    CheckFileData(columns.GetSize() == range.Width());
    for (int e = 0; e < columns.GetSize(); ++e)
    {
        // Turns the header place from sheet into table coordinates. With range.left 2, range.top 3
        // and an origin of (1, 2), the first column is looked up at (1, 1) and the second at (2,
        // 1). A place without a collected cell keeps the column name it had.
        const auto found = cells.find({range.left + e - origin.x, range.top - origin.y});
        if (found == cells.end())
            continue;
        Text::ITableCell* cell = found->second;
        if (!cell || !cell->GetDocument())
            KORV_INTERNAL_ERROR();
        // A merged header cell would give one text to several columns, so it fails the whole part.
        CheckFileData(cell->GetSpan() == Korv::CSize(1, 1));
        Korv::CPtr<Text::ITextRange> cellRange = cell->GetRange();
        if (!cellRange || !cellRange->GetEnd())
            KORV_INTERNAL_ERROR();
        Korv::CPtr<Text::ITextPosition> end = cellRange->GetEnd()->Clone();
        end->Move(-1, 0);
        // Here a line break becomes the escape _x000a_ and not CR LF as in the shared strings:
        // "Net", line separator, "price" gives the name "Net_x000a_price".
        std::u16string name;
        const CUnicodeString text = cell->GetDocument()->GetText(cellRange->GetStart(), end.Get(), 0);
        for (const char16_t unit : text.Std())
            if (unit == Text::lineSeparator || unit == Text::paragraphMark)
                name += u"_x000a_";
            else if (unit != Text::objectReplacementChar)
                name += unit;
        columns[e].SetAttribute(u"name", ReplaceInvalidXmlChars(CUnicodeString(std::move(name))));
    }
    document.Save();
}
} // namespace

// The order of the checks matters: table is used for its attribute only once the cast has shown it
// to be a real table. The choice of cells is made here once, so a cell that gets its first text
// later is not in m_cells.
CSheetExporter::CSheetExporter(Text::IBlock* table, CWorkbookPart& workbook, const CXlsxStyles& styles,
                               const CThemePart* theme, CSharedStringsExporter& sharedStrings,
                               const CUnicodeString& packageFolder)
    : m_table(dynamic_cast<Text::ITable*>(table)), m_styles(styles), m_theme(theme), m_sharedStrings(sharedStrings),
      m_packageFolder(packageFolder), m_formatter(styles, workbook.IsDate1904())
{
    if (!m_table)
        KORV_INTERNAL_ERROR();
    m_properties = dynamic_cast<CSheetProperties*>(table->GetAttribute(sheetPropertiesName));
    if (!m_properties)
        KORV_INTERNAL_ERROR();
    m_path = workbook.FindSheet(m_properties->SheetId).Target;
    CheckFileData(!m_path.IsEmpty());
    m_relationships = std::make_unique<CRelationships>(m_path, CRelationships::partLevel, packageFolder);
    if (m_table->GetSize() != Korv::CSize(0, 0))
        CollectSheetCells(m_table.Get(), m_cells);
}

// Writes the sheet part from start to end, then the relationships. Saving those last matters
// because WriteHyperlinks may add new ones, whose ids the sheet already refers to.
void CSheetExporter::WriteSheet()
{
    CPackagePartWriter writer(m_path, SpreadsheetMLNamespaces);
    writer.StartElement(u"worksheet");
    // The schema fixes the order of a worksheet's children, so the order list drives the loop and
    // not the order in which elements were kept. A kept element whose name is not in that list is
    // not written.
    for (const char16_t* name : GetWorksheetElementOrder())
    {
        const CUnicodeString element(name);
        // These four are generated from the table, so a kept element of the same name is passed
        // over. Of the others, each kept element with a matching name is written, in the order
        // kept.
        if (element == u"dimension")
            WriteDimension(writer);
        else if (element == u"sheetData")
            WriteSheetData(writer);
        else if (element == u"mergeCells")
            WriteMergeCells(writer);
        else if (element == u"hyperlinks")
            WriteHyperlinks(writer);
        else
            for (const auto& [kept, xml] : m_properties->Elements)
                if (kept == element)
                    WriteKeptElement(writer, xml);
    }
    writer.EndElement(u"worksheet");
    writer.Close();
    m_relationships->Save();
}

void CSheetExporter::WriteDimension(CXMLWriter& writer)
{
    // Covers the whole table, blank cells included: an origin of (1, 1) and a size of 3 by 2 give
    // B2:D3. An empty table is given as A1.
    const Korv::CSize size = m_table->GetSize();
    const Korv::CPoint origin = m_properties->Origin;
    CXMLAttributes attributes(SpreadsheetMLNamespaces);
    attributes.SetAttribute(u"ref", size.cx != 0 || size.cy != 0
                                         ? FormatCellRange(Korv::CRect(origin, size))
                                         : CUnicodeString(u"A1"));
    writer.StartElement(u"dimension", attributes);
    writer.EndElement(u"dimension");
}

// Enters a merged cell under each place it covers, so a 2 by 2 cell at (1, 1) has four keys, all
// leading to it. The map must come in empty, since a key already present is taken as two cells
// overlapping and raises an internal error.
void CSheetExporter::BuildCellMap(CTableCellMap& map) const
{
    if (!map.empty())
        KORV_INTERNAL_ERROR();
    for (const auto& cell : m_cells)
    {
        const Korv::CPoint position = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        for (int dy = 0; dy < span.cy; ++dy)
            for (int dx = 0; dx < span.cx; ++dx)
                if (!map.emplace(Korv::CPoint(position.x + dx, position.y + dy), cell.Get()).second)
                    KORV_INTERNAL_ERROR();
    }
}

// Lists the places the collected cells cover, grouped by row and sorted by column, so that
// WriteSheetData can go through each row from left to right. A merged cell yields one place for
// each row and column it spans.
CSheetExporter::CSheetPlaces CSheetExporter::CollectPlaces(int rowCount) const
{
    // Counted into rows first, then laid out row after row: no lookup per cell into a structure
    // that grows with the sheet.
    CSheetPlaces places;
    // The count of row y is gathered in slot y + 1. Rows with 2, 0 and 3 places give 0, 2, 0, 3,
    // which the summing below turns into 0, 2, 2, 5: row y then lies from starts[y] up to, but not
    // including, starts[y + 1].
    places.starts.assign(static_cast<size_t>(rowCount) + 1, 0);
    places.writingRows.assign(static_cast<size_t>(rowCount), 0);
    std::vector<Korv::CPoint> outside;
    for (const auto& cell : m_cells)
    {
        const Korv::CPoint position = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        for (int dy = 0; dy < span.cy; ++dy)
        {
            const int y = position.y + dy;
            if (y >= 0 && y < rowCount)
                places.starts[static_cast<size_t>(y) + 1] += std::max(span.cx, 0);
        }
    }
    for (size_t y = 1; y < places.starts.size(); ++y)
        places.starts[y] += places.starts[y - 1];
    places.places.resize(places.starts.back());
    // One fill position per row, copied so that starts keeps the row bounds while these advance.
    std::vector<size_t> next(places.starts.begin(), places.starts.end() - 1);
    for (const auto& cell : m_cells)
    {
        const Korv::CPoint position = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        for (int dy = 0; dy < span.cy; ++dy)
            for (int dx = 0; dx < span.cx; ++dx)
            {
                const Korv::CPoint point(position.x + dx, position.y + dy);
                if (point.y < 0 || point.y >= rowCount)
                {
                    // No row writes it, but it may not be covered twice either.
                    outside.push_back(point);
                    continue;
                }
                // Whether the place gets a c element is settled here once and stored, as the
                // answer may need the cell's text.
                places.places[next[static_cast<size_t>(point.y)]++] = {point.x, cell.Get(), WritesPlace(point, cell.Get())};
            }
    }
    const auto byColumn = [](const CSheetPlaces::CPlace& a, const CSheetPlaces::CPlace& b) { return a.x < b.x; };
    for (int y = 0; y < rowCount; ++y)
    {
        CSheetPlaces::CPlace* first = places.places.data() + places.starts[static_cast<size_t>(y)];
        CSheetPlaces::CPlace* last = places.places.data() + places.starts[static_cast<size_t>(y) + 1];
        // Cells that span rows can break the column order: one at column 3 spanning rows 0 and 1
        // puts its place into row 1 before that row's own cell at column 0. Rows already in order
        // skip the sort.
        if (!std::is_sorted(first, last, byColumn))
            std::sort(first, last, byColumn);
        for (CSheetPlaces::CPlace* place = first; place != last; ++place)
        {
            // After sorting, two cells on one place stand side by side, so comparing neighbours
            // finds each overlap.
            if (place + 1 != last && place[1].x == place->x)
                KORV_INTERNAL_ERROR();
            if (place->writes)
                places.writingRows[static_cast<size_t>(y)] = 1;
        }
    }
    std::sort(outside.begin(), outside.end(),
              [](const Korv::CPoint& a, const Korv::CPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    if (std::adjacent_find(outside.begin(), outside.end()) != outside.end())
        KORV_INTERNAL_ERROR();
    return places;
}

void CSheetExporter::WriteSheetData(CXMLWriter& writer)
{
    writer.StartElement(u"sheetData");
    // The blank rows and cells the import kept beside the table go back in their places.
    std::vector<const CBlankCells::CRowRun*> keptRows;
    // Runs inside the table are looked up by their sheet row while that row is written; those
    // outside it are written as whole rows between the table's.
    std::unordered_map<int, const CBlankCells::CRowRun*> keptInTable;
    if (const auto* blanks = dynamic_cast<CBlankCells*>(m_table->GetAttribute(blankCellsName)))
    {
        for (const CBlankCells::CRowRun& run : blanks->Rows)
        {
            if (run.InTable)
                keptInTable[run.Row] = &run;
            else
                keptRows.push_back(&run);
        }
    }
    // The position in keptRows moves forward only, so the runs have to be in ascending row order.
    // Each call writes the runs that start above the given row and leaves the later ones for the
    // next call.
    size_t nextKept = 0;
    auto writeKeptRowsBefore = [&](long long row) {
        for (; nextKept < keptRows.size() && keptRows[nextKept]->Row < row; ++nextKept)
            WriteBlankRows(writer, *keptRows[nextKept]);
    };
    const Korv::CSize size = m_table->GetSize();
    if (size.cx != 0 || size.cy != 0)
    {
        const CSheetPlaces places = CollectPlaces(size.cy);
        // The first collected cell of a row decides the row's kept attributes; a row none decides
        // has those of its block, if any.
        std::vector<CRowProperties*> rows(static_cast<size_t>(size.cy), nullptr);
        // Kept apart from rows because the deciding cell may have no row properties above it. The
        // null it leaves then stands, and the pass over the table's blocks does not replace it.
        std::vector<char> decided(static_cast<size_t>(size.cy), 0);
        for (const auto& cell : m_cells)
        {
            // A merged cell counts for its top row only; the lower rows it covers are left to
            // their own cells or blocks.
            const int y = cell->GetPosition().y;
            if (y < 0 || y >= size.cy || decided[static_cast<size_t>(y)])
                continue;
            CRowProperties* found = nullptr;
            // The climb stops at the first table, so row properties from outside it are not picked
            // up.
            for (Text::IBlock* block = cell->GetParent(); block && !dynamic_cast<Text::ITable*>(block); block = block->GetParent())
                if ((found = dynamic_cast<CRowProperties*>(block->GetAttribute(rowPropertiesName))))
                    break;
            rows[static_cast<size_t>(y)] = found;
            decided[static_cast<size_t>(y)] = 1;
        }
        for (Text::IBlock* block = m_table->GetFirstChild(); block; block = block->GetNext())
            if (auto* properties = dynamic_cast<CRowProperties*>(block->GetAttribute(rowPropertiesName)))
                if (auto* first = dynamic_cast<Text::ITableCell*>(block->GetFirstChild()))
                {
                    const int y = first->GetPosition().y;
                    if (y >= 0 && y < size.cy && !decided[static_cast<size_t>(y)])
                    {
                        rows[static_cast<size_t>(y)] = properties;
                        decided[static_cast<size_t>(y)] = 1;
                    }
                }
        const Korv::CPoint origin = m_properties->Origin;
        // A row is written where the file had one or where it has places to write.
        std::vector<char> written(static_cast<size_t>(size.cy), 0);
        for (int d = 0; d < size.cy; ++d)
            written[static_cast<size_t>(d)] = rows[static_cast<size_t>(d)] || places.Writes(d);
        // A row with nothing but kept blank cells is written too, as long as it lies inside the
        // table.
        for (const auto& [sheetRow, run] : keptInTable)
            if (sheetRow >= origin.y && sheetRow - origin.y < size.cy)
                written[static_cast<size_t>(sheetRow - origin.y)] = 1;
        for (int d = 0; d < size.cy; ++d)
        {
            if (!written[static_cast<size_t>(d)])
                continue;
            const int sheetRow = origin.y + d;
            // Rows must stand in ascending order in sheetData, so kept rows above this one go
            // first.
            writeKeptRowsBefore(sheetRow);
            writer.StartElement(u"row", MakeRowAttributes(sheetRow, rows[static_cast<size_t>(d)]));
            const auto kept = keptInTable.find(sheetRow);
            // The kept blank cells between the places the table writes.
            int column = 0;
            // Here column is the first sheet column not yet dealt with. With an origin of x = 1
            // and written places at 0 and 2, the kept blanks go in at column 0, then the cell at
            // 1, the blanks at 2, the cell at 3, and the blanks from 4 on after the loop. A place
            // that writes nothing leaves column alone, so a kept blank there still appears.
            for (const CSheetPlaces::CPlace* place = places.Begin(d); place != places.End(d); ++place)
            {
                if (!place->writes)
                    continue;
                if (kept != keptInTable.end())
                    WriteBlankCells(writer, *kept->second, sheetRow, column, origin.x + place->x);
                WriteCell(writer, {place->x, d}, place->cell);
                column = origin.x + place->x + 1;
            }
            if (kept != keptInTable.end())
                WriteBlankCells(writer, *kept->second, sheetRow, column, maxSheetColumns);
            writer.EndElement(u"row");
        }
    }
    // Writes the kept rows below the table, or all of them if the table is empty.
    writeKeptRowsBefore(maxSheetRows);
    writer.EndElement(u"sheetData");
}

// Writes a run of alike blank rows one by one: Row 4 with Count 3 gives the zero-based rows 4, 5
// and 6, each with the same attributes and cells apart from its references.
void CSheetExporter::WriteBlankRows(CXMLWriter& writer, const CBlankCells::CRowRun& run)
{
    if (!run.Attributes || !run.Cells)
        KORV_INTERNAL_ERROR();
    CXMLAttributes attributes = *run.Attributes;
    for (int row = run.Row; row < run.Row + run.Count; ++row)
    {
        attributes.SetAttribute(u"r", FormatRowReference(row));
        writer.StartElement(u"row", attributes);
        WriteBlankCells(writer, run, row, 0, maxSheetColumns);
        writer.EndElement(u"row");
    }
}

void CSheetExporter::WriteBlankCells(CXMLWriter& writer, const CBlankCells::CRowRun& run, int row, int left, int right)
{
    for (const CBlankCells::CCellRun& cells : *run.Cells)
    {
        // Clips the run to the columns from left up to, but not including, right. A run at Column
        // 2 with Count 5 covers 2 to 6; with left 4 and right 6, only 4 and 5 are written.
        const int first = std::max(cells.Column, left);
        const int last = std::min(cells.Column + cells.Count, right);
        if (first >= last)
            continue;
        // One copy a run: each cell only changes its r.
        CXMLAttributes attributes = *cells.Attributes;
        for (int x = first; x < last; ++x)
        {
            attributes.SetAttribute(u"r", FormatCellReference({x, row}));
            writer.StartElement(u"c", attributes);
            writer.EndElement(u"c");
        }
    }
}

// Tells in advance whether WriteCell will produce an element for the place. The two must agree: if
// WriteCell gained a further case for writing nothing, a row could be opened for no cell and kept
// blanks on that place would be skipped.
bool CSheetExporter::WritesPlace(const Korv::CPoint& point, Text::ITableCell* cell)
{
    const Korv::CPoint position = cell->GetPosition();
    CCellProperties* properties = CellPropertiesOf(cell);
    if (point == position)
        return !properties || !IsElementless(*properties, cell);
    return properties && properties->GetCoveredCell({point.x - position.x, point.y - position.y}).Get();
}

// Writes the c element for one place of a cell. A merged cell comes here once for each place it
// writes: the top-left place carries the text, while a covered place uses the properties kept for
// it at its offset.
void CSheetExporter::WriteCell(CXMLWriter& writer, const Korv::CPoint& point, Text::ITableCell* cell)
{
    if (!cell)
        KORV_INTERNAL_ERROR();
    const Korv::CPoint position = cell->GetPosition();
    const Korv::CSize offset(point.x - position.x, point.y - position.y);
    const bool topLeft = offset.cx == 0 && offset.cy == 0;
    // Starts as the cell's own properties and is replaced below by the covered cell's, so from
    // there on the code treats both alike.
    Korv::CPtr<CCellProperties> properties(CellPropertiesOf(cell));
    if (!topLeft)
    {
        // A covered cell the file had no c element for gets none: an empty shared-string cell
        // would be no valid cell.
        if (!properties || !(properties = properties->GetCoveredCell(offset)))
            return;
    }
    const Korv::CPoint sheetPoint(point.x + m_properties->Origin.x, point.y + m_properties->Origin.y);
    if (topLeft && properties && IsElementless(*properties, cell))
        return;
    // A c element that held nothing (a style at most) and still holds nothing is written as it was.
    if (properties && IsBlank(*properties) && properties->CellAttributes.FindIndex(u"t") < 0 &&
        (!topLeft || CellText(cell).IsEmpty()))
    {
        CXMLAttributes attributes = properties->CellAttributes;
        attributes.SetAttribute(u"r", FormatCellReference(sheetPoint));
        writer.StartElement(u"c", attributes);
        writer.EndElement(u"c");
        return;
    }
    CXMLAttributes attributes = MakeCellAttributes(sheetPoint, properties.Get());
    // Read back from the attributes because MakeCellAttributes may have chosen another type than
    // the kept one.
    int type = GetRequiredCellType(attributes, u"t");
    // A value cell whose text was edited is written as the new text, its style kept.
    if (topLeft && type != cellTypeSharedString && properties &&
        CellText(cell) != NormalizeSharedStringText(m_formatter.GetText(*properties)))
    {
        // The comparison is with the text the value is shown as, so a cell whose text is still
        // what the formatter gives keeps its value. Once the type changes here, the branch that
        // writes f and v is not reached, and an edited formula cell becomes plain text.
        type = cellTypeSharedString;
        attributes.SetAttribute(u"t", GetCellTypeName(type));
    }
    writer.StartElement(u"c", attributes);
    if (type == cellTypeSharedString)
    {
        // The text belongs to the top-left place, so a covered shared-string cell is written
        // without a v and does not add to the string count.
        if (topLeft)
        {
            Korv::CPtr<Text::ITextRange> range = cell->GetRange();
            writer.WriteTextElement(u"v", IntToXmlString(m_sharedStrings.AddString(range.Get())));
        }
    }
    else if (type == cellTypeInlineString || type > 5 || type < 0)
        KORV_INTERNAL_ERROR();
    else
    {
        // Without properties the type is shared string, so this branch is not reached by a cell
        // the file did not have.
        if (!properties)
            KORV_INTERNAL_ERROR();
        // An f with attributes but no text is written as well, since a cell that shares another's
        // formula may hold no more than that.
        if (properties->FormulaAttributes.GetCount() > 0 || !properties->Formula.IsEmpty())
        {
            writer.StartElement(u"f", properties->FormulaAttributes);
            if (!properties->Formula.IsEmpty())
                writer.Characters(properties->Formula);
            writer.EndElement(u"f");
        }
        if (!properties->Value.IsEmpty())
            writer.WriteTextElement(u"v", properties->Value);
    }
    writer.EndElement(u"c");
}

void CSheetExporter::WriteMergeCells(CXMLWriter& writer)
{
    // Gathered first because the count has to stand in the opening tag, and because mergeCells is
    // left out altogether when there is nothing to list.
    std::vector<Text::ITableCell*> merged;
    for (const auto& cell : m_cells)
        if (cell->GetSpan() != Korv::CSize(1, 1))
            merged.push_back(cell.Get());
    if (merged.empty())
        return;
    CXMLAttributes count(SpreadsheetMLNamespaces);
    count.SetAttribute(u"count", IntToXmlString(static_cast<int>(merged.size())));
    writer.StartElement(u"mergeCells", count);
    for (Text::ITableCell* cell : merged)
    {
        // A cell at (0, 1) spanning 2 columns and 3 rows, with an origin of (1, 1), is given as
        // B3:C5.
        const Korv::CPoint position = cell->GetPosition();
        CXMLAttributes attributes(SpreadsheetMLNamespaces);
        attributes.SetAttribute(u"ref", FormatCellRange(Korv::CRect(
                                            Korv::CPoint(position.x + m_properties->Origin.x, position.y + m_properties->Origin.y),
                                            cell->GetSpan())));
        writer.StartElement(u"mergeCell", attributes);
        writer.EndElement(u"mergeCell");
    }
    writer.EndElement(u"mergeCells");
}

void CSheetExporter::WriteHyperlinks(CXMLWriter& writer)
{
    std::vector<std::pair<Text::ITableCell*, Text::IHyperLink*>> links;
    for (const auto& cell : m_cells)
    {
        Korv::CPtr<Text::ITextRange> range = cell->GetRange();
        if (!cell->GetDocument() || !range || !range->GetStart())
            KORV_INTERNAL_ERROR();
        // A cell's link is the one at the start of its text, after any comment reference is set
        // aside; a link that begins further on is not looked at.
        if (Text::IHyperLink* link = cell->GetDocument()->GetHyperLink(WithoutCommentReferences(range.Get())->GetStart()))
            links.emplace_back(cell.Get(), link);
    }
    if (links.empty())
        return;
    // The schema gives hyperlinks no count (mergeCells has one), and readers refuse one.
    writer.StartElement(u"hyperlinks");
    for (const auto& [cell, link] : links)
    {
        CXMLAttributes attributes(SpreadsheetMLNamespaces);
        // An imported link keeps its attributes, and with them any relationship id, so no second
        // relationship is made for it. Only a link without them has its target escaped and added
        // as an external relationship.
        if (auto* kept = dynamic_cast<CHyperlinkProperties*>(link->GetAttribute(hyperlinkPropertiesName)))
            attributes = kept->Attributes;
        else
        {
            const Korv::CString escaped = EscapeUrl(link->GetTarget());
            attributes.SetAttribute(u"r:id", m_relationships->AddExternalRelationship(
                                                 MakeOfficeRelationshipType(u"hyperlink"),
                                                 Korv::CUnicodeString::FromUtf8(std::string_view(escaped.Str(), escaped.Length()))));
        }
        const Korv::CPoint position = cell->GetPosition();
        // Set for both kinds of link, so a kept ref is replaced by the cell's present place.
        attributes.SetAttribute(u"ref", FormatCellReference({position.x + m_properties->Origin.x, position.y + m_properties->Origin.y}));
        writer.StartElement(u"hyperlink", attributes);
        writer.EndElement(u"hyperlink");
    }
    writer.EndElement(u"hyperlinks");
}

// Brings the sheet's drawing part up to date from the table's drawing body. A sheet without a
// drawing relationship has nothing to export, but one that has it must also have a body with the
// worksheet drawing mark, or an internal error is raised. The first marked body is used.
void CSheetExporter::ExportDrawing()
{
    const CUnicodeString target = m_relationships->FindTargetByType(MakeOfficeRelationshipType(u"drawing"));
    if (target.IsEmpty())
        return;
    Text::IAuxBody* body = nullptr;
    for (int i = 0; i < m_table->GetAuxBodyCount() && !body; ++i)
    {
        Text::IAuxBody* candidate = m_table->GetAuxBody(i);
        if (!candidate)
            KORV_INTERNAL_ERROR();
        if (Quillex::HasMarkAttribute(candidate, worksheetDrawingMarkName))
            body = candidate;
    }
    if (!body)
        KORV_INTERNAL_ERROR();
    CDrawingPart drawing(target, m_packageFolder);
    drawing.Export(body, m_theme);
    drawing.GetDocument().Save();
    drawing.GetRelationships().Save();
}

// Runs only for a sheet that already has a comments relationship; it makes no new part. The table
// is searched again because m_cells was collected without regard to comments.
void CSheetExporter::ExportComments()
{
    const CUnicodeString target = m_relationships->FindTargetByType(MakeOfficeRelationshipType(u"comments"));
    if (target.IsEmpty())
        return;
    // Every cell that has a comment, also one with neither text nor an element of its own.
    std::vector<Korv::CPtr<Text::ITableCell>> cells;
    CollectSheetCells(m_table.Get(), cells, true);
    std::vector<CCommentsExporter::CComment> comments;
    for (const auto& cell : cells)
        for (int i = 0; i < cell->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* body = cell->GetAuxBody(i);
            if (!body)
                KORV_INTERNAL_ERROR();
            if (body->GetAttribute(commentPropertiesName))
            {
                comments.push_back({cell, Korv::CPtr<Text::IAuxBody>(body)});
                // A cell gives at most one comment, its first body with comment properties; bodies
                // of another kind are passed over.
                break;
            }
        }
    // Called even with an empty list, so that the exporter also gets to see that no comments are
    // left.
    CCommentsExporter(m_styles, target, comments, m_properties->Origin).Write();
}

// Renames the columns in each table part the sheet refers to. The ids come from the kept
// tableParts element, which WriteSheet copies unchanged, so they still match the relationships.
void CSheetExporter::UpdateTableParts()
{
    if (!m_properties->HasElement(u"tableParts"))
        return;
    CXMLMemoryDocument document(SpreadsheetMLNamespaces);
    const CXMLElement root = document.LoadXml(m_properties->GetElementXml(u"tableParts"));
    Korv::CArray<CXMLElement> parts;
    root.FindChildren(u"tablePart", parts);
    // Built once and used for all the parts, after the early return, so sheets without tables do
    // not pay for it.
    CTableCellMap cells;
    BuildCellMap(cells);
    for (int i = 0; i < parts.GetSize(); ++i)
    {
        try
        {
            const CRelationship relationship = m_relationships->GetRelationship(parts[i].GetRequiredValue(u"r:id"));
            // An external target is no part of the package; passing an empty path makes the first
            // check fail, and the entry is skipped like other unusable ones.
            UpdateTablePart(cells, relationship.external ? CUnicodeString() : relationship.Target, m_properties->Origin);
        }
        catch (const Korv::CMemoryException&)
        {
            // Handlers are tried in order, so this one has to stand before the wider one below:
            // running out of memory must stop the export and not pass for a bad table part.
            throw;
        }
        catch (const Korv::CException&)
        {
            // A table part that fails a check stays as it was.
        }
    }
}
} // namespace OXml
