// Bidirectional classes and mirrored pairs.
#include <glyphery/bidi.h>

#include "bidishapingdata.h"

#include <algorithm>
#include <iterator>

namespace Glyphery
{
namespace
{
struct CMirrorPair
{
    char16_t Character;
    char16_t Mirror;
};

// Brackets, quotation marks and relation signs with a mirror image; the signs that only lean are
// their own mirror.
constexpr CMirrorPair mirrorPairs[] = {
    {u'(', u')'},       {u')', u'('},       {u'<', u'>'},       {u'>', u'<'},       {u'[', u']'},
    {u']', u'['},       {u'{', u'}'},       {u'}', u'{'},       {0x00AB, 0x00BB},   {0x00BB, 0x00AB},
    {0x2039, 0x203A},   {0x203A, 0x2039},   {0x2202, 0x2202},   {0x2208, 0x220B},   {0x2209, 0x220C},
    {0x220B, 0x2208},   {0x220C, 0x2209},   {0x2211, 0x2211},   {0x2215, 0x2215},   {0x221A, 0x221A},
    {0x222B, 0x222B},   {0x2248, 0x2248},   {0x2260, 0x2260},   {0x2264, 0x2265},   {0x2265, 0x2264},
    {0x2282, 0x2283},   {0x2283, 0x2282},   {0x2284, 0x2285},   {0x2285, 0x2284},   {0x2286, 0x2287},
    {0x2287, 0x2286},   {0x3008, 0x3009},   {0x3009, 0x3008},   {0x300A, 0x300B},   {0x300B, 0x300A},
    {0x300C, 0x300D},   {0x300D, 0x300C},   {0x300E, 0x300F},   {0x300F, 0x300E},   {0x3010, 0x3011},
    {0x3011, 0x3010},   {0x3014, 0x3015},   {0x3015, 0x3014},   {0x3016, 0x3017},   {0x3017, 0x3016},
};
static_assert(std::size(mirrorPairs) == 45);
} // namespace
} // namespace Glyphery

namespace Unicode
{
TBidirectionalCategory GetBidiCategory(char16_t c)
{
    using namespace Glyphery;
    // The last run that starts at or before c; the first run starts at U+0000.
    const std::uint16_t* run = std::upper_bound(bidiRunStarts, bidiRunStarts + bidiRunCount, c) - 1;
    return static_cast<TBidirectionalCategory>(bidiRunClasses[run - bidiRunStarts]);
}

char16_t GetMirroredPair(char16_t c)
{
    using namespace Glyphery;
    const auto* end = std::end(mirrorPairs);
    const auto* it = std::lower_bound(std::begin(mirrorPairs), end, c,
                                      [](const CMirrorPair& p, char16_t ch) { return p.Character < ch; });
    return it != end && it->Character == c ? it->Mirror : c;
}
} // namespace Unicode
