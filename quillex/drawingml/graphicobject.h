// The content of a DrawingML graphic frame (a:graphic): charts and diagrams are read, through the
// part their relationship names; every other kind of graphic is left alone.
#pragma once

#include <xmltools/xmlelement.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class IBlock;
}

namespace OXml
{
class CRelationships;
class CThemePart;

// Whether a:graphicData's "uri" names a chart or a diagram (exactly). No a:graphicData or "uri":
// "ERR_XML_ERROR".
bool IsSupportedGraphic(const CXMLElement& graphic);
// The file of the chart or diagram data part; a relationship id the relationships lack, or of
// another type, is "ERR_QLX_FILE_CORRUPT", and a target outside the package the file error.
Korv::CUnicodeString GetGraphicPartPath(const CXMLElement& graphic, const CRelationships& relationships);

class CGraphicObjectImporter
{
public:
    // An empty element, a null target or an unsupported graphic is an internal error.
    CGraphicObjectImporter(const CXMLElement& graphic, Text::IBlock* target, CRelationships* relationships,
                           const CThemePart* theme);
    virtual ~CGraphicObjectImporter() = default;

    void Import();

protected:
    bool IsChart() const;

    CXMLElement m_graphic;
    Korv::CPtr<Text::IBlock> m_target;
    CRelationships* m_relationships;
    const CThemePart* m_theme;
};

class CGraphicObjectExporter : public CGraphicObjectImporter
{
public:
    using CGraphicObjectImporter::CGraphicObjectImporter;

    // Writes the text back into the chart or diagram and saves that part.
    void Export();
};
} // namespace OXml
