/*
 * Converts between raw bytes or UTF-16 units and spaced hex text. Hex and Units share one template
 * that differs only in digit count, and Bytes parses pairs back.
 */
#include <testsupport/bytes.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace TestSupport
{
namespace
{
constexpr char digits[] = "0123456789ABCDEF";

template <class Unit> std::string Dump(std::basic_string_view<Unit> units, int width)
{
    std::string out;
    for (Unit unit : units)
    {
        if (!out.empty())
            out += ' ';
        const unsigned value = static_cast<std::make_unsigned_t<Unit>>(unit);
        // Highest digit first: width 2 shifts by 4 and then 0, so 0xC3 gives C, then 3.
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            out += digits[(value >> shift) & 15];
    }
    return out;
}
} // namespace

std::string Hex(const std::string& bytes)
{
    return Dump(std::string_view(bytes), 2);
}

std::string Units(const std::u16string& units)
{
    return Dump(std::u16string_view(units), 4);
}

std::string Bytes(std::string_view hex)
{
    std::string out;
    for (size_t i = 0; i < hex.size();)
    {
        if (hex[i] == ' ')
        {
            ++i;
            continue;
        }
        unsigned value = 0;
        // The end is capped at the input's end, so a lone last digit parses as one character and
        // is rejected below, as is a pair split by a space.
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + std::min(i + 2, hex.size()), value, 16);
        if (error != std::errc() || end != hex.data() + i + 2)
            throw std::invalid_argument("not a pair of hex digits: " + std::string(hex.substr(i, 2)));
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}
} // namespace TestSupport
