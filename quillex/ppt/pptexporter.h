// The PowerPoint binary exporter: puts the edited slide texts, WordArt texts, header and footer
// strings and comments of a document this module imported into copies of its kept records, and
// writes a copy of the kept compound file with a new "PowerPoint Document" stream (every persist
// object once, in ascending id order, one persist directory and one user edit) and a new
// "Current User".
#pragma once

#include "ppt/pptrecords.h"
#include "ppt/pptstorages.h"

#include <quillex/progress.h>
#include <text/block.h>
#include <text/document.h>

#include <korv/object.h>

#include <vector>

namespace Ppt
{
// Offsets by persist id, in ascending order, grouped into directory entries: a group takes
// consecutive ids, at most 4095 of them.
struct CPersistGroup
{
    std::uint32_t firstId = 0;
    std::vector<std::uint32_t> offsets;
};
std::vector<CPersistGroup> GroupPersistOffsets(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& offsets);

class CExporter
{
public:
    // A null document is an internal error.
    explicit CExporter(Text::ITextDocument* document);

    // Writes the file through a temporary one beside it, moved over the target only when all of
    // it was written. A cancel leaves the target untouched and passes on as the user exception;
    // a document this module did not import is an internal error.
    void Export(const Korv::CUnicodeString& path, IProgressCallback* progress);

private:
    void ExportBodies();
    const CSlidePersistAtom* FindSlidePersistAtom(std::uint32_t id) const;
    void ExportSlide(Text::IBlock* block, std::uint32_t id);
    void CollectTextRanges(Text::IBlock* block, std::vector<Korv::CPtr<Text::ITextRange>>& ranges, int& current);
    Korv::CUnicodeString ExportText(Text::ITextRange* range);
    void RebuildText(CTextHeaderAtom& header, Text::ITextRange* range);
    // Answers where the kept meta characters stand.
    std::vector<int> AddKeptRecords(CStyleTextPropAtom& atom, Text::ITextRange* range);
    void ExportWordArtTexts(Text::IBlock* block, std::uint32_t id);
    void ExportWordArtBlock(Text::IBlock* block, std::vector<CRecord*>& shapes);
    void WriteHeaderFooter(Text::IBlock* aux, CRecord& headersFooters);
    void ExportComments(Text::IBlock* block, CRecord& slide);
    Korv::CUnicodeString GetBodyText(Text::IBlock* aux);
    CRecord* GetFontCollection();
    void WriteFile(const Korv::CUnicodeString& path);
    void ReportProgress();

    Korv::CPtr<Text::ITextDocument> m_document;
    IProgressCallback* m_progress = nullptr;
    CPersistMap m_persist;
};
} // namespace Ppt
