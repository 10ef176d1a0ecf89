// Writes one table block as w:tbl: the engine's grid of cells with positions and spans becomes
// rows of cells with w:gridSpan, w:vMerge, w:gridBefore and w:gridAfter, each property element
// built on the one kept at import.
#pragma once

#include "general/rowbands.h"

#include <xmltools/xmlelement.h>

#include <korv/array.h>
#include <korv/geometry.h>
#include <korv/object.h>

#include <map>
#include <utility>
#include <vector>

namespace Text
{
class IBlock;
class IParagraph;
class ITable;
class ITableCell;
} // namespace Text

namespace OXml
{
class CStructureSpans;
class CWmlStoryExporter;

class CWmlTableExporter
{
public:
    // Lays the cells out on the grid; 64 columns or more is "ERR_QLX_DOC_COLUMNS_EXCEEDED".
    CWmlTableExporter(Text::ITable* table, CWmlStoryExporter* story);

    // The paragraphs that stand in the table outside every cell, then the table.
    void Write();

private:
    void Collect(Text::IBlock* block);
    void MakeBands();
    // The band that begins at the grid row.
    size_t BandOf(int row) const;
    std::vector<std::pair<int, int>> SourceColumns() const;
    bool Place(const std::vector<std::pair<int, int>>& source);
    Korv::CSize WrittenSpan(Text::ITableCell* cell) const;
    Text::ITableCell* Slot(int column, int row) const;
    int FirstColumn(int row) const;
    int LastColumn(int row) const;
    void WriteRow(int row, CStructureSpans& structures);
    void WriteCell(int column, int row, CStructureSpans& structures);
    void WriteCellProperties(Text::ITableCell* cell, int row);
    Text::IBlock* FindRowBlock(Text::ITableCell* cell) const;

    Korv::CPtr<Text::ITable> m_table;
    CWmlStoryExporter* m_story;
    int m_columns = 0;
    int m_rows = 0;
    bool m_keptGrid = false;
    std::vector<Korv::CPtr<Text::IParagraph>> m_loose;
    std::vector<Korv::CPtr<Text::ITableCell>> m_cells;
    std::map<Text::ITableCell*, Korv::CSize> m_spans; // the spans written, where they differ
    Quillex::CRowBands m_bands;
    std::vector<Korv::CPtr<Text::ITableCell>> m_grid; // column-major: column * bands + band
};
} // namespace OXml
