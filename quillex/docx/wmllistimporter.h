// Numbered paragraphs become list blocks: consecutive paragraphs of one numbering share a list,
// deeper levels nest inside the last item.
#pragma once

#include "docx/wmlimportcontext.h"

#include <xmltools/xmlelement.h>

namespace OXml
{
inline constexpr const char16_t* numberingIdAttributeName = u"ZVK.Qlx.Docx.NumberingId";
inline constexpr const char16_t* numberingLevelAttributeName = u"ZVK.Qlx.Docx.NumberingLevelIndex";
inline constexpr int maxWmlListLevel = 8;

// The paragraph's own w:numPr replaces what it is given only with both w:numId and w:ilvl, or a
// w:numId of 0 (numbering off).
bool ReadWmlNumbering(const CXMLElement& pPr, int& numId, int& level);
// From the style or the nearest base style that has both attributes.
bool GetStyleNumbering(Text::IStyle* style, int& numId, int& level);
int GetBlockNumberingId(Text::IBlock* block);
Text::IBlock* CreateWmlList(CWmlImportContext& context, int numId, int level);
// Leaves a new list item as the current container.
void EnterWmlList(int level, CWmlImportContext& context, int numId);
} // namespace OXml
