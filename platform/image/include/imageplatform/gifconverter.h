// A GIF picture made a PNG one, for formats that have no GIF form of their own.
#pragma once

#include <cstddef>
#include <string>

namespace ImagePlatform
{
// The first frame of the GIF as an RGBA PNG, its transparent colour kept. False, with png
// unchanged, when the bytes are no GIF, are cut short, hold no frame, or are larger than the
// drawing layer's limits; also when giflib or libpng, loaded at the first call, cannot be loaded.
bool ConvertGifToPng(const void* bytes, std::size_t length, std::string& png);
} // namespace ImagePlatform
