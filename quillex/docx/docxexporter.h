// Writes a text document as a WordprocessingML package, zip or single file. A document without a
// kept package gets a new one; the target changes only once the whole package is written.
#pragma once

#include "docx/wmlexporter.h"

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <vector>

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
    void WriteHeaderFooterPart(Text::IBlock* body, int kind, const Korv::CUnicodeString& path);
    void WriteNote(Text::IAuxBody* body, CDocxNotesPart* part, int kind);
    void WriteNoteItem(Text::IBlock* body, CDocxNotesPart* part, int kind, CXMLElement item);
    // A new package: the notes, comments, headers and footers that the other Word-family
    // importers marked get items and parts, and their references ids.
    void CollectForeignStories();
    void WriteForeignStories();
    void WriteDocumentProperties();
    void WriteNewPackageParts();

    struct CForeignNote
    {
        Text::IAuxBody* body;
        int storyKind;
        CXMLElement item;
    };
    struct CForeignHeaderFooter
    {
        Text::IAuxBody* body;
        int storyKind;
        Korv::CUnicodeString path;
    };

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CUnicodeString m_path;
    int m_packageKind;
    IProgressCallback* m_progress;
    std::unique_ptr<CDocxPackage> m_package;
    CWmlExportCounters m_counters;
    std::vector<CForeignNote> m_foreignNotes;
    std::vector<CForeignHeaderFooter> m_foreignHeadersFooters;
    bool m_evenAndOddHeaders = false;
};

// What the filters call: writes the document at the path in the kind (0 zip, 1 single file).
void ExportDocx(Text::ITextDocument* document, const Korv::CUnicodeString& path, int packageKind,
                IProgressCallback* progress);
} // namespace OXml
