/*
 * Loads a drawing and its relationships and gathers its shapes, groups included, into one flat
 * list that import and export share. Import walks a sorted copy and tags a block with the id of
 * each shape it takes; export goes from the tag back to the shape, so matching does not depend on
 * block order. The text of an sp is written into the loaded document, which the caller has to
 * save. A graphic frame leads to a chart or diagram part of its own, which its exporter saves.
 */
#include "drawingml/drawingpart.h"

#include "drawingml/dmlparts.h"
#include "drawingml/dmltextexporter.h"
#include "drawingml/dmltextimporter.h"
#include "drawingml/graphicobject.h"
#include "general/texttools.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <text/block.h>
#include <text/paragraph.h>

#include <korv/exception.h>
#include <xmltools/xmlcommonimpl.h>

#include <algorithm>

namespace OXml
{
namespace
{
constexpr long long emuPerPoint = 12700;

// A missing attribute counts as 0, while one that does not parse as a number is an XML error.
long long Coordinate(const CXMLElement& offset, const char16_t* name)
{
    Korv::CUnicodeString text;
    if (!offset.FindAttribute(name, text))
        return 0;
    long long value = 0;
    if (!text.Value(value))
        ThrowXmlError();
    // Integer division drops the fraction: 19050 gives 1 and -19050 gives -1.
    return value / emuPerPoint;
}
} // namespace

CXMLElement FindChildByLocalName(const CXMLElement& element, const Korv::CUnicodeString& localName)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty();
         child = child.GetNextSiblingElement())
        if (child.GetLocalName() == localName)
            return child;
    return {};
}

CDrawingPart::CDrawingPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder)
    : m_path(path), m_document(path, DrawingMLNamespaces, false),
      m_relationships(path, CRelationships::partLevel, packageFolder)
{
    const CXMLElement root = m_document.GetRoot();
    CheckFileData(!root.IsEmpty());
    // The root's children are the anchors and the shapes lie one level below them, so each anchor
    // is treated as a container, just as a group is.
    for (CXMLElement anchor = root.GetFirstChildElement(); !anchor.IsEmpty();
         anchor = anchor.GetNextSiblingElement())
        CollectShapes(anchor);
}

// Group depth is bounded by the parser's own nesting limit.
void CDrawingPart::CollectShapes(const CXMLElement& container)
{
    for (CXMLElement child = container.GetFirstChildElement(); !child.IsEmpty();
         child = child.GetNextSiblingElement())
    {
        const Korv::CUnicodeString kind = child.GetLocalName();
        if (kind == u"graphicFrame" || kind == u"pic" || kind == u"sp")
            AddShape(child, kind);
        else if (kind == u"grpSp")
            CollectShapes(child);
    }
}

void CDrawingPart::AddShape(const CXMLElement& element, const Korv::CUnicodeString& kind)
{
    // Each kind wraps its cNvPr in an element of a different name. The last case stands for sp, as
    // CollectShapes passes on no other kind.
    const char16_t* properties = kind == u"graphicFrame" ? u"nvGraphicFramePr"
                                 : kind == u"pic"        ? u"nvPicPr"
                                                         : u"nvSpPr";
    const CXMLElement nonVisual = FindChildByLocalName(element, properties);
    CheckFileData(!nonVisual.IsEmpty());
    const CXMLElement common = FindChildByLocalName(nonVisual, u"cNvPr");
    CheckFileData(!common.IsEmpty());
    CShape shape;
    shape.element = element;
    shape.id = common.GetRequiredInt64Attribute(u"id");
    CXMLElement transform;
    // A graphic frame holds its xfrm directly, the other two kinds inside spPr. A shape without a
    // transform or an a:off stays at 0, 0.
    if (kind == u"graphicFrame")
        transform = FindChildByLocalName(element, u"xfrm");
    else if (const CXMLElement shapeProperties = FindChildByLocalName(element, u"spPr");
             !shapeProperties.IsEmpty())
        transform = FindChildByLocalName(shapeProperties, u"xfrm");
    if (!transform.IsEmpty())
        if (const CXMLElement offset = transform.FindChild(u"a:off"); !offset.IsEmpty())
        {
            shape.x = Coordinate(offset, u"x");
            shape.y = Coordinate(offset, u"y");
        }
    m_shapes.push_back(shape);
}

const CDrawingPart::CShape& CDrawingPart::FindShape(long long id) const
{
    for (const CShape& shape : m_shapes)
        if (shape.id == id)
            return shape;
    KORV_INTERNAL_ERROR();
}

bool CDrawingPart::MayOpenGraphic(const CXMLElement& graphic) const
{
    // The path is resolved first, so a relationship that is missing or of the wrong type raises
    // its error here, before Import has made a block for the frame.
    return CNestedPart::MayOpen(GetGraphicPartPath(graphic, m_relationships));
}

void CDrawingPart::Import(Text::IBlock* target, const CThemePart* theme)
{
    CheckEmptyTarget(target);
    // Lives until Import returns and so spans the charts and diagrams opened in the loop, about
    // which MayOpenGraphic asks the same class.
    const CNestedPart nested(m_path);
    Quillex::SetKeepFlag(target, true);
    // The copy is sorted and m_shapes left alone, because FindShape promises the first shape of an
    // id in document order.
    std::vector<CShape> shapes = m_shapes;
    // Shapes at (50, 10), (5, 20) and (5, 10), given as x and y, come out as (5, 10), (50, 10),
    // (5, 20). Whole points are compared, so y offsets of 12700 and 25399 both count as 1 and x
    // decides.
    std::sort(shapes.begin(), shapes.end(),
              [](const CShape& a, const CShape& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (const CShape& shape : shapes)
    {
        // A pic matches neither branch and gets no block; it is in the list for FindShape and
        // GetShapes.
        const Korv::CUnicodeString kind = shape.element.GetLocalName();
        if (kind == u"sp")
        {
            const CXMLElement body = FindChildByLocalName(shape.element, u"txBody");
            // A body without a single a:r gets no block, even if it has breaks or fields.
            if (body.IsEmpty() || body.FindChild(u"a:p/a:r").IsEmpty())
                continue;
            // The outer block carries the id that Export reads from the target's children; the
            // inner one, with its keep flag cleared, takes the paragraphs.
            Korv::CPtr<Text::IBlock> block = Quillex::AppendBlock(target);
            SetInt64Attribute(shape.id, block.Get(), drawingShapeIdName);
            Korv::CPtr<Text::IBlock> holder = Quillex::AppendBlock(block.Get());
            Quillex::SetKeepFlag(holder.Get(), false);
            CDmlTextImporter(body, holder.Get(), theme, m_relationships, nullptr).Import();
        }
        else if (kind == u"graphicFrame")
        {
            const CXMLElement graphic = shape.element.GetChild(u"a:graphic");
            // The order of the two tests matters: resolving the part path of an unsupported
            // graphic is an internal error.
            if (!IsSupportedGraphic(graphic) || !MayOpenGraphic(graphic))
                continue;
            Korv::CPtr<Text::IBlock> block = Quillex::AppendBlock(target);
            SetInt64Attribute(shape.id, block.Get(), drawingShapeIdName);
            CGraphicObjectImporter(graphic, block.Get(), &m_relationships, theme).Import();
        }
    }
}

void CDrawingPart::Export(Text::IBlock* target, const CThemePart* theme)
{
    ForEachExportedChild(target, m_path,
                         [&](Text::IBlock* child)
                         {
                             long long id = 0;
                             // Import tags each block it appends here, so a child without an id
                             // did not come from it.
                             if (!GetInt64Attribute(child, drawingShapeIdName, id))
                                 KORV_INTERNAL_ERROR();
                             const CShape& shape = FindShape(id);
                             const Korv::CUnicodeString kind = shape.element.GetLocalName();
                             if (kind == u"sp")
                             {
                                 const CXMLElement body = FindChildByLocalName(shape.element, u"txBody");
                                 if (body.IsEmpty())
                                     KORV_INTERNAL_ERROR();
                                 Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
                                 // The paragraphs lie below the holder block, not directly under
                                 // the tagged one.
                                 Quillex::CollectParagraphs(child, paragraphs);
                                 CDmlTextExporter(paragraphs, body, theme, m_relationships, nullptr).Export();
                             }
                             else if (kind == u"graphicFrame")
                             {
                                 const CXMLElement graphic = shape.element.GetChild(u"a:graphic");
                                 // The kind of graphic is not tested again, since only supported
                                 // frames were given a block. A frame that may not be opened is
                                 // passed over and its part stays as it is.
                                 if (MayOpenGraphic(graphic))
                                     CGraphicObjectExporter(graphic, child, &m_relationships, theme).Export();
                             }
                             else
                                 KORV_INTERNAL_ERROR();
                         });
}
} // namespace OXml
