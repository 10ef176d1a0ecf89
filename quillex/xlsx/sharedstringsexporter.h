// The shared-string table rebuilt from the cells written in one export, and the rich-text writer
// that turns a range into runs (si here, a comment's text too), keeping each run's imported rPr
// updated with the formatting the text has now.
#pragma once

#include <text/formats.h>

#include <korv/object.h>
#include <korv/string.h>

#include <unordered_map>
#include <vector>

class CXMLWriter;

namespace Text
{
class ITextDocument;
class ITextPosition;
class ITextRange;
} // namespace Text

namespace OXml
{
class CXlsxStyles;

class CSharedStringsExporter
{
public:
    explicit CSharedStringsExporter(const CXlsxStyles& styles) : m_styles(styles) {}

    // The index of an equal string already added (same text, same run formats), else a new one.
    int AddString(Text::ITextRange* range);
    void Write(const Korv::CUnicodeString& path) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    const CXlsxStyles& m_styles;
    struct CEntry
    {
        Korv::CPtr<Text::ITextRange> range;
        Korv::CUnicodeString text; // normalised
        int length = 0;            // of the range
        int nextSameHash = -1;     // the next entry whose text has the same hash
    };
    std::vector<CEntry> m_entries;
    // The first entry of each text hash; the entries chain on from it in index order, so that a
    // look-up finds the first equal one.
    std::unordered_map<unsigned, int> m_byHash;
    int m_total = 0;
};

// Object characters dropped, line and paragraph separators made CR LF.
Korv::CUnicodeString NormalizeSharedStringText(const Korv::CUnicodeString& text);
// The format a run starting at the position is written with: its own over its cell's.
Text::CCharFormat GetRunCharFormat(Text::ITextDocument* document, Text::ITextPosition* position);
bool IsSameRichText(Text::ITextRange* a, Text::ITextRange* b);
// Writes the range without its final paragraph mark into the open element: one plain t when it
// is a single run with nothing to say about its format, else r elements with rPr and t.
void WriteRichText(CXMLWriter& writer, const CXlsxStyles& styles, Text::ITextRange* range);
} // namespace OXml
