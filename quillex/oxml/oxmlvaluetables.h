// Enumerated attribute values of Office Open XML files and the integers the system stores for
// them, both ways; ARGB colour text; two small string helpers.
//
// Lookups scan a table from its first entry and the first match wins, so where two names share a
// value the first is written, and a value's name is that of its first entry.
#pragma once

#include <korv/containers.h>
#include <korv/string.h>

#include <cstdint>

namespace OXml
{
// Value operations: true and the value when the name is in the table (exact comparison),
// otherwise false with the output untouched. Name operations: a value no entry has is an
// internal error.
bool GetBorderStyleValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetBorderStyleName(int value);
bool GetJustificationValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetJustificationName(int value);
bool GetNumberFormatValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetNumberFormatName(int value);
bool GetVerticalMergeValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetVerticalMergeName(int value);
bool GetLineRuleValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetLineRuleName(int value);
bool GetVerticalAlignValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetVerticalAlignName(int value);
bool GetStyleTypeValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetStyleTypeName(int value);
bool GetWidthTypeValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetWidthTypeName(int value);
bool GetThemeFontValue(const Korv::CUnicodeString& name, int& value);
bool GetHighlightColorValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetHighlightColorName(int value);
bool GetPlaceholderTypeValue(const Korv::CUnicodeString& name, int& value);
bool GetTextAlignValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetTextAlignName(int value);
bool GetAutoNumberSchemeValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetAutoNumberSchemeName(int value);
bool GetCellTypeValue(const Korv::CUnicodeString& name, int& value);
Korv::CUnicodeString GetCellTypeName(int value);
bool GetCellBorderStyleValue(const Korv::CUnicodeString& name, int& value);
bool GetHorizontalAlignValue(const Korv::CUnicodeString& name, int& value);
bool GetHeaderFooterTypeValue(const Korv::CUnicodeString& name, int& value);

struct CArgbColor
{
    uint8_t alpha = 0;
    uint32_t color = 0; // blue << 16 | green << 8 | red
};

// Eight hexadecimal digits AARRGGBB; anything else answers false and stores nothing.
bool ParseArgbColor(const Korv::CUnicodeString& text, CArgbColor& color);
// Eight upper-case hexadecimal digits AARRGGBB.
Korv::CUnicodeString FormatArgbColor(uint8_t alpha, uint32_t color);
} // namespace OXml

// The base library's split at a one-character delimiter, flags passed through.
void SplitString(Korv::CArray<Korv::CUnicodeString>& out, const Korv::CUnicodeString& text, char16_t delimiter,
                 int flags);
// False when the string equals the literal code unit by code unit.
bool DiffersFromLiteral(const Korv::CUnicodeString& text, const char16_t* literal);
