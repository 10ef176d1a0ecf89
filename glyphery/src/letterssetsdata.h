// The generated packed images of the letter sets.
#pragma once

namespace Glyphery
{
struct CPackedLetterSet
{
    const char* Name;
    int Offset;
    int Length;
    int Count; // members, for the generator's own check
};

extern const unsigned char letterSetsPacked[];
extern const CPackedLetterSet packedLetterSets[];
extern const int packedLetterSetCount;

extern const unsigned char ownLetterSetsPacked[];
extern const CPackedLetterSet ownPackedLetterSets[];
extern const int ownPackedLetterSetCount;
extern const char softWordSeparatorsNames[];
extern const char accentsNames[];
} // namespace Glyphery
