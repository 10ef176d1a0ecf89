/*
 * Checks that bitmap creation refuses sizes beyond its limits, then pins the header bytes and
 * pixel layout of a small bitmap. The tests share no state, since each one creates its own
 * bitmaps.
 */
#include <imageplatform/dibsection.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace
{
using ImagePlatform::CDibSection;

TEST(DibSection, RefusesSizesOutsideTheLimitsBeforeAllocating)
{
    const struct
    {
        // The last two pairs keep both sides within 16384, so they are refused for their area:
        // 16384 x 4097 is just over 2^26 pixels.
        int width, height;
    } refused[] = {{0, 10}, {10, 0}, {-1, 10}, {10, -5}, {16385, 1}, {1, 16385}, {16384, 4097}, {16384, 16384}};
    for (const auto& size : refused)
    {
        CDibSection dib;
        ImagePlatform::SetLastError(0);
        EXPECT_FALSE(dib.Create(size.width, size.height)) << size.width << " x " << size.height;
        EXPECT_EQ(ImagePlatform::LastError(), EINVAL);
        EXPECT_EQ(dib.BitsSize(), 0u);
    }
    CDibSection side;
    EXPECT_TRUE(side.Create(16384, 1));
    EXPECT_EQ(side.BitsSize(), 4u * 16384);
}

TEST(DibSection, HeaderDescribesA32BitBottomUpBitmap)
{
    CDibSection dib;
    ASSERT_TRUE(dib.Create(3, 2));
    std::uint8_t bytes[ImagePlatform::CBitmapInfoHeader::byteSize];
    dib.Header().Write(bytes);
    // The 24 is the pixel byte count, 3 x 4 x 2; the unlisted bytes are zero.
    const std::uint8_t expected[40] = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 24, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 40), std::vector<std::uint8_t>(expected, expected + 40));

    dib.Fill(0x11, 0x22, 0x33);
    dib.TopDownRow(0)[0] = 0xEE; // the top row is stored last
    // A row takes 3 x 4 = 12 bytes, so the top row starts at offset 12.
    EXPECT_EQ(dib.Bits()[12], 0xEE);
    EXPECT_EQ(dib.Bits()[0], 0x33);
    EXPECT_EQ(dib.Bits()[1], 0x22);
    EXPECT_EQ(dib.Bits()[2], 0x11);
    EXPECT_EQ(dib.Bits()[3], 0);
}
} // namespace
