// Reads the workbook stream of a compound file into a document: a table per worksheet over its
// used range, text boxes and shape texts in aux bodies beside it, chart series texts as aux
// strings, and what the export needs kept on the document and its blocks.
#pragma once

#include "xls/xlsformats.h"
#include "xls/xlsglobals.h"
#include "xls/xlsrecords.h"

#include "general/blankruns.h"
#include "general/texttools.h"

#include <quillex/progress.h>
#include <text/document.h>
#include <text/table.h>

#include <korv/object.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Xls
{
class CImporter
{
public:
    // A null document is an internal error.
    explicit CImporter(Text::ITextDocument* document);
    ~CImporter();

    // A cancel empties the body and raises the user exception; what was read before any other
    // failure stays in the document.
    void Import(const Korv::CUnicodeString& path, IProgressCallback* progress);

private:
    void ReadWorkbook(Korv::CArchive& ar);
    void ReadSubstream(Korv::CArchive& ar, int depth);
    void ReadGlobals(Korv::CArchive& ar);
    void ReadWorksheet(Korv::CArchive& ar, int depth, std::int64_t bofOffset);
    void GetUsedRange(Korv::CArchive& ar, int depth);
    void BuildGrid(std::int64_t position);
    void ReadChart(Korv::CArchive& ar, int depth, std::int64_t bofOffset);
    void AttachSheetAttributes(Text::IBlock* block, std::int64_t bofOffset);

    // A cell with a string key (a shared string's) stays when deleting text empties it.
    Text::IParagraph* GetCellParagraph(int row, int column, int xfIndex, std::optional<std::int64_t> key);
    const Quillex::CCellNumberFormat& GetNumberFormat(int xfIndex) const;
    // The number through the XF's format, written into one buffer for all cells: valid until the
    // next call.
    const Korv::CUnicodeString& GetNumberText(int xfIndex, double value);
    void ReadCellValue(Korv::CArchive& ar, const CRecordHeader& header);
    void ReadMulRk(Korv::CArchive& ar, int size);
    void ReadMulBlank(Korv::CArchive& ar, int size);
    void ReadLabelSst(Korv::CArchive& ar, int size);
    void ReadTxo(Korv::CArchive& ar, int size);
    void ReadDrawingRecord(Korv::CArchive& ar);
    void AddShapeTexts(const Quillex::CRecord& record, Text::IAuxBody* body);
    // Text at the start of a paragraph, taking the formats that are there.
    void InsertAtStart(Text::IParagraph* paragraph, const Korv::CUnicodeString& text);
    // The paragraph's characters, its mark included, after the text went in; the range is the
    // importer's one, set anew by the next call.
    Text::ITextRange* InsertRichText(Text::IParagraph* paragraph, const Korv::CUnicodeString& text,
                                     const std::vector<CFormatRun>& runs, bool hasLineFeed);
    // Whether the shared string holds a line feed, searched for once per string.
    bool SharedStringHasLineFeed(std::uint32_t index);
    void ReportPosition(const Korv::CArchive& ar);
    void ReportPosition(std::int64_t position);

    Korv::CPtr<Text::ITextDocument> m_document;
    // The grid's classes, looked up by name once per import rather than once per block.
    Quillex::CGridCreators m_make;
    // Every cell's text goes in through the same position and is formatted over the same range,
    // set anew each time, rather than through objects made and freed per cell.
    Korv::CPtr<Text::ITextPosition> m_insertAt;
    Korv::CPtr<Text::ITextRange> m_cellRange;
    CWorkbookGlobals m_globals;
    // Per shared string: 0 not searched yet, 1 no line feed, 2 one or more.
    std::vector<std::uint8_t> m_stringLineFeeds;
    Korv::CUnicodeString m_numberText;
    // A MULRK record's values, read before any goes in; one buffer for all records.
    std::vector<std::pair<int, std::uint32_t>> m_rkValues;
    Korv::CPtr<CFormatStorage> m_formats;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    Korv::CPtr<Text::ITable> m_table;       // the last worksheet's
    Korv::CPtr<Text::IBlock> m_container;   // where text boxes and drawings hang
    // The places of the last worksheet that get a cell of their own (those that hold a value, and
    // the blanks with a format of their own among them), in row and column order, and the cell of
    // each with its paragraph.
    struct CPosition
    {
        int row = 0;
        int column = 0;
        bool operator<(const CPosition& other) const
        {
            return row != other.row ? row < other.row : column < other.column;
        }
        bool operator==(const CPosition& other) const { return row == other.row && column == other.column; }
    };
    struct CGridCell
    {
        Text::ITableCell* cell = nullptr;
        Text::IParagraph* paragraph = nullptr;
    };
    std::vector<CPosition> m_positions;
    std::vector<CGridCell> m_cells;
    size_t m_lastCell = static_cast<size_t>(-1); // the place a cell record last named
    CGridCell AddGridCell(Text::IBlock* row, int x, int y, int columns, int rows);
    // Places that hold nothing, from x on in a row of the grid (or a run of rows from y on).
    void AddBlankRun(Korv::CPtr<Text::IBlock>& row, int x, int y, int columns, int rows);
    Quillex::CBlankRunBudget m_blankRuns{0};
    Text::CBlockFormat m_defaultCellFormat;
    // The block and character formats of each XF, made when a cell first uses it; the kept block
    // format is the block format of a cell that stays when deleting text empties it.
    struct CCellFormats
    {
        Text::CBlockFormat block;
        Text::CBlockFormat keptBlock;
        Text::CCharFormat chars;
    };
    std::vector<std::optional<CCellFormats>> m_xfFormats;
    const CCellFormats& GetCellFormats(int xf);
    int m_drawingRecords = 0;
    std::unique_ptr<QlxUtils::CProgressStage> m_progress;
    std::int64_t m_streamLength = 0;
};
} // namespace Xls
