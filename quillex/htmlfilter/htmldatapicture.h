// Pictures that a page holds in its own markup as data: URLs (src="data:image/png;base64,…"), as
// both HTML imports take them: decoded once at import, kept with the picture's tag, written like a
// file beside the page would be.
#pragma once

#include "general/storage.h"

#include <korv/string.h>

namespace Korv
{
class CArchive;
class CBaseFile;
} // namespace Korv

namespace Quillex
{
class IImageFetcher;
}

namespace Html
{
// The most bytes one data: picture may hold once decoded; a larger one is left out.
inline constexpr int maxDataPictureBytes = 16 * 1024 * 1024;

struct CDataPicture
{
    int type = 0; // a Quillex::TImageType; 0: no picture
    Quillex::CFileStorage data;
};

// Whether the URL is a data: URL at all (leading white space allowed, the scheme in any case).
bool IsDataUrl(const Korv::CUnicodeString& url);

// The picture of a data: URL whose media type is one the picture readers know (PNG, GIF, JPEG,
// BMP, TIFF, WMF, EMF) and whose bytes begin as that type's do, in base64 or percent-encoded.
// Anything else (another scheme or type, a malformed encoding, more than maxDataPictureBytes)
// gives no picture.
CDataPicture DecodeDataPicture(const Korv::CUnicodeString& url);

// The picture in an archive: its type, then its bytes when there is one.
void StoreDataPicture(Korv::CArchive& ar, const CDataPicture& picture);
// The stored form read back; a damaged one raises as archives do.
CDataPicture LoadDataPicture(Korv::CArchive& ar);

// The bytes as they are for their own type, else converted; type 0 is an internal error.
void WriteDataPicture(Quillex::IImageFetcher* fetcher, const CDataPicture& picture, int type, Korv::CBaseFile* file);
} // namespace Html
