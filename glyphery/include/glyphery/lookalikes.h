// Neighbouring keys of a keyboard and the correction of Latin and Cyrillic look-alike letters.
#pragma once

#include <glyphery/base.h>

#include <korv/string.h>

namespace Unicode
{
// Whether b's key neighbours a's on the keyboard of the language (US English and Russian have one;
// the identifier must match exactly). False for characters outside the keyboard's letters.
GLYPHERY_API bool AreKeyboardNeighbours(unsigned short language, char16_t a, char16_t b);

// The Latin look-alike of a Cyrillic letter of U+0410..U+0458, else c.
GLYPHERY_API char16_t CorrectCyrillicLetters(char16_t c);
// In place; true when a character changed.
GLYPHERY_API bool CorrectCyrillicLetters(Korv::CUnicodeString& text);
// The Cyrillic look-alike of a character below U+0100, else c.
GLYPHERY_API char16_t CorrectToCyrillicLetters(char16_t c);
GLYPHERY_API bool CorrectToCyrillicLetters(Korv::CUnicodeString& text);
} // namespace Unicode
