// How the lists a writer makes anew keep the source's counts in a reader's eyes. An outermost list
// that goes on a count of the source (listnumbering.h) continues the list written last for that
// count ("text:continue-list" naming its "xml:id"), unless it names a restart not met yet; and an
// item whose label a reader would count otherwise than the source is given its value
// ("text:start-value"). Lists and items are met in document order; kept lists are left alone.
#pragma once

#include "general/listlabelcounter.h"

#include <korv/string.h>

#include <map>
#include <set>
#include <string>

namespace Text
{
class IBlock;
class IListItem;
} // namespace Text

namespace Odf
{
class CListExportItem;
class CListItemExportItem;

class COdfListNumbering
{
public:
    void OnList(Text::IBlock& list, CListExportItem& item);
    void OnListItem(Text::IListItem& listItem, CListItemExportItem& item);
    // The list's "xml:id", given one unique in the document when it has none.
    Korv::CUnicodeString IdOf(CListExportItem& item);

private:
    struct CCount
    {
        CListExportItem* latest = nullptr; // the last list of the count, read while its tree is built
        int instance = 0;
        std::set<std::u16string> restarts;
    };

    Quillex::CListLabelCounter m_labels;
    std::map<std::u16string, CCount> m_counts;
    // The reader's list of each outermost list written anew.
    std::map<const Text::IBlock*, int> m_instances;
    // By reader's list, the value a reader gives the next label of each nesting level.
    std::map<int, std::map<int, long long>> m_next;
    int m_instanceCount = 0;
    int m_idCount = 0;
};
} // namespace Odf
