#include <imageplatform/gifconverter.h>

#include <png.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

using ImagePlatform::ConvertGifToPng;

namespace
{
// A GIF89a of one frame, laid out by hand: a two-colour table (red, blue), an optional graphic
// control extension, and the image descriptor of the given size over LZW data that holds one
// pixel of colour 0 (clear code, 0, end code at three bits: 0x44 0x01).
std::string Gif(bool transparentRed, int frameWidth = 1)
{
    std::string gif = "GIF89a";
    gif += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);
    gif += std::string("\xFF\x00\x00\x00\x00\xFF", 6);
    if (transparentRed)
        gif += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
    gif += std::string("\x2C\x00\x00\x00\x00", 5);
    gif += static_cast<char>(frameWidth & 0xFF);
    gif += static_cast<char>(frameWidth >> 8);
    gif += std::string("\x01\x00\x00", 3);
    gif += std::string("\x02\x02\x44\x01\x00\x3B", 6);
    return gif;
}

// The PNG's single pixel as RGBA.
std::array<std::uint8_t, 4> OnlyPixel(const std::string& png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::array<std::uint8_t, 4> pixel{};
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    EXPECT_EQ(image.width, 1u);
    EXPECT_EQ(image.height, 1u);
    image.format = PNG_FORMAT_RGBA;
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixel.data(), 0, nullptr));
    png_image_free(&image);
    return pixel;
}
} // namespace

TEST(GifConverter, FirstFrameBecomesRgbaPng)
{
    const struct
    {
        bool transparent;
        std::array<std::uint8_t, 4> pixel;
    } cases[] = {{false, {0xFF, 0, 0, 0xFF}}, {true, {0, 0, 0, 0}}};
    for (const auto& c : cases)
    {
        const std::string gif = Gif(c.transparent);
        std::string png;
        ASSERT_TRUE(ConvertGifToPng(gif.data(), gif.size(), png));
        ASSERT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(OnlyPixel(png), c.pixel) << c.transparent;
    }
}

TEST(GifConverter, UnusableBytesAreRefused)
{
    const std::string gif = Gif(false);
    const std::string cases[] = {
        "",
        "GIF8",
        "\x89PNG\r\n\x1A\n" + gif.substr(8),
        gif.substr(0, gif.size() - 5),           // the pixel data cut short
        gif.substr(0, 13) + "\x3B",              // no frame before the trailer
        Gif(false, 20000),                       // a frame past the drawing layer's limits
    };
    for (const std::string& bytes : cases)
    {
        std::string png = "kept";
        EXPECT_FALSE(ConvertGifToPng(bytes.data(), bytes.size(), png)) << bytes.size();
        EXPECT_EQ(png, "kept");
    }
}
