// Formats as the inline CSS and the escaped text an HTML page carries. GetCellPaddingStyle also
// serves the libxml2 writer.
#pragma once

#include <text/formats.h>

#include <korv/string.h>

namespace Html
{
// "background-color" and "text-align" of what the format defines.
Korv::CUnicodeString BlockFormatToCss(const Text::CBlockFormat& format);
// Font, size, colours and effects of what the difference defines. An empty mask, or effect bits
// outside it, is an internal error.
Korv::CUnicodeString CharFormatToCss(const Text::CCharFormat& difference);
// One "border" when all four sides are defined alike, else one declaration per defined side.
Korv::CUnicodeString BordersToCss(const Text::CBlockFormat& format);
Korv::CUnicodeString BorderToCss(const Text::CBorder& border);
// "padding: top right bottom left" in whole points, empty without padding or with all four 0.
Korv::CUnicodeString GetCellPaddingStyle(const Text::CBlockFormat& format);
// Element content: "&", ">", "<" and the double quote as references, U+00A0 as "&nbsp;", the line
// separator as "<BR>"; paragraph ends and object characters give nothing.
Korv::CUnicodeString EscapeHtmlContent(const Korv::CUnicodeString& text);
} // namespace Html
