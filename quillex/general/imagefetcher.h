// The picture formats of the library and the interface through which its picture storages give
// their picture in a wanted format.
#pragma once

#include <quillex/api.h>

#include <korv/file.h>
#include <korv/object.h>
#include <text/measure.h>

namespace Quillex
{
enum TImageType : int
{
    imageNone = 0,
    imageWmf = 1,
    imageEmf = 2,
    imageDib = 3, // a 40-byte BITMAPINFOHEADER and the pixels, no file header
    imagePng = 4,
    imageGif = 5,
    imageJpeg = 6,
    imageTiff = 7,
    imageBmp = 8, // a BMP file, with its file header
};

class QUILLEX_API IImageFetcher : public virtual Korv::IObject
{
public:
    virtual int GetImageType() = 0;
    virtual Text::measure GetWidth() = 0;
    virtual Text::measure GetHeight() = 0;
    // Writes the picture in the wanted format; type 0 is an internal error.
    virtual void WriteImage(int type, Korv::CBaseFile* file) = 0;
};
} // namespace Quillex
