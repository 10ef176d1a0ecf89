// Writes edited paragraphs back into the DrawingML text body they were imported from: one a:p
// per paragraph, each a:pPr, a:rPr and a:endParaRPr starting from the XML kept at import, with
// only the features the edit changed written into it. a:bodyPr and a:lstStyle stay as they are.
#pragma once

#include <xmltools/xmldocument.h>
#include <xmltools/xmlelement.h>

#include <korv/array.h>
#include <korv/object.h>

namespace Text
{
class IParagraph;
class IStyle;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace OXml
{
class CRelationships;
class CThemePart;

// The paragraph styles of a text body's levels (1 the top level), for the presentation shapes.
class IDMLExporterCallback
{
public:
    virtual ~IDMLExporterCallback() = default;
    virtual Text::IStyle* GetLevelStyle(int level) = 0;
};

class CDmlTextExporter
{
public:
    // Empty element, no paragraphs or a first paragraph without a document: internal error.
    CDmlTextExporter(const Korv::CArray<Korv::CPtr<Text::IParagraph>>& paragraphs,
                     const CXMLElement& textBody, const CThemePart* theme, CRelationships& relationships,
                     IDMLExporterCallback* callback);

    // Replaces the body's a:p children. An error leaves the body partly rewritten.
    void Export();

private:
    CXMLElement MakeParagraphProperties(Text::IParagraph* paragraph);
    void WriteRuns(Text::IParagraph* paragraph, CXMLElement& element);
    int FindRunEnd(Text::IParagraph* paragraph, int start, int end);
    void WriteRun(Text::IParagraph* paragraph, int start, int end, CXMLElement& element);
    int WriteField(Text::IParagraph* paragraph, int start, int end, CXMLElement& element);
    // Built in the scratch document; the caller appends it where it belongs.
    CXMLElement MakeRunProperties(Text::IParagraph* paragraph, int offset, const Korv::CUnicodeString& name);
    Korv::CPtr<Text::ITextPosition> At(Text::IParagraph* paragraph, int offset) const;
    Korv::CUnicodeString RunText(Text::IParagraph* paragraph, int start, int end) const;

    Korv::CArray<Korv::CPtr<Text::IParagraph>> m_paragraphs;
    CXMLElement m_textBody;
    const CThemePart* m_theme;
    CRelationships& m_relationships;
    IDMLExporterCallback* m_callback;
    Text::ITextDocument* m_document;
    CXMLMemoryDocument m_scratch;
};
} // namespace OXml
