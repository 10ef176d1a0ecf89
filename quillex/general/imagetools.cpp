/*
 * Maps picture types to extensions and media types, measures pictures, plays metafiles into
 * bitmaps and puts file headers on bare bitmaps. ConvertImage checks the request and leaves the
 * drawing to RenderMetafile, which takes its size from PlayedBitmapSize and charges the pixels to
 * the innermost CMetafileBudget of the thread. GetImageSize trusts the sizes a picture gives and
 * reads the header of its bytes only for a side that is absent. Sizes and headers come from files,
 * so they are checked before they are used in arithmetic or as offsets.
 */
#include "general/imagetools.h"

#include "general/progresscallbacks.h"
#include "general/texttools.h"

#include <imageplatform/dibsection.h>
#include <imageplatform/metafileplayer.h>
#include <korv/exception.h>
#include <quillex/errors.h>
#include <korv/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Quillex
{
namespace
{
struct CImageExtension
{
    const char16_t* extension;
    int type;
};

// Searched in this order: the first row of a type gives its extension.
const CImageExtension imageExtensions[] = {
    {u"", imageNone},      {u".wmf", imageWmf},  {u".emf", imageEmf},  {u".png", imagePng}, {u".jpg", imageJpeg},
    {u".jpeg", imageJpeg}, {u".tiff", imageTiff}, {u".bmp", imageBmp}, {u".gif", imageGif},
};

constexpr int copyBufferSize = 4096;

// A failed drawing call, as the system reports it.
[[noreturn]] void RaiseDrawingError()
{
    // The error raised next is the last system error, so the drawing library's code is put into
    // errno first.
    errno = ImagePlatform::LastError();
    Korv::GenerateCheckLastError();
}

// Twice the display size in screen pixels. A size no bitmap can have, a picture without a size
// among them, fails like a failed call: the size comes from the file.
long long BitmapSide(const Text::measure& m)
{
    // The factor is a long long so that doubling a large int cannot overflow; a measure that
    // cannot be converted counts as 0 and is refused below.
    const long long side = 2LL * ConvertMeasureOr(m, Text::unitPixel, 0);
    if (side <= 0 || side > INT_MAX)
    {
        ImagePlatform::SetLastError(EINVAL);
        RaiseDrawingError();
    }
    return side;
}

// The innermost live budget of this thread, not owned; null outside any export scope.
thread_local CMetafileBudget* currentBudget = nullptr;

void RenderMetafile(IImageFetcher* picture, int source, Korv::CBaseFile* output)
{
    const auto [width, height] = PlayedBitmapSize(picture);
    // Charged before the bitmap is created, so a picture past the budget costs no memory. Pixels
    // once taken are not given back when a later step fails.
    if (!CMetafileBudget::Take(std::int64_t{width} * height))
    {
        ImagePlatform::SetLastError(E2BIG);
        RaiseDrawingError();
    }
    ImagePlatform::CDibSection dib;
    if (!dib.Create(width, height))
        RaiseDrawingError();
    Korv::CMemoryFile metafile(1024);
    picture->WriteImage(source, &metafile);
    // The metafile draws over this ground, so whatever its records leave untouched comes out
    // white.
    dib.Fill(255, 255, 255);
    // The conversion's cancel is asked as the records play; the player's C code is no place for
    // the exception, which is raised once it has returned.
    bool cancelled = false;
    const auto keepGoing = [&cancelled] {
        try
        {
            QlxUtils::CCancelScope::Check();
            return true;
        }
        catch (const Korv::CUserException&)
        {
            cancelled = true;
            return false;
        }
    };
    if (!ImagePlatform::PlayMetafile(metafile.Data(), static_cast<std::size_t>(metafile.Size()), dib, keepGoing))
    {
        // A stopped playing and a failed one both return false; the flag tells the cancel from a
        // drawing error.
        if (cancelled)
            Korv::ThrowUserException();
        RaiseDrawingError();
    }
    // Writes the info header and then the pixels, with no file header, which is the form imageDib
    // stands for. Nothing reaches the output before the playing has succeeded.
    std::uint8_t header[ImagePlatform::CBitmapInfoHeader::byteSize];
    dib.Header().Write(header);
    output->Write(header, sizeof header);
    output->Write(dib.Bits(), static_cast<int>(dib.Header().biSizeImage));
}

constexpr std::uint32_t fileHeaderSize = 14;

void CheckDib(bool condition)
{
    if (!condition)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
}

// Reads size bytes, at most 4, lowest byte first: 28 00 00 00 gives 40. It does not check the
// range, so the caller must know that at + size lies within the bytes.
std::uint32_t ReadLe(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

std::uint32_t ReadBe(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

void AppendLe(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}
} // namespace

// Row 0 is the empty extension, so a path without one finds a row of type imageNone, while -1
// means an extension that is not in the table.
int FindImageExtension(const Korv::CUnicodeString& extension)
{
    for (int i = 0; i < static_cast<int>(std::size(imageExtensions)); ++i)
        if (extension == imageExtensions[i].extension)
            return i;
    return -1;
}

int ImageTypeFromPath(const Korv::CUnicodeString& path)
{
    const int row = FindImageExtension(Korv::FileSystem::GetExt(path));
    return row < 0 ? imageNone : imageExtensions[row].type;
}

Korv::CUnicodeString ImageTypeToExtension(int type)
{
    if (type == imageNone)
        return {};
    for (const auto& row : imageExtensions)
        if (row.type == type)
            return row.extension;
    return {};
}

Korv::CUnicodeString ImageTypeToMimeType(int type)
{
    switch (type)
    {
    case imageWmf:
        return u"image/x-wmf";
    case imageEmf:
        return u"image/x-emf";
    case imageDib:
    case imageBmp:
        return u"image/x-bmp";
    case imagePng:
        return u"image/png";
    case imageGif:
        return u"image/gif";
    case imageJpeg:
        return u"image/jpeg";
    case imageTiff:
        return u"image/tiff";
    default:
        KORV_INTERNAL_ERROR();
    }
}

// A nested scope starts with a full allowance of its own, and what it takes is not charged to the
// outer one.
CMetafileBudget::CMetafileBudget() : m_outer(currentBudget)
{
    currentBudget = this;
}

CMetafileBudget::~CMetafileBudget()
{
    // Puts the outer scope back, so scopes must end in the reverse order of their making, on the
    // thread that made them.
    currentBudget = m_outer;
}

// Only asks and reserves nothing: the pixels are charged by Take when the picture is played, so an
// answer holds until the next playing.
bool CMetafileBudget::Allows(IImageFetcher* picture)
{
    if (!currentBudget)
        return true;
    try
    {
        const auto [width, height] = PlayedBitmapSize(picture);
        return std::int64_t{width} * height <= currentBudget->m_left;
    }
    catch (const Korv::CCheckException&)
    {
        return true; // the conversion fails for the size and says so
    }
}

// A refusal leaves the remainder as it was, so a smaller picture may still be played afterwards.
bool CMetafileBudget::Take(std::int64_t pixels)
{
    if (!currentBudget)
        return true;
    if (pixels > currentBudget->m_left)
        return false;
    currentBudget->m_left -= pixels;
    return true;
}

// A picture shown at 2000 by 1500 pixels asks for 4000 by 3000, which is 12,000,000 pixels against
// a limit of 2,097,152. The fitted width is the root of 2,097,152 * 4000 / 3000, rounded down to
// 1672, and the height follows as 1672 * 3000 / 4000 = 1254.
std::pair<int, int> PlayedBitmapSize(IImageFetcher* picture)
{
    const long long height = BitmapSide(picture->GetHeight());
    const long long width = BitmapSide(picture->GetWidth());
    if (width * height <= maxPlayedPixels) // both sides are at most INT_MAX: no overflow
        return {static_cast<int>(width), static_cast<int>(height)};
    // The largest width whose proportional height keeps within the limit, then that height.
    const double fitted = std::floor(std::sqrt(static_cast<double>(maxPlayedPixels) * static_cast<double>(width) /
                                               static_cast<double>(height)));
    const long long scaledWidth = std::clamp<long long>(static_cast<long long>(fitted), 1, width);
    const long long scaledHeight = std::clamp<long long>(scaledWidth * height / width, 1, height);
    return {static_cast<int>(scaledWidth), static_cast<int>(scaledHeight)};
}

// The order of the checks decides the error: a PNG wanted as PNG is an internal error, a PNG
// wanted as BMP raises the user exception, and a WMF wanted as PNG is an internal error again. All
// of them come before anything is written.
void ConvertImage(IImageFetcher* picture, int wanted, Korv::CBaseFile* output)
{
    if (!picture || !output)
        KORV_INTERNAL_ERROR();
    const int source = picture->GetImageType();
    if (wanted == imageWmf || wanted == imageEmf) // metafiles are never made
        KORV_INTERNAL_ERROR();
    if (source == imageNone || wanted == imageNone || wanted == source)
        KORV_INTERNAL_ERROR();
    if (source != imageWmf && source != imageEmf)
        Korv::ThrowUserException();
    if (wanted != imageDib)
        KORV_INTERNAL_ERROR();
    RenderMetafile(picture, source, output);
}

namespace
{
// The bitmap's sides in pixels from its header; {0, 0} when the header gives none.
std::pair<int, int> ReadPixelSize(int type, const std::string& bytes)
{
    // A read past the end gives 0 instead of failing, so a header cut short ends as a side of 0
    // and the result {0, 0}.
    const auto be = [&](std::size_t at, int size) { return at + size <= bytes.size() ? ReadBe(bytes, at, size) : 0u; };
    const auto le = [&](std::size_t at, int size) { return at + size <= bytes.size() ? ReadLe(bytes, at, size) : 0u; };
    std::uint32_t width = 0, height = 0;
    switch (type)
    {
    case imagePng:
        // The signature takes 8 bytes, the chunk's length and name 4 each, so the sides stand at
        // 16 and 20, highest byte first.
        if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.compare(12, 4, "IHDR") == 0)
            width = be(16, 4), height = be(20, 4);
        break;
    case imageGif:
        // Four characters are compared so that both GIF87a and GIF89a match.
        if (bytes.size() >= 10 && bytes.compare(0, 4, "GIF8") == 0)
            width = le(6, 2), height = le(8, 2);
        break;
    case imageBmp:
    case imageDib:
    {
        const std::size_t header = type == imageBmp ? fileHeaderSize : 0;
        if (type == imageBmp && bytes.compare(0, 2, "BM", 2) != 0)
            break;
        const bool core = le(header, 4) == 12; // the old header of 16-bit sides
        width = core ? le(header + 4, 2) : le(header + 4, 4);
        const std::uint32_t rows = core ? le(header + 6, 2) : le(header + 8, 4);
        // A negative height marks rows stored from the top down; -100 means 100 rows. The absolute
        // value is taken in 64 bits because that of the lowest 32-bit number does not fit in an
        // int.
        height = core ? rows : static_cast<std::uint32_t>(std::llabs(static_cast<std::int32_t>(rows)));
        break;
    }
    case imageJpeg:
        // The first frame header names the sides; every segment before it is stepped over by its length.
        for (std::size_t at = 2; be(0, 2) == 0xFFD8 && at + 4 <= bytes.size();)
        {
            const std::uint32_t marker = be(at, 2);
            if ((marker & 0xFF00) != 0xFF00)
                break;
            const std::uint32_t code = marker & 0xFF;
            // Codes C0 to CF are frame headers except C4, C8 and CC, whose segments hold no sides
            // and are stepped over like the rest.
            if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC)
            {
                // Marker and length take 2 bytes each and the sample precision 1, so the height
                // comes at 5 and the width after it at 7.
                height = be(at + 5, 2), width = be(at + 7, 2);
                break;
            }
            const std::uint32_t length = be(at + 2, 2);
            // The length counts its own two bytes, so a smaller one is damage. A segment at 2 with
            // length 16 leads to the next marker at 20.
            if (length < 2)
                break;
            at += 2 + length;
        }
        break;
    default:
        break;
    }
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX)
        return {0, 0};
    return {static_cast<int>(width), static_cast<int>(height)};
}
} // namespace

std::pair<int, int> GetImageSize(IImageFetcher* picture, int unit)
{
    const Text::measure givenWidth = picture->GetWidth();
    const Text::measure givenHeight = picture->GetHeight();
    // -1 marks a side that could not be converted into the unit.
    int width = ConvertMeasureOr(givenWidth, unit, -1);
    int height = ConvertMeasureOr(givenHeight, unit, -1);
    if (width != -1 && height != -1)
        return {width, height};
    // Only a side not given at all is taken from the pixels; one that cannot be converted fails.
    const auto absent = [](const Text::measure& m) { return m.Unit == 0 && m.Value == 0; };
    if ((width == -1 && !absent(givenWidth)) || (height == -1 && !absent(givenHeight)))
        Korv::ThrowUserException();
    // A picture given no size (an HTML IMG without width and height) shows its bitmap's pixels; a
    // side given alone keeps the bitmap's proportions.
    const int type = picture->GetImageType();
    std::pair<int, int> pixels{0, 0};
    // Other types, TIFF and metafiles among them, leave the pixels at {0, 0} and so end in the
    // user exception below.
    if (type == imagePng || type == imageGif || type == imageJpeg || type == imageBmp || type == imageDib)
    {
        Korv::CMemoryFile file(1 << 12);
        Korv::CallWarningOnException([&] {
            picture->WriteImage(type, &file);
            // Assigned last, so a picture that throws while it is written leaves {0, 0}.
            pixels = ReadPixelSize(type, file.ToString().Std());
        });
    }
    const int pixelWidth = ConvertMeasureOr({Text::unitPixel, pixels.first}, unit, -1);
    const int pixelHeight = ConvertMeasureOr({Text::unitPixel, pixels.second}, unit, -1);
    // Also keeps zero out of the divisions below, where either converted side may be the divisor.
    if (pixels.first == 0 || pixelWidth <= 0 || pixelHeight <= 0)
        Korv::ThrowUserException();
    // For a bitmap of 200 by 100 with only the width given, as 300, the height becomes 300 * 100 /
    // 200 = 150. The product is formed in 64 bits and a result too large for an int is capped.
    const auto scaled = [](long long side, long long to, long long from) {
        const long long value = side * to / from;
        return value > INT_MAX ? INT_MAX : static_cast<int>(value);
    };
    if (width == -1 && height == -1)
        return {pixelWidth, pixelHeight};
    if (width == -1)
        width = scaled(height, pixelWidth, pixelHeight);
    else
        height = scaled(width, pixelHeight, pixelWidth);
    return {width, height};
}

// A read shorter than the buffer ends the copy; contents of exactly 4096 bytes take a second read
// that returns nothing. The target is written from its current position.
void CopyFileContents(Korv::CBaseFile& from, Korv::CBaseFile& to)
{
    char buffer[copyBufferSize];
    int read = 0;
    do
    {
        read = from.Read(buffer, copyBufferSize);
        if (read > 0)
            to.Write(buffer, read);
    } while (read == copyBufferSize);
}

std::string DibToBmp(const std::string& dib)
{
    // The upper bound lets the file size, 14 bytes more, fit the 32-bit field of the file header.
    CheckDib(dib.size() >= 40 && dib.size() < 0x7FFFFFFF);
    const std::uint32_t headerSize = ReadLe(dib, 0, 4);
    CheckDib(headerSize >= 40 && headerSize <= dib.size());
    const std::uint32_t bitCount = ReadLe(dib, 14, 2);
    const std::uint32_t compression = ReadLe(dib, 16, 4);
    std::uint32_t colours = ReadLe(dib, 32, 4);
    // A count of 0 means the full palette of the bit depth: 16 colours for 4 bits, 256 for 8.
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    CheckDib(colours <= 256 || bitCount > 8);
    // Computed in 64 bits, since the colour count comes from the file and four times it may not
    // fit in 32. With a 40-byte header, 8 bits and a count of 0 the pixels start at 14 + 40 + 1024
    // = 1078.
    std::uint64_t offset = std::uint64_t{fileHeaderSize} + headerSize + std::uint64_t{colours} * 4;
    // Only after a 40-byte header do the colour masks follow as separate fields, three or four of
    // 4 bytes; a longer header is taken to include them in its size.
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16;
    // The pixels may start at the very end of the data but not beyond it.
    CheckDib(offset <= fileHeaderSize + dib.size());
    std::string bmp = "BM";
    AppendLe(bmp, static_cast<std::uint32_t>(fileHeaderSize + dib.size()), 4);
    AppendLe(bmp, 0, 4);
    AppendLe(bmp, static_cast<std::uint32_t>(offset), 4);
    return bmp + dib;
}
} // namespace Quillex
