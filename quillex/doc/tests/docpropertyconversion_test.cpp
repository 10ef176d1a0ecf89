/*
 * Checks the conversion between Word's sprm lists and the framework's paragraph, character and
 * table row properties, in both directions. Small helpers build a list from codes and operands, a
 * reader turns it into a property record, and the tests look at the fields that come out. A list
 * is applied in order, so the place of a sprm in Join matters. The writers get the old list
 * together with the wanted properties and leave it alone where nothing differs, which is why the
 * last tests compare lists byte for byte after a read and a write.
 */
#include "doctestsupport.h"
#include "frameworktestsupport.h"

#include "doc/doccolors.h"
#include "doc/docparser.h"
#include "doc/docproperties.h"
#include "doc/docpropertyconversion.h"
#include "general/texttoolsformats.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

using namespace DocTests;
using Text::CBorder;

namespace
{
// AppendSprm cuts the value to the operand size that the code stands for: 0x2416 with value 1
// becomes the three bytes 16 24 01.
Doc::CByteList Sprm(std::uint16_t code, std::uint32_t value)
{
    Doc::CByteList list;
    Doc::AppendSprm(list, code, value);
    return list;
}

// For sprms with an operand of variable length. The caller passes the operand without its length
// prefix, which AppendSprmOperand puts in front.
Doc::CByteList SprmBytes(std::uint16_t code, const std::string& operand)
{
    Doc::CByteList list;
    Doc::AppendSprmOperand(list, code, reinterpret_cast<const std::uint8_t*>(operand.data()), static_cast<int>(operand.size()));
    return list;
}

Doc::CByteList Join(std::initializer_list<Doc::CByteList> lists)
{
    Doc::CByteList all;
    for (const Doc::CByteList& list : lists)
        for (std::uint8_t b : list)
            all.Add(b);
    return all;
}

Doc::CParagraphProperties ReadParagraph(const Doc::CByteList& list, const Doc::CStyleSheet& styles = {})
{
    Doc::CParagraphProperties p;
    Doc::ApplyParagraphSprms(list, styles, p);
    return p;
}

Doc::CFontTable Fonts()
{
    Doc::CFontTable fonts;
    fonts.fonts.emplace_back(Korv::CUnicodeString(u"Times New Roman"));
    fonts.fonts.emplace_back(Korv::CUnicodeString(u"Symbol"));
    // The charset byte; 2 is SYMBOL_CHARSET in Windows. The symbol case below expects
    // symbolCharset for font 1 because of it.
    fonts.fonts[1].body[3] = 2;
    return fonts;
}

// A TC80 of a cell: tcgrf, then the four BRC80s.
std::string Tc80(unsigned tcgrf, const std::string& brcs = std::string(16, '\0'))
{
    return Le16({tcgrf, 0}) + brcs;
}

// The count byte is one less than the number of boundaries: 0, 1000, 3000, 3500 describe three
// cells of 1000, 2000 and 500. The TC80 records are not checked against it, so a test can pass too
// few or a part of one.
std::string DefTable(std::initializer_list<unsigned> centers, const std::string& tcs)
{
    return Bytes({static_cast<unsigned>(centers.size() - 1)}) + Le16(centers) + tcs;
}
} // namespace

TEST(DocColors, PaletteShadingAndBorders)
{
    // Colors are 0x00BBGGRR, so 0x000080 is dark red, ico 13. The palette runs from 1 to 16; 0
    // means automatic and 17 lies past its end, and both give noColor.
    EXPECT_EQ(Doc::GetIcoColor(13), 0x000080u);
    EXPECT_EQ(Doc::GetIcoColor(0), Doc::noColor);
    EXPECT_EQ(Doc::GetIcoColor(17), Doc::noColor);
    const struct
    {
        std::uint32_t color;
        int ico;
    } nearest[] = {{0x000080, 13}, {0x800080, 12}, {0xFFFFFF, 0}, {Doc::noColor, 0}, {0x0000F0, 6}, {0x010101, 1}};
    // Colors off the palette take the nearest entry: 0x0000F0 goes to red, ico 6. White maps to
    // the automatic 0, as noColor does, and not to a palette entry.
    for (const auto& c : nearest)
        EXPECT_EQ(Doc::FindNearestIco(c.color), c.ico) << std::hex << c.color;

    // SHD: cvFore, cvBack, ipat.
    const auto shd = [](std::uint32_t fore, std::uint32_t back, unsigned ipat) {
        const std::string bytes = Le32({fore, back}) + Le16({ipat});
        return Doc::ShdToColor(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    };
    EXPECT_EQ(shd(0x0000FF, 0x00FF00, 0), 0x00FF00u);
    EXPECT_EQ(shd(0x0000FF, 0xFF000000, 0), Doc::noColor);
    EXPECT_EQ(shd(0x0000FF, 0x00FF00, 1), 0x0000FFu);
    EXPECT_EQ(shd(0x000001, 0x000000, 8), 0x000001u); // half of 1 rounds away from zero
    // Pattern 8 mixes the two colors half and half per channel: red 255 and green 255 each give
    // 127.5, rounded to 128, hence 0x008080.
    EXPECT_EQ(shd(0x0000FF, 0x00FF00, 8), 0x008080u);
    EXPECT_EQ(shd(0x0000FF, 0x00FF00, 14), Doc::noColor);
    EXPECT_EQ(shd(0xFF000000, 0xFF000000, 0), Doc::noColor);
    EXPECT_EQ(shd(0xFFFFFFFF, 0xFFFFFFFF, 0), Doc::noColor);
    // SHD80: icoFore, icoBack, ipat; red over white at 25 %.
    EXPECT_EQ(Doc::Shd80ToColor(6 | 8 << 5 | 5 << 10), 0xBFBFFFu);
    EXPECT_EQ(Doc::Shd80ToColor(0xFFFF), Doc::noColor);
    EXPECT_EQ(Doc::ColorToShd80(0x000080), 13 << 5);
    EXPECT_EQ(Doc::ShdToColor(Doc::ColorToShd(0x123456).data()), 0x123456u);
    EXPECT_EQ(Doc::ColorToShd(Doc::noColor), Doc::GetAutomaticShd());

    // BRC80: width in eighths of a point, brcType, ico; 0xFFFFFFFF is none.
    const CBorder thin = Doc::Brc80ToBorder(reinterpret_cast<const std::uint8_t*>(Bytes({4, 1, 6, 0}).data()));
    // A width of 4 eighths is half a point, 12700 / 2 = 6350 EMU. The smallest width, 2 eighths,
    // gives the 3175 checked below.
    EXPECT_EQ(thin, (CBorder{Text::borderSingle, {Text::unitEmu, 6350}, 0x0000FF}));
    EXPECT_EQ(Doc::Brc80ToBorder(reinterpret_cast<const std::uint8_t*>(Bytes({255, 255, 255, 255}).data())), CBorder{});
    EXPECT_EQ(Doc::BorderToBrc80(thin), (Doc::CBrc80{4, 1, 6, 0}));
    // Widths below 2 read as 2; brcType 5 reads as single but writes back as 1.
    EXPECT_EQ(Doc::Brc80ToBorder(reinterpret_cast<const std::uint8_t*>(Bytes({0, 5, 1, 0}).data())).Width.Value, 3175);
    const std::string art = Le32({0x00112233}) + Bytes({3, 0x40, 0, 0});
    EXPECT_EQ(Doc::BrcToBorder(reinterpret_cast<const std::uint8_t*>(art.data())).Style, Text::borderSingle);
    const struct
    {
        int brcType;
        int style;
        int written;
    } styles[] = {{0, 0, 0}, {1, 1, 1}, {3, 7, 3}, {5, 1, 1}, {22, 3, 22}, {27, 24, 27}, {64, 1, 1}, {200, 1, 1}};
    // The third column is what the style from the second writes back, not the type that was read:
    // 5 and 64 read as style 1, which writes 1, so such types do not survive being converted and
    // written again.
    for (const auto& s : styles)
    {
        EXPECT_EQ(Doc::BrcTypeToStyle(s.brcType), s.style) << s.brcType;
        EXPECT_EQ(Doc::StyleToBrcType(s.style), s.written) << s.brcType;
    }
    const CBorder dashed{Text::borderDashed, {Text::unitPoint, 1}, 0x00FF00};
    // The unit changes on the way: 1 point goes out as 8 eighths and comes back as 12700 EMU, so
    // the expected border is not the same record as dashed.
    EXPECT_EQ(Doc::BrcToBorder(Doc::BorderToBrc(dashed).data()), (CBorder{Text::borderDashed, {Text::unitEmu, 12700}, 0x00FF00}));
}

TEST(DocPropertyConversion, ParagraphSprms)
{
    // The list index is a signed 16-bit value. 0xF802 is -2046 and reads as list 2046, while
    // 0xF801 (-2047) and 0xF800 (-2048) mean no list; the positive values stay as they are. Line
    // spacing is signed too: 0xFF10 is -240, an exact height of 240, and a high word of 1 makes
    // 480 a multiple of the single line's 240, double.
    const struct
    {
        const char* name;
        Doc::CByteList list;
        std::function<void(const Doc::CParagraphProperties&)> check;
    } cases[] = {
        {"ilfo -2047", Sprm(0x460B, 0xF801), [](const auto& p) { EXPECT_EQ(p.listOverride, 0); }},
        {"ilfo -2046", Sprm(0x460B, 0xF802), [](const auto& p) { EXPECT_EQ(p.listOverride, 2046); }},
        {"ilfo 2047", Sprm(0x460B, 0x07FF), [](const auto& p) { EXPECT_EQ(p.listOverride, 2047); }},
        {"ilfo 32767", Sprm(0x460B, 0x7FFF), [](const auto& p) { EXPECT_EQ(p.listOverride, 32767); }},
        {"ilfo -2048", Sprm(0x460B, 0xF800), [](const auto& p) { EXPECT_EQ(p.listOverride, 0); }},
        {"in table without depth", Sprm(0x2416, 1), [](const auto& p) { EXPECT_EQ(p.tableDepth, 1); }},
        {"depth by delta", Join({Sprm(0x6649, 2), Sprm(0x664A, 1)}), [](const auto& p) { EXPECT_EQ(p.tableDepth, 3); }},
        {"row end", Join({Sprm(0x2416, 1), Sprm(0x2417, 1)}), [](const auto& p) { EXPECT_TRUE(p.rowEnd && p.inTable); }},
        {"jc 5 is left", Sprm(0x2461, 5),
         [](const auto& p) { EXPECT_TRUE(p.format.Defines(Text::bfAlignment) && p.format.Alignment == 0); }},
        {"exact 240", Sprm(0x6412, 0xFF10), [](const auto& p) { EXPECT_EQ(Quillex::GetLineSpacing(p.format), (Quillex::CLineSpacing{3, 240})); }},
        {"double", Sprm(0x6412, 480 | 1u << 16), [](const auto& p) { EXPECT_EQ(Quillex::GetLineSpacing(p.format), (Quillex::CLineSpacing{1, 480})); }},
        {"indent in characters", Sprm(0x4457, 150),
         [](const auto& p) { EXPECT_EQ(p.format.FirstLineIndent, (Text::measure{Text::unitCharHundredth, 150})); }},
        {"left border", Sprm(0x6425, 0x00060108),
         [](const auto& p) {
             // The operand 0x00060108 lies in the list as 08 01 06 00: width 8 eighths, a single
             // line, ico 6, which is red.
             EXPECT_TRUE(p.format.Defines(Text::BorderMaskBit(Text::borderLeft)));
             EXPECT_EQ(p.format.Borders[Text::borderLeft].Color, 0x0000FFu);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check(ReadParagraph(c.list));
    }
}

TEST(DocPropertyConversion, DamagedParagraphAndRowListsAreCorrupt)
{
    // The sizes do not fit the records they should hold: an SHD takes 10 bytes, a TC80 20, an
    // SHD80 2, and six table borders 24 bytes as BRC80 or 48 as BRC. The numbers sit just past a
    // limit, line spacing 31680 or table depth 64. The overflow case adds 0x7FFFFFFF to 64, a sum
    // that 32 signed bits cannot hold.
    const struct
    {
        const char* name;
        std::function<void()> read;
    } cases[] = {
        {"line 31681", [] { ReadParagraph(Sprm(0x6412, 31681)); }},
        {"fMultLinespace 2", [] { ReadParagraph(Sprm(0x6412, 240 | 2u << 16)); }},
        {"depth 65", [] { ReadParagraph(Sprm(0x6649, 65)); }},
        {"depth below 0", [] { ReadParagraph(Join({Sprm(0x6649, 1), Sprm(0x664A, 0xFFFFFFFE)})); }},
        {"depth past 64 by deltas", [] { ReadParagraph(Join({Sprm(0x6649, 63), Sprm(0x664A, 2)})); }},
        {"depth overflowing 32 bits", [] { ReadParagraph(Join({Sprm(0x6649, 64), Sprm(0x664A, 0x7FFFFFFF)})); }},
        {"paragraph shading of 9", [] { ReadParagraph(SprmBytes(0xC64D, std::string(9, '\0'))); }},
        {"table borders of 20", [] { Doc::ReadTableRowProperties(SprmBytes(0xD605, std::string(20, '\0'))); }},
        {"table borders of 40", [] { Doc::ReadTableRowProperties(SprmBytes(0xD613, std::string(40, '\0'))); }},
        {"vertical merge of 3", [] { Doc::ReadTableRowProperties(SprmBytes(0xD62B, std::string(3, '\0'))); }},
        {"odd SHD80 list", [] { Doc::ReadTableRowProperties(SprmBytes(0xD609, std::string(3, '\0'))); }},
        {"SHD list of 15", [] { Doc::ReadTableRowProperties(SprmBytes(0xD612, std::string(15, '\0'))); }},
        {"short table definition", [] { Doc::ReadTableRowProperties(SprmBytes(0xD608, Bytes({3}) + Le16({0, 10}))); }},
        {"table definition with a part record",
         [] { Doc::ReadTableRowProperties(SprmBytes(0xD608, DefTable({0, 10}, std::string(10, '\0')))); }},
        {"inserts past 4096 cells",
         [] {
             Doc::CByteList list;
             // Each sprm inserts 0xFF = 255 cells: 16 of them make 4080 cells, still within 4096,
             // and the 17th makes 4335.
             for (int i = 0; i < 17; ++i)
                 list = Join({list, Sprm(0x7621, 0x0064FF00)}); // 255 cells of 100 each
             Doc::ReadTableRowProperties(list);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameworkTests::ExpectCheck(c.read, Quillex::ERR_QLX_FILE_CORRUPT);
    }
}

TEST(DocPropertyConversion, StyleChainsStopAtAStyleBeingApplied)
{
    Doc::CStyleSheet styles;
    for (int i = 0; i < 3; ++i)
    {
        auto style = std::make_unique<Doc::CStyleEntry>();
        style->base[2] = Doc::CStyleEntry::kindParagraph;
        styles.styles.push_back(std::move(style));
    }
    // Style 1 applies style 2, which applies style 1 again; style 0 applies itself.
    styles.styles[1]->paragraphList = Join({Sprm(0x2461, 1), Sprm(Doc::sprmPIstd, 2)});
    styles.styles[2]->paragraphList = Join({Sprm(Doc::sprmPIstd, 1), Sprm(0x260A, 3)});
    styles.styles[0]->paragraphList = Join({Sprm(Doc::sprmPIstd, 0), Sprm(0x4457, 7)});
    // Applied in order: style 1 sets alignment 1, then style 2, whose reference back to style 1 is
    // skipped while the sprm behind it still sets list level 3. Without that stop the two styles
    // would recurse without end.
    const Doc::CParagraphProperties p = ReadParagraph(Join({Sprm(0x2416, 1), Sprm(Doc::sprmPIstd, 1)}), styles);
    EXPECT_EQ(p.format.Alignment, 1);
    EXPECT_EQ(p.format.ListLevel, 3);
    EXPECT_TRUE(p.inTable); // the table flags are kept over the style
    EXPECT_EQ(ReadParagraph(Sprm(Doc::sprmPIstd, 0), styles).format.FirstLineIndent.Value, 7);
    // An unknown style resets the record.
    const Doc::CParagraphProperties reset = ReadParagraph(Join({Sprm(0x2461, 2), Sprm(Doc::sprmPIstd, 9)}), styles);
    EXPECT_FALSE(reset.format.Defines(Text::bfAlignment));
}

TEST(DocPropertyConversion, CharacterSprms)
{
    const Doc::CFontTable fonts = Fonts();
    // Bold 0x81 means the opposite of the style, and with no style at hand it reads as on; 0x80
    // means as the style, so it takes back the definition made by the 1 before it. The East Asian
    // font and an index past the font table leave the font name undefined.
    const struct
    {
        const char* name;
        Doc::CByteList list;
        std::function<void(const Doc::CCharProperties&)> check;
    } cases[] = {
        {"ico 13", Sprm(0x2A42, 13), [](const auto& c) { EXPECT_EQ(c.format.TextColor, 0x000080u); }},
        {"white text alone is automatic", Sprm(0x6870, 0x00FFFFFF),
         [](const auto& c) {
             EXPECT_EQ(c.format.TextColor, Doc::noColor);
             EXPECT_TRUE(c.format.Defines(Text::cfTextColor));
         }},
        {"text as its background is automatic", Join({Sprm(0x2A42, 6), Sprm(0x2A0C, 6)}),
         [](const auto& c) { EXPECT_EQ(c.format.TextColor, Doc::noColor); }},
        {"bold 0x81", Sprm(0x0835, 0x81), [](const auto& c) { EXPECT_TRUE(c.format.Defines(Text::cfBold) && (c.format.Flags & Text::cfBold)); }},
        {"bold 0x80 undefined", Join({Sprm(0x0835, 1), Sprm(0x0835, 0x80)}), [](const auto& c) { EXPECT_FALSE(c.format.Mask & Text::cfBold); }},
        {"superscript", Sprm(0x2A48, 1),
         [](const auto& c) { EXPECT_EQ(c.format.Mask & (Text::cfSubscript | Text::cfSuperscript), Text::cfSuperscript); }},
        {"symbol before ftc0", Join({Sprm(0x6A09, 0xF0A70001), Sprm(0x4A4F, 0)}),
         [](const auto& c) {
             // Operand 0xF0A70001 carries font 1 in its low word and the character 0xF0A7 in its
             // high word. The later font sprm for index 0 does not take the name back.
             EXPECT_EQ(c.format.FontName, u"Symbol");
             EXPECT_TRUE(c.symbol && c.symbolCharset);
             EXPECT_EQ(c.symbolChar, 0xF0A7);
         }},
        {"other font over ASCII", Join({Sprm(0x4A4F, 0), Sprm(0x4A51, 1)}), [](const auto& c) { EXPECT_EQ(c.format.FontName, u"Symbol"); }},
        {"East Asian font never names", Sprm(0x4A50, 1), [](const auto& c) { EXPECT_FALSE(c.format.Mask & Text::cfFontName); }},
        {"font past the table", Sprm(0x4A4F, 7), [](const auto& c) { EXPECT_FALSE(c.format.Mask & Text::cfFontName); }},
        {"plain", Join({Sprm(0x4A30, 12), Sprm(0x0836, 1), Sprm(0x2A33, 0)}),
         [](const auto& c) {
             // 0x2A33 comes last and clears what stood before it, the italic as well as style
             // index 12.
             EXPECT_EQ(c.format.Mask, 0u);
             EXPECT_EQ(c.styleIndex, Doc::noStyleIndex);
         }},
        {"flags", Join({Sprm(0x0800, 1), Sprm(0x0855, 1), Sprm(0x0856, 1), Sprm(0x6A03, 1234)}),
         [](const auto& c) {
             EXPECT_TRUE(c.deleted && c.special && c.object);
             EXPECT_EQ(c.pictureLocation, 1234);
         }},
        {"size", Sprm(0x4A43, 24), [](const auto& c) { EXPECT_EQ(c.format.Size, (Text::measure{Text::unitHalfPoint, 24})); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check(Doc::ReadCharProperties(c.list, fonts));
    }
}

TEST(DocPropertyConversion, TableRowSprms)
{
    // Three cells, two TC80 records: the first merged down with a red top border, the second
    // centred.
    const std::string tcs = Tc80(0x60, Bytes({8, 1, 6, 0}) + std::string(12, '\0')) + Tc80(0x80);
    // The boundaries give widths 1000, 2000 and 500. The insert at 9 lies past the last cell, so
    // its two cells go to the end and make five. The merge 0x0301 runs from cell 1 up to but not
    // including 3. The vertical merge names cell 40, which does not exist, and changes nothing.
    const Doc::CByteList list = Join({SprmBytes(0xD608, DefTable({0, 1000, 3000, 3500}, tcs)),
                                      SprmBytes(0xD612, std::string(Le32({0, 0x00FF00}) + Le16({0})) + std::string(10, '\0')),
                                      Sprm(0x7621, 0x00C80209), // two cells of 200 before cell 9: appended
                                      Sprm(0x5624, 0x0301),     // cells 1 and 2 merged
                                      SprmBytes(0xD62B, Bytes({40, 1})), Sprm(0x563A, 17)});
    const Doc::CTableRowProperties row = Doc::ReadTableRowProperties(list);
    ASSERT_EQ(row.cells.size(), 5u);
    EXPECT_EQ(row.cells[0].width, 1000);
    EXPECT_EQ(row.cells[1].width, 2000);
    EXPECT_EQ(row.cells[3].width, 200);
    EXPECT_EQ(row.cells[0].verticalMerge, 1);
    EXPECT_EQ(row.cells[0].cellFormat.Borders[Text::borderTop].Color, 0x0000FFu);
    EXPECT_TRUE(row.cells[0].cellFormat.Defines(Text::BorderMaskBit(Text::borderTop)));
    EXPECT_EQ(row.cells[1].cellFormat.Flags & 0xE, 4u);
    EXPECT_EQ(row.cells[2].cellFormat.Mask & Text::bfBorders, 0u); // no record of its own
    EXPECT_EQ(row.cells[0].cellFormat.BackgroundColor, 0x00FF00u);
    EXPECT_EQ(row.cells[1].horizontalMerge, 1);
    EXPECT_EQ(row.cells[2].horizontalMerge, 2);
    EXPECT_EQ(row.styleIndex, 17);
}

TEST(DocPropertyConversion, WritingAppendsWhatChanged)
{
    const Doc::CStyleSheet styles;
    Doc::CTableStreamData tables;
    tables.fonts = Fonts();

    Doc::CParagraphProperties p;
    // An exact height is written as a negative number, and exact 0 has no negative form, so it
    // goes out as -1, the 0xFFFF expected below; a plain 0 would not say exact.
    Quillex::SetLineSpacing({3, 0}, p.format);
    Doc::CByteList paragraph;
    Doc::WriteParagraphProperties(p, paragraph, styles);
    EXPECT_EQ(Str(paragraph), Str(Sprm(0x6412, 0xFFFF)));

    // A writer's padding after the last sprm is read past and cut before appending.
    Doc::CByteList paddedParagraph = Join({Sprm(0x2461, 1), Doc::CByteList()});
    paddedParagraph.Add(0);
    EXPECT_EQ(ReadParagraph(paddedParagraph).format.Alignment, 1);
    p.format.Alignment = 2;
    p.format.Mask |= Text::bfAlignment;
    Doc::WriteParagraphProperties(p, paddedParagraph, styles);
    EXPECT_EQ(ReadParagraph(paddedParagraph).format.Alignment, 2);
    // Six bytes are the old alignment sprm and the new one directly behind it. The old one stays
    // and is overridden. The rest is not compared, because p also carries the line spacing set
    // above.
    EXPECT_EQ(Str(paddedParagraph).substr(0, 6), Str(Join({Sprm(0x2461, 1), Sprm(0x2403, 2)})));

    Doc::CCharProperties c;
    const struct
    {
        std::uint32_t color;
        unsigned ico;
    } colors[] = {{0x000080, 13}, {0x800080, 12}, {0xFFFFFF, 0}};
    for (const auto& color : colors)
    {
        c.format.TextColor = color.color;
        c.format.Mask = Text::cfTextColor;
        Doc::CByteList run;
        Doc::WriteCharProperties(c, run, tables);
        EXPECT_EQ(Str(run), Str(Join({Sprm(0x2A42, color.ico), Sprm(0x6870, color.color)})));
    }
    // A list that would grow past 500 bytes holds the converted properties alone.
    Doc::CByteList padded;
    // 130 sprms of 4 bytes make 520, already past the limit. After the write the sizes are gone,
    // and the color left in c is not written, as its mask bit is cleared below.
    for (int i = 0; i < 130; ++i)
        padded = Join({padded, Sprm(0x4A43, 20 + i % 2)});
    c.format.Mask = Text::cfBold;
    c.format.Flags = Text::cfBold;
    Doc::WriteCharProperties(c, padded, tables);
    EXPECT_EQ(Str(padded), Str(Sprm(0x0835, 1)));

    // An equal row keeps its list byte for byte; a changed one keeps its non-table sprms.
    const Doc::CByteList kept = Join({Sprm(0x2416, 1), SprmBytes(0xD608, DefTable({0, 500, 1500}, Tc80(0) + Tc80(0)))});
    Doc::CTableRowProperties row = Doc::ReadTableRowProperties(kept);
    Doc::CByteList same = kept;
    Doc::WriteTableRowProperties(row, same);
    EXPECT_EQ(Str(same), Str(kept));
    row.cells[1].width = 700;
    row.cells[0].verticalMerge = 2;
    Doc::CByteList changed = kept;
    Doc::WriteTableRowProperties(row, changed);
    EXPECT_EQ(Str(changed).substr(0, 3), Str(Sprm(0x2416, 1)));
    const Doc::CTableRowProperties back = Doc::ReadTableRowProperties(changed);
    ASSERT_EQ(back.cells.size(), 2u);
    EXPECT_EQ(back.cells[1].width, 700);
    EXPECT_EQ(back.cells[0].verticalMerge, 2);

    // A row in the file holds at most 63 cells, so 64 must be refused instead of written.
    row.cells.resize(64);
    Doc::CByteList wide = kept;
    FrameworkTests::ExpectCheck([&] { Doc::WriteTableRowProperties(row, wide); }, Quillex::ERR_QLX_DOC_COLUMNS_EXCEEDED);
}

// What a fixture's lists read as, written back over the same lists, appends nothing.
TEST(DocPropertyConversion, FixtureListsWriteBackUnchanged)
{
    // Just the parser's tables matter here, so the events are dropped. OnMark can be left out
    // because the base class already has a body for it.
    struct CNoEvents : Doc::INotificationsHandler
    {
        void BeginPart(int, int) override {}
        void EndPart() override {}
        void BeginItem(int) override {}
        void EndItem(int) override {}
        void OnText(std::int32_t, const Korv::CUnicodeString&, const Doc::CByteList&) override {}
        void OnSpecialChar(std::uint32_t, const Doc::CByteList&) override {}
    };
    for (const char* name : fixtureNames)
    {
        SCOPED_TRACE(name);
        CNoEvents events;
        Doc::CParser parser(events, Korv::CUnicodeString::FromUtf8(FixturePath(name)));
        parser.Read();
        const Doc::CTableStreamData& tables = parser.GetTableStreamData();
        for (const Doc::CPapx& papx : parser.GetParagraphRuns().runs)
        {
            Doc::CByteList list = papx.list;
            Doc::WriteParagraphProperties(ReadParagraph(list, tables.styleSheet), list, tables.styleSheet);
            // Works on the result of the paragraph writer, so the comparison covers both. Runs
            // that end no row go through it too and must gain no table sprms.
            Doc::WriteTableRowProperties(Doc::ReadTableRowProperties(list), list);
            EXPECT_EQ(Str(list), Str(papx.list));
        }
        for (const Doc::CByteList& run : parser.GetCharacterRuns().runs)
        {
            Doc::CByteList list = run;
            Doc::WriteCharProperties(Doc::ReadCharProperties(list, tables.fonts), list, tables);
            EXPECT_EQ(Str(list), Str(run));
        }
    }
}
