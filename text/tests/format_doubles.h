// Small stand-ins for styles and blocks: just the formats and links the style tools read.
#pragma once

#include "interface_stubs.h"

#include <text/block.h>
#include <text/style.h>

namespace TextTests
{
// The getters return the public fields as they are, and the format getters ignore their flag:
// nothing is merged from base, so a test must fill in each style's format itself.
class CFakeStyle : public CStubStyle
{
public:
    Korv::CUnicodeString name;
    // base and next are plain pointers that own nothing; the test keeps the styles they point to
    // alive.
    Text::IStyle* base = nullptr;
    Text::IStyle* next = nullptr;
    Text::CCharFormat charFormat;
    Text::CBlockFormat blockFormat;

    Korv::CUnicodeString GetName() const override { return name; }
    Text::IStyle* GetBaseStyle() const override { return base; }
    Text::IStyle* GetNextStyle() const override { return next; }
    Text::CCharFormat GetCharFormat(bool) const override { return charFormat; }
    Text::CBlockFormat GetBlockFormat(bool) const override { return blockFormat; }
};

class CFakeBlock : public CStubBlock
{
public:
    Text::IBlock* parent = nullptr;
    Text::IStyle* style = nullptr;
    Text::CCharFormat charFormat;
    Text::CBlockFormat blockFormat;

    Text::IBlock* GetParent() const override { return parent; }
    Text::IStyle* GetStyle() const override { return style; }
    Text::CCharFormat GetCharFormat(bool) const override { return charFormat; }
    Text::CBlockFormat GetBlockFormat(bool) const override { return blockFormat; }
};

// Defines the font when the pointer is not null and the size when its unit is not unitNone, adding
// their bits to mask. CharFormat(u"Arial", {unitPoint, 12}) gives Mask cfFontName | cfSize. Flags
// are stored uncut, so a caller can set flags that mask leaves undefined.
inline Text::CCharFormat CharFormat(const char16_t* font, Text::measure size = {}, std::uint32_t flags = 0,
                                    std::uint32_t mask = 0)
{
    Text::CCharFormat f;
    if (font)
    {
        f.FontName = font;
        mask |= Text::cfFontName;
    }
    if (size.Unit != Text::unitNone)
    {
        f.Size = size;
        mask |= Text::cfSize;
    }
    f.Flags = flags;
    f.Mask = mask;
    return f;
}
} // namespace TextTests
