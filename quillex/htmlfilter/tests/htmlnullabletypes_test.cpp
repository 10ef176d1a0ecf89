/*
 * Checks the values behind HTML attributes that may be null: colours, lengths, keywords, integers,
 * strings and string lists. Most checks run through tables: a value is set from a text, asked
 * whether it is null, and only then compared with the expected number. Text that cannot be read
 * makes the value null and does not throw. Writing back through ToText has expectations of its
 * own, because it is not the exact inverse of reading: a percentage is read but written as
 * nothing. The tables mark null with -1, so no row can expect -1 as a real value.
 */
#include "htmlfilter/htmlnullabletypes.h"

#include <win/platform.h>

#include <gtest/gtest.h>

#include <string>

using Korv::CUnicodeString;

namespace
{
CUnicodeString U(const char* s)
{
    return CUnicodeString::FromUtf8(s);
}

// Sixty-four bits wide, so that -1 stays apart from the colours, which are compared as
// non-negative numbers.
constexpr std::int64_t null = -1;

TEST(HtmlNullableTypes, Colors)
{
    // Red sits in the lowest byte: "#F00" gives 0x0000FF, and rgb(0,128,255) gives 0xFF8000, which
    // is blue FF, green 80, red 00. Colour names ignore case, but the rgb keyword must be in lower
    // case. A component of 256 comes out as 0 and does not make the colour null. The last two rows
    // ask the platform at run time, since system colours differ between machines.
    struct
    {
        const char* text;
        std::int64_t colorref;
    } cases[] = {
        {"#F00", 0x0000FF},
        {"#ff000", null},
        {"#ff0000 !important", 0x0000FF},
        {"#GG0000", null},
        {"Red", 0x0000FF},
        {"RED", 0x0000FF},
        {"lightgray", null},
        {"lightgrey", 0xD3D3D3},
        {"darkseagreen", 0x8BBC8F},
        {"Transparent", null},
        {"", null},
        {"rgb(0,128,255)", 0xFF8000},
        {"RGB(0,128,255)", null},
        // the rgb() form may hold spaces; a malformed one is no colour at all
        {"rgb(1, 2, 3)", 0x030201},
        {"rgb( 1 ,2, 3 ) !important", 0x030201},
        {"rgb(256,0,0)", 0x000000},
        {"rgb(1,2)", null},
        {"rgb(1,,3)", null},
        {"rgb(a,b,c)", null},
        {"rgb(1,2,3", null},
        {"buttonface", Platform::GetSysColor(15)},
        {"WindowText", Platform::GetSysColor(8)},
    };
    for (const auto& c : cases)
    {
        Html::CNullableColor color;
        color.SetFromText(U(c.text));
        // GetValue is evaluated only for a colour that holds one; the cast brings both branches to
        // the same 64-bit type.
        EXPECT_EQ(color.IsNull() ? null : static_cast<std::int64_t>(color.GetValue()), c.colorref) << c.text;
    }
    // Pins the size of the name table, so adding or removing a colour name means changing this
    // number too.
    EXPECT_EQ(Html::GetNamedColorCount(), 174);
    Html::CNullableColor blue;
    // The bytes are swapped on the way out: FF in the third byte is blue, which the text puts
    // last.
    blue.SetValue(0x00FF0000);
    EXPECT_EQ(blue.ToText().ToUtf8(), "#0000FF");
    // Writing a null colour throws; it does not give an empty text.
    EXPECT_THROW(Html::CNullableColor().ToText(), Korv::CInternalError);
}

TEST(HtmlNullableTypes, LengthsReadAndWritten)
{
    // A bare number is a font size step and is accepted from 1 to 7, so 0, 8 and 12 are null.
    // Inches, centimetres and millimetres are multiplied by 1000 into a finer unit, 2cm becoming
    // 2000, while points, pixels, picas and percentages keep their number. "1.5cm" is null because
    // the number must be whole, "pt" because it has none.
    struct
    {
        const char* text;
        int unit; // -1: null
        int value;
    } reads[] = {
        {"x-large", Text::unitFontSizeStep, 6}, {"XX-Small", Text::unitFontSizeStep, 1},
        {"7", Text::unitFontSizeStep, 7},       {"0", -1, 0},
        {"8", -1, 0},                           {"12", -1, 0},
        {"150%", Text::unitPercent, 150},       {"12pt", Text::unitPoint, 12},
        {"12PX", Text::unitPixel, 12},          {"1in", Text::unitThousandthInch, 1000},
        {"2cm", Text::unitThousandthCm, 2000},  {"3mm", Text::unitMicrometre, 3000},
        {"2pc", Text::unitPica, 2},             {"1.5cm", -1, 0},
        {"2em", -1, 0},                         {"pt", -1, 0},
        {"", -1, 0},
    };
    for (const auto& c : reads)
    {
        Html::CNullableLength length;
        length.SetFromText(U(c.text));
        if (c.unit < 0)
        {
            EXPECT_TRUE(length.IsNull()) << c.text;
            continue;
        }
        // An assertion and not an expectation: it ends the test before GetValue is asked of a null
        // length.
        ASSERT_FALSE(length.IsNull()) << c.text;
        EXPECT_EQ(length.GetValue().Unit, c.unit) << c.text;
        EXPECT_EQ(length.GetValue().Value, c.value) << c.text;
    }
    // The number is cut to a whole one: 1500 thousandths of an inch become "1in", and 240 twips,
    // at 20 to the point, become "12pt". A percentage or a value without a unit gives an empty
    // text and no exception.
    struct
    {
        Text::measure m;
        const char* text;
    } writes[] = {
        {{Text::unitThousandthInch, 1500}, "1in"}, {{Text::unitFontSizeStep, 4}, "medium"},
        {{Text::unitNone, 9}, ""},                 {{Text::unitPercent, 150}, ""},
        {{Text::unitThousandthCm, 1500}, "1cm"},   {{Text::unitPixel, 3}, "3px"},
        {{Text::unitTwip, 240}, "12pt"},
    };
    for (const auto& c : writes)
    {
        Html::CNullableLength length;
        length.SetValue(c.m);
        EXPECT_EQ(length.ToText().ToUtf8(), c.text) << c.m.Unit << " " << c.m.Value;
    }
    Html::CNullableLength outside;
    // SetValue accepts a step beyond 7; the range is enforced only when the step is turned into a
    // keyword.
    outside.SetValue({Text::unitFontSizeStep, 8});
    EXPECT_THROW(outside.ToText(), Korv::CInternalError);
}

TEST(HtmlNullableTypes, KeywordTables)
{
    // Codes belong to their own attribute: 8 is square for a list, rows for rules and vsides for a
    // frame. List types are told apart by case, "A" being 3 and "a" 2, so "Square" is null, while
    // "Groove" and "BOX" match in capitals. The style "none" is the value 0, not null.
    struct
    {
        const char* kind;
        const char* text;
        int code; // -1: null
    } cases[] = {
        {"list", "A", 3},         {"list", "a", 2},         {"list", "I", 5},      {"list", "i", 4},
        {"list", "Square", -1},   {"list", "square", 8},    {"list", "", -1},      {"style", "Groove", 22},
        {"style", "double", 19},  {"style", "none", 0},     {"style", "wavy", -1}, {"rules", "rows", 8},
        {"rules", "groups", 3},   {"frame", "vsides", 8},   {"frame", "BOX", 4},   {"frame", "x", -1},
        {"width", "thin", Html::CBorderWidth::kindThin},    {"width", "Medium", Html::CBorderWidth::kindMedium},
        {"width", "3px", Html::CBorderWidth::kindExplicit}, {"width", "wide", -1},
        {"int", "-12", -12},      {"int", "12px", -1},      {"int", "", -1},
    };
    for (const auto& c : cases)
    {
        const std::string kind = c.kind;
        const CUnicodeString text = U(c.text);
        int code = -1;
        // Generic because each kind has its own class; a null value leaves code at -1.
        auto take = [&code](const auto& value)
        {
            if (!value.IsNull())
                code = value.GetValue();
        };
        if (kind == "list")
        {
            Html::CNullableListType v;
            v.SetFromText(text);
            take(v);
        }
        else if (kind == "style")
        {
            Html::CNullableBorderStyle v;
            v.SetFromText(text);
            take(v);
        }
        else if (kind == "rules")
        {
            Html::CNullableTableRules v;
            v.SetFromText(text);
            take(v);
        }
        else if (kind == "frame")
        {
            Html::CNullableTableFrame v;
            v.SetFromText(text);
            take(v);
        }
        else if (kind == "int")
        {
            Html::CNullableInt v;
            v.SetFromText(text);
            take(v);
        }
        else
        {
            // Any kind not named above ends up here, so a new kind needs a branch before this one.
            // The value is a structure, and only its kind is compared, not the 3 of "3px".
            Html::CNullableBorderWidth v;
            v.SetFromText(text);
            if (!v.IsNull())
                code = v.GetValue().kind;
        }
        EXPECT_EQ(code, c.code) << c.kind << " " << c.text;
    }
    auto styleText = [](int code)
    {
        Html::CNullableBorderStyle s;
        s.SetValue(code);
        return s.ToText().ToUtf8();
    };
    EXPECT_EQ(styleText(22), "groove");
    // Two codes share one keyword: "double" is read as 19, yet 9 is written as "double" too, so a
    // code need not survive a trip through text.
    EXPECT_EQ(styleText(9), "double");
    EXPECT_EQ(styleText(18), "solid");
    EXPECT_THROW(styleText(25), Korv::CInternalError);
    EXPECT_EQ(Html::GetListTypeName(7).ToUtf8(), "circle");
    // An unknown list type gives an empty name, where an unknown border style throws.
    EXPECT_EQ(Html::GetListTypeName(42).ToUtf8(), "");
    EXPECT_EQ(Html::FindHtmlListType(u"Disc"), -1);
}

TEST(HtmlNullableTypes, StringsAndLists)
{
    Html::CNullableString s;
    // A carriage return with its line feed counts as one break, so each of the three line endings
    // becomes a single U+2028.
    s.SetFromBstrNormalized(U("a\r\nb\nc\rd"));
    EXPECT_EQ(s.GetValue(), CUnicodeString(u"a\u2028b\u2028c\u2028d"));
    s.SetFromBstr(CUnicodeString());
    EXPECT_FALSE(s.IsNull()); // an empty text is a value
    s.SetFromBstr(std::nullopt);
    EXPECT_TRUE(s.IsNull());
    EXPECT_THROW(s.GetValue(), Korv::CInternalError);

    Html::CNullableStringList list;
    // Empty pieces are dropped, which leaves two items here. When nothing is left, as with ",,",
    // the list becomes null and not an empty list.
    list.SetFromBstr(U("a,,b,"));
    ASSERT_FALSE(list.IsNull());
    EXPECT_EQ(list.GetValue().GetSize(), 2);
    list.SetFromBstr(U(",,"));
    EXPECT_TRUE(list.IsNull());
}
} // namespace
