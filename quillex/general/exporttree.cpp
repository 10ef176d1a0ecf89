#include "general/exporttree.h"

#include "general/texttools.h"

#include <quillex/progress.h>

#include <text/paragraph.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Quillex
{
namespace
{
// The width of a top-level table, in twips.
constexpr int defaultAvailableWidth = 9463;

Text::ITable* TableOf(const CDomItem* node)
{
    auto* table = dynamic_cast<Text::ITable*>(node->GetBlock());
    KORV_ASSERT(table);
    return table;
}

CDomCellItem* CellNode(CDomItem* node)
{
    auto* cell = dynamic_cast<CDomCellItem*>(node);
    KORV_ASSERT(cell && node->GetKind() == domCell);
    return cell;
}

// A cell's grid rectangle, which must lie inside its table's grid with spans of at least 1:
// everything after indexes rows and columns with it.
struct CGridPlace
{
    int x, y, cx, cy;
};

CGridPlace PlaceOf(CDomItem* node, const Korv::CSize& grid)
{
    auto* cell = dynamic_cast<Text::ITableCell*>(CellNode(node)->GetBlock());
    KORV_ASSERT(cell);
    const Korv::CPoint position = cell->GetPosition();
    const Korv::CSize span = cell->GetSpan();
    KORV_ASSERT(span.cx >= 1 && span.cy >= 1);
    KORV_ASSERT(position.x >= 0 && position.y >= 0 && position.x < grid.cx && position.y < grid.cy);
    KORV_ASSERT(span.cx <= grid.cx - position.x);
    return {position.x, position.y, span.cx, span.cy};
}

std::vector<CDomItem*> ChildrenOf(CDomItem* node)
{
    std::vector<CDomItem*> children;
    for (CDomItem* c = node->GetFirstChild(); c; c = c->GetNext())
        children.push_back(c);
    return children;
}

bool HoldsRows(CDomItem* table)
{
    for (CDomItem* child = table->GetFirstChild(); child; child = child->GetNext())
        if (child->GetKind() == domRow)
            return true;
    return false;
}

// The width a top-level table spreads over its columns, or that of the cell holding it.
std::int64_t AvailableWidth(CDomItem* table)
{
    CDomItem* parent = table->GetParent();
    if (parent && parent->GetKind() == domCell)
    {
        const std::int64_t available = CellNode(parent)->GetWidth();
        KORV_ASSERT(available != -1);
        return available;
    }
    return defaultAvailableWidth;
}

std::int64_t TextLength(Text::IBlock* block)
{
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
        return paragraph->GetLength() - 1;
    Text::IBlock* child = block->GetFirstChild();
    KORV_ASSERT(child);
    std::int64_t length = 0;
    for (; child; child = child->GetNext())
        length += TextLength(child);
    return length;
}
} // namespace

void CDomItem::WriteChildren(Korv::CArchive& ar, IProgressCallback* progress)
{
    for (CDomItem* child = GetFirstChild(); child; child = child->GetNext())
        child->Write(ar, progress);
}

void CDomItem::Write(Korv::CArchive& ar, IProgressCallback* progress)
{
    QlxUtils::CProgressStage::Report(progress, 0);
    WriteStart(ar);
    WriteChildren(ar, progress);
    WriteEnd(ar);
}

CDomItem* CDomItem::GetRoot()
{
    CDomItem* node = this;
    while (node->GetParent())
        node = node->GetParent();
    return node;
}

std::int64_t CDomItem::GetSubtreeSize() const
{
    std::int64_t size = 1;
    for (const CDomItem* child = GetFirstChild(); child; child = child->GetNext())
        size += child->GetSubtreeSize();
    return size;
}

int CDomItem::GetDepth() const
{
    int depth = 0;
    for (const CDomItem* node = GetParent(); node; node = node->GetParent())
        ++depth;
    return depth;
}

int CDomItem::GetTableNestingLevel() const
{
    int level = 0;
    for (const CDomItem* node = this; node && node->GetParent(); node = node->GetParent())
        if (node->GetKind() == domTable)
            ++level;
    return level;
}

CDomCellItem::CDomCellItem(Text::ITableCell* cell) : CDomItem(cell)
{
    if (!cell)
        return;
    m_mergeState = cell->GetSpan().cy > 1 ? firstMerged : notMerged;
    m_width = ConvertMeasureOr(cell->GetWidth(), Text::unitTwip, -1);
}

std::unique_ptr<CDomItem> CExportTreeBuilder::Create(int kind)
{
    std::unique_ptr<CDomItem> node = m_factory.CreateItem(kind);
    KORV_ASSERT(node && node->GetKind() == kind);
    return node;
}

void CExportTreeBuilder::BuildSubtree(CDomItem* parent, Text::IBlock* block)
{
    KORV_ASSERT(parent && block);
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        std::unique_ptr<CDomItem> node = m_factory.CreateItemForBlock(child);
        if (!node)
        {
            BuildSubtree(parent, child);
            continue;
        }
        CDomItem* appended = parent->AppendChild(node.release());
        BuildSubtree(appended, child);
    }
}

void CExportTreeBuilder::NormalizeSections(CDomItem* root)
{
    KORV_ASSERT(root);
    for (CDomItem* child = root->GetFirstChild(); child;)
    {
        if (child->GetKind() != domSection)
        {
            CDomItem* section = root->InsertChildBefore(Create(domSection).release(), child);
            while (child && child->GetKind() != domSection)
            {
                CDomItem* next = child->GetNext();
                section->AppendChild(child->Detach());
                child = next;
            }
            NormalizeSection(section);
            continue;
        }
        NormalizeSection(child);
        child = child->GetNext();
    }
}

void CExportTreeBuilder::NormalizeSection(CDomItem* node)
{
    KORV_ASSERT(node);
    for (CDomItem* child : ChildrenOf(node))
    {
        if (child->GetKind() == domTable)
            NormalizeTable(child);
        else
            KORV_ASSERT(child->GetKind() == domParagraph);
    }
    EndWithParagraph(node);
}

void CExportTreeBuilder::EndWithParagraph(CDomItem* node)
{
    if (!node->GetLastChild() || node->GetLastChild()->GetKind() != domParagraph)
        node->AppendChild(Create(domParagraph).release());
}

void CExportTreeBuilder::NormalizeTable(CDomItem* table)
{
    KORV_ASSERT(table && table->GetKind() == domTable);
    TableOf(table);
    if (HoldsRows(table))
    {
        GatherLooseCells(table);
        AddContinuationsAndOrder(table, PlaceRows(table));
        SetMissingWidths(table);
    }
    else
    {
        AddContinuationsAndOrder(table, CollectGridCells(table));
        SetColumnWidths(table);
    }
    FinishCells(table);
}

// A row that an edit added as a plain block gets no item of its own, and its cells land among the
// table's rows: each run of them on one grid row becomes a new row.
void CExportTreeBuilder::GatherLooseCells(CDomItem* table)
{
    const Korv::CSize grid = TableOf(table)->GetSize();
    CDomItem* gathered = nullptr;
    for (CDomItem* child : ChildrenOf(table))
    {
        if (child->GetKind() == domRow)
        {
            gathered = nullptr;
            continue;
        }
        KORV_ASSERT(child->GetKind() == domCell);
        const int y = PlaceOf(child, grid).y;
        if (!gathered || PlaceOf(gathered->GetFirstChild(), grid).y != y)
            gathered = table->InsertChildBefore(Create(domRow).release(), child);
        gathered->AppendChild(child->Detach());
    }
}

// Rows of nothing but continuations are written as the source had them, one per grid row, while
// they are not many more than the rows where cells begin: a sheet's tall blank span would make
// millions of them, so beyond that they are left out (each is then a part of the row above) and
// the output follows the cells.
bool CExportTreeBuilder::WritesContinuationRows(long long gridRows, long long cellRows)
{
    return gridRows - cellRows <= 1024 + 64 * cellRows;
}

namespace
{
// The grid row after the last one that a row's cells, or those of the rows before it, reach.
int ReachOf(CDomItem* row, const Korv::CSize& grid, int reach)
{
    for (CDomItem* cell = row->GetFirstChild(); cell; cell = cell->GetNext())
    {
        const CGridPlace place = PlaceOf(cell, grid);
        reach = std::max(reach, place.y + place.cy);
    }
    return reach;
}
} // namespace

// Tables of the Word-family importers hold rows, in grid order; a grid row in which no cell
// begins has none. Where such rows are written, each gets a copy of the row above; a grid row that
// no cell covers gets none.
CExportTreeBuilder::CRowPlaces CExportTreeBuilder::PlaceRows(CDomItem* table)
{
    const Korv::CSize grid = TableOf(table)->GetSize();
    CRowPlaces rows;
    int below = grid.cy;
    for (CDomItem* row = table->GetLastChild(); row; row = row->GetPrev())
    {
        KORV_ASSERT(row->GetKind() == domRow);
        CDomItem* firstCell = row->GetFirstChild();
        KORV_ASSERT(firstCell);
        const int y = PlaceOf(firstCell, grid).y;
        KORV_ASSERT(y < below);
        below = y;
        rows.emplace_back(row, y);
    }
    // The first grid row has a row of its own.
    KORV_ASSERT(below <= 0);
    std::reverse(rows.begin(), rows.end());
    if (!WritesContinuationRows(grid.cy, static_cast<long long>(rows.size())))
        return rows;
    CRowPlaces all;
    int reach = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        CDomItem* row = rows[i].first;
        all.push_back(rows[i]);
        reach = ReachOf(row, grid, reach);
        const int next = i + 1 < rows.size() ? rows[i + 1].second : grid.cy;
        CDomItem* after = row;
        for (int y = rows[i].second + 1; y < std::min(next, reach); ++y)
        {
            std::unique_ptr<CDomItem> added =
                row->GetBlock() ? m_factory.CreateItemForBlock(row->GetBlock()) : Create(domRow);
            KORV_ASSERT(added && added->GetKind() == domRow);
            after = after->InsertAfter(added.release());
            all.emplace_back(after, y);
        }
    }
    return all;
}

// Tables of the engine's grid model hold cells directly: they are sorted into new rows, and what
// else the search meets moves in front of the node being searched. A grid row gets a row where a
// cell begins in it, and where continuations alone cover it if such rows are written.
CExportTreeBuilder::CRowPlaces CExportTreeBuilder::CollectGridCells(CDomItem* table)
{
    const Korv::CSize grid = TableOf(table)->GetSize();
    KORV_ASSERT(grid.cx >= 0 && grid.cy >= 0);
    std::vector<std::unique_ptr<CDomItem>> cells;
    SearchCells(table, cells);
    std::map<int, int> reachFrom; // the grid row where cells begin -> the row after the last they cover
    for (const std::unique_ptr<CDomItem>& cell : cells)
    {
        const CGridPlace place = PlaceOf(cell.get(), grid);
        int& reach = reachFrom[place.y];
        reach = std::max(reach, place.y + place.cy);
    }
    const bool continuationRows = WritesContinuationRows(grid.cy, static_cast<long long>(reachFrom.size()));
    CRowPlaces rows;
    std::map<int, CDomItem*> rowAt;
    int reach = 0;
    for (const auto& [y, cellsReach] : reachFrom)
    {
        // The rows before this one that continuations alone cover.
        if (continuationRows)
            for (int covered = rows.empty() ? y : rows.back().second + 1; covered < std::min(y, reach); ++covered)
                rows.emplace_back(table->AppendChild(Create(domRow).release()), covered);
        rows.emplace_back(table->AppendChild(Create(domRow).release()), y);
        rowAt.emplace(y, rows.back().first);
        reach = std::max(reach, cellsReach);
    }
    if (continuationRows)
        for (int covered = rows.empty() ? reach : rows.back().second + 1; covered < std::min(grid.cy, reach); ++covered)
            rows.emplace_back(table->AppendChild(Create(domRow).release()), covered);
    for (std::unique_ptr<CDomItem>& cell : cells)
        rowAt.at(PlaceOf(cell.get(), grid).y)->AppendChild(cell.release());
    return rows;
}

void CExportTreeBuilder::SearchCells(CDomItem* node, std::vector<std::unique_ptr<CDomItem>>& cells)
{
    for (CDomItem* child : ChildrenOf(node))
    {
        switch (child->GetKind())
        {
        case domCell:
            cells.emplace_back(child->Detach());
            break;
        case domParagraph:
        case domTable:
            KORV_ASSERT(node->GetParent());
            node->GetParent()->InsertChildBefore(child->Detach(), node);
            if (child->GetKind() == domTable)
                NormalizeTable(child);
            break;
        default:
            SearchCells(child, cells);
            delete child->Detach();
            break;
        }
    }
}

void CExportTreeBuilder::AddContinuationsAndOrder(CDomItem* table, const CRowPlaces& rows)
{
    const Korv::CSize grid = TableOf(table)->GetSize();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        CDomItem* row = rows[i].first;
        KORV_ASSERT(row->GetKind() == domRow);
        std::vector<CDomItem*> cells = ChildrenOf(row);
        for (CDomItem* node : cells)
        {
            const CGridPlace place = PlaceOf(node, grid);
            if (CellNode(node)->GetMergeState() != CDomCellItem::firstMerged || place.cy <= 1)
                continue;
            // A continuation in each following row that the cell's rows reach.
            for (size_t j = i + 1; j < rows.size() && rows[j].second < place.y + place.cy; ++j)
            {
                std::unique_ptr<CDomItem> added = m_factory.CreateItemForBlock(node->GetBlock());
                KORV_ASSERT(added);
                CellNode(added.get())->SetMergeState(CDomCellItem::continuation);
                rows[j].first->AppendChild(added.release());
            }
        }
        // Stable: cells of one column keep their order, and two of them are a broken grid.
        std::vector<std::pair<int, CDomItem*>> byColumn;
        for (CDomItem* node = row->GetFirstChild(); node; node = node->GetNext())
            byColumn.emplace_back(PlaceOf(node, grid).x, node);
        std::stable_sort(byColumn.begin(), byColumn.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 1; i < byColumn.size(); ++i)
            KORV_ASSERT(byColumn[i - 1].first != byColumn[i].first);
        for (const auto& entry : byColumn)
            row->AppendChild(entry.second->Detach());
    }
}

// Cells that an edit added have no width: that of a cell on the same columns in another row, or
// their share of the table's width.
void CExportTreeBuilder::SetMissingWidths(CDomItem* table)
{
    const Korv::CSize grid = TableOf(table)->GetSize();
    std::map<std::pair<int, int>, int> known;
    for (CDomItem* row = table->GetFirstChild(); row; row = row->GetNext())
        for (CDomItem* node = row->GetFirstChild(); node; node = node->GetNext())
            if (const int width = CellNode(node)->GetWidth(); width >= 0)
            {
                const CGridPlace place = PlaceOf(node, grid);
                known.emplace(std::pair{place.x, place.cx}, width);
            }
    for (CDomItem* row = table->GetFirstChild(); row; row = row->GetNext())
        for (CDomItem* node = row->GetFirstChild(); node; node = node->GetNext())
        {
            if (CellNode(node)->GetWidth() >= 0)
                continue;
            const CGridPlace place = PlaceOf(node, grid);
            const auto found = known.find({place.x, place.cx});
            const std::int64_t width = found != known.end() ? found->second
                                                            : AvailableWidth(table) * place.cx / std::max(1, grid.cx);
            CellNode(node)->SetWidth(static_cast<int>(width));
        }
}

void CExportTreeBuilder::SetColumnWidths(CDomItem* table)
{
    const Korv::CSize grid = TableOf(table)->GetSize();
    if (grid.cx <= 0)
        return;
    const std::int64_t available = AvailableWidth(table);
    // Lengths times weights pass 2^31 for long cells: 64 bits throughout.
    const size_t n = static_cast<size_t>(grid.cx);
    std::vector<std::int64_t> weights(n, 0);
    for (CDomItem* row = table->GetFirstChild(); row; row = row->GetNext())
        for (CDomItem* node = row->GetFirstChild(); node; node = node->GetNext())
        {
            if (CellNode(node)->GetMergeState() == CDomCellItem::continuation)
                continue;
            const CGridPlace place = PlaceOf(node, grid);
            const std::int64_t share = TextLength(node->GetBlock()) / place.cx;
            for (int x = place.x; x < place.x + place.cx; ++x)
                weights[static_cast<size_t>(x)] += share;
        }
    const std::int64_t largest = *std::max_element(weights.begin(), weights.end());
    const std::int64_t least = largest / static_cast<std::int64_t>(2 * n);
    std::int64_t total = 0;
    for (std::int64_t& w : weights)
    {
        w = w <= 0 ? 1 : std::max(w, least);
        total += w;
    }
    if (total <= 0)
        total = 1;
    std::vector<std::int64_t> columns(n);
    for (size_t i = 0; i < n; ++i)
        columns[i] = available * weights[i] / total;
    for (CDomItem* row = table->GetFirstChild(); row; row = row->GetNext())
        for (CDomItem* node = row->GetFirstChild(); node; node = node->GetNext())
        {
            const CGridPlace place = PlaceOf(node, grid);
            std::int64_t width = 0;
            for (int x = place.x; x < place.x + place.cx; ++x)
                width += columns[static_cast<size_t>(x)];
            CellNode(node)->SetWidth(static_cast<int>(width));
        }
}

void CExportTreeBuilder::FinishCells(CDomItem* table)
{
    for (CDomItem* row = table->GetFirstChild(); row; row = row->GetNext())
        for (CDomItem* cell = row->GetFirstChild(); cell; cell = cell->GetNext())
        {
            for (CDomItem* child : ChildrenOf(cell))
                if (child->GetKind() == domTable)
                    NormalizeTable(child);
            EndWithParagraph(cell);
        }
}
} // namespace Quillex
