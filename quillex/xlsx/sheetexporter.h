// One table of the document back into its worksheet part and the parts that hang off it: the
// worksheet XML anew from the table and the kept children, then the drawing's text, the comments
// and the table parts' column names.
#pragma once

#include "oxml/relationships.h"
#include "xlsx/sheetimporter.h"
#include "xlsx/xlsxattributes.h"

#include <text/table.h>

#include <korv/geometry.h>
#include <korv/hashmap.h>
#include <korv/object.h>

#include <unordered_map>
#include <vector>

class CXMLWriter;

namespace Text
{
class IAuxBody;
class IBlock;
class IHyperLink;
class ITable;
class ITableCell;
} // namespace Text

namespace OXml
{
class CSharedStringsExporter;
class CThemePart;
class CWorkbookPart;
class CXlsxStyles;

// Table grid points to the cell that covers them; a point covered twice is an internal error.
using CTableCellMap = std::unordered_map<Korv::CPoint, Text::ITableCell*, Korv::CHashOf<Korv::CPoint>>;

class CSheetExporter
{
public:
    // A block that is no table with sheet properties, or a sheet id the workbook does not know, is
    // an internal error.
    CSheetExporter(Text::IBlock* table, CWorkbookPart& workbook, const CXlsxStyles& styles, const CThemePart* theme,
                   CSharedStringsExporter& sharedStrings, const Korv::CUnicodeString& packageFolder);

    void WriteSheet();
    void ExportDrawing();
    void ExportComments();
    void UpdateTableParts();

private:
    // Every grid point the collected cells cover, row by row and by column within a row.
    struct CSheetPlaces
    {
        struct CPlace
        {
            int x = 0;
            Text::ITableCell* cell = nullptr;
            bool writes = false; // whether a c element goes there
        };
        std::vector<CPlace> places;
        std::vector<size_t> starts; // row y's places are [starts[y], starts[y + 1])
        std::vector<char> writingRows;

        const CPlace* Begin(int y) const { return places.data() + starts[static_cast<size_t>(y)]; }
        const CPlace* End(int y) const { return places.data() + starts[static_cast<size_t>(y) + 1]; }
        bool Writes(int y) const { return writingRows[static_cast<size_t>(y)] != 0; }
    };

    void WriteDimension(CXMLWriter& writer);
    void WriteSheetData(CXMLWriter& writer);
    // Whether the table writes a c element at the grid point the cell covers.
    static bool WritesPlace(const Korv::CPoint& point, Text::ITableCell* cell);
    void WriteCell(CXMLWriter& writer, const Korv::CPoint& point, Text::ITableCell* cell);
    void WriteBlankRows(CXMLWriter& writer, const CBlankCells::CRowRun& run);
    // The run's cells from column left up to right, in the given row.
    void WriteBlankCells(CXMLWriter& writer, const CBlankCells::CRowRun& run, int row, int left, int right);
    void WriteHyperlinks(CXMLWriter& writer);
    void WriteMergeCells(CXMLWriter& writer);
    void BuildCellMap(CTableCellMap& map) const;
    // A point covered twice is an internal error.
    CSheetPlaces CollectPlaces(int rowCount) const;

    Korv::CPtr<Text::ITable> m_table;
    Korv::CPtr<CSheetProperties> m_properties;
    std::vector<Korv::CPtr<Text::ITableCell>> m_cells;
    const CXlsxStyles& m_styles;
    const CThemePart* m_theme;
    CSharedStringsExporter& m_sharedStrings;
    Korv::CUnicodeString m_packageFolder;
    CCellTextFormatter m_formatter;
    Korv::CUnicodeString m_path;
    std::unique_ptr<CRelationships> m_relationships;
};
} // namespace OXml
