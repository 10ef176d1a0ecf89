// The generated conjoining forms of the compatibility jamo U+3130..U+318F, 0 where there is none.
#pragma once

namespace Glyphery
{
constexpr char16_t firstCompatibilityJamo = 0x3130;
constexpr char16_t lastCompatibilityJamo = 0x318F;
constexpr int compatibilityJamoCount = lastCompatibilityJamo - firstCompatibilityJamo + 1;

// The compatibility decomposition of the database.
extern const char16_t compatibilityJamoFixed[compatibilityJamoCount];
// The leading consonant, vowel and trailing consonant of the same letter.
extern const char16_t compatibilityJamoLeading[compatibilityJamoCount];
extern const char16_t compatibilityJamoVowel[compatibilityJamoCount];
extern const char16_t compatibilityJamoTrailing[compatibilityJamoCount];
} // namespace Glyphery
