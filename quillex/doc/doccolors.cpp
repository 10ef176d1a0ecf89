/*
 * Translates between packed file operands and the text model's colours, borders and line spacing
 * through constant tables and plain arithmetic, without shared state. Colours travel as 0xBBGGRR
 * with noColor for automatic. Shading is flattened on reading: pattern, foreground and background
 * become one mixed colour. It is written back as a plain background, so the pattern itself does
 * not survive a round trip. The border functions combine the style table, the width conversions
 * and the colour functions for the long and short records.
 */
#include "doc/doccolors.h"

#include "doc/docstrings.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"

#include <algorithm>
#include <iterator>

namespace Doc
{
namespace
{
// Indexed by ico, with red in the low byte: entry 2, 0xFF0000, is blue and entry 6, 0x0000FF, is
// red.
constexpr std::uint32_t palette[17] = {
    noColor,  0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
    0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0,
};

struct CShadingFraction
{
    int ipat;
    int numerator;
    int denominator;
};

// Solid percentages, then the finer steps; the hatched patterns 14 to 34 have none.
constexpr CShadingFraction shadingFractions[] = {
    {0, 0, 1},       {1, 1, 1},       {2, 5, 100},     {3, 10, 100},    {4, 20, 100},    {5, 25, 100},
    {6, 30, 100},    {7, 40, 100},    {8, 50, 100},    {9, 60, 100},    {10, 70, 100},   {11, 75, 100},
    {12, 80, 100},   {13, 90, 100},   {35, 25, 1000},  {36, 75, 1000},  {37, 125, 1000}, {38, 150, 1000},
    {39, 175, 1000}, {40, 225, 1000}, {41, 275, 1000}, {42, 325, 1000}, {43, 350, 1000}, {44, 375, 1000},
    {45, 425, 1000}, {46, 450, 1000}, {47, 475, 1000}, {48, 525, 1000}, {49, 550, 1000}, {50, 575, 1000},
    {51, 625, 1000}, {52, 650, 1000}, {53, 675, 1000}, {54, 725, 1000}, {55, 775, 1000}, {56, 825, 1000},
    {57, 850, 1000}, {58, 875, 1000}, {59, 925, 1000}, {60, 950, 1000}, {61, 975, 1000},
};
// Patterns 0 to 13 give 14 rows and 35 to 61 give 27, together 41; a dropped or doubled row stops
// the build.
static_assert(std::size(shadingFractions) == 41);

// Row order matters for writing: brcType 1 stands before 5, so a single border that was read from
// 5 is written as 1.
struct CBrcStyle
{
    int brcType;
    int style;
};

// Reading maps each listed brcType; writing takes the first row of a style.
constexpr CBrcStyle brcStyles[] = {
    {1, Text::borderSingle},   {0, Text::borderNone},     {3, Text::borderDouble},   {5, Text::borderSingle},
    {6, Text::borderDotted},   {7, Text::borderDashed},   {8, Text::borderDashDot},  {9, Text::borderDashDotDot},
    {10, Text::borderTriple},  {11, 9},                   {12, 10},                  {13, 11},
    {14, 12},                  {15, 13},                  {16, 14},                  {17, 15},
    {18, 16},                  {19, 17},                  {20, Text::borderWavy},    {21, Text::borderDoubleWavy},
    {22, Text::borderDashedSmallGaps}, {23, Text::borderDashDotStroked}, {24, Text::borderEmboss},
    {25, Text::borderEngrave}, {26, Text::borderOutset},  {27, Text::borderInset},
};

bool IsNilShd(const std::uint8_t* shd, std::uint32_t fill)
{
    // The three reads cover all ten bytes: foreground, background and a pattern word that must be
    // 0.
    return GetLong(shd) == fill && GetLong(shd + 4) == fill && GetWord(shd + 8) == 0;
}

std::uint32_t Mix(std::uint32_t foreground, std::uint32_t background, int ipat)
{
    const auto fraction = GetShadingFraction(ipat);
    // A pattern without a fraction, such as a hatched one, cannot be expressed as one colour and
    // gives noColor.
    if (!fraction)
        return noColor;
    return Quillex::MixColors(foreground, background, fraction->first, fraction->second);
}

// Eighths of a point, at least 2, into English Metric Units (3175/2 each).
Text::measure LineWidth(int dptLineWidth)
{
    // A value of 4 (half a point) gives 4 * 3175 / 2 = 6350 EMU; 0 and 1 are raised to 2 and give
    // 3175.
    return {Text::unitEmu, Quillex::RoundRational(std::int64_t{std::max(dptLineWidth, 2)} * 3175, 2)};
}

std::uint8_t WidthToDpt(const Text::measure& width)
{
    const int emu = Quillex::ConvertMeasureOr(width, Text::unitEmu, 0);
    // The inverse of LineWidth: 6350 EMU gives 6350 * 2 / 3175 = 4. A width that cannot be
    // converted counts as 0.
    return static_cast<std::uint8_t>(Quillex::RoundRational(std::int64_t{emu} * 2, 3175));
}
} // namespace

std::uint32_t GetIcoColor(int ico)
{
    return ico >= 0 && ico < static_cast<int>(std::size(palette)) ? palette[ico] : noColor;
}

int FindNearestIco(std::uint32_t color)
{
    const auto channels = [](std::uint32_t c) {
        if (c == noColor)
            c = 0xFFFFFF;
        return std::array<int, 3>{static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)};
    };
    const auto wanted = channels(color);
    int best = 0;
    long best_distance = -1;
    for (int ico = 0; ico < static_cast<int>(std::size(palette)); ++ico)
    {
        const auto entry = channels(palette[ico]);
        long distance = 0;
        for (int i = 0; i < 3; ++i)
            distance += long{entry[i] - wanted[i]} * (entry[i] - wanted[i]);
        // The strict comparison keeps the lowest index on a tie. Entries 0 and 8 both compare as
        // white, so 8 is not returned.
        if (best_distance < 0 || distance < best_distance)
        {
            best = ico;
            best_distance = distance;
        }
    }
    return best;
}

std::uint32_t CvToColor(const std::uint8_t* cv)
{
    if (cv[3] == 0xFF)
        return noColor;
    return cv[0] | std::uint32_t{cv[1]} << 8 | std::uint32_t{cv[2]} << 16;
}

void ColorToCv(std::uint32_t color, std::uint8_t* cv)
{
    // noColor has to be tested before the mask, which would strip the auto byte and turn it into
    // an ordinary colour.
    SetLong(cv, color == noColor ? 0xFF000000u : color & 0xFFFFFF);
}

std::optional<std::pair<int, int>> GetShadingFraction(int ipat)
{
    for (const CShadingFraction& f : shadingFractions)
        if (f.ipat == ipat)
            return std::pair{f.numerator, f.denominator};
    return std::nullopt;
}

std::uint32_t ShdToColor(const std::uint8_t* shd)
{
    // Both nil forms, automatic colours with pattern 0 and all bits set in the two colours, are
    // caught before any mixing.
    if (IsNilShd(shd, 0xFF000000u) || IsNilShd(shd, 0xFFFFFFFFu))
        return noColor;
    return Mix(CvToColor(shd), CvToColor(shd + 4), GetWord(shd + 8));
}

std::uint32_t Shd80ToColor(std::uint16_t shd80)
{
    if (shd80 == 0xFFFF)
        return noColor;
    // Bits 0 to 4 are the foreground, 5 to 9 the background and the upper six the pattern. 0x0901
    // splits into 1, 8 and 2: 5 percent black on white.
    return Mix(GetIcoColor(shd80 & 0x1F), GetIcoColor(shd80 >> 5 & 0x1F), shd80 >> 10);
}

CShd GetAutomaticShd()
{
    CShd shd{};
    SetLong(&shd[0], 0xFF000000u);
    SetLong(&shd[4], 0xFF000000u);
    return shd;
}

CShd ColorToShd(std::uint32_t color)
{
    if (color == noColor)
        return GetAutomaticShd();
    CShd shd{};
    // The colour goes into the background with pattern 0, whose fraction 0/1 takes nothing from
    // the foreground, so ShdToColor mixes back to the background alone.
    ColorToCv(color, &shd[4]);
    return shd;
}

std::uint16_t ColorToShd80(std::uint32_t color)
{
    if (color == noColor)
        return 0xFFFF;
    // Red has ico 6, so the word is 6 << 5 = 0x00C0: background 6, foreground 0, pattern 0.
    return static_cast<std::uint16_t>(FindNearestIco(color) << 5);
}

int BrcTypeToStyle(int brcType)
{
    for (const CBrcStyle& row : brcStyles)
        if (row.brcType == brcType)
            return row.style;
    // An unlisted type, art borders included, still shows as a single line instead of vanishing.
    return Text::borderSingle;
}

int StyleToBrcType(int style)
{
    for (const CBrcStyle& row : brcStyles)
        if (row.style == style)
            return row.brcType;
    return 1;
}

Text::CBorder Brc80ToBorder(const std::uint8_t* brc80)
{
    // All bits set means no border and must be caught before the bytes are taken as width, type
    // and ico.
    if (GetLong(brc80) == 0xFFFFFFFFu)
        return {};
    return {BrcTypeToStyle(brc80[1]), LineWidth(brc80[0]), GetIcoColor(brc80[2])};
}

Text::CBorder BrcToBorder(const std::uint8_t* brc)
{
    const int brcType = brc[5];
    // Art borders keep their width byte, scaled as the writer of the form does.
    const Text::measure width = brcType < 64 ? LineWidth(brc[4]) : Text::measure{Text::unitEmu, brc[4] * 20};
    return {BrcTypeToStyle(brcType), width, CvToColor(brc)};
}

CBrc80 BorderToBrc80(const Text::CBorder& border)
{
    return {WidthToDpt(border.Width), static_cast<std::uint8_t>(StyleToBrcType(border.Style)),
            static_cast<std::uint8_t>(FindNearestIco(border.Color)), 0};
}

CBrc BorderToBrc(const Text::CBorder& border)
{
    CBrc brc{};
    ColorToCv(border.Color, &brc[0]);
    brc[4] = WidthToDpt(border.Width);
    brc[5] = static_cast<std::uint8_t>(StyleToBrcType(border.Style));
    return brc;
}

void ReadLspd(const std::uint8_t* lspd, Text::CBlockFormat& format)
{
    const std::uint16_t dyaLine = GetWord(lspd);
    const std::uint16_t multiple = GetWord(lspd + 2);
    if ((dyaLine >= 31681 && dyaLine <= 33855) || multiple > 1)
        ThrowFileCorrupt();
    // The upper range is a negative 16-bit number: 65296 becomes kind 3 with 240, and 33856 gives
    // the largest value, 31680. The multiple flag is ignored here.
    if (dyaLine >= 33856)
        Quillex::SetLineSpacing({3, 65536 - dyaLine}, format);
    else
        Quillex::SetLineSpacing({multiple == 1 ? 1 : 2, dyaLine}, format);
}

std::array<std::uint8_t, 4> MakeLspd(const Text::CBlockFormat& format)
{
    const auto [kind, spacing] = Quillex::GetLineSpacing(format);
    const int value = std::clamp(spacing, 0, 31680);
    std::array<std::uint8_t, 4> lspd{};
    // Kind 3 is recognised by its sign alone, so 0 is raised to 1; a stored 0 would be read back
    // as kind 2. A spacing of 240 is stored as 65296.
    if (kind == 3)
        SetWord(&lspd[0], static_cast<std::uint16_t>(-std::max(value, 1)));
    else
        SetWord(&lspd[0], static_cast<std::uint16_t>(value));
    SetWord(&lspd[2], kind == 1 ? 1 : 0);
    return lspd;
}
} // namespace Doc
