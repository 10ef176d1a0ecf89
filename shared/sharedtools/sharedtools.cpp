/*
 * Works out the code page of a text file and mends the kana in decoded Big5 text.
 * DetectFileCodePage asks for a byte order mark, then for a declared character set, which counts
 * only if the bytes bear it out, then for statistics, and returns at the first answer. The steps
 * share only the open file: those that read it seek to the start themselves and let a
 * CPositionKeeper put the position back, so each can also be called alone. MapBig5Kana stands
 * apart and touches only its text.
 */
#include "sharedtools.h"

#include <charset/codepagedetector.h>
#include <korv/exception.h>
#include <korv/utf8.h>

#include <string>
#include <vector>

using namespace Korv;

namespace
{
constexpr int declarationBytes = 4096;
constexpr int readChunk = 64 * 1024;
// A declared code page is checked against this much of the file.
constexpr std::int64_t maxVerifiedBytes = 4 * 1024 * 1024;

// Puts the file back where the caller had it, also when a read fails on the way.
class CPositionKeeper
{
public:
    // The position is taken here, so the keeper must be made before the first seek or read.
    explicit CPositionKeeper(CBaseFile& file) : m_file(file), m_position(file.GetPosition()) {}
    ~CPositionKeeper()
    {
        // An exception leaving a destructor would end the program, so a failed seek stops here.
        try
        {
            m_file.Seek(m_position, CBaseFile::begin);
        }
        catch (...)
        {
            // The failure that brought us here is the one the caller sees.
        }
    }
    CPositionKeeper(const CPositionKeeper&) = delete;
    CPositionKeeper& operator=(const CPositionKeeper&) = delete;

private:
    CBaseFile& m_file;
    std::int64_t m_position;
};

// Up to count bytes from the start of the file.
int ReadHead(CBaseFile& file, unsigned char* buffer, int count)
{
    file.Seek(0, CBaseFile::begin);
    return file.Read(buffer, count);
}
} // namespace

bool DetectByteOrderMark(CBaseFile& file, int& codePage)
{
    CPositionKeeper keeper(file);
    unsigned char head[3];
    // Three bytes hold the longest mark looked for; a shorter file is asked only for what it has,
    // so EF BB alone gives no mark.
    const int read = ReadHead(file, head, file.GetLength() < 3 ? static_cast<int>(file.GetLength()) : 3);
    const Korv::CByteOrderMark mark = Korv::DetectByteOrderMark(head, read > 0 ? static_cast<size_t>(read) : 0);
    if (mark)
        codePage = mark.CodePage;
    return static_cast<bool>(mark);
}

// Leaves value alone when it answers false. In content="text/html; charset=koi8-r" the value has
// no opening quote and ends at the quote that closes content.
bool FindCharsetValue(const CString& text, const CString& key, CString& value)
{
    CString pattern = key + CString("=");
    int at = text.ReverseFind(pattern);
    if (at < 0)
        return false;
    int start = at + pattern.Length();
    if (start >= text.Length())
        return false;
    if (text[start] == '"' || text[start] == '\'')
    {
        if (++start >= text.Length())
            return false;
    }
    int end = start;
    // Either kind of quote ends the value, whichever opened it. If the text runs out first, the
    // name may be cut short and is refused.
    while (end < text.Length() && text[end] != '"' && text[end] != '\'' && text[end] != ';')
        ++end;
    if (end >= text.Length())
        return false;
    value = text.Mid(start, end - start);
    return true;
}

bool DetectDeclaredCodePage(CBaseFile& file, int& codePage)
{
    CString head;
    {
        CPositionKeeper keeper(file);
        std::int64_t length = file.GetLength();
        // A negative length is treated as unknown and asks for the full 4096 bytes; a length of 0
        // skips the read.
        int count = length < 0 || length > declarationBytes ? declarationBytes : static_cast<int>(length);
        std::vector<unsigned char> bytes(static_cast<size_t>(count));
        int got = count ? ReadHead(file, bytes.data(), count) : 0;
        int end = 0;
        while (end < got && bytes[static_cast<size_t>(end)] != 0)
            ++end;
        head = CString(reinterpret_cast<const char*>(bytes.data()), end);
    }
    CString value;
    // "encoding" is asked only when "charset" gives no value; a charset value with an unknown name
    // ends the step without trying it.
    if (!FindCharsetValue(head, "charset", value) && !FindCharsetValue(head, "encoding", value))
        return false;
    int found = Charset::CodePageFromCharsetName(value.Std());
    if (!found)
        return false;
    codePage = found;
    return true;
}

bool DetectCodePageWithMLang(CBaseFile& file, int& codePage, int flags)
{
    if (file.GetLength() == 0)
        return false;
    CPositionKeeper keeper(file);
    Charset::CCodePageDetector detector(flags & Charset::detectHtml);
    std::vector<unsigned char> buffer(readChunk);
    file.Seek(0, CBaseFile::begin);
    for (;;)
    {
        // The file passes through one 64 KiB buffer, so its length does not decide the memory used
        // here; the verdict comes only from Finish.
        int got = file.Read(buffer.data(), readChunk);
        if (got <= 0)
            break;
        detector.Feed(buffer.data(), static_cast<size_t>(got));
    }
    return detector.Finish(codePage);
}

bool IsDeclaredCodePageTrue(CBaseFile& file, int codePage)
{
    const bool utf16 = codePage == 1200 || codePage == 1201;
    const bool doubleByte = codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
    if (codePage != CP_UTF8 && !utf16 && !doubleByte)
        return true;
    CPositionKeeper keeper(file);
    std::int64_t length = file.GetLength();
    if (length <= 0)
        return true;
    std::int64_t count = length < maxVerifiedBytes ? length : maxVerifiedBytes;
    std::string bytes(static_cast<size_t>(count), '\0');
    bytes.resize(static_cast<size_t>(ReadHead(file, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count))));
    const bool cut = count < length;
    if (utf16)
    {
        // UTF-16 without a mark shows itself by its zero bytes.
        int found = 0;
        // The byte order must agree too: a declared 1200 is refused when the bytes point to 1201.
        return Charset::DetectCodePage(bytes.data(), bytes.size(), Charset::detectPlainText, found) && found == codePage;
    }
    if (codePage == CP_UTF8)
    {
        // Continuation bytes at the end go first, then the lead byte before them: a sample ending
        // in E2 82 loses both. A complete last character is dropped as well, which only leaves it
        // unchecked.
        if (cut) // a sequence cut at the end of the sample is not an error
            while (!bytes.empty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80)
                bytes.pop_back();
        if (cut && !bytes.empty() && static_cast<unsigned char>(bytes.back()) >= 0xC0)
            bytes.pop_back();
        return Korv::ValidateUtf8(bytes);
    }
    // A double-byte page: every byte must decode (a pair cut at the end of the sample aside).
    std::u16string text = CString(std::move(bytes)).CreateUnicodeString(codePage).Std();
    // The last unit may come from half a pair and is not judged; a U+FFFD before it refutes the
    // page.
    if (cut && !text.empty())
        text.pop_back();
    return text.find(u'\xFFFD') == std::u16string::npos;
}

int DetectFileCodePage(const CUnicodeString& path)
{
    CFile file(path, CFile::modeReadShared);
    return DetectFileCodePage(file);
}

int DetectFileCodePage(CBaseFile& file)
{
    int codePage = 0;
    if (DetectByteOrderMark(file, codePage))
        return codePage;
    // A declaration that the bytes belie is passed over for the statistics.
    if (DetectDeclaredCodePage(file, codePage) && IsDeclaredCodePageTrue(file, codePage))
        return codePage;
    // A declaration that was refused has already stored its number here.
    codePage = 0;
    if (DetectCodePageWithMLang(file, codePage, Charset::detectHtml))
        return codePage;
    return 0;
}

// A unit keeps its offset within the range: U+F74C is 2 past U+F74A and becomes U+30A3. One unit
// replaces one, so the length stays, and since the kana lie outside both ranges, none is mapped
// twice.
void MapBig5Kana(CUnicodeString& text)
{
    constexpr struct
    {
        char16_t first, last, kana;
    } ranges[] = {{u'\uF6F7', u'\uF749', u'\u3041'}, {u'\uF74A', u'\uF79F', u'\u30A1'}};
    std::u16string& units = text.Std();
    for (char16_t& c : units)
        for (const auto& r : ranges)
            if (c >= r.first && c <= r.last)
                c = static_cast<char16_t>(r.kana + (c - r.first));
}
