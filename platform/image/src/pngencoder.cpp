// libpng's simplified API writes the file in memory; the library is loaded at the first picture.
#include <imageplatform/limits.h>
#include <imageplatform/pngencoder.h>

#include <png.h>

#include <korv/exception.h>
#include <korv/sharedlibrary.h>

#include <cstring>
#include <vector>

namespace ImagePlatform
{
namespace
{
// Resolved once on first use; a failure is remembered as null, which makes each later EncodePng
// answer false.
decltype(&::png_image_write_to_memory) PngWriter()
{
    static const decltype(&::png_image_write_to_memory) writer = []() -> decltype(&::png_image_write_to_memory) {
        try
        {
            static const Korv::CSharedLibrary png(QUILLEX_PNG_LIBRARY);
            decltype(&::png_image_write_to_memory) resolved = nullptr;
            png.Resolve(resolved, "png_image_write_to_memory");
            return resolved;
        }
        catch (const Korv::CFileException&)
        {
            return nullptr;
        }
    }();
    return writer;
}

// Starts at the highest byte and shifts the others in below it: 28 00 00 00 (hexadecimal) gives
// 40. size may be at most 4. Reading by bytes needs no alignment.
std::uint32_t ReadLe(const std::uint8_t* bytes, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}
} // namespace

bool EncodePng(const std::uint8_t* pixels, int width, int height, bool alpha, std::string& png)
{
    const auto write = PngWriter();
    if (!write || !pixels || width <= 0 || height <= 0)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Without a buffer the call only reports the size needed; the second call then writes into a
    // buffer of that size. The row stride of 0 means rows without padding.
    if (!write(&image, nullptr, &size, 0, pixels, 0, nullptr) || size == 0)
        return false;
    std::string written(size, '\0');
    if (!write(&image, written.data(), &size, 0, pixels, 0, nullptr))
        return false;
    written.resize(size);
    // The caller's string is touched only here, after both calls succeeded.
    png = std::move(written);
    return true;
}

bool ConvertDibToPng(const void* dib, std::size_t length, std::string& png)
{
    constexpr std::size_t headerSize = 40;
    const auto* bytes = static_cast<const std::uint8_t*>(dib);
    if (!bytes || length < headerSize || ReadLe(bytes, 4) != headerSize)
        return false;
    const auto width = static_cast<std::int32_t>(ReadLe(bytes + 4, 4));
    const auto storedHeight = static_cast<std::int32_t>(ReadLe(bytes + 8, 4));
    const std::uint32_t bitCount = ReadLe(bytes + 14, 2);
    const std::uint32_t compression = ReadLe(bytes + 16, 4);
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (bitCount != 32 || compression != 0 || width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN)
        return false;
    const int height = storedHeight < 0 ? -storedHeight : storedHeight;
    // length is at least 40 here, so the subtraction cannot wrap. A 2 x 2 bitmap needs 16 bytes
    // after the header; further bytes are ignored.
    if (width > maxBitmapSide || height > maxBitmapSide ||
        std::size_t(width) * std::size_t(height) * 4 > maxBitmapBytes ||
        length - headerSize < std::size_t(width) * std::size_t(height) * 4)
        return false;
    const std::size_t sourceRow = std::size_t(width) * 4;
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
    {
        // Picks the stored row for output row y: with 3 rows, y 0 reads row 2 when the height is
        // positive and row 0 when it is negative.
        const int stored = storedHeight < 0 ? y : height - 1 - y;
        const std::uint8_t* from = bytes + headerSize + sourceRow * std::size_t(stored);
        std::uint8_t* to = &rgb[std::size_t(y) * std::size_t(width) * 3];
        for (int x = 0; x < width; ++x, from += 4, to += 3)
        {
            // Swaps B, G, R into R, G, B and drops the fourth byte, so it cannot act as alpha.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return EncodePng(rgb.data(), width, height, false, png);
}
} // namespace ImagePlatform
