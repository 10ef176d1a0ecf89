/*
 * Checks the conversion of CSS and HTML attribute values to internal codes and back: lengths,
 * colours, border styles, table frames and rules, and list types. Each test runs a table of cases
 * in which nullopt or -1 marks text that must be refused. Output variables often start with a
 * value no case expects, so that a call that wrongly writes, or fails to write, is noticed.
 * Writing and reading back is not always lossless, and the tables record what is lost.
 */
#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace HtmlOnLibxml;
using Korv::CUnicodeString;

namespace
{
// Turns a result into text, unit first, so that a failed read and a measure can be compared alike
// and both sides are printed on a mismatch.
std::string Show(const std::optional<Text::measure>& m)
{
    return m ? "{" + std::to_string(m->Unit) + ", " + std::to_string(m->Value) + "}" : "false";
}

std::optional<Text::measure> Length(const char16_t* text)
{
    // No case expects unit 99, so finding it unchanged after a failure shows that the unit was not
    // overwritten.
    Text::measure m{99, 99};
    if (!ParseCssLength(text, m))
    {
        EXPECT_EQ(m.Unit, 99) << "a failed read changed the measure";
        return std::nullopt;
    }
    return m;
}
} // namespace

// A bare number from 1 to 7 is a font size step, the same unit 8 that keywords such as x-large
// give; 0, 8 and larger numbers read as pixels.
TEST(HtmlOnLibxmlValues, LengthsRead)
{
    struct Case
    {
        const char16_t* text;
        std::optional<Text::measure> measure;
    };
    // Inches, millimetres and centimetres are held in thousandths, so 1.5in gives 1500, while
    // points, picas and pixels drop the fraction, so 10.7pt gives 10. Scaling also limits the
    // range: 9999999in would be 9,999,999,000 thousandths, more than a 32-bit int can hold.
    // Blanks, exponents, a second point and a fractional percentage are refused.
    const Case cases[] = {
        {u"12pt", Text::measure{3, 12}},      {u"12PT", Text::measure{3, 12}},
        {u"12", Text::measure{6, 12}},        {u"7", Text::measure{8, 7}},
        {u"1", Text::measure{8, 1}},          {u"0", Text::measure{6, 0}},
        {u"8", Text::measure{6, 8}},          {u"150%", Text::measure{7, 150}},
        {u"x-large", Text::measure{8, 6}},    {u"XX-Small", Text::measure{8, 1}},
        {u"1.5in", Text::measure{2, 1500}},   {u"2.5mm", Text::measure{1, 2500}},
        {u"2cm", Text::measure{10, 2000}},    {u"10.7pt", Text::measure{3, 10}},
        {u"1.5pc", Text::measure{11, 1}},     {u"12.9", Text::measure{6, 12}},
        {u"-3px", Text::measure{6, -3}},      {u"+2.5", Text::measure{6, 2}},
        {u".5in", Text::measure{2, 500}},     {u"1.5em", std::nullopt},
        {u"", std::nullopt},                  {u"px", std::nullopt},
        {u"1e3px", std::nullopt},             {u"1.2.3px", std::nullopt},
        {u" 12px", std::nullopt},             {u"12 px", std::nullopt},
        {u"1.5%", std::nullopt},              {u"99999999999px", std::nullopt},
        {u"9999999in", std::nullopt},         {u"-px", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(Length(c.text)), Show(c.measure)) << CUnicodeString(c.text).ToUtf8();
}

TEST(HtmlOnLibxmlValues, ColoursRead)
{
    struct Case
    {
        const char16_t* text;
        std::optional<COLORREF> color;
    };
    // A COLORREF has red in the low byte, so rgb(255,0,128) is 0x8000FF. Text after a complete
    // colour is ignored, as in "red solid". Colour names match in any case, but the rgb function
    // only in lower case.
    const Case cases[] = {
        {u"#F00", 0x0000FF},
        {u"#ff0000", 0x0000FF},
        {u"red", 0x0000FF},
        {u"Red", 0x0000FF},
        {u"rgb(255,0,0)", 0x0000FF},
        {u"rgb(255,0,128)", 0x8000FF},
        {u"rgb(0, 128, 0)", 0x008000}, // spaces inside the function
        {u"rgb( 1 , 2 , 3 ) solid", 0x030201},
        {u"rgb(256,0,0)", 0x000000}, // the low byte
        {u"#12345g", std::nullopt},
        {u"RGB(255,0,0)", std::nullopt},
        {u"rgb(1,2)", std::nullopt},
        {u"rgb(1,,3)", std::nullopt},
        {u"rgb(a,2,3)", std::nullopt},
        {u"rgba(1,2,3,4)", std::nullopt},
        {u"rgb(1,2,3", std::nullopt},
        {u"#ff00", std::nullopt},
        {u"transparent", std::nullopt},
        {u"Transparent", std::nullopt},
        {u"", std::nullopt},
        {u"red solid", 0x0000FF},
        {u"#fff url(a.png)", 0xFFFFFF},
        {u"lightgray", std::nullopt},
        {u"lightgrey", 0xD3D3D3},
        {u"darkseagreen", 0x8BBC8F},
        {u"none", std::nullopt},
    };
    for (const Case& c : cases)
    {
        // No case expects this value, so a read that reports success without storing a colour
        // fails the comparison.
        COLORREF color = 0x12345678;
        const bool read = ParseCssColor(c.text, color);
        EXPECT_EQ(read, c.color.has_value()) << CUnicodeString(c.text).ToUtf8();
        if (c.color && read)
        {
            EXPECT_EQ(color, *c.color) << CUnicodeString(c.text).ToUtf8();
        }
    }
    // A system colour reads as a colour too.
    COLORREF window = 0;
    // The value depends on the system's settings, so only the success of the read is checked.
    EXPECT_TRUE(ParseCssColor(u"Window", window));
    COLORREF rgb = 7;
    EXPECT_FALSE(ParseRgbColor(u"rgb(1,2)", rgb));
    // Unlike a failed length read, a failed read here does change the output: the 7 has become 0.
    // Callers cannot count on their old colour surviving.
    EXPECT_EQ(rgb, 0u);
}

TEST(HtmlOnLibxmlValues, WrittenValuesReadBack)
{
    struct Case
    {
        Text::measure written;
        const char16_t* text;
        std::optional<Text::measure> readBack;
    };
    // Only whole units are written, so 2500 thousandths of a millimetre become 2mm and read back
    // as 2000. Twips are a twentieth of a point: 240 / 20 = 12pt, which reads back in points and
    // not in twips.
    const Case cases[] = {
        {{1, 2500}, u"2mm", Text::measure{1, 2000}},
        {{2, 1500}, u"1in", Text::measure{2, 1000}},
        {{10, 3000}, u"3cm", Text::measure{10, 3000}},
        {{3, 12}, u"12pt", Text::measure{3, 12}},
        {{6, 40}, u"40px", Text::measure{6, 40}},
        {{11, 2}, u"2pc", Text::measure{11, 2}},
        {{8, 3}, u"small", Text::measure{8, 3}},
        {{5, 240}, u"12pt", Text::measure{3, 12}}, // twips become points
    };
    for (const Case& c : cases)
    {
        CUnicodeString text;
        EXPECT_TRUE(MeasureToCss(c.written, text));
        EXPECT_EQ(text, CUnicodeString(c.text));
        EXPECT_EQ(Show(Length(text.Str())), Show(c.readBack)) << text.ToUtf8();
    }
    // Nothing to write: unit 0, a percentage (no reference), a font size outside the keywords.
    for (Text::measure m : {Text::measure{0, 5}, Text::measure{7, 150}, Text::measure{8, 9}})
    {
        CUnicodeString text = u"kept";
        const bool wrote = MeasureToCss(m, text);
        // Only unit 0 has to return false. For the other two the test fixes just that the text is
        // left alone, not what is returned.
        if (m.Unit == 0)
        {
            EXPECT_FALSE(wrote);
        }
        else
        {
            EXPECT_EQ(text, CUnicodeString(u"kept")) << m.Unit;
        }
    }

    // 0xABCDEF has three different bytes and stands for #EFCDAB, so swapping red and blue on
    // either side would show.
    for (COLORREF color : {COLORREF{0x0000FF}, COLORREF{0x8B0000}, COLORREF{0x000000}, COLORREF{0xABCDEF}})
    {
        CUnicodeString text;
        EXPECT_TRUE(ColorToCss(color, text));
        COLORREF back = 0x12345678;
        EXPECT_TRUE(ParseCssColor(text, back)) << text.ToUtf8();
        EXPECT_EQ(back, color);
    }
    CUnicodeString red;
    ColorToCss(0x0000FF, red);
    EXPECT_TRUE(red.CompareNoCase(u"#ff0000"));

    // Every border style code writes a name that reads back as a code of that name.
    struct Border
    {
        int code;
        const char16_t* name;
        int readBack;
    };
    // Several codes share a name, so a round trip can change the code: 7 and 18 both write solid,
    // which reads back as 1, and 4 writes dashed, which reads back as 3.
    const Border borders[] = {{19, u"double", 19}, {7, u"solid", 1}, {0, u"none", 0},  {22, u"groove", 22},
                              {21, u"ridge", 21},  {24, u"inset", 24}, {23, u"outset", 23}, {4, u"dashed", 3},
                              {18, u"solid", 1},   {6, u"dotted", 2}};
    for (const Border& b : borders)
    {
        EXPECT_EQ(GetBorderStyleName(b.code), CUnicodeString(b.name));
        int code = -1;
        EXPECT_TRUE(FindBorderStyleCode(b.name, code));
        EXPECT_EQ(code, b.readBack);
    }
    // Each code from 0 to 24 must have a name the reader knows; 25 is the first one out of range
    // and throws.
    for (int code = 0; code <= 24; ++code)
    {
        int back = -1;
        EXPECT_TRUE(FindBorderStyleCode(GetBorderStyleName(code), back)) << code;
    }
    int code = -1;
    EXPECT_FALSE(FindBorderStyleCode(u"hidden", code));
    EXPECT_TRUE(FindBorderStyleCode(u"DOUBLE", code));
    EXPECT_THROW(GetBorderStyleName(25), Korv::CInternalError);
}

TEST(HtmlOnLibxmlValues, FramesRulesAndListTypes)
{
    struct Case
    {
        const char16_t* text;
        bool rules;
        int code; // -1: not read
    };
    // The same word can be valid for one attribute only: none is refused as a frame but is 0 as
    // rules, and box is the reverse. all and groups share code 3.
    const Case cases[] = {
        {u"void", false, 0},  {u"above", false, 1}, {u"below", false, 2},  {u"BORDER", false, 3},
        {u"box", false, 4},   {u"hsides", false, 5}, {u"lhs", false, 6},   {u"rhs", false, 7},
        {u"vsides", false, 8}, {u"none", false, -1}, {u"none", true, 0},    {u"all", true, 3},
        {u"groups", true, 3}, {u"cols", true, 5},    {u"Rows", true, 8},    {u"box", true, -1},
    };
    for (const Case& c : cases)
    {
        // Refused cases expect -1 as well, so the comparison below also proves that a failed read
        // leaves code untouched.
        int code = -1;
        const bool read = c.rules ? ParseTableRules(c.text, code) : ParseTableFrame(c.text, code);
        EXPECT_EQ(read, c.code >= 0) << CUnicodeString(c.text).ToUtf8();
        EXPECT_EQ(code, c.code) << CUnicodeString(c.text).ToUtf8();
    }
    EXPECT_EQ(GetListTypeText(3), CUnicodeString(u"A"));
    EXPECT_EQ(GetListTypeText(2), CUnicodeString(u"a"));
    EXPECT_EQ(GetListTypeText(8), CUnicodeString(u"square"));
    // Codes without a list type give an empty text and do not throw, unlike an unknown border
    // style code.
    EXPECT_EQ(GetListTypeText(0), CUnicodeString());
    EXPECT_EQ(GetListTypeText(9), CUnicodeString());
}
