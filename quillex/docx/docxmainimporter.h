// The main part's reader: "w:document" and "w:body" are streamed, each child of the body is
// collected as a small DOM and imported through the element maps, one top-level block at a time.
#pragma once

#include "docx/wmlimportcontext.h"

#include <quillex/progress.h>
#include <xmltools/xmlelement.h>
#include <xmltools/xmlparser.h>

namespace OXml
{
using WmlElementImporter = void (*)(CWmlImportContext& context, const CXMLElement& element);

// Imports one element through the map of the context's level, then the common map; an element no
// map knows is dropped with its content.
void DispatchWmlElement(CWmlImportContext& context, const CXMLElement& element);
void DispatchWmlChildren(CWmlImportContext& context, const CXMLElement& element);

void ImportWmlParagraph(CWmlImportContext& context, const CXMLElement& p);
void CreateWmlParagraph(CWmlImportContext& context, const CXMLElement& p, const Text::CBlockFormat& format,
                        Text::IStyle* style);
void ApplyWmlParagraphMarkFormat(CWmlImportContext& context, Text::IParagraph& paragraph, const CXMLElement& rPr);

class CDocxMainImporter : public CXMLParserDefaultContentHandler
{
public:
    // The context must be the main story's, at body level.
    CDocxMainImporter(CWmlImportContext& context, IProgressCallback* progress);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void ProcessCollectedElement(const CXMLElement& element) override;
    void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override;
    void EndUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri) override;

private:
    CWmlImportContext& m_context;
    IProgressCallback* m_progress;
    bool m_inBody = false;
};
} // namespace OXml
