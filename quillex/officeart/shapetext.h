// The text and text format of WordArt shapes, kept in the property table of their shape container.
#pragma once

#include "officeart/propertytable.h"

#include <text/formats.h>

namespace Quillex
{
inline constexpr int propertyTextUnicode = 192; // gtextUNICODE
inline constexpr int propertyTextSize = 195;    // gtextSize, 16.16 fixed point
inline constexpr int propertyTextFont = 197;    // gtextFont
inline constexpr int propertyTextBooleans = 255;

// The first child of type 0xF00B that is a property table, or null.
COfficeArtFOPT* FindShapeProperties(const CRecord& container);
// The string of property 192; empty without a property table or the property.
Korv::CUnicodeString GetShapeText(const CRecord& container);
// A missing property table or property 192 is an internal error.
void SetShapeText(CRecord& container, const Korv::CUnicodeString& text);

// 36 points and no font unless the table says otherwise; bold, italic, underline and
// strikethrough with their use bits.
Text::CCharFormat GetShapeTextCharFormat(const COfficeArtFOPT& table);
// Writes the font (when the format defines one) and adds the four styles and their use bits.
void SetShapeTextCharFormat(const Text::CCharFormat& format, COfficeArtFOPT& table);
} // namespace Quillex
