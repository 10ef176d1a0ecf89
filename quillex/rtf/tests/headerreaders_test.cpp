/*
 * Tests the readers of the RTF header: fonts, colours, lists and list overrides. CHeaderReaders
 * parses a string with these readers and a trace on one parser, and its methods turn the resulting
 * tables into standard containers that can be compared directly. The trace shows which text gets
 * through: a table's reader takes over the text inside it, so after a small header only the x
 * behind it may arrive. Damaged tables have to raise a check, and the last tests read fixture
 * files.
 */
#include "rtftestsupport.h"

#include "rtfreaders.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using Rtf::CParser;

// The readers of this module on one parser, registered as the importer orders them.
struct CHeaderReaders : RtfTest::CModuleReaders
{
    // The base is constructed first, so the module's readers are on the parser before the trace
    // joins it.
    CHeaderReaders() { trace.RegisterAll(parser, false); }
    void Parse(const std::string& rtf)
    {
        RtfTest::CMemoryInput in(rtf);
        parser.Parse(&in.file, nullptr);
    }
    std::vector<std::string> Texts() const { return trace.Texts(); }
    std::map<int, std::pair<std::string, int>> Fonts() const
    {
        std::map<int, std::pair<std::string, int>> out;
        for (const auto& f : tables.fonts)
        {
            EXPECT_FALSE(f.second.used);
            out[f.first] = {f.second.name.ToUtf8(), f.second.codePage};
        }
        return out;
    }
    std::vector<std::int32_t> Colours() const
    {
        std::vector<std::int32_t> out;
        for (const Rtf::CColorEntry& c : tables.colours)
            out.push_back(c.colour);
        return out;
    }
    std::map<int, std::vector<std::int32_t>> Lists() const
    {
        std::map<int, std::vector<std::int32_t>> out;
        for (const auto& l : tables.lists)
            out[l.first] = l.second.levelTypes.Std();
        return out;
    }
    std::map<int, std::pair<int, std::vector<std::int32_t>>> Overrides() const
    {
        std::map<int, std::pair<int, std::vector<std::int32_t>>> out;
        for (const auto& o : tables.listOverrides)
            out[o.first] = {o.second.listId, o.second.levelTypes.Std()};
        return out;
    }

    RtfTest::CTrace trace;
};

using Fonts = std::map<int, std::pair<std::string, int>>;
using Lists = std::map<int, std::vector<std::int32_t>>;

TEST(RtfHeaderReaders, FontTables)
{
    struct
    {
        // A known fcharset decides the code page wherever cpg stands: 0 gives 1252 despite
        // cpg1251. With an unknown one such as 99, or none, cpg counts, and without either the
        // page is -1. A font number given twice keeps the later entry. A name is gathered over all
        // its pieces of text until the next f word or the end of the group; a semicolon does not
        // end it, so B;junk stays whole.
        std::string table;
        Fonts fonts;
    } cases[] = {
        {"{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial CYR;}}", {{0, {"Arial", 1251}}}},
        {"{\\fonttbl{\\f0\\fcharset0\\cpg1251 A;}}", {{0, {"A", 1252}}}},
        {"{\\fonttbl{\\f0\\cpg1251\\fcharset0 A;}}", {{0, {"A", 1252}}}},
        {"{\\fonttbl{\\f0\\cpg1251 A;}}", {{0, {"A", 1251}}}},
        {"{\\fonttbl{\\f0\\fcharset99\\cpg866 A;}}", {{0, {"A", 866}}}},
        {"{\\fonttbl{\\f1\\fcharset177 Times New Roman (Hebrew);}}", {{1, {"Times New Roman", 1255}}}},
        {"{\\fonttbl{\\f3 Symbol ;}}", {{3, {"Symbol ", -1}}}},
        {"{\\fonttbl{\\f0 Ari}{\\f0 x}}", {{0, {"x", -1}}}},
        {"{\\fonttbl{\\f0 Ari\\'61l;}{\\f1 B;junk}}", {{0, {"Arial", -1}}, {1, {"B;junk", -1}}}},
        {"{\\fonttbl\\f0 A;\\f0 B;}", {{0, {"B", -1}}}},
        {"{\\fonttbl{\\f0 Unended}}", {{0, {"Unended", -1}}}},
    };
    for (const auto& c : cases)
    {
        CHeaderReaders r;
        r.Parse("{\\rtf1" + c.table + "x}");
        EXPECT_EQ(r.Fonts(), c.fonts) << c.table;
        EXPECT_EQ(r.Texts(), (std::vector<std::string>{"3:x:-1"})) << c.table;
    }
    CHeaderReaders r;
    r.Parse("{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'c0;}}\\deff2 x}");
    // The byte C0 is a Latin letter in 1252 but a Cyrillic one in 1251: the font's own page is
    // stored, yet not used for its name.
    EXPECT_EQ(r.Fonts(), (Fonts{{0, {"\xC3\x80", 1251}}})); // names decode with the document's page
    EXPECT_EQ(r.tables.defaultFont, 2);
}

TEST(RtfHeaderReaders, ColourTables)
{
    struct
    {
        // A semicolon ends an entry: with no colour word before it the entry is -1, and a colour
        // without a semicolon is dropped. Only the low eight bits of a value count: red without a
        // number gives 255, and red300 gives 300 - 256 = 44. A later red0 in the same entry does
        // not take away the 255. A second table adds to the first.
        std::string table;
        std::vector<std::int32_t> colours;
    } cases[] = {
        {"{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}", {-1, 0, 255}},
        {"{\\colortbl;;\\red10\\green20\\blue30;}", {-1, -1, 10 | 20 << 8 | 30 << 16}},
        {"{\\colortbl\\red0\\green0\\blue0}", {}},
        {"{\\colortbl\\red;\\red300;\\red255\\red0;}", {255, 44, 255}},
        {"{\\colortbl\\blue255;}{\\colortbl\\green1;}", {0xFF0000, 0x100}},
    };
    for (const auto& c : cases)
    {
        CHeaderReaders r;
        r.Parse("{\\rtf1" + c.table + "x}");
        EXPECT_EQ(r.Colours(), c.colours) << c.table;
        EXPECT_EQ(r.Texts(), (std::vector<std::string>{"3:x:-1"})) << c.table;
    }
}

TEST(RtfHeaderReaders, ListTables)
{
    CHeaderReaders r;
    // Level formats 0, 4 and 23 become list types 1, 2 and 6. List id 8 comes twice, and the later
    // list replaces the earlier one with all its levels. The third override names no list and gets
    // the id -1.
    r.Parse("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext x;}}{\\listlevel\\levelnfc4}"
            "{\\listlevel\\levelnfc23}\\listid7{\\listname L;}}{\\list{\\listlevel\\levelnfc22}{\\listlevel}\\listid8}"
            "{\\list{\\listlevel\\levelnfc255}\\listid8}}"
            "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls1}"
            "{\\listoverride\\listid7{\\lfolevel\\listlevel\\levelnfc3}\\ls2}{\\listoverride\\ls3}}"
            "{\\listtext 1.\\tab}x{\\pntext y}}");
    EXPECT_EQ(r.Lists(), (Lists{{7, {1, 2, 6}}, {8, {0}}}));
    EXPECT_EQ(r.Overrides(), (std::map<int, std::pair<int, std::vector<std::int32_t>>>{
                                 {1, {5, {}}}, {2, {7, {3}}}, {3, {-1, {}}}}));
    // The level text, the list name and the labels in listtext and pntext stay out of the body.
    EXPECT_EQ(r.Texts(), (std::vector<std::string>{"3:x:-1"}));
}

TEST(RtfHeaderReaders, LevelFormats)
{
    // Here -1 marks a format without a type of its own, which is expected to fall back to type 1.
    for (auto [format, type] : {std::pair{0, 1}, {1, 5}, {2, 4}, {3, 3}, {4, 2}, {23, 6}, {255, 0}, {22, -1}})
        EXPECT_EQ(Rtf::ListTypeOfLevelFormat(format), type == -1 ? 1 : type) << format;
    // Types 6, 7 and 8 all become 23, so the format alone cannot tell them apart: 23 reads back as
    // 6.
    for (auto [type, format] : {std::pair{6, 23}, {7, 23}, {8, 23}, {0, 255}, {1, 0}, {9, -1}})
        EXPECT_EQ(Rtf::LevelFormatOfListType(type), format) << type;
}

TEST(RtfHeaderReaders, DamagedTablesAreCorrupt)
{
    // The first has a level word outside any level, the second a list without listid, the third an
    // override without ls.
    for (const char* rtf : {
             "{\\rtf1{\\*\\listtable{\\list\\levelnfc0\\listid1}}}",
             "{\\rtf1{\\*\\listtable{\\list{\\listlevel}}}}",
             "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid1\\ls2}{\\listoverride\\listid1}}}",
             // Two tables in one group unwind their takeovers of the text out of order.
             "{\\rtf1{\\fonttbl\\colortbl}}",
             "{\\rtf1{\\colortbl\\fonttbl}}",
             "{\\rtf1{\\*\\listtable\\fonttbl}}",
             "{\\rtf1{\\fonttbl\\*\\listtable}}",
         })
    {
        CHeaderReaders r;
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { r.Parse(rtf); })) << rtf;
    }
    // Takeovers that nest, or that unwind in order, are fine; so are level words in an override
    // outside any level, which override nothing.
    for (const char* rtf : {"{\\rtf1{\\*\\listoverridetable{\\listoverride\\levelnfc0\\ls2}}x}",
                            "{\\rtf1{\\fonttbl{\\colortbl;}}x}", "{\\rtf1{\\*\\listtable\\*\\listoverridetable}x}",
                            "{\\rtf1{\\fonttbl\\fonttbl}{\\colortbl\\colortbl}x}"})
    {
        CHeaderReaders r;
        r.Parse(rtf);
        EXPECT_EQ(r.Texts(), (std::vector<std::string>{"3:x:-1"})) << rtf;
    }
}

TEST(RtfHeaderReaders, CleanFontName)
{
    struct
    {
        // A script suffix goes only when it fits the code page, ends the name after a space and
        // leaves something in front: Greek goes for 1253 but stays for 1251, and CYR alone or XCYR
        // stays whole. Case does not matter, and brackets are allowed. A final semicolon is cut,
        // but a space before it protects the suffix, as in the fifth case. With page -1 that space
        // is kept too, as in Symbol.
        const char16_t* name;
        int codePage;
        const char16_t* clean;
    } cases[] = {
        {u"Times New Roman CYR", 1251, u"Times New Roman"},
        {u"Times New Roman (Hebrew)", 1255, u"Times New Roman"},
        {u"Arial Greek", 1251, u"Arial Greek"},
        {u"Arial Greek;", 1253, u"Arial"},
        {u"  Arial cyr ;  ", 1251, u"Arial cyr"},
        {u"Arial cyr;", 1251, u"Arial"},
        {u"Arial (cyr)", 1251, u"Arial"},
        {u"Symbol ;", -1, u"Symbol "},
        {u"  ", 1251, u""},
        {u"CYR", 1251, u"CYR"},
        {u"XCYR", 1251, u"XCYR"},
        {u"X CYR", 1251, u"X"},
        {u"Arial Tur", 1254, u"Arial"},
        {u"Arial CE", 1250, u"Arial"},
        {u"Arial CE", 1252, u"Arial CE"},
        {u";", 1251, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rtf::CleanFontName(c.name, c.codePage), Korv::CUnicodeString(c.clean))
            << Korv::CUnicodeString(c.name).ToUtf8() << " " << c.codePage;
}

// Files made by other software: what their source documents used.
TEST(RtfHeaderReaders, LibreOfficeFile)
{
    CHeaderReaders r;
    r.Parse(RtfTest::ReadFixture("rtf/headers.rtf"));
    Fonts fonts = r.Fonts();
    EXPECT_EQ(fonts[2], (std::pair<std::string, int>{"Arial", 1252}));
    EXPECT_EQ(fonts[5], (std::pair<std::string, int>{"Courier New", 1252}));
    EXPECT_EQ(fonts[1], (std::pair<std::string, int>{"Symbol", 42}));
    EXPECT_EQ(r.tables.defaultFont, 3);
    std::vector<std::int32_t> colours = r.Colours();
    ASSERT_EQ(colours.size(), 17u);
    EXPECT_EQ(colours[0], -1);
    EXPECT_EQ(colours[2], 0xFF0000); // blue
    EXPECT_EQ(colours[6], 0x0000FF); // red
    Lists lists = r.Lists();
    ASSERT_EQ(lists.size(), 3u);
    // Only the first three levels are compared; type 5 comes from level format 1.
    EXPECT_EQ(std::vector<std::int32_t>(lists[1].begin(), lists[1].begin() + 3), (std::vector<std::int32_t>{1, 2, 5}));
    EXPECT_EQ(lists[2][0], 6);
    EXPECT_EQ(r.Overrides().at(2), (std::pair<int, std::vector<std::int32_t>>{2, {}}));
    // The body text arrives; nothing of the tables does.
    std::string text;
    // An entry such as 3:x:-1 has 2 characters before the text and 3 behind it, so the text is 5
    // shorter than the entry.
    for (const std::string& e : r.Texts())
        text += e.substr(2, e.size() - 5);
    EXPECT_NE(text.find("Red Arial text, U+041FU+0440U+0438U+0432U+0435U+0442."), std::string::npos) << text;
    EXPECT_EQ(text.find("Times New Roman"), std::string::npos);
    EXPECT_EQ(text.find("Normal"), std::string::npos);
}

TEST(RtfHeaderReaders, PandocFile)
{
    CHeaderReaders r;
    r.Parse(RtfTest::ReadFixture("rtf/pandoc.rtf"));
    EXPECT_EQ(r.Fonts(), (Fonts{{0, {"Helvetica", -1}}, {1, {"Courier", -1}}}));
    EXPECT_EQ(r.Colours(), (std::vector<std::int32_t>{-1, 0x0000FF, 0xFF0000}));
    EXPECT_TRUE(r.Lists().empty());
}

// Its list overrides repeat the list's "levelnfc" outside any level: they override no level.
TEST(RtfHeaderReaders, AbiWordFile)
{
    CHeaderReaders r;
    r.Parse(RtfTest::ReadFixture("rtf/abiword.rtf"));
    EXPECT_EQ(r.Fonts(), (Fonts{{0, {"Arial", 1252}}, {1, {"Nimbus Roman", 1252}}, {2, {"Nimbus Sans", 1252}},
                               {3, {"Courier New", 1252}}}));
    // Index 0 is a real black here, not the empty first entry of -1 that the other two files begin
    // with.
    EXPECT_EQ(r.Colours(), (std::vector<std::int32_t>{0, 0xFFFFFF, 0xFFFFFF, 0x00FF00}));
    EXPECT_EQ(r.Lists(), (Lists{{1, {1}}, {2, {6}}}));
    EXPECT_EQ(r.Overrides(), (std::map<int, std::pair<int, std::vector<std::int32_t>>>{{1, {1, {}}}, {2, {2, {}}}}));
}
} // namespace
