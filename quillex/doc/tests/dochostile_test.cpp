#include "docfuzzing.h"
#include "doctestsupport.h"

#include "doc/docstructures.h"

#include <quillex/errors.h>
#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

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
    const std::filesystem::path folder = FixturePath("fuzz");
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
} // namespace
