/*
 * Parses short HTML strings, sends the parsed nodes through the tag importers into a text
 * document, and checks the characters, blocks, styles and kept tags that come out. Import runs the
 * whole path: ParsePage gives the node tree, Walk drives each element's importer from Start
 * through its children to End, and the document is normalized before a test reads it. The tests
 * then locate a character with At and ask KeptAt or AllKeptAt which tags cover it, or search the
 * block tree with KeptBlock. Expected node numbers follow Walk's counting, which includes the html
 * and body elements that the parser adds.
 */
#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"
#include "htmlonlibxml/htmlonlibxmlstylecollection.h"
#include "htmlonlibxml/htmlonlibxmltagstable.h"

#include "htmlonlibxmltestsupport.h"

#include "general/rangedexport.h"
#include "general/storagefunctions.h"
#include "general/treewriter.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <gtest/gtest.h>

#include <text/pattern.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace HtmlOnLibxml;
using Korv::CUnicodeString;

namespace
{
// A page imported through the tag table by a plain walk: every element through its importer,
// text where the importer takes it, comments and CDATA as placeholders.
struct CImported
{
    // Owns the parsed tree, which therefore lives as long as the result, although the tests read
    // only the document.
    std::unique_ptr<CHtmlDocument> page;
    Korv::CPtr<Text::ITextDocument> document;
};

// One counter serves the whole recursion: it goes up just before a child is entered and is not
// reset, so nodes are numbered parent first, in document order. importsText is the answer of the
// parent's importer, not of this node.
void Walk(const CHtmlItem& node, int& number, Quillex::CTextTreeWriter& writer, CHtmlOnLibxmlStyleCollection& styles,
          bool importsText)
{
    const int type = node.GetType();
    // A text node has used up a number even when its text is dropped, because the caller counted
    // it before the call.
    if (type == itemText)
    {
        CUnicodeString text;
        if (importsText && node.GetText(text))
        {
            CollapseWhitespace(text);
            writer.AppendText(text);
        }
        return;
    }
    if (type == itemComment || type == itemCData)
    {
        // One Import call handles the whole node: there is no Start and End pair and no descent
        // into children.
        CHtmlOnLibxmlTagLibxmlItem(number, &writer, node).Import();
        return;
    }
    // Other node kinds are dropped together with anything below them, but they too have taken a
    // number.
    if (type != itemElement && type != itemProcessingInstruction)
        return;
    auto importer = CHtmlOnLibxmlTagsImportTable().CreateTagImporter(node, number, &writer, &styles);
    Text::CCharFormat chars;
    Text::CBlockFormat block;
    // Both formats begin as defaults for each node; Walk hands nothing of the parent's formatting
    // down. The children have to be walked between Start and End so that their content falls
    // inside this element.
    importer->Start(chars, block);
    CHtmlItem child;
    // child is both the current node and the output of GetNextChild, so the recursive call must be
    // finished with it before the loop advances.
    for (bool more = node.GetFirstChild(child); more; more = node.GetNextChild(child, child))
        Walk(child, ++number, writer, styles, importer->ImportsText());
    importer->End();
}

// The writer and the style collection are locals and are gone when this returns, so the tests see
// only what was stored in the document itself.
CImported Import(const std::string& html)
{
    CImported result;
    result.page = HtmlOnLibxmlTests::ParsePage(html);
    result.document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    result.document->CreateBody();
    Quillex::CTextTreeWriter writer(result.document.Get());
    CHtmlOnLibxmlStyleCollection styles(*result.page, result.document.Get(), true);
    int number = 0;
    // The root has no importer above it, so the flag starts as true; it would matter only if the
    // root were itself a text node.
    Walk(*result.page, number, writer, styles, true);
    result.document->Normalize();
    return result;
}

// Object characters (U+FFFC) and paragraph ends (U+2029) stay in the string. At relies on this
// when it uses an index into the string as a distance in the document.
std::u16string BodyText(Text::ITextDocument* document)
{
    Korv::CPtr<Text::ITextRange> range = document->GetBody()->GetRange();
    return document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
}

// nth counts from 0, so nth = 1 gives the second occurrence. The result is null when there are too
// few, which callers use as a test or as the end of a loop.
Korv::CPtr<Text::ITextPosition> At(Text::ITextDocument* document, char16_t c, int nth = 0)
{
    const std::u16string text = BodyText(document);
    size_t at = text.find(c);
    while (at != std::u16string::npos && nth-- > 0)
        at = text.find(c, at + 1);
    if (at == std::u16string::npos)
        return nullptr;
    return document->CreateMovedPosition(document->GetStart().Get(), static_cast<int>(at));
}

// Every kept node over the character at the position, outermost first.
std::vector<Korv::CPtr<CHtmlOnLibxmlTagStorage>> AllKeptAt(Text::ITextDocument* document, Text::ITextPosition* at)
{
    // Nested elements each leave a value under the same attribute name, so the pattern is asked
    // for all values and not just the one on top.
    std::vector<Korv::CPtr<Korv::IObject>> values;
    document->GetAttributePatternAt(at)->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
    std::vector<Korv::CPtr<CHtmlOnLibxmlTagStorage>> kept;
    for (const auto& v : values)
        if (auto* tag = dynamic_cast<CHtmlOnLibxmlTagStorage*>(v.Get()))
            kept.emplace_back(tag);
    // Walk numbers a parent before its children, so ascending node numbers put the outermost tag
    // first.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a->nodeNumber < b->nodeNumber; });
    return kept;
}

// The innermost kept node over the character, or null.
CHtmlOnLibxmlTagStorage* KeptAt(Text::ITextDocument* document, Text::ITextPosition* at)
{
    // The references in the local vector end here; the raw pointer is good only while the document
    // still holds the tag.
    auto kept = AllKeptAt(document, at);
    return kept.empty() ? nullptr : kept.back().Get();
}

// The first block below the main body (depth first) that carries a kept tag of that name.
Text::IBlock* KeptBlock(Text::IBlock* root, const char16_t* tagName)
{
    // A child is tested before its own descendants, and root itself is not tested.
    for (Text::IBlock* child = root->GetFirstChild(); child; child = child->GetNext())
    {
        auto* kept = dynamic_cast<CHtmlOnLibxmlTagStorage*>(child->GetAttribute(Quillex::rangedAttributeName));
        if (kept && kept->tagName == tagName)
            return child;
        if (Text::IBlock* below = KeptBlock(child, tagName))
            return below;
    }
    return nullptr;
}
} // namespace

TEST(HtmlOnLibxmlTagImporter, AnEmptyInlineElementCoversAnObjectCharacter)
{
    // html 0, body 1, p 2, its text 3, span 4
    CImported imported = Import("<p>x<span title=\"Tip\"></span></p>");
    Text::ITextDocument* document = imported.document.Get();
    EXPECT_EQ(BodyText(document), u"x\uFFFC\u2029");
    Korv::CPtr<Text::ITextPosition> at = At(document, u'\uFFFC');
    ASSERT_TRUE(at);
    CHtmlOnLibxmlTagStorage* kept = KeptAt(document, at.Get());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->tagName, u"span");
    EXPECT_EQ(kept->nodeNumber, 4);
    // The name ends in the node number and the attribute name, here 4 and title, so a shift in the
    // numbering breaks this lookup as well.
    EXPECT_EQ(Quillex::GetAuxStringText(at.Get(), u"ZVK.Qlx.HtmlOnLibxml.AuxString.4title"), u"Tip");
}

TEST(HtmlOnLibxmlTagImporter, StyleBitsAndTheirKeptTags)
{
    struct Case
    {
        const char* tag;
        std::uint32_t bit;
    };
    const Case cases[] = {{"b", Text::cfBold},          {"strong", Text::cfBold},       {"em", Text::cfItalic},
                          {"var", Text::cfItalic},      {"ins", Text::cfUnderline},     {"del", Text::cfStrikeThrough},
                          {"sub", Text::cfSubscript},   {"sup", Text::cfSuperscript}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        CImported imported = Import(std::string("<p>a<") + c.tag + ">B</" + c.tag + ">c</p>");
        Text::ITextDocument* document = imported.document.Get();
        Korv::CPtr<Text::ITextPosition> at = At(document, u'B');
        ASSERT_TRUE(at);
        Text::IStyle* style = document->GetCharStyle(at.Get());
        ASSERT_TRUE(style);
        const Text::CCharFormat chars = style->GetCharFormat(false);
        // Both halves are needed: a format can define a bit and still have it switched off.
        EXPECT_TRUE(chars.Defines(c.bit) && (chars.Flags & c.bit));
        CHtmlOnLibxmlTagStorage* kept = KeptAt(document, at.Get());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->tagName.ToUtf8(), c.tag);
        EXPECT_EQ(kept->styleName, style->GetName());
        // The text after the element is back in the paragraph's style.
        Korv::CPtr<Text::ITextPosition> after = At(document, u'c');
        // All covering tags are checked, since an element left open would show up beside the
        // paragraph's own tag.
        for (const auto& outer : AllKeptAt(document, after.Get()))
            EXPECT_NE(outer->tagName.ToUtf8(), c.tag);
        Text::IStyle* afterStyle = document->GetCharStyle(after.Get());
        ASSERT_TRUE(afterStyle);
        // Stricter than the bit being off: the style must not mention it at all.
        EXPECT_FALSE(afterStyle->GetCharFormat(false).Defines(c.bit));
    }
}

TEST(HtmlOnLibxmlTagImporter, BlocksTitlesAndKeptAttributes)
{
    CImported imported = Import("<div id=a>one</div><div title=\"  \">two</div><?DIV x?>"
                                "<input title=\"T\" value=\"V\"><table summary=S>");
    Text::ITextDocument* document = imported.document.Get();
    Text::IBody* body = document->GetBody();
    Text::IBlock* plain = KeptBlock(body, u"div");
    ASSERT_TRUE(plain);
    // An id alone creates no aux body, whereas the title on the next div does.
    EXPECT_EQ(plain->GetAuxBodyCount(), 0);
    Text::IBlock* spaces = plain->GetNext();
    ASSERT_TRUE(spaces);
    // Only the empty value is skipped: a title of spaces is kept.
    EXPECT_EQ(spaces->GetAuxBodyCount(), 1);
    // A processing instruction is looked up by its lower-cased target: a block of its own.
    Text::IBlock* instruction = KeptBlock(body, u"DIV");
    ASSERT_TRUE(instruction);
    Text::IBlock* input = KeptBlock(body, u"input");
    ASSERT_TRUE(input);
    Korv::CArray<CUnicodeString> names;
    Quillex::GetAuxStringNamesIn(input, names);
    ASSERT_EQ(names.GetSize(), 2);
    // Only the ending is compared because the full name also carries a prefix and the node number.
    EXPECT_TRUE(names[0].EndsWith(u"title"));
    EXPECT_TRUE(names[1].EndsWith(u"value"));
    EXPECT_TRUE(dynamic_cast<CHtmlOnLibxmlTagStorage*>(input->GetAttribute(Quillex::rangedAttributeName))->standAlone);
    Korv::CArray<CUnicodeString> extra;
    // The three calls share one array, which shows that names are appended: table adds summary,
    // input adds value and p adds nothing, giving two.
    GetExtraKeptAttributes(u"table", extra);
    GetExtraKeptAttributes(u"input", extra);
    GetExtraKeptAttributes(u"p", extra);
    ASSERT_EQ(extra.GetSize(), 2);
    EXPECT_EQ(extra[0], u"summary");
    EXPECT_EQ(extra[1], u"value");
}

TEST(HtmlOnLibxmlTagImporter, CommentsAndCDataArePlaceholders)
{
    CImported imported = Import("<div>a<!--one-->b</div><!--two--><style>p{}</style>");
    Text::ITextDocument* document = imported.document.Get();
    const std::u16string text = BodyText(document);
    // The first sits in the text's paragraph; the second, after the block closed, in a new one.
    EXPECT_NE(text.find(u"a\uFFFCb\u2029"), std::u16string::npos);
    Korv::CPtr<Text::ITextPosition> first = At(document, u'\uFFFC');
    CHtmlOnLibxmlTagStorage* comment = KeptAt(document, first.Get());
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->nodeKind, itemComment);
    // A comment has no tag name; its content is kept in text instead.
    EXPECT_TRUE(comment->tagName.IsEmpty());
    EXPECT_EQ(comment->text, u"one");
    Korv::CPtr<Text::ITextPosition> second = At(document, u'\uFFFC', 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(KeptAt(document, second.Get())->text, u"two");
    EXPECT_NE(second->GetParagraph(), first->GetParagraph());
    bool cdata = false;
    // Goes through the object characters until At returns null, so the test does not depend on
    // where the placeholder for the style content lands.
    for (int nth = 0; Korv::CPtr<Text::ITextPosition> at = At(document, u'\uFFFC', nth); ++nth)
        for (const auto& kept : AllKeptAt(document, at.Get()))
            cdata = cdata || (kept->nodeKind == itemCData && kept->text == u"p{}");
    EXPECT_TRUE(cdata);
}

TEST(HtmlOnLibxmlTagImporter, TheTagTable)
{
    const char16_t* names[] = {u"ol",   u"ul",     u"dl",    u"li",   u"dt",   u"dd",     u"table",  u"thead",
                               u"tbody", u"div",   u"noscript", u"frame", u"iframe", u"form", u"button", u"label",
                               u"select", u"option", u"id",   u"tr",   u"td",   u"th",     u"h1",     u"h2",
                               u"h3",   u"h4",     u"h5",    u"h6",   u"a",    u"p",      u"input",  u"pre",
                               u"xmp",  u"br",     u"address", u"center", u"font", u"b",   u"strong", u"i",
                               u"dfn",  u"cite",   u"em",    u"var",  u"u",    u"ins",    u"strike", u"s",
                               u"del",  u"sub",    u"sup",   u"tt",   u"kbd",  u"code",   u"samp",   u"img",
                               u"title", u"html",  u"link",  u"meta", u"body", u"head"};
    for (const char16_t* name : names)
        EXPECT_TRUE(CHtmlOnLibxmlTagsImportTable::HasTag(name)) << CUnicodeString(name).ToUtf8();
    // The names above are all different, so an equal count proves that the table holds nothing
    // else.
    EXPECT_EQ(CHtmlOnLibxmlTagsImportTable::GetTagCount(), static_cast<int>(std::size(names)));
    // span is missing from the table and is still kept on import, as the first test shows, so
    // absence here does not mean that an element is lost.
    EXPECT_FALSE(CHtmlOnLibxmlTagsImportTable::HasTag(u"span"));
    EXPECT_FALSE(CHtmlOnLibxmlTagsImportTable::HasTag(u"DIV"));

    // link has no content: its kept tag covers an object character; an unknown element keeps its
    // tag around its text.
    CImported imported = Import("<p><link rel=x><blink>kept</blink></p>");
    Text::ITextDocument* document = imported.document.Get();
    Korv::CPtr<Text::ITextPosition> link = At(document, u'\uFFFC');
    ASSERT_TRUE(link);
    ASSERT_TRUE(KeptAt(document, link.Get()));
    EXPECT_EQ(KeptAt(document, link.Get())->tagName, u"link");
    Korv::CPtr<Text::ITextPosition> at = At(document, u'k');
    ASSERT_TRUE(at);
    ASSERT_TRUE(KeptAt(document, at.Get()));
    EXPECT_EQ(KeptAt(document, at.Get())->tagName, u"blink");
}
