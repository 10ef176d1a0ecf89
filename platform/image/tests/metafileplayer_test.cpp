/*
 * Plays fixture metafiles onto bitmaps and judges the result by the brightness of sampled pixels,
 * so the tests do not depend on exact rasterisation. The refusal test derives damaged inputs from
 * a good fixture and checks the error code and that the bitmap keeps its earlier fill.
 */
#include <imageplatform/metafileplayer.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using ImagePlatform::CDibSection;
using ImagePlatform::PlayMetafile;

// A file that cannot be opened gives an empty vector, not an error, so callers assert on the
// contents before playing them.
std::vector<std::uint8_t> Fixture(const char* name)
{
    std::ifstream in(std::string(QUILLEX_FIXTURES) + "/images/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mean of blue, green and red of a pixel counted from the top left.
int Grey(CDibSection& dib, int x, int y)
{
    // Pixels are four bytes wide; the fourth is left out of the mean.
    const std::uint8_t* p = dib.TopDownRow(y) + 4 * x;
    return (p[0] + p[1] + p[2]) / 3;
}

// quadrant.wmf is white with its top-left quadrant black.
TEST(MetafilePlayer, PlaysAWmfStretchedOntoTheBitmap)
{
    const auto wmf = Fixture("quadrant.wmf");
    ASSERT_FALSE(wmf.empty());
    CDibSection dib;
    ASSERT_TRUE(dib.Create(128, 64));
    ASSERT_TRUE(PlayMetafile(wmf.data(), wmf.size(), dib)) << ImagePlatform::LastError();
    // On 128 x 64 the black quadrant covers x below 64 and y below 32. The samples stay well away
    // from those edges, so smoothing there cannot affect them.
    EXPECT_LT(Grey(dib, 16, 8), 64);    // inside the black quadrant
    EXPECT_GT(Grey(dib, 100, 8), 192);  // right of it
    EXPECT_GT(Grey(dib, 16, 50), 192);  // below it
    EXPECT_GT(Grey(dib, 100, 50), 192);
}

// text.wmf holds the word "WMF" as a text record in a face that the URW fonts stand in for.
TEST(MetafilePlayer, DrawsTextInTheBaseFonts)
{
    const auto wmf = Fixture("text.wmf");
    ASSERT_FALSE(wmf.empty());
    CDibSection dib;
    ASSERT_TRUE(dib.Create(192, 64)); // twice its frame
    ASSERT_TRUE(PlayMetafile(wmf.data(), wmf.size(), dib)) << ImagePlatform::LastError();
    int dark = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 192; ++x)
            dark += Grey(dib, x, y) < 128;
    // The bounds are 307 and 6144 of 12288 pixels: a blank page fails the first, a mostly black
    // one the second.
    EXPECT_GT(dark, 192 * 64 / 40) << "the letters are drawn";
    EXPECT_LT(dark, 192 * 64 / 2) << "on white";
}

TEST(MetafilePlayer, RefusesWhatItCannotPlayAndLeavesTheBitmap)
{
    const auto wmf = Fixture("quadrant.wmf");
    ASSERT_GT(wmf.size(), 60u);
    // Patches a copy, so each case starts from the intact fixture; at() throws if a patch would
    // run past the end.
    auto hostile = [&](size_t offset, std::vector<std::uint8_t> patch) {
        auto bytes = wmf;
        for (size_t i = 0; i < patch.size(); ++i)
            bytes.at(offset + i) = patch[i];
        return bytes;
    };
    // The first record follows the 22-byte placeable header and the 18-byte metafile header, at
    // offset 40.
    const size_t firstRecord = 22 + 18;
    const struct
    {
        // Record sizes count 16-bit words. 0x7FFFFFFF words run far past the data, and 2 words are
        // 4 bytes, less than the 6-byte record header. Cutting 6 bytes removes the end record.
        const char* what;
        std::vector<std::uint8_t> bytes;
        int error;
    } cases[] = {
        {"an enhanced metafile", Fixture("quadrant.emf"), ENOTSUP},
        {"a PNG", Fixture("quadrant.png"), EINVAL},
        {"nothing", {}, EINVAL},
        {"a header cut short", std::vector<std::uint8_t>(wmf.begin(), wmf.begin() + 30), EINVAL},
        {"no end record", std::vector<std::uint8_t>(wmf.begin(), wmf.end() - 6), EINVAL},
        {"a record past the bytes", hostile(firstRecord, {0xFF, 0xFF, 0xFF, 0x7F}), EINVAL},
        {"a record shorter than its header", hostile(firstRecord, {2, 0, 0, 0}), EINVAL},
        {"a header of the wrong size", hostile(22 + 2, {10, 0}), EINVAL},
    };
    for (const auto& c : cases)
    {
        CDibSection dib;
        ASSERT_TRUE(dib.Create(8, 8));
        dib.Fill(1, 2, 3);
        // Cleared so that an error left by an earlier case cannot satisfy the check below.
        ImagePlatform::SetLastError(0);
        EXPECT_FALSE(PlayMetafile(c.bytes.data(), c.bytes.size(), dib)) << c.what;
        EXPECT_EQ(ImagePlatform::LastError(), c.error) << c.what;
        // Fill stores its third argument first, so an untouched bitmap still begins with 3.
        EXPECT_EQ(dib.Bits()[0], 3) << c.what;
    }
}
} // namespace
