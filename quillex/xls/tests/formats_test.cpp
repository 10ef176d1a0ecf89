// Colours, fonts and XF records as text formats and back.
#include "xlstestsupport.h"

#include "general/spreadsheetcolors.h"
#include "xls/xlsformats.h"

#include <korv/archive.h>

#include <quillex/errors.h>

#include <gtest/gtest.h>

namespace
{
using namespace XlsTests;
using FrameworkTests::ExpectCheck;

// The words go to offsets 0 to 8 of the fixed part and the underline to byte 10, so the arguments
// stand in record order. Each value is cut to the width of its field. Heights are twips, 240 being
// 12 points, and the colour is a palette index, not a colour value.
Xls::CFontRecord MakeFont(int height, int options, int color, int weight, int escapement = 0, int underline = 0)
{
    Xls::CFontRecord font;
    font.SetWord(0, static_cast<std::uint16_t>(height));
    font.SetWord(2, static_cast<std::uint16_t>(options));
    font.SetWord(4, static_cast<std::uint16_t>(color));
    font.SetWord(6, static_cast<std::uint16_t>(weight));
    font.SetWord(8, static_cast<std::uint16_t>(escapement));
    font.fixed[10] = static_cast<std::uint8_t>(underline);
    font.name = u"Arial";
    return font;
}

// The copy has a fixed length, so body must hold at least CXfRecord::size bytes; a shorter string
// would be read past its end.
Xls::CXfRecord MakeXf(const std::string& body)
{
    Xls::CXfRecord xf;
    std::memcpy(xf.bytes.data(), body.data(), Xls::CXfRecord::size);
    return xf;
}

TEST(XlsFormatsTest, ColorIndexes)
{
    const std::vector<std::uint32_t> none;
    std::vector<std::uint32_t> twenty(20, 0x123456);
    // Colour values hold red in the lowest byte, so 0x0000FF is red.
    EXPECT_EQ(Xls::GetColor(2, none), 0x0000FFu);
    EXPECT_EQ(Xls::GetColor(63, none), 0x333333u) << "the 56th palette colour";
    EXPECT_EQ(Xls::GetColor(62, none), Quillex::GetDefaultIndexedColors()[62]);
    // Position 0 of a palette is index 8. Twenty entries therefore serve indexes 8 to 27: index 27
    // reads entry 19, the last one, while index 28 would be entry 20, so the default table
    // answers. That table is read with the index itself, without taking off 8.
    EXPECT_EQ(Xls::GetColor(27, twenty), 0x123456u);
    EXPECT_EQ(Xls::GetColor(28, twenty), Quillex::GetDefaultIndexedColors()[28]) << "past the workbook's palette";
    // Indexes past the palette give a fixed colour instead of an error.
    EXPECT_EQ(Xls::GetColor(79, none), 0u);
    EXPECT_EQ(Xls::GetColor(200, none), 0xFFFFFFu);
    EXPECT_EQ(Xls::GetColor(64, none), Xls::GetColor(0x7FFF, none));
}

TEST(XlsFormatsTest, NearestColor)
{
    const std::vector<std::uint32_t> none;
    // The result is a palette position; the index stored in a record is 8 higher.
    EXPECT_EQ(Xls::FindNearestColor(0x0000FF, none), 2) << "red is position 2 (index 10)";
    EXPECT_EQ(Xls::FindNearestColor(0x0100FE, none), 2);
    // Half way between black (position 0) and 0x000002 (a palette of our own): the lower wins.
    std::vector<std::uint32_t> palette{0x000000, 0x000002};
    EXPECT_EQ(Xls::FindNearestColor(0x000001, palette), 0);
    // The first 20 positions are black, so the search has to go on into the default colours.
    // 0x333333 is the default of index 63, hence position 63 - 8 = 55.
    std::vector<std::uint32_t> twenty(20, 0x000000);
    EXPECT_EQ(Xls::FindNearestColor(0x333333, twenty), 55) << "the default palette past the workbook's";
}

TEST(XlsFormatsTest, FontsToCharFormatsAndBack)
{
    Xls::CFormatStorage storage;
    // Font 0 is 12 points, italic (0x0002) and struck out (0x0008), red, bold, raised and
    // underlined; font 1 is 10 points, italic, of weight 400 and with colour index 0.
    storage.fonts = {MakeFont(240, 0x0002 | 0x0008, 10, 700, 1, 1), MakeFont(200, 0x0002, 0, 400)};
    const Text::CCharFormat format = Xls::FontToCharFormat(0, storage);
    EXPECT_EQ(format.Size, (Text::measure{Text::unitTwip, 240}));
    EXPECT_EQ(format.TextColor, 0x0000FFu);
    EXPECT_EQ(format.Flags & Text::cfEffects, Text::cfBold | Text::cfItalic | Text::cfStrikeThrough | Text::cfSuperscript | Text::cfUnderline);
    EXPECT_TRUE(format.Defines(Text::cfFontName | Text::cfSize | Text::cfTextColor | Text::cfBold));
    EXPECT_FALSE(Xls::FontToCharFormat(1, storage).Defines(Text::cfTextColor)) << "colour index 0 is undefined";

    EXPECT_TRUE(Xls::CharFormatToFont(format, 0, storage).IsEqual(storage.fonts[0])) << "unchanged";
    struct CCase
    {
        const char* name;
        int font;
        Text::CCharFormat format;
        int weight;
        int options;
    };
    // A property set in Mask but not in Flags is defined as off; one missing from both is
    // undefined. boldOff is the first kind, the empty format in the table the second.
    Text::CCharFormat boldOn;
    boldOn.Flags = boldOn.Mask = Text::cfBold;
    Text::CCharFormat boldOff;
    boldOff.Mask = Text::cfBold;
    const CCase cases[] = {
        {"weight 700 stays with bold on", 0, boldOn, 700, 0},
        {"no bold gives 400", 0, boldOff, 400, 0},
        {"bold on for 400 gives 600", 1, boldOn, 600, 0},
        {"italic not defined is cleared", 1, {}, 400, 0},
    };
    // An effect the format doesn't define is written as off, so both fonts lose their italic and
    // font 0 its strike-out too: options 0x000A become 0. A weight that already agrees with the
    // bold flag is kept, so 700 is not lowered to 600.
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Xls::CFontRecord font = Xls::CharFormatToFont(c.format, c.font, storage);
        EXPECT_EQ(font.GetWeight(), c.weight);
        EXPECT_EQ(font.GetOptions(), c.options);
    }
    Text::CCharFormat sized;
    sized.Size = {Text::unitPoint, 14};
    sized.TextColor = 0x00FF00;
    sized.Mask = Text::cfSize | Text::cfTextColor;
    const Xls::CFontRecord changed = Xls::CharFormatToFont(sized, 1, storage);
    // 14 points of 20 twips each are 280; position 3 plus 8 is colour index 11.
    EXPECT_EQ(changed.GetHeight(), 280);
    EXPECT_EQ(changed.GetColorIndex(), 11) << "green is position 3";
    // The storage holds fonts 0 and 1, so 2 is the first index past the table.
    ExpectCheck([&] { Xls::FontToCharFormat(2, storage); }, Quillex::ERR_QLX_FILE_CORRUPT);
}

TEST(XlsFormatsTest, XfRecordsToBlockFormats)
{
    const std::vector<std::uint32_t> none;
    // A dotted top border (line 4) in red (index 10), centred, solid fill in yellow (index 13).
    const Xls::CXfRecord xf = MakeXf(XfBody(0, 0, 0xFFF, 2, 4u << 8, 10u | (1u << 26), 13));
    // The first border word holds the top line from bit 8. The second holds the top colour in its
    // low bits and the fill pattern from bit 26. The last word holds the pattern colour, then the
    // background colour from bit 7.
    const Text::CBlockFormat format = Xls::XfToBlockFormat(xf, none);
    EXPECT_EQ(format.Alignment, Text::alignCenter);
    EXPECT_EQ(format.Borders[Text::borderTop].Style, 2);
    EXPECT_EQ(format.Borders[Text::borderTop].Width, (Text::measure{Text::unitHalfPoint, 1}));
    EXPECT_EQ(format.Borders[Text::borderTop].Color, 0x0000FFu);
    EXPECT_TRUE(format.Defines(Text::bfBorderTop | Text::bfAlignment | Text::bfBackgroundColor));
    EXPECT_FALSE(format.Defines(Text::BorderMaskBit(Text::borderBottom)));
    // The mixed fill further down averages each channel: red stays 0xFF, while green and blue are
    // half of 0 and 0xFF, 127.5, which rounds up to 0x80.
    EXPECT_EQ(format.BackgroundColor, 0x00FFFFu) << "pattern 1 takes the pattern colour";
    // Pattern 0 takes the background colour (index 9, white).
    EXPECT_EQ(Xls::XfToBlockFormat(MakeXf(XfBody(0, 0, 0xFFF, 0, 0, 0, 13 | (9 << 7))), none).BackgroundColor, 0xFFFFFFu);
    // Pattern 2 mixes half and half: red over white.
    EXPECT_EQ(Xls::XfToBlockFormat(MakeXf(XfBody(0, 0, 0xFFF, 0, 0, 2u << 26, 10 | (9 << 7))), none).BackgroundColor, 0x8080FFu);
    // The diagonal line sets both diagonals.
    const Text::CBlockFormat diagonal = Xls::XfToBlockFormat(MakeXf(XfBody(0, 0, 0xFFF, 0, 0, 1u << 21)), none);
    EXPECT_TRUE(diagonal.Defines(Text::BorderMaskBit(Text::borderDiagonalDown) | Text::BorderMaskBit(Text::borderDiagonalUp)));

    // Each line code maps to a border kind and a width in half points, so code 2 is 1.5 points
    // wide. Code 14 gives no border instead of an error.
    const std::pair<int, std::pair<int, int>> lines[] = {{0, {0, 0}}, {2, {1, 3}}, {6, {7, 1}}, {13, {20, 3}}, {14, {0, 0}}};
    for (const auto& [line, kindAndWidth] : lines)
        EXPECT_EQ(Xls::GetBorderLine(line), kindAndWidth) << line;
}

TEST(XlsFormatsTest, ParentStylesAndAlignmentWrittenBack)
{
    Xls::CFormatStorage storage;
    storage.fonts = {MakeFont(200, 0, 0, 400)};
    // Sixteen entries come first, so the records pushed below get the indexes 16 and 17 that the
    // calls use.
    for (int i = 0; i < 16; ++i)
        storage.xfs.push_back(MakeXf(XfBody(0)));
    storage.xfs[1] = MakeXf(XfBody(0, 0, 0xFFF, 0, 5u << 12)); // style: thick bottom border
    storage.xfs.push_back(MakeXf(XfBody(0, 0, 1, 3)));           // 16: right-aligned, parent 1
    storage.xfs.push_back(MakeXf(XfBody(0, 0, 40)));             // 17: parent outside the table
    // XF 16 itself only says right-aligned; the bottom border comes from its parent, XF 1.
    const Text::CBlockFormat combined = Xls::GetXfBlockFormat(16, storage);
    EXPECT_EQ(combined.Alignment, Text::alignRight);
    EXPECT_EQ(combined.Borders[Text::borderBottom].Width.Value, 5);
    EXPECT_EQ(Xls::GetXfBlockFormat(0, storage), Xls::GetXfBlockFormat(15, storage)) << "0 stands for 15";
    // The table has 18 entries: 17 exists but names parent 40, and 18 is itself past the end.
    ExpectCheck([&] { Xls::GetXfBlockFormat(17, storage); }, Quillex::ERR_QLX_FILE_CORRUPT);
    ExpectCheck([&] { Xls::GetXfBlockFormat(18, storage); }, Quillex::ERR_QLX_FILE_CORRUPT);

    Text::CBlockFormat centred = combined;
    centred.Alignment = Text::alignCenter;
    // The low three bits of byte 6 are the alignment code.
    const Xls::CXfRecord back = Xls::BlockFormatToXf(centred, 16, storage);
    EXPECT_EQ(back.bytes[6] & 7, 2);
    // The combined format carries the parent's bottom border, yet the record stays equal to XF 16:
    // what comes from the parent must not be written into the child.
    EXPECT_TRUE(Xls::BlockFormatToXf(combined, 16, storage).IsEqual(storage.xfs[16])) << "unchanged";
    // Code 4 is skipped, and an alignment outside the known ones, such as 9, falls back to code 1.
    for (const auto& [alignment, code] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 5}, {9, 1}})
        EXPECT_EQ(Xls::GetAlignmentCode(alignment), code);
}

TEST(XlsFormatsTest, FormatStorageArchive)
{
    Korv::CPtr<Xls::CFormatStorage> storage(new Xls::CFormatStorage);
    // The second font has only a name, and one that needs two-byte characters.
    storage->fonts = {MakeFont(200, 2, 8, 700), {}};
    storage->fonts[1].name = u"\u0416";
    storage->xfs = {MakeXf(XfBody(5, 14, 0xFFF, 2))};
    storage->palette = {0x112233};
    Korv::CMemoryFile file;
    {
        // The block ends the storing archive before the file is rewound and read.
        Korv::CArchive ar(&file, Korv::CArchive::store);
        ar.WriteObject(storage.Get());
    }
    file.Seek(0, Korv::CBaseFile::begin);
    Korv::CArchive in(&file, Korv::CArchive::load);
    Korv::CPtr<Xls::CFormatStorage> back = in.ReadObject<Xls::CFormatStorage>();
    ASSERT_TRUE(back);
    // The size is asserted, not just expected, because the next lines index into fonts.
    ASSERT_EQ(back->fonts.size(), 2u);
    EXPECT_TRUE(back->fonts[0].IsEqual(storage->fonts[0]));
    EXPECT_TRUE(back->fonts[1].IsEqual(storage->fonts[1]));
    EXPECT_TRUE(back->xfs[0].IsEqual(storage->xfs[0]));
    EXPECT_EQ(back->palette, storage->palette);

    // A count past the archive's bytes is refused before anything is allocated.
    Korv::CMemoryFile hostile;
    {
        Korv::CArchive ar(&hostile, Korv::CArchive::store);
        // An object written by hand: its name and then at once a count of 2^31 - 1 with no bytes
        // behind it. The error is the archive's own, not ERR_QLX_FILE_CORRUPT as for damaged
        // workbooks.
        ar << CUnicodeString(u"ZVK.Qlx.Xls.Fmt") << std::int32_t(0x7FFFFFFF);
    }
    hostile.Seek(0, Korv::CBaseFile::begin);
    Korv::CArchive hostileIn(&hostile, Korv::CArchive::load);
    ExpectCheck([&] { hostileIn.ReadObject<Xls::CFormatStorage>(); }, Korv::CError(u"ERR_BAD_ARCHIVE"));
}
} // namespace
