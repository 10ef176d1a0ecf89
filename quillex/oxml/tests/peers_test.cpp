// Packages saved by us read the same in other software installed from Debian. Each check skips,
// with a message, when its peer is not on the machine.
#include "unpackedpackage.h"
#include "oxml/package.h"

#include "frameworktestsupport.h"

#include <testsupport/command.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;
namespace FS = Korv::FileSystem;

// The single quotes make the shell take a path with spaces as one argument.
std::string Quote(const CUnicodeString& path)
{
    return "'" + path.ToUtf8() + "'";
}

class Peers : public ::testing::Test
{
protected:
    // The fixture opened, its parts saved and the package written again as a zip.
    CUnicodeString Resave(const char* fixture)
    {
        const CUnicodeString name = FS::GetNameExt(FrameworkTests::Fixture(fixture));
        // The copy goes to the temporary folder under a new name, such as saved-text.docx, so the
        // fixture is never overwritten. The extension is kept for programs that go by it.
        const CUnicodeString target = folder.File(u"saved-" + name);
        OXml::CPackage package(FrameworkTests::Fixture(fixture), OXml::CPackage::zipKind);
        package.SaveParts();
        package.Save(target, OXml::CPackage::zipKind);
        return target;
    }
    FrameworkTests::CTempFolder folder;
};

const char* const fixtures[] = {"oxml/text.docx", "oxml/python.docx", "oxml/sheet.xlsx", "oxml/python.xlsx",
                                "oxml/slides.pptx"};

TEST_F(Peers, EveryXmlPartIsWellFormed)
{
    if (!TestSupport::CanRun("xmllint --version"))
        GTEST_SKIP() << "xmllint is not installed";
    for (const char* fixture : fixtures)
    {
        // xmllint needs plain files, so the saved zip is opened again and its parts are copied out
        // to disk.
        OXmlTests::CUnpackedPackage unpacked(Resave(fixture), OXml::CPackage::zipKind);
        OXml::CPackage& saved = unpacked.GetPackage();
        const Korv::CArray<CUnicodeString> files = FS::GetFilesInDirEx(unpacked.GetFolder());
        for (int i = 0; i < files.GetSize(); ++i)
        {
            // Content types are looked up by paths under the package's own folder, but the files
            // listed here are the copies. The relative path of each copy is therefore joined to
            // the package folder before asking.
            const CUnicodeString part =
                FS::MergePath(saved.GetFolder(), FS::RelativePath(unpacked.GetFolder(), files[i]));
            // Find gives a negative number when the text is absent. This skips images such as
            // image/png, and also parts without a content type, whose type is empty.
            if (saved.GetContentTypes().GetPartContentType(part).Find(u"xml") < 0)
                continue;
            int status = 0;
            // Error output is joined to normal output so that a failure message shows what xmllint
            // complained about.
            const std::string output = TestSupport::RunCommand("xmllint --noout " + Quote(files[i]) + " 2>&1", status);
            EXPECT_EQ(status, 0) << fixture << " " << files[i].ToUtf8() << ": " << output;
        }
    }
}

TEST_F(Peers, PythonLibrariesReadTheSameText)
{
    struct Case
    {
        const char* fixture;
        const char* module;
        const char* script;
    } cases[] = {
        {"oxml/text.docx", "docx", "import docx,sys; print([p.text for p in docx.Document(sys.argv[1]).paragraphs])"},
        {"oxml/python.docx", "docx", "import docx,sys; print([p.text for p in docx.Document(sys.argv[1]).paragraphs])"},
        {"oxml/sheet.xlsx", "openpyxl",
         "import openpyxl,sys; print([[c.value for c in r] for r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows()])"},
        {"oxml/python.xlsx", "openpyxl",
         "import openpyxl,sys; print([[c.value for c in r] for r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows()])"},
    };
    // The modules are probed one by one, and a missing one passes over only its own cases. The
    // test as a whole counts as skipped only if no case ran.
    bool ran = false;
    for (const Case& c : cases)
    {
        if (!TestSupport::CanRun(std::string("/usr/bin/python3 -c 'import ") + c.module + "'"))
        {
            std::printf("[ skipped  ] python3-%s is not installed\n", c.module);
            continue;
        }
        ran = true;
        // The same script reads the fixture and the resaved copy, so the comparison rests on what
        // the library sees and not on bytes, which may differ.
        auto read = [&](const CUnicodeString& path)
        {
            int status = 0;
            // The script stands in double quotes for the shell, so scripts in the table must do
            // without double quotes, dollar signs and backquotes.
            const std::string text =
                TestSupport::RunCommand(std::string("/usr/bin/python3 -c \"") + c.script + "\" " + Quote(path), status);
            EXPECT_EQ(status, 0) << c.fixture;
            return text;
        };
        const std::string original = read(FrameworkTests::Fixture(c.fixture));
        // Without this check, two equally empty outputs would pass as the same text.
        EXPECT_NE(original.find("Hello"), std::string::npos) << original;
        EXPECT_EQ(read(Resave(c.fixture)), original) << c.fixture;
    }
    if (!ran)
        GTEST_SKIP() << "neither python3-docx nor python3-openpyxl is installed";
}

TEST_F(Peers, LibreOfficeReadsTheSameText)
{
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    // A profile inside the temporary folder keeps the run apart from the user's own settings and
    // from an instance that is already open.
    const CUnicodeString profile = folder.File(u"profile");
    for (const char* fixture : {"oxml/text.docx"})
    {
        // Each call needs its own output folder, because the result is found as the single file in
        // it.
        auto text = [&](const CUnicodeString& path, const char16_t* outName)
        {
            const CUnicodeString out = folder.File(outName);
            FS::MakeDir(out);
            int status = 0;
            // The time limit of 300 seconds ends a conversion that hangs, and the status is then
            // not zero.
            TestSupport::RunCommand("HOME=" + Quote(profile) + " timeout 300 soffice -env:UserInstallation=file://" +
                                        profile.ToUtf8() + " --headless --convert-to txt:Text --outdir " + Quote(out) +
                                        " " + Quote(path) + " >/dev/null 2>&1",
                                    status);
            EXPECT_EQ(status, 0) << fixture;
            const Korv::CArray<CUnicodeString> files = FS::GetFilesInDirEx(out);
            // Any number of files other than one gives an empty string. For the fixture that fails
            // the 'Hello package' check, and for the saved copy it fails the comparison.
            return files.GetSize() == 1 ? FrameworkTests::ReadFile(files[0]).Std() : std::string();
        };
        const std::string original = text(FrameworkTests::Fixture(fixture), u"original");
        EXPECT_NE(original.find("Hello package"), std::string::npos) << original;
        EXPECT_EQ(text(Resave(fixture), u"saved"), original) << fixture;
    }
}
} // namespace
