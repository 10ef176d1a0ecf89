/*
 * Runs the .doc filter from end to end on real files: import, export, then a look at the compound
 * file that results. One group of checks compares entries, text and streams after a round trip;
 * the others cover a document with no .doc source, a cancel at each progress report, and indexes
 * that a .doc can't hold. The helpers reduce a file or folder to maps, sets and strings, so that a
 * whole state can be compared at once. Each test works in its own temporary folder.
 */
#include "doctestsupport.h"
#include "exportertestsupport.h"
#include "frameworktestsupport.h"
#include "importtestsupport.h"

#include "doc/docexporter.h"
#include "doc/docfilter.h"
#include "doc/docstorage.h"

#include "general/storage.h"
#include "word/wordstorages.h"

#include <quillex/progress.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <testsupport/command.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace DocTests;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

namespace
{
// The streams that a second export must repeat byte for byte. The table stream is 0Table, and the
// FIB flag must agree with that name.
const char16_t* const writtenStreams[] = {u"WordDocument", u"0Table", u"Data"};

// Each call makes its own filter, so no filter state passes from one import to the next.
Korv::CPtr<Text::ITextDocument> ImportFile(const CUnicodeString& path)
{
    Quillex::CDocFilter filter;
    return DocxTests::Import(filter, path, nullptr);
}

void ExportFile(Text::ITextDocument* document, const CUnicodeString& path, IProgressCallback* progress = nullptr)
{
    Quillex::CDocFilter filter;
    filter.Export(document, path, progress, nullptr);
}

// Every stream of the file by path, storages as "name/".
std::map<std::string, std::string> Entries(const CUnicodeString& path)
{
    std::map<std::string, std::string> entries;
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    std::function<void(const Ole::CStorageReader&, const std::string&)> walk = [&](const Ole::CStorageReader& storage,
                                                                                 const std::string& prefix) {
        for (const Ole::CStorageEntry& entry : storage.GetEntries())
        {
            const std::string name = prefix + entry.name.ToUtf8();
            if (entry.isStorage)
            {
                // The slash tells a storage from a stream and records a storage even when it is
                // empty. A stream "b" in a storage "a" is listed as "a/b".
                entries[name + "/"] = "";
                walk(storage.OpenStorage(entry.name), name + "/");
            }
            else
                entries[name] = storage.ReadStream(entry.name, 1 << 26).Std();
        }
    };
    walk(file.Root(), "");
    return entries;
}

// The names include "." and "..", which does no harm because such sets are compared just with each
// other. A folder that can't be opened gives an empty set.
std::set<std::string> FilesIn(const CUnicodeString& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.ToUtf8().c_str()))
    {
        while (dirent* entry = readdir(dir))
            names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// A missing file reads as an empty string, so a comparison with known content fails instead of
// throwing.
std::string ReadAll(const CUnicodeString& path)
{
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Answers true until the countdown reaches zero, then false (a cancel).
class CCountdown : public IProgressCallback
{
public:
    explicit CCountdown(int allowed) : m_allowed(allowed) {}
    bool ReportProgress(int) override
    {
        ++reports;
        // With 2 allowed the answers are true, true, false; with 0 the first report already
        // cancels.
        return m_allowed-- > 0;
    }
    // Counts the refused calls too. With an allowance that doesn't run out, it tells how many
    // reports an export makes.
    int reports = 0;

private:
    int m_allowed;
};
} // namespace

TEST(DocExporter, UnchangedRoundTripKeepsTheSource)
{
    for (const char* fixture : fixtureNames)
    {
        SCOPED_TRACE(fixture);
        CTempFolder folder;
        const CUnicodeString source = CUnicodeString::FromUtf8(FixturePath(fixture));
        Korv::CPtr<Text::ITextDocument> imported = ImportFile(source);
        const CUnicodeString first = folder.File(u"first.doc");
        ExportFile(imported.Get(), first);

        // The source's entries, "0Table" in place of a "1Table", every other one byte for byte.
        std::map<std::string, std::string> expected = Entries(source);
        std::map<std::string, std::string> written = Entries(first);
        for (const char* name : {"WordDocument", "0Table", "1Table", "Data"})
        {
            expected.erase(name);
            // 1Table alone may be absent; the other three must be written even when the source
            // lacks one. Taking all four names out of both maps leaves the entries that the export
            // has to carry over unchanged.
            ASSERT_TRUE(std::string(name) == "1Table" || written.count(name)) << name;
            written.erase(name);
        }
        EXPECT_EQ(written, expected);

        // Re-imported, the text is the same; exported again, the three streams are too.
        Korv::CPtr<Text::ITextDocument> again = ImportFile(first);
        EXPECT_EQ(DocxTests::PlainText(*again), DocxTests::PlainText(*imported));
        const CUnicodeString second = folder.File(u"second.doc");
        ExportFile(again.Get(), second);
        const auto one = Entries(first);
        const auto two = Entries(second);
        for (const char16_t* name : writtenStreams)
            EXPECT_EQ(one.at(CUnicodeString(name).ToUtf8()), two.at(CUnicodeString(name).ToUtf8())) << CUnicodeString(name).ToUtf8();

        // Every FIB pair lies inside the table stream.
        CReader in(one.at("WordDocument"));
        // A reader picks the table stream by this flag, so it must be clear for a file whose table
        // stream is 0Table.
        Doc::CFib fib;
        fib.Read(in.ar);
        EXPECT_FALSE(fib.UsesTable1());
        for (int pair = 0; pair < fib.GetPairCount(); ++pair)
            EXPECT_LE(std::int64_t{fib.GetFc(pair)} + fib.GetLcb(pair), static_cast<std::int64_t>(one.at("0Table").size())) << pair;
    }
}

TEST(DocExporter, OtherSourcesGetThreeStreams)
{
    CTempFolder folder;
    Korv::CPtr<Text::ITextDocument> document = FrameworkTests::NewDocument();
    Text::IBody* body = document->GetBody();
    // Leaves the body empty, so the paragraph appended next is its only content.
    body->RemoveAllChildren();
    auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    body->AppendChild(paragraph.Get());
    document->InsertTextWithFormat(u"Plain words", document->CreatePosition(paragraph.Get(), 0).Get(), {}, nullptr);
    const CUnicodeString target = folder.File(u"new.doc");
    ExportFile(document.Get(), target);
    std::set<std::string> names;
    for (const auto& entry : Entries(target))
        names.insert(entry.first);
    // The exact set is compared: a document that didn't come from a .doc has no other entries to
    // carry along, yet still gets a Data stream.
    EXPECT_EQ(names, (std::set<std::string>{"0Table", "Data", "WordDocument"}));
    EXPECT_EQ(DocxTests::PlainText(*ImportFile(target)), DocxTests::PlainText(*document));

    // The skip leaves the test at once, so it stands after the checks that need no other program.
    if (!TestSupport::CanRun("command -v soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    int status = 0;
    const std::string log = DocxTests::ConvertWithLibreOffice(folder, "txt:Text", " new.doc", status);
    EXPECT_NE(ReadAll(folder.File(u"office/new.txt")).find("Plain words"), std::string::npos) << log;
}

TEST(DocExporter, CancelAtEveryReportLeavesTheTarget)
{
    CTempFolder folder;
    Korv::CPtr<Text::ITextDocument> document = ImportFile(CUnicodeString::FromUtf8(FixturePath("sample.doc")));
    const CUnicodeString target = folder.Write(u"target.doc", Korv::CString(std::string("kept")));
    // Taken before the counting run writes its own file. That file has to be deleted again, or the
    // comparisons in the loop would fail.
    const std::set<std::string> before = FilesIn(folder.Path());
    CCountdown count(1 << 30);
    ExportFile(document.Get(), folder.File(u"counted.doc"), &count);
    ASSERT_GT(count.reports, 1);
    Korv::TempFile::Delete(folder.File(u"counted.doc"));
    // If an export makes 5 reports, the values 0 to 4 cancel it at the first to the fifth. Each
    // time the target must keep its old bytes and no extra file may stay in the folder.
    for (int allowed = 0; allowed < count.reports; ++allowed)
    {
        CCountdown cancel(allowed);
        EXPECT_THROW(ExportFile(document.Get(), target, &cancel), Korv::CUserException) << allowed;
        EXPECT_EQ(ReadAll(target), "kept");
        EXPECT_EQ(FilesIn(folder.Path()), before);
    }
}

TEST(DocExporter, HostileIndexesLeaveTheirBodiesOut)
{
    CTempFolder folder;
    Korv::CPtr<Text::ITextDocument> document = ImportFile(CUnicodeString::FromUtf8(FixturePath("sample.doc")));
    Text::IBody* body = document->GetBody();
    // Mark every header out of range and every text box past what a .doc numbers.
    std::function<void(Text::IBlock*)> mark = [&](Text::IBlock* block) {
        for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        {
            Text::IBlock* aux = block->GetAuxBody(i);
            if (aux->GetAttribute(u"ZVK.Qlx.Doc.HdrIndex"))
                aux->SetAttribute(u"ZVK.Qlx.Doc.HdrIndex", Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(9, true)).Get());
            if (auto* box = dynamic_cast<Doc::CTextboxStorage*>(aux->GetAttribute(Quillex::auxPartStorageClassName)))
            {
                // The copy keeps the kind and the record and changes just the index. It is made
                // before SetAttribute, while the storage that box points to is still the block's
                // attribute.
                Korv::CPtr<Doc::CTextboxStorage> far(new Doc::CTextboxStorage(box->GetPartKind(), 0x7FFFFFFF, box->ftxbxs.data()));
                aux->SetAttribute(Quillex::auxPartStorageClassName, far.Get());
            }
        }
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            mark(child);
    };
    mark(body);
    const CUnicodeString target = folder.File(u"out.doc");
    ExportFile(document.Get(), target);
    CReader in(Entries(target).at("WordDocument"));
    Doc::CFib fib;
    fib.Read(in.ar);
    // The export has to succeed, with the marked bodies left out: no text box characters are
    // counted and the header PLC is empty.
    EXPECT_EQ(fib.GetCount(Doc::ccpTxbx), 0);
    EXPECT_EQ(fib.GetLcb(Doc::pairPlcfHdd), 0u);
}
