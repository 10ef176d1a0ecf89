#include "general/headinglevel.h"

#include <text/block.h>
#include <text/style.h>

namespace Quillex
{
int OutlineLevelOfStyleName(const Korv::CUnicodeString& name)
{
    static const Korv::CUnicodeString prefix(u"heading ");
    const int length = prefix.Length();
    if (name.Length() != length + 1 || !name.Left(length).CompareNoCase(prefix))
        return 0;
    const char16_t digit = name[length];
    return digit >= u'1' && digit <= u'0' + maxOutlineLevel ? digit - u'0' : 0;
}

int GetStyleOutlineLevel(const Text::IStyle* style)
{
    // Base chains are cut of cycles at import; the bound only keeps a damaged one finite.
    constexpr int maxChain = 64;
    for (int depth = 0; style && depth < maxChain; ++depth, style = style->GetBaseStyle())
    {
        const Korv::CUnicodeString display = style->GetDisplayName();
        if (const int level = OutlineLevelOfStyleName(display.IsEmpty() ? style->GetName() : display))
            return level;
    }
    return 0;
}

int GetOutlineLevel(Text::IBlock* paragraph)
{
    return paragraph ? GetStyleOutlineLevel(paragraph->GetStyle()) : 0;
}
} // namespace Quillex
