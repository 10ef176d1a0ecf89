// The .doc reader: opens a Word binary file, reads its structures and reports its text story by
// story, in CP order, to a handler. It builds nothing itself; the handler asks it for the
// structures it keeps while the events arrive.
#pragma once

#include "doc/docbintables.h"
#include "doc/docplc.h"
#include "doc/docstructures.h"

#include <ole/compoundfile.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Doc
{
inline constexpr Korv::CError ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED{u"ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED"};

// Story kinds, shared by the reader's events and the writer.
enum TPartKind
{
    partMainText = 1,
    partHeaders = 2, // headers, footers and note separators
    partFootnotes = 3,
    partComments = 4,
    partEndnotes = 5,
    partTextboxes = 6,
    partHeaderTextboxes = 7,
};

class INotificationsHandler
{
public:
    virtual ~INotificationsHandler() = default;
    // A marked CP (a bookmark, comment range, note or comment reference, shape anchor) is reached.
    virtual void OnMark(std::int32_t cp);
    virtual void BeginPart(int kind, int itemCount) = 0;
    virtual void EndPart() = 0;
    virtual void BeginItem(int index) = 0;
    virtual void EndItem(int index) = 0;
    // Text of one piece and one character run; cp is its first character's.
    virtual void OnText(std::int32_t cp, const Korv::CUnicodeString& text, const CByteList& properties) = 0;
    // Codes 0, 7 (cell or row end), 12 (page or section break), 13 (paragraph end), 14 (column break).
    virtual void OnSpecialChar(std::uint32_t code, const CByteList& properties) = 0;
};

// The path opens as a compound file with a "WordDocument" stream; any failure but a lack of memory
// answers false.
bool IsWordBinaryFile(const Korv::CUnicodeString& path);

struct CBookmark
{
    Korv::CUnicodeString name;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

struct CCommentRange
{
    std::int32_t tag = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

using CAtrdExtra = std::array<std::uint8_t, 18>;
using CTextboxEntry = std::array<std::uint8_t, 22>;

class CParser
{
public:
    static constexpr std::uint8_t startMark = 1;
    static constexpr std::uint8_t endMark = 2;

    // Opens the file; the storage errors of a missing or damaged file are raised here.
    CParser(INotificationsHandler& handler, const Korv::CUnicodeString& path);
    CParser(INotificationsHandler& handler, Ole::CCompoundReader file);
    ~CParser();
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    // Reads the structures, reports every story, then reads the associated strings. What the
    // handler throws passes through.
    void Read();

    const Ole::CStorageReader& GetStorage() const { return m_file.Root(); }
    const CFib& GetFib() const { return m_fib; }
    const CTableStreamData& GetTableStreamData() const { return m_tableData; }
    // The CP of the last character read (-1 before the first).
    std::int32_t GetCurrentCp() const { return m_currentCp; }
    // The main-stream position just past the last character read.
    std::int64_t GetMainStreamPosition() const { return m_mainPosition; }
    const CPapxBinTable& GetParagraphRuns() const { return m_papx; }
    const CChpxBinTable& GetCharacterRuns() const { return m_chpx; }
    const CSectionTable& GetSections() const { return m_sections; }
    const CPieceTable& GetPieces() const { return m_pieces; }
    const CPlc& GetFields() const { return m_fields; }
    const CPlc& GetFootnoteReferences() const { return m_footnoteRefs; }
    const CPlc& GetEndnoteReferences() const { return m_endnoteRefs; }
    const CPlc& GetCommentReferences() const { return m_commentRefs; }
    const std::vector<CAtrdExtra>& GetCommentExtras() const { return m_commentExtras; }
    const CPlc& GetShapeAnchors() const { return m_shapeAnchors; }
    const std::vector<CBookmark>& GetBookmarks() const { return m_bookmarks; }
    const std::vector<CCommentRange>& GetCommentRanges() const { return m_commentRanges; }
    // Valid between BeginItem and EndItem of the text box parts.
    const CTextboxEntry& GetCurrentTextbox() const { return m_currentTextbox; }
    const CStringArray& GetAssociatedStrings() const { return m_associatedStrings; }
    // Whether a CP carries a mark, and which.
    std::uint8_t GetMark(std::int32_t cp) const;
    // The current CP in percent of all stories' characters; 0 while they count none.
    int GetProgress() const;
    // The picture record at a Data-stream offset; none without a Data stream or when the record is
    // damaged.
    std::unique_ptr<CPictureData> ReadPictureAt(std::int64_t offset);

private:
    void OpenStreams();
    void CheckCounts();
    void ReadStructures();
    void ReadMarks();
    void ReadFields();
    void ReadBookmarks();
    void ReadCommentRanges();
    void ReadAssociatedStrings();
    void ReportStories();
    void ReportNotePart(int kind, int pair, std::int32_t base, std::int32_t length);
    void ReportTextboxPart(int kind, int pair, std::int32_t base, std::int32_t length);
    void ReportRange(std::int32_t start, std::int32_t end);
    void ReportRun(std::int32_t end);
    // Reports the text gathered so far with its properties.
    void Flush();

    // A PLC of the table stream at a FIB pair, read within its own bytes.
    void ReadTablePlc(int pair, CPlc& plc);
    // Merges a story's PLC into a document-wide one, its CPs moved by offset.
    void MergeStoryPlc(int pair, std::int64_t offset, CPlc& target);
    void AddMarks(const Korv::CArray<std::int32_t>& cps, std::uint8_t mark);
    void AddMark(std::int32_t cp, std::uint8_t mark) { m_marks[cp] |= mark; }
    std::int32_t Count(int index) const { return m_fib.GetCount(index); }

    INotificationsHandler& m_handler;
    Ole::CCompoundReader m_file;
    std::unique_ptr<Ole::CStreamReader> m_mainStream;
    std::unique_ptr<Ole::CStreamReader> m_tableStream;
    std::unique_ptr<Ole::CStreamReader> m_dataStream;
    std::unique_ptr<Korv::CArchive> m_main;
    std::unique_ptr<Korv::CArchive> m_table;
    std::unique_ptr<Korv::CArchive> m_data;

    CFib m_fib;
    CTableStreamData m_tableData;
    CSectionTable m_sections;
    CPieceTable m_pieces;
    CPapxBinTable m_papx;
    CChpxBinTable m_chpx;
    CPlc m_footnoteRefs{2};
    CPlc m_endnoteRefs{2};
    CPlc m_commentRefs{30};
    std::vector<CAtrdExtra> m_commentExtras;
    CPlc m_shapeAnchors{26};
    CPlc m_fields{2};
    std::vector<CBookmark> m_bookmarks;
    std::vector<CCommentRange> m_commentRanges;
    CTextboxEntry m_currentTextbox{};
    CStringArray m_associatedStrings;
    std::unordered_map<std::int32_t, std::uint8_t> m_marks;

    std::int32_t m_currentCp = -1;
    std::int64_t m_mainPosition = 0;
    std::int64_t m_totalCount = 0;
    std::u16string m_pending;
    std::int32_t m_pendingCp = 0;
    // The character run's properties in the run table, which lives as long as the parser.
    const CByteList* m_pendingProperties = nullptr;
};
} // namespace Doc
