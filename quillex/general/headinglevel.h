// Which paragraphs are headings, whatever importer made them: the model has no outline level of
// its own, but every Word-family and OpenDocument source names its heading styles "heading 1" to
// "heading 9" (in any letter case), and a style based on one is a heading of the same level.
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

// The level 1 to 9 that the style's name (its display name, else its name) gives, else 0.
int OutlineLevelOfStyleName(const Korv::CUnicodeString& name);
// The level of the style or of the nearest base style that has one; 0 for none or null.
int GetStyleOutlineLevel(const Text::IStyle* style);
// The outline level of a paragraph through its style; 0 for a block that is no heading.
int GetOutlineLevel(Text::IBlock* paragraph);
} // namespace Quillex
