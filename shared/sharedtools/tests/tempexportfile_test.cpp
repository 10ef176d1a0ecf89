/*
 * Runs CTempExportFile against real folders. Its constructor fixes the target path and creates a
 * temporary file beside it, the exporter writes to GetTempPath(), and Commit renames the result
 * over the target. When an exception prevents the commit, destroying the object removes the
 * temporary file and the target keeps its old contents. The tests list the whole folder
 * afterwards, so a stray file fails them too.
 */
#include "tempexportfile.h"
#include "testfolder.h"

#include <korv/file.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Korv::CFile;
using Korv::CUnicodeString;

namespace
{
CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

// What every exporter does: write the temporary file; on success commit.
void Export(CTempExportFile& temp, const std::string& bytes, bool failMidway)
{
    CFile file(temp.GetTempPath(), CFile::modeCreateWrite);
    file.Write(bytes.data(), static_cast<int>(bytes.size()) / 2);
    // Half of the bytes are already on their way to the temporary file here, and unwinding closes
    // it before the caller's CTempExportFile is destroyed.
    if (failMidway)
        Korv::ThrowUserException();
    // Subtracting the half, not halving again, keeps the last byte of an odd length: 5 bytes go
    // out as 2 and 3.
    file.Write(bytes.data() + bytes.size() / 2, static_cast<int>(bytes.size() - bytes.size() / 2));
    // The file is closed first, so that it is complete before Commit gives it the target's name.
    file.Close();
    temp.Commit();
}

int Mode(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, so a regular file's 0100640 compares as 0640.
    return static_cast<int>(st.st_mode & 07777);
}

TEST(TempExportFile, SuccessReplacesTheTargetAndLeavesNothingElse)
{
    CTestFolder folder;
    std::string target = folder / "report.docx";
    TestSupport::WriteFile(target, "old contents");
    ::chmod(target.c_str(), 0640);
    {
        CTempExportFile temp(U(target));
        Export(temp, "new contents", false);
    }
    EXPECT_EQ(TestSupport::ReadFile(target), "new contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.docx"});
    EXPECT_EQ(Mode(target), 0640); // the replaced file's permissions, not the temporary 0600
}

TEST(TempExportFile, FailureMidwayLeavesTheTargetUntouched)
{
    CTestFolder folder;
    std::string target = folder / "report.docx";
    TestSupport::WriteFile(target, "old contents");
    std::string tempPath;
    try
    {
        CTempExportFile temp(U(target));
        tempPath = temp.GetTempPath().ToUtf8();
        // The file exists from construction on, before anything is written to it.
        EXPECT_EQ(::access(tempPath.c_str(), F_OK), 0);
        Export(temp, "new contents", true);
        FAIL() << "the export should have failed";
    }
    catch (const Korv::CUserException&)
    {
    }
    // Checked after the try block, once unwinding has destroyed temp.
    EXPECT_EQ(TestSupport::ReadFile(target), "old contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.docx"});
}

TEST(TempExportFile, NewTargetGetsTheUsualPermissions)
{
    CTestFolder folder;
    std::string target = folder / "new.txt";
    // The umask belongs to the whole process, so it is put back right after the export.
    mode_t old = ::umask(027);
    {
        CTempExportFile temp(U(target));
        Export(temp, "text", false);
    }
    ::umask(old);
    EXPECT_EQ(TestSupport::ReadFile(target), "text");
    // A new file's usual 0666 without the bits of 027 gives 0640.
    EXPECT_EQ(Mode(target), 0640);
}

TEST(TempExportFile, TemporaryNamesAreUniqueAndBesideTheTarget)
{
    CTestFolder folder;
    std::string target = folder / "report.docx";
    CTempExportFile first(U(target));
    // Both objects are alive at once, so the second must find a name while the first still holds
    // its own.
    CTempExportFile second(U(target));
    std::string a = first.GetTempPath().ToUtf8(), b = second.GetTempPath().ToUtf8();
    EXPECT_NE(a, b);
    for (const std::string& p : {a, b})
    {
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // test.
        EXPECT_EQ(p.rfind(folder / "~report.docx.", 0), 0u) << p;
        EXPECT_EQ(p.substr(p.size() - 4), ".tmp") << p;
        EXPECT_EQ(Mode(p), 0600);
    }
}

TEST(TempExportFile, RelativeTargetIsResolvedWhenConstructed)
{
    CTestFolder folder, elsewhere;
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    CTempExportFile temp(u"out.txt");
    // The writing and the commit now run in another current folder; a path resolved only then
    // would put out.txt there.
    ASSERT_EQ(::chdir(elsewhere.Path().c_str()), 0);
    Export(temp, "text", false);
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(temp.GetTargetPath().ToUtf8(), folder / "out.txt");
    EXPECT_EQ(TestSupport::ReadFile(folder / "out.txt"), "text");
    EXPECT_TRUE(elsewhere.Names().empty());
}

TEST(TempExportFile, MisuseIsAnInternalError)
{
    CTestFolder folder;
    CTempExportFile temp(U(folder / "a.txt"));
    // Nothing was written, yet the commit succeeds; it uses up the object, so both later calls
    // raise.
    temp.Commit();
    EXPECT_THROW(temp.GetTempPath(), Korv::CInternalError);
    EXPECT_THROW(temp.Commit(), Korv::CInternalError);
}

TEST(TempExportFile, FileErrors)
{
    CTestFolder folder;
    // A missing folder fails at once.
    try
    {
        CTempExportFile temp(U(folder / "missing/a.txt"));
        FAIL();
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
    }
    EXPECT_THROW(CTempExportFile(U(folder.Path() + "/")), Korv::CFileException);
    EXPECT_THROW(CTempExportFile(u""), Korv::CFileException);

    // A rename that fails (the target is a folder with something in it) leaves no temporary file.
    std::string target = folder / "busy";
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    TestSupport::WriteFile(target + "/inside", "x");
    CTempExportFile temp(U(target));
    EXPECT_THROW(temp.Commit(), Korv::CFileException);
    // The object temp is still alive here, so the failed Commit itself must have removed the
    // temporary file, not the destructor.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"busy"});
    EXPECT_EQ(TestSupport::ReadFile(target + "/inside"), "x");
}

TEST(TempExportFile, LongAndOddNamesStillMakeAValidTemporaryName)
{
    CTestFolder folder;
    // The name takes 245 bytes; "~", "." and ".tmp" would bring it to 251, leaving 4 of the usual
    // limit of 255 for the unique part.
    std::string name = std::string(240, 'x') + "\n.txt";
    CTempExportFile temp(U(folder / name));
    Export(temp, "text", false);
    EXPECT_EQ(TestSupport::ReadFile(folder / name), "text");
    EXPECT_EQ(folder.Names().size(), 1u);
}
} // namespace
