// Naming, measuring, copying and converting pictures.
#pragma once

#include "general/imagefetcher.h"

#include <korv/file.h>
#include <korv/string.h>

#include <cstdint>
#include <string>
#include <utility>

namespace Quillex
{
// The row of the extension in the image extension table (exact, the dot included), or -1.
int FindImageExtension(const Korv::CUnicodeString& extension);
// The type of the path's extension; 0 when it has none or an unknown one.
int ImageTypeFromPath(const Korv::CUnicodeString& path);
// The first extension of the type (".jpg" for JPEG), empty for a type without one.
Korv::CUnicodeString ImageTypeToExtension(int type);
// The media type; a type outside 1 to 8 is an internal error.
Korv::CUnicodeString ImageTypeToMimeType(int type);

// Playing a metafile into a bitmap costs time and memory by the pixel, whatever the file's size:
// each picture is drawn at most maxPlayedPixels large (its bitmap, twice its shown size, scaled
// down to fit), and the pictures of one export together at most maxExportPlayedPixels.
inline constexpr std::int64_t maxPlayedPixels = std::int64_t(2) << 20;
inline constexpr std::int64_t maxExportPlayedPixels = std::int64_t(8) << 20;

// One export's share of metafile playing, on this thread while it lives; scopes nest and the
// innermost counts. Outside any, only the limit per picture holds.
class CMetafileBudget
{
public:
    CMetafileBudget();
    ~CMetafileBudget();
    CMetafileBudget(const CMetafileBudget&) = delete;
    CMetafileBudget& operator=(const CMetafileBudget&) = delete;

    // Whether the current export can still play the picture: past its total, a writer keeps the
    // metafile as it came.
    static bool Allows(IImageFetcher* picture);
    // Takes the pixels of a playing; false when they are not left.
    static bool Take(std::int64_t pixels);

private:
    std::int64_t m_left = maxExportPlayedPixels;
    CMetafileBudget* m_outer;
};

// The bitmap a metafile is played into: twice its shown size in screen pixels, scaled down to
// maxPlayedPixels, each side at least 1. A size no bitmap can have fails like a failed drawing
// call.
std::pair<int, int> PlayedBitmapSize(IImageFetcher* picture);

// Writes the picture converted into the wanted type. Only a metafile becomes a bitmap (type 3):
// another source raises the user exception and writes nothing. Asking for a metafile, for type 0,
// for the source's own type or, from a metafile, for anything but a bitmap is an internal error,
// and so is a picture of type 0. A failed rendering, and a metafile past the export's budget,
// raise the last-error check error; a cancel asked while it plays, the user exception.
void ConvertImage(IImageFetcher* picture, int wanted, Korv::CBaseFile* output);

// Width and height in the unit. A side the picture does not give comes from its bitmap's pixels
// (PNG, GIF, JPEG, BMP), in proportion when the other side is given; the user exception when
// neither can give it.
std::pair<int, int> GetImageSize(IImageFetcher* picture, int unit);

// A device-independent bitmap as a BMP file: the file header names where the pixels start, after
// the info header, the colour masks and the palette. A bitmap too short for its header is
// ERR_QLX_FILE_CORRUPT.
std::string DibToBmp(const std::string& dib);

// Copies from's rest, from its current position, into to.
void CopyFileContents(Korv::CBaseFile& from, Korv::CBaseFile& to);
} // namespace Quillex
