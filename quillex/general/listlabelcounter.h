// The value of each list item's label as a reader counts it, for writers whose format states a
// count where a list starts (an HTML ordered list's start value) rather than sharing one count
// between list blocks. The items are asked for in document order; the rules of the count are
// those of listnumbering.h.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace Text
{
class IBlock;
class IListItem;
} // namespace Text

namespace Quillex
{
// Whether the item shows a label of its own: it is no list header, and its first paragraph is not
// inside a nested item. An item that begins with a nested list takes no label and no place in the
// count.
bool ShowsListLabel(Text::IListItem& item);
// A list item that begins with a nested list and follows another item: a page writes it inside the
// element of the item before, where a reader would give it a label of its own (the Word-family
// imports make such an item for a deeper level that follows a shallower one).
bool ContinuesPreviousListItem(Text::IBlock& item);

class CListLabelCounter
{
public:
    // The item's label value, 0 for an item that shows none; an item asked for again gets the
    // value it got the first time.
    long long ValueOf(Text::IListItem& item);
    // The label value of the list's first item that shows one: the value its start is written
    // with. 1 for a list without such an item.
    long long FirstValueOf(Text::IBlock& list);

private:
    long long Count(Text::IListItem& item);

    std::unordered_map<const Text::IListItem*, long long> m_values;
    std::unordered_map<const Text::IBlock*, long long> m_ownCounts;
    // By counter, the running count of each nesting level.
    std::map<std::u16string, std::map<int, long long>> m_sharedCounts;
    std::set<const Text::IBlock*> m_countedLists;
    std::set<std::u16string> m_restarts;
};
} // namespace Quillex
