/*
 * Parses the fixture documents and damaged copies of them, and checks what is reported against the
 * text itself. CRecorder files each reported character under its CP, so a bookmark, note reference
 * or shape anchor, which is just a CP, can be compared with the character found there. Its back
 * pointer has to be set before reading starts, because the callbacks ask the parser for its
 * position. The damage table edits a fixture's decoded streams, writes them to a file and expects
 * the same error from the parser and the filter, and from the preview where it reads that far.
 */
#include "doctestsupport.h"
#include "frameworktestsupport.h"

#include "doc/docparser.h"
#include "doc/docpreview.h"
#include "doc/docfilter.h"
#include "general/previewreader.h"
#include "textfiltertestsupport.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace DocTests;

namespace
{
// What the parser reports, with each story's characters laid out by CP so that the structures'
// CPs can be checked against the text they point at.
struct CRecorder : Doc::INotificationsHandler
{
    std::vector<std::string> parts; // "kind:count"
    std::map<std::int32_t, char16_t> chars;
    std::map<int, std::vector<std::u16string>> items; // per part kind, the text of each item
    std::vector<std::int32_t> marks;
    int kind = 0;
    bool inItem = false;
    // Not owned. OnText and OnSpecialChar dereference it, so whoever builds the recorder must set
    // it before Read; it cannot come through a constructor, since the parser itself is built from
    // the recorder.
    Doc::CParser* parser = nullptr;
    // Starts one below the first possible CP, so that text at CP 0 passes the strictly-greater
    // checks.
    std::int32_t lastCp = -1;

    void OnMark(std::int32_t cp) override { marks.push_back(cp); }
    void BeginPart(int k, int count) override
    {
        kind = k;
        parts.push_back(std::to_string(k) + ":" + std::to_string(count));
        // The text callbacks append to back(), which needs an element to exist. The main text gets
        // its entry here, so its text does not depend on a BeginItem having come first.
        if (k == Doc::partMainText)
            items[k].emplace_back();
    }
    void EndPart() override {}
    void BeginItem(int) override
    {
        items[kind].emplace_back();
        inItem = true;
    }
    void EndItem(int) override { inItem = false; }
    void OnText(std::int32_t cp, const Korv::CUnicodeString& text, const Doc::CByteList&) override
    {
        // Events come in CP order, each text where the last one ended.
        EXPECT_GT(cp, lastCp);
        for (int i = 0; i < text.Length(); ++i)
            chars[cp + i] = text[i];
        items[kind].back() += text.Std();
        lastCp = cp + text.Length() - 1;
        // The text's last character, or the special character that ended the text.
        EXPECT_TRUE(parser->GetCurrentCp() == lastCp || parser->GetCurrentCp() == lastCp + 1);
    }
    void OnSpecialChar(std::uint32_t code, const Doc::CByteList&) override
    {
        // The event carries no CP, so the position is taken from the parser, which must still
        // stand on the character while it reports it.
        const std::int32_t cp = parser->GetCurrentCp();
        EXPECT_GT(cp, lastCp);
        chars[cp] = static_cast<char16_t>(code);
        // Paragraph marks (13) and cell marks (7) become a newline in the item text, while chars
        // keeps the raw code for lookups by CP.
        items[kind].back() += code == 13 || code == 7 ? u'\n' : static_cast<char16_t>(code);
        lastCp = cp;
    }
    // The range is half-open. A CP without a character gives '?' instead of throwing, so a wrong
    // range shows up as a readable mismatch.
    std::u16string TextAt(std::int32_t start, std::int32_t end) const
    {
        std::u16string text;
        for (std::int32_t cp = start; cp < end; ++cp)
            text += chars.count(cp) ? chars.at(cp) : u'?';
        return text;
    }
};

// Members are destroyed in reverse order, so the parser goes before the recorder it was built on.
// Parse hands this out on the heap because the two refer to each other and must keep their
// addresses.
struct CParsed
{
    CRecorder recorder;
    std::unique_ptr<Doc::CParser> parser;
};

std::unique_ptr<CParsed> Parse(const Korv::CUnicodeString& path)
{
    auto parsed = std::make_unique<CParsed>();
    parsed->parser = std::make_unique<Doc::CParser>(parsed->recorder, path);
    parsed->recorder.parser = parsed->parser.get();
    parsed->parser->Read();
    return parsed;
}

std::unique_ptr<CParsed> ParseFixture(const char* name)
{
    return Parse(Korv::CUnicodeString::FromUtf8(FixturePath(name)));
}

bool Contains(const std::vector<std::u16string>& texts, const std::u16string& wanted)
{
    for (const std::u16string& text : texts)
        if (text.find(wanted) != std::u16string::npos)
            return true;
    return false;
}
} // namespace

TEST(DocParser, StoriesArriveInCpOrderWithTheirTexts)
{
    const auto parsed = ParseFixture("sample.doc");
    const CRecorder& r = parsed->recorder;
    const Doc::CFib& fib = parsed->parser->GetFib();
    // Main text, then footnotes, headers, comments, endnotes and text boxes, each only when it has
    // characters.
    std::vector<int> kinds;
    // stoi stops at the colon, so "3:2" yields kind 3.
    for (const std::string& part : r.parts)
        kinds.push_back(std::stoi(part));
    // The kinds are compared in order of arrival, and kind 3 really comes before kind 2: the
    // numbers do not follow the CP order of the stories.
    EXPECT_EQ(kinds, (std::vector<int>{1, 3, 2, 4, 5, 6}));
    EXPECT_EQ(r.parts[0], "1:1");
    EXPECT_EQ(fib.GetCount(Doc::ccpHdrTxbx), 0);

    const struct
    {
        int kind;
        std::u16string text;
    } stories[] = {
        {Doc::partMainText, u"Sample text marked"}, {Doc::partMainText, u"Symbol "},
        {Doc::partFootnotes, u"Foot note"},         {Doc::partEndnotes, u"End note"},
        {Doc::partComments, u"Remark"},             {Doc::partHeaders, u"Odd header"},
        {Doc::partHeaders, u"Even header"},         {Doc::partHeaders, u"First header"},
        {Doc::partTextboxes, u"Box text"},          {Doc::partTextboxes, u"Shape text"},
    };
    // The count test guards at(): a story kind that did not arrive fails the expectation with its
    // text printed, instead of ending the test with an exception.
    for (const auto& story : stories)
        EXPECT_TRUE(r.items.count(story.kind) && Contains(r.items.at(story.kind), story.text))
            << story.kind << " " << Korv::CUnicodeString(story.text).ToUtf8();
    // A header story's guard paragraph mark is not reported.
    for (const std::u16string& header : r.items.at(Doc::partHeaders))
        EXPECT_FALSE(header.ends_with(u"\n\n"));
    // The last character read is the last of all stories.
    EXPECT_GE(parsed->parser->GetProgress(), 99);
}

TEST(DocParser, StructuresPointAtTheirCharacters)
{
    const auto parsed = ParseFixture("sample.doc");
    const CRecorder& r = parsed->recorder;
    const Doc::CParser& parser = *parsed->parser;

    std::map<std::u16string, std::u16string> bookmarks;
    for (const Doc::CBookmark& bookmark : parser.GetBookmarks())
        bookmarks[bookmark.name.Std()] = r.TextAt(bookmark.start, bookmark.end);
    EXPECT_EQ(bookmarks[u"_x"], u"text");
    EXPECT_EQ(bookmarks[u"mark"], u"marked");

    ASSERT_EQ(parser.GetCommentRanges().size(), 1u);
    const Doc::CCommentRange& range = parser.GetCommentRanges()[0];
    EXPECT_EQ(r.TextAt(range.start, range.end), u"words");

    // Note and comment references are their reference characters; shapes anchor at character 8.
    const struct
    {
        const Doc::CPlc& plc;
        int count;
        char16_t character;
    } references[] = {
        {parser.GetFootnoteReferences(), 1, 2},
        {parser.GetEndnoteReferences(), 1, 2},
        {parser.GetCommentReferences(), 1, 5},
    };
    for (const auto& reference : references)
    {
        ASSERT_EQ(reference.plc.GetCount(), reference.count);
        // at() throws when the CP was not reported, so this also demands that the reference
        // character reached the handler.
        EXPECT_EQ(r.chars.at(reference.plc.cps[0]), reference.character);
    }
    ASSERT_GE(parser.GetShapeAnchors().GetCount(), 1);
    for (int i = 0; i < parser.GetShapeAnchors().GetCount(); ++i)
        EXPECT_EQ(r.chars.at(parser.GetShapeAnchors().cps[i]), 8);
    // Every mark is reported where it is, and only marked CPs are.
    for (std::int32_t cp : r.marks)
        EXPECT_NE(parser.GetMark(cp), 0);
    for (const Doc::CBookmark& bookmark : parser.GetBookmarks())
        EXPECT_NE(std::find(r.marks.begin(), r.marks.end(), bookmark.start), r.marks.end());

    // Field marks of the main text balance, the hyperlink's code is in the text.
    int depth = 0;
    // The map iterates in CP order, so this walks the main text from front to back; CPs from
    // ccpText on belong to later stories and are skipped.
    for (const auto& [cp, c] : r.chars)
        if (cp < parser.GetFib().GetCount(Doc::ccpText))
        {
            // 0x13 begins a field and 0x15 ends it; the separator 0x14 counts as 0. A nested pair
            // runs 1, 2, 1, 0, and an end without a beginning would take depth to -1 and fail the
            // next line.
            depth += c == 0x13 ? 1 : c == 0x15 ? -1 : 0;
            EXPECT_GE(depth, 0);
        }
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(Contains(r.items.at(Doc::partMainText), u"HYPERLINK"));
}

TEST(DocParser, EveryFixtureReadsToTheEndOfItsCounts)
{
    for (const char* name : fixtureNames)
    {
        SCOPED_TRACE(name);
        const auto parsed = ParseFixture(name);
        const Doc::CFib& fib = parsed->parser->GetFib();
        std::int64_t total = 0;
        for (int index : {Doc::ccpText, Doc::ccpFtn, Doc::ccpHdd, Doc::ccpAtn, Doc::ccpEdn, Doc::ccpTxbx, Doc::ccpHdrTxbx})
            total += fib.GetCount(index);
        // Characters reported, the guard marks of header stories aside, stay inside the stories.
        ASSERT_FALSE(parsed->recorder.chars.empty());
        // CPs run on from story to story starting at 0, so a document whose counts add up to 500
        // has 499 as its highest possible CP.
        EXPECT_LT(parsed->recorder.chars.rbegin()->first, total);
        EXPECT_TRUE(Doc::IsWordBinaryFile(Korv::CUnicodeString::FromUtf8(FixturePath(name))));
    }
}

// Three ways not to be a Word file: no compound file, no file at all, and a compound file holding
// another stream. Each has to answer false; an exception would fail the test.
TEST(DocParser, IsWordBinaryFileIsFalseForOtherFiles)
{
    FrameworkTests::CTempFolder folder;
    const Korv::CUnicodeString text = folder.Write(u"a.doc", "plain text, not a compound file");
    EXPECT_FALSE(Doc::IsWordBinaryFile(text));
    EXPECT_FALSE(Doc::IsWordBinaryFile(folder.File(u"missing.doc")));
    const Korv::CUnicodeString other = folder.File(u"other.doc");
    {
        Ole::CCompoundWriter writer(other);
        writer.Root().WriteStream(u"Workbook", "not a document");
        writer.Commit();
    }
    EXPECT_FALSE(Doc::IsWordBinaryFile(other));
}

TEST(DocPreview, VisibleMainTextUpToTheLimit)
{
    const Korv::CUnicodeString path = Korv::CUnicodeString::FromUtf8(FixturePath("sample.doc"));
    // Deleted text, field codes, note references and list labels are left out; paragraph and cell
    // ends are CR LF, a row end one more: the first row has a merged cell and "down", the second
    // "x", the nested table (two cells, its row end), the cell holding it and the merged-down cell.
    const std::u16string start =
        u"Sample text markedhere.\r\nacross\r\ndown\r\n\r\nx\r\ni1\r\ni2\r\n\r\n\r\n\r\n\r\nOne\r\nOne a\r\nTwo\r\n";
    const std::u16string whole = Doc::CPreviewReader().ReadPreviewText(path, 10000).Std();
    EXPECT_TRUE(whole.starts_with(start)) << Korv::CUnicodeString(whole).ToUtf8();
    EXPECT_NE(whole.find(u"See the link and.\r\n"), std::u16string::npos);
    EXPECT_EQ(whole.find(u"gone"), std::u16string::npos);
    EXPECT_EQ(whole.find(u"Foot note"), std::u16string::npos);
    EXPECT_TRUE(whole.ends_with(u"Symbol \uF061\uF062\r\n")) << Korv::CUnicodeString(whole).ToUtf8();
    // A limited read must equal the front of the full text, with CR and LF each counted: 30 units
    // are the 25 of the first line and its CR LF, then "acros".
    for (int limit : {0, 3, 30})
        EXPECT_EQ(Doc::CPreviewReader().ReadPreviewText(path, limit).Std(), whole.substr(0, limit));
    // The framework's preview dispatch reaches it by the filter's name.
    EXPECT_EQ(Quillex::CPreviewReader().GetPreviewText(u"WordDocFilter", path, 11, nullptr), u"Sample text");
}

namespace
{
struct CDamage
{
    const char* name;
    const char* fixture;
    std::function<void(CDocStreams&)> damage;
    Korv::CError error;
    bool inStories = false; // the preview, which stops after the main text, does not meet it
};

void SetPair(CDocStreams& s, int pair, std::uint32_t fc, std::uint32_t lcb)
{
    s.fib.SetPair(pair, fc, lcb);
    StoreFib(s);
}

void SetCount(CDocStreams& s, int index, std::int32_t value)
{
    s.fib.SetCount(index, value);
    StoreFib(s);
}

// Overwrites four bytes in place, so that the offsets of the structures behind them stay valid.
// The four bytes must already exist at that position.
void PutLong(std::string& bytes, std::int64_t at, std::uint32_t value)
{
    bytes.replace(static_cast<size_t>(at), 4, Le32({value}));
}
} // namespace

// Damage the parser must refuse with its error, quickly and without reading outside the file;
// the preview and the filter refuse it alike.
TEST(DocParser, DamagedFilesAreRefused)
{
    const Korv::CError corrupt = Quillex::ERR_QLX_FILE_CORRUPT;
    const CDamage cases[] = {
        {"version 0x0112", "text.doc", [](CDocStreams& s) { s.main[2] = 0x12; s.main[3] = 0x01; },
         Quillex::ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION},
        {"encrypted", "text.doc", [](CDocStreams& s) { s.main[11] |= 0x01; }, Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
        {"Prc before the Pcdt", "text.doc",
         [](CDocStreams& s) { s.table[static_cast<size_t>(s.fib.GetFc(Doc::pairClx))] = 1; },
         Doc::ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED},
        {"ccpFtn without PlcffndTxt", "text.doc", [](CDocStreams& s) { SetCount(s, Doc::ccpFtn, 1); }, corrupt, true},
        {"negative ccpText", "text.doc", [](CDocStreams& s) { SetCount(s, Doc::ccpText, -5); }, corrupt},
        {"counts past 2^31", "sample.doc", [](CDocStreams& s) { SetCount(s, Doc::ccpEdn, 0x7FFFFFF0); }, corrupt},
        {"main text past its pieces", "text.doc",
         [](CDocStreams& s) { SetCount(s, Doc::ccpText, s.fib.GetCount(Doc::ccpText) + 1000); }, corrupt},
        {"footnote CPs falling back", "sample.doc",
         [](CDocStreams& s) { PutLong(s.table, s.fib.GetFc(Doc::pairPlcffndTxt) + 4, 0xFFFFFFF0u); }, corrupt, true},
        {"footnote CPs past their story", "sample.doc",
         [](CDocStreams& s) {
             PutLong(s.table, s.fib.GetFc(Doc::pairPlcffndTxt) + 4, static_cast<std::uint32_t>(s.fib.GetCount(Doc::ccpFtn) + 1));
         },
         corrupt, true},
        {"header story list of one CP", "sample.doc", [](CDocStreams& s) { SetPair(s, Doc::pairPlcfHdd, s.fib.GetFc(Doc::pairPlcfHdd), 4); },
         corrupt, true},
        {"text box CPs past their story", "sample.doc",
         [](CDocStreams& s) { PutLong(s.table, s.fib.GetFc(Doc::pairPlcftxbxTxt), 0x10000u); }, corrupt, true},
        {"story list outside the table", "sample.doc",
         [](CDocStreams& s) { SetPair(s, Doc::pairPlcfendTxt, static_cast<std::uint32_t>(s.table.size()) - 4, 12); }, corrupt, true},
        {"bookmark names without ends", "sample.doc",
         [](CDocStreams& s) { SetPair(s, Doc::pairPlcfBkl, 0, 0); }, corrupt},
        {"bookmark end index outside", "sample.doc",
         [](CDocStreams& s) {
             const std::int64_t fc = s.fib.GetFc(Doc::pairPlcfBkf);
             // A PLC with n entries of 4 bytes holds n + 1 CPs, 8n + 4 bytes in all: 20 bytes give
             // (20 - 4) / 8 = 2 entries. The entries begin behind the CPs, at 4 * 3 = 12.
             const std::int64_t entries = (s.fib.GetLcb(Doc::pairPlcfBkf) - 4) / 8;
             // The first two bytes of the first entry index the bookmark's end CP; 0x7FFF points
             // past the list of ends.
             s.table.replace(static_cast<size_t>(fc + 4 * (entries + 1)), 2, Le16({0x7FFF}));
         },
         corrupt},
        {"comment range tables apart", "sample.doc", [](CDocStreams& s) { SetPair(s, Doc::pairPlcfAtnBkf, 0, 0); }, corrupt},
        {"shape anchors outside the table", "sample.doc",
         [](CDocStreams& s) { SetPair(s, Doc::pairPlcSpaMom, 0xFFFFFF00u, 30); }, corrupt},
    };
    FrameworkTests::CTempFolder folder;
    for (const CDamage& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so that no damage carries over to the next.
        CDocStreams streams = LoadFixture(c.fixture);
        c.damage(streams);
        const Korv::CUnicodeString path = folder.File(u"damaged.doc");
        WriteDocFile(c.fixture, streams, path);
        CRecorder recorder;
        FrameworkTests::ExpectCheck(
            [&] {
                // Construction belongs inside the check as well, since the error may come from the
                // constructor or from Read. The recorder's pointer is valid just within this
                // lambda.
                Doc::CParser parser(recorder, path);
                recorder.parser = &parser;
                parser.Read();
            },
            c.error);
        if (!c.inStories)
            FrameworkTests::ExpectCheck([&] { Doc::CPreviewReader().ReadPreviewText(path, 1 << 20); }, c.error);
        // Through the filter, promptly.
        const auto started = std::chrono::steady_clock::now();
        FrameworkTests::ExpectCheck(
            [&] {
                auto document = FrameworkTests::NewDocument();
                Quillex::CDocFilter().Import(document.Get(), path, nullptr, nullptr);
            },
            c.error);
        // The clock starts right before the import, so just the filter is timed. A count such as
        // 0x7FFFFFF0 must be refused by comparison, not by working through it.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    }
}

TEST(DocParser, MissingTableStreamIsNotFound)
{
    CDocStreams streams = LoadFixture("text.doc");
    streams.main[11] ^= 0x02; // names the other table stream; the file keeps the first
    FrameworkTests::CTempFolder folder;
    const Korv::CUnicodeString path = folder.File(u"t.doc");
    WriteDocFile("text.doc", streams, path);
    CRecorder recorder;
    // A missing stream is reported as a file exception, unlike the check errors of the damage
    // table. Other exception types are not caught and fail the test, and ADD_FAILURE covers the
    // case that nothing is thrown.
    try
    {
        Doc::CParser parser(recorder, path);
        parser.Read();
        ADD_FAILURE();
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), 2);
    }
}
