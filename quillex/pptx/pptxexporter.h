// One export of a document the PresentationML importer made: the kept package reopened, the text
// of every shape, table, graphic frame and comment the document still holds written back into its
// part, the package saved in the zip or single-file form.
#pragma once

#include <quillex/progress.h>
#include <text/document.h>

namespace OXml
{
class CPptxPackage;
class CPresentationPart;
class CSlidePart;
class CThemePart;

class CPptxExporter
{
public:
    // A null document is an internal error.
    CPptxExporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, int kind,
                  IProgressCallback* progress);
    ~CPptxExporter();
    CPptxExporter(const CPptxExporter&) = delete;
    CPptxExporter& operator=(const CPptxExporter&) = delete;

    // A document without a kept package is an internal error (the filters export only their own
    // documents); a cancel raises the user exception and leaves the target as it was.
    void Export();

private:
    void ExportBody(CPresentationPart& presentation, Text::IBlock* block, IProgressCallback* progress);
    void ExportShapes(Text::IBlock* slide, CSlidePart& part, const CThemePart* theme);
    void ExportComments(Text::IBlock* slide, CSlidePart& part);
    void SetMainContentType(CPptxPackage& package);

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CUnicodeString m_path;
    int m_kind;
    IProgressCallback* m_progress;
};
} // namespace OXml
