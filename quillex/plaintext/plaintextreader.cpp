/*
 * Turns the bytes of a text file into lines in three steps that callers run in order: choose the
 * code page, decode, split. Decoding takes one of three ways, for UTF-16, UTF-8 or another code
 * page, and in all of them zero characters become spaces. A character limit is first turned into a
 * byte limit, so a preview need not read the whole file, and the decoded text is then cut to the
 * exact length where needed.
 */
#include "plaintext/plaintextreader.h"

#include <quillex/errors.h>
#include <quillex/plaintext.h>
#include <sharedtools.h>

#include <glyphery/codepages.h>

#include <korv/utf8.h>

#include <text/paragraph.h>

#include <algorithm>
#include <limits>
#include <string>

namespace Quillex
{
namespace
{
constexpr int utf16LittleEndian = 1200;
constexpr int utf16BigEndian = 1201;
constexpr int readChunk = 1 << 16;
// Strings count their units in an int.
constexpr std::int64_t maxTextBytes = std::numeric_limits<int>::max() / 2;

// At most limit bytes (-1: all) from the file's position.
std::string ReadBytes(Korv::CBaseFile& file, std::int64_t limit)
{
    const std::int64_t length = file.GetLength();
    // Used to reserve memory and to refuse a huge file early. A negative length counts as unknown
    // and reserves one chunk; a position past the end gives 0.
    std::int64_t expected = length >= 0 ? std::max<std::int64_t>(0, length - file.GetPosition()) : readChunk;
    if (limit >= 0)
        expected = std::min(expected, limit);
    if (expected > maxTextBytes)
        Korv::GenerateCheck(ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(expected));
    char buffer[readChunk];
    for (;;)
    {
        std::int64_t want = readChunk;
        // With a limit of 100000 the first request is for 65536 bytes and, if that is filled, the
        // second for 34464. A short read does not end the loop; a result of 0 or less does.
        if (limit >= 0)
            want = std::min<std::int64_t>(want, limit - static_cast<std::int64_t>(bytes.size()));
        if (want <= 0)
            break;
        const int got = file.Read(buffer, static_cast<int>(want));
        if (got <= 0)
            break;
        // Checked again on the bytes really read, since the length may be unknown or the file may
        // have grown.
        if (static_cast<std::int64_t>(bytes.size()) + got > maxTextBytes)
            Korv::GenerateCheck(ERR_QLX_UNSUPPORTED_FILE_FORMAT);
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// Skips the mark when the file starts with it, else goes back to the start.
void SkipMark(Korv::CBaseFile& file, const char* mark, int length)
{
    // Compares at the current position, so the file has to stand at its beginning.
    char head[3] = {};
    if (file.Read(head, length) != length || !std::equal(head, head + length, mark))
        file.Seek(0, Korv::CBaseFile::begin);
}

std::int64_t ByteLimit(int maxChars, int bytesPerChar)
{
    // Widened before multiplying: 1000000000 characters of 4 bytes would overflow an int.
    return maxChars < 0 ? -1 : static_cast<std::int64_t>(maxChars) * bytesPerChar;
}

void ZerosToSpaces(std::string& bytes)
{
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
}

Korv::CUnicodeString KeepAtMost(std::u16string text, int maxChars)
{
    if (maxChars >= 0 && text.size() > static_cast<size_t>(maxChars))
        text.resize(static_cast<size_t>(maxChars));
    return text;
}

Korv::CUnicodeString ReadUtf16(Korv::CBaseFile& file, int maxChars, bool bigEndian)
{
    SkipMark(file, bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    const std::string bytes = ReadBytes(file, ByteLimit(maxChars, 2));
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string text(bytes.size() / 2, u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned first = p[2 * i], second = p[2 * i + 1];
        // Bytes 41 00 give U+0041 in little-endian order and U+4100 in big-endian order.
        const auto unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        text[i] = unit == 0 ? u' ' : unit;
    }
    return text;
}

constexpr int big5CodePage = 950;

// The page's text: through its direct table when it has one byte per character and every byte is
// defined (the common case, several times faster), else through the conversion that replaces
// undefined bytes with U+FFFD.
Korv::CUnicodeString DecodeCodePage(const std::string& bytes, int codePage)
{
    if (codePage != Korv::CP_ACP && CodePages::GetMaxMultiByteLength(static_cast<unsigned>(codePage)) == 1)
    {
        std::u16string text(bytes.size(), u'\0');
        const int count = static_cast<int>(bytes.size());
        // A count short of the full size means that the table could not translate some byte; the
        // partial text is then discarded and the slower conversion starts over.
        if (Unicode::TranslateCharToUnicode(bytes.data(), text.data(), count, static_cast<unsigned>(codePage)) == count)
            return text;
    }
    Korv::CUnicodeString text = Korv::CString(bytes).CreateUnicodeString(codePage);
    if (codePage == big5CodePage)
        MapBig5Kana(text);
    return text;
}

bool IsLineTerminator(char16_t c)
{
    // The range covers line feed, vertical tab, form feed and carriage return.
    return (c >= 0x0A && c <= 0x0D) || c == Text::lineSeparator || c == Text::paragraphMark;
}
} // namespace

int GetImportCodePage(Korv::CBaseFile& file, Korv::IObject* parameters)
{
    // A page set by the caller wins even over a byte-order mark; -1 means not set. Null parameters
    // give a null cast and fall through to detection.
    if (const auto* p = dynamic_cast<const IPlainTextFilterParameters*>(parameters); p && p->GetCodePage() != -1)
        return p->GetCodePage();
    int codePage = 0;
    // The mark is tried first, and the guess from the content is made only without one.
    if (DetectByteOrderMark(file, codePage) || DetectCodePageWithMLang(file, codePage, 0))
        return codePage;
    return Korv::CP_ACP;
}

Korv::CUnicodeString ReadPlainText(Korv::CBaseFile& file, int maxChars, int codePage)
{
    if (codePage == utf16LittleEndian || codePage == utf16BigEndian)
        return ReadUtf16(file, maxChars, codePage == utf16BigEndian);
    if (codePage == Korv::CP_UTF8)
    {
        SkipMark(file, "\xEF\xBB\xBF", 3);
        // A UTF-8 character takes at most 4 bytes, so 10 characters need no more than 40. Shorter
        // characters yield too much text, which is cut afterwards; in valid text, a sequence split
        // by the byte limit lies beyond that cut.
        std::string bytes = ReadBytes(file, ByteLimit(maxChars, 4));
        ZerosToSpaces(bytes);
        // A bad sequence becomes U+FFFD: stopping there would drop the rest of the file.
        std::u16string text;
        Korv::Utf8ToUtf16Lenient(bytes, text);
        return KeepAtMost(std::move(text), maxChars);
    }
    // An unknown page gives empty text and no error, so an import then ends with no lines.
    if (codePage != Korv::CP_ACP && !CodePages::IsValidId(static_cast<unsigned>(codePage)))
        return {};
    std::string bytes = ReadBytes(file, ByteLimit(maxChars, 4));
    ZerosToSpaces(bytes);
    return KeepAtMost(DecodeCodePage(bytes, codePage).Std(), maxChars);
}

void SplitLines(const Korv::CUnicodeString& text, Korv::CArray<Korv::CUnicodeString>& lines,
                IProgressCallback* progress)
{
    lines.RemoveAll();
    QlxUtils::CProgressStage split(progress, 0, 50);
    const std::u16string& s = text.Std();
    const size_t length = s.size();
    size_t begin = 0;
    while (begin < length)
    {
        size_t i = begin;
        while (i < length && !IsLineTerminator(s[i]))
            ++i;
        lines.Add(Korv::CUnicodeString(std::u16string_view(s).substr(begin, i - begin)));
        // The last line had no terminator, so no empty line follows it.
        if (i == length)
            return;
        begin = i + 1;
        // CR LF counts as one terminator, while LF CR makes two, with an empty line between them.
        if (s[i] == u'\r' && begin < length && s[begin] == u'\n')
            ++begin;
        // A terminator at the very end opens one more, empty line: "a\n" gives "a" and "", while
        // empty text gives no lines at all.
        if (begin >= length)
            lines.Add(Korv::CUnicodeString());
        split.Report(static_cast<std::int64_t>(begin), static_cast<std::int64_t>(length));
    }
}
} // namespace Quillex
