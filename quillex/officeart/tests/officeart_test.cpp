/*
 * Builds Office Art records as byte strings, reads them through the Escher factory and checks both
 * the typed fields and the bytes written back. The helpers first put together bodies, either well
 * formed or with one length or count made inconsistent, and ReadAs then turns the bytes into a
 * single typed record. Bad file data is expected to fail with ERR_QLX_FILE_CORRUPT, while wrong
 * calls on a record in memory are expected to throw CInternalError. Comparisons go through Hex, so
 * a failed test prints readable bytes.
 */
#include "officearttestsupport.h"

#include "officeart/blipstore.h"
#include "officeart/bliptypes.h"
#include "officeart/drawingrecords.h"
#include "officeart/escherfactory.h"
#include "officeart/shapetext.h"

#include <quillex/errors.h>

#include "frameworktestsupport.h"

#include <packwell/zlibfile.h>

#include <gtest/gtest.h>

using namespace OfficeArtTests;
using namespace Quillex;

namespace
{
IRecordFactory* Escher()
{
    // The factory is reached by reference and stays owned by its class, so callers must not delete
    // this pointer.
    return &CEscherFactory::Get();
}

Korv::CString Uid(char fill)
{
    // Sixteen equal bytes are enough for a UID, since these tests compare it as plain bytes.
    // Different letters show which UID ended up where.
    return Korv::CString(std::string(16, fill));
}

// The 36 fixed bytes of a blip store entry.
Korv::CString FbseFixed(std::uint32_t size, std::uint32_t cRef, std::uint32_t foDelay, int cbName)
{
    // The sizes add up as 1 + 1 + 16 + 2 + 4 + 4 + 4 + 1 + 1 + 1 + 1 = 36. The name itself is not
    // included; a caller appends it after these bytes.
    Korv::CString s;
    s += static_cast<char>(6);
    s += static_cast<char>(6);
    s += Uid('u');
    Put16(s, 0xFF);
    Put32(s, size);
    Put32(s, cRef);
    Put32(s, foDelay);
    s += '\0';
    // The name length is a single byte and counts bytes, not characters, with the closing zero
    // included: "ab" needs 2 * 2 + 2 = 6. Passing a number that disagrees with the appended name
    // is how the corrupt cases are made.
    s += static_cast<char>(cbName);
    s += '\0';
    s += '\0';
    return s;
}

// Writes each code unit low byte first. With the terminator "ab" becomes 61 00 62 00 00 00, and an
// empty text still gives two zero bytes.
Korv::CString Utf16(const char16_t* text, bool terminated = true)
{
    Korv::CString s;
    for (const char16_t* p = text; *p; ++p)
        Put16(s, *p);
    if (terminated)
        Put16(s, 0);
    return s;
}

Korv::CString PngBlip(int instance, const Korv::CString& data)
{
    // Instance 0x6E1 announces a second UID, so the picture data start after 16 + 16 + 1 = 33
    // bytes instead of 16 + 1 = 17. Instance and UID count have to change together, or the reader
    // looks for the data in the wrong place.
    const bool two = instance == 0x6E1;
    return Record(0, instance, blipTypePng, Uid('1') + (two ? Uid('2') : "") + "\xFF" + data);
}

// A WMF blip whose 34-byte metafile header names the compression.
Korv::CString WmfBlip(std::uint8_t compression, const Korv::CString& data)
{
    // Eight 32-bit values give 32 of the 34 bytes, and the two single bytes below complete them.
    // The first value is the length of the data as passed in, which for a deflated picture is the
    // compressed length.
    Korv::CString header = Le32({static_cast<std::uint32_t>(data.Length()), 0, 0, 100, 100, 2540, 2540, 0});
    header += static_cast<char>(compression);
    header += static_cast<char>(0xFE);
    return Record(0, 0x216, blipTypeWmf, Uid('w') + header + data);
}

// Compresses in memory, so that metafile cases can hold a real zlib stream or a piece cut from
// one.
Korv::CString Deflate(const Korv::CString& bytes)
{
    Korv::CMemoryFile file;
    {
        Zlib::CZlibFile zlib(&file, Zlib::CZlibFile::write);
        zlib.Write(bytes.Bytes(), bytes.Length());
        // Closing finishes the stream. Compressed output can be held back until then, so the file
        // must not be read earlier.
        zlib.Close();
    }
    return file.ToString();
}

// Collects what WritePicture produces. An error thrown while inflating passes through to the
// caller, which the corrupt cases depend on.
Korv::CString Picture(const CBlipRecord& blip)
{
    Korv::CMemoryFile file;
    blip.WritePicture(file);
    return file.ToString();
}

// Reads the bytes and returns the first record as a T. A record of another class adds a test
// failure and gives null.
template <class T> std::unique_ptr<T> ReadAs(const Korv::CString& bytes)
{
    std::unique_ptr<CRecord> record = ReadOne(bytes, Escher());
    T* typed = dynamic_cast<T*>(record.get());
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns something.
    EXPECT_NE(typed, nullptr);
    if (!typed)
        return nullptr;
    // Ownership moves only after the cast has succeeded. On the early return above, the base
    // pointer still owns the record and destroys it.
    record.release();
    return std::unique_ptr<T>(typed);
}

// A property table: {id, value} entries, then the complex data.
Korv::CString Fopt(std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> entries, const Korv::CString& data,
                   int extraLength = 0)
{
    // Each entry takes 6 bytes, 2 for the id and 4 for the value. The number of entries goes into
    // the instance of the header, which is where the reader finds it. Bit 0x8000 in an id marks a
    // complex property, whose value is then the size of its data after the entries.
    Korv::CString body;
    for (const auto& [id, value] : entries)
    {
        Put16(body, id);
        Put32(body, value);
    }
    body += data;
    return RecordWithLength(3, static_cast<int>(entries.size()), recordTypeFOPT,
                           static_cast<std::uint32_t>(body.Length() + extraLength), body);
}

struct CCase
{
    // Shown through SCOPED_TRACE when a case fails, as all cases share the same checks.
    const char* name;
    Korv::CString bytes;
};
} // namespace

TEST(OfficeArtRecords, FactoryChoosesTheClassOfEachRecord)
{
    const Korv::CString shape = Record(2, 0, recordTypeFSP, Le32({1025, 0xA00}));
    const Korv::CString rest = Record(3, 0, recordTypeFOPT, "") + Record(2, 0, recordTypeFOPT, "atom") +
                               Record(0, 0, recordTypeChildAnchor, Le32({1, 2, 3, 4})) + PngBlip(0x6E0, "png") +
                               Container(0xF003, Record(1, 0, recordTypeFSPGR, Zeros(16)));
    // The unwanted record sits between two kept ones, so the test also covers the linking of the
    // siblings around it.
    const Korv::CString bytes = Container(0xF004, shape + Record(0, 0, 0x0001, "dropped") + rest);
    auto tree = ReadOne(bytes, Escher());
    std::vector<const CRecord*> children;
    for (const CRecord* c = tree->GetFirstChild(); c; c = c->GetNext())
        children.push_back(c);
    ASSERT_EQ(children.size(), 6u); // the 0x0001 record disappears
    EXPECT_EQ(dynamic_cast<const COfficeArtFSP*>(children[0])->GetShapeId(), 1025u);
    EXPECT_NE(dynamic_cast<const COfficeArtFOPT*>(children[1]), nullptr);
    EXPECT_NE(dynamic_cast<const CAtomRecord*>(children[2]), nullptr); // a property table of version 2
    EXPECT_EQ(dynamic_cast<const COfficeArtChildAnchor*>(children[3])->GetBottom(), 4);
    EXPECT_NE(dynamic_cast<const CAtomRecord*>(children[4]), nullptr); // a picture outside a blip store entry
    EXPECT_NE(dynamic_cast<const COfficeArtFSPGR*>(children[5]->GetFirstChild()), nullptr);
    // The container must be written with its new length. The dropped record took 8 + 7 = 15 bytes,
    // which have to be missing from the header's length as well as from the body.
    EXPECT_EQ(Hex(WriteRecordBytes(*tree)), Hex(Container(0xF004, shape + rest)));
}

TEST(OfficeArtRecords, EdgeCasesReadAndWriteBack)
{
    // Twelve values make 48 bytes, cut to 46. That is 6 more than the 40 the property declares,
    // the size of the array header left out of the count.
    const Korv::CString vertices = Le32({0x00040004, 0x0008, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Left(46);
    // Each row must come back byte for byte. Checks after the loop pick rows by index, so a new
    // row belongs at the end, or those indices have to be adjusted. In the second row both arrays
    // are 6 bytes longer than declared, 46 for 40 and 10 for 4, so the reader must correct the
    // first before it can find the second.
    const CCase cases[] = {
        {"pVertices declaring 40 bytes with 46 following", Fopt({{0x8000 | propertyVertices, 40}}, vertices)},
        {"vertices and segments both declared without their array headers",
         Fopt({{0x8000 | propertyVertices, 40}, {0x8000 | 326, 4}}, vertices + Le32({0x00010001, 0x20000002, 0}).Left(10))},
        {"property table with simple and complex entries",
         Fopt({{0x0080, 7}, {0x8000 | 192, 6}, {0x4104, 1}}, Utf16(u"Hi"))},
        {"PNG blip with two UIDs inside a blip store entry",
         Record(2, 6, recordTypeFBSE, FbseFixed(5, 1, 0, 0) + PngBlip(0x6E1, "12345"))},
        {"PICT picture stays an atom", Record(2, 4, recordTypeFBSE, FbseFixed(3, 1, 0, 0) +
                                                                         Record(0, 0x542, blipTypePict, "pic"))},
        {"delayed entry with a name", Record(2, 6, recordTypeFBSE, FbseFixed(1000, 1, 512, 6) + Utf16(u"ab"))},
        {"drawing group with a cluster", Record(0, 0, recordTypeFDGG, Le32({3074, 2, 2, 1, 1, 3}))},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(WriteRecords(ReadRecords(c.bytes, Escher()))), Hex(c.bytes));
    }
    auto table = ReadAs<COfficeArtFOPT>(cases[0].bytes);
    EXPECT_TRUE(table->HasVerticesQuirk());
    // The data keep the 6 extra bytes although the entry declares 40.
    EXPECT_EQ(table->GetEntry(0).complexData.Length(), 46);
    auto arrays = ReadAs<COfficeArtFOPT>(cases[1].bytes);
    EXPECT_EQ(arrays->GetEntry(1).complexData.Length(), 10);
    auto entry = ReadAs<COfficeArtFBSE>(cases[3].bytes);
    ASSERT_NE(entry->GetBlip(), nullptr);
    EXPECT_TRUE(entry->GetBlip()->HasTwoUids());
    // The record length covers both UIDs and the tag byte but not the 8-byte header: 5 + 33 = 38.
    EXPECT_EQ(entry->GetBlip()->GetLength(), 5 + 33);
    auto pict = ReadAs<COfficeArtFBSE>(cases[4].bytes);
    // The PICT record survives the round trip above, yet it is not offered as a blip, so callers
    // must expect null even for an entry with a picture inside.
    EXPECT_EQ(pict->GetBlip(), nullptr);
    auto named = ReadAs<COfficeArtFBSE>(cases[5].bytes);
    EXPECT_TRUE(named->IsDelayed());
    // The stored 6 bytes include the closing zero, which is not part of the returned name.
    EXPECT_EQ(named->GetName(), Korv::CUnicodeString(u"ab"));
}

TEST(OfficeArtRecords, HostileRecordsAreCorrupt)
{
    // Several rows pass a careless check. The sizes 0xFFFFFFFF and 0x0D add up to 12 in 32 bits,
    // exactly the 12 bytes present. A cidcl of 0x20000001 stands for 0x20000000 clusters of 8
    // bytes, which wraps to 0 and matches a body without clusters. The name with an early zero has
    // the right size and a zero at its end, but another one after its first character.
    const CCase cases[] = {
        {"property table whose complex sizes wrap in 32 bits",
         Fopt({{0x8000 | 200, 0xFFFFFFFF}, {0x8000 | 201, 0x0000000D}}, "abcdefghijkl")},
        {"property table whose complex data run past it", Fopt({{0x8000 | 200, 10}}, "abc")},
        {"property table with more entries than bytes", RecordWithLength(3, 5, recordTypeFOPT, 6, Zeros(6))},
        {"blip store entry name without its zero",
         Record(2, 6, recordTypeFBSE, FbseFixed(0, 0, 0, 4) + Utf16(u"ab", false))},
        {"blip store entry name with an early zero",
         Record(2, 6, recordTypeFBSE, FbseFixed(0, 0, 0, 6) + Utf16(u"a") + Utf16(u"")) },
        {"blip store entry name of odd size", Record(2, 6, recordTypeFBSE, FbseFixed(0, 0, 0, 3) + "a\0\0")},
        {"blip store entry name past the entry", Record(2, 6, recordTypeFBSE, FbseFixed(0, 0, 0, 8) + Utf16(u"a"))},
        {"blip store entry shorter than its fixed part", Record(2, 6, recordTypeFBSE, Zeros(20))},
        {"blip store entry with bytes after its picture",
         Record(2, 6, recordTypeFBSE, FbseFixed(3, 1, 0, 0) + PngBlip(0x6E0, "abc") + "zz")},
        {"blip shorter than its UIDs and tag", Record(2, 6, recordTypeFBSE, FbseFixed(3, 1, 0, 0) +
                                                                              Record(0, 0x6E1, blipTypePng, Uid('1')))},
        {"metafile blip shorter than its header",
         Record(2, 3, recordTypeFBSE, FbseFixed(3, 1, 0, 0) + Record(0, 0x216, blipTypeWmf, Uid('w') + Zeros(20)))},
        {"drawing group with cidcl 0", Record(0, 0, recordTypeFDGG, Le32({1024, 0, 0, 0}))},
        {"drawing group whose cidcl matches only after overflow",
         Record(0, 0, recordTypeFDGG, Le32({1024, 0x20000001, 0, 0}))},
        {"drawing group shorter than its counts", Record(0, 0, recordTypeFDGG, Le32({1024, 1}))},
        {"shape of the wrong length", Record(2, 0, recordTypeFSP, Le32({1025}))},
        {"child anchor longer than its fields", Record(0, 0, recordTypeChildAnchor, Le32({1, 2, 3, 4, 5}))},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reading alone has to fail; no field is asked for afterwards. A check moved from the
        // reader into an accessor would break this test.
        FrameworkTests::ExpectCheck([&] { ReadRecords(c.bytes, Escher()); }, ERR_QLX_FILE_CORRUPT);
    }
}

TEST(OfficeArtRecords, DelayedBlipsComeFromTheDelayStream)
{
    // The entry claims 1000 bytes at offset 512, so its stream must hold at least 1512.
    auto entry = ReadAs<COfficeArtFBSE>(Record(2, 6, recordTypeFBSE, FbseFixed(1000, 1, 512, 6) + Utf16(u"ab")));
    ASSERT_TRUE(entry->IsDelayed());
    // With 1200 bytes the picture starts inside the stream but ends outside it, so testing the
    // offset alone would not be enough.
    const Korv::CString shortStream = Zeros(1200);
    {
        // The archive is given the address of the buffer, so the buffer is declared first and is
        // destroyed last.
        CMemoryFileBuffer file(shortStream.Bytes(), shortStream.Length());
        Korv::CArchive ar(&file, Korv::CArchive::load);
        FrameworkTests::ExpectCheck([&] { entry->ReadDelayedBlip(ar); }, ERR_QLX_FILE_CORRUPT);
    }
    // The size in a delayed entry covers the whole blip record: 8 bytes of header, 17 of UID and
    // tag, and 975 of data make 1000.
    const Korv::CString blip = PngBlip(0x6E0, Korv::CString(std::string(1000 - 8 - 17, 'p')));
    // The second stream differs only in bytes 4 to 7 of the blip, its length field. They say 100
    // where the entry's size calls for 992.
    const struct
    {
        const char* name;
        Korv::CString stream;
        bool corrupt;
    } streams[] = {
        {"picture at foDelay", Zeros(512) + blip, false},
        {"picture whose length disagrees with the entry", Zeros(512) + blip.Left(4) + Le32({100}) + blip.Mid(8), true},
    };
    for (const auto& s : streams)
    {
        SCOPED_TRACE(s.name);
        // Each stream gets a fresh entry, because a successful read leaves a blip in it.
        auto delayed = ReadAs<COfficeArtFBSE>(Record(2, 6, recordTypeFBSE, FbseFixed(1000, 1, 512, 6) + Utf16(u"ab")));
        CMemoryFileBuffer file(s.stream.Bytes(), s.stream.Length());
        Korv::CArchive ar(&file, Korv::CArchive::load);
        if (s.corrupt)
        {
            FrameworkTests::ExpectCheck([&] { delayed->ReadDelayedBlip(ar); }, ERR_QLX_FILE_CORRUPT);
            continue;
        }
        delayed->ReadDelayedBlip(ar);
        ASSERT_NE(delayed->GetBlip(), nullptr);
        EXPECT_EQ(delayed->GetBlip()->GetData().Length(), 1000 - 8 - 17);
        // Still delayed: the entry is written without the picture, which stays in its stream.
        EXPECT_EQ(WriteRecordBytes(*delayed).Length(), 8 + 36 + 6);
    }
    // An entry whose offset and size wrap in 32 bits is outside any stream.
    auto wrapping = ReadAs<COfficeArtFBSE>(Record(2, 6, recordTypeFBSE, FbseFixed(0x200, 1, 0xFFFFFF00u, 0)));
    CMemoryFileBuffer file(shortStream.Bytes(), shortStream.Length());
    Korv::CArchive ar(&file, Korv::CArchive::load);
    // 0xFFFFFF00 + 0x200 wraps to 0x100, which lies inside the 1200 bytes. Only a wider sum shows
    // that the range is outside the stream.
    FrameworkTests::ExpectCheck([&] { wrapping->ReadDelayedBlip(ar); }, ERR_QLX_FILE_CORRUPT);
}

TEST(OfficeArtRecords, RecordsMadeForWriting)
{
    const char data[] = "\x89PNG data";
    // The 9 bytes are the picture without the literal's closing zero. A blip made this way has one
    // UID, hence the instance 0x6E0 below.
    auto blip = std::make_unique<CBlipRecord>(blipTypePng, data, 9);
    EXPECT_EQ(blip->GetVersion(), 0);
    EXPECT_EQ(blip->GetInstance(), 0x6E0);
    // The copy is compared before the blip moves into the entry, since the pointer is null
    // afterwards.
    const CBlipRecord copy(*blip);
    EXPECT_EQ(Hex(WriteRecordBytes(copy)), Hex(WriteRecordBytes(*blip)));
    COfficeArtFBSE entry(std::move(blip));
    EXPECT_EQ(entry.GetVersion(), 2);
    EXPECT_EQ(entry.GetInstance(), 6);
    EXPECT_EQ(entry.GetType(), recordTypeFBSE);
    EXPECT_EQ(entry.GetWin32Type(), 6);
    EXPECT_EQ(entry.GetMacOSType(), 6);
    // For an entry made from a blip the size is that of the picture data, 9, and not of the blip
    // record, which takes 8 + 17 + 9 = 34 bytes.
    EXPECT_EQ(entry.GetSize(), 9u);
    EXPECT_EQ(entry.GetRefCount(), 1u);
    EXPECT_FALSE(entry.IsDelayed());
    // A record made in memory has zero bytes for its UIDs and tags. The expected entry therefore
    // takes just the two type bytes from FbseFixed and spells out the rest: 2 + 16 + 2 + 16 = 36.
    EXPECT_EQ(Hex(WriteRecordBytes(entry)),
              Hex(Record(2, 6, recordTypeFBSE, FbseFixed(9, 1, 0, 0).Left(2) + Zeros(16) + Le32({0}).Left(2) +
                                                   Le32({9, 1, 0, 0}) + Record(0, 0x6E0, blipTypePng, Zeros(17) + Korv::CString(data, 9)))));

    COfficeArtFDGGBlock group;
    // The type fills the upper 16 bits of the header word, with instance and version, both 0 here,
    // below it.
    EXPECT_EQ(group.GetHeaderWord(), 0xF0060000u);
    group.AddShape(1, 3073);
    // The count is one more than the number of clusters, so a single cluster gives 2. This is also
    // why a stored 0 is corrupt.
    EXPECT_EQ(group.GetClusterIdCount(), 2u);
    EXPECT_EQ(group.GetSavedShapes(), 1u);
    EXPECT_EQ(group.GetMaxShapeId(), 3073u);
    ASSERT_EQ(group.GetClusters().size(), 1u);
    EXPECT_EQ(group.GetClusters()[0].dgid, 1u);
    EXPECT_EQ(group.GetClusters()[0].cspidCur, 1u);
    // A lower id in the same drawing leaves the maximum alone. The drawing's cluster is used again
    // and its counter goes from 1 to 2.
    group.AddShape(1, 2051);
    EXPECT_EQ(group.GetMaxShapeId(), 3073u);
    EXPECT_EQ(group.GetClusters()[0].cspidCur, 2u);
    // Adding shapes does not count drawings, so this field stays 0 in the written record too.
    EXPECT_EQ(group.GetSavedDrawings(), 0u);
    EXPECT_EQ(Hex(WriteRecordBytes(group)), Hex(Record(0, 0, recordTypeFDGG, Le32({3073, 2, 2, 0, 1, 2}))));
}

TEST(OfficeArtRecords, PropertyValues)
{
    auto table = ReadAs<COfficeArtFOPT>(Fopt({{0x0080, 7}}, ""));
    EXPECT_EQ(table->FindProperty(0x80), 0);
    EXPECT_EQ(table->FindProperty(192), -1);
    // An index of -1 gives an empty text, so the result of FindProperty can be passed on without a
    // test.
    EXPECT_EQ(table->GetStringValue(-1), Korv::CUnicodeString());
    const int text = FindOrAddProperty(*table, 192);
    EXPECT_EQ(text, 1);
    EXPECT_EQ(FindOrAddProperty(*table, 192), 1);
    // The instance holds the entry count and must follow each added property, or the table could
    // not be read back.
    EXPECT_EQ(table->GetInstance(), 2);
    table->SetStringValue(text, u"Art");
    EXPECT_EQ(table->GetStringValue(text), Korv::CUnicodeString(u"Art"));
    EXPECT_EQ(table->SetComplexValue(0, "x\0y"), 1); // a string value ends inside its data
    // One byte is stored, too little for a UTF-16 character, so the text is empty.
    EXPECT_EQ(table->GetStringValue(0), Korv::CUnicodeString(u""));
    // Going back to a simple value must drop the complex data as well as the flag. Leftover text
    // would be written after the entries and belong to none of them.
    table->SetSimpleValue(text, 5);
    EXPECT_FALSE(table->GetEntry(text).IsComplex());
    EXPECT_EQ(Hex(WriteRecordBytes(*table)), Hex(Fopt({{0x8080, 1}, {192, 5}}, "x")));
    const int vertices = table->AddProperty(propertyVertices);
    // The same call took a single byte for property 0x80 above, so the refusal depends on the
    // property and not just on the length.
    EXPECT_THROW(table->SetComplexValue(vertices, "abc"), Korv::CInternalError);
}

TEST(OfficeArtRecords, WordArtTextAndFormat)
{
    auto shape = ReadOne(Container(0xF004, Record(2, 0, recordTypeFSP, Le32({1025, 0})) +
                                                Fopt({{0x8000 | propertyTextUnicode, 4}}, Utf16(u"A"))),
                         Escher());
    EXPECT_EQ(GetShapeText(*shape), Korv::CUnicodeString(u"A"));
    SetShapeText(*shape, u"Fontwork");
    EXPECT_EQ(GetShapeText(*shape), Korv::CUnicodeString(u"Fontwork"));
    // A shape without a property table reads as having no text, but setting one throws:
    // SetShapeText does not create the table.
    auto bare = ReadOne(Container(0xF004, Record(2, 0, recordTypeFSP, Le32({1025, 0}))), Escher());
    EXPECT_EQ(GetShapeText(*bare), Korv::CUnicodeString());
    EXPECT_THROW(SetShapeText(*bare, u"x"), Korv::CInternalError);

    // The table still belongs to the shape's tree, so the edits below change what the shape
    // writes.
    COfficeArtFOPT* table = FindShapeProperties(*shape);
    Text::CCharFormat format = GetShapeTextCharFormat(*table);
    // Without a stored size the format reports 36 points, and the mask names the size even though
    // no property supplied it.
    EXPECT_EQ(format.Size, (Text::measure{Text::unitPoint, 36}));
    EXPECT_EQ(format.Mask, Text::cfSize);
    EXPECT_TRUE(format.FontName.IsEmpty());

    Text::CCharFormat set;
    set.FontName = u"Serif";
    set.Flags = Text::cfBold | Text::cfStrikeThrough;
    // Italic is in the mask but not in the flags, which means explicitly not italic. Size is left
    // out of the mask, and the next step adds that property by hand.
    set.Mask = Text::cfFontName | Text::cfBold | Text::cfItalic | Text::cfStrikeThrough;
    SetShapeTextCharFormat(set, *table);
    // The size is a 16.16 fixed-point number, here 20.5. The format returns 20, so the fraction is
    // dropped.
    table->SetSimpleValue(table->AddProperty(propertyTextSize), 20u << 16 | 0x8000);
    format = GetShapeTextCharFormat(*table);
    EXPECT_EQ(format.FontName, Korv::CUnicodeString(u"Serif"));
    EXPECT_EQ(format.Size, (Text::measure{Text::unitPoint, 20}));
    EXPECT_EQ(format.Flags, Text::cfBold | Text::cfStrikeThrough);
    EXPECT_EQ(format.Mask, Text::cfSize | Text::cfFontName | Text::cfBold | Text::cfItalic | Text::cfStrikeThrough);
    // The low half holds values and the high half says which of them count, 16 bits higher. Bold
    // and strikethrough set bits 5 and 0 with their partners 21 and 16; italic sets only bit 20,
    // so it is stored as off.
    EXPECT_EQ(table->GetEntry(table->FindProperty(propertyTextBooleans)).value,
              (1u << 5) | (1u << 0) | (1u << 21) | (1u << 20) | (1u << 16));
    // The tree is still consistent with its edited lengths.
    EXPECT_EQ(Hex(WriteRecords(ReadRecords(WriteRecordBytes(*shape), Escher()))), Hex(WriteRecordBytes(*shape)));
}

TEST(OfficeArtRecords, WritePictureInflatesMetafiles)
{
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    const Korv::CString metafile = Korv::CString("\x01\x00\x09\x00", 4) + "metafile records";
    const struct
    {
        const char* name;
        Korv::CString blip;
        Korv::CString picture; // empty: corrupt
    } cases[] = {
        {"deflated", WmfBlip(CMetafileHeader::compressionDeflate, Deflate(metafile)), metafile},
        {"stored", WmfBlip(CMetafileHeader::compressionNone, metafile), metafile},
        {"unknown compression", WmfBlip(0x01, metafile), ""},
        {"damaged stream", WmfBlip(CMetafileHeader::compressionDeflate, Deflate(metafile).Left(10)), ""},
        {"inflating far past its size",
         WmfBlip(CMetafileHeader::compressionDeflate, Deflate(Zeros(300 * 1024))), ""},
        {"PNG as it is", PngBlip(0x6E0, "\x89PNG"), "\x89PNG"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The blip needs an entry around it, because a picture outside one is read as a plain
        // atom. The entry's size of 1 matches none of these pictures, so reading does not compare
        // it for an embedded blip.
        auto entry = ReadAs<COfficeArtFBSE>(Record(2, 3, recordTypeFBSE, FbseFixed(1, 1, 0, 0) + c.blip));
        ASSERT_NE(entry->GetBlip(), nullptr);
        // Even the damaged pictures were read without an error. Their compression is examined only
        // when the picture is written out.
        if (c.picture.IsEmpty())
            FrameworkTests::ExpectCheck([&] { Picture(*entry->GetBlip()); }, ERR_QLX_FILE_CORRUPT);
        else
            EXPECT_EQ(Hex(Picture(*entry->GetBlip())), Hex(c.picture));
    }
}
