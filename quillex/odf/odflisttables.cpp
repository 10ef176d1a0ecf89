#include "odf/odflisttables.h"

#include "odf/elementdata.h"
#include "odf/odfexporttree.h"

#include <korv/exception.h>

#include <vector>

namespace Odf
{
namespace
{
// The first table standing in an item of the list, searched through nested lists in document
// order; the path holds the lists and items from the outermost list down to the table's item.
IExportItem* FindTable(IExportItem* list, std::vector<IExportItem*>& path)
{
    // Nesting is bounded by the model's lists; walked with a stack of places rather than recursion.
    struct CPlace
    {
        IExportItem* node;
        IExportItem* next; // the child to look at next
    };
    std::vector<CPlace> stack{{list, list->GetFirstChild()}};
    while (!stack.empty())
    {
        CPlace& top = stack.back();
        IExportItem* child = top.next;
        if (!child)
        {
            stack.pop_back();
            continue;
        }
        top.next = child->GetNext();
        const int parentKind = top.node->GetKind();
        if (parentKind == itemListItem && child->GetKind() == itemTable)
        {
            path.clear();
            for (const CPlace& place : stack)
                path.push_back(place.node);
            return child;
        }
        const bool descends = (parentKind == itemList && child->GetKind() == itemListItem) ||
                              (parentKind == itemListItem && child->GetKind() == itemList);
        if (descends && !static_cast<CContainerExportItem*>(child)->elementData)
            stack.push_back({child, child->GetFirstChild()});
    }
    return nullptr;
}

// Moves every sibling after `from` to the end of `to`, in order.
void MoveFollowing(IExportItem* from, IExportItem* to)
{
    while (IExportItem* next = from->GetNext())
        to->AppendChild(next->Detach());
}
} // namespace

void MoveTablesOutOfList(CListExportItem& first, const std::function<Korv::CUnicodeString(CListExportItem&)>& idOf)
{
    if (!first.GetParent())
        KORV_INTERNAL_ERROR();
    CListExportItem* list = &first;
    std::vector<IExportItem*> path;
    while (IExportItem* table = FindTable(list, path))
    {
        // From the table's item up to the outermost list, the part after the cut becomes a new
        // list or an unlabelled item, each holding the part of the level below first.
        IExportItem* below = nullptr;
        for (size_t level = path.size(); level-- > 0;)
        {
            IExportItem* node = path[level];
            IExportItem* cut = level + 1 < path.size() ? path[level + 1] : table;
            IExportItem* rest = nullptr;
            if (node->GetKind() == itemList)
            {
                auto* restList = new CListExportItem(nullptr);
                restList->styleName = static_cast<CListExportItem*>(node)->styleName;
                rest = restList;
            }
            else
            {
                auto* restItem = new CListItemExportItem(nullptr);
                restItem->header = true;
                rest = restItem;
            }
            if (below)
                rest->AppendChild(below);
            MoveFollowing(cut, rest);
            // Nothing after the cut at this level and below: nothing to go on with.
            if (!rest->HasChildren())
            {
                delete rest;
                rest = nullptr;
            }
            below = rest;
        }
        table->Detach();
        list->InsertAfter(table);
        if (!below)
            return;
        auto* restList = static_cast<CListExportItem*>(below);
        restList->continuedId = idOf(*list);
        table->InsertAfter(restList);
        list = restList;
    }
}
} // namespace Odf
