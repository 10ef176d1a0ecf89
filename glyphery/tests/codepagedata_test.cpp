// The tables of every page against the published mapping files they come from, plus the changes
// Windows makes to them; and the round trips every page must keep.
#include "glyphery_test_support.h"

#include <glyphery/codepages.h>

#include <cstring>
#include <functional>

using GlypheryTest::CMapping;

namespace
{
// "81-84,86" -> {0x81, 0x82, 0x83, 0x84, 0x86}
std::vector<unsigned> ByteList(const std::string& list)
{
    // The order of the list is kept, since a run hands out its characters in that order.
    std::vector<unsigned> out;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
    {
        size_t dash = item.find('-');
        // Without a dash the position is npos, and substr then takes the whole item, so "86"
        // becomes a range of one byte.
        unsigned first = static_cast<unsigned>(std::stoul(item.substr(0, dash), nullptr, 16));
        unsigned last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(item.substr(dash + 1), nullptr, 16));
        // The counter is wider than a byte, so a range that ends at FF, such as "F3-FF", stops at
        // 0x100 instead of wrapping.
        for (unsigned b = first; b <= last; ++b)
            out.push_back(b);
    }
    return out;
}

// Bytes given consecutive characters from `first` on; a first of 0 leaves the bytes undefined and
// a first of 1 maps each byte to the C1 control of its own number.
struct CRun
{
    const char* bytes;
    unsigned first;
};

// The source decides which directory ExpectedTable reads. It also decides whether control
// characters are filled in first and whether the page is compared with a best-fit file as well.
enum TSource
{
    windowsTable, // other/micsft-windows, and the best-fit file must agree
    dosTable,     // other/micsft-pc
    isoTable,     // other/iso8859 and other/misc
    appleTable,   // apple/, control characters added
};

// One page's expectation: a published file, then the changes laid over it in the order they are
// listed. A change may fill a byte the file leaves out, replace one it has, or remove it.
struct CSinglePage
{
    unsigned id;
    TSource source;
    // Relative to the directory of the source. The isoTable directory is the common parent
    // "other/", so those entries carry their own subdirectory, as in "iso8859/8859-1.TXT".
    const char* file;
    std::vector<CRun> changes;
};

// A marker tested in ExpectedTable, not a character; for that reason a run cannot start at U+0001.
constexpr unsigned c1 = 1;

const std::vector<CSinglePage>& SinglePages()
{
    // Built once, on the first call. Two pages may share a file: 10007 and 10017 both start from
    // CYRILLIC.TXT and differ in what they put at A2 and B6.
    static const std::vector<CSinglePage> pages = {
        {437, dosTable, "CP437.TXT", {}},
        {737, dosTable, "CP737.TXT", {}},
        {775, dosTable, "CP775.TXT", {}},
        {850, dosTable, "CP850.TXT", {}},
        {852, dosTable, "CP852.TXT", {}},
        {855, dosTable, "CP855.TXT", {}},
        {857, dosTable, "CP857.TXT", {{"D5", 0xF8BB}, {"E7", 0xF8BC}, {"F2", 0xF8BD}}},
        {862, dosTable, "CP862.TXT", {}},
        {866, dosTable, "CP866.TXT", {}},
        {869, dosTable, "CP869.TXT", {{"80-85,87,93,94", c1}}},
        {874, windowsTable, "CP874.TXT", {{"81-84,86-90,98-9F", c1}, {"DB-DE", 0xF8C1}, {"FC-FF", 0xF8C5}}},
        {1250, windowsTable, "CP1250.TXT", {{"81,83,88,90,98", c1}}},
        {1251, windowsTable, "CP1251.TXT", {{"98", c1}}},
        {1252, windowsTable, "CP1252.TXT", {{"81,8D,8F,90,9D", c1}}},
        {1253, windowsTable, "CP1253.TXT", {{"81,88,8A,8C-90,98,9A,9C-9F", c1}, {"AA", 0xF8F9}, {"D2", 0xF8FA}, {"FF", 0xF8FB}}},
        {1254, windowsTable, "CP1254.TXT", {{"81,8D-90,9D,9E", c1}}},
        {1255, windowsTable, "CP1255.TXT",
         {{"81,8A,8C-90,9A,9C-9F", c1}, {"D9-DF", 0xF88D}, {"FB", 0xF894}, {"FC", 0xF895}, {"FF", 0xF896}, {"CA", 0x05BA}}},
        {1256, windowsTable, "CP1256.TXT", {}},
        {1257, windowsTable, "CP1257.TXT", {{"81,83,88,8A,8C,90,98,9A,9C,9F", c1}, {"A1", 0xF8FC}, {"A5", 0xF8FD}}},
        {1258, windowsTable, "CP1258.TXT", {{"81,8A,8D-90,9A,9D,9E", c1}}},
        {20866, isoTable, "misc/KOI8-R.TXT", {}},
        {28591, isoTable, "iso8859/8859-1.TXT", {}},
        {28592, isoTable, "iso8859/8859-2.TXT", {}},
        {28593, isoTable, "iso8859/8859-3.TXT",
         {{"A5", 0xF7F5}, {"AE", 0xF7F6}, {"BE", 0xF7F7}, {"C3", 0xF7F8}, {"D0", 0xF7F9}, {"E3", 0xF7FA}, {"F0", 0xF7FB}}},
        {28594, isoTable, "iso8859/8859-4.TXT", {}},
        {28595, isoTable, "iso8859/8859-5.TXT", {}},
        {28596, isoTable, "iso8859/8859-6.TXT",
         {{"A1-A3,A5-AB", 0xF7C8}, {"AE-BA", 0xF7D2}, {"BC-BE", 0xF7DF}, {"C0", 0xF7E2}, {"DB-DF", 0xF7E3}, {"F3-FF", 0xF7E8}}},
        {28597, isoTable, "iso8859/8859-7.TXT",
         {{"A4,A5", 0xF7C2}, {"AA", 0xF7C4}, {"AE", 0xF7C5}, {"D2", 0xF7C6}, {"FF", 0xF7C7}, {"A1", 0x02BD}, {"A2", 0x02BC}}},
        {28598, isoTable, "iso8859/8859-8.TXT", {{"A1", 0xF79C}, {"BF-DE", 0xF79D}, {"FB-FF", 0xF7BD}, {"AF", 0x203E}}},
        {28599, isoTable, "iso8859/8859-9.TXT", {}},
        {10000, appleTable, "ROMAN.TXT", {{"BD", 0x2126}}},
        {10004, appleTable, "ARABIC.TXT",
         {{"A0-A4", 0xF827}, {"A6-AB", 0xF82C}, {"AD-AF", 0xF832}, {"BA", 0xF835}, {"BC-BE", 0xF836}, {"DB-DF", 0xF839},
          {"FB-FD", 0xF83E}, {"C0", 0x066D}}},
        {10005, appleTable, "HEBREW.TXT",
         {{"A0-A3", 0xF7FC}, {"A5", 0xF800}, {"A7-C0", 0xF801}, {"C2-C4", 0xF81B}, {"C7,C8", 0xF81E}, {"D6,D7", 0xF820},
          {"FB-FF", 0xF822}}},
        {10006, appleTable, "GREEK.TXT", {{"9C", 0x00AD}, {"AF", 0x0387}, {"FF", 0xF8A0}}},
        {10007, appleTable, "CYRILLIC.TXT", {{"A2", 0x00A2}, {"B6", 0x2202}, {"FF", 0x00A4}}},
        {10017, appleTable, "CYRILLIC.TXT", {{"A2", 0x0490}, {"B6", 0x0491}, {"FF", 0x00A4}}},
        {10021, appleTable, "THAI.TXT", {{"7F,90,9F,FC-FF", 0}}},
        {10029, appleTable, "CENTEURO.TXT", {}},
        {10079, appleTable, "ICELAND.TXT", {{"BD", 0x2126}, {"DB", 0x00A4}}},
        {10081, appleTable, "TURKISH.TXT", {{"BD", 0x2126}}},
        {10082, appleTable, "CROATIAN.TXT", {{"BD", 0x2126}, {"DB", 0x00A4}}},
    };
    return pages;
}

// Builds the table a page should decode to in three steps: the file of its source, the page's
// changes, then the removal of byte 0. The changes have to come after the file, or its rows would
// overwrite them.
CMapping ExpectedTable(const CSinglePage& page)
{
    const std::string dir = GlypheryTest::MappingsDir();
    CMapping table;
    switch (page.source)
    {
    case windowsTable:
        table = GlypheryTest::ReadTwoColumnTable(dir + "/other/micsft-windows/" + page.file);
        break;
    case dosTable:
        table = GlypheryTest::ReadTwoColumnTable(dir + "/other/micsft-pc/" + page.file);
        break;
    case isoTable:
        table = GlypheryTest::ReadTwoColumnTable(dir + "/other/" + page.file);
        break;
    case appleTable:
        // The control characters go in before the rows of the file, so a row for the same byte
        // would win.
        for (unsigned b = 0; b < 0x20; ++b)
            table[b] = b;
        table[0x7F] = 0x7F;
        for (auto [seq, value] : GlypheryTest::ReadAppleTable(dir + "/apple/" + page.file))
            table[seq] = value;
        break;
    }
    for (const CRun& run : page.changes)
    {
        // Numbering restarts with each run and continues over gaps in its byte list. For 28596,
        // "A1-A3,A5-AB" from 0xF7C8 gives A3 0xF7CA and A5 0xF7CB, and ends with AB at 0xF7D1; the
        // next run takes over at 0xF7D2.
        unsigned value = run.first;
        for (unsigned b : ByteList(run.bytes))
        {
            // Page 10021 uses this to take out 7F, which the appleTable case has just added.
            if (run.first == 0)
                table.erase(b);
            else
                table[b] = run.first == c1 ? b : value++;
        }
    }
    // Decoded starts at byte 1, so the expected table carries no entry for 0 either.
    table.erase(0);
    return table;
}

// What the library decodes a single-byte page to, byte by byte.
CMapping Decoded(unsigned id)
{
    CMapping table;
    for (unsigned b = 1; b < 256; ++b)
    {
        // A result of 0 is taken as "not decoded" and the byte is left out, which Diff treats the
        // same as an absent entry.
        char16_t c = Unicode::TranslateCharToUnicode(static_cast<char>(b), id);
        if (c != 0)
            table[b] = c;
    }
    return table;
}

// Lists the differing bytes in one text and returns an empty one for equal tables, so a single
// comparison with "" reports all mismatches of a page at once. It looks at keys 0 to 0xFF and is
// meant for single-byte pages.
std::string Diff(const CMapping& expected, const CMapping& actual)
{
    std::ostringstream out;
    out << std::hex;
    for (unsigned b = 0; b < 256; ++b)
    {
        auto e = expected.find(b), a = actual.find(b);
        // A missing entry reads as 0, so a byte defined on one side alone is reported with U+0 on
        // the other.
        unsigned ev = e == expected.end() ? 0 : e->second, av = a == actual.end() ? 0 : a->second;
        if (ev != av)
            out << " 0x" << b << ": U+" << ev << " expected, U+" << av << " decoded;";
    }
    return out.str();
}

TEST(SingleByteTables, DecodeEveryByteAsTheirMappingFilesSay)
{
    SKIP_WITHOUT_MAPPINGS();
    for (const CSinglePage& page : SinglePages())
    {
        CMapping expected = ExpectedTable(page);
        EXPECT_EQ(Diff(expected, Decoded(page.id)), "") << page.id;
        if (page.source == windowsTable)
        {
            // The best-fit table is taken as it stands, without the page's changes. A Windows page
            // must therefore satisfy two independent descriptions: the mapping file plus the
            // changes listed above, and this file.
            CMapping bestFit =
                GlypheryTest::ReadBestFit(GlypheryTest::MappingsDir() + "/windows-bestfit/bestfit" + std::to_string(page.id) + ".txt")
                    .decode;
            EXPECT_EQ(Diff(bestFit, Decoded(page.id)), "") << page.id << " against its best-fit file";
        }
    }
}

TEST(SingleByteTables, ArabicTransparentAsmo)
{
    // No table of 720 is published beside the others; a few bytes of Windows' own conversion.
    const std::pair<unsigned char, char16_t> cases[] = {{0x41, u'A'},       {0x80, u'\u0080'}, {0x82, u'\u00E9'},
                                                        {0x91, u'\u0651'},  {0x98, u'\u0621'}, {0xA0, u'\u0628'},
                                                        {0xAE, u'\u00AB'},  {0xB0, u'\u2591'}, {0xE0, u'\u0636'},
                                                        {0xFF, u'\u00A0'}};
    for (auto [b, c] : cases)
        EXPECT_EQ(Unicode::TranslateCharToUnicode(static_cast<char>(b), 720), c) << std::hex << unsigned(b);
    // 255 entries mean that bytes 0x01 to 0xFF all decode to something.
    EXPECT_EQ(Decoded(720).size(), 255u);
}

// The expected tables start from what the library itself decodes for a base page, so this test
// needs no mapping files. It proves just the differences; most of the base pages are checked
// against their files by the test above.
TEST(SingleByteTables, OwnPagesChangeTheirBasePages)
{
    struct COwnPage
    {
        unsigned id;
        unsigned base;
        std::vector<CRun> changes;
    };
    std::vector<CRun> armenianDos;
    const COwnPage pages[] = {
        {5000, 1251, {{"80", 0x04D8}, {"8A", 0x04E8}, {"8C", 0x04AE}, {"8D", 0x0496}, {"8E", 0x04A2}, {"8F", 0x04BA},
                      {"90", 0x04D9}, {"9A", 0x04E9}, {"9C", 0x04AF}, {"9D", 0x0497}, {"9E", 0x04A3}, {"9F", 0x04BB}}},
        {5001, 866, {{"F2", 0x04D8}, {"F3", 0x04E8}, {"F4", 0x04AE}, {"F5", 0x0496}, {"F6", 0x04A2}, {"F7", 0x04BA},
                     {"F8", 0x04D9}, {"F9", 0x04E9}, {"FA", 0x04AF}, {"FB", 0x0497}, {"FC", 0x04A3}, {"FD", 0x04BB}}},
        {5006, 1251, {{"80", 0x04D8}, {"81", 0x04E8}, {"83", 0x04A0}, {"8A", 0x0492}, {"8C", 0x04AA}, {"8D", 0x0498},
                      {"8E", 0x04BA}, {"8F", 0x04AE}, {"90", 0x04A2}, {"9A", 0x04D9}, {"9C", 0x04E9}, {"9D", 0x04A1},
                      {"9E", 0x0493}, {"9F", 0x04AB}, {"A1", 0x0499}, {"A2", 0x04BB}, {"A3", 0x04AF}, {"A5", 0x04A3}}},
        {5009, 1251, {{"2B", 0x04EF}, {"2D", 0x0493}, {"3D", 0x04EE}, {"5F", 0x0492}, {"D6", 0x049A}, {"D9", 0x04B2},
                      {"DB", 0x04B6}, {"DC", 0x04E2}, {"F6", 0x049B}, {"F9", 0x04B3}, {"FB", 0x04B7}, {"FC", 0x04E3}}},
        {5007, 1253, {{"7F", 0x2260}, {"81", 0x2261}, {"87", 0x2264}, {"88", 0x2265}, {"8A", 0x2208}, {"8C", 0x2209},
                      {"8D", 0x220B}, {"8E", 0x220C}, {"8F", 0x2229}, {"90", 0x222A}, {"98", 0x2282}, {"9A", 0x2283},
                      {"9C-9F", 0x2284}, {"AA", 0x221A}, {"AF", 0x2205}, {"D2", 0x222B}, {"DA-DE", 0x0660},
                      {"FA-FE", 0x0665}, {"FF", 0x221E}}},
        {5008, 1252, {{"80-89", 0x0660}, {"8A-93", 0x06F0}}},
        {5005, 28591, {{"80-B4", 0x0905}, {"B5", 0x093D}, {"B6-B8", 0x093E}, {"B9-BC", 0x0949}, {"BD", 0x0950},
                       {"BE-C7", 0x0958}, {"C8-D4", 0x0964}, {"D5-D7", 0x0901}, {"D8", 0x093C}, {"D9-E0", 0x0941},
                       {"E1", 0x094D}, {"E2-E5", 0x0951}, {"E6", 0x0962}, {"E7", 0x0963}}},
    };
    for (const COwnPage& page : pages)
    {
        CMapping expected = Decoded(page.base);
        for (const CRun& run : page.changes)
        {
            // Runs are plain here: 0 and 1 have no special meaning as they do in ExpectedTable.
            // For 5008, "80-89" from 0x0660 ends with 89 at U+0669, and "8A-93" starts again at
            // U+06F0.
            unsigned value = run.first;
            for (unsigned b : ByteList(run.bytes))
                expected[b] = value++;
        }
        EXPECT_EQ(Diff(expected, Decoded(page.id)), "") << page.id;
    }

    // The Armenian pages: capitals and smalls alternate.
    CMapping armenian;
    for (unsigned b = 1; b < 0x80; ++b)
        armenian[b] = b;
    // Spaces are laid down first and the marks afterwards, since 0x85 and 0x96 lie in this range
    // and must end up as U+2026 and U+2013.
    for (unsigned b = 0x80; b < 0x9E; ++b)
        armenian[b] = 0x20;
    const std::pair<unsigned, unsigned> marks[] = {
        {0x85, 0x2026}, {0x96, 0x2013}, {0x9E, 0x0259}, {0x9F, 0x018F}, {0xA0, 0x00A0}, {0xA1, 0x2741}, {0xA2, 0x0587},
        {0xA3, 0x0589}, {0xA4, ')'},    {0xA5, '('},    {0xA6, 0x00BB}, {0xA7, 0x00AB}, {0xA8, 0x00AD}, {0xA9, '.'},
        {0xAA, 0x055D}, {0xAB, ','},    {0xAC, 0x2013}, {0xAD, 0x058A}, {0xAE, 0x2026}, {0xAF, 0x055C}, {0xB0, 0x055B},
        {0xB1, 0x055E}, {0xFE, 0x055A}, {0xFF, 0x055A}};
    for (auto [b, v] : marks)
        armenian[b] = v;
    // 38 pairs fill 0xB2 to 0xFD, between the marks at 0xB1 and 0xFE. The last pair, i = 37, puts
    // U+0556 at 0xFC and U+0586 at 0xFD.
    for (unsigned i = 0; i < 38; ++i)
    {
        armenian[0xB2 + 2 * i] = 0x0531 + i;
        armenian[0xB3 + 2 * i] = 0x0561 + i;
    }
    EXPECT_EQ(Diff(armenian, Decoded(5002)), "");

    // Takes the table by value, so the same changes can be laid over two base pages, 850 and
    // 10000, without touching either.
    auto armenianChanges = [](CMapping table) {
        const std::pair<unsigned, unsigned> fixed[] = {{0x15, 0x00A7}, {0x27, 0x055B}, {0x2D, 0x2014}, {0x3A, 0x0589},
                                                       {0x5F, 0x2013}, {0x60, 0x055D}, {0x7E, 0x055C}, {0xDC, 0x2741},
                                                       {0xDD, 0x058A}, {0xDE, 0x2026}, {0xDF, 0x055E}, {0xFE, 0x055A},
                                                       {0xFF, 0x055A}};
        for (auto [b, v] : fixed)
            table[b] = v;
        // The alphabet is split in two blocks here. These 23 pairs cover 0x80 to 0xAD and end with
        // U+0547 and U+0577; the bytes after them keep the base page's characters up to the fixed
        // entries at 0xDC.
        for (unsigned i = 0; i < 23; ++i)
        {
            table[0x80 + 2 * i] = 0x0531 + i;
            table[0x81 + 2 * i] = 0x0561 + i;
        }
        // The remaining 15 pairs continue with U+0548 and U+0578 at 0xE0 and 0xE1, and end at 0xFC
        // and 0xFD with U+0556 and U+0586; 23 + 15 makes the same 38 letters as in 5002.
        for (unsigned i = 0; i < 15; ++i)
        {
            table[0xE0 + 2 * i] = 0x0548 + i;
            table[0xE1 + 2 * i] = 0x0578 + i;
        }
        return table;
    };
    EXPECT_EQ(Diff(armenianChanges(Decoded(850)), Decoded(5003)), "");
    CMapping mac = armenianChanges(Decoded(10000));
    // The Macintosh page needs its quotation marks set separately, on top of the shared changes;
    // 5003 takes over whatever 850 has at these two bytes.
    mac[0xAE] = 0x00AB;
    mac[0xAF] = 0x00BB;
    EXPECT_EQ(Diff(mac, Decoded(5004)), "");
}

// ---- multi-byte pages

// Every sequence the page decodes: single bytes and lead-trail pairs.
const CMapping& DecodedSequences(unsigned id)
{
    // Trying the pairs takes up to 256 calls per lead byte and several tests want the same pages,
    // so each page is decoded once. The map's references stay valid when other pages are added.
    static std::map<unsigned, CMapping> cache;
    auto [it, fresh] = cache.try_emplace(id);
    if (!fresh)
        return it->second;
    CMapping& table = it->second;
    char16_t out[2];
    for (unsigned b = 1; b < 256; ++b)
    {
        char one[1] = {static_cast<char>(b)};
        // The lone byte is tried first. If it gives a character it is recorded as a single and its
        // pairs are not tried, so no byte appears both as a single and as a lead.
        if (Unicode::TranslateCharToUnicode(one, out, 1, id) == 1)
        {
            table[b] = out[0];
            continue;
        }
        for (unsigned t = 0; t < 256; ++t)
        {
            // A return of 1 for two bytes means that they were read as one character. The pair is
            // stored under lead and trail joined: 82 A0 becomes 0x82A0.
            char two[2] = {static_cast<char>(b), static_cast<char>(t)};
            if (Unicode::TranslateCharToUnicode(two, out, 2, id) == 1)
                table[b << 8 | t] = out[0];
        }
    }
    return table;
}

// The bytes of a sequence as the encoder writes them.
std::string SequenceBytes(unsigned seq)
{
    // The size of the number tells the length: 0x82A0 gives the bytes 82 A0, while 0x80 gives the
    // one byte 80. This works because a lead byte is never 0 in these tables.
    return seq > 0xFF ? std::string{static_cast<char>(seq >> 8), static_cast<char>(seq & 0xFF)}
                      : std::string(1, static_cast<char>(seq));
}

TEST(MultiByteTables, DecodeEverySequenceOfWindowsTables)
{
    SKIP_WITHOUT_MAPPINGS();
    // 932 and 950 decode Windows' duplicates too, which their encoders never write. `written`
    // is the size of the table the encoder writes back: one sequence per character, and each lead
    // byte without a written sequence once, as the lone byte it would be there.
    struct
    {
        unsigned id;
        size_t decoded;
        size_t written;
    } pages[] = {{932, 9804, 9408}, {936, 24069, 24069}, {949, 17365, 17365}, {950, 19849, 19839}, {1361, 17394, 17394}};
    for (const auto& page : pages)
    {
        const unsigned id = page.id;
        SCOPED_TRACE(id);
        GlypheryTest::CBestFit file =
            GlypheryTest::ReadBestFit(GlypheryTest::MappingsDir() + "/windows-bestfit/bestfit" + std::to_string(id) + ".txt");
        const CMapping& decoded = DecodedSequences(id);
        EXPECT_EQ(decoded.size(), page.decoded);
        // Every sequence of the file decodes as it says, except that a lead byte whose row holds
        // only the default character (932's U+30FB) decodes alone to it.
        std::set<unsigned> leads;
        // First direction, file to library. On the way the loop collects the file's lead bytes,
        // which the two checks below need.
        for (auto [seq, value] : file.decode)
        {
            if (seq > 0xFF)
                leads.insert(seq >> 8);
            // A lead that decodes alone, such as 0xEF of 932, has no pairs in the decoded table.
            // Its pairs in the file are then accepted if they hold U+30FB, the same character as
            // the lone byte.
            auto lone = decoded.find(seq >> 8);
            if (seq > 0xFF && lone != decoded.end())
            {
                EXPECT_EQ(value, 0x30FBu) << std::hex << seq;
                EXPECT_EQ(lone->second, value) << std::hex << seq;
                continue;
            }
            // An assertion rather than an expectation, because the iterator is dereferenced right
            // after it.
            auto it = decoded.find(seq);
            ASSERT_NE(it, decoded.end()) << std::hex << seq;
            EXPECT_EQ(it->second, value) << std::hex << seq;
        }
        // Second direction, library to file: a sequence the file does not list may be there just
        // because it is one of the lead bytes that decode alone.
        for (auto [seq, value] : decoded)
        {
            if (file.decode.count(seq) == 0)
            {
                EXPECT_EQ(leads.count(seq), 1u) << std::hex << seq << " is in neither table";
            }
        }
        // The exact encoder writes the file's one preferred form of each character.
        std::set<unsigned> written;
        for (auto [seq, value] : decoded)
        {
            const char* bytes = Unicode::TranslateUnicodeToChar(static_cast<char16_t>(value), id);
            ASSERT_NE(bytes, nullptr) << std::hex << value;
            EXPECT_EQ(GlypheryTest::Hex(bytes), GlypheryTest::Hex(SequenceBytes(file.bestFit[value]))) << std::hex << value;
            // Joins the encoder's bytes back into a sequence number, 82 A0 into 0x82A0. The set
            // then keeps one entry for a character that several sequences decode to.
            unsigned w = 0;
            for (const char* b = bytes; *b; ++b)
                w = w << 8 | static_cast<unsigned char>(*b);
            written.insert(w);
        }
        size_t unwrittenLeads = 0;
        for (unsigned lead : leads)
        {
            // The first written sequence at or above lead << 8 lies in the lead's own row if there
            // is one at all. For 0x87 the search starts at 0x8700, and a hit whose high byte is
            // not 0x87 means that the row is unwritten.
            auto after = written.lower_bound(lead << 8);
            if (after == written.end() || *after >> 8 != lead)
                ++unwrittenLeads;
        }
        EXPECT_EQ(written.size() + unwrittenLeads, page.written);
    }
}

TEST(MultiByteTables, DuplicatesDecodeWhereTheyStand)
{
    // Rows 0xED and 0xEE of 932 are lead bytes, and the duplicates of 932 and 950 decode where they
    // stand, so nothing after them is lost.
    const struct
    {
        unsigned id;
        const char* bytes;
        const char16_t* text;
    } cases[] = {
        {932, "ED 9F 82 A0", u"\u5FDE\u3042"}, {932, "FA 4A 82 A0", u"\u2160\u3042"},
        {932, "87 90 41", u"\u2252A"},         {932, "EE FC", u"\uFF02"},
        {950, "A2 CC A1 40", u"\u5341\u3000"}, {950, "F9 FA", u"\u256D"},
        {932, "EF 41", u"\u30FBA"},            {932, "ED", u""},
    };
    // The bytes after a duplicate or a lone lead must survive: "EF 41" gives U+30FB and then "A".
    // A lead at the very end without its trail, "ED", gives no text.
    for (const auto& c : cases)
        EXPECT_EQ(Unicode::TranslateCharToUnicode(Korv::CString(GlypheryTest::Bytes(c.bytes)), c.id).Std(), std::u16string(c.text))
            << c.id << ": " << c.bytes;
    // The encoder keeps its preferred forms.
    EXPECT_EQ(GlypheryTest::Hex(Unicode::TranslateUnicodeToChar(u'\u256D', 950)), "A2 7E");
    // The sequence ED 9F above reads as this character too, but writing uses FA BB; likewise
    // U+2160 is read from FA 4A and written as 87 54.
    EXPECT_EQ(GlypheryTest::Hex(Unicode::TranslateUnicodeToChar(u'\u5FDE', 932)), "FA BB");
    EXPECT_EQ(GlypheryTest::Hex(Unicode::TranslateUnicodeToChar(u'\u2160', 932)), "87 54");
    EXPECT_EQ(GlypheryTest::Hex(Unicode::TranslateUnicodeToChar(u'\u5341', 950)), "A4 51");
}

TEST(MultiByteTables, EndUserAreasSingleBytesAndJohabJamo)
{
    struct
    {
        unsigned id;
        const char* bytes;
        char16_t c;
    } cases[] = {
        {936, "A1 40", u'\uE4C6'}, {950, "81 40", u'\uEEB8'}, {949, "C9 A1", u'\uE000'}, {936, "80", u'\u20AC'},
        {949, "80", u'\u0080'},    {950, "80", u'\u0080'},    {1361, "80", u'\u0080'},   {1361, "83", u'\u0083'},
        {1361, "84 42", u'\u11A8'}, {932, "85", u'\u30FB'},   {932, "EF", u'\u30FB'},    {932, "82 A0", u'\u3042'},
        {936, "B0 A1", u'\u554A'}, {949, "B0 A1", u'\uAC00'}, {950, "A4 40", u'\u4E00'}, {1361, "88 61", u'\uAC00'},
        {10001, "82 A0", u'\u3042'}, {10002, "A4 40", u'\u4E00'}, {10003, "B0 A1", u'\uAC00'},
        {10008, "B0 A1", u'\u554A'},
    };
    // Each case is a whole sequence of one character, so two things can be checked: the text it
    // decodes to, and that GetMultiByteLength reports the same number of bytes, 1 for "80" and 2
    // for "A1 40".
    for (const auto& c : cases)
    {
        const std::string bytes = GlypheryTest::Bytes(c.bytes);
        EXPECT_EQ(Unicode::TranslateCharToUnicode(Korv::CString(bytes), c.id), Korv::CUnicodeString::FromChar(c.c))
            << c.id << ": " << c.bytes;
        EXPECT_EQ(CodePages::GetMultiByteLength(bytes.c_str(), c.id), static_cast<int>(bytes.size()));
    }
}

TEST(MultiByteTables, AppleTablesForTheMacintoshPages)
{
    SKIP_WITHOUT_MAPPINGS();
    const std::pair<unsigned, const char*> pages[] = {
        {10001, "JAPANESE.TXT"}, {10002, "CHINTRAD.TXT"}, {10003, "KOREAN.TXT"}, {10008, "CHINSIMP.TXT"}};
    for (auto [id, file] : pages)
    {
        SCOPED_TRACE(id);
        // Filled by the reader with the sequences whose rows carry a hint; the encoder check at
        // the end leaves those out.
        std::set<unsigned> hinted;
        CMapping table = GlypheryTest::ReadAppleTable(GlypheryTest::MappingsDir() + "/apple/" + file, &hinted);
        for (unsigned b = 1; b < 0x20; ++b)
            table[b] = b;
        table[0x7F] = 0x7F;
        // The leads are gathered in a pass of their own, because erasing from the map while
        // walking it could invalidate the loop's iterator.
        std::set<unsigned> leads;
        for (auto [seq, value] : table)
            if (seq > 0xFF)
                leads.insert(seq >> 8);
        // A byte that starts pairs does not decode alone in DecodedSequences, so a single row for
        // it in the file has no counterpart and is dropped before the sizes are compared.
        for (unsigned lead : leads)
            table.erase(lead);
        // A copy, not a reference: operator[] below inserts an entry for a missing key, which must
        // not reach the shared cache. Equal sizes together with equal values for each key of the
        // file mean equal tables.
        CMapping decoded = DecodedSequences(id);
        EXPECT_EQ(decoded.size(), table.size());
        for (auto [seq, value] : table)
            EXPECT_EQ(decoded[seq], value) << std::hex << seq;
        // Where a character has plain rows and hinted ones, the encoder writes a plain one.
        std::map<unsigned, std::set<unsigned>> plain;
        for (auto [seq, value] : table)
            if (hinted.count(seq) == 0)
                plain[value].insert(seq);
        // Several plain sequences may stand for one character, and whichever of them the encoder
        // writes is accepted. A character whose rows are all hinted is not looked at.
        for (const auto& [value, seqs] : plain)
        {
            std::string bytes(Unicode::TranslateUnicodeToChar(static_cast<char16_t>(value), id));
            unsigned seq = 0;
            // The unsigned type matters: bytes above 0x7F in a signed char would extend their sign
            // into the upper bits of seq.
            for (unsigned char b : bytes)
                seq = seq << 8 | b;
            EXPECT_EQ(seqs.count(seq), 1u) << std::hex << value;
        }
    }
}

// ---- every page

TEST(AllTables, SymbolsAreWhatTheTreeDecodesAndRoundTrip)
{
    Korv::CArray<unsigned int> ids;
    CodePages::GetValidIds(ids);
    for (unsigned id : ids)
    {
        SCOPED_TRACE(id);
        const Korv::CUnicodeSet& symbols = CodePages::GetSymbols(id);
        Korv::CUnicodeSet decoded;
        // DecodedSequences tries pairs as well, while Decoded covers single bytes. Both feed one
        // set, so duplicate sequences of a character count once, as in the library's own set.
        if (CodePages::IsMultiByte(id))
            for (auto [seq, value] : DecodedSequences(id))
                decoded.Add(static_cast<char16_t>(value));
        else
            for (auto [seq, value] : Decoded(id))
                decoded.Add(static_cast<char16_t>(value));
        EXPECT_TRUE(decoded == symbols) << decoded.Count() << " decoded, " << symbols.Count() << " in the set";
        // Next gives the first member at or after its argument and a negative number when none is
        // left. The int counter lets c + 1 pass 0xFFFF without wrapping to 0.
        for (int c = symbols.Next(0); c >= 0; c = symbols.Next(c + 1))
        {
            const char* encoded = Unicode::TranslateUnicodeToChar(static_cast<char16_t>(c), id);
            ASSERT_NE(encoded, nullptr) << std::hex << c;
            // The round trip starts from the character. Starting from bytes would fail for
            // duplicates, which decode to a character that is written in another way.
            ASSERT_EQ(Unicode::TranslateCharToUnicode(Korv::CString(encoded), id),
                      Korv::CUnicodeString::FromChar(static_cast<char16_t>(c)))
                << std::hex << c;
            // For a character the page has, the nearest form must be the exact one, byte for byte.
            ASSERT_STREQ(Unicode::TranslateUnicodeToNearestChar(static_cast<char16_t>(c), id), encoded);
        }
        // Nothing else encodes exactly, and whatever the nearest table writes decodes.
        for (unsigned c = 1; c < 0x10000; ++c)
        {
            if (symbols.Has(static_cast<char16_t>(c)))
                continue;
            ASSERT_EQ(Unicode::TranslateUnicodeToChar(static_cast<char16_t>(c), id), nullptr) << std::hex << c;
            // Unlike the exact encoder, this one must produce something for each character: one or
            // two bytes that decode to a single character. Which character that is does not matter
            // here; the next test checks it for the pages with a best-fit file.
            const char* nearest = Unicode::TranslateUnicodeToNearestChar(static_cast<char16_t>(c), id);
            const int length = static_cast<int>(std::strlen(nearest));
            char16_t out[2];
            ASSERT_TRUE(length == 1 || length == 2) << std::hex << c;
            ASSERT_EQ(Unicode::TranslateCharToUnicode(nearest, out, length, id), 1) << std::hex << c;
        }
    }
}

TEST(AllTables, NearestTablesFollowTheBestFitFiles)
{
    SKIP_WITHOUT_MAPPINGS();
    for (unsigned id : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 1361u})
    {
        SCOPED_TRACE(id);
        GlypheryTest::CBestFit file =
            GlypheryTest::ReadBestFit(GlypheryTest::MappingsDir() + "/windows-bestfit/bestfit" + std::to_string(id) + ".txt");
        // The file lists exact forms and approximations together, and the nearest encoder must
        // reproduce both.
        for (auto [c, seq] : file.bestFit)
        {
            // The encoder's result is compared as a zero-terminated string, in which the character
            // 0 could not be seen.
            if (c == 0)
                continue;
            std::string bytes = seq > 0xFF ? std::string{static_cast<char>(seq >> 8), static_cast<char>(seq & 0xFF)}
                                           : std::string(1, static_cast<char>(seq));
            EXPECT_EQ(GlypheryTest::Hex(Unicode::TranslateUnicodeToNearestChar(static_cast<char16_t>(c), id)),
                      GlypheryTest::Hex(bytes))
                << std::hex << c;
        }
    }
}
} // namespace
