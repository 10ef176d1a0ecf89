#include "rtf/rtfcolormix.h"

#include <korv/exception.h>

namespace Rtf
{
namespace
{
constexpr std::uint32_t automaticColor = 0xFFFFFFFF;

// (a*c + b*(d-c)) / d rounded half away from zero; all terms are non-negative.
std::uint32_t MixChannel(std::uint32_t a, std::uint32_t b, std::int64_t c, std::int64_t d)
{
    std::int64_t numerator = static_cast<std::int64_t>(a) * c + static_cast<std::int64_t>(b) * (d - c);
    return static_cast<std::uint32_t>((2 * numerator + d) / (2 * d));
}
} // namespace

std::uint32_t MixColors(std::uint32_t first, std::uint32_t second, int c, int d)
{
    if (c < 0 || c > d || d <= 0)
        KORV_INTERNAL_ERROR();
    if (c == 0)
        return second;
    if (c == d)
        return first;
    if (first == automaticColor || second == automaticColor)
        return automaticColor;
    std::uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= MixChannel((first >> shift) & 0xFF, (second >> shift) & 0xFF, c, d) << shift;
    return result;
}
} // namespace Rtf
