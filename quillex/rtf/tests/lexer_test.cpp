/*
 * Feeds short byte strings to the lexer from memory and compares what comes back with hand-written
 * tokens. One helper drains a lexer into a list of strings, so whole inputs can be compared at
 * once. The other tests drive a lexer step by step, because they check its position, its one-token
 * push-back and its bulk text read between calls. The last test writes small files to a temporary
 * folder, since the check for RTF content takes a path.
 */
#include "rtftestsupport.h"

#include "rtf/rtflexer.h"

#include <korv/exception.h>
#include <korv/tempfile.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace
{
// Tokens as "T:x", "C:word" or "C:word=param", "{" and "}".
std::vector<std::string> Lex(const std::string& input)
{
    // Declared before the lexer, which is given its address, so it is destroyed after it.
    RtfTest::CMemoryInput in(input);
    Rtf::CLexer lexer(&in.file);
    std::vector<std::string> out;
    try
    {
        // The loop has no exit of its own: the exception at the end of the input ends it.
        for (;;)
        {
            const Rtf::CToken& t = lexer.GetNextToken();
            switch (t.type)
            {
            case Rtf::TT_Text:
                out.push_back("T:" + t.text.Std());
                break;
            case Rtf::TT_Control:
                out.push_back("C:" + t.text.Std() + (t.hasParameter ? "=" + std::to_string(t.parameter) : ""));
                break;
            case Rtf::TT_GroupStart:
                out.push_back("{");
                break;
            case Rtf::TT_GroupEnd:
                out.push_back("}");
                break;
            }
        }
    }
    catch (const Korv::CFileException& e)
    {
        // A different kind of file error fails the test here, but the tokens read so far are still
        // returned and compared.
        EXPECT_EQ(e.Kind(), Korv::CFileException::endOfFile);
    }
    return out;
}

struct CLexCase
{
    std::string input;
    std::vector<std::string> tokens;
};

TEST(RtfLexer, TokensOfByteStrings)
{
    // One space after a control word belongs to the word, so of the two in "\fs24  x" only the
    // second is text. Hex e9 gives 14 * 16 + 9 = 233, while bad hex digits give 32. A lone minus
    // still counts as a parameter, 0. 4294967297 is 2^32 + 1 and wraps to 1. The input with a zero
    // byte passes its length, as the string would otherwise end there.
    const CLexCase cases[] = {
        {"\\b0\\i", {"C:b=0", "C:i"}},
        {"\\fs24 x", {"C:fs=24", "T:x"}},
        {"\\fs24  x", {"C:fs=24", "T: ", "T:x"}},
        {"\\par\r\nA", {"C:par", "T:A"}},
        {"\\'e9", {"C:'=233"}},
        {"\\'zz", {"C:'=32"}},
        {"\\-", {"C:-"}},
        {"\\li-", {"C:li=0"}},
        {"\\u-3999?", {"C:u=-3999", "T:?"}},
        {"\\\n", {"C:\n"}},
        {"\\\r\nx", {"C:\r", "T:x"}},
        {"{\\*\\x}", {"{", "C:*", "C:x", "}"}},
        {"\\\\\\{\\}", {"C:\\", "C:{", "C:}"}},
        {std::string("a\0\xff", 3), {"T:a", std::string("T:\0", 3), "T:\xff"}},
        // Parameters wrap at 32 bits instead of overflowing.
        {"\\bin4294967297", {"C:bin=1"}},
        {"\\x2147483648", {"C:x=-2147483648"}},
        {"\\x-2147483649", {"C:x=2147483647"}},
        {"\\x99999999999999999999", {"C:x=1661992959"}},
        {"\\tab", {"C:tab"}},
    };
    for (const CLexCase& c : cases)
        EXPECT_EQ(Lex(c.input), c.tokens) << c.input;
}

TEST(RtfLexer, PushBackRereadsTheTokenOnce)
{
    RtfTest::CMemoryInput in("\\fs24 x{");
    Rtf::CLexer lexer(&in.file);
    EXPECT_EQ(lexer.GetNextToken().text, Korv::CString("fs"));
    lexer.PushBack();
    const Rtf::CToken& again = lexer.GetNextToken();
    EXPECT_EQ(again.text, Korv::CString("fs"));
    EXPECT_EQ(again.parameter, 24);
    // The six bytes of "\fs24 " include the space that ends the word; reading the token again ends
    // at the same place.
    EXPECT_EQ(lexer.GetPosition(), 6);
    lexer.PushBack();
    // Only one token can be pushed back: a second call without a read between them throws.
    EXPECT_THROW(lexer.PushBack(), Korv::CInternalError);
}

// A run of text bytes read at once leaves the lexer where as many text tokens would: line ends
// skipped, the run's last byte the token that PushBack reads again.
TEST(RtfLexer, TextRunsEndAsTextTokensWould)
{
    const struct
    {
        std::string input;
        int max;
        std::string taken;
        std::string next; // the token after a PushBack
    } cases[] = {
        {"abc\\par", 100, "abc", "T:c"},
        {"ab\r\ncd{", 100, "abcd", "T:d"},
        {"ab\r\nc}", 100, "abc", "T:c"}, // c's token begins before the line end
        {"\r\n\r\nx", 100, "x", "T:x"},
        {"abcdef", 4, "abcd", "T:d"},
        {"ab\r\n\\x", 100, "ab", "T:b"},
        {"\\x", 100, "", "C:x"},
    };
    for (const auto& c : cases)
    {
        RtfTest::CMemoryInput in(c.input);
        Rtf::CLexer lexer(&in.file);
        Korv::CString text;
        // The count leaves out skipped line ends: "ab\r\ncd{" gives 4.
        EXPECT_EQ(lexer.ReadTextBytes(text, c.max), static_cast<int>(c.taken.size())) << c.input;
        EXPECT_EQ(text.Std(), c.taken) << c.input;
        // With an empty run there is no text token to push back, and the control word simply comes
        // next.
        if (!c.taken.empty())
            lexer.PushBack();
        const Rtf::CToken& t = lexer.GetNextToken();
        EXPECT_EQ((t.type == Rtf::TT_Text ? "T:" : "C:") + t.text.Std(), c.next) << c.input;
    }
}

TEST(RtfLexer, SkipBytesStopsAtTheEnd)
{
    RtfTest::CMemoryInput in("abcdef");
    Rtf::CLexer lexer(&in.file);
    lexer.SkipBytes(-5);
    EXPECT_EQ(lexer.GetPosition(), 0);
    lexer.SkipBytes(2);
    EXPECT_EQ(lexer.GetPosition(), 2);
    // Added to position 2, this count would overflow an int; the lexer must stop at the length, 6.
    lexer.SkipBytes(2147483647);
    EXPECT_EQ(lexer.GetPosition(), 6);
    EXPECT_THROW(lexer.GetNextToken(), Korv::CFileException);
}

TEST(RtfLexer, IsRtfFile)
{
    // Line ends may precede the brace, but a space or a byte order mark may not, and the version
    // must be present and not 0.
    struct
    {
        std::string content;
        bool rtf;
    } cases[] = {
        {"{\\rtf1\\ansi hello}", true},
        {"\r\n{\\rtf1}", true},
        {"{\\rtf0}", false},
        {"{\\rtf }", false},
        {"{\\rtf", false},
        {" {\\rtf1}", false},
        {"\xEF\xBB\xBF{\\rtf1}", false},
        {"", false},
    };
    Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"rtflexer");
    int n = 0;
    for (const auto& c : cases)
    {
        std::string path = folder.ToUtf8() + "/f" + std::to_string(n++) + ".rtf";
        // Binary mode keeps "\r\n" as written on every platform. The temporary stream closes at
        // the end of the statement, before the file is read.
        std::ofstream(path, std::ios::binary) << c.content;
        EXPECT_EQ(Rtf::IsRtfFile(Korv::CUnicodeString::FromUtf8(path)), c.rtf) << c.content;
    }
    EXPECT_FALSE(Rtf::IsRtfFile(folder + u"/missing.rtf"));
    Korv::TempFile::DeleteDir(folder);
}
} // namespace
