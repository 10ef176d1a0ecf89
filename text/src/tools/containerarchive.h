// What the per-character containers share when they load: the length word, and how much room a
// stored count may reserve before its elements have arrived.
#pragma once

#include <korv/archive.h>

#include <algorithm>
#include <cstdint>

namespace Text
{
// A stored count is only a claim: loading reserves room for at most this many elements at once
// and grows as they arrive, so a damaged count costs no more memory than the bytes behind it.
inline constexpr int maxLoadReservation = 4096;

inline int LoadReservation(int count)
{
    return std::min(count, maxLoadReservation);
}

// The length word of a stored container: >= 0, and the owner's length when that is known (>= 0).
inline std::int32_t ReadContainerLength(Korv::CArchive& ar, int ownerLength)
{
    std::int32_t length;
    ar >> length;
    if (length < 0 || (ownerLength >= 0 && length != ownerLength))
        ar.BadArchive();
    return length;
}
} // namespace Text
