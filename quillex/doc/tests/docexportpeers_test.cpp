// Our .doc output as other software reads it: python3-olefile lists its compound file, LibreOffice
// converts it to text or HTML, and our own reader takes it back. Covers unchanged round trips of
// the fixtures, documents from the other formats, edited documents, and a write that fails
// midway. The checks that need other software skip, with a message, when it is absent.
#include "doctestsupport.h"
#include "editstestsupport.h"
#include "exportertestsupport.h"
#include "frameworktestsupport.h"
#include "importtestsupport.h"

#include "doc/docblockstorage.h"
#include "doc/docfilter.h"
#include "doc/docforeignstories.h"
#include "doc/docparser.h"
#include "doc/docproperties.h"
#include "docx/docxfilters.h"
#include "general/exporttree.h"
#include "general/listnumbering.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "mltd/mltdfilter.h"
#include "rtf/rtffilter.h"
#include "plaintext/plaintextfilter.h"

#include <ole/compoundfile.h>
#include <testsupport/bytes.h>
#include <testsupport/command.h>
#include <testsupport/tempfolder.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/exception.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace
{
using DocTests::FixturePath;
using DocTests::Collapsed;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

Korv::CPtr<Text::ITextDocument> ImportDoc(const CUnicodeString& path)
{
    return DocxTests::Import(*Quillex::CreateDocFilter(), path);
}

void ExportDoc(Text::ITextDocument* document, const CUnicodeString& path)
{
    Quillex::CreateDocFilter()->Export(document, path, nullptr, nullptr);
}

bool HaveOlefile()
{
    return TestSupport::CanRun("/usr/bin/python3 -c 'import olefile'");
}

bool HaveLibreOffice()
{
    return TestSupport::CanRun("command -v soffice");
}

// python3-olefile's verdict on a written .doc: source "-" for a document that kept no file. Empty
// when the file is sound, else what the script found.
std::string OlefileProblems(const std::string& source, const CUnicodeString& written)
{
    int status = -1;
    const std::string output = TestSupport::RunCommand("/usr/bin/python3 '" + FixturePath("keptsource.py") +
                                                           "' --exported '" + source + "' '" + written.ToUtf8() +
                                                           "' 2>&1",
                                                       status);
    return status == 0 ? std::string() : "status " + std::to_string(status) + ": " + output;
}

// LibreOffice's conversion of the files (quoted, each with a space before) into the folder's
// "office" folder, in one start; a failed expectation with its log when it fails.
void ConvertWithLibreOffice(const CTempFolder& folder, const std::string& format, const std::string& files)
{
    int status = -1;
    const std::string log = DocxTests::ConvertWithLibreOffice(folder, format, files, status);
    EXPECT_EQ(status, 0) << log;
}

// The text LibreOffice wrote under the name into the "office" folder.
std::string OfficeOutput(const CTempFolder& folder, const std::string& name)
{
    return DocxTests::OfficeText(folder.File(CUnicodeString::FromUtf8("office/" + name)));
}

// The text of each body paragraph, object characters left out, white space collapsed; empty
// paragraphs are left out. Split at its object characters, a paragraph gives a text for each
// piece between them: other software shows a note's reference there as its number.
std::vector<std::string> BodyParagraphs(Text::ITextDocument& document, bool splitAtObjects = false)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(document.GetBody(), paragraphs);
    std::vector<std::string> texts;
    for (int i = 0; i < paragraphs.GetSize(); ++i)
    {
        Korv::CPtr<Text::ITextRange> range = paragraphs[i]->GetRange();
        CUnicodeString text = document.GetText(range->GetStart(), range->GetEnd(), 0);
        CUnicodeString piece;
        for (int c = 0; c <= text.Length(); ++c)
        {
            const char16_t ch = c < text.Length() ? text[c] : u'\u2029';
            if (ch == u'\uFFFC' && !splitAtObjects)
                continue;
            if (ch != u'\uFFFC' && ch != u'\u2029')
            {
                piece += ch == u'\u2028' || ch == u'\t' ? u' ' : ch;
                continue;
            }
            if (const std::string collapsed = Collapsed(piece.ToUtf8()); !collapsed.empty())
                texts.push_back(collapsed);
            piece = CUnicodeString();
        }
    }
    return texts;
}

// Each written fixture's file, made from the fixture's unchanged import.
std::vector<std::string> WriteRoundTrips(const CTempFolder& folder)
{
    std::vector<std::string> stems;
    for (const char* fixture : DocTests::fixtureNames)
    {
        const std::string stem = std::string(fixture).substr(0, std::string(fixture).size() - 4);
        ExportDoc(ImportDoc(CUnicodeString::FromUtf8(FixturePath(fixture))).Get(),
                  folder.File(CUnicodeString::FromUtf8(stem + ".doc")));
        stems.push_back(stem);
    }
    return stems;
}
} // namespace

TEST(DocExportPeers, OlefileFindsTheSourceEntriesBesideTheThreeWrittenStreams)
{
    if (!HaveOlefile())
        GTEST_SKIP() << "python3-olefile is not installed";
    const CTempFolder folder;
    for (const std::string& stem : WriteRoundTrips(folder))
        EXPECT_EQ(OlefileProblems(FixturePath(stem + ".doc"), folder.File(CUnicodeString::FromUtf8(stem + ".doc"))), "")
            << stem;
}

// Every written file, from a .doc and from other sources, keeps "WordDocument" out of the mini
// stream (the olefile checks above say so too), so that antiword finds its text.
TEST(DocExportPeers, AntiwordReadsEveryWrittenFile)
{
    if (!TestSupport::CanRun("command -v antiword"))
        GTEST_SKIP() << "antiword is not installed";
    const CTempFolder folder;
    std::vector<std::string> files;
    for (const std::string& stem : WriteRoundTrips(folder))
        files.push_back(folder.File(CUnicodeString::FromUtf8(stem + ".doc")).ToUtf8());
    const CUnicodeString rtf = folder.File(u"rtf.doc");
    ExportDoc(DocxTests::Import(*Quillex::CreateRtfFilter(), FrameworkTests::Fixture("rtf/sample.rtf")).Get(), rtf);
    files.push_back(rtf.ToUtf8());
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        EXPECT_GE(Ole::CCompoundReader::OpenFile(CUnicodeString::FromUtf8(file)).Root().ReadStream(u"WordDocument", 1 << 26).Length(),
                  4096);
        int status = -1;
        const std::string text = TestSupport::RunCommand("antiword '" + file + "' 2>&1", status);
        EXPECT_EQ(status, 0) << text;
    }
}

namespace
{
// What the import leaves out or changes, so that LibreOffice reads our file differently from the
// source: a tracked deletion is not in the document, and a symbol font's characters from U+F000
// come in as their low bytes.
const struct
{
    const char* stem;
    const char* source;
    const char* ours;
} importedDifferences[] = {
    {"sample", "markedgone here.", "markedhere."},
    {"sample", "Symbol \uF061\uF062", "Symbol ab"},
};

std::string AsImported(const std::string& stem, std::string text)
{
    for (const auto& difference : importedDifferences)
        if (stem == difference.stem)
        {
            const std::string from = difference.source;
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << difference.source << " in " << text;
            if (at != std::string::npos)
                text.replace(at, from.size(), difference.ours);
        }
    return text;
}
} // namespace

// The fixtures' committed text files are LibreOffice's text of the sources.
TEST(DocExportPeers, LibreOfficeReadsTheSourceTextFromTheRoundTrip)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const CTempFolder folder;
    const std::vector<std::string> stems = WriteRoundTrips(folder);
    std::string files;
    for (const std::string& stem : stems)
        files += " '" + stem + ".doc'";
    ConvertWithLibreOffice(folder, "'txt:Text (encoded):UTF8'", files);
    for (const std::string& stem : stems)
        EXPECT_EQ(OfficeOutput(folder, stem + ".txt"),
                  AsImported(stem, DocxTests::ReferenceText(("doc/" + stem + ".txt").c_str())))
            << stem;
}

namespace
{
struct COtherSource
{
    const char* name;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    // Below the fixtures; the .mltd source is our own writer's form of it.
    const char* fixture;
};

const COtherSource otherSources[] = {
    {"rtf", &Quillex::CreateRtfFilter, "rtf/sample.rtf"},
    {"rtf tables", &Quillex::CreateRtfFilter, "rtf/tables.rtf"},
    {"docx", &Quillex::CreateDocxFilter, "docx/sample.docx"},
    {"docx notes", &Quillex::CreateDocxFilter, "docx/notes.docx"},
    {"text", &Quillex::CreatePlainTextFilter, "text/french.utf8"},
    {"mltd", &Quillex::CreateMonolingualDocumentFilter, "rtf/sample.rtf"},
};

// The source document of the case; an .mltd file is written from the RTF import first.
Korv::CPtr<Text::ITextDocument> ImportOtherSource(const COtherSource& source, const CTempFolder& folder)
{
    if (std::string(source.name) != "mltd")
        return DocxTests::Import(*source.filter(), FrameworkTests::Fixture(source.fixture));
    const CUnicodeString mltd = folder.File(u"source.mltd");
    source.filter()->Export(DocxTests::Import(*Quillex::CreateRtfFilter(), FrameworkTests::Fixture(source.fixture)).Get(),
                            mltd, nullptr, nullptr);
    return DocxTests::Import(*source.filter(), mltd);
}

std::string StemOf(const COtherSource& source)
{
    std::string stem = source.name;
    std::replace(stem.begin(), stem.end(), ' ', '-');
    return stem;
}
} // namespace

// A document from another filter gets a new file of the three streams, which our reader, olefile
// and LibreOffice take for the source's text.
TEST(DocExportPeers, OtherSourcesGiveThreeStreamFilesWithTheirText)
{
    const CTempFolder folder;
    const bool olefile = HaveOlefile();
    std::vector<std::vector<std::string>> expected;
    std::string files;
    for (const COtherSource& source : otherSources)
    {
        SCOPED_TRACE(source.name);
        const Korv::CPtr<Text::ITextDocument> document = ImportOtherSource(source, folder);
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(StemOf(source) + ".doc"));
        ExportDoc(document.Get(), target);
        // Without list labels: those are checked with the lists that go on after another. A cell that ends in a table
        // gets an empty paragraph after it, which .doc needs there.
        expected.push_back(BodyParagraphs(*document, true));
        ASSERT_FALSE(expected.back().empty());
        EXPECT_EQ(BodyParagraphs(*ImportDoc(target)), BodyParagraphs(*document));
        if (olefile)
        {
            EXPECT_EQ(OlefileProblems("-", target), "");
        }
        files += " '" + target.ToUtf8() + "'";
    }
    if (!olefile)
        GTEST_LOG_(INFO) << "python3-olefile is not installed: outputs not listed with it";
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    ConvertWithLibreOffice(folder, "'txt:Text (encoded):UTF8'", files);
    for (size_t i = 0; i < std::size(otherSources); ++i)
    {
        SCOPED_TRACE(otherSources[i].name);
        // Every paragraph, in order.
        const std::string text = Collapsed(OfficeOutput(folder, StemOf(otherSources[i]) + ".txt"));
        size_t at = 0;
        for (const std::string& paragraph : expected[i])
        {
            const size_t found = text.find(paragraph, at);
            EXPECT_NE(found, std::string::npos) << paragraph << " after " << at << " in " << text;
            if (found != std::string::npos)
                at = found + paragraph.size();
        }
    }
}

namespace
{
using DocxTests::Find;
using DocxTests::ParagraphOf;

// The nearest block above of the interface's kind.
template <class I> I* Above(Text::IBlock* block)
{
    for (Text::IBlock* at = block; at; at = at->GetParent())
        if (auto* found = dynamic_cast<I*>(at))
            return found;
    return nullptr;
}

void MakeBold(Text::ITextDocument& document)
{
    DocxTests::MakeBold(document, u"text");
}

void AddParagraph(Text::ITextDocument& document)
{
    DocxTests::AddParagraphAfter(document, u"Sample text", u"An added paragraph.");
}

// A third item at the end of the outer numbered list.
void AddListItem(Text::ITextDocument& document)
{
    Text::IListItem* last = Above<Text::IListItem>(ParagraphOf(document, u"Two"));
    ASSERT_NE(last, nullptr);
    const auto item = Korv::CreateObject<Text::IListItem>(Text::listItemClassName);
    last->InsertAfter(item.Get());
    DocxTests::AppendParagraph(document, *item, u"Three");
}

// Each column's width, from the cells one column wide.
std::vector<Text::measure> ColumnWidths(Text::ITable& table)
{
    std::vector<Text::measure> widths(static_cast<size_t>(table.GetSize().cx));
    for (Text::IBlock* row = table.GetFirstChild(); row; row = row->GetNext())
        for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
            if (auto* cell = dynamic_cast<Text::ITableCell*>(child); cell && cell->GetSpan().cx == 1)
                widths.at(static_cast<size_t>(cell->GetPosition().x)) = cell->GetWidth();
    return widths;
}

// A row under the outer table's last one, one cell per column, in a row block as the importer
// makes them: it keeps the row sprms of the row above, and its cells have their columns' widths.
void AddRow(Text::ITextDocument& document)
{
    auto* table = Above<Text::ITable>(ParagraphOf(document, u"across"));
    ASSERT_NE(table, nullptr);
    auto* above = dynamic_cast<Doc::CBlockStorage*>(table->GetLastChild()->GetAttribute(Quillex::docBlockStorageClassName));
    ASSERT_NE(above, nullptr);
    const auto row = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    row->SetAttribute(Quillex::docBlockStorageClassName,
                      Korv::CPtr<Doc::CBlockStorage>(new Doc::CBlockStorage(above->kind, &above->sprms)).Get());
    const std::vector<Text::measure> widths = ColumnWidths(*table);
    DocxTests::AppendRow(document, *table, *row, {u"Added row", u"more"}, [&](Text::ITableCell& cell, int x) {
        const Text::measure width = widths.at(static_cast<size_t>(x));
        EXPECT_NE(width.Unit, Text::unitNone);
        cell.SetWidth(width.Unit, width.Value);
    });
}

// The same row as an edit builds it: a plain block, cells without widths.
void AddPlainRow(Text::ITextDocument& document)
{
    auto* table = Above<Text::ITable>(ParagraphOf(document, u"across"));
    ASSERT_NE(table, nullptr);
    const auto row = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    DocxTests::AppendRow(document, *table, *row, {u"Added row", u"more"});
}

void ChangeFootnote(Text::ITextDocument& document)
{
    const auto text = Find(document, u"Foot note");
    document.ReplaceText(u"A changed note.", text->GetStart(), text->GetEnd(), nullptr, 0);
}

// A written paragraph as our reader reports it: its story, its text up to and with its end mark,
// and each character's sprms.
struct CReadParagraph
{
    int story = 0;
    std::u16string text;
    std::vector<std::string> sprms;
};

class CParagraphCollector : public Doc::INotificationsHandler
{
public:
    void BeginPart(int kind, int) override { m_story = kind; }
    void EndPart() override {}
    void BeginItem(int) override {}
    void EndItem(int) override {}
    void OnText(std::int32_t, const CUnicodeString& text, const Doc::CByteList& properties) override
    {
        for (int i = 0; i < text.Length(); ++i)
            Add(text[i], properties);
    }
    void OnSpecialChar(std::uint32_t code, const Doc::CByteList& properties) override
    {
        Add(static_cast<char16_t>(code), properties);
        if (code == 13 || code == 7)
            paragraphs.emplace_back();
    }

    std::vector<CReadParagraph> paragraphs{1};

private:
    void Add(char16_t c, const Doc::CByteList& properties)
    {
        CReadParagraph& paragraph = paragraphs.back();
        paragraph.story = m_story;
        paragraph.text += c;
        paragraph.sprms.push_back(DocTests::Str(properties));
    }
    int m_story = 0;
};

std::vector<CReadParagraph> ReadParagraphs(const CUnicodeString& path)
{
    CParagraphCollector collector;
    Doc::CParser parser(collector, path);
    parser.Read();
    if (collector.paragraphs.back().text.empty())
        collector.paragraphs.pop_back();
    return collector.paragraphs;
}

std::string Utf8(const std::u16string& text)
{
    return CUnicodeString(text).ToUtf8();
}

struct CEdit
{
    const char* name;
    std::function<void(Text::ITextDocument&)> edit;
    std::vector<std::u16string> added; // paragraphs the edit adds, each without its end mark
    std::u16string bold;               // a word the edit makes bold
    std::u16string replaced;           // a text the edit replaces
    std::u16string replacement;        // and what it puts there
    const char* officeHtml;            // what LibreOffice's HTML of the output holds, white space collapsed
};

const std::vector<CEdit>& Edits()
{
    static const std::vector<CEdit> edits = {
        {"bold word", MakeBold, {}, u"text", u"", u"", "<b>text</b>"},
        {"paragraph added", AddParagraph, {u"An added paragraph."}, u"", u"", u"", "An added paragraph."},
        {"list item added", AddListItem, {u"Three"}, u"", u"", u"", "Three"},
        // Three cells and the row's own end mark.
        {"table row added", AddRow, {u"Added row", u"more", u"more", u""}, u"", u"", u"", "Added row"},
        {"plain table row added", AddPlainRow, {u"Added row", u"more", u"more", u""}, u"", u"", u"", "Added row"},
        {"footnote changed", ChangeFootnote, {}, u"", u"Foot note", u"A changed note.", "A changed note."},
    };
    return edits;
}

// Without its end mark.
std::u16string Unended(std::u16string text)
{
    if (!text.empty() && (text.back() == u'\r' || text.back() == 7))
        text.pop_back();
    return text;
}

} // namespace

// The edit reaches the written streams, every other character keeps the sprms an unchanged export
// gives it, and our reader and LibreOffice read the change.
TEST(DocExportPeers, EditsReachTheFileAndOtherRunsKeepTheirSprms)
{
    const CTempFolder folder;
    const CUnicodeString source = CUnicodeString::FromUtf8(FixturePath("sample.doc"));
    const CUnicodeString unchangedPath = folder.File(u"unchanged.doc");
    ExportDoc(ImportDoc(source).Get(), unchangedPath);
    const std::vector<CReadParagraph> unchanged = ReadParagraphs(unchangedPath);
    std::string outputs;
    for (size_t e = 0; e < Edits().size(); ++e)
    {
        const CEdit& edit = Edits()[e];
        SCOPED_TRACE(edit.name);
        const auto document = ImportDoc(source);
        edit.edit(*document);
        const CUnicodeString editedPath = folder.File(CUnicodeString::FromUtf8("edit" + std::to_string(e) + ".doc"));
        ExportDoc(document.Get(), editedPath);
        outputs += " '" + editedPath.ToUtf8() + "'";

        const std::vector<CReadParagraph> edited = DocxTests::WithoutAdded(
            ReadParagraphs(editedPath), edit.added, [](const CReadParagraph& p) { return Unended(p.text); });
        ASSERT_EQ(edited.size(), unchanged.size());
        for (size_t i = 0; i < unchanged.size(); ++i)
        {
            const CReadParagraph& before = unchanged[i];
            const CReadParagraph& after = edited[i];
            SCOPED_TRACE(Utf8(before.text));
            EXPECT_EQ(after.story, before.story);
            std::u16string text = before.text;
            if (after.text != before.text)
            {
                // Replaced text: what comes before it keeps its sprms.
                const size_t at = edit.replacement.empty() ? std::u16string::npos : after.text.find(edit.replacement);
                ASSERT_NE(at, std::u16string::npos) << Utf8(after.text);
                EXPECT_NE(before.text.find(edit.replaced), std::u16string::npos);
                text = text.substr(0, at);
            }
            const size_t bold = edit.bold.empty() || i != 0 ? std::u16string::npos : text.find(edit.bold);
            for (size_t at = 0; at < text.size(); ++at)
            {
                SCOPED_TRACE(at);
                if (bold != std::u16string::npos && at >= bold && at < bold + edit.bold.size())
                {
                    EXPECT_NE(after.sprms[at].find(DocTests::Bytes({0x35, 0x08, 0x01})), std::string::npos)
                        << TestSupport::Hex(after.sprms[at]);
                }
                else
                {
                    EXPECT_EQ(TestSupport::Hex(after.sprms[at]), TestSupport::Hex(before.sprms[at]));
                }
            }
        }

        // Our reader takes the change back.
        const auto again = ImportDoc(editedPath);
        for (const std::u16string& text : edit.added)
            if (!text.empty())
                Find(*again, CUnicodeString(text));
        if (!edit.replacement.empty())
            Find(*again, CUnicodeString(edit.replacement));
        if (!edit.bold.empty())
        {
            const auto word = Find(*again, CUnicodeString(edit.bold));
            EXPECT_TRUE(again->GetCharFormat(word->GetStart(), true).Flags & Text::cfBold);
            const auto before = Find(*again, u"Sample ");
            EXPECT_FALSE(again->GetCharFormat(before->GetStart(), true).Flags & Text::cfBold);
        }
    }

    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    ConvertWithLibreOffice(folder, "html", outputs);
    for (size_t e = 0; e < Edits().size(); ++e)
    {
        const std::string html = Collapsed(FrameworkTests::ReadFile(folder.File(CUnicodeString::FromUtf8(
                                                                        "office/edit" + std::to_string(e) + ".html")))
                                               .Std());
        EXPECT_NE(html.find(Edits()[e].officeHtml), std::string::npos) << Edits()[e].name << ": " << html;
    }
}

namespace
{
// Lowers the process's file size limit for its life, so that a write past it fails (EFBIG) as on a
// full disk instead of raising SIGXFSZ.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        signal(SIGXFSZ, m_handler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    sighandler_t m_handler;
};
} // namespace

// A file that cannot be written whole (a full disk) fails the export: the target keeps its old
// bytes and nothing is left beside it.
TEST(DocExportPeers, AWriteFailingMidwayLeavesTheTarget)
{
    const TestSupport::CTempFolder folder;
    const CUnicodeString target = CUnicodeString::FromUtf8(folder.Write("target.doc", "kept"));
    const std::vector<std::string> before = folder.Names();
    struct
    {
        const char* name;
        bool kept;    // imported from sample.doc, else a new file
        double share; // of the whole file that fits
    } cases[] = {
        {"kept file, its first sector", true, 0.0},
        {"kept file, half of it", true, 0.5},
        {"new file, half of it", false, 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Korv::CPtr<Text::ITextDocument> document;
        if (c.kept)
            document = ImportDoc(CUnicodeString::FromUtf8(FixturePath("sample.doc")));
        else
            document = DocxTests::Import(*Quillex::CreateRtfFilter(), FrameworkTests::Fixture("rtf/sample.rtf"));
        const CUnicodeString whole = CUnicodeString::FromUtf8(folder / "whole.doc");
        ExportDoc(document.Get(), whole);
        const double size = FrameworkTests::ReadFile(whole).Length();
        Korv::TempFile::Delete(whole);
        const rlim_t fits = std::max<rlim_t>(512, static_cast<rlim_t>(size * c.share));
        ASSERT_GT(size, fits) << "the write must pass the limit";
        {
            const CFileSizeLimit limit(fits);
            EXPECT_THROW(ExportDoc(document.Get(), target), Korv::CFileException);
        }
        EXPECT_EQ(FrameworkTests::ReadFile(target).Std(), "kept");
        EXPECT_EQ(folder.Names(), before);
    }
}

namespace
{
constexpr std::uint16_t sprmSFTitlePage = 0x300A;
constexpr std::uint16_t sprmPIlfo = 0x460B;

// The operand of the code in a kept record's sprms, -1 when the list has none.
int KeptSprm(Text::IBlock* block, std::uint16_t code)
{
    auto* kept = block ? dynamic_cast<Doc::CBlockStorage*>(block->GetAttribute(Quillex::docBlockStorageClassName)) : nullptr;
    int value = -1;
    if (kept)
        Doc::ForEachSprm(kept->sprms, [&](std::uint16_t found, const std::uint8_t* operand, int size) {
            if (found == code)
                value = Doc::GetSprmOperandValue(operand, size);
        });
    return value;
}

// For each section that our reader finds in a .doc, whether it has a first page of its own.
std::vector<bool> DocTitlePages(Text::ITextDocument& document)
{
    std::vector<bool> pages;
    for (Text::IBlock* block = document.GetBody()->GetFirstChild(); block; block = block->GetNext())
        if (auto* kept = dynamic_cast<Doc::CBlockStorage*>(block->GetAttribute(Quillex::docBlockStorageClassName));
            kept && kept->kind == Quillex::domSection)
            pages.push_back(KeptSprm(block, sprmSFTitlePage) == 1);
    return pages;
}

// The same for a .docx that LibreOffice wrote.
std::vector<bool> DocxTitlePages(Text::ITextDocument& document)
{
    std::vector<bool> pages;
    for (Text::IBlock* block = document.GetBody()->GetFirstChild(); block; block = block->GetNext())
        if (Doc::IsForeignSection(block))
            pages.push_back(Quillex::HasDocxTitlePage(block));
    return pages;
}

constexpr const char* titlePageRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\sectd\\titlepg{\\headerf First head\\par}"
                                     "{\\header Other head\\par}\\pard Page text\\par}";
constexpr const char* noTitlePageRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\sectd{\\headerf First head\\par}"
                                       "{\\header Other head\\par}\\pard Page text\\par}";
constexpr const char* titlePageOffRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\sectd\\titlepg\\titlepg0{\\headerf "
                                        "First head\\par}{\\header Other head\\par}\\pard Page text\\par}";
} // namespace

// A section that shows its first-page header on its first page keeps doing so in our .doc, as
// our reader and LibreOffice see it; one that only has such a header gets no first page.
TEST(DocExportPeers, FirstPagesOfOtherSourcesKeepTheirOwnHeaders)
{
    const CTempFolder folder;
    struct
    {
        const char* name;
        Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
        const char* fixture; // below the fixtures, else the RTF text
        const char* rtf;
        std::vector<bool> pages;
    } cases[] = {
        {"rtf titlepg", &Quillex::CreateRtfFilter, nullptr, titlePageRtf, {true}},
        {"rtf first header only", &Quillex::CreateRtfFilter, nullptr, noTitlePageRtf, {false}},
        {"rtf titlepg turned off", &Quillex::CreateRtfFilter, nullptr, titlePageOffRtf, {false}},
        {"docx second section", &Quillex::CreateDocxFilter, "docx/sections.docx", nullptr, {false, true}},
    };
    std::string files;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string stem = c.name;
        std::replace(stem.begin(), stem.end(), ' ', '-');
        const CUnicodeString source =
            c.fixture ? FrameworkTests::Fixture(c.fixture) : folder.Write(CUnicodeString::FromUtf8(stem + ".rtf"), c.rtf);
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(stem + ".doc"));
        ExportDoc(DocxTests::Import(*c.filter(), source).Get(), target);
        EXPECT_EQ(DocTitlePages(*ImportDoc(target)), c.pages);
        files += " '" + target.ToUtf8() + "'";
    }
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    ConvertWithLibreOffice(folder, "docx:'MS Word 2007 XML'", files);
    for (const auto& c : cases)
    {
        // LibreOffice takes the two sections of the DOCX case's file for one, so only the
        // one-section files are compared.
        if (c.pages.size() != 1)
            continue;
        SCOPED_TRACE(c.name);
        std::string stem = c.name;
        std::replace(stem.begin(), stem.end(), ' ', '-');
        const auto office = DocxTests::Import(*Quillex::CreateDocxFilter(),
                                              folder.File(CUnicodeString::FromUtf8("office/" + stem + ".docx")));
        EXPECT_EQ(DocxTitlePages(*office), c.pages);
    }
}

// A list that goes on after another one of the same source count keeps counting, unless a new
// source instance restarts the count there; the labels keep the full stop after the number.
TEST(DocExportPeers, AListGoingOnAfterAnotherKeepsCountingWithItsLabels)
{
    const CTempFolder folder;
    struct
    {
        const char* name;
        bool restarted; // the list of "Three" made the first of another instance
        const char* labels[3];
    } cases[] = {
        {"goes-on", false, {"1. One", "2. Two", "3. Three"}},
        {"restarted", true, {"1. One", "2. Two", "1. Three"}},
    };
    std::string files;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Korv::CPtr<Text::ITextDocument> source =
            DocxTests::Import(*Quillex::CreateDocxFilter(), FrameworkTests::Fixture("docx/notes.docx"));
        if (c.restarted)
        {
            Text::IList* list = Above<Text::IList>(ParagraphOf(*source, u"Three\u2029"));
            ASSERT_TRUE(list);
            Quillex::SetListNumbering(*list, Quillex::GetStringAttribute(list, Quillex::listCounterAttributeName), 1,
                                      u"another instance");
        }
        const CUnicodeString target = folder.File(CUnicodeString::FromUtf8(std::string(c.name) + ".doc"));
        ExportDoc(source.Get(), target);
        const Korv::CPtr<Text::ITextDocument> back = ImportDoc(target);
        // Whole paragraphs: "One" alone is found in the text before the list too.
        const int first = KeptSprm(ParagraphOf(*back, u"One\u2029"), sprmPIlfo);
        EXPECT_GT(first, 0);
        EXPECT_EQ(KeptSprm(ParagraphOf(*back, u"Two\u2029"), sprmPIlfo), first);
        EXPECT_NE(KeptSprm(ParagraphOf(*back, u"Two and a bullet"), sprmPIlfo), first);
        EXPECT_EQ(KeptSprm(ParagraphOf(*back, u"Three\u2029"), sprmPIlfo) == first, !c.restarted);
        files += " '" + target.ToUtf8() + "'";
    }
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed: outputs not opened with it";
    ConvertWithLibreOffice(folder, "'txt:Text (encoded):UTF8'", files);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string text = Collapsed(OfficeOutput(folder, std::string(c.name) + ".txt"));
        for (const char* label : c.labels)
            EXPECT_NE(text.find(label), std::string::npos) << label << " in " << text;
    }
}
