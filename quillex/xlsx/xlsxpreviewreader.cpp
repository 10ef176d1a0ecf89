/*
 * Builds a plain text preview of a workbook: sheet names as headings, rows on lines, cells
 * separated by tabs. The shared strings are read into a list first, and then a handler for each
 * sheet turns cells into text and stops the parser with a user exception once it has enough.
 * Position is tracked as a row and column that move forward, adding separators on the way. The
 * limit is checked between pieces of text, so the result can overshoot and is cut at the end.
 */
#include "xlsx/xlsxpreviewreader.h"

#include "general/simplepackage.h"
#include "general/spreadsheetvalues.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlvaluetables.h"
#include "xlsx/workbook.h"
#include "xlsx/xlsxstyles.h"
#include "xlsx/xlsxtools.h"

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

// The index in the cell-type table for cells whose value is a position in the shared strings.
constexpr int cellTypeSharedString = 4;

void ParseFile(const CUnicodeString& path, IXMLParserContentHandler* handler)
{
    CheckFileData(!path.IsEmpty());
    COXmlParser(handler, SpreadsheetMLNamespaces).ParsePart(path);
}
} // namespace

// Tabs and line breaks separate cells and rows in the preview, so they must not come from cell
// text: a tab becomes a space and line breaks are dropped, which turns "a\tb\r\nc" into "a bc".
CUnicodeString NormalizePreviewText(const CUnicodeString& text)
{
    std::u16string out;
    out.reserve(static_cast<size_t>(text.Length()));
    for (const char16_t unit : text.Std())
        if (unit == u'\t')
            out += u' ';
        else if (unit != u'\r' && unit != u'\n')
            out += unit;
    return CUnicodeString(std::move(out));
}

void CSharedStringsPreviewHandler::StartElement(const CUnicodeString& qualifiedName, CXMLAttributesBase&,
                                                IElementParsingControl&)
{
    // An entry is added even if no text follows, so that the list positions match the indexes used
    // by the cells.
    if (qualifiedName == u"si")
        m_strings.emplace_back();
}

void CSharedStringsPreviewHandler::Characters(const CUnicodeString& text)
{
    IParsingContext* context = GetParsingContext();
    if (!context || !context->IsCurrentPath(u"t"))
        return;
    CheckFileData(!m_strings.empty());
    // Appended, since one string can arrive in several calls, for example from several formatted
    // runs.
    m_strings.back() += NormalizePreviewText(text);
}

// A bad index is an internal error here, so callers must first test an index that comes from a
// file, as EndElement does.
const CUnicodeString& CSharedStringsPreviewHandler::GetString(int index) const
{
    if (index < 0 || index >= GetCount())
        KORV_INTERNAL_ERROR();
    return m_strings[static_cast<size_t>(index)];
}

CSheetPreviewHandler::CSheetPreviewHandler(const CSharedStringsPreviewHandler* sharedStrings, const CXlsxStyles& styles,
                                           int limit, bool date1904)
    : m_sharedStrings(sharedStrings), m_styles(styles), m_limit(limit), m_date1904(date1904)
{
    if (!sharedStrings || limit < 0)
        KORV_INTERNAL_ERROR();
}

void CSheetPreviewHandler::StartElement(const CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                        IElementParsingControl&)
{
    if (qualifiedName != u"c")
        return;
    CUnicodeString text;
    // The type and style are set anew for each cell, so nothing carries over from the one before.
    // A missing or unknown type is 3, and a missing or unreadable style is -1, which means no
    // format code.
    m_cellType = 3;
    if (attributes.FindAttribute(u"t", text) && !GetCellTypeValue(text, m_cellType))
        m_cellType = 3;
    if (!attributes.FindAttribute(u"s", text) || !text.Value(m_style))
        m_style = -1;
    Korv::CPoint cell;
    // Without a readable reference the cell stays where the end of the previous cell or row left
    // the position.
    if (attributes.FindAttribute(u"r", text) && ParseCellReference(text, cell))
        MoveTo(cell.x, cell.y);
}

void CSheetPreviewHandler::Characters(const CUnicodeString& text)
{
    IParsingContext* context = GetParsingContext();
    // Takes in cell values and inline text. Formula text is in another element and so does not
    // reach the preview.
    if (context && (context->IsCurrentPath(u"v") || context->IsCurrentPath(u"t")))
        m_value += NormalizePreviewText(text);
}

void CSheetPreviewHandler::EndElement(const CUnicodeString& qualifiedName)
{
    if (qualifiedName == u"c")
    {
        if (m_cellType == cellTypeSharedString)
        {
            int index = 0;
            // The value is an index into the shared strings: "7" adds the string at position 7. A
            // value that is no number adds nothing, while a number out of range means a damaged
            // file.
            if (m_value.Value(index))
            {
                CheckFileData(index >= 0 && index < m_sharedStrings->GetCount());
                m_text += m_sharedStrings->GetString(index);
            }
        }
        else
        {
            double number = 0;
            if (m_value.Value(number))
            {
                Quillex::CCellNumberFormat format;
                format.formatId = -1;
                format.dateSystem1904 = m_date1904;
                if (m_style != -1)
                    format.formatCode = m_styles.GetNumberFormat(m_style);
                m_value = Quillex::FormatSpreadsheetValue(format, number);
            }
            m_text += m_value;
        }
        // Moves on only after the text is added, so that the separator lands behind it. A next
        // cell whose reference names this same position adds no second tab.
        MoveTo(m_column + 1, m_row);
        m_value = CUnicodeString();
        if (m_text.Length() >= m_limit)
            Korv::ThrowUserException();
    }
    else if (qualifiedName == u"row")
        MoveTo(0, m_row + 1);
    else if (qualifiedName == u"sheetData")
        Korv::ThrowUserException();
}

// From (0, 0) to column 2, row 1 this adds one line break and two tabs. It does not go back: a
// smaller row or column adds nothing for that direction. The limit bounds the loops, so a far-off
// reference stays cheap: with a limit of 5 and empty text, a move to row 10 adds three line breaks
// and then jumps.
void CSheetPreviewHandler::MoveTo(int column, int row)
{
    while (m_row < row && m_text.Length() < m_limit)
    {
        m_text += u"\r\n";
        ++m_row;
        m_column = 0;
    }
    if (m_row < row)
    {
        // Cut at the limit: the rest of the way adds nothing that would be shown.
        m_row = row;
        m_column = column;
        return;
    }
    while (m_column < column && m_text.Length() < m_limit)
    {
        m_text += u"\t";
        ++m_column;
    }
    if (m_column < column)
        m_column = column;
}

CUnicodeString ReadXlsxPreviewText(const CUnicodeString& path, int maxLength)
{
    Quillex::CSimplePackage package(path);
    Korv::CPtr<CSharedStringsPreviewHandler> sharedStrings(new CSharedStringsPreviewHandler);
    const CUnicodeString stringsPath = package.ExtractEntry(u"xl/sharedStrings.xml");
    if (!stringsPath.IsEmpty())
        ParseFile(stringsPath, sharedStrings.Get());
    const CXlsxStyles styles(package.ExtractEntry(u"xl/styles.xml"), nullptr);
    package.ExtractEntry(u"xl/_rels/workbook.xml.rels");
    const CUnicodeString workbookPath = package.ExtractEntry(u"xl/workbook.xml");
    CheckFileData(!workbookPath.IsEmpty());
    // The sheet targets come from the workbook's relationships, so that entry is extracted before
    // this object is built.
    const CWorkbookPart workbook(workbookPath, package.GetTempFolder());
    CUnicodeString output;
    for (const CWorkbookSheet& sheet : workbook.GetSheets())
    {
        if (output.Length() >= maxLength)
            break;
        output += sheet.Name + u"\r\n";
        // With a maxLength of 100 and the heading "Sheet1" plus its line break, 92 characters
        // remain. A long name can use up more than is left, and the handler refuses a negative
        // limit, hence the 0.
        const int limit = std::max(0, maxLength - output.Length());
        CheckFileData(!sheet.Target.IsEmpty());
        const CUnicodeString sheetPath = package.ExtractEntry(package.NormalizeEntryName(sheet.Target));
        CheckFileData(!sheetPath.IsEmpty());
        Korv::CPtr<CSheetPreviewHandler> handler(new CSheetPreviewHandler(sharedStrings.Get(), styles, limit, workbook.IsDate1904()));
        try
        {
            ParseFile(sheetPath, handler.Get());
        }
        catch (const Korv::CUserException&)
        {
            // Enough of this sheet.
        }
        // The handler keeps the text gathered before the exception, so a sheet that was cut short
        // still adds its beginning.
        output += handler->GetText();
    }
    return output.Length() <= maxLength ? output : output.Left(maxLength);
}
} // namespace OXml
