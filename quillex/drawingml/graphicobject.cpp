/*
 * Finds the chart or diagram part behind a graphic frame and hands the target block to that part's
 * own import or export. The uri of a:graphicData decides the kind, and the constructor refuses
 * others, so the methods only have to tell a chart from a diagram. Part objects live no longer
 * than one call, so an export has to save before it returns.
 */
#include "drawingml/graphicobject.h"

#include "drawingml/chartpart.h"
#include "drawingml/diagramdatapart.h"
#include "drawingml/dmlparts.h"
#include "oxml/relationships.h"

#include <text/block.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
const char16_t* const diagramUri = u"http://schemas.openxmlformats.org/drawingml/2006/diagram";
const char16_t* const chartUri = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
const char16_t* const diagramDataType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";
const char16_t* const chartType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";

Korv::CUnicodeString GraphicUri(const CXMLElement& graphic)
{
    if (graphic.IsEmpty())
        KORV_INTERNAL_ERROR();
    return graphic.GetChild(u"a:graphicData").GetRequiredValue(u"uri");
}
} // namespace

bool IsSupportedGraphic(const CXMLElement& graphic)
{
    const Korv::CUnicodeString uri = GraphicUri(graphic);
    return uri == diagramUri || uri == chartUri;
}

Korv::CUnicodeString GetGraphicPartPath(const CXMLElement& graphic, const CRelationships& relationships)
{
    const Korv::CUnicodeString uri = GraphicUri(graphic);
    Korv::CUnicodeString id;
    const char16_t* type = nullptr;
    if (uri == diagramUri)
    {
        // A diagram's relIds element names several parts; r:dm is the one for the data part, which
        // holds the text.
        id = graphic.GetChildRequiredAttribute(u"a:graphicData/dgm:relIds", u"r:dm");
        type = diagramDataType;
    }
    else if (uri == chartUri)
    {
        id = graphic.GetChildRequiredAttribute(u"a:graphicData/c:chart", u"r:id");
        type = chartType;
    }
    else
        KORV_INTERNAL_ERROR();
    // The expected type goes along with the id, so an id that leads to a relationship of another
    // type is refused rather than opened as the wrong part.
    return RequirePartFile(relationships.GetPartTarget(id, type), id);
}

CGraphicObjectImporter::CGraphicObjectImporter(const CXMLElement& graphic, Text::IBlock* target,
                                               CRelationships* relationships, const CThemePart* theme)
    : m_graphic(graphic), m_target(target), m_relationships(relationships), m_theme(theme)
{
    if (m_graphic.IsEmpty() || !m_target || !m_relationships || !IsSupportedGraphic(m_graphic))
        KORV_INTERNAL_ERROR();
}

bool CGraphicObjectImporter::IsChart() const
{
    return GraphicUri(m_graphic) == chartUri;
}

void CGraphicObjectImporter::Import()
{
    const Korv::CUnicodeString path = GetGraphicPartPath(m_graphic, *m_relationships);
    const Korv::CUnicodeString& folder = m_relationships->GetPackageFolder();
    if (IsChart())
        CChartPart(path, folder).Import(m_target.Get(), m_theme);
    else
        CDiagramDataPart(path, folder).Import(m_target.Get(), m_theme);
}

void CGraphicObjectExporter::Export()
{
    const Korv::CUnicodeString path = GetGraphicPartPath(m_graphic, *m_relationships);
    const Korv::CUnicodeString& folder = m_relationships->GetPackageFolder();
    // A generic lambda, because the two part classes are used only through members of the same
    // names. The document is saved before its relationships.
    auto save = [](auto& part)
    {
        part.GetDocument().Save();
        part.GetRelationships().Save();
    };
    if (IsChart())
    {
        // A named object, unlike the temporaries in Import, since it must outlive Export to be
        // saved. If Export throws, the save is not reached.
        CChartPart part(path, folder);
        part.Export(m_target.Get(), m_theme);
        save(part);
    }
    else
    {
        CDiagramDataPart part(path, folder);
        part.Export(m_target.Get(), m_theme);
        save(part);
    }
}
} // namespace OXml
