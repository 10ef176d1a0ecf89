/*
 * Tests a parsed page from the outside: markup goes in through CPage::Parse, and the checks read
 * its events, elements, attributes, rebuilt HTML and style sheets. Many of them compare strings,
 * with the event sequence written out as one line per page. Two groups go further, one giving the
 * parser huge or deeply nested input under a time limit, the other calling the markup guard
 * directly to see that ordinary text comes back unchanged.
 */
#include <html/htmlpage.h>
#include <html/markupguard.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using HtmlEngine::CPage;
using Korv::CUnicodeString;

namespace
{
CUnicodeString U(const char* utf8)
{
    return CUnicodeString::FromUtf8(utf8);
}

// The walk as one line: +TAG enter, -TAG exit, =TAG no scope, [text] text; comments as =!.
std::string Trace(const CPage& page)
{
    std::string out;
    for (const HtmlEngine::CMarkupEvent& e : page.Events())
    {
        if (!out.empty())
            out += ' ';
        if (e.context == HtmlEngine::contextText)
        {
            // Text events belong to no element, so they must be finished before the element lookup
            // below.
            out += "[" + e.text.ToUtf8() + "]";
            continue;
        }
        const char mark = e.context == HtmlEngine::contextEnterScope  ? '+'
                          : e.context == HtmlEngine::contextExitScope ? '-'
                                                                      : '=';
        out += mark + page.Element(e.element).nodeName.ToUtf8();
    }
    return out;
}

TEST(HtmlPageWalk, GoldenTraces)
{
    struct
    {
        const char* html;
        const char* trace;
    } cases[] = {
        // implied elements, collapsed white space, nothing at the block edges
        {"  <p>  one \n\t two  </p>  <p>three</p>",
         "+HTML +HEAD -HEAD +BODY +P [one two] -P +P [three] -P -BODY -HTML"},
        // tag soup: unclosed and misnested formatting, as the tree builder mends it
        {"<b>bold <i>both</b> italic</i>",
         "+HTML +HEAD -HEAD +BODY +B [bold ] +I [both] -I -B +I [ italic] -I -BODY -HTML"},
        // the doctype and a comment before the root stand outside it; comments are no-scope
        {"<!DOCTYPE html><!-- first --><html><body>a<!--x-->b</body></html>",
         "=#comment =#comment +HTML +HEAD -HEAD +BODY [a] =#comment [b] -BODY -HTML"},
        // a prefixed element keeps its name from the tag as written
        {"<p>a<o:p>&nbsp;</o:p></p>", "+HTML +HEAD -HEAD +BODY +P [a] +O:P [\xC2\xA0] -O:P -P -BODY -HTML"},
        // PRE keeps its white space with CR LF line ends
        {"<pre>a  b\nc\r\nd</pre>", "+HTML +HEAD -HEAD +BODY +PRE [a  b\r\nc\r\nd] -PRE -BODY -HTML"},
        // void elements, TITLE, SCRIPT and STYLE have no scope
        {"<title>T</title><style>p{}</style><script>x<y</script><p>a<br>b<img src=i.png> c</p>",
         "+HTML +HEAD =TITLE =STYLE =SCRIPT -HEAD +BODY +P [a] =BR [b] =IMG [ c] -P -BODY -HTML"},
        // NOFRAMES content is markup
        {"<noframes><b>x</b></noframes>",
         "+HTML +HEAD +NOFRAMES +B [x] -B -NOFRAMES -HEAD +BODY -BODY -HTML"},
    };
    // The page is a temporary that lives until the trace, a string of its own, has been built.
    for (const auto& c : cases)
        EXPECT_EQ(Trace(*CPage::Parse(U(c.html))), c.trace) << c.html;
}

TEST(HtmlPageWalk, ElementsComeInSourceOrderWithParentsAndScopes)
{
    auto page = CPage::Parse(U("<!doctype html><p class=c>x<o:p>y</o:p></p>"));
    const auto& elements = page->Elements();
    // Stops the test on any other count, since the loop below indexes two arrays of six.
    ASSERT_EQ(elements.size(), 6u);
    const char* names[] = {"#comment", "HTML", "HEAD", "BODY", "P", "O:P"};
    // Parents are positions in the same list: P is 4 and its parent BODY is 3. The doctype and
    // HTML have none, shown as -1.
    const int parents[] = {-1, -1, 1, 1, 3, 4};
    for (size_t i = 0; i < elements.size(); ++i)
    {
        EXPECT_EQ(elements[i].sourceIndex, static_cast<int>(i));
        EXPECT_EQ(elements[i].nodeName.ToUtf8(), names[i]);
        EXPECT_EQ(elements[i].parent, parents[i]) << names[i];
    }
    // The prefix keeps its lower case here, whereas the node name above is in capitals.
    EXPECT_EQ(elements[5].scopeName.ToUtf8(), "o");
    EXPECT_EQ(elements[5].tagName.ToUtf8(), "P");
    EXPECT_EQ(elements[4].scopeName.ToUtf8(), "HTML");
    EXPECT_EQ(elements[0].sourceText.ToUtf8(), "<!doctype html>");
    // The scope at a step is the innermost element open before it.
    const auto& events = page->Events();
    // Before O:P is entered the open element is P, number 4; before it is left, O:P itself, number
    // 5, is still open.
    EXPECT_EQ(page->GetScopeAt(elements[5].enterEvent), 4);
    EXPECT_EQ(page->GetScopeAt(elements[5].exitEvent), 5);
    // The position just past the last event is accepted too, and nothing is open there.
    EXPECT_EQ(page->GetScopeAt(static_cast<int>(events.size())), -1);
}

TEST(HtmlPageWalk, AttributesAsWrittenAndUnderDomSpellings)
{
    auto page = CPage::Parse(
        U("<body BgColor=red><meta http-equiv=Content-Type content='text/html'><a HREF=\"a b.html\" id=x>l</a>"));
    int body = -1, meta = -1, a = -1;
    for (const auto& e : page->Elements())
    {
        if (e.nodeName == u"BODY")
            body = e.sourceIndex;
        if (e.nodeName == u"META")
            meta = e.sourceIndex;
        if (e.nodeName == u"A")
            a = e.sourceIndex;
    }
    // The lookup ignores the letter case of the source, which has BgColor.
    EXPECT_EQ(page->GetAttribute(body, u"bgColor").value().ToUtf8(), "red");
    // The DOM spelling httpEquiv finds the attribute written as http-equiv.
    EXPECT_EQ(page->GetAttribute(meta, u"httpEquiv").value().ToUtf8(), "Content-Type");
    // An absent attribute gives no value at all, which differs from an empty one.
    EXPECT_FALSE(page->GetAttribute(meta, u"name").has_value());
    const auto& attributes = page->Element(a).attributes;
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0].name.ToUtf8(), "HREF"); // the spelling of the source, in its order
    EXPECT_EQ(attributes[0].value.ToUtf8(), "a b.html");
    EXPECT_EQ(attributes[1].name.ToUtf8(), "id");
}

TEST(HtmlPageWalk, OuterHtml)
{
    auto page = CPage::Parse(U("<p id=a title=\"x y\">t &amp; <br><br clear=all><b>b</b></p><!--c-->"
                               "<title>My  title</title>"));
    std::string p, title, comment;
    std::vector<std::string> brs;
    for (const auto& e : page->Elements())
    {
        if (e.nodeName == u"P")
            p = page->GetOuterHtml(e.sourceIndex).ToUtf8();
        if (e.nodeName == u"BR")
            brs.push_back(page->GetOuterHtml(e.sourceIndex).ToUtf8());
        if (e.nodeName == u"TITLE")
        {
            title = page->GetOuterHtml(e.sourceIndex).ToUtf8();
            // Both spaces remain, because a title's text is kept on the element and does not go
            // through white-space collapsing.
            EXPECT_EQ(e.text.ToUtf8(), "My  title");
        }
        if (e.isComment)
        {
            comment = page->GetOuterHtml(e.sourceIndex).ToUtf8();
            EXPECT_EQ(e.text.ToUtf8(), "c");
        }
    }
    // Both entries are indexed below, so a missing BR has to end the test here.
    ASSERT_EQ(brs.size(), 2u);
    EXPECT_EQ(brs[0], "<BR>");
    EXPECT_EQ(brs[1], "<BR clear=all>");
    // P is rebuilt from the page: tag names in capitals, the ampersand escaped again, and no space
    // before BR, which is a block edge.
    EXPECT_EQ(p, "<P id=a title=\"x y\">t &amp;<BR><BR clear=all><B>b</B></P>");
    // The title, by contrast, comes back as it was written, with its tags in lower case.
    EXPECT_EQ(title, "<title>My  title</title>");
    EXPECT_EQ(comment, "<!--c-->");
}

TEST(HtmlPageWalk, ImageSourcesResolveAgainstThePageUrl)
{
    const CUnicodeString url = HtmlEngine::FileUrlFromPath(U("/home/me/My Pages/page.html"));
    EXPECT_EQ(url.ToUtf8(), "file:///home/me/My%20Pages/page.html");
    // Covers a relative path, which joins the page's folder; a path from the root, which replaces
    // the whole path; a full address, which stays as it is; and an image without a source, which
    // gives an empty string.
    auto page = CPage::Parse(U("<img src='pics/a b.png'><img src='/abs.gif'><img src='http://h/x.png'><img>"), url);
    std::vector<std::string> hrefs;
    for (const auto& e : page->Elements())
        if (e.nodeName == u"IMG")
            hrefs.push_back(page->GetImageHref(e.sourceIndex).ToUtf8());
    const std::vector<std::string> expected = {"file:///home/me/My%20Pages/pics/a%20b.png", "file:///abs.gif",
                                               "http://h/x.png", ""};
    EXPECT_EQ(hrefs, expected);
}

TEST(HtmlPageWalk, StyleSheetsAndInlineStyles)
{
    auto page = CPage::Parse(U("<style>p.note, div  em {color: red} @media print { p { color: blue } }"
                               "</style><p style='font: italic bold 12px/2 Arial, serif'>x</p>"));
    ASSERT_EQ(page->StyleSheets().size(), 1u);
    const auto& rules = page->StyleSheets()[0].rules;
    // The rule inside @media print is skipped, so one rule is left of the two written.
    ASSERT_EQ(rules.size(), 1u);
    // The two spaces between "div" and "em" become one, and the tag names are put in capitals.
    EXPECT_EQ(rules[0].selectorText.ToUtf8(), "P.note, DIV EM");
    EXPECT_EQ(rules[0].style.Color().value().ToUtf8(), "red");
    for (const auto& e : page->Elements())
        if (e.nodeName == u"P")
        {
            // The font shorthand is split into its parts: in "12px/2" the size ends at the slash,
            // and what follows the size part is the family list.
            EXPECT_EQ(e.style.FontFamily().value().ToUtf8(), "Arial, serif");
            EXPECT_EQ(e.style.FontSize().value().ToUtf8(), "12px");
            EXPECT_EQ(e.style.FontWeight().value().ToUtf8(), "bold");
            EXPECT_EQ(e.style.FontStyle().value().ToUtf8(), "italic");
        }
}

// Hostile pages: the guard is linear and keeps the parser in bounds; the walk is iterative.
TEST(HtmlPageWalk, HostilePages)
{
    // Reserves the full length first, so that building the large inputs takes little of the
    // measured time.
    auto repeat = [](const std::string& s, int n)
    {
        std::string out;
        out.reserve(s.size() * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // One clock covers all the blocks below; the limit at the end applies to their sum.
    auto start = std::chrono::steady_clock::now();
    {
        // Nesting this deep must still be accepted; a walk or a release that recursed once per
        // level could run out of call stack.
        auto page = CPage::Parse(U((repeat("<div>", 19000) + "deep").c_str()));
        EXPECT_EQ(page->Events().back().context, HtmlEngine::contextExitScope);
        int divs = 0;
        // The comparison adds 1 for a DIV and 0 otherwise.
        for (const auto& e : page->Elements())
            divs += e.nodeName == u"DIV";
        EXPECT_EQ(divs, 19000);
        // The last element in pre-order is the innermost DIV. HTML has depth 0, BODY 1 and the
        // first DIV 2, so the 19,000th has 19,001.
        EXPECT_EQ(page->Element(page->Elements().back().sourceIndex).depth, 19001);
    }
    try
    {
        CPage::Parse(U(repeat("<div>", 100000).c_str()));
        // Reached if the parse returns normally. It records a failure and throws nothing, so the
        // handler below does not run in that case.
        ADD_FAILURE() << "100,000 open tags were read";
    }
    catch (const Korv::CCheckException& e)
    {
        // Too many open tags must be reported as a corrupt file and not as some other error.
        EXPECT_TRUE(e.Is(HtmlEngine::ERR_QLX_FILE_CORRUPT));
    }
    {
        // Void elements and elements whose end tag may be left out never count as open.
        auto page = CPage::Parse(U(repeat("<br><p>", 30000).c_str()));
        // The 60,000 tags here are accepted, although 100,000 open DIV tags above are refused: a P
        // is closed by the next one, so nesting stays shallow.
        EXPECT_FALSE(page->Events().empty());
    }
    {
        std::string tag = "<p";
        for (int i = 0; i < 200000; ++i)
            tag += " a" + std::to_string(i) + "=" + std::to_string(i);
        tag += ">text</p>";
        auto page = CPage::Parse(U(tag.c_str()));
        for (const auto& e : page->Elements())
            if (e.nodeName == u"P")
            {
                EXPECT_EQ(e.attributes.size(), static_cast<size_t>(HtmlEngine::maxAttributesPerTag));
                // Names count from a0, so a999 is the thousandth attribute: the first thousand are
                // kept and the rest dropped.
                EXPECT_EQ(e.attributes.back().name.ToUtf8(), "a999");
            }
        // The events end with the text and the exits of P, BODY and HTML, which puts the text
        // fourth from the end.
        EXPECT_EQ(page->Events()[page->Events().size() - 4].text.ToUtf8(), "text");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(HtmlPageWalk, GuardLeavesOrdinaryTextAlone)
{
    // Each case holds something that could be mistaken for a tag or its end: a bare "<" in text, a
    // tag inside a script string, tags inside a comment, and ">" inside a quoted value.
    struct
    {
        const char* html;
    } cases[] = {{"a < b and c<d"}, {"<script>for(i=0;i<n;i++) document.write('<div>')</script>"},
                 {"<!-- <div><div> -->"}, {"<p a='>' b=\"x\">"}};
    for (const auto& c : cases)
        EXPECT_EQ(HtmlEngine::GuardMarkup(U(c.html)).ToUtf8(), c.html);
}
} // namespace
