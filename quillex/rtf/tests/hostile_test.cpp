// Damaged and hostile input through the parser with every reader of this module: only the
// end-of-file exception or a damaged-file error may come out, never an internal error, a hang or
// a sanitizer report.
#include "rtftestsupport.h"

#include "rtfreaders.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

#include <dirent.h>

namespace
{
// Parses with all readers; answers "ok", "eof" or "corrupt".
std::string ParseAll(const std::string& rtf)
{
    RtfTest::CModuleReaders readers;
    RtfTest::CTrace trace;
    trace.RegisterAll(readers.parser, false);
    RtfTest::CMemoryInput in(rtf);
    try
    {
        readers.parser.Parse(&in.file, nullptr);
        return "ok";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::endOfFile);
        return "eof";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(Quillex::ERR_QLX_FILE_CORRUPT)) << e.Describe();
        return "corrupt";
    }
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(RtfHostile, HostileInputs)
{
    struct
    {
        std::string rtf;
        const char* outcome;
    } cases[] = {
        {"{\\rtf1" + std::string(100000, '{'), "corrupt"},
        {"{\\rtf1\\bin2147483647 x}", "eof"},
        {"{\\rtf1\\bin-5 x}", "ok"},
        {"{\\rtf1{\\*\\x\\bin-2147483648 }}", "ok"},
        {"{\\rtf1\\u8364\\bin-5 x}", "ok"},
        {"{\\rtf1\\uc1000000\\u8364 x}", "ok"},
        {"{\\rtf1\\uc2147483647\\u1\\u2\\u3", "eof"},
        {"{\\rtf1\\brdrt\\pard\\brdrw10}", "ok"},
        {"{\\rtf1{\\brdrt\\pard\\brdrw10}\\brdrs}", "ok"},
        {"{\\rtf1\\pgbrdrt\\sectd\\brdrs\\brdrw1}", "ok"},
        {"{\\rtf1{\\fonttbl\\colortbl}}", "corrupt"},
        {"{\\rtf1{\\listtable{\\list\\listid1}}}}}", "ok"},
        {"{\\rtf1\\f-2147483648\\fcharset2\\cpg-1\\'ff}", "ok"},
        {"{\\rtf1\\ansicpg42 \\'ff\\ansicpg65001 \\'ff\\ansicpg1200 \\'ff\\ansicpg0 \\'ff}", "ok"},
        {"{\\rtf1{\\colortbl}}", "ok"},
        {"{\\rtf1{\\*\\listoverridetable{\\listoverride}}}", "corrupt"},
        // Repeated words copied into every open group would take a gigabyte.
        {"{\\rtf1" + Repeat("\\tx1", 3000) + std::string(999, '{') + std::string(1000, '}'), "corrupt"},
        {"{\\rtf1" + Repeat("\\tx1", 100) + std::string(999, '{') + std::string(1000, '}'), "ok"},
        // Table words repeated in one group would pile up takeovers and handlers without end.
        {"{\\rtf1{" + Repeat("\\fonttbl", 3000) + Repeat("\\f1", 3000) + "}}", "corrupt"},
        {"{\\rtf1{" + Repeat("\\colortbl", 1001) + "}}", "corrupt"},
        {"{\\rtf1{" + Repeat("\\fonttbl", 100) + Repeat("\\f1 a;", 100) + "}}", "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAll(c.rtf), c.outcome) << c.rtf.substr(0, 80);
}

TEST(RtfHostile, TruncatedAtEveryByte)
{
    // A small file with every table, escapes, borders and binary data, and one made by pandoc.
    for (const char* fixture : {"rtf/hostile.rtf", "rtf/pandoc.rtf"})
    {
        std::string full = RtfTest::ReadFixture(fixture);
        ASSERT_EQ(ParseAll(full), "ok") << fixture;
        // Anything cut before the closing brace of the document is damaged.
        for (size_t n = 0; n <= full.rfind('}'); ++n)
        {
            std::string outcome = ParseAll(full.substr(0, n));
            EXPECT_TRUE(outcome == "eof" || outcome == "corrupt") << fixture << " " << n;
        }
    }
}

// Inputs that the fuzz target once found; each must end in an allowed outcome.
TEST(RtfHostile, FuzzFindingsReplay)
{
    std::string folder = std::string(QUILLEX_FIXTURES) + "/../../fuzz/fixtures/rtf";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        GTEST_SKIP() << "no findings";
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "README.md")
            continue;
        SCOPED_TRACE(name);
        ParseAll(RtfTest::ReadFixture("../../fuzz/fixtures/rtf/" + name));
    }
    closedir(dir);
}
} // namespace
