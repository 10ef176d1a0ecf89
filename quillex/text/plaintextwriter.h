// Writing a document as plain text: one line per paragraph of the main body, UTF-16LE, CR LF
// between lines, list items behind their labels.
#pragma once

#include <quillex/progress.h>

#include <korv/archive.h>
#include <korv/file.h>
#include <korv/string.h>

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Text
{
class IBlock;
class IListItem;
class ITextDocument;
class IParagraph;
} // namespace Text

namespace Quillex
{
class CPlainTextWriter
{
public:
    // progress may be null.
    CPlainTextWriter(Korv::CBaseFile& file, Text::ITextDocument& document, IProgressCallback* progress);
    // Writes the main body; reports 0 percent after each paragraph, and a false answer raises the
    // user exception.
    void WriteDocument();
    // Pushes what the buffer holds to the file.
    void Close() { m_archive.Close(); }

private:
    void WriteParagraph(Text::IParagraph& paragraph, bool lineEnd);
    // The value of the item's label, counted as listnumbering.h says.
    long long NextLabelValue(Text::IListItem& item);

    Korv::CArchive m_archive;
    Text::ITextDocument& m_document;
    IProgressCallback* m_progress;
    // The next value of each list block that counts on its own.
    std::unordered_map<const Text::IBlock*, long long> m_ownCounts;
    // The next value of each level of each shared counter.
    std::unordered_map<std::u16string, std::map<int, long long>> m_sharedCounts;
    // The list blocks of shared counters met so far, and the restarts done (counter, level and
    // instance): a restart holds once.
    std::unordered_set<const Text::IBlock*> m_countedLists;
    std::unordered_set<std::u16string> m_restarts;
};
} // namespace Quillex
