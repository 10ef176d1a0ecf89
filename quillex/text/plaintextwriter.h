// Writing a document as plain text: one line per paragraph of the main body, UTF-16LE, CR LF
// between lines, list items behind their labels.
#pragma once

#include <quillex/progress.h>

#include <korv/archive.h>
#include <korv/file.h>

namespace Text
{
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

    Korv::CArchive m_archive;
    Text::ITextDocument& m_document;
    IProgressCallback* m_progress;
};
} // namespace Quillex
