/*
 * Writes small zip packages into a temporary folder and checks how the package object lists
 * entries, unpacks one by name and removes its own folder. MakeZip supplies the input for the
 * first three tests; the last one hands over plain text and expects an exception. The package
 * unpacks into a folder that lives as long as the object, so checks on unpacked files belong
 * inside its scope and checks on the clean-up after it.
 */
#include "frameworktestsupport.h"

#include "general/simplepackage.h"

#include <quillex/errors.h>

#include <zip.h>

#include <cstdlib>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// A zip with the given entries, written by libzip itself so that hostile names can be stored.
CUnicodeString MakeZip(const CTempFolder& folder, const char16_t* name, const std::vector<std::pair<std::string, std::string>>& entries)
{
    const CUnicodeString path = folder.File(name);
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [entry, data] : entries)
    {
        if (!entry.empty() && entry.back() == '/')
        {
            // A name ending in a slash becomes a folder entry, which has no data source.
            zip_dir_add(zip, entry.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument 0 leaves the buffer with the caller. libzip reads it during zip_close,
        // so the entries must outlive that call.
        zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
        zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written here, so the path names no finished zip before this succeeds.
    EXPECT_EQ(zip_close(zip), 0);
    return path;
}

TEST(SimplePackage, ListsFilesAndUnpacksThemOnRequest)
{
    CTempFolder folder;
    const CUnicodeString path = MakeZip(folder, u"package.docx",
                                        {{"word/", ""}, {"word/document.xml", "<w/>"}, {"[Content_Types].xml", "<t/>"}});
    CUnicodeString tempFolder, unpacked;
    {
        // The inner block ends the package's life before the two checks below it look for its
        // folder and file.
        Quillex::CSimplePackage package(path);
        tempFolder = package.GetTempFolder();
        EXPECT_EQ(package.GetPath(), path);
        ASSERT_EQ(package.GetEntries().Count(), 2) << "folder entries are not kept";
        // A backslash in the request matches the forward slash stored in the zip.
        unpacked = package.ExtractEntry(u"word\\document.xml");
        EXPECT_EQ(unpacked, Korv::FileSystem::MergePath(tempFolder, u"word/document.xml"));
        EXPECT_EQ(FrameworkTests::ReadFile(unpacked), Korv::CString("<w/>"));
        EXPECT_EQ(package.ExtractEntry(unpacked), unpacked) << "its own path names the entry again";
        EXPECT_EQ(package.ExtractEntry(u"Word/document.xml"), u"") << "names compare exactly";
        EXPECT_EQ(package.ExtractEntry(u"missing.xml"), u"");
    }
    EXPECT_FALSE(Korv::FileSystem::AccessDir(tempFolder));
    EXPECT_FALSE(Korv::FileSystem::AccessFile(unpacked));
}

TEST(SimplePackage, UnpacksOnlyInsideItsOwnFolder)
{
    CTempFolder folder;
    const CUnicodeString path = MakeZip(folder, u"evil.zip", {{"../escaped.txt", "x"}, {"/absolute.txt", "x"}, {"good.txt", "ok"}});
    Quillex::CSimplePackage package(path);
    for (const char16_t* name : {u"../escaped.txt"})
        FrameworkTests::ExpectCheck([&] { package.ExtractEntry(name); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // The exception alone would not show that nothing was written first, so the place the name
    // points to is examined too.
    EXPECT_FALSE(Korv::FileSystem::AccessFile(Korv::FileSystem::MergePath(package.GetTempFolder(), u"../escaped.txt")));
    EXPECT_NE(package.ExtractEntry(u"good.txt"), u"");
}

TEST(SimplePackage, AnEntryWithoutANameIsLeftOut)
{
    CTempFolder folder;
    const CUnicodeString path = MakeZip(folder, u"unnamed.docx", {{"", "x"}, {"word/document.xml", "<w/>"}});
    Quillex::CSimplePackage package(path);
    ASSERT_EQ(package.GetEntries().Count(), 1);
    EXPECT_EQ(package.GetEntries()[0], u"word/document.xml");
    EXPECT_NE(package.ExtractEntry(u"word/document.xml"), u"");
}

TEST(SimplePackage, AFileThatIsNoZipLeavesNoFolderBehind)
{
    CTempFolder folder;
    const CUnicodeString path = folder.Write(u"text.docx", "not a zip at all");
    // The package's folder goes into a temporary folder of this test alone.
    const CTempFolder privateTemp;
    const char* saved = std::getenv("TMPDIR");
    // The text is copied because the setenv call below may invalidate the pointer that getenv
    // returned.
    const std::string previous = saved ? saved : "";
    setenv("TMPDIR", privateTemp.Path().ToUtf8().c_str(), 1);
    EXPECT_THROW(Quillex::CSimplePackage package(path), Korv::CException);
    // The count is taken before the comparison at the end, so TMPDIR is already restored when a
    // wrong count is reported.
    const int left = Korv::FileSystem::GetFilesInDirEx(privateTemp.Path(), u"*",
                                                       Korv::FileSystem::foldersFlag | Korv::FileSystem::filesFlag).Count();
    // An unset variable and an empty one both give an empty previous, so the pointer decides
    // between restoring and removing.
    if (saved)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(left, 0);
}
} // namespace
