#include "sharedtools.h"

#include <charset/codepagedetector.h>
#include <korv/exception.h>
#include <korv/utf8.h>

#include <vector>

using namespace Korv;

namespace
{
constexpr int declarationBytes = 4096;
constexpr int readChunk = 64 * 1024;

// Puts the file back where the caller had it, also when a read fails on the way.
class CPositionKeeper
{
public:
    explicit CPositionKeeper(CBaseFile& file) : m_file(file), m_position(file.GetPosition()) {}
    ~CPositionKeeper()
    {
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
    const int read = ReadHead(file, head, file.GetLength() < 3 ? static_cast<int>(file.GetLength()) : 3);
    const Korv::CByteOrderMark mark = Korv::DetectByteOrderMark(head, read > 0 ? static_cast<size_t>(read) : 0);
    if (mark)
        codePage = mark.CodePage;
    return static_cast<bool>(mark);
}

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
        int count = length < 0 || length > declarationBytes ? declarationBytes : static_cast<int>(length);
        std::vector<unsigned char> bytes(static_cast<size_t>(count));
        int got = count ? ReadHead(file, bytes.data(), count) : 0;
        int end = 0;
        while (end < got && bytes[static_cast<size_t>(end)] != 0)
            ++end;
        head = CString(reinterpret_cast<const char*>(bytes.data()), end);
    }
    CString value;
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
        int got = file.Read(buffer.data(), readChunk);
        if (got <= 0)
            break;
        detector.Feed(buffer.data(), static_cast<size_t>(got));
    }
    return detector.Finish(codePage);
}

int DetectFileCodePage(const CUnicodeString& path)
{
    CFile file(path, CFile::modeReadShared);
    int codePage = 0;
    if (DetectByteOrderMark(file, codePage) || DetectDeclaredCodePage(file, codePage) ||
        DetectCodePageWithMLang(file, codePage, Charset::detectHtml))
        return codePage;
    return 0;
}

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
