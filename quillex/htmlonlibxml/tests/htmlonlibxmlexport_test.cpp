// The export: exact pages for the small cases, the kept markup written back, and round trips
// through our import, libxml2's parser and clipboard HTML.
#include "htmlonlibxmltestfilter.h"

#include "frameworktestsupport.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/treewriter.h"
#include "htmlonlibxml/htmlonlibxmlexportcss.h"
#include "htmlonlibxml/htmlonlibxmlstorages.h"

#include <htmlfilter/htmlfilter.h>

#include <text/attributeobjects.h>

#include <korv/file.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace HtmlOnLibxmlTests;
using Korv::CUnicodeString;

namespace
{
// The page as out.html of the folder.
std::string ExportPage(Text::ITextDocument* document, Korv::IObject* parameters, const TestSupport::CTempFolder& folder)
{
    // The page goes through a real file because picture files are placed relative to its path.
    // Reading it back as bytes lets the tests compare exactly what was written.
    const CUnicodeString path = CUnicodeString::FromUtf8(folder / "out.html");
    Quillex::CHtmlOnLibxmlFilter().Export(document, path, nullptr, parameters);
    return FrameworkTests::ReadFile(path).Std();
}

// For tests that look at the page text alone: the temporary folder lives just for this call. A
// test that also inspects the files beside the page passes its own folder to the overload above.
std::string ExportPage(Text::ITextDocument* document, Korv::IObject* parameters = nullptr)
{
    TestSupport::CTempFolder folder("htmlonlibxml-export");
    return ExportPage(document, parameters, folder);
}

// The text libxml2's own HTML parser reads from the page, whitespace runs as one space.
std::string ParsedText(const std::string& page)
{
    // The encoding is given explicitly, so the result does not depend on the parser finding the
    // page's own charset declaration. The flags silence diagnostics and keep the parser off the
    // network.
    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // A null document becomes a recognisable text, so a failed parse shows up as a failed search
    // in the caller and not as a crash.
    if (!doc)
        return "(no document)";
    xmlNodePtr body = xmlDocGetRootElement(doc);
    // This is the root element, so the content includes the text of the head, such as a title,
    // before that of the body. libxml2 allocates the returned string: it is copied into a
    // std::string before xmlFree and before the document goes.
    xmlChar* content = xmlNodeGetContent(body);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    xmlFreeDoc(doc);
    std::string out;
    // A whitespace character adds a space only when something other than a space precedes it, so
    // leading whitespace vanishes and one trailing space may stay. For example, " a", a line end,
    // a tab and "b " give "a b ".
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!out.empty() && out.back() != ' '))
            out += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    return out;
}

// Reduces text to its words, so that two documents compare equal when they differ only in how
// their paragraphs and lines are divided. U+2028, '|' and whitespace all count as separators:
// "a|", a U+2028 and " b|" come out as "a b". A literal '|' in the text is treated the same way,
// on both sides of a comparison.
std::string Squeezed(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // U+2028 takes three bytes in UTF-8, hence the compare of three. Near the end of the text
        // compare uses the bytes that are left, which then simply do not match.
        const bool separator = text.compare(i, 3, "\u2028") == 0 || text[i] == '|' || std::isspace(static_cast<unsigned char>(text[i]));
        // Together with the loop's own increment this passes all three bytes. Without it the last
        // two would be appended as stray text.
        if (text.compare(i, 3, "\u2028") == 0)
            i += 2;
        if (separator)
        {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        else
            out += text[i];
    }
    // The loop above leaves at most one space at the end, which the text before a final separator
    // would otherwise keep.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A document of another importer: one paragraph of the text.
Korv::CPtr<Text::ITextDocument> PlainDocument(const CUnicodeString& text)
{
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    document->CreateBody();
    // Empty text skips the writer altogether, so the document is a bare body that Normalize
    // completes. In the other case the inner scope ends the writer before Normalize runs.
    if (!text.IsEmpty())
    {
        Quillex::CTextTreeWriter writer(document.Get());
        writer.AppendText(text);
    }
    document->Normalize();
    return document;
}

// Offsets count from the document's start, so 4 lies just behind "see ". Callers pass Get() of the
// returned temporary, which lives until the end of the full expression, long enough for the call
// it is an argument of.
Korv::CPtr<Text::ITextPosition> At(Text::ITextDocument* document, int offset)
{
    return document->CreateMovedPosition(document->GetStart().Get(), offset);
}

struct CGridCell
{
    // Position and span are in grid units, counted from zero: {1, 0, 1, 2} starts in the second
    // column of the first row and covers two rows. The cells are taken as given, with no check for
    // overlaps or gaps.
    int x, y, width, height;
};

// A table without kept markup of that many columns and rows, holding the cells given, a letter each.
Korv::CPtr<Text::ITextDocument> TableDocument(int columns, int rows, std::initializer_list<CGridCell> cells)
{
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    document->CreateBody();
    {
        Quillex::CTextTreeWriter writer(document.Get());
        Korv::CPtr<Text::IBlock> table = Korv::CreateObject<Text::IBlock>(Text::tableClassName);
        writer.AppendChild(table.Get());
        dynamic_cast<Text::ITable*>(table.Get())->SetSize(columns, rows);
        // The letter tells the cells apart in the page: the first cell in the list holds "a", the
        // second "b", in list order and not by grid position.
        char16_t letter = u'a';
        for (const CGridCell& at : cells)
        {
            Korv::CPtr<Text::IBlock> cell = Korv::CreateObject<Text::IBlock>(Text::tableCellClassName);
            // The writer goes back to the table before each cell. Otherwise a cell would be added
            // inside the one before it, where the last text was written.
            writer.SetContainer(table.Get());
            writer.AppendChild(cell.Get());
            auto* tableCell = dynamic_cast<Text::ITableCell*>(cell.Get());
            tableCell->SetPosition(at.x, at.y);
            tableCell->SetSpan(at.width, at.height);
            writer.AppendText(CUnicodeString(std::u16string(1, letter++)));
        }
    }
    document->Normalize();
    return document;
}

// Searches depth first, the block itself before its children, and returns the first match or null.
// Names are compared exactly, so callers give them in lower case as the import keeps them.
Text::IBlock* BlockWithKeptTag(Text::IBlock* block, const char16_t* name)
{
    Korv::IObject* attribute = block->GetAttribute(Quillex::rangedAttributeName);
    // The cast gives null both for a block without the attribute and for one with an attribute of
    // another class, so neither needs a test of its own.
    if (auto* kept = dynamic_cast<HtmlOnLibxml::CHtmlOnLibxmlTagStorage*>(attribute))
        if (kept->tagName == name)
            return block;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (Text::IBlock* found = BlockWithKeptTag(child, name))
            return found;
    return nullptr;
}

// Gives the block's aux string whose name ends with the suffix the text, as an edit would.
void EditAuxStringIn(Text::IBlock* block, const std::string& suffix, const std::string& text)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. It also catches the
    // null that BlockWithKeptTag returns when it finds no such element.
    ASSERT_TRUE(block) << suffix;
    Korv::CArray<CUnicodeString> names;
    Quillex::GetAuxStringNamesIn(block, names);
    for (const CUnicodeString& name : names)
        if (name.EndsWith(CUnicodeString::FromUtf8(suffix)))
        {
            Text::IAuxBody* body = Quillex::FindAuxStringIn(block, name);
            ASSERT_TRUE(body);
            Korv::CPtr<Text::ITextRange> range = body->GetRange();
            // The replacement stops one character short of the range's end, so the last character
            // of the aux body stays and only the text before it is exchanged.
            Korv::CPtr<Text::ITextPosition> end = block->GetDocument()->CreateMovedPosition(range->GetEnd(), -1);
            block->GetDocument()->ReplaceText(CUnicodeString::FromUtf8(text), range->GetStart(), end.Get(), nullptr, 0);
            return;
        }
    // Reached only when no name had the suffix, since the loop returns after its first match.
    // Without this failure a case would quietly export the unedited string.
    ADD_FAILURE() << "no aux string " << suffix;
}

Korv::CPtr<HtmlOnLibxml::CHtmlOnLibxmlTagStorage> KeptNode(int kind, const char16_t* name, const char16_t* text)
{
    Korv::CPtr<HtmlOnLibxml::CHtmlOnLibxmlTagStorage> tag(new HtmlOnLibxml::CHtmlOnLibxmlTagStorage);
    tag->nodeKind = kind;
    tag->tagName = name;
    tag->text = text;
    // Only an element, such as a br, is marked as standing alone. A comment is told apart by its
    // node kind, and its name is empty.
    tag->standAlone = kind == HtmlOnLibxml::itemElement;
    return tag;
}

// A paragraph holding a picture of 2 by 1 inches.
Korv::CPtr<Text::ITextDocument> PictureDocument()
{
    Korv::CPtr<Text::ITextDocument> document = PlainDocument(u"see ");
    Text::IPicture* picture = document->InsertPicture(At(document.Get(), 4).Get());
    Korv::CPtr<Quillex::CImageStorage> image(new Quillex::CImageStorage);
    const Korv::CString png = FrameworkTests::ReadFile(FrameworkTests::Fixture("images/quadrant.png"));
    Korv::CMemoryFile source(png.Std().data(), static_cast<int>(png.Std().size()));
    image->Load(Quillex::imagePng, source);
    // 2000 and 1000 thousandths of an inch are 2 by 1 inches. At 96 pixels to the inch this gives
    // the width 192 and height 96 that the picture folder test looks for in the page.
    image->width = {Text::unitThousandthInch, 2000};
    image->height = {Text::unitThousandthInch, 1000};
    picture->SetImage(image.Get());
    return document;
}

// The bytes against the committed file; QUILLEX_UPDATE_GOLDENS=1 writes the file first.
void ExpectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = std::string(QUILLEX_FIXTURES) + "/htmlonlibxml/golden/" + name + ".html";
    // Only the variable's presence counts, not its value. The comparison below still runs, against
    // the file just written.
    if (std::getenv("QUILLEX_UPDATE_GOLDENS"))
        TestSupport::WriteFile(path, actual);
    // A missing golden stops here with its path, which is easier to read than a whole page
    // reported as different from nothing.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(actual, TestSupport::ReadFile(path)) << name;
}

TEST(HtmlOnLibxmlExport, PagesMatchTheirGoldens)
{
    // Each case builds its document when its turn comes, so no case sees another's changes. Only
    // the picture case sets the last member, which the others leave at true.
    const struct
    {
        const char* name;
        std::function<Korv::CPtr<Text::ITextDocument>()> make;
        bool writePictureFiles = true;
    } cases[] = {
        {"empty-paragraph", [] { return PlainDocument({}); }},
        // Rows open before the first cell of a grid row and close after a cell at the last column.
        {"table-2x2", [] { return TableDocument(2, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}}); }},
        // Row 1 holds only the first column, the second being row 0's tall cell: the next row
        // closes it.
        {"row-closed-early",
         [] { return TableDocument(2, 3, {{0, 0, 1, 1}, {1, 0, 1, 2}, {0, 1, 1, 1}, {0, 2, 2, 1}}); }},
        {"kept-title-summary",
         []
         {
             // The title and summary are imported first and edited afterwards, so the case covers
             // kept strings that changed since the import.
             Korv::CPtr<Text::ITextDocument> d = ImportBytes(
                 "<html><head><title>Draft</title></head><body><table summary=\"Old\"><tr><td>x</td></tr></table>"
                 "</body></html>");
             EditAuxStringIn(BlockWithKeptTag(d->GetBody(), u"title"), "documentTitle", "Report");
             EditAuxStringIn(BlockWithKeptTag(d->GetBody(), u"table"), "summary", "Prices");
             return d;
         }},
        {"br-and-comment",
         []
         {
             // Kept nodes over the object characters their import puts in the text.
             Korv::CPtr<Text::ITextDocument> d = PlainDocument(u"a\uFFFCb\uFFFCc");
             // The characters sit at offsets a 0, object 1, b 2, object 3 and c 4. Each attribute
             // must cover exactly its object character: 1 to 2 for the br and 3 to 4 for the
             // comment.
             d->AddObjectAttribute(Quillex::rangedAttributeName,
                                   KeptNode(HtmlOnLibxml::itemElement, u"br", u"").Get(), At(d.Get(), 1).Get(),
                                   At(d.Get(), 2).Get());
             d->AddObjectAttribute(Quillex::rangedAttributeName,
                                   KeptNode(HtmlOnLibxml::itemComment, u"", u" note ").Get(), At(d.Get(), 3).Get(),
                                   At(d.Get(), 4).Get());
             return d;
         }},
        {"bold-then-bold-italic",
         []
         {
             Korv::CPtr<Text::ITextDocument> d = PlainDocument(u"strong and slanted");
             Text::CCharFormat bold;
             // Mask names the properties a change touches and Flags gives their values. The italic
             // change below masks italic alone, so the bold set here remains under it.
             bold.Flags = bold.Mask = Text::cfBold;
             d->ChangeCharFormat(bold, At(d.Get(), 0).Get(), At(d.Get(), 18).Get());
             Text::CCharFormat italic;
             italic.Flags = italic.Mask = Text::cfItalic;
             // Offset 7 is the start of "and" and 18 the end of the text. So "strong " is bold
             // only, while "and slanted" is bold and italic.
             d->ChangeCharFormat(italic, At(d.Get(), 7).Get(), At(d.Get(), 18).Get());
             return d;
         }},
        {"picture-files-off", [] { return PictureDocument(); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Korv::CPtr<Quillex::IHtmlOnLibxmlFilterParameters> parameters = NewParameters();
        parameters->SetPictureExport(c.writePictureFiles, {});
        TestSupport::CTempFolder folder("htmlonlibxml-golden");
        ExpectGolden(c.name, ExportPage(c.make().Get(), parameters.Get(), folder));
        // Only one case holds a picture, and it switches picture files off, so the page must be
        // alone in its folder in every case.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.html"}) << "no picture files";
    }

    // The clipboard form of an empty document: the header, the markers and the whole page.
    Korv::CMemoryFile clip(1024);
    Quillex::CHtmlOnLibxmlFilter().ExportToFile(PlainDocument({}).Get(), &clip, nullptr, nullptr);
    const std::string bytes = clip.ToString().Std();
    ExpectGolden("clipboard-empty", bytes);
    // The header's four lines take 22, 20, 26 and 24 bytes with their line ends, 92 together,
    // which is where the HTML starts.
    EXPECT_EQ(bytes.substr(0, 20), "StartHTML:0000000092");
    // The StartFragment line comes after the first two lines, at 22 + 20 = 42. The fragment starts
    // 22 bytes after the HTML, the length of the start marker and its line end. The numbers are
    // padded to ten digits, so the header's length does not depend on their values.
    EXPECT_EQ(bytes.substr(42, 26), "StartFragment:0000000114\r\n");
}

TEST(HtmlOnLibxmlExport, InlineCssOfItsOwn)
{
    // Only the top side's mask bit is set, so the other three sides must not appear in the CSS. An
    // empty width and the automatic colour stand for parts that are left out.
    const auto border = [](int style, Text::measure width, std::uint32_t color) {
        Text::CBlockFormat format;
        format.Mask = Text::BorderMaskBit(Text::borderTop);
        format.Borders[Text::borderTop] = {style, width, color};
        return format;
    };
    // Colours hold red in the lowest byte, so 0x0000FF is written as #FF0000. A style of none
    // drops the width and colour given with it, and a width the CSS cannot express is dropped
    // while the style stays.
    const struct
    {
        const char* name;
        Text::CBlockFormat format;
        const char* css;
    } borders[] = {
        {"without a width", border(Text::borderSingle, {}, Text::automaticColor), "border-top: solid"},
        {"width, style, colour", border(Text::borderDashed, {Text::unitPoint, 2}, 0x0000FF), "border-top: 2pt dashed #FF0000"},
        {"no style", border(Text::borderNone, {Text::unitPoint, 2}, 0x0000FF), "border-top: none"},
        {"a step outside the keywords", border(Text::borderDotted, {Text::unitFontSizeStep, 9}, Text::automaticColor),
         "border-top: dotted"},
    };
    for (const auto& c : borders)
        EXPECT_EQ(HtmlOnLibxml::BordersToCssLibxml(c.format).ToUtf8(), c.css) << c.name;
    Text::CBlockFormat four;
    // The loop needs the side constants to be consecutive from top to right. All four sides get
    // the same values, which is the condition for the single shorthand declaration expected below.
    for (int side = Text::borderTop; side <= Text::borderRight; ++side)
    {
        four.Mask |= Text::BorderMaskBit(side);
        four.Borders[side] = {Text::borderSingle, {}, Text::automaticColor};
    }
    EXPECT_EQ(HtmlOnLibxml::BordersToCssLibxml(four).ToUtf8(), "border: solid") << "four equal sides";

    // Bold is part of every format made here, so a size that cannot be written still leaves one
    // declaration. That shows the size is left out by itself and does not take the rest with it.
    const auto size = [](Text::measure value) {
        Text::CCharFormat format;
        format.Mask = Text::cfSize | Text::cfBold;
        format.Flags = Text::cfBold;
        format.Size = value;
        return format;
    };
    // Step 3 has a keyword, while 0 and 8 lie just outside the range of keywords. A percentage is
    // relative and cannot be turned into points, so it too yields no font-size.
    const struct
    {
        const char* name;
        Text::CCharFormat difference;
        const char* css;
    } runs[] = {
        {"a step keyword", size({Text::unitFontSizeStep, 3}), "font-size: small; font-weight: bold"},
        {"step 0", size({Text::unitFontSizeStep, 0}), "font-weight: bold"},
        {"step 8", size({Text::unitFontSizeStep, 8}), "font-weight: bold"},
        {"points", size({Text::unitPoint, 12}), "font-size: 12pt; font-weight: bold"},
        {"a percentage, which has no points", size({Text::unitPercent, 150}), "font-weight: bold"},
    };
    for (const auto& c : runs)
        EXPECT_EQ(HtmlOnLibxml::CharFormatToCssLibxml(c.difference).ToUtf8(), c.css) << c.name;
    // Callers must have at least one difference to write: an empty mask is an internal error and
    // not an empty string.
    EXPECT_THROW(HtmlOnLibxml::CharFormatToCssLibxml(Text::CCharFormat()), Korv::CInternalError) << "an empty mask";

    // Through the whole export: a run sized outside the keywords keeps its other declarations.
    Korv::CPtr<Text::ITextDocument> d = PlainDocument(u"huge");
    d->ChangeCharFormat(size({Text::unitFontSizeStep, 12}), At(d.Get(), 0).Get(), At(d.Get(), 4).Get());
    EXPECT_NE(ExportPage(d.Get()).find("<SPAN style=\"font-weight: bold\">huge</SPAN>"), std::string::npos);
}

TEST(HtmlOnLibxmlExport, PictureFolderOfTheParametersStaysBesideThePage)
{
    // This folder outlives all the cases and must still be empty after each of them, including the
    // one that asks for a path inside it.
    TestSupport::CTempFolder elsewhere("htmlonlibxml-elsewhere");
    const std::string png = FrameworkTests::ReadFile(FrameworkTests::Fixture("images/quadrant.png")).Std();
    const struct
    {
        std::string requested;
        // The name on disk and the one in the page can differ: "my pics" keeps its space as a
        // folder, while the src escapes it as %20. A request for "out.html" would collide with the
        // page itself, so it falls back to "out".
        const char* folder; // beside out.html
        const char* src;
    } cases[] = {
        {"", "out", "out/image1.png"},
        {"pics", "pics", "pics/image1.png"},
        {"my pics", "my pics", "my%20pics/image1.png"},
        // Only the last name of a path counts, so nothing is written anywhere else.
        {elsewhere / "pics", "pics", "pics/image1.png"},
        {"../pics", "pics", "pics/image1.png"},
        {"sub/pics/", "pics", "pics/image1.png"},
        {"sub\\pics", "pics", "pics/image1.png"},
        // Nothing usable is left: the folder named after the page.
        {"..", "out", "out/image1.png"},
        {"/", "out", "out/image1.png"},
        {"out.html", "out", "out/image1.png"},
        {"a\tb", "out", "out/image1.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        Korv::CPtr<Quillex::IHtmlOnLibxmlFilterParameters> parameters = NewParameters();
        parameters->SetPictureExport(true, CUnicodeString::FromUtf8(c.requested));
        TestSupport::CTempFolder folder("htmlonlibxml-pictures");
        const std::string page = ExportPage(PictureDocument().Get(), parameters.Get(), folder);
        EXPECT_NE(page.find(std::string("<IMG src=\"") + c.src + "\" width=\"192\" height=\"96\"/>"), std::string::npos)
            << page;
        // The names are compared as a sorted list, and the folder's place in it varies: "out"
        // sorts before "out.html" but "pics" after it.
        std::vector<std::string> expected{c.folder, "out.html"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.Names(), expected);
        // The exported file must equal the fixture byte for byte, so the picture is written as it
        // was loaded and not encoded anew.
        EXPECT_EQ(TestSupport::ReadFile(folder / (std::string(c.folder) + "/image1.png")), png);
        EXPECT_TRUE(elsewhere.Names().empty());
    }
}

TEST(HtmlOnLibxmlExport, KeptMarkupWrittenBack)
{
    // The source mixes lower case tags, single quotes and bare attribute values. The page is
    // expected to have upper case tags and double quotes around the same names and values.
    Korv::CPtr<Text::ITextDocument> document = ImportBytes(
        "<html><head><title>Report</title></head><body><p>a<br>b<!-- note --><b>bold</b> "
        "<span title='tip'>s</span> <img src='pic.png' alt='A' width=10 height=20></p>"
        "<table summary='Prices'><tr><td>x</td></tr></table><pre>a&lt;script&gt;\n&amp;b</pre>"
        "<script>if (a < b) run();</script></body></html>");
    const std::string page = ExportPage(document.Get());
    // Each piece is searched for on its own, so their order is not checked. The title's two tags
    // are separate pieces, which leaves room for whitespace before the closing one.
    for (const char* expected :
         {"<TITLE>Report", "</TITLE>", "a<BR>b", "<!-- note -->", "<B>bold</B>", "<SPAN title=\"tip\">s</SPAN>",
          "<IMG src=\"pic.png\" alt=\"A\" width=\"10\" height=\"20\"/>", "summary=\"Prices\"",
          "<PRE>a&lt;script&gt;\r&amp;b", "<SCRIPT>if (a < b) run();</SCRIPT>",
          "<META http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"/>"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    // The real script element is written in upper case and the pre's text with its brackets
    // escaped. A lower case tag could therefore only come from text written without escaping.
    EXPECT_EQ(page.find("<script>"), std::string::npos) << "kept text never turns into markup";
}

TEST(HtmlOnLibxmlExport, AnElementOverSeveralParagraphsGivesItsIdOnce)
{
    // An element the tag table does not know is an inline one: around a heading it covers the
    // paragraphs before, of and after it, and is written in each.
    const std::string page = ExportPage(
        ImportBytes("<html><body><header id=\"top\" class=\"c\">\n<h1>Title</h1>\n</header></body></html>").Get());
    size_t pieces = 0;
    for (size_t at = page.find("<HEADER"); at != std::string::npos; at = page.find("<HEADER", at + 1))
        ++pieces;
    // Only more than one piece is required, since the exact number depends on how many paragraphs
    // the import makes of the whitespace around the heading.
    EXPECT_GT(pieces, 1u) << page;
    // The first and last occurrence coincide when there is just one. They also do when there is
    // none, as both are then npos, so the next check asks for the id's presence.
    EXPECT_EQ(page.find("id=\"top\""), page.rfind("id=\"top\"")) << page;
    EXPECT_NE(page.find("<HEADER id=\"top\" class=\"c\">"), std::string::npos) << page;
    EXPECT_NE(page.find("<HEADER class=\"c\">"), std::string::npos) << "the other attributes stay";
}

TEST(HtmlOnLibxmlExport, RoundTrips)
{
    for (const char* fixture : {"html/sample.html", "html/writer.html", "html/japanese.utf8.html"})
    {
        Korv::CPtr<Text::ITextDocument> first = NewTextDocument();
        Quillex::CHtmlOnLibxmlFilter().Import(first.Get(), FrameworkTests::Fixture(fixture), nullptr, nullptr);
        // The written page is imported again, so the comparisons below are between two imports,
        // and a difference comes from the export or from reading its output.
        const std::string page = ExportPage(first.Get());
        Korv::CPtr<Text::ITextDocument> second = ImportBytes(page);
        // The line layout adds whitespace between blocks, which reads back as blank paragraphs.
        EXPECT_EQ(Squeezed(BodyText(second.Get())), Squeezed(BodyText(first.Get()))) << fixture;
        // Elements the tag table does not know are inline ones, so a header around a heading is
        // written once per paragraph it covers and reads back as more blocks: trees only where
        // the page holds no such element.
        if (std::string(fixture) != "html/sample.html")
        {
            EXPECT_EQ(Tree(second->GetBody(), true), Tree(first->GetBody(), true)) << fixture;
        }
        // An independent parser must find the start of the body text too, up to 40 characters of
        // it. It is searched for and not compared, because ParsedText also returns the head's
        // text.
        EXPECT_EQ(ParsedText(page).find(Squeezed(BodyText(first.Get())).substr(0, 40)) != std::string::npos, true)
            << fixture << "\n" << ParsedText(page);
    }
}

TEST(HtmlOnLibxmlExport, PreWithEscapedMarkupRoundTrips)
{
    Korv::CPtr<Text::ITextDocument> first =
        ImportBytes("<html><body><pre>&lt;script&gt;alert(1)&lt;/script&gt;\nline</pre><xmp>x &amp; y</xmp></body></html>");
    const std::string page = ExportPage(first.Get());
    Korv::CPtr<Text::ITextDocument> second = ImportBytes(page);
    EXPECT_EQ(Squeezed(BodyText(second.Get())), Squeezed(BodyText(first.Get())));
    // This looks at the text before squeezing, because the line end in a pre has to come back as
    // U+2028 and Squeezed would hide its loss.
    EXPECT_NE(BodyText(second.Get()).find("<script>alert(1)</script>\u2028line"), std::string::npos);
    // The text shows a script tag after the import, but in the page it must stay escaped, or
    // reading it back would make an element of it.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<XMP>"), std::string::npos) << "an xmp is written as a pre";
}

TEST(HtmlOnLibxmlExport, HostileDocumentsStayInsideTheirFolder)
{
    TestSupport::CTempFolder outside("htmlonlibxml-outside");
    // The file exists and begins with the PNG signature, so a missing file or a wrong start is not
    // what keeps it from being copied.
    outside.Write("secret.png", "\x89PNG\r\n\x1a\nnot really");
    struct CCase
    {
        const char* what;
        std::string page;
    } cases[] = {
        {"a picture outside the page's folder", "<html><body><p><img src='" + outside / "secret.png" + "'></p></body></html>"},
        {"a picture up the folder tree", "<html><body><p><img src='../../../../../../etc/passwd'></p></body></html>"},
    };
    for (const CCase& c : cases)
    {
        Korv::CPtr<Text::ITextDocument> document = ImportBytes(c.page);
        TestSupport::CTempFolder folder("htmlonlibxml-hostile");
        Quillex::CHtmlOnLibxmlFilter().Export(document.Get(), CUnicodeString::FromUtf8(folder / "out.html"), nullptr,
                                              nullptr);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.html"}) << c.what << ": no picture file is copied";
    }

    // A link made elsewhere whose target may not be exported: its text alone.
    Korv::CPtr<Text::ITextDocument> document = NewTextDocument();
    document->CreateBody();
    {
        Quillex::CTextTreeWriter writer(document.Get());
        writer.AppendText(u"click");
    }
    document->Normalize();
    // Offset 5 is the end of "click", so the link covers the whole text. It is set on the document
    // directly, so the target reaches the export without passing through our import.
    Korv::CPtr<Text::ITextPosition> end = document->CreateMovedPosition(document->GetStart().Get(), 5);
    document->CreateHyperLink(document->GetStart().Get(), end.Get())->SetTarget(u"javascript:alert(1)");
    const std::string page = ExportPage(document.Get());
    // The search covers the whole page, so the target may not turn up in another attribute or as
    // text either. The check after it makes sure that the link's words were not dropped along with
    // it.
    EXPECT_EQ(page.find("javascript"), std::string::npos) << page;
    EXPECT_NE(page.find("click"), std::string::npos);
}

TEST(HtmlOnLibxmlExport, ClipboardHtmlReadsBackThroughBothFilters)
{
    Korv::CPtr<Text::ITextDocument> source = ImportBytes("<html><body><p>one</p><p>two &amp; three</p></body></html>");
    Korv::CMemoryFile clip(1024);
    Quillex::CHtmlOnLibxmlFilter().ExportToFile(source.Get(), &clip, nullptr, nullptr);
    for (int which = 0; which < 2; ++which)
    {
        // Export leaves the position behind the last byte written, and the first import moves it
        // again, so each reader starts from the beginning of the same bytes.
        clip.Seek(0, Korv::CBaseFile::begin);
        Korv::CPtr<Text::ITextDocument> back = NewTextDocument();
        if (which == 0)
            Quillex::CHtmlOnLibxmlFilter().ImportFromFile(back.Get(), &clip, nullptr, nullptr);
        else
            Quillex::CHTMLFilter().ImportFromFile(back.Get(), &clip, nullptr, nullptr);
        const std::string text = BodyText(back.Get());
        // The texts are searched for and not compared whole, since the two filters may divide the
        // page into paragraphs differently. The "&" shows that the entity was decoded once and not
        // written back as text.
        EXPECT_NE(text.find("one"), std::string::npos) << which << " " << text;
        EXPECT_NE(text.find("two & three"), std::string::npos) << which << " " << text;
    }
}
} // namespace
