/*
 * Finds a paragraph's heading level, first from the names along its style's base chain and,
 * failing that, from the list item that holds it. Level 0 means no heading throughout, which lets
 * each step hand over to the next by a plain test.
 */
#include "general/headinglevel.h"

#include <text/block.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/style.h>

namespace Quillex
{
int OutlineLevelOfStyleName(const Korv::CUnicodeString& styleName)
{
    std::u16string name = styleName.Std();
    // Cuts through the last colon: "odf:paragraph:Heading_20_2" becomes "Heading_20_2".
    if (const size_t family = name.rfind(u':'); family != std::u16string::npos)
        name.erase(0, family + 1);
    constexpr std::u16string_view heading = u"heading";
    if (name.size() < heading.size() + 1)
        return 0;
    // Setting bit 0x20 folds ASCII capitals to small letters, so "HEADING 1" matches too.
    for (size_t i = 0; i < heading.size(); ++i)
        if ((name[i] | 0x20) != heading[i])
            return 0;
    // What stands between the word and the last character: "_20_" in "Heading_20_2". For "heading
    // 10" it is " 1", which is refused below, so two-digit levels give 0.
    const std::u16string_view gap = std::u16string_view(name).substr(heading.size(), name.size() - heading.size() - 1);
    const char16_t digit = name.back();
    if (digit < u'1' || digit > u'0' + maxOutlineLevel || !(gap.empty() || gap == u" " || gap == u"_20_"))
        return 0;
    return digit - u'0';
}

int GetStyleOutlineLevel(const Text::IStyle* style)
{
    // Base chains are cut of cycles at import; the bound only keeps a damaged one finite.
    constexpr int maxChain = 64;
    // Both names of a style are tried before its base, so the nearest style with a level decides.
    for (int depth = 0; style && depth < maxChain; ++depth, style = style->GetBaseStyle())
        for (const Korv::CUnicodeString& name : {style->GetDisplayName(), style->GetName()})
            if (const int level = OutlineLevelOfStyleName(name))
                return level;
    return 0;
}

int GetOutlineLevel(Text::IBlock* paragraph)
{
    return paragraph ? GetStyleOutlineLevel(paragraph->GetStyle()) : 0;
}

int GetHeadingLevel(Text::IBlock* paragraph)
{
    if (const int level = GetOutlineLevel(paragraph))
        return level;
    Text::IBlock* item = paragraph ? paragraph->GetParent() : nullptr;
    Text::IBlock* list = dynamic_cast<Text::IListItem*>(item) ? item->GetParent() : nullptr;
    if (!dynamic_cast<Text::IList*>(list))
        return 0;
    const Text::CBlockFormat format = list->GetBlockFormat(true);
    if (!format.Defines(Text::bfListType) || format.ListType != Text::listNone)
        return 0;
    // A list without labels whose level is missing or outside 1 to 9 still makes a heading, of
    // level 1.
    return format.Defines(Text::bfListLevel) && format.ListLevel >= 1 && format.ListLevel <= maxOutlineLevel
               ? format.ListLevel
               : 1;
}
} // namespace Quillex
