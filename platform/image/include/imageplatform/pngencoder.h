// Pixels written as a PNG file, for the pictures that formats without a form of their own for
// them (GIF frames, rendered metafiles) carry as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ImagePlatform
{
// Top-down rows of R, G, B (and A when alpha) bytes, without padding, as a PNG. False, with png
// unchanged, for a side of 0 or less, and when libpng, loaded at the first call, cannot be loaded
// or fails.
bool EncodePng(const std::uint8_t* pixels, int width, int height, bool alpha, std::string& png);

// A bitmap as the drawing layer writes it (the 40-byte info header, then 32-bit B, G, R, unused
// pixels, rows bottom-up unless the height is negative) as an opaque RGB PNG. False, with png
// unchanged, for another header or pixel layout, a size over the drawing layer's limits, pixels
// cut short, or a failed encoding.
bool ConvertDibToPng(const void* dib, std::size_t length, std::string& png);
} // namespace ImagePlatform
