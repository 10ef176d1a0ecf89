/*
 * Imports small pages and checks what their elements leave in the document: formats, links,
 * bookmarks, breaks, lists, head contents and pictures. Beside the visible result the import keeps
 * the source tag under Quillex::rangedAttributeName, on text, on link and bookmark objects or on
 * blocks, and KeptAt reads the one on text. A kept tag's sourceIndex, combined with an attribute
 * name, is the key to the aux string holding that element's title or alt text. Most tests go
 * through ImportPage; the picture test sets up page, document and importer by hand, because it has
 * to choose the page's path and folder.
 */
#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlfilter/htmlstorages.h"
#include "htmlfilter/htmltag.h"

#include "htmltestsupport.h"

#include "general/imagefetcher.h"
#include "general/metadatainfo.h"
#include "general/rangedexport.h"
#include "general/storagefunctions.h"

#include <html/htmlpage.h>

#include <testsupport/tempfolder.h>

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>

#include <korv/filesystem.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Korv::CUnicodeString;
using HtmlTests::FormatAt;
using HtmlTests::ImportPage;
using HtmlTests::MainText;
using HtmlTests::PositionOf;

namespace
{
CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

// The kept markup on the character at needle: "TAG" for a kept tag, the text of stand-alone
// markup, "" for none.
std::string KeptAt(Text::ITextDocument* document, const std::string& needle)
{
    // A needle that is not in the text gets an answer of its own, so a case expecting "" cannot
    // pass just because its text was lost in the import.
    Korv::CPtr<Text::ITextPosition> at = PositionOf(document, needle);
    if (!at)
        return "(no such text)";
    Korv::IObject* kept = document->GetObjectAttribute(Quillex::rangedAttributeName, at.Get());
    if (auto* tag = dynamic_cast<Html::CTagStorage*>(kept))
        return tag->tagName.ToUtf8();
    if (auto* markup = dynamic_cast<Html::CStandaloneTagStorage*>(kept))
        return markup->text.ToUtf8();
    // Reached both when the character has no such attribute and when the attribute is of some
    // other type.
    return "";
}

// Depth first in document order, testing a child before its descendants, so the outermost match
// comes first. The starting block itself is not tested; null means nothing below it matches.
Text::IBlock* FirstBlockOf(Text::IBlock* block, const std::function<bool(Text::IBlock*)>& is)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (is(child))
            return child;
        if (Text::IBlock* inner = FirstBlockOf(child, is))
            return inner;
    }
    return nullptr;
}
} // namespace

// The mask tells which bits the format must define, the flags which of them must be on, so a bit
// that is defined as off differs from one not defined. For BIG and LABEL the mask is empty and the
// kept tag alone is checked. ADDRESS gives italics but leaves no tag on its characters.
TEST(HtmlTagImporters, InlineElementsFormatAndKeepTheirTags)
{
    constexpr std::uint32_t noBits = 0;
    const struct
    {
        const char* html;
        const char* needle;
        std::uint32_t mask;
        std::uint32_t flags;
        const char* kept;
    } cases[] = {
        {"<p><b>x</b></p>", "x", Text::cfBold, Text::cfBold, "B"},
        {"<p><strong>x</strong></p>", "x", Text::cfBold, Text::cfBold, "STRONG"},
        {"<p><cite>x</cite></p>", "x", Text::cfItalic, Text::cfItalic, "CITE"},
        {"<p><ins>x</ins></p>", "x", Text::cfUnderline, Text::cfUnderline, "INS"},
        {"<p><del>x</del></p>", "x", Text::cfStrikeThrough, Text::cfStrikeThrough, "DEL"},
        {"<p><sub>x</sub></p>", "x", Text::cfSubscript, Text::cfSubscript, "SUB"},
        {"<p><sup>x</sup></p>", "x", Text::cfSuperscript, Text::cfSuperscript, "SUP"},
        // An element without text covers one object character that carries its tag.
        {"<p><b></b></p>", "\uFFFC", Text::cfBold, Text::cfBold, "B"},
        {"<p><big>x</big></p>", "x", noBits, noBits, "BIG"},
        {"<p><thead-like>x</thead-like><label>y</label></p>", "y", noBits, noBits, "LABEL"},
        {"<address>x</address>", "x", Text::cfItalic, Text::cfItalic, ""},
    };
    for (const auto& c : cases)
    {
        auto imported = ImportPage(c.html);
        const Text::CCharFormat format = FormatAt(imported.document.Get(), c.needle);
        EXPECT_EQ(format.Mask & c.mask, c.mask) << c.html;
        EXPECT_EQ(format.Flags & c.mask, c.flags) << c.html;
        EXPECT_EQ(KeptAt(imported.document.Get(), c.needle), c.kept) << c.html;
    }

    // The page's text is f, t, p, e and h, each letter once, so a single letter is enough to find
    // the text of one element.
    auto fonts = ImportPage("<p><font face=\"'Times New Roman', serif\" size=3 color=red>f</font><tt>t</tt>"
                            "p<font face=\"\">e</font></p><h3>h</h3>");
    Text::ITextDocument* document = fonts.document.Get();
    const Text::CCharFormat f = FormatAt(document, "f");
    // Of the list in face the first name is taken, without its quotes.
    EXPECT_EQ(f.FontName, CUnicodeString(u"Times New Roman"));
    EXPECT_EQ(f.Size, (Text::measure{Text::unitFontSizeStep, 3}));
    EXPECT_EQ(f.TextColor, 0x0000FFu);
    // TT brings no font name of its own; it uses the one from the document's default format 1.
    EXPECT_EQ(FormatAt(document, "t").FontName, document->GetDefaultCharFormat(1).FontName);
    // An empty face sets no font, so e looks like the p beside it, which stands outside the FONT
    // element.
    EXPECT_EQ(FormatAt(document, "e").FontName, FormatAt(document, "p").FontName);
    const Text::CCharFormat h = FormatAt(document, "h");
    EXPECT_TRUE(h.Defines(Text::cfBold) && (h.Flags & Text::cfBold));
    // H3 comes out as size step 4: a heading's level is not its size step.
    EXPECT_EQ(h.Size, (Text::measure{Text::unitFontSizeStep, 4}));
}

TEST(HtmlTagImporters, NestedInlineElementsKeepOneTagEach)
{
    auto imported = ImportPage("<p><b>a<i>b</i></b></p>");
    Text::ITextDocument* document = imported.document.Get();
    EXPECT_EQ(KeptAt(document, "a"), "B");
    // Both tags lie over "b".
    const Text::CCharFormat format = FormatAt(document, "b");
    EXPECT_TRUE(format.Defines(Text::cfBold | Text::cfItalic));
}

TEST(HtmlTagImporters, AnchorsAndBookmarks)
{
    // The digits mark the elements. Three of them want the name "n": 1 comes first and gets it, 2
    // and 3 find it taken. 4 has a free name, and 5 has neither target nor name.
    auto imported = ImportPage("<p><a href=a.html title=T>x</a> <a name=n>1</a> <a name=n>2</a> "
                               "<span id=n>3</span> <span id=s>4</span> <a>5</a></p>");
    Text::ITextDocument* document = imported.document.Get();
    // The target as written; the tag goes with the link object.
    Text::IHyperLink* link = document->GetHyperLink(PositionOf(document, "x").Get());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetTarget(), CUnicodeString(u"a.html"));
    // For a link the tag is read from the link object, not from the character as KeptAt does.
    auto* linkTag = dynamic_cast<Html::CTagStorage*>(link->GetAttribute(Quillex::rangedAttributeName));
    ASSERT_TRUE(linkTag);
    EXPECT_EQ(linkTag->tagName, CUnicodeString(u"A"));
    // The title is stored apart from the tag, under a name made from the tag's source index, so
    // the tag has to be found first to look it up.
    EXPECT_EQ(Quillex::GetAuxStringText(PositionOf(document, "x").Get(),
                                        Html::MakeAuxStringName(linkTag->sourceIndex, u"title")),
              CUnicodeString(u"T"));

    Text::IBookmark* first = document->GetBookmark(PositionOf(document, "1").Get());
    ASSERT_TRUE(first);
    // The tag of an A that became a bookmark is kept on the bookmark object.
    EXPECT_TRUE(first->GetAttribute(Quillex::rangedAttributeName));
    // A taken name: an A makes nothing and keeps nothing, a SPAN keeps its tag over its range.
    EXPECT_FALSE(document->GetBookmark(PositionOf(document, "2").Get()));
    EXPECT_EQ(KeptAt(document, "2"), "");
    EXPECT_FALSE(document->GetBookmark(PositionOf(document, "3").Get()));
    EXPECT_EQ(KeptAt(document, "3"), "SPAN");
    // An id on a SPAN makes a bookmark just as a name on an A does, as long as the name is free.
    EXPECT_TRUE(document->GetBookmark(PositionOf(document, "4").Get()));
    // With neither href nor name there is no link or bookmark to carry the tag, so it stays on the
    // text.
    EXPECT_EQ(KeptAt(document, "5"), "A");
}

TEST(HtmlTagImporters, LineBreaksPreformattedTextAndKeptMarkup)
{
    auto imported = ImportPage("<!-- before --><html><body><p>a<br>b<br clear=all>c<!-- inside --></p>"
                               "<pre>one\r\ntwo\nthree</pre></body></html>");
    Text::ITextDocument* document = imported.document.Get();
    // A plain BR and each line end inside PRE become U+2028, and "\r\n" counts as one line end.
    // The BR with an attribute shows no break here: it is kept as markup on an object character,
    // which MainText leaves out.
    EXPECT_EQ(MainText(document), "a\u2028bc\u2029one\u2028two\u2028three\u2029");
    // The needle begins with the object character and goes on to the "c", which tells the BR's
    // object from the comment's, the one standing before the paragraph end.
    EXPECT_EQ(KeptAt(document, "\uFFFCc"), "<BR clear=all>");
    EXPECT_EQ(KeptAt(document, "\uFFFC\u2029"), "<!-- inside -->");
    // Markup before the root element inserts nothing and lands in the document's list.
    auto* list = dynamic_cast<Html::CTagStorageList*>(document->GetBody()->GetAttribute(Html::htmlTagListName));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items.GetSize(), 1);
    EXPECT_EQ(list->items[0]->text, CUnicodeString(u"<!-- before -->"));
}

// An unknown type on a UL falls back to the plain bullet. "Circle" shows that style values are
// read regardless of case, and "square inside" that the list-style shorthand yields its type among
// other words. With "hebrew" the style gives no type, so type=i still decides: lower-case roman.
TEST(HtmlTagImporters, ListsGetTheirTypes)
{
    const struct
    {
        const char* html;
        int type;
        bool item;
    } cases[] = {
        {"<ul type=square><li>x</li></ul>", Text::listHyphenBullet, true},
        {"<ol><li>x</li></ol>", Text::listDecimal, true},
        {"<ul type=x><li>x</li></ul>", Text::listBullet, true},
        {"<ol type=i><li>x</li></ol>", Text::listLowerRoman, true},
        {"<dl><dt>x</dt></dl>", Text::listBullet, true},
        // The element's own style wins over the attribute; an unknown style value leaves it.
        {"<ul type=disc style='list-style-type: Circle'><li>x</li></ul>", Text::listWhiteBullet, true},
        {"<ul style='list-style: square inside'><li>x</li></ul>", Text::listHyphenBullet, true},
        {"<ol type=i style='list-style-type: hebrew'><li>x</li></ol>", Text::listLowerRoman, true},
    };
    for (const auto& c : cases)
    {
        auto imported = ImportPage(c.html);
        Text::IBlock* list = FirstBlockOf(imported.document->GetBody(),
                                          [](Text::IBlock* b) { return dynamic_cast<Text::IList*>(b) != nullptr; });
        ASSERT_TRUE(list) << c.html;
        EXPECT_EQ(list->GetBlockFormat(false).ListType, c.type) << c.html;
        EXPECT_EQ(dynamic_cast<Text::IListItem*>(list->GetFirstChild()) != nullptr, c.item) << c.html;
    }
    // An item outside a list is a plain block.
    auto loose = ImportPage("<li>x</li>");
    // The search covers the whole body, so no list item may appear anywhere, not just at the top.
    EXPECT_FALSE(FirstBlockOf(loose.document->GetBody(),
                              [](Text::IBlock* b) { return dynamic_cast<Text::IListItem*>(b) != nullptr; }));
}

TEST(HtmlTagImporters, HeadTitleAndMetaData)
{
    auto imported = ImportPage("<html><head><meta http-equiv=Content-Type content=\"text/html; charset=latin1\">"
                               "<meta name=author content=A><meta name=keywords content=K><title>T</title></head>"
                               "<body title=\"body title\"><p>x</p></body></html>");
    Text::ITextDocument* document = imported.document.Get();
    // The title's "T" does not show up in the main text, because the head is stored in an aux body
    // beside it.
    EXPECT_EQ(MainText(document), "x\u2029");
    Text::IBody* body = document->GetBody();
    ASSERT_EQ(body->GetAuxBodyCount(), 1);
    Text::IAuxBody* head = body->GetAuxBody(0);
    EXPECT_TRUE(Quillex::HasMarkAttribute(head, u"ZVK.Qlx.Html.AuxMark"));
    Korv::CPtr<Text::ITextRange> range = head->GetRange();
    const std::string headText = document->GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8();
    // The charset declaration, the kept META elements but the content type, and the title.
    EXPECT_EQ(headText, "\uFFFC\uFFFC\uFFFCT\u2029");
    // The page declares latin1, yet the kept declaration says UTF-8. Three object characters are
    // needed in the needle to land on the first: the charset, the author and the keywords stand in
    // a row before the "T".
    EXPECT_EQ(KeptAt(document, "\uFFFC\uFFFC\uFFFCT"),
              "<META http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">");
    EXPECT_EQ(KeptAt(document, "T\u2029"), "TITLE");

    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    ASSERT_TRUE(info);
    CUnicodeString value;
    // Later META elements overwrite the keys of earlier ones.
    EXPECT_TRUE(info->GetValue(u"html:name", value));
    // Both META elements write to the same two keys, so author and A are gone once keywords and K
    // are stored.
    EXPECT_EQ(value, CUnicodeString(u"keywords"));
    EXPECT_TRUE(info->GetValue(u"html:content", value));
    EXPECT_EQ(value, CUnicodeString(u"K"));
    // The title is the document's title too, for the writers of other formats.
    EXPECT_TRUE(info->GetValue(u"title", value));
    EXPECT_EQ(value, CUnicodeString(u"T"));

    // BODY gets a block of its own below the document's body, and it is recognised by its kept
    // tag, not by its block type.
    Text::IBlock* bodyBlock = FirstBlockOf(body, [](Text::IBlock* b) {
        auto* tag = dynamic_cast<Html::CTagStorage*>(b->GetAttribute(Quillex::rangedAttributeName));
        return tag && tag->tagName == u"BODY";
    });
    ASSERT_TRUE(bodyBlock);
    // A block element's title is an aux string at its block.
    const int bodyIndex = dynamic_cast<Html::CTagStorage*>(bodyBlock->GetAttribute(Quillex::rangedAttributeName))->sourceIndex;
    EXPECT_EQ(Quillex::GetAuxStringTextIn(bodyBlock, Html::MakeAuxStringName(bodyIndex, u"title")),
              CUnicodeString(u"body title"));
}

TEST(HtmlTagImporters, LocalFilePathsOfUrls)
{
    // Only file URLs give a path. Escapes are decoded, "%20" to a space, and "..", as in
    // "x/../c.png", is resolved. A bare "c.png" has no scheme and so gives an empty path, like the
    // empty string.
    const struct
    {
        const char* url;
        const char* path;
    } cases[] = {
        {"file:///home/user/a%20b/c.png", "/home/user/a b/c.png"},
        {"file:///home/user/x/../c.png", "/home/user/c.png"},
        {"http://example.invalid/c.png", ""},
        {"javascript:alert(1)", ""},
        {"c.png", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Html::GetLocalFilePathOfUrl(U(c.url)).ToUtf8(), c.path) << c.url;
}

// Pictures name files only inside the page's folder.
TEST(HtmlTagImporters, PicturesStayInsideThePagesFolder)
{
    TestSupport::CTempFolder root;
    // Lies one level above the page's folder and does exist, so an empty path for it comes from
    // where it is, not from a missing file.
    root.Write("canary.png", "secret");
    root.Write("page/pic.png", "png");
    root.Write("page/sub/inner.png", "png");
    const std::string pagePath = root / "page/page.html";
    const std::string canary = root / "canary.png";
    // What counts is where a path ends, not whether it contains "..": "sub/../pic.png" comes back
    // to the page's folder and is taken, while "sub/../../canary.png" goes one level further up
    // and is not. Naming the same file by absolute path or file URL makes no difference.
    const struct
    {
        std::string src;
        std::string path;
    } cases[] = {
        {"pic.png", root / "page/pic.png"},
        {"sub/inner.png", root / "page/sub/inner.png"},
        {"sub/../pic.png", root / "page/pic.png"},
        {"../canary.png", ""},
        {"sub/../../canary.png", ""},
        {canary, ""},
        {"file://" + canary, ""},
        {"http://example.invalid/pic.png", ""},
        {"data:image/png;base64,AAAA", ""},
    };
    for (const auto& c : cases)
    {
        const std::string html = "<p>a<img src=\"" + c.src + "\" alt=A width=10>b</p>";
        // Parsed with the page's own file URL, which gives the relative sources something to be
        // resolved against.
        auto page = HtmlEngine::CPage::Parse(U(html), HtmlEngine::FileUrlFromPath(U(pagePath)));
        Korv::CPtr<Text::ITextDocument> document = HtmlTests::NewDocument();
        // Holds the page's folder and a list that starts with the page itself. The importer gets a
        // pointer to it, so it has to outlive the Import call.
        Html::CFrameLoading frames{U(root / "page/"), {U(pagePath)}};
        Html::CHtmlMarkupImporter(page.get(), document.Get(), U(pagePath), nullptr, &frames).Import();
        Text::IPicture* picture = document->GetPicture(PositionOf(document.Get(), "\uFFFC").Get());
        // A picture is made for every source, including those that get no file; just its path
        // stays empty.
        ASSERT_TRUE(picture) << c.src;
        auto* image = dynamic_cast<Html::CImageTagStorage*>(picture->GetImage());
        ASSERT_TRUE(image) << c.src;
        EXPECT_EQ(image->picturePath.ToUtf8(), c.path) << c.src;
        EXPECT_EQ(image->width, 10) << c.src;
        // A size attribute that is not given reads as 0.
        EXPECT_EQ(image->height, 0) << c.src;
        // The files written above hold just the word "png", so the type cannot come from real
        // image data. Without a path there is no type.
        EXPECT_EQ(image->GetImageType(), c.path.empty() ? Quillex::imageNone : Quillex::imagePng) << c.src;
        // The alt text is kept for pictures without a file too.
        EXPECT_EQ(Quillex::GetAuxStringText(PositionOf(document.Get(), "\uFFFC").Get(),
                                            Html::MakeAuxStringName(image->sourceIndex, u"alt")),
                  CUnicodeString(u"A"))
            << c.src;
    }
    // A clipboard page has no folder: its pictures keep no file.
    auto page = HtmlEngine::CPage::Parse(u"<img src=pic.png>", HtmlEngine::FileUrlFromPath(U(pagePath)));
    Korv::CPtr<Text::ITextDocument> document = HtmlTests::NewDocument();
    // Page URL and source name the same existing file as in the first case; what differs is the
    // null in place of the frame loading, and with it no folder is given.
    Html::CHtmlMarkupImporter(page.get(), document.Get(), U(pagePath), nullptr, nullptr).Import();
    auto* image = dynamic_cast<Html::CImageTagStorage*>(
        document->GetPicture(PositionOf(document.Get(), "\uFFFC").Get())->GetImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->picturePath.IsEmpty());
}
