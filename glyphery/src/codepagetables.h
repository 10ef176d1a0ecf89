// Encoding and decoding through a code page's tables.
#pragma once

#include "codepagerecords.h"

namespace Glyphery
{
// The bytes of one character as a zero-terminated string of one or two bytes, or null when the
// table has none. The nearest table holds the exact pairs and the best-fit substitutes.
const char* EncodeExact(const CCodePageInfo& info, char16_t c);
const char* EncodeNearest(const CCodePageInfo& info, char16_t c);

// Decodes the character at p (n bytes available, n >= 1): answers the bytes it takes, or 0 when
// the first byte does not start a character, the sequence breaks off or the input ends inside it.
int DecodeCharacter(const CByteTreeNode& root, const unsigned char* p, int n, char16_t& c);

// Frees the encoders built so far; only the library's shut-down calls it.
void FreeCodePageEncoders();
} // namespace Glyphery
