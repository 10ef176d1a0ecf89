/*
 * Checks plain text import and export against exact bytes, paragraph lists and progress
 * percentages. Documents come either from fixture files run through an importer or from block
 * trees that the helpers append by hand, parent before child. Export is then read back in one of
 * two forms: a file on disk, which starts with a byte-order mark, or a memory file in the
 * clipboard form, which has no mark but ends with a zero unit. The helpers hand out raw pointers
 * into the tree, so a document has to outlive the blocks taken from it. The list, aux body and
 * table tests rest on the order in which blocks are appended, because the writer walks children in
 * that order.
 */
#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "general/listnumbering.h"
#include "general/storagefunctions.h"
#include "plaintext/plaintextfilter.h"

#include <quillex/filters.h>
#include <quillex/plaintext.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/style.h>
#include <text/table.h>

#include <korv/object.h>
#include <testsupport/bytes.h>

#include <functional>

namespace
{
using FrameworkTests::CodePage;
using FrameworkTests::CTempFolder;
using FrameworkTests::NewDocument;
using FrameworkTests::Fixture;
using FrameworkTests::ReadFile;
using Korv::CUnicodeString;

// One instance, built at the first call, serves the tests of this program, so anything the filter
// kept between calls would carry over from one test to the next.
Quillex::CPlainTextFilter& Filter()
{
    static Quillex::CPlainTextFilter filter;
    return filter;
}

// What the export writes for these lines: FF FE, then UTF-16LE with CR LF between them.
std::string ExportedBytes(const std::u16string& lines)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : lines)
    {
        // The length 4 is needed because the literal holds zero bytes; without it the string would
        // end after the CR. So "a\n" becomes FF FE 61 00 0D 00 0A 00. Only LF is turned into a
        // line end: a CR in the input would go through as a unit of its own.
        if (c == u'\n')
            bytes += std::string("\r\0\n\0", 4);
        else
            (bytes += static_cast<char>(c & 0xFF)) += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Looks at the direct children of the body only, and the text of each includes its closing U+2029.
// A body without children gives an empty vector.
std::vector<CUnicodeString> Paragraphs(Text::ITextDocument& document)
{
    std::vector<CUnicodeString> texts;
    for (Text::IBlock* b = document.GetBody()->GetFirstChild(); b; b = b->GetNext())
    {
        const Korv::CPtr<Text::ITextRange> range = b->GetRange();
        texts.push_back(document.GetText(range->GetStart(), range->GetEnd(), 0));
    }
    return texts;
}

// The paragraph joins the tree before its text is set, since the position is asked of the
// document. Passing the same position as start and end replaces nothing, so the text is inserted
// at offset 0. The parent keeps the paragraph alive once the local pointer is gone.
Text::IParagraph* AppendParagraph(Text::ITextDocument& document, Text::IBlock& parent, const CUnicodeString& text)
{
    const auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    parent.AppendChild(paragraph.Get());
    const Korv::CPtr<Text::ITextPosition> start = document.CreatePosition(paragraph.Get(), 0);
    document.ReplaceText(text, start.Get(), start.Get(), nullptr, 0);
    return paragraph.Get();
}

// The class name must create an object that offers I; the two are chosen separately by the caller.
template <class I> I* AppendBlock(Text::IBlock& parent, const char16_t* className)
{
    const auto block = Korv::CreateObject<I>(className);
    parent.AppendChild(block.Get());
    return block.Get();
}

// The clipboard form's text without its terminating zero, line ends as LF.
std::string ExportedText(Text::ITextDocument& document)
{
    Korv::CMemoryFile file;
    Filter().ExportToFile(&document, &file, nullptr, nullptr);
    const auto* units = reinterpret_cast<const char16_t*>(file.Data());
    // The size is in bytes: "x" takes 4 (78 00 00 00), and 4 / 2 - 1 leaves one unit. The
    // subtraction counts on the terminating zero, which is there even for a document without text.
    CUnicodeString text(std::u16string(units, static_cast<size_t>(file.Size() / 2 - 1)));
    text.Replace(u"\r\n", u"\n");
    return text.ToUtf8();
}

// Sets the list type on the item itself, and the mask tells that this field is defined; without
// the bit the writer would fall back to no list type. CListBuilder sets the type on the list
// instead, so both places are covered.
Text::IListItem* AppendItem(Text::IList& list, int listType)
{
    Text::IListItem* item = AppendBlock<Text::IListItem>(list, Text::listItemClassName);
    Text::CBlockFormat format;
    format.ListType = listType;
    format.Mask = Text::bfListType;
    item->SetBlockFormat(format);
    return item;
}

TEST(PlainTextFilter, IconvFixturesRoundTripThroughImportAndExport)
{
    const CTempFolder folder;
    for (const auto& c : FrameworkTests::IconvFixtures())
    {
        SCOPED_TRACE(c.file);
        // The source is the expected text in UTF-8. Its line ends have to be LF alone to match, as
        // ExportedBytes adds the CR.
        const CUnicodeString source = CUnicodeString::FromUtf8(ReadFile(Fixture(c.source)).Std());
        const auto document = NewDocument();
        // A code page of -1 stands for no parameters, which leaves the choice of page to
        // detection. The temporary parameters object lives until the end of the full statement, so
        // the raw pointer holds for the whole import.
        Filter().Import(document.Get(), Fixture(c.file), nullptr, c.codePage == -1 ? nullptr : CodePage(c.codePage).Get());
        const CUnicodeString exported = folder.File(u"exported.txt");
        Filter().Export(document.Get(), exported, nullptr, nullptr);
        const std::string bytes = ReadFile(exported).Std();
        EXPECT_EQ(TestSupport::Hex(bytes), TestSupport::Hex(ExportedBytes(source.Std())));

        // The exported file reads back, by its mark, to the same document.
        const auto again = NewDocument();
        Filter().Import(again.Get(), exported, nullptr, nullptr);
        EXPECT_EQ(Paragraphs(*again), Paragraphs(*document));
        // Writes over the file that was just imported, so this also covers replacing an existing
        // target.
        Filter().Export(again.Get(), exported, nullptr, nullptr);
        EXPECT_EQ(ReadFile(exported).Std(), bytes);
    }
}

TEST(PlainTextFilter, ImportMakesOneStyledParagraphPerLine)
{
    const CTempFolder folder;
    // CR LF counts as one line end, but LF CR as two, hence the empty paragraph between a and b. A
    // final line end opens one more empty paragraph, and an empty file still leaves the body with
    // one.
    const struct
    {
        std::string bytes;
        std::vector<CUnicodeString> paragraphs;
    } cases[] = {
        {"a\r\nb", {u"a\u2029", u"b\u2029"}},
        {"a\n\rb", {u"a\u2029", u"\u2029", u"b\u2029"}},
        {"a\n", {u"a\u2029", u"\u2029"}},
        {"", {u"\u2029"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(TestSupport::Hex(c.bytes));
        const auto document = NewDocument();
        // Content from before the import must be gone afterwards, or it would show up in the
        // paragraph list.
        AppendParagraph(*document, *document->GetBody(), u"earlier content");
        Filter().Import(document.Get(), folder.Write(u"in.txt", c.bytes), nullptr, nullptr);
        EXPECT_EQ(Paragraphs(*document), c.paragraphs);
        const Text::IStyle* style = document->GetBody()->GetStyleCollection()->FindStyle(u"default");
        // Stops here when the style is missing: otherwise blocks without a style would compare
        // equal to a null pointer and pass.
        ASSERT_NE(style, nullptr);
        // The size condition skips the style check for the empty file, whose single paragraph
        // comes from no line.
        for (Text::IBlock* b = document->GetBody()->GetFirstChild(); b && c.bytes.size(); b = b->GetNext())
            EXPECT_EQ(b->GetStyle(), style);
    }
}

TEST(PlainTextFilter, ExportWritesLinesAndClipboardFormWritesATerminatingZero)
{
    const auto document = NewDocument();
    Text::IBody& body = *document->GetBody();
    AppendParagraph(*document, body, u"x");
    // Inside a paragraph U+2028 is written as CR LF and U+FFFC is dropped, so this paragraph gives
    // the two lines y and z.
    AppendParagraph(*document, body, u"y\u2028z\uFFFC");
    document->Normalize();

    const CTempFolder folder;
    const CUnicodeString path = folder.File(u"out.txt");
    Filter().Export(document.Get(), path, nullptr, nullptr);
    EXPECT_EQ(TestSupport::Hex(ReadFile(path).Std()), "FF FE 78 00 0D 00 0A 00 79 00 0D 00 0A 00 7A 00");

    Korv::CMemoryFile clipboard;
    Filter().ExportToFile(document.Get(), &clipboard, nullptr, nullptr);
    EXPECT_EQ(TestSupport::Hex(clipboard.ToString().Std()), "78 00 0D 00 0A 00 79 00 0D 00 0A 00 7A 00 00 00");

    const auto back = NewDocument();
    // An odd offset in the middle of the data: an import that read on from here would lose the
    // first lines and split the UTF-16 units.
    clipboard.Seek(5, Korv::CBaseFile::begin);
    // The clipboard form has no byte-order mark, so the code page has to be named. Three
    // paragraphs come back from two, because the line break inside the second was written like a
    // paragraph end.
    Filter().ImportFromFile(back.Get(), &clipboard, nullptr, CodePage(1200).Get());
    EXPECT_EQ(Paragraphs(*back), (std::vector<CUnicodeString>{u"x\u2029", u"y\u2029", u"z \u2029"}))
        << "read from the start; the terminating zero reads as a space";
}

TEST(PlainTextFilter, ListItemsAreIndentedAndLabelled)
{
    const auto document = NewDocument();
    Text::IBody& body = *document->GetBody();
    Text::IList* list = AppendBlock<Text::IList>(body, Text::listClassName);
    AppendParagraph(*document, *AppendItem(*list, Text::listLowerRoman), u"one");
    AppendParagraph(*document, *AppendItem(*list, Text::listLowerRoman), u"two");
    // Only the first paragraph of an item gets the label, so "more of three" stands without one.
    // The nested item is labelled although its list has earlier siblings, because the search for
    // them stops at the paragraph's own item.
    Text::IListItem* third = AppendItem(*list, Text::listLowerRoman);
    AppendParagraph(*document, *third, u"three");
    AppendParagraph(*document, *third, u"more of three");
    Text::IList* nested = AppendBlock<Text::IList>(*third, Text::listClassName);
    AppendParagraph(*document, *AppendItem(*nested, Text::listBullet), u"inner");
    AppendParagraph(*document, body, u"after");

    Korv::CMemoryFile file;
    Filter().ExportToFile(document.Get(), &file, nullptr, nullptr);
    // Keeps the terminating zero, which is why the expected text has one appended below.
    const std::u16string text(reinterpret_cast<const char16_t*>(file.Data()), static_cast<size_t>(file.Size() / 2));
    const std::u16string expected = u"i. one\r\nii. two\r\niii. three\r\nmore of three\r\n\t\u2022 inner\r\nafter";
    EXPECT_EQ(CUnicodeString(text).ToUtf8(), CUnicodeString(expected + u'\0').ToUtf8());
}

TEST(PlainTextFilter, CancelledImportRaisesAndLeavesAnEmptyBody)
{
    const CTempFolder folder;
    const CUnicodeString path = folder.Write(u"lines.txt", "a\nb\nc");
    FrameworkTests::CRecordingProgress whole;
    const auto document = NewDocument();
    Filter().Import(document.Get(), path, &whole, nullptr);
    // The text has 5 characters and splitting covers 0 to 50 percent: the line ends at 2 and 4
    // give 20 and 40. Three paragraphs share the other half: 50 + 50 / 3 is 67, then 83 and 100.
    EXPECT_EQ(whole.reported, (std::vector<int>{20, 40, 67, 83, 100}));

    // One value cancels while the text is being split, the other while paragraphs are being made.
    for (const int falseAt : {1, 4})
    {
        SCOPED_TRACE(falseAt);
        FrameworkTests::CRecordingProgress cancel(falseAt);
        const auto cancelled = NewDocument();
        AppendParagraph(*cancelled, *cancelled->GetBody(), u"earlier");
        EXPECT_THROW(Filter().Import(cancelled.Get(), path, &cancel, nullptr), Korv::CUserException);
        // Nothing of a partial import remains, and the earlier content is not brought back either.
        EXPECT_EQ(cancelled->GetBody()->GetFirstChild(), nullptr);
    }
}

TEST(PlainTextFilter, FailedOrCancelledExportLeavesTheTargetAsItWas)
{
    const CTempFolder folder;
    const CUnicodeString target = folder.Write(u"target.txt", "old");
    const auto document = NewDocument();
    AppendParagraph(*document, *document->GetBody(), u"first");
    AppendParagraph(*document, *document->GetBody(), u"second");
    // Progress is reported after a paragraph is written, so the cancel comes when output has
    // already begun.
    FrameworkTests::CRecordingProgress cancel(1);
    EXPECT_THROW(Filter().Export(document.Get(), target, &cancel, nullptr), Korv::CUserException);
    EXPECT_EQ(ReadFile(target).Std(), "old");
    EXPECT_THROW(Filter().Export(nullptr, target, nullptr, nullptr), Korv::CInternalError);
    EXPECT_EQ(ReadFile(target).Std(), "old");
    // The one file is the target itself; a leftover from either failed export would raise the
    // count.
    EXPECT_EQ(Korv::FileSystem::GetFilesInDirEx(folder.Path()).Count(), 1) << "no temporary file is left";
    EXPECT_THROW(Filter().Import(document.Get(), folder.File(u"missing.txt"), nullptr, nullptr), Korv::CFileException);
}
// Lists as the Word-family importers build them: a deeper level lies in an item of its own, and the
// list blocks say which count they go on.
struct CListBuilder
{
    Text::IList* List(Text::IBlock& parent, int type, const CUnicodeString& counter = {}, int start = 1,
                      const CUnicodeString& restart = {})
    {
        Text::IList* list = AppendBlock<Text::IList>(parent, Text::listClassName);
        Text::CBlockFormat format;
        format.ListType = type;
        format.Mask = Text::bfListType;
        list->SetBlockFormat(format);
        // Numbering is stored only when a counter or a start other than 1 is given, so a plain
        // list also tests the case with no numbering set. A restart alone, without either of them,
        // is not stored.
        if (!counter.IsEmpty() || start != 1)
            Quillex::SetListNumbering(*list, counter, start, restart);
        return list;
    }
    // The item has no list type of its own, so its label depends on the type set on the list.
    void Item(Text::IList& list, const CUnicodeString& text)
    {
        AppendParagraph(*document, *AppendBlock<Text::IListItem>(list, Text::listItemClassName), text);
    }
    // The item that holds a deeper list.
    Text::IListItem& Wrapper(Text::IList& list) { return *AppendBlock<Text::IListItem>(list, Text::listItemClassName); }
    void Paragraph(const CUnicodeString& text) { AppendParagraph(*document, body, text); }

    // Must stay ahead of body: members are initialized in the order of declaration, and body is
    // taken from this document.
    Korv::CPtr<Text::ITextDocument> document = NewDocument();
    Text::IBody& body = *document->GetBody();
};

TEST(PlainTextFilter, ListLabelsCountAsTheSourceNumbers)
{
    using namespace Text;
    const struct
    {
        const char* name;
        std::function<void(CListBuilder&)> build;
        std::u16string text;
    } cases[] = {
        {"a level goes on after its deeper levels",
         [](CListBuilder& b)
         {
             // The wrapper items show no label and use up no number, so "two" is b although it is
             // the third item. The second inner list names no counter and therefore starts at i
             // again.
             IList* outer = b.List(b.body, listLowerLetter);
             b.Item(*outer, u"one");
             IList* inner = b.List(b.Wrapper(*outer), listLowerRoman);
             b.Item(*inner, u"x");
             b.Item(*inner, u"y");
             b.Item(*outer, u"two");
             IList* again = b.List(b.Wrapper(*outer), listLowerRoman);
             b.Item(*again, u"z");
         },
         u"a. one\n\ti. x\n\tii. y\nb. two\n\ti. z"},
        {"blocks of one counter go on across other text",
         [](CListBuilder& b)
         {
             // Every List call makes a new block. The three that name k count 1, 2, 3 across the
             // paragraph between them, while another name or no name counts from 1.
             b.Item(*b.List(b.body, listDecimal, u"k"), u"one");
             b.Item(*b.List(b.body, listDecimal, u"k"), u"two");
             b.Paragraph(u"text");
             b.Item(*b.List(b.body, listDecimal, u"k"), u"three");
             b.Item(*b.List(b.body, listDecimal, u"other"), u"own");
             b.Item(*b.List(b.body, listDecimal), u"alone");
         },
         u"1. one\n2. two\ntext\n3. three\n1. own\n1. alone"},
        {"deeper levels of a counter start again after a shallower label",
         [](CListBuilder& b)
         {
             IList* first = b.List(b.body, listDecimal, u"k");
             b.Item(*first, u"one");
             IList* deeper = b.List(b.Wrapper(*first), listLowerLetter, u"k");
             b.Item(*deeper, u"a");
             b.Item(*deeper, u"b");
             b.Paragraph(u"text");
             // The resumed list begins with a wrapper, which shows no label, so the deeper count
             // goes on from b to c. The label "2." then resets it, and the last deeper list starts
             // at a.
             IList* resumed = b.List(b.body, listDecimal, u"k");
             IList* resumedDeeper = b.List(b.Wrapper(*resumed), listLowerLetter, u"k");
             b.Item(*resumedDeeper, u"c");
             b.Item(*resumed, u"two");
             IList* lastDeeper = b.List(b.Wrapper(*resumed), listLowerLetter, u"k");
             b.Item(*lastDeeper, u"a again");
         },
         u"1. one\n\ta. a\n\tb. b\ntext\n\tc. c\n2. two\n\ta. a again"},
        {"start values, and a restart that holds once per instance",
         [](CListBuilder& b)
         {
             // Start 4 gives IV and V. The first block with the restart "instance" jumps to 2; the
             // second with the same name goes on to 3 and ignores its start value, and a new name
             // jumps to 7.
             IList* first = b.List(b.body, listUpperRoman, u"k", 4);
             b.Item(*first, u"four");
             b.Item(*first, u"five");
             b.Item(*b.List(b.body, listUpperRoman, u"k", 2, u"instance"), u"two");
             b.Paragraph(u"text");
             b.Item(*b.List(b.body, listUpperRoman, u"k", 2, u"instance"), u"three");
             b.Item(*b.List(b.body, listUpperRoman, u"k", 7, u"another"), u"seven");
         },
         u"IV. four\nV. five\nII. two\ntext\nIII. three\nVII. seven"},
        {"a decimal count may start at 0; letters then start at a",
         [](CListBuilder& b)
         {
             // Zero is written as it is for decimals. For letters the writer takes value - 1 and
             // clamps it to 0, so a start of 0 gives a, the same as a start of 1.
             IList* decimal = b.List(b.body, listDecimal, {}, 0);
             b.Item(*decimal, u"zero");
             b.Item(*decimal, u"one");
             b.Item(*b.List(b.body, listLowerLetter, {}, 0), u"first");
         },
         u"0. zero\n1. one\na. first"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, so that counters named k in one case do not run on into
        // the next.
        CListBuilder builder;
        c.build(builder);
        builder.document->Normalize();
        Korv::CMemoryFile file;
        Filter().ExportToFile(builder.document.Get(), &file, nullptr, nullptr);
        CUnicodeString text(std::u16string(reinterpret_cast<const char16_t*>(file.Data()),
                                           static_cast<size_t>(file.Size() / 2 - 1)));
        text.Replace(u"\r\n", u"\n");
        EXPECT_EQ(text.ToUtf8(), CUnicodeString(c.text).ToUtf8());
    }
}
// Text that the importers keep in aux bodies beside the running text but that readers take for
// part of it: a picture's caption in an OpenDocument frame (the figure's place, on lines of its
// own, as odt2txt puts it) and a slide's SmartArt text (after the slide's own text, here an empty
// paragraph). A text box without a picture, a note and the figure in it stay out, as LibreOffice
// and pandoc leave them.
TEST(PlainTextFilter, CaptionsAndDiagramTextComeOutWithTheText)
{
    // Static, so that the filters looked up as raw pointers stay valid through the loop.
    static const auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    // The spaces in "Text before " and " text after." show that the caption splits one paragraph
    // in place: the text up to the frame's character, the caption, then the rest, with nothing
    // trimmed.
    const struct
    {
        const char* fixture;
        const char16_t* filter;
        const char* text;
    } cases[] = {
        {"odf/caption.odt", u"OdtFilter", "Before the figure.\n\nFigure 1: Red and blue halves\nAfter the figure."},
        {"odf/figures.odt", u"OdtFilter",
         "Text before \n\nFigure 2: In the line\n text after.\nA note and a box .\nA figure without caption ."},
        {"pptx/smartart.pptx", u"PptxFilter", "\nPlan the work\nDo the work"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        Quillex::ITextFormatFilter* filter = entry->GetTextFormatFilters()->FindFilter(c.filter);
        ASSERT_NE(filter, nullptr);
        const auto document = NewDocument();
        // The import leaves its document information on the document as an attribute, and the
        // writer asks that for the bodies at an object character. A document built by hand could
        // not test captions this way.
        filter->Import(document.Get(), Fixture(c.fixture), nullptr, nullptr);
        EXPECT_EQ(ExportedText(*document), c.text);
    }
}

// The marked aux bodies of blocks inside the main body follow their block's text, the innermost
// block's first; unmarked ones (a comment, say) and a marked one of the main body itself, which no
// character places, stay out.
TEST(PlainTextFilter, MarkedBodiesOfBlocksFollowTheirBlock)
{
    const auto document = NewDocument();
    Text::IBody& body = *document->GetBody();
    // Both blocks end at the paragraph "slide", so both their bodies are due after the same
    // paragraph. The writer collects a block after its children, which puts "inner" before "outer"
    // although it is created later here.
    Text::IBlock* outer = AppendBlock<Text::IBlock>(body, u"ZVK.Text.Block");
    Text::IBlock* inner = AppendBlock<Text::IBlock>(*outer, u"ZVK.Text.Block");
    AppendParagraph(*document, *inner, u"slide");
    AppendParagraph(*document, body, u"next");
    const auto aux = [&](Text::IBlock& anchor, const char16_t* text, bool marked)
    {
        Text::IAuxBody* made = anchor.CreateAuxBody();
        AppendParagraph(*document, *made, text);
        Quillex::SetMarkAttribute(marked, made, Quillex::runningTextAttributeName);
    };
    aux(*outer, u"outer", true);
    aux(*outer, u"comment", false);
    aux(*inner, u"inner", true);
    aux(body, u"nowhere", true);
    document->Normalize();
    EXPECT_EQ(ExportedText(*document), "slide\ninner\nouter\nnext");
}
} // namespace

namespace
{
// Table cells, a list inside a cell and blocks with no paragraph under them, as the writer meets
// them on its way down the tree: every paragraph once, in reading order; a block without
// paragraphs makes no line, and what follows a list is not taken for a list item. The progress
// steps are the main body's paragraphs only, so the last one reaches 100.
TEST(PlainTextFilter, TablesListsAndEmptyBlocksComeOutInReadingOrder)
{
    const auto document = NewDocument();
    Text::IBody& body = *document->GetBody();
    AppendBlock<Text::IBlock>(body, u"ZVK.Text.Block");
    Text::ITable* table = AppendBlock<Text::ITable>(body, Text::tableClassName);
    table->SetSize(2, 2);
    const auto cell = [&](int x, int y)
    {
        Text::ITableCell* made = AppendBlock<Text::ITableCell>(*table, Text::tableCellClassName);
        made->SetPosition(x, y);
        made->SetSpan(1, 1);
        return made;
    };
    Text::ITableCell* first = cell(0, 0);
    AppendParagraph(*document, *first, u"a1");
    // One paragraph that makes two lines, a1 and more; it still counts as a single progress step.
    AppendParagraph(*document, *first, u"a1\u2028more\uFFFC");
    Text::IList* list = AppendBlock<Text::IList>(*cell(1, 0), Text::listClassName);
    AppendParagraph(*document, *AppendItem(*list, Text::listLowerRoman), u"x");
    // A paragraph without text still makes a line, so the label "ii. " stands alone. The cell
    // below, which holds a block but no paragraph, makes none.
    AppendParagraph(*document, *AppendItem(*list, Text::listLowerRoman), u"");
    AppendBlock<Text::IBlock>(*cell(0, 1), u"ZVK.Text.Block");
    AppendParagraph(*document, *cell(1, 1), u"b2");
    // A body anchored at the table follows the last paragraph found by going down through last
    // children, here "b2". If the last cell held no paragraph, this body would have no place in
    // the text.
    Text::IAuxBody* aux = table->CreateAuxBody();
    AppendParagraph(*document, *aux, u"beside the table");
    Quillex::SetMarkAttribute(true, aux, Quillex::runningTextAttributeName);
    AppendParagraph(*document, body, u"after");
    // An empty block at the end must not add a line end after "after".
    AppendBlock<Text::IBlock>(body, u"ZVK.Text.Block");

    EXPECT_EQ(ExportedText(*document), "a1\na1\nmore\ni. x\nii. \nb2\nbeside the table\nafter");

    const CTempFolder folder;
    FrameworkTests::CRecordingProgress progress;
    Filter().Export(document.Get(), folder.File(u"out.txt"), &progress, nullptr);
    // Six paragraphs of the main body make steps of 100 / 6: 17, 33, 50, 67, 83, 100. The text
    // beside the table is written without a report; a seventh step would break the match with the
    // total.
    EXPECT_EQ(progress.reported, (std::vector<int>{17, 33, 50, 67, 83, 100}));
}
} // namespace
