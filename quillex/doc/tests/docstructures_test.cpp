/*
 * Tests the .doc structure classes by reading bytes, checking the fields and writing them back.
 * The bytes come either from fixture files, split into a main and a table stream with the FIB that
 * locates structures in them, or from little-endian builders that craft one structure, often with
 * a chosen defect. Writing fills a FIB with offsets and sizes, so reading the result back needs
 * the FIB of that same write. Round trips compare bytes, and refused input is checked by the error
 * it raises.
 */
#include "doc/docplc.h"
#include "doc/docstructures.h"

#include "doctestsupport.h"

#include <quillex/errors.h>
#include <testsupport/bytes.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace DocTests;
using Quillex::ERR_QLX_FILE_CORRUPT;
using TestSupport::Hex;
using TestSupport::RaisesCheck;

// Returns the table stream and leaves its offsets and sizes in fib. The bytes written through the
// second archive are handed out only when main is given; a caller that reads the data back must
// pass them as the main stream.
std::string WriteTableData(const Doc::CTableStreamData& data, Doc::CFib& fib, std::string* main = nullptr)
{
    CWriter table;
    CWriter delay;
    data.Write(table.ar, delay.ar, fib);
    if (main)
        *main = delay.Bytes();
    return table.Bytes();
}

// Read from a file, written, read again and written again: the two writes are the same bytes.
TEST(DocTableStreamData, FixturesReadWriteAndReadBackAlike)
{
    for (const char* name : fixtureNames)
    {
        SCOPED_TRACE(name);
        const CDocStreams streams = LoadFixture(name);
        Doc::CTableStreamData first;
        {
            CReader table(streams.table);
            CReader main(streams.main);
            first.Read(table.ar, main.ar, streams.fib);
        }
        // A fresh FIB, not the fixture's, so that its image holds just what this write puts there
        // and can be compared with the second write's.
        Doc::CFib fib1;
        std::string delay1;
        const std::string written1 = WriteTableData(first, fib1, &delay1);

        Doc::CTableStreamData second;
        {
            CReader table(written1);
            CReader main(delay1);
            // The offsets in fib1 count from the start of written1 and delay1, so these two
            // strings and this FIB must be used together.
            second.Read(table.ar, main.ar, fib1);
        }
        Doc::CFib fib2;
        std::string delay2;
        EXPECT_EQ(WriteTableData(second, fib2, &delay2), written1);
        EXPECT_EQ(delay2, delay1);
        EXPECT_EQ(fib2.Image(), fib1.Image());
        // Guards against a reader that finds nothing: two empty results would also write alike.
        EXPECT_FALSE(first.fonts.fonts.empty());
        EXPECT_GT(first.styleSheet.GetStyleCount(), 0);
    }
}

TEST(DocTableStreamData, FixtureStructuresHoldTheirSources)
{
    const CDocStreams streams = LoadFixture("text.doc");
    Doc::CTableStreamData data;
    CReader table(streams.table);
    CReader main(streams.main);
    data.Read(table.ar, main.ar, streams.fib);

    std::map<std::u16string, const Doc::CStyleEntry*> styles;
    // Slots of the style sheet may be null, so they are tested before the name is taken.
    for (const auto& style : data.styleSheet.styles)
        if (style)
            styles[style->name.Std()] = style.get();
    ASSERT_TRUE(styles.count(u"Base"));
    ASSERT_TRUE(styles.count(u"Derived"));
    EXPECT_EQ(styles[u"Derived"]->GetKind(), Doc::CStyleEntry::kindParagraph);
    // One UPX for paragraph properties and one for character properties.
    EXPECT_EQ(styles[u"Derived"]->GetUpxCount(), 2);
    // Two lists: bullets and the three-level numbering, each with nine levels.
    ASSERT_GE(data.lists.size(), 2u);
    for (const auto& list : data.lists)
        EXPECT_EQ(static_cast<int>(list->levels.size()), list->GetExpectedLevelCount());
    EXPECT_FALSE(data.listOverrides.empty());
    // The addresses are compared because FindList gives back the object that data.lists owns, not
    // a copy. The first override must therefore refer to the first list.
    EXPECT_EQ(&data.FindList(data.listOverrides[0]->GetLsid()), data.lists[0].get());
    // An lsid that no list carries raises instead of giving a null or a default list.
    EXPECT_TRUE(RaisesCheck([&] { data.FindList(0x7FFFFFFF); }, ERR_QLX_FILE_CORRUPT));
}

// Each PLC the FIB locates encodes back to its own bytes.
TEST(DocPlc, FixturePlcsReencodeToTheirBytes)
{
    // A PLC of n entries holds n + 1 positions of 4 bytes and then n entries, so lcb is 4 + n * (4
    // + entrySize). With entrySize 12, one entry takes 20 bytes and two take 32. Size 0 stands for
    // a PLC of positions alone.
    const struct
    {
        int pair;
        int entrySize;
    } plcs[] = {
        {Doc::pairPlcfSed, 12},       {Doc::pairPlcfBteChpx, 4},   {Doc::pairPlcfBtePapx, 4},
        {Doc::pairPlcfandRef, 30},    {Doc::pairPlcfandTxt, 0},    {Doc::pairPlcfBkf, 4},
        {Doc::pairPlcfBkl, 0},        {Doc::pairPlcSpaMom, 26},    {Doc::pairPlcftxbxTxt, 22},
        {Doc::pairPlcfFldMom, 2},     {Doc::pairPlcfAtnBkf, 4},    {Doc::pairPlcfAtnBkl, 0},
        {Doc::pairPlcfHdd, 0},
    };
    int seen = 0;
    for (const char* name : fixtureNames)
    {
        const CDocStreams streams = LoadFixture(name);
        for (const auto& plc : plcs)
        {
            const std::uint32_t lcb = streams.fib.GetLcb(plc.pair);
            // A pair with no bytes means the fixture lacks that PLC, which is normal; seen counts
            // the ones actually compared.
            if (lcb == 0)
                continue;
            SCOPED_TRACE(std::string(name) + " pair " + std::to_string(plc.pair));
            const std::string bytes = Slice(streams.table, streams.fib.GetFc(plc.pair), lcb);
            Doc::CPlc read(plc.entrySize);
            CReader ar(bytes);
            read.Read(ar.ar, lcb);
            CWriter out;
            EXPECT_EQ(read.Write(out.ar), static_cast<int>(lcb));
            EXPECT_EQ(out.Bytes(), bytes);
            ++seen;
        }
    }
    // Without this floor the test would pass even if every pair were skipped.
    EXPECT_GE(seen, 10);
}

std::string FibBase(unsigned ident, unsigned nFib, unsigned flags)
{
    // Six words fill the first 12 bytes, with the flags at offset 10; zeros make up the rest of
    // the 32-byte base.
    std::string base = Le16({ident, nFib, 0, 0x409, 0, flags});
    base.resize(32, '\0');
    return base;
}

// Counts above the largest image keep the largest, skip the rest and leave the stream after the FIB.
TEST(DocFib, CountsBeyondTheImageAreSkipped)
{
    // In the first case all four counts exceed what is kept: 32 words keep 14, 48 longs keep 22,
    // 512 pairs keep 183 and 9 new words keep 5. The second stays within the limits and has no new
    // words at all.
    const struct
    {
        unsigned csw, cslw, cbRgFcLcb, cswNew;
        int keptPairs;
    } cases[] = {
        {0x20, 0x30, 0x200, 9, 183},
        {14, 22, 93, 0, 93}, // Word 97
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cbRgFcLcb);
        std::string bytes = FibBase(0xA5EC, 0xC1, 0);
        // Appends a count word and then count * size filler bytes. Each part has its own filler,
        // so a reader that loses a part's boundary shows a foreign value in the next.
        const auto part = [&](unsigned count, int size, unsigned fill) {
            bytes += Le16({count});
            for (unsigned i = 0; i < count * size; ++i)
                bytes += static_cast<char>(fill);
        };
        part(c.csw, 2, 0x11);
        part(c.cslw, 4, 0x22);
        part(c.cbRgFcLcb, 8, 0x33);
        part(c.cswNew, 2, 0x44);
        bytes += "tail";
        Doc::CFib fib;
        CReader ar(bytes);
        fib.Read(ar.ar);
        EXPECT_EQ(fib.GetWordCount(), std::min(c.csw, 14u));
        EXPECT_EQ(fib.GetLongCount(), std::min(c.cslw, 22u));
        EXPECT_EQ(fib.GetPairCount(), c.keptPairs);
        EXPECT_EQ(fib.GetWordNewCount(), std::min(c.cswNew, 5u));
        // The reader must stand just before "tail", which means it passed the bytes it did not
        // keep. The first case has 32 + 66 + 194 + 4098 + 20 = 4410 bytes before it.
        EXPECT_EQ(static_cast<size_t>(ar.ar.GetPosition()), bytes.size() - 4);
        // Runs over every pair the image can hold: those beyond the ones read must give 0, not
        // leftover filler.
        for (int pair = 0; pair < Doc::CFib::maxPairs; ++pair)
            EXPECT_EQ(fib.GetLcb(pair), pair < c.keptPairs ? 0x33333333u : 0u) << pair;
        EXPECT_EQ(fib.GetVersionNew(), c.cswNew ? 0x4444 : 0);
    }
}

TEST(DocFib, RefusedFilesRaiseTheirErrors)
{
    // The flags 0x0101 join the encryption bit 0x0100 with the template bit 0x0001, and the
    // expected error fixes their order: encryption is reported first.
    const struct
    {
        unsigned ident, nFib, flags;
        Korv::CError error;
    } cases[] = {
        {0xA5ED, 0xC1, 0, Quillex::ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION},
        {0xA5EC, 0x112, 0, Quillex::ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION},
        {0xA5EC, 0xC1, 0x0101, Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED}, // an encrypted template
        {0xA5EC, 0xC1, 0x0001, Doc::ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED},
        {0xA5EC, 0xC1, 0x0002, Doc::ERR_QLX_DOC_AUTOTEXT_NOT_SUPPORTED},
    };
    for (const auto& c : cases)
    {
        // The four zero counts complete the FIB with empty parts, so only the base can be the
        // reason for the error.
        const std::string bytes = FibBase(c.ident, c.nFib, c.flags) + Le16({0, 0, 0, 0});
        Doc::CFib fib;
        CReader ar(bytes);
        EXPECT_TRUE(RaisesCheck([&] { fib.Read(ar.ar); }, c.error)) << c.flags;
    }
}

TEST(DocFib, DefaultsWriteTheNewFileHeader)
{
    Doc::CFib fib;
    fib.SetDefaults();
    CWriter out;
    fib.Write(out.ar);
    const std::string bytes = out.Bytes();
    // FibBase, then 14 words, 22 longs, 164 pairs and 2 new words, each behind its count.
    EXPECT_EQ(bytes.size(), 32u + 2 + 28 + 2 + 88 + 2 + 164 * 8 + 2 + 4);
    EXPECT_EQ(bytes.substr(0, 14), Le16({0xA5EC, 0xC1, 0x3AF6, 0x409, 0, 0x10F8, 0xBF}));
    // The last part is its count 2 and the words 0x10C and 0. The base still says 0xC1, so the
    // newer version number stands only here.
    EXPECT_EQ(bytes.substr(bytes.size() - 6), Le16({2, 0x10C, 0}));
    CReader ar(bytes);
    Doc::CFib back;
    back.Read(ar.ar);
    EXPECT_EQ(back.Image(), fib.Image());
}

// A new document's structures, written at even offsets with the sizes a new file has.
TEST(DocTableStreamData, EmptyDocumentWritesDefaults)
{
    Doc::CTableStreamData data;
    Doc::CFib fib;
    // The second stream is not asked for, since the checks below concern only what the FIB
    // records.
    WriteTableData(data, fib);
    EXPECT_EQ(fib.GetLcb(Doc::pairDop), 616u);
    // Without fonts only two header words remain, whereas the list names, an extended table, need
    // three: the 0xFFFF mark, the count and the extra size.
    EXPECT_EQ(fib.GetLcb(Doc::pairSttbfFfn), 4u);
    EXPECT_EQ(fib.GetLcb(Doc::pairPlfLst), 0u);
    EXPECT_EQ(fib.GetLcb(Doc::pairSttbListNames), 6u);
    EXPECT_EQ(fib.GetLcb(Doc::pairPlfLfo), 0u);
    EXPECT_NE(fib.GetLcb(Doc::pairDggInfo), 0u);
    for (int pair : {Doc::pairDop, Doc::pairSttbfFfn, Doc::pairSttbListNames, Doc::pairStshf, Doc::pairDggInfo})
        EXPECT_EQ(fib.GetFc(pair) % 2, 0) << pair;
    // Both pairs point at one style sheet, which is written once.
    EXPECT_EQ(fib.GetFc(Doc::pairStshfOrig), fib.GetFc(Doc::pairStshf));
}

TEST(DocTableStreamData, CopyToGivesTheSameStructures)
{
    const CDocStreams streams = LoadFixture("drawing.doc");
    Doc::CTableStreamData source;
    CReader table(streams.table);
    CReader main(streams.main);
    source.Read(table.ar, main.ar, streams.fib);
    Doc::CTableStreamData copy;
    source.CopyTo(copy);
    Doc::CFib fib1, fib2;
    std::string delay1, delay2;
    // Each call has its own FIB and string, so the unspecified order in which the two arguments
    // are evaluated cannot matter. The strings are compared in a separate statement, after both
    // are filled.
    EXPECT_EQ(WriteTableData(copy, fib2, &delay2), WriteTableData(source, fib1, &delay1));
    EXPECT_EQ(delay2, delay1);
}

// A style sheet: cbStshi 18 (no ftcBi, no latent styles), then a paragraph style with cupx 3,
// a slot of kind 5 and a character style.
std::string Std(unsigned kind, unsigned cupx, unsigned flags10, const std::u16string& name, const std::string& upxs)
{
    // Nine words make the 18-byte base that the sheet's header announces: kind is the second word,
    // cupx the third and flags10 the one at offset 10. The name follows with its length and a
    // closing zero.
    std::string body = Le16({0, kind, cupx, 0, 0, flags10, 0, 0, 0});
    body += Le16({static_cast<unsigned>(name.size())});
    for (char16_t c : name)
        body += Le16({c});
    body += Le16({0});
    body += upxs;
    // Only the UPX bytes can make the body odd, as everything before them is words. The padding
    // byte is counted in the length written in front.
    if (body.size() % 2)
        body += '\0';
    return Le16({static_cast<unsigned>(body.size())}) + body;
}

TEST(DocStyleSheet, ReadsWhatItKnowsAndSkipsTheRest)
{
    // The leading 4 counts the istd as well as the list, so only the last two bytes should reach
    // paragraphList.
    const std::string papx = Le16({4, 0x0FFF}) + Bytes({0x03, 0x24}); // istd, a 2-byte list
    const std::string chpx = Le16({2}) + Bytes({0x35, 0x08});
    const std::string revision = Le16({2}) + Bytes({0x36, 0x08});
    std::string head = Le16({3, 18, 1, 3, 3, 0, 0, 0, 0}); // 18 bytes: cstd 3
    std::string stsh = Le16({18}) + head;
    stsh += Std(1, 3, 0x1000, u"Body", papx + chpx + revision);
    stsh += Std(5, 0, 0, u"Odd", "");
    stsh += Std(2, 1, 0, u"Char", chpx);

    Doc::CStyleSheet sheet;
    CReader ar(stsh);
    sheet.Read(ar.ar);
    ASSERT_EQ(sheet.styles.size(), 3u);
    ASSERT_TRUE(sheet.styles[0]);
    EXPECT_EQ(sheet.styles[0]->name.Std(), u"Body");
    // The entry came with three UPXs; the revision one is read past and not kept, so the count
    // drops to 2.
    EXPECT_EQ(sheet.styles[0]->GetUpxCount(), 2);
    EXPECT_FALSE(sheet.styles[0]->HasOriginalStyle());
    EXPECT_EQ(Str(sheet.styles[0]->paragraphList), Bytes({0x03, 0x24}));
    EXPECT_EQ(Str(sheet.styles[0]->characterList), Bytes({0x35, 0x08}));
    // The unknown kind leaves a null slot instead of closing the gap, so "Char" keeps index 2.
    // Styles are referred to by index, and a shift would redirect those references.
    EXPECT_FALSE(sheet.styles[1]);
    ASSERT_TRUE(sheet.styles[2]);
    EXPECT_EQ(sheet.styles[2]->name.Std(), u"Char");
    EXPECT_TRUE(sheet.latentStyles.IsEmpty());
    // The file's header ends at byte 18, and the word after it in the sheet's larger head must
    // read as zero.
    EXPECT_EQ(Doc::GetWord(&sheet.head[18]), 0); // ftcBi
    EXPECT_EQ(sheet.GetBaseSize(), 18);

    // Written with two UPXs, it reads back the same.
    CWriter out;
    sheet.Write(out.ar);
    const std::string written = out.Bytes();
    Doc::CStyleSheet back;
    CReader again(written);
    back.Read(again.ar);
    ASSERT_TRUE(back.styles[0]);
    EXPECT_EQ(Str(back.styles[0]->paragraphList), Bytes({0x03, 0x24}));
    EXPECT_EQ(back.styles[0]->GetUpxCount(), 2);
    CWriter out2;
    back.Write(out2.ar);
    // The first write already dropped the revision UPX and the odd slot's content, so it is
    // compared with the second write and not with the crafted input.
    EXPECT_EQ(out2.Bytes(), written);
}

TEST(DocStyleSheet, BrokenEntriesAreCorrupt)
{
    // A sound header for one style with an 18-byte base, so the first four cases can fail only in
    // the entry that follows.
    const std::string head = Le16({18}) + Le16({1, 18, 0, 0, 0, 0, 0, 0, 0});
    const std::string chpx = Le16({2}) + Bytes({0x35, 0x08});
    const std::string cases[] = {
        head + Std(1, 1, 0, u"A", chpx),                           // cupx 1 for a paragraph style
        head + Std(2, 1, 0, u"A", chpx + chpx),                    // more bytes than the UPXs
        head + Std(2, 2, 0, u"A", chpx + Le16({3}) + "abc"),       // an odd revision UPX
        head + Std(2, 1, 0, u"A", Le16({40}) + "ab"),               // a UPX past its STD
        Le16({30}) + Le16({1, 18, 0, 0, 0, 0, 0, 0, 0, 0}) + Le16({3}), // cbLSD 3
    };
    for (const std::string& bytes : cases)
    {
        Doc::CStyleSheet sheet;
        CReader ar(bytes);
        EXPECT_TRUE(RaisesCheck([&] { Doc::ReadOrCorrupt([&] { sheet.Read(ar.ar); }); }, ERR_QLX_FILE_CORRUPT))
            << Hex(bytes);
    }
}

TEST(DocStrings, StringTables)
{
    // Extended and 8-bit tables; cbExtra 2 is corrupt.
    Doc::CStringArray strings;
    // The 0xFFFF mark makes this an extended table: count 2, no extra bytes, then "ab" and an
    // empty string, each behind a length word.
    CReader extended(Le16({0xFFFF, 2, 0, 2, 'a', 'b', 0}));
    Doc::ReadSttb(strings, extended.ar);
    // Without the mark the first word is the count itself, and the string has a one-byte length
    // and 8-bit characters.
    CReader narrow(Le16({1, 0}) + Bytes({3}) + "xyz");
    Doc::ReadSttb(strings, narrow.ar);
    // Reading appends: two strings from the first table and one from the second.
    ASSERT_EQ(strings.GetSize(), 3);
    EXPECT_EQ(strings[0].Std(), u"ab");
    EXPECT_EQ(strings[1].Std(), u"");
    EXPECT_EQ(strings[2].Std(), u"xyz");
    CReader extra(Le16({0xFFFF, 1, 2, 0, 0, 0}));
    EXPECT_TRUE(RaisesCheck([&] { Doc::ReadSttb(strings, extra.ar); }, ERR_QLX_FILE_CORRUPT));

    CWriter out;
    // The sum is 22 bytes for exactly three strings, so the refused table above added none. "xyz"
    // now takes two bytes per character, as the writer uses the extended form.
    EXPECT_EQ(Doc::WriteSttb(strings, out.ar), 6 + (2 + 4) + 2 + (2 + 6));
    CReader back(out.Bytes());
    Doc::CStringArray read;
    Doc::ReadSttb(read, back.ar);
    EXPECT_EQ(read.GetSize(), 3);
    EXPECT_EQ(read[2].Std(), u"xyz");

    Korv::CUnicodeString s;
    // Length 1, the character, and then 1 where the closing zero belongs.
    CReader badTerminator(Le16({1, 'a', 1}));
    EXPECT_TRUE(RaisesCheck([&] { Doc::ReadXst(3, s, badTerminator.ar); }, ERR_QLX_FILE_CORRUPT));
    CReader terminated(Le16({'h', 'i', 0, 'x'}));
    EXPECT_EQ(Doc::ReadXst(1, s, terminated.ar).Std(), u"hi");
    // Form 1 has no length and stops at the zero, which it consumes: three words are 6 bytes, and
    // the "x" stays unread.
    EXPECT_EQ(terminated.ar.GetPosition(), 6);
}

TEST(DocPieceTable, PiecesDescribeTheirText)
{
    // Two pieces: 8-bit text at 0x200 (fc 0x40000400) and 16-bit text at 0x800.
    std::string pcd1 = Le16({0}) + Le32({0x40000400}) + Le16({0});
    std::string pcd2 = Le16({0}) + Le32({0x800}) + Le16({0});
    const std::string bytes = Le32({0, 10, 15}) + pcd1 + pcd2;
    Doc::CPieceTable pieces;
    CReader ar(bytes);
    // The last argument is the size of the main stream, the bound for each piece's text.
    pieces.Read(ar.ar, static_cast<int>(bytes.size()), 0x1000);
    const Doc::CPiece first = pieces.GetPiece(3);
    // The bit 0x40000000 marks 8-bit text and the remaining 0x400 is twice the offset, hence
    // 0x200.
    EXPECT_EQ(first.fcStart, 0x200);
    EXPECT_EQ(first.fcEnd, 0x200 + 10);
    EXPECT_EQ(first.bytesPerChar, 1);
    const Doc::CPiece second = pieces.GetPiece(14);
    EXPECT_EQ(second.fcStart, 0x800);
    // Positions 10 to 15 are five characters of two bytes, so this piece is also 10 bytes long.
    EXPECT_EQ(second.fcEnd, 0x800 + 10);
    EXPECT_EQ(second.cpStart, 10);
    // The pieces cover 0 to 14; the closing position 15 already lies outside.
    for (int cp : {-1, 15})
        EXPECT_TRUE(RaisesCheck([&] { pieces.FindPiece(cp); }, ERR_QLX_FILE_CORRUPT)) << cp;
    CWriter out;
    EXPECT_EQ(pieces.Write(out.ar), static_cast<int>(bytes.size()));
    EXPECT_EQ(out.Bytes(), bytes);
}

TEST(DocPieceTable, BadTablesAreCorrupt)
{
    // An 8-bit piece at 0x200. In the fourth case its 0x1000 characters would end at 0x1200, past
    // the 0x1000 bytes of the main stream; in the last, ten 16-bit characters from 0xFFC would end
    // at 0x1010.
    const std::string pcd = Le16({0}) + Le32({0x40000400}) + Le16({0});
    const std::string cases[] = {
        Le32({0, 10, 15}) + pcd.substr(0, 3),                    // a PlcPcd of 15 bytes
        Le32({0, 10, 10}) + pcd + pcd,                           // CPs that do not ascend
        Le32({0, 10, 5}) + pcd + pcd,                            // overlapping pieces
        Le32({0, 0x1000}) + pcd,                                 // text past the main stream
        Le32({0, 10}) + Le16({0}) + Le32({0xFFC}) + Le16({0}),   // 16-bit text past its end
    };
    for (const std::string& bytes : cases)
    {
        Doc::CPieceTable pieces;
        CReader ar(bytes);
        EXPECT_TRUE(RaisesCheck([&] { pieces.Read(ar.ar, static_cast<int>(bytes.size()), 0x1000); },
                                ERR_QLX_FILE_CORRUPT))
            << bytes.size();
    }
}

TEST(DocSectionTable, SectionsReadWriteAndFind)
{
    Doc::CSectionTable sections;
    const Doc::CByteList sepx = List(Bytes({0x0B, 0x30, 0x01}));
    // The first argument is the position where the section ends, so the two sections cover 0 to 19
    // and 20 to 39.
    sections.AddSection(20, &sepx);
    sections.AddSection(40, nullptr);
    CWriter main;
    main.ar << std::uint32_t{0}; // the SEPXs go where the main stream stands
    CWriter table;
    // Three positions and two 12-byte entries, 36 bytes; the SEPX itself goes to the main stream
    // and is not counted.
    EXPECT_EQ(sections.Write(main.ar, table.ar), 4 * 3 + 12 * 2);
    const std::string mainBytes = main.Bytes();
    const std::string tableBytes = table.Bytes();

    Doc::CSectionTable back;
    CReader tableIn(tableBytes);
    CReader mainIn(mainBytes);
    back.Read(tableIn.ar, mainIn.ar, static_cast<int>(tableBytes.size()));
    ASSERT_EQ(back.GetCount(), 2);
    ASSERT_TRUE(back.FindSection(0));
    EXPECT_EQ(Str(*back.FindSection(19)), Str(sepx));
    // The second section was added without properties, which comes back as null and not as an
    // empty list.
    EXPECT_FALSE(back.FindSection(25));
    EXPECT_FALSE(back.FindSection(1000)); // clamped to the last section
    EXPECT_TRUE(RaisesCheck([&] { back.FindSection(-1); }, ERR_QLX_FILE_CORRUPT));

    // A SEPX whose cb runs past the main stream.
    const std::string shortMain = Le16({0, 0, 50}) + "ab";
    // The table still points at offset 4, where the shortened stream has a cb of 50 with only two
    // bytes behind it.
    CReader tableAgain(tableBytes);
    CReader mainShort(shortMain);
    Doc::CSectionTable hostile;
    EXPECT_TRUE(RaisesCheck([&] { hostile.Read(tableAgain.ar, mainShort.ar, static_cast<int>(tableBytes.size())); },
                            ERR_QLX_FILE_CORRUPT));
}
} // namespace
