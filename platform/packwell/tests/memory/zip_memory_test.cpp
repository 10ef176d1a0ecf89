// Unpacking while memory runs out: every failing allocation ends in the memory exception, nothing
// leaks, and no half-written file is left behind.
#include "../testsupport.h"

#include <packwell/ziparchive.h>

#include <testsupport/failingallocator.h>

#include <gtest/gtest.h>

using namespace PackwellTest;
using Zlib::CZipArchive;

TEST(ZipMemory, ExtractionRaisesTheMemoryExceptionAndLeavesNothingHalfWritten)
{
    CTempDir dir;
    const std::string text = TextBytes(200 * 1024);
    BuildZip(dir / "doc.zip", {{"mimetype", "application/test", true}, {"content/part.xml", text}});
    CZipArchive zip(U(dir / "doc.zip"), CZipArchive::openRead);

    Korv::CString inMemory;
    TestSupport::RunWithEachAllocationFailing([&] { inMemory = zip.ExtractToMemory(u"content/part.xml"); });
    EXPECT_EQ(inMemory.Std(), text);

    const std::string out = dir / "out";
    TestSupport::RunWithEachAllocationFailing([&] { zip.Extract(CZipArchive::allEntries, U(out)); },
                                              [&]
                                              {
                                                  // A file is there whole or not at all.
                                                  if (Exists(out + "/content/part.xml"))
                                                  {
                                                      EXPECT_TRUE(ReadFile(out + "/content/part.xml") == text);
                                                  }
                                              });
    EXPECT_EQ(ReadFile(out + "/mimetype"), "application/test");
    EXPECT_TRUE(ReadFile(out + "/content/part.xml") == text);
}
