// The outline level of a paragraph, as writers that have headings of their own need it. The text
// engine keeps no level: the importers give a heading the style its format names it by (Word's
// "heading 1" and the "Heading1" id, ODF's "Heading_20_1" shown as "Heading 1"), and a style based
// on a heading style is a heading of that level too. A heading of an outline without numbers
// (LibreOffice's own headings) arrives as the item of a list whose type is none, at its level.
#pragma once

#include <text/block.h>
#include <text/formats.h>
#include <text/list.h>
#include <text/style.h>

#include <korv/string.h>

#include <unordered_set>

namespace Quillex
{
// 1 to 9 for a style named "heading N" (any case; a space, "_20_" or nothing before the digit),
// else 0.
inline int HeadingLevelOfStyleName(const Korv::CUnicodeString& name)
{
    constexpr int wordLength = 7;
    if (name.Length() < wordLength + 1 || !name.Left(wordLength).CompareNoCase(u"heading"))
        return 0;
    const Korv::CUnicodeString rest = name.Mid(wordLength);
    const char16_t digit = rest[rest.Length() - 1];
    const Korv::CUnicodeString gap = rest.Left(rest.Length() - 1);
    if (digit < u'1' || digit > u'9' || !(gap.IsEmpty() || gap == u" " || gap == u"_20_"))
        return 0;
    return digit - u'0';
}

// The level of the first style in the paragraph's style and its bases that names a heading; else
// that of the list without labels whose item the paragraph is; else 0.
inline int GetHeadingLevel(Text::IBlock* paragraph)
{
    std::unordered_set<const Text::IStyle*> seen; // a base chain may loop in a damaged file
    for (const Text::IStyle* style = paragraph ? paragraph->GetStyle() : nullptr; style && seen.insert(style).second;
         style = style->GetBaseStyle())
    {
        if (const int level = HeadingLevelOfStyleName(style->GetDisplayName()))
            return level;
        if (const int level = HeadingLevelOfStyleName(style->GetName()))
            return level;
    }
    Text::IBlock* item = paragraph ? paragraph->GetParent() : nullptr;
    Text::IBlock* list = dynamic_cast<Text::IListItem*>(item) ? item->GetParent() : nullptr;
    if (!dynamic_cast<Text::IList*>(list))
        return 0;
    const Text::CBlockFormat format = list->GetBlockFormat(true);
    if (!format.Defines(Text::bfListType) || format.ListType != Text::listNone)
        return 0;
    return format.Defines(Text::bfListLevel) && format.ListLevel >= 1 && format.ListLevel <= 9 ? format.ListLevel : 1;
}
} // namespace Quillex
