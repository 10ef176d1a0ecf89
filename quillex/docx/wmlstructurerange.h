// Elements that enclose content (w:sdt, w:customXml, w:smartTag, w:bdo, w:dir) kept around what they enclose:
// between blocks, rows or cells as a container block carrying the element, inside a paragraph as
// a ranged object over the enclosed text.
#pragma once

#include "docx/wmlattributeobjects.h"
#include "docx/wmlimportcontext.h"

#include <xmltools/xmlelement.h>

#include <initializer_list>

namespace OXml
{
void ImportWmlSdt(CWmlImportContext& context, const CXMLElement& element);
void ImportWmlCustomXml(CWmlImportContext& context, const CXMLElement& element);
void ImportWmlSmartTag(CWmlImportContext& context, const CXMLElement& element);
// w:bdo and w:dir: their runs are text like any other; the direction, which the model does not
// hold, stays on the element kept around them.
void ImportWmlDirection(CWmlImportContext& context, const CXMLElement& element);

// Keeps the XML of the property children named, in that order, and imports the content: the
// child named (required, "ERR_XML_ERROR" without it) or, for an empty name, the element itself.
// Inside a run the element has no place ("ERR_QLX_FILE_CORRUPT").
void ImportWmlStructureRange(CWmlImportContext& context, const CXMLElement& element,
                             std::initializer_list<const char16_t*> propertyNames,
                             const Korv::CUnicodeString& contentName);
void ImportWmlStructureBlock(CStructureRangeAttribute* attribute, CWmlImportContext& context,
                             const CXMLElement& content);
void ImportWmlStructureInline(CStructureRangeAttribute* attribute, CWmlImportContext& context,
                              const CXMLElement& content);

// The structure range a block carries at the level given (3 rows, 4 cells), or null.
CStructureRangeAttribute* GetWmlStructureBlockRange(Text::IBlock* block, int level);
} // namespace OXml
