/*
 * Checks the byte image of a character set and the searches that use such sets. An image is an
 * 8-byte mask with one bit for each of 64 pages of 1024 characters, followed by 128 bytes for each
 * page whose bit is set, in page order. The tests write images, compare them byte by byte and load
 * them back, whole or cut short.
 */
#include "test_support.h"

#include <korv/unicodeset.h>

#include <gtest/gtest.h>

using namespace Korv;
using KorvTest::Hex;

namespace
{
std::string Image(const CUnicodeSet& set)
{
    return set.Image().Std();
}
} // namespace

TEST(UnicodeSetImage, SingleLetter)
{
    std::string image = Image(CUnicodeSet(u"A"));
    ASSERT_EQ(image.size(), 8u + 128u);
    EXPECT_EQ(Hex(image.substr(0, 8)), "01 00 00 00 00 00 00 00");
    // U+0041 is bit 65 of page 0: byte 8, bit 1.
    EXPECT_EQ(static_cast<unsigned char>(image[8 + 8]), 0x02);
    // Index 16 is byte 8 of the page after the 8 mask bytes; a stray bit anywhere else fails here.
    for (size_t i = 8; i < image.size(); ++i)
        EXPECT_EQ(image[i], i == 16 ? 0x02 : 0) << i;
}

TEST(UnicodeSetImage, ArabicMarks)
{
    CUnicodeSet set;
    set.AddRange(0x064B, 0x0652);
    std::string image = Image(set);
    ASSERT_EQ(image.size(), 8u + 128u);
    // Page 1 (U+0400..U+07FF); U+064B is bit 587 of the page: byte 73 bit 3 .. U+0652 byte 74 bit 2.
    EXPECT_EQ(Hex(image.substr(0, 8)), "02 00 00 00 00 00 00 00");
    // Bits 3 to 7 of byte 73 make F8 and bits 0 to 2 of byte 74 make 07: five and three members,
    // the 8 counted below.
    EXPECT_EQ(Hex(image.substr(8 + 73, 2)), "F8 07");
    EXPECT_EQ(set.Count(), 8);

    CUnicodeSet back;
    back.LoadImage(reinterpret_cast<const unsigned char*>(image.data()), image.size());
    // The loop runs past both ends of the range, so a member shifted by one bit would show.
    for (int c = 0x0640; c < 0x0660; ++c)
        EXPECT_EQ(back.Has(static_cast<char16_t>(c)), c >= 0x064B && c <= 0x0652) << c;
}

TEST(UnicodeSetImage, EmptyAndShortImages)
{
    EXPECT_EQ(Hex(Image(CUnicodeSet())), "00 00 00 00 00 00 00 00");
    // A member that was removed again leaves no page behind.
    CUnicodeSet set(u"\uFFFC");
    set.Remove(u'\uFFFC');
    EXPECT_EQ(Image(set).size(), 8u);

    std::string image = Image(CUnicodeSet(u"\u2029\uFFFC"));
    EXPECT_EQ(Hex(image.substr(0, 8)), "00 01 00 00 00 00 00 80"); // pages 8 and 63
    // The cuts leave nothing, part of the mask, and a last page one byte short.
    for (size_t cut : {size_t(0), size_t(7), image.size() - 1})
    {
        CUnicodeSet loaded;
        try
        {
            loaded.LoadImage(reinterpret_cast<const unsigned char*>(image.data()), cut);
            // Reached only when a shortened image loads without raising.
            ADD_FAILURE() << cut;
        }
        catch (const CFileException& e)
        {
            EXPECT_EQ(e.Kind(), CFileException::endOfFile);
            EXPECT_EQ(e.FileName(), u"memory file");
        }
    }
}

TEST(UnicodeSet, MembersIterationAndSearch)
{
    CUnicodeSet digits(u"-0123456789.");
    CUnicodeSet other(u"\uFFFC\u2029");
    CUnicodeSet both = digits;
    both |= other;
    std::u16string members;
    // Next answers the first member at or after its argument and a negative number when none is
    // left, so c + 1 steps past the one just found. Members come in code order, whatever order the
    // set was built in.
    for (int c = both.Next(0); c >= 0; c = both.Next(c + 1))
        members += static_cast<char16_t>(c);
    EXPECT_EQ(members, u"-.0123456789\u2029\uFFFC");
    EXPECT_TRUE(both.Has(u'\uFFFC'));
    EXPECT_FALSE(both.Has(u'a'));

    // The units that matter are '1' at 2, U+FFFC at 4 and '2' at 6.
    CUnicodeString text(u"ab1c\uFFFCd2");
    EXPECT_EQ(text.FindOneOf(digits), 2);
    EXPECT_EQ(text.FindOneOf(digits, 3), 6);
    EXPECT_EQ(text.FindOneOf(other, 5), -1);
    // The reverse search never answers the unit at `from` itself.
    EXPECT_EQ(text.ReverseFindOneOf(digits, 6), 2);
    // Without a start the search covers the last unit too, so the 2 at index 6 is found.
    EXPECT_EQ(text.ReverseFindOneOf(digits), 6);
    EXPECT_EQ(text.ReverseFindOneOf(digits, 2), -1);
}
