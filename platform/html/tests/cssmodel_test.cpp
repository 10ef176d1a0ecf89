/*
 * Checks the style model by parsing short CSS texts and comparing what its getters return.
 * Declarations go through a table of cases, with a few direct checks of flags and text. Whole
 * sheets are checked by the selectors of the rules that remain after parsing.
 */
#include <html/cssmodel.h>

#include <gtest/gtest.h>

#include <string>

using HtmlEngine::CStyleDeclaration;
using HtmlEngine::CStyleSheet;

namespace
{
// Gives a missing value a visible form, so the table can tell it apart from an empty string.
std::string Value(const HtmlEngine::COptionalText& v)
{
    return v ? v->ToUtf8() : "(null)";
}

TEST(CssModel, ShorthandsExpandIntoTheValuesTheGettersGive)
{
    // Values with fewer than four parts follow the CSS order top, right, bottom, left. In "1px 2px
    // 3px" the left side has no part of its own and takes the right one, 2px; "red blue" therefore
    // reads back as "red blue red blue".
    struct
    {
        const char* css;
        const char* property; // a longhand, or one of the all-sides border getters
        const char* value;
    } cases[] = {
        {"border: 1px solid red", "border-left-width", "1px"},
        {"border: 1px solid red", "border-top-style", "solid"},
        {"border: thick double rgb(1, 2, 3)", "border-bottom-color", "rgb(1, 2, 3)"},
        {"border: 1px solid red", "all-color", "red"},
        {"border-top: dotted", "border-top-style", "dotted"},
        {"border-top: dotted", "all-style", "(null)"}, // the other sides are unset
        {"border-color: red blue", "all-color", "red blue red blue"},
        {"border-width: 1px 2px 3px", "border-left-width", "2px"},
        {"border: 1px solid; border-left-color: green", "border-left-color", "green"},
        {"font: bold 10pt 'Times New Roman', serif", "font-family", "'Times New Roman', serif"},
        {"font: 12px", "font-size", "12px"},
        {"background: url(a.png) no-repeat #fff", "background-color", "#fff"},
        {"COLOR : Red !important", "color", "Red"},
        {"color: red; color: blue", "color", "blue"},
        {"/* a; b */ color: red", "color", "red"},
        {"font-family: \"a;b\"; color: red", "font-family", "\"a;b\""},
        {"color", "color", "(null)"},
        {"color:", "color", "(null)"},
    };
    for (const auto& c : cases)
    {
        CStyleDeclaration d = CStyleDeclaration::Parse(Korv::CUnicodeString::FromUtf8(c.css).Std());
        std::string p = c.property;
        HtmlEngine::COptionalText v;
        // The two "all-" names are not CSS properties; they select the getters that combine the
        // four sides.
        if (p == "all-color")
            v = d.BorderColor();
        else if (p == "all-style")
            v = d.BorderStyle();
        else
            v = d.GetValue(Korv::CUnicodeString::FromUtf8(p).Std());
        EXPECT_EQ(Value(v), c.value) << c.css << " / " << c.property;
    }
}

TEST(CssModel, TextDecorationFlagsAndCssText)
{
    CStyleDeclaration d = CStyleDeclaration::Parse(u"text-decoration: underline LINE-THROUGH; color: red");
    EXPECT_TRUE(d.TextDecorationUnderline());
    EXPECT_TRUE(d.TextDecorationLineThrough());
    EXPECT_FALSE(d.TextDecorationNone());
    // The text comes back with its letter case kept, although the flags above matched LINE-THROUGH
    // in capitals.
    EXPECT_EQ(d.GetCssText().ToUtf8(), "text-decoration: underline LINE-THROUGH; color: red");
    EXPECT_TRUE(CStyleDeclaration::Parse(u"text-decoration: none").TextDecorationNone());
}

TEST(CssModel, SheetsSkipAtRulesAndKeepSelectorText)
{
    // The comment marks around the rules are passed over. @import ends at its semicolon, while
    // @media and @font-face go with their whole blocks, so the nested p rule does not appear.
    // Rules with empty blocks still count.
    CStyleSheet sheet = CStyleSheet::Parse(u"<!-- @import url(x.css); @media screen { p { color: red } }\n"
                                           u"h1{color:red} p.Note>a:hover{} #Top , .x {font-size:2} -->"
                                           u"@font-face { font-family: x; } td { }");
    std::vector<std::string> selectors;
    for (const auto& rule : sheet.rules)
        selectors.push_back(rule.selectorText.ToUtf8());
    // Tag names are put in capitals, class names, ids and pseudo-classes keep their case, and the
    // spacing around ">" and "," is made uniform.
    const std::vector<std::string> expected = {"H1", "P.Note > A:hover", "#Top, .x", "TD"};
    EXPECT_EQ(selectors, expected);
    EXPECT_EQ(Value(sheet.rules[0].style.Color()), "red");
    // An unclosed block ends the sheet without harm.
    EXPECT_EQ(CStyleSheet::Parse(u"p { color: red").rules.size(), 1u);
}
} // namespace
