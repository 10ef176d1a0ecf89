// One-sequence UTF decoders shared inside the library.
#pragma once

#include <cstdint>

namespace Unicode
{
// The length (1 to 4) of the well-formed sequence at p, with its value in cp, or 0 when it is
// invalid or truncated. left is the number of bytes available, at least 1.
int DecodeUtf8Sequence(const unsigned char* p, int left, std::uint32_t& cp);
// 1 or 2 units, or 0 at an unpaired surrogate.
int DecodeUtf16Sequence(const char16_t* p, int left, std::uint32_t& cp);
} // namespace Unicode
