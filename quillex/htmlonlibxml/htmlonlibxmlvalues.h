// Value conversions of the libxml2 HTML filter: HTML attribute and CSS texts to measures,
// colours and codes, and back. The tables are the HTML filter's own, shared by both filters, so
// what the exporter writes reads back to the same value wherever the tables allow. Readers never
// raise: text they do not understand gives false.
#pragma once

#include <text/measure.h>

#include <korv/string.h>

#include <cstdint>

namespace HtmlOnLibxml
{
using COLORREF = std::uint32_t; // 0x00BBGGRR

// Font-size keywords and 1 to 7 as HTML font sizes, "n%" as percent, a bare number as pixels,
// a number with "px", "in", "mm", "cm", "pc" or "pt". Numbers: an optional sign, digits and at
// most one point, truncated toward zero (thousandths for mm, in and cm).
bool ParseCssLength(const Korv::CUnicodeString& text, Text::measure& out);
// "#rgb", "#rrggbb", "rgb(r, g, b)" (spaces allowed inside), a colour name or a system colour;
// anything after the colour's first space (after the rgb() form's parenthesis) is ignored.
bool ParseCssColor(const Korv::CUnicodeString& text, COLORREF& out);
// "rgb(r,g,b)": three decimal components, each cut to its low byte; out is 0 when false.
bool ParseRgbColor(const Korv::CUnicodeString& text, COLORREF& out);
bool FindCssColorName(const Korv::CUnicodeString& text, COLORREF& out);
// "#RRGGBB"; always true.
bool ColorToCss(const COLORREF& color, Korv::CUnicodeString& out);
// True when out is not empty. Units other than those CSS writes are converted to points; a
// unit that cannot be (percent among them) leaves out as it was.
bool MeasureToCss(const Text::measure& measure, Korv::CUnicodeString& out);
// The frame or rules keyword's code, ignoring case; code is left alone when false.
bool ParseTableFrame(const Korv::CUnicodeString& text, int& code);
bool ParseTableRules(const Korv::CUnicodeString& text, int& code);
// The HTML list type of a list number format code; the empty text for an unknown code.
Korv::CUnicodeString GetListTypeText(const int& code);
// Border style names both ways: a name (any case) as the first code with that name; a code 0 to
// 24 as its name (another code is an internal error).
bool FindBorderStyleCode(const Korv::CUnicodeString& name, int& code);
Korv::CUnicodeString GetBorderStyleName(int code);
} // namespace HtmlOnLibxml
