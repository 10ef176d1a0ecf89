// Tables: rows and cells are built as they come, then placed on the grid, with merged pieces
// joined into one cell, when the table ends.
#pragma once

#include "docx/wmlimportcontext.h"

#include <text/table.h>
#include <xmltools/xmlelement.h>

namespace OXml
{
void ImportTable(CWmlImportContext& context, const CXMLElement& tbl);
void ImportTableRow(CWmlImportContext& context, const CXMLElement& tr);
void ImportTableCell(CWmlImportContext& context, const CXMLElement& tc);

// Places the cells of a table whose rows are complete on the grid, by grid columns, and joins
// merged pieces into one cell, moving their content.
void LayOutTableCells(Text::ITable& table);
} // namespace OXml
