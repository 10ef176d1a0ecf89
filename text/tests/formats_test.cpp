/*
 * Pins down the memory layout and the archive form of the two format records, CCharFormat and
 * CBlockFormat, along with their default values. The tests store a record through an archive,
 * compare the bytes or their number, and load them into a record that already holds other values,
 * so that a field left unread would show. FullBlockFormat supplies a block record with every field
 * filled in.
 */
#include "archive_helpers.h"

#include <text/formats.h>

#include <gtest/gtest.h>

using namespace Text;
using namespace TextTests;

namespace
{
CBlockFormat FullBlockFormat()
{
    CBlockFormat f;
    f.BackgroundColor = 0x00336699;
    f.Padding = {10, -20, 3000, 40};
    f.Alignment = alignJustify;
    f.FirstLineIndent = {unitTwip, -360};
    f.LineSpacingRule = lineSpacingExactly;
    f.LineSpacing = {unit240th, 360};
    // Each border gets values of its own, so swapped borders or fields show up: for i = 2 the
    // style is 3, the width 45 twips and the color 0x3FC.
    for (int i = 0; i < borderCount; ++i)
        f.Borders[i] = {i + 1, {unitTwip, 15 * (i + 1)}, 0x000000FFu << (i % 3)};
    f.Borders[borderDiagonalUp].Style = 300; // beyond the one-byte compact form
    f.ListType = listUpperRoman;
    f.ListLevel = 3;
    f.Flags = bfFlag10;
    f.Mask = bfFlag10 | bfBackgroundColor | bfPadding | bfAlignment | bfFirstLineIndent | bfBorders |
             bfListType | bfListLevel | bfLineSpacing;
    return f;
}
} // namespace

TEST(FormatRecords, DefaultsDefineNothingAndEngineDefaultDefinesAlignment)
{
    CCharFormat c;
    EXPECT_TRUE(c.FontName.IsEmpty());
    EXPECT_EQ(c.Size, measure());
    EXPECT_EQ(c.TextColor | c.BackgroundColor | c.Flags | c.Mask, 0u);

    CBlockFormat b;
    const auto* words = reinterpret_cast<const std::uint32_t*>(&b);
    for (int i = 0; i < 47; ++i)
        EXPECT_EQ(words[i], 0u) << "word " << i;

    CBlockFormat engine = GetEngineDefaultBlockFormat();
    EXPECT_EQ(engine.Mask, bfAlignment);
    EXPECT_EQ(engine.Alignment, alignLeft);
    EXPECT_FALSE(engine == b);
    engine.Mask = 0;
    EXPECT_TRUE(engine == b);

    CBlockFormat full = FullBlockFormat();
    full.Clear();
    EXPECT_TRUE(full == b);
}

TEST(FormatRecords, WordLayoutOfTheBlockFormat)
{
    CBlockFormat f = FullBlockFormat();
    const auto* w = reinterpret_cast<const std::int32_t*>(&f);
    // Color takes word 0, padding 1 to 4, alignment 5, indent 6 and 7, and line spacing 8 to 10.
    // Each border then takes four words, so the eighth starts at 11 + 7 * 4 = 39 and the list type
    // follows at 43.
    EXPECT_EQ(w[5], alignJustify);
    EXPECT_EQ(w[8], lineSpacingExactly);
    EXPECT_EQ(w[11], 1);   // top border style
    EXPECT_EQ(w[39], 300); // last border style
    EXPECT_EQ(w[43], listUpperRoman);
    EXPECT_EQ(static_cast<std::uint32_t>(w[45]), f.Flags);
    EXPECT_EQ(static_cast<std::uint32_t>(w[46]), f.Mask);
}

TEST(FormatRecords, DocumentDefaultCharFormats)
{
    CCharFormat proportional = MakeDefaultCharFormat(0);
    EXPECT_EQ(proportional.FontName, u"Times New Roman");
    EXPECT_EQ(proportional.Size, (measure{unitPoint, 12}));
    EXPECT_EQ(proportional.Mask, 0x030000FFu);
    EXPECT_EQ(proportional.Flags, 0u);

    CCharFormat fixed = MakeDefaultCharFormat(1);
    EXPECT_EQ(fixed.FontName, u"Courier New");
    EXPECT_EQ(fixed.Size, measure());
    EXPECT_EQ(fixed.Mask, 0x01000000u);

    EXPECT_THROW(MakeDefaultCharFormat(2), Korv::CInternalError);
}

TEST(FormatRecords, CharFormatArchiveBytes)
{
    CCharFormat f;
    f.FontName = u"Arial";
    f.Size = {unitPoint, 12};
    f.TextColor = 0x000000FF;
    f.BackgroundColor = automaticColor;
    f.Flags = cfBold;
    f.Mask = cfFontName | cfSize | cfBold;
    // The font name is a length of 5 and two bytes per character, low byte first; the unit is one
    // byte, 03, and the value 12 takes four. Both colors are written although the mask does not
    // define them.
    std::string bytes = Store([&](Korv::CArchive& ar) { ar << f; });
    EXPECT_EQ(Hex(bytes), "05 41 00 72 00 69 00 61 00 6C 00 03 0C 00 00 00 FF 00 00 00 FF FF FF FF "
                          "01 00 00 00 01 00 00 03");
}

TEST(FormatRecords, ArchiveRoundTrips)
{
    CCharFormat c;
    c.FontName = u"Fran\u00e7ais \u4e2d";
    c.Size = {300, -7}; // any unit is stored, whatever it means
    c.TextColor = automaticColor;
    c.Flags = 0xFFFFFFFF;
    c.Mask = 0x0F0000FF;
    for (const CCharFormat& original : {CCharFormat(), c})
    {
        std::string bytes = Store([&](Korv::CArchive& ar) { ar << original; });
        CCharFormat back;
        back.FontName = u"stale";
        Load(bytes,
             [&](Korv::CArchive& ar)
             {
                 // Reading must consume exactly what was written, or the next object in an archive
                 // would start at the wrong byte.
                 ar >> back;
                 EXPECT_TRUE(ar.IsEndOfFile());
             });
        EXPECT_TRUE(back == original);
    }

    for (const CBlockFormat& original : {CBlockFormat(), GetEngineDefaultBlockFormat(), FullBlockFormat()})
    {
        std::string bytes = Store([&](Korv::CArchive& ar) { ar << original; });
        CBlockFormat back = FullBlockFormat();
        // Of the 47 words, 21 shrink to one byte: five fields plus a style and a width unit for
        // each of eight borders. The other 26 keep four bytes, and 26 * 4 + 21 = 125.
        if (original == CBlockFormat())
        {
            EXPECT_EQ(bytes.size(), 125u); // five compact fields and eight borders of one-byte codes
            back.Padding.Left = 99;
        }
        Load(bytes,
             [&](Korv::CArchive& ar)
             {
                 ar >> back;
                 EXPECT_TRUE(ar.IsEndOfFile());
             });
        EXPECT_TRUE(back == original);
    }
}

TEST(FormatRecords, TruncatedArchiveFails)
{
    std::string bytes = Store([&](Korv::CArchive& ar) { ar << FullBlockFormat(); });
    // One missing byte must end in an exception, not in a record with a partly read last value.
    bytes.resize(bytes.size() - 1);
    CBlockFormat back;
    EXPECT_THROW(Load(bytes, [&](Korv::CArchive& ar) { ar >> back; }), Korv::CException);
}
