// One DrawingML text body (a:bodyPr, a:lstStyle and a:p paragraphs) imported into paragraphs
// under a container block. What the model does not hold stays beside the text as kept XML: a:pPr
// on the paragraph, a:rPr on each run's characters, a:endParaRPr on the paragraph mark, and each
// field as a field object over its characters.
#pragma once

#include <xmltools/xmlelement.h>

#include <korv/object.h>

namespace Text
{
class IBlock;
class IParagraph;
class IStyle;
} // namespace Text

namespace OXml
{
class CRelationships;
class CThemePart;

// The paragraph styles of a text body's levels (1 the top level), for the presentation shapes.
class IDMLImportCallback
{
public:
    virtual ~IDMLImportCallback() = default;
    // Null: no style for the level. A level the caller has none for may raise its check error.
    virtual Text::IStyle* GetLevelStyle(int level) = 0;
};

class CDmlTextImporter
{
public:
    // An empty element or a null container is an internal error.
    CDmlTextImporter(const CXMLElement& textBody, Text::IBlock* container, const CThemePart* theme,
                     const CRelationships& relationships, IDMLImportCallback* callback);

    // Appends one paragraph per a:p and turns list formatting into list blocks. Check errors of
    // malformed input leave the paragraphs appended so far in the container.
    void Import();

private:
    void ImportParagraph(const CXMLElement& element);
    void ImportParagraphContent(const CXMLElement& element, Text::IParagraph* paragraph);
    void ImportRun(Text::IParagraph* paragraph, const Korv::CUnicodeString& text,
                   const CXMLElement& properties);
    void ImportField(Text::IParagraph* paragraph, const CXMLElement& field);
    void ImportEndParagraphProperties(Text::IParagraph* paragraph, const CXMLElement& properties);

    CXMLElement m_textBody;
    Text::IBlock* m_container;
    const CThemePart* m_theme;
    const CRelationships& m_relationships;
    IDMLImportCallback* m_callback;
};
} // namespace OXml
