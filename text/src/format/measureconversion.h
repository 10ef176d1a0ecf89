// Conversion of measures between units: absolute units through exact fractions of a point,
// relative units through 1/240 of the reference (unit 9), pixels through a resolution that is
// given or taken from the screen. Intermediate products are exact or 64-bit; a result that
// doesn't fit 32 bits makes the conversion fail.
#pragma once

#include <text/api.h>
#include <text/measure.h>

#include <korv/rational.h>

#include <cstdint>

namespace Text
{
// True for units 7, 9, 12, 13, 14 and 15.
TEXT_API bool IsRelativeUnit(int unit);

// Converts m into toUnit in place. dpi 0 takes the screen's; reference is what relative units
// refer to, an empty measure when there is none. False, with m unchanged, when the data make the
// conversion impossible: an empty or unknown unit, a relative measure without an absolute
// reference of non-zero size, a target without a factor (unit 8), or a result beyond 32 bits.
TEXT_API bool ConvertMeasureInPlace(measure& m, int toUnit, int dpi, const measure& reference);

// m as an exact number of points; ok false (and -1) when m cannot be given in points.
TEXT_API Korv::rational MeasureToPoints(const measure& m, bool& ok, int dpi, const measure& reference);
// The exact value of points in toUnit; ok false (and -1) when toUnit is not an absolute unit
// with a factor.
TEXT_API Korv::rational PointsToMeasure(int toUnit, bool& ok, int dpi, const Korv::rational& points);

// Turns a relative measure into unit 9 (integer arithmetic, truncating). False, with m
// unchanged, when the value doesn't fit 32 bits. A unit outside the relative set is an internal
// error.
TEXT_API bool NormalizeRelativeMeasure(measure& m);
// A value in 1/240 of the reference given in another relative unit (truncating). A unit outside
// the relative set is an internal error.
TEXT_API measure RelativeFromUnit9(int value, int toUnit);

// The nearest integer to n/d (d positive), halves rounded upward: 2.5 gives 3, -2.5 gives -2.
TEXT_API std::int64_t RoundRational(std::int64_t n, std::int64_t d);
inline std::int64_t RoundRational(const Korv::rational& r)
{
    return RoundRational(r.Numerator(), r.Denominator());
}
// Halves rounded away from zero; limited to the int range.
TEXT_API int RoundToInt(double x);
} // namespace Text
