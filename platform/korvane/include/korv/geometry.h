// Points, sizes and rectangles in signed 32-bit coordinates (cells, grid places, pixels).
//
// A rectangle's right and bottom are exclusive: the cells A1:B3 are {0, 0, 2, 3}. A rectangle whose
// width or height is not positive is empty, and the empty rectangle is {0, 0, 0, 0}.
#pragma once

#include <korv/base.h>

#include <algorithm>

namespace Korv
{
struct CPoint
{
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int x_, int y_) : x(x_), y(y_) {}
    // The map key hash: (x << 16) xor y, in unsigned arithmetic.
    constexpr unsigned HashKey() const { return (static_cast<unsigned>(x) << 16) ^ static_cast<unsigned>(y); }
    constexpr CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize
{
    int cx = 0;
    int cy = 0;

    constexpr CSize() = default;
    constexpr CSize(int cx_, int cy_) : cx(cx_), cy(cy_) {}
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};

struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(const CPoint& topLeft, const CSize& size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy)
    {
    }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    void SetEmpty() { *this = CRect(); }

    // Right and bottom are outside.
    constexpr bool Contains(const CPoint& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool Contains(int x, int y) const { return Contains(CPoint(x, y)); }

    // The smallest rectangle holding both; an empty side does not count.
    constexpr CRect Union(const CRect& o) const
    {
        if (o.IsEmpty())
            return IsEmpty() ? CRect() : *this;
        if (IsEmpty())
            return o;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    // The common part; the empty rectangle when they don't meet.
    constexpr CRect Intersect(const CRect& o) const
    {
        CRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
        return r.IsEmpty() ? CRect() : r;
    }
    CRect& operator|=(const CRect& o) { return *this = Union(o); }
    CRect& operator&=(const CRect& o) { return *this = Intersect(o); }
    // Grows the rectangle to hold the cell at p.
    CRect& AddCell(const CPoint& p) { return *this = Union(CRect(p.x, p.y, p.x + 1, p.y + 1)); }

    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};
} // namespace Korv
