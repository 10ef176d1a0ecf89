// The texts of a chart part (c:chartSpace): rich texts (titles) and single values outside the
// numeric caches (series names, category labels), each into a block tagged with its index, and
// the chart's user-shape drawing into one more block. Everything else in the chart stays as read.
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

inline constexpr const char16_t* chartTextElementIdName = u"ZVK.Qlx.DML.ChartTextElementId";
inline constexpr const char16_t* chartDrawingMarkName = u"ZVK.Qlx.DML.ChartDrawingMark";
extern const char16_t* const ChartUserShapesRelationshipType;

class CChartPart
{
public:
    // A missing file is the file error, another document element "ERR_QLX_FILE_CORRUPT".
    explicit CChartPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& packageFolder = {});

    std::vector<int> GetTextElementIds() const;
    // An id outside the list is an internal error.
    CXMLElement GetTextElement(int id) const;
    void Import(Text::IBlock* target, const CThemePart* theme);
    // Saves the user-shape drawing; the caller saves the chart's own document and relationships.
    void Export(Text::IBlock* target, const CThemePart* theme);

    COXmlFileDocument& GetDocument() { return m_document; }
    CRelationships& GetRelationships() { return m_relationships; }

private:
    void CollectTextElements(const CXMLElement& element);
    void ExportTextElement(Text::IBlock* block, const CThemePart* theme);
    void ExportUserShapes(Text::IBlock* block, const CThemePart* theme);

    Korv::CUnicodeString m_path;
    COXmlFileDocument m_document;
    CRelationships m_relationships;
    std::vector<CXMLElement> m_textElements;
};
} // namespace OXml
