// Which paragraphs are headings, whatever importer made them. The text engine keeps no outline
// level: the importers give a heading the style its format names it by (Word's "heading 1" and the
// "Heading1" id, ODF's "Heading_20_1" shown as "Heading 1"), and a style based on a heading style
// is a heading of that level too. A heading of an outline without numbers (LibreOffice's own
// headings) arrives as the item of a list whose type is none, at its level.
#pragma once

#include <korv/string.h>

namespace Text
{
class IBlock;
class IStyle;
} // namespace Text

namespace Quillex
{
inline constexpr int maxOutlineLevel = 9;

// 1 to 9 for a style named "heading N" in any case, with a space, "_20_" or nothing before the
// digit, and with or without a family prefix ("odf:paragraph:Heading_20_2"); else 0.
int OutlineLevelOfStyleName(const Korv::CUnicodeString& name);
// The level of the style or of the nearest base style that has one (by its display name or its
// name); 0 for none or null.
int GetStyleOutlineLevel(const Text::IStyle* style);
// The outline level of a paragraph through its style; 0 for a block that is no heading.
int GetOutlineLevel(Text::IBlock* paragraph);
// The same, or else the level of the list without labels whose item the paragraph is; 0 for none.
int GetHeadingLevel(Text::IBlock* paragraph);
} // namespace Quillex
