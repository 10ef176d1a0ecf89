/*
 * Writes an edited document back into the workbook it was imported from. Export first walks the
 * document and gathers fonts, XFs, strings, sheet names, text boxes and drawings, then runs
 * through the kept workbook stream record by record, replacing the records that hold such content
 * and copying or dropping the rest. Content meets its record through source stream positions, so
 * the reader must stand at the exact byte when a key is taken. Gathering comes first because the
 * globals, with their fonts and strings, precede the sheets that refer to them. The new stream
 * then joins copies of the kept file's other entries.
 */
#include "xls/xlsexporter.h"

#include "general/memoryfilebuffer.h"
#include "general/compoundfile.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "officeart/escherfactory.h"
#include "officeart/shapetext.h"
#include "xls/xlsattributes.h"

#include <ole/compoundfile.h>
#include <quillex/errors.h>
#include <text/body.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

#include <functional>

namespace Xls
{
using Korv::CUnicodeString;

namespace
{
constexpr int shapeContainerType = 0xF004;
// At two bytes a character and one flags byte, a piece makes a CONTINUE body of at most 2001
// bytes.
constexpr int maxTxoPiece = 1000;
// A run takes 8 bytes, so 1028 of them fill 8224 bytes, the largest body a BIFF8 record may have.
constexpr int maxTxoRunsPerRecord = 1028;
constexpr int maxSheetName = 31;
const Korv::CError ERR_QLX_XLS_SHEET_NAME{u"ERR_QLX_XLS_SHEET_NAME"};

bool TryGetInt(Text::IAttributedObject* object, const char16_t* name, int& value)
{
    return Quillex::TryGetStoredValue(object, name, value);
}

// The block's range without its last paragraph mark.
Korv::CPtr<Text::ITextRange> GetTextRange(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range)
        return nullptr;
    // An empty range stays as it is, for moving its end back would put it ahead of its start.
    if (range->GetEnd()->Compare(range->GetStart()) > 0)
        range->GetEnd()->Move(-1, 0);
    return range;
}

CUnicodeString GetRangeText(Text::ITextDocument* document, Text::ITextRange* range)
{
    if (!range)
        return {};
    CUnicodeString text = document->GetText(range->GetStart(), range->GetEnd(), 0);
    // One character replaces one, so run offsets measured in the document still fit the text.
    for (char16_t& c : text.Std())
        if (c == Text::paragraphMark || c == Text::lineSeparator)
            c = u'\n';
    return text;
}

// A name of 31 UTF-16 units passes; an empty one, one of 32 units or one such as "Q1/Q2" does not.
bool IsStorableSheetName(const CUnicodeString& name)
{
    if (name.IsEmpty() || name.Length() > maxSheetName)
        return false;
    for (const char16_t c : name.Std())
        if (CUnicodeString(u":\\/?*[]").Find(c) >= 0)
            return false;
    return true;
}
} // namespace

CExporter::CExporter(Text::ITextDocument* document) : m_document(document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // Without the format storage of an import there is nothing to build on: the font and XF tables
    // start from its contents and are fed by Collect.
    m_formats = dynamic_cast<CFormatStorage*>(document->GetAttribute(formatAttributeName));
    if (!m_formats)
        KORV_INTERNAL_ERROR();
    m_fonts = std::make_unique<CFontTable>(m_formats->fonts);
    m_xfs = std::make_unique<CXfTable>(m_formats->xfs);
}

CExporter::~CExporter() = default;

void CExporter::Export(const CUnicodeString& path, IProgressCallback* progress)
{
    // Rewriting the workbook stream, then copying the rest of the kept file.
    m_progress = std::make_unique<QlxUtils::CProgressStage>(progress, 0, 90);
    QlxUtils::CProgressStage copy(progress, 90, 100);
    auto* kept = dynamic_cast<Quillex::CCompoundFileStorage*>(m_document->GetAttribute(fileAttributeName));
    if (!kept || !kept->HasImage())
        KORV_INTERNAL_ERROR();
    const Ole::CCompoundReader source = kept->Open();
    const Korv::CString stream = source.Root().ReadStream(workbookStreamName, kept->bytes.GetSize());

    Collect(m_document->GetBody());

    Quillex::CMemoryFileBuffer sourceFile(stream.Bytes(), stream.Length());
    Korv::CArchive sourceArchive(&sourceFile, Korv::CArchive::load);
    Korv::CMemoryFile targetFile(64 * 1024);
    Korv::CArchive targetArchive(&targetFile, Korv::CArchive::store);
    // Both members point at locals of this method, so the rewriting methods may run only while it
    // does.
    m_source = &sourceArchive;
    m_target = &targetArchive;
    // Afterwards, an entry left in m_fixUps means a BOUNDSHEET whose sheet never began, and a
    // pending m_nextDrawingRecord means a drawing whose tree was not written to its end.
    RewriteStream();
    targetArchive.Close();
    // Every check is done before the target is touched.
    if (!m_fixUps.empty() || m_nextDrawingRecord)
        KORV_INTERNAL_ERROR();
    m_progress->Done();

    Ole::CCompoundWriter writer(path);
    // The old workbook stream is left out of the copy because the rewritten one takes its name
    // below.
    Quillex::CopyCompoundEntries(writer.Root(), source.Root(), {workbookStreamName}, &copy);
    targetFile.Seek(0, Korv::CBaseFile::begin);
    writer.Root().WriteStream(workbookStreamName, targetFile.ReadAll());
    copy.Done(); // the last chance to cancel: the target is replaced next
    writer.Commit();
}

void CExporter::Report()
{
    // The total is kept at 1 or more, so an empty stream gives no zero total.
    m_progress->Report(m_source->GetPosition(), std::max<std::int64_t>(m_source->GetLength(), 1));
}

// Walks the blocks depth first and fills the tables that the rewriting looks into. Aux bodies are
// taken before the test for a cell, so those beside a cell count too; the walk does not go below a
// cell.
void CExporter::Collect(Text::IBlock* block)
{
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = block->GetAuxBody(i);
        int offset = 0;
        if (body->GetAttribute(textBoxAttributeName))
            CollectTextBox(body);
        else if (TryGetInt(body, drawingAttributeName, offset))
            m_drawings[offset] = body;
    }
    if (block->GetAttribute(cellXfAttributeName))
    {
        // A cell without a key clears the flag as well, though its text and format are not
        // collected.
        m_noCell = false;
        if (block->GetAttribute(cellKeyAttributeName))
            CollectCell(block);
        return;
    }
    int offset = 0;
    // The key is the source offset of the sheet's BOF, the same number that its BOUNDSHEET record
    // holds.
    if (TryGetInt(block, sheetOffsetAttributeName, offset))
        m_sheetNames[offset] = Quillex::GetStringAttribute(block, sheetNameAttributeName);
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        Collect(child);
}

// Keeps the text with a run for each stretch of one format and a closing run at its end. For
// "abcdef" with a format change at 3 the runs are (0, f1), (3, f2) and (6, f2). An empty box is
// stored too, without runs, because RewriteTxo demands an entry for each TXO it meets.
void CExporter::CollectTextBox(Text::IAuxBody* body)
{
    int offset = 0;
    TryGetInt(body, textBoxAttributeName, offset);
    Korv::CPtr<Text::ITextRange> range = GetTextRange(body);
    CSstEntry entry(GetRangeText(m_document.Get(), range.Get()));
    if (!entry.text.IsEmpty())
    {
        Korv::CPtr<Text::ITextPosition> start = range->GetStart()->Clone();
        int font = 0;
        while (start->Compare(range->GetEnd()) < 0)
        {
            Korv::CPtr<Text::ITextPosition> end =
                Quillex::GetEarlierPosition(m_document->FindFormatRunEnd(start.Get(), 1).Get(), range->GetEnd());
            const int ich = range->GetStart()->GetDistance(start.Get());
            font = GetFontIndex(start.Get());
            // A run starting at or beyond the limit is dropped, yet font has already been set from
            // it and so reaches the closing run.
            if (ich < CSstEntry::maxTextLength)
                entry.runs.push_back({static_cast<std::uint16_t>(ich), static_cast<std::uint16_t>(font)});
            if (end->Compare(start.Get()) <= 0)
                end->Move(1, 0); // a run always moves on
            start = end;
        }
        entry.runs.push_back({static_cast<std::uint16_t>(entry.text.Length()), static_cast<std::uint16_t>(font)});
    }
    m_textBoxes[offset] = entry;
}

// The first stretch's font goes into the XF, and only later stretches become runs. "abcdef" with a
// format change at 3 gives f1 in the XF and the single run (3, f2), with no run at 0 and no
// closing one, unlike a text box.
void CExporter::CollectCell(Text::IBlock* cell)
{
    int key = 0;
    int xfIndex = 0;
    TryGetInt(cell, cellKeyAttributeName, key);
    TryGetInt(cell, cellXfAttributeName, xfIndex);
    Korv::CPtr<Text::ITextRange> range = GetTextRange(cell);
    if (!range)
        KORV_INTERNAL_ERROR();
    // The block format is taken from the cell's first paragraph alone; differing formats of later
    // paragraphs do not reach the XF.
    Text::IParagraph* paragraph = range->GetStart()->GetParagraph();
    CXfRecord xf = BlockFormatToXf(paragraph->GetBlockFormat(true), xfIndex, *m_formats);
    CSstEntry entry(GetRangeText(m_document.Get(), range.Get()));
    // The first word of an XF is its font index. It is set even for an empty cell, from the format
    // at the start of its range.
    xf.SetWord(0, static_cast<std::uint16_t>(GetFontIndex(range->GetStart())));
    if (!entry.text.IsEmpty())
    {
        Korv::CPtr<Text::ITextPosition> start = range->GetStart()->Clone();
        bool first = true;
        while (start->Compare(range->GetEnd()) < 0)
        {
            Korv::CPtr<Text::ITextPosition> end =
                Quillex::GetEarlierPosition(m_document->FindFormatRunEnd(start.Get(), 1).Get(), range->GetEnd());
            const int ich = range->GetStart()->GetDistance(start.Get());
            if (!first && ich < CSstEntry::maxTextLength)
                entry.runs.push_back({static_cast<std::uint16_t>(ich), static_cast<std::uint16_t>(GetFontIndex(start.Get()))});
            first = false;
            if (end->Compare(start.Get()) <= 0)
                end->Move(1, 0);
            start = end;
        }
    }
    // String and XF go in under the same key, and RewriteLabelSst writes a record only if it finds
    // both.
    m_strings.Add(key, entry);
    m_xfs->Add(key, xf);
}

// Turns the format at a position into an index of the font table. The kept font with the stored
// index serves as the base for what the character format is laid over.
int CExporter::GetFontIndex(Text::ITextPosition* position)
{
    const Text::CCharFormat format = m_document->GetCharFormat(position, true);
    int stored = 0;
    Quillex::TryGetIntStorageAt(position, cellFontAttributeName, stored);
    // A font index outside the kept fonts cannot come from the import; take the first font's.
    if (stored < 0 || static_cast<size_t>(stored) >= m_formats->fonts.size())
        stored = 0;
    return m_fonts->FindOrAdd(CharFormatToFont(format, stored, *m_formats), stored);
}

void CExporter::WriteHeader(int type, int size)
{
    *m_target << static_cast<std::uint16_t>(type) << static_cast<std::uint16_t>(size);
}

// Expects the source just behind the header and leaves it behind the body. The loop copies a body
// larger than the buffer in several pieces.
void CExporter::CopyRecord(const CRecordHeader& header)
{
    WriteHeader(header.type, header.size);
    std::uint8_t body[maxRecordBody + 1];
    int left = header.size;
    while (left > 0)
    {
        const int n = std::min(left, static_cast<int>(sizeof body));
        m_source->Read(body, n);
        m_target->Write(body, n);
        left -= n;
    }
}

// Top-level substreams are handled as long as a BOF comes next. Any other record type ends this,
// and the step back over its header lets the byte copy below include it.
void CExporter::RewriteStream()
{
    while (m_source->BytesRemaining() >= recordHeaderSize)
    {
        const CRecordHeader header = ReadRecordHeader(*m_source);
        if (header.type != RecordType::BOF)
        {
            m_source->Seek(m_source->GetPosition() - recordHeaderSize);
            break;
        }
        // Back over the size field, since RewriteSubstream reads it itself.
        m_source->Seek(m_source->GetPosition() - 2);
        RewriteSubstream(1);
    }
    // What follows the last substream is copied as it is.
    while (m_source->BytesRemaining() > 0)
    {
        std::uint8_t byte = 0;
        *m_source >> byte;
        *m_target << byte;
    }
}

// The source just behind a BOF's type, at its size.
void CExporter::RewriteSubstream(int depth)
{
    // Top-level substreams have depth 1 and each nested one adds 1, which bounds the recursion on
    // damaged input.
    CheckData(depth <= maxSubstreamDepth);
    std::uint16_t size = 0;
    *m_source >> size;
    CheckData(size >= bofBodySize && size <= m_source->BytesRemaining());
    const std::int64_t bofStart = m_target->GetPosition();
    // The new place of a sheet is known only when its BOF is reached, so the offset in its
    // BOUNDSHEET is filled in now. With an old offset of 1000 the source stands at 1004 here,
    // behind type and size. After the patch the target must return to bofStart, or the BOF would
    // overwrite the globals.
    for (auto it = m_fixUps.begin(); it != m_fixUps.end(); ++it)
        if (m_source->GetPosition() == it->oldOffset + recordHeaderSize)
        {
            m_target->Seek(it->position);
            *m_target << static_cast<std::uint32_t>(bofStart);
            m_target->Seek(bofStart);
            m_fixUps.erase(it);
            break;
        }
    std::uint8_t bof[bofBodySize];
    m_source->Read(bof, bofBodySize);
    // A longer BOF is cut to bofBodySize, and the header written next states that size.
    m_source->Skip(size - bofBodySize);
    WriteHeader(RecordType::BOF, bofBodySize);
    m_target->Write(bof, bofBodySize);
    // The substream kind is the second little-endian word of the body.
    switch (bof[2] | bof[3] << 8)
    {
    case substreamGlobals:
        RewriteGlobals();
        break;
    case substreamWorksheet:
        RewriteWorksheet(depth);
        break;
    case substreamChart:
        RewriteChart(depth);
        break;
    default:
        CopySubstream(depth);
        break;
    }
}

// The first FONT and the first XF record are each replaced by the whole new table; later ones are
// passed over, so the tables keep their place in the order of the globals. The closing EOF is
// copied like any unhandled record before the loop ends.
void CExporter::RewriteGlobals()
{
    bool fontsWritten = false;
    bool xfsWritten = false;
    for (;;)
    {
        const CRecordHeader header = ReadRecordHeader(*m_source);
        switch (header.type)
        {
        case RecordType::FONT:
            SkipRecordAndContinues(*m_source, header);
            if (!fontsWritten)
                WriteFonts(*m_fonts, *m_target);
            fontsWritten = true;
            break;
        case RecordType::XF:
            SkipRecordAndContinues(*m_source, header);
            if (!xfsWritten)
                WriteXfs(*m_xfs, *m_target);
            xfsWritten = true;
            break;
        case RecordType::SST:
            SkipRecordAndContinues(*m_source, header);
            WriteSst(m_strings, m_noCell, *m_target);
            break;
        // EXTSST points at places inside the old shared strings, which no longer hold after
        // WriteSst, so the record is dropped.
        case RecordType::EXTSST:
            SkipRecordAndContinues(*m_source, header);
            break;
        case RecordType::BOUNDSHEET:
            RewriteBoundSheet(header);
            break;
        default:
            CopyRecord(header);
            break;
        }
        Report();
        if (header.type == RecordType::EOF_)
            break;
    }
    if (!fontsWritten || !xfsWritten)
        KORV_INTERNAL_ERROR();
}

// Writes the sheet's current name, or the source's name with a warning if an edited one cannot be
// stored, and notes where the new offset belongs.
void CExporter::RewriteBoundSheet(const CRecordHeader& header)
{
    int remaining = header.size;
    std::uint8_t head[6];
    CheckData(remaining >= 6);
    m_source->Read(head, 6);
    remaining -= 6;
    const CUnicodeString sourceName = ReadShortString(*m_source, remaining);
    m_source->Skip(remaining);
    // The top byte is widened before its shift, so an offset from 0x80000000 up stays positive.
    // Bytes 00 02 00 00 give 512.
    const std::int64_t offset = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::int64_t>(head[3]) << 24;
    auto entry = m_sheetNames.find(offset);
    if (entry == m_sheetNames.end())
    {
        // The import found no sheet at the offset (the record is damaged): it is written as it
        // came, offset included, for no sheet of the target starts there either.
        WriteHeader(RecordType::BOUNDSHEET, 6 + GetShortStringSize(sourceName));
        m_target->Write(head, 6);
        WriteShortString(sourceName, *m_target);
        return;
    }
    CUnicodeString name = entry->second;
    // Only an edited name is checked: the source's own stand as they are.
    bool storable = name == sourceName || IsStorableSheetName(name);
    // Names are compared without regard to case, so renaming a sheet to "data" beside one called
    // "Data" is refused.
    for (const auto& [otherOffset, otherName] : m_sheetNames)
        if (name != sourceName && otherOffset != offset && otherName.CmpNoCase(name) == 0)
            storable = false;
    if (!storable)
    {
        Korv::Warning(Korv::CCheckException(ERR_QLX_XLS_SHEET_NAME, name, sourceName));
        name = sourceName;
    }
    // Noted before the header is written: the offset field starts recordHeaderSize bytes further
    // on. The old offset in head merely fills the field until RewriteSubstream patches it.
    m_fixUps.push_back({m_target->GetPosition() + recordHeaderSize, offset});
    WriteHeader(RecordType::BOUNDSHEET, 6 + GetShortStringSize(name));
    m_target->Write(head, 6);
    WriteShortString(name, *m_target);
}

// Runs through one substream up to and including its EOF, which goes to handle like other records.
// A nested BOF starts a recursion that consumes its whole substream. handle gets the source just
// behind the header and must leave it at the next record.
void CExporter::RewriteRecords(int depth, const std::function<void(const CRecordHeader&)>& handle)
{
    for (;;)
    {
        const CRecordHeader header = ReadRecordHeader(*m_source);
        if (header.type == RecordType::BOF)
        {
            m_source->Seek(m_source->GetPosition() - 2);
            RewriteSubstream(depth + 1);
        }
        else
            handle(header);
        Report();
        if (header.type == RecordType::EOF_)
            return;
    }
}

void CExporter::RewriteWorksheet(int depth)
{
    RewriteRecords(depth, [this](const CRecordHeader& header) {
        switch (header.type)
        {
        case RecordType::MSODRAWING:
            RewriteDrawing(header);
            break;
        // While a drawing tree is unfinished, a CONTINUE belongs to it; otherwise it extends some
        // other record and is copied. Those of a TXO's text do not get here, as RewriteTxo
        // consumes them.
        case RecordType::CONTINUE:
            if (m_nextDrawingRecord)
                RewriteDrawing(header);
            else
                CopyRecord(header);
            break;
        case RecordType::LABELSST:
            RewriteLabelSst(header);
            break;
        case RecordType::TXO:
            RewriteTxo(header);
            break;
        case RecordType::INDEX:
            RewriteIndex(header);
            break;
        default:
            CopyRecord(header);
            break;
        }
    });
}

void CExporter::RewriteChart(int depth)
{
    RewriteRecords(depth, [this](const CRecordHeader& header) {
        if (header.type != RecordType::SERIESTEXT)
        {
            CopyRecord(header);
            return;
        }
        // The name is built from the position behind the body, so the skip has to come first.
        m_source->Skip(header.size);
        const CUnicodeString name = seriesTextPrefix + Korv::UnicodeStr(static_cast<long long>(m_source->GetPosition()));
        const CUnicodeString text = Quillex::GetAuxStringTextIn(m_document->GetBody(), name);
        WriteHeader(RecordType::SERIESTEXT, 2 + GetShortStringSize(text));
        *m_target << std::uint16_t(0);
        WriteShortString(text, *m_target);
    });
}

void CExporter::CopySubstream(int depth)
{
    RewriteRecords(depth, [this](const CRecordHeader& header) { CopyRecord(header); });
}

void CExporter::RewriteLabelSst(const CRecordHeader& header)
{
    int remaining = header.size;
    const std::uint16_t row = ReadU16(*m_source, remaining);
    const std::uint16_t column = ReadU16(*m_source, remaining);
    ReadU16(*m_source, remaining);
    ReadU32(*m_source, remaining);
    // The key is the position behind the ten bytes of row, column, XF and string index: a body at
    // 2000 gives 2010. It must be taken before trailing bytes are skipped, or a longer record
    // would miss its cell.
    const std::int64_t key = m_source->GetPosition();
    m_source->Skip(remaining);
    const int xf = m_xfs->FindCell(key);
    const int string = m_strings.FindCell(key);
    // A record that the import dropped (a second cell at one place, a place outside the sheet's
    // cells) has no cell in the document, so none is written.
    if (xf < 0 || string < 0)
        return;
    WriteHeader(RecordType::LABELSST, 10);
    *m_target << row << column << static_cast<std::uint16_t>(xf) << static_cast<std::uint32_t>(string);
}

void CExporter::RewriteIndex(const CRecordHeader& header)
{
    WriteHeader(header.type, header.size);
    // How far this body has moved, negative if the stream has shrunk so far. With the body at 5200
    // instead of 5000, a value of 6000 becomes 6200. The first three values are no stream
    // positions and stay unchanged.
    const std::int64_t delta = m_target->GetPosition() - m_source->GetPosition();
    int remaining = header.size;
    for (int i = 0; remaining >= 4; ++i)
    {
        std::uint32_t value = ReadU32(*m_source, remaining);
        if (i >= 3)
            value = static_cast<std::uint32_t>(value + delta);
        *m_target << value;
    }
    // At most three bytes are left once no whole value fits.
    std::uint8_t rest[4];
    m_source->Read(rest, remaining);
    m_target->Write(rest, remaining);
}

// Keeps the TXO body except for bytes 10 to 13, the text length and the size of the runs, and
// writes new CONTINUE records for text and runs. Six characters with three runs give 6 and 24; an
// empty text gives 0 and 0 and no CONTINUE at all.
void CExporter::RewriteTxo(const CRecordHeader& header)
{
    const std::int64_t body = m_source->GetPosition();
    auto entry = m_textBoxes.find(body);
    if (entry == m_textBoxes.end())
        KORV_INTERNAL_ERROR();
    const CSstEntry& text = entry->second;
    const int n = text.text.Length();
    CheckData(header.size >= 14);
    WriteHeader(header.type, header.size);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(header.size));
    m_source->Read(bytes.data(), header.size);
    m_target->Write(bytes.data(), 10);
    *m_target << static_cast<std::uint16_t>(n) << static_cast<std::uint16_t>(n > 0 ? 8 * text.runs.size() : 0);
    m_target->Write(bytes.data() + 14, header.size - 14);
    if (n > 0)
    {
        // Each piece has its own flags byte, so one wide character doubles only the piece it is
        // in. 2500 characters make pieces of 1000, 1000 and 500.
        for (int i = 0; i < n; i += maxTxoPiece)
        {
            const CUnicodeString piece = text.text.Mid(i, maxTxoPiece);
            WriteHeader(RecordType::CONTINUE, 1 + (NeedsWideChars(piece) ? 2 : 1) * piece.Length());
            WriteFlaggedChars(piece, *m_target);
        }
        for (size_t i = 0; i < text.runs.size(); i += maxTxoRunsPerRecord)
        {
            const size_t count = std::min(text.runs.size() - i, static_cast<size_t>(maxTxoRunsPerRecord));
            WriteHeader(RecordType::CONTINUE, static_cast<int>(8 * count));
            for (size_t r = i; r < i + count; ++r)
                *m_target << text.runs[r].ich << text.runs[r].ifnt << std::uint32_t(0);
        }
    }
    // The old text is read again only to carry the source past its CONTINUE records, which would
    // otherwise be copied behind the new ones.
    m_source->Seek(body);
    CUnicodeString oldText;
    std::vector<CFormatRun> oldRuns;
    ReadTxoText(*m_source, header.size, oldText, oldRuns);
}

// Counts the Escher records whose headers lie in this drawing record and those directly following
// it, so that RewriteDrawing can hand out the same number from the edited tree. The source
// position is restored at the end.
int CExporter::CountDrawingRecords()
{
    const std::int64_t start = m_source->GetPosition();
    std::string bytes;
    // Back to this record's own header, so that the loop takes it like the rest. It is accepted
    // whatever its type.
    m_source->Seek(start - recordHeaderSize);
    for (bool first = true; m_source->BytesRemaining() >= recordHeaderSize; first = false)
    {
        const std::int64_t at = m_source->GetPosition();
        const CRecordHeader header = ReadRecordHeader(*m_source);
        if (!first && header.type != RecordType::MSODRAWING && header.type != RecordType::CONTINUE)
        {
            m_source->Seek(at);
            break;
        }
        const size_t from = bytes.size();
        bytes.resize(from + static_cast<size_t>(header.size));
        m_source->Read(bytes.data() + from, header.size);
    }
    m_source->Seek(start);
    int count = 0;
    // Quillex::recordHeaderSize is the Escher header, not the workbook's recordHeaderSize used
    // above. A container is passed by its header alone, so its children are counted; other records
    // are passed with their content. A container holding two atoms counts as 3.
    for (size_t at = 0; at + Quillex::recordHeaderSize <= bytes.size(); ++count)
    {
        const unsigned word = static_cast<unsigned char>(bytes[at]);
        const std::uint32_t length = static_cast<unsigned char>(bytes[at + 4]) | static_cast<unsigned char>(bytes[at + 5]) << 8 |
                                     static_cast<unsigned char>(bytes[at + 6]) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 7])) << 24;
        at += Quillex::recordHeaderSize;
        if ((word & 0xF) != Quillex::containerVersion)
            at += length;
    }
    return count;
}

// Gives shapes their texts in document order. Only a shape that already has text uses up a block:
// of three shapes with the second empty, the first and third get blocks one and two. block is
// shared by the whole recursion, and when it runs out the remaining shapes keep their text.
void CExporter::SetShapeTexts(Quillex::CRecord& record, Text::IBlock*& block)
{
    if (!block)
        return;
    if (record.GetType() == shapeContainerType)
    {
        if (!Quillex::GetShapeText(record).IsEmpty())
        {
            Korv::CPtr<Text::ITextRange> range = GetTextRange(block);
            Quillex::SetShapeText(record, GetRangeText(m_document.Get(), range.Get()));
            block = block->GetNext();
        }
        return;
    }
    for (Quillex::CRecord* child = record.GetFirstChild(); child && block; child = child->GetNext())
        SetShapeTexts(*child, block);
}

// One drawing tree may be spread over several MSODRAWING records with other records between them.
// The first call reads and edits the whole tree; each call then writes its share, and
// m_nextDrawingRecord remembers where the next one goes on. A drawing that was not collected is
// copied unchanged.
void CExporter::RewriteDrawing(const CRecordHeader& header)
{
    const std::int64_t offset = m_source->GetPosition();
    const bool known = m_drawings.count(offset) != 0;
    if (known && m_nextDrawingRecord)
        KORV_INTERNAL_ERROR();
    if (!known && !m_nextDrawingRecord)
    {
        CopyRecord(header);
        return;
    }
    // Counted on the source's bytes, before anything is skipped, because edited texts can change
    // lengths but not the number of records.
    const int count = CountDrawingRecords();
    if (!m_nextDrawingRecord)
    {
        int gathered = 0;
        m_drawing = ReadDrawing(*m_source, gathered);
        // ReadDrawing has moved the source to gather the tree, and the skipping below starts from
        // this record's body.
        m_source->Seek(offset);
        Text::IBlock* block = m_drawings[offset]->GetFirstChild();
        SetShapeTexts(*m_drawing, block);
        m_nextDrawingRecord = m_drawing.get();
    }
    // Pass over this record and the drawing records that follow it in the source.
    m_source->Skip(header.size);
    while (m_source->BytesRemaining() >= recordHeaderSize)
    {
        const std::int64_t at = m_source->GetPosition();
        const CRecordHeader next = ReadRecordHeader(*m_source);
        if (next.type != RecordType::MSODRAWING && next.type != RecordType::CONTINUE)
        {
            m_source->Seek(at);
            break;
        }
        m_source->Skip(next.size);
    }
    // The next count records of the tree, depth first: containers by their header alone.
    Korv::CMemoryFile file;
    {
        Korv::CArchive ar(&file, Korv::CArchive::store, 4096);
        for (int i = 0; i < count && m_nextDrawingRecord; ++i)
        {
            Quillex::CRecord* record = m_nextDrawingRecord;
            if (record->GetFirstChild())
                ar << record->GetHeaderWord() << static_cast<std::uint32_t>(record->GetLength());
            else
                record->Write(ar);
            if (record->GetFirstChild())
                m_nextDrawingRecord = record->GetFirstChild();
            else
            {
                // A record without children is followed by its sibling, or by that of the nearest
                // ancestor that has one. After the last child of A comes A's sibling B; past the
                // root nothing is left and the tree is done.
                Quillex::CRecord* up = record;
                while (up && !up->GetNext())
                    up = up->GetParent();
                m_nextDrawingRecord = up ? up->GetNext() : nullptr;
            }
        }
    }
    // With the tree finished, the next MSODRAWING is again judged by its own offset.
    if (!m_nextDrawingRecord)
        m_drawing.reset();
    file.Seek(0, Korv::CBaseFile::begin);
    const Korv::CString bytes = file.ReadAll();
    int type = header.type;
    // The first piece keeps the type of the source record and further ones become CONTINUE, so two
    // and a half times maxRecordBody makes three records. The test for 0 lets an empty share still
    // write one record with an empty body.
    for (int at = 0; at < bytes.Length() || at == 0; at += maxRecordBody, type = RecordType::CONTINUE)
    {
        const int n = std::min(maxRecordBody, bytes.Length() - at);
        WriteHeader(type, n);
        m_target->Write(bytes.Bytes() + at, n);
        if (bytes.Length() == 0)
            break;
    }
}
} // namespace Xls
