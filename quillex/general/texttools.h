// Access to the text engine's style tools and the measure conversions every format shares.
#pragma once

#include <text/measure.h>
#include <text/styletools.h>

namespace Quillex
{
// The process-wide style tools, made on first use by registered name; a plain pointer that stays
// valid until the library unloads.
Text::IStyleTools* GetStyleTools();
// Drops the cached object (at unload).
void ReleaseStyleTools();

// The value of m in toUnit at screen resolution, relative units against 12 points. A measure that
// cannot be converted is an internal error.
int ConvertMeasure(const Text::measure& m, int toUnit);
// The same without a reference size; fallback for an empty measure or one that cannot be converted.
int ConvertMeasureOr(const Text::measure& m, int toUnit, int fallback);
} // namespace Quillex
