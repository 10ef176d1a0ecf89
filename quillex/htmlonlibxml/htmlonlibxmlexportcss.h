// The inline CSS of the libxml2 writer: the default filter's declarations, with lengths and
// colours spelled by this filter's own value conversions, so that a value they cannot write
// leaves its part out instead of stopping the export.
#pragma once

#include <text/formats.h>

#include <korv/string.h>

namespace HtmlOnLibxml
{
// Font, size, colours and effects of what the difference defines; a declaration whose value text
// is empty is left out. An empty mask, or effect bits outside it, is an internal error.
Korv::CUnicodeString CharFormatToCssLibxml(const Text::CCharFormat& difference);
// One "border" when all four sides are defined alike, else one declaration per defined side.
Korv::CUnicodeString BordersToCssLibxml(const Text::CBlockFormat& format);
// "none", or the width, the style and the colour that have a text, joined by single spaces.
Korv::CUnicodeString BorderToCssLibxml(const Text::CBorder& border);
} // namespace HtmlOnLibxml
