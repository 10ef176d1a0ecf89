#include "doctestsupport.h"
#include "frameworktestsupport.h"
#include "importtestsupport.h"

#include "doc/docdocumentinfo.h"
#include "doc/docfilter.h"
#include "doc/docimporter.h"
#include "doc/docproperties.h"
#include "general/metadatainfo.h"
#include "general/previewreader.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

#include <quillex/documentinfo.h>
#include <quillex/errors.h>
#include <quillex/filters.h>
#include <quillex/metadatainfo.h>
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <dirent.h>
#include <unistd.h>

using namespace DocTests;
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

namespace
{
CUnicodeString Fixture(const char* name)
{
    return CUnicodeString::FromUtf8(FixturePath(name));
}

Korv::CPtr<Text::ITextDocument> ImportFixture(const char* name, IProgressCallback* progress = nullptr)
{
    Quillex::CDocFilter filter;
    return DocxTests::Import(filter, Fixture(name), progress);
}

std::string BodyText(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    return range ? block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8() : std::string();
}

// The aux bodies of the main body by their part kind.
std::vector<std::string> AuxTexts(Text::ITextDocument& document, int partKind)
{
    std::vector<std::string> texts;
    Text::IBody* body = document.GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
        if (auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(body->GetAuxBody(i)->GetAttribute(Quillex::auxPartStorageClassName)))
            if (part->GetPartKind() == partKind)
                texts.push_back(BodyText(body->GetAuxBody(i)));
    return texts;
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& wanted)
{
    for (const std::string& text : texts)
        if (text.find(wanted) != std::string::npos)
            return true;
    return false;
}

// Answers true until the report with the given number, then false.
struct CCancelAt : IProgressCallback
{
    explicit CCancelAt(int at) : at(at) {}
    bool ReportProgress(int) override { return ++reports < at; }
    int at;
    int reports = 0;
};

int CountFiles(const std::string& folder)
{
    int count = 0;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}
} // namespace

// List labels as both writers put them before an item's text.
std::string WithoutListLabels(const std::string& text)
{
    static const std::regex label("(^|\n)[ \t]*([0-9]+|[a-z])[.)][ \t]+");
    return std::regex_replace(text, label, "$1");
}

TEST(DocImporter, SampleTextIsLibreOffices)
{
    const auto document = ImportFixture("sample.doc");
    std::string expected = DocxTests::ReferenceText("doc/sample.txt");
    // What the model holds otherwise: no tracked deletion and no note reference marks; a cell
    // merged into the one above has no paragraph of its own; a symbol font's characters keep
    // their low byte.
    for (const auto& [shown, held] : {std::pair{"markedgone ", "marked"}, std::pair{"link1 andi.", "link and."},
                                      std::pair{"i2\n\n\n", "i2\n\n"}, std::pair{"\uF061\uF062", "ab"}})
    {
        const size_t at = expected.find(shown);
        ASSERT_NE(at, std::string::npos) << shown;
        expected.replace(at, std::strlen(shown), held);
    }
    EXPECT_EQ(WithoutListLabels(DocxTests::PlainText(*document)), WithoutListLabels(expected));
}

TEST(DocImporter, SampleStructures)
{
    const auto document = ImportFixture("sample.doc");
    Text::ITextDocument& d = *document;
    EXPECT_TRUE(AnyContains(AuxTexts(d, Doc::partFootnotes), "Foot note"));
    EXPECT_TRUE(AnyContains(AuxTexts(d, Doc::partEndnotes), "End note"));
    EXPECT_TRUE(AnyContains(AuxTexts(d, Doc::partComments), "Remark"));
    const std::vector<std::string> boxes = AuxTexts(d, Doc::partTextboxes);
    EXPECT_TRUE(AnyContains(boxes, "Box text"));
    EXPECT_TRUE(AnyContains(boxes, "Shape text"));

    // Headers by kind on the section, as the document information finds them.
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(d.GetAttribute(Quillex::documentInfoAttributeName));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFilterName(), u"WordDocFilter");
    Text::IBlock* first = d.GetBody()->GetFirstChild();
    ASSERT_TRUE(first);
    const struct
    {
        int page;
        const char* header;
    } pages[] = {{1, "First header"}, {2, "Even header"}, {3, "Odd header"}};
    for (const auto& page : pages)
    {
        Text::IBlock* header = info->GetPageHeader(first, page.page);
        ASSERT_TRUE(header) << page.page;
        EXPECT_NE(BodyText(header).find(page.header), std::string::npos) << page.page;
    }
    Text::IBlock* footer = info->GetPageFooter(first, 3);
    ASSERT_TRUE(footer);
    EXPECT_NE(BodyText(footer).find("Page"), std::string::npos);
    EXPECT_TRUE(Quillex::HasMarkAttribute(&d, Quillex::facingPagesAttributeName));

    // The kept source and the properties.
    auto* source = dynamic_cast<Quillex::CCompoundFileStorage*>(d.GetAttribute(Quillex::compoundFileStorageClassName));
    ASSERT_TRUE(source && source->HasImage());
    const Ole::CCompoundReader kept = source->Open();
    EXPECT_FALSE(kept.Root().HasStream(u"WordDocument"));
    EXPECT_FALSE(kept.Root().HasStream(u"1Table"));
    EXPECT_TRUE(kept.Root().HasStream(u"\005SummaryInformation"));
    EXPECT_TRUE(d.GetAttribute(Quillex::metadataInfoClassName));
    EXPECT_TRUE(d.GetAttribute(Doc::headerStorageClassName));
}

TEST(DocImporter, EveryFixtureImports)
{
    for (const char* name : fixtureNames)
    {
        SCOPED_TRACE(name);
        const auto document = ImportFixture(name);
        EXPECT_TRUE(document->GetAttribute(Quillex::documentInfoAttributeName));
    }
}

TEST(DocImporter, CancelAtEveryReportEmptiesTheBody)
{
    CCancelAt count(1 << 30);
    ImportFixture("sample.doc", &count);
    ASSERT_GT(count.reports, 3);
    for (int at = 1; at <= count.reports; ++at)
    {
        SCOPED_TRACE(at);
        CCancelAt cancel(at);
        auto document = FrameworkTests::NewDocument();
        Quillex::CDocFilter filter;
        EXPECT_THROW(filter.Import(document.Get(), Fixture("sample.doc"), &cancel, nullptr), Korv::CUserException);
        EXPECT_EQ(BodyText(document->GetBody()), "");
        EXPECT_FALSE(document->GetAttribute(Quillex::documentInfoAttributeName));
    }
}

TEST(DocFilter, AnswersAndParameters)
{
    Quillex::CDocFilter filter;
    Korv::CArray<CUnicodeString> extensions;
    extensions.Add(u"rtf");
    filter.GetExtensions(extensions);
    ASSERT_EQ(extensions.GetSize(), 2);
    EXPECT_EQ(extensions[1], u"doc");
    EXPECT_TRUE(filter.CanExportDocumentFrom(u""));
    EXPECT_TRUE(filter.IsForeignFormat());
    EXPECT_EQ(filter.GetDisplayName(), u"Word 97-2003 document");
    EXPECT_TRUE(filter.CanReadFile(Fixture("sample.doc")));
    auto parameters = Korv::CreateObject<Quillex::IDocFilterParameters>(Quillex::docFilterParametersClassName);
    EXPECT_FALSE(parameters->GetUseWordFallback());
}

// A file the reader refuses: its error without the fallback; with it, the fallback's "not
// installed" and then "not found last time", and no temporary file is left.
TEST(DocFilter, RefusedFileAndTheWordFallback)
{
    CTempFolder folder;
    CDocStreams streams = LoadFixture("text.doc");
    streams.table[static_cast<size_t>(streams.fib.GetFc(Doc::pairClx))] = 1;
    const CUnicodeString path = folder.File(u"fast.doc");
    WriteDocFile("text.doc", streams, path);

    CTempFolder temporary;
    const char* saved = getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    setenv("TMPDIR", temporary.Path().ToUtf8().c_str(), 1);
    Quillex::CDocFilter filter;
    auto parameters = Korv::CreateObject<Quillex::IDocFilterParameters>(Quillex::docFilterParametersClassName);
    auto import = [&](Korv::IObject* p) {
        auto document = FrameworkTests::NewDocument();
        filter.Import(document.Get(), path, nullptr, p);
    };
    FrameworkTests::ExpectCheck([&] { import(nullptr); }, Doc::ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED);
    FrameworkTests::ExpectCheck([&] { import(parameters.Get()); }, Doc::ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED);
    parameters->SetUseWordFallback(true);
    FrameworkTests::ExpectCheck([&] { import(parameters.Get()); }, Doc::ERR_QLX_WORD_OLE_NOT_INSTALLED);
    FrameworkTests::ExpectCheck([&] { import(parameters.Get()); }, Doc::ERR_QLX_COMPATIBLE_WORD_OLE_NOT_FOUND_LAST_TIME);
    EXPECT_EQ(filter.GetWordTools().GetState(), Doc::CWordOleTools::stateNotFound);
    // Parameters of another kind are the caller's fault.
    Korv::CPtr<Quillex::CMarkAttribute> other(new Quillex::CMarkAttribute);
    EXPECT_THROW(import(other.Get()), Korv::CInternalError);
    if (saved)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(CountFiles(temporary.Path().ToUtf8()), 0);
    // A file that reads imports whatever the parameters say.
    auto document = FrameworkTests::NewDocument();
    filter.Import(document.Get(), Fixture("text.doc"), nullptr, parameters.Get());
    EXPECT_TRUE(document->GetAttribute(Quillex::documentInfoAttributeName));
}

// The kept source as another reader of compound files sees it, for every fixture.
TEST(DocImporter, KeptSourceIsTheSourceLessItsTextStreams)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const std::string script = FixturePath("keptsource.py");
    CTempFolder folder;
    for (const char* name : fixtureNames)
    {
        SCOPED_TRACE(name);
        const auto document = ImportFixture(name);
        auto* source = dynamic_cast<Quillex::CCompoundFileStorage*>(document->GetAttribute(Quillex::compoundFileStorageClassName));
        ASSERT_TRUE(source);
        const CUnicodeString kept = folder.Write(u"kept.cfb", source->GetImage());
        const std::string command = "/usr/bin/python3 '" + script + "' '" + FixturePath(name) + "' '" + kept.ToUtf8() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

namespace
{
std::map<std::string, std::string> Properties(const Quillex::IMetadataInfo& info)
{
    std::map<std::string, std::string> properties;
    Korv::CArray<CUnicodeString> keys;
    info.GetKeys(keys);
    for (const CUnicodeString& key : keys)
    {
        CUnicodeString value;
        info.GetValue(key, value);
        properties[key.ToUtf8()] = value.ToUtf8();
    }
    return properties;
}
} // namespace

// An imported document carries the properties the .doc metadata filter reads from the same file.
TEST(DocImporter, DocumentPropertiesAreTheMetadataFiltersOnes)
{
    const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    Quillex::IMetadataFormatFilter* metadata = quillex->GetMetadataFormatFilters()->FindFilter(u"DocMetadataFilter");
    ASSERT_TRUE(metadata);
    for (const char* fixture : {"doc/sample.doc", "metadata/properties.doc", "metadata/fields.doc", "metadata/printed.doc"})
    {
        SCOPED_TRACE(fixture);
        const CUnicodeString path = FrameworkTests::Fixture(fixture);
        Quillex::CDocFilter filter;
        const auto document = DocxTests::Import(filter, path);
        auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
        ASSERT_TRUE(info);
        const auto expected = Properties(*metadata->ReadMetadata(path));
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Properties(*info), expected);
    }
}

// What belongs to a character, as the document information finds it: a comment over its range,
// notes at their references; bookmarks by kind.
TEST(DocImporter, SampleAnchorsAndBookmarks)
{
    const auto document = ImportFixture("sample.doc");
    Text::ITextDocument& d = *document;
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(d.GetAttribute(Quillex::documentInfoAttributeName));
    ASSERT_TRUE(info);
    const auto find = [&](const char16_t* text) {
        Korv::CPtr<Text::ITextRange> range = d.Find(text, d.GetStart().Get(), 0, 0);
        EXPECT_TRUE(range) << CUnicodeString(text).ToUtf8();
        return range;
    };
    const auto bodiesAt = [&](Text::ITextPosition* position) {
        Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
        info->GetAnchoredAuxBodies(position, bodies, nullptr);
        std::vector<std::string> texts;
        for (const auto& body : bodies)
            texts.push_back(BodyText(body.Get()));
        return texts;
    };
    // Inside the comment's range, and just outside it.
    Korv::CPtr<Text::ITextRange> words = find(u"words");
    ASSERT_TRUE(words);
    const std::vector<std::string> commented = bodiesAt(words->GetStart());
    ASSERT_EQ(commented.size(), 1u);
    EXPECT_NE(commented[0].find("Remark"), std::string::npos);
    EXPECT_TRUE(bodiesAt(find(u"end.")->GetStart()).empty());
    // The note references follow "link" and "and".
    Korv::CPtr<Text::ITextRange> link = find(u"link");
    const std::vector<std::string> footnote = bodiesAt(link->GetEnd());
    ASSERT_EQ(footnote.size(), 1u);
    EXPECT_NE(footnote[0].find("Foot note"), std::string::npos);
    Korv::CPtr<Text::ITextRange> andWord = find(u" and");
    const std::vector<std::string> endnote = bodiesAt(andWord->GetEnd());
    ASSERT_EQ(endnote.size(), 1u);
    EXPECT_NE(endnote[0].find("End note"), std::string::npos);

    // "mark" is a text bookmark over its word; "_x" a hidden one.
    Korv::CPtr<Text::ITextRange> marked = find(u"marked");
    Text::IBookmark* bookmark = d.GetBookmark(marked->GetStart());
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(bookmark->GetName(), u"mark");
    Korv::CPtr<Text::ITextRange> x = find(u"text");
    EXPECT_FALSE(d.GetBookmark(x->GetStart()));
    Korv::CArray<Korv::CPtr<Korv::IObject>> ranged;
    d.GetAttributePatternAt(x->GetStart())->GetObjectAttributeValues(ranged, Quillex::rangedAttributeName);
    ASSERT_EQ(ranged.GetSize(), 1);
    auto* hidden = dynamic_cast<Quillex::CHiddenBookmark*>(ranged[0].Get());
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->GetName(), u"_x");
}

namespace
{
// Bullets and numbers as either writer puts them before an item's text, with their indent.
std::string WithoutAnyListLabels(const std::string& text)
{
    static const std::regex label("(^|\n)[ \t]*(\u2022|([0-9]+|[a-z]|[IVX]+)[.)])[ \t]+");
    return std::regex_replace(text, label, "$1");
}

// Each table's grid ("rows x columns"), then the cells that span more than one ("at x,y: w x h"),
// tables inside cells after their own.
void CollectTables(Text::IBlock* block, std::vector<std::string>& facts)
{
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* table = dynamic_cast<Text::ITable*>(child))
        {
            const Korv::CSize size = table->GetSize();
            facts.push_back(std::to_string(size.cy) + "x" + std::to_string(size.cx));
            for (Text::IBlock* row = child->GetFirstChild(); row; row = row->GetNext())
                for (Text::IBlock* cell = row->GetFirstChild(); cell; cell = cell->GetNext())
                    if (auto* c = dynamic_cast<Text::ITableCell*>(cell))
                        if (c->GetSpan().cx > 1 || c->GetSpan().cy > 1)
                            facts.push_back("at " + std::to_string(c->GetPosition().x) + "," + std::to_string(c->GetPosition().y) +
                                            ": " + std::to_string(c->GetSpan().cx) + "x" + std::to_string(c->GetSpan().cy));
        }
        CollectTables(child, facts);
    }
}
} // namespace

// Every fixture's text is LibreOffice's, the labels of list items aside; the preview is its start.
TEST(DocImporter, FixtureTextsAreLibreOffices)
{
    for (const char* name : {"empty", "text", "table", "drawing", "nesting"})
    {
        SCOPED_TRACE(name);
        const std::string doc = std::string(name) + ".doc";
        const auto document = ImportFixture(doc.c_str());
        const std::string text = DocxTests::PlainText(*document);
        EXPECT_EQ(WithoutAnyListLabels(text), WithoutAnyListLabels(DocxTests::ReferenceText(("doc/" + std::string(name) + ".txt").c_str())));
        // The preview ends paragraphs with CR LF and gives a table row's end a line of its own.
        static const std::regex lineEnds("(\r?\n)+");
        const std::string preview = std::regex_replace(
            Quillex::CPreviewReader().GetPreviewText(u"WordDocFilter", Fixture(doc.c_str()), 12, nullptr).ToUtf8(), lineEnds, "\n");
        EXPECT_FALSE(preview.empty());
        EXPECT_EQ(preview, std::regex_replace(text, lineEnds, "\n").substr(0, preview.size()));
    }
}

// What each fixture's import holds besides its text.
TEST(DocImporter, FixtureFacts)
{
    const struct
    {
        const char* name;
        std::vector<std::string> tables;
        size_t footnotes, endnotes, comments, textboxes;
        // The header of pages 1, 2 and 3: first, even and odd.
        std::vector<std::string> headers;
    } cases[] = {
        {"empty.doc", {}, 0, 0, 0, 0, {"", "", ""}},
        {"text.doc", {}, 0, 0, 2, 0, {"", "", ""}},
        {"table.doc", {"2x2"}, 0, 0, 0, 0, {"", "", ""}},
        {"drawing.doc", {}, 0, 0, 0, 1, {"", "", ""}},
        // The outer table: "across" spans two columns, "down" two rows; the inner one in a cell.
        {"sample.doc", {"2x3", "at 0,0: 2x1", "at 2,0: 1x2", "1x2"}, 1, 1, 1, 2, {"First header", "Even header", "Odd header"}},
        {"nesting.doc", {}, 0, 0, 70, 0, {"", "", ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto document = ImportFixture(c.name);
        std::vector<std::string> tables;
        CollectTables(document->GetBody(), tables);
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(AuxTexts(*document, Doc::partFootnotes).size(), c.footnotes);
        EXPECT_EQ(AuxTexts(*document, Doc::partEndnotes).size(), c.endnotes);
        EXPECT_EQ(AuxTexts(*document, Doc::partComments).size(), c.comments);
        EXPECT_EQ(AuxTexts(*document, Doc::partTextboxes).size(), c.textboxes);
        auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(Quillex::documentInfoAttributeName));
        ASSERT_TRUE(info);
        std::vector<std::string> headers;
        for (int page = 1; page <= 3; ++page)
        {
            Text::IBlock* header = info->GetPageHeader(document->GetBody()->GetFirstChild(), page);
            std::string text = header ? BodyText(header) : "";
            if (text.ends_with("\u2029"))
                text.erase(text.size() - 3);
            headers.push_back(text);
        }
        EXPECT_EQ(headers, c.headers);
    }
}

namespace
{
std::uint32_t ReadLe32(const std::string& bytes, size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    return value;
}

// Moves every list override of a fixture's document shift places on, as a writer that gives a
// long document two overrides a list does: shift copies of the first override go before the
// file's own, and each paragraph's sprmPIlfo follows its override. The fixture's overrides
// carry no level formatting, so each one's data is its cp and its 8-byte level overrides.
void ShiftListOverrides(CDocStreams& s, int shift)
{
    const size_t at = static_cast<size_t>(s.fib.GetFc(Doc::pairPlfLfo));
    const size_t count = ReadLe32(s.table, at);
    ASSERT_GT(count, 0u);
    std::vector<std::string> overrides, data;
    size_t next = at + 4 + 16 * count;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string lfo = s.table.substr(at + 4 + 16 * i, 16);
        const size_t levels = static_cast<std::uint8_t>(lfo[12]);
        const std::string own = s.table.substr(next, 4 + 8 * levels);
        for (size_t level = 0; level < levels; ++level)
            ASSERT_EQ(own[4 + 8 * level + 4] & 0x20, 0) << "level formatting";
        overrides.push_back(lfo);
        data.push_back(own);
        next += own.size();
    }
    std::string table = Le32({static_cast<unsigned>(count) + static_cast<unsigned>(shift)});
    for (int i = 0; i < shift; ++i)
        table += overrides[0];
    for (const std::string& lfo : overrides)
        table += lfo;
    for (int i = 0; i < shift; ++i)
        table += data[0];
    for (const std::string& own : data)
        table += own;
    s.fib.SetPair(Doc::pairPlfLfo, static_cast<std::uint32_t>(s.table.size()), static_cast<std::uint32_t>(table.size()));
    s.table += table;

    // The paragraph runs' pages: the bin table's page numbers follow its count + 1 positions.
    const size_t bins = static_cast<size_t>(s.fib.GetFc(Doc::pairPlcfBtePapx));
    const size_t pages = (s.fib.GetLcb(Doc::pairPlcfBtePapx) - 4) / 8;
    int moved = 0;
    for (size_t i = 0; i < pages; ++i)
    {
        const size_t page = 512 * static_cast<size_t>(ReadLe32(s.table, bins + 4 * (pages + 1) + 4 * i));
        const size_t runs = static_cast<std::uint8_t>(s.main.at(page + 511));
        for (size_t run = 0; run < runs; ++run)
        {
            const size_t papx = page + 2 * static_cast<std::uint8_t>(s.main.at(page + 4 * (runs + 1) + 13 * run));
            if (papx == page)
                continue;
            const size_t cb = static_cast<std::uint8_t>(s.main.at(papx));
            const size_t start = cb ? papx + 1 : papx + 2;
            const int length = static_cast<int>(cb ? 2 * cb - 1 : 2 * static_cast<std::uint8_t>(s.main.at(papx + 1))) - 2;
            auto* grpprl = reinterpret_cast<std::uint8_t*>(s.main.data() + start + 2);
            Doc::CSprmIterator it(grpprl, length);
            for (int position = 0; it.bytesLeft > 2;)
            {
                const int operand = it.Next(position);
                if (it.AtEnd())
                    break;
                if (const int value = it.code == 0x460B ? Doc::GetSprmOperandValue(grpprl + operand, 2) : 0; value > 0)
                {
                    grpprl[operand] = static_cast<std::uint8_t>(value + shift);
                    grpprl[operand + 1] = static_cast<std::uint8_t>((value + shift) >> 8);
                    ++moved;
                }
                position = operand + it.operandSize;
            }
        }
    }
    ASSERT_GT(moved, 0);
    StoreFib(s);
}
} // namespace

// A paragraph may name an override past 2,046 (LibreOffice gives each list of a long document a
// second override for its first item, numbered after all the lists): its list keeps its labels
// as long as the file has that override. Shifts that leave the numbers in the 16-bit range.
TEST(DocImporter, ListOverridesPastTwoThousandKeepTheirLabels)
{
    const CTempFolder folder;
    const std::string expected = DocxTests::PlainText(*ImportFixture("text.doc"));
    ASSERT_NE(expected.find("\u2022 Bullet one\n"), std::string::npos);
    ASSERT_NE(expected.find("1. Level one\n"), std::string::npos);
    for (const int shift : {1000, 2045, 4000, 32000})
    {
        SCOPED_TRACE(shift);
        CDocStreams streams = LoadFixture("text.doc");
        ShiftListOverrides(streams, shift);
        if (HasFatalFailure())
            return;
        const CUnicodeString path = folder.File(CUnicodeString::FromUtf8("shifted" + std::to_string(shift) + ".doc"));
        WriteDocFile("text.doc", streams, path);
        Quillex::CDocFilter filter;
        EXPECT_EQ(DocxTests::PlainText(*DocxTests::Import(filter, path)), expected);
    }
}
