/*
 * Walks a Word binary file and reports its content to an INotificationsHandler as parts, items,
 * text, special characters and marks. Read() loads the tables and collects the marks before it
 * reports any story, since the walk looks up pieces, character runs and marks by position. CPs
 * count characters across the stories laid end to end, and ReportRun turns them into byte offsets
 * in the main stream. Ordinary characters gather in m_pending until Flush hands them over, so
 * whatever must follow them in order flushes first.
 */
#include "doc/docparser.h"

#include "doc/docartcontent.h"

#include <quillex/errors.h>

#include <cmath>
#include <limits>

namespace Doc
{
namespace
{
// Held in 64 bits so that sums of CPs can be compared with it before they are narrowed.
constexpr std::int64_t maxCp = std::numeric_limits<std::int32_t>::max();

// One row of the story table: the part number given to the handler, the index of the story's
// length for Count(), and the FIB pair that locates its item CPs.
struct CStoryPair
{
    int kind;
    int count;
    int pair;
};

// The note-like stories after the main text, in CP order.
constexpr CStoryPair noteStories[] = {
    {partFootnotes, ccpFtn, pairPlcffndTxt},
    {partHeaders, ccpHdd, pairPlcfHdd},
    {partComments, ccpAtn, pairPlcfandTxt},
    {partEndnotes, ccpEdn, pairPlcfendTxt},
};

// The 16-bit code of a character as the events carry it.
char16_t MapStoredChar(char16_t c)
{
    // The two stored hyphen codes become the Unicode soft hyphen and non-breaking hyphen; other
    // characters pass unchanged.
    if (c == 0x001F)
        return 0x00AD;
    if (c == 0x001E)
        return 0x2011;
    return c;
}

bool IsSpecialCode(char16_t c)
{
    // These codes are never merged into text: ReportRun flushes and sends each one through
    // OnSpecialChar.
    return c == 0 || c == 7 || c == 12 || c == 13 || c == 14;
}

// The 8-bit characters of a piece, code page 1252.
char16_t Decode1252(std::uint8_t byte)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Only 0x80 to 0x9F go through the table; 0x93 takes entry 19, U+201C, while 0xE9 is its own
    // code, U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : static_cast<char16_t>(byte);
}
} // namespace

// Does nothing by default, so a handler without interest in marks need not override it.
void INotificationsHandler::OnMark(std::int32_t)
{
}

bool IsWordBinaryFile(const Korv::CUnicodeString& path)
{
    try
    {
        return Ole::CCompoundReader::OpenFile(path).Root().HasStream(u"WordDocument");
    }
    catch (const Korv::CMemoryException&)
    {
        // Running out of memory says nothing about the file, so it must not end up as "false" in
        // the handler below, which has to stay second.
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
}

CParser::CParser(INotificationsHandler& handler, const Korv::CUnicodeString& path)
    : CParser(handler, Ole::CCompoundReader::OpenFile(path))
{
}

CParser::CParser(INotificationsHandler& handler, Ole::CCompoundReader file)
    : m_handler(handler), m_file(std::move(file))
{
    m_fib.SetDefaults();
}

CParser::~CParser() = default;

void CParser::Read()
{
    // The FIB read here supplies the offsets and lengths that the later steps use. The marks have
    // to be complete before ReportStories, because a mark added afterwards would never be
    // reported. The associated strings come last and do not influence the walk.
    OpenStreams();
    CheckCounts();
    ReadOrCorrupt([&] { m_tableData.Read(*m_table, *m_main, m_fib); });
    ReadStructures();
    ReadMarks();
    ReadFields();
    ReadBookmarks();
    ReadCommentRanges();
    ReportStories();
    ReadAssociatedStrings();
}

void CParser::OpenStreams()
{
    const Ole::CStorageReader& root = m_file.Root();
    m_mainStream = root.OpenStream(u"WordDocument");
    m_main = std::make_unique<Korv::CArchive>(m_mainStream.get(), Korv::CArchive::load);
    ReadOrCorrupt([&] { m_fib.Read(*m_main); });
    // The table stream can be chosen only after the FIB has been read.
    m_tableStream = root.OpenStream(m_fib.UsesTable1() ? u"1Table" : u"0Table");
    m_table = std::make_unique<Korv::CArchive>(m_tableStream.get(), Korv::CArchive::load);
    // The Data stream is optional; without it m_data stays null and ReadPictureAt returns null.
    if (root.HasStream(u"Data"))
    {
        m_dataStream = root.OpenStream(u"Data");
        m_data = std::make_unique<Korv::CArchive>(m_dataStream.get(), Korv::CArchive::load);
    }
}

// Every story's length must be a count, and all of them together must stay CPs.
void CParser::CheckCounts()
{
    m_totalCount = 0;
    for (int index : {ccpText, ccpFtn, ccpHdd, ccpAtn, ccpEdn, ccpTxbx, ccpHdrTxbx})
    {
        // A negative length would move the following stories backwards. Together with the limit on
        // the total below, this keeps the 32-bit base in ReportStories from overflowing.
        if (Count(index) < 0)
            ThrowFileCorrupt();
        m_totalCount += Count(index);
    }
    if (m_totalCount > maxCp)
        ThrowFileCorrupt();
}

void CParser::ReadStructures()
{
    if (m_fib.GetLcb(pairPlcfSed) != 0)
        ReadBounded(*m_table, m_fib.GetFc(pairPlcfSed), m_fib.GetLcb(pairPlcfSed),
                    [&](Korv::CArchive& ar) { m_sections.Read(ar, *m_main, m_fib.GetLcb(pairPlcfSed)); });
    ReadOrCorrupt([&] {
        CheckStreamRange(*m_table, m_fib.GetFc(pairPlcfBtePapx), m_fib.GetLcb(pairPlcfBtePapx));
        m_table->Seek(m_fib.GetFc(pairPlcfBtePapx));
        m_papx.Read(*m_main, *m_table, m_data.get(), m_fib.GetLcb(pairPlcfBtePapx));
        CheckStreamRange(*m_table, m_fib.GetFc(pairPlcfBteChpx), m_fib.GetLcb(pairPlcfBteChpx));
        m_table->Seek(m_fib.GetFc(pairPlcfBteChpx));
        m_chpx.Read(*m_main, *m_table, m_fib.GetLcb(pairPlcfBteChpx));
    });
    ReadOrCorrupt([&] {
        // Five bytes are the least needed here: one type byte and the four-byte length of the
        // piece table.
        CheckStreamRange(*m_table, m_fib.GetFc(pairClx), 5);
        m_table->Seek(m_fib.GetFc(pairClx));
        std::uint8_t clxt = 0;
        *m_table >> clxt;
        // Anything other than a piece table at the start is reported as a fast-saved file.
        if (clxt != 2)
            Korv::GenerateCheck(ERR_QLX_DOC_FAST_SAVE_NOT_SUPPORTED);
        std::uint32_t length = 0;
        *m_table >> length;
        ReadBounded(*m_table, m_table->GetPosition(), length,
                    [&](Korv::CArchive& ar) { m_pieces.Read(ar, length, m_mainStream->GetLength()); });
    });
}

void CParser::ReadTablePlc(int pair, CPlc& plc)
{
    const std::uint32_t lcb = m_fib.GetLcb(pair);
    ReadBounded(*m_table, m_fib.GetFc(pair), lcb, [&](Korv::CArchive& ar) { plc.Read(ar, lcb); });
}

// Appends the PLC of a later story to target, moving its CPs from story-relative to document
// positions. A PLC has one CP more than it has entries, so the old closing CP is dropped and a new
// one is added at the end. Target CPs {5, 9, 100} merged with {3, 8, 50} at offset 100 give {5, 9,
// 103, 108, maxCp}, which bound four entries.
void CParser::MergeStoryPlc(int pair, std::int64_t offset, CPlc& target)
{
    CPlc story(target.GetEntrySize());
    ReadTablePlc(pair, story);
    if (!target.IsEmpty())
        target.cps.RemoveAt(target.cps.GetSize() - 1);
    const int last = story.cps.GetSize() - 1;
    for (int i = 0; i < last; ++i)
    {
        // Added in 64 bits, so a sum beyond the CP range is caught before the cast.
        const std::int64_t cp = story.cps[i] + offset;
        if (cp < 0 || cp > maxCp)
            ThrowFileCorrupt();
        target.AddCp(static_cast<std::int32_t>(cp));
    }
    target.AddCp(static_cast<std::int32_t>(maxCp));
    for (int i = 0; i < story.GetCount(); ++i)
        target.AddEntry(story.GetEntry(i));
}

void CParser::AddMarks(const Korv::CArray<std::int32_t>& cps, std::uint8_t mark)
{
    for (std::int32_t cp : cps)
        AddMark(cp, mark);
}

void CParser::ReadMarks()
{
    for (auto [pair, plc] : {std::pair{pairPlcffndRef, &m_footnoteRefs}, std::pair{pairPlcfendRef, &m_endnoteRefs},
                             std::pair{pairPlcfandRef, &m_commentRefs}})
        if (m_fib.GetLcb(pair) != 0)
        {
            ReadTablePlc(pair, *plc);
            AddMarks(plc->cps, startMark);
        }
    if (const std::uint32_t lcb = m_fib.GetLcb(pairAtrdExtra); lcb != 0)
        ReadBounded(*m_table, m_fib.GetFc(pairAtrdExtra), lcb, [&](Korv::CArchive& ar) {
            // Counts whole records only; a shorter remainder at the end is left unread.
            m_commentExtras.resize(lcb / sizeof(CAtrdExtra));
            for (CAtrdExtra& extra : m_commentExtras)
                ReadFixed(ar, extra.data(), static_cast<int>(extra.size()));
        });
    if (m_fib.GetLcb(pairPlcSpaMom) != 0)
        ReadTablePlc(pairPlcSpaMom, m_shapeAnchors);
    // Header CPs start after the main text and the footnotes, hence both lengths in the offset.
    if (m_fib.GetLcb(pairPlcSpaHdr) != 0)
        MergeStoryPlc(pairPlcSpaHdr, std::int64_t{Count(ccpText)} + Count(ccpFtn), m_shapeAnchors);
    // Done after the merge, so the marks of header shapes lie at document positions too.
    AddMarks(m_shapeAnchors.cps, startMark);
}

void CParser::ReadFields()
{
    if (m_fib.GetLcb(pairPlcfFldMom) != 0)
        ReadTablePlc(pairPlcfFldMom, m_fields);
    std::int64_t offset = Count(ccpText);
    // The second number names the story just before, whose length is added to the offset; 0 means
    // nothing to add. With 1000 characters of main text, 200 of footnotes and 50 of headers,
    // footnote fields shift by 1000, header fields by 1200 and comment fields by 1250.
    const std::pair<int, int> stories[] = {
        {pairPlcfFldFtn, 0},      {pairPlcfFldHdr, ccpFtn},  {pairPlcfFldAtn, ccpHdd},
        {pairPlcfFldEdn, ccpAtn}, {pairPlcfFldTxbx, ccpEdn}, {pairPlcffldHdrTxbx, ccpTxbx},
    };
    for (auto [pair, before] : stories)
    {
        // Advances even when the story has no fields, since the later stories still lie behind it.
        if (before != 0)
            offset += Count(before);
        if (m_fib.GetLcb(pair) != 0)
            MergeStoryPlc(pair, offset, m_fields);
    }
}

namespace
{
// Names, starts and ends of a bookmark-like table: names + 1 ends, one start per name, each start
// naming its end by the low 16 bits of its entry.
struct CRangeTables
{
    CStringArray names;
    Korv::CArray<CByteList> extras;
    // Starts carry a 4-byte entry beside each CP, whereas ends are bare CPs.
    CPlc starts{4};
    CPlc ends{0};

    void Check() const
    {
        if (names.GetSize() != starts.GetCount() || ends.cps.GetSize() != names.GetSize() + 1)
            ThrowFileCorrupt();
    }
    std::int32_t EndOf(int index) const
    {
        // Ends have their own order, so the start's entry has to be followed instead of using the
        // same index. Call Check first: it ensures that a start exists for each name.
        const int ibkl = GetWord(starts.GetEntry(index));
        if (ibkl >= ends.cps.GetSize())
            ThrowFileCorrupt();
        return ends.cps[ibkl];
    }
};
} // namespace

void CParser::ReadBookmarks()
{
    if (m_fib.GetLcb(pairSttbfBkmk) == 0)
        return;
    CRangeTables tables;
    ReadBounded(*m_table, m_fib.GetFc(pairSttbfBkmk), m_fib.GetLcb(pairSttbfBkmk),
                [&](Korv::CArchive& ar) { ReadSttb(tables.names, ar); });
    if (m_fib.GetLcb(pairPlcfBkf) != 0)
        ReadTablePlc(pairPlcfBkf, tables.starts);
    if (m_fib.GetLcb(pairPlcfBkl) != 0)
        ReadTablePlc(pairPlcfBkl, tables.ends);
    // If the starts or ends were absent, their table is still empty, and the size check rejects it
    // when there are names.
    tables.Check();
    for (int j = 0; j < tables.names.GetSize(); ++j)
    {
        CBookmark bookmark{tables.names[j], tables.starts.cps[j], tables.EndOf(j)};
        AddMark(bookmark.start, startMark);
        AddMark(bookmark.end, endMark);
        m_bookmarks.push_back(std::move(bookmark));
    }
}

void CParser::ReadCommentRanges()
{
    if (m_fib.GetLcb(pairSttbfAtnBkmk) == 0)
        return;
    CRangeTables tables;
    ReadBounded(*m_table, m_fib.GetFc(pairSttbfAtnBkmk), m_fib.GetLcb(pairSttbfAtnBkmk),
                [&](Korv::CArchive& ar) { ReadSttbWithExtra(tables.names, tables.extras, 10, ar); });
    if (m_fib.GetLcb(pairPlcfAtnBkf) != 0)
        ReadTablePlc(pairPlcfAtnBkf, tables.starts);
    if (m_fib.GetLcb(pairPlcfAtnBkl) != 0)
        ReadTablePlc(pairPlcfAtnBkl, tables.ends);
    tables.Check();
    for (int i = 0; i < tables.names.GetSize(); ++i)
    {
        // The name strings serve only for their number; what identifies the range is the 32-bit
        // value at byte 2 of the 10 extra bytes.
        const CCommentRange range{static_cast<std::int32_t>(GetLong(&tables.extras[i][2])), tables.starts.cps[i],
                                  tables.EndOf(i)};
        AddMark(range.start, startMark);
        AddMark(range.end, endMark);
        m_commentRanges.push_back(range);
    }
}

void CParser::ReadAssociatedStrings()
{
    const std::int32_t fc = m_fib.GetFc(pairSttbfAssoc);
    if (fc <= 0)
        return;
    try
    {
        // These strings are not needed for the text, so an offset beyond the stream or a file
        // exception while reading leaves them empty and does not fail the document.
        if (fc >= m_tableStream->GetLength())
            return;
        m_table->Seek(fc);
        // Read into a local first, so the member receives only a table that was read to its end.
        CStringArray strings;
        ReadSttb(strings, *m_table);
        m_associatedStrings = std::move(strings);
    }
    catch (const Korv::CFileException&)
    {
        m_associatedStrings.RemoveAll();
    }
}

void CParser::ReportStories()
{
    m_handler.BeginPart(partMainText, 1);
    ReportRange(0, Count(ccpText));
    m_handler.EndPart();
    // Tracks where the next story begins. An empty story adds nothing: with 1000 characters of
    // main text and no footnotes, the headers start at 1000.
    std::int32_t base = Count(ccpText);
    for (const CStoryPair& story : noteStories)
    {
        const std::int32_t length = Count(story.count);
        if (length <= 0)
            continue;
        ReportNotePart(story.kind, story.pair, base, length);
        base += length;
    }
    if (Count(ccpTxbx) > 0)
    {
        ReportTextboxPart(partTextboxes, pairPlcftxbxTxt, base, Count(ccpTxbx));
        base += Count(ccpTxbx);
    }
    if (Count(ccpHdrTxbx) > 0)
        ReportTextboxPart(partHeaderTextboxes, pairPlcfHdrtxbxTxt, base, Count(ccpHdrTxbx));
}

namespace
{
// The CPs that bound a story's items must rise and stay inside the story.
void CheckStoryCps(const Korv::CArray<std::int32_t>& cps, int used, std::int32_t length)
{
    // Equal neighbours are allowed and stand for an empty item. The caller chooses how many CPs
    // are checked, which lets it leave out the closing one.
    for (int i = 0; i < used; ++i)
        if (cps[i] < 0 || cps[i] > length || (i > 0 && cps[i] < cps[i - 1]))
            ThrowFileCorrupt();
}
} // namespace

// Reports one item for each pair of neighbouring CPs, leaving out the last CP of the table, which
// is neither checked nor used. CPs {0, 5, 5, 12, 13} announce three items; item 1 is empty and
// skipped, but item 2 keeps its number. With base 1000, item 2 covers 1005 up to but not including
// 1012.
void CParser::ReportNotePart(int kind, int pair, std::int32_t base, std::int32_t length)
{
    // The cast makes a length of 2^31 or more negative, so it is rejected along with zero.
    if (static_cast<std::int32_t>(m_fib.GetLcb(pair)) <= 0)
        ThrowFileCorrupt();
    CPlc stories(0);
    // The length is rounded down to whole 4-byte CPs.
    ReadBounded(*m_table, m_fib.GetFc(pair), m_fib.GetLcb(pair) / 4 * 4, [&](Korv::CArchive& ar) {
        for (std::uint32_t i = 0; i < m_fib.GetLcb(pair) / 4; ++i)
        {
            std::int32_t cp = 0;
            ar >> cp;
            stories.cps.Add(cp);
        }
    });
    const Korv::CArray<std::int32_t>& cps = stories.cps;
    if (cps.GetSize() < 2)
        ThrowFileCorrupt();
    CheckStoryCps(cps, cps.GetSize() - 1, length);
    m_handler.BeginPart(kind, cps.GetSize() - 2);
    for (int i = 0; i + 2 < cps.GetSize(); ++i)
    {
        if (cps[i] >= cps[i + 1])
            continue;
        m_handler.BeginItem(i);
        // In headers the last character of each item is left out of the report.
        ReportRange(base + cps[i], base + cps[i + 1] - (kind == partHeaders ? 1 : 0));
        m_handler.EndItem(i);
    }
    m_handler.EndPart();
}

void CParser::ReportTextboxPart(int kind, int pair, std::int32_t base, std::int32_t length)
{
    if (static_cast<std::int32_t>(m_fib.GetLcb(pair)) < 1)
        ThrowFileCorrupt();
    CPlc boxes(static_cast<int>(sizeof(CTextboxEntry)));
    ReadTablePlc(pair, boxes);
    const Korv::CArray<std::int32_t>& cps = boxes.cps;
    CheckStoryCps(cps, cps.GetSize() - 1, length);
    m_handler.BeginPart(kind, boxes.GetCount() - 1);
    // The last entry of the table is not reported, which is why the announced count is one lower.
    // Entries with a nonzero word at byte 8 are skipped, but the numbering still counts them.
    for (int i = 0; i + 1 < boxes.GetCount(); ++i)
    {
        const std::uint8_t* entry = boxes.GetEntry(i);
        if (GetWord(entry + 8) != 0)
            continue;
        // Set before BeginItem, so m_currentTextbox already describes this box when the handler is
        // called.
        std::copy(entry, entry + m_currentTextbox.size(), m_currentTextbox.begin());
        m_handler.BeginItem(i);
        ReportRange(base + cps[i], base + cps[i + 1]);
        m_handler.EndItem(i);
    }
    m_handler.EndPart();
}

std::uint8_t CParser::GetMark(std::int32_t cp) const
{
    const auto found = m_marks.find(cp);
    // A CP without an entry yields 0; otherwise the bits tell start marks from end marks.
    return found == m_marks.end() ? 0 : found->second;
}

void CParser::ReportRange(std::int32_t start, std::int32_t end)
{
    if (GetMark(start) & startMark)
        m_handler.OnMark(start);
    // m_currentCp is the last character already handled, so the walk starts one before the range
    // and stops at end - 1.
    m_currentCp = start - 1;
    while (m_currentCp < end - 1)
        ReportRun(end);
    // The end CP lies outside the walk, so a range that closes exactly there needs its mark
    // reported here, after the text before it has been delivered.
    Flush();
    if (GetMark(end) & endMark)
        m_handler.OnMark(end);
}

// Handles the characters from the next CP up to the nearest of three limits: the end of the
// character run, of the piece, or of the range. In a two-byte piece with cpStart 100 and fcStart
// 2048, CP 110 lies at byte 2068; if the run ends at 2079, 11 bytes remain, which gives five
// characters.
void CParser::ReportRun(std::int32_t end)
{
    const std::int32_t first = m_currentCp + 1;
    const CPiece piece = m_pieces.GetPiece(first);
    const std::int64_t fc = piece.fcStart + std::int64_t{first - piece.cpStart} * piece.bytesPerChar;
    const CChpxBinTable::CRun run = m_chpx.FindRun(static_cast<std::int32_t>(fc));
    if (!run.list)
        ThrowFileCorrupt();
    const std::int64_t endFc = piece.fcStart + (std::int64_t{end} - piece.cpStart) * piece.bytesPerChar;
    const std::int64_t stop = std::min({std::int64_t{run.end}, piece.fcEnd, endFc});
    if (stop < fc)
        ThrowFileCorrupt();
    // Nothing can be read at this position, so the CP is passed over without an event; returning
    // without the increment would loop forever.
    if (stop == fc)
    {
        ++m_currentCp;
        return;
    }
    // A character run may end inside a two-byte character; the character whose first byte the
    // run holds is read with it, so the walk always moves on.
    const int count = std::max(1, static_cast<int>((stop - fc) / piece.bytesPerChar));
    m_main->Seek(fc);
    CByteList bytes;
    ReadOrCorrupt([&] { ReadByteList(*m_main, bytes, count * piece.bytesPerChar); });
    const CByteList& properties = *run.list;
    // Text of one character run goes on across pieces: a file of many small pieces gives as many
    // text events as character runs, not one per piece.
    if (!m_pending.empty() && m_pendingProperties != &properties)
        Flush();
    for (int i = 0; i < count; ++i)
    {
        const std::int32_t cp = m_currentCp + 1;
        // Any mark splits the text, so that what precedes the mark is delivered first and what
        // follows starts a new event.
        if (GetMark(cp))
        {
            Flush();
            m_handler.OnMark(cp);
        }
        const char16_t c = piece.bytesPerChar == 2 ? static_cast<char16_t>(GetWord(&bytes[2 * i])) : Decode1252(bytes[i]);
        // Both positions are updated before the special character is reported, so during that call
        // m_currentCp is its own CP and m_mainPosition the byte just after it.
        m_currentCp = cp;
        m_mainPosition = fc + std::int64_t{i + 1} * piece.bytesPerChar;
        if (IsSpecialCode(c))
        {
            Flush();
            m_handler.OnSpecialChar(c, properties);
            continue;
        }
        if (m_pending.empty())
        {
            // Only the first character sets the CP, since OnText receives the position where the
            // text begins.
            m_pendingCp = cp;
            m_pendingProperties = &properties;
        }
        m_pending += MapStoredChar(c);
    }
}

void CParser::Flush()
{
    if (m_pending.empty())
        return;
    const Korv::CUnicodeString text(std::move(m_pending));
    // A moved-from string has no defined content, so it is emptied explicitly, and before the
    // handler runs.
    m_pending.clear();
    m_handler.OnText(m_pendingCp, text, *m_pendingProperties);
}

int CParser::GetProgress() const
{
    if (m_totalCount <= 0 || m_currentCp <= 0)
        return 0;
    // The factor 100.0 makes this floating-point arithmetic, so large CPs do not overflow; CP 500
    // of 2000 gives 25.
    return static_cast<int>(std::round(m_currentCp * 100.0 / static_cast<double>(m_totalCount)));
}

// Moves only the Data archive, so the main stream's position is untouched. A missing Data stream
// or a failed check yields null and the caller goes on without the picture; other exceptions pass
// through.
std::unique_ptr<CPictureData> CParser::ReadPictureAt(std::int64_t offset)
{
    if (!m_data)
        return nullptr;
    auto picture = std::make_unique<CPictureData>();
    try
    {
        ReadOrCorrupt([&] {
            CheckStreamRange(*m_data, offset, 0);
            m_data->Seek(offset);
            picture->Read(*m_data);
        });
    }
    catch (const Korv::CCheckException&)
    {
        return nullptr;
    }
    return picture;
}
} // namespace Doc
