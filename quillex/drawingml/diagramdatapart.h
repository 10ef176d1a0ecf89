// The data part of a diagram (dgm:dataModel): the text of each point goes into a block tagged
// with the point's model id, and back into that point's dgm:t. Connections, point types and the
// diagram's other parts stay as they are.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/relationships.h"

#include <korv/string.h>

#include <unordered_map>
#include <vector>

namespace Text
{
class IBlock;
}

namespace OXml
{
class CThemePart;

inline constexpr const char16_t* diagramModelIdName = u"ZVK.Qlx.DML.DiagramModelId";

class CDiagramDataPart
{
public:
    // A missing file is the file error; another document element or two points of one model id
    // "ERR_QLX_FILE_CORRUPT", a point without "modelId" "ERR_XML_ERROR". Its relationships resolve
    // inside the package folder (empty: the part's own folder).
    explicit CDiagramDataPart(const Korv::CUnicodeString& path,
                              const Korv::CUnicodeString& packageFolder = {});

    // An id the part does not hold is an internal error.
    CXMLElement GetPoint(const Korv::CUnicodeString& modelId) const;
    void Import(Text::IBlock* target, const CThemePart* theme);
    // Points whose block is gone keep their text. The caller saves the document and relationships.
    void Export(Text::IBlock* target, const CThemePart* theme);

    COXmlFileDocument& GetDocument() { return m_document; }
    CRelationships& GetRelationships() { return m_relationships; }

private:
    Korv::CUnicodeString m_path;
    COXmlFileDocument m_document;
    CRelationships m_relationships;
    std::vector<Korv::CUnicodeString> m_modelIds;
    std::unordered_map<Korv::CUnicodeString, CXMLElement> m_points;
};
} // namespace OXml
