#include "odf/odflistnumbering.h"

#include "general/listnumbering.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "odf/elementdata.h"
#include "odf/odfexporttree.h"

#include <text/list.h>

#include <iterator>

namespace Odf
{
namespace
{
bool IsBullet(int listType)
{
    return listType == Text::listBullet || listType == Text::listWhiteBullet || listType == Text::listHyphenBullet;
}

Text::IBlock* Outermost(Text::IBlock* list)
{
    while (Text::IList* outer = Quillex::GetParentList(list))
        list = outer;
    return list;
}
} // namespace

void COdfListNumbering::OnList(Text::IBlock& list, CListExportItem& item)
{
    if (Quillex::GetParentList(&list))
        return;
    const std::u16string count = Quillex::WrittenCountOf(list);
    if (count.empty())
    {
        m_instances[&list] = ++m_instanceCount;
        return;
    }
    CCount& counted = m_counts[count];
    Korv::CUnicodeString restart;
    Quillex::TryGetStringAttribute(&list, Quillex::listRestartAttributeName, restart);
    const bool restarts = !restart.IsEmpty() && counted.restarts.insert(restart.Std()).second;
    if (counted.latest && !restarts)
    {
        item.continuedId = IdOf(*counted.latest);
    }
    else
        counted.instance = ++m_instanceCount;
    counted.latest = &item;
    m_instances[&list] = counted.instance;
}

Korv::CUnicodeString COdfListNumbering::IdOf(CListExportItem& item)
{
    if (item.id.IsEmpty())
        item.id = u"counted-list-" + Korv::UnicodeStr(++m_idCount);
    return item.id;
}

void COdfListNumbering::OnListItem(Text::IListItem& listItem, CListItemExportItem& item)
{
    Text::IBlock* list = listItem.GetParent();
    if (!list)
        return;
    const auto instance = m_instances.find(Outermost(list));
    if (instance == m_instances.end() || !Quillex::ShowsListLabel(listItem))
        return;
    const long long value = m_labels.ValueOf(listItem);
    // A reader counts each level of its list from 1 and starts the deeper ones again after a label.
    std::map<int, long long>& levels = m_next[instance->second];
    const auto at = levels.try_emplace(Quillex::GetListNestingLevel(list), 1).first;
    if (at->second != value && !IsBullet(Quillex::WrittenListTypeOf(*list)))
        item.startValue = value;
    at->second = value + 1;
    levels.erase(std::next(at), levels.end());
}
} // namespace Odf
