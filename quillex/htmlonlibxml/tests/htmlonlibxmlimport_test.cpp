// The full import through the filter: whitespace, the tag importers, lists, tables and their
// grids, the document frame, parameters, encodings, cancel and hostile nesting.
#include "htmlonlibxmltestfilter.h"

#include "general/metadatainfo.h"
#include "general/rangedexport.h"
#include "general/storagefunctions.h"
#include "htmlonlibxml/htmlonlibxmlstorages.h"

#include <quillex/progress.h>

#include <text/attributeobjects.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace HtmlOnLibxmlTests;
using Korv::CUnicodeString;

namespace
{
// The fragment goes in exactly as written, so a caller may leave tags open, as ListTypes does with
// "<ol><li>x", and let the parser close them. The title T gives the page a head with content;
// tests that want none write the html and body tags themselves.
std::string Page(const std::string& body)
{
    return "<html><head><title>T</title></head><body>" + body + "</body></html>";
}

// The cells of the first table as "x,y,w,h" in document order, then the table's size.
std::string Grid(Text::ITextDocument* document)
{
    Text::ITable* table = FirstTable(document->GetBody());
    if (!table)
        return "(no table)";
    std::string out;
    // An explicit stack walks the table depth first instead of recursing. It starts with the table
    // itself, which is no cell, so the first pass only replaces it with its children.
    std::vector<Text::IBlock*> stack{table};
    while (!stack.empty())
    {
        Text::IBlock* block = stack.back();
        stack.pop_back();
        if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
        {
            const Korv::CPoint at = cell->GetPosition();
            const Korv::CSize span = cell->GetSpan();
            out += std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(span.cx) + "," +
                   std::to_string(span.cy) + " ";
            // A cell's own content is not entered, so the cells of a table nested inside it are
            // not counted as cells of this grid.
            continue;
        }
        std::vector<Text::IBlock*> children;
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            children.push_back(child);
        // Children go in last first, because the stack hands out its top: for two rows the second
        // is pushed before the first, the first comes off next, and its cells are written before
        // the second row is reached. Without the reversal the cells would be listed backwards.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    // The size is asked of the table and not added up from the cells, so the expected strings also
    // check that the two agree.
    const Korv::CSize size = table->GetSize();
    return out + "size " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

struct CGridCase
{
    // This text is printed only when the case fails; the next field is the markup between the
    // table tags, and the last one is what Grid must return for it.
    const char* what;
    const char* table;
    const char* grid;
};

TEST(HtmlOnLibxmlImport, TableGrids)
{
    // Two rows worked through. Wide and tall: a takes columns 0 to 2 in both rows, b and c land in
    // 3 and 4, and d starts at 3 in the second row with width 2, which gives 5x2. Cut to the gap:
    // a holds column 0 and c column 2 for two rows, so only column 1 is free below, and d shrinks
    // from 3 to 1. A row span is also limited to the rows there are: 99999 becomes 1 in a table of
    // one row, while the column span stops at 1000.
    const CGridCase cases[] = {
        {"plain 2 x 2", "<tr><td>a<td>b<tr><td>c<td>d", "0,0,1,1 1,0,1,1 0,1,1,1 1,1,1,1 size 2x2"},
        {"rowspan pushes the next row's cell right", "<tr><td rowspan=2>a<td>b<tr><td>c",
         "0,0,1,2 1,0,1,1 1,1,1,1 size 2x2"},
        {"a wide tall cell and a wide one below", "<tr><td colspan=3 rowspan=2>a<td>b<td>c<tr><td colspan=2>d",
         "0,0,3,2 3,0,1,1 4,0,1,1 3,1,2,1 size 5x2"},
        {"a span cut to the gap it lands in", "<tr><td rowspan=2>a<td>b<td rowspan=2>c<tr><td colspan=3>d",
         "0,0,1,2 1,0,1,1 2,0,1,2 1,1,1,1 size 3x2"},
        {"an empty row does not count", "<tr><td rowspan=2>a<td>b<tr></tr><tr><td>c",
         "0,0,1,2 1,0,1,1 1,1,1,1 size 2x2"},
        {"cells without rows get one each", "<td>a<td>b", "0,0,1,1 0,1,1,1 size 1x2"},
        {"spans that are no positive number", "<tr><td colspan=0>a<td colspan=-2>b<td colspan=x>c",
         "0,0,1,1 1,0,1,1 2,0,1,1 size 3x1"},
        {"huge spans are cut", "<tr><td colspan=99999 rowspan=99999>a", "0,0,1000,1 size 1000x1"},
        {"rows inside tbody", "<tbody><tr><td>a</tr></tbody><tbody><tr><td>b</tr></tbody>",
         "0,0,1,1 0,1,1,1 size 1x2"},
    };
    for (const CGridCase& c : cases)
    {
        Korv::CPtr<Text::ITextDocument> document = ImportBytes(Page(std::string("<table>") + c.table + "</table>"));
        EXPECT_EQ(Grid(document.Get()), c.grid) << c.what;
    }
}

TEST(HtmlOnLibxmlImport, MisplacedStructureStillGivesAValidTree)
{
    // The trees show where misplaced or nested parts end up: in "L[I[P L[I[P]]]]" the inner list
    // sits in the same item as the paragraph before it, not beside that item. An li or td without
    // its list or table still keeps a block of its own around its paragraph.
    struct CCase
    {
        const char* what;
        const char* body;
        const char* tree;
    } cases[] = {
        {"li outside a list is a plain block", "<div><li>x</li></div>", "B[B[P]]"},
        {"nested list", "<ul><li>a<ol><li>b</ol></ul>", "L[I[P L[I[P]]]]"},
        {"table in a cell is a table", "<table><tr><td><table><tr><td>x</table></table>",
         "T1x1[R[C(0,0,1,1)[T1x1[R[C(0,0,1,1)[P]]]]]]"},
        {"td outside a table is a plain block", "<div><td>x</td></div>", "B[B[P]]"},
    };
    for (const CCase& c : cases)
    {
        // There is no head in this markup, and the page's body is taken as the last child below,
        // because whatever the import makes for a head comes before it.
        Korv::CPtr<Text::ITextDocument> document = ImportBytes("<html><body>" + std::string(c.body) + "</body></html>");
        // The body's block holds what the page's body held.
        Text::IBlock* body = document->GetBody()->GetLastChild();
        // The loop below dereferences this pointer, so a missing block has to end the test here
        // and not merely be recorded.
        ASSERT_TRUE(body) << c.what;
        std::string tree;
        for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext())
            tree += (tree.empty() ? "" : " ") + Tree(child);
        EXPECT_EQ(tree, c.tree) << c.what;
    }
}

TEST(HtmlOnLibxmlImport, WhitespaceOutsideAndInsidePre)
{
    // A bar in the expected text ends a paragraph. Only the run of breaks and tabs shrinks:
    // "a\n\t\nb" has three such characters and gives one space, while in "a  \n  b" the two spaces
    // on either side stay and the line feed becomes a fifth. In pre, a carriage return with a line
    // feed counts as one line end, and a lone carriage return as another.
    struct CCase
    {
        const char* what;
        const char* body;
        const char* text;
    } cases[] = {
        {"breaks and tabs collapse to one space", "<p>a\n\t\nb</p>", "a b|"},
        {"spaces themselves stay", "<p>a  \n  b</p>", "a     b|"},
        {"pre keeps tabs; its line feeds become line separators", "<pre>a\n\tb</pre>", "a\u2028\tb|"},
        {"carriage-return line ends in pre", "<pre>a\r\nb\rc</pre>", "a\u2028b\u2028c|"},
        {"text after a p starts a new paragraph", "<div><p>a</p>b</div>", "a|b|"},
        {"br is a line separator", "<p>a<br>b</p>", "a\u2028b|"},
    };
    for (const CCase& c : cases)
    {
        Korv::CPtr<Text::ITextDocument> document = ImportBytes("<html><body>" + std::string(c.body) + "</body></html>");
        EXPECT_EQ(BodyText(document.Get()), c.text) << c.what;
    }
}

TEST(HtmlOnLibxmlImport, ElementFormats)
{
    Korv::CPtr<Text::ITextDocument> document = ImportBytes(Page(
        "<h3>head</h3><p><b>bold</b> <i>ital</i> <u>under</u> <sub>low</sub> <tt>mono</tt> "
        "<font color=#ff0000 size=2>red</font></p><center>mid</center><address>addr</address>"
        "<table><tr><th>hd</th></tr></table>"));
    const Text::CCharFormat heading = FormatAt(document.Get(), "head");
    // Both halves are needed: Defines tells whether the format says anything about bold, and the
    // flag tells what it says.
    EXPECT_TRUE(heading.Defines(Text::cfBold) && (heading.Flags & Text::cfBold));
    EXPECT_EQ(heading.Size, (Text::measure{Text::unitFontSizeStep, 4}));
    EXPECT_TRUE(FormatAt(document.Get(), "bold").Flags & Text::cfBold);
    EXPECT_TRUE(FormatAt(document.Get(), "ital").Flags & Text::cfItalic);
    EXPECT_TRUE(FormatAt(document.Get(), "under").Flags & Text::cfUnderline);
    EXPECT_TRUE(FormatAt(document.Get(), "low").Flags & Text::cfSubscript);
    EXPECT_FALSE(FormatAt(document.Get(), "mono").FontName.IsEmpty());
    const Text::CCharFormat red = FormatAt(document.Get(), "red");
    // The colour is stored with red in the lowest byte, so the page's #ff0000 reads back as
    // 0x0000FF.
    EXPECT_EQ(red.TextColor, 0x0000FFu);
    EXPECT_EQ(red.Size, (Text::measure{Text::unitFontSizeStep, 2}));
    EXPECT_TRUE(FormatAt(document.Get(), "addr").Flags & Text::cfItalic);
    EXPECT_TRUE(FormatAt(document.Get(), "hd").Flags & Text::cfBold);
    // This is the counter-check: the text follows the bold heading and the bold run, so a format
    // that was not ended with its element would show up here.
    EXPECT_FALSE(FormatAt(document.Get(), "mid").Flags & Text::cfBold);
}

TEST(HtmlOnLibxmlImport, ListTypes)
{
    // Attribute values are matched by exact case: A and a are different types, 3 and 2, and
    // Square, unlike square, matches nothing and gives 0, not the 6 that a ul without a type gets.
    struct CCase
    {
        const char* list;
        int type;
    } cases[] = {{"<ol><li>", 1}, {"<ul><li>", 6}, {"<dl><dt>", 6}, {"<ol type=A><li>", 3}, {"<ol type=a><li>", 2},
                 {"<ul type=square><li>", 8}, {"<ul type=Square><li>", 0},
                 // The element's own style wins over the attribute.
                 {"<ul type=disc style='list-style-type: circle'><li>", 7}, {"<ul style='list-style: square'><li>", 8},
                 {"<ol style='list-style-type: lower-roman'><li>", 4}};
    for (const CCase& c : cases)
    {
        // The item is left open and x becomes its text, which is also how the list is found again:
        // first the paragraph with x, then the list around it.
        Korv::CPtr<Text::ITextDocument> document = ImportBytes(Page(std::string(c.list) + "x"));
        Text::IList* list = Quillex::GetParentList(FirstParagraphWith(document.Get(), "x"));
        ASSERT_TRUE(list) << c.list;
        const Text::CBlockFormat format = list->GetBlockFormat(true);
        EXPECT_TRUE(format.Defines(Text::bfListType | Text::bfListLevel)) << c.list;
        EXPECT_EQ(format.ListType, c.type) << c.list;
    }
}
TEST(HtmlOnLibxmlImport, LinksBookmarksTitleAndHead)
{
    Korv::CPtr<Text::ITextDocument> document = ImportBytes(
        "<html><head><title>My <b>x</b>page</title><meta name=author content=Ann>"
        "<meta http-equiv=refresh content=5><!-- note --></head><body>"
        "<p><a href='rel/x.html' name=both title=tip>link</a> <a name=top></a> <a name=top>again</a></p>"
        "<dl><dt>term<dd>def</dl></body></html>");
    // The title's direct text only, kept as an aux string of the title block.
    Korv::CArray<Korv::CUnicodeString> names;
    // The head's block is the first child of the document's body, ahead of the block for the
    // page's body.
    Text::IBlock* head = document->GetBody()->GetFirstChild();
    ASSERT_TRUE(head);
    Text::IBlock* title = head->GetFirstChild();
    // Paragraphs that stand before the title's block are skipped; the title is the first child
    // that is something else.
    while (title && dynamic_cast<Text::IParagraph*>(title))
        title = title->GetNext();
    ASSERT_TRUE(title);
    Quillex::GetAuxStringNamesIn(title, names);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_TRUE(names[0].StartsWith(u"ZVK.Qlx.HtmlOnLibxml.AuxString.") && names[0].EndsWith(u"documentTitle"));
    // The title's own text is "My " and "page"; the x belongs to the b element and is dropped.
    EXPECT_EQ(Quillex::GetAuxStringTextIn(title, names[0]), u"My page");
    EXPECT_EQ(BodyText(document.Get()).find("My"), std::string::npos) << "title text is not imported";

    // The head starts with the UTF-8 declaration; the author meta is kept, the refresh only read.
    Korv::CPtr<Text::ITextPosition> start = document->GetStart();
    // The declaration is attached to the text at the very start of the document, so it is looked
    // up by position and not by name.
    auto* declaration =
        dynamic_cast<HtmlOnLibxml::CHtmlOnLibxmlTagStorage*>(document->GetObjectAttribute(Quillex::rangedAttributeName, start.Get()));
    ASSERT_TRUE(declaration);
    EXPECT_EQ(declaration->tagName, u"meta");
    ASSERT_EQ(declaration->attributes.GetSize(), 2);
    EXPECT_EQ(declaration->attributes[1].values[0], u"text/html; charset=UTF-8");
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    ASSERT_TRUE(info);
    CUnicodeString author;
    // The key takes its name from the meta element's attribute, so the value is "author", what the
    // name attribute holds, and not the content Ann.
    EXPECT_TRUE(info->GetValue(u"html:name", author));
    EXPECT_EQ(author, u"author");
    // The title is the document's title too, for the writers of other formats.
    CUnicodeString documentTitle;
    EXPECT_TRUE(info->GetValue(u"title", documentTitle));
    EXPECT_EQ(documentTitle, u"My page");

    // href wins over name; a second anchor of a name already taken makes no bookmark.
    const std::u16string text = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Std();
    // The index found in the text serves as the distance to move from the start, which works
    // because the text was taken from the whole document, from start to end.
    Korv::CPtr<Text::ITextPosition> at =
        document->CreateMovedPosition(document->GetStart().Get(), static_cast<int>(text.find(u"link")));
    auto* link = dynamic_cast<Text::IHyperLink*>(document->GetObjectAttribute(Text::hyperLinkClassName, at.Get()));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetTarget(), u"rel/x.html");
    EXPECT_TRUE(link->GetAttribute(Quillex::rangedAttributeName)) << "the a element is kept on the link";
    EXPECT_FALSE(document->HasNamedObject(u"both"));
    EXPECT_TRUE(document->HasNamedObject(u"top"));
    // A dd item begins with an object character.
    Text::IParagraph* def = FirstParagraphWith(document.Get(), "def");
    ASSERT_TRUE(def);
    Korv::CPtr<Text::ITextRange> range = def->GetRange();
    EXPECT_EQ(document->GetText(range->GetStart(), range->GetEnd(), 0).Std().substr(0, 1), u"\uFFFC");
    EXPECT_TRUE(dynamic_cast<Text::IListItem*>(def->GetParent()));

    // The name recorded in the document differs from the one the filter gives for itself, which
    // ReadsFilesByExtensionOnly expects to be "HtmlOnLibxmlFilter".
    EXPECT_EQ(dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(Quillex::documentInfoAttributeName))
                  ->GetFilterName(),
              u"HtmlFilter");
}

TEST(HtmlOnLibxmlImport, InlineStylesFollowTheParameters)
{
    // One paragraph gets its format from the style element and the other from its own style
    // attribute, so each case shows that the one setting governs both.
    const std::string page = Page("<style>.r { font-weight: bold }</style><p class=r>sheet</p>"
                                  "<p style='font-style: italic'>inline</p>");
    Korv::CPtr<Quillex::IHtmlOnLibxmlFilterParameters> defaults = NewParameters();
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->GetParseInlineStyles());
    // This is a valid object that is not filter parameters. The import has to treat it like a null
    // pointer, and so read the styles, and not like created parameters, whose setting is off.
    const Korv::CPtr<Korv::IObject> other(new Quillex::CMetadataInfo);
    struct CCase
    {
        const char* what;
        Korv::IObject* parameters;
        bool read;
    } cases[] = {{"no parameters", nullptr, true},
                 {"created parameters", defaults.Get(), false},
                 {"parameters of another class", other.Get(), true}};
    for (const CCase& c : cases)
    {
        Korv::CPtr<Text::ITextDocument> document = ImportBytes(page, c.parameters);
        EXPECT_EQ(bool(FormatAt(document.Get(), "sheet").Flags & Text::cfBold), c.read) << c.what;
        EXPECT_EQ(bool(FormatAt(document.Get(), "inline").Flags & Text::cfItalic), c.read) << c.what;
    }
}

TEST(HtmlOnLibxmlImport, PlainTextModeThroughTheFilter)
{
    Korv::CPtr<Quillex::IHtmlOnLibxmlFilterParameters> parameters = NewParameters();
    parameters->SetPlainTextMode(2);
    Korv::CPtr<Text::ITextDocument> document =
        ImportBytes("<html><head><title>T</title></head><body><p>x</p><p>y<br>z</p></body></html>", parameters.Get());
    // In this mode the title's text becomes the first paragraph, whereas an ordinary import keeps
    // it out of the body text.
    EXPECT_EQ(BodyText(document.Get()), "T|x|y\u2028z|");
    EXPECT_FALSE(document->GetAttribute(Quillex::documentInfoAttributeName)) << "no document information";
}

TEST(HtmlOnLibxmlImport, ByteOrderMarkWinsOverTheDeclaredCharset)
{
    // The declared charset has no é, so the text can come through whole only if the byte order
    // mark decides the encoding.
    const std::u16string page = u"<html><head><meta charset=windows-1251></head><body><p>\u00E9t\u00E9 \u0436</p></body></html>";
    // These two bytes mark UTF-16 with the low byte first, and the loop writes each unit in that
    // order: U+0436 goes out as 36 04.
    std::string bytes{'\xFF', '\xFE'};
    for (char16_t unit : page)
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    Korv::CPtr<Text::ITextDocument> document = ImportBytes(bytes);
    EXPECT_NE(BodyText(document.Get()).find("\u00E9t\u00E9 \u0436"), std::string::npos);
}

class CCancelAtFirstReport : public IProgressCallback
{
public:
    bool ReportProgress(int) override
    {
        ++calls;
        // A false result asks the import to stop; the count then shows whether it reported again
        // after being told to.
        return false;
    }
    int calls = 0;
};

TEST(HtmlOnLibxmlImport, CancelLeavesAnEmptyMarkedBody)
{
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    TestSupport::CTempFolder folder("htmlonlibxml-cancel");
    const std::string path = folder.Write("page.html", Page("<p>text</p>"));
    CCancelAtFirstReport cancel;
    // Cancelling reaches the caller as an exception, so what the document holds afterwards can
    // only be examined through the pointer kept here.
    EXPECT_THROW(Quillex::CHtmlOnLibxmlFilter().Import(document.Get(), CUnicodeString::FromUtf8(path), &cancel, nullptr),
                 Korv::CUserException);
    EXPECT_EQ(cancel.calls, 1);
    // A single bar is one empty paragraph: nothing of the page is left. The mark on the body stays
    // behind, and no document information is written.
    EXPECT_EQ(BodyText(document.Get()), "|");
    EXPECT_TRUE(document->GetBody()->GetAttribute(u"HtmlOnLibxmlImportMark"));
    EXPECT_FALSE(document->GetAttribute(Quillex::documentInfoAttributeName));
}

TEST(HtmlOnLibxmlImport, DeepNesting)
{
    // The elements are never closed, and div and span alternate, starting with div: a depth of 3
    // gives "<div><span><div>deep". The word top stands before the nest and deep at its innermost
    // point, so each shows how far the import got.
    const auto nested = [](int depth) {
        std::string page = "<html><body><p>top</p>";
        for (int i = 0; i < depth; ++i)
            page += i % 2 ? "<span>" : "<div>";
        return page + "deep";
    };
    Korv::CPtr<Text::ITextDocument> document = ImportBytes(nested(250));
    EXPECT_NE(BodyText(document.Get()).find("deep"), std::string::npos);
    // Past the parser's depth limit: what it handed over.
    document = ImportBytes(nested(5000));
    // Only the paragraph before the nest is required here, since the innermost text may lie beyond
    // what the parser delivers.
    EXPECT_NE(BodyText(document.Get()).find("top"), std::string::npos);
    // Beyond what any page needs: a damaged file, and the document untouched.
    for (int depth : {100000})
    {
        // The target already has content, so the test can tell a refusal before any change from
        // one that clears the document first, as a cancelled import leaves it.
        Korv::CPtr<Text::ITextDocument> kept = ImportBytes(Page("<p>kept</p>"));
        TestSupport::CTempFolder folder("htmlonlibxml-deep");
        const std::string path = folder.Write("page.html", nested(depth));
        EXPECT_THROW(Quillex::CHtmlOnLibxmlFilter().Import(kept.Get(), CUnicodeString::FromUtf8(path), nullptr, nullptr),
                     Korv::CCheckException)
            << depth;
        EXPECT_NE(BodyText(kept.Get()).find("kept"), std::string::npos) << depth;
    }
}

TEST(HtmlOnLibxmlImport, ReadsFilesByExtensionOnly)
{
    const Quillex::CHtmlOnLibxmlFilter filter;
    // The extension is compared without regard to case and as a whole: .HTM is accepted, while
    // .xhtml is not, although it ends in the same letters as .html.
    EXPECT_TRUE(filter.CanReadFile(u"/x/PAGE.HTM"));
    EXPECT_TRUE(filter.CanReadFile(u"a.html"));
    EXPECT_FALSE(filter.CanReadFile(u"a.xhtml"));
    EXPECT_EQ(filter.GetName(), u"HtmlOnLibxmlFilter");
}
} // namespace

// Elements with an alt or title that hold no text and keep no markup of their own have nothing to
// hang those texts on: the page still imports and exports; where an element keeps markup its
// texts stay with it.
TEST(HtmlOnLibxmlImport, TitlesOfElementsWithoutText)
{
    // The first three rows show the dividing line: a refresh meta or an a element with nothing but
    // a title leaves nothing behind to carry it, while the same a element with an href is kept,
    // and its title with it.
    const struct
    {
        const char* body;
        bool keepsTitle;
    } cases[] = {
        {"<meta http-equiv=\"refresh\" content=\"5\" title=\"x\">", false},
        {"<a title=\"x\"></a>", false},
        {"<a title=\"x\" href=\"#a\"></a>", true},
        {"<span title=\"x\"></span>", true},
        {"<b title=\"x\"><p></p></b>", true},
        {"<ul><li><b title=\"x\"></li><li>b</b></ul>", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        Korv::CPtr<Text::ITextDocument> document;
        try
        {
            document = ImportBytes(std::string("<html><body>") + c.body + "</body></html>");
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << e.Describe();
            // After a failed import there is no document to look into, so the remaining checks are
            // skipped and the next case still runs.
            continue;
        }
        bool kept = false;
        // Kept titles live in auxiliary bodies whose name ends in "title". These pages have no
        // title element, so no document title can be mistaken for one.
        for (int i = 0; i < document->GetAuxBodyCount(); ++i)
            kept = kept || Quillex::GetStringAttribute(document->GetAuxBody(i), Quillex::auxStringAttributeName).EndsWith(u"title");
        EXPECT_EQ(kept, c.keepsTitle);
        TestSupport::CTempFolder folder("htmlonlibxml-import");
        // The export runs for the dropped titles as well as the kept ones, since neither may leave
        // the document in a state that cannot be written.
        EXPECT_NO_THROW(Quillex::CHtmlOnLibxmlFilter().Export(
            document.Get(), Korv::CUnicodeString::FromUtf8(folder / "out.html"), nullptr, nullptr));
    }
}
