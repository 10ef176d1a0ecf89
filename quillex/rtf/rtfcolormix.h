// Colour mixing for shading: one colour laid over another at a ratio.
#pragma once

#include <cstdint>

namespace Rtf
{
// c/d of the first colour over (d - c)/d of the second, each channel rounded half away from zero;
// c = 0 gives the second colour and c = d the first unchanged, else -1 in either gives -1.
// c outside 0..d is an internal error.
std::uint32_t MixColors(std::uint32_t first, std::uint32_t second, int c, int d);
} // namespace Rtf
