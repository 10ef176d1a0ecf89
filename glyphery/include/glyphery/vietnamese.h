// Vietnamese text in the form of the Vietnamese Windows code page (1258): vowels keep their
// circumflex, breve or horn precomposed and their tone mark follows as a combining character.
#pragma once

#include <glyphery/base.h>

#include <korv/string.h>

namespace Unicode
{
// The text composed canonically, then each of the 120 tone-marked Vietnamese vowels written as
// its base letter followed by its tone mark (U+0301, U+0300, U+0309, U+0303 or U+0323).
GLYPHERY_API Korv::CUnicodeString DecomposeVietnameseTextForMicrosoft(const Korv::CUnicodeString& text);
} // namespace Unicode
