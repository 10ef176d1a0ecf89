/*
 * Reads a worksheet part in two passes and turns it into a table of the document. While the XML is
 * parsed, rows, cells, merged ranges and hyperlinks become flat records, and like blank cells and
 * rows are folded into runs. BuildTable then lays a grid over the used range, fills it from the
 * records and keeps the blank cells that got no place in it. Drawing and comments are read from
 * their own parts; comments look up cells in m_cells, so they have to come after BuildTable.
 * Rectangles are half-open throughout: right and bottom lie one past the last place.
 */
#include "xlsx/sheetimporter.h"

#include "drawingml/dmlparts.h"
#include "drawingml/drawingpart.h"
#include "general/blankruns.h"
#include "general/progresscallbacks.h"
#include "general/spreadsheetvalues.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "xlsx/commentreference.h"
#include "xlsx/sharedstringsimporter.h"
#include "xlsx/textimporter.h"

#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/cachedcast.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

// Values of CCellProperties::GetCellType that FillPlace handles apart. The other types from 0 to 5
// go through the text formatter, and a type outside that range is an internal error.
constexpr int cellTypeInlineString = 2;
constexpr int cellTypeSharedString = 4;

void ParseFile(const CUnicodeString& path, IXMLParserContentHandler* handler)
{
    CheckFileData(!path.IsEmpty());
    COXmlParser(handler, SpreadsheetMLNamespaces).ParsePart(path);
}

// False both when the attribute is missing and when its text does not read as a number, so callers
// treat a malformed style like no style at all.
bool FindDecimal(const CXMLAttributesBase& attributes, const char16_t* name, int& value)
{
    CUnicodeString text;
    return attributes.FindAttribute(name, text) && text.Value(value);
}

// A target outside the package names no part: the part is missing.
const CUnicodeString& RequirePart(const CUnicodeString& path)
{
    CheckFileData(!path.IsEmpty());
    return path;
}

// Strict order by row, then by column. CSheetCellMap and the sorted place lists share it, so a
// list sorted here can be added to the map without sorting again.
bool ByRow(const Korv::CPoint& a, const Korv::CPoint& b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// Widened before the multiplication because a large range overflows int: 16384 columns by 1048576
// rows are 17179869184 places.
long long CellCount(const Korv::CRect& range)
{
    return range.IsEmpty() ? 0 : static_cast<long long>(range.Width()) * range.Height();
}
} // namespace

CSheetCellMap::CSheetCellMap() = default;
CSheetCellMap::~CSheetCellMap() = default;

void CSheetCellMap::Reserve(size_t count)
{
    m_cells.reserve(count);
}

// Places must come in strictly ascending ByRow order; an earlier or repeated place is an internal
// error, as is a null cell. BuildGrid meets this by walking rows downwards and places from left to
// right, and the binary search in Find depends on it.
void CSheetCellMap::Add(const Korv::CPoint& place, Korv::CPtr<Text::ITableCell> cell)
{
    if (!cell || (!m_cells.empty() && !ByRow(m_cells.back().first, place)))
        KORV_INTERNAL_ERROR();
    m_cells.emplace_back(place, std::move(cell));
}

// Null when no cell starts at the place. A merged range is entered under its top-left place alone,
// so the places it covers are not found here; FillPlace goes through MergeAt for those.
Text::ITableCell* CSheetCellMap::Find(const Korv::CPoint& place) const
{
    const auto found = std::lower_bound(m_cells.begin(), m_cells.end(), place,
                                        [](const auto& entry, const Korv::CPoint& p) { return ByRow(entry.first, p); });
    return found != m_cells.end() && found->first == place ? found->second.Get() : nullptr;
}

// m_plain serves the cells without a style and is the template GetFormat copies, which is how the
// date system reaches each styled format. The look is derived from the format and therefore
// computed last.
CCellTextFormatter::CCellTextFormatter(const CXlsxStyles& styles, bool date1904) : m_styles(styles)
{
    m_plain.Format.formatId = -1;
    m_plain.Format.dateSystem1904 = date1904;
    m_plain.Look = Quillex::GetValueLook(m_plain.Format);
}

// Formats are worked out on first use and cached by style index. The cache is sized once, at the
// first call, so references handed out earlier stay valid while later styles are filled in.
const CCellTextFormatter::CFormat& CCellTextFormatter::GetFormat(int style) const
{
    const CUnicodeString& code = m_styles.GetNumberFormat(style);
    if (m_formats.empty())
        m_formats.resize(static_cast<size_t>(m_styles.GetCellFormatCount()));
    std::optional<CFormat>& format = m_formats.at(static_cast<size_t>(style));
    if (!format)
    {
        format = m_plain;
        format->Format.formatCode = code;
        // The look copied from m_plain belongs to a format without a code, so it is computed anew
        // once the code is set.
        format->Look = Quillex::GetValueLook(format->Format);
    }
    return *format;
}

// The reference returned is either to the cell's own value or to m_text, which the next call
// overwrites; use or copy the text before asking for another cell's.
const CUnicodeString& CCellTextFormatter::GetText(const CCellProperties& properties) const
{
    int style = 0;
    return GetText(properties, FindDecimal(properties.CellAttributes, u"s", style) ? &style : nullptr);
}

const CUnicodeString& CCellTextFormatter::GetText(const CCellProperties& properties, const int* style) const
{
    double number = 0;
    // A value that is not a number is shown as it stands, whatever number format the style names.
    if (!properties.Value.Value(number))
        return properties.Value;
    const CFormat& format = style ? GetFormat(*style) : m_plain;
    Quillex::FormatSpreadsheetValue(format.Format, format.Look, number, m_text);
    return m_text;
}

namespace
{
// Whether the c element's r, if it has one, names its place as it would be written again: the
// letters are always written alike, the number without leading zeros.
bool HasPlainPlace(const CUnicodeString* reference, const Korv::CPoint& point)
{
    // A cell without a reference takes its place from the cells before it, so there is no odd
    // spelling to keep.
    if (!reference)
        return true;
    Korv::CPoint parsed;
    if (!ParseCellReference(*reference, parsed) || parsed != point)
        return false;
    // The first unit that is no capital letter decides: B7 stops at 7 and is plain, B07 stops at 0
    // and is not. A cell that is not plain never joins a run, since its spelling would be lost.
    for (const char16_t unit : reference->Std())
        if (unit < u'A' || unit > u'Z')
            return unit != u'0';
    return false;
}

// The places the comments part names, read before the grid is made: each gets a cell of its own.
class CCommentPlaces : public CXMLParserDefaultContentHandler
{
public:
    explicit CCommentPlaces(std::vector<Korv::CPoint>& places) : m_places(places) {}

    void StartElement(const CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override
    {
        if (qualifiedName != u"comment")
            return;
        Korv::CPoint cell;
        CheckFileData(ParseCellReference(attributes.GetRequiredValue(u"ref"), cell));
        // Checked before the place is added, so the list holds at most maxSheetRecords entries,
        // repeated places included.
        CheckFileData(static_cast<long long>(m_places.size()) < maxSheetRecords);
        m_places.push_back(cell);
        // The places are enough at this point; CCommentsImporter reads authors and text in a
        // second parse of the same part, once the cells exist.
        control.SetSkipElement(true);
    }

private:
    std::vector<Korv::CPoint>& m_places;
};

// Names are compared in their order, so r then s is unlike s then r. The value of r may differ,
// but r has to be present in both or in neither; otherwise a cell rebuilt from the run would gain
// or lose its reference.
bool AlikeButForPlace(const CBlankAttributes& a, const CXMLAttributesBase& b)
{
    const int count = static_cast<int>(a.Names.size());
    if (count != b.GetCount())
        return false;
    for (int i = 0; i < count; ++i)
    {
        const CUnicodeString name = b.GetName(i);
        if (name != a.Names[static_cast<size_t>(i)] || (name != u"r" && b.GetValue(i) != a.Values[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

} // namespace

// The relationships are opened in the initializer list, so a sheet without a target fails before a
// table is created. The table is put into the main body right here, even if the sheet turns out to
// hold nothing.
CSheetImporter::CSheetImporter(Text::IBlock* mainBody, const CWorkbookSheet& sheet,
                               const CSharedStringsImporter* sharedStrings, const CXlsxStyles& styles,
                               const CThemePart* theme, IProgressCallback* progress,
                               const CUnicodeString& packageFolder, bool date1904)
    : m_sharedStrings(sharedStrings), m_styles(styles),
      m_relationships(RequirePart(sheet.Target), CRelationships::partLevel, packageFolder), m_theme(theme),
      m_progress(progress), m_packageFolder(packageFolder), m_sheetId(sheet.SheetId), m_sheetName(sheet.Name),
      m_formatter(styles, date1904)
{
    if (!mainBody || !mainBody->GetDocument() || sheet.SheetId < 0 || !sharedStrings)
        KORV_INTERNAL_ERROR();
    m_table = Quillex::CreateChildTable(u"ZVK.Text.Table", mainBody);
    m_properties = new CSheetProperties;
}

// The order of the tests matters: a child of a c element goes to OnCellChildStart before its name
// is compared with those of rows, merged ranges or hyperlinks, so these names mean nothing special
// inside a cell.
void CSheetImporter::StartElement(const CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                  IElementParsingControl& control)
{
    IParsingContext* context = GetParsingContext();
    if (!context)
        KORV_INTERNAL_ERROR();
    if (qualifiedName == u"c")
        OnCellStart(attributes);
    else if (context->IsCurrentPath(u"c"))
        OnCellChildStart(qualifiedName, attributes, control);
    else if (qualifiedName == u"row")
        OnRowStart(attributes);
    else if (qualifiedName == u"mergeCell")
        OnMergeCell(attributes);
    else if (qualifiedName == u"hyperlink")
        OnHyperlink(attributes);
    else if (qualifiedName != u"worksheet" && qualifiedName != u"sheetData" && qualifiedName != u"mergeCells" &&
             qualifiedName != u"hyperlinks" && qualifiedName != u"dimension")
    {
        if (context->IsCurrentPath(u"row") && !m_rowRecords.empty())
        {
            // Refused only when the row becomes part of the table.
            m_rowRecords.back().HasStrayChild = true;
            control.SetSkipElement(true);
        }
        else
        {
            // What is left must be a known child of worksheet itself. It is collected whole and
            // reaches ProcessCollectedElement, which keeps its XML in the sheet's properties.
            CheckFileData(context->IsCurrentPath(u"worksheet") && IsWorksheetElementName(qualifiedName));
            control.SetCollectElement(true);
        }
    }
    QlxUtils::CProgressStage::Report(m_progress, context->GetProgress());
}

void CSheetImporter::ProcessCollectedElement(const CXMLElement& element)
{
    m_properties->AddElement(element.GetName(), element.GetXml());
}

// Opens a record for one row. Its cells are those appended to m_cellRecords from FirstCell on;
// their number stays 0 until OnRowEnd counts them. OwnPlace, where set, is used for the first row
// of the record instead of the plainly formatted reference.
void CSheetImporter::OnRowStart(CXMLAttributesBase& attributes)
{
    m_cursor.NextRow(attributes);
    m_rowRecords.push_back({m_cursor.Row, 1, m_patterns.Get(attributes), OwnPlaceOf(attributes, FormatRowReference(m_cursor.Row)),
                            false, m_cellRecords.size(), 0});
}

// A blank row that follows a blank row alike, cell run for cell run, joins it.
void CSheetImporter::OnRowEnd()
{
    if (m_rowRecords.empty())
        KORV_INTERNAL_ERROR();
    CRowRecord& row = m_rowRecords.back();
    row.CellCount = m_cellRecords.size() - row.FirstCell;
    if (m_rowRecords.size() < 2 || !IsBlankRowLike(m_rowRecords[m_rowRecords.size() - 2], row))
        return;
    // The row just ended owns the tail of m_cellRecords, so its cells can be cut off without
    // moving those of other rows. Three like rows starting at 5 end as one record with Row 5 and
    // Count 3.
    m_cellRecords.erase(m_cellRecords.begin() + static_cast<std::ptrdiff_t>(row.FirstCell), m_cellRecords.end());
    m_rowRecords.pop_back();
    ++m_rowRecords.back().Count;
}

// The later row has to follow directly on the last row of the earlier record; a gap, a repeated
// row or a step back keeps them apart. Rows with a reference of their own spelling or a stray
// child are not folded, because one record could not give them back separately. Two rows without
// cells are alike if their attributes are.
bool CSheetImporter::IsBlankRowLike(const CRowRecord& earlier, const CRowRecord& later) const
{
    if (earlier.HasStrayChild || later.HasStrayChild || earlier.Row + earlier.Count != later.Row ||
        earlier.CellCount != later.CellCount || earlier.Attributes != later.Attributes || earlier.OwnPlace || later.OwnPlace)
        return false;
    for (size_t i = 0; i < later.CellCount; ++i)
    {
        const CCellRecord& a = m_cellRecords[earlier.FirstCell + i];
        const CCellRecord& b = m_cellRecords[later.FirstCell + i];
        // Start column and length are compared for each run, so two rows that cut the same blank
        // places into different runs stay separate.
        if (a.HasContent || b.HasContent || a.Point.x != b.Point.x || a.Count != b.Count ||
            !a.PlainPlace || !b.PlainPlace || a.Attributes != b.Attributes)
            return false;
    }
    return true;
}

// Fixes the place of the cell and decides whether it needs a record. Blank cells are recognised
// only at their end tag, so a candidate for a run is parsed in the joining state, with m_cell
// null, until OnCellEnd extends the run or LeaveRun gives it up.
void CSheetImporter::OnCellStart(CXMLAttributesBase& attributes)
{
    CUnicodeString text;
    const CUnicodeString* reference = attributes.FindAttribute(u"r", text) ? &text : nullptr;
    m_cursor.NextCell(reference);
    const Korv::CPoint point(m_cursor.Column, m_cursor.Row);
    const bool plainPlace = HasPlainPlace(reference, point);
    m_textChild = 0;
    m_cell = nullptr;
    m_joining = false;
    // A cell alike the blank run before it, but for its place, joins the run unless it turns out
    // to hold something; until then it has no object of its own.
    if (!m_rowRecords.empty() && m_cellRecords.size() > m_rowRecords.back().FirstCell)
    {
        // The cell must touch the right end of the run: a run from column 2 with Count 3 takes
        // column 5 and no other. m_lastBlank describes the last record as long as that record is
        // blank.
        const CCellRecord& last = m_cellRecords.back();
        if (!last.HasContent && last.PlainPlace && last.Point.y == point.y && last.Point.x + last.Count == point.x &&
            plainPlace && AlikeButForPlace(m_lastBlank, attributes))
        {
            m_joining = true;
            return;
        }
    }
    // Only new records count against the limit; a blank cell that joins a run does not.
    CountRecord();
    Korv::CPtr<CCellProperties> properties(new CCellProperties);
    properties->CellAttributes.CopyFrom(attributes);
    m_cellRecords.push_back({point, 1, properties, nullptr, nullptr, nullptr, false, plainPlace});
    // Points into the vector, so it holds only until the next record is added. That is enough,
    // because OnCellEnd clears it before another cell starts.
    m_cell = &m_cellRecords.back();
}

// A joining cell that holds something after all gets its record: the run's attributes are its own
// but for the place.
void CSheetImporter::LeaveRun()
{
    if (!m_joining)
        return;
    m_joining = false;
    const CCellRecord& last = m_cellRecords.back();
    // The first column after the run, since Count has not yet been raised for this cell: column 2
    // with Count 3 gives 5.
    const Korv::CPoint point(last.Point.x + last.Count, last.Point.y);
    CountRecord();
    Korv::CPtr<CCellProperties> properties(new CCellProperties);
    // Taken from the run before the new record is pushed, because last may dangle once the vector
    // grows.
    properties->CellAttributes = AttributesWithPlace(*last.Attributes, FormatCellReference(point));
    m_cellRecords.push_back({point, 1, properties, nullptr, nullptr, nullptr, false, true});
    m_cell = &m_cellRecords.back();
}

void CSheetImporter::OnCellChildStart(const CUnicodeString& name, CXMLAttributesBase& attributes,
                                      IElementParsingControl& control)
{
    // Has to come first: a joining cell has no record yet, and m_cell would still be null below.
    LeaveRun();
    if (!m_cell)
        KORV_INTERNAL_ERROR();
    // Any child makes the cell one that holds something.
    m_cell->HasContent = true;
    m_textChild = 0;
    CCellProperties& properties = *m_cell->Properties;
    if (name == u"f")
    {
        // Attributes of an earlier f in the same cell are dropped before the new ones are copied.
        properties.FormulaAttributes.RemoveAll();
        properties.FormulaAttributes.CopyFrom(attributes);
        m_textChild = 'f';
    }
    else if (name == u"v")
        m_textChild = 'v';
    else if (name == u"is")
    {
        // Inline text is accepted only in a cell whose type says so; otherwise the file counts as
        // damaged. FillPlace reads InlineText for that type alone.
        CheckFileData(properties.GetCellType() == cellTypeInlineString);
        m_cell->InlineText = std::make_unique<std::vector<CRichTextRun>>();
        // The runs live on the heap behind InlineText, so the child handler's pointer to them does
        // not depend on where the record sits in the vector.
        control.SetChildHandler(new CTextImporter(m_styles, m_cell->InlineText.get()));
    }
}

// Text can arrive in several pieces and is therefore appended. The path check leaves out text of
// elements nested in f or v, and text met while a cell is still joining a run is ignored because
// there is no m_cell.
void CSheetImporter::Characters(const CUnicodeString& text)
{
    if (!m_cell)
        return;
    IParsingContext* context = GetParsingContext();
    if (!context)
        KORV_INTERNAL_ERROR();
    if (m_textChild == 'f' && context->IsCurrentPath(u"c/f"))
        m_cell->Properties->Formula += text;
    else if (m_textChild == 'v' && context->IsCurrentPath(u"c/v"))
        m_cell->Properties->Value += text;
}

void CSheetImporter::EndElement(const CUnicodeString& qualifiedName)
{
    if (qualifiedName == u"c")
        OnCellEnd();
    else if (qualifiedName == u"row")
        OnRowEnd();
    else if (qualifiedName == u"f" || qualifiedName == u"v")
        m_textChild = 0;
}

// Settles what became of the cell. A joining cell that stayed empty lengthens its run, a cell with
// any child widens the used range, and another blank cell is reduced to its shared attributes.
// Blank cells alone do not widen the used range, so formatting far from the data does not enlarge
// the table.
void CSheetImporter::OnCellEnd()
{
    if (m_joining)
    {
        m_joining = false;
        ++m_cellRecords.back().Count;
        return;
    }
    if (!m_cell)
        KORV_INTERNAL_ERROR();
    const Korv::CPoint point = m_cell->Point;
    m_cell = nullptr;
    m_textChild = 0;
    CCellRecord& cell = m_cellRecords.back();
    if (cell.HasContent)
    {
        // Not in a row: no place in the sheet.
        if (point.y >= 0)
            m_usedRange.AddCell(point);
        return;
    }
    // The attributes later blank cells are compared with.
    const CXMLAttributes& attributes = cell.Properties->CellAttributes;
    m_lastBlank.Names.clear();
    m_lastBlank.Values.clear();
    for (int i = 0; i < attributes.GetCount(); ++i)
    {
        m_lastBlank.Names.push_back(attributes.GetName(i));
        m_lastBlank.Values.push_back(attributes.GetValue(i));
    }
    // A blank cell keeps no object of its own.
    cell.Attributes = m_patterns.Get(attributes);
    cell.OwnPlace = OwnPlaceOf(attributes, FormatCellReference(point));
    // Released last, since attributes still refers into these properties.
    cell.Properties = nullptr;
}

// A range that does not parse, is empty or misses the used range is ignored rather than refused.
// The used range must already include the cells, so merged ranges have to follow the sheet data;
// in a sheet where no cell holds anything, none is taken. Each accepted range widens the used
// range, so the order of the ranges can decide whether a later one touches it.
void CSheetImporter::OnMergeCell(CXMLAttributesBase& attributes)
{
    Korv::CRect range;
    if (ParseCellRange(attributes.GetRequiredValue(u"ref"), range) && !range.IsEmpty() &&
        !range.Intersect(m_usedRange).IsEmpty())
    {
        CountRecord();
        // The summed area is bounded, not just the number of ranges, because BuildGrid walks the
        // rows of each range and enters it in m_mergesByRow for each of them.
        m_mergedPlaces += CellCount(range);
        CheckFileData(m_mergedPlaces <= maxSheetRecords);
        m_usedRange |= range;
        m_mergedRanges.push_back(range);
    }
}

// The reference may name one cell or a range; a single cell at column 2, row 4 becomes the
// rectangle 2, 4, 3, 5. One that is neither is damaged data. The range is clipped to the used
// range later, when the table is built.
void CSheetImporter::OnHyperlink(CXMLAttributesBase& attributes)
{
    const CUnicodeString ref = attributes.GetRequiredValue(u"ref");
    Korv::CPoint cell;
    Korv::CRect range;
    if (ParseCellReference(ref, cell))
        range = {cell.x, cell.y, cell.x + 1, cell.y + 1};
    else
        CheckFileData(ParseCellRange(ref, range));
    CountRecord();
    Korv::CPtr<CHyperlinkProperties> properties(new CHyperlinkProperties);
    properties->Attributes.CopyFrom(attributes);
    CUnicodeString target, id;
    // Links without a relationship id keep an empty target; their attributes are kept in any case.
    if (attributes.FindAttribute(u"r:id", id))
        target = m_relationships.GetTarget(id, MakeOfficeRelationshipType(u"hyperlink"));
    m_hyperlinks.push_back({range, properties, target});
}

// One counter for cell records, merged ranges and hyperlinks together. Exactly maxSheetRecords are
// allowed; the next one is refused. Folding rows away does not lower it.
void CSheetImporter::CountRecord()
{
    CheckFileData(++m_records <= maxSheetRecords);
}

// Turns the records into the table and is to be called once, after the parse. With an empty used
// range no grid is built and no cell is filled, but the blank rows are still kept as an attribute
// of the table.
void CSheetImporter::BuildTable()
{
    Korv::CPtr<CBlankCells> blanks(new CBlankCells);
    if (!m_usedRange.IsEmpty())
        BuildGrid();
    // In the file's order: a covered cell lands in its merged cell after the cells before it.
    for (const CRowRecord& row : m_rowRecords)
    {
        const int last = std::min(row.Row + row.Count, m_usedRange.bottom);
        // A folded record is applied to each of its rows that is in the grid: with Row 4 and Count
        // 3, and grid rows 5 and 9, only row 5 is filled.
        for (auto y = std::lower_bound(m_gridRows.begin(), m_gridRows.end(), row.Row);
             y != m_gridRows.end() && *y < last; ++y)
        {
            FillRow(row, *y);
            for (size_t i = 0; i < row.CellCount; ++i)
                FillCell(m_cellRecords[row.FirstCell + i], *y);
        }
        KeepBlankCells(row, *blanks);
    }
    // Links come after the cells because each spans its cell's text from start to end, and that
    // text is put in by FillPlace.
    if (!m_usedRange.IsEmpty())
        for (const CHyperlinkRecord& link : m_hyperlinks)
            FillHyperlink(link);
    // The records have served their purpose, while m_cells is left as it is for ImportComments.
    m_rowRecords.clear();
    m_cellRecords.clear();
    m_hyperlinks.clear();
    // Positions in the table count from the top-left of the used range; the origin is what leads
    // from them back to places in the sheet.
    m_properties->Origin = m_usedRange.TopLeft();
    m_properties->SheetId = m_sheetId;
    m_table->SetAttribute(sheetPropertiesName, m_properties.Get());
    Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> name(new Quillex::CObjectStorage<CUnicodeString>(m_sheetName, true));
    m_table->SetAttribute(worksheetNameAttributeName, name.Get());
    if (!blanks->Rows.empty())
        m_table->SetAttribute(blankCellsName, blanks.Get());
}

// The rows of the record outside the grid, and the blank cells of its rows in the grid that no cell
// of their own nor a merged range takes.
void CSheetImporter::KeepBlankCells(const CRowRecord& record, CBlankCells& blanks)
{
    // Cuts the record's blank runs around the taken places, or leaves them whole without any. A
    // run over columns 2 to 9 where columns 4 to 8 are taken leaves columns 2 and 3 with shift 0
    // and column 9 with shift 7; the shift tells how far the piece starts from the start of its
    // run.
    auto cellsOf = [&](const std::span<const CTaken>* taken) {
        std::vector<CBlankCells::CCellRun> runs;
        auto add = [&](const CCellRecord& cell, int from, int to) {
            if (from < to)
                runs.push_back({from, to - from, from - cell.Point.x, cell.Attributes, cell.OwnPlace});
        };
        for (size_t i = 0; i < record.CellCount; ++i)
        {
            const CCellRecord& cell = m_cellRecords[record.FirstCell + i];
            if (cell.HasContent)
                continue;
            int from = cell.Point.x;
            const int to = std::min(cell.Point.x + cell.Count, maxSheetColumns);
            if (taken)
            {
                // Skips the places that end at or before the run. Taken places are disjoint and
                // sorted, so their right ends ascend and can be searched.
                auto next = std::upper_bound(taken->begin(), taken->end(), from,
                                             [](int x, const CTaken& place) { return x < place.Right; });
                for (; next != taken->end() && next->Left < to; ++next)
                {
                    add(cell, from, next->Left);
                    from = std::max(from, next->Right);
                }
            }
            add(cell, from, to);
        }
        return m_patterns.Get(std::move(runs));
    };
    // A row of the table is recorded only if blank cells are left over, since FillRow has put its
    // attributes on the table row. Rows outside it are recorded even without cells, as their
    // attributes would otherwise be lost.
    auto keepRows = [&](int from, int to, bool inTable, const CBlankCells::CCellRunsPtr& runs) {
        if (from < to && (!inTable || !runs->empty()))
            blanks.Rows.push_back({from, to - from, inTable, record.Row, record.Attributes, record.OwnPlace, runs});
    };
    const int end = record.Row + record.Count;
    const CBlankCells::CCellRunsPtr all = cellsOf(nullptr);
    if (m_usedRange.IsEmpty())
    {
        keepRows(record.Row, end, false, all);
        return;
    }
    // The record is cut where it crosses the used range. Rows 4 to 11 without cells, in a used
    // range of rows 0 to 8 with grid rows 0 and 3, are kept as rows 4 to 8 and rows 9 to 11.
    keepRows(record.Row, std::min(end, m_usedRange.top), false, all);
    // Rows of the grid without cells of their own are kept whole; rows of the grid covered whole by
    // merged ranges keep nothing.
    const int last = std::min(end, m_usedRange.bottom);
    for (int y = std::max(record.Row, m_usedRange.top); y < last;)
    {
        const auto next = std::lower_bound(m_gridRows.begin(), m_gridRows.end(), y);
        const int gridRow = next == m_gridRows.end() ? last : std::min(*next, last);
        if (gridRow > y)
        {
            // A child the row may not have would be lost.
            CheckFileData(!record.HasStrayChild);
            keepRows(y, gridRow, false, all);
            y = gridRow;
            continue;
        }
        if (m_rows.count(y))
        {
            const std::span<const CTaken> taken = TakenAt(y);
            keepRows(y, y + 1, true, cellsOf(&taken));
        }
        ++y;
    }
    keepRows(std::max(record.Row, m_usedRange.bottom), end, false, all);
}

// The taken places of a grid row, from left to right. m_takenStarts holds one start per grid row
// and the last row runs to the end of m_taken: with starts 0, 2, 5 and six entries, the second row
// has entries 2 to 4. A row outside the grid is an internal error.
std::span<const CSheetImporter::CTaken> CSheetImporter::TakenAt(int y) const
{
    const auto row = std::lower_bound(m_gridRows.begin(), m_gridRows.end(), y);
    if (row == m_gridRows.end() || *row != y || m_takenStarts.size() != m_gridRows.size())
        KORV_INTERNAL_ERROR();
    const size_t index = static_cast<size_t>(row - m_gridRows.begin());
    const size_t end = index + 1 < m_takenStarts.size() ? m_takenStarts[index + 1] : m_taken.size();
    return {m_taken.data() + m_takenStarts[index], end - m_takenStarts[index]};
}

// Indices into m_mergedRanges. A row without merged ranges yields a shared empty list, so asking
// does not add an entry to the map.
const std::vector<int>& CSheetImporter::MergesAt(int y) const
{
    static const std::vector<int> none;
    const auto found = m_mergesByRow.find(y);
    return found == m_mergesByRow.end() ? none : found->second;
}

// The index of the merged range over the place, or -1. At most one can match once BuildGrid has
// dropped the overlapping ranges.
int CSheetImporter::MergeAt(const Korv::CPoint& point) const
{
    for (const int merge : MergesAt(point.y))
        if (m_mergedRanges[static_cast<size_t>(merge)].Contains(point))
            return merge;
    return -1;
}

// The places that get a cell of their own: those that hold something, those of the used range a
// blank cell element names (with the format it gives), those a comment names, and those with a cell
// element a hyperlink covers; none inside a merged range.
std::vector<Korv::CPoint> CSheetImporter::CollectOwnPlaces()
{
    std::vector<Korv::CPoint> places;
    // Places outside the used range or under a merged range are passed over silently. The limit
    // counts places as they come in, before repeated ones are removed.
    auto add = [&](const Korv::CPoint& point) {
        if (!m_usedRange.Contains(point) || MergeAt(point) >= 0)
            return;
        CheckFileData(static_cast<long long>(places.size()) < maxSheetRecords);
        places.push_back(point);
    };
    for (const CRowRecord& row : m_rowRecords)
    {
        const int last = std::min(row.Row + row.Count, m_usedRange.bottom);
        for (size_t i = 0; i < row.CellCount; ++i)
        {
            const CCellRecord& cell = m_cellRecords[row.FirstCell + i];
            if (cell.HasContent)
            {
                add(cell.Point);
                continue;
            }
            // Runs are clipped to the used range before they are spelled out place by place, so a
            // long run costs no more than its part inside the table.
            const int right = std::min(cell.Point.x + cell.Count, m_usedRange.right);
            for (int y = std::max(row.Row, m_usedRange.top); y < last; ++y)
                for (int x = std::max(cell.Point.x, m_usedRange.left); x < right; ++x)
                    add({x, y});
        }
    }
    // Comments are read this early because a comment can be attached only to a cell that exists,
    // and a commented place may have no cell element at all.
    const CUnicodeString comments = m_relationships.FindTargetByType(MakeOfficeRelationshipType(u"comments"));
    if (!comments.IsEmpty())
    {
        std::vector<Korv::CPoint> named;
        ParseFile(comments, Korv::CPtr<CCommentPlaces>(new CCommentPlaces(named)).Get());
        for (const Korv::CPoint& point : named)
            add(point);
    }
    if (!m_hyperlinks.empty())
    {
        // Rows by their first row; rows of a sheet do not overlap.
        std::vector<const CRowRecord*> rows;
        for (const CRowRecord& row : m_rowRecords)
            rows.push_back(&row);
        // The search below needs ascending rows, and the file's order is not relied on.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CRowRecord* a, const CRowRecord* b) { return a->Row < b->Row; });
        // Many links can lie over the same cells, so the work is bounded by the visits made and
        // not by the places found.
        long long visits = 0;
        for (const CHyperlinkRecord& link : m_hyperlinks)
        {
            const Korv::CRect range = link.Range.Intersect(m_usedRange);
            if (range.IsEmpty())
                continue;
            // Finds the first record starting below the top of the link, then steps back one, as
            // that record may reach into it. With records at row 0, Count 5, and at row 9, a link
            // from row 3 has to begin with the record at row 0.
            auto row = std::upper_bound(rows.begin(), rows.end(), range.top,
                                        [](int y, const CRowRecord* record) { return y < record->Row; });
            if (row != rows.begin())
                --row;
            for (; row != rows.end() && (*row)->Row < range.bottom; ++row)
            {
                const CRowRecord& record = **row;
                const int last = std::min(record.Row + record.Count, range.bottom);
                for (int y = std::max(record.Row, range.top); y < last; ++y)
                    for (size_t i = 0; i < record.CellCount; ++i)
                    {
                        const CCellRecord& cell = m_cellRecords[record.FirstCell + i];
                        CheckFileData(++visits <= maxSheetRecords);
                        for (int x = std::max(cell.Point.x, range.left);
                             x < std::min(cell.Point.x + cell.Count, range.right); ++x)
                            add({x, y});
                    }
            }
        }
    }
    // The same place can come from its cell, a comment and a link. Sorting brings the repeats
    // together for removal and gives the order BuildGrid and CSheetCellMap::Add need.
    std::sort(places.begin(), places.end(), ByRow);
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

// Takes sheet coordinates and turns them into table coordinates: with the used range starting at
// column 2, row 3, the place 4, 3 becomes 2, 0. The cell gets a block with one paragraph, which
// GetCellContentBlock and GetCellParagraph count on.
Korv::CPtr<Text::ITableCell> CSheetImporter::AddCell(Text::IBlock* row, int x, int y, int columns, int rows)
{
    Korv::CPtr<Text::ITableCell> cell = Quillex::CreateChildTableCell(m_make.cell, row);
    cell->SetPosition(x - m_usedRange.left, y - m_usedRange.top);
    cell->SetSpan(columns, rows);
    Korv::CPtr<Text::IBlock> content = Quillex::CreateChildBlock(m_make.block, cell.Get());
    Quillex::CreateChildParagraph(m_make.paragraph, content.Get());
    return cell;
}

// A cell for each place that gets something and one for each merged range; each run of other places
// in a row is one cell, and so is each run of rows without cells of their own (beside the merged
// ranges over them), so blank places cost nothing however far apart the values lie.
void CSheetImporter::BuildGrid()
{
    if (m_usedRange.IsEmpty())
        KORV_INTERNAL_ERROR();
    // A merged range over one read before it is dropped: two cells cannot take a place.
    std::vector<Korv::CRect> merged;
    // The earlier range wins. Comparing only with ranges entered for the same rows is enough,
    // since ranges that overlap share a row. Until the lists are exchanged below, the indices in
    // m_mergesByRow refer to merged.
    for (const Korv::CRect& range : m_mergedRanges)
    {
        bool overlaps = false;
        for (int y = range.top; y < range.bottom && !overlaps; ++y)
            for (const int other : MergesAt(y))
                overlaps = overlaps || !merged[static_cast<size_t>(other)].Intersect(range).IsEmpty();
        if (overlaps)
            continue;
        for (int y = range.top; y < range.bottom; ++y)
            m_mergesByRow[y].push_back(static_cast<int>(merged.size()));
        merged.push_back(range);
    }
    m_mergedRanges = std::move(merged);
    // Has to follow the removal of overlapping ranges: it asks MergeAt, and a place under a
    // dropped range is free to have a cell of its own.
    const std::vector<Korv::CPoint> places = CollectOwnPlaces();
    // Every place of its own and every merged range gets one entry: sized once, never rehashed.
    m_cells.Reserve(places.size() + m_mergedRanges.size());
    for (const Korv::CPoint& place : places)
        m_gridRows.push_back(place.y);
    for (const Korv::CRect& range : m_mergedRanges)
        m_gridRows.push_back(range.top);
    // A row with a cell element inside a merged range gives the range a covered cell.
    for (const CRowRecord& row : m_rowRecords)
    {
        const int last = std::min(row.Row + row.Count, m_usedRange.bottom);
        for (int y = std::max(row.Row, m_usedRange.top); y < last; ++y)
        {
            bool covers = false;
            for (const int merge : MergesAt(y))
            {
                const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(merge)];
                for (size_t i = 0; i < row.CellCount && !covers; ++i)
                {
                    const CCellRecord& cell = m_cellRecords[row.FirstCell + i];
                    // Half-open spans overlap when each starts before the other ends, so a run
                    // ending in the column just left of the range does not count.
                    covers = cell.Point.x < range.right && range.left < cell.Point.x + cell.Count;
                }
            }
            if (covers)
                m_gridRows.push_back(y);
        }
    }
    std::sort(m_gridRows.begin(), m_gridRows.end());
    m_gridRows.erase(std::unique(m_gridRows.begin(), m_gridRows.end()), m_gridRows.end());
    // Builds the left-to-right list of taken places for each grid row. One pass over places
    // suffices, because both lists ascend by row and the row of each place is in m_gridRows.
    // Places were kept out of merged ranges, so the entries of a row are disjoint.
    size_t nextPlace = 0;
    for (const int y : m_gridRows)
    {
        const size_t first = m_taken.size();
        m_takenStarts.push_back(first);
        for (; nextPlace < places.size() && places[nextPlace].y == y; ++nextPlace)
            m_taken.push_back({places[nextPlace].x, places[nextPlace].x + 1, -1});
        for (const int merge : MergesAt(y))
            m_taken.push_back({m_mergedRanges[static_cast<size_t>(merge)].left,
                               m_mergedRanges[static_cast<size_t>(merge)].right, merge});
        std::sort(m_taken.begin() + static_cast<std::ptrdiff_t>(first), m_taken.end());
    }

    // The grid's classes are looked up once rather than once per block.
    m_make = Quillex::CGridCreators::Find();
    m_table->SetSize(m_usedRange.Width(), m_usedRange.Height());
    Quillex::CBlankRunBudget budget(static_cast<long long>(places.size() + m_mergedRanges.size()));
    size_t nextRow = 0;
    // Each pass handles one grid row, or a band of rows without cells of their own, and moves y
    // past it.
    for (int y = m_usedRange.top; y < m_usedRange.bottom;)
    {
        Korv::CPtr<Text::IBlock> row = Quillex::CreateChildBlock(m_make.block, m_table.Get());
        bool hasCell = false;
        // The runs of places that hold nothing, over rows rows from y: a cell a place while they
        // are short, else a cell a run.
        std::vector<std::pair<int, int>> blanks;
        static const CUnicodeString markName(Quillex::blankRunAttributeName);
        auto addBlanks = [&](int rows)
        {
            long long count = 0;
            for (const auto& [from, to] : blanks)
                count += to - from;
            // When the blanks are split, the row block already made serves the first row and
            // further blocks are made for the rest. Unsplit, each run becomes one marked cell
            // spanning all the rows of the band.
            const bool split = budget.Splits(count, rows);
            for (int r = 0; r < (split ? rows : 1); ++r)
            {
                if (r > 0)
                    row = Quillex::CreateChildBlock(m_make.block, m_table.Get());
                for (const auto& [from, to] : blanks)
                {
                    if (!split)
                        Quillex::SetMarkAttribute(true, AddCell(row.Get(), from, y, to - from, rows).Get(),
                                                  markName);
                    else
                        for (int x = from; x < to; ++x)
                            AddCell(row.Get(), x, y + r, 1, 1);
                    hasCell = true;
                }
            }
            blanks.clear();
        };
        // The first column of the row not yet dealt with; whatever lies between it and the next
        // taken place is blank.
        int x = m_usedRange.left;
        auto blanksUpTo = [&](int right)
        {
            if (x < right)
                blanks.emplace_back(x, right);
        };
        if (nextRow < m_gridRows.size() && m_gridRows[nextRow] == y)
        {
            for (const CTaken& place : TakenAt(y))
            {
                if (place.Left > x)
                {
                    blanksUpTo(place.Left);
                    // Written out before the cell to its right, so that the cells of a row are
                    // created from left to right.
                    addBlanks(1);
                }
                x = place.Right;
                // A place of its own gets a single cell and a merged range gets its spanning cell
                // in its top row. In its lower rows the range just takes up columns and adds no
                // cell, so a row covered entirely from above ends with hasCell false.
                if (place.Merge < 0)
                    m_cells.Add({place.Left, y}, AddCell(row.Get(), place.Left, y, 1, 1));
                else if (const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(place.Merge)];
                         range.top == y)
                    m_cells.Add(range.TopLeft(), AddCell(row.Get(), range.left, y, range.Width(), range.Height()));
                else
                    continue;
                hasCell = true;
            }
            blanksUpTo(m_usedRange.right);
            addBlanks(1);
            // Only rows with a cell are entered; FillRow, FillCell and KeepBlankCells use this to
            // tell that a grid row exists in the table.
            if (hasCell)
                m_rows[y] = row;
            ++nextRow;
            ++y;
        }
        else
        {
            // Up to the next row with cells of its own, or the end of a merged range beside them.
            int end = nextRow < m_gridRows.size() ? m_gridRows[nextRow] : m_usedRange.bottom;
            std::vector<CTaken> taken;
            for (const int merge : MergesAt(y))
            {
                const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(merge)];
                end = std::min(end, range.bottom);
                taken.push_back({range.left, range.right, merge});
            }
            std::sort(taken.begin(), taken.end());
            for (const CTaken& place : taken)
            {
                blanksUpTo(place.Left);
                x = place.Right;
            }
            blanksUpTo(m_usedRange.right);
            addBlanks(end - y);
            y = end;
        }
        // A row block left without cells lies wholly under merged ranges from above and is taken
        // out again.
        if (!hasCell)
            m_table->RemoveChild(row.Get());
        // A cancellation check; the parse before it has reached the stage's end.
        QlxUtils::CProgressStage::Report(m_progress, 100);
    }
}

void CSheetImporter::FillRow(const CRowRecord& record, int y)
{
    const auto found = m_rows.find(y);
    if (found == m_rows.end())
        return;
    // Rows that get no table row have returned already, so a stray child is refused here just for
    // rows that would be written anew without it.
    CheckFileData(!record.HasStrayChild);
    Korv::CPtr<CRowProperties> properties(new CRowProperties);
    // The reference as the file spelled it belongs to the first row of the record; later rows of
    // the record get one formatted from their own number.
    properties->Attributes =
        AttributesWithPlace(*record.Attributes, y == record.Row && record.OwnPlace ? *record.OwnPlace : FormatRowReference(y));
    found->second->SetAttribute(rowPropertiesName, properties.Get());
    int style = 0;
    const CXMLAttributes& attributes = properties->Attributes;
    // The row's style counts only when customFormat is set; without it the attribute is kept but
    // not applied.
    if (attributes.GetBoolAttribute(u"customFormat", false) && FindDecimal(attributes, u"s", style))
    {
        Text::CBlockFormat block;
        Text::CCharFormat font;
        m_styles.GetCellFormats(style, block, font);
        found->second->SetBlockFormat(block);
        found->second->SetCharFormat(font);
    }
}

void CSheetImporter::FillCell(const CCellRecord& record, int y)
{
    // Cells of rows that are not part of the table (outside the used range, or covered whole by a
    // merged range from above) are not read; nor are blank places that no cell takes.
    if (!m_rows.count(y))
        return;
    const int first = std::max(record.Point.x, m_usedRange.left);
    const int last = std::min(record.Point.x + record.Count, m_usedRange.right);
    const std::span<const CTaken> taken = TakenAt(y);
    // Starts at the first taken place ending right of the run's start, which can be a merged range
    // that began further left. Each place of the run under a merged range is filled one by one, so
    // the range learns of each covered cell.
    auto place = std::upper_bound(taken.begin(), taken.end(), first,
                                  [](int x, const CTaken& t) { return x < t.Right; });
    for (; place != taken.end() && place->Left < last; ++place)
        for (int x = std::max(first, place->Left); x < std::min(last, place->Right); ++x)
            FillPlace(record, {x, y});
}

void CSheetImporter::FillPlace(const CCellRecord& record, const Korv::CPoint& point)
{
    Korv::CPtr<CCellProperties> properties = record.Properties;
    if (!properties)
    {
        // Blank records share their attributes, but each place gets its own properties here
        // because its reference is part of them.
        properties = new CCellProperties;
        properties->CellAttributes = AttributesWithPlace(
            *record.Attributes,
            point == record.Point && record.OwnPlace ? *record.OwnPlace : FormatCellReference(point));
    }
    else if (point != record.Point)
    {
        properties = new CCellProperties;
        properties->CellAttributes =
            AttributesWithPlace(record.Properties->CellAttributes, FormatCellReference(point));
    }
    static const Text::CBlockFormat noBlockFormat;
    static const Text::CCharFormat noCharFormat;
    const Text::CBlockFormat* block = &noBlockFormat;
    const Text::CCharFormat* font = &noCharFormat;
    int style = 0;
    const bool styled = FindDecimal(properties->CellAttributes, u"s", style);
    if (styled)
    {
        block = &m_styles.GetCellBlockFormat(style);
        font = &m_styles.GetCellCharFormat(style);
    }
    Korv::CPtr<Text::ITableCell> cell;
    // A place in the map has its own cell and takes properties and formats directly. Any other
    // place reaching this point must lie under a merged range, whose top-left cell receives it as
    // a covered cell; anything else is an internal error.
    if (Text::ITableCell* found = m_cells.Find(point))
    {
        cell = found;
        cell->SetAttribute(cellPropertiesName, properties.Get());
        cell->SetBlockFormat(*block);
        cell->SetCharFormat(*font);
    }
    else
    {
        const int merged = MergeAt(point);
        if (merged < 0)
            KORV_INTERNAL_ERROR();
        const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(merged)];
        cell = m_cells.Find(range.TopLeft());
        if (!cell)
            KORV_INTERNAL_ERROR();
        // A top-left cell without a c element of its own gets empty properties to hold its covered cells.
        auto* owner = dynamic_cast<CCellProperties*>(cell->GetAttribute(cellPropertiesName));
        if (!owner)
        {
            Korv::CPtr<CCellProperties> empty(new CCellProperties);
            cell->SetAttribute(cellPropertiesName, empty.Get());
            owner = empty.Get();
        }
        // Stored relative to the range: in a range starting at column 2, row 3, the place 4, 5 is
        // entered as 2, 2.
        owner->AddCoveredCell(properties.Get(), {point.x - range.left, point.y - range.top});
        // The covered cell in the bottom-right corner supplies the right and bottom borders of the
        // merged cell. The mask is cut down to these two, so nothing else of its format overrides
        // that of the top-left cell.
        if (point == Korv::CPoint(range.right - 1, range.bottom - 1))
        {
            Text::CBlockFormat borders = *block;
            borders.Mask &= Text::BorderMaskBit(Text::borderBottom) | Text::BorderMaskBit(Text::borderRight);
            Text::CBlockFormat combined;
            Quillex::GetStyleTools()->CombineBlockFormats(combined, cell->GetBlockFormat(false), borders);
            cell->SetBlockFormat(combined);
        }
    }
    const int type = properties->GetCellType();
    if (type < 0 || type > 5)
        KORV_INTERNAL_ERROR();
    if (type == cellTypeInlineString)
    {
        if (record.InlineText)
        {
            Quillex::SetKeepFlag(GetCellContentBlock(cell.Get()), false);
            AppendRichTextRuns(*record.InlineText, GetCellParagraph(cell.Get()));
        }
    }
    else if (type == cellTypeSharedString)
    {
        int index = 0;
        // For a shared string the value is an index into the string table, so one that is no
        // integer means damaged data.
        CheckFileData(properties->Value.Value(index));
        Quillex::SetKeepFlag(GetCellContentBlock(cell.Get()), false);
        m_sharedStrings->CopyString(index, GetCellParagraph(cell.Get()));
    }
    else
    {
        Text::IParagraph* paragraph = GetCellParagraph(cell.Get());
        Text::ITextDocument* document = paragraph->GetDocument();
        if (!document)
            KORV_INTERNAL_ERROR();
        // The style is passed on to spare a second search for it. The text may be the formatter's
        // own buffer and is used before the next call.
        const CUnicodeString& text = m_formatter.GetText(*properties, styled ? &style : nullptr);
        if (!text.IsEmpty())
        {
            // One position object is moved from cell to cell instead of creating one for each
            // value.
            if (m_insertAt)
                m_insertAt->Set(paragraph, 0);
            else
                m_insertAt = document->CreatePosition(paragraph, 0);
            if (!m_insertAt)
                KORV_INTERNAL_ERROR();
            document->ReplaceText(text, m_insertAt.Get(), m_insertAt.Get(), nullptr, 0);
        }
    }
}

void CSheetImporter::FillHyperlink(const CHyperlinkRecord& record)
{
    const Korv::CRect range = record.Range.Intersect(m_usedRange);
    // Gathers the cells that start inside the link. A merged range is met in each of its grid rows
    // but taken in its top row alone, and only if its top-left place lies in the link; a link over
    // just its lower part adds nothing.
    std::vector<Korv::CPoint> starts;
    for (auto y = std::lower_bound(m_gridRows.begin(), m_gridRows.end(), range.top);
         y != m_gridRows.end() && *y < range.bottom; ++y)
    {
        const std::span<const CTaken> taken = TakenAt(*y);
        auto place = std::upper_bound(taken.begin(), taken.end(), range.left,
                                      [](int x, const CTaken& t) { return x < t.Right; });
        for (; place != taken.end() && place->Left < range.right; ++place)
        {
            const Korv::CPoint start = place->Merge < 0
                                           ? Korv::CPoint(place->Left, *y)
                                           : m_mergedRanges[static_cast<size_t>(place->Merge)].TopLeft();
            if (start.y == *y && range.Contains(start))
                starts.push_back(start);
        }
    }
    // Column by column, as the places of the range are walked.
    std::sort(starts.begin(), starts.end(),
              [](const Korv::CPoint& a, const Korv::CPoint& b) {
                  // Row and column change places so that ByRow sorts by column first: column 1,
                  // row 5 comes before column 2, row 0.
                  return ByRow({a.y, a.x}, {b.y, b.x});
              });
    for (const Korv::CPoint& start : starts)
    {
        Text::ITableCell* found = m_cells.Find(start);
        if (!found)
            KORV_INTERNAL_ERROR();
        Korv::CPtr<Text::ITextRange> cellRange = found->GetRange();
        if (!cellRange)
            KORV_INTERNAL_ERROR();
        // Each cell gets a link of its own over its whole text, all with the target and properties
        // of the one record.
        Text::IHyperLink* link =
            found->GetDocument()->CreateHyperLink(cellRange->GetStart(), cellRange->GetEnd());
        if (!link)
            KORV_INTERNAL_ERROR();
        link->SetTarget(record.Target);
        link->SetAttribute(hyperlinkPropertiesName, record.Properties.Get());
    }
}

void CSheetImporter::ImportDrawing()
{
    const CUnicodeString target = m_relationships.FindTargetByType(MakeOfficeRelationshipType(u"drawing"));
    if (target.IsEmpty())
        return;
    Text::IAuxBody* body = m_table->CreateAuxBody();
    if (!body)
        KORV_INTERNAL_ERROR();
    Quillex::SetMarkAttribute(true, body, worksheetDrawingMarkName);
    Quillex::SetKeepFlag(body, true);
    CDrawingPart(target, m_packageFolder).Import(body, m_theme);
}

// Needs m_cells as BuildTable fills it; called earlier, it would find no cell for any comment. The
// index is the caller's and is carried on, so comments of several sheets can be numbered in one
// sequence.
void CSheetImporter::ImportComments(int& commentIndex)
{
    const CUnicodeString target = m_relationships.FindTargetByType(MakeOfficeRelationshipType(u"comments"));
    if (target.IsEmpty())
        return;
    ParseFile(target, Korv::CPtr<CCommentsImporter>(new CCommentsImporter(m_cells, m_styles, commentIndex)).Get());
}

// Relies on the shape AddCell gives a cell: the first child is the content block, and that block's
// first child is the paragraph.
Text::IBlock* CSheetImporter::GetCellContentBlock(Text::ITableCell* cell)
{
    if (!cell || !cell->GetFirstChild())
        KORV_INTERNAL_ERROR();
    return cell->GetFirstChild();
}

Text::IParagraph* CSheetImporter::GetCellParagraph(Text::ITableCell* cell)
{
    auto* paragraph = Text::CachedCast<Text::IParagraph>(GetCellContentBlock(cell)->GetFirstChild());
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    return paragraph;
}

// Keeps references to the cells, the styles and the caller's counter, so all three have to outlive
// the parse.
CCommentsImporter::CCommentsImporter(const CSheetCellMap& cells, const CXlsxStyles& styles, int& commentIndex)
    : m_cells(cells), m_styles(styles), m_commentIndex(commentIndex)
{
}

void CCommentsImporter::StartElement(const CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                     IElementParsingControl& control)
{
    if (qualifiedName == u"author")
        m_authors.emplace_back();
    else if (qualifiedName == u"comment")
    {
        m_seenComment = true;
        // Cleared before the cell is looked up, so that the text of a comment without a cell
        // cannot end up in the body of the comment before it.
        m_body = nullptr;
        Korv::CPoint cell;
        CheckFileData(ParseCellReference(attributes.GetRequiredValue(u"ref"), cell));
        Text::ITableCell* found = m_cells.Find(cell);
        // A place without a cell of its own, such as one under a merged range other than its
        // top-left, drops the comment. No index is used up for it.
        if (!found)
            return;
        m_body = found->CreateAuxBody();
        if (!m_body)
            KORV_INTERNAL_ERROR();
        Korv::CPtr<CCommentProperties> properties(new CCommentProperties);
        m_body->SetAttribute(commentPropertiesName, properties.Get());
        const int author = attributes.GetRequiredIntAttribute(u"authorId");
        // The author is an index from 0 into the names read so far, so the authors have to precede
        // the comments that use them.
        CheckFileData(author >= 0 && author < static_cast<int>(m_authors.size()));
        properties->Author = m_authors[static_cast<size_t>(author)];
        properties->Guid = attributes.GetValueOrDefault(u"guid", u"");
        MarkCellComment(found, m_body.Get(), m_commentIndex++, properties->Author);
    }
    else if (qualifiedName == u"text")
    {
        // Tells two cases apart: text before any comment is damaged data, while text of a comment
        // that found no cell is skipped.
        CheckFileData(m_seenComment);
        if (!m_body)
        {
            control.SetSkipElement(true);
            return;
        }
        Korv::CPtr<Text::IParagraph> paragraph = Quillex::CreateChildParagraph(u"ZVK.Text.Paragraph", m_body.Get());
        control.SetChildHandler(new CTextImporter(m_styles, paragraph.Get()));
    }
}

void CCommentsImporter::Characters(const CUnicodeString& text)
{
    IParsingContext* context = GetParsingContext();
    if (!context || !context->IsCurrentPath(u"author"))
        return;
    // A name may come in pieces, each appended to the entry its author element opened. An author
    // without text keeps an empty name, so the indices of later ones still fit.
    CheckFileData(!m_authors.empty());
    m_authors.back() += text;
}
} // namespace OXml
