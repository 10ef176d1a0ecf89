// A drawing part: the shapes of a worksheet drawing (xdr) or of a chart's user shapes (cdr),
// recognised by local name. Import puts the text of text shapes and of the charts and diagrams in
// graphic frames into blocks tagged with the shape's id; export writes it back into those shapes.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/relationships.h"

#include <korv/string.h>

#include <vector>

namespace Text
{
class IBlock;
}

namespace OXml
{
class CThemePart;

inline constexpr const char16_t* drawingShapeIdName = u"ZVK.Qlx.DML.DrawingShapeId";

// The first child element of that local name, or the empty handle; an empty element is an
// internal error.
CXMLElement FindChildByLocalName(const CXMLElement& element, const Korv::CUnicodeString& localName);

class CDrawingPart
{
public:
    struct CShape
    {
        CXMLElement element;
        long long id = 0;
        // The transform's offset in points, truncated toward zero.
        long long x = 0;
        long long y = 0;
    };

    // A missing file is the file error; no document element, or a shape without its non-visual
    // properties, "ERR_QLX_FILE_CORRUPT"; a cNvPr without a decimal id "ERR_XML_ERROR".
    explicit CDrawingPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder = {});

    // The first shape of the id in document order; none is an internal error.
    const CShape& FindShape(long long id) const;
    const std::vector<CShape>& GetShapes() const { return m_shapes; }
    // Shapes in reading order: by y, then by x.
    void Import(Text::IBlock* target, const CThemePart* theme);
    // The caller saves the document and then the relationships.
    void Export(Text::IBlock* target, const CThemePart* theme);

    COXmlFileDocument& GetDocument() { return m_document; }
    CRelationships& GetRelationships() { return m_relationships; }

private:
    void CollectShapes(const CXMLElement& container);
    void AddShape(const CXMLElement& element, const Korv::CUnicodeString& kind);
    bool MayOpenGraphic(const CXMLElement& graphic) const;

    Korv::CUnicodeString m_path;
    COXmlFileDocument m_document;
    CRelationships m_relationships;
    std::vector<CShape> m_shapes;
};
} // namespace OXml
