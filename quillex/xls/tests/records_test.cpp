// The record layer: shared strings across CONTINUE records both ways, the string forms, cell
// values stored as numbers, text-box texts and drawings gathered over several records.
#include "xlstestsupport.h"

#include "officeart/records.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using namespace XlsTests;
using FrameworkTests::ExpectCheck;

// The length counts the bytes behind this 8-byte header. 0x000F in the first word makes a
// container of further records, 0x0000 an atom.
std::string OfficeArtHeader(int word, int type, std::uint32_t length)
{
    return U16(word) + U16(type) + U32(length);
}

// The size covers only the first record's share: the CONTINUE records that follow in the same
// string lie beyond it and bring their own headers.
struct CSstCase
{
    const char* name;
    std::string bytes; // the entry, starting inside an SST record of `size` bytes
    int size;
    std::u16string text;
    std::vector<Xls::CFormatRun> runs;
    std::string extended;
};

TEST(XlsRecordsTest, SharedStringsReadAcrossContinueRecords)
{
    // An entry starts with the character count and the flags: 0x01 for two-byte characters, 0x08
    // for runs, 0x04 for extended data. Characters that go on in a CONTINUE begin with a new flags
    // byte, so the width can change inside a string; runs and extended data go on without one. The
    // sizes follow from the bytes: for the runs 2 + 1 + 2 + 2 + 4 = 11.
    const CSstCase cases[] = {
        {"one-byte characters", U16(3) + U8(0) + "abc", 6, u"abc", {}, ""},
        {"two-byte characters", U16(2) + U8(1) + U16(0x416) + U16(0x44F), 7, u"\u0416\u044F", {}, ""},
        {"width switches to two bytes at the continuation",
         U16(4) + U8(0) + "ab" + Record(RT::CONTINUE, U8(1) + U16(0x416) + U16(0x44F)), 5, u"ab\u0416\u044F", {}, ""},
        {"width switches back to one byte", U16(3) + U8(1) + U16(0x416) + Record(RT::CONTINUE, U8(0) + "xy"), 5,
         u"\u0416xy", {}, ""},
        {"runs, the second starting in the next record",
         U16(2) + U8(0x08) + U16(2) + "ab" + U16(0) + U16(5) + Record(RT::CONTINUE, U16(1) + U16(6)), 11, u"ab",
         {{0, 5}, {1, 6}}, ""},
        {"extended data going on in the next record",
         U16(1) + U8(0x04) + U32(5) + "a" + "xyz" + Record(RT::CONTINUE, "vw"), 11, u"a", {}, "xyzvw"},
    };
    for (const CSstCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBytesArchive bytes(c.bytes);
        // Read counts this down and sets it anew from each CONTINUE it enters, so 0 at the end
        // means that the last record was used up exactly.
        int remaining = c.size;
        Xls::CSstEntry entry;
        entry.Read(bytes.ar, remaining);
        EXPECT_EQ(entry.text.Std(), c.text);
        EXPECT_EQ(entry.runs, c.runs);
        EXPECT_EQ(entry.extendedData.Std(), c.extended);
        EXPECT_EQ(remaining, 0);
        EXPECT_TRUE(bytes.ar.IsEndOfFile());
    }
}

TEST(XlsRecordsTest, DamagedSharedStringsAreRefused)
{
    // The sizes cut the entry at chosen places. With 8 bytes, 2 + 1 + 2 + 1 + 2, the first record
    // ends after a run's position, and half a run may not be completed from the next record. With
    // 2 bytes only the character count is in it, and with 6 the second character loses its high
    // byte.
    const std::pair<const char*, std::pair<std::string, int>> cases[] = {
        {"a run split across the record boundary",
         {U16(1) + U8(0x08) + U16(1) + "a" + U16(0) + Record(RT::CONTINUE, U16(5)), 8}},
        {"characters go on in a record that is no CONTINUE", {U16(3) + U8(0) + "a" + Record(RT::LABELSST, "bc"), 4}},
        {"the stream ends inside the characters", {U16(3) + U8(0) + "a", 4}},
        {"a continuation of size 0", {U16(3) + U8(0) + "a" + Record(RT::CONTINUE, ""), 4}},
        {"the flags byte in the next record", {U16(3) + Record(RT::CONTINUE, U8(0) + "abc"), 2}},
        {"a two-byte character cut by the record", {U16(2) + U8(1) + U16(0x416) + "x" + Record(RT::CONTINUE, "y"), 6}},
        {"extended data longer than the stream", {U16(1) + U8(0x04) + U32(0xFFFFFFFF) + "a", 8}},
    };
    for (const auto& [name, bytesAndSize] : cases)
    {
        SCOPED_TRACE(name);
        CBytesArchive bytes(bytesAndSize.first);
        int remaining = bytesAndSize.second;
        Xls::CSstEntry entry;
        ExpectCheck([&] { entry.Read(bytes.ar, remaining); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
}

// Writes entries as an SST body after an 8-byte head and reads them back.
std::vector<Xls::CSstEntry> WriteAndRead(const std::vector<Xls::CSstEntry>& entries, std::string* written = nullptr)
{
    Korv::CMemoryFile file;
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        // The position of the current record's header; this plus maxRecordSize is where the record
        // has to end.
        std::int64_t start = 0;
        // The size is written as 0 and filled in when StartContinue closes the record. The two
        // counts stay 0, so the reading below goes by the number of entries passed in.
        ar << std::uint16_t(RT::SST) << std::uint16_t(0) << std::uint32_t(0) << std::uint32_t(0);
        for (const Xls::CSstEntry& entry : entries)
        {
            // An entry's header must lie in one record, as the reader refuses a split one. If too
            // little room is left, a new CONTINUE comes first.
            if (start + Xls::maxRecordSize - ar.GetPosition() < entry.GetHeaderSize())
                start = Xls::StartContinue(ar, start);
            // A long entry opens CONTINUE records itself, so the start of the one it ended in is
            // taken over for the next entry.
            start = entry.Write(ar, start);
        }
        Xls::StartContinue(ar, start); // closes the last record; the empty CONTINUE is left over
    }
    file.Seek(0, Korv::CBaseFile::begin);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.Read(bytes.data(), static_cast<int>(bytes.size()));
    if (written)
        *written = bytes;
    CBytesArchive in(bytes);
    const Xls::CRecordHeader header = Xls::ReadRecordHeader(in.ar);
    int remaining = header.size;
    // The two counts are read only to move past them and to take their 8 bytes off remaining.
    Xls::ReadU32(in.ar, remaining);
    Xls::ReadU32(in.ar, remaining);
    // The entries share the archive and remaining, so each starts where the one before it ended,
    // perhaps in a later record.
    std::vector<Xls::CSstEntry> back(entries.size());
    for (Xls::CSstEntry& entry : back)
        entry.Read(in.ar, remaining);
    return back;
}

TEST(XlsRecordsTest, WrittenSharedStringsSplitIntoContinueRecordsAndReadBack)
{
    // Each of the three entries outgrows a record of 8,224 bytes, by its characters or by its
    // extended data, so none can be written without a split.
    Xls::CSstEntry latin(CUnicodeString(std::u16string(9000, u'a')));
    Xls::CSstEntry mixed(CUnicodeString(std::u16string(5000, u'b') + u"\u0416" + std::u16string(5000, u'c')));
    mixed.runs = {{0, 5}, {4999, 6}};
    Xls::CSstEntry phonetic(u"p");
    phonetic.extendedData = Korv::CString(std::string(9000, 'e'));
    // A flag bit outside those for width, runs and extended data must come back as it was.
    phonetic.keptFlags = 0x10;
    std::string bytes;
    const std::vector<Xls::CSstEntry> back = WriteAndRead({latin, mixed, phonetic}, &bytes);
    EXPECT_TRUE(back[0].IsEqual(latin));
    EXPECT_TRUE(back[1].IsEqual(mixed));
    EXPECT_TRUE(back[2].IsEqual(phonetic));
    // Every record stays within 8,224 body bytes.
    for (size_t at = 0; at + 4 <= bytes.size();)
    {
        // The bytes are made unsigned first: as signed chars, a byte of 0x80 or more would widen
        // to a negative number and spoil the size.
        const int size = static_cast<unsigned char>(bytes[at + 2]) | static_cast<unsigned char>(bytes[at + 3]) << 8;
        EXPECT_LE(size, Xls::maxRecordBody);
        at += 4 + static_cast<size_t>(size);
    }
}

TEST(XlsRecordsTest, ACharacterAboveFFWidensOnlyItsOwnPiece)
{
    // 8,210 one-byte characters fill the first record; the wide one comes in the continuation.
    Xls::CSstEntry entry(CUnicodeString(std::u16string(8300, u'a') + u"\u0416"));
    std::string bytes;
    WriteAndRead({entry}, &bytes);
    // The flags byte stands behind the record header (4), the two counts (8) and the character
    // count (2), at offset 14.
    EXPECT_EQ(bytes[4 + 8 + 2], 0) << "first piece with one-byte characters";
    // The first record is full, so the next header starts at 4 + 8,224 = 8,228, and the
    // continuation's flags byte follows it at 8,232.
    const size_t next = 4 + 8224;
    EXPECT_EQ(bytes[next + 4], 1) << "the piece holding U+0416 has two-byte characters";
}

TEST(XlsRecordsTest, ShortStringsKeepAtMost255Characters)
{
    const CUnicodeString text(std::u16string(300, u'x'));
    // A count byte and a flags byte stand before the characters, so the cut string takes 2 + 255 =
    // 257 bytes. In the next check one wide character makes both characters take two bytes: 2 + 2
    // * 2 = 6.
    EXPECT_EQ(Xls::GetShortStringSize(text), 257);
    EXPECT_EQ(Xls::GetShortStringSize(u"\u0416x"), 6);
    Korv::CMemoryFile file;
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        Xls::WriteShortString(text, ar);
    }
    EXPECT_EQ(file.GetLength(), 257);
    file.Seek(0, Korv::CBaseFile::begin);
    Korv::CArchive in(&file, Korv::CArchive::load);
    int remaining = 257;
    EXPECT_EQ(Xls::ReadShortString(in, remaining).Length(), 255);
    EXPECT_EQ(remaining, 0);
}

TEST(XlsRecordsTest, RkValues)
{
    // With bit 1 set the upper 30 bits are a signed integer; without it they are the top bits of a
    // double whose rest is 0. Bit 0 divides by 100. For -7 the word is -28 + 2 = -26, and a shift
    // by 2 that keeps the sign gives -7 back.
    const std::pair<std::uint32_t, double> cases[] = {
        {12345u * 4 + 3, 123.45},          // integer, divided by 100
        {static_cast<std::uint32_t>(-7 * 4 + 2), -7}, // negative integer
        {0x3FF00000u, 1.0},                // the high half of a double
        {0x3FF00000u | 1, 0.01},           // ... times 0.01
        {0x405EC000u, 123.0},
    };
    for (const auto& [rk, value] : cases)
        EXPECT_DOUBLE_EQ(Xls::GetRkValue(rk), value) << rk;
    EXPECT_EQ(Xls::GetRkValueText(12345u * 4 + 3, {}), u"123.45");
}

TEST(XlsRecordsTest, FormulaResults)
{
    // Lays out a FORMULA record from its result on: 8 + 2 + 4 = 14 bytes, which is the size passed
    // along. The second argument holds the records behind it, where a string result has its text.
    auto result = [](std::string eight, const std::string& after = {}) {
        CBytesArchive bytes(eight + U16(0) + U32(0) + after);
        return Xls::GetFormulaValueText(14, {}, bytes.ar).ToUtf8();
    };
    double number = 2.5;
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &number, 8);
    EXPECT_EQ(result(bytes), "2.5");
    // Kind 0 says only that the result is a string; the characters come in a later STRING record.
    const std::string stringResult = U8(0) + std::string(5, '\0') + U16(0xFFFF);
    EXPECT_EQ(result(stringResult, Record(0x04BC, "shared") + Record(RT::STRING, U16(2) + Chars(u"ok"))), "ok")
        << "a STRING after a SHRFMLA is found";
    // The STRING announces 4 characters and holds 2. The other 2 come from the CONTINUE in
    // two-byte form, so the width can change here as it does in shared strings.
    EXPECT_EQ(result(stringResult, Record(RT::STRING, U16(4) + Chars(u"ab")) + Record(RT::CONTINUE, Chars(u"\u0416d"))),
              "ab\u0416d");
    EXPECT_EQ(result(U8(1) + U8(0) + U8(1) + std::string(3, '\0') + U16(0xFFFF)), "true");
    EXPECT_EQ(result(U8(2) + U8(0) + U8(7) + std::string(3, '\0') + U16(0xFFFF)),
              Xls::GetErrorText().ToUtf8());
    // Kind 3 is an empty string and needs no STRING record, unlike kind 0, which is refused when
    // the substream ends before one comes.
    EXPECT_EQ(result(U8(3) + std::string(5, '\0') + U16(0xFFFF)), "");
    ExpectCheck([&] { result(stringResult, Eof()); }, Quillex::ERR_QLX_FILE_CORRUPT);
}

// The parts add up to 10 + 2 + 2 + 4 = 18 bytes, the size that the damaged texts further down pass
// as a plain number.
std::string TxoBody(int count, int runBytes)
{
    return std::string(10, '\0') + U16(count) + U16(runBytes) + U32(0);
}

// A run takes 8 bytes: position, font and 4 more that are 0 here. The run size in the TXO body is
// therefore 8 times the number of runs.
std::string TxoRun(int ich, int ifnt)
{
    return U16(ich) + U16(ifnt) + U32(0);
}

TEST(XlsRecordsTest, TextBoxTexts)
{
    struct CCase
    {
        const char* name;
        std::string after; // the CONTINUE records behind the TXO body
        int count;
        int runBytes;
        std::u16string text;
        std::vector<Xls::CFormatRun> runs;
    };
    // The counts in the TXO body decide, not the sizes of the CONTINUE records: 8 run bytes take
    // one of the two stored runs, and a count of 2 takes two of four characters. A run at the
    // text's length, such as {3, 5}, is still returned, so a caller has to expect it.
    const CCase cases[] = {
        {"two pieces, one of them wide, and the runs",
         Record(RT::CONTINUE, Chars(u"ab")) + Record(RT::CONTINUE, Chars(u"\u0416")) +
             Record(RT::CONTINUE, TxoRun(0, 0) + TxoRun(3, 5)),
         3, 16, u"ab\u0416", {{0, 0}, {3, 5}}},
        {"runs beyond the announced count are dropped",
         Record(RT::CONTINUE, Chars(u"ab")) + Record(RT::CONTINUE, TxoRun(0, 1) + TxoRun(2, 0)), 2, 8, u"ab", {{0, 1}}},
        {"a piece is taken only up to the text length", Record(RT::CONTINUE, Chars(u"abcd")), 2, 0, u"ab", {}},
        {"no text reads nothing more", Record(RT::CONTINUE, Chars(u"unread")), 0, 8, u"", {}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string body = TxoBody(c.count, c.runBytes);
        CBytesArchive bytes(body + c.after);
        CUnicodeString text;
        std::vector<Xls::CFormatRun> runs;
        Xls::ReadTxoText(bytes.ar, static_cast<int>(body.size()), text, runs);
        EXPECT_EQ(text.Std(), c.text);
        EXPECT_EQ(runs, c.runs);
    }
    // The text is announced, but its CONTINUE is empty, of another type or not there. An empty
    // piece would leave a reading loop without progress, so it is refused and not skipped.
    for (const std::string& after : {Record(RT::CONTINUE, ""), Record(RT::LABELSST, Chars(u"ab")), std::string()})
    {
        const std::string body = TxoBody(2, 0);
        CBytesArchive bytes(body + after);
        CUnicodeString text;
        std::vector<Xls::CFormatRun> runs;
        ExpectCheck([&] { Xls::ReadTxoText(bytes.ar, 18, text, runs); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
}

TEST(XlsRecordsTest, ADrawingIsGatheredFromItsDrawingRecordsOnly)
{
    // A drawing container of two atoms, its bytes split over two MSODRAWING records around a TXO.
    const std::string atomA = OfficeArtHeader(0x0000, 0xF011, 4) + "aaaa";
    const std::string atomB = OfficeArtHeader(0x0000, 0xF011, 2) + "bb";
    const std::string drawing = OfficeArtHeader(0x000F, 0xF002, static_cast<std::uint32_t>(atomA.size() + atomB.size())) + atomA + atomB;
    // The cut falls behind the container's header and the first atom, 8 + 12 = 20 bytes, so the
    // announced length is reached only with the 10 bytes of the second record.
    const std::string first = Record(RT::MSODRAWING, drawing.substr(0, 8 + atomA.size()));
    // The TXO brings CONTINUE records of its own. They belong to its text and must not be gathered
    // as drawing bytes.
    const std::string txo = Record(RT::TXO, TxoBody(1, 16)) + Record(RT::CONTINUE, Chars(u"t")) +
                            Record(RT::CONTINUE, TxoRun(0, 0) + TxoRun(1, 0));
    const std::string second = Record(RT::MSODRAWING, drawing.substr(8 + atomA.size()));
    CBytesArchive bytes(first + txo + second + Eof());
    // ReadDrawing starts behind the header of the first MSODRAWING, so that header is read here.
    Xls::ReadRecordHeader(bytes.ar);
    int count = 0;
    std::unique_ptr<Quillex::CRecord> tree = Xls::ReadDrawing(bytes.ar, count);
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetType(), 0xF002);
    EXPECT_EQ(tree->GetLength(), static_cast<int>(atomA.size() + atomB.size()));
    // Gathering runs ahead over later records. The position then goes back, so the TXO in between
    // is still there for the caller to read.
    EXPECT_EQ(bytes.ar.GetPosition(), static_cast<std::int64_t>(first.size())) << "back behind the first record";
}

TEST(XlsRecordsTest, DamagedDrawingsAreRefused)
{
    // The container's length counts what should follow its header. In the overrun 4 bytes are
    // announced and 6 come; in the early end the EOF stands where those 4 bytes should be.
    const std::pair<const char*, std::string> cases[] = {
        {"an atom where the container belongs", Record(RT::MSODRAWING, OfficeArtHeader(0x0000, 0xF00A, 0))},
        {"a length of 0xFFFFFFF0", Record(RT::MSODRAWING, OfficeArtHeader(0x000F, 0xF002, 0xFFFFFFF0u))},
        {"the substream ends first", Record(RT::MSODRAWING, OfficeArtHeader(0x000F, 0xF002, 4)) + Eof() + "pad"},
        {"a record that overruns the drawing",
         Record(RT::MSODRAWING, OfficeArtHeader(0x000F, 0xF002, 4)) + Record(RT::CONTINUE, "123456")},
        {"a body shorter than a header", Record(RT::MSODRAWING, "abc")},
    };
    for (const auto& [name, stream] : cases)
    {
        SCOPED_TRACE(name);
        CBytesArchive bytes(stream);
        Xls::ReadRecordHeader(bytes.ar);
        int count = 0;
        ExpectCheck([&] { Xls::ReadDrawing(bytes.ar, count); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
}

TEST(XlsRecordsTest, RecordsPastTheStreamAndDeepSubstreamsAreRefused)
{
    {
        // The header announces 14 bytes and 5 follow. Reading the header already refuses this,
        // before a caller touches the body.
        CBytesArchive bytes(Header(RT::NUMBER, 14) + "short");
        ExpectCheck([&] { Xls::ReadRecordHeader(bytes.ar); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += Bof(Xls::substreamChart);
    // Here each BOF gets its EOF, so the refusal has to come from a limit on the depth and not
    // from a missing end.
    for (int i = 0; i < 100; ++i)
        nested += Eof();
    CBytesArchive bytes(nested);
    ExpectCheck([&] { Xls::SkipSubstream(bytes.ar); }, Quillex::ERR_QLX_FILE_CORRUPT);
}
} // namespace
