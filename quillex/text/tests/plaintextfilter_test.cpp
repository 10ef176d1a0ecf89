/*
 * Runs the plain text filter against small files and documents built in memory, and compares the
 * results as hex bytes or as paragraph texts. The helpers build the block tree from the top down,
 * since each one appends to a parent that already stands in the document. The cases cover
 * encodings, line ends, the clipboard form, list labels, and what is left behind when an import or
 * export is cancelled or fails.
 */
#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "text/plaintextfilter.h"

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
using FrameworkTests::CodePage;
using FrameworkTests::CTempFolder;
using FrameworkTests::NewDocument;
using FrameworkTests::Fixture;
using FrameworkTests::ReadFile;
using Korv::CUnicodeString;

Quillex::CPlainTextFilter& Filter()
{
    // One filter serves all the tests here, so none may count on a fresh instance, and state left
    // by a cancelled run would show in a later one.
    static Quillex::CPlainTextFilter filter;
    return filter;
}

// What the export writes for these lines: FF FE, then UTF-16LE with CR LF between them.
std::string ExportedBytes(const std::u16string& lines)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : lines)
    {
        // The explicit length 4 keeps the zero bytes; built from the literal alone, the string
        // would end after the CR. Other units are split low byte first, so U+2022 becomes 22 20.
        if (c == u'\n')
            bytes += std::string("\r\0\n\0", 4);
        else
            (bytes += static_cast<char>(c & 0xFF)) += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Gives one entry per direct child of the body. The text includes the closing mark, which is why
// the expected values end in U+2029.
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
    // The paragraph joins its parent before the text goes in, because the document makes the
    // position inside it. The parent then keeps the paragraph alive, so the raw pointer may be
    // returned after the local holder is gone.
    parent.AppendChild(paragraph.Get());
    const Korv::CPtr<Text::ITextPosition> start = document.CreatePosition(paragraph.Get(), 0);
    document.ReplaceText(text, start.Get(), start.Get(), nullptr, 0);
    return paragraph.Get();
}

template <class I> I* AppendBlock(Text::IBlock& parent, const char16_t* className)
{
    const auto block = Korv::CreateObject<I>(className);
    parent.AppendChild(block.Get());
    return block.Get();
}

Text::IListItem* AppendItem(Text::IList& list, int listType)
{
    Text::IListItem* item = AppendBlock<Text::IListItem>(list, Text::listItemClassName);
    Text::CBlockFormat format;
    format.ListType = listType;
    // The mask tells which fields of the format are defined; here that is the list type alone.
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
        const CUnicodeString source = CUnicodeString::FromUtf8(ReadFile(Fixture(c.source)).Std());
        const auto document = NewDocument();
        // A code page of -1 means that no encoding is passed. Otherwise the temporary that
        // CodePage returns lives until the end of this statement, long enough for the call that
        // uses its raw pointer.
        Filter().Import(document.Get(), Fixture(c.file), nullptr, c.codePage == -1 ? nullptr : CodePage(c.codePage).Get());
        const CUnicodeString exported = folder.File(u"exported.txt");
        Filter().Export(document.Get(), exported, nullptr, nullptr);
        const std::string bytes = ReadFile(exported).Std();
        EXPECT_EQ(TestSupport::Hex(bytes), TestSupport::Hex(ExportedBytes(source.Std())));

        // The exported file reads back, by its mark, to the same document.
        const auto again = NewDocument();
        Filter().Import(again.Get(), exported, nullptr, nullptr);
        EXPECT_EQ(Paragraphs(*again), Paragraphs(*document));
        // Writes over the file that was just read; equal bytes show that a second round changes
        // nothing.
        Filter().Export(again.Get(), exported, nullptr, nullptr);
        EXPECT_EQ(ReadFile(exported).Std(), bytes);
    }
}

TEST(PlainTextFilter, ImportMakesOneStyledParagraphPerLine)
{
    const CTempFolder folder;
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
        // Content put in beforehand has to be gone after the import, since the expected lists do
        // not name it.
        AppendParagraph(*document, *document->GetBody(), u"earlier content");
        Filter().Import(document.Get(), folder.Write(u"in.txt", c.bytes), nullptr, nullptr);
        EXPECT_EQ(Paragraphs(*document), c.paragraphs);
        const Text::IStyle* style = document->GetBody()->GetStyleCollection()->FindStyle(u"default");
        ASSERT_NE(style, nullptr);
        // The size test leaves the empty file out of the style check.
        for (Text::IBlock* b = document->GetBody()->GetFirstChild(); b && c.bytes.size(); b = b->GetNext())
            EXPECT_EQ(b->GetStyle(), style);
    }
}

TEST(PlainTextFilter, ExportWritesLinesAndClipboardFormWritesATerminatingZero)
{
    const auto document = NewDocument();
    Text::IBody& body = *document->GetBody();
    AppendParagraph(*document, body, u"x");
    AppendParagraph(*document, body, u"y\u2028z\uFFFC");
    document->Normalize();

    const CTempFolder folder;
    const CUnicodeString path = folder.File(u"out.txt");
    Filter().Export(document.Get(), path, nullptr, nullptr);
    // The paragraph end and the line separator both come out as CR LF, the object character
    // disappears, and nothing follows the last line.
    EXPECT_EQ(TestSupport::Hex(ReadFile(path).Std()), "FF FE 78 00 0D 00 0A 00 79 00 0D 00 0A 00 7A 00");

    Korv::CMemoryFile clipboard;
    Filter().ExportToFile(document.Get(), &clipboard, nullptr, nullptr);
    // This form has no FF FE in front and ends with a two-byte zero.
    EXPECT_EQ(TestSupport::Hex(clipboard.ToString().Std()), "78 00 0D 00 0A 00 79 00 0D 00 0A 00 7A 00 00 00");

    const auto back = NewDocument();
    // Offset 5 lies in the middle of a UTF-16 unit, so an import that began at the current
    // position would read garbage.
    clipboard.Seek(5, Korv::CBaseFile::begin);
    // With no mark at the front, the encoding has to be given: 1200 is UTF-16LE. The line
    // separator comes back as a paragraph end, so two paragraphs return as three.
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
    // A second paragraph in the same item gets no label and must not advance the count.
    AppendParagraph(*document, *third, u"more of three");
    Text::IList* nested = AppendBlock<Text::IList>(*third, Text::listClassName);
    AppendParagraph(*document, *AppendItem(*nested, Text::listBullet), u"inner");
    AppendParagraph(*document, body, u"after");

    Korv::CMemoryFile file;
    Filter().ExportToFile(document.Get(), &file, nullptr, nullptr);
    // Two bytes make one character, so the length is half the file size. The terminating zero is
    // part of it, and the expected text gets one added below.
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
    // A full run on three lines makes five reports, which gives the cancelling cases below their
    // range.
    EXPECT_EQ(whole.reported, (std::vector<int>{20, 40, 67, 83, 100}));

    // One refusal comes early in the import and one late; both must leave the body with neither
    // the earlier content nor a part of the new lines.
    for (const int falseAt : {1, 4})
    {
        SCOPED_TRACE(falseAt);
        FrameworkTests::CRecordingProgress cancel(falseAt);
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
    // The refusal comes while the export is under way, yet the target must still hold its old
    // bytes.
    FrameworkTests::CRecordingProgress cancel(1);
    EXPECT_THROW(Filter().Export(document.Get(), target, &cancel, nullptr), Korv::CUserException);
    EXPECT_EQ(ReadFile(target).Std(), "old");
    // A null document raises the internal error, again without touching the target.
    EXPECT_THROW(Filter().Export(nullptr, target, nullptr, nullptr), Korv::CInternalError);
    EXPECT_EQ(ReadFile(target).Std(), "old");
    // The one file counted is the target itself.
    EXPECT_EQ(Korv::FileSystem::GetFilesInDirEx(folder.Path()).Count(), 1) << "no temporary file is left";
    EXPECT_THROW(Filter().Import(document.Get(), folder.File(u"missing.txt"), nullptr, nullptr), Korv::CFileException);
}
} // namespace
