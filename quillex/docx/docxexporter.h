// Writes a text document as a WordprocessingML package, zip or single file. A document without a
// kept package gets a new one; the target changes only once the whole package is written.
#pragma once

#include "docx/wmlexporter.h"

#include <korv/object.h>
#include <korv/string.h>

#include <memory>

class IProgressCallback;

namespace Text
{
class IAuxBody;
class IBlock;
class ITextDocument;
} // namespace Text

namespace OXml
{
class CDocxNotesPart;
class CDocxPackage;

class CDocxExporter
{
public:
    // Package kind 0 zip, 1 single file. The progress callback may be null and is not owned.
    CDocxExporter(Text::ITextDocument* document, const Korv::CUnicodeString& path, int packageKind,
                  IProgressCallback* progress);
    ~CDocxExporter();
    CDocxExporter(const CDocxExporter&) = delete;
    CDocxExporter& operator=(const CDocxExporter&) = delete;

    // Failures, cancel included, are exceptions and leave the target as it was.
    void Export();

private:
    void OpenPackage(IProgressCallback* progress);
    void ExportStyles();
    void AddBlockStyles(Text::IBlock* block);
    void WriteMainPart(IProgressCallback* progress);
    void WriteStories();
    void WriteHeaderFooter(Text::IAuxBody* body, int kind);
    void WriteNote(Text::IAuxBody* body, CDocxNotesPart* part, int kind);

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CUnicodeString m_path;
    int m_packageKind;
    IProgressCallback* m_progress;
    std::unique_ptr<CDocxPackage> m_package;
    CWmlExportCounters m_counters;
};

// What the filters call: writes the document at the path in the kind (0 zip, 1 single file).
void ExportDocx(Text::ITextDocument* document, const Korv::CUnicodeString& path, int packageKind,
                IProgressCallback* progress);
} // namespace OXml
