// The generated mark tables: combining classes, canonical decompositions and compositions, and the
// decompositions of the typographic ligatures.
#pragma once

#include "symboltable.h"

#include <cstdint>

namespace Glyphery
{
struct CCombiningClass
{
    char16_t Code;
    std::uint8_t Class;
};
// By code; characters that are not listed have class 0.
extern const std::span<const CCombiningClass> combiningClasses;

// Full canonical decompositions of the characters that have one (Hangul syllables excepted).
extern const CCharTable canonicalDecompositions;

struct CComposition
{
    std::uint32_t Pair; // first << 16 | second
    char16_t Composite;
};
// By pair: the primary composites, composition exclusions left out.
extern const std::span<const CComposition> canonicalCompositions;

extern const CCharTable typographicLigatureTable;
} // namespace Glyphery
