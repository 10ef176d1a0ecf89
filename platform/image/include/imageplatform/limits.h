// The largest bitmaps the drawing layer makes: a metafile from a file must not make it allocate
// more than its own size could justify.
#pragma once

#include <cstddef>

namespace ImagePlatform
{
inline constexpr int maxBitmapSide = 16384;
inline constexpr std::size_t maxBitmapBytes = std::size_t(256) << 20;
} // namespace ImagePlatform
