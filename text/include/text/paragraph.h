// The leaf block, whose text ends with U+2029. Its text and attribute operations join this
// interface with the paragraph itself.
#pragma once

#include <text/api.h>
#include <text/block.h>

namespace Text
{
inline constexpr const char16_t* paragraphClassName = u"ZVK.Text.Paragraph";

class TEXT_API IParagraph : public virtual IBlock
{
};
} // namespace Text
