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
#include <map>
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

// The entries of a zip, inflated.
std::map<std::string, std::string> ZipEntries(const CUnicodeString& path)
{
    std::map<std::string, std::string> entries;
    Zlib::CZipArchive zip(path, Zlib::CZipArchive::openRead);
    Korv::CArray<CUnicodeString> names;
    zip.GetContents(names);
    for (int i = 0; i < names.GetSize(); ++i)
        if (!names[i].EndsWith(u"/"))
            entries[names[i].ToUtf8()] = zip.ExtractToMemory(names[i]).Std();
    return entries;
}

int ChildCount(Text::IBlock* block)
{
    int count = 0;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        ++count;
    return count;
}

const std::string systemEntity = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n"
                                 "<!DOCTYPE p:presentationPr [<!ENTITY secret SYSTEM 'file:///etc/passwd'>]>\n";
const std::string billionLaughs = "<?xml version='1.0'?>\n<!-- made elsewhere -->\n"
                                  "<!DOCTYPE xml [<!ENTITY a 'lol'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                                  "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>\n";

struct CDeclaredCase
{
    CKeptCase kept;
    const char* part;       // given the declaration in front of its root
    const char* root;       // the part's root when the case adds the part, else empty
    const char* relatedBy;  // the relationships part that gains one to it, or empty
    const std::string* declaration;
    bool stays;             // a relationships part is written again without it; any other part goes
};

const CDeclaredCase declaredCases[] = {
    {keptCases[0], "ppt/presProps.xml", "", "", &systemEntity, false},
    {keptCases[1], "ppt/presProps.xml", "", "", &systemEntity, false},
    {keptCases[0], "ppt/_rels/presentation.xml.rels", "", "", &billionLaughs, true},
    {keptCases[0], "_rels/.rels", "", "", &systemEntity, true},
    // Parts the writers write again from what they read lose the declaration and stay.
    {keptCases[0], "ppt/slides/slide1.xml", "", "", &billionLaughs, true},
    {keptCases[2], "xl/worksheets/sheet1.xml", "", "", &systemEntity, true},
    {keptCases[2], "xl/drawings/vmlDrawing1.vml",
     "<xml xmlns:v='urn:schemas-microsoft-com:vml'>&d;<v:shape id='s'/></xml>", "xl/worksheets/_rels/sheet1.xml.rels",
     &billionLaughs, false},
    {keptCases[2], "docProps/app.xml", "", "", &systemEntity, false},
    {keptCases[2], "xl/_rels/workbook.xml.rels", "", "", &billionLaughs, true},
};

// Whatever part of a kept package holds a document type declaration, the package written holds
// none: its entities could name files or expand a thousandfold for the next reader.
TEST(KeptPackage, NoWrittenPackageCarriesADocumentTypeDeclaration)
{
    for (const CDeclaredCase& c : declaredCases)
    {
        SCOPED_TRACE(std::string(c.kept.fixture) + " to " + c.kept.exportFilter + ", " + c.part);
        CTempFolder folder;
        const CUnicodeString fixture = FrameworkTests::Fixture(c.kept.fixture);
        std::map<std::string, std::string> entries = ZipEntries(fixture);
        Zlib::CZipChanges changes;
        std::string& part = entries[c.part];
        if (*c.root)
            part = c.root;
        ASSERT_FALSE(part.empty());
        if (part.starts_with("<?xml"))
            part = part.substr(part.find("?>") + 2);
        part = *c.declaration + part;
        changes.Put(CUnicodeString::FromUtf8(c.part), CString(part));
        if (*c.relatedBy)
        {
            std::string& rels = entries[c.relatedBy];
            const size_t end = rels.rfind("</Relationships>");
            ASSERT_NE(end, std::string::npos);
            rels.insert(end, "<Relationship Id='rId99' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships/vmlDrawing' Target='../drawings/vmlDrawing1.vml'/>");
            changes.Put(CUnicodeString::FromUtf8(c.relatedBy), CString(rels));
        }
        const CUnicodeString source = folder.File(u"declared" + Korv::FileSystem::GetExt(fixture));
        Zlib::CZipArchive::CopyWithChanges(fixture, source, changes);

        auto document = Import(c.kept.importFilter, source);
        const CUnicodeString target = folder.File(c.kept.target);
        FindFilter(c.kept.exportFilter)->Export(document.Get(), target, nullptr, nullptr);
        const std::string name = Korv::FileSystem::GetNameExt(CUnicodeString::FromUtf8(c.part)).ToUtf8();
        if (Korv::FileSystem::GetExt(target) == u".xml")
        {
            const std::string flat = FrameworkTests::ReadFile(target).Std();
            EXPECT_EQ(flat.find("<!DOCTYPE"), std::string::npos);
            EXPECT_EQ(flat.find("<!ENTITY"), std::string::npos);
            EXPECT_EQ(flat.find(name) != std::string::npos, c.stays);
        }
        else
        {
            const std::map<std::string, std::string> written = ZipEntries(target);
            for (const auto& [entry, bytes] : written)
            {
                EXPECT_EQ(bytes.find("<!DOCTYPE"), std::string::npos) << entry;
                // Nothing names a part that went, neither relationships nor content types.
                if (!c.stays)
                {
                    EXPECT_EQ(bytes.find(name), std::string::npos) << entry;
                }
            }
            EXPECT_EQ(written.contains(c.part), c.stays);
            // Every other entry is carried on.
            for (const auto& [entry, bytes] : ZipEntries(source))
                if (entry != c.part && entry != "[Content_Types].xml" && !entry.ends_with(".rels"))
                {
                    EXPECT_TRUE(written.contains(entry)) << entry;
                }
        }
        // What is written reads again, with the slides or sheets the source had.
        auto again = Import(c.kept.exportFilter, target);
        auto sound = Import(c.kept.importFilter, fixture);
        EXPECT_EQ(ChildCount(again->GetBody()), ChildCount(sound->GetBody()));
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
