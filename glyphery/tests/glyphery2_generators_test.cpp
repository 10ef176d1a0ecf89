// The committed name, bidirectional, shaping, letter-set and language tables are what their
// generators make of the reference data and the language tables document today.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The generator's exit status; 77 means an input is missing.
int RunGenerator(const std::string& script, const std::string& extra)
{
    const std::string tools = std::string(QUILLEX_SOURCE_DIR) + "/glyphery/tools/";
    const std::string command = "PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 " + tools + script + " --check --data '" +
                                std::string(QUILLEX_REFERENCE_DATA) + "'" + extra;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Why the generators can't run here, or empty when they can.
std::string MissingInputs()
{
    if (!Exists("/usr/bin/python3"))
        return "/usr/bin/python3 not found";
    if (!Exists(std::string(QUILLEX_REFERENCE_DATA) + "/ucd/5.2.0/UnicodeData.txt"))
        return "reference data not found under " + std::string(QUILLEX_REFERENCE_DATA);
    return {};
}

TEST(Glyphery2Generators, UcdTablesAreUpToDate)
{
    if (const std::string why = MissingInputs(); !why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(RunGenerator("ucdtables.py", ""), 0);
}

TEST(Glyphery2Generators, LanguageTablesAreUpToDate)
{
    if (const std::string why = MissingInputs(); !why.empty())
        GTEST_SKIP() << why;
    const int status = RunGenerator("languagetables.py", "");
    if (status == 77)
        GTEST_SKIP() << "the language tables document is not there";
    EXPECT_EQ(status, 0);
}
} // namespace
