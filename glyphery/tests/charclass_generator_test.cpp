// The committed case, mark, Hangul and block tables are what their generator makes.
#include "charclass_test_support.h"

#include <dirent.h>

namespace
{
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(CharClassGenerator, ReproducesTheCommittedTables)
{
    SKIP_WITHOUT_PYTHON();
    SKIP_WITHOUT_DATA("ucd/5.1.0/UnicodeData.txt");
    char dir[] = "/tmp/glyphery-charclass-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string out = dir;
    const std::string command = std::string(CharClassTest::python) + " '" + GLYPHERY_TOOLS_DIR +
                                "/gen_charclasses.py' --data '" + QUILLEX_REFERENCE_DATA + "' --out '" + out +
                                "'";
    int status = 0;
    CharClassTest::RunCommand(command, status);
    ASSERT_EQ(status, 0) << command;
    int compared = 0;
    if (DIR* d = ::opendir(out.c_str()))
    {
        while (dirent* e = ::readdir(d))
        {
            const std::string name = e->d_name;
            if (name[0] == '.')
                continue;
            EXPECT_TRUE(Slurp(out + "/" + name) == Slurp(std::string(GLYPHERY_GENERATED_DIR) + "/" + name))
                << name << " differs from what gen_charclasses.py makes";
            ::unlink((out + "/" + name).c_str());
            ++compared;
        }
        ::closedir(d);
    }
    ::rmdir(dir);
    EXPECT_EQ(compared, 4);
}
} // namespace
