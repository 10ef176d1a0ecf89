/*
 * Reads and writes the building blocks of workbook records: headers, strings, cell values, shared
 * string entries, text box texts and drawings spread over several records. Many readers take the
 * number of body bytes left by reference, check it before reading and lower it, so damage shows
 * before a read leaves the record. Long data goes on in CONTINUE records, where characters start
 * with a new width flag but formatting runs and extended data do not. On the writing side a record
 * is opened with size zero and patched once its end is known, so the archive must allow seeking.
 */
#include "xls/xlsrecords.h"

#include "general/memoryfilebuffer.h"
#include "officeart/escherfactory.h"

#include <base64coder.h>
#include <quillex/errors.h>

#include <korv/exception.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace Xls
{
using Korv::CUnicodeString;

namespace
{
const Korv::CMessage formulaErrorMessage{u"MSG_QLX_XLS_FORMULA_ERROR"};

// The archive writes as many bytes as the operand's type has, so the cast is what makes this a
// two-byte field. Higher bits are dropped.
void PutU16(Korv::CArchive& ar, int value)
{
    ar << static_cast<std::uint16_t>(value);
}

// count characters of the given width appended to text; the caller checked they are there.
void ReadChars(Korv::CArchive& ar, int count, bool wide, CUnicodeString& text)
{
    std::u16string& out = text.Std();
    if (wide)
        for (int i = 0; i < count; ++i)
        {
            std::uint16_t c = 0;
            ar >> c;
            out += static_cast<char16_t>(c);
        }
    else
        for (int i = 0; i < count; ++i)
        {
            // A one-byte character is the low half of its UTF-16 unit, so widening it is the whole
            // conversion: 0xE9 becomes U+00E9.
            std::uint8_t c = 0;
            ar >> c;
            out += static_cast<char16_t>(c);
        }
}

// The caller decides the width for the same range with NeedsWideChars. Written narrow, a character
// above 0xFF would lose its high byte.
void WriteChars(const CUnicodeString& text, int from, int count, bool wide, Korv::CArchive& ar)
{
    for (int i = from; i < from + count; ++i)
        if (wide)
            ar << static_cast<std::uint16_t>(text[i]);
        else
            ar << static_cast<std::uint8_t>(text[i]);
}

// Fills in the size field, two bytes into the header, and returns the archive to the record's end.
// The size leaves out the 4-byte header: a record begun at 100 with the archive now at 150 gets
// 46.
void PatchRecordSize(Korv::CArchive& ar, std::int64_t recordStart)
{
    const std::int64_t end = ar.GetPosition();
    const std::int64_t size = end - recordStart - recordHeaderSize;
    if (size < 0 || size > maxRecordBody)
        KORV_INTERNAL_ERROR();
    ar.Seek(recordStart + 2);
    PutU16(ar, static_cast<int>(size));
    ar.Seek(end);
}
} // namespace

// Callers read on right after the call without testing a result, so they rely on a failed check
// not returning.
void CheckData(bool condition)
{
    if (!condition)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
}

// On return the whole body is known to lie within the stream, so a caller can skip the given size
// without another check.
CRecordHeader ReadRecordHeader(Korv::CArchive& ar)
{
    CheckData(ar.BytesRemaining() >= recordHeaderSize);
    std::uint16_t type = 0;
    std::uint16_t size = 0;
    ar >> type >> size;
    CheckData(size <= ar.BytesRemaining());
    return {type, size};
}

// The old count is overwritten, so this is for a body that is used up. The new body may be empty;
// callers that need a byte from it check for that themselves.
void ReadContinueHeader(Korv::CArchive& ar, int& remaining)
{
    const CRecordHeader header = ReadRecordHeader(ar);
    CheckData(header.type == RecordType::CONTINUE);
    remaining = header.size;
}

// Starts behind the body of the substream's BOF and ends behind its matching EOF. Nested
// substreams are skipped by recursion, and the depth limit keeps a damaged file with endless BOF
// records from exhausting the stack.
void SkipSubstream(Korv::CArchive& ar, int depth)
{
    CheckData(depth <= maxSubstreamDepth);
    for (;;)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        if (header.type == RecordType::BOF)
        {
            ar.Skip(header.size);
            SkipSubstream(ar, depth + 1);
            continue;
        }
        ar.Skip(header.size);
        if (header.type == RecordType::EOF_)
            return;
    }
}

void SkipRecordAndContinues(Korv::CArchive& ar, const CRecordHeader& header)
{
    ar.Skip(header.size);
    while (ar.BytesRemaining() >= recordHeaderSize)
    {
        const std::int64_t start = ar.GetPosition();
        const CRecordHeader next = ReadRecordHeader(ar);
        if (next.type != RecordType::CONTINUE)
        {
            // The header just read belongs to the next record, so the archive goes back for the
            // caller's loop to read it.
            ar.Seek(start);
            return;
        }
        ar.Skip(next.size);
    }
}

namespace
{
template <class T> T ReadValue(Korv::CArchive& ar, int& remaining)
{
    CheckData(remaining >= static_cast<int>(sizeof(T)));
    T v = 0;
    ar >> v;
    remaining -= static_cast<int>(sizeof(T));
    return v;
}
} // namespace

std::uint8_t ReadU8(Korv::CArchive& ar, int& remaining)
{
    return ReadValue<std::uint8_t>(ar, remaining);
}

std::uint16_t ReadU16(Korv::CArchive& ar, int& remaining)
{
    return ReadValue<std::uint16_t>(ar, remaining);
}

std::uint32_t ReadU32(Korv::CArchive& ar, int& remaining)
{
    return ReadValue<std::uint32_t>(ar, remaining);
}

void SkipBytes(Korv::CArchive& ar, int count, int& remaining)
{
    CheckData(count >= 0 && remaining >= count);
    ar.Skip(count);
    remaining -= count;
}

// Reads the flags byte and then count characters, which must all lie in the current record since
// no CONTINUE is followed here. Three wide characters take 7 bytes from remaining: one for the
// flags and six for the text.
CUnicodeString ReadStringChars(Korv::CArchive& ar, int count, int& remaining)
{
    const bool wide = (ReadU8(ar, remaining) & 1) != 0;
    const int bytes = wide ? 2 * count : count;
    CheckData(count >= 0 && bytes <= remaining);
    CUnicodeString text;
    text.Std().reserve(static_cast<size_t>(count));
    ReadChars(ar, count, wide, text);
    remaining -= bytes;
    return text;
}

CUnicodeString ReadShortString(Korv::CArchive& ar, int& remaining)
{
    const int count = ReadU8(ar, remaining);
    return ReadStringChars(ar, count, remaining);
}

CUnicodeString ReadString(Korv::CArchive& ar, int& remaining)
{
    const int count = ReadU16(ar, remaining);
    return ReadStringChars(ar, count, remaining);
}

// No length is stored, so the characters fill the rest of the record. A wide body of 6 bytes has 5
// after the flag, giving 2 characters and one byte to skip.
CUnicodeString ReadRecordString(Korv::CArchive& ar, int size)
{
    CheckData(size >= 1);
    int remaining = size;
    const bool wide = ReadU8(ar, remaining) == 1;
    const int count = wide ? remaining / 2 : remaining;
    CUnicodeString text;
    text.Std().reserve(static_cast<size_t>(count));
    ReadChars(ar, count, wide, text);
    remaining -= wide ? 2 * count : count;
    ar.Skip(remaining); // an odd byte after 2-byte characters
    return text;
}

// A negative count means up to the end of the text, and a range that runs past the end is cut
// there.
bool NeedsWideChars(const CUnicodeString& text, int from, int count)
{
    const int end = count < 0 ? text.Length() : std::min(text.Length(), from + count);
    for (int i = from; i < end; ++i)
        if (text[i] > 0xFF)
            return true;
    return false;
}

// Has to agree with WriteShortString on the cut at 255 characters, the most a one-byte count can
// hold, and on the width. 300 narrow characters give 257 bytes; one character above 0xFF among the
// first 255 makes it 512.
int GetShortStringSize(const CUnicodeString& text)
{
    const int n = std::min(text.Length(), 255);
    return NeedsWideChars(text, 0, n) ? 2 + 2 * n : 2 + n;
}

void WriteShortString(const CUnicodeString& text, Korv::CArchive& ar)
{
    const int n = std::min(text.Length(), 255);
    const bool wide = NeedsWideChars(text, 0, n);
    ar << static_cast<std::uint8_t>(n) << static_cast<std::uint8_t>(wide ? 1 : 0);
    WriteChars(text, 0, n, wide, ar);
}

// The length is not written, so a reader needs it from elsewhere in the record.
void WriteFlaggedChars(const CUnicodeString& text, Korv::CArchive& ar)
{
    const bool wide = NeedsWideChars(text);
    ar << static_cast<std::uint8_t>(wide ? 1 : 0);
    WriteChars(text, 0, text.Length(), wide, ar);
}

// Called after a formula's record, and passes over other records that stand before the STRING. The
// archive ends behind the last record that supplied characters.
CUnicodeString ReadStringRecord(Korv::CArchive& ar)
{
    CRecordHeader header = ReadRecordHeader(ar);
    while (header.type != RecordType::STRING)
    {
        // A formula's string comes before its substream ends; past that the file is damaged.
        CheckData(header.type != RecordType::EOF_ && header.type != RecordType::BOF);
        ar.Skip(header.size);
        header = ReadRecordHeader(ar);
    }
    int remaining = header.size;
    const int count = ReadU16(ar, remaining);
    bool wide = (ReadU8(ar, remaining) & 1) != 0;
    CUnicodeString text;
    for (;;)
    {
        const int n = std::min(count - text.Length(), wide ? remaining / 2 : remaining);
        ReadChars(ar, n, wide, text);
        remaining -= wide ? 2 * n : n;
        ar.Skip(remaining);
        if (text.Length() >= count)
            return text;
        // The text is still short of its count, so it goes on in the next CONTINUE that is not
        // empty. That record's first byte sets the width anew, so one string can mix narrow and
        // wide pieces.
        for (;;)
        {
            header = ReadRecordHeader(ar);
            if (header.type == RecordType::CONTINUE && header.size > 0)
                break;
            CheckData(header.type != RecordType::EOF_ && header.type != RecordType::BOF);
            ar.Skip(header.size);
        }
        remaining = header.size;
        wide = (ReadU8(ar, remaining) & 1) != 0;
    }
}

CUnicodeString GetBooleanText(bool value)
{
    return Korv::UnicodeStr(value);
}

CUnicodeString GetErrorText()
{
    return formulaErrorMessage.UnicodeStr();
}

// Expects the archive at the 8-byte result, with remaining counted from there. The rest of the
// record is skipped before the result is looked at, because a string result is held in a later
// record. In that case the archive ends beyond the formula, which callers must allow for when they
// seek.
CUnicodeString GetFormulaValueText(int remaining, const Quillex::CCellNumberFormat& format, Korv::CArchive& ar)
{
    CheckData(remaining >= 8);
    std::uint8_t result[8];
    ar.Read(result, 8);
    ar.Skip(remaining - 8);
    // Two 0xFF bytes at the top would make the double a NaN, so the mark cannot be confused with
    // an ordinary number. Byte 0 then gives the kind of result, and byte 2 the value of a boolean.
    if (result[6] == 0xFF && result[7] == 0xFF)
    {
        switch (result[0])
        {
        case 0:
            return ReadStringRecord(ar);
        case 1:
            return GetBooleanText(result[2] != 0);
        case 2:
            return GetErrorText();
        default:
            return {};
        }
    }
    double value = 0;
    std::memcpy(&value, result, sizeof value);
    return Quillex::FormatSpreadsheetValue(format, value);
}

// Bit 1 tells a signed 30-bit integer from the top 30 bits of a double, and bit 0 asks for a
// hundredth of it. 0x134B has both bits set: shifted right by 2 it is 1234, so the value is 12.34.
// 0x3FF00000 has neither and gives 1.0.
double GetRkValue(std::uint32_t rk)
{
    double value = 0;
    if (rk & 2)
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    else
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & ~3u) << 32);
    // The two forms can differ in the last bit. Dividing a whole number by 100 gives the double
    // nearest to the decimal value, which multiplying by 0.01 does not ensure.
    if (rk & 1)
        value = (rk & 2) ? value / 100 : value * 0.01;
    return value;
}

CUnicodeString GetRkValueText(std::uint32_t rk, const Quillex::CCellNumberFormat& format)
{
    return Quillex::FormatSpreadsheetValue(format, GetRkValue(rk));
}

CSstEntry::CSstEntry(const CUnicodeString& text) : text(text.Left(maxTextLength))
{
}

// Entries follow one another without regard to record borders, so remaining is carried from one
// call to the next and an entry may begin in a new CONTINUE.
void CSstEntry::Read(Korv::CArchive& ar, int& remaining)
{
    if (remaining == 0)
        ReadContinueHeader(ar, remaining);
    const int count = ReadU16(ar, remaining);
    CheckData(remaining > 0); // the flags byte is in the same record
    const std::uint8_t flags = ReadU8(ar, remaining);
    // The bits for width, extended data and runs are cleared because Write sets them again from
    // the content. Other bits are kept and written back as they were.
    keptFlags = flags & ~0x0D;
    int runCount = 0;
    std::uint32_t extendedLength = 0;
    if (flags & 0x08)
        runCount = ReadU16(ar, remaining);
    if (flags & 0x04)
        extendedLength = ReadU32(ar, remaining);
    bool wide = (flags & 0x01) != 0;

    text.Empty();
    // A character takes at least one byte, so the bytes left in the stream bound the reservation
    // however large the stored count is.
    text.Std().reserve(static_cast<size_t>(std::min<std::int64_t>(count, ar.BytesRemaining() + remaining)));
    while (text.Length() < count)
    {
        if (remaining == 0)
        {
            ReadContinueHeader(ar, remaining);
            CheckData(remaining > 0);
            wide = ReadU8(ar, remaining) != 0;
        }
        // A wide character is not split between records, so a single byte left over is damage.
        // Without the check n would be 0 and the loop would not end.
        CheckData(!wide || remaining >= 2);
        const int n = std::min(count - text.Length(), wide ? remaining / 2 : remaining);
        ReadChars(ar, n, wide, text);
        remaining -= wide ? 2 * n : n;
    }

    runs.clear();
    CheckData(static_cast<std::int64_t>(runCount) * 4 <= remaining + ar.BytesRemaining());
    runs.reserve(static_cast<size_t>(runCount));
    for (int i = 0; i < runCount; ++i)
    {
        // Unlike characters, runs that go on in a CONTINUE have no flags byte before them. The
        // four bytes of a run must lie in one record.
        if (remaining == 0)
            ReadContinueHeader(ar, remaining);
        CheckData(remaining >= 4);
        CFormatRun run;
        run.ich = ReadU16(ar, remaining);
        run.ifnt = ReadU16(ar, remaining);
        runs.push_back(run);
    }

    extendedData.Empty();
    // Checked before the buffer grows, so a false length cannot ask for more memory than the
    // stream has bytes.
    CheckData(extendedLength <= static_cast<std::uint64_t>(remaining + ar.BytesRemaining()));
    std::string& ext = extendedData.Std();
    while (ext.size() < extendedLength)
    {
        if (remaining == 0)
        {
            ReadContinueHeader(ar, remaining);
            CheckData(remaining > 0);
        }
        const int n = static_cast<int>(std::min<std::uint64_t>(extendedLength - ext.size(), static_cast<std::uint64_t>(remaining)));
        const size_t at = ext.size();
        ext.resize(at + static_cast<size_t>(n));
        ar.Read(ext.data() + at, n);
        remaining -= n;
    }
}

// Counts the two-byte length and the flags byte, then two bytes for a run count and four for an
// extended length when present. It must match what Write puts before the characters, because Write
// takes its room from this.
int CSstEntry::GetHeaderSize() const
{
    return 3 + (runs.empty() ? 0 : 2) + (extendedData.IsEmpty() ? 0 : 4);
}

// Appends the entry to the open record that began at recordStart and returns the start of the
// record open afterwards, which the next entry needs. The caller must leave room for the entry's
// header, and the size of the last record is still to be patched.
std::int64_t CSstEntry::Write(Korv::CArchive& ar, std::int64_t recordStart) const
{
    const int length = text.Length();
    int room = static_cast<int>(recordStart + maxRecordSize - ar.GetPosition()) - GetHeaderSize();
    if (room < 0)
        KORV_INTERNAL_ERROR();
    // Width is judged over what would fit as single bytes, and the piece is halved if that range
    // needs wide characters. With room for 11 bytes and a character above 0xFF at index 8, five
    // characters are written wide and the rest goes to a CONTINUE.
    int n = std::min(room, length);
    bool wide = NeedsWideChars(text, 0, n);
    if (wide)
        n = std::min(room / 2, length);
    std::uint8_t flags = keptFlags;
    if (!runs.empty())
        flags |= 0x08;
    if (!extendedData.IsEmpty())
        flags |= 0x04;
    if (wide)
        flags |= 0x01;
    PutU16(ar, length);
    ar << flags;
    if (!runs.empty())
        PutU16(ar, static_cast<int>(runs.size()));
    if (!extendedData.IsEmpty())
        ar << static_cast<std::uint32_t>(extendedData.Length());
    WriteChars(text, 0, n, wide, ar);
    int i = n;
    while (i < length)
    {
        recordStart = StartContinue(ar, recordStart);
        // One byte is set aside for the width flag that opens each continued piece of text.
        room = static_cast<int>(recordStart + maxRecordSize - 1 - ar.GetPosition());
        n = std::min(room, length - i);
        wide = NeedsWideChars(text, i, n);
        if (wide)
            n = std::min(room / 2, length - i);
        ar << static_cast<std::uint8_t>(wide ? 1 : 0);
        WriteChars(text, i, n, wide, ar);
        i += n;
    }
    for (const CFormatRun& run : runs)
    {
        // The reader rejects a run split between records, so with fewer than four bytes left a new
        // CONTINUE is started.
        if (recordStart + maxRecordSize - ar.GetPosition() < 4)
            recordStart = StartContinue(ar, recordStart);
        PutU16(ar, run.ich);
        PutU16(ar, run.ifnt);
    }
    int written = 0;
    while (written < extendedData.Length())
    {
        int left = static_cast<int>(recordStart + maxRecordSize - ar.GetPosition());
        // Extended data may break at any byte, so the record is filled completely before the next
        // one is opened.
        if (left == 0)
        {
            recordStart = StartContinue(ar, recordStart);
            left = maxRecordBody;
        }
        const int k = std::min(left, extendedData.Length() - written);
        ar.Write(extendedData.Bytes() + written, k);
        written += k;
    }
    return recordStart;
}

bool CSstEntry::IsEqual(const CSstEntry& other) const
{
    return text == other.text && runs.size() == other.runs.size() &&
           extendedData.Length() == other.extendedData.Length() && keptFlags == other.keptFlags &&
           runs == other.runs && extendedData.Std() == other.extendedData.Std();
}

// Closes the record at recordStart by patching its size, then opens a CONTINUE whose size stays
// zero until it is patched in turn. The returned offset must replace the caller's old one, or the
// wrong header would be patched later.
std::int64_t StartContinue(Korv::CArchive& ar, std::int64_t recordStart)
{
    PatchRecordSize(ar, recordStart);
    const std::int64_t start = ar.GetPosition();
    PutU16(ar, RecordType::CONTINUE);
    PutU16(ar, 0);
    return start;
}

// Starts behind the TXO header and also consumes the CONTINUE records with the characters and the
// runs. With a count of zero it expects none of them and returns after the TXO body.
void ReadTxoText(Korv::CArchive& ar, int size, CUnicodeString& text, std::vector<CFormatRun>& runs)
{
    int remaining = size;
    SkipBytes(ar, 10, remaining);
    const int count = ReadU16(ar, remaining);
    // The field holds a length in bytes, and a run takes 8 here: 16 bytes mean 2 runs.
    const int runCount = ReadU16(ar, remaining) / 8;
    ar.Skip(remaining);
    text.Empty();
    runs.clear();
    if (count == 0)
        return;
    while (text.Length() < count)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        CheckData(header.type == RecordType::CONTINUE && header.size > 0);
        const std::int64_t end = ar.GetPosition() + header.size;
        const CUnicodeString piece = ReadRecordString(ar, header.size);
        text += piece.Left(count - text.Length());
        ar.Seek(end);
    }
    runs.reserve(static_cast<size_t>(std::min<std::int64_t>(runCount, ar.BytesRemaining() / 8)));
    int read = 0;
    while (read < runCount)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        CheckData(header.type == RecordType::CONTINUE && header.size > 0);
        for (int i = 0; i < header.size / 8; ++i, ++read)
        {
            std::uint16_t ich = 0;
            std::uint16_t ifnt = 0;
            ar >> ich >> ifnt;
            ar.Skip(4);
            // Surplus runs are still read, to keep the archive in step with the record, but are
            // not kept.
            if (read < runCount)
                runs.push_back({ich, ifnt});
        }
        ar.Skip(header.size % 8);
    }
}

// Gathers a drawing whose bytes are spread over several records and parses it as one tree. The
// archive must stand right behind the first record's header. recordCount receives the number of
// records that supplied bytes, the first included, so that the caller can tell which later ones
// are already used.
std::unique_ptr<Quillex::CRecord> ReadDrawing(Korv::CArchive& ar, int& recordCount)
{
    const std::int64_t headerStart = ar.GetPosition() - recordHeaderSize;
    ar.Seek(headerStart);
    const CRecordHeader first = ReadRecordHeader(ar);
    CheckData(first.size >= Quillex::recordHeaderSize);
    const std::int64_t firstEnd = ar.GetPosition() + first.size;
    std::uint16_t word = 0;
    std::uint16_t type = 0;
    std::uint32_t length = 0;
    ar >> word >> type >> length;
    CheckData((word & 0xF) == Quillex::containerVersion);
    // The sum is made in 64 bits because a length near the 32-bit limit would wrap. The check
    // after it adds the header size to the bytes left, as that header has just been read.
    const std::uint64_t total = static_cast<std::uint64_t>(length) + Quillex::recordHeaderSize;
    // The drawing's bytes must all be in the rest of the stream.
    CheckData(total <= static_cast<std::uint64_t>(ar.BytesRemaining()) + Quillex::recordHeaderSize);

    ar.Seek(headerStart);
    std::string buffer;
    buffer.reserve(static_cast<size_t>(total));
    recordCount = 0;
    while (buffer.size() < total)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        CheckData(header.type != RecordType::EOF_);
        if (header.type == RecordType::CONTINUE || header.type == RecordType::MSODRAWING)
        {
            CheckData(buffer.size() + static_cast<size_t>(header.size) <= total);
            const size_t at = buffer.size();
            buffer.resize(at + static_cast<size_t>(header.size));
            ar.Read(buffer.data() + at, header.size);
            ++recordCount;
        }
        else if (header.type == RecordType::TXO)
        {
            CUnicodeString text;
            std::vector<CFormatRun> runs;
            // The text is thrown away here, but its CONTINUE records must be consumed with it.
            // Otherwise the loop would take them for bytes of the drawing.
            ReadTxoText(ar, header.size, text, runs);
        }
        else if (header.type == RecordType::BOF)
        {
            ar.Skip(header.size);
            SkipSubstream(ar, 2);
        }
        else
            ar.Skip(header.size);
    }

    Quillex::CMemoryFileBuffer file(buffer.data(), static_cast<int>(buffer.size()));
    Korv::CArchive tree(&file, Korv::CArchive::load);
    std::unique_ptr<Quillex::CRecord> root = Quillex::ReadRecord(tree, &Quillex::CEscherFactory::Get());
    CheckData(root != nullptr);
    // Only the first record counts as read for the caller, which can then still meet the text
    // boxes and charts that stand between the drawing's pieces.
    ar.Seek(firstEnd);
    return root;
}

// Runs the library's CRC from zero and returns it with its bytes in reverse order: 0x12345678
// becomes 0x78563412.
std::uint32_t ReverseCrc32(const void* data, int length)
{
    unsigned crc = 0;
    ::Crc32Update(crc, data, static_cast<unsigned>(length));
    const std::uint32_t c = crc;
    return (c >> 24) | ((c >> 8) & 0xFF00) | ((c << 8) & 0xFF0000) | (c << 24);
}

// Stores the low byte first, whatever the machine's byte order: 0x0190 becomes 0x90, 0x01. The
// offset is not checked, so it and the byte after it must lie inside the array.
void CFontRecord::SetWord(int offset, std::uint16_t value)
{
    fixed[static_cast<size_t>(offset)] = static_cast<std::uint8_t>(value);
    fixed[static_cast<size_t>(offset) + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Works on the XF's raw bytes in the same low-byte-first order, with the same demand on the
// offset.
void CXfRecord::SetWord(int offset, std::uint16_t value)
{
    bytes[static_cast<size_t>(offset)] = static_cast<std::uint8_t>(value);
    bytes[static_cast<size_t>(offset) + 1] = static_cast<std::uint8_t>(value >> 8);
}
} // namespace Xls
