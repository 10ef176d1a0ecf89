// Conversions between RTF property sets and the text engine's character and block formats. A read
// builds the format that a set describes; a write changes the set only where the format differs
// from what the set already says, so that kept source goes back out unchanged.
#pragma once

#include "rtf/rtfheadertables.h"
#include "rtf/rtfproperties.h"

#include <text/formats.h>

#include <cstdint>

namespace Korv
{
class CArchive;
}
namespace Text
{
class IBlock;
class IStyle;
}

namespace Rtf
{
// The colour an index property names: -1 for an index outside the colour table.
std::uint32_t GetColorProperty(const CPropertySet& set, const Korv::CUnicodeString& name,
                               const CHeaderTables& tables);
// The one colour a shading description amounts to; -1 when neither colour is given.
std::uint32_t GetShadingColor(const CPropertySet& set, const Korv::CUnicodeString& patternName,
                              const Korv::CUnicodeString& backgroundName,
                              const Korv::CUnicodeString& shadingName, const CHeaderTables& tables);

Text::CCharFormat ReadCharFormat(const CHeaderTables& tables, const CPropertySet& set);
void WriteCharFormat(const Text::CCharFormat& format, CPropertySet& set, const CHeaderTables& tables);

Text::CBorder BorderFromValue(const CValue& value, const CHeaderTables& tables);
CValue BorderToValue(const Text::CBorder& border, const CHeaderTables& tables);
// The border-style word written for an engine style code; an unknown code is an internal error.
const char16_t* BorderStyleName(std::int32_t code);

void ReadAlignment(const CPropertySet& set, Text::CBlockFormat& format);
void ReadFirstIndent(const CPropertySet& set, Text::CBlockFormat& format);
void ReadLineSpacing(const CPropertySet& set, Text::CBlockFormat& format);
void ReadParagraphBorders(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables);
void ReadParagraphShading(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables);
void ReadCellBorders(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables);
void ReadCellShading(const CPropertySet& set, Text::CBlockFormat& format, const CHeaderTables& tables);
// Alignment, first-line indent, line spacing, borders and shading over a cleared record.
Text::CBlockFormat ReadBlockFormat(const CPropertySet& set, const CHeaderTables& tables);

void WriteAlignment(const Text::CBlockFormat& format, CPropertySet& set);
void WriteFirstIndent(const Text::CBlockFormat& format, CPropertySet& set);
void WriteLineSpacing(const Text::CBlockFormat& format, CPropertySet& set);
void WriteParagraphBorders(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables);
void WriteParagraphShading(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables);
void WriteCellBorders(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables);
void WriteCellShading(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables);
// Cell borders and shading; "cellx" is set again last, since it closes the cell's definition.
void WriteCellFormat(const Text::CBlockFormat& format, CPropertySet& set, const CHeaderTables& tables);
// The row's padding words straight to the output.
void WriteRowPadding(const Text::CBlockFormat& format, Korv::CArchive& ar);

// "outlinelevel" of the paragraph's outline level (its own, or its heading style's), unless the set
// holds the word: other formats' headings stay headings for RTF readers.
void WriteOutlineLevel(Text::IBlock* paragraph, CPropertySet& set);
} // namespace Rtf
