// Packed character sets: expansion of (count, value) pairs and loading of set images.
#include "glyphery_test_support.h"

#include <glyphery/packedset.h>

#include <vector>

namespace
{
std::vector<unsigned char> Expand(const std::vector<unsigned char>& packed)
{
    Korv::CFastArray<unsigned char, 1> out;
    out.Add(0xEE); // expansion empties the array first
    Unicode::ExpandPackedBytes(packed.data(), static_cast<int>(packed.size()), out);
    return std::vector<unsigned char>(out.begin(), out.end());
}

TEST(ExpandPackedBytes, ExpandsPairsInOrder)
{
    EXPECT_EQ(Expand({8, 0}), std::vector<unsigned char>(8, 0));
    EXPECT_EQ(Expand({0, 0x41}), std::vector<unsigned char>());
    EXPECT_EQ(Expand({}), std::vector<unsigned char>());
    EXPECT_EQ(Expand({2, 0x41, 0, 0x42, 1, 0x43}), (std::vector<unsigned char>{0x41, 0x41, 0x43}));
    // A run of 300 equal bytes is packed as (255, v) (45, v).
    std::vector<unsigned char> run = Expand({255, 7, 45, 7});
    EXPECT_EQ(run, std::vector<unsigned char>(300, 7));
}

TEST(ExpandPackedBytes, OddOrNegativeLengthIsAnInternalError)
{
    const unsigned char packed[] = {1, 2, 3};
    Korv::CFastArray<unsigned char, 1> out;
    EXPECT_INTERNAL_ERROR(Unicode::ExpandPackedBytes(packed, 3, out));
    EXPECT_INTERNAL_ERROR(Unicode::ExpandPackedBytes(packed, -2, out));
}

TEST(LoadPackedSet, BuildsTheSetFromItsImage)
{
    struct
    {
        std::vector<unsigned char> packed;
        std::vector<char16_t> members;
    } cases[] = {
        {{8, 0}, {}},
        // U+0041: mask 01 00 .. 00, then a block whose byte 8 is 0x02.
        {{1, 1, 15, 0, 1, 2, 119, 0}, {u'A'}},
        // U+064B..U+0652 (page 1, bits 0x24B..0x252): ten packed bytes.
        {{1, 2, 80, 0, 1, 0xF8, 1, 0x07, 53, 0}, {}},
    };
    for (char16_t c = 0x064B; c <= 0x0652; ++c)
        cases[2].members.push_back(c);
    for (const auto& c : cases)
    {
        Korv::CUnicodeSet set(u"xyz");
        Unicode::LoadPackedSet(set, c.packed.data(), static_cast<int>(c.packed.size()));
        EXPECT_EQ(set.Count(), static_cast<int>(c.members.size()));
        for (char16_t m : c.members)
            EXPECT_TRUE(set.Has(m)) << static_cast<unsigned>(m);
    }
}

TEST(LoadPackedSet, AShortImageRaisesTheEndOfFileErrorOfMemoryFile)
{
    // The mask announces page 0 but no block follows.
    const unsigned char packed[] = {1, 1, 7, 0, 10, 0};
    Korv::CUnicodeSet set;
    try
    {
        Unicode::LoadPackedSet(set, packed, 6);
        ADD_FAILURE() << "no error";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::endOfFile);
        EXPECT_EQ(e.FileName(), Korv::CUnicodeString(u"memory file"));
    }
}
} // namespace
