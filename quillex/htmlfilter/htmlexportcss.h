// Formats as the inline CSS and the escaped text an HTML page carries. GetCellPaddingStyle, and
// the declarations with the value texts of a writer's own, also serve the libxml2 writer.
#pragma once

#include <text/formats.h>

#include <korv/string.h>

#include <cstdint>

namespace Html
{
// "background-color" and "text-align" of what the format defines.
Korv::CUnicodeString BlockFormatToCss(const Text::CBlockFormat& format);
// How a writer spells a length or a colour in a declaration.
struct CCssValueTexts
{
    Korv::CUnicodeString (*length)(const Text::measure&);
    Korv::CUnicodeString (*color)(std::uint32_t);
};
// Font, size, colours and effects of what the difference defines; a size or colour whose text is
// empty leaves its declaration out. An empty mask, or effect bits outside it, is an internal error.
Korv::CUnicodeString CharFormatToCss(const Text::CCharFormat& difference, const CCssValueTexts& values);
Korv::CUnicodeString CharFormatToCss(const Text::CCharFormat& difference);
// One "border" when all four sides are defined alike, else one declaration per defined side, each
// side's value as sideText gives it.
Korv::CUnicodeString BordersToCss(const Text::CBlockFormat& format,
                                  Korv::CUnicodeString (*sideText)(const Text::CBorder&));
Korv::CUnicodeString BordersToCss(const Text::CBlockFormat& format);
// "none", or the width (an empty one keeps its place), the style and the colour.
Korv::CUnicodeString BorderToCss(const Text::CBorder& border);
// "padding: top right bottom left" in whole points, empty without padding or with all four 0.
Korv::CUnicodeString GetCellPaddingStyle(const Text::CBlockFormat& format);
// Element content: "&", ">", "<" and the double quote as references, U+00A0 as "&nbsp;", the line
// separator as "<BR>"; paragraph ends and object characters give nothing.
Korv::CUnicodeString EscapeHtmlContent(const Korv::CUnicodeString& text);
} // namespace Html
