#include "general/imagetools.h"

#include "general/texttools.h"

#include <imageplatform/dibsection.h>
#include <imageplatform/metafileplayer.h>
#include <korv/exception.h>
#include <quillex/errors.h>
#include <korv/filesystem.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <climits>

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
    errno = ImagePlatform::LastError();
    Korv::GenerateCheckLastError();
}

// Twice the display size in screen pixels. A size no bitmap can have, a picture without a size
// among them, fails like a failed call: the size comes from the file.
int BitmapSide(const Text::measure& m)
{
    const long long side = 2LL * ConvertMeasureOr(m, Text::unitPixel, 0);
    if (side <= 0 || side > INT_MAX)
    {
        ImagePlatform::SetLastError(EINVAL);
        RaiseDrawingError();
    }
    return static_cast<int>(side);
}

void RenderMetafile(IImageFetcher* picture, int source, Korv::CBaseFile* output)
{
    const int height = BitmapSide(picture->GetHeight());
    const int width = BitmapSide(picture->GetWidth());
    ImagePlatform::CDibSection dib;
    if (!dib.Create(width, height))
        RaiseDrawingError();
    Korv::CMemoryFile metafile(1024);
    picture->WriteImage(source, &metafile);
    dib.Fill(255, 255, 255);
    if (!ImagePlatform::PlayMetafile(metafile.Data(), static_cast<std::size_t>(metafile.Size()), dib))
        RaiseDrawingError();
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

std::uint32_t ReadLe(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

void AppendLe(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}
} // namespace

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

std::pair<int, int> GetImageSize(IImageFetcher* picture, int unit)
{
    const int width = ConvertMeasureOr(picture->GetWidth(), unit, -1);
    const int height = ConvertMeasureOr(picture->GetHeight(), unit, -1);
    if (width == -1 || height == -1)
        Korv::ThrowUserException();
    return {width, height};
}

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
    CheckDib(dib.size() >= 40 && dib.size() < 0x7FFFFFFF);
    const std::uint32_t headerSize = ReadLe(dib, 0, 4);
    CheckDib(headerSize >= 40 && headerSize <= dib.size());
    const std::uint32_t bitCount = ReadLe(dib, 14, 2);
    const std::uint32_t compression = ReadLe(dib, 16, 4);
    std::uint32_t colours = ReadLe(dib, 32, 4);
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    CheckDib(colours <= 256 || bitCount > 8);
    std::uint64_t offset = std::uint64_t{fileHeaderSize} + headerSize + std::uint64_t{colours} * 4;
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16;
    CheckDib(offset <= fileHeaderSize + dib.size());
    std::string bmp = "BM";
    AppendLe(bmp, static_cast<std::uint32_t>(fileHeaderSize + dib.size()), 4);
    AppendLe(bmp, 0, 4);
    AppendLe(bmp, static_cast<std::uint32_t>(offset), 4);
    return bmp + dib;
}
} // namespace Quillex
