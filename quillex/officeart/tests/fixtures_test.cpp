// Drawings of Word, PowerPoint and Excel files made by another office suite (tests/fixtures/
// officeart/make.sh): read through the OfficeArt factory and written back byte for byte.
#include "officearttestsupport.h"

#include "officeart/blipstore.h"
#include "officeart/bliptypes.h"
#include "officeart/escherfactory.h"

#include "general/compoundfile.h"

#include "frameworktestsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace OfficeArtTests;
using namespace Quillex;

namespace
{
// The compound file is open only during the call, so the stream is returned as a copy of all its
// bytes.
Korv::CString ReadStream(const char* fixture, const char16_t* name)
{
    CCompoundFile file(FrameworkTests::Fixture(fixture), CCompoundFile::accessRead);
    return file.OpenStream(name, CCompoundFile::accessRead)->ReadAll();
}

std::uint32_t Get32(const Korv::CString& s, int at)
{
    std::uint32_t v = 0;
    // Little-endian, so the highest byte goes in first: 01 02 00 00 gives 0x201. The cast to
    // unsigned char keeps bytes from 0x80 up from being sign-extended where char is signed.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

std::uint32_t Get16(const Korv::CString& s, int at)
{
    // Also little-endian; the caller must make sure that at + 1 is inside the string.
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

std::uint32_t Get32BigEndian(const Korv::CString& s, int at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Visits a record before its children and siblings in stored order, so whatever is collected
// through it keeps the order of the file.
void Walk(const CRecord& record, const std::function<void(const CRecord&)>& visit)
{
    visit(record);
    for (const CRecord* child = record.GetFirstChild(); child; child = child->GetNext())
        Walk(*child, visit);
}

// The pointers lead into the tree of root, which must outlive them. Const is cast away because the
// tests load delayed pictures into these entries.
std::vector<COfficeArtFBSE*> BlipStoreEntries(const CRecord& root)
{
    std::vector<COfficeArtFBSE*> entries;
    Walk(root, [&](const CRecord& r) {
        if (auto* entry = dynamic_cast<const COfficeArtFBSE*>(&r))
            entries.push_back(const_cast<COfficeArtFBSE*>(entry));
    });
    return entries;
}

// A record's bytes read through the OfficeArt factory and written again.
Korv::CString ThroughEscher(const Korv::CString& bytes)
{
    return WriteRecords(ReadRecords(bytes, &CEscherFactory::Get()));
}

// The pixel size of a PNG (IHDR) or JPEG (its start-of-frame segment).
std::pair<int, int> PixelSize(int recordType, const Korv::CString& picture)
{
    // A PNG has 8 signature bytes, then the length and the name of IHDR, 4 bytes each, so width is
    // at 16 and height at 20.
    if (recordType == blipTypePng)
        return {static_cast<int>(Get32BigEndian(picture, 16)), static_cast<int>(Get32BigEndian(picture, 20))};
    // Segments start after the two-byte start-of-image marker. The bound covers the furthest byte
    // read below, at + 8.
    for (int at = 2; at + 9 < picture.Length();)
    {
        const auto marker = static_cast<unsigned char>(picture[at + 1]);
        const int length = static_cast<int>((static_cast<unsigned char>(picture[at + 2]) << 8) |
                                            static_cast<unsigned char>(picture[at + 3]));
        // In a frame segment the height is at at + 5 and the width at at + 7, two bytes each. Each
        // four-byte read ends on the wanted field, and the mask keeps its low half.
        if (marker >= 0xC0 && marker <= 0xC3)
            return {static_cast<int>(Get32BigEndian(picture, at + 5) & 0xFFFF),
                    static_cast<int>(Get32BigEndian(picture, at + 3) & 0xFFFF)};
        // The stored length counts its own two bytes but not the two of the marker, hence the
        // added 2.
        at += 2 + length;
    }
    return {0, 0};
}

// A picture that went into the seeds.
Korv::CString FixturePicture(const char* name)
{
    return FrameworkTests::ReadFile(FrameworkTests::Fixture((std::string("officeart/") + name).c_str()));
}

// Every picture of the entries written out: its type's signature, and the size put in.
void ExpectPictures(const std::vector<COfficeArtFBSE*>& entries)
{
    // Delayed entries must have been loaded before this runs, as each entry needs a blip here.
    std::map<int, int> seen;
    for (const COfficeArtFBSE* entry : entries)
    {
        const CBlipRecord* blip = entry->GetBlip();
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(blip, nullptr);
        Korv::CMemoryFile file;
        blip->WritePicture(file);
        const Korv::CString picture = file.ToString();
        SCOPED_TRACE(blip->GetType());
        ++seen[blip->GetType()];
        switch (blip->GetType())
        {
        case blipTypePng:
            EXPECT_EQ(Hex(picture.Left(8)), "89504E470D0A1A0A");
            EXPECT_EQ(PixelSize(blipTypePng, picture), PixelSize(blipTypePng, FixturePicture("picture.png")));
            break;
        case blipTypeJpeg:
            // The start-of-image marker FF D8 and the first byte of the next marker.
            EXPECT_EQ(Hex(picture.Left(3)), "FFD8FF");
            EXPECT_EQ(PixelSize(blipTypeJpeg, picture), PixelSize(blipTypeJpeg, FixturePicture("picture.jpg")));
            break;
        case blipTypeWmf:
            // A placeable metafile, or a plain one.
            EXPECT_TRUE(Hex(picture.Left(4)) == "D7CDC69A" || Hex(picture.Left(4)) == "01000900") << Hex(picture.Left(4)).Std();
            // cbSize is the size of the unpacked metafile, so it is compared with the picture
            // written out, while the header still names deflate as the compression.
            EXPECT_EQ(static_cast<std::uint32_t>(picture.Length()), blip->GetMetafileHeader().cbSize);
            EXPECT_EQ(blip->GetMetafileHeader().compression, CMetafileHeader::compressionDeflate);
            break;
        case blipTypeEmf:
            // An EMF starts with a header record of type 1 and has the signature " EMF" at offset
            // 40.
            EXPECT_EQ(Get32(picture, 0), 1u);
            EXPECT_EQ(Hex(picture.Mid(40, 4)), "20454D46");
            break;
        default:
            ADD_FAILURE() << "unexpected picture type";
        }
    }
    // Indexing the map makes a missing type 0, so an absent picture fails here as well as a
    // repeated one.
    EXPECT_EQ(seen[blipTypePng], 1);
    EXPECT_EQ(seen[blipTypeJpeg], 1);
    // The one metafile may have been saved as either type, so only the sum is fixed.
    EXPECT_EQ(seen[blipTypeWmf] + seen[blipTypeEmf], 1);
}
} // namespace

TEST(OfficeArtFixtures, WordDrawingsWriteBackUnchanged)
{
    const Korv::CString word = ReadStream("officeart/drawing.doc", u"WordDocument");
    // Bit 0x0200 of the word at 0x0A tells which of the two table streams the document uses.
    const bool table1 = (Get16(word, 0x0A) & 0x0200) != 0;
    const Korv::CString table = ReadStream("officeart/drawing.doc", table1 ? u"1Table" : u"0Table");
    // Offset and size of the drawing data within the table stream.
    const std::uint32_t fc = Get32(word, 0x22A);
    const std::uint32_t lcb = Get32(word, 0x22E);
    ASSERT_GT(lcb, 0u);
    // Added in 64 bits, so that a large offset can't wrap around and pass; the casts to int below
    // depend on this check.
    ASSERT_LE(std::uint64_t{fc} + lcb, static_cast<std::uint64_t>(table.Length()));
    const Korv::CString content = table.Mid(static_cast<int>(fc), static_cast<int>(lcb));

    // The drawing group, then each drawing after its one-byte label.
    CMemoryFileBuffer file(content.Bytes(), content.Length());
    Korv::CArchive ar(&file, Korv::CArchive::load);
    std::unique_ptr<CRecord> group = ReadRecord(ar, &CEscherFactory::Get());
    Korv::CString written = WriteRecordBytes(*group);
    int drawings = 0;
    // The label is no part of a record, so it is read and copied by hand; otherwise the next
    // header would start one byte early and the bytes could not match the content.
    while (ar.BytesRemaining() > 0)
    {
        std::uint8_t label = 0;
        ar >> label;
        written += static_cast<char>(label);
        written += WriteRecordBytes(*ReadRecord(ar, &CEscherFactory::Get()));
        ++drawings;
    }
    EXPECT_GE(drawings, 1);
    EXPECT_EQ(Hex(written), Hex(content));

    // The pictures lie in the WordDocument stream, the delay stream of a .doc.
    const std::vector<COfficeArtFBSE*> entries = BlipStoreEntries(*group);
    CMemoryFileBuffer delay(word.Bytes(), word.Length());
    Korv::CArchive delayArchive(&delay, Korv::CArchive::load);
    for (COfficeArtFBSE* entry : entries)
    {
        // In this fixture every picture is delayed, so an entry that isn't ends the test.
        ASSERT_TRUE(entry->IsDelayed());
        entry->ReadDelayedBlip(delayArchive);
    }
    ExpectPictures(entries);
    // Loading the pictures must not change what the group writes. The group is the first record of
    // content, so its body length plus 8 header bytes marks where it ends.
    EXPECT_EQ(Hex(WriteRecordBytes(*group)), Hex(content.Left(group->GetLength() + recordHeaderSize)));
}

TEST(OfficeArtFixtures, PowerPointDocumentAndDrawingsWriteBackUnchanged)
{
    const Korv::CString document = ReadStream("officeart/drawing.ppt", u"PowerPoint Document");
    // The whole document first goes through another factory; only the drawing records found in it
    // are then given to the OfficeArt factory.
    CContainerFactory plain;
    const auto records = ReadRecords(document, &plain);
    EXPECT_EQ(Hex(WriteRecords(records)), Hex(document));

    std::map<int, int> drawings;
    std::vector<COfficeArtFBSE*> entries;
    std::vector<std::unique_ptr<CRecord>> groups;
    for (const auto& record : records)
        Walk(*record, [&](const CRecord& r) {
            // 0xF000 is a drawing group and 0xF002 a drawing; each is tested as a record of its
            // own, with its header.
            if (r.GetType() != 0xF000 && r.GetType() != 0xF002)
                return;
            ++drawings[r.GetType()];
            const Korv::CString bytes = WriteRecordBytes(r);
            EXPECT_EQ(Hex(ThroughEscher(bytes)), Hex(bytes));
            if (r.GetType() == 0xF000)
            {
                // The entries collected below point into this tree, so groups keeps it until the
                // pictures are checked. Growing the vector moves the owning pointers, not the
                // records.
                groups.push_back(ReadOne(bytes, &CEscherFactory::Get()));
                for (COfficeArtFBSE* entry : BlipStoreEntries(*groups.back()))
                    entries.push_back(entry);
            }
        });
    EXPECT_EQ(drawings[0xF000], 1);
    EXPECT_GE(drawings[0xF002], 1);

    const Korv::CString pictures = ReadStream("officeart/drawing.ppt", u"Pictures");
    CMemoryFileBuffer delay(pictures.Bytes(), pictures.Length());
    Korv::CArchive delayArchive(&delay, Korv::CArchive::load);
    // Entries that are not delayed are left as they were read; ExpectPictures still demands a blip
    // from each.
    for (COfficeArtFBSE* entry : entries)
        if (entry->IsDelayed())
            entry->ReadDelayedBlip(delayArchive);
    ExpectPictures(entries);
}

TEST(OfficeArtFixtures, ExcelDrawingsWriteBackUnchanged)
{
    const Korv::CString workbook = ReadStream("officeart/drawing.xls", u"Workbook");
    // BIFF records: the drawing group and its continuations, and each sheet's drawing records joined.
    Korv::CString group;
    std::vector<Korv::CString> sheets;
    int previous = 0;
    // Each BIFF record has a two-byte type, a two-byte size and then its data, so a record at 0
    // with size 16 is followed by one at 20.
    for (int at = 0; at + 4 <= workbook.Length();)
    {
        const int type = static_cast<int>(Get16(workbook, at));
        const int size = static_cast<int>(Get16(workbook, at + 2));
        const Korv::CString data = workbook.Mid(at + 4, size);
        // 0x0809 opens a new substream, and drawing data that follow are added to the last one
        // opened. The workbook's own substream gets an empty string if it has no 0x00EC records. A
        // 0x003C record counts only as a continuation of the drawing group.
        if (type == 0x0809)
            sheets.emplace_back();
        else if (type == 0x00EB || (type == 0x003C && previous == 0x00EB))
            group += data;
        else if (type == 0x00EC)
            sheets.back() += data;
        // Continuations don't replace the remembered type, so a second or third 0x003C in a row
        // still belongs to the 0x00EB before it.
        if (type != 0x003C)
            previous = type;
        at += 4 + size;
    }
    ASSERT_FALSE(group.IsEmpty());
    EXPECT_EQ(Hex(ThroughEscher(group)), Hex(group));
    int drawings = 0;
    for (const Korv::CString& sheet : sheets)
    {
        // A substream without drawing records has nothing to parse and must not be counted.
        if (sheet.IsEmpty())
            continue;
        ++drawings;
        EXPECT_EQ(Hex(ThroughEscher(sheet)), Hex(sheet));
    }
    EXPECT_EQ(drawings, 2);
    const auto tree = ReadOne(group, &CEscherFactory::Get());
    // No delay stream is read here, so the pictures must already be inside the group's entries.
    ExpectPictures(BlipStoreEntries(*tree));
    // A copy through the factory is a tree of the same classes with the same bytes.
    const auto copy = CloneRecord(tree.get(), &CEscherFactory::Get());
    // The count compares classes, not just bytes: a copy made of plain atoms could write the same
    // bytes but would have no blip store entries.
    EXPECT_EQ(BlipStoreEntries(*copy).size(), BlipStoreEntries(*tree).size());
    EXPECT_EQ(Hex(WriteRecordBytes(*copy)), Hex(group));
}
