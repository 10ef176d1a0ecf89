// The HTML export: pages of small documents against committed goldens (QUILLEX_UPDATE_GOLDENS=1
// rewrites them), the ranged exporters' markup, the CSS of formats, pictures beside the page,
// cancel and hostile documents.
#include "frameworktestsupport.h"
#include "htmltestsupport.h"

#include "htmlfilter/htmlexportcss.h"
#include "htmlfilter/htmlexporttree.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlfilter/htmlpicturefolder.h"
#include "htmlfilter/htmlrangedexporters.h"
#include "htmlfilter/htmlstorages.h"

#include "general/imagefetcher.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/treewriter.h"

#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::Fixture;
using HtmlTests::NewDocument;
using HtmlTests::PositionOf;
using Korv::CUnicodeString;

// The texts in these tests are UTF-8 in std::string, while the document and the export helpers
// take the library's own strings, so literals with characters such as U+FFFC pass through here
// first.
CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

// The page of the document as the export writes it, without a picture folder.
std::string PageOf(Text::ITextDocument* document)
{
    Korv::CMemoryFile file;
    Html::CHtmlDomTree tree(document, nullptr);
    // The builder fills the tree it is given by address, so this step has to come before the
    // write; the builder itself is a temporary and is gone by then, and what it made is held by
    // the tree.
    Html::CHtmlDomTreeBuilder(document, &tree).Build();
    tree.WriteToFile(&file, nullptr);
    return file.ToString().Std();
}

// In update mode the file is written first and then compared like any other, so a rewriting run
// passes for whatever the export produced, and the changed goldens have to be read by eye. The
// name is both the file's stem and the text shown on a mismatch.
void ExpectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = std::string(QUILLEX_FIXTURES) + "/html/export/" + name + ".html";
    // The variable's presence decides, not its value: set to 0 or to nothing it still rewrites the
    // goldens.
    if (std::getenv("QUILLEX_UPDATE_GOLDENS"))
        TestSupport::WriteFile(path, actual);
    // A fatal failure returns from this helper alone; the calling test goes on with its next case.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(actual, TestSupport::ReadFile(path)) << name;
}

Korv::CPtr<Text::ITextDocument> Imported(const std::string& html)
{
    // The import result is a temporary; the counted pointer copied out of it keeps the document
    // for the caller.
    return HtmlTests::ImportPage(html).document;
}

// Text with the formats of a document no HTML import made: a plain paragraph of it.
Korv::CPtr<Text::ITextDocument> PlainDocument(const std::string& text)
{
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Quillex::CTextTreeWriter writer(document.Get());
    writer.AppendText(U(text));
    return document;
}

// Clears the kept tag on the block and then, depth first, on each block below it. It is the same
// attribute FirstBlockWithTag reads, so that search finds nothing in a document treated this way.
void DropKeptBlockTags(Text::IBlock* block)
{
    block->SetAttribute(Quillex::rangedAttributeName, nullptr);
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        DropKeptBlockTags(child);
}

// An imported page without its kept blocks, head and declarations, as a document of another
// format would come: its tables and lists are written from the model.
Korv::CPtr<Text::ITextDocument> AsForeign(Korv::CPtr<Text::ITextDocument> document)
{
    DropKeptBlockTags(document->GetBody());
    document->DeleteAllAuxBodies();
    // The list of kept declarations sits on the body under a name of its own, so the recursive
    // drop above does not reach it and it needs its own reset.
    document->GetBody()->SetAttribute(Html::htmlTagListName, nullptr);
    return document;
}

// Replaces the text of the aux string of the name anchored at the position (or, without one,
// at the block).
void EditAuxString(Text::ITextDocument* document, Text::IAuxBody* body, const std::string& text)
{
    // A lookup that found no string gives a null body; the failure is reported here and the helper
    // returns before the pointer is used.
    ASSERT_TRUE(body);
    Korv::CPtr<Text::ITextRange> range = body->GetRange();
    // The end is moved back by one so that the range's last character stays in the body; what
    // stands before it is replaced as a whole, whatever its length.
    Korv::CPtr<Text::ITextPosition> end = document->CreateMovedPosition(range->GetEnd(), -1);
    document->ReplaceText(U(text), range->GetStart(), end.Get(), nullptr, 0);
}

// Depth-first search that tests a block before its children, so the result is the first cell in
// document order, or the block itself when it is a cell. Null when there is none below it, which
// callers have to check.
Text::IBlock* FirstCell(Text::IBlock* block)
{
    if (dynamic_cast<Text::ITableCell*>(block))
        return block;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (Text::IBlock* found = FirstCell(child))
            return found;
    return nullptr;
}

Text::IBlock* FirstBlockWithTag(Text::IBlock* block, const char16_t* tag)
{
    // The cast gives null both for a block without the attribute and for one holding another kind
    // of object, so such blocks are passed over and their children still searched. Names are
    // compared as stored, which is why the caller asks for DIV in capitals although its page has
    // the tag in lower case.
    if (auto* kept = dynamic_cast<Html::CTagStorage*>(block->GetAttribute(Quillex::rangedAttributeName)))
        if (kept->tagName == tag)
            return block;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (Text::IBlock* found = FirstBlockWithTag(child, tag))
            return found;
    return nullptr;
}
} // namespace

TEST(HtmlExport, PagesMatchTheirGoldens)
{
    // Each document comes from a function instead of being built in the table, so it is made
    // inside the loop, under the trace that names its case, and a failed check while building is
    // reported with that name.
    const struct
    {
        const char* name;
        std::function<Korv::CPtr<Text::ITextDocument>()> make;
    } cases[] = {
        {"bold-span",
         []
         {
             // Besides the bold word, the text holds the characters that markup has to escape: a
             // less-than sign, an ampersand, quotes and a no-break space.
             auto d = PlainDocument("plain bold a<b & \"c\"\u00A0end");
             Korv::CPtr<Text::ITextPosition> at = PositionOf(d.Get(), "bold");
             Korv::CPtr<Text::ITextPosition> end = d->CreateMovedPosition(at.Get(), 4);
             Text::CCharFormat bold;
             // The mask says which effects the format defines and the flags say which of those are
             // on; a bit set in both turns the effect on and leaves the range's other features
             // alone.
             bold.Flags = bold.Mask = Text::cfBold;
             d->ChangeCharFormat(bold, at.Get(), end.Get());
             return d;
         }},
        {"table-colspan",
         [] { return AsForeign(Imported("<table><tr><td colspan=2>wide</td></tr><tr><td>a</td><td>b</td></tr></table>")); }},
        {"cell-borders-padding",
         []
         {
             auto d = AsForeign(Imported("<table><tr><td style=\"border: 1pt solid #ff0000\">x</td>"
                                         "<td style=\"border-top: 2pt dashed\">y</td><td>z</td></tr></table>"));
             // Padding of 60, 0, 60 and 100 twips (left, top, right, bottom) on the first cell.
             Text::IBlock* cell = FirstCell(d->GetBody());
             // A fatal assertion cannot stand in a function that returns a value, so a missing
             // cell is reported without stopping and the change below is skipped by the test that
             // follows.
             EXPECT_TRUE(cell);
             if (cell)
             {
                 // The format is read, changed and set again, and the padding bit is added to the
                 // mask instead of replacing it, so the features already defined in it stay
                 // defined.
                 Text::CBlockFormat format = cell->GetBlockFormat(false);
                 format.Padding = {60, 0, 60, 100};
                 format.Mask |= Text::bfPadding;
                 cell->SetBlockFormat(format);
             }
             return d;
         }},
        {"lists",
         []
         {
             return AsForeign(Imported("<ul><li>disc</li></ul><ol type=a><li>letter<ol><li>nested</li></ol></li></ol>"));
         }},
        {"kept-div", [] { return Imported("<div class=box><p>one</p><p>two</p></div><p class=x>three</p>"); }},
        {"edited-title",
         []
         {
             auto d = Imported("<div title=\"Old\"><p>text</p></div>");
             Text::IBlock* div = FirstBlockWithTag(d->GetBody(), u"DIV");
             EXPECT_TRUE(div);
             Korv::CArray<CUnicodeString> names;
             Quillex::GetAuxStringNamesIn(div, names);
             // The title is the one aux string expected inside the block. The condition below
             // repeats this check because a failed expectation does not stop the function, and the
             // first name may be read only when there is one.
             EXPECT_EQ(names.GetSize(), 1);
             if (div && names.GetSize() == 1)
                 EditAuxString(d.Get(), Quillex::FindAuxStringIn(div, names[0]), "New <\"title\">");
             return d;
         }},
        {"kept-img-alt",
         []
         {
             auto d = Imported("<p>see <img alt=\"Old\" title=Tip src=\"a.gif\"> here</p>");
             // The image stands in the text as one U+FFFC, and its strings are anchored at that
             // character, so finding the character is enough to reach them.
             Korv::CPtr<Text::ITextPosition> at = PositionOf(d.Get(), "\uFFFC");
             Korv::CArray<CUnicodeString> names;
             Quillex::GetAuxStringNames(at.Get(), names);
             // Both alt and title are strings at this position, so the end of the name picks the
             // one to edit. If no name matched, nothing would be edited and the golden comparison
             // would show the old text.
             for (const CUnicodeString& name : names)
                 if (name.Right(3) == u"alt")
                     EditAuxString(d.Get(), Quillex::FindAuxString(at.Get(), name), "New & more");
             return d;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Korv::CPtr<Text::ITextDocument> document = c.make();
        ExpectGolden(c.name, PageOf(document.Get()));
    }

    // The clipboard form of an empty document: the header, the page and two markers around nothing.
    Korv::CMemoryFile clip;
    Quillex::CHTMLFilter().ExportToFile(NewDocument().Get(), &clip, nullptr, nullptr);
    const std::string bytes = clip.ToString().Std();
    ExpectGolden("clipboard-empty", bytes);
    // The marker has 20 characters and its line break 2, so adding 22 gives the offset of the
    // first byte of the fragment.
    const size_t start = bytes.find("<!--StartFragment-->\r\n") + 22;
    // The 26 bytes are 14 of the field name with its colon, 10 digits and the line break. The
    // offset is padded with zeros to ten digits: 150, for instance, would stand as 0000000150. The
    // number in the header thus has to agree with where the marker really is.
    EXPECT_EQ(bytes.substr(42, 26), "StartFragment:" + std::string(10 - std::to_string(start).size(), '0') +
                                        std::to_string(start) + "\r\n");
    EXPECT_EQ(bytes.find("<!--EndFragment-->"), start) << "an empty fragment";
}

TEST(HtmlExport, CssOfFormats)
{
    Text::CBlockFormat padded;
    padded.Mask = Text::bfPadding;
    // The model's order is left, top, right, bottom in twips, and CSS wants top, right, bottom,
    // left. With 20 twips to a point, 60, 0, 60, 100 becomes 0pt 3pt 5pt 3pt.
    padded.Padding = {60, 0, 60, 100};
    EXPECT_EQ(Html::GetCellPaddingStyle(padded).ToUtf8(), "padding: 0pt 3pt 5pt 3pt");
    // Padding that is defined but zero on each side gives an empty string, the same result as
    // padding that is not defined.
    padded.Padding = {};
    EXPECT_EQ(Html::GetCellPaddingStyle(padded).ToUtf8(), "");
    padded.Mask = 0;
    padded.Padding = {20, 20, 20, 20};
    EXPECT_EQ(Html::GetCellPaddingStyle(padded).ToUtf8(), "") << "padding that is not defined";

    Text::CBlockFormat borders;
    // Colours are stored with red in the lowest byte, the reverse of the CSS order, so 0x0000FF is
    // written as #FF0000.
    const Text::CBorder solid{Text::borderSingle, {Text::unitPoint, 1}, 0x0000FF};
    for (int side = 0; side < 4; ++side)
        borders.Borders[side] = solid;
    // With the four sides defined and equal, the result is one shorthand declaration. As soon as
    // one side differs, as in the next check, each side gets a declaration of its own, in the
    // order top, bottom, left, right.
    borders.Mask = 0xF0000;
    EXPECT_EQ(Html::BordersToCss(borders).ToUtf8(), "border: 1pt solid #FF0000");
    borders.Borders[Text::borderLeft].Style = Text::borderNone;
    EXPECT_EQ(Html::BordersToCss(borders).ToUtf8(),
              "border-top: 1pt solid #FF0000; border-bottom: 1pt solid #FF0000; border-left: none; "
              "border-right: 1pt solid #FF0000");
    // The other sides still hold their values from above but are no longer in the mask, so they
    // are not written.
    borders.Mask = Text::BorderMaskBit(Text::borderTop);
    // CSS has no dash-dot style, so dashed stands for it, and an automatic colour adds nothing to
    // the declaration.
    borders.Borders[0] = {Text::borderDashDot, {}, Text::automaticColor};
    EXPECT_EQ(Html::BordersToCss(borders).ToUtf8(), "border-top:  dashed") << "an empty width keeps its place";

    Text::CCharFormat all;
    all.FontName = u"Times New Roman";
    all.Size = {Text::unitPoint, 14};
    all.TextColor = 0x00FF00;
    all.BackgroundColor = Text::automaticColor;
    // Bold and all caps are in the mask but not in the flags below, which means defined as off:
    // they come out as font-weight normal and text-transform none. The automatic background,
    // though in the mask, writes no declaration.
    all.Mask = Text::cfFontName | Text::cfSize | Text::cfTextColor | Text::cfBackgroundColor | Text::cfBold |
               Text::cfItalic | Text::cfStrikeThrough | Text::cfSuperscript | Text::cfAllCaps;
    all.Flags = Text::cfItalic | Text::cfStrikeThrough | Text::cfSuperscript;
    EXPECT_EQ(Html::CharFormatToCss(all).ToUtf8(),
              "font-family: 'Times New Roman'; font-size: 14pt; color: #00FF00; font-weight: normal; "
              "font-style: italic; text-decoration: line-through; vertical-align: super; text-transform: none");
    // Two preconditions of CharFormatToCss: flags must lie within the mask, and the mask must not
    // be empty. A caller therefore has to find out first whether a format defines anything.
    Text::CCharFormat outside;
    outside.Mask = Text::cfBold;
    outside.Flags = Text::cfItalic;
    EXPECT_THROW(Html::CharFormatToCss(outside), Korv::CInternalError) << "an effect outside the mask";
    EXPECT_THROW(Html::CharFormatToCss(Text::CCharFormat()), Korv::CInternalError) << "an empty mask";

    // A line separator, U+2028, becomes a BR element, while the paragraph separator U+2029 and the
    // object character U+FFFC leave no trace in the output.
    EXPECT_EQ(Html::EscapeHtmlContent(u"a<b & c\"\u00A0\u2028d\u2029\uFFFC").ToUtf8(),
              "a&lt;b &amp; c&quot;&nbsp;<BR>d");
}

TEST(HtmlExport, RawAttributesOfKeptImageTags)
{
    // The new value keeps the quotes it finds, double or single, and an unquoted one gains double
    // quotes. An unquoted value ends at a space, at the closing bracket or at the end of the text.
    // Names are matched by exact case, and the equals sign has to follow the name directly, so the
    // last two tags are not found.
    const struct
    {
        const char* tag;
        const char* name;
        const char* value;
        const char* written; // null: the attribute is not found
    } cases[] = {
        {"<IMG alt=\"Old\" src=\"a.gif\">", "alt", "New & more", "<IMG alt=\"New &amp; more\" src=\"a.gif\">"},
        {"<IMG alt='Old' src=a.gif>", "alt", "x", "<IMG alt='x' src=a.gif>"},
        {"<IMG alt=Old src=a.gif>", "alt", "New", "<IMG alt=\"New\" src=a.gif>"},
        {"<IMG src=a.gif alt=Old>", "alt", "New", "<IMG src=a.gif alt=\"New\">"},
        {"<IMG alt=Old", "alt", "New", "<IMG alt=\"New\""},
        // A name inside a quoted value is no attribute; an unclosed quote ends the scan.
        {"<IMG title=\"alt=x\" src=a.gif>", "alt", "y", nullptr},
        {"<IMG title=\"open alt=x", "alt", "y", nullptr},
        {"<IMG alt =x>", "alt", "y", nullptr},
        {"<IMG ALT=x>", "alt", "y", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tag);
        const int at = Html::FindRawAttributeValue(U(c.tag), U(c.name));
        if (!c.written)
        {
            EXPECT_EQ(at, -1);
            continue;
        }
        // The index goes straight into the replacement, so a search that gave -1 must stop the
        // test here.
        ASSERT_GE(at, 0);
        EXPECT_EQ(Html::ReplaceRawAttributeValue(U(c.tag), at, U(c.value)).ToUtf8(), c.written);
    }
}

TEST(HtmlExport, HyperlinksBookmarksAndKeptInlineTags)
{
    Korv::CPtr<Text::ITextDocument> document = PlainDocument("Intro go run");
    auto range = [&](const std::string& word)
    {
        Korv::CPtr<Text::ITextPosition> at = PositionOf(document.Get(), word);
        // The length is counted in bytes but used as a number of characters, so the helper is
        // right for ASCII words only. Start and end are returned as counted pointers, which keeps
        // both positions alive while the link or bookmark is made.
        return std::make_pair(at, document->CreateMovedPosition(at.Get(), static_cast<int>(word.size())));
    };
    auto [introStart, introEnd] = range("Intro");
    document->CreateBookmark(introStart.Get(), introEnd.Get(), u"top");
    auto [goStart, goEnd] = range("go");
    document->CreateHyperLink(goStart.Get(), goEnd.Get())->SetTarget(u"a.html?x=1&y=2");
    auto [runStart, runEnd] = range("run");
    // The script scheme is recognised in spite of the leading blanks and the mixed case: the page
    // check below expects the word as plain text, without an A element around it.
    document->CreateHyperLink(runStart.Get(), runEnd.Get())->SetTarget(u"  JavaScript:alert(1)");
    const std::string page = PageOf(document.Get());
    EXPECT_NE(page.find("<P><SPAN id=\"top\">Intro</SPAN> <A href=\"a.html?x=1&amp;y=2\">go</A> run</P>"),
              std::string::npos)
        << page;

    // Kept inline tags write their attributes after a space, and an edited title wins over the kept one.
    Korv::CPtr<Text::ITextDocument> kept = Imported("<p><font color=red title=T>red</font> <b>bold</b> "
                                                    "<a href=\"x.html\" title=L>link</a></p>");
    const std::string keptPage = PageOf(kept.Get());
    // The search is exact about blanks and quotes: B gets its space although it has no attributes,
    // FONT and A have two spaces before their first one, and values written without quotes in the
    // source come out quoted.
    EXPECT_NE(keptPage.find("<FONT  color=\"red\" title=\"T\">red</FONT> <B >bold</B> <A  href=\"x.html\" title=\"L\">link</A>"),
              std::string::npos)
        << keptPage;
    Korv::CPtr<Text::ITextPosition> link = PositionOf(kept.Get(), "link");
    Korv::CArray<CUnicodeString> names;
    Quillex::GetAuxStringNames(link.Get(), names);
    ASSERT_EQ(names.GetSize(), 1);
    EditAuxString(kept.Get(), Quillex::FindAuxString(link.Get(), names[0]), "New");
    // The same document is exported a second time, so the edit has to show in the page without a
    // new import.
    EXPECT_NE(PageOf(kept.Get()).find("<A  href=\"x.html\" title=\"New\">link</A>"), std::string::npos);
}

namespace
{
// A picture of the type holding the bytes, 2 by 1 inches.
Korv::CPtr<Text::ITextDocument> DocumentWithPicture(int type, const std::string& bytes)
{
    Korv::CPtr<Text::ITextDocument> document = PlainDocument("a");
    Text::IPicture* picture = document->InsertPicture(document->GetStart().Get());
    Korv::CPtr<Quillex::CImageStorage> image(new Quillex::CImageStorage);
    Korv::CMemoryFile source(bytes.data(), static_cast<int>(bytes.size()));
    image->Load(type, source);
    // The size is set by hand after the load, so it does not depend on the bytes. At 96 pixels an
    // inch, 2000 and 1000 thousandths of an inch become the width 192 and height 96 the page is
    // checked for.
    image->width = {Text::unitThousandthInch, 2000};
    image->height = {Text::unitThousandthInch, 1000};
    picture->SetImage(image.Get());
    return document;
}

void ExportTo(Text::ITextDocument* document, const std::string& path, IProgressCallback* progress = nullptr)
{
    // Callers pass the raw pointer of a document made in the same expression; that temporary lives
    // until the whole expression ends, hence for the length of the export.
    Quillex::CHTMLFilter().Export(document, U(path), progress, nullptr);
}

// Counts the warnings raised during its lifetime. The previous hook is put back on destruction, so
// a failed assertion that leaves the scope early restores it too.
class CWarnings
{
public:
    CWarnings()
    {
        // The hook captures this object's address, so the object has to stay where it is and
        // outlive the hook; the destructor ends both together.
        m_previous = Korv::SetWarningHook([this](const Korv::CException&) { ++count; });
    }
    ~CWarnings() { Korv::SetWarningHook(m_previous); }
    int count = 0;

private:
    Korv::WarningHook m_previous;
};
} // namespace

TEST(HtmlExport, PicturesGoBesideThePageUnderFreshNames)
{
    TestSupport::CTempFolder folder;
    // A folder of the page's name with a file of the first name: both stay, the picture takes another.
    folder.Write("page/image1.png", "theirs");
    folder.Write("page/notes.txt", "kept");
    const std::string png = TestSupport::ReadFile(Fixture("images/quadrant.png").ToUtf8());
    ExportTo(DocumentWithPicture(Quillex::imagePng, png).Get(), folder / "page.html");
    const std::string page = TestSupport::ReadFile(folder / "page.html");
    EXPECT_NE(page.find("<img src=\"page/image2.png\" width=\"192\" height=\"96\"/>"), std::string::npos) << page;
    EXPECT_EQ(TestSupport::ReadFile(folder / "page/image2.png"), png);
    EXPECT_EQ(TestSupport::ReadFile(folder / "page/image1.png"), "theirs");
    EXPECT_EQ(TestSupport::ReadFile(folder / "page/notes.txt"), "kept");
    // The listing covers the top level only, so it shows that no temporary file or second folder
    // was left beside the page; the files inside were checked one by one above.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"page", "page.html"}));

    // The folder is named after the page less its extension, and the page names it as a URL.
    const struct
    {
        const char* page;
        const char* folder;
        const char* src;
    } names[] = {
        {"my #1.htm", "my #1", "my%20%231/image1.png"},
        {"noextension", "noextension.files", "noextension.files/image1.png"},
        {".html", ".html.files", ".html.files/image1.png"},
    };
    // A folder cannot share its name with the page beside it, so a page without an extension, or
    // whose name is nothing but a leading dot and letters, gets the suffix .files. In the URL the
    // space and the number sign are escaped; a bare number sign would begin a fragment and cut the
    // path short.
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.page);
        TestSupport::CTempFolder out;
        ExportTo(DocumentWithPicture(Quillex::imagePng, png).Get(), out / n.page);
        EXPECT_NE(TestSupport::ReadFile(out / n.page).find(std::string("src=\"") + n.src + "\""), std::string::npos)
            << TestSupport::ReadFile(out / n.page);
        EXPECT_EQ(TestSupport::ReadFile(out / (std::string(n.folder) + "/image1.png")), png);
        EXPECT_EQ(out.Names().size(), 2u) << "the page and its folder, no temporary file";
    }

    // Types without a raster of their own: TIFF as it is, bitmaps and metafiles as BMP files; an
    // EMF has no renderer here and goes to the warning hook without an img element.
    const std::string dib = [] {
        // A bitmap header of 40 bytes with little-endian fields. Its values are small enough that
        // setting the low byte of each field is sufficient, and the rest stays zero.
        std::string header(40, '\0');
        header[0] = 40;
        header[4] = 1;  // 1 by 1
        header[8] = 1;
        header[12] = 1; // one plane
        header[14] = 24;
        // The pixel data is a single row: one 24-bit pixel takes 3 bytes, and rows are padded to a
        // multiple of 4.
        return header + std::string(4, '\x7F');
    }();
    const struct
    {
        int type;
        std::string bytes;
        const char* file; // null: no picture
    } cases[] = {
        {Quillex::imageTiff, "II*\0tiff", "image1.tiff"},
        {Quillex::imageDib, dib, "image1.bmp"},
        {Quillex::imageWmf, TestSupport::ReadFile(Fixture("images/quadrant.wmf").ToUtf8()), "image1.bmp"},
        {Quillex::imageEmf, TestSupport::ReadFile(Fixture("images/quadrant.emf").ToUtf8()), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        TestSupport::CTempFolder out;
        // Made anew for each case and before the export, so the count belongs to this case alone.
        CWarnings warnings;
        ExportTo(DocumentWithPicture(c.type, c.bytes).Get(), out / "doc.htm");
        const std::string written = TestSupport::ReadFile(out / "doc.htm");
        if (!c.file)
        {
            EXPECT_EQ(written.find("<img"), std::string::npos);
            // A picture that cannot be converted costs one warning, not the export: the call
            // returns and the page is written without it.
            EXPECT_EQ(warnings.count, 1);
            EXPECT_EQ(out.Names(), std::vector<std::string>{"doc.htm"}) << "no folder for no picture";
            continue;
        }
        EXPECT_NE(written.find(std::string("src=\"doc/") + c.file + "\""), std::string::npos) << written;
        const std::string saved = TestSupport::ReadFile(out / (std::string("doc/") + c.file));
        // TIFF bytes must arrive unchanged. For converted pictures only the two-letter signature
        // of a BMP file is checked; a DIB begins directly with its header and has no such
        // signature, so finding it shows that a file header was added.
        if (c.type == Quillex::imageTiff)
            EXPECT_EQ(saved, c.bytes);
        else
            EXPECT_EQ(saved.substr(0, 2), "BM");
    }

    // Clipboard HTML has no folder: the picture is left out.
    CWarnings warnings;
    Korv::CMemoryFile clip;
    Quillex::CHTMLFilter().ExportToFile(DocumentWithPicture(Quillex::imagePng, png).Get(), &clip, nullptr, nullptr);
    EXPECT_EQ(clip.ToString().Std().find("<img"), std::string::npos);
}

namespace
{
// Adds a picture of the bytes to the folder; an empty text makes the write fail.
std::string AddTo(Html::CHtmlPictureFolder& folder, const std::string& bytes)
{
    // The folder object chooses the name and calls back with the path to write to; what it returns
    // is the address the page uses, relative to the page, such as o/image1.png.
    return folder
        .AddPicture(u".png",
                    [&](const CUnicodeString& path) {
                        // Thrown from inside the callback, at a time when the folder has already
                        // chosen a name for the picture, so the test also sees what becomes of
                        // that name.
                        if (bytes.empty())
                            Korv::ThrowUserException();
                        TestSupport::WriteFile(path.ToUtf8(), bytes);
                    })
        .ToUtf8();
}
} // namespace

// Conversions that run at once into one page's folder: each name is held from the moment it is
// chosen, so none of them finds its name taken when it moves its pictures in.
TEST(HtmlExport, PageFoldersWrittenAtOnceTakeDistinctNames)
{
    TestSupport::CTempFolder out;
    // The page itself is not written in this test; its path serves to name the folder, which is
    // why the final listing holds o alone.
    const CUnicodeString page = U(out / "o.html");
    {
        // Three objects share one folder and are alive together. Numbers go out in the order of
        // the calls, across the objects: 1, 2 and 3 to each in turn, then 4 to the first again.
        Html::CHtmlPictureFolder first(page), second(page), third(page);
        EXPECT_EQ(AddTo(first, "first 1"), "o/image1.png");
        EXPECT_EQ(AddTo(second, "second 1"), "o/image2.png");
        EXPECT_EQ(AddTo(third, "third 1"), "o/image3.png");
        EXPECT_EQ(AddTo(first, "first 2"), "o/image4.png");
        EXPECT_THROW(AddTo(second, ""), Korv::CUserException);
        // The failed attempt had used number 5, and this object goes on to 6. Number 5 is free
        // again for an object made later, as the end of the test shows.
        EXPECT_EQ(AddTo(second, "second 2"), "o/image6.png");
        // The commits run in another order than the names were given out; since each name was
        // fixed when its picture was added, the order has no effect on the result.
        third.Commit();
        first.Commit();
        second.Commit();
    }
    // Names are paired with contents, so a picture moved in under another object's name would be
    // noticed, not just a missing file.
    const struct
    {
        const char* name;
        const char* bytes;
    } files[] = {{"image1.png", "first 1"},  {"image2.png", "second 1"}, {"image3.png", "third 1"},
                 {"image4.png", "first 2"},  {"image6.png", "second 2"}};
    for (const auto& f : files)
        EXPECT_EQ(TestSupport::ReadFile(out / (std::string("o/") + f.name)), f.bytes) << f.name;
    EXPECT_FALSE(std::filesystem::exists(out / "o/image5.png")) << "a failed picture holds no name";

    // Pictures never committed give their names back, and a folder made for them goes too; a
    // folder that was there stays with what others put in it.
    {
        Html::CHtmlPictureFolder dropped(U(out / "new.html"));
        AddTo(dropped, "x");
        // The file is there as soon as the picture is added, before any commit; this is what holds
        // the name against other objects. The end of the scope then removes it together with the
        // folder.
        EXPECT_TRUE(std::filesystem::exists(out / "new/image1.png"));
    }
    {
        Html::CHtmlPictureFolder dropped(page);
        // Not committed either, but here the folder was present beforehand: its destruction takes
        // image5.png away and leaves the folder and the earlier pictures.
        EXPECT_EQ(AddTo(dropped, "x"), "o/image5.png") << "the name the failed picture gave back";
    }
    EXPECT_EQ(out.Names(), (std::vector<std::string>{"o"}));
    EXPECT_FALSE(std::filesystem::exists(out / "o/image5.png"));
    EXPECT_EQ(TestSupport::ReadFile(out / "o/image1.png"), "first 1");
}

namespace
{
// Progress callback that cancels at one chosen report and counts the reports it receives.
class CCancelAt : public IProgressCallback
{
public:
    explicit CCancelAt(int at) : m_at(at) {}
    // Counted before the comparison, so the first report is number 1 and a target of 0 is not met:
    // such an object lets the export run through and just counts.
    bool ReportProgress(int) override { return ++reports != m_at; }
    int reports = 0;

private:
    int m_at;
};
} // namespace

TEST(HtmlExport, CancelAtEachReportLeavesTheTargetAndNoFolder)
{
    TestSupport::CTempFolder folder;
    TestSupport::CTempFolder temp;
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after the variable is
    // changed. The pointer itself is used later only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    const std::string png = TestSupport::ReadFile(Fixture("images/quadrant.png").ToUtf8());
    Korv::CPtr<Text::ITextDocument> document = DocumentWithPicture(Quillex::imagePng, png);
    for (const char16_t* text : {u"second", u"third"})
    {
        Quillex::CTextTreeWriter writer(document.Get());
        writer.AppendText(text);
    }
    const std::string target = folder.Write("page.html", "old page");
    CCancelAt count(0);
    // A full run finds how many reports there are. It writes to another name, so the target keeps
    // its old text, and its page and folder are the count entries in the listing checked after
    // each cancel.
    ExportTo(document.Get(), folder / "count.html", &count);
    // The loop below cancels once at each report; with hardly any reports it would pass while
    // testing next to nothing.
    ASSERT_GT(count.reports, 3);
    for (int at = 1; at <= count.reports; ++at)
    {
        SCOPED_TRACE(at);
        CCancelAt cancel(at);
        // Each round starts from the same state, because the round before left nothing behind: the
        // old page is intact, there is no folder named page, and the temporary directory is empty.
        EXPECT_THROW(ExportTo(document.Get(), target, &cancel), Korv::CUserException);
        EXPECT_EQ(TestSupport::ReadFile(target), "old page");
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"count", "count.html", "page.html"}));
        EXPECT_TRUE(temp.Names().empty());
    }
    // An unset variable is not the same as an empty one, so it is removed again instead of being
    // set to the empty text kept above.
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
