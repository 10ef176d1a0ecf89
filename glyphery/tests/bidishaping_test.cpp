// Bidirectional classes, mirrored pairs and Arabic shaping, checked against the character database.
#include <glyphery/bidi.h>

#include "ucd_reader.h"

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
using namespace Unicode;

// Indexed by the value of TBidirectionalCategory, so the order has to follow the enumeration. The
// strings are the class names as the database spells them.
const char* const classNames[] = {"L", "LRE", "LRO", "R", "AL", "RLE", "RLO", "PDF", "EN", "ES",
                                  "ET", "AN", "CS", "NSM", "BN", "B", "S", "WS", "ON"};

TEST(BidiCategory, Examples)
{
    // U+20B9 and U+FFFF have no entry in version 5.2 of the database and show the default class L.
    // U+0800, which that version added, shows that the table is not older.
    const std::pair<char16_t, TBidirectionalCategory> cases[] = {
        {u'A', bcL},     {0x05D0, bcR},   {0x0627, bcAL},  {u'1', bcEN},    {u'+', bcES},
        {0x0660, bcAN},  {0x0301, bcNSM}, {0x000A, bcB},   {0x0009, bcS},   {u' ', bcWS},
        {u'!', bcON},    {0x202A, bcLRE}, {0x0800, bcR},   {0x20B9, bcL},   {0xFFFF, bcL},
    };
    for (auto [c, cls] : cases)
        EXPECT_EQ(GetBidiCategory(c), cls) << std::hex << unsigned(c);
}

TEST(BidiCategory, EveryCharacterAsTheDatabaseListsIt)
{
    SKIP_WITHOUT_UCD();
    const auto ucd = Glyphery2Test::ReadUcd("5.2.0");
    for (unsigned c = 0; c < 0x10000; ++c)
    {
        auto it = ucd.find(c);
        // A code that the database does not list is expected to be L, so the test also covers
        // unassigned characters.
        const std::string expected = it == ucd.end() ? "L" : it->second.Bidi;
        ASSERT_EQ(classNames[GetBidiCategory(static_cast<char16_t>(c))], expected) << std::hex << c;
    }
}

TEST(MirroredPair, PairsAndOthers)
{
    EXPECT_EQ(GetMirroredPair(u'('), u')');
    EXPECT_EQ(GetMirroredPair(u')'), u'(');
    // A character without a pair comes back unchanged, which lets a caller pass any character
    // without asking first.
    EXPECT_EQ(GetMirroredPair(0x2211), 0x2211);
    EXPECT_EQ(GetMirroredPair(u'A'), u'A');
    EXPECT_EQ(GetMirroredPair(0x300E), 0x300F);
    EXPECT_EQ(GetMirroredPair(0x2243), 0x2243); // mirrored in the database, but not one of ours
}

// Every pair that is not its own mirror is a mirror pair of the database, in both directions.
TEST(MirroredPair, AgreesWithTheDatabase)
{
    const std::string path = std::string(QUILLEX_REFERENCE_DATA) + "/ucd/5.2.0/BidiMirroring.txt";
    std::ifstream in(path);
    if (!in)
        GTEST_SKIP() << path << " not found";
    std::map<unsigned, unsigned> mirrors;
    std::string line;
    while (std::getline(in, line))
    {
        // The data lines have the form "0028; 0029 # name". Cutting at the comment sign first
        // leaves comment lines and blank lines without a semicolon, and these are skipped below.
        line = line.substr(0, line.find('#'));
        const size_t semi = line.find(';');
        if (semi == std::string::npos)
            continue;
        mirrors[std::stoul(line.substr(0, semi), nullptr, 16)] = std::stoul(line.substr(semi + 1), nullptr, 16);
    }
    int pairs = 0, selves = 0;
    for (unsigned c = 0; c < 0x10000; ++c)
    {
        const char16_t m = GetMirroredPair(static_cast<char16_t>(c));
        // A character that returns itself may be unmirrored or may lack a pair, and the result
        // cannot tell the two apart, so only real pairs are compared.
        if (m == c)
            continue;
        ++pairs;
        // For a character that the database does not mirror, the lookup inserts 0, which then
        // differs from m and fails the test.
        EXPECT_EQ(mirrors[c], m) << std::hex << c;
        EXPECT_EQ(GetMirroredPair(m), c);
    }
    // These symbols are expected to be their own mirror. With the seven of them, the total of 45
    // leaves 38 characters that have another one as mirror, counted once in each direction.
    for (char16_t c : {0x2202, 0x2211, 0x2215, 0x221A, 0x222B, 0x2248, 0x2260})
        selves += GetMirroredPair(c) == c;
    EXPECT_EQ(pairs + selves, 45);
}

TEST(Shaping, Examples)
{
    // The letters are passed as a zero-terminated string, because a ligature is looked up by more
    // than one letter.
    const char16_t beh[] = {0x0628, 0};
    EXPECT_EQ(GetShapedForm(beh, spFirst), 0xFE91);
    EXPECT_EQ(GetShapedForm(beh, spMiddle), 0xFE92);
    EXPECT_EQ(GetShapedForm(beh, spLast), 0xFE90);
    EXPECT_EQ(GetShapedForm(beh, spSingle), 0xFE8F);
    const char16_t lamAlef[] = {0x0644, 0x0627, 0};
    EXPECT_EQ(GetShapedForm(lamAlef, spSingle), 0xFEFB);
    // A letter that is already shaped works as a key too: the initial form FE91 asked for at the
    // end of a word gives the final form FE90.
    const char16_t initialBeh[] = {0xFE91, 0};
    EXPECT_EQ(GetShapedForm(initialBeh, spLast), 0xFE90);
    // Where two forms of a position share their letters, the higher code wins.
    const char16_t yehAlefMaksura[] = {0x0626, 0x0649, 0};
    EXPECT_EQ(GetShapedForm(yehAlefMaksura, spLast), 0xFC68);
    EXPECT_EQ(GetShapedForm(yehAlefMaksura, spSingle), 0xFC03);
    // Several letters without a common form give 0, while a single character without forms gives
    // itself, so 0 tells the caller to shape the letters one by one.
    EXPECT_EQ(GetShapedForm(u"AB", spSingle), 0);
    EXPECT_EQ(GetShapedForm(u"A", spSingle), u'A');
    EXPECT_EQ(GetShapedForm(u"", spSingle), 0);
    EXPECT_THROW(GetShapedForm(nullptr, spSingle), Korv::CInternalError);
    EXPECT_THROW(GetShapedForm(beh, static_cast<TSymbolPosition>(4)), Korv::CInternalError);

    // The way back, from a form to its letters. A ligature gives several letters, and a character
    // that is not an Arabic form gives itself. U+FB01 is such a case, since its decomposition has
    // a different tag.
    EXPECT_EQ(std::u16string(GetMainForm(0xFEFB)), u"\u0644\u0627");
    EXPECT_EQ(std::u16string(GetMainForm(0xFE8B)), u"\u0626");
    EXPECT_EQ(std::u16string(GetMainForm(u'A')), u"A");
    EXPECT_EQ(std::u16string(GetMainForm(0xFB01)), u"\uFB01");
    EXPECT_EQ(std::u16string(GetMainForm(0)), u"");
    EXPECT_EQ(std::char_traits<char16_t>::length(GetMainForm(0xFDFA)), 18u);
}

// Rebuilds the four maps from the decomposition tags and compares member by member.
TEST(Shaping, EveryKeyOfTheDatabase)
{
    SKIP_WITHOUT_UCD();
    const auto ucd = Glyphery2Test::ReadUcd("5.2.0");
    // The numbers are cast to TSymbolPosition below, so they have to equal its values.
    const std::map<std::string, int> tags{{"<medial>", 0}, {"<initial>", 1}, {"<final>", 2}, {"<isolated>", 3}};
    std::map<char16_t, std::pair<int, std::u16string>> forms;
    for (unsigned c = 0xFB00; c <= 0xFEFF; ++c)
    {
        auto it = ucd.find(c);
        if (it == ucd.end())
            continue;
        std::string tag;
        const std::u16string base = Glyphery2Test::DecompositionUnits(it->second.Decomposition, &tag);
        // Decompositions with other tags, or with none, are left out; GetMainForm must return
        // those characters unchanged.
        if (tags.count(tag))
            forms[static_cast<char16_t>(c)] = {tags.at(tag), base};
    }
    EXPECT_EQ(forms.size(), 731u);
    const size_t statedKeys[4] = {360, 618, 771, 803};
    for (int position = 0; position < 4; ++position)
    {
        std::map<std::u16string, char16_t> keys;
        for (const auto& [c, f] : forms)
            if (f.first == position)
                keys[f.second] = c; // ascending, so the higher code stays
        // Besides the letters themselves, every form of the same letters is a key. For the final
        // position both 0628 and its initial form FE91 lead to FE90. A form whose letters have
        // nothing in this position gets no key.
        std::map<std::u16string, char16_t> all = keys;
        for (const auto& [c, f] : forms)
            if (keys.count(f.second))
                all[std::u16string(1, c)] = keys[f.second];
        EXPECT_EQ(all.size(), statedKeys[position]);
        for (const auto& [key, value] : all)
            ASSERT_EQ(GetShapedForm(key.c_str(), static_cast<TSymbolPosition>(position)), value);
    }
    // Starts at 1 because 0 gives an empty string, which the examples above check.
    for (unsigned c = 1; c < 0x10000; ++c)
    {
        auto it = forms.find(static_cast<char16_t>(c));
        const std::u16string expected = it == forms.end() ? std::u16string(1, static_cast<char16_t>(c)) : it->second.second;
        ASSERT_EQ(std::u16string(GetMainForm(static_cast<char16_t>(c))), expected) << std::hex << c;
    }
}
} // namespace
