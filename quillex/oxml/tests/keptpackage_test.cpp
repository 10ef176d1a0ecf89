// The document, presentation and workbook writers reopen the package an import kept from its
// bytes in memory: neither the import nor the export needs a temporary folder, and an entry of it
// that cannot be read is damage at export, found before the target is touched, instead of being
// carried on unread.
#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include <packwell/ziparchive.h>
#include <quillex/errors.h>
#include <text/body.h>
#include <text/document.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using Korv::CString;
using Korv::CUnicodeString;

struct CKeptCase
{
    const char* fixture;
    const char* importFilter;
    const char* exportFilter;
    const char16_t* target;
    // An entry that no import step reads. The document writer leaves out an XML part it cannot
    // read rather than refusing the save, so its rows damage a picture instead.
    const char16_t* unread = u"customXml/unread.xml";
};

const CKeptCase keptCases[] = {
    {"pptx/sample.pptx", "PptxFilter", "PptxFilter", u"out.pptx"},
    {"pptx/sample.pptx", "PptxFilter", "PptxXmlFilter", u"out.xml"},
    {"xlsx/sample.xlsx", "XlsxFilter", "XlsxFilter", u"out.xlsx"},
    {"docx/sample.docx", "WordDocXFilter", "WordDocXFilter", u"out.docx", u"word/media/unread.png"},
    {"docx/sample.docx", "WordDocXFilter", "DocxXmlFilter", u"out.xml", u"word/media/unread.png"},
};

// The single-file form is kept as a zip package made in memory.
const CKeptCase flatCases[] = {
    {"pptx/sample-flat.xml", "PptxXmlFilter", "PptxFilter", u"out.pptx"},
    {"pptx/sample-flat.xml", "PptxXmlFilter", "PptxXmlFilter", u"out.xml"},
    {"docx/structure-flat.xml", "DocxXmlFilter", "WordDocXFilter", u"out.docx"},
    {"docx/structure-flat.xml", "DocxXmlFilter", "DocxXmlFilter", u"out.xml"},
};

Quillex::ITextFormatFilter* FindFilter(const char* name)
{
    static const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    return quillex->GetTextFormatFilters()->FindFilter(CUnicodeString::FromUtf8(name));
}

Korv::CPtr<Text::ITextDocument> Import(const char* filter, const CUnicodeString& path)
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    FindFilter(filter)->Import(document.Get(), path, nullptr, nullptr);
    return document;
}

// Sets an environment variable for the scope, then puts back what was there.
class CScopedEnvironment
{
public:
    CScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~CScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The unread entry is stored, so that its bytes can be damaged in place.
TEST(KeptPackage, AnEntryThatCannotBeReadIsDamageAtExport)
{
    const std::string unread = "<unread>kept as it came, never read by the import</unread>";
    for (const CKeptCase& c : keptCases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " to " + c.exportFilter);
        CTempFolder folder;
        Zlib::CZipChanges changes;
        changes.Put(c.unread, CString(unread), Zlib::CZipChanges::stored);
        const CUnicodeString sound = folder.File(u"sound" + Korv::FileSystem::GetExt(CUnicodeString::FromUtf8(c.fixture)));
        Zlib::CZipArchive::CopyWithChanges(FrameworkTests::Fixture(c.fixture), sound, changes);
        // The stored bytes no longer match their checksum.
        std::string bytes = FrameworkTests::ReadFile(sound).Std();
        const size_t at = bytes.find(unread);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 10] = 'X';
        const CUnicodeString damaged = folder.Write(u"damaged" + Korv::FileSystem::GetExt(sound), CString(bytes));

        auto document = Import(c.importFilter, damaged);
        const CUnicodeString target = folder.Write(c.target, CString("old bytes"));
        // The damage is the source's, told as such.
        ExpectCheck([&] { FindFilter(c.exportFilter)->Export(document.Get(), target, nullptr, nullptr); },
                    Quillex::ERR_QLX_KEPT_PACKAGE_CORRUPT);
        EXPECT_TRUE(FrameworkTests::ReadFile(target).Std() == "old bytes") << "the target was written";

        // The same package undamaged carries the entry on.
        auto fine = Import(c.importFilter, sound);
        FindFilter(c.exportFilter)->Export(fine.Get(), target, nullptr, nullptr);
        EXPECT_NE(FrameworkTests::ReadFile(target).Std().find(CUnicodeString(c.unread).ToUtf8()), std::string::npos);
    }
}

// Keeping the package and reopening it write nothing outside the target's folder: a temporary
// folder that cannot be used stops neither the import nor the export.
TEST(KeptPackage, ExportNeedsNoTemporaryFolder)
{
    std::vector<CKeptCase> cases(std::begin(keptCases), std::end(keptCases));
    cases.insert(cases.end(), std::begin(flatCases), std::end(flatCases));
    for (const CKeptCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " to " + c.exportFilter);
        CTempFolder folder;
        const CUnicodeString target = folder.File(c.target);
        {
            const CScopedEnvironment tmp("TMPDIR", folder.File(u"missing").ToUtf8());
            auto document = Import(c.importFilter, FrameworkTests::Fixture(c.fixture));
            FindFilter(c.exportFilter)->Export(document.Get(), target, nullptr, nullptr);
        }
        EXPECT_NE(Import(c.exportFilter, target)->GetBody()->GetFirstChild(), nullptr);
    }
}
// Every report of an export, the check of the entries the zip form copies included, may cancel
// it, and a cancelled export leaves no target.
TEST(KeptPackage, AnExportCancelledAtAnyReportLeavesNoTarget)
{
    for (const CKeptCase& c : keptCases)
    {
        SCOPED_TRACE(std::string(c.fixture) + " to " + c.exportFilter);
        CTempFolder folder;
        auto document = Import(c.importFilter, FrameworkTests::Fixture(c.fixture));
        FrameworkTests::CRecordingProgress progress;
        FindFilter(c.exportFilter)->Export(document.Get(), folder.File(c.target), &progress, nullptr);
        ASSERT_FALSE(progress.reported.empty());
        EXPECT_TRUE(std::is_sorted(progress.reported.begin(), progress.reported.end()));
        EXPECT_EQ(progress.reported.back(), 100);
        // The zip save reports block by block: the first report of every tenth, and each report of
        // the entry check's share, are stops enough.
        const std::vector<int>& reported = progress.reported;
        std::vector<int> stops;
        for (size_t i = 0; i < reported.size(); ++i)
            if (i == 0 || reported[i - 1] / 10 != reported[i] / 10 || (reported[i] >= 70 && reported[i] <= 80))
                stops.push_back(static_cast<int>(i) + 1);
        const CUnicodeString target = folder.File(u"cancelled" + Korv::FileSystem::GetExt(c.target));
        for (int stop : stops)
        {
            SCOPED_TRACE(stop);
            FrameworkTests::CRecordingProgress cancel(stop);
            EXPECT_THROW(FindFilter(c.exportFilter)->Export(document.Get(), target, &cancel, nullptr),
                         Korv::CUserException);
            EXPECT_FALSE(Korv::FileSystem::AccessFile(target));
        }
    }
}
} // namespace
