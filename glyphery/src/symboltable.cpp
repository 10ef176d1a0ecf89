#include "symboltable.h"

#include <algorithm>
#include <array>

namespace Glyphery
{
namespace
{
// Two units per code unit: the unit, then the terminating zero.
constexpr auto identityStrings = []
{
    std::array<char16_t, 2 * 0x10000> strings{};
    for (unsigned c = 0; c < 0x10000; ++c)
        strings[2 * c] = static_cast<char16_t>(c);
    return strings;
}();
} // namespace

const char16_t* IdentityString(char16_t c)
{
    return &identityStrings[2 * static_cast<size_t>(c)];
}

const char16_t* FindEntry(CCharTable table, char16_t c)
{
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const CCharEntry& e, char16_t code) { return e.Code < code; });
    return it != table.end() && it->Code == c ? it->Text : nullptr;
}

const char16_t* Lookup(const CLayeredTable& table, char16_t c)
{
    if (const char16_t* text = FindEntry(table.Overlay, c))
        return text;
    if (table.Base)
        if (const char16_t* text = FindEntry(*table.Base, c))
            return text;
    return IdentityString(c);
}
} // namespace Glyphery
