// One OpenDocument import: the package opened in memory, encrypted content refused, styles.xml and
// then content.xml read through the element importers, the aux blocks turned into aux bodies, the
// document properties read, and the source package's bytes kept in the document for the writer.
#pragma once

#include <text/document.h>
#include <xmltools/xmlparser.h>

#include <korv/object.h>
#include <korv/string.h>

class IProgressCallback;

namespace Odf
{
class COdfImportContext;

class COdfImporter
{
public:
    COdfImporter(const Korv::CUnicodeString& path, Text::ITextDocument* document, IProgressCallback* progress);

    // Throws on failure. A cancel empties the document and passes the user exception on.
    void Import();

private:
    void ImportPackage();

    Korv::CUnicodeString m_path;
    Korv::CPtr<Text::ITextDocument> m_document;
    IProgressCallback* m_progress;
};

// The first handler of a stream: hands the document element to its importer.
class CInitialHandler : public CXMLParserDefaultContentHandler
{
public:
    explicit CInitialHandler(COdfImportContext* context) : m_context(context) {}
    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;

private:
    COdfImportContext* m_context;
};
} // namespace Odf
