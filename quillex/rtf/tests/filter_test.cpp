// The filter, the preview reader and the document information, through files on disk.
#include "rtfimporttest.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtffilter.h"
#include "rtf/rtfpreview.h"
#include "word/footnoteanchor.h"

#include <quillex/documentinfo.h>
#include <quillex/previewreader.h>
#include <testsupport/tempfolder.h>

#include <text/block.h>
#include <text/body.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace
{
Korv::CUnicodeString Put(const TestSupport::CTempFolder& folder, const std::string& name, const std::string& bytes)
{
    return Korv::CUnicodeString::FromUtf8(folder.Write(name, bytes));
}

TEST(RtfFilter, RecognisesRtfByContentAndNamesItself)
{
    TestSupport::CTempFolder folder;
    Quillex::CRtfFilter filter;
    const Korv::CUnicodeString rtfNamedTxt = Put(folder, "a.txt", "{\\rtf1 a}");
    const Korv::CUnicodeString textNamedRtf = Put(folder, "b.rtf", "plain text");
    EXPECT_TRUE(filter.CanReadFile(rtfNamedTxt));
    EXPECT_FALSE(filter.CanReadFile(textNamedRtf));
    EXPECT_EQ(filter.GetName(), u"RtfFilter");
    EXPECT_EQ(filter.GetDefaultExtension(), u"rtf");
    EXPECT_EQ(filter.GetDisplayName(), u"Rich Text Format documents");
    Korv::CArray<Korv::CUnicodeString> extensions;
    extensions.Add(u"doc");
    filter.GetExtensions(extensions);
    EXPECT_EQ(extensions.GetSize(), 2);
    EXPECT_EQ(extensions.Last(), u"rtf");
}

TEST(RtfFilter, ImportAttachesTheDocumentInformationAndAFailureAttachesNone)
{
    TestSupport::CTempFolder folder;
    Quillex::CRtfFilter filter;
    Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
    const Korv::CUnicodeString good = Put(folder, "good.rtf", "{\\rtf1 hello\\par}");
    filter.Import(document.Get(), good, nullptr, nullptr);
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(Quillex::documentInfoAttributeName));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFilterName(), u"RtfFilter");

    Korv::CPtr<Text::ITextDocument> other = RtfTest::NewDocument();
    const Korv::CUnicodeString bad = Put(folder, "bad.rtf", "{\\rtx1 hello}");
    EXPECT_TRUE(RtfTest::RaisesCheck([&] { filter.Import(other.Get(), bad, nullptr, nullptr); }));
    EXPECT_FALSE(other->GetAttribute(Quillex::documentInfoAttributeName));
}

TEST(RtfFilter, ClipboardImportReadsTheOpenFile)
{
    Quillex::CRtfFilter filter;
    Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
    RtfTest::CMemoryInput input("{\\rtf1 clip}");
    filter.ImportFromFile(document.Get(), &input.file, nullptr, nullptr);
    EXPECT_EQ(WordTests::DumpBody(document.Get()), "S('clip')");
    EXPECT_TRUE(document->GetAttribute(Quillex::documentInfoAttributeName));
}

TEST(RtfFilter, HeadsTheTextFilters)
{
    Korv::CPtr<Quillex::IQuillex> quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    ASSERT_GT(quillex->GetTextFormatFilters()->GetCount(), 0);
    EXPECT_EQ(quillex->GetTextFormatFilters()->GetFilter(0)->GetName(), u"RtfFilter");
}

// Each raises the damaged-file error, quickly, whatever reader it reaches.
TEST(RtfFilter, HostileDocumentsEndAsDamagedFiles)
{
    const char* cases[] = {
        "{\\rtf1\\pard\\intbl\\itap2000000000 a\\par}",
        "{\\rtf1\\pard\\intbl\\itap70 a\\par}",
    };
    for (const char* rtf : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { RtfTest::CImportedDocument imported(rtf); })) << rtf;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << rtf;
    }
}

// The documents that reached internal errors of readers import, or end as damaged files.
TEST(RtfFilter, DamagedStructuresNeverReachInternalErrors)
{
    const char* cases[] = {
        "{\\rtf1{\\footnote x}}",
        "{\\rtf1{\\field{\\*\\fldinst a\\sect{\\header h}}}}",
        "{\\rtf1{\\shppict{\\nonshppict{\\pict}}}}",
        "{\\rtf1{\\shp\\shptxt a}}",
        "{\\rtf1 \\trowd\\cellx100 \\cell \\sect \\row}",
    };
    for (const char* rtf : cases)
    {
        try
        {
            RtfTest::CImportedDocument imported(rtf);
        }
        catch (const Korv::CCheckException& e)
        {
            EXPECT_TRUE(e.Is(Quillex::ERR_QLX_FILE_CORRUPT)) << rtf;
        }
    }
}

// Prefixes of real files (every one of the small file): only the damaged-file error or the end of
// the input.
TEST(RtfFilter, FilesCutAtEveryByte)
{
    for (const char* fixture : {"rtf/hostile.rtf", "rtf/stylesheet.rtf"})
    {
        const std::string rtf = RtfTest::ReadFixture(fixture);
        for (std::size_t cut = 0; cut < rtf.size(); cut += rtf.size() > 1000 ? 29 : 1)
        {
            try
            {
                RtfTest::CImportedDocument imported(rtf.substr(0, cut));
            }
            catch (const Korv::CCheckException& e)
            {
                ASSERT_TRUE(e.Is(Quillex::ERR_QLX_FILE_CORRUPT)) << fixture << " at " << cut;
            }
            catch (const Korv::CFileException& e)
            {
                ASSERT_EQ(e.Kind(), Korv::CFileException::endOfFile) << fixture << " at " << cut;
            }
        }
    }
}

struct CPreviewCase
{
    const char* rtf;
    int limit;
    const char16_t* preview;
};

TEST(RtfPreview, TextUpToTheLimitWithoutDestinationsOrDeletedText)
{
    const CPreviewCase cases[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\info{\\title T}}one\\par two}", 100, u"one\r\ntwo"},
        {"{\\rtf1 abcdef\\par ghi}", 4, u"abcd"},
        {"{\\rtf1 a{\\deleted gone}b\\par{\\deleted\\par}c}", 100, u"ab\r\nc"},
        {"{\\rtf1 \\trowd\\cellx10\\intbl x\\cell y\\cell\\row}", 100, u"x\r\ny\r\n"},
        {"{\\rtf1 opt\\-ional{\\footnote note}}", 100, u"optional"},
        {"{\\rtf1 a}", 0, u""},
    };
    TestSupport::CTempFolder folder;
    for (const CPreviewCase& c : cases)
    {
        const Korv::CUnicodeString path = Put(folder, "p.rtf", c.rtf);
        Rtf::CPreviewReader reader;
        EXPECT_EQ(reader.ReadPreviewText(path, c.limit), c.preview) << c.rtf;
    }
}

TEST(RtfPreview, TheDispatcherReadsRtfAndAHugeLimitAllocatesNothingAhead)
{
    TestSupport::CTempFolder folder;
    Korv::CUnicodeString path = Put(folder, "p.rtf", "{\\rtf1 start of the text}");
    Korv::CPtr<Quillex::IPreviewReader> preview = Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1");
    EXPECT_EQ(preview->GetPreviewText(u"RtfFilter", path, 5, nullptr), u"start");
    EXPECT_EQ(preview->GetPreviewText(u"RtfFilter", path, INT32_MAX, nullptr), u"start of the text");
    path = Put(folder, "q.rtf", "{\\rtx1 x}");
    EXPECT_TRUE(RtfTest::RaisesCheck([&] { preview->GetPreviewText(u"RtfFilter", path, 5, nullptr); }));
}

// The input's name in the messages about it: the import reads the file from memory.
TEST(RtfFilter, AFileEndingInsideBinaryDataIsNamedInTheMessage)
{
    TestSupport::CTempFolder folder;
    const Korv::CUnicodeString path = Put(folder, "cut.rtf", "{\\rtf1 {\\pict\\bin99999 ab");
    Quillex::CRtfFilter filter;
    Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
    try
    {
        filter.Import(document.Get(), path, nullptr, nullptr);
        ADD_FAILURE() << "imported";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::endOfFile);
        EXPECT_EQ(e.FileName(), path);
        EXPECT_NE(e.GetMessageText().Find(path), -1) << e.GetMessageText().ToUtf8();
    }
}

namespace
{
// Counts how often the parser asks its input for the length.
class CLengthCountingFile : public Korv::CMemoryFile
{
public:
    explicit CLengthCountingFile(const std::string& bytes) : Korv::CMemoryFile(bytes.data(), static_cast<int>(bytes.size())) {}
    std::int64_t GetLength() const override
    {
        ++lengthAsked;
        return Korv::CMemoryFile::GetLength();
    }
    mutable int lengthAsked = 0;
};

class CAlwaysOn : public IProgressCallback
{
public:
    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    bool ReportProgress(int) override { return true; }
    void OnNotifyC(int) override {}
};

std::string FontTable(int fonts)
{
    std::string rtf = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < fonts; ++i)
        rtf += "{\\f" + std::to_string(i) + "\\fswiss\\fcharset0 Font " + std::to_string(i) + ";}";
    return rtf + "}text}";
}

double SecondsOf(const std::function<void()>& f)
{
    double best = 1e9;
    for (int run = 0; run < 2; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
} // namespace

// Progress is reported after every token; on an open file each question for its length would be
// a system call.
TEST(RtfPreview, ThePreviewCostsNoMoreThanTheImport)
{
    CLengthCountingFile file(FontTable(1000));
    Rtf::CParser parser;
    CAlwaysOn progress;
    parser.Parse(&file, &progress);
    EXPECT_LE(file.lengthAsked, 2);

    TestSupport::CTempFolder folder;
    const Korv::CUnicodeString path = Put(folder, "fonts.rtf", FontTable(5000));
    // The best of a few runs each, interleaved: a single run of a few milliseconds is at the mercy
    // of a loaded machine.
    double preview = 1e9, import = 1e9;
    for (int run = 0; run < 5; ++run)
    {
        preview = std::min(preview, SecondsOf([&] {
            Rtf::CPreviewReader reader;
            EXPECT_EQ(reader.ReadPreviewText(path, 100), u"text");
        }));
        import = std::min(import, SecondsOf([&] {
            Korv::CPtr<Text::ITextDocument> document = RtfTest::NewDocument();
            Quillex::CRtfFilter().Import(document.Get(), path, nullptr, nullptr);
        }));
    }
    EXPECT_LE(preview, import);
}

// A document with header bodies marked by index, as the header reader leaves them.
struct CHeaderDocument
{
    explicit CHeaderDocument(bool facingPages, std::initializer_list<int> indexes)
        : imported(facingPages ? "{\\rtf1\\facingp a}" : "{\\rtf1 a}")
    {
        section = imported.document->GetBody()->GetFirstChild();
        paragraph = section->GetFirstChild();
        for (int index : indexes)
        {
            Text::IAuxBody* body = section->CreateAuxBody();
            body->SetAttribute(Quillex::headerFooterSlotAttributeName,
                               Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(index, false)).Get());
            bodies.push_back(body);
        }
    }
    RtfTest::CImportedDocument imported;
    Text::IBlock* section;
    Text::IBlock* paragraph;
    std::vector<Text::IBlock*> bodies;
};

TEST(RtfDocumentInfo, PagesTakeTheirHeaderAndFooterBodies)
{
    Rtf::CRtfDocumentInfo info;
    // Indexes 0 even header, 1 header, 2 even footer, 3 footer, 4 first header, 5 first footer.
    CHeaderDocument facing(true, {0, 1, 3, 4});
    EXPECT_EQ(info.GetPageHeader(facing.paragraph, 1), facing.bodies[3]);
    EXPECT_EQ(info.GetPageHeader(facing.paragraph, 2), facing.bodies[0]);
    EXPECT_EQ(info.GetPageHeader(facing.paragraph, 3), facing.bodies[1]);
    EXPECT_EQ(info.GetPageHeader(facing.paragraph, 0), facing.bodies[0]);
    EXPECT_EQ(info.GetPageFooter(facing.paragraph, 1), nullptr);
    EXPECT_EQ(info.GetPageFooter(facing.paragraph, 2), nullptr);
    EXPECT_EQ(info.GetPageFooter(facing.paragraph, 3), facing.bodies[2]);

    CHeaderDocument plain(false, {0, 1});
    EXPECT_EQ(info.GetPageHeader(plain.paragraph, 1), nullptr);
    EXPECT_EQ(info.GetPageHeader(plain.paragraph, 2), plain.bodies[1]);
    EXPECT_EQ(info.GetPageHeader(plain.paragraph, 3), plain.bodies[1]);
    // Outside any section block there is no header.
    EXPECT_EQ(info.GetPageHeader(plain.section, 2), nullptr);
    EXPECT_EQ(info.GetFilterName(), u"RtfFilter");
}

TEST(RtfDocumentInfo, AnchoredBodiesComeFromNotesCommentsAndPictureCutsEachPictureOnce)
{
    RtfTest::CImportedDocument imported("{\\rtf1 ab}");
    Text::ITextDocument* document = imported.document.Get();
    Text::IBody* body = document->GetBody();
    auto addPart = [&](int kind, int index, const char16_t* name) {
        Text::IAuxBody* aux = body->CreateAuxBody();
        aux->SetAttribute(name, Korv::CPtr<Quillex::CAuxPartStorage>(new Quillex::CAuxPartStorage(kind, index)).Get());
        return aux;
    };
    Text::IAuxBody* note = addPart(Rtf::apFootnote, 2, Quillex::auxPartStorageClassName);
    Text::IAuxBody* comment = addPart(Rtf::apComment, 0, Quillex::commentPartAttributeName);
    Korv::CPtr<Text::ITextPosition> a = document->GetStart();
    Korv::CPtr<Text::ITextPosition> b = document->CreateMovedPosition(a.Get(), 1);
    document->AddObjectAttribute(Quillex::footnoteAnchorClassName,
                                 Korv::CPtr<Quillex::CFootnoteAnchor>(new Quillex::CFootnoteAnchor(2, 1)).Get(), a.Get(), b.Get());
    document->AddObjectAttribute(Quillex::commentAnchorAttributeName,
                                 Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(0, false)).Get(), a.Get(),
                                 b.Get());
    Rtf::CRtfDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    bodies.Add(Korv::CPtr<Text::IAuxBody>(comment));
    info.GetAnchoredAuxBodies(a.Get(), bodies, nullptr);
    ASSERT_EQ(bodies.GetSize(), 2);
    EXPECT_EQ(bodies[0].Get(), note);
    EXPECT_EQ(bodies[1].Get(), comment);
    info.GetAnchoredAuxBodies(b.Get(), bodies, nullptr);
    EXPECT_EQ(bodies.GetSize(), 0);
}
} // namespace
