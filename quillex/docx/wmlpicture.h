// Pictures on import: w:drawing (DrawingML) and w:pict/w:object (VML) become the engine's picture
// character, with the image read from the package part the relationship names, and the element
// kept whole on that character for the writer.
#pragma once

#include "docx/wmlattributeobjects.h"

#include <text/measure.h>
#include <xmltools/xmlelement.h>

#include <korv/object.h>
#include <korv/string.h>

namespace OXml
{
class CRelationships;
class CWmlImportContext;

// "drawing", "pict" and "object" of the run element map.
void ImportWmlPicture(CWmlImportContext& context, const CXMLElement& element);

// Null when the element names no usable image. An image relationship that is external, or whose
// target lies outside the package folder, names none: nothing outside the package is read.
Korv::CPtr<CWmlImageStorage> ReadDrawingMLPicture(const CXMLElement& element,
                                                  const CRelationships& relationships);
Korv::CPtr<CWmlImageStorage> ReadVmlPicture(const CXMLElement& element, const CRelationships& relationships);

// False for "NULL", a file that does not exist and an extension that is not an image's (exact).
bool IsUsableImageFile(const Korv::CUnicodeString& path);

// The length after the first occurrence of name ("width:") up to the next ";"; {0, 0} when absent.
Text::measure FindVmlStyleLength(const Korv::CUnicodeString& name, const Korv::CUnicodeString& style);
// A number and a unit name ("72pt", "0.5in"); a number without a known unit is in pixels. A text
// that does not start with a number, or a value outside int, gives {0, 0}.
Text::measure ParseVmlLength(const Korv::CUnicodeString& text);
} // namespace OXml
