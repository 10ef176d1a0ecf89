/*
 * Converts in-memory bitmaps to PNG and decodes the result with libpng to compare pixels. One
 * small bitmap, a header followed by its rows, serves both tests: the first also reorders it to
 * run top-down, and the second damages one header field or the length at a time. Refused input
 * must leave the output string as it was.
 */
#include <imageplatform/dibsection.h>
#include <imageplatform/pngencoder.h>

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using ImagePlatform::ConvertDibToPng;

namespace
{
// A 2 x 2 bitmap as the drawing layer writes it: red, green over blue, white (top row first on
// the page), rows stored bottom-up.
std::string Dib()
{
    // The result is 56 bytes: a 40-byte header, then two rows of 8 bytes, the bottom row first.
    ImagePlatform::CDibSection dib;
    EXPECT_TRUE(dib.Create(2, 2));
    const std::uint8_t top[] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0};        // B, G, R, unused
    const std::uint8_t bottom[] = {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}; // blue, white
    std::memcpy(dib.TopDownRow(0), top, sizeof top);
    std::memcpy(dib.TopDownRow(1), bottom, sizeof bottom);
    std::uint8_t header[ImagePlatform::CBitmapInfoHeader::byteSize];
    dib.Header().Write(header);
    return std::string(reinterpret_cast<const char*>(header), sizeof header) +
           std::string(reinterpret_cast<const char*>(dib.Bits()), dib.BitsSize());
}

// Writes the value little-endian, whatever the host's byte order; the bytes must already exist, as
// the string is not grown.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The PNG's pixels as RGBA, top row first.
std::vector<std::uint8_t> Pixels(const std::string& png, png_uint_32& width, png_uint_32& height)
{
    // The simplified libpng API needs the version set before reading starts. The format is set
    // after the header is read and before PNG_IMAGE_SIZE, which depends on it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    width = image.width;
    height = image.height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    png_image_free(&image);
    return pixels;
}
} // namespace

TEST(PngEncoder, BitmapBecomesOpaquePngTopRowFirst)
{
    // The source's fourth bytes are all 0, yet every alpha here is 0xFF: that byte must not be
    // taken as transparency.
    const std::vector<std::uint8_t> expected = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF,
                                                0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::string dib = Dib();
    // The order matters: the second pass turns the bottom-up bitmap of the first into a top-down
    // one in place.
    for (bool topDown : {false, true})
    {
        SCOPED_TRACE(topDown ? "rows top-down" : "rows bottom-up");
        if (topDown)
        {
            // The same picture with a negative height: its rows swap places in the file.
            Put32(dib, 8, static_cast<std::uint32_t>(-2));
            // Bytes 40 to 47 and 48 to 55 are the two rows, swapped here so the picture stays the
            // same under the negative height.
            dib = dib.substr(0, 40) + dib.substr(48, 8) + dib.substr(40, 8);
        }
        std::string png;
        ASSERT_TRUE(ConvertDibToPng(dib.data(), dib.size(), png));
        png_uint_32 width = 0, height = 0;
        EXPECT_EQ(Pixels(png, width, height), expected);
        EXPECT_EQ(width, 2u);
        EXPECT_EQ(height, 2u);
    }
}

TEST(PngEncoder, BitmapsItDoesNotTakeLeavePngUnchanged)
{
    const std::string good = Dib();
    const struct
    {
        const char* name;
        // Height, at offset 8, is the exception: there a value of 0 is written as a zero height.
        std::size_t at; // a 32-bit word put there, or the length cut to at when value is 0
        std::uint32_t value;
    } cases[] = {
        {"cut inside the header", 39, 0},
        {"cut inside the pixels", 55, 0},
        {"another header size", 0, 108},
        {"24 bits a pixel", 14, 24 | (0u << 16)},
        {"compressed", 16, 1},
        {"no width", 4, 0x80000000u},
        {"a width past the limit", 4, 16385},
        {"no height", 8, 0},
        {"the most negative height", 8, 0x80000000u},
        {"pixels past the limit", 4, 16384},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string dib = good;
        if (c.value == 0 && c.at != 8)
            dib.resize(c.at);
        else
        {
            Put32(dib, c.at, c.value);
            // The area case needs both sides large; with the width alone changed the bitmap would
            // be only 16384 x 2.
            if (c.at == 4 && c.value == 16384)
                Put32(dib, 8, 16384);
        }
        std::string png = "kept";
        EXPECT_FALSE(ConvertDibToPng(dib.data(), dib.size(), png));
        EXPECT_EQ(png, "kept");
    }
    std::string png;
    // A null pointer is refused even when the length claims 100 bytes.
    EXPECT_FALSE(ConvertDibToPng(nullptr, 100, png));
}
