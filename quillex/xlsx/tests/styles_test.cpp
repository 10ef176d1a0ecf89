// The styles part: number formats, fonts and run properties both ways, colours, borders, fills and
// alignments, as the cell formats hand them out.
#include "xlsx/xlsxstyles.h"

#include <quillex/errors.h>
#include "general/spreadsheetcolors.h"
#include "oxml/oxmlnamespaces.h"

#include "xlsxtestsupport.h"

#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace XlsxTests;
using Korv::CUnicodeString;

// Holds the folder next to the styles read from it. Members are destroyed in reverse order, so the
// styles go before the folder that holds their file.
struct CStylesFile
{
    CTempFolder folder;
    std::unique_ptr<OXml::CXlsxStyles> styles;

    // Wraps the content in a styleSheet root and loads it without a theme. A load error leaves
    // through this constructor, which the tests of bad content rely on.
    explicit CStylesFile(const std::string& content)
    {
        styles = std::make_unique<OXml::CXlsxStyles>(WriteText(folder, u"styles.xml", Part("styleSheet", content)),
                                                     nullptr);
    }
};

// One cell format over the tables given.
std::string WithXf(const std::string& xf, const std::string& tables = {})
{
    // The tables come first and the single format is entry 0, which is the index the tests ask
    // for.
    return tables + "<cellXfs count='1'>" + xf + "</cellXfs>";
}

TEST(XlsxStylesTest, NumberFormatCodesOfCellFormats)
{
    const struct
    {
        const char* xf;
        const char* code;
    } cases[] = {
        {"<xf numFmtId='0'/>", ""},
        {"<xf numFmtId='9'/>", "0%"},
        {"<xf numFmtId='14'/>", "mm-dd-yy"},
        {"<xf numFmtId='13'/>", "# ?\?/?\?"},
        {"<xf numFmtId='49'/>", "@"},
        {"<xf numFmtId='164'/>", "0.000"},            // the file's own
        {"<xf numFmtId='165'/>", ""},                 // no such format
        {"<xf numFmtId='9' applyNumberFormat='0'/>", ""},
        {"<xf numFmtId='9' applyNumberFormat='maybe'/>", "0%"}, // not a boolean: on
    };
    for (const auto& c : cases)
    {
        // The same table goes with every case, so 164 is found in it and 165 is neither built in
        // nor defined.
        CStylesFile file(WithXf(c.xf, "<numFmts><numFmt numFmtId='164' formatCode='0.000'/></numFmts>"));
        EXPECT_EQ(file.styles->GetNumberFormat(0).ToUtf8(), c.code) << c.xf;
    }
}

TEST(XlsxStylesTest, BadNumberFormatsAndIndexes)
{
    using FrameworkTests::ExpectCheck;
    // Two kinds of error are told apart. Well-formed values that clash or point nowhere, such as a
    // redefined id 14, a repeated 170 or a font index without fonts, mean a corrupt file. Missing
    // or unreadable attributes and an empty fill are XML errors.
    const struct
    {
        const char* content;
        const Korv::CError* error;
    } cases[] = {
        {"<numFmts><numFmt numFmtId='14' formatCode='x'/></numFmts>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<numFmts><numFmt numFmtId='170' formatCode='a'/><numFmt numFmtId='170' formatCode='b'/></numFmts>",
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<numFmts><numFmt formatCode='x'/></numFmts>", &ERR_XML_ERROR},
        {"<numFmts><numFmt numFmtId='x' formatCode='x'/></numFmts>", &ERR_XML_ERROR},
        {"<numFmts><numFmt numFmtId='170'/></numFmts>", &ERR_XML_ERROR},
        {"<cellXfs><xf fontId='0'/></cellXfs>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<cellXfs><xf borderId='3'/></cellXfs>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<fills><fill/></fills>", &ERR_XML_ERROR},
    };
    // Building the object is enough to fail: indexes in the cell formats are checked on loading,
    // not when a format is first asked for.
    for (const auto& c : cases)
        ExpectCheck([&] { CStylesFile file(c.content); }, *c.error);

    CTempFolder folder;
    // A well-formed part with the wrong root element is refused as corrupt.
    ExpectCheck([&] { OXml::CXlsxStyles(WriteText(folder, u"s.xml", Part("worksheet", "")), nullptr); },
                Quillex::ERR_QLX_FILE_CORRUPT);

    // Without a styles part there are no cell formats to ask for; with one, only its own.
    OXml::CXlsxStyles none({}, nullptr);
    Text::CBlockFormat block;
    Text::CCharFormat font;
    ExpectCheck([&] { none.GetCellFormats(0, block, font); }, Quillex::ERR_QLX_FILE_CORRUPT);
    ExpectCheck([&] { none.GetNumberFormat(0); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // With a single format only index 0 is valid, so both the next index and a negative one must
    // fail.
    CStylesFile one(WithXf("<xf/>"));
    ExpectCheck([&] { one.styles->GetNumberFormat(1); }, Quillex::ERR_QLX_FILE_CORRUPT);
    ExpectCheck([&] { one.styles->GetNumberFormat(-1); }, Quillex::ERR_QLX_FILE_CORRUPT);
}

// A font element read through a cell format, so that the fonts table is exercised too.
Text::CCharFormat FontOf(const std::string& font, const std::string& colors = {})
{
    // The font and the cell format are both entry 0 of their tables. The colors element is
    // optional and replaces the indexed palette.
    CStylesFile file(WithXf("<xf fontId='0'/>", colors + "<fonts><font>" + font + "</font></fonts>"));
    Text::CBlockFormat block;
    Text::CCharFormat format;
    file.styles->GetCellFormats(0, block, format);
    return format;
}

TEST(XlsxStylesTest, ReadFont)
{
    using namespace Text;
    // The mask tells which features the element states, the flags which of them are on: <b
    // val='0'/> sets the bold bit in the mask but not in the flags. A vertAlign states subscript
    // and superscript together, as one excludes the other. Unknown values such as 'sideways' or
    // 'big' leave the feature unstated. Halves round away from zero, 10.5 to 11 and -0.5 to -1.
    // Colours keep red in the low byte, so indexed 2, red, is 0x000000FF.
    const struct
    {
        const char* font;
        std::uint32_t flags, mask;
        const char* name;
        int size;
        std::uint32_t color;
    } cases[] = {
        {"<b/>", cfBold, cfBold, "", 0, 0},
        {"<b val='0'/>", 0, cfBold, "", 0, 0},
        {"<i val='true'/><strike val='false'/>", cfItalic, cfItalic | cfStrikeThrough, "", 0, 0},
        {"<u/>", cfUnderline, cfUnderline, "", 0, 0},
        {"<u val='double'/>", cfUnderline, cfUnderline, "", 0, 0},
        {"<u val='none'/>", 0, cfUnderline, "", 0, 0},
        {"<vertAlign val='superscript'/>", cfSuperscript, cfSubscript | cfSuperscript, "", 0, 0},
        {"<vertAlign val='subscript'/>", cfSubscript, cfSubscript | cfSuperscript, "", 0, 0},
        {"<vertAlign val='baseline'/>", 0, cfSubscript | cfSuperscript, "", 0, 0},
        {"<vertAlign val='sideways'/>", 0, 0, "", 0, 0},
        {"<name val=' Calibri '/>", 0, cfFontName, "Calibri", 0, 0},
        {"<sz val='10.5'/>", 0, cfSize, "", 11, 0},
        {"<sz val='-0.5'/>", 0, cfSize, "", -1, 0},
        {"<sz val='big'/>", 0, 0, "", 0, 0},
        {"<color rgb='FF00FF00'/>", 0, cfTextColor, "", 0, 0x0000FF00},
        {"<color indexed='2'/>", 0, cfTextColor, "", 0, 0x000000FF},
        {"<color indexed='16'/>", 0, cfTextColor, "", 0, 0x00000080},
        {"<color indexed='63'/>", 0, cfTextColor, "", 0, 0x00333333},
        {"<color indexed='64'/>", 0, cfTextColor, "", 0, automaticColor},
        {"<color theme='1' indexed='2'/>", 0, cfTextColor, "", 0, 0x000000FF}, // no theme: indexed
        {"<color auto='1'/>", 0, cfTextColor, "", 0, automaticColor},
    };
    for (const auto& c : cases)
    {
        const CCharFormat format = FontOf(c.font);
        EXPECT_EQ(format.Flags, c.flags) << c.font;
        EXPECT_EQ(format.Mask, c.mask) << c.font;
        EXPECT_EQ(format.FontName.ToUtf8(), c.name) << c.font;
        // Size and colour are compared only when the mask has them; the zeros in the other rows
        // are just fillers.
        if (format.Mask & cfSize)
        {
            EXPECT_EQ(format.Size, (measure{unitPoint, c.size})) << c.font;
        }
        if (format.Mask & cfTextColor)
        {
            EXPECT_EQ(format.TextColor, c.color) << c.font;
        }
    }
}

TEST(XlsxStylesTest, OwnIndexedColorsReplaceTheDefaults)
{
    const std::string colors = "<colors><indexedColors><rgbColor rgb='FF112233'/><rgbColor rgb='FF445566'/>"
                               "<rgbColor rgb='FF778899'/></indexedColors></colors>";
    // Indexes count from 0, so 1 is the second entry, FF445566, which becomes 0x665544 once alpha
    // is dropped and red and blue change places.
    EXPECT_EQ(FontOf("<color indexed='1'/>", colors).TextColor, 0x665544u);
    // Index 5 lies past the three entries given. It yields the automatic colour and does not fall
    // back to the default palette.
    EXPECT_EQ(FontOf("<color indexed='5'/>", colors).TextColor, Text::automaticColor);
}

TEST(XlsxStylesTest, DefaultPaletteMatchesOpenpyxl)
{
    // openpyxl's table is an independent transcription of the same default palette.
    const std::string out = CommandOutput("/usr/bin/python3 -c 'from openpyxl.styles.colors import COLOR_INDEX as c; "
                                          "print(\" \".join(c[:64]))'");
    // No output means that Python or the module could not be run, so the test is skipped, not
    // failed.
    if (out.empty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const auto& palette = Quillex::GetDefaultIndexedColors();
    size_t at = 0;
    // Each entry is eight hex digits and a space, hence the step of 9.
    for (size_t i = 0; i < palette.size(); ++i, at += 9)
    {
        // Stops the test if the output is shorter than the palette, before substr or stoul could
        // throw.
        ASSERT_LE(at + 8, out.size());
        const unsigned argb = static_cast<unsigned>(std::stoul(out.substr(at, 8), nullptr, 16));
        // Turns ARGB into the palette's order with red lowest and drops alpha: 00800000 becomes
        // 0x000080.
        const unsigned bgr = (argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16;
        EXPECT_EQ(palette[i], bgr) << "entry " << i;
    }
}

TEST(XlsxStylesTest, BordersFillsAndAlignments)
{
    using namespace Text;
    // Several names share a line style and differ in width only: thin, medium and thick are all
    // style 1, at 1, 2 and 3 pixels. The unknown name "wavy" gives the same result as "none".
    const struct
    {
        const char* style;
        int line, width;
    } borders[] = {
        {"none", 0, 0},   {"thin", 1, 1},         {"medium", 1, 2},        {"dashed", 4, 1},
        {"dotted", 2, 1}, {"thick", 1, 3},        {"double", 7, 1},        {"hair", 4, 1},
        {"mediumDashed", 4, 2}, {"dashDot", 5, 1}, {"mediumDashDot", 5, 2}, {"dashDotDot", 6, 1},
        {"mediumDashDotDot", 6, 2}, {"slantDashDot", 20, 2}, {"wavy", 0, 0},
    };
    for (const auto& b : borders)
    {
        CStylesFile file(WithXf("<xf borderId='0'/>", std::string("<borders><border><top style='") + b.style +
                                                          "'><color rgb='FF0000FF'/></top></border></borders>"));
        CBlockFormat block;
        CCharFormat font;
        file.styles->GetCellFormats(0, block, font);
        // The border bit is set even for "none", so a stated absence of a line differs from a
        // border not mentioned at all. The colour is kept in that case too.
        EXPECT_EQ(block.Mask, bfBorderTop) << b.style;
        EXPECT_EQ(block.Borders[borderTop].Style, b.line) << b.style;
        // A border without a line has a width without a unit; the others are measured in pixels.
        EXPECT_EQ(block.Borders[borderTop].Width, (measure{b.line ? unitPixel : unitNone, b.width})) << b.style;
        EXPECT_EQ(block.Borders[borderTop].Color, 0xFF0000u) << b.style;
    }

    // "general" states an alignment of 0, while the unknown "middle" leaves the alignment bit
    // clear, which -1 marks here.
    const struct
    {
        const char* horizontal;
        int alignment; // -1: none set
    } alignments[] = {
        {"general", 0}, {"left", alignLeft}, {"center", alignCenter}, {"right", alignRight},
        {"fill", alignJustify}, {"justify", alignJustify}, {"centerContinuous", alignCenter},
        {"distributed", alignJustify}, {"middle", -1},
    };
    for (const auto& a : alignments)
    {
        CStylesFile file(WithXf(std::string("<xf><alignment horizontal='") + a.horizontal + "'/></xf>"));
        CBlockFormat block;
        CCharFormat font;
        file.styles->GetCellFormats(0, block, font);
        EXPECT_EQ((block.Mask & bfAlignment) != 0, a.alignment >= 0) << a.horizontal;
        if (a.alignment >= 0)
        {
            EXPECT_EQ(block.Alignment, a.alignment) << a.horizontal;
        }
    }

    // Borders first, then the fill colour and the alignment on top; diagonals by their switches.
    CStylesFile file(
        "<fills><fill><patternFill patternType='none'/></fill><fill><patternFill patternType='solid'>"
        "<fgColor rgb='FF00FF00'/><bgColor rgb='FFFF0000'/></patternFill></fill><fill><patternFill "
        "patternType='gray125'><fgColor rgb='FF00FF00'/><bgColor rgb='FFFF0000'/></patternFill></fill>"
        "<fill><gradientFill><stop position='0'><color rgb='FF0000FF'/></stop></gradientFill></fill></fills>"
        "<borders><border diagonalUp='1'><left style='thin'/><diagonal style='thick'/></border></borders>"
        "<cellXfs><xf fillId='1' borderId='0' applyAlignment='1'><alignment horizontal='right'/></xf>"
        "<xf fillId='2'/><xf fillId='3'/><xf fillId='0'/><xf fillId='1' applyFill='false'/></cellXfs>");
    // One row per cell format, in file order. A solid fill takes its foreground, green; the
    // gray125 pattern takes its background, red, stored as 0x0000FF; a gradient takes the colour
    // of its stop, blue. The pattern "none" and applyFill='false' give no background. Border bits
    // are bfBorderTop shifted by the border's index, and only the upward diagonal appears because
    // only diagonalUp is set.
    const struct
    {
        std::uint32_t mask, background;
    } expected[] = {
        {bfBorderTop << borderLeft | bfBorderTop << borderDiagonalUp | bfBackgroundColor | bfAlignment, 0x00FF00},
        {bfBackgroundColor, 0x0000FF},
        {bfBackgroundColor, 0xFF0000},
        {0, 0},
        {0, 0},
    };
    // The count must match both the xf elements above and the rows of expected.
    for (int i = 0; i < 5; ++i)
    {
        CBlockFormat block;
        CCharFormat font;
        file.styles->GetCellFormats(i, block, font);
        EXPECT_EQ(block.Mask, expected[i].mask) << i;
        if (block.Mask & bfBackgroundColor)
        {
            EXPECT_EQ(block.BackgroundColor, expected[i].background) << i;
        }
    }
}

// Builds a format for the write cases. A feature in the mask but not in the flags is stated as
// off; name, size and colour count only if their mask bit is set.
Text::CCharFormat Format(std::uint32_t flags, std::uint32_t mask, const char16_t* name = u"",
                         Text::measure size = {}, std::uint32_t color = 0)
{
    Text::CCharFormat format;
    format.Flags = flags;
    format.Mask = mask;
    format.FontName = name;
    format.Size = size;
    format.TextColor = color;
    return format;
}

TEST(XlsxStylesTest, WriteFontReplacesOnlyTheFeaturesItHolds)
{
    using namespace Text;
    // Writing a font needs no cell formats, so styles without a part will do.
    OXml::CXlsxStyles styles({}, nullptr);
    // Elements for features outside the mask, such as family or scheme, must stay as they are. The
    // root decides the name of the font element: rFont in rPr, name in font. A sub- or superscript
    // bit in the mask with neither flag set writes 'baseline'. Sizes are converted to points, 240
    // twips to 12, and colours are written with a zero alpha.
    const struct
    {
        const char* root;
        const char* before;
        CCharFormat format;
        const char* after;
    } cases[] = {
        {"rPr", "<rFont val='Arial'/><family val='2'/><b/>",
         Format(0, cfBold), "<rFont val='Arial'/><family val='2'/><b val='false'/>"},
        {"rPr", "<scheme val='minor'/>", Format(0, cfFontName, u"Cambria"),
         "<scheme val='minor'/><rFont val='Cambria'/>"},
        {"font", "", Format(0, cfFontName, u"Cambria"), "<name val='Cambria'/>"},
        {"rPr", "", Format(cfUnderline | cfSuperscript, cfUnderline | cfSubscript | cfSuperscript),
         "<vertAlign val='superscript'/><u val='single'/>"},
        {"rPr", "<u/>", Format(0, cfUnderline | cfSubscript), "<vertAlign val='baseline'/><u val='none'/>"},
        {"rPr", "<sz val='9'/>", Format(0, cfSize, u"", {unitTwip, 240}), "<sz val='12'/>"},
        {"rPr", "", Format(0, cfTextColor, u"", {}, 0x0000FF00), "<color rgb='0000FF00'/>"},
        {"rPr", "<color theme='1'/>", Format(0, cfTextColor, u"", {}, automaticColor), "<color auto='true'/>"},
    };
    for (const auto& c : cases)
    {
        CXMLMemoryDocument document(OXml::SpreadsheetMLNamespaces);
        // The default namespace on the root also covers the children, which can then be written
        // without prefixes.
        CXMLElement element = document.LoadXml(CUnicodeString::FromUtf8(
            "<" + std::string(c.root) + " xmlns='" + mainNs + "'>" + c.before + "</" + c.root + ">"));
        styles.WriteFont(c.format, element);
        // Spells the children out in document order with their attributes, so that one string
        // comparison covers names, values and order.
        CUnicodeString children;
        for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        {
            children += u"<" + child.GetName();
            for (int i = 0; i < child.GetCount(); ++i)
                children += u" " + child.GetName(i) + u"='" + child.GetValue(i) + u"'";
            children += u"/>";
        }
        EXPECT_EQ(children.ToUtf8(), c.after) << c.before;
        // What was written reads back as the format's features.
        const CCharFormat back = styles.ReadFont(element);
        // Only the bits of the format's mask are compared, since elements that were kept add their
        // own: in the first case the Arial rFont is read back as well.
        EXPECT_EQ(back.Mask & c.format.Mask, c.format.Mask) << c.before;
        // This compares the on/off effects; name, size and colour values are covered by the text
        // comparison above.
        EXPECT_EQ(back.Flags & c.format.Mask & cfEffects, c.format.Flags & c.format.Mask & cfEffects) << c.before;
    }
}
} // namespace
