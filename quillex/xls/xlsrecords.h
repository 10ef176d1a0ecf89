// The record layer of the workbook stream: record headers, the ways a value goes on in CONTINUE
// records, the string forms, shared strings with their runs and phonetic data, text-box texts, the
// gathering of a drawing spread over several records, cell values stored as numbers, and the
// FONT and XF records.
//
// Nothing read is trusted: a body longer than the bytes left in the stream, a value longer than
// its record, or a missing CONTINUE is "ERR_QLX_FILE_CORRUPT" before anything is allocated for it.
#pragma once

#include "general/spreadsheetvalues.h"
#include "officeart/records.h"

#include <korv/archive.h>
#include <korv/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Xls
{
namespace RecordType
{
inline constexpr int FORMULA = 0x0006;
inline constexpr int EOF_ = 0x000A;
inline constexpr int DATE1904 = 0x0022;
inline constexpr int FILEPASS = 0x002F;
inline constexpr int FONT = 0x0031;
inline constexpr int CONTINUE = 0x003C;
inline constexpr int BOUNDSHEET = 0x0085;
inline constexpr int PALETTE = 0x0092;
inline constexpr int MULRK = 0x00BD;
inline constexpr int MULBLANK = 0x00BE;
inline constexpr int XF = 0x00E0;
inline constexpr int MSODRAWING = 0x00EC;
inline constexpr int SST = 0x00FC;
inline constexpr int LABELSST = 0x00FD;
inline constexpr int EXTSST = 0x00FF;
inline constexpr int TXO = 0x01B6;
inline constexpr int BLANK = 0x0201;
inline constexpr int NUMBER = 0x0203;
inline constexpr int BOOLERR = 0x0205;
inline constexpr int STRING = 0x0207;
inline constexpr int INDEX = 0x020B;
inline constexpr int RK = 0x027E;
inline constexpr int FORMAT = 0x041E;
inline constexpr int BOF = 0x0809;
inline constexpr int SERIESTEXT = 0x100D;
} // namespace RecordType

inline constexpr int substreamGlobals = 0x0005;
inline constexpr int substreamWorksheet = 0x0010;
inline constexpr int substreamChart = 0x0020;

inline constexpr int recordHeaderSize = 4;
inline constexpr int maxRecordBody = 8224;
inline constexpr int maxRecordSize = maxRecordBody + recordHeaderSize; // 8228
inline constexpr int bofBodySize = 16;
// Substreams (a chart in a worksheet) nest at most this deep.
inline constexpr int maxSubstreamDepth = 64;

// Raises "ERR_QLX_FILE_CORRUPT" unless the condition holds.
void CheckData(bool condition);

struct CRecordHeader
{
    int type = 0;
    int size = 0;
};

// Reads a header whose body must lie within the stream.
CRecordHeader ReadRecordHeader(Korv::CArchive& ar);
// The next header, which must be a CONTINUE; its size becomes the remaining count.
void ReadContinueHeader(Korv::CArchive& ar, int& remaining);
// Skips records up to and including the EOF of the current substream; nested BOFs skip theirs.
// depth counts the substreams already open around this one.
void SkipSubstream(Korv::CArchive& ar, int depth = 1);
// Skips a record's body (its header just read) and the CONTINUE records that follow it.
void SkipRecordAndContinues(Korv::CArchive& ar, const CRecordHeader& header);

// Reads within a record: remaining is the bytes left in it and shrinks with every read.
std::uint8_t ReadU8(Korv::CArchive& ar, int& remaining);
std::uint16_t ReadU16(Korv::CArchive& ar, int& remaining);
std::uint32_t ReadU32(Korv::CArchive& ar, int& remaining);
void SkipBytes(Korv::CArchive& ar, int count, int& remaining);

// The string forms. The record-bounded readers take the bytes left in the record.
Korv::CUnicodeString ReadStringChars(Korv::CArchive& ar, int count, int& remaining);
Korv::CUnicodeString ReadShortString(Korv::CArchive& ar, int& remaining);
Korv::CUnicodeString ReadString(Korv::CArchive& ar, int& remaining);
// A flags byte, then characters filling the rest of a record of the given size (at least 1).
Korv::CUnicodeString ReadRecordString(Korv::CArchive& ar, int size);

bool NeedsWideChars(const Korv::CUnicodeString& text, int from = 0, int count = -1);
int GetShortStringSize(const Korv::CUnicodeString& text);
void WriteShortString(const Korv::CUnicodeString& text, Korv::CArchive& ar);
void WriteFlaggedChars(const Korv::CUnicodeString& text, Korv::CArchive& ar);

// A STRING record (the string result of the FORMULA read last) with its CONTINUE records.
Korv::CUnicodeString ReadStringRecord(Korv::CArchive& ar);
// The archive just behind the 6-byte cell header of a FORMULA, remaining the body bytes left.
Korv::CUnicodeString GetFormulaValueText(int remaining, const Quillex::CCellNumberFormat& format, Korv::CArchive& ar);
Korv::CUnicodeString GetRkValueText(std::uint32_t rk, const Quillex::CCellNumberFormat& format);
double GetRkValue(std::uint32_t rk);
// The texts of a boolean and of an error value in a cell.
Korv::CUnicodeString GetBooleanText(bool value);
Korv::CUnicodeString GetErrorText();

struct CFormatRun
{
    std::uint16_t ich = 0;
    std::uint16_t ifnt = 0;
    bool operator==(const CFormatRun&) const = default;
};

// One shared string.
class CSstEntry
{
public:
    static constexpr int maxTextLength = 32767;

    CSstEntry() = default;
    // An entry made from a document text, cut to maxTextLength characters.
    explicit CSstEntry(const Korv::CUnicodeString& text);

    // Reads an entry; remaining is the bytes left in the current record, in and out.
    void Read(Korv::CArchive& ar, int& remaining);
    // Writes the entry into the record that starts at recordStart, going on in CONTINUE records;
    // answers the start of the record it ended in.
    std::int64_t Write(Korv::CArchive& ar, std::int64_t recordStart) const;
    // The bytes before the characters: count, flags, run count, extended length.
    int GetHeaderSize() const;
    bool IsEqual(const CSstEntry& other) const;

    Korv::CUnicodeString text;
    std::vector<CFormatRun> runs;
    Korv::CString extendedData;
    std::uint8_t keptFlags = 0;
};

// Closes the record that starts at recordStart (its size written back) and opens a CONTINUE;
// answers the new record's start.
std::int64_t StartContinue(Korv::CArchive& ar, std::int64_t recordStart);

// A TXO body of the given size with its text and run CONTINUE records.
void ReadTxoText(Korv::CArchive& ar, int size, Korv::CUnicodeString& text, std::vector<CFormatRun>& runs);

// The archive just behind an MSODRAWING header: gathers the drawing from this and the following
// MSODRAWING and CONTINUE records, parses it, and seeks back behind this record's body.
// recordCount is the number of records whose bodies went into it.
std::unique_ptr<Quillex::CRecord> ReadDrawing(Korv::CArchive& ar, int& recordCount);

std::uint32_t ReverseCrc32(const void* data, int length);

class CFontRecord
{
public:
    static constexpr int fixedSize = 14;

    std::uint16_t GetHeight() const { return Word(0); }
    std::uint16_t GetOptions() const { return Word(2); }
    std::uint16_t GetColorIndex() const { return Word(4); }
    std::uint16_t GetWeight() const { return Word(6); }
    std::uint16_t GetEscapement() const { return Word(8); }
    std::uint8_t GetUnderline() const { return fixed[10]; }
    void SetWord(int offset, std::uint16_t value);
    std::uint16_t Word(int offset) const
    {
        return static_cast<std::uint16_t>(fixed[static_cast<size_t>(offset)] | fixed[static_cast<size_t>(offset) + 1] << 8);
    }

    bool IsEqual(const CFontRecord& other) const { return fixed == other.fixed && name == other.name; }
    std::uint32_t GetHash() const { return ReverseCrc32(fixed.data(), fixedSize); }

    std::array<std::uint8_t, fixedSize> fixed{};
    Korv::CUnicodeString name;
};

class CXfRecord
{
public:
    static constexpr int size = 20;
    static constexpr int noParent = 0xFFF;

    std::uint16_t Word(int offset) const
    {
        return static_cast<std::uint16_t>(bytes[static_cast<size_t>(offset)] | bytes[static_cast<size_t>(offset) + 1] << 8);
    }
    std::uint32_t Long(int offset) const { return Word(offset) | static_cast<std::uint32_t>(Word(offset + 2)) << 16; }
    void SetWord(int offset, std::uint16_t value);
    int GetFontIndex() const { return Word(0); }
    int GetFormatId() const { return Word(2); }
    int GetParent() const { return Word(4) >> 4; }

    bool IsEqual(const CXfRecord& other) const { return bytes == other.bytes; }
    std::uint32_t GetHash() const { return ReverseCrc32(bytes.data(), size); }

    std::array<std::uint8_t, size> bytes{};
};
} // namespace Xls
