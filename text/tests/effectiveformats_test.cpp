/*
 * Checks how effective formats are worked out from a chain of styles and a chain of blocks. The
 * fixture links fake styles through base and fake blocks through parent, and the tests pass the
 * lowest one to the functions and compare the merged record. A field counts only if its mask bit
 * is set, and the nearest definition wins: the block itself, then its styles, then its ancestors.
 * Relative sizes are resolved against the next size further out. The links are plain pointers, so
 * a test can rewire a chain, even into a loop, before it asks again.
 */
#include "format_doubles.h"

#include "format/effectiveformats.h"

#include <text/styletools.h>

#include <gtest/gtest.h>

using namespace Text;
using namespace TextTests;

namespace
{
// A chain of three styles (heading over emphasis over normal) and a paragraph in a cell in a body.
struct CStyledTree : testing::Test
{
    CFakeStyle normal, emphasis, heading;
    CFakeBlock body, cell, paragraph;

    void SetUp() override
    {
        normal.charFormat = CharFormat(u"Times", {unitPoint, 10}, cfBold, cfBold);
        normal.blockFormat.Alignment = alignJustify;
        normal.blockFormat.Padding = {5, 5, 5, 5};
        normal.blockFormat.Mask = bfAlignment | bfPadding;
        emphasis.base = &normal;
        emphasis.charFormat = CharFormat(nullptr, {unitPercent, 200}, cfItalic, cfItalic);
        emphasis.blockFormat.Alignment = alignCenter;
        emphasis.blockFormat.Mask = bfAlignment;
        heading.base = &emphasis;
        // Bold is in the mask but not in the flags, so heading switches off the bold that normal
        // sets, which is different from saying nothing about it.
        heading.charFormat = CharFormat(nullptr, {}, 0, cfBold);
        heading.charFormat.TextColor = 0x0000FF;
        // The color is set past the helper, so its mask bit must be added by hand or the value
        // would not count.
        heading.charFormat.Mask |= cfTextColor;

        body.charFormat = CharFormat(u"Courier", {unitPoint, 8});
        body.charFormat.TextColor = 0x00FF00;
        body.charFormat.Mask |= cfTextColor;
        body.blockFormat.Padding = {1, 2, 3, 4};
        body.blockFormat.ListLevel = 2;
        body.blockFormat.Mask = bfPadding | bfListLevel;
        cell.parent = &body;
        cell.charFormat = CharFormat(nullptr, {}, cfUnderline, cfUnderline);
        cell.blockFormat.BackgroundColor = 0xCCCCCC;
        cell.blockFormat.Mask = bfBackgroundColor;
        paragraph.parent = &cell;
        paragraph.style = &heading;
        paragraph.charFormat = CharFormat(nullptr, {}, cfHidden, cfHidden);
    }
};
} // namespace

TEST_F(CStyledTree, StyleChainNearestStyleWins)
{
    CCharFormat c;
    GetStyleCharFormat(c, &heading);
    EXPECT_EQ(c.FontName, u"Times");
    EXPECT_EQ(c.Size, (measure{unitPoint, 20})); // the percentage applies to the base style's size
    EXPECT_EQ(c.TextColor, 0x0000FFu);
    // Only italic is on. Bold remains in the mask below, since heading defines it as off and is
    // nearer than normal.
    EXPECT_EQ(c.Flags, cfItalic);
    EXPECT_EQ(c.Mask, cfFontName | cfSize | cfTextColor | cfBold | cfItalic);

    CBlockFormat b;
    GetStyleChainBlockFormat(b, &heading);
    EXPECT_EQ(b.Alignment, alignCenter);
    EXPECT_EQ(b.Padding, (CPadding{5, 5, 5, 5}));
    EXPECT_EQ(b.Mask, bfAlignment | bfPadding);
}

TEST_F(CStyledTree, BlockOverItsStylesOverItsAncestors)
{
    CCharFormat c;
    GetInheritedCharFormat(c, &paragraph);
    EXPECT_EQ(c.FontName, u"Times"); // the style chain beats the body
    EXPECT_EQ(c.Size, (measure{unitPoint, 20}));
    EXPECT_EQ(c.TextColor, 0x0000FFu);
    // One flag comes from each level: italic from emphasis, underline from the cell and hidden
    // from the paragraph.
    EXPECT_EQ(c.Flags, cfItalic | cfUnderline | cfHidden);
    EXPECT_EQ(c.Mask, cfFontName | cfSize | cfTextColor | cfBold | cfItalic | cfUnderline | cfHidden);

    CBlockFormat b;
    GetInheritedBlockFormat(b, &paragraph);
    EXPECT_EQ(b.Alignment, alignCenter);
    // The padding of normal, the furthest style, still beats the body's 1, 2, 3, 4.
    EXPECT_EQ(b.Padding, (CPadding{5, 5, 5, 5}));
    EXPECT_EQ(b.BackgroundColor, 0xCCCCCCu);
    EXPECT_EQ(b.ListLevel, 2);
    EXPECT_EQ(b.Mask, bfAlignment | bfPadding | bfBackgroundColor | bfListLevel);

    // A paragraph that defines nothing takes the cell's background.
    CFakeBlock plain;
    plain.parent = &cell;
    // The record still holds the last result. The mask expected below has no alignment, so the
    // call must clear old fields and not merge into them.
    GetInheritedBlockFormat(b, &plain);
    EXPECT_EQ(b.Mask, bfBackgroundColor | bfPadding | bfListLevel);
    EXPECT_EQ(b.BackgroundColor, 0xCCCCCCu);

    // A relative size of the block's chain is applied to the ancestors' size.
    CFakeBlock second;
    second.parent = &cell;
    second.style = &emphasis;
    // Without normal the styles hold no absolute size, so the 200 percent falls on the body's 8
    // points and gives 16.
    emphasis.base = nullptr;
    GetInheritedCharFormat(c, &second);
    EXPECT_EQ(c.Size, (measure{unitPoint, 16}));
    EXPECT_EQ(c.FontName, u"Courier");
}

TEST_F(CStyledTree, BaseChainThatLoopsIsCut)
{
    CCharFormat straight;
    GetStyleCharFormat(straight, &heading);
    CBlockFormat straightBlock;
    GetStyleChainBlockFormat(straightBlock, &heading);

    // The straight results were taken before the loop is closed, so they show what one pass over
    // the three styles gives.
    normal.base = &heading; // heading -> emphasis -> normal -> heading
    CCharFormat looped;
    GetStyleCharFormat(looped, &heading);
    EXPECT_TRUE(looped == straight);
    CBlockFormat loopedBlock;
    GetStyleChainBlockFormat(loopedBlock, &heading);
    EXPECT_TRUE(loopedBlock == straightBlock);

    CFakeStyle self;
    self.base = &self;
    self.charFormat = CharFormat(u"Arial");
    GetStyleCharFormat(looped, &self);
    EXPECT_EQ(looped.FontName, u"Arial");

    // A long chain that closes on its middle.
    std::vector<CFakeStyle> chain(100);
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i].base = &chain[i + 1];
    // The walk starts outside the loop, which runs from 50 to 99, so comparing only with the first
    // style would never end it. The last style must still be reached before the cut.
    chain.back().base = &chain[50];
    chain.back().charFormat = CharFormat(u"Last");
    GetStyleCharFormat(looped, &chain[0]);
    EXPECT_EQ(looped.FontName, u"Last");
}

TEST_F(CStyledTree, RegisteredStyleToolsGiveTheSameResults)
{
    Korv::CPtr<IStyleTools> tools = Korv::CreateObject<IStyleTools>(styleToolsClassName);
    CCharFormat direct, viaTools;
    GetInheritedCharFormat(direct, &paragraph);
    tools->GetEffectiveCharFormat(viaTools, &paragraph);
    EXPECT_TRUE(viaTools == direct);
    CBlockFormat block;
    tools->GetEffectiveBlockFormat(block, &paragraph);
    EXPECT_EQ(block.BackgroundColor, 0xCCCCCCu);

    // Intersection into the caller's record leaves the inputs alone.
    CCharFormat a = CharFormat(u"Arial", {unitPoint, 12}), b = CharFormat(u"arial", {unitPoint, 10}), out;
    tools->IntersectCharFormats(out, a, b);
    // The font names differ only in case and count as equal, while 12 and 10 points do not, so
    // only the name remains.
    EXPECT_EQ(out.Mask, cfFontName);
    EXPECT_EQ(a.Mask, cfFontName | cfSize);
    EXPECT_TRUE(tools->IsEqualCharFormat(a, a));

    measure m{unitPoint, 12};
    EXPECT_TRUE(tools->ConvertMeasure(m, unitTwip, 0, measure()));
    // A point is 20 twips, so 12 points make 240.
    EXPECT_EQ(m, (measure{unitTwip, 240}));
}
