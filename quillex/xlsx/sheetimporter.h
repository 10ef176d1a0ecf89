// One worksheet part into one table of the main body. One reading gathers the rows, cells, merged
// ranges and hyperlinks; the grid is built over the rectangle of cells that hold something and the
// merged ranges that touch it, then filled. Only places that get something have a cell of their
// own: each run of other places in a row, and each run of rows without such places, is one cell.
// Comments become auxiliary bodies of their cells, the drawing's text one of the table.
#pragma once

#include "xlsx/textimporter.h"
#include "xlsx/workbook.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxtools.h"

#include "general/spreadsheetvalues.h"
#include "general/texttools.h"

#include <xmltools/xmlparser.h>

#include <text/position.h>

#include <korv/geometry.h>
#include <korv/object.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class IProgressCallback;

namespace Text
{
class IAuxBody;
class ITextDocument;
class IBlock;
class IParagraph;
class ITable;
class ITableCell;
} // namespace Text

namespace OXml
{
class CSharedStringsImporter;
class CThemePart;

// The most cell records, merged ranges and hyperlinks a sheet may have, and the most places its
// merged ranges may cover together: what the grid costs follows them, not the used range's area.
inline constexpr long long maxSheetRecords = 1LL << 24;

// The cells of a sheet's grid that have a place of their own, by that place. The grid makes them
// row by row, left to right, so they are kept in that order in one array and found by halving.
class CSheetCellMap
{
public:
    CSheetCellMap();
    ~CSheetCellMap();
    void Reserve(size_t count);
    // After every place added so far (by row, then column), else an internal error.
    void Add(const Korv::CPoint& place, Korv::CPtr<Text::ITableCell> cell);
    // Null for a place without a cell of its own.
    Text::ITableCell* Find(const Korv::CPoint& place) const;

private:
    std::vector<std::pair<Korv::CPoint, Korv::CPtr<Text::ITableCell>>> m_cells;
};

// The text a number, boolean, error or formula cell's kept value shows: numbers through the cell's
// number format, anything else as written. Each cell format's number format is made once, and
// numbers are written into one buffer.
class CCellTextFormatter
{
public:
    CCellTextFormatter(const CXlsxStyles& styles, bool date1904);

    // Valid until the next call and while the properties live.
    const Korv::CUnicodeString& GetText(const CCellProperties& properties) const;
    // The same for a cell whose s is read already: style is null without one.
    const Korv::CUnicodeString& GetText(const CCellProperties& properties, const int* style) const;

private:
    struct CFormat
    {
        Quillex::CCellNumberFormat Format;
        Quillex::CValueLook Look = Quillex::CValueLook::number;
    };

    // An index outside the cell formats is "ERR_QLX_FILE_CORRUPT".
    const CFormat& GetFormat(int style) const;

    const CXlsxStyles& m_styles;
    CFormat m_plain;
    mutable std::vector<std::optional<CFormat>> m_formats;
    mutable Korv::CUnicodeString m_text;
};

// One reading of the part gathers rows, cells, merged ranges and hyperlinks; BuildTable then makes
// the grid over the rectangle of cells that hold something and fills it. Cells with attributes
// only (a style) make no engine object unless a merged range, a comment or a hyperlink needs one.
// The attributes of the last blank cell read, by index, for the next cells to be compared with.
struct CBlankAttributes
{
    std::vector<Korv::CUnicodeString> Names;
    std::vector<Korv::CUnicodeString> Values;
};

class CSheetImporter : public CXMLParserDefaultContentHandler
{
public:
    CSheetImporter(Text::IBlock* mainBody, const CWorkbookSheet& sheet, const CSharedStringsImporter* sharedStrings,
                   const CXlsxStyles& styles, const CThemePart* theme, IProgressCallback* progress,
                   const Korv::CUnicodeString& packageFolder, bool date1904);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void ProcessCollectedElement(const CXMLElement& element) override;

    // After the parse; reads the places the comments name first, as they get cells of their own.
    // The reading refuses a sheet beyond maxSheetRecords as "ERR_QLX_FILE_CORRUPT".
    void BuildTable();
    void ImportDrawing();
    // commentIndex numbers the comments of the whole workbook; it is the next one's.
    void ImportComments(int& commentIndex);

    static Text::IBlock* GetCellContentBlock(Text::ITableCell* cell);
    static Text::IParagraph* GetCellParagraph(Text::ITableCell* cell);

private:
    // A run of Count rows, or of Count cells of one row, whose elements differ only in their
    // place: formatted blank rows and cells are kept once per run.
    struct CRowRecord
    {
        int Row;
        int Count = 1;
        // Shared with alike rows; the r the file wrote where it is not Row's number.
        CBlankAttributesPtr Attributes;
        CBlankPlacePtr OwnPlace;
        // A child other than c, which the row may not have once it is part of the table.
        bool HasStrayChild = false;
        // The row's cells in the cell records, from FirstCell on.
        size_t FirstCell = 0;
        size_t CellCount = 0;
    };
    struct CCellRecord
    {
        Korv::CPoint Point;
        int Count = 1;
        // A cell that holds something has its properties; a blank one, once read, only the
        // attributes it shares with alike cells and the r the file wrote where it is not Point's.
        Korv::CPtr<CCellProperties> Properties;
        CBlankAttributesPtr Attributes;
        CBlankPlacePtr OwnPlace;
        // The runs of an is child, read before the cell's paragraph exists.
        std::unique_ptr<std::vector<CRichTextRun>> InlineText;
        bool HasContent = false;
        // Its r, if any, names its place as the export writes it: later cells may join it.
        bool PlainPlace = false;
    };
    struct CHyperlinkRecord
    {
        Korv::CRect Range;
        Korv::CPtr<CHyperlinkProperties> Properties;
        Korv::CUnicodeString Target;
    };

    // A place of the grid taken by a cell of its own (Merge < 0) or by a merged range.
    struct CTaken
    {
        int Left;
        int Right;
        int Merge;
        // Left to right.
        bool operator<(const CTaken& other) const { return Left < other.Left; }
    };

    void CountRecord();
    void BuildGrid();
    std::vector<Korv::CPoint> CollectOwnPlaces();
    Korv::CPtr<Text::ITableCell> AddCell(Text::IBlock* row, int x, int y, int columns, int rows);
    const std::vector<int>& MergesAt(int y) const;
    // A row of the grid's places taken, left to right; any other row is an internal error.
    std::span<const CTaken> TakenAt(int y) const;
    int MergeAt(const Korv::CPoint& point) const;
    void FillPlace(const CCellRecord& record, const Korv::CPoint& point);
    void OnRowStart(CXMLAttributesBase& attributes);
    void OnRowEnd();
    bool IsBlankRowLike(const CRowRecord& earlier, const CRowRecord& later) const;
    void OnCellStart(CXMLAttributesBase& attributes);
    void OnCellEnd();
    void LeaveRun();
    void OnCellChildStart(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                          IElementParsingControl& control);
    void OnMergeCell(CXMLAttributesBase& attributes);
    void OnHyperlink(CXMLAttributesBase& attributes);
    void FillRow(const CRowRecord& record, int row);
    void FillCell(const CCellRecord& record, int row);
    void KeepBlankCells(const CRowRecord& record, CBlankCells& blanks);
    void FillHyperlink(const CHyperlinkRecord& record);

    Korv::CPtr<Text::ITable> m_table;
    Korv::CPtr<CSheetProperties> m_properties;
    const CSharedStringsImporter* m_sharedStrings;
    const CXlsxStyles& m_styles;
    CRelationships m_relationships;
    const CThemePart* m_theme;
    IProgressCallback* m_progress;
    Korv::CUnicodeString m_packageFolder;
    std::int64_t m_sheetId;
    Korv::CUnicodeString m_sheetName;
    CCellTextFormatter m_formatter;
    CCellCursor m_cursor;
    Korv::CRect m_usedRange;
    std::vector<Korv::CRect> m_mergedRanges;
    std::vector<CRowRecord> m_rowRecords;
    std::vector<CCellRecord> m_cellRecords;
    std::vector<CHyperlinkRecord> m_hyperlinks;
    std::unordered_map<int, Korv::CPtr<Text::IBlock>> m_rows;
    CSheetCellMap m_cells;
    // Where a value cell's text goes in: one position set anew per cell.
    Korv::CPtr<Text::ITextPosition> m_insertAt;
    // The merged ranges over each row, by index; and the rows of the grid with cells of their own,
    // in order, each with what takes its places, from left to right.
    std::unordered_map<int, std::vector<int>> m_mergesByRow;
    std::vector<int> m_gridRows;
    // What takes the places of the grid row m_gridRows[i] starts at m_taken[m_takenStarts[i]].
    std::vector<CTaken> m_taken;
    Quillex::CGridCreators m_make;
    std::vector<size_t> m_takenStarts;
    long long m_records = 0;
    long long m_mergedPlaces = 0;
    // The c element being read, null between cells and while a blank cell joins the run before it.
    CCellRecord* m_cell = nullptr;
    bool m_joining = false;
    CBlankAttributes m_lastBlank;
    CBlankPatterns m_patterns;
    // Which of the current cell's children holds the text being read: 'f', 'v' or none.
    char m_textChild = 0;
};

class CCommentsImporter : public CXMLParserDefaultContentHandler
{
public:
    CCommentsImporter(const CSheetCellMap& cells, const CXlsxStyles& styles, int& commentIndex);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;

private:
    const CSheetCellMap& m_cells;
    const CXlsxStyles& m_styles;
    int& m_commentIndex;
    std::vector<Korv::CUnicodeString> m_authors;
    bool m_seenComment = false;
    Korv::CPtr<Text::IAuxBody> m_body;
};
} // namespace OXml
