#include "engine/tableimpl.h"

#include "engine/tablegrid.h"

#include <text/paragraph.h>

#include <algorithm>

namespace Text
{
void CTableCell::SetPosition(int x, int y)
{
    if (m_position == Korv::CPoint(x, y))
        return;
    m_position = {x, y};
    CCellSource::Notify(&ITableCellNotification::OnCellPositionChanged, static_cast<ITableCell*>(this));
}

void CTableCell::SetSpan(int cx, int cy)
{
    if (m_span == Korv::CSize(cx, cy))
        return;
    m_span = {cx, cy};
    CCellSource::Notify(&ITableCellNotification::OnCellSpanChanged, static_cast<ITableCell*>(this));
}

void CTableCell::SetWidth(int unit, int value)
{
    if (m_width == measure{unit, value})
        return;
    m_width = {unit, value};
    CCellSource::Notify(&ITableCellNotification::OnCellWidthChanged, static_cast<ITableCell*>(this));
}

void CTableCell::Normalize()
{
    CBlock::Normalize();
    CorrectGeometry();
}

void CTableCell::CorrectGeometry()
{
    m_position = {std::max(m_position.x, 0), std::max(m_position.y, 0)};
    m_span = {std::max(m_span.cx, 1), std::max(m_span.cy, 1)};
}

Korv::CPtr<CBlock> CTableCell::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CTableCell());
}

void CTableCell::CopyContentTo(CBlock* target, int flags) const
{
    CBlock::CopyContentTo(target, flags);
    auto* cell = dynamic_cast<CTableCell*>(target);
    KORV_ASSERT(cell);
    cell->m_position = m_position;
    cell->m_span = m_span;
    cell->m_width = m_width;
}

void CTable::SetSize(int cx, int cy)
{
    if (m_size == Korv::CSize(cx, cy))
        return;
    m_size = {cx, cy};
    CNotifySourceImpl<INotifySource<ITableNotification>>::Notify(&ITableNotification::OnTableSizeChanged,
                                                                 static_cast<ITable*>(this));
}

bool CTable::CanContainChild(IBlock* child) const
{
    return !FromInterface(child)->IsParagraph();
}

Korv::CPtr<CBlock> CTable::CreateEmpty(int) const
{
    return Korv::CPtr<CBlock>(new CTable());
}

void CTable::CopyContentTo(CBlock* target, int flags) const
{
    CBlock::CopyContentTo(target, flags);
    auto* table = dynamic_cast<CTable*>(target);
    KORV_ASSERT(table);
    table->m_size = m_size;
}

namespace
{
void CollectCellsUnder(const CBlock* block, std::vector<Korv::CPtr<CTableCell>>* cells, int& count)
{
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (child->IsTableCell())
        {
            ++count;
            if (cells)
                cells->emplace_back(static_cast<CTableCell*>(child));
        }
        else
            CollectCellsUnder(child, cells, count);
    }
}

// Lists the cells below the block as CollectCellsUnder does; answers whether nothing below it is a
// stray: only cells, and blocks other than tables that hold only such blocks.
bool CollectOnlyCells(const CBlock* block, std::vector<Korv::CPtr<CTableCell>>& cells)
{
    bool only = true;
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (child->IsTableCell())
        {
            cells.emplace_back(static_cast<CTableCell*>(child));
            continue;
        }
        const bool below = CollectOnlyCells(child, cells);
        only = only && below && child->GetFirstChild() && !child->IsTable();
    }
    return only;
}

// The table's cells, as CollectCells lists them. Answers whether gathering the strays would find
// nothing to move: apart from the cells and blocks holding only cells, at most a first plain child
// without any cell below it.
bool CollectCellsOfTable(const CTable* table, std::vector<Korv::CPtr<CTableCell>>& cells)
{
    bool nothing = true;
    for (CBlock* child = table->GetFirstChild(); child; child = child->GetNext())
    {
        if (child->IsTableCell())
        {
            cells.emplace_back(static_cast<CTableCell*>(child));
            continue;
        }
        const size_t before = cells.size();
        const bool only = CollectOnlyCells(child, cells) && child->GetFirstChild() && !child->IsTable();
        const bool keptFirst = child == table->GetFirstChild() && child->IsPlainBlock() && cells.size() == before;
        nothing = nothing && (only || keptFirst);
    }
    return nothing;
}
} // namespace

void CTable::CollectCells(std::vector<Korv::CPtr<CTableCell>>& cells) const
{
    int count = 0;
    CollectCellsUnder(this, &cells, count);
}

int CTable::CountCells() const
{
    int count = 0;
    CollectCellsUnder(this, nullptr, count);
    return count;
}

// A cell of a table with several cells is never removed as emptied; a lone cell goes when the
// table itself may go.
bool CTable::CanRemoveEmptyChild(IBlock* child) const
{
    const CBlock* emptied = FromInterface(child);
    const CBlock* cell = emptied;
    while (cell != this && !cell->IsTableCell())
    {
        cell = cell->GetParent();
        KORV_ASSERT(cell);
    }
    if (cell == this || cell->GetFirstChild())
        return true;
    if (CountCells() > 1)
    {
        KORV_ASSERT(emptied == cell);
        return false;
    }
    KORV_ASSERT(GetParent());
    if (GetParent()->CanRemoveEmptyChild(const_cast<CTable*>(this)))
        return true;
    KORV_ASSERT(emptied == cell);
    return false;
}

// A table without children first gets its plain block (with a paragraph); the grid is arranged
// the next time.
void CTable::Normalize()
{
    if (!GetFirstChild())
    {
        Korv::CPtr<IBlock> block = Korv::CreateObject<IBlock>(blockClassName);
        PrependChild(block.Get());
        FromInterface(block.Get())->Normalize();
        return;
    }
    CBlock::Normalize();
    // The walk that collects the cells also tells whether anything lies outside them; a grid kept
    // as it was leaves the tree as that walk found it, so there is nothing to gather then.
    std::vector<Korv::CPtr<CTableCell>> cells;
    const bool nothingOutside = CollectCellsOfTable(this, cells);
    const bool kept = CTableGrid(*this, cells).Arrange();
    if (!kept || !nothingOutside)
        GatherStrays();
}

void CTable::ArrangeGrid()
{
    std::vector<Korv::CPtr<CTableCell>> cells;
    CollectCells(cells);
    CTableGrid(*this, cells).Arrange();
}

namespace
{
// Appends what lies outside cells below the block; answers whether the block was taken whole.
bool CollectStrays(CBlock* block, bool top, std::vector<CBlock*>& strays)
{
    if (block->IsTableCell())
        return false;
    if ((block->IsTable() && !top) || !block->GetFirstChild())
    {
        strays.push_back(block);
        return true;
    }
    std::vector<CBlock*> below;
    bool whole = true;
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        whole = CollectStrays(child, false, below) && whole;
    if (whole && !top)
    {
        strays.push_back(block);
        return true;
    }
    strays.insert(strays.end(), below.begin(), below.end());
    return false;
}
} // namespace

void CTable::GatherStrays()
{
    std::vector<CBlock*> strays;
    CollectStrays(this, true, strays);
    if (strays.empty())
        return;
    if (strays.size() == 1 && strays[0] == GetFirstChild() && strays[0]->IsPlainBlock())
        return;
    Korv::CPtr<IBlock> gather = Korv::CreateObject<IBlock>(blockClassName);
    PrependChild(gather.Get());
    for (CBlock* stray : strays)
    {
        Korv::CPtr<IBlock> moved = stray->GetParent()->RemoveChild(stray);
        gather->AppendChild(moved.Get());
    }
}
} // namespace Text
