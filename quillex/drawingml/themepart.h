// The theme of a package: the eight typefaces of its font scheme and the twelve colours of its
// colour scheme, read once from the theme part's file.
#pragma once

#include <korv/string.h>

#include <array>
#include <cstdint>

namespace OXml
{
class CThemePart
{
public:
    static constexpr int typefaceCount = 8;
    static constexpr int colorCount = 12;

    // Reads the file (missing: the file error); a damaged theme raises its check error and
    // leaves no object.
    explicit CThemePart(const Korv::CUnicodeString& path);

    // Values 0 to 7 as the theme-font table numbers them; another value is an internal error.
    Korv::CUnicodeString GetFontTypeface(int themeFont) const;
    // In the spreadsheet theme-index order: lt1, dk1, lt2, dk2, accent1..6, hlink, folHlink;
    // 0x00BBGGRR, or -1 where the scheme gives no RGB value.
    const std::array<std::uint32_t, colorCount>& GetThemeColors() const { return m_colors; }

private:
    std::array<Korv::CUnicodeString, typefaceCount> m_typefaces;
    std::array<std::uint32_t, colorCount> m_colors{};
};
} // namespace OXml
