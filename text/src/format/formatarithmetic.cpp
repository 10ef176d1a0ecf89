/*
 * Computes with format records feature by feature. On/off features are handled together as bits of
 * Flags, mostly through DefinedFlags, CombineFlags and DiffFlags; features with a value of their
 * own are visited one mask bit at a time through the Same and Copy helpers, driven by the two
 * feature tables. A new valued feature therefore needs a table entry and a case in both helpers,
 * and for characters also a branch in CombineCharFormats. Functions with an out parameter build a
 * local result and assign it last, so out may be one of the inputs.
 */
#include "format/formatarithmetic.h"

#include "format/measureconversion.h"

#include <cstdint>
#include <limits>

namespace Text
{
namespace
{
// The non-flag features of a character format, each under one mask bit.
constexpr std::uint32_t charFieldFeatures[] = {cfFontName, cfSize, cfTextColor, cfBackgroundColor};

bool SameCharField(const CCharFormat& a, const CCharFormat& b, std::uint32_t bit)
{
    switch (bit)
    {
    case cfFontName:
        return a.FontName.CompareNoCase(b.FontName);
    case cfSize:
        return a.Size == b.Size;
    case cfTextColor:
        return a.TextColor == b.TextColor;
    case cfBackgroundColor:
        return a.BackgroundColor == b.BackgroundColor;
    }
    // Reached only with something other than a single bit from charFieldFeatures, such as a
    // combined mask.
    KORV_INTERNAL_ERROR();
}

void CopyCharField(CCharFormat& to, const CCharFormat& from, std::uint32_t bit)
{
    switch (bit)
    {
    case cfFontName:
        to.FontName = from.FontName;
        return;
    case cfSize:
        to.Size = from.Size;
        return;
    case cfTextColor:
        to.TextColor = from.TextColor;
        return;
    case cfBackgroundColor:
        to.BackgroundColor = from.BackgroundColor;
        return;
    }
    KORV_INTERNAL_ERROR();
}

// The non-flag features of a block format, each under one mask bit.
constexpr std::uint32_t blockFieldFeatures[] = {
    bfBackgroundColor, bfPadding,        bfAlignment,      bfFirstLineIndent, bfLineSpacing,
    bfBorderTop,       bfBorderTop << 1, bfBorderTop << 2, bfBorderTop << 3,  bfBorderTop << 4,
    bfBorderTop << 5,  bfBorderTop << 6, bfBorderTop << 7, bfListType,        bfListLevel};

int BorderIndex(std::uint32_t bit)
{
    for (int i = 0; i < borderCount; ++i)
        if (bit == BorderMaskBit(i))
            return i;
    return -1;
}

bool SameBlockField(const CBlockFormat& a, const CBlockFormat& b, std::uint32_t bit)
{
    switch (bit)
    {
    case bfBackgroundColor:
        return a.BackgroundColor == b.BackgroundColor;
    case bfPadding:
        return a.Padding == b.Padding;
    case bfAlignment:
        return a.Alignment == b.Alignment;
    case bfFirstLineIndent:
        return a.FirstLineIndent == b.FirstLineIndent;
    case bfLineSpacing:
        // One mask bit covers both the rule and the amount, so the two are compared and copied
        // together.
        return a.LineSpacingRule == b.LineSpacingRule && a.LineSpacing == b.LineSpacing;
    case bfListType:
        return a.ListType == b.ListType;
    case bfListLevel:
        return a.ListLevel == b.ListLevel;
    }
    // Border bits have no case above: the bit becomes an index into Borders, and a bit that is no
    // border either fails the assertion.
    int side = BorderIndex(bit);
    KORV_ASSERT(side >= 0);
    return AreBordersEqual(a.Borders[side], b.Borders[side]);
}

void CopyBlockField(CBlockFormat& to, const CBlockFormat& from, std::uint32_t bit)
{
    switch (bit)
    {
    case bfBackgroundColor:
        to.BackgroundColor = from.BackgroundColor;
        return;
    case bfPadding:
        to.Padding = from.Padding;
        return;
    case bfAlignment:
        to.Alignment = from.Alignment;
        return;
    case bfFirstLineIndent:
        to.FirstLineIndent = from.FirstLineIndent;
        return;
    case bfLineSpacing:
        to.LineSpacingRule = from.LineSpacingRule;
        to.LineSpacing = from.LineSpacing;
        return;
    case bfListType:
        to.ListType = from.ListType;
        return;
    case bfListLevel:
        to.ListLevel = from.ListLevel;
        return;
    }
    int side = BorderIndex(bit);
    KORV_ASSERT(side >= 0);
    to.Borders[side] = from.Borders[side];
}

// Only the on/off features live in Flags; other bits there have no meaning and are dropped.
constexpr std::uint32_t OnOffBits(const CCharFormat&)
{
    return cfEffects;
}
constexpr std::uint32_t OnOffBits(const CBlockFormat&)
{
    return bfFlag10 | bfCellVerticalAlignment;
}

// The cell's vertical alignment is one choice spread over three bits: touching one touches all three.
constexpr std::uint32_t WholeGroups(const CCharFormat&, std::uint32_t bits)
{
    return bits;
}
constexpr std::uint32_t WholeGroups(const CBlockFormat&, std::uint32_t bits)
{
    return (bits & bfCellVerticalAlignment) ? bits | bfCellVerticalAlignment : bits;
}

template <class Format> std::uint32_t DefinedFlags(const Format& f)
{
    // A bit set in Flags but not in Mask counts as off here, whatever value was left in it.
    return f.Flags & f.Mask & OnOffBits(f);
}

template <class Format> void CombineFlags(Format& out, const Format& base, const Format& over)
{
    // Base bits survive only where over defines nothing: base Mask 11, Flags 11 under over Mask
    // 01, Flags 00 gives Flags 10, Mask 11. For the cell alignment, over defining one bit clears
    // all three of base's, so two choices are not mixed.
    out.Flags = DefinedFlags(over) | (DefinedFlags(base) & ~WholeGroups(over, over.Mask));
    out.Mask = base.Mask | over.Mask;
}

template <class Format> void DiffFlags(Format& out, const Format& format, const Format& base)
{
    // base must not define anything that format leaves undefined
    KORV_ASSERT((base.Mask & ~format.Mask) == 0);
    // d holds the on/off bits whose value changed. Format Mask 111, Flags 101 against base Mask
    // 011, Flags 011 gives d 110, Mask 110 and Flags 100: the lowest bit is equal and drops out,
    // the middle one is recorded as off, the highest as on.
    std::uint32_t d = WholeGroups(format, DefinedFlags(format) ^ DefinedFlags(base)) & format.Mask;
    out.Mask = (format.Mask ^ base.Mask) | d;
    out.Flags = DefinedFlags(format) & d;
}

bool FitsInt(std::int64_t v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// RoundToInt without the 32-bit limit, so that the caller can see a result that doesn't fit.
std::int64_t RoundHalfAway(double x)
{
    // The cast cuts toward zero, so moving away from zero by a half first turns 2.5 into 3 and
    // -2.5 into -3.
    return static_cast<std::int64_t>(x > 0 ? x + 0.5 : x - 0.5);
}

// Applies over's relative size to out's size (a copy of the base's). Out keeps its unit. A
// product that doesn't fit 32 bits leaves out's size as it was.
void ApplyRelativeSize(measure& size, const measure& over)
{
    measure s = size;
    // A zero value means a plain larger or smaller without a percentage. As a base it needs a
    // number to multiply, so it becomes 150 or 67 under the same unit.
    if (s.Value == 0 && s.Unit == unitLarger)
        s.Value = 150;
    else if (s.Value == 0 && s.Unit == unitSmaller)
        s.Value = 67; // 66.67 rounded
    // A font size step is turned into twips first, and the scaled size then stays in twips. If the
    // conversion fails, size is left alone.
    if (s.Unit == unitFontSizeStep && !ConvertMeasureInPlace(s, unitTwip, 0, measure()))
        return;
    std::int64_t v = s.Value;
    std::int64_t result = 0;
    switch (over.Unit)
    {
    case unitPercent:
    case unitCharHundredth:
        // v makes the product 64 bits wide, so a result too large for int is caught by FitsInt
        // below instead of wrapping. The division drops the fraction: 120% of 12 gives 14.
        result = over.Value * v / 100;
        break;
    case unit200th:
        result = over.Value * v / 200;
        break;
    case unitLarger:
        if (over.Value != 0)
            result = over.Value * v / 100;
        else
            result = RoundHalfAway(static_cast<double>(v) * 1.5);
        break;
    case unitSmaller:
        if (over.Value != 0)
            result = over.Value * v / 100;
        else
            result = RoundHalfAway(static_cast<double>(v) * 2 / 3);
        break;
    case unit240th:
    default:
        KORV_INTERNAL_ERROR(); // a size of 1/240 is never laid on a base size
    }
    if (!FitsInt(result))
        return;
    s.Value = static_cast<int>(result);
    size = s;
}
} // namespace

bool AreBordersEqual(const CBorder& a, const CBorder& b)
{
    return a == b;
}

bool AreCharFormatsEqual(const CCharFormat& a, const CCharFormat& b)
{
    if (a.Mask != b.Mask || DefinedFlags(a) != DefinedFlags(b))
        return false;
    for (std::uint32_t bit : charFieldFeatures)
        if ((a.Mask & bit) && !SameCharField(a, b, bit))
            return false;
    return true;
}

bool AreBlockFormatsEqual(const CBlockFormat& a, const CBlockFormat& b)
{
    if (a.Mask != b.Mask || DefinedFlags(a) != DefinedFlags(b))
        return false;
    for (std::uint32_t bit : blockFieldFeatures)
        if ((a.Mask & bit) && !SameBlockField(a, b, bit))
            return false;
    return true;
}

CCharFormat& CombineCharFormats(CCharFormat& out, const CCharFormat& base, const CCharFormat& over)
{
    CCharFormat result = base;
    CombineFlags(result, base, over);
    if (over.Mask & cfFontName)
        result.FontName = over.FontName;
    if (over.Mask & cfSize)
    {
        // A relative size needs a base size to scale. Where the base has no unit, it is copied as
        // it is and stays relative, for a farther layer to resolve. Two relative sizes multiply:
        // 50% over 200% leaves 100%, which over 12 points gives 12 points.
        if (IsRelativeUnit(over.Size.Unit) && result.Size.Unit != unitNone)
            ApplyRelativeSize(result.Size, over.Size);
        else
            result.Size = over.Size;
    }
    if (over.Mask & cfTextColor)
        result.TextColor = over.TextColor;
    if (over.Mask & cfBackgroundColor)
        result.BackgroundColor = over.BackgroundColor;
    out = std::move(result);
    return out;
}

CBlockFormat& CombineBlockFormats(CBlockFormat& out, const CBlockFormat& base, const CBlockFormat& over)
{
    CBlockFormat result = base;
    CombineFlags(result, base, over);
    for (std::uint32_t bit : blockFieldFeatures)
        if (over.Mask & bit)
            CopyBlockField(result, over, bit);
    out = result;
    return out;
}

CCharFormat& IntersectCharFormats(CCharFormat& a, const CCharFormat& b)
{
    for (std::uint32_t bit : charFieldFeatures)
        if ((a.Mask & bit) && !((b.Mask & bit) && SameCharField(a, b, bit)))
            a.Mask &= ~bit;
    // An on/off feature that b leaves undefined counts as off there.
    a.Flags = DefinedFlags(a);
    std::uint32_t bFlags = DefinedFlags(b);
    // On/off features whose values differ become undefined. Both sides were cut down to defined
    // effect bits first, so the XOR cannot touch the font or color bits of the mask. A feature
    // that a defines as off and b leaves undefined stays defined as off.
    a.Mask &= ~(a.Flags ^ bFlags);
    a.Flags &= bFlags & a.Mask;
    return a;
}

CBlockFormat& IntersectBlockFormats(CBlockFormat& a, const CBlockFormat& b)
{
    // b's mask is not consulted: equal fields keep a feature that a defines.
    for (std::uint32_t bit : blockFieldFeatures)
        if ((a.Mask & bit) && !SameBlockField(a, b, bit))
            a.Mask &= ~bit;
    // Alignments 001 and 010 differ in only two bits, but all three leave the mask, since they
    // form one choice.
    a.Mask &= ~WholeGroups(a, (a.Flags ^ b.Flags) & OnOffBits(a));
    a.Flags &= b.Flags & a.Mask & OnOffBits(a);
    return a;
}

CCharFormat& DiffCharFormats(CCharFormat& out, const CCharFormat& format, const CCharFormat& base)
{
    CCharFormat result;
    DiffFlags(result, format, base);
    // DiffFlags has already put the newly defined fields into the mask, but without their values.
    // This loop copies those and adds the fields that both records define differently.
    for (std::uint32_t bit : charFieldFeatures)
        if ((format.Mask & bit) && !((base.Mask & bit) && SameCharField(format, base, bit)))
        {
            result.Mask |= bit;
            CopyCharField(result, format, bit);
        }
    out = std::move(result);
    return out;
}

CBlockFormat& DiffBlockFormats(CBlockFormat& out, const CBlockFormat& format, const CBlockFormat& base)
{
    CBlockFormat result;
    DiffFlags(result, format, base);
    for (std::uint32_t bit : blockFieldFeatures)
        if ((format.Mask & bit) && !((base.Mask & bit) && SameBlockField(format, base, bit)))
        {
            result.Mask |= bit;
            CopyBlockField(result, format, bit);
        }
    out = result;
    return out;
}

CCharFormat& DiffCharFormatValues(CCharFormat& out, const CCharFormat& a, const CCharFormat& b)
{
    CCharFormat result;
    std::uint32_t m = (a.Mask ^ b.Mask) | ((a.Flags ^ b.Flags) & cfEffects);
    // Bits that only b defines fall out here, so no assertion about the masks is needed as in
    // DiffFlags.
    result.Mask = m & a.Mask;
    result.Flags = m & DefinedFlags(a);
    for (std::uint32_t bit : charFieldFeatures)
        if ((a.Mask & bit) && !SameCharField(a, b, bit))
        {
            result.Mask |= bit;
            CopyCharField(result, a, bit);
        }
    out = std::move(result);
    return out;
}

CCharFormat& UniteCharFormats(CCharFormat& out, const CCharFormat& a, const CCharFormat& b)
{
    CCharFormat result;
    result.Mask = a.Mask | b.Mask;
    // On/off features are joined with OR: one that is on in either record comes out on, even where
    // a defines it as off. The preference for a applies to the valued fields below.
    result.Flags = DefinedFlags(a) | DefinedFlags(b);
    for (std::uint32_t bit : charFieldFeatures)
        if (result.Mask & bit)
            CopyCharField(result, (a.Mask & bit) ? a : b, bit);
    out = std::move(result);
    return out;
}
} // namespace Text
