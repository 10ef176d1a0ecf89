/*
 * Tests the native document filter through real files in temporary folders. Two documents count as
 * equal when their archives have the same bytes, which is what Archive is for. The header cases
 * build damaged or unusual files from the parts of one saved file and check detection and import
 * separately, as the two may disagree. The rest covers failed exports, null documents and the
 * filter's registration with the main object.
 */
#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include "mltd/mltdfilter.h"
#include "plaintext/plaintextfilter.h"

#include <quillex/errors.h>
#include <text/document.h>

#include <korv/archive.h>
#include <korv/object.h>
#include <testsupport/archives.h>
#include <testsupport/bytes.h>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::NewDocument;
using FrameworkTests::Fixture;
using FrameworkTests::ReadFile;
using Korv::CString;
using Korv::CUnicodeString;

// One instance serves the tests of this file; the filter class declares no data of its own, so
// nothing carries over between them.
Quillex::CMonolingualDocumentFilter& Filter()
{
    static Quillex::CMonolingualDocumentFilter filter;
    return filter;
}

// A document with several paragraphs, a style collection and text beyond ASCII.
Korv::CPtr<Text::ITextDocument> SampleDocument()
{
    const auto document = NewDocument();
    Quillex::CPlainTextFilter().Import(document.Get(), Fixture("text/mixed-utf8-bom.txt"), nullptr, nullptr);
    return document;
}

std::string Archive(Text::ITextDocument& document)
{
    return TestSupport::Store([&](Korv::CArchive& archive) { document.Serialize(archive); });
}

// A class without an archive form: storing a document that holds one fails.
class CUnregistered : public Korv::IObject
{
};

TEST(MonolingualDocumentFilter, SaveLoadSaveGivesTheSameBytes)
{
    const CTempFolder folder;
    const auto document = SampleDocument();
    const CUnicodeString first = folder.File(u"first.mltd"), second = folder.File(u"second.mltd");
    Filter().Export(document.Get(), first, nullptr, nullptr);
    const std::string saved = ReadFile(first).Std();
    // The magic 0x44544C4D is stored low byte first, which gives 4D 4C 54 44, and version 1
    // becomes 01 00 00 00.
    EXPECT_EQ(TestSupport::Hex(saved.substr(0, 8)), "4D 4C 54 44 01 00 00 00");
    EXPECT_TRUE(Filter().CanReadFile(first));

    const auto loaded = NewDocument();
    Filter().Import(loaded.Get(), first, nullptr, nullptr);
    EXPECT_EQ(Archive(*loaded), Archive(*document));
    Filter().Export(loaded.Get(), second, nullptr, nullptr);
    // Exact equality requires that neither the archive nor the compression depends on the run, for
    // instance on the time or on addresses.
    EXPECT_EQ(ReadFile(second).Std(), saved);
}

TEST(MonolingualDocumentFilter, HeaderCases)
{
    const CTempFolder folder;
    const auto document = SampleDocument();
    const std::string archive = Archive(*document);
    Filter().Export(document.Get(), folder.File(u"saved.mltd"), nullptr, nullptr);
    const std::string saved = ReadFile(folder.File(u"saved.mltd")).Std();
    // Everything after the eight header bytes, that is the zlib stream alone, to be set behind
    // other headers.
    const std::string body = saved.substr(8);

    enum TOutcome
    {
        loads,
        newerVersion,
        fileError,
        damaged
    };
    // The length 8 is needed where a header holds zero bytes, as a plain literal would end at the
    // first one. canRead and outcome differ on purpose: Import ignores the extension and accepts
    // the headerless form, so "named.txt" and "headerless.mltd" load though detection refuses
    // them. "noversion.mltd" is the reverse: its magic is complete, but one byte is too short for
    // the version.
    const struct
    {
        const char16_t* name;
        std::string bytes;
        bool canRead;
        TOutcome outcome;
    } cases[] = {
        {u"v0.mltd", std::string("MLTD\0\0\0\0", 8) + body, true, loads},
        {u"v2.mltd", std::string("MLTD\2\0\0\0", 8) + body, true, newerVersion},
        {u"big.mltd", std::string("MLTD\xFF\xFF\xFF\xFF", 8) + body, true, newerVersion},
        {u"headerless.mltd", archive, false, loads},
        {u"named.txt", saved, false, loads},
        {u"short.mltd", "MLT", false, fileError},
        {u"noversion.mltd", "MLTD\1", true, fileError},
        {u"truncated.mltd", saved.substr(0, saved.size() / 2), true, damaged},
        {u"garbage.mltd", std::string("MLTD\1\0\0\0", 8) + "not a zlib stream", true, damaged},
        {u"empty.mltd", "", false, fileError},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CUnicodeString(c.name).ToUtf8());
        const CUnicodeString path = folder.Write(c.name, c.bytes);
        EXPECT_EQ(Filter().CanReadFile(path), c.canRead);
        const auto target = NewDocument();
        switch (c.outcome)
        {
        case loads:
            Filter().Import(target.Get(), path, nullptr, nullptr);
            EXPECT_EQ(Archive(*target), archive);
            break;
        case newerVersion:
            try
            {
                Filter().Import(target.Get(), path, nullptr, nullptr);
                ADD_FAILURE() << "a newer version was read";
            }
            catch (const Korv::CCheckException& e)
            {
                EXPECT_TRUE(e.Is(Quillex::ERR_QLX_UNSUPPORTED_DOCUMENT_VERSION));
                // The reader takes the name from the file object it is given, so this also shows
                // that the progress wrapper passes on the real path.
                EXPECT_EQ(e.Param(0), path);
            }
            break;
        case fileError:
            EXPECT_THROW(Filter().Import(target.Get(), path, nullptr, nullptr), Korv::CFileException);
            break;
        case damaged:
            try
            {
                Filter().Import(target.Get(), path, nullptr, nullptr);
                ADD_FAILURE() << "damaged data was read";
            }
            catch (const Korv::CInternalError& e)
            {
                // Handlers are tried in order, so an internal error is singled out here before the
                // general handler accepts whatever else the archive or the zlib stream raises.
                ADD_FAILURE() << "damaged data is no internal error: " << e.Describe();
            }
            catch (const Korv::CException&)
            {
            }
            break;
        }
    }
    EXPECT_FALSE(Filter().CanReadFile(folder.File(u"missing.mltd")));
}

TEST(MonolingualDocumentFilter, AFailedExportLeavesTheTargetAsItWas)
{
    const CTempFolder folder;
    const CUnicodeString target = folder.Write(u"kept.mltd", "old");
    const auto document = SampleDocument();
    // The attribute makes the document fail while it is being stored, after the header has already
    // gone into the temporary file. This is the case where a half-written file could be left
    // behind.
    document->SetAttribute(u"Test.Unregistered", Korv::MakeObject<CUnregistered>().Get());
    EXPECT_THROW(Filter().Export(document.Get(), target, nullptr, nullptr), Korv::CException);
    EXPECT_EQ(ReadFile(target).Std(), "old");
    // The one file is "kept.mltd" itself.
    EXPECT_EQ(Korv::FileSystem::GetFilesInDirEx(folder.Path()).Count(), 1) << "no temporary file is left";
    EXPECT_THROW(Filter().Export(nullptr, target, nullptr, nullptr), Korv::CInternalError);
    // The target holds only "old", which is no document, but the null check comes before the file
    // is opened, so the error is the internal one.
    EXPECT_THROW(Filter().Import(nullptr, target, nullptr, nullptr), Korv::CInternalError);
}

TEST(MonolingualDocumentFilter, IsTheOneNativeFilter)
{
    const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    Quillex::ITextFormatFilter* filter = quillex->GetTextFormatFilters()->FindFilter(u"MonolingualDocumentFilter");
    ASSERT_NE(filter, nullptr);
    EXPECT_FALSE(filter->IsForeignFormat());
    EXPECT_EQ(filter->GetDisplayName(), u"Monolingual document");
    EXPECT_EQ(filter->GetDefaultExtension(), u"mltd");

    const CTempFolder folder;
    const CUnicodeString path = folder.File(u"detected.mltd");
    // The temporary document lives until the end of this statement, so the raw pointer stays valid
    // throughout the export.
    filter->Export(SampleDocument().Get(), path, nullptr, nullptr);
    // Compares pointers: detection must answer the same registered object that the search by name
    // found.
    EXPECT_EQ(quillex->DetectFilter(path), filter);
}
} // namespace
