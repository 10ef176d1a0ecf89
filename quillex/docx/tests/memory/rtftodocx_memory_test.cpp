// A whole RTF to DOCX conversion while memory runs out: every failing allocation ends in the
// memory exception with its catalogue message (no destructor on the way out allocates or throws),
// nothing leaks, the target keeps its old bytes and no temporary file or folder stays behind.
#include "docx/docxfilters.h"
#include "rtf/rtffilter.h"

#include <text/document.h>

#include <korv/exception.h>
#include <korv/object.h>
#include <testsupport/failingallocator.h>
#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A little of what the importer and the exporter build: fonts, a style, a list, a table, a note.
const std::string rtf =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
    R"({\stylesheet{\s1 Heading;}}{\*\listtable{\list\listid7{\listlevel\levelnfc0}}})"
    R"({\*\listoverridetable{\listoverride\listid7\ls1}})"
    R"(\pard\s1 Title\par\pard\ls1 item\par\pard text {\b bold}\cf1 red)"
    R"({\super\chftn}{\footnote\pard note\par}\par)"
    R"(\trowd\cellx2000\cellx4000\intbl a\cell b\cell\row\pard end\par})";

// Runs the conversion once.
void Convert(const std::string& source, const std::string& target)
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Quillex::CreateRtfFilter()->Import(document.Get(), Korv::CUnicodeString::FromUtf8(source), nullptr, nullptr);
    Quillex::CreateDocxFilter()->Export(document.Get(), Korv::CUnicodeString::FromUtf8(target), nullptr, nullptr);
}

// Temporary files go into a folder of the test's own, so that one left behind shows.
class CTempDirectory
{
public:
    explicit CTempDirectory(const std::string& path)
    {
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old, m_had = true;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~CTempDirectory()
    {
        if (m_had)
            setenv("TMPDIR", m_old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    CTempDirectory(const CTempDirectory&) = delete;
    CTempDirectory& operator=(const CTempDirectory&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

TEST(RtfToDocxMemory, EveryFailingAllocationEndsInTheMemoryMessageAndLeavesTheTarget)
{
    const TestSupport::CTempFolder folder;
    const std::string source = folder.Write("in.rtf", rtf);
    const std::string target = folder.Write("out.docx", "old bytes");
    const TestSupport::CTempFolder scratch;
    const CTempDirectory temporary(scratch.Path());

    // Once whole, so that lazily built tables are in place and the count below is the
    // conversion's own.
    Convert(source, folder / "first.docx");
    long allocations = 0;

    // Every allocation of the first few hundred, then a stride that keeps the run short.
    int failures = 0;
    bool completed = false;
    for (long allowed = 0; !completed; allowed += allowed < 400 ? 1 : 13)
    {
        SCOPED_TRACE("allocation " + std::to_string(allowed));
        TestSupport::FailAllocationAfter(allowed);
        try
        {
            Convert(source, target);
            TestSupport::DisarmAllocationFailure();
            completed = true;
            EXPECT_FALSE(TestSupport::AllocationFailed()) << "a failed allocation was swallowed";
            allocations = allowed;
        }
        catch (const Korv::CMemoryException& e)
        {
            TestSupport::DisarmAllocationFailure();
            ++failures;
            EXPECT_EQ(e.Describe(), "There is not enough memory to complete the operation.");
            EXPECT_EQ(TestSupport::ReadFile(target), "old bytes");
            EXPECT_EQ(folder.Names(), (std::vector<std::string>{"first.docx", "in.rtf", "out.docx"}));
            EXPECT_EQ(scratch.Names(), std::vector<std::string>{});
        }
        catch (const Korv::CException& e)
        {
            TestSupport::DisarmAllocationFailure();
            ADD_FAILURE() << "raised " << e.Describe();
            break;
        }
        catch (const std::exception& e)
        {
            TestSupport::DisarmAllocationFailure();
            ADD_FAILURE() << "raised " << e.what();
            break;
        }
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(failures, 400);
    EXPECT_GT(allocations, 1000);
    EXPECT_NE(TestSupport::ReadFile(target), "old bytes");
}
} // namespace
