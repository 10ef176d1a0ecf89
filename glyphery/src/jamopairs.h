// Compound jamo and the two conjoining jamo each is written with.
#pragma once

namespace Glyphery
{
constexpr int jamoPairCount = 97;

// The compound that first and second form, or 0.
char16_t JoinJamo(char16_t first, char16_t second);
// The two parts of a compound jamo as a zero-terminated string, or null when it is none.
const char16_t* SplitJamo(char16_t jamo);
} // namespace Glyphery
