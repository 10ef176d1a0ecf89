#include "doc/docbintables.h"
#include "doc/docproperties.h"

#include "doctestsupport.h"

#include <quillex/errors.h>
#include <testsupport/bytes.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace DocTests;
using Quillex::ERR_QLX_FILE_CORRUPT;
using TestSupport::Hex;
using TestSupport::RaisesCheck;

struct CSprm
{
    unsigned code;
    int size;
};

// Every sprm a walk uses, until its end.
std::vector<CSprm> Walk(const std::string& bytes)
{
    const Doc::CByteList list = List(bytes);
    Doc::CSprmIterator it(list);
    std::vector<CSprm> sprms;
    for (int position = 0;;)
    {
        const int operand = it.Next(position);
        if (it.AtEnd())
            break;
        sprms.push_back({it.code, it.operandSize});
        position = operand + it.operandSize;
    }
    return sprms;
}

TEST(DocSprms, WalksDecodeEachOperandSize)
{
    const struct
    {
        std::string list;
        std::vector<unsigned> codes;
        std::vector<int> sizes;
    } cases[] = {
        {Bytes({0x35, 0x08, 1, 0x03, 0x24, 1}), {0x0835, 0x2403}, {1, 1}},
        {Bytes({0x1F, 0x84, 2, 0}), {0x841F}, {2}},
        {Bytes({0x36, 0x08, 1}) + Bytes({0x10, 0x64, 1, 2, 3}), {0x0836}, {1}}, // a truncated 4-byte sprm
        {Bytes({0x08, 0xD6}) + Le16({0x11}) + std::string(16, 'x'), {0xD608}, {16}},
        {Bytes({0x15, 0xC6, 3, 0, 1, 9}), {0xC615}, {3}},
        // sprmPChgTabs with cb 255: nDel 1 (4 bytes), nAdd 2 (6 bytes): 12 bytes.
        {Bytes({0x15, 0xC6, 255, 1, 0, 0, 0, 0, 2, 1, 1, 1, 1, 1, 1}), {0xC615}, {12}},
        // nAdd would lie past the list: the walk ends.
        {Bytes({0x15, 0xC6, 255, 5, 0, 0}), {}, {}},
        {Bytes({0x03, 0x24, 1}) + Bytes({0x07, 0x64, 4}) + Le16({0}), {0x2403}, {1}}, // a 1-byte prefix past the end
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Hex(c.list));
        const std::vector<CSprm> sprms = Walk(c.list);
        ASSERT_EQ(sprms.size(), c.codes.size());
        for (size_t i = 0; i < sprms.size(); ++i)
        {
            EXPECT_EQ(sprms[i].code, c.codes[i]);
            EXPECT_EQ(sprms[i].size, c.sizes[i]);
        }
    }
}

TEST(DocSprms, CorruptListsAreRefused)
{
    const std::string cases[] = {
        Bytes({0x35, 0x08}),                         // a code without its operand
        Bytes({0x35}),                               // half a code
        Bytes({0x35, 0x08, 1, 0x35, 0x08}),          // two bytes left after a sprm
        Bytes({0x08, 0xD6}) + Le16({0}) + "abcd",    // a 16-bit prefix of 0
    };
    for (const std::string& list : cases)
        EXPECT_TRUE(RaisesCheck([&] { Walk(list); }, ERR_QLX_FILE_CORRUPT)) << Hex(list);
}

TEST(DocSprms, AppendedOperandsReadBack)
{
    // The tab operand of a cb-255 sprmPChgTabs is written again with cb 12.
    const std::string operand = Bytes({1, 0, 0, 0, 0, 2, 1, 1, 1, 1, 1, 1});
    Doc::CByteList list;
    Doc::AppendSprmOperand(list, Doc::sprmPChgTabs, reinterpret_cast<const std::uint8_t*>(operand.data()), 12);
    EXPECT_EQ(Str(list), Bytes({0x15, 0xC6, 12}) + operand);
    Doc::AppendSprmOperand(list, Doc::sprmTableList, reinterpret_cast<const std::uint8_t*>("abc"), 3);
    Doc::AppendSprm(list, 0x6646, 0x11223344);
    Doc::AppendSprm(list, 0x2403, 0x101);
    const std::vector<CSprm> sprms = Walk(Str(list));
    ASSERT_EQ(sprms.size(), 4u);
    EXPECT_EQ(sprms[0].size, 12);
    EXPECT_EQ(sprms[1].code, 0xCFFFu);
    EXPECT_EQ(sprms[1].size, 3);
    EXPECT_EQ(sprms[3].size, 1);
    EXPECT_EQ(Str(list).substr(list.GetSize() - 9), Bytes({0x46, 0x66, 0x44, 0x33, 0x22, 0x11, 0x03, 0x24, 0x01}));

    Doc::CByteList huge;
    Doc::AppendSprm(huge, 0x6646, 0xFFFFFFF0);
    EXPECT_EQ(Doc::GetFirstSprmLongOperand(huge), -16);
    EXPECT_EQ(Doc::GetFirstSprmLongOperand(Doc::CByteList()), -1);
    EXPECT_EQ(Doc::GetFirstSprmLongOperand(List(Bytes({0x03, 0x24, 1}))), -1);
}

struct CPages
{
    std::string main;
    std::string table;
    std::string data;
};

template <class T> CPages WritePages(const T& bins, bool withData)
{
    CWriter main;
    CWriter table;
    CWriter data;
    if constexpr (std::is_same_v<T, Doc::CChpxBinTable>)
        bins.Write(main.ar, table.ar);
    else
        bins.Write(main.ar, table.ar, withData ? &data.ar : nullptr);
    return {main.Bytes(), table.Bytes(), data.Bytes()};
}

Doc::CChpxBinTable ReadChpx(const CPages& pages)
{
    Doc::CChpxBinTable bins;
    CReader main(pages.main);
    CReader table(pages.table);
    bins.Read(main.ar, table.ar, static_cast<int>(pages.table.size()));
    return bins;
}

Doc::CPapxBinTable ReadPapxTable(const CPages& pages)
{
    Doc::CPapxBinTable bins;
    CReader main(pages.main);
    CReader table(pages.table);
    CReader data(pages.data);
    bins.Read(main.ar, table.ar, &data.ar, static_cast<int>(pages.table.size()));
    return bins;
}

// The fixtures' pages decode and encode to the same runs; our pages read back to what we wrote.
TEST(DocBinTables, FixturePagesRoundTrip)
{
    for (const char* name : fixtureNames)
    {
        SCOPED_TRACE(name);
        const CDocStreams streams = LoadFixture(name);
        const CPages source{streams.main, Slice(streams.table, streams.fib.GetFc(Doc::pairPlcfBteChpx),
                                                streams.fib.GetLcb(Doc::pairPlcfBteChpx)),
                            streams.data};
        const Doc::CChpxBinTable chpx = ReadChpx(source);
        ASSERT_GT(chpx.GetRunCount(), 0);
        const CPages written = WritePages(chpx, false);
        const Doc::CChpxBinTable back = ReadChpx(written);
        EXPECT_EQ(back.fcs.GetSize(), chpx.fcs.GetSize());
        for (int i = 0; i < chpx.GetRunCount(); ++i)
            EXPECT_EQ(Str(back.runs[i]), Str(chpx.runs[i])) << i;
        EXPECT_EQ(WritePages(back, false).main, written.main);

        const CPages papxSource{streams.main, Slice(streams.table, streams.fib.GetFc(Doc::pairPlcfBtePapx),
                                                    streams.fib.GetLcb(Doc::pairPlcfBtePapx)),
                                streams.data};
        const Doc::CPapxBinTable papx = ReadPapxTable(papxSource);
        ASSERT_GT(papx.GetRunCount(), 0);
        const CPages papxWritten = WritePages(papx, true);
        const Doc::CPapxBinTable papxBack = ReadPapxTable(papxWritten);
        ASSERT_EQ(papxBack.GetRunCount(), papx.GetRunCount());
        for (int i = 0; i < papx.GetRunCount(); ++i)
        {
            EXPECT_EQ(papxBack.fcs[i], papx.fcs[i]);
            EXPECT_EQ(papxBack.runs[i].istd, papx.runs[i].istd);
            EXPECT_EQ(Str(papxBack.runs[i].list), Str(papx.runs[i].list)) << i;
        }
        const CPages again = WritePages(papxBack, true);
        EXPECT_EQ(again.main, papxWritten.main);
        EXPECT_EQ(again.data, papxWritten.data);
    }
}

TEST(DocBinTables, FindRunAnswersTheRunHoldingAnFc)
{
    Doc::CChpxBinTable bins;
    EXPECT_FALSE(bins.FindRun(0).list);
    bins.AddRun(100, List(Bytes({0x35, 0x08, 1})));
    bins.AddRun(200, Doc::CByteList());
    EXPECT_EQ(bins.FindRun(99).end, 100);
    EXPECT_EQ(bins.FindRun(100).first, 100);
    EXPECT_EQ(bins.FindRun(5000).first, 100); // past the last FC: the last run
    EXPECT_FALSE(bins.FindRun(-1).list);
}

// A page image of crun runs: FCs, then rgb (or BX) bytes, then what the caller puts at offsets.
std::string Page(const std::vector<unsigned>& fcs, const std::string& afterFcs, int crun,
                 const std::vector<std::pair<int, std::string>>& at = {})
{
    std::string page(Doc::pageSize, '\0');
    std::string head;
    for (unsigned fc : fcs)
        head += Le32({fc});
    head += afterFcs;
    page.replace(0, head.size(), head);
    for (const auto& [offset, bytes] : at)
        page.replace(static_cast<size_t>(offset), bytes.size(), bytes);
    page[511] = static_cast<char>(crun);
    return page;
}

CPages OnePage(const std::string& page, unsigned firstFc = 0, unsigned endFc = 0x400)
{
    // The page at number 1, and a bin table naming it.
    return {std::string(Doc::pageSize, '\0') + page, Le32({firstFc, endFc, 1}), std::string()};
}

TEST(DocBinTables, CrafterCharacterPages)
{
    // crun 0: no run, its first FC replaces the end before.
    const Doc::CChpxBinTable empty = ReadChpx(OnePage(Page({0x300}, "", 0)));
    EXPECT_EQ(empty.GetRunCount(), 0);
    ASSERT_EQ(empty.fcs.GetSize(), 1);
    EXPECT_EQ(empty.fcs[0], 0x300);
    // rgb 0: a run without properties.
    const Doc::CChpxBinTable none = ReadChpx(OnePage(Page({0x300, 0x310, 0x320}, Bytes({0, 0x80}), 2,
                                                           {{0x100, Bytes({2, 0x35, 0x08})}})));
    ASSERT_EQ(none.GetRunCount(), 2);
    EXPECT_TRUE(none.runs[0].IsEmpty());
    EXPECT_EQ(Str(none.runs[1]), Bytes({0x35, 0x08}));
}

TEST(DocBinTables, HostilePagesAreCorrupt)
{
    const std::string chpx[] = {
        Page({0x300, 0x310}, Bytes({0xFF}), 1, {{510, Bytes({5})}}),        // a CHPX past byte 511
        Page({0x300, 0x200}, Bytes({0}), 1),                                // FCs that fall back
        Page({0x300}, "", 120),                                             // FCs and rgb past 511
    };
    for (const std::string& page : chpx)
        EXPECT_TRUE(RaisesCheck([&] { ReadChpx(OnePage(page)); }, ERR_QLX_FILE_CORRUPT));
    // The same page twice, a page past the main stream, a PLC of a bad length.
    const std::string page = Page({0x300, 0x310}, Bytes({0}), 1);
    const CPages twice{std::string(Doc::pageSize, '\0') + page, Le32({0, 0x310, 0x400, 1, 1}), {}};
    const CPages outside{page, Le32({0, 0x310, 7}), {}};
    const CPages badLength{page, Le32({0, 0x310, 0}) + "x", {}};
    for (const CPages* pages : {&twice, &outside, &badLength})
        EXPECT_TRUE(RaisesCheck([&] { ReadChpx(*pages); }, ERR_QLX_FILE_CORRUPT));

    const std::string bx = Bytes({0x40}) + std::string(12, '\0');
    const std::string papx[] = {
        Page({0x300}, "", 0),                                               // crun 0
        Page({0x300, 0x310}, bx, 1, {{0x80, Bytes({1})}}),                  // smaller than its istd
        Page({0x300, 0x310}, Bytes({0xFE}) + std::string(12, '\0'), 1, {{0x1FC, Bytes({0, 40})}}), // past 511
        Page({0x300}, "", 40),                                              // FCs and BX past 511
    };
    for (const std::string& p : papx)
        EXPECT_TRUE(RaisesCheck([&] { ReadPapxTable(OnePage(p)); }, ERR_QLX_FILE_CORRUPT)) << Hex(p.substr(0, 24));
}

// A PAPX page whose run points at offset 0x80 with the given PapxInFkp.
CPages PapxPage(const std::string& papxInFkp, std::string data)
{
    const std::string bx = Bytes({0x40}) + std::string(12, '\0');
    CPages pages = OnePage(Page({0x300, 0x310}, bx, 1, {{0x80, papxInFkp}}));
    pages.data = std::move(data);
    return pages;
}

TEST(DocBinTables, ParagraphPropertiesAndTheirDataStreamForms)
{
    // cb 0 and cb' 3: the istd and a 4-byte list.
    const Doc::CPapxBinTable plain = ReadPapxTable(PapxPage(Bytes({0, 3}) + Le16({7}) + Bytes({1, 2, 3, 4}), ""));
    ASSERT_EQ(plain.GetRunCount(), 1);
    EXPECT_EQ(plain.runs[0].istd, 7);
    EXPECT_EQ(Str(plain.runs[0].list), Bytes({1, 2, 3, 4}));

    // sprmPHugePapx to a list that starts with sprmPTableProps: the huge list, then the table
    // properties kept under our own code before the rest of the list.
    std::string data(8, '\0');
    data += Le16({9}) + Bytes({0x6B, 0x64}) + Le32({20}) + Bytes({0x03, 0x24, 1}); // at 8
    data.resize(20, '\0');
    data += Le16({3}) + Bytes({0x04, 0x94, 5}); // at 20
    const std::string huge = Bytes({0, 4}) + Le16({3}) + Bytes({0x46, 0x66}) + Le32({8});
    const Doc::CPapxBinTable resolved = ReadPapxTable(PapxPage(huge, data));
    ASSERT_EQ(resolved.GetRunCount(), 1);
    EXPECT_EQ(resolved.runs[0].istd, 3);
    EXPECT_EQ(Str(resolved.runs[0].list), Bytes({0xFF, 0xCF, 4, 0, 0x04, 0x94, 5, 0x03, 0x24, 1}));

    // A chain that comes back to an offset, and a reference without a Data stream.
    const std::string loop = Le16({6}) + Bytes({0x46, 0x66}) + Le32({0});
    EXPECT_TRUE(RaisesCheck([&] { ReadPapxTable(PapxPage(Bytes({0, 4}) + Le16({3}) + Bytes({0x46, 0x66}) + Le32({0}), loop)); },
                            ERR_QLX_FILE_CORRUPT));
    EXPECT_TRUE(RaisesCheck([&] {
        Doc::CPapxBinTable bins;
        const CPages pages = PapxPage(huge, data);
        CReader main(pages.main);
        CReader table(pages.table);
        bins.Read(main.ar, table.ar, nullptr, static_cast<int>(pages.table.size()));
    }, ERR_QLX_FILE_CORRUPT));
    for (unsigned offset : {0xFFFFFFF0u, 5000u})
    {
        const std::string far = Bytes({0, 4}) + Le16({3}) + Bytes({0x46, 0x66}) + Le32({offset});
        EXPECT_TRUE(RaisesCheck([&] { ReadPapxTable(PapxPage(far, data)); }, ERR_QLX_FILE_CORRUPT)) << offset;
    }
}

TEST(DocBinTables, LargeListsGoToTheDataStream)
{
    // A 600-byte list: behind sprmPIstd in the Data stream, a 27-byte entry in the page.
    Doc::CPapx large;
    large.istd = 5;
    for (int i = 0; i < 200; ++i)
        Doc::AppendSprm(large.list, 0x2403, static_cast<std::uint32_t>(i));
    Doc::CPapx table;
    table.istd = 6;
    Doc::AppendSprmOperand(table.list, Doc::sprmTableList, reinterpret_cast<const std::uint8_t*>("\x08\xD6\x03\x00xy"), 6);
    Doc::AppendSprm(table.list, 0x2416, 1);
    Doc::CPapxBinTable bins;
    bins.AddRun(0x410, large);
    bins.AddRun(0x420, table);
    const CPages pages = WritePages(bins, true);
    EXPECT_EQ(pages.data.substr(0, 8), Le16({604, 0x4600, 5}) + Bytes({0x03, 0x24}));
    const Doc::CPapxBinTable back = ReadPapxTable(pages);
    ASSERT_EQ(back.GetRunCount(), 2);
    // Read back, the sprmPIstd in front of the list is the run's istd again.
    EXPECT_EQ(back.runs[0].istd, 5);
    EXPECT_EQ(Str(back.runs[0].list), Str(large.list));
    EXPECT_EQ(back.runs[1].istd, 6);
    EXPECT_EQ(Str(back.runs[1].list), Str(table.list));
    // The large run's PapxInFkp: cb 0, cb' 4, istd 0, sprmPHugePapx and its offset 0.
    const std::string page = pages.main.substr(pages.main.size() - Doc::pageSize);
    const int offset = 2 * static_cast<unsigned char>(page[12]);
    EXPECT_EQ(page.substr(static_cast<size_t>(offset), 10), Bytes({0, 4}) + Le16({0}) + Bytes({0x46, 0x66}) + Le32({0}));
}

TEST(DocBinTables, CharacterPagesWriteEvenOffsets)
{
    Doc::CChpxBinTable bins;
    bins.AddRun(0x401, Doc::CByteList());
    bins.AddRun(0x402, List(Bytes({0x35, 0x08, 1})));
    bins.AddRun(0x403, Doc::CByteList());
    const CPages pages = WritePages(bins, false);
    ASSERT_EQ(pages.main.size(), static_cast<size_t>(Doc::pageSize));
    const std::string& page = pages.main;
    EXPECT_EQ(static_cast<unsigned char>(page[511]), 3);
    for (int i = 0; i < 3; ++i)
    {
        const int rgb = static_cast<unsigned char>(page[16 + i]);
        EXPECT_NE(rgb, 0) << i; // an empty list is cb 0 at an even offset
    }
    EXPECT_EQ(page[2 * static_cast<unsigned char>(page[16])], 0);
    EXPECT_EQ(pages.table, Le32({0, 0x403, 0}));

    // A list longer than one cb can count is the writer's fault.
    Doc::CChpxBinTable tooLong;
    tooLong.AddRun(0x401, List(std::string(300, 'x')));
    EXPECT_THROW(WritePages(tooLong, false), Korv::CInternalError);
}
} // namespace
