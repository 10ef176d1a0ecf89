// The default palette of spreadsheet files: the 64 colours that an indexed colour number selects
// when a workbook brings no palette of its own. Both spreadsheet modules read it.
#pragma once

#include <array>
#include <cstdint>

namespace Quillex
{
inline constexpr int defaultIndexedColorCount = 64;

// Entries 0 to 63 as 0x00BBGGRR; the system foreground and background (64, 65) are not in it.
const std::array<std::uint32_t, defaultIndexedColorCount>& GetDefaultIndexedColors();
} // namespace Quillex
