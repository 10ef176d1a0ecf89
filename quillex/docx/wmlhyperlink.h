// Hyperlinks: the text of the element's runs covered by a hyperlink object that keeps the
// element's attributes for the writer.
#pragma once

#include "docx/wmlimportcontext.h"

#include <xmltools/xmlelement.h>

namespace OXml
{
// The relationship target for r:id (a hyperlink relationship of the story's part, or
// "ERR_QLX_FILE_CORRUPT"), else "#" and the anchor, else "#".
Korv::CUnicodeString GetWmlHyperlinkTarget(CWmlImportContext& context, const CXMLElement& element);
// A hyperlink without text leaves nothing behind.
void ImportWmlHyperlink(CWmlImportContext& context, const CXMLElement& element);
} // namespace OXml
