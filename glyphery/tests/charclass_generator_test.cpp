// The committed case, mark, Hangul and block tables are what their generator makes.
#include "charclass_test_support.h"

namespace
{
TEST(CharClassGenerator, ReproducesTheCommittedTables)
{
    SKIP_WITHOUT_DATA("ucd/5.1.0/UnicodeData.txt");
    EXPECT_GENERATOR_REPRODUCES_ITS_OUTPUT("glyphery/tools/gen_charclasses.py", TestSupport::ReferenceDataArgument());
}
} // namespace
