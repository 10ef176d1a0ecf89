/*
 * Checks the code page steps one by one and then in the order DetectFileCodePage asks them. Encode
 * turns the Russian sample into the bytes of a given encoding, and Detect runs a single step on
 * such bytes in a memory file. Detect also checks what the steps have in common: the file position
 * is restored, and the code page is changed exactly when the answer is true. The last test goes
 * through real files on disk, since it covers the overload that takes a path.
 */
#include "sharedtools.h"
#include "testfolder.h"

#include <korv/file.h>

#include <gtest/gtest.h>

#include <iconv.h>

using Korv::CMemoryFile;
using Korv::CString;

namespace
{
const char* russian = "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация "
                      "южных губерний даст мощный толчок подъёму сельского хозяйства. В чащах юга жил "
                      "бы цитрус? Да, но фальшивый экземпляр!";

// Expects UTF-8 input. A conversion error fails the calling test but still returns what was
// converted, because ASSERT macros cannot be used in a function that returns a value.
std::string Encode(const char* encoding, const std::string& utf8)
{
    iconv_t cd = iconv_open(encoding, "UTF-8");
    // Four bytes for each input byte, and 16 more, leave ample room for the encodings used here,
    // so one iconv call does the whole text.
    std::string out(utf8.size() * 4 + 16, '\0');
    // iconv takes a non-const pointer to its input but does not write through it.
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* outPtr = out.data();
    EXPECT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << encoding;
    iconv_close(cd);
    // outLeft now counts the unused bytes, so the difference is the length written.
    out.resize(out.size() - outLeft);
    return out;
}

enum TStep
{
    mark,
    declared,
    statistics
};

// The answer of one step, -1 for none; the file's position must be where it was.
int Detect(TStep step, const std::string& bytes, int flags = 0)
{
    CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    // The middle of the file, so that a step which leaves the position at the start or the end is
    // noticed; with 0 or 1 byte it is the start anyway.
    std::int64_t position = bytes.size() / 2;
    file.Seek(position, Korv::CBaseFile::begin);
    // No code page is -1, so a value that is still -1 afterwards shows that the step left it
    // alone.
    int codePage = -1;
    bool found = step == mark       ? DetectByteOrderMark(file, codePage)
                 : step == declared ? DetectDeclaredCodePage(file, codePage)
                                    : DetectCodePageWithMLang(file, codePage, flags);
    EXPECT_EQ(file.GetPosition(), position);
    EXPECT_EQ(found, codePage != -1);
    return codePage;
}

TEST(CodePageDetection, ByteOrderMarks)
{
    const struct
    {
        std::string bytes;
        int expected;
    } cases[] = {
        {"\xFF\xFE", 1200},
        {"\xFF\xFE\0\0", 1200},
        {"\xFE\xFF", 1201},
        {"\xEF\xBB\xBF", 65001},
        {"\xEF\xBB\xBFtext", 65001},
        {"\xEF\xBB", -1},
        {"\xFF", -1},
        {"", -1},
        {"text", -1},
    };
    // The message gives the length because the bytes themselves are mostly unprintable.
    for (const auto& c : cases)
        EXPECT_EQ(Detect(mark, c.bytes), c.expected) << c.bytes.size() << " bytes";
}

TEST(CodePageDetection, FindCharsetValue)
{
    const struct
    {
        const char* text;
        const char* key;
        const char* value; // null: not found
    } cases[] = {
        {"content=\"text/html; charset=\"windows-1251\"\"", "charset", "windows-1251"},
        {"<?xml version='1.0' encoding='utf-8'?>", "encoding", "utf-8"},
        {"<meta charset=utf-8>", "charset", nullptr},              // nothing ends the value
        {"charset=koi8-r; charset=\"cp866\"", "charset", "cp866"}, // the last one wins
        {"charset=\"\"", "charset", ""},
        {"charset=", "charset", nullptr},
        {"charset=\"", "charset", nullptr},
        {"CHARSET=utf-8;", "charset", nullptr}, // exact case
        {"charset = utf-8;", "charset", nullptr},
    };
    for (const auto& c : cases)
    {
        // A failed search must leave this text as it was; an empty value that was found is told
        // from it by being "".
        CString value = "unchanged";
        bool found = FindCharsetValue(c.text, c.key, value);
        EXPECT_EQ(found, c.value != nullptr) << c.text;
        EXPECT_EQ(value.Std(), c.value ? c.value : "unchanged") << c.text;
    }
}

TEST(CodePageDetection, DeclaredCharacterSets)
{
    // 5000 spaces push the declaration past the 4096 bytes that the step reads.
    std::string filler(5000, ' ');
    const struct
    {
        std::string bytes;
        int expected;
    } cases[] = {
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", 1251},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>", 65001},
        {"<?xml encoding=\"utf-8\"?><meta content=\"text/html; charset=koi8-r\">", 20866}, // charset first
        {"<meta charset=\"shift_jis\">", 932},
        {"<meta charset=\"no-such-set\">", -1},
        {"<meta charset=utf-8>", -1},
        {filler + "<meta charset=\"koi8-r\">", -1}, // beyond the first 4096 bytes
        {std::string("<\0m\0e\0t\0a\0 \0c\0h\0a\0r\0s\0e\0t\0=\0\"\0u\0t\0f\0-\08\0\"\0", 40), -1},
    };
    // Only the declaration is tested here, so shift_jis gives 932 without a check of the bytes.
    // The UTF-16 sample needs its explicit length because of its zero bytes; the step sees just
    // "<" before the first of them.
    for (const auto& c : cases)
        EXPECT_EQ(Detect(declared, c.bytes), c.expected) << c.bytes.substr(0, 60);
}

TEST(CodePageDetection, StatisticsOverTheWholeFile)
{
    EXPECT_EQ(Detect(statistics, Encode("CP1251", russian)), 1251);
    // With the byte order named, iconv writes no mark, so 1200 has to come from the text itself.
    EXPECT_EQ(Detect(statistics, Encode("UTF-16LE", russian)), 1200);
    EXPECT_EQ(Detect(statistics, ""), -1);
    std::string page =
        "<html><body><p class=\"MsoNormal\">" + Encode("CP866", russian) + "</p></body></html>";
    // 8 is the HTML flag: the tags are to be skipped, so that the Russian text decides.
    EXPECT_EQ(Detect(statistics, page, 8), 866);
}

TEST(CodePageDetection, FileCodePageAsksMarkThenDeclarationThenStatistics)
{
    CTestFolder folder;
    // Windows-1251 declared over these KOI8-R bytes still gives 1251, because a page outside
    // UTF-8, UTF-16 and the double-byte ones is not checked against the bytes.
    std::string koi8 = Encode("KOI8-R", russian);
    const struct
    {
        std::string bytes;
        int expected;
    } cases[] = {
        // The declaration wins over what the statistics would say.
        {"<html><head><meta charset=\"windows-1251\"></head><body>" + koi8 + "</body></html>", 1251},
        {"<html><body>" + koi8 + "</body></html>", 20866},
        // The mark wins over the declaration.
        {"\xEF\xBB\xBF<meta charset=\"windows-1251\">" + std::string(russian), 65001},
        // UTF-16 without a mark: the declaration is cut at the first zero byte, the zeros tell.
        {Encode("UTF-16LE", "<html><meta charset=\"utf-16\"><body>" + std::string(russian)), 1200},
        {Encode("UTF-16BE", "<html><body>" + std::string(russian)), 1201},
        {"", 0},
    };
    // Each round overwrites the same file. The empty one runs through all three steps and ends at
    // 0.
    for (const auto& c : cases)
    {
        std::string path = folder / "page.html";
        TestSupport::WriteFile(path, c.bytes);
        EXPECT_EQ(DetectFileCodePage(Korv::CUnicodeString::FromUtf8(path)), c.expected)
            << c.bytes.substr(0, 40);
    }
    // The exception comes from opening the file, before any step runs.
    EXPECT_THROW(DetectFileCodePage(Korv::CUnicodeString::FromUtf8(folder / "missing.html")),
                 Korv::CFileException);
}
} // namespace
