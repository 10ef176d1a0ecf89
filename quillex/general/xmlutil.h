// Schema order of child elements in kept DOM trees, and a content handler that copies a parse
// into a writer.
#pragma once

#include <korv/hashmap.h>
#include <xmltools/xmlelement.h>
#include <xmltools/xmlparser.h>
#include <xmltools/xmlwriter.h>

namespace Quillex
{
// A qualified element name (in the prefixes of the document's namespaces map) to its place in a
// schema order, 0 first. A name outside the map comes after every name in it.
using CElementOrderMap = Korv::CHashMap<Korv::CUnicodeString, int>;

// The children of a DrawingML run property element (a:rPr) and of a paragraph property element
// (a:pPr), filled at start-up and only read afterwards.
CElementOrderMap& RunPropertiesElementOrder();
CElementOrderMap& ParagraphPropertiesElementOrder();
void FillPropertiesElementOrders();
void ClearPropertiesElementOrders();

// Name i goes to place i. A null array or a count of 0 or less is an internal error.
void FillElementOrderMap(CElementOrderMap& map, const char16_t* const* names, int count);
// Reorders the element's child elements by place; children of equal place may swap. Other child
// nodes (text, comments) end up before the elements.
void SortChildrenByElementOrder(const CElementOrderMap& map, CXMLElement element);
// A new child at its place in the run property order: right after the last existing child of the
// same or an earlier place, else first. A name outside that order is an internal error.
CXMLElement InsertChildByElementOrder(CXMLElement element, const Korv::CUnicodeString& qualifiedName);
// The same in the map's order.
CXMLElement InsertChildByElementOrder(const CElementOrderMap& map, CXMLElement element,
                                      const Korv::CUnicodeString& qualifiedName);

// Copies what the parser reads into the writer. Elements the parser's map does not know, and
// elements with an attribute of an unknown namespace, are copied whole and unchanged; the rest is
// written again under the writer's map. The writer must outlive the parse.
class CXmlDataAdapter : public CXMLParserDefaultContentHandler
{
public:
    explicit CXmlDataAdapter(CXMLWriter* writer);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void ProcessCollectedElement(const CXMLElement& element) override;
    void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override;
    void EndUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri) override;
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override;

private:
    CXMLWriter* m_writer;
};
} // namespace Quillex
