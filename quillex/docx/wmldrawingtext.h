// The text a picture element carries, imported into aux bodies of the main body that the picture's
// kept element names: text boxes, WordArt strings, and the texts of charts and diagrams.
#pragma once

#include <xmltools/xmlelement.h>

#include <korv/array.h>
#include <korv/string.h>

namespace OXml
{
class CWmlImportContext;

// Each appends the names of the aux bodies it makes to names, in document order. A text box
// inside a text box is "ERR_QLX_FILE_CORRUPT".
void ImportWmlTextBoxes(const CXMLElement& element, CWmlImportContext& context,
                        Korv::CArray<Korv::CUnicodeString>& names);
void ImportWmlWordArt(const CXMLElement& element, CWmlImportContext& context,
                      Korv::CArray<Korv::CUnicodeString>& names);
void ImportWmlGraphicObjects(const CXMLElement& element, CWmlImportContext& context,
                             Korv::CArray<Korv::CUnicodeString>& names);

} // namespace OXml
