#include "drawingml/diagramdatapart.h"

#include "drawingml/dmlparts.h"
#include "drawingml/dmltextexporter.h"
#include "drawingml/dmltextimporter.h"
#include "general/texttools.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <text/block.h>
#include <text/paragraph.h>

#include <korv/exception.h>

namespace OXml
{
CDiagramDataPart::CDiagramDataPart(const Korv::CUnicodeString& path,
                                   const Korv::CUnicodeString& packageFolder)
    : m_path(path), m_document(path, DrawingMLNamespaces, false),
      m_relationships(path, CRelationships::partLevel, packageFolder)
{
    const CXMLElement root = m_document.GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"dgm:dataModel");
    Korv::CArray<CXMLElement> points;
    root.FindChildren(u"dgm:ptLst/dgm:pt", points);
    for (int i = 0; i < points.GetSize(); ++i)
    {
        Korv::CUnicodeString id = points[i].GetRequiredValue(u"modelId");
        CheckFileData(m_points.emplace(id, points[i]).second);
        m_modelIds.push_back(std::move(id));
    }
}

CXMLElement CDiagramDataPart::GetPoint(const Korv::CUnicodeString& modelId) const
{
    const auto found = m_points.find(modelId);
    if (found == m_points.end())
        KORV_INTERNAL_ERROR();
    return found->second;
}

void CDiagramDataPart::Import(Text::IBlock* target, const CThemePart* theme)
{
    CheckEmptyTarget(target);
    const CNestedPart nested(m_path);
    Quillex::SetKeepFlag(target, true);
    for (const Korv::CUnicodeString& id : m_modelIds)
    {
        const CXMLElement text = GetPoint(id).FindChild(u"dgm:t");
        if (text.IsEmpty() || text.FindChild(u"a:p/a:r").IsEmpty())
            continue;
        if (id.IsEmpty())
            KORV_INTERNAL_ERROR();
        Korv::CPtr<Text::IBlock> point = Quillex::AppendBlock(target);
        SetStringAttribute(point.Get(), diagramModelIdName, id);
        Korv::CPtr<Text::IBlock> holder = Quillex::AppendBlock(point.Get());
        Quillex::SetKeepFlag(holder.Get(), false);
        CDmlTextImporter(text, holder.Get(), theme, m_relationships, nullptr).Import();
    }
}

void CDiagramDataPart::Export(Text::IBlock* target, const CThemePart* theme)
{
    ForEachExportedChild(target, m_path,
                         [&](Text::IBlock* child)
                         {
                             const Korv::CUnicodeString id = GetStringAttribute(child, diagramModelIdName);
                             if (id.IsEmpty())
                                 KORV_INTERNAL_ERROR();
                             const CXMLElement text = GetPoint(id).GetChild(u"dgm:t");
                             Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
                             Quillex::CollectParagraphs(child, paragraphs);
                             CDmlTextExporter(paragraphs, text, theme, m_relationships, nullptr).Export();
                         });
}
} // namespace OXml
