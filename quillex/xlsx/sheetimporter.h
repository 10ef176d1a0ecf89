// One worksheet part into one table of the main body. A first reading finds the rectangle of
// cells that hold something and the merged ranges that touch it; the grid over it is built in
// full; a second reading fills cells, rows and hyperlinks. Comments become auxiliary bodies of
// their cells, the drawing's text one of the table.
#pragma once

#include "xlsx/workbook.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxtools.h"

#include <xmltools/xmlparser.h>

#include <korv/geometry.h>
#include <korv/hashmap.h>
#include <korv/object.h>

#include <unordered_map>
#include <vector>

class IProgressCallback;

namespace Text
{
class IAuxBody;
class IBlock;
class IParagraph;
class ITable;
class ITableCell;
} // namespace Text

namespace OXml
{
class CSharedStringsImporter;
class CThemePart;

// The most cells a used range may span: beyond it the grid would not fit in memory.
inline constexpr long long maxUsedRangeCells = 1LL << 24;

using CSheetCellMap = std::unordered_map<Korv::CPoint, Korv::CPtr<Text::ITableCell>, Korv::CHashOf<Korv::CPoint>>;

// The text a number, boolean, error or formula cell's kept value shows: numbers through the cell's
// number format, anything else as written.
Korv::CUnicodeString GetImportedCellText(const CCellProperties& properties, const CXlsxStyles& styles);

class CSheetPreReader : public CXMLParserDefaultContentHandler
{
public:
    void Read(const Korv::CUnicodeString& path);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;

    const Korv::CRect& GetUsedRange() const { return m_usedRange; }
    const std::vector<Korv::CRect>& GetMergedRanges() const { return m_mergedRanges; }

private:
    CCellCursor m_cursor;
    Korv::CRect m_usedRange;
    std::vector<Korv::CRect> m_mergedRanges;
};

class CSheetImporter : public CXMLParserDefaultContentHandler
{
public:
    // Pre-reads the part and builds the table's grid; a used range above maxUsedRangeCells is
    // "ERR_QLX_FILE_CORRUPT" before any cell is made.
    CSheetImporter(Text::IBlock* mainBody, const CWorkbookSheet& sheet, const CSharedStringsImporter* sharedStrings,
                   const CXlsxStyles& styles, const CThemePart* theme, IProgressCallback* progress,
                   const Korv::CUnicodeString& packageFolder);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void ProcessCollectedElement(const CXMLElement& element) override;

    void ImportDrawing();
    void ImportComments();

    static Text::IBlock* GetCellContentBlock(Text::ITableCell* cell);
    static Text::IParagraph* GetCellParagraph(Text::ITableCell* cell);

private:
    void BuildGrid();
    void OnRowStart(CXMLAttributesBase& attributes, IElementParsingControl& control);
    void OnCellStart(CXMLAttributesBase& attributes, IElementParsingControl& control);
    void OnCellChildStart(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                          IElementParsingControl& control);
    void OnCellEnd();
    void OnHyperlink(CXMLAttributesBase& attributes);

    Korv::CPtr<Text::ITable> m_table;
    Korv::CPtr<CSheetProperties> m_properties;
    const CSharedStringsImporter* m_sharedStrings;
    const CXlsxStyles& m_styles;
    CRelationships m_relationships;
    const CThemePart* m_theme;
    IProgressCallback* m_progress;
    Korv::CUnicodeString m_packageFolder;
    CCellCursor m_cursor;
    Korv::CRect m_usedRange;
    std::vector<Korv::CRect> m_mergedRanges;
    std::unordered_map<int, Korv::CPtr<Text::IBlock>> m_rows;
    CSheetCellMap m_cells;
    Korv::CPtr<Text::ITableCell> m_cell;
    Korv::CPtr<CCellProperties> m_cellProperties;
    // Which of the current cell's children holds the text being read: 'f', 'v' or none.
    char m_textChild = 0;
};

class CCommentsImporter : public CXMLParserDefaultContentHandler
{
public:
    CCommentsImporter(const CSheetCellMap& cells, const CXlsxStyles& styles);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;

private:
    const CSheetCellMap& m_cells;
    const CXlsxStyles& m_styles;
    std::vector<Korv::CUnicodeString> m_authors;
    bool m_seenComment = false;
    Korv::CPtr<Text::IAuxBody> m_body;
};
} // namespace OXml
