#include "xlsx/sheetimporter.h"

#include "drawingml/dmlparts.h"
#include "drawingml/drawingpart.h"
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

constexpr int cellTypeInlineString = 2;
constexpr int cellTypeSharedString = 4;

void ParseFile(const CUnicodeString& path, IXMLParserContentHandler* handler)
{
    CheckFileData(!path.IsEmpty());
    COXmlParser(handler, SpreadsheetMLNamespaces).ParsePart(path);
}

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

long long CellCount(const Korv::CRect& range)
{
    return range.IsEmpty() ? 0 : static_cast<long long>(range.Width()) * range.Height();
}
} // namespace

CCellTextFormatter::CCellTextFormatter(const CXlsxStyles& styles, bool date1904) : m_styles(styles)
{
    m_plain.Format.formatId = -1;
    m_plain.Format.dateSystem1904 = date1904;
    m_plain.Look = Quillex::GetValueLook(m_plain.Format);
}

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
        format->Look = Quillex::GetValueLook(format->Format);
    }
    return *format;
}

const CUnicodeString& CCellTextFormatter::GetText(const CCellProperties& properties) const
{
    double number = 0;
    if (!properties.Value.Value(number))
        return properties.Value;
    int style = 0;
    const CFormat& format = FindDecimal(properties.CellAttributes, u"s", style) ? GetFormat(style) : m_plain;
    Quillex::FormatSpreadsheetValue(format.Format, format.Look, number, m_text);
    return m_text;
}

namespace
{
// Whether the c element's r, if it has one, names its place as it would be written again: the
// letters are always written alike, the number without leading zeros.
bool HasPlainPlace(const CXMLAttributesBase& attributes, const Korv::CPoint& point)
{
    CUnicodeString text;
    if (!attributes.FindAttribute(u"r", text))
        return true;
    Korv::CPoint parsed;
    if (!ParseCellReference(text, parsed) || parsed != point)
        return false;
    for (const char16_t unit : text.Std())
        if (unit < u'A' || unit > u'Z')
            return unit != u'0';
    return false;
}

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
    m_cellRecords.erase(m_cellRecords.begin() + static_cast<std::ptrdiff_t>(row.FirstCell), m_cellRecords.end());
    m_rowRecords.pop_back();
    ++m_rowRecords.back().Count;
}

bool CSheetImporter::IsBlankRowLike(const CRowRecord& earlier, const CRowRecord& later) const
{
    if (earlier.HasStrayChild || later.HasStrayChild || earlier.Row + earlier.Count != later.Row ||
        earlier.CellCount != later.CellCount || earlier.Attributes != later.Attributes || earlier.OwnPlace || later.OwnPlace)
        return false;
    for (size_t i = 0; i < later.CellCount; ++i)
    {
        const CCellRecord& a = m_cellRecords[earlier.FirstCell + i];
        const CCellRecord& b = m_cellRecords[later.FirstCell + i];
        if (a.HasContent || b.HasContent || a.Point.x != b.Point.x || a.Count != b.Count ||
            !a.PlainPlace || !b.PlainPlace || a.Attributes != b.Attributes)
            return false;
    }
    return true;
}

void CSheetImporter::OnCellStart(CXMLAttributesBase& attributes)
{
    m_cursor.NextCell(attributes);
    const Korv::CPoint point(m_cursor.Column, m_cursor.Row);
    m_textChild = 0;
    m_cell = nullptr;
    m_joining = false;
    // A cell alike the blank run before it, but for its place, joins the run unless it turns out
    // to hold something; until then it has no object of its own.
    if (!m_rowRecords.empty() && m_cellRecords.size() > m_rowRecords.back().FirstCell)
    {
        const CCellRecord& last = m_cellRecords.back();
        if (!last.HasContent && last.PlainPlace && last.Point.y == point.y && last.Point.x + last.Count == point.x &&
            HasPlainPlace(attributes, point) && AlikeButForPlace(m_lastBlank, attributes))
        {
            m_joining = true;
            return;
        }
    }
    Korv::CPtr<CCellProperties> properties(new CCellProperties);
    properties->CellAttributes.CopyFrom(attributes);
    m_cellRecords.push_back({point, 1, properties, nullptr, nullptr, nullptr, false, HasPlainPlace(attributes, point)});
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
    const Korv::CPoint point(last.Point.x + last.Count, last.Point.y);
    Korv::CPtr<CCellProperties> properties(new CCellProperties);
    properties->CellAttributes = AttributesWithPlace(*last.Attributes, FormatCellReference(point));
    m_cellRecords.push_back({point, 1, properties, nullptr, nullptr, nullptr, false, true});
    m_cell = &m_cellRecords.back();
}

void CSheetImporter::OnCellChildStart(const CUnicodeString& name, CXMLAttributesBase& attributes,
                                      IElementParsingControl& control)
{
    LeaveRun();
    if (!m_cell)
        KORV_INTERNAL_ERROR();
    // Any child makes the cell one that holds something.
    m_cell->HasContent = true;
    m_textChild = 0;
    CCellProperties& properties = *m_cell->Properties;
    if (name == u"f")
    {
        properties.FormulaAttributes.RemoveAll();
        properties.FormulaAttributes.CopyFrom(attributes);
        m_textChild = 'f';
    }
    else if (name == u"v")
        m_textChild = 'v';
    else if (name == u"is")
    {
        CheckFileData(properties.GetCellType() == cellTypeInlineString);
        m_cell->InlineText = std::make_unique<std::vector<CRichTextRun>>();
        control.SetChildHandler(new CTextImporter(m_styles, m_cell->InlineText.get()));
    }
}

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
    cell.Properties = nullptr;
}

void CSheetImporter::OnMergeCell(CXMLAttributesBase& attributes)
{
    Korv::CRect range;
    if (ParseCellRange(attributes.GetRequiredValue(u"ref"), range) && !range.IsEmpty() &&
        !range.Intersect(m_usedRange).IsEmpty())
    {
        m_usedRange |= range;
        m_mergedRanges.push_back(range);
    }
}

void CSheetImporter::OnHyperlink(CXMLAttributesBase& attributes)
{
    const CUnicodeString ref = attributes.GetRequiredValue(u"ref");
    Korv::CPoint cell;
    Korv::CRect range;
    if (ParseCellReference(ref, cell))
        range = {cell.x, cell.y, cell.x + 1, cell.y + 1};
    else
        CheckFileData(ParseCellRange(ref, range));
    Korv::CPtr<CHyperlinkProperties> properties(new CHyperlinkProperties);
    properties->Attributes.CopyFrom(attributes);
    CUnicodeString target, id;
    if (attributes.FindAttribute(u"r:id", id))
        target = m_relationships.GetTarget(id, MakeOfficeRelationshipType(u"hyperlink"));
    m_hyperlinks.push_back({range, properties, target});
}

void CSheetImporter::BuildTable()
{
    CheckFileData(CellCount(m_usedRange) <= maxUsedRangeCells);
    Korv::CPtr<CBlankCells> blanks(new CBlankCells);
    if (!m_usedRange.IsEmpty())
        BuildGrid();
    // In the file's order: a covered cell lands in its merged cell after the cells before it.
    for (const CRowRecord& row : m_rowRecords)
    {
        const int first = std::max(row.Row, m_usedRange.top);
        const int last = std::min(row.Row + row.Count, m_usedRange.bottom);
        for (int y = first; y < last; ++y)
        {
            FillRow(row, y);
            for (size_t i = 0; i < row.CellCount; ++i)
                FillCell(m_cellRecords[row.FirstCell + i], y);
        }
        KeepBlankCells(row, *blanks);
    }
    if (!m_usedRange.IsEmpty())
        for (const CHyperlinkRecord& link : m_hyperlinks)
            FillHyperlink(link);
    m_rowRecords.clear();
    m_cellRecords.clear();
    m_hyperlinks.clear();
    m_properties->Origin = m_usedRange.TopLeft();
    m_properties->SheetId = m_sheetId;
    m_table->SetAttribute(sheetPropertiesName, m_properties.Get());
    Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> name(new Quillex::CObjectStorage<CUnicodeString>(m_sheetName, true));
    m_table->SetAttribute(worksheetNameAttributeName, name.Get());
    if (!blanks->Rows.empty())
        m_table->SetAttribute(blankCellsName, blanks.Get());
}

// The rows of the record outside the table, and the blank cells of its rows in the table that lie
// left or right of it.
void CSheetImporter::KeepBlankCells(const CRowRecord& record, CBlankCells& blanks)
{
    auto cellsOf = [&](int left, int right) {
        std::vector<CBlankCells::CCellRun> runs;
        for (size_t i = 0; i < record.CellCount; ++i)
        {
            const CCellRecord& cell = m_cellRecords[record.FirstCell + i];
            if (cell.HasContent)
                continue;
            const int from = std::max(cell.Point.x, left);
            const int to = std::min(cell.Point.x + cell.Count, right);
            if (from < to)
                runs.push_back({from, to - from, from - cell.Point.x, cell.Attributes, cell.OwnPlace});
        }
        return m_patterns.Get(std::move(runs));
    };
    auto keepRows = [&](int from, int to, bool inTable, const CBlankCells::CCellRunsPtr& runs) {
        if (from < to && (!inTable || !runs->empty()))
            blanks.Rows.push_back({from, to - from, inTable, record.Row, record.Attributes, record.OwnPlace, runs});
    };
    const int end = record.Row + record.Count;
    if (m_usedRange.IsEmpty())
    {
        keepRows(record.Row, end, false, cellsOf(0, maxSheetColumns));
        return;
    }
    keepRows(record.Row, std::min(end, m_usedRange.top), false, cellsOf(0, maxSheetColumns));
    // Rows of the table that it does not hold (covered whole by a merged range) keep nothing.
    CBlankCells::CCellRunsPtr outside = cellsOf(0, m_usedRange.left);
    if (const CBlankCells::CCellRunsPtr right = cellsOf(m_usedRange.right, maxSheetColumns); !right->empty())
    {
        std::vector<CBlankCells::CCellRun> both(*outside);
        both.insert(both.end(), right->begin(), right->end());
        outside = m_patterns.Get(std::move(both));
    }
    if (!outside->empty())
        for (int y = std::max(record.Row, m_usedRange.top); y < std::min(end, m_usedRange.bottom); ++y)
            if (m_rows.count(y))
                keepRows(y, y + 1, true, outside);
    keepRows(std::max(record.Row, m_usedRange.bottom), end, false, cellsOf(0, maxSheetColumns));
}

void CSheetImporter::BuildGrid()
{
    if (m_usedRange.IsEmpty())
        KORV_INTERNAL_ERROR();
    // Made once for the whole grid rather than once per block.
    static const CUnicodeString blockName(u"ZVK.Text.Block");
    static const CUnicodeString cellName(u"ZVK.Text.TableCell");
    static const CUnicodeString paragraphName(u"ZVK.Text.Paragraph");
    m_table->SetSize(m_usedRange.Width(), m_usedRange.Height());
    for (int y = m_usedRange.top; y < m_usedRange.bottom; ++y)
    {
        Korv::CPtr<Text::IBlock> row = Quillex::CreateChildBlock(blockName, m_table.Get());
        bool hasCell = false;
        for (int x = m_usedRange.left; x < m_usedRange.right; ++x)
        {
            const int merged = FindMergedRange(m_mergedRanges, {x, y});
            if (merged >= 0 && m_mergedRanges[static_cast<size_t>(merged)].TopLeft() != Korv::CPoint(x, y))
                continue;
            Korv::CPtr<Text::ITableCell> cell = Quillex::CreateChildTableCell(cellName, row.Get());
            cell->SetPosition(x - m_usedRange.left, y - m_usedRange.top);
            if (merged >= 0)
            {
                const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(merged)];
                cell->SetSpan(range.Width(), range.Height());
            }
            else
                cell->SetSpan(1, 1);
            m_cells[{x, y}] = cell;
            Korv::CPtr<Text::IBlock> content = Quillex::CreateChildBlock(blockName, cell.Get());
            Quillex::CreateChildParagraph(paragraphName, content.Get());
            hasCell = true;
        }
        if (hasCell)
            m_rows[y] = row;
        else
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
    CheckFileData(!record.HasStrayChild);
    Korv::CPtr<CRowProperties> properties(new CRowProperties);
    properties->Attributes =
        AttributesWithPlace(*record.Attributes, y == record.Row && record.OwnPlace ? *record.OwnPlace : FormatRowReference(y));
    found->second->SetAttribute(rowPropertiesName, properties.Get());
    int style = 0;
    const CXMLAttributes& attributes = properties->Attributes;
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
    // merged range from above) are not read.
    if (!m_rows.count(y))
        return;
    const int first = std::max(record.Point.x, m_usedRange.left);
    const int last = std::min(record.Point.x + record.Count, m_usedRange.right);
    for (int x = first; x < last; ++x)
    {
        const Korv::CPoint point(x, y);
        Korv::CPtr<CCellProperties> properties = record.Properties;
        if (!properties)
        {
            properties = new CCellProperties;
            properties->CellAttributes = AttributesWithPlace(
                *record.Attributes, point == record.Point && record.OwnPlace ? *record.OwnPlace : FormatCellReference(point));
        }
        else if (point != record.Point)
        {
            properties = new CCellProperties;
            properties->CellAttributes = AttributesWithPlace(record.Properties->CellAttributes, FormatCellReference(point));
        }
        static const Text::CBlockFormat noBlockFormat;
        static const Text::CCharFormat noCharFormat;
        const Text::CBlockFormat* block = &noBlockFormat;
        const Text::CCharFormat* font = &noCharFormat;
        int style = 0;
        if (FindDecimal(properties->CellAttributes, u"s", style))
        {
            block = &m_styles.GetCellBlockFormat(style);
            font = &m_styles.GetCellCharFormat(style);
        }
        Korv::CPtr<Text::ITableCell> cell;
        if (const auto found = m_cells.find(point); found != m_cells.end())
        {
            cell = found->second;
            cell->SetAttribute(cellPropertiesName, properties.Get());
            cell->SetBlockFormat(*block);
            cell->SetCharFormat(*font);
        }
        else
        {
            const int merged = FindMergedRange(m_mergedRanges, point);
            if (merged < 0)
                KORV_INTERNAL_ERROR();
            const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(merged)];
            const auto topLeft = m_cells.find(range.TopLeft());
            if (topLeft == m_cells.end())
                KORV_INTERNAL_ERROR();
            cell = topLeft->second;
            // A top-left cell without a c element of its own gets empty properties to hold its covered cells.
            auto* owner = dynamic_cast<CCellProperties*>(cell->GetAttribute(cellPropertiesName));
            if (!owner)
            {
                Korv::CPtr<CCellProperties> empty(new CCellProperties);
                cell->SetAttribute(cellPropertiesName, empty.Get());
                owner = empty.Get();
            }
            owner->AddCoveredCell(properties.Get(), {point.x - range.left, point.y - range.top});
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
            const CUnicodeString& text = m_formatter.GetText(*properties);
            if (!text.IsEmpty())
            {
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
}

void CSheetImporter::FillHyperlink(const CHyperlinkRecord& record)
{
    const Korv::CRect range = record.Range.Intersect(m_usedRange);
    for (int x = range.left; x < range.right; ++x)
        for (int y = range.top; y < range.bottom; ++y)
        {
            const auto found = m_cells.find({x, y});
            if (found == m_cells.end())
                continue;
            Korv::CPtr<Text::ITextRange> cellRange = found->second->GetRange();
            if (!cellRange)
                KORV_INTERNAL_ERROR();
            Text::IHyperLink* link =
                found->second->GetDocument()->CreateHyperLink(cellRange->GetStart(), cellRange->GetEnd());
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

void CSheetImporter::ImportComments(int& commentIndex)
{
    const CUnicodeString target = m_relationships.FindTargetByType(MakeOfficeRelationshipType(u"comments"));
    if (target.IsEmpty())
        return;
    ParseFile(target, Korv::CPtr<CCommentsImporter>(new CCommentsImporter(m_cells, m_styles, commentIndex)).Get());
}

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
        m_body = nullptr;
        Korv::CPoint cell;
        CheckFileData(ParseCellReference(attributes.GetRequiredValue(u"ref"), cell));
        const auto found = m_cells.find(cell);
        if (found == m_cells.end())
            return;
        m_body = found->second->CreateAuxBody();
        if (!m_body)
            KORV_INTERNAL_ERROR();
        Korv::CPtr<CCommentProperties> properties(new CCommentProperties);
        m_body->SetAttribute(commentPropertiesName, properties.Get());
        const int author = attributes.GetRequiredIntAttribute(u"authorId");
        CheckFileData(author >= 0 && author < static_cast<int>(m_authors.size()));
        properties->Author = m_authors[static_cast<size_t>(author)];
        properties->Guid = attributes.GetValueOrDefault(u"guid", u"");
        MarkCellComment(found->second.Get(), m_body.Get(), m_commentIndex++, properties->Author);
    }
    else if (qualifiedName == u"text")
    {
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
    CheckFileData(!m_authors.empty());
    m_authors.back() += text;
}
} // namespace OXml
