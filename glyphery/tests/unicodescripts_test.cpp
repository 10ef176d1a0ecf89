// The Unicode blocks by id, against the block list of version 3.0.
#include "charclass_test_support.h"

#include <glyphery/unicodescripts.h>

#include <cctype>

namespace
{
using namespace UnicodeScripts;

// "Latin Extended-A" -> "LatinExtendedA": every word capitalised, blanks and hyphens dropped.
std::string NameOfBlock(const std::string& block)
{
    std::string name;
    bool wordStart = true;
    for (char c : block)
    {
        if (c == ' ' || c == '-')
        {
            wordStart = true;
            continue;
        }
        // Only the first letter of a word changes, so "IPA" keeps its capitals while "for" becomes
        // "For". The cast is needed because toupper is undefined for negative char values.
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return name;
}

Korv::CUnicodeString MessageText(const char* id)
{
    // The expected text is looked up by message id, so the tests fix which message is used and not
    // how it is worded.
    return Korv::CMessage(Korv::CUnicodeString::FromAscii(id).Str()).UnicodeStr();
}

TEST(UnicodeScripts, FollowTheBlockListOfVersion3)
{
    SKIP_WITHOUT_DATA("ucd/3.0.0/Blocks-3.txt");
    std::ifstream in(CharClassTest::DataPath("ucd/3.0.0/Blocks-3.txt"));
    std::string line;
    short id = 0;
    int used = 0;
    while (std::getline(in, line))
    {
        // Without a "#", find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        auto fields = CharClassTest::Split(line, ';');
        if (fields.size() < 3)
            continue;
        const unsigned first = CharClassTest::Hex(fields[0]), last = CharClassTest::Hex(fields[1]);
        // This comes before the counter moves, so a block that starts at U+FFF0 or above takes no
        // id.
        if (first >= 0xFFF0)
            continue;
        // An id is the block's position in the list. Counting before the check for unused blocks
        // lets these keep their numbers, so later ids do not shift.
        ++id;
        std::string block = fields[2].substr(fields[2].find_first_not_of(' '));
        block = block.substr(0, block.find_last_not_of(' ') + 1);
        // The three surrogate blocks hold slots 75 to 77, and Specials holds slot 86.
        if (block == "Specials" || block.find("Surrogates") != std::string::npos)
        {
            EXPECT_FALSE(IsValidId(id)) << id;
            continue;
        }
        ++used;
        // The test has to stop here on failure, because the name and range queries below raise an
        // internal error for an invalid id.
        ASSERT_TRUE(IsValidId(id)) << block;
        EXPECT_EQ(GetName(id).Std(), NameOfBlock(block));
        char16_t from = 0, to = 0;
        GetRange(id, from, to);
        EXPECT_EQ(from, first) << block;
        EXPECT_EQ(to, last) << block;
        EXPECT_EQ(GetId(GetName(id).Str()), id);
    }
    // 87 blocks are numbered and four of them are unused, which leaves 83.
    EXPECT_EQ(id, 87);
    EXPECT_EQ(used, 83);
}

TEST(UnicodeScripts, HaveEightyEightSlotsOfWhichFiveAreEmpty)
{
    // The count includes the empty slot 0, so the highest valid id is 87.
    EXPECT_EQ(GetCount(), 88);
    int valid = 0;
    // The loop runs past both ends, so an id wrongly accepted outside the table would also raise
    // the sum.
    for (short id = -2; id < 92; ++id)
        valid += IsValidId(id);
    EXPECT_EQ(valid, 83);
    // 0, 75 to 77 and 86 are the empty slots inside the table. 88 and -1 lie just outside it.
    for (short id : {0, 75, 76, 77, 86, 88, -1})
    {
        EXPECT_FALSE(IsValidId(id)) << id;
        char16_t first, last;
        EXPECT_INTERNAL_ERROR(GetName(id));
        EXPECT_INTERNAL_ERROR(GetNameW(id));
        EXPECT_INTERNAL_ERROR(GetDisplayName(id));
        EXPECT_INTERNAL_ERROR(GetRange(id, first, last));
    }
    EXPECT_TRUE(IsValidId(87));
}

TEST(UnicodeScripts, AnswerNamesRangesAndDisplayNames)
{
    struct CCase
    {
        short Id;
        const char* Name;
        char16_t First;
        char16_t Last;
        const char* Message;
    };
    const CCase cases[] = {
        {1, "BasicLatin", 0x0000, 0x007F, "MSG_SCRIPT_BASIC_LATIN"},
        {2, "Latin1Supplement", 0x0080, 0x00FF, "MSG_SCRIPT_LATIN1_SUPPLEMENT"},
        {5, "IPAExtensions", 0x0250, 0x02AF, "MSG_SCRIPT_IPAEXTENSIONS"},
        {9, "Cyrillic", 0x0400, 0x04FF, "MSG_SCRIPT_CYRILLIC"},
        {43, "CombiningMarksForSymbols", 0x20D0, 0x20FF, "MSG_SCRIPT_COMBINING_MARKS_FOR_SYMBOLS"},
        {70, "CJKUnifiedIdeographsExtensionA", 0x3400, 0x4DB5,
         "MSG_SCRIPT_CJKUNIFIED_IDEOGRAPHS_EXTENSION_A"},
        {74, "HangulSyllables", 0xAC00, 0xD7A3, "MSG_SCRIPT_HANGUL_SYLLABLES"},
        {81, "ArabicPresentationFormsA", 0xFB50, 0xFDFF, "MSG_SCRIPT_ARABIC_PRESENTATION_FORMS_A"},
        {85, "ArabicPresentationFormsB", 0xFE70, 0xFEFE, "MSG_SCRIPT_ARABIC_PRESENTATION_FORMS_B"},
        {87, "HalfwidthAndFullwidthForms", 0xFF00, 0xFFEF, "MSG_SCRIPT_HALFWIDTH_AND_FULLWIDTH_FORMS"},
    };
    for (const CCase& c : cases)
    {
        EXPECT_EQ(GetName(c.Id).Std(), c.Name);
        EXPECT_EQ(GetNameW(c.Id), Korv::CUnicodeString::FromAscii(c.Name));
        // Both start at 1 so that a range starting at 0, as BasicLatin does, passes only if
        // GetRange really writes the value.
        char16_t first = 1, last = 1;
        GetRange(c.Id, first, last);
        EXPECT_EQ(first, c.First) << c.Name;
        EXPECT_EQ(last, c.Last) << c.Name;
        EXPECT_EQ(GetDisplayName(c.Id), MessageText(c.Message)) << c.Name;
    }
}

// Every used slot's message id is its name in capitals with "_" before a capital that follows
// a lower-case letter or a digit.
TEST(UnicodeScripts, NameTheirMessagesByRule)
{
    for (short id = 1; id < GetCount(); ++id)
    {
        if (!IsValidId(id))
            continue;
        const std::string name = GetName(id).Std();
        std::string message = "MSG_SCRIPT_";
        for (size_t i = 0; i < name.size(); ++i)
        {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            // "Latin1Supplement" gives LATIN1_SUPPLEMENT because the S follows a digit.
            // "IPAExtensions" gives IPAEXTENSIONS because its second E follows a capital.
            if (i > 0 && std::isupper(c) &&
                (std::islower(static_cast<unsigned char>(name[i - 1])) ||
                 std::isdigit(static_cast<unsigned char>(name[i - 1]))))
                message += '_';
            message += static_cast<char>(std::toupper(c));
        }
        EXPECT_EQ(GetDisplayName(id), MessageText(message.c_str())) << name;
    }
}

// For an unknown name IsValidName answers false, while GetId raises an internal error. The wide
// overloads convert to code page 1251 first, so a character without a byte there raises an error
// even from IsValidName. Null differs as well: the narrow IsValidName answers false and the wide
// one raises.
TEST(UnicodeScripts, FindIdsByCaseSensitiveName)
{
    EXPECT_EQ(GetId("CJKCompatibilityForms"), 83);
    EXPECT_EQ(GetId("CJKCompatibility"), 69);
    EXPECT_EQ(GetId("Cherokee"), 32);
    EXPECT_EQ(GetId("BasicLatin"), 1);
    EXPECT_EQ(GetId("HalfwidthAndFullwidthForms"), 87);
    EXPECT_EQ(GetId(u"Cyrillic"), 9);
    EXPECT_TRUE(IsValidName("YiRadicals"));
    EXPECT_TRUE(IsValidName(u"YiRadicals"));
    // Names of blocks with empty slots count as unknown, and neither letter case nor a trailing
    // blank is forgiven.
    for (const char* unknown : {"basiclatin", "", "Specials", "HighSurrogates", "BasicLatin "})
    {
        EXPECT_FALSE(IsValidName(unknown)) << unknown;
        EXPECT_INTERNAL_ERROR(GetId(unknown));
    }
    EXPECT_FALSE(IsValidName(u"\u0411asicLatin")); // written in code page 1251, then not found
    EXPECT_FALSE(IsValidName(static_cast<const char*>(nullptr)));
    EXPECT_INTERNAL_ERROR(GetId(static_cast<const char*>(nullptr)));
    EXPECT_INTERNAL_ERROR(GetId(static_cast<const char16_t*>(nullptr)));
    EXPECT_INTERNAL_ERROR(IsValidName(static_cast<const char16_t*>(nullptr)));
    EXPECT_INTERNAL_ERROR(GetId(u"Basic\u4E00")); // no byte in code page 1251
    EXPECT_INTERNAL_ERROR(IsValidName(u"Basic\u4E00"));
}
} // namespace
