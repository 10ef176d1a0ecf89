// The outline level of a paragraph, which makes it a heading in every writer: given by the source
// on the paragraph (an ODF "text:h", RTF's \outlinelevel, an HTML heading), or by its style when
// the style is one of the heading styles every word processor names "Heading 1" to "Heading 9".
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
// The paragraph attribute (an integer storage) that holds a level the source gave the paragraph.
inline constexpr const char16_t* outlineLevelAttributeName = u"ZVK.Qlx.OutlineLevel";

// Records level 1 to 9 on the paragraph; any other level records nothing.
void SetOutlineLevel(Text::IBlock* paragraph, int level);
// Records level 1 to 9 on a style that the source gives one whatever its name; the same attribute.
void SetStyleOutlineLevel(Text::IStyle* style, int level);
// 1 to 9 for a style that records a level, for a heading style ("Heading 2", "heading 2",
// "Heading_20_2", in any case, with or without the space) and for a style based on either; 0 for
// any other style and for null.
int GetStyleOutlineLevel(Text::IStyle* style);
// The level the paragraph records, else its style's; 0 for a paragraph that is no heading.
int GetOutlineLevel(Text::IBlock* paragraph);
// The level that a style's name (or display name) gives, 0 when it names no heading style.
int GetHeadingNameLevel(const Korv::CUnicodeString& name);
// The paragraph's outline level, else the level of the list without labels whose item it is (how
// LibreOffice's own headings of an outline without numbers arrive); 0 for none.
int GetHeadingLevel(Text::IBlock* paragraph);
} // namespace Quillex
