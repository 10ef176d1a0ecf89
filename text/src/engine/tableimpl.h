// Tables and table cells. Importers set a cell's position, span and width freely; the table's
// normalization (tablegrid.cpp) arranges its cells into a gap-free, overlap-free, trimmed grid
// and gathers everything outside the cells into one plain block, its first child.
#pragma once

#include "engine/blockimpl.h"
#include "tools/notifyimpl.h"

#include <text/table.h>

#include <korv/geometry.h>

#include <vector>

namespace Text
{
class CTableCell;

// The most slots a table's grid may have while cells that overlap are resolved, and the most steps
// its gap filling may take; beyond either the table is refused with ERR_TEXT_TOO_LARGE before
// anything of it changes.
inline constexpr long long maxTableGridSlots = 1LL << 22;

class TEXT_API CTableCell : public CBlock,
                            public virtual ITableCell,
                            public CHeldNotifySourceImpl<ITableCellNotification>
{
public:
    Korv::CPoint GetPosition() const override { return m_position; }
    void SetPosition(int x, int y) override;
    Korv::CSize GetSpan() const override { return m_span; }
    void SetSpan(int cx, int cy) override;
    measure GetWidth() const override { return m_width; }
    void SetWidth(int unit, int value) override;

    bool IsTableCell() const override { return true; }
    void Normalize() override;
    Korv::CPtr<CBlock> CreateEmpty(int flags) const override;
    void CopyContentTo(CBlock* target, int flags) const override;

    // Position below 0 becomes 0, span below 1 becomes 1; written directly, without notification.
    void CorrectGeometry();
    void Serialize(Korv::CArchive& ar) override;

protected:
    using CBlock::HeldListeners;
    CListenerArray<void>* HeldListeners(ITableCellNotification*, bool make) override { return KindListeners(make); }

private:
    using CCellSource = CHeldNotifySourceImpl<ITableCellNotification>;

    Korv::CPoint m_position;
    Korv::CSize m_span;
    measure m_width;
};

class TEXT_API CTable : public CBlock, public virtual ITable, public CNotifySourceImpl<INotifySource<ITableNotification>>
{
public:
    Korv::CSize GetSize() const override { return m_size; }
    void SetSize(int cx, int cy) override;

    bool IsTable() const override { return true; }
    bool CanContainChild(IBlock* child) const override;
    bool IsOnlyChildChain() const override { return true; }
    bool CanRemoveEmptyChild(IBlock* child) const override;
    void Normalize() override;
    Korv::CPtr<CBlock> CreateEmpty(int flags) const override;
    void CopyContentTo(CBlock* target, int flags) const override;

    // The cells of the table's tree in document order; cells are not descended into.
    void CollectCells(std::vector<Korv::CPtr<CTableCell>>& cells) const;
    // The number of cells, found the same way.
    int CountCells() const;
    void ArrangeGrid();
    void GatherStrays();
    void Serialize(Korv::CArchive& ar) override;

private:
    friend class CTableGrid; // writes the arranged size directly

    Korv::CSize m_size;
};
} // namespace Text
