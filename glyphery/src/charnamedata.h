// The generated table of character names: sorted by name in byte order.
#pragma once

#include <cstdint>

namespace Glyphery
{
extern const char charNameText[];
extern const std::uint16_t charNameOffsets[];
extern const char16_t charNameCharacters[];
extern const int charNameCount;
} // namespace Glyphery
