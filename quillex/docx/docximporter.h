// One import of a WordprocessingML package (zip or flat form) into an existing document: styles,
// numbering, the main part streamed block by block, the document properties and the source
// package kept for the writer.
#pragma once

#include <quillex/progress.h>
#include <text/document.h>

namespace OXml
{
class CDocxPackage;

class CDocxImporter
{
public:
    // The document must have a main body.
    CDocxImporter(const Korv::CUnicodeString& path, int packageKind, Text::ITextDocument* document,
                  IProgressCallback* progress);

    // A cancel leaves an empty document and raises the user exception; a part the package names
    // but lacks, or one it holds as a folder, is "ERR_QLX_FILE_CORRUPT".
    void Import();

private:
    void ImportPackage();
    void ImportParts(CDocxPackage& package, Text::IStyleCollection& styles, QlxUtils::CProgressStage& body,
                     QlxUtils::CProgressStage& keep);

    Korv::CUnicodeString m_path;
    int m_packageKind;
    Korv::CPtr<Text::ITextDocument> m_document;
    IProgressCallback* m_progress;
};
} // namespace OXml
