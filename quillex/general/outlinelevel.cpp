/*
 * Finds which heading level, if any, a paragraph has, asking the most direct source first.
 * GetHeadingLevel tries GetOutlineLevel, which reads the level recorded on the paragraph and
 * otherwise asks the style; GetStyleOutlineLevel walks the base styles, looking at a recorded
 * level and then at the names. Only when all that gives 0 does the enclosing list count. The two
 * setters write the attribute that these lookups read.
 */
#include "general/outlinelevel.h"

#include "general/storage.h"
#include "general/texttoolsformats.h"

#include <text/block.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/style.h>

namespace Quillex
{
namespace
{
// Base chains are as long as a source makes them; a cycle must not hold the walk.
constexpr int maxBaseSteps = 64;
} // namespace

void SetOutlineLevel(Text::IBlock* paragraph, int level)
{
    if (!paragraph || level < 1 || level > maxOutlineLevel)
        return;
    paragraph->SetAttribute(outlineLevelAttributeName, Korv::CPtr<CIntStorage>(new CIntStorage(level, true)).Get());
}

void SetStyleOutlineLevel(Text::IStyle* style, int level)
{
    if (!style || level < 1 || level > maxOutlineLevel)
        return;
    style->SetAttribute(outlineLevelAttributeName, Korv::CPtr<CIntStorage>(new CIntStorage(level, true)).Get());
}

// "odf:paragraph:Heading_20_2" loses everything up to the last colon, then "heading" in any case,
// then the encoded space, which leaves "2" and level 2. "Heading 10" leaves two characters and
// gives 0, as does a bare "Heading".
int GetHeadingNameLevel(const Korv::CUnicodeString& name)
{
    std::u16string text = name.Std();
    // A prefix that an importer puts before the source's own style name ("odf:paragraph:").
    if (const size_t colon = text.rfind(u':'); colon != std::u16string::npos)
        text.erase(0, colon + 1);
    static constexpr std::u16string_view heading = u"heading";
    if (text.size() < heading.size() + 1)
        return 0;
    for (size_t i = 0; i < heading.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != heading[i])
            return 0;
    }
    std::u16string_view rest = std::u16string_view(text).substr(heading.size());
    if (rest.starts_with(u" "))
        rest.remove_prefix(1);
    else if (rest.starts_with(u"_20_"))
        rest.remove_prefix(4);
    if (rest.size() != 1 || rest[0] < u'1' || rest[0] > u'9')
        return 0;
    return rest[0] - u'0';
}

int GetStyleOutlineLevel(Text::IStyle* style)
{
    for (int step = 0; style && step < maxBaseSteps; ++step, style = style->GetBaseStyle())
    {
        // A recorded level settles the matter even when it is out of range: the answer is then 0,
        // and neither the names nor the base styles are asked.
        if (int recorded = 0; TryGetIntAttribute(style, outlineLevelAttributeName, recorded))
            return recorded >= 1 && recorded <= maxOutlineLevel ? recorded : 0;
        const int level = GetHeadingNameLevel(style->GetDisplayName());
        if (level != 0)
            return level;
        if (const int named = GetHeadingNameLevel(style->GetName()); named != 0)
            return named;
    }
    return 0;
}

int GetOutlineLevel(Text::IBlock* paragraph)
{
    if (!paragraph)
        return 0;
    // Likewise, an out-of-range level on the paragraph hides its style's level.
    if (int level = 0; TryGetIntAttribute(paragraph, outlineLevelAttributeName, level))
        return level >= 1 && level <= maxOutlineLevel ? level : 0;
    return GetStyleOutlineLevel(paragraph->GetStyle());
}

int GetHeadingLevel(Text::IBlock* paragraph)
{
    if (const int level = GetOutlineLevel(paragraph))
        return level;
    // Only a direct child of a list item qualifies, and the item has to sit directly in a list.
    Text::IBlock* item = paragraph ? paragraph->GetParent() : nullptr;
    Text::IBlock* list = dynamic_cast<Text::IListItem*>(item) ? item->GetParent() : nullptr;
    if (!dynamic_cast<Text::IList*>(list))
        return 0;
    const Text::CBlockFormat format = list->GetBlockFormat(true);
    if (!format.Defines(Text::bfListType) || format.ListType != Text::listNone)
        return 0;
    // A list level that is undefined or outside 1 to 9 counts as level 1.
    return format.Defines(Text::bfListLevel) && format.ListLevel >= 1 && format.ListLevel <= maxOutlineLevel
               ? format.ListLevel
               : 1;
}
} // namespace Quillex
