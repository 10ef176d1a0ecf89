/*
 * Checks the arithmetic on character and block formats: equality, combination, intersection,
 * difference and union. A record carries values together with a Mask of the features it defines,
 * and equality and combination skip a value whose bit is missing. Fixed cases come first, built
 * with CharFormat or by setting fields; then random records test the rule that ties the operations
 * together, that a difference laid over its base gives the format back. The last test applies the
 * same rule to the cell alignment bits, which act as one choice.
 */
#include "format_doubles.h"

#include "format/formatarithmetic.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace Text;
using namespace TextTests;

TEST(FormatEquality, ComparesOnlyDefinedFeatures)
{
    CCharFormat a = CharFormat(nullptr, {unitPoint, 12});
    CCharFormat b = a;
    a.FontName = u"Arial";
    b.FontName = u"Courier";
    EXPECT_TRUE(AreCharFormatsEqual(a, b)); // font undefined in both

    // Font names compare without regard to case, yet as whole names: Arial does not match Arial
    // Black.
    a = CharFormat(u"Arial");
    b = CharFormat(u"ARIAL");
    EXPECT_TRUE(AreCharFormatsEqual(a, b));
    b = CharFormat(u"Arial Black");
    EXPECT_FALSE(AreCharFormatsEqual(a, b));

    a = CharFormat(nullptr, {}, cfBold, cfBold);
    b = CharFormat(nullptr, {}, 0, cfBold);
    EXPECT_FALSE(AreCharFormatsEqual(a, b));
    a.Mask = b.Mask = 0; // bold set in Flags but undefined
    EXPECT_TRUE(AreCharFormatsEqual(a, b));
    // Neither record has the italic flag on, so the masks alone make the difference: italic
    // defined as off is not the same as italic undefined.
    a.Mask = cfItalic;
    EXPECT_FALSE(AreCharFormatsEqual(a, b)); // different masks

    CBlockFormat x, y;
    // Both records define just the line spacing and the left border, so a change to either counts
    // and a change to the alignment or the right border does not.
    x.Mask = y.Mask = bfLineSpacing | BorderMaskBit(borderLeft);
    x.Alignment = alignRight; // undefined
    EXPECT_TRUE(AreBlockFormatsEqual(x, y));
    y.LineSpacingRule = lineSpacingAtLeast;
    EXPECT_FALSE(AreBlockFormatsEqual(x, y));
    y = x;
    y.Borders[borderLeft].Color = 0xFF;
    EXPECT_FALSE(AreBlockFormatsEqual(x, y));
    y = x;
    y.Borders[borderRight].Color = 0xFF; // undefined border
    EXPECT_TRUE(AreBlockFormatsEqual(x, y));
}

TEST(FormatCombination, RelativeSizesApplyToTheBaseSize)
{
    // A relative size scales the base value. 12 pt with unitSmaller and no stated percentage takes
    // 67 percent, 12 * 67 / 100 = 8.04, so 8; unitLarger takes 150 percent, giving 18. unit200th
    // divides by 200: 12 * 300 / 200 = 18. With unitFontSizeStep as base the result turns into
    // twips: step 3 counts as 240, and half of that is 120. Doubling 2000000000 gives 4000000000,
    // past the largest 32-bit int of 2147483647, so the base size stays.
    struct Case
    {
        measure base, over, expected;
    } cases[] = {
        {{unitPoint, 12}, {unitPercent, 150}, {unitPoint, 18}},
        {{unitPoint, 12}, {unitLarger, 0}, {unitPoint, 18}},
        {{unitPoint, 12}, {unitSmaller, 0}, {unitPoint, 8}},
        {{unitPoint, 12}, {unit200th, 300}, {unitPoint, 18}},
        {{unitPoint, 12}, {unitCharHundredth, 50}, {unitPoint, 6}},
        {{unitPoint, 12}, {unitLarger, 200}, {unitPoint, 24}}, // a stated percentage counts
        {{unitPoint, 12}, {unitSmaller, 50}, {unitPoint, 6}},
        {{unitPoint, 7}, {unitPercent, 50}, {unitPoint, 3}}, // truncated
        {{unitPoint, 7}, {unitLarger, 0}, {unitPoint, 11}},  // 10.5 rounded away from zero
        {{unitFontSizeStep, 3}, {unitPercent, 50}, {unitTwip, 120}},
        {{unitLarger, 0}, {unitPercent, 200}, {unitLarger, 300}}, // base "larger" counts as 150
        {{unitSmaller, 0}, {unitPercent, 300}, {unitSmaller, 201}},
        {{unitNone, 0}, {unitPercent, 150}, {unitPercent, 150}},                // nothing to apply it to
        {{unitPoint, 12}, {unitTwip, 500}, {unitTwip, 500}},                    // absolute sizes replace
        {{unitPoint, 2000000000}, {unitPercent, 200}, {unitPoint, 2000000000}}, // beyond 32 bits: kept
    };
    for (const Case& c : cases)
    {
        CCharFormat base = CharFormat(u"Arial", c.base);
        // CharFormat leaves cfSize out for unitNone, so the bit is added by hand: the row with the
        // empty base has to define a size that holds nothing.
        base.Mask |= cfSize; // also for the empty base size
        CCharFormat over = CharFormat(nullptr, c.over);
        CCharFormat out;
        CombineCharFormats(out, base, over);
        EXPECT_EQ(out.Size, c.expected)
            << c.base.Unit << "/" << c.base.Value << " with " << c.over.Unit << "/" << c.over.Value;
        EXPECT_EQ(out.FontName, u"Arial");
    }

    CCharFormat base = CharFormat(nullptr, {unitPoint, 12});
    // unit240th neither replaces a font size nor scales one, so combining throws instead of
    // keeping or changing the 12 pt.
    CCharFormat over = CharFormat(nullptr, {unit240th, 120});
    EXPECT_THROW(CombineCharFormats(base, base, over), Korv::CInternalError);
}

TEST(FormatCombination, OverWinsFeatureByFeature)
{
    CCharFormat base =
        CharFormat(u"Arial", {unitPoint, 10}, cfBold | cfHidden, cfBold | cfItalic | cfAllCaps);
    base.TextColor = 0x112233;
    base.Mask |= cfTextColor;
    CCharFormat over = CharFormat(u"Courier", {}, cfUnderline, cfBold | cfUnderline);
    over.BackgroundColor = automaticColor;
    over.Mask |= cfBackgroundColor;
    CCharFormat out;
    CombineCharFormats(out, base, over);
    EXPECT_EQ(out.FontName, u"Courier");
    EXPECT_EQ(out.Size, (measure{unitPoint, 10}));
    EXPECT_EQ(out.TextColor, 0x112233u);
    EXPECT_EQ(out.BackgroundColor, automaticColor);
    EXPECT_EQ(out.Flags, cfUnderline); // bold turned off, hidden was never defined
    EXPECT_EQ(out.Mask, cfFontName | cfSize | cfTextColor | cfBackgroundColor | cfBold | cfItalic |
                            cfUnderline | cfAllCaps);

    CBlockFormat full;
    full.BackgroundColor = 0xABCDEF;
    full.Padding = {1, 2, 3, 4};
    full.Alignment = alignCenter;
    full.Borders[borderTop] = {borderDouble, {unitTwip, 30}, 0xFF};
    full.Mask = bfBackgroundColor | bfPadding | bfAlignment | bfBorderTop;
    CBlockFormat alignOnly;
    alignOnly.Alignment = alignRight;
    alignOnly.Padding = {9, 9, 9, 9}; // undefined, not copied
    alignOnly.Mask = bfAlignment;
    CBlockFormat result;
    CombineBlockFormats(result, full, alignOnly);
    CBlockFormat expected = full;
    expected.Alignment = alignRight;
    EXPECT_TRUE(result == expected);
}

TEST(FormatIntersection, KeepsWhatBothHold)
{
    CCharFormat bold = CharFormat(nullptr, {}, cfBold, cfBold);
    CCharFormat notBold = CharFormat(nullptr, {}, 0, cfBold);
    CCharFormat nothing;
    // The first argument is also the result. Bold on against an undefined bold, read as off,
    // differs and is dropped; bold off against the same record agrees and stays defined.
    CCharFormat a = bold;
    IntersectCharFormats(a, nothing);
    EXPECT_EQ(a.Mask, 0u);
    EXPECT_EQ(a.Flags, 0u);
    a = notBold;
    IntersectCharFormats(a, nothing);
    EXPECT_EQ(a.Mask, cfBold); // an undefined feature counts as off

    a = CharFormat(u"Arial", {unitPoint, 12});
    IntersectCharFormats(a, CharFormat(u"ARIAL", {unitPoint, 11}));
    EXPECT_EQ(a.Mask, cfFontName);
    a = CharFormat(u"Arial");
    CCharFormat undefinedFont;
    undefinedFont.FontName = u"Arial";
    IntersectCharFormats(a, undefinedFont);
    EXPECT_EQ(a.Mask, 0u); // the font needs b to define it

    CBlockFormat x;
    x.Mask = bfAlignment | bfListLevel;
    x.ListLevel = 2;
    CBlockFormat y; // defines nothing, alignment word 0
    // The list level, 2 against 0, is dropped; the alignment holds its default in both records.
    IntersectBlockFormats(x, y);
    EXPECT_EQ(x.Mask, bfAlignment); // equal fields keep the feature, whatever b's mask

    CBlockFormat on, off;
    on.Flags = on.Mask = bfFlag10;
    off.Mask = bfFlag10;
    // When a defined flag differs, its mask bit and its value bit must both go, or a flag would
    // stay on outside the mask.
    IntersectBlockFormats(on, off);
    EXPECT_EQ(on.Mask, 0u);
    EXPECT_EQ(on.Flags, 0u);
}

TEST(FormatDifference, WhatFormatAddsToBase)
{
    CCharFormat format = CharFormat(u"Arial", {unitPoint, 12}, cfBold, cfBold | cfItalic);
    CCharFormat out;
    DiffCharFormats(out, format, format);
    EXPECT_TRUE(out == CCharFormat());

    format.Flags |= cfHidden; // outside the mask: cut
    DiffCharFormats(out, format, CCharFormat());
    EXPECT_EQ(out.Mask, format.Mask);
    EXPECT_EQ(out.Flags, cfBold);
    EXPECT_EQ(out.FontName, u"Arial");

    // Font and bold match the base and fall out. The size differs, 12 against 10, and italic stays
    // although it is off, because the base does not define it at all.
    CCharFormat base = CharFormat(u"arial", {unitPoint, 10}, cfBold, cfBold);
    DiffCharFormats(out, format, base);
    EXPECT_EQ(out.Mask, cfSize | cfItalic);
    EXPECT_EQ(out.Size, (measure{unitPoint, 12}));
    EXPECT_TRUE(out.FontName.IsEmpty());

    // The base may define only what the format defines as well. Here it has a size the format
    // lacks, and no difference laid over the base could make that size undefined again, so the
    // call throws.
    EXPECT_THROW(DiffCharFormats(out, CharFormat(u"Arial"), CharFormat(u"Arial", {unitPoint, 10})),
                 Korv::CInternalError);

    CBlockFormat bf, bbase;
    bf.Mask = bfAlignment | bfPadding;
    bf.Alignment = alignCenter;
    bbase.Mask = bfAlignment;
    CBlockFormat bout;
    DiffBlockFormats(bout, bf, bbase);
    EXPECT_EQ(bout.Mask, bfAlignment | bfPadding);
    EXPECT_EQ(bout.Alignment, alignCenter);
    EXPECT_THROW(DiffBlockFormats(bout, bbase, bf), Korv::CInternalError);
}

TEST(FormatDifference, ValuesDifferingFromAnotherRecord)
{
    CCharFormat a = CharFormat(u"Arial", {unitPoint, 12}, cfBold, cfBold);
    CCharFormat b;
    b.FontName = u"Arial"; // same value, undefined
    b.Size = {unitPoint, 10};
    b.Mask = cfItalic;
    CCharFormat out;
    // Unlike DiffCharFormats, this one accepts a b that defines what a does not: italic neither
    // throws nor appears in the result. The size differs in value as well as in definition, so 12
    // pt is copied.
    DiffCharFormatValues(out, a, b);
    EXPECT_EQ(out.Mask, cfFontName | cfSize | cfBold);
    EXPECT_TRUE(out.FontName.IsEmpty()); // defined by the mask difference only
    EXPECT_EQ(out.Size, (measure{unitPoint, 12}));
    EXPECT_EQ(out.Flags, cfBold);
}

TEST(FormatUnion, EitherDefinesItFirstWins)
{
    CCharFormat a = CharFormat(u"Arial", {}, cfBold, cfBold);
    CCharFormat b = CharFormat(u"Courier", {unitPoint, 9}, cfItalic, cfItalic);
    CCharFormat out;
    UniteCharFormats(out, a, b);
    EXPECT_EQ(out.FontName, u"Arial");
    EXPECT_EQ(out.Size, (measure{unitPoint, 9}));
    EXPECT_EQ(out.Flags, cfBold | cfItalic);
    EXPECT_EQ(out.Mask, cfFontName | cfSize | cfBold | cfItalic);
}

// Over many random records: results keep their flags inside their mask, and laying the difference
// of format and base over base gives format back.
TEST(FormatArithmetic, RandomRecordsKeepTheInvariants)
{
    // A fixed seed makes each run see the same records, so a failure can be repeated. Values are
    // drawn from short ranges, which makes equal fields in two records frequent.
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char16_t* fonts[] = {u"Arial", u"ARIAL", u"Courier"};
    auto charFormat = [&]
    {
        CCharFormat f;
        f.FontName = fonts[pick(3)];
        f.Size = {unitPoint + pick(3), 8 + pick(3)};
        f.TextColor = static_cast<std::uint32_t>(pick(2));
        f.BackgroundColor = static_cast<std::uint32_t>(pick(2));
        // The flags are not cut to the mask, so the checks below that no flag lies outside the
        // mask have something to catch.
        f.Flags = static_cast<std::uint32_t>(random());
        f.Mask = (static_cast<std::uint32_t>(random()) & 0x0F0000FF);
        return f;
    };
    auto blockFormat = [&]
    {
        CBlockFormat f;
        f.BackgroundColor = static_cast<std::uint32_t>(pick(2));
        f.Padding.Top = pick(2);
        f.Alignment = pick(2);
        f.FirstLineIndent = {unitTwip, pick(2)};
        f.LineSpacingRule = pick(2);
        f.Borders[pick(borderCount)].Style = 1 + pick(2);
        f.ListType = pick(2);
        f.ListLevel = pick(2);
        f.Flags = static_cast<std::uint32_t>(random());
        f.Mask = static_cast<std::uint32_t>(random()) & (0x07FFF010);
        return f;
    };
    for (int i = 0; i < 2000; ++i)
    {
        CCharFormat format = charFormat(), base = charFormat();
        // Taking away the bits that format lacks meets the precondition of DiffCharFormats;
        // without this step it would throw as soon as base defined something more.
        base.Mask &= format.Mask;
        CCharFormat diff, back, other;
        DiffCharFormats(diff, format, base);
        CombineCharFormats(back, base, diff);
        // The round trip is judged by AreCharFormatsEqual because format may carry undefined
        // values and flags that diff and back do not take over.
        EXPECT_TRUE(AreCharFormatsEqual(back, format));
        EXPECT_EQ(diff.Flags & ~diff.Mask, 0u);
        EXPECT_EQ(back.Flags & ~back.Mask, 0u);
        other = format;
        IntersectCharFormats(other, base);
        EXPECT_EQ(other.Flags & ~other.Mask, 0u);
        EXPECT_EQ(other.Mask & ~format.Mask, 0u);
        UniteCharFormats(other, format, base);
        EXPECT_EQ(other.Flags & ~other.Mask, 0u);

        CBlockFormat bformat = blockFormat(), bbase = blockFormat();
        bbase.Mask &= bformat.Mask;
        CBlockFormat bdiff, bback, bother = bformat;
        DiffBlockFormats(bdiff, bformat, bbase);
        CombineBlockFormats(bback, bbase, bdiff);
        EXPECT_TRUE(AreBlockFormatsEqual(bback, bformat));
        EXPECT_EQ(bback.Flags & ~bback.Mask, 0u);
        IntersectBlockFormats(bother, bbase);
        EXPECT_EQ(bother.Flags & ~bother.Mask, 0u);
        CBlockFormat self = bformat;
        IntersectBlockFormats(self, bformat);
        EXPECT_TRUE(AreBlockFormatsEqual(self, bformat));
    }
}

// A cell's vertical alignment (top, middle, bottom) survives combination, difference and
// intersection as one choice: the three bits are defined together and replace each other.
TEST(FormatArithmetic, CellVerticalAlignmentIsKeptAsOneChoice)
{
    // Adds bfAlignment to each mask with the same default alignment, which gives the records an
    // ordinary feature beside the vertical alignment bits; the mask checks below cut it out again.
    auto cell = [](std::uint32_t mask, std::uint32_t flags)
    {
        CBlockFormat f;
        f.Mask = mask | bfAlignment;
        f.Flags = flags;
        return f;
    };
    constexpr std::uint32_t all = bfCellVerticalAlignment;
    // The row where over defines only the middle bit shows why the group is handled whole: bit by
    // bit, top would stay on beside middle. Instead the mask covers all three bits and just middle
    // is on. Automatic is the state in which the group is defined and no bit is on, so it clears a
    // top alignment; an undefined group leaves the base alone.
    struct
    {
        const char* name;
        CBlockFormat base, over;
        std::uint32_t combinedMask, combinedFlags; // CombineBlockFormats(base, over)
        std::uint32_t intersectedMask;             // IntersectBlockFormats(base, over), its alignment bits
    } const cases[] = {
        {"over undefined keeps base", cell(all, bfCellAlignBottom), cell(0, 0), all, bfCellAlignBottom, 0},
        {"over replaces base", cell(all, bfCellAlignTop), cell(all, bfCellAlignMiddle), all, bfCellAlignMiddle, 0},
        {"over automatic clears base", cell(all, bfCellAlignTop), cell(all, 0), all, 0, 0},
        {"a part of the group replaces all", cell(all, bfCellAlignTop), cell(bfCellAlignMiddle, bfCellAlignMiddle), all,
         bfCellAlignMiddle, 0},
        {"equal choices intersect", cell(all, bfCellAlignBottom), cell(all, bfCellAlignBottom), all, bfCellAlignBottom,
         all},
        {"with the removable flag beside", cell(all | bfFlag10, bfCellAlignMiddle | bfFlag10), cell(all, bfCellAlignMiddle),
         all | bfFlag10, bfCellAlignMiddle | bfFlag10, all},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBlockFormat combined;
        CombineBlockFormats(combined, c.base, c.over);
        EXPECT_EQ(combined.Mask & ~bfAlignment, c.combinedMask);
        EXPECT_EQ(combined.Flags, c.combinedFlags);

        // The difference of the combination from base, applied to base, gives the combination back.
        CBlockFormat diff, applied;
        DiffBlockFormats(diff, combined, c.base);
        CombineBlockFormats(applied, c.base, diff);
        EXPECT_TRUE(AreBlockFormatsEqual(applied, combined));
        EXPECT_EQ(diff.Flags & ~diff.Mask, 0u);

        CBlockFormat intersected = c.base;
        IntersectBlockFormats(intersected, c.over);
        EXPECT_EQ(intersected.Mask & all, c.intersectedMask);
        EXPECT_EQ(intersected.Flags & ~intersected.Mask, 0u);
    }
    EXPECT_FALSE(AreBlockFormatsEqual(cell(all, bfCellAlignTop), cell(all, bfCellAlignBottom)));
    EXPECT_TRUE(AreBlockFormatsEqual(cell(all, bfCellAlignTop), cell(all, bfCellAlignTop | 0x1)));
}
