/*
 * Checks that parsing keeps the listed header destinations of an RTF file byte for byte and the
 * document words in file order. CHeaderReaders parses a string and copies the kept records into
 * plain values, which the fixture test compares with what ScanKept finds by walking the same bytes
 * without the parser. Both sides ask the same word tables, so a wrong table would not show there;
 * the last test checks the tables by their counts. The other tests use small inputs with
 * written-out records, byte offsets of the info group and property lists turned into text by
 * Items.
 */
#include "rtftestsupport.h"

#include "rtfreaders.h"

#include <gtest/gtest.h>

#include <cctype>

namespace
{
// A plain copy of a kept record without its id, so that whole vectors can be compared with the
// defaulted operator==.
struct CKeptRecord
{
    std::string name;
    // ScanKept fills this from the skipped-word table, not from a \* seen in the file.
    bool ignorable;
    // The raw bytes after the word and its delimiting space, without the group's closing brace.
    std::string text;
    friend bool operator==(const CKeptRecord&, const CKeptRecord&) = default;
};

struct CHeaderReaders : RtfTest::CModuleReaders
{
    void Parse(const std::string& rtf)
    {
        RtfTest::CMemoryInput in(rtf);
        parser.Parse(&in.file, nullptr);
    }
    // Keeps the order of the header's list, which the comparisons rely on.
    std::vector<CKeptRecord> Records() const
    {
        std::vector<CKeptRecord> out;
        for (const Rtf::CDestinationRecord& r : header->destinations)
            out.push_back({r.name.ToUtf8(), r.ignorable, r.text.Std()});
        return out;
    }
};

// Writes each property as its name, its number if the value is an integer, and a space, as in
// "landscape margl-100 ". The space also follows the last one, so expected strings end with it.
std::string Items(const Rtf::CPropertySet& set)
{
    std::string out;
    for (const auto& a : set)
        out += a.Name().ToUtf8() +
               (a.Value().GetType() == Rtf::VT_Integer ? std::to_string(a.Value().GetInteger()) : "") + " ";
    return out;
}

// The kept destinations as an independent walk of the file finds them: each listed word that
// opens a group outside another kept one, with the bytes after its word (and its delimiting
// space) up to the group's closing brace.
std::vector<CKeptRecord> ScanKept(const std::string& rtf)
{
    std::vector<CKeptRecord> out;
    int depth = 0;
    // The depth inside the group being captured, or -1 while there is none.
    int capturedDepth = -1;
    std::size_t captureStart = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i)
    {
        char c = rtf[i];
        if (c == '{')
            ++depth;
        else if (c == '}')
        {
            // Compared before depth goes down, because capturedDepth was taken inside the group.
            // In {\rtf1{\fonttbl{\f0 Arial;}}} it is 2: the brace after "Arial;" closes depth 3
            // and is passed over, the next one closes 2 and ends the text "{\f0 Arial;}".
            if (depth == capturedDepth)
            {
                // No record is added during a capture, so the last one is the one being captured.
                out.back().text = rtf.substr(captureStart, i - captureStart);
                capturedDepth = -1;
            }
            --depth;
        }
        else if (c == '\\' && i + 1 < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i + 1])))
        {
            std::size_t end = i + 1;
            while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
                ++end;
            std::string word = rtf.substr(i + 1, end - i - 1);
            while (end < rtf.size() &&
                   (rtf[end] == '-' || std::isdigit(static_cast<unsigned char>(rtf[end]))))
                ++end;
            if (end < rtf.size() && rtf[end] == ' ')
                ++end;
            // While a group is captured, a listed word inside it opens no record of its own and
            // stays in the text.
            if (capturedDepth == -1 && Rtf::IsKeptDestination(Korv::CUnicodeString::FromAscii(word)))
            {
                out.push_back({word, Rtf::IsSkippedDestination(Korv::CUnicodeString::FromAscii(word)), {}});
                capturedDepth = depth;
                captureStart = end;
            }
            // The loop's own increment then lands on the first byte after the word.
            i = end - 1;
        }
        else if (c == '\\')
            ++i; // an escaped symbol
    }
    return out;
}

TEST(RtfKeptHeader, EveryFixtureKeepsItsDestinationsAsInTheFile)
{
    // (The AbiWord file's list override table is refused as damaged before its end.)
    for (const char* name : {"rtf/headers.rtf", "rtf/pandoc.rtf", "rtf/stylesheet.rtf", "rtf/picture.rtf"})
    {
        std::string rtf = RtfTest::ReadFixture(name);
        CHeaderReaders r;
        r.Parse(rtf);
        std::vector<CKeptRecord> expected = ScanKept(rtf);
        // Without this, a fixture with no kept destination would pass by comparing two empty
        // lists.
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_EQ(r.Records(), expected) << name;
        // Records take consecutive numbers of the one counter.
        for (int i = 1; i < r.header->destinations.GetSize(); ++i)
            EXPECT_GT(r.header->destinations[i].id, r.header->destinations[i - 1].id);
        std::size_t info = rtf.find("{\\info");
        if (info == std::string::npos)
        {
            EXPECT_EQ(r.skipper.InfoStart(), -1) << name;
            continue;
        }
        // The text "{\info" is six bytes long, so the start is the offset right after the word.
        EXPECT_EQ(r.skipper.InfoStart(), static_cast<int>(info + 6)) << name;
        // InfoEnd is the offset of the info group's closing brace; in these fixtures the byte
        // before it closes the last group inside.
        EXPECT_EQ(rtf[r.skipper.InfoEnd() - 1], '}') << name;
        EXPECT_EQ(rtf[r.skipper.InfoEnd()], '}') << name; // the info group's own brace
    }
}

TEST(RtfKeptHeader, Destinations)
{
    struct
    {
        const char* body;
        std::vector<CKeptRecord> records;
        // Byte offsets in the whole input, or -1 without an info group. In the first case the
        // prefix takes 7 bytes, the font table 22 and the color table 18, so the group opens at
        // 47, its content starts at 47 + 6 = 53 and ends 21 bytes later at 74. With two info
        // groups the offsets are those of the last.
        int infoStart, infoEnd;
    } cases[] = {
        {"{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1;}{\\info{\\title T}{\\author A}}",
         {{"fonttbl", false, "{\\f0 Arial;}"},
          {"colortbl", false, ";\\red1;"},
          {"info", false, "{\\title T}{\\author A}"}},
         53,
         74},
        {"{\\*\\docvar {name}{value}}", {{"docvar", true, "{name}{value}"}}, -1, -1},
        // not listed: skipped by the parser and not kept
        {"{\\*\\unknown {x}}", {}, -1, -1},
        // a listed word inside a captured group stays part of it
        {"{\\*\\latentstyles{\\*\\docvar x}y}", {{"latentstyles", true, "{\\*\\docvar x}y"}}, -1, -1},
        {"{\\info{\\title A}}{\\info x}", {{"info", false, "{\\title A}"}, {"info", false, "x"}}, 31, 32},
    };
    for (const auto& c : cases)
    {
        CHeaderReaders r;
        r.Parse(std::string("{\\rtf1 ") + c.body + "}");
        EXPECT_EQ(r.Records(), c.records) << c.body;
        EXPECT_EQ(r.skipper.InfoStart(), c.infoStart) << c.body;
        EXPECT_EQ(r.skipper.InfoEnd(), c.infoEnd) << c.body;
    }

    // The fonts are read beside the capture; the content of skipped groups reaches no reader.
    CHeaderReaders r;
    RtfTest::CTrace trace;
    trace.RegisterAll(r.parser, false);
    r.Parse("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\docvar {\\deftab5 name}}{\\info{\\title T}}x}");
    EXPECT_EQ(r.tables.fonts.Get(0).name.ToUtf8(), "Arial");
    // \deftab5 stands inside the skipped \docvar group, so it must not arrive as a document
    // property.
    EXPECT_EQ(Items(r.documentProperties.DocumentProperties()), "");
    // \docvar and \info each leave one pair of events for their own braces; the groups inside them
    // leave none.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"0::-1", "0::-1", "0::-1", "1::-1", "1::-1", "0::-1",
                                                      "1::-1", "0::-1", "1::-1", "3:x:-1", "1::-1"}));
}

TEST(RtfKeptHeader, DocumentWordsInFileOrder)
{
    CHeaderReaders r;
    r.Parse("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\deftab720\\landscape\\paperw100\\margl-100"
            "{\\sectd\\paperw200\\sectd}\\trowd\\ApplyBrkRules\\cellx5\\row}");
    // Words of the header list and of the document list go to separate sets, each in file order.
    EXPECT_EQ(Items(r.documentProperties.HeaderSettings()), "ansi ansicpg1251 deff0 deflang1049 ");
    // A repeated word is kept each time, so \paperw appears with 100 and with 200, the second from
    // an inner group. Section and row words such as \sectd and \cellx5 are left out.
    EXPECT_EQ(Items(r.documentProperties.DocumentProperties()),
              "deftab720 landscape paperw100 margl-100 paperw200 ApplyBrkRules ");

    CHeaderReaders file;
    file.Parse(RtfTest::ReadFixture("rtf/stylesheet.rtf"));
    EXPECT_EQ(Items(file.documentProperties.HeaderSettings()), "ansi deff3 adeflang1025 ");
    EXPECT_EQ(
        Items(file.documentProperties.DocumentProperties()),
        "deftab709 deftab709 deftab709 deftab709 hyphauto1 viewscale100 formshade paperh16838 paperw11906 "
        "margl1134 margr1134 margt1134 margb1134 ftnbj ftnstart1 ftnrstcont ftnnar aenddoc aftnrstcont "
        "aftnstart1 aftnnrlc ");
}

TEST(RtfKeptHeader, TablesHaveTheirRows)
{
    EXPECT_EQ(Rtf::GetHeaderWords().GetSize(), 13);
    EXPECT_EQ(Rtf::GetDocumentWords().GetSize(), 236);
    // The two counters add up bools, so each word counts as 0 or 1.
    int kept = 0;
    int skipped = 0;
    for (const char* w : {"fonttbl",
                          "colortbl",
                          "stylesheet",
                          "listtable",
                          "listoverridetable",
                          "info",
                          "nextfile",
                          "template",
                          "xform",
                          "wgrffmtfilter",
                          "writereservhash",
                          "ftnsep",
                          "ftnsepc",
                          "ftncn",
                          "aftnsep",
                          "aftnsepc",
                          "aftncn",
                          "fchars",
                          "lchars",
                          "colorschememapping",
                          "docvar",
                          "xmlnstbl",
                          "mailmerge",
                          "latentstyles",
                          "pgptbl"})
    {
        Korv::CUnicodeString word = Korv::CUnicodeString::FromAscii(w);
        kept += Rtf::IsKeptDestination(word);
        skipped += Rtf::IsKeptDestination(word) && Rtf::IsSkippedDestination(word);
    }
    EXPECT_EQ(kept, 25);
    // The other six are kept but not on the skipped list, among them fonttbl, colortbl and info,
    // as the cases above expect.
    EXPECT_EQ(skipped, 19);
    // One size for each list in the order of the enum; a new list below twListCount needs its
    // number here, or the loop reads past the array.
    const int tableWords[] = {45, 51, 6, 22, 46, 6};
    for (int list = 0; list < Rtf::twListCount; ++list)
        EXPECT_EQ(Rtf::GetTableWords(static_cast<Rtf::TTableWordList>(list)).GetSize(), tableWords[list]);
}
} // namespace
