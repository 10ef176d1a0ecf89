/*
 * Reads PowerPoint records from bytes and writes them back, which pins down the layout each record
 * class understands, first on the objects of a sample file and then on records built by hand.
 * ReadRecordFrom and WriteRecord carry each round trip, and the results are compared as hex.
 * PersistOffsets finds the sample's objects by following the edits from the Current User stream.
 * Further tests cover what may differ after a rewrite, namely computed lengths and the order of
 * master levels, and the error that each kind of damage raises.
 */
#include "ppttestsupport.h"

#include "ppt/pptimporter.h"

#include <quillex/errors.h>
#include <testsupport/bytes.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

using namespace PptTests;
using TestSupport::Hex;

namespace
{
// The persist objects' offsets of a file, from its current edit's directory chain.
std::vector<std::uint32_t> PersistOffsets(const std::string& user, const std::string& stream)
{
    // The walk goes from the current edit back to the oldest and keeps the offsets of each
    // directory, so an id saved again in a later edit contributes both its objects.
    std::vector<std::uint32_t> offsets;
    auto current = ReadRecordFrom(user);
    Korv::CMemoryFile file(stream.data(), static_cast<int>(stream.size()));
    Korv::CArchive ar(&file, Korv::CArchive::load);
    // An offsetLastEdit of 0 marks the oldest edit and ends the loop.
    for (std::uint32_t at = dynamic_cast<Ppt::CCurrentUserAtom&>(*current).offsetToCurrentEdit; at != 0;)
    {
        ar.Seek(at);
        auto edit = Ppt::ReadUserEditAtom(ar);
        // The substring runs to the end of the stream; the length in the record's header tells the
        // reader where the directory stops.
        auto directory = ReadRecordFrom(stream.substr(edit->offsetPersistDirectory));
        for (const auto& entry : dynamic_cast<Ppt::CPersistDirectoryAtom&>(*directory).GetEntries())
            offsets.insert(offsets.end(), entry.offsets.begin(), entry.offsets.end());
        at = edit->offsetLastEdit;
    }
    return offsets;
}

// A wrong class throws, which fails the running test, so callers need no null check. The reference
// points into the record: one read in the same expression is gone when that expression ends.
template <class T> T& As(const std::unique_ptr<Ppt::CRecord>& record)
{
    auto* typed = dynamic_cast<T*>(record.get());
    if (!typed)
        throw std::runtime_error("not the expected class");
    return *typed;
}
} // namespace

TEST(PptRecords, EveryPersistObjectOfTheSampleWritesBackByteForByte)
{
    const CUnicodeString path = FrameworkTests::Fixture("ppt/sample.ppt");
    const std::string stream = ReadStream(path, u"PowerPoint Document");
    const std::vector<std::uint32_t> offsets = PersistOffsets(ReadStream(path, u"Current User"), stream);
    // Without a minimum, a walk that found nothing would let the loop below pass without checking
    // a single record.
    ASSERT_GT(offsets.size(), 5u);
    for (std::uint32_t offset : offsets)
    {
        SCOPED_TRACE(offset);
        auto record = ReadRecordFrom(stream.substr(offset));
        const std::string written = WriteRecord(*record);
        // The size is checked apart from the bytes because the comparison below takes only as many
        // stream bytes as were written; a record cut short on writing would still match its own
        // prefix.
        EXPECT_EQ(written.size(), 8u + static_cast<size_t>(record->GetHeaderLength()));
        EXPECT_EQ(Hex(written), Hex(stream.substr(offset, written.size())));
    }
}

// Bytes a class has no field for must survive here: the "x" after the 20 bytes of the slide
// persist atom and the "z" after two whole UTF-16 characters both come back.
TEST(PptRecords, RecordsReadAndWriteBackByteForByte)
{
    // Mask 0x100000 announces tab stops: a 16-bit count, here 2, and then 32 bits for each stop,
    // which makes 14 bytes with the mask.
    const std::string pfTabs = U32(0x100000) + U16(2) + U32(0x00010020) + U32(0x00020040);
    // The checks after the loop pick cases by index, so a new case belongs at the end of the
    // table.
    const struct
    {
        const char* name;
        std::string bytes;
        int type; // the record type the class reports
    } cases[] = {
        {"current user without a UTF-16 name", Atom(0x0FF6, U32(20) + U32(0xE391C05F) + U32(77) + U16(3) + U16(1012) + U16(3) + U16(0) + "Ada" + U32(8)), 0x0FF6},
        {"current user with a UTF-16 name",
         Atom(0x0FF6, U32(20) + U32(0xE391C05F) + U32(77) + U16(3) + U16(1012) + U16(3) + U16(0) + "Ada" + U32(8) + U16('A') + U16('d') + U16('a')), 0x0FF6},
        {"user edit of 28 bytes", Atom(0x0FF5, std::string(28, '\x05')), 0x0FF5},
        {"user edit of 32 bytes", Atom(0x0FF5, std::string(32, '\x05')), 0x0FF5},
        {"persist directory of two entries", Atom(0x1772, U32(1 | (2u << 20)) + U32(10) + U32(20) + U32(7 | (1u << 20)) + U32(30)), 0x1772},
        {"slide persist atom with a trailing byte", Atom(0x03F3, std::string(20, '\x01') + "x"), 0x03F3},
        {"text header, bytes and a style atom in a container",
         Container(0x0FF0, {TextHeader(1), Atom(0x0FA8, "ab\r"), Atom(0x0FA1, U32(4) + U16(1) + pfTabs + U32(4) + U32(0x10001) + U16(1) + U16(0))}), 0x0FF0},
        {"a text of chars with an odd byte", Container(0x0FF0, {TextHeader(0), Atom(0x0FA0, U16('h') + U16('i') + "z")}), 0x0FF0},
        {"master style of instance 1", Atom(0x0FA3, U16(1) + U32(0x800) + U16(1) + U32(0x20000) + U16(24), 1), 0x0FA3},
        {"PPT9 master style with an extension word", Atom(0x0FAD, U16(1) + U32(0x3000000) + U16(1) + U16(3) + U16(1) + U32(0x100000) + U32(9)), 0x0FAD},
        {"PPT9 style runs", Atom(0x0FAC, U32(0) + U32(0) + U32(0x203) + U16(1) + U16(0x409) + U32(1) + U32(5)), 0x0FAC},
        {"CF and PF exception atoms", Container(0x0FF0, {Atom(0x0FA4, U32(0x80000) + U16(30)), Atom(0x0FA5, U16(0) + U32(0x60000) + U16(3))}), 0x0FF0},
        {"string, meta characters, comment atom",
         Container(0x2EE0, {CString(u"note", 1), Atom(0x0FF8, U32(3) + "ab"), Atom(0x2EE1, U32(4) + std::string(24, '\x02'))}), 0x2EE0},
        {"an atom of type 0x0428 marked as container", Rec(0xF, 0, 0x0428, "raw bytes"), 0x0428},
        {"binary tag data of version 0 holds records", Rec(0, 0, 0x138B, CString(u"x", 0)), 0x138B},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Ppt::CRecord> record;
        ASSERT_NO_THROW(record = ReadRecordFrom(c.bytes));
        EXPECT_EQ(record->GetType(), c.type);
        EXPECT_EQ(Hex(WriteRecord(*record)), Hex(c.bytes));
    }
    // The UTF-16 name is optional and follows the last 32-bit field; an atom that ends before it
    // gives an empty name, not an error.
    EXPECT_EQ(As<Ppt::CCurrentUserAtom>(ReadRecordFrom(cases[0].bytes)).unicodeUserName, CUnicodeString());
    EXPECT_EQ(As<Ppt::CCurrentUserAtom>(ReadRecordFrom(cases[1].bytes)).unicodeUserName, CUnicodeString(u"Ada"));
    // The field is the last four of 32 bytes. The 28-byte form ends before it and reads as 0,
    // while the longer one, filled with 05, gives 0x05050505.
    EXPECT_EQ(As<Ppt::CUserEditAtom>(ReadRecordFrom(cases[2].bytes)).encryptSessionPersistIdRef, 0u);
    EXPECT_EQ(As<Ppt::CUserEditAtom>(ReadRecordFrom(cases[3].bytes)).encryptSessionPersistIdRef, 0x05050505u);
    // The header resets the text length: the style atom covers the three bytes and the mark.
    auto text = ReadRecordFrom(cases[6].bytes);
    const auto& style = dynamic_cast<const Ppt::CStyleTextPropAtom&>(*text->GetLastChild());
    EXPECT_EQ(style.GetCharacterCount(), 4);
    EXPECT_EQ(style.paragraphRuns[0].pf.tabStops, (std::vector<std::uint32_t>{0x00010020, 0x00020040}));
    // Version 0xF normally means child records, but the body "raw bytes" has none, so this type
    // must be kept as an atom. The next check is the reverse: version 0, yet the body is parsed
    // into children.
    EXPECT_NE(dynamic_cast<Quillex::CAtomRecord*>(ReadRecordFrom(cases[13].bytes).get()), nullptr);
    EXPECT_NE(ReadRecordFrom(cases[14].bytes)->GetFirstChild(), nullptr);
}

TEST(PptRecords, ComputedLengthsAndLevelOrder)
{
    // Lengths the classes compute, whatever the header said.
    const std::string font = Atom(0x0FB7, std::string(68, '\0') + "zz");
    // The two bytes after the 68 of the font entity are dropped, so 70 bytes of body come back as
    // 68. The range atom below likewise shrinks from 12 to 8.
    EXPECT_EQ(WriteRecord(*ReadRecordFrom(font)).size(), 8u + 68);
    const std::string range = Atom(0x0FDF, U32(1) + U32(4) + "zzzz");
    EXPECT_EQ(WriteRecord(*ReadRecordFrom(range)).size(), 8u + 8);
    // This atom is built from values and never had a header to take a length from.
    EXPECT_EQ(Ppt::CTextInteractiveInfoAtom(2, 5, 3).GetLength(), 8);

    // Numbered master levels 1, 0: the first read is level 1; writing gives 0, 1 in order.
    const std::string level1 = U32(0x800) + U16(2) + U32(0);
    const std::string level0 = U32(0x800) + U16(1) + U32(0);
    // At instance 5 a 16-bit level number stands before each level; the master style of instance 1
    // in the test above has none.
    auto master = ReadRecordFrom(Atom(0x0FA3, U16(2) + U16(1) + level1 + U16(0) + level0, 5));
    const auto& style = As<Ppt::CTextMasterStyleAtom>(master);
    EXPECT_EQ(style.GetLevelPF(1).textAlignment, 2);
    EXPECT_EQ(style.GetLevelPF(0).textAlignment, 1);
    // A level the atom does not hold is still answered, with masks of 0, so that nothing counts as
    // set.
    EXPECT_EQ(style.GetLevelPF(2).masks, 0u);
    EXPECT_EQ(Hex(WriteRecord(*master)), Hex(Atom(0x0FA3, U16(2) + U16(0) + level0 + U16(1) + level1, 5)));
}

TEST(PptRecords, DamagedRecordsAreCorrupt)
{
    // Counts that promise more than the atom holds must be refused: the directory entry claims 3
    // offsets and brings 1, the tab stops claim 9 and bring 1. The Current User token has two
    // outcomes: one particular value means encryption and gets its own error, any other unexpected
    // one is corruption.
    const struct
    {
        const char* name;
        std::string bytes;
        const Korv::CError& error;
    } cases[] = {
        {"style atom before any text", Atom(0x0FA1, U32(1) + U16(0) + U32(0) + U32(1) + U32(0)), Quillex::ERR_QLX_FILE_CORRUPT},
        {"style atom with bytes after its runs", Container(0x0FF0, {TextHeader(0), Atom(0x0FA1, U32(1) + U16(0) + U32(0) + U32(1) + U32(0) + "x")}),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"slide persist atom shorter than its fields", Atom(0x03F3, std::string(12, '\0')), Quillex::ERR_QLX_FILE_CORRUPT},
        {"persist directory entry past its atom", Atom(0x1772, U32(1 | (3u << 20)) + U32(1)), Quillex::ERR_QLX_FILE_CORRUPT},
        {"current user of size 19", Atom(0x0FF6, U32(19) + U32(0xE391C05F) + std::string(16, '\0')), Quillex::ERR_QLX_FILE_CORRUPT},
        {"current user of another token", Atom(0x0FF6, U32(20) + U32(1) + std::string(16, '\0')), Quillex::ERR_QLX_FILE_CORRUPT},
        {"current user of another version", Atom(0x0FF6, U32(20) + U32(0xE391C05F) + U32(0) + U16(0) + U16(1011) + std::string(8, '\0')),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"encrypted current user", Atom(0x0FF6, U32(20) + U32(0xF3D1C4DF) + std::string(16, '\0')), Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
        {"PPT9 style run past its atom", Atom(0x0FAC, U32(0) + U32(0)), Quillex::ERR_QLX_FILE_CORRUPT},
        {"tab stops past the exception", Atom(0x0FA5, U16(0) + U32(0x100000) + U16(9) + U32(1)), Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(TestSupport::RaisesCheck([&] { ReadRecordFrom(c.bytes); }, c.error));
    }
}
