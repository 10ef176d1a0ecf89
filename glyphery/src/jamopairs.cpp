#include "jamopairs.h"

#include "symboltable.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Glyphery
{
namespace
{
// Each compound jamo with its two parts, by compound. U+11EC (ieung-kiyeok) is written with
// U+11BC U+11A8, as its name says.
constexpr CCharEntry jamoParts[] = {
    {0x1113, u"\u1102\u1100"}, {0x1114, u"\u1102\u1102"}, {0x1115, u"\u1102\u1103"},
    {0x1116, u"\u1102\u1107"}, {0x1117, u"\u1103\u1100"}, {0x1118, u"\u1105\u1102"},
    {0x1119, u"\u1105\u1105"}, {0x111A, u"\u1105\u1112"}, {0x111B, u"\u1105\u110B"},
    {0x111C, u"\u1106\u1107"}, {0x111D, u"\u1106\u110B"}, {0x111E, u"\u1107\u1100"},
    {0x111F, u"\u1107\u1102"}, {0x1120, u"\u1107\u1103"}, {0x1121, u"\u1107\u1109"},
    {0x1127, u"\u1107\u110C"}, {0x1128, u"\u1107\u110E"}, {0x1129, u"\u1107\u1110"},
    {0x112A, u"\u1107\u1111"}, {0x112B, u"\u1107\u110B"}, {0x112C, u"\u1108\u110B"},
    {0x112D, u"\u1109\u1100"}, {0x112E, u"\u1109\u1102"}, {0x112F, u"\u1109\u1103"},
    {0x1130, u"\u1109\u1105"}, {0x1131, u"\u1109\u1106"}, {0x1132, u"\u1109\u1107"},
    {0x1135, u"\u1109\u110B"}, {0x1136, u"\u1109\u110C"}, {0x1137, u"\u1109\u110E"},
    {0x1138, u"\u1109\u110F"}, {0x1139, u"\u1109\u1110"}, {0x113A, u"\u1109\u1111"},
    {0x113B, u"\u1109\u1112"}, {0x1141, u"\u110B\u1100"}, {0x1142, u"\u110B\u1103"},
    {0x1143, u"\u110B\u1106"}, {0x1144, u"\u110B\u1107"}, {0x1145, u"\u110B\u1109"},
    {0x1147, u"\u110B\u110B"}, {0x1148, u"\u110B\u110C"}, {0x1149, u"\u110B\u110E"},
    {0x114A, u"\u110B\u1110"}, {0x114B, u"\u110B\u1111"}, {0x114D, u"\u110C\u110B"},
    {0x1152, u"\u110E\u110F"}, {0x1153, u"\u110E\u1112"}, {0x1156, u"\u1111\u1107"},
    {0x1157, u"\u1111\u110B"}, {0x1158, u"\u1112\u1112"}, {0x11AA, u"\u11A8\u11BA"},
    {0x11AC, u"\u11AB\u11BD"}, {0x11AD, u"\u11AB\u11C2"}, {0x11B0, u"\u11AF\u11A8"},
    {0x11B1, u"\u11AF\u11B7"}, {0x11B2, u"\u11AF\u11B8"}, {0x11B3, u"\u11AF\u11BA"},
    {0x11B4, u"\u11AF\u11C0"}, {0x11B5, u"\u11AF\u11C1"}, {0x11B6, u"\u11AF\u11C2"},
    {0x11B9, u"\u11B8\u11BA"}, {0x11C3, u"\u11A8\u11AF"}, {0x11C5, u"\u11AB\u11A8"},
    {0x11C6, u"\u11AB\u11AE"}, {0x11C7, u"\u11AB\u11BA"}, {0x11C9, u"\u11AB\u11C0"},
    {0x11CA, u"\u11AE\u11A8"}, {0x11CB, u"\u11AE\u11AF"}, {0x11CD, u"\u11AF\u11AB"},
    {0x11CE, u"\u11AF\u11AE"}, {0x11D0, u"\u11AF\u11AF"}, {0x11D8, u"\u11AF\u11BF"},
    {0x11DA, u"\u11B7\u11A8"}, {0x11DB, u"\u11B7\u11AF"}, {0x11DC, u"\u11B7\u11B8"},
    {0x11DD, u"\u11B7\u11BA"}, {0x11E0, u"\u11B7\u11BE"}, {0x11E1, u"\u11B7\u11C2"},
    {0x11E2, u"\u11B7\u11BC"}, {0x11E3, u"\u11B8\u11AF"}, {0x11E4, u"\u11B8\u11C1"},
    {0x11E5, u"\u11B8\u11C2"}, {0x11E6, u"\u11B8\u11BC"}, {0x11E7, u"\u11BA\u11A8"},
    {0x11E8, u"\u11BA\u11AE"}, {0x11E9, u"\u11BA\u11AF"}, {0x11EA, u"\u11BA\u11B8"},
    {0x11EC, u"\u11BC\u11A8"}, {0x11EE, u"\u11BC\u11BC"}, {0x11EF, u"\u11BC\u11BF"},
    {0x11F1, u"\u11BC\u11BA"}, {0x11F3, u"\u11C1\u11B8"}, {0x11F4, u"\u11C1\u11BC"},
    {0x11F5, u"\u11C2\u11AB"}, {0x11F6, u"\u11C2\u11AF"}, {0x11F7, u"\u11C2\u11B7"},
    {0x11F8, u"\u11C2\u11B8"},
};
static_assert(std::size(jamoParts) == jamoPairCount && IsSortedTable(jamoParts));

struct CJamoPair
{
    std::uint32_t Parts; // first << 16 | second
    char16_t Compound;
};

// The same pairs by their parts.
constexpr auto jamoPairs = []
{
    std::array<CJamoPair, jamoPairCount> pairs{};
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {std::uint32_t{jamoParts[i].Text[0]} << 16 | jamoParts[i].Text[1], jamoParts[i].Code};
    std::sort(pairs.begin(), pairs.end(),
              [](const CJamoPair& a, const CJamoPair& b) { return a.Parts < b.Parts; });
    return pairs;
}();
} // namespace

char16_t JoinJamo(char16_t first, char16_t second)
{
    const std::uint32_t parts = std::uint32_t{first} << 16 | second;
    auto it = std::lower_bound(jamoPairs.begin(), jamoPairs.end(), parts,
                               [](const CJamoPair& p, std::uint32_t key) { return p.Parts < key; });
    return it != jamoPairs.end() && it->Parts == parts ? it->Compound : 0;
}

const char16_t* SplitJamo(char16_t jamo)
{
    return FindEntry(jamoParts, jamo);
}
} // namespace Glyphery
