// The colour, shading, border and line-spacing operands of .doc property lists, both ways: the
// 17-colour palette (ico), shading patterns mixed by their exact fractions, BRC and BRC80 border
// records and the LSPD line spacing.
#pragma once

#include <text/formats.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace Doc
{
inline constexpr std::uint32_t noColor = Text::automaticColor;
using CShd = std::array<std::uint8_t, 10>;
using CBrc = std::array<std::uint8_t, 8>;
using CBrc80 = std::array<std::uint8_t, 4>;

std::uint32_t GetIcoColor(int ico);
// The nearest palette entry; entry 0 and -1 count as white, so white gives 0.
int FindNearestIco(std::uint32_t color);
// Red, green, blue and an auto byte (0xFF: automatic).
std::uint32_t CvToColor(const std::uint8_t* cv);
void ColorToCv(std::uint32_t color, std::uint8_t* cv);

// The fraction of the foreground colour in a shading pattern; none for the hatched patterns.
std::optional<std::pair<int, int>> GetShadingFraction(int ipat);
std::uint32_t ShdToColor(const std::uint8_t* shd);
std::uint32_t Shd80ToColor(std::uint16_t shd80);
CShd ColorToShd(std::uint32_t color);
std::uint16_t ColorToShd80(std::uint32_t color);
// The automatic SHD, written for no shading.
CShd GetAutomaticShd();

int BrcTypeToStyle(int brcType);
int StyleToBrcType(int style);
Text::CBorder Brc80ToBorder(const std::uint8_t* brc80);
Text::CBorder BrcToBorder(const std::uint8_t* brc);
CBrc80 BorderToBrc80(const Text::CBorder& border);
CBrc BorderToBrc(const Text::CBorder& border);

// dyaLine and fMultLinespace into the format's line spacing; values outside the form are
// "ERR_QLX_FILE_CORRUPT".
void ReadLspd(const std::uint8_t* lspd, Text::CBlockFormat& format);
std::array<std::uint8_t, 4> MakeLspd(const Text::CBlockFormat& format);
} // namespace Doc
