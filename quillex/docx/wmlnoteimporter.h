// Footnote, endnote and comment references: a U+FFFC in the main story tied to an aux body of
// the main body, which holds the item's story.
#pragma once

#include "docx/wmlimportcontext.h"

#include <xmltools/xmlelement.h>

namespace OXml
{
void ImportWmlNoteReference(CWmlImportContext& context, const CXMLElement& element);
void ImportWmlNoteStory(CWmlImportContext& context, Text::IAuxBody* aux, int kind);
} // namespace OXml
