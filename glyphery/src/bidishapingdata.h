// The generated tables of bidirectional classes and Arabic shaping.
#pragma once

#include <cstdint>

namespace Glyphery
{
extern const std::uint16_t bidiRunStarts[];
extern const std::uint8_t bidiRunClasses[];
extern const int bidiRunCount;

extern const char16_t shapingText[];
// Pairs (offset of the key in shapingText, presentation form), sorted by key.
extern const std::uint16_t shapingMap0[];
extern const std::uint16_t shapingMap1[];
extern const std::uint16_t shapingMap2[];
extern const std::uint16_t shapingMap3[];
extern const int shapingMapCounts[4];
// Pairs (presentation form, offset of its base letters in shapingText), sorted by form.
extern const std::uint16_t mainForms[];
extern const int mainFormCount;
} // namespace Glyphery
