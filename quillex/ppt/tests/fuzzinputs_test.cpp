// The fuzz target's kept inputs (fuzz/fixtures/ppt/) replayed through the same import,
// cancel and preview: each is refused or read, never an internal error or a crash; the damaged
// ones are refused with the importer's error.
#include "ppttestsupport.h"
#include "pptfuzzing.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace PptTests;

TEST(PptFuzzInputs, ReplayedWithoutFindings)
{
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FrameworkTests::FuzzFixture("ppt").ToUtf8()))
    {
        if (entry.path().extension() != ".ppt")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Korv::CString bytes = FrameworkTests::ReadFile(CUnicodeString::FromUtf8(entry.path().string()));
        EXPECT_NO_THROW(PptFuzzing::ImportAndPreview(bytes.Bytes(), static_cast<size_t>(bytes.Length())));
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
    for (const char* damaged : {"edit-past-stream.ppt", "edit-loop.ppt", "zero-run.ppt"})
    {
        SCOPED_TRACE(damaged);
        FrameworkTests::ExpectCheck([&] { ImportPpt((FrameworkTests::FuzzFixture("ppt") + u"/" + Korv::CUnicodeString::FromUtf8(damaged))); },
                                    Quillex::ERR_QLX_FILE_CORRUPT);
    }
    EXPECT_EQ(BlockText(ImportPpt(FrameworkTests::FuzzFixture("ppt") + u"/seed.ppt")->GetBody()).substr(0, 14), "Binary review\n");
}
