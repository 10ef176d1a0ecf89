// Property elements to format records and back, the kept element changed in place.
#include "formattestsupport.h"

#include "general/texttoolsformats.h"

#include <text/formats.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using DocxTests::Canonical;
using Korv::CUnicodeString;
using namespace Text;

// Holds the readers and writers of property elements to tables of small XML cases. A reading case
// pairs an element's content with the mask and values expected of the record; a writing case pairs
// an element before with a writer's call and the element after, and ExpectWrites runs and compares
// it. The fixture builds a styles part from the XML below, and the style test refers to its ids:
// Normal is the default paragraph style, and there is one more paragraph style, one character
// style and one table style. In a record the mask tells which values are set, so it is checked
// along with them.
const std::string styles =
    "<w:style w:type='paragraph' w:default='1' w:styleId='Normal'/>"
    "<w:style w:type='paragraph' w:styleId='Heading1'><w:basedOn w:val='Normal'/>"
    "<w:rPr><w:b/></w:rPr><w:pPr><w:jc w:val='center'/></w:pPr></w:style>"
    "<w:style w:type='character' w:styleId='Marked'><w:rPr><w:highlight w:val='yellow'/><w:i/></w:rPr></w:style>"
    "<w:style w:type='table' w:styleId='Grid'><w:tblPr><w:shd w:val='clear' w:fill='FF0000'/></w:tblPr></w:style>";

// A property element before, the writer's call, the element after.
struct CWriteCase
{
    const char* what;
    std::string before;
    // Changes the element in place. The lambdas in the tables capture locals of their test by
    // reference, so a table has to be run before that test's body ends.
    std::function<void(CXMLElement)> write;
    std::string after;
};

// Test class and styles fixture in one, so test bodies use part, format, Styles() and Element()
// directly. GoogleTest makes a new object for each test, so styles imported or created in one are
// not there in the next.
struct Formatting : testing::Test, DocxTests::CStylesFixture
{
    Formatting() : CStylesFixture(styles) {}
    template <size_t N> void ExpectWrites(const CWriteCase (&cases)[N])
    {
        for (const CWriteCase& c : cases)
        {
            // The lambdas carry no name of their own, so the trace is what tells which case
            // failed.
            SCOPED_TRACE(c.what);
            CXMLElement element = Element(c.before);
            c.write(element);
            EXPECT_EQ(Canonical(element), Canonical(Element(c.after)));
        }
    }
};

// A bit in the mask without its flag means explicitly off: Char(cfUnderline, 0) asks for no
// underline, which is written as w:val='none', while a bit missing from the mask leaves the
// property alone.
CCharFormat Char(std::uint32_t mask, std::uint32_t flags)
{
    CCharFormat format;
    format.Mask = mask;
    format.Flags = flags;
    return format;
}

// The cases fix which of several elements wins. White text, and text in the colour of its own
// shading, read as automaticColor. A highlight beats the shading unless it is 'none'. A later
// w:smallCaps or w:dstrike that is off undoes the w:caps or w:strike before it. w:szCs counts when
// w:sz holds no number. An unreadable colour sets no bit, but an unreadable on/off value, such as
// 'maybe', means on.
TEST_F(Formatting, RunProperties)
{
    struct
    {
        std::string xml;
        // The mask has the properties the element speaks about, flags those of them that are on:
        // <w:b w:val='0'/> puts cfBold in the mask and leaves it out of flags.
        std::uint32_t mask, flags;
        // Red is the lowest byte of a record's colour, so the text 102030 reads as 0x302010. Both
        // colours are compared just where the mask has their bit; a 0 elsewhere is filler.
        std::uint32_t color, background;
        // Kept in the unit of the file, half points: w:sz='24' stays {unitHalfPoint, 24} and is 12
        // points.
        measure size;
        // A plain w:cs name beats the theme font of w:hAnsiTheme, and the theme's " Calibri " is
        // expected without its white space. w:eastAsia alone names no font for the record.
        const char16_t* font;
    } const cases[] = {
        {"<w:color w:val='FFFFFF'/>", cfTextColor, 0, automaticColor, 0, {}, u""},
        {"<w:shd w:val='clear' w:fill='00FF00'/><w:color w:val='00FF00'/>", cfTextColor | cfBackgroundColor, 0,
         automaticColor, 0x00FF00, {}, u""},
        {"<w:color w:val='102030'/>", cfTextColor, 0, 0x302010, 0, {}, u""},
        {"<w:highlight w:val='none'/><w:shd w:fill='FFFF00'/>", cfBackgroundColor, 0, 0, 0x00FFFF, {}, u""},
        {"<w:highlight w:val='darkBlue'/><w:shd w:fill='FFFF00'/>", cfBackgroundColor, 0, 0, 0x800000, {}, u""},
        {"<w:shd w:fill='auto'/><w:color w:val='zz'/>", cfBackgroundColor, 0, 0, automaticColor, {}, u""},
        {"<w:b w:val='0'/><w:i/><w:vanish w:val='off'/><w:caps w:val='on'/>", cfBold | cfItalic | cfHidden | cfAllCaps,
         cfItalic | cfAllCaps, 0, 0, {}, u""},
        {"<w:b w:val='maybe'/>", cfBold, cfBold, 0, 0, {}, u""},
        {"<w:strike/><w:dstrike w:val='false'/><w:caps/><w:smallCaps w:val='0'/>", cfStrikeThrough | cfAllCaps, 0, 0,
         0, {}, u""},
        {"<w:u/>", cfUnderline, 0, 0, 0, {}, u""},
        {"<w:u w:val='double'/>", cfUnderline, cfUnderline, 0, 0, {}, u""},
        {"<w:u w:val='none'/>", cfUnderline, 0, 0, 0, {}, u""},
        {"<w:sz w:val='x'/><w:szCs w:val='22'/>", cfSize, 0, 0, 0, {unitHalfPoint, 22}, u""},
        {"<w:sz w:val='24'/><w:szCs w:val='22'/>", cfSize, 0, 0, 0, {unitHalfPoint, 24}, u""},
        {"<w:vertAlign w:val='superscript'/>", cfSuperscript, cfSuperscript, 0, 0, {}, u""},
        {"<w:vertAlign w:val='subscript'/>", cfSubscript, cfSubscript, 0, 0, {}, u""},
        {"<w:vertAlign w:val='baseline'/>", 0, 0, 0, 0, {}, u""},
        {"<w:rFonts w:hAnsiTheme='minorHAnsi' w:cs='Arial'/>", cfFontName, 0, 0, 0, {}, u"Arial"},
        {"<w:rFonts w:asciiTheme='none' w:hAnsiTheme='minorHAnsi'/>", cfFontName, 0, 0, 0, {}, u"Calibri"},
        {"<w:rFonts w:eastAsia='MS Mincho'/>", 0, 0, 0, 0, {}, u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        // The local record hides the fixture's member of the same name, hence this->.
        const CCharFormat format = this->format.ReadRunProperties(Element("<w:rPr>" + c.xml + "</w:rPr>"));
        EXPECT_EQ(format.Mask, c.mask);
        EXPECT_EQ(format.Flags, c.flags);
        if (c.mask & cfTextColor)
        {
            EXPECT_EQ(format.TextColor, c.color);
        }
        if (c.mask & cfBackgroundColor)
        {
            EXPECT_EQ(format.BackgroundColor, c.background);
        }
        EXPECT_EQ(format.Size, c.size);
        EXPECT_EQ(format.FontName, c.font);
    }
    // Without a theme the theme attributes are not consulted.
    OXml::CWmlFormat plain(&part, nullptr);
    EXPECT_EQ(plain.ReadRunProperties(Element("<w:rPr><w:rFonts w:asciiTheme='minorHAnsi'/></w:rPr>")).Mask, 0u);
    // Reading an empty element gives a record with nothing set, where writing to one throws.
    EXPECT_EQ(plain.ReadRunProperties(CXMLElement()).Mask, 0u);
}

TEST_F(Formatting, ParagraphAndTableProperties)
{
    struct
    {
        std::string xml;
        std::uint32_t mask;
        // A hanging indent is a negative first line: w:hangingChars='200' gives -200 hundredths of
        // a character and goes before a w:firstLine in twips. -2147483648 has no positive
        // counterpart in int, so negating it is refused and no indent is set.
        measure indent;
        // The rule, then the number in w:line. The rule is 1 where w:lineRule is missing or
        // unknown, 2 for atLeast and 3 for exact; a w:lineRule without w:line sets nothing, which
        // reads back as {0, 0}.
        Quillex::CLineSpacing spacing;
    } const cases[] = {
        {"<w:ind w:firstLine='360' w:hanging='720'/>", bfFirstLineIndent, {unitTwip, 360}, {0, 0}},
        {"<w:ind w:left='720' w:hangingChars='200' w:firstLine='5'/>", bfFirstLineIndent, {unitCharHundredth, -200}, {0, 0}},
        {"<w:ind w:hanging='-2147483648'/>", 0, {}, {0, 0}},
        {"<w:ind w:left='720'/>", 0, {}, {0, 0}},
        {"<w:spacing w:before='120' w:line='360'/>", bfLineSpacing, {}, {1, 360}},
        {"<w:spacing w:line='300' w:lineRule='atLeast'/>", bfLineSpacing, {}, {2, 300}},
        {"<w:spacing w:line='280' w:lineRule='exact'/>", bfLineSpacing, {}, {3, 280}},
        {"<w:spacing w:line='240' w:lineRule='odd'/>", bfLineSpacing, {}, {1, 240}},
        {"<w:spacing w:lineRule='exact'/>", 0, {}, {0, 0}},
        {"<w:jc w:val='distribute'/>", 0, {}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const CBlockFormat format = OXml::ReadParagraphProperties(Element("<w:pPr>" + c.xml + "</w:pPr>"));
        EXPECT_EQ(format.Mask, c.mask);
        EXPECT_EQ(format.FirstLineIndent, c.indent);
        EXPECT_EQ(Quillex::GetLineSpacing(format), c.spacing);
    }
    const CBlockFormat justified = OXml::ReadParagraphProperties(
        Element("<w:pPr><w:jc w:val='right'/><w:shd w:fill='auto'/></w:pPr>"));
    EXPECT_EQ(justified.Mask, bfAlignment | bfBackgroundColor);
    EXPECT_EQ(justified.Alignment, alignRight);
    // An automatic fill is a value of its own with its bit set, not the absence of a background.
    EXPECT_EQ(justified.BackgroundColor, automaticColor);

    const CBlockFormat cell = OXml::ReadTableProperties(Element(
        "<w:tcPr><w:tcBorders><w:top w:val='single' w:sz='4' w:color='auto'/><w:tl2br w:val='bogus'/>"
        "<w:bottom w:val='double' w:sz='2147483647' w:color='0000FF'/></w:tcBorders><w:shd w:fill='00FF00'/></w:tcPr>"));
    // Each border has its own bit. The diagonal with the unknown style 'bogus' still counts as
    // given and reads as borderNone.
    EXPECT_EQ(cell.Mask, BorderMaskBit(borderTop) | BorderMaskBit(borderBottom) | BorderMaskBit(borderDiagonalDown) |
                             bfBackgroundColor);
    // w:sz counts eighths of a point and a point is 12700 EMU, so 4 is half a point, 6350.
    EXPECT_EQ(cell.Borders[borderTop], (CBorder{borderSingle, {unitEmu, 6350}, automaticColor}));
    // A width beyond int stays undefined; the border does not.
    EXPECT_EQ(cell.Borders[borderBottom], (CBorder{borderDouble, {}, 0xFF0000}));
    EXPECT_EQ(cell.Borders[borderDiagonalDown].Style, borderNone);
    EXPECT_EQ(cell.BackgroundColor, 0x00FF00u);
}

TEST_F(Formatting, WritersChangeOnlyWhatDiffers)
{
    const std::string rPr = "<w:rPr><w:rFonts w:ascii='Arial' w:hAnsi='Arial' w:cs='Arial'/><w:b/>"
                            "<w:color w:val='FF0000' w:themeColor='accent1'/><w:lang w:val='en-GB'/></w:rPr>";
    // Read from the same XML the first case starts with, so that case's record differs from its
    // element in nothing but the colour set there.
    CCharFormat run = format.ReadRunProperties(Element(rPr));
    const CWriteCase cases[] = {
        {"colour in place, its theme dropped", rPr,
         [&](CXMLElement e) {
             CCharFormat changed = run;
             // Red being the low byte, this is blue and is written as 0000FF. The w:themeColor has
             // to go with the old value, because a theme colour takes precedence over w:val.
             changed.TextColor = 0xFF0000;
             format.WriteRunProperties(changed, nullptr, e);
         },
         "<w:rPr><w:rFonts w:ascii='Arial' w:hAnsi='Arial' w:cs='Arial'/><w:b/><w:color w:val='0000FF'/>"
         "<w:lang w:val='en-GB'/></w:rPr>"},
        {"font over theme fonts", "<w:rPr><w:rFonts w:asciiTheme='minorHAnsi' w:eastAsia='SimSun' w:hint='eastAsia'/></w:rPr>",
         [&](CXMLElement e) {
             // The record carries a font and nothing else. The writer sets w:ascii, w:hAnsi and
             // w:cs and removes w:asciiTheme, which would override the new name, while w:eastAsia
             // and w:hint stay.
             CCharFormat changed;
             changed.FontName = u"Georgia";
             changed.Mask = cfFontName;
             format.WriteRunProperties(changed, nullptr, e);
         },
         "<w:rPr><w:rFonts w:eastAsia='SimSun' w:hint='eastAsia' w:hAnsi='Georgia' w:cs='Georgia' w:ascii='Georgia'/></w:rPr>"},
        {"underline keeps its colour", "<w:rPr><w:u w:val='double' w:color='00FF00'/></w:rPr>",
         [&](CXMLElement e) { format.WriteRunProperties(Char(cfUnderline, 0), nullptr, e); },
         "<w:rPr><w:u w:val='none' w:color='00FF00'/></w:rPr>"},
        {"added children in schema order", "<w:rPr><w:rStyle w:val='x'/><w:i/><w:lang w:val='de'/></w:rPr>",
         [&](CXMLElement e) {
             // Bold, italic and superscript are in mask and flags; size and background have a
             // value instead of a flag. The <w:i/> that already says the same is left as it is,
             // and w:rStyle goes because no style is passed.
             CCharFormat changed = Char(cfBold | cfItalic | cfSize | cfBackgroundColor | cfSuperscript, cfBold | cfItalic | cfSuperscript);
             // 11 points become 22 half points, in w:sz and w:szCs both.
             changed.Size = {unitPoint, 11};
             changed.BackgroundColor = 0x123456;
             format.WriteRunProperties(changed, nullptr, e);
         },
         "<w:rPr><w:b w:val='true'/><w:i/><w:sz w:val='22'/><w:szCs w:val='22'/><w:shd w:fill='563412'/>"
         "<w:vertAlign w:val='superscript'/><w:lang w:val='de'/></w:rPr>"},
        {"a changed indent keeps w:left and w:before", "<w:pPr><w:spacing w:before='120' w:line='240'/>"
                                                        "<w:ind w:left='720' w:firstLine='0' w:firstLineChars='0'/></w:pPr>",
         [&](CXMLElement e) {
             CBlockFormat changed;
             // -360 replaces the zero first line by w:hanging='360'. w:firstLine and
             // w:firstLineChars both have to go, or the character count would go before the new
             // indent when read again.
             changed.FirstLineIndent = {unitTwip, -360};
             changed.Mask = bfFirstLineIndent;
             // This call sets its own bit in the mask, so it comes after the plain assignment
             // above, which would wipe it; the alignment's bit is then added with |=.
             Quillex::SetLineSpacing({3, 300}, changed);
             changed.Alignment = alignCenter;
             changed.Mask |= bfAlignment;
             format.WriteParagraphProperties(changed, nullptr, e);
         },
         "<w:pPr><w:spacing w:before='120' w:line='300' w:lineRule='exact'/><w:ind w:left='720' w:hanging='360'/>"
         "<w:jc w:val='center'/></w:pPr>"},
        {"unchanged justification writes nothing", "<w:pPr><w:ind w:left='720' w:firstLine='0'/><w:jc w:val='right'/></w:pPr>",
         [&](CXMLElement e) {
             CBlockFormat same;
             same.Alignment = alignRight;
             // Equal to what the element says, so even w:firstLine='0' must be left standing.
             same.FirstLineIndent = {unitTwip, 0};
             same.Mask = bfAlignment | bfFirstLineIndent;
             format.WriteParagraphProperties(same, nullptr, e);
         },
         "<w:pPr><w:ind w:left='720' w:firstLine='0'/><w:jc w:val='right'/></w:pPr>"},
        {"one changed cell border", "<w:tcPr><w:tcW w:w='100'/><w:tcBorders><w:top w:val='single' w:sz='4' w:space='0' w:color='auto'/>"
                                    "<w:bottom w:val='single' w:sz='4' w:color='auto'/></w:tcBorders><w:vAlign w:val='top'/></w:tcPr>",
         [&](CXMLElement e) {
             // Starting from the element's own values makes the bottom border, the diagonal and
             // the background the whole difference. The top border's w:space has no field in the
             // record and survives because an unchanged border is not rewritten.
             CBlockFormat changed = OXml::ReadTableProperties(e);
             // 12700 EMU is one point, written as w:sz='8', and 0x0000FF is red, written as
             // FF0000. The bottom border's bit is already in the mask from the reading.
             changed.Borders[borderBottom] = {borderDouble, {unitEmu, 12700}, 0x0000FF};
             changed.Borders[borderDiagonalUp] = {borderSingle, {unitEmu, 6350}, 0};
             changed.Mask |= BorderMaskBit(borderDiagonalUp) | bfBackgroundColor;
             changed.BackgroundColor = 0xFFFFFF;
             format.WriteTableProperties(changed, nullptr, e);
         },
         "<w:tcPr><w:tcW w:w='100'/><w:tcBorders><w:top w:val='single' w:sz='4' w:space='0' w:color='auto'/>"
         "<w:bottom w:val='double' w:sz='8' w:color='FF0000'/><w:tr2bl w:val='single' w:color='000000' w:sz='4'/>"
         "</w:tcBorders><w:shd w:fill='FFFFFF'/><w:vAlign w:val='top'/></w:tcPr>"},
        {"a table gets no diagonal", "<w:tblPr><w:tblW w:w='0' w:type='auto'/><w:tblLook w:val='04A0'/></w:tblPr>",
         [&](CXMLElement e) {
             CBlockFormat changed;
             changed.Borders[borderLeft] = {borderSingle, {unitEmu, 6350}, automaticColor};
             // The record asks for a diagonal, but table borders have no element for one, so just
             // the left border is written, in a new w:tblBorders put at its schema place between
             // w:tblW and w:tblLook.
             changed.Borders[borderDiagonalDown] = {borderSingle, {unitEmu, 6350}, automaticColor};
             changed.Mask = BorderMaskBit(borderLeft) | BorderMaskBit(borderDiagonalDown);
             format.WriteTableProperties(changed, nullptr, e);
         },
         "<w:tblPr><w:tblW w:w='0' w:type='auto'/><w:tblBorders><w:left w:val='single' w:color='auto' w:sz='4'/>"
         "</w:tblBorders><w:tblLook w:val='04A0'/></w:tblPr>"},
    };
    ExpectWrites(cases);
    // A writer changes an existing element and can't make one, so an empty element is an error.
    EXPECT_THROW(format.WriteRunProperties(run, nullptr, CXMLElement()), Korv::CInternalError);
}

TEST_F(Formatting, StyleReferences)
{
    // The import has to come first: the four styles fetched below exist only after it.
    part.ImportStyles(Styles(), format);
    IStyle* normal = Styles()->GetStyle(u"Normal");
    IStyle* heading = Styles()->GetStyle(u"Heading1");
    IStyle* marked = Styles()->GetStyle(u"Marked");
    IStyle* grid = Styles()->GetStyle(u"Grid");
    // A reference is written where the element can hold one. The default paragraph style needs
    // none, so even the old w:pStyle goes. A run can't refer to a paragraph style, nor a cell to a
    // table style, so their formats are written out: bold for Heading1, the fill for Grid. Marked
    // is referred to and its highlight is written as well, but its italic comes through the
    // reference alone.
    const CWriteCase cases[] = {
        {"default paragraph style", "<w:pPr><w:pStyle w:val='Old'/><w:jc w:val='left'/></w:pPr>",
         [&](CXMLElement e) { format.WriteParagraphProperties(CBlockFormat(), normal, e); },
         "<w:pPr><w:jc w:val='left'/></w:pPr>"},
        {"another paragraph style", "<w:pPr><w:jc w:val='left'/></w:pPr>",
         [&](CXMLElement e) { format.WriteParagraphProperties(CBlockFormat(), heading, e); },
         "<w:pPr><w:pStyle w:val='Heading1'/><w:jc w:val='left'/></w:pPr>"},
        // A paragraph style's formats are folded into a run; a character style's highlight too.
        {"run in a paragraph style", "<w:rPr/>",
         [&](CXMLElement e) { format.WriteRunProperties(CCharFormat(), heading, e); }, "<w:rPr><w:b w:val='true'/></w:rPr>"},
        {"run of a character style", "<w:rPr/>",
         [&](CXMLElement e) { format.WriteRunProperties(CCharFormat(), marked, e); },
         "<w:rPr><w:rStyle w:val='Marked'/><w:highlight w:val='yellow'/></w:rPr>"},
        {"table of a table style", "<w:tblPr><w:tblStyle w:val='Old'/></w:tblPr>",
         [&](CXMLElement e) { format.WriteTableProperties(CBlockFormat(), grid, e); },
         "<w:tblPr><w:tblStyle w:val='Grid'/></w:tblPr>"},
        {"cell in a table style", "<w:tcPr/>",
         [&](CXMLElement e) { format.WriteTableProperties(CBlockFormat(), grid, e); },
         "<w:tcPr><w:shd w:fill='FF0000'/></w:tcPr>"},
    };
    ExpectWrites(cases);
    // A paragraph without w:pStyle has the default paragraph style, so that style's id is the
    // answer; runs and tables without a reference give an empty id.
    EXPECT_EQ(format.GetParagraphStyleId(Element("<w:pPr/>")), u"Normal");
    EXPECT_EQ(format.GetParagraphStyleId(Element("<w:pPr><w:pStyle w:val='Heading1'/></w:pPr>")), u"Heading1");
    EXPECT_EQ(format.GetRunStyleId(CXMLElement()), u"");
    EXPECT_EQ(format.GetTableStyleId(CXMLElement()), u"");
    // Created in the collection alone, the style is unknown to the styles part, and writing it
    // throws instead of leaving a reference to nothing.
    IStyle* stranger = Styles()->CreateStyle(u"Stranger");
    EXPECT_THROW(format.WriteRunProperties(CCharFormat(), stranger, Element("<w:rPr/>")), Korv::CInternalError);
}

TEST(WmlColors, TextFormsAndHighlights)
{
    // 7 is an arbitrary mark that shows a failed parse leaves the caller's colour untouched.
    std::uint32_t color = 7;
    EXPECT_FALSE(OXml::ParseWmlColor(u"green", color));
    EXPECT_EQ(color, 7u);
    EXPECT_TRUE(OXml::ParseWmlColor(u"auto", color));
    EXPECT_EQ(color, automaticColor);
    EXPECT_EQ(OXml::FormatWmlColor(automaticColor), u"auto");
    EXPECT_EQ(OXml::FormatWmlColor(0x563412), u"123456");
    // The sixteen values 0 to 15 must come back from their colours unchanged, which also means no
    // two of them share a colour.
    for (int value = 0; value < 16; ++value)
        EXPECT_EQ(OXml::GetHighlightValue(OXml::GetHighlightColor(value)), value);
    // 16 is the answer for a colour that is no highlight. It has no colour of its own, so a caller
    // must check for it before asking GetHighlightColor, which throws.
    EXPECT_EQ(OXml::GetHighlightValue(0x123456), 16);
    EXPECT_THROW(OXml::GetHighlightColor(16), Korv::CInternalError);
}
} // namespace
