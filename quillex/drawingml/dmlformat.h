// DrawingML paragraph properties (a:pPr) and run properties (a:rPr, a:defRPr, a:endParaRPr)
// to and from the engine's format records, and the hyperlink of a run.
//
// Readers clear the record and define what the element holds of the few features the model
// has. Writers change only the features a record defines, in the element they are given (the
// kept source element, usually), and leave everything else in it as it was.
#pragma once

#include <text/formats.h>
#include <xmltools/xmlelement.h>

#include <korv/string.h>

namespace OXml
{
class CRelationships;
class CThemePart;

extern const char16_t* const HyperlinkRelationshipType;

// An empty element leaves both records cleared. An a:buAutoNum without a known type raises
// "ERR_XML_ERROR". A theme, when given, resolves theme typeface references.
void ReadDmlParagraphProperties(const CThemePart* theme, const CXMLElement& element,
                                Text::CBlockFormat& format, Text::CCharFormat& defaultRunFormat);
void WriteDmlParagraphProperties(CXMLElement element, const Text::CBlockFormat& format,
                                 const Text::CCharFormat& defaultRunFormat);
void ReadDmlRunProperties(const CThemePart* theme, const CXMLElement& element, Text::CCharFormat& format);
void WriteDmlRunProperties(CXMLElement element, const Text::CCharFormat& format);

// The external hyperlink target of a:hlinkClick (else a:hlinkMouseOver); empty when there is none
// or the relationship is not an external hyperlink. An id the relationships lack is
// "ERR_QLX_FILE_CORRUPT".
Korv::CUnicodeString GetDmlHyperlinkTarget(const CRelationships& relationships, const CXMLElement& element);
// An empty target removes the link; the same target as now changes nothing.
void SetDmlHyperlinkTarget(CXMLElement element, CRelationships& relationships,
                           const Korv::CUnicodeString& target);
} // namespace OXml
