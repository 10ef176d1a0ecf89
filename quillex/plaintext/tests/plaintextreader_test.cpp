/*
 * Checks plain text import step by step: a code page is chosen for the bytes, the bytes are
 * decoded with it, and the text is split into lines; the last tests reach the same ground through
 * the preview reader and the filter object. Read and ReadBytes chain the first two steps, while
 * the tests of limits and of single-byte pages call ReadPlainText directly and so bypass
 * detection. Most tests walk a table of cases and add a trace that names the failing row.
 */
#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "plaintext/plaintextfilter.h"
#include "plaintext/plaintextreader.h"

#include <quillex/plaintext.h>
#include <quillex/previewreader.h>

#include <korv/object.h>
#include <testsupport/bytes.h>

namespace
{
using FrameworkTests::CodePage;
using FrameworkTests::CRecordingProgress;
using FrameworkTests::CTempFolder;
using FrameworkTests::Fixture;
using Korv::CUnicodeString;

// Copies the library array into a standard vector, so that a result can be compared with a literal
// list.
std::vector<CUnicodeString> Lines(const CUnicodeString& text, IProgressCallback* progress = nullptr)
{
    Korv::CArray<CUnicodeString> lines;
    Quillex::SplitLines(text, lines, progress);
    std::vector<CUnicodeString> out;
    for (int i = 0; i < lines.Count(); ++i)
        out.push_back(lines[i]);
    return out;
}

// The code page chosen for the file and the whole text read in it.
CUnicodeString Read(Korv::CBaseFile& file, Korv::IObject* parameters, int maxChars = -1)
{
    // Null parameters leave the choice to detection, which has to look into the bytes. The callers
    // pass freshly opened files, so the position expected afterwards is 0.
    const int codePage = Quillex::GetImportCodePage(file, parameters);
    EXPECT_EQ(file.GetPosition(), 0) << "choosing leaves the file where it was";
    return Quillex::ReadPlainText(file, maxChars, codePage);
}

CUnicodeString ReadBytes(const std::string& bytes, Korv::IObject* parameters, int maxChars = -1)
{
    // The length is passed explicitly, so zero bytes inside the sample count as content. The
    // caller's string outlives the file.
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    return Read(file, parameters, maxChars);
}

// The expected texts are stored as UTF-8, whatever encoding the fixture under test has.
CUnicodeString Source(const char* name)
{
    return CUnicodeString::FromUtf8(FrameworkTests::ReadFile(Fixture(name)).Std());
}

TEST(PlainTextReader, FixturesWrittenByIconvReadAsTheirSource)
{
    for (const auto& c : FrameworkTests::IconvFixtures())
    {
        SCOPED_TRACE(c.file);
        Korv::CFile file(Fixture(c.file), Korv::CFile::modeRead);
        // A row with -1 passes no parameters, so detection must find the page itself; other rows
        // force theirs.
        EXPECT_EQ(Read(file, c.codePage == -1 ? nullptr : CodePage(c.codePage).Get()), Source(c.source));
    }
}

TEST(PlainTextReader, DetectsTheCodePageOfSmallSamples)
{
    const char* russian = "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация "
                          "южных губерний даст мощный толчок подъёму сельского хозяйства.";
    const char* greek = "Η γρήγορη καφέ αλεπού πηδάει πάνω από το τεμπέλικο σκυλί. Η Ελλάδα είναι μια χώρα με "
                        "πλούσια ιστορία και πολιτισμό.";
    const char* hebrew = "עברית היא שפה שמית ממשפחת השפות האפרו-אסייתיות. ירושלים היא בירת ישראל והעיר הגדולה ביותר בה.";
    const char* arabic = "اللغة العربية هي أكثر اللغات السامية تحدثا، وإحدى أكثر اللغات انتشارا في العالم. "
                         "القاهرة هي عاصمة مصر.";
    const char* chinese = "我能吞下玻璃而不伤身体。中华人民共和国是一个历史悠久的国家，拥有丰富的文化遗产。北京是中国的首都。";
    const char* japanese = "いろはにほへと　ちりぬるを　わかよたれそ　つねならむ。日本語の文章を正しく判定するためには、"
                           "ある程度の長さが必要です。東京は日本の首都です。";
    const char* korean = "한국어는 대한민국과 조선민주주의인민공화국의 공용어이다. 서울은 대한민국의 수도이며 가장 큰 도시이다.";
    // Its š, ž and ť lie at 0x80-0x9F, where ISO-8859-2 has control characters.
    const char* czech = "Příliš žluťoučký kůň úpěl ďábelské ódy. Na břehu řeky stál starý mlýn, kde se mlelo "
                        "obilí pro celou vesnici.";
    const char* taiwanese = "這是一個繁體中文的文件。台北是台灣的首都，也是最大的城市。";
    const struct
    {
        const char* text;
        int encodedIn; // through Glyphery's conversion
        // Differs from encodedIn in one row: the Greek sample written in 28597 is detected as
        // 1253. Reading it back must still give the same text, which the second expectation
        // checks.
        int detected;
    } cases[] = {
        {russian, 1251, 1251},     {russian, 866, 866},     {russian, 20866, 20866}, {russian, 28595, 28595},
        {greek, 1253, 1253},       {greek, 28597, 1253},    {hebrew, 1255, 1255},    {arabic, 1256, 1256},
        {chinese, 936, 936},       {japanese, 932, 932},    {korean, 949, 949},      {czech, 1250, 1250},
        {taiwanese, 950, 950},     {russian, 1200, 1200},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.encodedIn) + " " + std::string(c.text).substr(0, 12));
        const CUnicodeString text = CUnicodeString::FromUtf8(c.text);
        std::string bytes;
        // UTF-16 is written by hand, low byte first and without a mark, so detection has to work
        // from the content alone. The first letter, U+0421, becomes the bytes 21 04.
        if (c.encodedIn == 1200)
            for (const char16_t unit : text.Std())
                (bytes += static_cast<char>(unit & 0xFF)) += static_cast<char>(unit >> 8);
        else
            bytes = text.CreateString(c.encodedIn).Std();
        Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(Quillex::GetImportCodePage(file, nullptr), c.detected);
        EXPECT_EQ(ReadBytes(bytes, nullptr).ToUtf8(), c.text);
    }

    // Big5 as the ETEN extension writes kana: hiragana at C6E7-C77A, katakana at C77B-C7F2.
    const CUnicodeString around = CUnicodeString::FromUtf8(taiwanese);
    const std::string big5 = around.CreateString(950).Std();
    // The kana stand between two copies of ordinary Big5 text, which gives detection something to
    // go by. C7A1 checks the step over the trail bytes 7F to A0, which Big5 leaves out: C77B is ァ,
    // C77C ア, C77D ィ, C77E イ, and C7A1 follows as ゥ.
    EXPECT_EQ(ReadBytes(big5 + "\xC6\xE7\xC6\xE8\xC7\x7A \xC7\x7B\xC7\xA1\xC7\xF2" + big5, nullptr).ToUtf8(),
              std::string(taiwanese) + "ぁあん ァゥヶ" + taiwanese);
}

TEST(PlainTextReader, ParametersWinOverTheMarkAndOtherObjectsCountAsNone)
{
    // 1251 reads the UTF-8 mark as three letters of its own.
    EXPECT_EQ(ReadBytes("\xEF\xBB\xBF\xC0\xC1", CodePage(1251).Get()), CUnicodeString::FromUtf8("п»їАБ"));
    // Parameters holding -1 make no choice, so here the mark decides, and it is dropped from the
    // text.
    EXPECT_EQ(ReadBytes("\xEF\xBB\xBFok", CodePage(-1).Get()), u"ok");
    const auto other = Korv::CreateObject<Korv::IObject>(u"ZVK.Qlx.MetadataInfo");
    // An object of an unrelated class is ignored in the same way, and the mark FF FE selects
    // UTF-16. The length 6 is needed because the literal contains zeros.
    EXPECT_EQ(ReadBytes(std::string("\xFF\xFEo\0k\0", 6), other.Get()), u"ok");
}

TEST(PlainTextReader, ZerosBecomeSpacesAndLimitsCountCharacters)
{
    // Some literals are split after a hex escape, since the compiler would otherwise take a
    // following letter such as a or b as a further hex digit.
    const struct
    {
        std::string bytes;
        int codePage;
        // Counts decoded characters without the mark: EF BB BF abcdef limited to 2 gives "ab". -1
        // sets no limit, and 0 gives an empty text.
        int maxChars;
        const char16_t* text;
    } cases[] = {
        {std::string("\xFF\xFE" "a\0\0\0b\0", 8), 1200, -1, u"a b"},
        {std::string("\xFE\xFF\0a\0\0\0b", 8), 1201, -1, u"a b"},
        {std::string("\0a\0\0\0b", 6), 1201, -1, u"a b"}, // no mark: read from the start
        {std::string("\xFF\xFE" "a\0b\0c", 7), 1200, -1, u"ab"}, // the odd last byte is left out
        {std::string("a\0b", 3), 65001, -1, u"a b"},
        {std::string("a\0b", 3), 1252, -1, u"a b"},
        {"abcdef", 1252, 3, u"abc"},
        {"\xEF\xBB\xBF" "abcdef", 65001, 2, u"ab"},
        {std::string("\xFF\xFE" "a\0b\0c\0", 8), 1200, 2, u"ab"},
        {"abc", 1252, 0, u""},
        // A bad sequence is replaced; the rest of the file is kept.
        {"a\xFF" "b\xC3", 65001, -1, u"a\uFFFDb\uFFFD"},
        {"\x82\xA0\x81", 932, -1, u"\u3042\uFFFD"}, // a lead byte without its trail
        {"abc", 4711, -1, u""}, // no table knows the page
        {"abc", -7, -1, u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(TestSupport::Hex(c.bytes) + " in " + std::to_string(c.codePage));
        Korv::CMemoryFile file(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Quillex::ReadPlainText(file, c.maxChars, c.codePage), c.text);
    }
}

// Single-byte pages read through their direct tables; every byte must decode as the string
// conversion decodes it, undefined ones included.
TEST(PlainTextReader, SingleBytePagesDecodeEveryByteAsTheStringConversion)
{
    // Zero is left out because the reader turns it into a space, as the cases above show, and that
    // is not a matter of the tables.
    std::string every;
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    for (const int codePage : {1250, 1251, 1252, 1253, 1255, 437, 866, 10000, 28591, 28595})
    {
        SCOPED_TRACE(codePage);
        Korv::CMemoryFile file(every.data(), static_cast<int>(every.size()));
        EXPECT_EQ(TestSupport::Units(Quillex::ReadPlainText(file, -1, codePage).Std()),
                  TestSupport::Units(Korv::CString(every).CreateUnicodeString(codePage).Std()));
    }
}

TEST(PlainTextReader, LinesEndAtEveryTerminatorAndCrLfCountsOnce)
{
    using L = std::vector<CUnicodeString>;
    // A terminator at the end opens one more, empty line, but an empty text has no line at all.
    // Only CR directly followed by LF is a pair: "\n\r" ends two lines, and in "a\r\r\nb" the
    // first CR stands alone, giving "a", "" and "b".
    const struct
    {
        const char16_t* text;
        L lines;
    } cases[] = {
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"a\n", {u"a", u""}},
        {u"a\r\n", {u"a", u""}},
        {u"", {}},
        {u"\n", {u"", u""}},
        {u"a\vb\fc\rd\u2028e\u2029f", {u"a", u"b", u"c", u"d", u"e", u"f"}},
        {u"a\r\r\nb", {u"a", u"", u"b"}},
        {u"no terminator", {u"no terminator"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(TestSupport::Units(c.text));
        EXPECT_EQ(Lines(c.text), c.lines);
    }
}

TEST(PlainTextReader, SplittingReportsUpToHalfAndStopsWhenAsked)
{
    CRecordingProgress progress;
    EXPECT_EQ(Lines(u"ab\ncd\nef\n", &progress).size(), 4u);
    // The end of each terminated line is scaled to 50 and rounded: 3, 6 and 9 of 9 characters give
    // 17, 33 and 50. The empty fourth line reports nothing.
    EXPECT_EQ(progress.reported, (std::vector<int>{17, 33, 50}));

    // The second report is answered with false. The text has three terminators, so going on would
    // show up as a third report.
    CRecordingProgress cancel(2);
    Korv::CArray<CUnicodeString> lines;
    EXPECT_THROW(Quillex::SplitLines(u"a\nb\nc\nd", lines, &cancel), Korv::CUserException);
    EXPECT_EQ(cancel.reported.size(), 2u) << "nothing is reported after the false answer";
}

TEST(PlainTextPreview, ReadsTheBeginningAsLinesEndingInCrLf)
{
    const CTempFolder folder;
    const auto reader = Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1");
    const CUnicodeString letters = folder.Write(u"letters.txt", "abcdef");
    // The limit applies to the characters read from the file; the line ending added to the last
    // line comes on top.
    EXPECT_EQ(reader->GetPreviewText(u"PlainTextFilter", letters, 3, nullptr), u"abc\r\n");
    EXPECT_EQ(reader->GetPreviewText(u"PlainTextFilter", letters, -1, nullptr), u"abcdef\r\n");
    EXPECT_EQ(reader->DetectAndGetPreviewText(letters, 100), u"abcdef\r\n");

    // Only the plain text reader takes the parameters.
    const CUnicodeString cyrillic = folder.Write(u"cyrillic.txt", "\xC0\n\xC1");
    // The single LF becomes CR LF, and the last line gets an ending although the file has none.
    EXPECT_EQ(reader->GetPreviewText(u"PlainTextFilter", cyrillic, -1, CodePage(1251).Get()),
              CUnicodeString::FromUtf8("А\r\nБ\r\n"));
    // An empty file has no lines, so no ending is added either.
    EXPECT_EQ(reader->GetPreviewText(u"PlainTextFilter", folder.Write(u"empty.txt", ""), 10, nullptr), u"");
}

TEST(PlainTextFilter, NamesItsFormatAndReadsByExtension)
{
    const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    Quillex::ITextFormatFilter* filter = quillex->GetTextFormatFilters()->FindFilter(u"PlainTextFilter");
    // Stops the test here, because the lines below dereference the pointer.
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->IsForeignFormat());
    EXPECT_EQ(filter->GetDisplayName(), u"Plain text");
    EXPECT_EQ(filter->GetDefaultExtension(), u"txt");
    EXPECT_TRUE(filter->CanExportDocumentFrom(u"OdsFilter"));
    EXPECT_NE(dynamic_cast<Quillex::IClipboardFormatFilter*>(filter), nullptr);
    // Case does not matter, and only the last extension counts, so notes.txt.rtf is refused.
    for (const auto& [path, readable] : std::vector<std::pair<CUnicodeString, bool>>{
             {u"/x/notes.txt", true}, {u"/x/NOTES.TXT", true}, {u"/x/notes", false}, {u"/x/notes.txt.rtf", false}})
        EXPECT_EQ(filter->CanReadFile(path), readable) << path.ToUtf8();
    // Fresh parameters start with -1, the value that leaves the choice to detection.
    EXPECT_EQ(Korv::CreateObject<Quillex::IPlainTextFilterParameters>(u"Quillex.PlainTextFilterParameters")
                  ->GetCodePage(),
              -1);
}
} // namespace
