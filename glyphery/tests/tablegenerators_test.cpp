// The committed name, bidirectional, shaping, letter-set and language tables are what their
// generators make of the reference data and the language tables document today.
#include <testsupport/referencedata.h>

#include <gtest/gtest.h>

namespace
{
TEST(Glyphery2Generators, UcdTablesAreUpToDate)
{
    SKIP_WITHOUT_REFERENCE_DATA("ucd/5.2.0/UnicodeData.txt");
    EXPECT_GENERATOR_REPRODUCES_ITS_OUTPUT("glyphery/tools/ucdtables.py", TestSupport::ReferenceDataArgument());
}

// Skipped by the generator's own status when the language tables document is not there.
TEST(Glyphery2Generators, LanguageTablesAreUpToDate)
{
    SKIP_WITHOUT_REFERENCE_DATA("ucd/5.2.0/UnicodeData.txt");
    EXPECT_GENERATOR_REPRODUCES_ITS_OUTPUT("glyphery/tools/languagetables.py", TestSupport::ReferenceDataArgument());
}
} // namespace
