// Makes the items of one table a complete grid as OpenDocument writes it: every grid place once,
// a spanned-over place as a covered cell (with the content the source kept there), a run of rows
// that spans alone cover as one repeated row, repeats that import turned into spans as repeats
// again, the empty leading rows and columns that import cut off, and the column styles of a table
// made in the model.
#pragma once

#include "general/rowbands.h"

#include <korv/geometry.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Text
{
class IBlock;
}

namespace Odf
{
class COdfStylesExporter;
class IExportItem;
class CTableExportItem;
class CTableRowExportItem;
class CTableCellBaseExportItem;
class CTableCellExportItem;

class COdfTableFixer
{
public:
    // Builds the export tree of a body with the builder flags given.
    using CTreeBuild = std::function<std::unique_ptr<IExportItem>(Text::IBlock* body, int flags)>;
    // Gives the aux body of an identifier.
    using CAuxBodies = std::function<Text::IBlock*(int id)>;

    COdfTableFixer(COdfStylesExporter& styles, CAuxBodies auxBodies, CTreeBuild build);

    // Completes the table item in place; its subtree is built.
    void Fix(CTableExportItem* table);

private:
    void CollectRows(IExportItem* container);
    void MakeBands();
    void AddRow(CTableRowExportItem* row);
    void AddCell(CTableCellExportItem* cell);
    void InsertMissingRows();
    void AddCoveredCells();
    void FillMissingCells();
    void AddLeadingPadding();
    void SetColumnStyles();
    // Links a new cell into the row of its grid place, after the nearest cell to its left.
    void PlaceCell(CTableCellBaseExportItem* cell);
    CTableRowExportItem* RowAt(int row) const;
    CTableCellBaseExportItem* CellAt(int column, int row) const;

    COdfStylesExporter& m_styles;
    CAuxBodies m_auxBodies;
    CTreeBuild m_build;
    CTableExportItem* m_table = nullptr;
    std::vector<IExportItem*> m_foreign;
    std::vector<IExportItem*> m_collected; // rows and cells, in order
    Quillex::CRowBands m_bands;
    int m_columns = 0;
    int m_rows = 0;
    // Looked up by place only, never walked, so hashed: a sheet has a place for every cell.
    struct CPlaceHash
    {
        size_t operator()(const std::pair<int, int>& p) const
        {
            return std::hash<std::uint64_t>()(
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.first)) << 32) |
                static_cast<std::uint32_t>(p.second));
        }
    };
    std::unordered_map<int, CTableRowExportItem*> m_rowTable; // by band
    std::unordered_map<std::pair<int, int>, CTableCellBaseExportItem*, CPlaceHash>
        m_cellTable; // (column, band)
};
} // namespace Odf
