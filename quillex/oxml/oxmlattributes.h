// Named attributes and kept raw XML: what the Office Open XML importers remember on text objects
// and ranges for their exporters. An element the model cannot hold is kept whole, as its XML text,
// under a name made from its qualified name; the exporter loads it back and changes only what the
// edited model decides. Misuse (null objects, empty names or values, an empty range) is an
// internal error and stores nothing.
#pragma once

#include <xmltools/xmldocument.h>
#include <xmltools/xmlelement.h>

#include <korv/string.h>

namespace Korv
{
class CArchive;
}

namespace Text
{
class IAttributedObject;
class ITextPosition;
} // namespace Text

namespace OXml
{
void SetIntAttribute(int value, Text::IAttributedObject* object, const Korv::CUnicodeString& name);
void SetInt64Attribute(long long value, Text::IAttributedObject* object, const Korv::CUnicodeString& name);
// False when absent; a value of another class is an internal error.
bool GetIntAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name, int& value);
bool GetInt64Attribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name, long long& value);

void SetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name,
                        const Korv::CUnicodeString& value);
// Over [start, end) of the start's document, replacing what the name held there.
void SetRangeStringAttribute(Text::ITextPosition* start, Text::ITextPosition* end, const Korv::CUnicodeString& name,
                             const Korv::CUnicodeString& value);
// Empty when absent.
Korv::CUnicodeString GetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name);
Korv::CUnicodeString GetRangeStringAttribute(Text::ITextPosition* position, const Korv::CUnicodeString& name);

// Nothing for the empty handle.
void KeepElementXml(Text::IAttributedObject* object, const CXMLElement& element);
void KeepElementXmlOnRange(const CXMLElement& element, Text::ITextPosition* start, Text::ITextPosition* end);
// The kept element of the qualified name loaded as the document's element (replacing its content),
// or the empty handle, the document untouched, when none was kept.
CXMLElement GetKeptElement(CXMLBaseDocument& document, Text::IAttributedObject* object,
                           const Korv::CUnicodeString& elementName);
// The same, but a new empty element of the name in place of the document's element when none was kept.
CXMLElement GetKeptElementOrCreate(CXMLBaseDocument& document, Text::IAttributedObject* object,
                                   const Korv::CUnicodeString& elementName);
CXMLElement GetKeptRangeElementOrCreate(CXMLBaseDocument& document, Text::ITextPosition* position,
                                        const Korv::CUnicodeString& elementName);

// An attribute list in archives: four arrays, the local names, indexes into the distinct
// namespace names, the values, and those namespace names in order of first use. The map is not
// stored; loading binds the list to the one given and checks the indexes ("ERR_BAD_ARCHIVE").
void StoreXmlAttributes(Korv::CArchive& ar, const CXMLAttributes& attributes);
CXMLAttributes LoadXmlAttributes(Korv::CArchive& ar, const CXMLNamespacesMap* map);
} // namespace OXml
