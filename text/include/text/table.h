// Tables and their cells. A cell covers the grid rectangle [x, x + cx) x [y, y + cy) of its
// table; the document's normalization turns whatever cells an importer made into a gap-free,
// overlap-free grid. None of the setters records an undo event or validates its values.
#pragma once

#include <text/api.h>
#include <text/block.h>
#include <text/measure.h>

#include <korv/geometry.h>

namespace Text
{
inline constexpr const char16_t* tableClassName = u"ZVK.Text.Table";
inline constexpr const char16_t* tableCellClassName = u"ZVK.Text.TableCell";

class TEXT_API ITable : public virtual IBlock
{
public:
    // {columns, rows}.
    virtual Korv::CSize GetSize() const = 0;
    virtual void SetSize(int cx, int cy) = 0;
};

class TEXT_API ITableCell : public virtual IBlock
{
public:
    // {column, row}, 0-based.
    virtual Korv::CPoint GetPosition() const = 0;
    virtual void SetPosition(int x, int y) = 0;
    // {columns, rows} covered.
    virtual Korv::CSize GetSpan() const = 0;
    virtual void SetSpan(int cx, int cy) = 0;
    // The preferred width, stored for exporters only.
    virtual measure GetWidth() const = 0;
    virtual void SetWidth(int unit, int value) = 0;
};

class TEXT_API ITableNotification
{
public:
    virtual void OnTableSizeChanged(ITable* table) = 0;

protected:
    ~ITableNotification() = default;
};

class TEXT_API ITableCellNotification
{
public:
    virtual void OnCellPositionChanged(ITableCell* cell) = 0;
    virtual void OnCellSpanChanged(ITableCell* cell) = 0;
    virtual void OnCellWidthChanged(ITableCell* cell) = 0;

protected:
    ~ITableCellNotification() = default;
};
} // namespace Text
