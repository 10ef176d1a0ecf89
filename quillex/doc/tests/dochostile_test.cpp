#include "docfuzzing.h"
#include "doctestsupport.h"

#include "doc/docfilter.h"
#include "doc/docplc.h"
#include "doc/docstructures.h"
#include "plaintext/plaintextfilter.h"
#include "frameworktestsupport.h"
#include "textfiltertestsupport.h"

#include <quillex/errors.h>
#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

#include <text/body.h>
#include <text/document.h>
#include <text/position.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace
{
using namespace DocTests;
using Quillex::ERR_QLX_FILE_CORRUPT;
using TestSupport::RaisesCheck;

DocFuzzing::CInput InputOf(const CDocStreams& streams)
{
    return {streams.main, streams.table, streams.data};
}

// A fixture's streams read as they are: everything read writes back alike.
TEST(DocHostile, FixturesWriteBackAlike)
{
    for (const char* name : fixtureNames)
        EXPECT_EQ(DocFuzzing::ReadAndWriteBack(InputOf(LoadFixture(name))), "") << name;
}

// The table stream cut at every byte: only the refusals of damaged files, and quickly.
TEST(DocHostile, TableStreamCutAtEveryByte)
{
    for (const char* name : {"text.doc", "drawing.doc"})
    {
        SCOPED_TRACE(name);
        const CDocStreams streams = LoadFixture(name);
        const auto start = std::chrono::steady_clock::now();
        for (size_t length = 0; length < streams.table.size(); ++length)
        {
            DocFuzzing::CInput input = InputOf(streams);
            input.table.resize(length);
            EXPECT_EQ(DocFuzzing::ReadAndWriteBack(input), "") << length;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    }
}

// Pairs of the FIB that point outside the table stream, or at structures too short for
// themselves, are damaged files before anything is allocated or read.
TEST(DocHostile, PairsOutsideTheirStreamAreCorrupt)
{
    const CDocStreams streams = LoadFixture("text.doc");
    const std::uint32_t tableLength = static_cast<std::uint32_t>(streams.table.size());
    const struct
    {
        const char* name;
        int pair;
        std::uint32_t fc;
        std::uint32_t lcb;
    } cases[] = {
        {"DOP past the end", Doc::pairDop, tableLength - 10, 616},
        {"DOP at a negative fc", Doc::pairDop, 0x80000000u, 616},
        {"DOP of 83 bytes", Doc::pairDop, 0, 83},
        {"fonts with a huge lcb", Doc::pairSttbfFfn, 0, 0xFFFFFFF0u},
        {"style sheet wrapping 32 bits", Doc::pairStshf, 0xFFFFFF00u, 0x200},
        {"lists past the end", Doc::pairPlfLst, tableLength, 2},
        {"drawings past the end", Doc::pairDggInfo, 8, tableLength},
        {"controls past the end", Doc::pairPlcocx, tableLength - 1, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Doc::CFib fib = streams.fib;
        fib.SetPair(c.pair, c.fc, c.lcb);
        Doc::CTableStreamData data;
        CReader table(streams.table);
        CReader main(streams.main);
        EXPECT_TRUE(RaisesCheck([&] { data.Read(table.ar, main.ar, fib); }, ERR_QLX_FILE_CORRUPT));
    }
}

// Counts inside structures that claim more than their structure holds.
TEST(DocHostile, CountsBeyondTheirStructureAreCorrupt)
{
    const std::string lists = Le16({0xFFFF}) + std::string(28, '\0');
    const std::string overrides = Le32({0x10000000}) + std::string(16, '\0');
    const std::string fonts = Le16({0x7FFF, 0}) + Bytes({40}) + std::string(39, '\0');
    const std::string names = Le16({0xFFFF, 0x7FFF, 0}) + Le16({2, 'a'});
    const struct
    {
        const char* name;
        std::function<void(Korv::CArchive&)> read;
        std::string bytes;
    } cases[] = {
        {"list definitions", [](Korv::CArchive& ar) { Doc::CTableStreamData d; d.ReadLists(ar); }, lists},
        {"list overrides", [](Korv::CArchive& ar) { Doc::CTableStreamData d; d.ReadListOverrides(ar); }, overrides},
        {"fonts", [](Korv::CArchive& ar) { Doc::CFontTable t; t.Read(ar); }, fonts},
        {"string table", [](Korv::CArchive& ar) { Doc::CStringArray s; Doc::ReadSttb(s, ar); }, names},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CReader ar(c.bytes);
        EXPECT_TRUE(RaisesCheck([&] { Doc::ReadOrCorrupt([&] { c.read(ar.ar); }); }, ERR_QLX_FILE_CORRUPT));
    }
}

// What the fuzz target found, replayed: each must pass cleanly.
// The importer over the sample's streams cut short or with bytes flipped: it imports or refuses
// the file as damaged, nothing else.
TEST(DocHostile, ImportOfDamagedStreams)
{
    const CDocStreams sample = LoadFixture("sample.doc");
    const DocFuzzing::CInput whole{sample.main, sample.table, sample.data};
    for (std::string DocFuzzing::CInput::*stream : {&DocFuzzing::CInput::main, &DocFuzzing::CInput::table})
        for (size_t at = 0; at < (whole.*stream).size(); at += 97)
        {
            SCOPED_TRACE(at);
            DocFuzzing::CInput cut = whole;
            (cut.*stream).resize(at);
            EXPECT_NO_THROW(DocFuzzing::ImportStreams(cut));
            DocFuzzing::CInput flipped = whole;
            (flipped.*stream)[at] = static_cast<char>(~(flipped.*stream)[at]);
            EXPECT_NO_THROW(DocFuzzing::ImportStreams(flipped));
        }
}

TEST(DocHostile, FuzzFindingsReplay)
{
    const std::filesystem::path folder = FrameworkTests::FuzzFixture("doc").ToUtf8();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().filename() == "README.md")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = TestSupport::ReadFile(entry.path().string());
        const DocFuzzing::CInput input =
            DocFuzzing::Split(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(DocFuzzing::ReadAndWriteBack(input), "");
        EXPECT_NO_THROW(DocFuzzing::ImportStreams(input));
    }
}
// The nesting fixture's 70 page fields ("\x13 PAGE \x141\x15" each) and 70 comments, nested
// deeper than archives and the writer recurse: within the bound they import, past it the filter
// refuses the file quickly.
constexpr int pageFields = 70;

void PutChar(std::string& main, size_t at, char16_t c)
{
    main[at] = static_cast<char>(c & 0xFF);
    main[at + 1] = static_cast<char>(c >> 8);
}

// The first `deep` page fields get a field begin for their separator and end, so that each
// opens three fields inside its code; the last `deep` close three each instead.
CDocStreams NestFields(int deep)
{
    CDocStreams s = LoadFixture("nesting.doc");
    const std::u16string code = u"\x13 PAGE \x14";
    const std::string pattern(reinterpret_cast<const char*>(code.data()), code.size() * 2);
    std::vector<size_t> fields;
    for (size_t at = s.main.find(pattern); at != std::string::npos; at = s.main.find(pattern, at + 2))
        if (at % 2 == 0)
            fields.push_back(at);
    // The first page field is the one inside the hyperlink.
    EXPECT_EQ(fields.size(), size_t{pageFields + 1});
    fields.erase(fields.begin());
    // The field table: the hyperlink, its page field and the page reference come first.
    const size_t plc = static_cast<size_t>(s.fib.GetFc(Doc::pairPlcfFldMom));
    const size_t entries = (static_cast<size_t>(s.fib.GetLcb(Doc::pairPlcfFldMom)) - 4) / 6;
    EXPECT_EQ(entries, size_t{9 + 3 * pageFields});
    const auto setEntry = [&](size_t index, char16_t c) {
        s.table[plc + 4 * (entries + 1) + 2 * index] = static_cast<char>(c);
        s.table[plc + 4 * (entries + 1) + 2 * index + 1] = c == 0x13 ? 33 : 0;
    };
    for (int i = 0; i < deep; ++i)
        for (const auto& [field, c] : {std::pair{i, char16_t{0x13}}, std::pair{pageFields - 1 - i, char16_t{0x15}}})
        {
            const size_t separator = fields[static_cast<size_t>(field)] + code.size() * 2 - 2;
            PutChar(s.main, separator, c);
            PutChar(s.main, separator + 4, c);
            if (field == i)
            {
                EXPECT_EQ(s.main.substr(separator + 2, 2), std::string("1\0", 2));
            }
            setEntry(9 + 3 * static_cast<size_t>(field) + 1, c);
            setEntry(9 + 3 * static_cast<size_t>(field) + 2, c);
        }
    return s;
}

// The comments after the first reply each to the one before, up to `depth` deep.
CDocStreams ChainReplies(int depth)
{
    CDocStreams s = LoadFixture("nesting.doc");
    const size_t extra = static_cast<size_t>(s.fib.GetFc(Doc::pairAtrdExtra));
    EXPECT_EQ(s.fib.GetLcb(Doc::pairAtrdExtra), 18u * pageFields);
    for (int i = 1; i < pageFields; ++i)
    {
        const bool reply = i <= depth;
        const std::string fields = Le32({reply ? 1u : 0u, reply ? 0xFFFFFFFFu : 0u});
        s.table.replace(extra + 18 * static_cast<size_t>(i) + 6, fields.size(), fields);
    }
    return s;
}

TEST(DocHostile, FieldsAndRepliesNestAtMost64Deep)
{
    const struct
    {
        const char* name;
        CDocStreams streams;
        bool imports;
    } cases[] = {
        // Three fields deep per changed field, one more for the unchanged ones between.
        {"fields 64 deep", NestFields(21), true},
        {"fields 67 deep", NestFields(22), false},
        {"fields 106 deep", NestFields(35), false},
        {"replies 64 deep", ChainReplies(64), true},
        {"replies 65 deep", ChainReplies(65), false},
        {"replies 69 deep", ChainReplies(69), false},
    };
    FrameworkTests::CTempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Korv::CUnicodeString path = folder.File(u"nested.doc");
        WriteDocFile("nesting.doc", c.streams, path);
        auto document = FrameworkTests::NewDocument();
        Quillex::CDocFilter filter;
        const auto start = std::chrono::steady_clock::now();
        if (c.imports)
            EXPECT_NO_THROW(filter.Import(document.Get(), path, nullptr, nullptr));
        else
            EXPECT_TRUE(RaisesCheck([&] { filter.Import(document.Get(), path, nullptr, nullptr); }, ERR_QLX_FILE_CORRUPT));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}
} // namespace

namespace
{
// Our own file of one paragraph of `characters` characters, its main text then split into one
// piece per character: every piece names the same bytes as before, so the text stays the same.
CDocStreams SplitIntoPieces(const FrameworkTests::CTempFolder& folder, int characters, int& pieces)
{
    std::string text;
    for (int i = 0; i < characters; ++i)
        text += static_cast<char>('a' + i % 26);
    auto source = FrameworkTests::NewDocument();
    Quillex::CreatePlainTextFilter()->Import(source.Get(), folder.Write(u"pieces.txt", Korv::CString(text.c_str())), nullptr,
                                             nullptr);
    const Korv::CUnicodeString written = folder.File(u"written.doc");
    Quillex::CDocFilter().Export(source.Get(), written, nullptr, nullptr);
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(written);
    CDocStreams s;
    s.main = ReadStream(file.Root(), u"WordDocument");
    s.table = ReadStream(file.Root(), u"0Table");
    s.data = ReadStream(file.Root(), u"Data");
    {
        Quillex::CMemoryFileBuffer fibIn(s.main.data(), static_cast<int>(s.main.size()));
        Korv::CArchive ar(&fibIn, Korv::CArchive::load);
        s.fib.Read(ar);
    }
    Quillex::CMemoryFileBuffer buffer(s.table.data(), static_cast<int>(s.table.size()));
    Korv::CArchive table(&buffer, Korv::CArchive::load);
    DocFuzzing::SeekPair(table, s.fib, Doc::pairClx);
    std::uint8_t type = 0;
    std::int32_t length = 0;
    table >> type >> length;
    EXPECT_EQ(type, 2);
    Doc::CPieceTable original;
    original.Read(table, length, static_cast<std::int64_t>(s.main.size()));
    Doc::CPieceTable split;
    for (int i = 0; i < original.GetCount(); ++i)
    {
        const Doc::CPiece piece = original.GetPieceAt(i);
        for (std::int32_t cp = piece.cpStart; cp < piece.cpEnd; ++cp)
        {
            std::uint8_t pcd[Doc::CPieceTable::pcdSize];
            std::copy(original.GetPcd(i), original.GetPcd(i) + Doc::CPieceTable::pcdSize, pcd);
            const std::uint32_t fc = Doc::GetLong(pcd + 2);
            // Two bytes a character, and two fc units a character of an 8-bit piece too.
            Doc::SetLong(pcd + 2, fc + static_cast<std::uint32_t>(cp - piece.cpStart) * 2);
            split.AddPiece(cp + 1, pcd);
        }
    }
    pieces = split.GetCount();
    Korv::CMemoryFile out(1024);
    Korv::CArchive ar(&out, Korv::CArchive::store);
    ar << std::uint8_t{2} << static_cast<std::int32_t>((split.GetCps().GetSize() + 2 * split.GetCount()) * 4);
    split.Write(ar);
    ar.Close();
    const std::uint32_t fc = static_cast<std::uint32_t>(s.table.size());
    const Korv::CString bytes = out.ToString();
    s.table += bytes.Std();
    s.fib.SetPair(Doc::pairClx, fc, static_cast<std::uint32_t>(bytes.Length()));
    Korv::CMemoryFile fibOut(1024);
    Korv::CArchive fibAr(&fibOut, Korv::CArchive::store);
    s.fib.Write(fibAr);
    fibAr.Close();
    const std::string fibBytes = fibOut.ToString().Std();
    s.main.replace(0, fibBytes.size(), fibBytes);
    return s;
}
} // namespace

// Thousands of pieces in one paragraph cost no more than their text: at 10,000 pieces each one
// once cost the whole paragraph.
TEST(DocHostile, OneCharacterPiecesImportInLinearTime)
{
    constexpr int characters = 30000;
    int pieces = 0;
    FrameworkTests::CTempFolder folder;
    const CDocStreams split = SplitIntoPieces(folder, characters, pieces);
    EXPECT_GT(pieces, characters);
    const Korv::CUnicodeString path = folder.File(u"pieces.doc");
    WriteDocFile("text.doc", split, path);
    auto document = FrameworkTests::NewDocument();
    const auto start = std::chrono::steady_clock::now();
    Quillex::CDocFilter().Import(document.Get(), path, nullptr, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    Korv::CPtr<Text::ITextRange> body = document->GetBody()->GetRange();
    const std::string text = document->GetText(body->GetStart(), body->GetEnd(), 0).ToUtf8();
    ASSERT_GE(text.size(), static_cast<size_t>(characters));
    EXPECT_EQ(text.substr(0, 27), "abcdefghijklmnopqrstuvwxyza");
    EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), static_cast<size_t>(characters));
}
