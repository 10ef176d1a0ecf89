/*
 * Tests reading, looking up, changing and writing drawing content and inline picture data. Some
 * cases load a fixture document and require its bytes back unchanged; others build small record
 * trees with helpers such as Fopt, Shape and Picf, so that one field at a time can be made odd or
 * wrong. Most tests run a round trip: read bytes, check what the object answers, write it, and
 * compare or read again. Damaged input must end in the corrupt-file error, while misuse of the
 * interface must raise an internal error.
 */
#include "doc/docartcontent.h"
#include "doc/docbintables.h"
#include "doc/docproperties.h"

#include "doctestsupport.h"

#include "officeart/blipstore.h"
#include "officeart/bliptypes.h"
#include "officeart/drawingrecords.h"
#include "officeart/shapetext.h"

#include <quillex/errors.h>
#include <testsupport/bytes.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using namespace DocTests;
using Quillex::ERR_QLX_FILE_CORRUPT;
using TestSupport::Hex;
using TestSupport::RaisesCheck;

// Both output streams of one write, with the length that Write returned, so a test can compare
// that length with the bytes produced.
struct CWritten
{
    std::string table;
    std::string delay;
    int length;
};

CWritten WriteContent(Doc::COfficeArtContent& content, std::int64_t delayStart = 0)
{
    CWriter table;
    CWriter delay;
    // Moves the delay stream on before writing, so that pictures land at chosen offsets. The
    // byte-for-byte test needs this, as the entries in the table store those offsets.
    delay.ar.Seek(delayStart);
    const int length = content.Write(table.ar, delay.ar);
    return {table.Bytes(), delay.Bytes(), length};
}

void ReadContent(Doc::COfficeArtContent& content, const std::string& table, const std::string& delay)
{
    CReader tableIn(table);
    CReader delayIn(delay);
    content.Read(tableIn.ar, delayIn.ar, static_cast<int>(table.size()));
}

// Relies on the FDGG being the group's first child; another record in that place gives null.
const Quillex::COfficeArtFDGGBlock* Fdgg(const Doc::COfficeArtContent& content)
{
    return dynamic_cast<const Quillex::COfficeArtFDGGBlock*>(content.GetDrawingGroup()->GetFirstChild());
}

std::vector<const Quillex::COfficeArtFBSE*> BlipStoreEntries(const Doc::COfficeArtContent& content)
{
    std::vector<const Quillex::COfficeArtFBSE*> entries;
    for (const Quillex::CRecord* r = content.GetDrawingGroup()->GetFirstChild(); r; r = r->GetNext())
        if (r->GetType() == Doc::recordTypeBlipStore)
            for (const Quillex::CRecord* e = r->GetFirstChild(); e; e = e->GetNext())
                entries.push_back(dynamic_cast<const Quillex::COfficeArtFBSE*>(e));
    return entries;
}

// Visits a record before its children, at any depth, so shapes nested in groups are reached as
// well.
void ForEachShapeId(const Quillex::CRecord* record, const std::function<void(int)>& visit)
{
    if (const auto* fsp = dynamic_cast<const Quillex::COfficeArtFSP*>(record))
        visit(static_cast<int>(fsp->GetShapeId()));
    for (const Quillex::CRecord* child = record->GetFirstChild(); child; child = child->GetNext())
        ForEachShapeId(child, visit);
}

TEST(DocOfficeArtContent, NewContentHoldsOneDrawingOfItsOwn)
{
    Doc::COfficeArtContent content;
    ASSERT_EQ(content.GetDrawingCount(), 1);
    EXPECT_EQ(content.GetLocation(0), 0);
    EXPECT_TRUE(content.HasAddedDrawing());
    // The new drawing starts with a single shape, 1024, which agrees with the one saved shape and
    // one saved drawing that the FDGG reports below.
    ASSERT_TRUE(content.FindShape(1024));
    EXPECT_FALSE(content.FindShape(1025));
    const Quillex::COfficeArtFDGGBlock* fdgg = Fdgg(content);
    EXPECT_EQ(fdgg->GetClusterIdCount(), 2u);
    EXPECT_EQ(fdgg->GetSavedDrawings(), 1u);
    EXPECT_EQ(fdgg->GetSavedShapes(), 1u);
    EXPECT_EQ(fdgg->GetMaxShapeId(), 2050u);

    // Nothing delayed: the delay stream still begins with an empty record of type 1.
    const CWritten written = WriteContent(content);
    EXPECT_EQ(written.delay, Le16({0, 1}) + Le32({0}));
    EXPECT_EQ(written.length, static_cast<int>(written.table.size()));
    Doc::COfficeArtContent back;
    ReadContent(back, written.table, written.delay);
    EXPECT_FALSE(back.HasAddedDrawing());
    // Writing what was read must give the same table bytes, which shows that reading neither lost
    // nor added a record.
    EXPECT_EQ(WriteContent(back).table, written.table);

    // One archive for both: the pictures' record leads the content and is skipped on reading.
    CWriter one;
    // Passing the same archive twice makes table and delayed data share one stream, so the
    // returned length has to cover both.
    const int length = content.Write(one.ar, one.ar);
    const std::string bytes = one.Bytes();
    EXPECT_EQ(length, static_cast<int>(bytes.size()));
    Doc::COfficeArtContent again;
    CReader in(bytes);
    again.Read(in.ar, in.ar, length);
    // The content read from the single stream must write the same table as the one read from two,
    // so the leading record left no trace.
    EXPECT_EQ(WriteContent(again).table, written.table);
}

struct CFixtureArt
{
    CDocStreams streams;
    std::string dgg;
};

CFixtureArt LoadArt(const char* name)
{
    CFixtureArt art{LoadFixture(name), {}};
    // The file information block gives the place and length of the drawing data in the table
    // stream; the delayed pictures stay in the main stream.
    art.dgg = Slice(art.streams.table, art.streams.fib.GetFc(Doc::pairDggInfo), art.streams.fib.GetLcb(Doc::pairDggInfo));
    return art;
}

// Written where they were read from, the drawings and their delayed pictures are the file's bytes.
TEST(DocOfficeArtContent, FixtureDrawingsWriteBackByteForByte)
{
    const CFixtureArt art = LoadArt("drawing.doc");
    ASSERT_FALSE(art.dgg.empty());
    Doc::COfficeArtContent content;
    ReadContent(content, art.dgg, art.streams.main);
    ASSERT_GE(content.GetDrawingCount(), 1);
    // Finds the span of the main stream that delayed pictures occupy: the lowest offset and the
    // highest offset plus size. The -1 marks that none has been seen yet.
    std::int64_t firstDelayed = -1;
    std::int64_t delayedEnd = 0;
    for (const Quillex::COfficeArtFBSE* entry : BlipStoreEntries(content))
    {
        ASSERT_TRUE(entry);
        ASSERT_TRUE(entry->GetFirstChild()); // every picture was read
        if (entry->IsDelayed())
        {
            firstDelayed = firstDelayed < 0 ? entry->GetDelayOffset() : std::min<std::int64_t>(firstDelayed, entry->GetDelayOffset());
            delayedEnd = std::max<std::int64_t>(delayedEnd, std::int64_t{entry->GetDelayOffset()} + entry->GetSize());
        }
    }
    ASSERT_GE(firstDelayed, Quillex::recordHeaderSize);
    // The writer puts a record header in front of the pictures, so it starts one header earlier
    // and the first picture falls exactly on its old offset.
    const CWritten written = WriteContent(content, firstDelayed - Quillex::recordHeaderSize);
    EXPECT_EQ(written.table, art.dgg);
    // Compares from the first picture on, as the header before it belongs to the writer and is not
    // expected in the fixture.
    EXPECT_EQ(written.delay.substr(static_cast<size_t>(firstDelayed)), Slice(art.streams.main, firstDelayed, delayedEnd - firstDelayed));
}

TEST(DocOfficeArtContent, ShapesOfAFixtureFindTheirPictures)
{
    const CFixtureArt art = LoadArt("drawing.doc");
    Doc::COfficeArtContent content;
    ReadContent(content, art.dgg, art.streams.main);
    std::vector<int> pictureTypes;
    for (int i = 0; i < content.GetDrawingCount(); ++i)
        ForEachShapeId(content.GetDrawing(i), [&](int id) {
            // Every id met while walking the records must also be found by lookup; only some of
            // the shapes have a picture.
            EXPECT_TRUE(content.FindShape(id)) << id;
            if (const Quillex::CBlipRecord* picture = content.FindPicture(id))
                pictureTypes.push_back(picture->GetType());
        });
    // Sorted so that the expectation does not depend on the order in which the shapes are visited.
    std::sort(pictureTypes.begin(), pictureTypes.end());
    EXPECT_EQ(pictureTypes, (std::vector<int>{Quillex::blipTypeJpeg, Quillex::blipTypePng}));
    EXPECT_FALSE(content.FindShape(99999));
    EXPECT_FALSE(content.FindPicture(99999));
}

// Read content that the writer gives pictures grows one main-document drawing of its own.
TEST(DocOfficeArtContent, ShapesAddedToReadContentGoIntoOneNewDrawing)
{
    const CFixtureArt art = LoadArt("drawing.doc");
    Doc::COfficeArtContent content;
    ReadContent(content, art.dgg, art.streams.main);
    // Taken before AddShape, because the first call creates the new drawing and changes all three
    // values.
    const int drawings = content.GetDrawingCount();
    const int lastId = content.GetLastShapeId();
    const int nextDrawing = content.GetNextDrawingId();
    const int first = content.AddShape();
    const int second = content.AddShape();
    ASSERT_EQ(content.GetDrawingCount(), drawings + 1);
    EXPECT_EQ(content.GetLocation(drawings), 0);
    EXPECT_EQ(first, lastId + 2); // after the new drawing's patriarch
    // The second shape reuses the drawing made for the first, so its id follows directly and the
    // drawing count has grown by one, not two.
    EXPECT_EQ(second, first + 1);
    const auto* fdg = dynamic_cast<const Quillex::COfficeArtFDG*>(content.GetDrawing(drawings)->GetFirstChild());
    ASSERT_TRUE(fdg);
    EXPECT_EQ(fdg->GetInstance(), nextDrawing);
    // The patriarch and the two added shapes make three.
    EXPECT_EQ(fdg->GetShapeCount(), 3u);
    EXPECT_EQ(fdg->GetLastShapeId(), static_cast<std::uint32_t>(second));
    // The group's highest id has to keep up with the ids handed out in its drawings.
    EXPECT_GE(Fdgg(content)->GetMaxShapeId(), static_cast<std::uint32_t>(second));

    Doc::COfficeArtContent back;
    const CWritten written = WriteContent(content);
    ReadContent(back, written.table, written.delay);
    // Looks for the added shape after a round trip, so it must have reached the written bytes and
    // not just the object in memory.
    EXPECT_TRUE(back.FindShape(second));
    EXPECT_EQ(WriteContent(back).table, written.table);
}

// Builds a property table record. Each entry is a 2-byte id and a 4-byte value, and a text goes
// behind all the entries as complex data.
std::string Fopt(const std::vector<std::pair<unsigned, unsigned>>& simple, const std::u16string& text = {})
{
    std::string entries;
    std::string complex;
    for (const auto& [id, value] : simple)
        entries += Le16({id}) + Le32({value});
    if (!text.empty())
    {
        for (char16_t c : text + u'\0')
            complex += Le16({c});
        // For a complex property the value is the byte length of its data, terminator included:
        // "WordArt" is 8 units, so 16 bytes.
        entries += Le16({192 | 0x8000}) + Le32({static_cast<unsigned>(complex.size())});
    }
    // The record's instance holds the number of entries, so a text adds one to the simple
    // properties.
    const unsigned count = static_cast<unsigned>(simple.size() + (text.empty() ? 0 : 1));
    return Record(3, count, 0xF00B, entries + complex);
}

// The smallest shape container: one record with the id and a zero word, followed by whatever
// records the caller adds.
std::string Shape(unsigned id, const std::string& more = {})
{
    return Container(0xF004, Record(2, 1, 0xF00A, Le32({id, 0})) + more);
}

std::string PngBlip()
{
    // Sixteen identifier bytes and one more byte come before the image data, so a reader has to
    // skip 17 bytes to answer "PNGDATA".
    return Record(0, 0x6E0, 0xF01E, std::string(16, '\x11') + Bytes({0xFF}) + "PNGDATA");
}

std::string BlipStoreEntry(const std::string& blip, unsigned foDelay = 0, unsigned size = 0)
{
    // The fixed part is 2 + 16 + 2 + 12 + 4 = 36 bytes. A picture held in the entry follows it; a
    // delayed one passes an empty blip and gives its size and offset instead.
    const std::string fixed = Bytes({6, 6}) + std::string(16, '\x11') + Le16({0}) + Le32({size, 1, foDelay}) + Bytes({0, 0, 0, 0});
    return Record(2, 6, 0xF007, fixed + blip);
}

// A drawing group with a blip store, then one drawing holding a group and loose shapes.
std::string CraftedContent(const std::string& store)
{
    const std::string fdgg = Record(0, 0, 0xF006, Le32({3000, 2, 4, 1, 1, 4}));
    // Shape 1025 carries the 0xF009 record and stands for the group itself. Members 1026 and 1028
    // have texts, while 1027 has a property table without one.
    const std::string group = Container(0xF003, Shape(1025, Record(1, 0, 0xF009, std::string(16, '\0'))) +
                                                    Shape(1026, Fopt({}, u"WordArt")) + Shape(1027, Fopt({})) +
                                                    Shape(1028, Fopt({}, u"Second")));
    // The three loose shapes differ only in their picture number: 1 for the first store entry, 0
    // for none, and 5, which is more than the store holds.
    const std::string drawing = Container(0xF002, Record(0, 1, 0xF008, Le32({4, 1030})) + group +
                                                      Shape(1029, Fopt({{0x4104, 1}})) + Shape(1030, Fopt({{0x4104, 0}})) +
                                                      Shape(1031, Fopt({{0x4104, 5}})));
    // A single location byte stands between the group container and each drawing; 0 here.
    return Container(0xF000, fdgg + store) + Bytes({0}) + drawing;
}

TEST(DocOfficeArtContent, GroupTextsAndPictureLookups)
{
    Doc::COfficeArtContent content;
    // The picture sits inside its entry, so an empty delay stream is enough.
    ReadContent(content, CraftedContent(Container(0xF001, BlipStoreEntry(PngBlip()))), "");
    Doc::CStringArray texts;
    ASSERT_TRUE(content.GetGroupTexts(1025, texts));
    // Three members but two texts: the one without a text is passed over and leaves no empty
    // string.
    ASSERT_EQ(texts.GetSize(), 2);
    EXPECT_EQ(texts[0].Std(), u"WordArt");
    EXPECT_EQ(texts[1].Std(), u"Second");
    Doc::CStringArray none;
    EXPECT_FALSE(content.GetGroupTexts(1026, none)); // a member, not the group's own shape
    EXPECT_FALSE(content.GetGroupTexts(4000, none));
    EXPECT_TRUE(none.IsEmpty());

    Doc::CStringArray replaced;
    // The replacement has as many texts as the group has members with text, in the same order.
    replaced.Add(Korv::CUnicodeString(u"One"));
    replaced.Add(Korv::CUnicodeString(u"Two"));
    content.SetGroupTexts(1025, replaced);
    Doc::CStringArray now;
    content.GetGroupTexts(1025, now);
    EXPECT_EQ(now[1].Std(), u"Two");
    // An empty list does not match the group's two texts, and 4000 is no group; both count as
    // misuse by the caller, not as a corrupt file.
    EXPECT_THROW(content.SetGroupTexts(1025, Doc::CStringArray()), Korv::CInternalError);
    EXPECT_THROW(content.SetGroupTexts(4000, Doc::CStringArray()), Korv::CInternalError);

    // pib 1 names the entry's picture; pib 0 and a pib past the store name none.
    const Quillex::CBlipRecord* picture = content.FindPicture(1029);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetData().Std(), "PNGDATA");
    EXPECT_FALSE(content.FindPicture(1030));
    EXPECT_FALSE(content.FindPicture(1031));
    // The group's own shape has no property table at all, which must also give null.
    EXPECT_FALSE(content.FindPicture(1025));
}

TEST(DocOfficeArtContent, GroupsWithoutTextGiveNone)
{
    const std::string fdgg = Record(0, 0, 0xF006, Le32({3000, 1, 0, 0}));
    // Neither shape has a text, and the first lacks the 0xF009 record; the lookup must still
    // accept 1025 as the group.
    const std::string group = Container(0xF003, Shape(1025) + Shape(1026, Fopt({})));
    const std::string bytes = Container(0xF000, fdgg) + Bytes({1}) + Container(0xF002, Record(0, 1, 0xF008, Le32({2, 1026})) + group);
    Doc::COfficeArtContent content;
    ReadContent(content, bytes, "");
    EXPECT_EQ(content.GetLocation(0), 1);
    Doc::CStringArray texts;
    // Answers true with no texts, which differs from the false given for an id that is not a
    // group.
    EXPECT_TRUE(content.GetGroupTexts(1025, texts));
    EXPECT_TRUE(texts.IsEmpty());
    // Zero texts match a group that has none, so this must not throw.
    content.SetGroupTexts(1025, texts);
}

TEST(DocOfficeArtContent, UnreadableDelayedPicturesAreDropped)
{
    // Two delayed entries: one in the delay stream, one past its end.
    const std::string delay = std::string(8, '\0') + PngBlip();
    const std::string store = Container(0xF001, BlipStoreEntry("", 8, static_cast<unsigned>(PngBlip().size())) +
                                                    BlipStoreEntry("", 4000, 100));
    Doc::COfficeArtContent content;
    ReadContent(content, CraftedContent(store), delay);
    const auto entries = BlipStoreEntries(content);
    // Only the entry that could be read remains. It was the first, so picture number 1 still leads
    // to it.
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(entries[0]->GetBlip());
    EXPECT_EQ(entries[0]->GetBlip()->GetData().Std(), "PNGDATA");
    ASSERT_TRUE(content.FindPicture(1029));

    // Written again, the picture goes behind the type-1 record of the delay stream.
    const CWritten written = WriteContent(content);
    EXPECT_EQ(written.delay, Le16({0, 1}) + Le32({static_cast<unsigned>(PngBlip().size())}) + PngBlip());
    Doc::COfficeArtContent back;
    ReadContent(back, written.table, written.delay);
    // Reads the result again to show that the offset written into the entry points at the
    // picture's new place.
    ASSERT_TRUE(back.FindPicture(1029));
}

TEST(DocOfficeArtContent, HostileContentIsCorrupt)
{
    const std::string fdgg = Record(0, 0, 0xF006, Le32({3000, 1, 0, 0}));
    // A complete, valid group without drawings; the first two cases append a broken drawing to it,
    // so the failure must come from the part added.
    const std::string good = Container(0xF000, fdgg);
    const std::string cases[] = {
        good + Bytes({0}),                                     // a location without its drawing
        good + Bytes({0}) + Le16({0xF, 0xF002}) + Le32({50}),  // a drawing past the end
        Container(0xF000, Record(0, 0, 0xF00B, "")),           // a group without its FDGG
        Record(0, 0, 0xF006, Le32({3000, 1, 0, 0})),           // no group at all
        Record(0, 0, 0x0001, "") + Record(0, 0, 0x0001, ""),   // nothing but dropped records
    };
    for (const std::string& bytes : cases)
    {
        Doc::COfficeArtContent content;
        // Reading runs inside ReadOrCorrupt and the check asks for the corrupt-file error itself,
        // so another kind of failure does not pass.
        EXPECT_TRUE(RaisesCheck([&] { Doc::ReadOrCorrupt([&] { ReadContent(content, bytes, ""); }); }, ERR_QLX_FILE_CORRUPT))
            << Hex(bytes);
    }
}

// The PICF offsets of a fixture's inline pictures: the operands of sprmCPicLocation in its runs.
std::vector<std::int32_t> PictureOffsets(const CDocStreams& streams)
{
    Doc::CChpxBinTable bins;
    CReader main(streams.main);
    CReader table(Slice(streams.table, streams.fib.GetFc(Doc::pairPlcfBteChpx), streams.fib.GetLcb(Doc::pairPlcfBteChpx)));
    // The table reader holds only the slice with the bin table, while the pages it refers to are
    // read through the main stream.
    bins.Read(main.ar, table.ar, streams.fib.GetLcb(Doc::pairPlcfBteChpx));
    std::vector<std::int32_t> offsets;
    for (const Doc::CByteList& list : bins.runs)
    {
        Doc::CSprmIterator it(list);
        for (int position = 0;;)
        {
            // Next takes the position of a property and returns where its operand begins; the end
            // has to be tested before code or operandSize is used.
            const int operand = it.Next(position);
            if (it.AtEnd())
                break;
            if (it.code == 0x6A03)
                offsets.push_back(Doc::GetSprmOperandValue(&list[operand], 4));
            // The next property starts right behind this operand.
            position = operand + it.operandSize;
        }
    }
    std::sort(offsets.begin(), offsets.end());
    // unique removes only neighbours, so the sort must come first. Several runs can name the same
    // picture.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

TEST(DocPictureData, FixturePicturesWriteBackByteForByte)
{
    const CDocStreams streams = LoadFixture("drawing.doc");
    const std::vector<std::int32_t> offsets = PictureOffsets(streams);
    ASSERT_EQ(offsets.size(), 3u);
    std::vector<int> types;
    for (std::int32_t offset : offsets)
    {
        SCOPED_TRACE(offset);
        Doc::CPictureData picture;
        CReader data(streams.data);
        // Each picture is read in place from the data stream, starting at the offset its run
        // named.
        data.ar.Seek(offset);
        picture.Read(data.ar);
        EXPECT_EQ(picture.GetPictureKind(), Doc::CPictureData::kindEmbedded);
        types.push_back(picture.GetPicture()->GetType());
        CWriter out;
        // The returned length must equal the lcb that was read, and the bytes must match the
        // stretch of that length in the fixture.
        EXPECT_EQ(picture.Write(out.ar), static_cast<int>(picture.GetLcb()));
        EXPECT_EQ(out.Bytes(), Slice(streams.data, offset, picture.GetLcb()));
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{Quillex::blipTypeWmf, Quillex::blipTypeJpeg, Quillex::blipTypePng}));
}

// Builds a picture header, optional name and records. A nonzero lcbChange makes the stored length
// disagree with the real one, for the damaged cases.
std::string Picf(unsigned mm, const std::string& name, const std::string& records, int lcbChange = 0)
{
    std::string header(68, '\0');
    // Only kind 0x66 has a name, led by its length byte: "name" takes 5 bytes, and an empty name
    // still takes 1.
    const std::string nameBytes = mm == 0x66 ? Bytes({static_cast<unsigned>(name.size())}) + name : "";
    const unsigned lcb = static_cast<unsigned>(68 + nameBytes.size() + records.size() + lcbChange);
    // The length, the header size 0x44 (68) and the mm value are patched over the zeros, so the
    // header stays 68 bytes long.
    header.replace(0, 8, Le32({lcb}) + Le16({0x44, mm}));
    // The first of these words, 1440, is what the tests expect back as the goal width.
    header.replace(28, 8, Le16({1440, 720, 500, 2000}));
    return header + nameBytes + records;
}

std::unique_ptr<Doc::CPictureData> ReadPicture(const std::string& bytes)
{
    auto picture = std::make_unique<Doc::CPictureData>();
    CReader ar(bytes);
    picture->Read(ar.ar);
    return picture;
}

TEST(DocPictureData, KindsOfPictures)
{
    const std::string shape = Shape(1025, Fopt({{0x4104, 1}}));
    const struct
    {
        std::string bytes;
        int kind;
    } cases[] = {
        {Picf(0x66, "", shape), Doc::CPictureData::kindNone},
        {Picf(0x66, "", shape + BlipStoreEntry(PngBlip())), Doc::CPictureData::kindEmbedded},
        {Picf(0x66, "pic\xE9.png", shape + BlipStoreEntry(PngBlip())), Doc::CPictureData::kindLinked},
        {Picf(0x64, "", shape + PngBlip()), Doc::CPictureData::kindNone}, // a picture header outside an entry stays an atom
        {Picf(0x64, "", shape + Record(0, 0, 0xF00D, "x")), Doc::CPictureData::kindNone},
    };
    for (const auto& c : cases)
    {
        // Shows the bytes just behind the header, where the name or the first record begins, as
        // that is where the cases differ.
        SCOPED_TRACE(Hex(c.bytes.substr(68, 16)));
        Doc::CPictureData picture;
        CReader ar(c.bytes);
        picture.Read(ar.ar);
        EXPECT_EQ(picture.GetPictureKind(), c.kind);
        EXPECT_EQ(picture.GetGoalWidth(), 1440);
        CWriter out;
        picture.Write(out.ar);
        EXPECT_EQ(out.Bytes(), c.bytes); // the link name in the code page it was read in
    }
    const auto linked = ReadPicture(cases[2].bytes);
    EXPECT_EQ(linked->GetLinkName(), Korv::CString("pic\xE9.png").CreateUnicodeString());
    // A linked picture refuses GetPicture even though this one also has an entry with image data,
    // so callers must ask for the kind first.
    EXPECT_THROW(linked->GetPicture(), Korv::CInternalError);
    EXPECT_THROW(ReadPicture(cases[0].bytes)->GetLinkName(), Korv::CInternalError);
}

TEST(DocPictureData, HostilePicturesAreCorrupt)
{
    const std::string shape = Shape(1025);
    std::string badHeader = Picf(0x64, "", shape);
    // Byte 4 is the low byte of the header size, so this claims 69 bytes instead of 68.
    badHeader[4] = 0x45;
    const std::string cases[] = {
        badHeader,
        Picf(0x65, "", shape),
        Picf(0x64, "", ""),                          // no shape container
        Picf(0x64, "", shape, 4),                    // lcb past the stream
        Picf(0x64, "", shape + Record(0, 0, 0xF00D, "ab"), -1), // records past lcb
        Picf(0x66, "name", "", 0),                   // the name reaches the end
        Picf(0x64, "", shape, -100),                 // lcb below the header
    };
    for (const std::string& bytes : cases)
        EXPECT_TRUE(RaisesCheck([&] { Doc::ReadOrCorrupt([&] { ReadPicture(bytes); }); }, ERR_QLX_FILE_CORRUPT))
            << Hex(bytes.substr(0, 8));
}

TEST(DocPictureData, PicturesForExport)
{
    const std::string png = PngBlip();
    CReader ar(png);
    // The header is consumed here and handed over with the archive, so the blip record reads its
    // body from the position after it.
    const Quillex::CRecordHeader header = Quillex::ReadRecordHeader(ar.ar);
    Doc::CPictureData picture(std::make_unique<Quillex::CBlipRecord>(header, ar.ar), 2000, 40000, 1000);
    // The 40000 passed in is expected back as 32767, the highest value a signed 16-bit field can
    // hold, while 1000 stays as it is.
    EXPECT_EQ(picture.GetGoalWidth(), 32767);
    EXPECT_EQ(picture.GetGoalHeight(), 1000);
    EXPECT_EQ(picture.GetScaleX(), 1000);
    EXPECT_EQ(picture.GetPictureKind(), Doc::CPictureData::kindEmbedded);
    EXPECT_TRUE(picture.GetText().IsEmpty());
    CWriter out;
    const int length = picture.Write(out.ar);
    const std::string bytes = out.Bytes();
    EXPECT_EQ(length, static_cast<int>(bytes.size()));
    // Built from a bare blip, the picture must still read back as a full structure with its shape
    // container and image data.
    const auto back = ReadPicture(bytes);
    EXPECT_EQ(back->GetPicture()->GetData().Std(), "PNGDATA");
    EXPECT_EQ(back->GetShapeContainer()->GetLength(), picture.GetShapeContainer()->GetLength());
}

TEST(DocPictureData, WordArtTextMovesLcb)
{
    const auto held = ReadPicture(Picf(0x64, "", Shape(1025, Fopt({}, u"Old")) + BlipStoreEntry(PngBlip())));
    Doc::CPictureData& picture = *held;
    EXPECT_EQ(picture.GetText().Std(), u"Old");
    const std::uint32_t before = picture.GetLcb();
    // Three more characters are 6 more bytes of UTF-16. SetText returns that change and GetLcb
    // must move by the same amount, or the written length would no longer match the records.
    EXPECT_EQ(picture.SetText(Korv::CUnicodeString(u"Longer")), 6);
    EXPECT_EQ(picture.GetLcb(), before + 6);
    CWriter out;
    picture.Write(out.ar);
    EXPECT_EQ(ReadPicture(out.Bytes())->GetText().Std(), u"Longer");
}
} // namespace
