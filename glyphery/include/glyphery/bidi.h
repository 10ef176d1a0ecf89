// Bidirectional classes, mirrored pairs and the Arabic presentation forms of letters.
#pragma once

#include <glyphery/base.h>
#include <glyphery/symbolkinds.h>

namespace Unicode
{
// The classes of the Unicode Bidirectional Algorithm, as the character database (version 5.2)
// gives them; characters it does not list are L.
enum TBidirectionalCategory : int
{
    bcL = 0,
    bcLRE = 1,
    bcLRO = 2,
    bcR = 3,
    bcAL = 4,
    bcRLE = 5,
    bcRLO = 6,
    bcPDF = 7,
    bcEN = 8,
    bcES = 9,
    bcET = 10,
    bcAN = 11,
    bcCS = 12,
    bcNSM = 13,
    bcBN = 14,
    bcB = 15,
    bcS = 16,
    bcWS = 17,
    bcON = 18,
};

GLYPHERY_API TBidirectionalCategory GetBidiCategory(char16_t c);
// The mirror image of a bracket or a relation sign, else the character itself.
GLYPHERY_API char16_t GetMirroredPair(char16_t c);
// The presentation form of the zero-terminated letters (one letter, or the letters of a ligature)
// at the position. Without one: the letter itself when it is one letter, 0 when the string is empty
// or longer. A null pointer or a position outside 0..3 raises the internal error.
GLYPHERY_API char16_t GetShapedForm(const char16_t* letters, TSymbolPosition position);
// The base letters of a positional presentation form (U+FEFB gives U+0644 U+0627), else the
// character itself; a zero-terminated constant string of the library.
GLYPHERY_API const char16_t* GetMainForm(char16_t c);
} // namespace Unicode
