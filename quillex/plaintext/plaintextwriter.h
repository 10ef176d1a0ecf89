// Writing a document as plain text: one line per paragraph of the main body, UTF-16LE, CR LF
// between lines, list items behind their labels. The aux bodies marked as running text
// (storagefunctions.h) come out where a reader expects them: one that the importer's document
// information anchors at an object character on lines of their own at that character, one anchored
// at a block inside the main body after that block's text. Other aux bodies (notes, comments,
// headers) are left out.
#pragma once

#include "general/listlabelcounter.h"

#include <quillex/progress.h>

#include <korv/archive.h>
#include <korv/file.h>
#include <korv/object.h>
#include <korv/string.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Text
{
class IAuxBody;
class IBody;
class IBlock;
class IListItem;
class ITextDocument;
class ITextPosition;
class IParagraph;
} // namespace Text

namespace Quillex
{
class IDocumentInfo;

class CPlainTextWriter
{
public:
    // progress may be null.
    CPlainTextWriter(Korv::CBaseFile& file, Text::ITextDocument& document, IProgressCallback* progress);
    // Finds the marked bodies; answers the number of paragraphs of the main body, the steps that
    // WriteDocument reports. WriteDocument does it when it has not been done.
    std::int64_t Prepare();
    // Writes the main body and the marked bodies; reports 0 percent after each paragraph of the
    // main body, and a false answer raises the user exception.
    void WriteDocument();
    // Pushes what the buffer holds to the file.
    void Close() { m_archive.Close(); }

private:
    // The marked bodies anchored at the blocks of the main body and, in turn, at the blocks of
    // those bodies; answers the number of paragraphs of the main body.
    std::int64_t CollectRunningText(Text::IBody& body);
    // Each paragraph under the root in reading order; with report, 0 percent after each.
    void WriteParagraphs(Text::IBlock& root, bool report);
    void WriteParagraph(Text::IParagraph& paragraph, bool inListItem);
    // Appends the text as it goes on a line: no object characters, no paragraph marks, line
    // breaks as CR LF.
    void AppendLineText(const char16_t* text, int length);
    // The marked bodies not yet written that the object character at the offset refers to.
    std::vector<Text::IAuxBody*> RunningTextAt(Text::IParagraph& paragraph, int offset);
    // The body's paragraphs, once; bodies in bodies deeper than a limit are left out.
    void WriteRunningText(Text::IAuxBody& body);
    // CR LF before every line but the first, then the line being built, which is emptied.
    void WriteLine();

    Korv::CArchive m_archive;
    Text::ITextDocument& m_document;
    IProgressCallback* m_progress;
    bool m_firstLine = true;
    bool m_prepared = false;
    // The line being built, kept between paragraphs so that its room is reused.
    std::u16string m_line;
    // Moved to each paragraph's start and to the end of its text to read it.
    Korv::CPtr<Text::ITextPosition> m_start;
    Korv::CPtr<Text::ITextPosition> m_end;
    // The marked bodies not written yet, and those due after a paragraph (the last of their
    // anchor block), innermost block first.
    std::unordered_set<const Text::IAuxBody*> m_pending;
    std::unordered_map<const Text::IParagraph*, std::vector<Text::IAuxBody*>> m_afterParagraph;
    IDocumentInfo* m_info = nullptr;
    int m_depth = 0;
    CListLabelCounter m_labels;
};
} // namespace Quillex
