// Tables out of lists made anew: OpenDocument lets no table stand in a list item, so a list whose
// item holds one is ended before the table and goes on after it, its count continued
// ("text:continue-list") and the rest of the cut item written as an unlabelled list header.
#pragma once

#include <korv/string.h>

#include <functional>

namespace Odf
{
class CListExportItem;

// Splits an outermost list item, standing in its parent, at every table of its items (through
// nested lists) into lists and tables that follow it. The function gives the list's "xml:id",
// assigning one when it has none.
void MoveTablesOutOfList(CListExportItem& list, const std::function<Korv::CUnicodeString(CListExportItem&)>& idOf);
} // namespace Odf
