// The committed tables are what the generator makes from the reference data.
#include "glyphery_test_support.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
const char* const python = "/usr/bin/python3";

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::set<std::string> FilesIn(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str()))
    {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// Runs a command through the shell; answers its exit status.
int RunCommand(const std::string& command) { return std::system(command.c_str()); }

#define SKIP_WITHOUT_PYTHON()                                                                      \
    do                                                                                             \
    {                                                                                              \
        if (::access(python, X_OK) != 0)                                                           \
            GTEST_SKIP() << python << " is not installed";                                         \
    } while (0)

TEST(Generator, ReproducesTheCommittedTables)
{
    SKIP_WITHOUT_PYTHON();
    SKIP_WITHOUT_MAPPINGS();
    char dir[] = "/tmp/glyphery-generated-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string out = dir;
    const std::string command = std::string(python) + " " + GLYPHERY_TOOLS_DIR + "/gen_codepages.py --data '" +
                                QUILLEX_REFERENCE_DATA + "' --out '" + out + "'";
    ASSERT_EQ(RunCommand(command), 0) << command;
    const std::set<std::string> committed = FilesIn(GLYPHERY_GENERATED_DIR);
    const std::set<std::string> made = FilesIn(out);
    for (const std::string& name : made)
    {
        EXPECT_EQ(committed.count(name), 1u) << name << " is not committed";
        EXPECT_TRUE(Slurp(out + "/" + name) == Slurp(std::string(GLYPHERY_GENERATED_DIR) + "/" + name))
            << name << " differs from what the generator makes";
        ::unlink((out + "/" + name).c_str());
    }
    ::rmdir(dir);
}

TEST(Generator, PacksRunsGreedily)
{
    SKIP_WITHOUT_PYTHON();
    const std::string command = "PYTHONDONTWRITEBYTECODE=1 " + std::string(python) + " -c \"import sys; sys.path.insert(0, '" + GLYPHERY_TOOLS_DIR +
                                "'); import packing as p; "
                                "assert p.pack(bytes([7] * 300)) == bytes([255, 7, 45, 7]); "
                                "assert p.pack(bytes([1, 1, 2])) == bytes([2, 1, 1, 2]); "
                                "assert p.pack(b'') == b''; "
                                "assert len(p.pack(p.set_image(range(0x64B, 0x653)))) == 10\"";
    EXPECT_EQ(RunCommand(command), 0);
}
} // namespace
