/*
 * Checks how the style collection of a page turns its sheets, fixed table rules, inline
 * declarations and attributes into one combined style per element. The collection is built from
 * the whole page first; elements are then pushed from the root down, each taking over its parent's
 * formatting, and popped on the way back. Compute follows that order for one element, and Feature
 * turns a single property of the result into text for the table of precedence cases. Other tests
 * pin the style names and their shared counter, the node and rule counts, the formats of a whole
 * imported page and the growth in time.
 */
#include "htmlonlibxml/htmlonlibxmlstylecollection.h"

#include "htmlonlibxmltestsupport.h"
#include "htmlonlibxmltestfilter.h"
#include "formatdump.h"
#include "stylerulespage.h"

#include <text/body.h>
#include <text/document.h>
#include <text/style.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace HtmlOnLibxml;
using Korv::CUnicodeString;

namespace
{
Korv::CPtr<Text::ITextDocument> NewDocument()
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    document->CreateBody();
    return document;
}

// The element's ancestors from the root down, the element last.
std::vector<CHtmlItem> PathTo(const CHtmlItem& element)
{
    // The walk ends at the first parent that is no element, and each ancestor goes in at the
    // front. The order matters because a pushed element inherits from the one pushed before it.
    std::vector<CHtmlItem> path;
    for (CHtmlItem up = element; up.GetType() == itemElement; up.GetParent(up))
        path.insert(path.begin(), up);
    return path;
}

// Holds copies of the formats, since the document and the collection they come from end with
// Compute.
struct CComputed
{
    Text::CCharFormat chars;
    Text::CBlockFormat block;
    std::string name;
};

// Enters every element from the root down to the one with the id, as the import walk does, the
// element itself with the given attribute formatting.
CComputed Compute(const std::string& html, bool parseStyles, const std::string& id,
                  const Text::CCharFormat& attributeChars = {},
                  const std::function<void(CHtmlOnLibxmlStyleCollection&)>& prepare = nullptr)
{
    auto page = HtmlOnLibxmlTests::ParsePage(html);
    auto document = NewDocument();
    CHtmlOnLibxmlStyleCollection styles(*page, document.Get(), parseStyles);
    // Runs after the sheets are collected and before the first push, so a hyperlink colour added
    // here is in place for every element on the path.
    if (prepare)
        prepare(styles);
    CHtmlItem target = HtmlOnLibxmlTests::ById(*page, id);
    EXPECT_FALSE(target.IsEmpty()) << id;
    Korv::CPtr<Text::IStyle> style;
    // The attribute formatting goes to the target alone; its ancestors get an empty one, so
    // anything they pass down comes from sheets, table rules or inline styles.
    for (const CHtmlItem& e : PathTo(target))
        style = styles.PushElementStyle(e, e.IsSameNode(target) ? attributeChars : Text::CCharFormat(), {});
    return {style->GetCharFormat(false), style->GetBlockFormat(false), style->GetName().ToUtf8()};
}

// Colours hold red in the lowest byte: CSS red prints as 0000FF and blue as FF0000.
std::string Hex(std::uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", v);
    return buf;
}

// One feature of the computed formats as text; "-" when it is not defined.
std::string Feature(const CComputed& c, const std::string& feature)
{
    const Text::CCharFormat& f = c.chars;
    // Three states, not two: "off" is a defined value that switches off an inherited effect, while
    // "-" means that nothing was said about it.
    auto effect = [&](std::uint32_t bit) {
        return !f.Defines(bit) ? std::string("-") : (f.Flags & bit) ? std::string("on") : std::string("off");
    };
    if (feature == "color")
        return f.Defines(Text::cfTextColor) ? Hex(f.TextColor) : "-";
    if (feature == "size")
        return f.Defines(Text::cfSize) ? std::to_string(f.Size.Unit) + "," + std::to_string(f.Size.Value) : "-";
    if (feature == "font")
        return f.Defines(Text::cfFontName) ? f.FontName.ToUtf8() : "-";
    // The background is set both on the characters and on the block; if either is missing the
    // result is "-", so a half-applied background fails its case.
    if (feature == "background")
        return f.Defines(Text::cfBackgroundColor) && c.block.Defines(Text::bfBackgroundColor)
                   ? Hex(f.BackgroundColor) + "/" + Hex(c.block.BackgroundColor)
                   : "-";
    if (feature == "bold")
        return effect(Text::cfBold);
    if (feature == "italic")
        return effect(Text::cfItalic);
    if (feature == "underline")
        return effect(Text::cfUnderline) + "/" + effect(Text::cfStrikeThrough);
    if (feature == "script")
        return effect(Text::cfSubscript) + "/" + effect(Text::cfSuperscript);
    if (feature == "borders")
    {
        std::string out;
        // A defined side reads style:unit,width:colour. By the cases below, the first side is the
        // top and the third the left. So "19:0,0:000000" is style 19 with no width and colour 0,
        // and an undefined side is "-".
        for (int side = 0; side < 4; ++side)
        {
            const Text::CBorder& b = c.block.Borders[side];
            out += c.block.Defines(Text::BorderMaskBit(side)) ? std::to_string(b.Style) + ":" +
                                                                    std::to_string(b.Width.Unit) + "," +
                                                                    std::to_string(b.Width.Value) + ":" + Hex(b.Color)
                                                              : "-";
            out += side < 3 ? " " : "";
        }
        return out;
    }
    // No case expects "?", so a misspelt feature name fails instead of passing unnoticed.
    return "?";
}
} // namespace

// Lowest first: the parent, the hyperlink colour, the sheets in order, the fixed table rules,
// the inline declarations, the element's attributes.
TEST(HtmlOnLibxmlStyleCollection, Precedence)
{
    // The mask is what makes the colour count; without cfTextColor the format would define nothing
    // and the inline colour would stay.
    Text::CCharFormat green;
    green.TextColor = 0x008000;
    green.Mask = Text::cfTextColor;
    struct Case
    {
        const char* what;
        const char* html;
        const char* id;
        const char* feature;
        const char* value;
        bool parseStyles = true;
        const Text::CCharFormat* attributes = nullptr;
        bool hyperlinkColor = false;
    };
    // Sizes read unit,value: 20pt is "3,20" and the table rule's size "8,3". The later of two
    // rules wins even against an id selector, so "#t{color:red} p{color:blue}" gives FF0000.
    // Between background-color and background the former wins, even when written first. Letter
    // case counts for the weight, where Bold gives "off", but not for LINE-THROUGH. A border
    // property defines only its own sides and leaves the other parts at 0, so one top colour gives
    // "0:0,0:0000FF - - -".
    const Case cases[] = {
        {"the parent's style is inherited", "<div style='color:red'><p id=t>x", "t", "color", "0000FF"},
        {"block features too", "<div style='background-color:#00ff00'><p id=t>x", "t", "background", "00FF00/00FF00"},
        {"the hyperlink colour", "<a id=t>x</a>", "t", "color", "FF0000", true, nullptr, true},
        {"a sheet wins over the hyperlink colour", "<style>a{color:red}</style><a id=t>x</a>", "t", "color", "0000FF",
         true, nullptr, true},
        {"the later rule wins", "<style>p{color:red} p{color:blue}</style><p id=t>x", "t", "color", "FF0000"},
        {"without specificity", "<style>#t{color:red} p{color:blue}</style><p id=t>x", "t", "color", "FF0000"},
        {"sheets in document order", "<style>p{color:red}</style><p id=t>x<style>p{color:blue}</style>", "t",
         "color", "FF0000"},
        {"a sheet wins over the parent", "<style>p{color:blue}</style><div style='color:red'><p id=t>x", "t",
         "color", "FF0000"},
        {"the table rules win over sheets", "<style>td{font-size:20pt}</style><table><tr><td id=t>x", "t", "size",
         "8,3"},
        {"inline wins over the table rules", "<table><tr><td id=t style='font-size:20pt'>x", "t", "size", "3,20"},
        {"inline wins over sheets", "<style>p{color:red}</style><p id=t style='color:blue'>x", "t", "color",
         "FF0000"},
        {"attributes win over inline", "<p id=t style='color:blue'>x", "t", "color", "008000", true, &green},
        {"no sheets when styles are off", "<style>p{color:red}</style><p id=t>x", "t", "color", "-", false},
        {"no inline when styles are off", "<p id=t style='color:red'>x", "t", "color", "-", false},
        {"the table rules stay when styles are off", "<table><tr><td id=t style='font-size:20pt'>x", "t", "size",
         "8,3", false},
        {"the hyperlink colour stays when styles are off", "<a id=t>x</a>", "t", "color", "FF0000", false, nullptr,
         true},
        {"weight 700", "<p id=t style='font-weight:700'>x", "t", "bold", "on"},
        {"weight normal switches an inherited bold off", "<div style='font-weight:bold'><p id=t style='font-weight:normal'>x",
         "t", "bold", "off"},
        {"weight Bold is not bold", "<p id=t style='font-weight:Bold'>x", "t", "bold", "off"},
        {"oblique", "<p id=t style='font-style:oblique'>x", "t", "italic", "on"},
        {"the font short form", "<p id=t style='font: italic bold 10pt serif'>x", "t", "font", "serif"},
        {"rgb with spaces", "<p id=t style='color: rgb(0, 128, 0)'>x", "t", "color", "008000"},
        {"background none", "<p id=t style='background: none'>x", "t", "background", "-"},
        {"background url", "<p id=t style='background: url(a.png)'>x", "t", "background", "-"},
        {"background colour and url", "<p id=t style='background: #fff url(a.png)'>x", "t", "background",
         "FFFFFF/FFFFFF"},
        {"background-color first", "<p id=t style='background-color: red; background: blue'>x", "t", "background",
         "0000FF/0000FF"},
        {"decoration none", "<p id=t style='text-decoration:none'>x", "t", "underline", "off/off"},
        {"no decoration", "<p id=t style='color:red'>x", "t", "underline", "-/-"},
        {"line-through", "<p id=t style='text-decoration:LINE-THROUGH'>x", "t", "underline", "-/on"},
        {"baseline", "<p id=t style='vertical-align:baseline'>x", "t", "script", "off/off"},
        {"super", "<p id=t style='vertical-align:super'>x", "t", "script", "-/on"},
        {"the border short form is not read", "<p id=t style='border: 1px solid red'>x", "t", "borders",
         "- - - -"},
        {"border-width on all sides", "<p id=t style='border-width: 2px'>x", "t", "borders",
         "0:6,2:000000 0:6,2:000000 0:6,2:000000 0:6,2:000000"},
        {"medium reads as a font size", "<p id=t style='border-width: medium'>x", "t", "borders",
         "0:8,4:000000 0:8,4:000000 0:8,4:000000 0:8,4:000000"},
        {"one side's colour", "<p id=t style='border-top-color: red'>x", "t", "borders", "0:0,0:0000FF - - -"},
        {"a side after all sides", "<p id=t style='border-style: solid; border-left-style: double'>x", "t", "borders",
         "1:0,0:000000 1:0,0:000000 19:0,0:000000 1:0,0:000000"},
        {"an unterminated comment in the style", "<p id=t style='color: red /* x'>x", "t", "color", "0000FF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Text::CCharFormat none;
        CComputed computed = Compute(c.html, c.parseStyles, c.id, c.attributes ? *c.attributes : none,
                                     [&](CHtmlOnLibxmlStyleCollection& styles) {
                                         if (c.hyperlinkColor)
                                             styles.AddHyperlinkColor(0xFF0000);
                                     });
        EXPECT_EQ(Feature(computed, c.feature), c.value);
    }
}

TEST(HtmlOnLibxmlStyleCollection, StyleNamesAndCounter)
{
    auto page = HtmlOnLibxmlTests::ParsePage(
        "<html><head><style>p{color:red} p{margin:0} div{color:blue}</style></head><body><p id=a>x<p id=b>y");
    auto document = NewDocument();
    // One counter numbers all the styles. The two rules with an effect take 0 and 1, the table
    // rules together take 2, the two pushes below take 3 and 4, and the hyperlink colour takes 5.
    // A new step that draws a number shifts all the later names.
    CHtmlOnLibxmlStyleCollection styles(*page, document.Get(), true);
    // html, head, style, its CDATA, body, two p and two texts
    EXPECT_EQ(styles.GetNodeCount(), 9);
    Text::IStyleCollection* collection = document->GetBody()->GetStyleCollection();
    ASSERT_TRUE(collection);
    // The rule that changes nothing takes no style and no number.
    EXPECT_TRUE(collection->FindStyle(u"Internal0"));
    EXPECT_TRUE(collection->FindStyle(u"Internal1"));
    EXPECT_TRUE(collection->FindStyle(u"QuirksMode2"));
    EXPECT_FALSE(collection->FindStyle(u"Internal2"));
    std::vector<std::string> names;
    CHtmlItem html = *page;
    names.push_back(styles.PushElementStyle(html, {}, {})->GetName().ToUtf8());
    names.push_back(styles.PushElementStyle(HtmlOnLibxmlTests::ById(*page, "a"), {}, {})->GetName().ToUtf8());
    // Popping returns the style that is current afterwards, here that of the first push. The
    // second pop empties the stack and gives null, and a further pop on the empty stack gives null
    // again.
    EXPECT_EQ(styles.PopElementStyle()->GetName().ToUtf8(), names[0]);
    EXPECT_FALSE(styles.PopElementStyle());
    EXPECT_FALSE(styles.PopElementStyle());
    styles.AddHyperlinkColor(0);
    EXPECT_EQ(names, (std::vector<std::string>{"StyleCombination3", "StyleCombination4"}));
    EXPECT_TRUE(collection->FindStyle(u"HyperlinkColor5"));
    // Overwritten for every element, never numbered.
    EXPECT_TRUE(collection->FindStyle(u"AttributesAndInline"));
    Text::IStyle* combined = collection->FindStyle(u"StyleCombination4");
    ASSERT_TRUE(combined);
    // The red of the sheet's p rule is held by the combined style itself, which has no base style
    // to take it from.
    EXPECT_EQ(combined->GetCharFormat(false).TextColor, 0x0000FFu);
    EXPECT_FALSE(combined->GetBaseStyle());
}

TEST(HtmlOnLibxmlStyleCollection, StylesOffStillCountEveryNode)
{
    // The comment and the processing instruction are there to be counted as well; the count must
    // match the page's own CountNodes() even when no sheet is read.
    const std::string html = "<style>p{color:red}</style><p id=t>x<!-- c --><?pi x?>";
    auto page = HtmlOnLibxmlTests::ParsePage(html);
    auto document = NewDocument();
    CHtmlOnLibxmlStyleCollection off(*page, document.Get(), false);
    EXPECT_EQ(off.GetNodeCount(), page->CountNodes());
    EXPECT_EQ(off.GetRuleCount(), 4); // the table rules only
    // The second collection gets its own document, so the named styles of the first cannot mix
    // with it. Its one sheet rule makes five with the four table rules.
    auto again = NewDocument();
    CHtmlOnLibxmlStyleCollection on(*page, again.Get(), true);
    EXPECT_EQ(on.GetRuleCount(), 5);
    EXPECT_THROW(CHtmlOnLibxmlStyleCollection(*page, nullptr, true), Korv::CInternalError);
}

TEST(HtmlOnLibxmlStyleCollection, DeepPagesAndManyRules)
{
    // As deep as the parser goes, and a sheet of many rules: collected without recursion.
    std::string html = "<style>";
    // Each rule has a class of its own that no element on the page carries. The count below is
    // 2000 + 4 all the same, so it is the number of rules collected, not of rules matched.
    for (int i = 0; i < 2000; ++i)
        html += "div.c" + std::to_string(i) + " span { color: red }";
    html += "</style>";
    for (int i = 0; i < 300; ++i)
        html += "<div>";
    auto page = HtmlOnLibxmlTests::ParsePage(html);
    auto document = NewDocument();
    CHtmlOnLibxmlStyleCollection styles(*page, document.Get(), true);
    EXPECT_EQ(styles.GetRuleCount(), 2004);
    EXPECT_EQ(styles.GetNodeCount(), page->CountNodes());
}

// What a page of cascades (order, specificity, descendant, child and sibling combinators) gives
// each word, against the file this import wrote when it was made.
TEST(HtmlOnLibxmlStyleCollection, CascadesOfTheFixtureKeepTheirFormats)
{
    const std::string page = TestSupport::ReadFile(std::string(QUILLEX_FIXTURES) + "/html/cascades.html");
    // Goes through the whole import, not the collection alone, so a change in how formats are
    // applied to the text shows here too.
    const Korv::CPtr<Text::ITextDocument> document = HtmlOnLibxmlTests::ImportBytes(page);
    FrameworkTests::ExpectGoldenText(std::string(QUILLEX_FIXTURES) + "/htmlonlibxml/cascades.formats",
                                     FrameworkTests::FormatsByWord(document.Get()));
}

// An element tries only the rules whose subject is filed under its id, class or name: ten times
// the rules over ten times the paragraphs costs about ten times as much, not a hundred.
TEST(HtmlOnLibxmlStyleCollection, ManyComplexRulesOverManyParagraphsGrowLinearly)
{
    const auto import = [](int rules, int paragraphs) {
        const std::string page = FrameworkTests::StyleRulesPage(rules, paragraphs);
        return FrameworkTests::ShortestSeconds([&] { HtmlOnLibxmlTests::ImportBytes(page); });
    };
    const double small = import(300, 150);
    const double large = import(3000, 1500);
    // The factor 12 leaves some room above the expected 10, and the half second absorbs timing
    // noise when the small run is very short. With 0.1 s for the small page the limit is 1.7 s,
    // while cost growing with rules times paragraphs would need about 10 s.
    EXPECT_LT(large, 12 * small + 0.5) << small << " s, then " << large << " s";
}
