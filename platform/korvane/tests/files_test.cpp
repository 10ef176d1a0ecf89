/*
 * Exercises temporary files and folders, path handling, file access, text files, cached settings
 * and per-thread data. The Files fixture gives a test its own folder, which is deleted afterwards,
 * so exact file counts can prove that nothing was left behind. Several tests steer the library
 * through environment variables, which belong to the whole process: they are set before the call
 * that reads them and cleared or restored later. Path and thread tests need no folder and stand
 * apart from the fixture.
 */
#include "test_support.h"

#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>
#include <korv/threads.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Korv;
namespace FS = Korv::FileSystem;

namespace
{
std::string Utf8(const CUnicodeString& s)
{
    return s.ToUtf8();
}

// Returns -1 when stat fails, which no real mode can equal, so a missing file fails the
// comparison.
int Mode(const CUnicodeString& path)
{
    struct stat st;
    return ::stat(Utf8(path).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The stream is a temporary object that is flushed and closed at the end of the statement, so a
// following read sees the bytes. An existing file is overwritten.
void WriteFile(const CUnicodeString& path, const std::string& bytes)
{
    std::ofstream(Utf8(path), std::ios::binary) << bytes;
}

// A private folder per test, removed afterwards.
class Files : public ::testing::Test
{
protected:
    // The folder comes from the same TempFile functions that some tests check, so it is on their
    // list of temporary items until it is deleted or made permanent.
    void SetUp() override { m_dir = TempFile::NewDir(u"korvane-test"); }
    void TearDown() override { TempFile::DeleteDir(m_dir); }
    CUnicodeString In(const char16_t* name) const { return m_dir + u"/" + name; }
    CUnicodeString m_dir;
};
} // namespace

TEST_F(Files, TemporaryFilesDisappearUnlessMadePermanent)
{
    CUnicodeString gone, kept;
    {
        CTemporaryFileName temp(m_dir, u"~report.docx", u"tmp");
        gone = temp.Name();
        EXPECT_TRUE(FS::AccessFile(gone));
        EXPECT_EQ(Mode(gone), 0600);
        EXPECT_TRUE(FS::GetNameExt(gone).StartsWith(u"~report.docx."));
        EXPECT_EQ(FS::GetExt(gone), u".tmp");
    }
    EXPECT_FALSE(FS::AccessFile(gone));
    {
        // The extension may come with or without its dot; both forms give ".tmp".
        CTemporaryFileName temp(m_dir, u"~report.docx", u".tmp");
        WriteFile(temp.Name(), "body");
        WriteFile(In(u"report.docx"), "old");
        temp.MakePermanent(In(u"report.docx"));
        // After MakePermanent the holder names the target, and its destructor leaves that file
        // alone. The old report.docx was replaced.
        kept = temp.Name();
        EXPECT_TRUE(temp.IsPermanent());
    }
    EXPECT_EQ(kept, In(u"report.docx"));
    CFile f(kept, CFile::modeRead);
    EXPECT_EQ(f.ReadAll(), CString("body"));
    EXPECT_EQ(FS::GetFilesInDirEx(m_dir).GetSize(), 1); // nothing else was left behind

    // Two names from one prefix never collide, and a hostile prefix stays in the folder.
    CTemporaryFileName a(m_dir, u"../../etc/x", u"tmp"), b(m_dir, u"../../etc/x", u"tmp");
    EXPECT_NE(a.Name(), b.Name());
    EXPECT_EQ(FS::GetDrivePath(a.Name()), m_dir + u"/");
    // The leading dot, the slash, the space and the tab each become an underscore, while the
    // Cyrillic letters stay. Dots further in are kept, as in "~report.docx." above.
    EXPECT_EQ(TempFile::CleanPrefix(u".hidden/\u0434\u043E\u043A \t"), u"_hidden_\u0434\u043E\u043A__");
}

TEST_F(Files, TempFileFunctionsAndFolders)
{
    // TMPDIR must stay set until the last of these items is made, since plain reads it too.
    setenv("TMPDIR", Utf8(m_dir).c_str(), 1);
    CUnicodeString path = TempFile::New(u"tmp", u"doc");
    CUnicodeString image = TempFile::NewInDir(m_dir, u"image", u".png");
    // Only the last part of the given path serves as the name's start; the rest need not exist.
    CUnicodeString folder = TempFile::NewDir(u"/some/where/source.odt");
    CTemporaryFileName plain; // extension "tmp" in $TMPDIR
    unsetenv("TMPDIR");
    EXPECT_EQ(FS::GetDrivePath(path), m_dir + u"/");
    EXPECT_EQ(FS::GetExt(path), u".doc");
    EXPECT_EQ(FS::GetDrivePath(plain.Name()), m_dir + u"/");
    EXPECT_TRUE(FS::GetNameExt(image).StartsWith(u"image."));
    EXPECT_TRUE(FS::GetNameExt(folder).StartsWith(u"source.odt."));
    EXPECT_EQ(Mode(folder), 0700);

    // Takes the image off the list of leftovers. It still lies in the test's folder and goes with
    // it in TearDown.
    TempFile::MakePermanent(image);
    WriteFile(folder + u"/inner.xml", "x");
    ASSERT_EQ(::symlink("/etc/passwd", Utf8(folder + u"/link").c_str()), 0);
    TempFile::DeleteDir(folder); // removes the link, not what it points at
    EXPECT_FALSE(FS::AccessDir(folder));
    EXPECT_TRUE(FS::AccessFile(u"/etc/passwd"));
    TempFile::Delete(path);
    TempFile::Delete(path); // already gone: no error
    EXPECT_FALSE(FS::AccessFile(path));
    EXPECT_TRUE(FS::AccessFile(image));
    // The root folder is refused outright as a caller's error.
    EXPECT_THROW(TempFile::DeleteDir(u"/"), CInternalError);
}

TEST_F(Files, TemporaryFolderGoesWithItsHolder)
{
    setenv("TMPDIR", Utf8(m_dir).c_str(), 1);
    CUnicodeString path;
    {
        // TMPDIR is needed only while the folder is made, so it can be cleared straight after.
        const CTemporaryFolder folder(u"/some/where/package.docx");
        unsetenv("TMPDIR");
        path = folder.Path();
        EXPECT_EQ(FS::GetDrivePath(path), m_dir + u"/");
        EXPECT_TRUE(FS::GetNameExt(path).StartsWith(u"package.docx."));
        EXPECT_EQ(Mode(path), 0700);
        ASSERT_EQ(::mkdir(Utf8(path + u"/word").c_str(), 0700), 0);
        WriteFile(path + u"/word/document.xml", "x");
        // The link points at the parent folder. A removal that followed it would delete the test's
        // whole folder, which the last check would show.
        ASSERT_EQ(::symlink(Utf8(m_dir).c_str(), Utf8(path + u"/link").c_str()), 0);
    }
    // Its tree went, the link with it but not what the link points at.
    EXPECT_FALSE(FS::AccessDir(path));
    EXPECT_TRUE(FS::AccessDir(m_dir));
}

TEST_F(Files, LeftoversAreRemovedWhenTheLibraryUnloads)
{
    // The child leaves a file and a folder that nobody kept or deleted, then ends the process.
    const CUnicodeString dir = m_dir;
    // The statement runs in a child process, so its environment and its exit do not touch the test
    // program. std::exit runs exit-time handlers but does not destroy local objects, so only the
    // library's own clean-up can remove the two items.
    EXPECT_EXIT(
        {
            setenv("TMPDIR", Utf8(dir).c_str(), 1);
            TempFile::MakePermanent(dir); // the test's own folder stays
            TempFile::NewInDir(dir, u"left", u"tmp");
            TempFile::NewDir(u"left-folder");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(FS::GetFilesInDirEx(m_dir, u"*", FS::filesFlag | FS::foldersFlag).GetSize(), 0);
}

TEST(FileSystemPaths, PartsAndJoins)
{
    struct Case
    {
        const char16_t* path;
        const char16_t* drivePath;
        const char16_t* nameExt;
        const char16_t* ext;
        const char16_t* withoutExt;
        int type;
    } cases[] = {
        {u"/a/b.txt", u"/a/", u"b.txt", u".txt", u"/a/b", 4},
        {u"b.tar.gz", u"", u"b.tar.gz", u".gz", u"b.tar", 0},
        {u"/b", u"/", u"b", u"", u"/b", 4},
        {u"dir.d/file", u"dir.d/", u"file", u"", u"dir.d/file", 0},
        {u"media/", u"media/", u"", u"", u"media/", 0},
    };
    // The extension starts at the last dot of the name, so b.tar.gz gives ".gz", and the dot in
    // "dir.d/file" belongs to a folder and does not count. A trailing slash leaves an empty name.
    // In these rows type 4 goes with paths that begin at the root and 0 with the others.
    for (const Case& c : cases)
    {
        CUnicodeString p(c.path);
        EXPECT_EQ(FS::GetDrivePath(p), c.drivePath) << Utf8(p);
        EXPECT_EQ(FS::GetPath(p), c.drivePath) << Utf8(p);
        EXPECT_EQ(FS::GetNameExt(p), c.nameExt) << Utf8(p);
        EXPECT_EQ(FS::GetExt(p), c.ext) << Utf8(p);
        EXPECT_EQ(FS::GetPathWithoutExt(p), c.withoutExt) << Utf8(p);
        EXPECT_EQ(FS::GetPathType(p), c.type) << Utf8(p);
    }
    // MergePath resolves "." and ".." and drops doubled slashes. An absolute second path replaces
    // the first, and ".." stops at the root. CombinePath only joins, so its ".." stays in the
    // result.
    EXPECT_EQ(FS::MergePath(u"/pkg/word", u"../media/a.png"), u"/pkg/media/a.png");
    EXPECT_EQ(FS::MergePath(u"/pkg", u"./x//y/"), u"/pkg/x/y");
    EXPECT_EQ(FS::MergePath(u"/pkg", u"/etc/x"), u"/etc/x");
    EXPECT_EQ(FS::MergePath(u"/pkg", u"../../../x"), u"/x");
    EXPECT_EQ(FS::CombinePath(u"/a/", u"b"), u"/a/b");
    EXPECT_EQ(FS::CombinePath(u"/a", u"b/../c"), u"/a/b/../c");
    // The path is resolved first and then compared by whole names: "/pkg/../pkgx" is really /pkgx,
    // which shares letters with /pkg but is not inside it.
    EXPECT_TRUE(FS::IsInsideFolder(u"/pkg", u"/pkg/a/../b"));
    EXPECT_FALSE(FS::IsInsideFolder(u"/pkg", u"/pkg/../pkgx"));
    EXPECT_FALSE(FS::IsInsideFolder(u"/pkg", u"/pkgx"));
    EXPECT_EQ(FS::RelativePath(u"/a/b", u"/a/b/c/d.png"), u"c/d.png");
    EXPECT_EQ(FS::RelativePath(u"/a/b/", u"/a/x.png"), u"../x.png");
    EXPECT_EQ(FS::RelativePath(u"/a", u"/a"), u".");
    EXPECT_EQ(FS::CanonicalizePath(u"/a//b/./c/../d/"), u"/a/b/d");
    EXPECT_EQ(FS::CanonicalizePath(u"/.."), u"/");
    // The start of the result depends on the working directory, so only its form and its end are
    // checked.
    CUnicodeString full = FS::MakeFullPath(u"x/../y.txt");
    EXPECT_EQ(FS::GetPathType(full), 4);
    EXPECT_TRUE(full.EndsWith(u"/y.txt"));
    EXPECT_EQ(full.Find(u".."), -1);
}

TEST_F(Files, AccessCopyMoveRemoveAndList)
{
    CUnicodeString a = In(u"a.txt");
    WriteFile(a, "alpha");
    EXPECT_TRUE(FS::AccessFile(a));
    EXPECT_TRUE(FS::AccessFile(a, FS::accessExists));
    EXPECT_TRUE(FS::AccessFile(a, CFile::modeRead));
    EXPECT_TRUE(FS::AccessFile(a, CFile::modeReadShared));
    // For creating, the file need not exist yet.
    EXPECT_TRUE(FS::AccessFile(In(u"new.txt"), CFile::modeCreateWrite));
    EXPECT_FALSE(FS::AccessFile(In(u"missing")));
    EXPECT_FALSE(FS::AccessFile(m_dir, CFile::modeRead)); // a folder is not a readable file
    // Without a mode the question is only whether the path exists, so a folder passes.
    EXPECT_TRUE(FS::AccessFile(m_dir));
    EXPECT_TRUE(FS::AccessDir(m_dir));
    EXPECT_FALSE(FS::AccessDir(a));

    FS::MakeDir(In(u"x/y/z"), true);
    FS::MakeDir(In(u"x/y/z"), true); // already there: fine
    EXPECT_TRUE(FS::AccessDir(In(u"x/y/z")));
    // Without the flag for missing parents, the absent q is an error; with it, the call above
    // built three levels.
    EXPECT_EQ(KorvTest::FileErrorKind([&] { FS::MakeDir(In(u"q/r"), false); }), CFileException::fileNotFound);
    EXPECT_THROW(FS::MakeDir(a + u"/sub", true), CFileException);

    FS::Copy(a, In(u"x/b.txt"));
    FS::MoveReplaceExisting(In(u"x/b.txt"), In(u"x/y/c.txt"));
    EXPECT_FALSE(FS::AccessFile(In(u"x/b.txt")));
    EXPECT_EQ(KorvTest::FileErrorKind([&] { FS::MoveReplaceExisting(In(u"x/b.txt"), In(u"d.txt")); }),
              CFileException::fileNotFound);
    EXPECT_EQ(KorvTest::FileErrorKind([&] { FS::Copy(In(u"none"), In(u"d.txt")); }),
              CFileException::fileNotFound);
    WriteFile(In(u"x/y/z/.hidden"), "");
    // The link leads back to the top folder, so a listing that followed it would go round in
    // circles.
    ASSERT_EQ(::symlink(Utf8(m_dir).c_str(), Utf8(In(u"x/loop")).c_str()), 0); // never followed

    CArray<CUnicodeString> files = FS::GetFilesInDirEx(m_dir, u"*", 5);
    // b.txt was moved to c.txt and the failed calls made no d.txt, so three files remain. Hidden
    // files count, and the order checked here is by path.
    ASSERT_EQ(files.GetSize(), 3);
    EXPECT_EQ(files[0], In(u"a.txt"));
    EXPECT_EQ(files[1], In(u"x/y/c.txt"));
    EXPECT_EQ(files[2], In(u"x/y/z/.hidden"));
    // x/y/c.txt also matches the pattern but is not counted, so this call stays in the top folder.
    EXPECT_EQ(FS::GetFilesInDirEx(m_dir, u"*.txt", 1).GetSize(), 1);
    EXPECT_EQ(FS::GetFilesInDirEx(m_dir, u"*", 2 | 4).GetSize(), 3);
    EXPECT_EQ(KorvTest::FileErrorKind([&] { FS::GetFilesInDirEx(In(u"nowhere")); }),
              CFileException::fileNotFound);

    FS::Remove(a);
    EXPECT_EQ(KorvTest::FileErrorKind([&] { FS::Remove(a); }), CFileException::fileNotFound);
    // The file is already gone: the same case that makes Remove throw passes silently here.
    FS::RemoveIgnoreErrors(a);
}

// Across file systems a rename cannot work; the move copies next to the target and renames there.
TEST_F(Files, MoveAcrossFileSystems)
{
    struct stat shm, here;
    // Differing device numbers prove that there are two file systems. Where they match, a plain
    // rename would work and the test would show nothing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(Utf8(m_dir).c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    CTemporaryFileName source(u"/dev/shm", u"korvane-move", u"tmp");
    WriteFile(source.Name(), "moved bytes");
    WriteFile(In(u"target.doc"), "old");
    // Saved first, because MakePermanent changes Name() to the target.
    CUnicodeString was = source.Name();
    source.MakePermanent(In(u"target.doc"));
    EXPECT_FALSE(FS::AccessFile(was));
    CFile f(In(u"target.doc"), CFile::modeRead);
    EXPECT_EQ(f.ReadAll(), CString("moved bytes"));
    EXPECT_EQ(FS::GetFilesInDirEx(m_dir).GetSize(), 1); // no private copy left behind
}

TEST_F(Files, DiskFilesAndTextRoundTrip)
{
    CUnicodeString path = In(u"t.txt");
    {
        CFile f(path, CFile::modeCreateWrite);
        // The text has letters outside ASCII and a carriage return with line feed, which must come
        // back as written, not turned into a bare line feed.
        f.WriteText(u"Gr\u00FC\u00DFe\r\n\u4E2D");
    }
    CFile in(path, CFile::modeRead);
    EXPECT_EQ(in.ReadText(), u"Gr\u00FC\u00DFe\r\n\u4E2D");
    in.Close();
    // Two bytes of mark leave one byte, half a UTF-16 unit, so the text cannot be decoded.
    WriteFile(path, "\xFF\xFE\x41"); // a byte-order mark with an odd length
    CFile odd(path, CFile::modeReadShared);
    EXPECT_EQ(KorvTest::CheckId([&] { odd.ReadText(); }), "ERR_BAD_TEXT_FILE");
    EXPECT_EQ(KorvTest::FileErrorKind([&] { CFile(In(u"missing"), CFile::modeRead); }),
              CFileException::fileNotFound);
    EXPECT_EQ(KorvTest::FileErrorKind(
                  [&]
                  {
                      // ReadDWord needs four bytes and the file has three.
                      odd.Seek(0, CBaseFile::begin);
                      odd.ReadDWord();
                  }),
              CFileException::endOfFile);
}

TEST_F(Files, SettingsFromTheIniFile)
{
    CUnicodeString ini = In(u"settings.ini");
    WriteFile(
        ini,
        "; comment\n[Other]\nEnableTextTests=yes\n[private]\n  enabletexttests = On \nCount=12\nBad=maybe\n");
    setenv("KORVANE_SETTINGS", Utf8(ini).c_str(), 1);
    CCacheSetup<bool> enabled(u"EnableTextTests", u"Private", false);
    CCacheSetup<bool> bad(u"Bad", u"Private", true);
    CCacheSetup<bool> missing(u"Nothing", u"Private", true);
    CCacheSetup<int> count(u"Count", u"Private", 0);
    // Construction reads nothing; the first Get does. So the environment variable has to be set
    // before Get.
    EXPECT_FALSE(enabled.IsRead());
    // The file has "[private]" and an indented "enabletexttests = On " in other case, so names
    // match regardless of case and the spaces around key and value are ignored.
    EXPECT_TRUE(enabled.Get());
    EXPECT_TRUE(bad.Get());     // unparsable: the default
    EXPECT_TRUE(missing.Get()); // absent: the default
    EXPECT_EQ(count.Get(), 12);
    // Read once, then cached: a changed file does not change the value.
    WriteFile(ini, "[Private]\nEnableTextTests=0\n");
    EXPECT_TRUE(enabled.Get());
    // The cache belongs to the object: a new one reads the changed file and finds 0, so its
    // default of true is not used.
    CCacheSetup<bool> fresh(u"EnableTextTests", u"Private", true);
    EXPECT_FALSE(fresh.Get());

    setenv("KORVANE_SETTINGS", Utf8(In(u"absent.ini")).c_str(), 1);
    CCacheSetup<bool> noFile(u"EnableTextTests", u"Private", false);
    EXPECT_FALSE(noFile.Get());
    unsetenv("KORVANE_SETTINGS");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned. The pointer itself
    // then serves only to tell whether the variable was set.
    std::string savedXdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // With KORVANE_SETTINGS unset the path is built from XDG_CONFIG_HOME.
    EXPECT_EQ(GetSettingsPath(), u"/cfg/korvane/settings.ini");
    if (xdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    struct Case
    {
        const char16_t* text;
        bool ok, value;
    } words[] = {{u"1", true, true},  {u"TRUE", true, true},   {u"Yes", true, true}, {u"on", true, true},
                 {u"0", true, false}, {u"False", true, false}, {u"NO", true, false}, {u"off", true, false},
                 {u"", false, false}, {u"2", false, false}};
    for (const Case& c : words)
    {
        // Starts as the opposite of the row's value, so a parse that succeeds without storing is
        // caught: "0" must turn true into false. For "2" the parse fails and v must still be true.
        bool v = !c.value;
        EXPECT_EQ(ParseSettingValue(CUnicodeString(c.text), v), c.ok) << Utf8(c.text);
        EXPECT_EQ(v, c.ok ? c.value : !c.value) << Utf8(c.text); // untouched on failure
    }
}

TEST(Threads, DataSlotsArePerThreadAndPerSlot)
{
    CThreadDataStorage<int> slot, other;
    slot.Data() = 5;
    other.Data() = 9;
    int seen = -1;
    std::thread t(
        [&]
        {
            seen = slot.Data();
            slot.Data() = 7;
        });
    t.join();
    // A thread's first look at a slot gives 0, not the 5 stored by the main thread, and the 7 it
    // stores is not seen here. The second slot keeps its own value.
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(slot.Data(), 5);
    EXPECT_EQ(other.Data(), 9);

    CCriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&]
            {
                for (int k = 0; k < 1000; ++k)
                {
                    // Incrementing a plain int from several threads can lose updates. With the
                    // lock held around each increment, four threads of 1000 rounds give exactly
                    // 4000.
                    CCriticalSectionLock lock(section);
                    ++counter;
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(counter, 4000);
}
