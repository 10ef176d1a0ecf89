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

CUnicodeString GetImportedCellText(const CCellProperties& properties, const CXlsxStyles& styles)
{
    CUnicodeString text = properties.Value;
    double number = 0;
    if (text.Value(number))
    {
        Quillex::CCellNumberFormat format;
        format.formatId = -1;
        int style = 0;
        if (FindDecimal(properties.CellAttributes, u"s", style))
            format.formatCode = styles.GetNumberFormat(style);
        text = Quillex::FormatSpreadsheetValue(format, number);
    }
    return text;
}

void CSheetPreReader::Read(const CUnicodeString& path)
{
    ParseFile(path, this);
}

void CSheetPreReader::StartElement(const CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                   IElementParsingControl& control)
{
    IParsingContext* context = GetParsingContext();
    if (!context)
        KORV_INTERNAL_ERROR();
    if (qualifiedName == u"row")
        m_cursor.NextRow(attributes);
    else if (qualifiedName == u"c")
        m_cursor.NextCell(attributes);
    else if (context->IsCurrentPath(u"c"))
    {
        if (m_cursor.Row >= 0 && m_cursor.Column >= 0)
            m_usedRange.AddCell({m_cursor.Column, m_cursor.Row});
        control.SetSkipElement(true);
    }
    else if (qualifiedName == u"mergeCell")
    {
        Korv::CRect range;
        if (ParseCellRange(attributes.GetRequiredValue(u"ref"), range) && !range.IsEmpty() &&
            !range.Intersect(m_usedRange).IsEmpty())
        {
            m_usedRange |= range;
            m_mergedRanges.push_back(range);
        }
    }
}

CSheetImporter::CSheetImporter(Text::IBlock* mainBody, const CWorkbookSheet& sheet,
                               const CSharedStringsImporter* sharedStrings, const CXlsxStyles& styles,
                               const CThemePart* theme, IProgressCallback* progress,
                               const CUnicodeString& packageFolder)
    : m_sharedStrings(sharedStrings), m_styles(styles),
      m_relationships(RequirePart(sheet.Target), CRelationships::partLevel, packageFolder),
      m_theme(theme), m_progress(progress), m_packageFolder(packageFolder)
{
    if (!mainBody || !mainBody->GetDocument() || sheet.SheetId < 0 || !sharedStrings)
        KORV_INTERNAL_ERROR();
    m_table = CreateChildTable(u"ZVK.Text.Table", mainBody);
    m_properties = new CSheetProperties;
    Korv::CPtr<CSheetPreReader> preReader(new CSheetPreReader);
    preReader->Read(sheet.Target);
    m_usedRange = preReader->GetUsedRange();
    m_mergedRanges = preReader->GetMergedRanges();
    CheckFileData(CellCount(m_usedRange) <= maxUsedRangeCells);
    if (!m_usedRange.IsEmpty())
        BuildGrid();
    m_properties->Origin = m_usedRange.TopLeft();
    m_properties->SheetId = sheet.SheetId;
    m_table->SetAttribute(sheetPropertiesName, m_properties.Get());
    Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> name(new Quillex::CObjectStorage<CUnicodeString>(sheet.Name, true));
    m_table->SetAttribute(worksheetNameAttributeName, name.Get());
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
        Korv::CPtr<Text::IBlock> row = CreateChildBlock(blockName, m_table.Get());
        bool hasCell = false;
        for (int x = m_usedRange.left; x < m_usedRange.right; ++x)
        {
            const int merged = FindMergedRange(m_mergedRanges, {x, y});
            if (merged >= 0 && m_mergedRanges[static_cast<size_t>(merged)].TopLeft() != Korv::CPoint(x, y))
                continue;
            Korv::CPtr<Text::ITableCell> cell = CreateChildTableCell(cellName, row.Get());
            cell->SetPosition(x - m_usedRange.left, y - m_usedRange.top);
            if (merged >= 0)
            {
                const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(merged)];
                cell->SetSpan(range.Width(), range.Height());
            }
            else
                cell->SetSpan(1, 1);
            m_cells[{x, y}] = cell;
            Korv::CPtr<Text::IBlock> content = CreateChildBlock(blockName, cell.Get());
            CreateChildParagraph(paragraphName, content.Get());
            hasCell = true;
        }
        if (hasCell)
            m_rows[y] = row;
        else
            m_table->RemoveChild(row.Get());
        QlxUtils::CProgressStage::Report(m_progress, 0);
    }
}

void CSheetImporter::StartElement(const CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                  IElementParsingControl& control)
{
    IParsingContext* context = GetParsingContext();
    if (!context)
        KORV_INTERNAL_ERROR();
    if (qualifiedName == u"c")
        OnCellStart(attributes, control);
    else if (context->IsCurrentPath(u"c"))
        OnCellChildStart(qualifiedName, attributes, control);
    else if (qualifiedName == u"row")
        OnRowStart(attributes, control);
    else if (qualifiedName == u"hyperlink")
        OnHyperlink(attributes);
    else if (qualifiedName != u"mergeCell" && qualifiedName != u"worksheet" && qualifiedName != u"sheetData" &&
             qualifiedName != u"mergeCells" && qualifiedName != u"hyperlinks" && qualifiedName != u"dimension")
    {
        CheckFileData(context->IsCurrentPath(u"worksheet") && IsWorksheetElementName(qualifiedName));
        control.SetCollectElement(true);
    }
    QlxUtils::CProgressStage::Report(m_progress, context->GetProgress());
}

void CSheetImporter::ProcessCollectedElement(const CXMLElement& element)
{
    m_properties->AddElement(element.GetName(), element.GetXml());
}

void CSheetImporter::OnRowStart(CXMLAttributesBase& attributes, IElementParsingControl& control)
{
    m_cursor.NextRow(attributes);
    const auto found = m_rows.find(m_cursor.Row);
    if (found == m_rows.end())
    {
        control.SetSkipElement(true);
        return;
    }
    Korv::CPtr<CRowProperties> properties(new CRowProperties);
    properties->Attributes.CopyFrom(attributes);
    found->second->SetAttribute(rowPropertiesName, properties.Get());
    int style = 0;
    if (attributes.GetBoolAttribute(u"customFormat", false) && FindDecimal(attributes, u"s", style))
    {
        Text::CBlockFormat block;
        Text::CCharFormat font;
        m_styles.GetCellFormats(style, block, font);
        found->second->SetBlockFormat(block);
        found->second->SetCharFormat(font);
    }
}

void CSheetImporter::OnCellStart(CXMLAttributesBase& attributes, IElementParsingControl& control)
{
    m_cursor.NextCell(attributes);
    const Korv::CPoint point(m_cursor.Column, m_cursor.Row);
    if (!m_usedRange.Contains(point))
    {
        control.SetSkipElement(true);
        return;
    }
    Text::CBlockFormat block;
    Text::CCharFormat font;
    int style = 0;
    if (FindDecimal(attributes, u"s", style))
        m_styles.GetCellFormats(style, block, font);
    m_cellProperties = new CCellProperties;
    m_cellProperties->CellAttributes.CopyFrom(attributes);
    m_textChild = 0;
    if (const auto found = m_cells.find(point); found != m_cells.end())
    {
        m_cell = found->second;
        m_cell->SetAttribute(cellPropertiesName, m_cellProperties.Get());
        m_cell->SetBlockFormat(block);
        m_cell->SetCharFormat(font);
        return;
    }
    const int merged = FindMergedRange(m_mergedRanges, point);
    if (merged < 0)
        KORV_INTERNAL_ERROR();
    const Korv::CRect& range = m_mergedRanges[static_cast<size_t>(merged)];
    const auto topLeft = m_cells.find(range.TopLeft());
    if (topLeft == m_cells.end())
        KORV_INTERNAL_ERROR();
    m_cell = topLeft->second;
    // A top-left cell without a c element of its own gets empty properties to hold its covered cells.
    auto* owner = dynamic_cast<CCellProperties*>(m_cell->GetAttribute(cellPropertiesName));
    if (!owner)
    {
        Korv::CPtr<CCellProperties> empty(new CCellProperties);
        m_cell->SetAttribute(cellPropertiesName, empty.Get());
        owner = empty.Get();
    }
    owner->AddCoveredCell(m_cellProperties.Get(), {point.x - range.left, point.y - range.top});
    if (point == Korv::CPoint(range.right - 1, range.bottom - 1))
    {
        block.Mask &= Text::BorderMaskBit(Text::borderBottom) | Text::BorderMaskBit(Text::borderRight);
        Text::CBlockFormat combined;
        Quillex::GetStyleTools()->CombineBlockFormats(combined, m_cell->GetBlockFormat(false), block);
        m_cell->SetBlockFormat(combined);
    }
}

void CSheetImporter::OnCellChildStart(const CUnicodeString& name, CXMLAttributesBase& attributes,
                                      IElementParsingControl& control)
{
    if (!m_cell || !m_cellProperties)
        KORV_INTERNAL_ERROR();
    m_textChild = 0;
    if (name == u"f")
    {
        m_cellProperties->FormulaAttributes.RemoveAll();
        m_cellProperties->FormulaAttributes.CopyFrom(attributes);
        m_textChild = 'f';
    }
    else if (name == u"v")
        m_textChild = 'v';
    else if (name == u"is")
    {
        CheckFileData(m_cellProperties->GetCellType() == cellTypeInlineString);
        SetKeepFlag(GetCellContentBlock(m_cell.Get()), false);
        control.SetChildHandler(new CTextImporter(m_styles, GetCellParagraph(m_cell.Get())));
    }
}

void CSheetImporter::Characters(const CUnicodeString& text)
{
    if (!m_cellProperties)
        return;
    IParsingContext* context = GetParsingContext();
    if (!context)
        KORV_INTERNAL_ERROR();
    if (m_textChild == 'f' && context->IsCurrentPath(u"c/f"))
        m_cellProperties->Formula += text;
    else if (m_textChild == 'v' && context->IsCurrentPath(u"c/v"))
        m_cellProperties->Value += text;
}

void CSheetImporter::EndElement(const CUnicodeString& qualifiedName)
{
    if (qualifiedName == u"c")
        OnCellEnd();
    else if (qualifiedName == u"f" || qualifiedName == u"v")
        m_textChild = 0;
}

void CSheetImporter::OnCellEnd()
{
    if (!m_cell || !m_cellProperties)
        KORV_INTERNAL_ERROR();
    const int type = m_cellProperties->GetCellType();
    if (type < 0 || type > 5)
        KORV_INTERNAL_ERROR();
    if (type == cellTypeSharedString)
    {
        int index = 0;
        CheckFileData(m_cellProperties->Value.Value(index));
        SetKeepFlag(GetCellContentBlock(m_cell.Get()), false);
        m_sharedStrings->CopyString(index, GetCellParagraph(m_cell.Get()));
    }
    else if (type != cellTypeInlineString)
    {
        Text::IParagraph* paragraph = GetCellParagraph(m_cell.Get());
        Text::ITextDocument* document = paragraph->GetDocument();
        if (!document)
            KORV_INTERNAL_ERROR();
        const CUnicodeString text = GetImportedCellText(*m_cellProperties, m_styles);
        if (!text.IsEmpty())
        {
            Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(paragraph, 0);
            document->ReplaceText(text, start.Get(), start.Get(), nullptr, 0);
        }
    }
    m_cell = nullptr;
    m_cellProperties = nullptr;
    m_textChild = 0;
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
    range &= m_usedRange;
    Korv::CPtr<CHyperlinkProperties> properties(new CHyperlinkProperties);
    properties->Attributes.CopyFrom(attributes);
    CUnicodeString target, id;
    if (attributes.FindAttribute(u"r:id", id))
        target = m_relationships.GetTarget(id, MakeOfficeRelationshipType(u"hyperlink"));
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
            link->SetTarget(target);
            link->SetAttribute(hyperlinkPropertiesName, properties.Get());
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
    SetKeepFlag(body, true);
    CDrawingPart(target, m_packageFolder).Import(body, m_theme);
}

void CSheetImporter::ImportComments()
{
    const CUnicodeString target = m_relationships.FindTargetByType(MakeOfficeRelationshipType(u"comments"));
    if (target.IsEmpty())
        return;
    ParseFile(target, Korv::CPtr<CCommentsImporter>(new CCommentsImporter(m_cells, m_styles)).Get());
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

CCommentsImporter::CCommentsImporter(const CSheetCellMap& cells, const CXlsxStyles& styles)
    : m_cells(cells), m_styles(styles)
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
    }
    else if (qualifiedName == u"text")
    {
        CheckFileData(m_seenComment);
        if (!m_body)
        {
            control.SetSkipElement(true);
            return;
        }
        Korv::CPtr<Text::IParagraph> paragraph = CreateChildParagraph(u"ZVK.Text.Paragraph", m_body.Get());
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
