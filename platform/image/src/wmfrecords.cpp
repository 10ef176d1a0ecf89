// The walk over a metafile's records that runs before the player sees the bytes: the player
// trusts the record sizes it reads.
#include <imageplatform/metafileplayer.h>

#include <cstdint>

namespace ImagePlatform
{
namespace
{
constexpr std::uint32_t placeableKey = 0x9AC6CDD7;
constexpr std::size_t placeableHeaderSize = 22;
constexpr std::size_t metaHeaderSize = 18;
constexpr std::size_t recordHeaderSize = 6; // size in 16-bit words, then the function
constexpr std::uint32_t emfSignature = 0x464D4520; // " EMF"

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return Get16(p) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16);
}
} // namespace

bool IsEnhancedMetafile(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    return length >= 44 && Get32(p) == 1 && Get32(p + 40) == emfSignature;
}

bool HasSoundWmfRecords(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::size_t pos = 0;
    if (length >= placeableHeaderSize && Get32(p) == placeableKey)
        pos = placeableHeaderSize;
    if (length - pos < metaHeaderSize)
        return false;
    const std::uint16_t type = Get16(p + pos), headerWords = Get16(p + pos + 2);
    if ((type != 1 && type != 2) || headerWords != metaHeaderSize / 2)
        return false;
    pos += metaHeaderSize;
    while (length - pos >= recordHeaderSize)
    {
        const std::uint32_t words = Get32(p + pos);
        const std::uint16_t function = Get16(p + pos + 4);
        if (words < recordHeaderSize / 2 || words > (length - pos) / 2)
            return false;
        if (function == 0) // the end record
            return true;
        pos += std::size_t(words) * 2;
    }
    return false; // no end record inside the bytes
}
} // namespace ImagePlatform
