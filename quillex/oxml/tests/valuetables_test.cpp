// The value tables: exact names, first match wins both ways, ARGB colours.
#include "oxml/oxmlvaluetables.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;
using ValueOperation = bool (*)(const CUnicodeString&, int&);
using NameOperation = CUnicodeString (*)(int);

TEST(OXmlValueTables, ValueOfName)
{
    // Names must match exactly: 'Single' and ' single' are not found because neither case nor
    // spaces are evened out. Rows that are not found expect -7, the value set before the call,
    // which shows that a failed lookup leaves the output alone.
    struct Case
    {
        ValueOperation operation;
        const char16_t* name;
        bool found;
        int value;
    } cases[] = {
        {&OXml::GetBorderStyleValue, u"single", true, 1},
        {&OXml::GetBorderStyleValue, u"Single", false, -7},
        {&OXml::GetBorderStyleValue, u" single", false, -7},
        {&OXml::GetBorderStyleValue, u"inset", true, 24},
        {&OXml::GetNumberFormatValue, u"russianLower", true, 2},
        {&OXml::GetNumberFormatValue, u"bullet", true, 6},
        {&OXml::GetVerticalAlignValue, u"subscript", true, 2},
        {&OXml::GetVerticalAlignValue, u"superscript", true, 1},
        {&OXml::GetAutoNumberSchemeValue, u"hindiAlpha1Period", true, 40},
        {&OXml::GetAutoNumberSchemeValue, u"arabicPeriod", true, 8},
        {&OXml::GetAutoNumberSchemeValue, u"romanUcPeriod", true, 15},
        {&OXml::GetThemeFontValue, u"minorHAnsi", true, 7},
        {&OXml::GetPlaceholderTypeValue, u"pic", true, 15},
        {&OXml::GetCellTypeValue, u"inlineStr", true, 2},
        {&OXml::GetCellBorderStyleValue, u"slantDashDot", true, 13},
        {&OXml::GetHorizontalAlignValue, u"distributed", true, 7},
        {&OXml::GetHeaderFooterTypeValue, u"first", true, 2},
        {&OXml::GetHighlightColorValue, u"none", true, 16},
        {&OXml::GetTextAlignValue, u"thaiDist", true, 6},
    };
    for (const Case& c : cases)
    {
        // Set again for each case, so a result from an earlier row cannot pass for this one.
        int value = -7;
        EXPECT_EQ(c.operation(c.name, value), c.found) << CUnicodeString(c.name).ToUtf8();
        EXPECT_EQ(value, c.value) << CUnicodeString(c.name).ToUtf8();
    }
}

TEST(OXmlValueTables, EmptyNameIsInNoTable)
{
    // An empty name must be reported as not found by each lookup listed, with the caller's value
    // kept. A new table should be added to this list.
    for (ValueOperation operation :
         {&OXml::GetBorderStyleValue, &OXml::GetJustificationValue, &OXml::GetNumberFormatValue,
          &OXml::GetVerticalMergeValue, &OXml::GetLineRuleValue, &OXml::GetVerticalAlignValue,
          &OXml::GetStyleTypeValue, &OXml::GetWidthTypeValue, &OXml::GetThemeFontValue,
          &OXml::GetHighlightColorValue, &OXml::GetPlaceholderTypeValue, &OXml::GetTextAlignValue,
          &OXml::GetAutoNumberSchemeValue, &OXml::GetCellTypeValue, &OXml::GetCellBorderStyleValue,
          &OXml::GetHorizontalAlignValue, &OXml::GetHeaderFooterTypeValue})
    {
        int value = 99;
        EXPECT_FALSE(operation(u"", value));
        EXPECT_EQ(value, 99);
    }
}

TEST(OXmlValueTables, NameOfValueIsTheFirstEntry)
{
    // The tables are not one to one, so a name may change on a round trip. 'russianLower' reads as
    // 2, but 2 is written as 'lowerLetter'. 'bullet' reads as 6, yet 7 and 8 are written as
    // 'bullet' too.
    struct Case
    {
        NameOperation operation;
        int value;
        const char16_t* name;
    } cases[] = {
        {&OXml::GetBorderStyleName, 0, u"nil"},         {&OXml::GetBorderStyleName, 1, u"single"},
        {&OXml::GetNumberFormatName, 2, u"lowerLetter"}, {&OXml::GetNumberFormatName, 3, u"upperLetter"},
        {&OXml::GetNumberFormatName, 7, u"bullet"},      {&OXml::GetNumberFormatName, 8, u"bullet"},
        {&OXml::GetStyleTypeName, 0, u"paragraph"},      {&OXml::GetVerticalMergeName, 1, u"restart"},
        {&OXml::GetAutoNumberSchemeName, 40, u"hindiAlpha1Period"}, {&OXml::GetWidthTypeName, 2, u"dxa"},
        {&OXml::GetJustificationName, 3, u"both"},       {&OXml::GetLineRuleName, 2, u"atLeast"},
        {&OXml::GetHighlightColorName, 15, u"lightGray"}, {&OXml::GetTextAlignName, 0, u"ctr"},
        {&OXml::GetCellTypeName, 5, u"str"},             {&OXml::GetVerticalAlignName, 2, u"subscript"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.operation(c.value), c.name) << c.value;
    // A value without a name throws, unlike an unknown name, which only returns false. Both a
    // value past the table and a negative one are tried.
    EXPECT_THROW(OXml::GetJustificationName(4), Korv::CInternalError);
    EXPECT_THROW(OXml::GetBorderStyleName(-1), Korv::CInternalError);
}

TEST(OXmlValueTables, ArgbColor)
{
    OXml::CArgbColor color;
    // A failed parse ends the test here, since the checks below would read a colour that was never
    // filled in.
    ASSERT_TRUE(OXml::ParseArgbColor(u"FF102030", color));
    EXPECT_EQ(color.alpha, 255);
    // The text runs alpha, red, green, blue, but the number holds red in its lowest byte. FF102030
    // therefore gives alpha 255 and colour 0x302010.
    EXPECT_EQ(color.color, 0x30u << 16 | 0x20u << 8 | 0x10u);
    EXPECT_EQ(OXml::FormatArgbColor(color.alpha, color.color), u"FF102030");
    // Alpha 0x0a keeps its leading zero, and the colour bytes are turned round: 0xabcdef has red
    // EF, green CD and blue AB.
    EXPECT_EQ(OXml::FormatArgbColor(0x0a, 0xabcdef), u"0AEFCDAB");
    // Exactly eight hex digits are accepted. The two texts with a sign have the right length, so a
    // length check alone would let them through.
    for (const char16_t* bad : {u"102030", u"FF1020300", u"FF10203G", u"+F102030", u"FF-12030", u""})
    {
        // Both fields start with marker values to show that a refused text changes neither of
        // them.
        OXml::CArgbColor untouched{7, 9};
        EXPECT_FALSE(OXml::ParseArgbColor(bad, untouched)) << CUnicodeString(bad).ToUtf8();
        EXPECT_EQ(untouched.alpha, 7);
        EXPECT_EQ(untouched.color, 9u);
    }
}

TEST(OXmlValueTables, StringHelpers)
{
    Korv::CArray<CUnicodeString> items;
    // Two spaces in a row give three items, so the empty piece between them is kept and not merged
    // away.
    SplitString(items, u"a  b", u' ', 0);
    EXPECT_EQ(items.GetSize(), 3);
    EXPECT_FALSE(DiffersFromLiteral(u"abc", u"abc"));
    // A literal that merely begins with the text still differs, so the comparison covers the full
    // length.
    EXPECT_TRUE(DiffersFromLiteral(u"abc", u"abcd"));
}
} // namespace
