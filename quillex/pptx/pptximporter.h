// One import of a PresentationML package (zip or single-file XML) into a document: a block per
// slide holding its shapes' text in reading order, its comments and its notes; the masters and
// layouts in one aux body; the list-style chain as styles; the properties and the package kept.
#pragma once

#include <quillex/progress.h>
#include <text/document.h>

namespace OXml
{
class CPptxPackage;

class CPptxImporter
{
public:
    // The document must have a main body.
    CPptxImporter(const Korv::CUnicodeString& path, int kind, Text::ITextDocument* document,
                  IProgressCallback* progress);
    ~CPptxImporter();
    CPptxImporter(const CPptxImporter&) = delete;
    CPptxImporter& operator=(const CPptxImporter&) = delete;

    // A cancel leaves an empty document and raises the user exception; a part that a
    // relationship names but the package lacks (or that lies outside it) is
    // "ERR_QLX_FILE_CORRUPT".
    void Import();

private:
    void ImportPackage();
    void ImportSlides(CPptxPackage& package, IProgressCallback* progress);
    void ImportMasters(CPptxPackage& package);
    void ImportMetadata(CPptxPackage& package);
    void KeepPackage(CPptxPackage& package, IProgressCallback* progress);

    Korv::CUnicodeString m_path;
    int m_kind;
    Korv::CPtr<Text::ITextDocument> m_document;
    IProgressCallback* m_progress;
};
} // namespace OXml
