// Damaged documents that import cleanly (tests/fixtures/FORMAT/mutated, made by tools/mutate.py):
// each is written back into its own format, and what is written reads as the import did; where
// the damage stops the export, the message says so in the user's words.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using HostTests::CRun;
using HostTests::Fixture;
using HostTests::HostTest;
using HostTests::Quote;

struct CMutatedCase
{
    const char* file;
    // Empty where the export succeeds; else the message it ends with.
    const char* refusal;
};

const CMutatedCase mutatedCases[] = {
    {"xls/mutated/droppedcell.xls", ""},
    {"xls/mutated/sheetoffset.xls", ""},
    {"docx/mutated/fonttable.docx", ""},
};

TEST_F(HostTest, DamagedDocumentsThatImportExportToTheirOwnFormat)
{
    for (const CMutatedCase& c : mutatedCases)
    {
        SCOPED_TRACE(c.file);
        const std::string source = Fixture(c.file);
        const CRun text = Run("convert " + Quote(source) + " -");
        ASSERT_EQ(text.status, 0) << text.err;
        const std::string name = c.file;
        const std::string out = File("out" + name.substr(name.rfind('.')));
        const CRun convert = Run("convert " + Quote(source) + " " + Quote(out));
        EXPECT_EQ(convert.err.find("Internal error"), std::string::npos) << convert.err;
        EXPECT_EQ(convert.err.find("/proc/self"), std::string::npos) << convert.err;
        if (*c.refusal)
        {
            EXPECT_NE(convert.status, 0);
            EXPECT_NE(convert.err.find(c.refusal), std::string::npos) << convert.err;
            continue;
        }
        ASSERT_EQ(convert.status, 0) << convert.err;
        const CRun back = Run("convert " + Quote(out) + " -");
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, text.out) << "the written file reads as the damaged one did";
    }
}
} // namespace
