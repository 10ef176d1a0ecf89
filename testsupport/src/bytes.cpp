#include <testsupport/bytes.h>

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
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            out += digits[(value >> shift) & 15];
    }
    return out;
}

int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw std::invalid_argument("not a hex digit");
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
        if (i + 1 >= hex.size())
            throw std::invalid_argument("odd number of hex digits");
        out += static_cast<char>(Digit(hex[i]) << 4 | Digit(hex[i + 1]));
        i += 2;
    }
    return out;
}
} // namespace TestSupport
