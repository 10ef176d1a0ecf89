/*
 * Runs the plain text filter in both directions on real files and in-memory files. Small helpers
 * build documents block by block, compute the bytes an export should produce and list the
 * paragraphs an import has made, so each test compares bytes or paragraph texts. Import takes its
 * code page from a parameters object, or detects it when given null. A progress callback that
 * answers false at a chosen call drives the cancel tests, which also check what is left behind in
 * the document or on disk.
 */
#include "frameworktestsupport.h"

#include "general/plaintextfilter.h"

#include <quillex/plaintext.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/style.h>

#include <korv/object.h>
#include <testsupport/bytes.h>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::Fixture;
using FrameworkTests::ReadFile;
using Korv::CUnicodeString;

Korv::CPtr<Text::ITextDocument> NewDocument()
{
    return Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
}

// One filter object serves all the tests here, so state left over from one import or export could
// show up in the next.
Quillex::CPlainTextFilter& Filter()
{
    static Quillex::CPlainTextFilter filter;
    return filter;
}

Korv::CPtr<Quillex::IPlainTextFilterParameters> CodePage(int codePage)
{
    auto parameters = Korv::CreateObject<Quillex::IPlainTextFilterParameters>(u"Quillex.PlainTextFilterParameters");
    parameters->SetCodePage(codePage);
    return parameters;
}

// What the export writes for these lines: FF FE, then UTF-16LE with CR LF between them.
std::string ExportedBytes(const std::u16string& lines)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : lines)
    {
        // The length 4 is spelled out because the literal holds zero bytes; without it the string
        // would end after the CR. Other units go low byte first, so U+2022 becomes 22 20.
        if (c == u'\n')
            bytes += std::string("\r\0\n\0", 4);
        else
            (bytes += static_cast<char>(c & 0xFF)) += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Lists the body's direct children, one text each. The text runs to the end of the block's range
// and so includes the paragraph mark, U+2029, that the expected values carry.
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

Text::IParagraph* AppendParagraph(Text::ITextDocument& document, Text::IBlock& parent, const CUnicodeString& text)
{
    const auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    // The paragraph joins the tree before the document is asked for a position in it. Start and
    // end are then the same position, so the replacement is a plain insertion.
    parent.AppendChild(paragraph.Get());
    const Korv::CPtr<Text::ITextPosition> start = document.CreatePosition(paragraph.Get(), 0);
    document.ReplaceText(text, start.Get(), start.Get(), nullptr, 0);
    return paragraph.Get();
}

template <class I> I* AppendBlock(Text::IBlock& parent, const char16_t* className)
{
    const auto block = Korv::CreateObject<I>(className);
    parent.AppendChild(block.Get());
    // The local CPtr ends here, so the raw pointer stays usable only as long as the parent holds
    // the block.
    return block.Get();
}

Text::IListItem* AppendItem(Text::IList& list, int listType)
{
    Text::IListItem* item = AppendBlock<Text::IListItem>(list, Text::listItemClassName);
    Text::CBlockFormat format;
    format.ListType = listType;
    // The mask names the list type as the one field to apply; the rest of the format is left out.
    format.Mask = Text::bfListType;
    item->SetBlockFormat(format);
    return item;
}

// Records each percent and answers false at one call, counted from 1. The default of -1 matches no
// call, so the import or export runs to its end.
class CAnswering : public IProgressCallback
{
public:
    explicit CAnswering(int falseAt = -1) : m_falseAt(falseAt) {}
    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    void OnNotifyC(int) override {}
    bool ReportProgress(int percent) override
    {
        reported.push_back(percent);
        // The percent is added first, so the size is already the number of the current call.
        return static_cast<int>(reported.size()) != m_falseAt;
    }
    std::vector<int> reported;

private:
    int m_falseAt;
};

TEST(PlainTextFilter, IconvFixturesRoundTripThroughImportAndExport)
{
    const struct
    {
        const char* file;
        int codePage; // -1: detected
        // The same text in UTF-8, from which the expected bytes are computed without the filter's
        // help.
        const char* source;
    } cases[] = {
        {"text/russian-1251.txt", 1251, "text/russian.utf8"},
        {"text/russian-866.txt", 866, "text/russian.utf8"},
        {"text/french-1252.txt", 1252, "text/french.utf8"},
        {"text/mixed-utf8.txt", -1, "text/mixed.utf8"},
        {"text/mixed-utf8-bom.txt", -1, "text/mixed.utf8"},
        {"text/mixed-utf16le.txt", 1200, "text/mixed.utf8"},
        {"text/mixed-utf16be.txt", 1201, "text/mixed.utf8"},
        {"text/mixed-utf16le-bom.txt", -1, "text/mixed.utf8"},
        {"text/mixed-utf16be-bom.txt", -1, "text/mixed.utf8"},
    };
    const CTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const CUnicodeString source = CUnicodeString::FromUtf8(ReadFile(Fixture(c.source)).Std());
        const auto document = NewDocument();
        // The temporary parameters object lives until the end of this whole statement, so the
        // pointer from Get() holds for the length of the import.
        Filter().Import(document.Get(), Fixture(c.file), nullptr, c.codePage == -1 ? nullptr : CodePage(c.codePage).Get());
        const CUnicodeString exported = folder.File(u"exported.txt");
        Filter().Export(document.Get(), exported, nullptr, nullptr);
        const std::string bytes = ReadFile(exported).Std();
        EXPECT_EQ(TestSupport::Hex(bytes), TestSupport::Hex(ExportedBytes(source.Std())));

        // The exported file reads back, by its mark, to the same document.
        const auto again = NewDocument();
        Filter().Import(again.Get(), exported, nullptr, nullptr);
        EXPECT_EQ(Paragraphs(*again), Paragraphs(*document));
        // Writes over the very file that was just imported; identical bytes show that a second
        // pass changes nothing.
        Filter().Export(again.Get(), exported, nullptr, nullptr);
        EXPECT_EQ(ReadFile(exported).Std(), bytes);
    }
}

TEST(PlainTextFilter, ImportMakesOneStyledParagraphPerLine)
{
    const CTempFolder folder;
    // CR LF is one break, but LF CR is two and leaves an empty paragraph between them. A break at
    // the end starts one more empty paragraph, and an empty file still gives one.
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
        // Import has to replace the body: this text is in none of the expected lists.
        AppendParagraph(*document, *document->GetBody(), u"earlier content");
        Filter().Import(document.Get(), folder.Write(u"in.txt", c.bytes), nullptr, nullptr);
        EXPECT_EQ(Paragraphs(*document), c.paragraphs);
        const Text::IStyle* style = document->GetBody()->GetStyleCollection()->FindStyle(u"default");
        ASSERT_NE(style, nullptr);
        // The size test ends the loop at once for the empty file, so the style of its single
        // paragraph is not checked; the style itself must exist there too.
        for (Text::IBlock* b = document->GetBody()->GetFirstChild(); b && c.bytes.size(); b = b->GetNext())
            EXPECT_EQ(b->GetStyle(), style);
    }
}

TEST(PlainTextFilter, ExportWritesLinesAndClipboardFormWritesATerminatingZero)
{
    const auto document = NewDocument();
    Text::IBody& body = *document->GetBody();
    AppendParagraph(*document, body, u"x");
    // U+2028 is written as a line break inside the paragraph, and the object character U+FFFC is
    // left out.
    AppendParagraph(*document, body, u"y\u2028z\uFFFC");
    document->Normalize();

    const CTempFolder folder;
    const CUnicodeString path = folder.File(u"out.txt");
    Filter().Export(document.Get(), path, nullptr, nullptr);
    // Breaks stand between lines only: nothing follows the final z.
    EXPECT_EQ(TestSupport::Hex(ReadFile(path).Std()), "FF FE 78 00 0D 00 0A 00 79 00 0D 00 0A 00 7A 00");

    Korv::CMemoryFile clipboard;
    Filter().ExportToFile(document.Get(), &clipboard, nullptr, nullptr);
    // The in-memory form has no FF FE in front and ends with a 16-bit zero instead.
    EXPECT_EQ(TestSupport::Hex(clipboard.ToString().Std()), "78 00 0D 00 0A 00 79 00 0D 00 0A 00 7A 00 00 00");

    const auto back = NewDocument();
    // Puts the file at an odd offset, in the middle of a character, which the import must not
    // depend on. With no mark in the data, code page 1200 has to be passed in. The line break
    // inside the second paragraph comes back as a paragraph of its own, so two become three.
    clipboard.Seek(5, Korv::CBaseFile::begin);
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
    Text::IListItem* third = AppendItem(*list, Text::listLowerRoman);
    AppendParagraph(*document, *third, u"three");
    // A second paragraph in the same item gets neither a new label nor an indent.
    AppendParagraph(*document, *third, u"more of three");
    // The outer list is written without a tab; a list inside one of its items gets one tab before
    // the label.
    Text::IList* nested = AppendBlock<Text::IList>(*third, Text::listClassName);
    AppendParagraph(*document, *AppendItem(*nested, Text::listBullet), u"inner");
    AppendParagraph(*document, body, u"after");

    Korv::CMemoryFile file;
    Filter().ExportToFile(document.Get(), &file, nullptr, nullptr);
    // Views the bytes as 16-bit units in the machine's own order, which fits the UTF-16LE output
    // on a little-endian host. The size includes the closing zero, so the expected text gets one
    // as well.
    const std::u16string text(reinterpret_cast<const char16_t*>(file.Data()), static_cast<size_t>(file.Size() / 2));
    const std::u16string expected = u"i. one\r\nii. two\r\niii. three\r\nmore of three\r\n\t\u2022 inner\r\nafter";
    EXPECT_EQ(CUnicodeString(text).ToUtf8(), CUnicodeString(expected + u'\0').ToUtf8());
}

TEST(PlainTextFilter, CancelledImportRaisesAndLeavesAnEmptyBody)
{
    const CTempFolder folder;
    const CUnicodeString path = folder.Write(u"lines.txt", "a\nb\nc");
    CAnswering whole;
    const auto document = NewDocument();
    Filter().Import(document.Get(), path, &whole, nullptr);
    // The last three values fit one report per line over the range 50 to 100: 50 + 50/3 is 67, 50
    // + 100/3 is 83, then 100.
    EXPECT_EQ(whole.reported, (std::vector<int>{20, 40, 67, 83, 100}));

    // Going by the reports above, 1 stops at 20 percent and 4 at 83, so an early and a late cancel
    // are both covered. Either way the earlier paragraph is gone as well.
    for (const int falseAt : {1, 4})
    {
        SCOPED_TRACE(falseAt);
        CAnswering cancel(falseAt);
        const auto cancelled = NewDocument();
        AppendParagraph(*cancelled, *cancelled->GetBody(), u"earlier");
        EXPECT_THROW(Filter().Import(cancelled.Get(), path, &cancel, nullptr), Korv::CUserException);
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
    // Answers false at the first report, so the export is cancelled as early as a callback can do
    // it.
    CAnswering cancel(1);
    EXPECT_THROW(Filter().Export(document.Get(), target, &cancel, nullptr), Korv::CUserException);
    EXPECT_EQ(ReadFile(target).Std(), "old");
    // A null document is refused with an internal error, and this too must happen without touching
    // the target.
    EXPECT_THROW(Filter().Export(nullptr, target, nullptr, nullptr), Korv::CInternalError);
    EXPECT_EQ(ReadFile(target).Std(), "old");
    EXPECT_EQ(Korv::FileSystem::GetFilesInDirEx(folder.Path()).Count(), 1) << "no temporary file is left";
    EXPECT_THROW(Filter().Import(document.Get(), folder.File(u"missing.txt"), nullptr, nullptr), Korv::CFileException);
}
} // namespace
