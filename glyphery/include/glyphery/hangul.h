// Korean text between precomposed Hangul syllables (U+AC00..U+D7A3) and conjoining jamo
// (U+1100..U+11FF).
#pragma once

#include <glyphery/base.h>

#include <korv/string.h>

namespace Unicode
{
// How DecomposeHangul reads the compatibility jamo U+3130..U+318F.
enum TCompatibilityJamoMode : int
{
    cjmFixed = 0,       // the compatibility decomposition of the character database
    cjmLeftToRight = 1, // leading consonant, vowel, trailing consonant, read from the first jamo
    cjmRightToLeft = 2, // the same read from the last jamo
    cjmRejected = 3,    // any compatibility jamo empties the result
};

// Joins pairs of jamo into compound jamo, then leading consonants, vowels and trailing consonants
// into syllables. A null text is the internal error.
GLYPHERY_API Korv::CUnicodeString ComposeHangul(const char16_t* text);

// Splits syllables into jamo and turns compatibility jamo into conjoining ones by the mode; with
// split, compound leading and trailing jamo are split into their parts as well. A compatibility
// jamo that the mode cannot place empties the whole result. A null text or a mode outside 0..3
// is the internal error.
GLYPHERY_API Korv::CUnicodeString DecomposeHangul(const char16_t* text, bool split,
                                                  TCompatibilityJamoMode mode);
} // namespace Unicode
