// Tables: rows and cells are built as they come, then placed on the grid, with merged pieces
// joined into one cell, when the table ends.
#pragma once

#include "docx/wmlimportcontext.h"

#include <text/table.h>
#include <xmltools/xmlelement.h>

#include <vector>

namespace OXml
{
void ImportTable(CWmlImportContext& context, const CXMLElement& tbl);
void ImportTableRow(CWmlImportContext& context, const CXMLElement& tr);
void ImportTableCell(CWmlImportContext& context, const CXMLElement& tc);

void LayOutTableCells(Text::ITable& table);
// The cells that remain after joining.
std::vector<Text::ITableCell*> MergeTableCells(const std::vector<Text::ITableCell*>& cells, bool horizontal);
bool MergeTableCellInto(bool horizontal, Text::ITableCell& anchor, Text::ITableCell& cell);
} // namespace OXml
