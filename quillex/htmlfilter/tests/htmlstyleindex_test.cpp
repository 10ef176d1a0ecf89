#include "formatdump.h"
#include "stylerulespage.h"
#include "htmltestsupport.h"

#include "htmlfilter/htmlstyleindex.h"

#include <text/body.h>

#include <gtest/gtest.h>

namespace
{
using HtmlTests::CRecordingTagTable;
using HtmlTests::FormatAt;
using HtmlTests::ImportPage;
using HtmlTests::StyleNameAt;

constexpr std::uint32_t cfBold = Text::cfBold;
constexpr std::int64_t anyColor = -1;

// Each case: a page, a piece of its text, and what the text's effective format must define
// (mask), with which on/off values (flags) and which colour.
TEST(HtmlStyleIndex, RulesAttributesAndTheirPrecedence)
{
    struct
    {
        const char* html;
        const char* needle;
        std::uint32_t mask;
        std::uint32_t flags;
        std::int64_t color;
    } cases[] = {
        {"<style>P.note{font-weight:bold}</style><p class=note>yes</p><p class=other>no</p><p>bare</p>", "yes", cfBold, cfBold, anyColor},
        {"<style>P.note{font-weight:bold}</style><p class=note>yes</p><p class=other>no</p>", "no", 0, 0, anyColor},
        {"<style>DIV P{color:red}</style><div><p>in</p></div><p>out</p>", "in", Text::cfTextColor, 0, 0x0000FF},
        {"<style>DIV P{color:red}</style><div><div></div><p>still</p></div>", "still", Text::cfTextColor, 0, 0x0000FF},
        // later rules win
        {"<style>p{color:red} p{color:blue}</style><p>later</p>", "later", Text::cfTextColor, 0, 0xFF0000},
        // the element's own style beats the sheet; the sheet fills in the rest
        {"<style>p{color:red;font-weight:bold}</style><p style='color:blue'>own</p>", "own", Text::cfTextColor | cfBold, cfBold, 0xFF0000},
        {"<p style='font-weight:600'>six</p>", "six", cfBold, 0, anyColor},
        {"<p style='font-weight:700'>seven</p>", "seven", cfBold, cfBold, anyColor},
        {"<p style='font-weight:bolder'>bolder</p>", "bolder", cfBold, cfBold, anyColor},
        {"<style>p{text-decoration:none}</style><p>plain</p>", "plain", Text::cfUnderline | Text::cfStrikeThrough, 0, anyColor},
        {"<p style='text-decoration:underline line-through'>both</p>", "both", Text::cfUnderline | Text::cfStrikeThrough, Text::cfUnderline | Text::cfStrikeThrough, anyColor},
        // class-only and id-only selectors match by class or id alone
        {"<style>.note{color:red}</style><span class=note>cls</span>", "cls", Text::cfTextColor, 0, 0x0000FF},
        {"<style>#top{color:red}</style><span id=top>ident</span>", "ident", Text::cfTextColor, 0, 0x0000FF},
        // a selector part naming nothing is passed over, the rest of the list still applies
        {"<style>., p{color:red}</style><p>rest</p>", "rest", Text::cfTextColor, 0, 0x0000FF},
        {"<style>p{color: rgb(1, 2, 3)}</style><p>rgb</p>", "rgb", Text::cfTextColor, 0, 0x030201},
        {"<style>p{color: rgb(1, 2)}</style><p>broken</p>", "broken", 0, 0, anyColor},
    };
    for (const auto& c : cases)
    {
        auto imported = ImportPage(c.html);
        Text::CCharFormat f = FormatAt(imported.document.Get(), c.needle);
        EXPECT_EQ(f.Mask & c.mask, c.mask) << c.html;
        EXPECT_EQ(f.Flags & c.mask, c.flags) << c.html;
        if (c.color != anyColor)
        {
            EXPECT_EQ(f.TextColor, static_cast<std::uint32_t>(c.color)) << c.html;
        }
        if (c.mask == 0)
        {
            EXPECT_EQ(f.Mask & (cfBold | Text::cfTextColor), 0u) << c.html;
        }
    }
}

TEST(HtmlStyleIndex, CompositeStylesFollowTheOpenElements)
{
    auto imported = ImportPage("<style>DIV{color:red} SPAN{font-style:italic}</style>"
                               "<div>a<span>b</span><label>c</label></div>d");
    Text::ITextDocument* document = imported.document.Get();
    // Sheet rules are named by sheet and rule; the path of nested ones joins them with "/".
    EXPECT_EQ(StyleNameAt(document, "a"), "0,0");
    EXPECT_EQ(StyleNameAt(document, "b"), "0,0/0,1");
    // An element that brings nothing adds nothing: its text keeps its parent's style.
    EXPECT_EQ(StyleNameAt(document, "c"), "0,0");
    // Text outside every styled element has no style.
    EXPECT_EQ(StyleNameAt(document, "d"), "(none)");
    Text::CCharFormat b = FormatAt(document, "b");
    EXPECT_TRUE(b.Defines(Text::cfTextColor | Text::cfItalic));
}

TEST(HtmlStyleIndex, InlineStylesAreSharedUnlessTheTagAddsFormats)
{
    CRecordingTagTable table({"B"});
    auto imported = ImportPage("<span style='color:red'>one</span><span style='color:red'>two</span>"
                               "<b style='color:red'>three</b><span style='color:red'>four</span>",
                               table.Get());
    Text::ITextDocument* document = imported.document.Get();
    const std::string one = StyleNameAt(document, "one");
    EXPECT_EQ(one.rfind("inline", 0), 0u) << one;
    EXPECT_EQ(StyleNameAt(document, "two"), one);
    // The B's tag formats go into a style of its own; the shared one stays as it was.
    EXPECT_NE(StyleNameAt(document, "three"), one);
    EXPECT_EQ(FormatAt(document, "three").Flags & cfBold, cfBold);
    EXPECT_EQ(StyleNameAt(document, "four"), one);
    EXPECT_EQ(FormatAt(document, "four").Mask & cfBold, 0u);
    // With tag formats and no "style" attribute the element style is named with "/'".
    CRecordingTagTable bold({"B"});
    auto plain = ImportPage("<b>x</b>", bold.Get());
    const std::string name = StyleNameAt(plain.document.Get(), "x");
    EXPECT_EQ(name.substr(name.size() - 2), "/'") << name;
}

TEST(HtmlStyleIndex, BordersAndBaseFont)
{
    struct
    {
        const char* css;
        int side;
        int style;
        Text::measure width;
    } cases[] = {
        {"border: thin solid red", Text::borderTop, 1, {Text::unitPixel, 1}},
        {"border: thick dotted", Text::borderLeft, 2, {Text::unitPixel, 3}},
        {"border-bottom: medium double", Text::borderBottom, 19, {Text::unitPixel, 2}},
        {"border-right: 4px groove", Text::borderRight, 22, {Text::unitPixel, 4}},
    };
    for (const auto& c : cases)
    {
        auto imported = ImportPage("<p>x</p>");
        Text::IStyle* style =
            imported.document->GetBody()->GetStyleCollection()->CreateStyle(u"test");
        ASSERT_TRUE(Html::ReadStyleProperties(
            HtmlEngine::CStyleDeclaration::Parse(Korv::CUnicodeString::FromUtf8(c.css).Std()), style));
        Text::CBlockFormat b = style->GetBlockFormat(false);
        EXPECT_TRUE(b.Defines(Text::BorderMaskBit(c.side))) << c.css;
        EXPECT_EQ(b.Borders[c.side].Style, c.style) << c.css;
        EXPECT_EQ(b.Borders[c.side].Width.Unit, c.width.Unit) << c.css;
        EXPECT_EQ(b.Borders[c.side].Width.Value, c.width.Value) << c.css;
    }
    // Text in tables starts again from the HTML size 3.
    auto imported = ImportPage("<font size=7><table><tr><td>cell</td></tr></table></font>");
    Text::CCharFormat cell = FormatAt(imported.document.Get(), "cell");
    EXPECT_TRUE(cell.Defines(Text::cfSize));
    EXPECT_EQ(cell.Size.Unit, Text::unitFontSizeStep);
    EXPECT_EQ(cell.Size.Value, 3);
    // A declaration that holds nothing the import reads leaves the style alone.
    Text::IStyle* empty = imported.document->GetBody()->GetStyleCollection()->CreateStyle(u"empty");
    EXPECT_FALSE(Html::ReadStyleProperties(HtmlEngine::CStyleDeclaration::Parse(u"margin: 0"), empty));
}

TEST(HtmlStyleIndex, HyperlinkColorIsFiledUnderA)
{
    auto imported = ImportPage("<p>x</p>");
    Text::IStyleCollection* styles = imported.document->GetBody()->GetStyleCollection();
    Html::CStyleIndex index(nullptr, styles);
    index.SetHyperlinkColor(0x00FF00);
    index.SetHyperlinkColor(0x0000FF);
    Text::IStyle* link = styles->FindStyle(u"hyperlinkFont");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetCharFormat(false).TextColor, 0x0000FFu);
    EXPECT_EQ(link->GetCharFormat(false).Mask, Text::cfTextColor);
}
} // namespace

// What a page of cascades (order, specificity, descendants, combinators the index reads as
// components) gives each word, against the file this import wrote when it was made.
TEST(HtmlStyleIndex, CascadesOfTheFixtureKeepTheirFormats)
{
    const std::string page = TestSupport::ReadFile(std::string(QUILLEX_FIXTURES) + "/html/cascades.html");
    HtmlTests::CImported imported = HtmlTests::ImportPage(page);
    FrameworkTests::ExpectGoldenText(std::string(QUILLEX_FIXTURES) + "/html/cascades.formats",
                                     FrameworkTests::FormatsByWord(imported.document.Get()));
}

// An element tries only the rules filed under its tag, class and id: ten times the rules over ten
// times the paragraphs costs about ten times as much, not a hundred.
TEST(HtmlStyleIndex, ManyComplexRulesOverManyParagraphsGrowLinearly)
{
    const auto import = [](int rules, int paragraphs) {
        const std::string page = FrameworkTests::StyleRulesPage(rules, paragraphs);
        return FrameworkTests::ShortestSeconds([&] { HtmlTests::ImportPage(page); });
    };
    const double small = import(300, 150);
    const double large = import(3000, 1500);
    EXPECT_LT(large, 12 * small + 0.5) << small << " s, then " << large << " s";
}
