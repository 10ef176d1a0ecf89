/*
 * Drives exports that write to a temporary path and commit it to the target, then inspects the
 * folder for contents, permissions and stray files. Export plays the exporter: it writes in two
 * halves, may throw between them, and otherwise closes the file and commits. A CTempExportFile
 * destroyed without a commit takes its temporary file with it, so many tests put it in an inner
 * scope and look at the folder only after that scope ends. The rest covers path resolution,
 * refused targets, pipes and clean-up before an early exit.
 */
#include <korv/exportfile.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using Korv::CFile;
using Korv::CTempExportFile;
using Korv::CUnicodeString;
using CTestFolder = TestSupport::CTempFolder;

namespace
{
CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

// What every exporter does: write the temporary file; on success commit.
void Export(CTempExportFile& temp, const std::string& bytes, bool failMidway)
{
    // Unwinding from the throw below destroys this file object first; the temporary file's holder
    // belongs to the caller and goes later.
    CFile file(temp.GetTempPath(), CFile::modeCreateWrite);
    file.Write(bytes.data(), static_cast<int>(bytes.size()) / 2);
    if (failMidway)
        Korv::ThrowUserException();
    file.Write(bytes.data() + bytes.size() / 2, static_cast<int>(bytes.size() - bytes.size() / 2));
    // Closed before the commit, so the complete content is in the temporary file when it takes the
    // target's place.
    file.Close();
    temp.Commit();
}

// The mask drops the file type and keeps the permission bits together with setuid, setgid and
// sticky.
int Mode(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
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
        // The constructor has already created the file, before anything is written to it.
        EXPECT_EQ(::access(tempPath.c_str(), F_OK), 0);
        Export(temp, "new contents", true);
        FAIL() << "the export should have failed";
    }
    catch (const Korv::CUserException&)
    {
    }
    // The holder was declared inside the try block, so its destructor ran before the handler and
    // the temporary file is gone by now.
    EXPECT_EQ(TestSupport::ReadFile(target), "old contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.docx"});
}

TEST(TempExportFile, NewTargetGetsTheUsualPermissions)
{
    CTestFolder folder;
    std::string target = folder / "new.txt";
    // A new file usually gets 0666 less the umask: 0666 without 027 is 0640. A temporary file left
    // at its own 0600 would fail the check. The umask belongs to the whole process, so the old one
    // is put back.
    mode_t old = ::umask(027);
    {
        CTempExportFile temp(U(target));
        Export(temp, "text", false);
    }
    ::umask(old);
    EXPECT_EQ(TestSupport::ReadFile(target), "text");
    EXPECT_EQ(Mode(target), 0640);
}

TEST(TempExportFile, TemporaryNamesAreUniqueAndBesideTheTarget)
{
    CTestFolder folder;
    std::string target = folder / "report.docx";
    // Two exports to the same target may be open at once, so their temporary names must differ.
    CTempExportFile first(U(target));
    CTempExportFile second(U(target));
    std::string a = first.GetTempPath().ToUtf8(), b = second.GetTempPath().ToUtf8();
    EXPECT_NE(a, b);
    for (const std::string& p : {a, b})
    {
        // rfind with position 0 can match only at the start, so this is a prefix test. The name is
        // "~", the target's name, a dot, a unique part and ".tmp".
        EXPECT_EQ(p.rfind(folder / "~report.docx.", 0), 0u) << p;
        EXPECT_EQ(p.substr(p.size() - 4), ".tmp") << p;
        EXPECT_EQ(Mode(p), 0600);
    }
}

TEST(TempExportFile, RelativeTargetIsResolvedWhenConstructed)
{
    CTestFolder folder, elsewhere;
    // The working directory belongs to the whole process, so it is saved here and restored before
    // the test folders are removed.
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    CTempExportFile temp(u"out.txt");
    // Moving away between construction and writing shows that the commit does not resolve the
    // relative name again.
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
    // A commit ends the holder's use: there is no temporary file left to name or to commit a
    // second time.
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
    // A path ending in a slash and an empty path both lack a file name.
    EXPECT_THROW(CTempExportFile(U(folder.Path() + "/")), Korv::CFileException);
    EXPECT_THROW(CTempExportFile(u""), Korv::CFileException);

    // A rename that fails (the target was replaced by a folder while writing) leaves no temporary file.
    std::string target = folder / "busy";
    CTempExportFile temp(U(target));
    // The folder is made after construction, because an existing directory is refused by the
    // constructor and the rename would never be tried.
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    TestSupport::WriteFile(target + "/inside", "x");
    EXPECT_THROW(temp.Commit(), Korv::CFileException);
    // The holder is still in scope here, so it was the failed commit that removed the temporary
    // file, not the destructor.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"busy"});
    EXPECT_EQ(TestSupport::ReadFile(target + "/inside"), "x");
}

TEST(TempExportFile, LongAndOddNamesStillMakeAValidTemporaryName)
{
    CTestFolder folder;
    // The name has 245 bytes. With "~", a dot and ".tmp" added it has 251, which leaves 4 bytes
    // for the unique part under the 255-byte limit usual on Linux, so the name cannot simply be
    // used whole with a longer one. A newline is legal in a file name.
    std::string name = std::string(240, 'x') + "\n.txt";
    CTempExportFile temp(U(folder / name));
    Export(temp, "text", false);
    EXPECT_EQ(TestSupport::ReadFile(folder / name), "text");
    EXPECT_EQ(folder.Names().size(), 1u);
}
// What each kind of existing output path becomes: the answer before anything is written, and what
// is left in the folder after a successful write.
TEST(TempExportFile, OutputPathPolicy)
{
    const bool root = ::geteuid() == 0; // root may write a read-only file
    struct CCase
    {
        const char* name;
        // Builds the starting state in a fresh folder before the target is looked at.
        std::function<void(const CTestFolder&)> make;
        std::string target;                 // relative to the folder
        Korv::CFileException::TType refused; // none: written
        std::string refusedName;            // the path the refusal names
        std::string resolved;               // the target written, for cases that are written
    };
    const CCase cases[] = {
        {"new file", [](const CTestFolder&) {}, "new.txt", Korv::CFileException::none, "", "new.txt"},
        {"link to a file: its target is replaced, the link stays",
         [](const CTestFolder& f) {
             f.Write("real.txt", "old");
             ASSERT_EQ(::symlink("real.txt", (f / "link.txt").c_str()), 0);
         },
         "link.txt", Korv::CFileException::none, "", "real.txt"},
        {"chain of links to a file not there yet",
         [](const CTestFolder& f) {
             ASSERT_EQ(::mkdir((f / "sub").c_str(), 0700), 0);
             ASSERT_EQ(::symlink("sub/second", (f / "first").c_str()), 0);
             // This link is absolute while the first is relative, so resolving must handle both
             // kinds, and its final target does not exist yet.
             ASSERT_EQ(::symlink((f / "sub/made.txt").c_str(), (f / "sub/second").c_str()), 0);
         },
         "first", Korv::CFileException::none, "", "sub/made.txt"},
        {"read-only file",
         [](const CTestFolder& f) { ::chmod(f.Write("ro.txt", "old").c_str(), 0444); }, "ro.txt",
         root ? Korv::CFileException::none : Korv::CFileException::accessDenied, "ro.txt", "ro.txt"},
        {"directory", [](const CTestFolder& f) { ASSERT_EQ(::mkdir((f / "dir").c_str(), 0700), 0); }, "dir",
         Korv::CFileException::accessDenied, "dir", ""},
        {"missing folder, named", [](const CTestFolder&) {}, "missing/deeper/out.txt",
         Korv::CFileException::fileNotFound, "missing/deeper", ""},
        {"link loop",
         [](const CTestFolder& f) {
             // a and b point at each other, so following them never reaches a file.
             ASSERT_EQ(::symlink("b", (f / "a").c_str()), 0);
             ASSERT_EQ(::symlink("a", (f / "b").c_str()), 0);
         },
         "a", Korv::CFileException::badPath, "a", ""},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestFolder folder;
        c.make(folder);
        const std::vector<std::string> before = folder.Names();
        const CUnicodeString target = U(folder / c.target);
        if (c.refused != Korv::CFileException::none)
        {
            try
            {
                CTempExportFile temp(target);
                ADD_FAILURE() << "not refused";
            }
            catch (const Korv::CFileException& e)
            {
                EXPECT_EQ(e.Kind(), c.refused);
                EXPECT_EQ(e.FileName().ToUtf8(), folder / c.refusedName);
            }
            // The check without an export refuses the same paths as the constructor, so a caller
            // can ask before producing any output.
            EXPECT_THROW(Korv::CheckExportTarget(target), Korv::CFileException);
            EXPECT_EQ(folder.Names(), before) << "nothing made";
            continue;
        }
        EXPECT_EQ(Korv::CheckExportTarget(target).ToUtf8(), folder / c.resolved);
        {
            CTempExportFile temp(target);
            EXPECT_FALSE(temp.IsInPlace());
            EXPECT_EQ(temp.GetTargetPath().ToUtf8(), folder / c.resolved);
            // A rename works only within one file system. Lying beside the resolved file ensures
            // that even when the link is in another folder: for "first" the temporary file is in
            // sub.
            EXPECT_EQ(Korv::FileSystem::GetDrivePath(temp.GetTempPath()).ToUtf8(),
                      Korv::FileSystem::GetDrivePath(U(folder / c.resolved)).ToUtf8())
                << "the temporary file lies beside the resolved target";
            Export(temp, "new", false);
        }
        // Read through the original path, so for links this also shows that they still lead to the
        // new content.
        EXPECT_EQ(TestSupport::ReadFile(folder / c.target), "new");
        struct stat st;
        // lstat looks at the link itself, where stat would follow it.
        ASSERT_EQ(::lstat((folder / c.target).c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.target != c.resolved) << "a link stays a link";
    }
}

// A FIFO stands in for a device: it is written through, never replaced, and a failed export sends it
// nothing.
TEST(TempExportFile, ExistingFifoIsWrittenThroughInPlace)
{
    CTestFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for reading blocks until a writer opens it, so the reader needs its own
    // thread. If the failed export had opened the pipe, the reader would have met end of file
    // early and not received the second export's text.
    std::thread reader([&] { received = TestSupport::ReadFile(fifo); });
    {
        CTempExportFile failed(U(fifo));
        EXPECT_TRUE(failed.IsInPlace());
        EXPECT_NE(Korv::FileSystem::GetDrivePath(failed.GetTempPath()).ToUtf8(), folder.Path() + "/")
            << "nothing is made beside a device";
        EXPECT_THROW(Export(failed, "lost", true), Korv::CUserException);
    }
    {
        CTempExportFile temp(U(fifo));
        Export(temp, "through the pipe", false);
    }
    // The join comes before received is read, since the reader thread writes it.
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe"});
}

// A program that must end at once removes what it has not committed.
TEST(TempExportFile, UncommittedFilesAreLeftovers)
{
    CTestFolder folder;
    auto temp = std::make_unique<CTempExportFile>(U(folder / "out.txt"));
    Korv::CTemporaryFileName scratch(U(folder.Path()), u"scratch", u"tmp");
    EXPECT_EQ(folder.Names().size(), 2u);
    // Both holders are still alive, so the clean-up does not wait for destructors; those run
    // later, when the files are already gone.
    Korv::TempFile::DeleteLeftovers();
    EXPECT_TRUE(folder.Names().empty());
}
} // namespace
