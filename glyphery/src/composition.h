// Canonical composition (normalization form C) of text in the BMP: canonical decomposition,
// canonical ordering, then canonical composition with the composition exclusions left out, Hangul
// syllables included: the composition into precomposed characters that the Vietnamese rewriting
// starts from. Surrogates pass through unchanged.
#pragma once

#include <korv/string.h>

namespace Glyphery
{
Korv::CUnicodeString ComposeCanonically(const Korv::CUnicodeString& text);
} // namespace Glyphery
