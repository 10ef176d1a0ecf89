// Lengths and sizes of the text engine: a unit code and an integer count of that unit.
#pragma once

namespace Text
{
// Unit codes of a measure. The relative ones (percent, 1/240, larger, smaller, 1/100 character,
// 1/200) only have a length against a reference size.
enum TMeasureUnit : int
{
    unitNone = 0,
    unitMicrometre = 1,
    unitThousandthInch = 2,
    unitPoint = 3,
    unitHalfPoint = 4,
    unitTwip = 5,
    unitPixel = 6,
    unitPercent = 7,
    unitFontSizeStep = 8, // 1..7: "xx-small" .. "xx-large"
    unit240th = 9,        // 240 is the whole reference
    unitThousandthCm = 10,
    unitPica = 11,
    unitLarger = 12,  // percent; 0 means 150 percent
    unitSmaller = 13, // percent; 0 means 160/240
    unitCharHundredth = 14,
    unit200th = 15,
    unitEmu = 16,
    unitLast = unitEmu
};

struct measure
{
    int Unit = unitNone; // unitNone: there is no measure
    int Value = 0;

    friend bool operator==(const measure&, const measure&) = default;
};
} // namespace Text
