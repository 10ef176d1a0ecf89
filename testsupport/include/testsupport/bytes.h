// Byte and code-unit dumps for readable comparisons.
#pragma once

#include <string>
#include <string_view>

namespace TestSupport
{
// "41 C3 A9": two upper-case hex digits per byte, separated by spaces.
std::string Hex(const std::string& bytes);
// The inverse of Hex; spaces are ignored.
std::string Bytes(std::string_view hex);
// "0041 00E9": four upper-case hex digits per UTF-16 unit.
std::string Units(const std::u16string& units);
} // namespace TestSupport
