/*
 * Works out each label number once and remembers it. ValueOf takes a number from Count at the
 * first request, and FirstValueOf goes through ValueOf too, so asking for a list's first label
 * ahead of its items uses up no extra number. Count keeps two kinds of running count, one per list
 * block and one per counter and nesting level; each call advances one of them, so the first
 * requests have to follow document order.
 */
#include "general/listlabelcounter.h"

#include "general/listnumbering.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"

#include <text/list.h>
#include <text/paragraph.h>

#include <korv/exception.h>

#include <iterator>

namespace Quillex
{
bool ShowsListLabel(Text::IListItem& item)
{
    if (HasMarkAttribute(&item, listHeaderAttributeName))
        return false;
    for (Text::IBlock* block = item.GetFirstChild(); block && !dynamic_cast<Text::IParagraph*>(block);
         block = block->GetFirstChild())
        if (dynamic_cast<Text::IListItem*>(block))
            return false;
    return true;
}

bool ContinuesPreviousListItem(Text::IBlock& item)
{
    return dynamic_cast<Text::IListItem*>(&item) && dynamic_cast<Text::IList*>(item.GetFirstChild()) &&
           dynamic_cast<Text::IListItem*>(item.GetPrevious());
}

long long CListLabelCounter::ValueOf(Text::IListItem& item)
{
    if (const auto found = m_values.find(&item); found != m_values.end())
        return found->second;
    const long long value = ShowsListLabel(item) ? Count(item) : 0;
    // Zero is remembered too, so an item without a label is examined once.
    m_values.emplace(&item, value);
    return value;
}

long long CListLabelCounter::FirstValueOf(Text::IBlock& list)
{
    for (Text::IBlock* child = list.GetFirstChild(); child; child = child->GetNext())
        if (auto* item = dynamic_cast<Text::IListItem*>(child); item && ShowsListLabel(*item))
            return ValueOf(*item);
    return 1;
}

long long CListLabelCounter::Count(Text::IListItem& item)
{
    Text::IBlock* list = item.GetParent();
    if (!list)
        KORV_INTERNAL_ERROR();
    int start = 1;
    if (TryGetStoredValue(list, listStartAttributeName, start))
        start = ClampListStart(start);
    Korv::CUnicodeString counter;
    // Without a counter the block counts alone: try_emplace sets the start only once, so a start
    // of 3 gives 3, 4, 5.
    if (!TryGetStringAttribute(list, listCounterAttributeName, counter))
        return m_ownCounts.try_emplace(list, start).first->second++;

    std::map<int, long long>& levels = m_sharedCounts[counter.Std()];
    const int level = GetListNestingLevel(list);
    auto at = levels.try_emplace(level, start).first;
    Korv::CUnicodeString restart;
    // The insert stands first so that only a block's first counted item can restart the count. The
    // restart name is then used up for this counter and level, and later blocks that name it go on
    // counting.
    if (m_countedLists.insert(list).second && TryGetStringAttribute(list, listRestartAttributeName, restart) &&
        m_restarts.insert(counter.Std() + u'\n' + Korv::UnicodeStr(level).Std() + u'\n' + restart.Std()).second)
        at->second = start;
    const long long value = at->second++;
    // The deeper levels of the counter start again after this label.
    levels.erase(std::next(at), levels.end());
    return value;
}
} // namespace Quillex
