// The bookkeeper of one .doc export: collects the document's styles, fonts and lists into the
// table-stream structures, records what the stories report while they are written (runs, section
// ends, story boundaries, note and comment references, bookmarks, fields, shapes, text boxes),
// and at the end writes the piece table, the property pages, every PLC and the FIB.
#pragma once

#include "doc/docbintables.h"
#include "doc/docfib.h"
#include "doc/docplc.h"
#include "doc/docstructures.h"
#include "word/footnoteanchor.h"

#include "word/headerfiller.h"

#include <korv/exception.h>
#include <korv/object.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Text
{
class ITextDocument;
}

namespace Doc
{
class CCommentAnchor;
class CShapeAnchor;

inline constexpr Korv::CError ERR_TEXT_TOO_LARGE{u"ERR_TEXT_TOO_LARGE"};

// Stories of the file, in the numbering every PLC routine uses.
enum TStoryKind
{
    storyNone = 0,
    storyMain = 1,
    storyHeaders = 2,
    storyFootnotes = 3,
    storyComments = 4,
    storyEndnotes = 5,
    storyTextboxes = 6,
    storyHeaderTextboxes = 7,
};

// Where the text starts in "WordDocument": the FIB comes before it.
inline constexpr std::int64_t textStart = CFib::imageSize;
// Fields and comment replies nest at most this deep in a written file.
inline constexpr int maxWrittenNesting = 64;

// The CP of a "WordDocument" position over all stories. A position past 32-bit CPs is
// "ERR_TEXT_TOO_LARGE".
std::int32_t GetFileCp(std::int64_t fc);

class CFileHeader : public Quillex::CWordHeaderFiller
{
public:
    static constexpr int fldSize = 2;
    static constexpr int fbkfSize = 4;
    static constexpr int ftxbxsSize = 22;
    static constexpr int fspaSize = 26;
    static constexpr int bkdSize = 6;

    // A null document gives the defaults of a new file without collecting anything.
    explicit CFileHeader(Text::ITextDocument* document);
    ~CFileHeader() override;

    int AddListLevel(Text::IList* list, int level) override;
    int AddStyle(Text::IStyle* style) override;
    void LinkStyle(Text::IStyle* style) override;
    void AddFont(const Text::CCharFormat& format) override;
    void AddColor(int) override {}

    void BeginStory(int kind);
    void EndStory(std::int64_t fc);
    int GetCurrentStory() const { return m_story; }
    // The CP of fc within the current story.
    std::int32_t GetStoryCp(std::int64_t fc) const;
    void AddTextBoundary(std::int64_t fc);
    void AddTextboxEntry(std::int64_t fc, const std::uint8_t* ftxbxs);
    // The FLD is {ch, flt or grffld} with ch in the low byte. A begin past the nesting limit is
    // "ERR_QLX_FILE_CORRUPT".
    void AddFieldCharacter(std::int64_t fc, std::uint16_t fld, bool add);
    int GetFieldNestingDepth() const { return m_fieldDepth; }
    void AddFootnoteReference(std::int64_t fc, Quillex::CFootnoteAnchor* anchor);
    void AddEndnoteReference(std::int64_t fc, Quillex::CFootnoteAnchor* anchor);
    void AddShapeAnchor(std::int64_t fc, const CShapeAnchor* anchor);
    void AddCommentReference(std::int64_t fc, CCommentAnchor* anchor);
    // A reference after the range it comments on, which starts at rangeFc.
    void AddCommentReference(std::int64_t fc, CCommentAnchor* anchor, std::int64_t rangeFc);
    // A comment whose reference was never recorded is ignored.
    void SetCommentRangeEnd(std::int64_t fc, const CCommentAnchor* anchor);
    void AddBookmarkStart(std::int64_t fc, const Korv::CUnicodeString& name);
    void AddBookmarkEnd(std::int64_t fc, const Korv::CUnicodeString& name);
    // A section ending at a CP of the main text, with its kept sprms (none when null).
    void AddSectionEnd(std::int32_t cp, const CByteList* sprms);
    void AddCharRun(std::int64_t endFc, CByteList sprms);
    void AddParagraphRun(std::int64_t endFc, CPapx papx);

    // Piece table, pages, table-stream structures, PLCs and last the FIB at offset 0.
    void WriteAll(Korv::CArchive& main, Korv::CArchive& table, Korv::CArchive& data);

    CFib& GetFib() { return m_fib; }
    CTableStreamData& GetTables() { return m_tables; }
    const CTableStreamData& GetTables() const { return m_tables; }
    const CChpxBinTable& GetCharRuns() const { return m_charRuns; }
    const CPapxBinTable& GetParagraphRuns() const { return m_paragraphRuns; }
    const std::vector<Korv::CPtr<Quillex::CFootnoteAnchor>>& GetFootnotes() const { return m_footnotes.anchors; }
    const std::vector<Korv::CPtr<Quillex::CFootnoteAnchor>>& GetEndnotes() const { return m_endnotes.anchors; }
    const std::vector<Korv::CPtr<CCommentAnchor>>& GetComments() const { return m_comments; }
    // The style index of a style the filler registered; an unregistered one is an internal error.
    int GetStyleIndex(Text::IStyle* style) const;
    // The list override number of a list, 0 for none.
    int GetListOverride(Text::IList* list) const;

private:
    struct CNoteReferences
    {
        std::vector<Korv::CPtr<Quillex::CFootnoteAnchor>> anchors;
        std::vector<std::int32_t> cps;
    };
    struct CCommentRange
    {
        std::int32_t start = 0;
        std::int32_t end = -1;
        // The reference character's CP.
        std::int32_t reference = 0;
    };

    void SetVersion(int version);
    void AddFontName(const Korv::CUnicodeString& name);
    CListLevel BuildListLevel(Text::IList* list, int level) const;
    CPlc& GetFieldPlc(int kind);
    Korv::CArray<std::int32_t>& GetBoundaries(int kind);

    void WriteNotes(Korv::CArchive& table, const CNoteReferences& notes, int count, const Korv::CArray<std::int32_t>& boundaries,
                    int textPair, int referencePair);
    void WriteComments(Korv::CArchive& table);
    void WriteTextboxes(Korv::CArchive& table, CPlc& boxes, int textPair, int breakPair);
    // Appends E to a copy of the PLC and writes it at an even offset, recording its pair.
    void WritePlc(Korv::CArchive& table, const CPlc& plc, int pair);
    void WriteCps(Korv::CArchive& table, const Korv::CArray<std::int32_t>& cps, int pair);

    CFib m_fib;
    CTableStreamData m_tables;
    CPieceTable m_pieces;
    CSectionTable m_sections;
    CPapxBinTable m_paragraphRuns;
    CChpxBinTable m_charRuns;
    int m_story = storyNone;
    Korv::CArray<std::int32_t> m_headerBoundaries;
    Korv::CArray<std::int32_t> m_footnoteBoundaries;
    Korv::CArray<std::int32_t> m_endnoteBoundaries;
    Korv::CArray<std::int32_t> m_commentBoundaries;
    CPlc m_textboxes{ftxbxsSize};
    CPlc m_headerTextboxes{ftxbxsSize};
    CNoteReferences m_footnotes;
    CNoteReferences m_endnotes;
    std::vector<Korv::CPtr<CCommentAnchor>> m_comments;
    std::vector<CCommentRange> m_commentRanges;
    CStringArray m_bookmarkNames;
    Korv::CArray<std::int32_t> m_bookmarkStarts;
    std::vector<std::uint16_t> m_bookmarkEndIndexes;
    Korv::CArray<std::int32_t> m_bookmarkEnds;
    std::array<CPlc, 7> m_fieldPlcs{CPlc{fldSize}, CPlc{fldSize}, CPlc{fldSize}, CPlc{fldSize},
                                    CPlc{fldSize}, CPlc{fldSize}, CPlc{fldSize}};
    CPlc m_mainShapes{fspaSize};
    CPlc m_headerShapes{fspaSize};
    // The list override of each source count, for outer lists that go on counting.
    std::map<std::u16string, int> m_counterOverrides;
    // The source instances whose first list has restarted its count.
    std::set<std::u16string> m_restarts;
    // By list type, the first override made for an outer list whose labels count nothing (bullets,
    // none): once the table is full, later such lists of the type share it.
    std::map<int, int> m_uncountedOverrides;
    int m_fieldDepth = 0;
    std::int32_t m_lastCp = 0; // E of the PLCs being written
};
} // namespace Doc
