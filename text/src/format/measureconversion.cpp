/*
 * Converts measures by way of an exact count of points. ConvertMeasureInPlace picks one of three
 * routes from whether source and target are relative. An absolute target goes through
 * MeasureToPoints, PointsToMeasure and one rounding at the end. An absolute source with a relative
 * target becomes a share of the reference in 240ths. Two relative units meet in unit 9 and need no
 * reference. The measure is written only after the last check, so a failed conversion leaves it as
 * it was.
 */
#include "format/measureconversion.h"

#include "format/screenresolution.h"

#include <korv/exception.h>

#include <cmath>
#include <limits>

namespace Text
{
namespace
{
using Korv::rational;

// Guards the narrowing casts below: values are computed in 64 bits and tested here before they
// become an int.
bool FitsInt(std::int64_t v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// The seven font-size steps of unit 8, in points.
const rational& FontSizeStep(int index)
{
    // The index isn't checked here; MeasureToPoints clamps it to 0 to 6 first.
    static const rational steps[7] = {rational(15, 2), rational(19, 2), rational(12), rational(27, 2),
                                      rational(18),    rational(24),    rational(36)};
    return steps[index];
}

// Points per unit of the absolute units with a fixed factor; false for the others.
bool PointsPerUnit(int unit, rational& factor)
{
    // An inch is 72 points, so 25400 micrometres times 72/25400 give exactly 72. factor is left
    // alone when the result is false.
    switch (unit)
    {
    case unitMicrometre:
        factor = rational(72, 25400);
        return true;
    case unitThousandthInch:
        factor = rational(72, 1000);
        return true;
    case unitPoint:
        factor = rational(1);
        return true;
    case unitHalfPoint:
        factor = rational(1, 2);
        return true;
    case unitTwip:
        factor = rational(1, 20);
        return true;
    case unitThousandthCm:
        factor = rational(72, 2540);
        return true;
    case unitPica:
        factor = rational(12);
        return true;
    case unitEmu:
        factor = rational(1, 12700);
        return true;
    }
    return false;
}

// Lets an error path fail in a single return. Since -1 is also the proper result for a measure of
// -1 point, callers must test ok and not the value.
rational Failed(bool& ok)
{
    ok = false;
    return rational(-1);
}

// n/d reduced; false when even the reduced fraction doesn't fit 64 bits. Products of measures
// with large values and large references can pass 64 bits before they are reduced, and such a
// conversion fails instead of raising the fraction's overflow error.
bool MakeFraction(__int128 n, __int128 d, rational& out)
{
    // Divide arrives here with a zero denominator when its divisor is zero.
    if (d == 0)
        return false;
    // Dividing by a negative fraction puts the sign below the line; it moves to the numerator so
    // that the range test on d needs an upper bound only.
    if (d < 0)
    {
        n = -n;
        d = -d;
    }
    unsigned __int128 x = n < 0 ? -static_cast<unsigned __int128>(n) : static_cast<unsigned __int128>(n);
    unsigned __int128 y = static_cast<unsigned __int128>(d);
    // Euclid's algorithm leaves the greatest common divisor in x. It can't be zero, as d is
    // positive, and for n = 0 it equals d, which gives 0/1.
    while (y != 0)
    {
        unsigned __int128 t = x % y;
        x = y;
        y = t;
    }
    n /= static_cast<__int128>(x);
    d /= static_cast<__int128>(x);
    if (n < std::numeric_limits<std::int64_t>::min() || n > std::numeric_limits<std::int64_t>::max() ||
        d > std::numeric_limits<std::int64_t>::max())
        return false;
    out = rational::make(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d));
    return true;
}

// Two 64-bit factors can't overflow 128 bits. out may be the same object as a or b, because both
// are read before it is written; callers here rely on that.
bool Multiply(const rational& a, const rational& b, rational& out)
{
    return MakeFraction(static_cast<__int128>(a.Numerator()) * b.Numerator(),
                        static_cast<__int128>(a.Denominator()) * b.Denominator(), out);
}

bool Divide(const rational& a, const rational& b, rational& out)
{
    return MakeFraction(static_cast<__int128>(a.Numerator()) * b.Denominator(),
                        static_cast<__int128>(a.Denominator()) * b.Numerator(), out);
}

// Target absolute.
bool ConvertToAbsolute(measure& m, int toUnit, int dpi, const measure& reference)
{
    bool ok = true;
    rational points = MeasureToPoints(m, ok, dpi, reference);
    if (!ok)
        return false;
    // Fails for a font-size step as the target, since steps can be turned into points but not
    // back.
    rational value = PointsToMeasure(toUnit, ok, dpi, points);
    if (!ok)
        return false;
    std::int64_t rounded = RoundRational(value);
    if (!FitsInt(rounded))
        return false;
    m = {toUnit, static_cast<int>(rounded)};
    return true;
}

// Target relative, source absolute: the measure as a share of the reference.
bool ConvertToRelative(measure& m, int toUnit, int dpi, const measure& reference)
{
    bool ok = true;
    // The caller has made sure that the source and the reference are both absolute, so the empty
    // measure passed as their reference is never looked at.
    rational points = MeasureToPoints(m, ok, dpi, measure());
    if (!ok)
        return false;
    rational referencePoints = MeasureToPoints(reference, ok, dpi, measure());
    if (!ok || referencePoints == rational(0))
        return false;
    rational share;
    // 6 points against a reference of 12 give 6 * 240 / 12 = 120, which RelativeFromUnit9 turns
    // into 50 percent.
    if (!Multiply(points, rational(240), share) || !Divide(share, referencePoints, share))
        return false;
    std::int64_t v = RoundRational(share);
    if (!FitsInt(v))
        return false;
    m = RelativeFromUnit9(static_cast<int>(v), toUnit);
    return true;
}
} // namespace

// Decides the route in ConvertMeasureInPlace. unitNone and the font-size step give false as well,
// so false doesn't promise a unit with a fixed factor.
bool IsRelativeUnit(int unit)
{
    switch (unit)
    {
    case unitPercent:
    case unit240th:
    case unitLarger:
    case unitSmaller:
    case unitCharHundredth:
    case unit200th:
        return true;
    }
    return false;
}

bool ConvertMeasureInPlace(measure& m, int toUnit, int dpi, const measure& reference)
{
    // Comes before all other tests, so equal units succeed without a reference and without asking
    // for the screen resolution.
    if (m.Unit == toUnit)
        return true;
    // Must be settled here, because the functions below assert that dpi isn't zero.
    if (dpi == 0)
        dpi = GetScreenResolution();
    if (toUnit == unitNone || m.Unit == unitNone)
        return false;
    bool fromRelative = IsRelativeUnit(m.Unit);
    bool toRelative = IsRelativeUnit(toUnit);
    // Only a change between relative and absolute needs a reference, and that reference must
    // itself be absolute.
    if (fromRelative != toRelative && (reference.Unit == unitNone || IsRelativeUnit(reference.Unit)))
        return false;
    if (!toRelative)
        return ConvertToAbsolute(m, toUnit, dpi, reference);
    if (!fromRelative)
        return ConvertToRelative(m, toUnit, dpi, reference);
    measure normalized = m;
    if (!NormalizeRelativeMeasure(normalized))
        return false;
    // Both steps truncate: 33 percent becomes 79 (from 79.2) in unit 9 and then 32 in
    // unitCharHundredth.
    m = RelativeFromUnit9(normalized.Value, toUnit);
    return true;
}

rational MeasureToPoints(const measure& m, bool& ok, int dpi, const measure& reference)
{
    ok = true;
    rational factor;
    if (PointsPerUnit(m.Unit, factor))
        return rational(m.Value) * factor;
    switch (m.Unit)
    {
    case unitPixel:
        KORV_ASSERT(dpi != 0);
        return rational(m.Value) * rational(72) / rational(dpi);
    case unitFontSizeStep:
    {
        // Steps count from 1, so 3 gives index 2, which is 12 points. Values outside 1 to 7 take
        // the nearest end. The subtraction is done in 64 bits because the smallest int would
        // overflow.
        std::int64_t step = static_cast<std::int64_t>(m.Value) - 1;
        return FontSizeStep(static_cast<int>(step < 0 ? 0 : step > 6 ? 6 : step));
    }
    case unitPercent:
    case unitLarger:
    case unitSmaller:
    case unitCharHundredth:
    case unit200th:
    {
        KORV_ASSERT(dpi != 0);
        measure normalized = m;
        if (!NormalizeRelativeMeasure(normalized))
            return Failed(ok);
        // Runs once more with unit 9, which is handled below. That case calls again only for the
        // absolute reference, so the recursion ends.
        return MeasureToPoints(normalized, ok, dpi, reference);
    }
    case unit240th:
    {
        if (reference.Unit == unitNone)
            return Failed(ok);
        KORV_ASSERT(!IsRelativeUnit(reference.Unit) && dpi != 0);
        // A reference in a unit without a length makes the conversion impossible, not broken.
        rational referencePoints = MeasureToPoints(reference, ok, dpi, measure());
        if (!ok)
            return Failed(ok);
        rational points;
        if (!Multiply(rational(m.Value), referencePoints, points) || !Divide(points, rational(240), points))
            return Failed(ok);
        return points;
    }
    }
    return Failed(ok);
}

rational PointsToMeasure(int toUnit, bool& ok, int dpi, const rational& points)
{
    ok = true;
    if (toUnit == unitPixel)
    {
        KORV_ASSERT(dpi != 0);
        rational value;
        // There are dpi/72 pixels to a point: 12 points at 96 dpi are 16 pixels.
        if (!Multiply(points, rational(dpi, 72), value))
            return Failed(ok);
        return value;
    }
    rational factor;
    rational value;
    if (toUnit != unitFontSizeStep && PointsPerUnit(toUnit, factor))
        return Divide(points, factor, value) ? value : Failed(ok);
    return Failed(ok);
}

bool NormalizeRelativeMeasure(measure& m)
{
    std::int64_t v = m.Value;
    std::int64_t result = 0;
    switch (m.Unit)
    {
    case unitPercent:
    case unitCharHundredth:
        result = v * 240 / 100;
        break;
    case unit200th:
        result = v * 240 / 200;
        break;
    case unitLarger:
        // Zero stands for one plain step, 360/240 or one and a half times the reference; the
        // smaller unit uses 160/240, two thirds. Other values are percentages.
        result = v == 0 ? 360 : v * 240 / 100;
        break;
    case unitSmaller:
        result = v == 0 ? 160 : v * 240 / 100;
        break;
    case unit240th:
        return true;
    default:
        KORV_INTERNAL_ERROR();
    }
    // 1000000000 percent would be 2400000000 in unit 9, which is beyond an int.
    if (!FitsInt(result))
        return false;
    m = {unit240th, static_cast<int>(result)};
    return true;
}

measure RelativeFromUnit9(int value, int toUnit)
{
    std::int64_t v = value;
    switch (toUnit)
    {
    case unitPercent:
    case unitLarger:
    case unitSmaller:
    case unitCharHundredth:
        // The factor is below one, so the result always fits an int; only the product needs 64
        // bits.
        return {toUnit, static_cast<int>(v * 100 / 240)};
    case unit200th:
        return {toUnit, static_cast<int>(v * 200 / 240)};
    case unit240th:
        return {toUnit, value};
    }
    KORV_INTERNAL_ERROR();
}

std::int64_t RoundRational(std::int64_t n, std::int64_t d)
{
    KORV_ASSERT(d > 0);
    // Adding half of d and then rounding down gives the nearest integer. The sum can pass 64 bits.
    __int128 s = static_cast<__int128>(n) + d / 2;
    // Division truncates toward zero, so a negative sum needs its own form to round down. For
    // -5/2, s is -4 and -((2 + 4 - 1) / 2) gives -2.
    __int128 r = s >= 0 ? s / d : -((d - s - 1) / d);
    if (r > std::numeric_limits<std::int64_t>::max() || r < std::numeric_limits<std::int64_t>::min())
        KORV_INTERNAL_ERROR(); // n/d itself fits 64 bits, so this cannot happen
    return static_cast<std::int64_t>(r);
}

int RoundToInt(double x)
{
    if (std::isnan(x))
        return 0;
    // Unlike RoundRational, -2.5 gives -3 here.
    double r = std::trunc(x > 0 ? x + 0.5 : x - 0.5);
    // Compared as doubles before the cast, since casting a value outside the int range is
    // undefined. Infinities end at the limits too.
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}
} // namespace Text
