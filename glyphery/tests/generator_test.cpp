// The committed tables are what the generator makes from the reference data.
#include "glyphery_test_support.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
const char* const python = "/usr/bin/python3";

// Runs a command through the shell; answers its exit status.
int RunCommand(const std::string& command) { return std::system(command.c_str()); }

// GTEST_SKIP() returns from the function it is written in, so this must be a macro: a helper
// function would only leave itself and the test would go on.
#define SKIP_WITHOUT_PYTHON()                                                                      \
    do                                                                                             \
    {                                                                                              \
        if (::access(python, X_OK) != 0)                                                           \
            GTEST_SKIP() << python << " is not installed";                                         \
    } while (0)

TEST(Generator, ReproducesTheCommittedTables)
{
    SKIP_WITHOUT_MAPPINGS();
    EXPECT_GENERATOR_REPRODUCES_ITS_OUTPUT("glyphery/tools/gen_codepages.py", TestSupport::ReferenceDataArgument());
}

TEST(Generator, PacksRunsGreedily)
{
    SKIP_WITHOUT_PYTHON();
    // The shell sees the script in double quotes, so its Python strings use single ones. A failed
    // import or assert ends Python with a non-zero status. Output is (count, value) pairs with a
    // count of at most 255: 300 sevens become 255 + 45, and [1, 1, 2] becomes two 1s and one 2.
    const std::string command = "PYTHONDONTWRITEBYTECODE=1 " + std::string(python) + " -c \"import sys; sys.path.insert(0, '" + GLYPHERY_TOOLS_DIR +
                                "'); import packing as p; "
                                "assert p.pack(bytes([7] * 300)) == bytes([255, 7, 45, 7]); "
                                "assert p.pack(bytes([1, 1, 2])) == bytes([2, 1, 1, 2]); "
                                "assert p.pack(b'') == b''; "
                                "assert len(p.pack(p.set_image(range(0x64B, 0x653)))) == 10\"";
    EXPECT_EQ(RunCommand(command), 0);
}
} // namespace
