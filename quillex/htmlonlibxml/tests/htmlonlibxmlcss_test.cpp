#include "htmlonlibxml/htmlonlibxmlcssproperties.h"
#include "htmlonlibxml/htmlonlibxmlcssselector.h"

#include "htmlonlibxmltestsupport.h"

#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace HtmlOnLibxml;
using HtmlOnLibxmlTests::ById;
using Korv::CUnicodeString;

namespace
{
CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

std::unique_ptr<CHtmlDocument> SelectorsPage()
{
    return HtmlOnLibxmlTests::ParsePage(TestSupport::ReadFile(std::string(QUILLEX_FIXTURES) + "/htmlonlibxml/selectors.html"));
}

// A parsed sheet as text: per rule the number of items of its first complex selector and its
// declarations sorted, "n:name=value,name=value", rules joined by " | ".
std::string Summary(const std::string& sheet)
{
    CParsedStyleSheet parsed;
    ParseStyleSheet(U(sheet), parsed);
    std::string out;
    for (size_t i = 0; i < parsed.selectors.size(); ++i)
    {
        std::vector<std::string> declarations;
        for (const auto& [name, value] : parsed.declarationSets[i]->values)
            declarations.push_back(name.ToUtf8() + "=" + value.ToUtf8());
        std::sort(declarations.begin(), declarations.end());
        if (!out.empty())
            out += " | ";
        out += std::to_string(parsed.selectors[i]->rules[0]->items.size()) + ":";
        for (size_t k = 0; k < declarations.size(); ++k)
            out += (k ? "," : "") + declarations[k];
    }
    return out;
}
} // namespace

// What the selector language matches on one page; null selectors never match.
TEST(HtmlOnLibxmlCss, SelectorsOnTheFixturePage)
{
    struct Case
    {
        const char* selector;
        const char* id;
        bool matches;
    };
    const Case cases[] = {
        {"ul li", "li3", true}, // any ancestor: li3 is in an ol inside the ul
        {"ul > li", "li3", false},
        {"ul > li", "li1", true},
        {"div > span", "s1", true},
        {"div>span", "s1", true},
        {"div >span", "s1", true},
        {"h1 + p", "p1", true}, // text and the comment between are passed over
        {"h1 + p", "p2", false},
        {"h1 ~ p", "p3", true},
        {"p ~ h1", "h", false},
        {"*", "e1", true},
        {"P", "p1", true},
        {"p.Note", "p1", true},
        {"p.Note", "p2", false}, // the class must be the whole value
        {"#P1", "p1", true},
        {"[title]", "p2", true},
        {"[title]", "p1", false},
        {"[title=t]", "p2", true},
        {"[class~=big]", "p2", true},
        {"[class*=OTE]", "p1", true},
        {"[class^=note]", "p2", true},
        {"[lang|=en]", "p2", true},
        {"[lang|=en]", "s1", true},
        {"[lang|=en]", "s2", true},
        {"[href$=pdf]", "a1", true},
        {"a:link", "a1", true},
        {"li:first-child", "li1", true},
        {"li:first-child", "li2", false},
        {":first-child", "root", true},
        {":root", "root", true},
        {":root", "b", false},
        {":last-child", "li3", true}, // white space follows it
        {"span:first-of-type", "s2", false},
        {"em:first-of-type", "e1", true}, // other elements come before it
        {"span:last-of-type", "s2", true},
        {"em:only-of-type", "e1", true},
        {"span:only-of-type", "s1", false},
        {"li:only-child", "li3", true},
        {"p:lang(en)", "p2", true},
        {"p:lang(en)", "p3", false}, // an ancestor's lang does not count
        {"span:lang(en)", "s2", false},
        {":not(p)", "h", true},
        {":not(p)", "p1", false},
        {":not()", "h", false},
        {"li:not(ul)", "li1", true},
        {"p:not(.x)", "p1", false}, // ".x)" becomes a class of p
        {"body p + p ~ a", "a1", true},
        {"html > body > div > em", "e1", true},
        {"ul li li", "li3", true},
        {"ol li li", "li3", false},
        {"h1, h2,  ,p", "p3", true},
    };
    auto page = SelectorsPage();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.selector) + " on " + c.id);
        CHtmlItem element = ById(*page, c.id);
        ASSERT_FALSE(element.IsEmpty());
        auto selector = CHtmlOnLibxmlCssSelector::Parse(U(c.selector));
        ASSERT_TRUE(selector);
        EXPECT_EQ(selector->Match(element), c.matches);
    }
}

TEST(HtmlOnLibxmlCss, SelectorsThatParseAndFail)
{
    struct Case
    {
        const char* selector;
        int rules; // 0: the group is null
        int items; // of the first rule
    };
    const Case cases[] = {
        {"h1, h2,  ,h3", 3, 1},
        {"div > p", 1, 2},
        {"> p", 0, 0},
        {"div > > p", 0, 0},
        {"div +", 1, 1}, // a combinator with nothing after it is dropped
        {"a:hover", 0, 0},
        {"div a:hover", 0, 0}, // the whole rule fails, not only its last item
        {"a:Link", 0, 0},
        {"p:nth-child(2)", 0, 0},
        {"[title=]", 0, 0},
        {"[x=\"\"]", 0, 0},
        {"[href$=.pdf]", 0, 0}, // the "." starts a class and leaves the condition without value
        {"a:hover, p", 1, 1},
        {"a[ title = x ]", 1, 1},
        {"a [x]", 1, 2}, // a bracket after a space joins the item before it, what follows starts the next
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector);
        auto selector = CHtmlOnLibxmlCssSelector::Parse(U(c.selector));
        if (c.rules == 0)
        {
            EXPECT_FALSE(selector);
            continue;
        }
        ASSERT_TRUE(selector);
        EXPECT_EQ(static_cast<int>(selector->rules.size()), c.rules);
        EXPECT_EQ(static_cast<int>(selector->rules[0]->items.size()), c.items);
    }
    auto rule = CHtmlOnLibxmlCssSelector::Parse(u"a[ title = x ]");
    ASSERT_TRUE(rule);
    const auto& item = *rule->rules[0]->items[0];
    ASSERT_EQ(item.attributes.size(), 1u);
    EXPECT_EQ(item.attributes[0]->name, u"title");
    EXPECT_EQ(item.attributes[0]->value, u"x");
    EXPECT_EQ(item.attributes[0]->op, attributeEquals);
    auto twoClasses = CHtmlOnLibxmlCssSelector::Parse(u".a.b");
    ASSERT_TRUE(twoClasses);
    EXPECT_EQ(twoClasses->rules[0]->items[0]->className, u"b");
}

// Style sheets and declaration blocks, as rules of (items, declarations).
TEST(HtmlOnLibxmlCss, StyleSheetsAndDeclarations)
{
    struct Case
    {
        const char* sheet;
        const char* rules;
    };
    const Case cases[] = {
        {"p{color:red}/* note */div{color:blue}", "1:color=red | 1:color=blue"},
        {"a /* x */ b { color: red }", "2:color=red"},
        {"/* only a comment */", ""},
        {" \t\n ", ""},
        {"p { }", ""},
        {"{ color: red }", ""},
        {"P { COLOR : Red }", "1:color=Red"},
        {"p { color: red; color: blue }", "1:color=blue"},
        {"p { color: red;; ; }", "1:color=red"},
        {"p { color: red; blue }", "1:color=blue"}, // the name stays for a value without one
        {"p { font-family: 'Times New Roman' }", "1:font-family=Times New Roman"},
        {"p { font-family: 'a', b }", "1:font-family=a"},
        {"p { font-family: Arial, Helvetica }", "1:font-family=Arial"},
        {"p { color: rgb(0, 128, 0) }", "1:color=rgb(0, 128, 0)"}, // a comma inside parentheses stays
        {"p { background: url(c:/a.png) }", "1:url(c=/a.png)"},
        {"p { color: red !important }", "1:color=red !important"},
        {"/* a */ p { color: red } /* b", "1:color=red"},
        {"p { color: red /* x }", "1:color=red"}, // read up to an unterminated comment
        {"p { color: red */ x }", "1:color=red"}, // and up to a stray end marker
        {"@media print { p { color: red } div { color: blue } }", "1:color=blue"},
        {"a:hover { color: red } p { color: blue }", "1:color=blue"},
        {"p { font: bold 12px arial }", "1:font-family=arial,font-size=12px,font-weight=bold"},
        {"p { font: italic bold 10pt serif }", "1:font-family=serif,font-size=10pt,font-style=italic,font-weight=bold"},
        {"p { font: 12pt Arial, sans-serif }", "1:font-family=sans-serif,font-size=12pt Arial"},
        {"p { font: bold  12px arial }", "1:font-family=arial,font-size=12px,font-weight=bold"},
        {"p { font: 400 12px arial }", "1:font-family=arial,font-size=12px"},
        {"p { font: 700 12px arial }", "1:font-family=arial,font-size=12px,font-weight=700"},
        {"p { font: normal 12px \"Times New Roman\" }",
         "1:font-family=Times New Roman,font-size=12px,font-weight=normal"},
        {"p { font: Arial }", ""},
        {"p/**/{/**/color/**/:/**/red/**/}", "1:color=red"},
        {"p { color: /*/ red */ blue }", "1:color=red"}, // "/*/" is a whole comment
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(Summary(c.sheet), c.rules);
    }
}

TEST(HtmlOnLibxmlCss, CommentRemoval)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"a/* x */b", u"ab"},
        {u"a/*/b", u"ab"}, // "/*/" is a whole comment
        {u"a/*/b*/c", u"ab*/c"},
        {u"//**/*x*/y", u"y"}, // a "/*" that a removal brings together opens a comment
        {u"a/* x", u"a/* x"},
        {u"*/a", u"*/a"},
    };
    for (const Case& c : cases)
    {
        CUnicodeString text = c.text;
        RemoveCssComments(text);
        EXPECT_EQ(text, CUnicodeString(c.result)) << CUnicodeString(c.text).ToUtf8();
    }
}

// Right-to-left matching without exponential backtracking: each element is tried once per item.
TEST(HtmlOnLibxmlCss, LongSelectorsOverDeepPagesFinishAtOnce)
{
    std::string page = "<body>";
    for (int i = 0; i < 250; ++i)
        page += "<div>";
    page += "<span id=\"s\">x</span>";
    auto document = HtmlOnLibxmlTests::ParsePage(page);
    CHtmlItem span = ById(*document, "s");
    ASSERT_FALSE(span.IsEmpty());
    std::string matching;
    for (int i = 0; i < 39; ++i)
        matching += "div ";
    matching += "span";
    const std::string failing = "section " + matching; // tries every choice of ancestors
    const std::string siblings = "p ~ " + matching;
    const auto begin = std::chrono::steady_clock::now();
    auto yes = CHtmlOnLibxmlCssSelector::Parse(U(matching));
    auto no = CHtmlOnLibxmlCssSelector::Parse(U(failing));
    auto none = CHtmlOnLibxmlCssSelector::Parse(U(siblings));
    ASSERT_TRUE(yes && no && none);
    EXPECT_TRUE(yes->Match(span));
    EXPECT_FALSE(no->Match(span));
    EXPECT_FALSE(none->Match(span));
    // Every div as subject as well.
    for (const CHtmlItem& e : HtmlOnLibxmlTests::Elements(*document))
        no->Match(e);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}
