/*
 * Checks how the objects that carry parts of a .doc document in the text engine are archived, read
 * back, duplicated and asked for their pictures. Small builders assemble the binary input field by
 * field, so the expected bytes are spelled out beside the calls. Body and LoadBody run an object's
 * Serialize alone, while StoreObject and LoadObject also carry the class name from which the
 * object is recreated. Most tests walk a table of cases under SCOPED_TRACE, so a failure names its
 * row. They share only constant byte strings and fixture documents.
 */
#include "doc/docblockstorage.h"
#include "doc/docstorage.h"
#include "word/footnoteanchor.h"

#include "doctestsupport.h"

#include "officeart/bliptypes.h"

#include <quillex/errors.h>
#include <testsupport/archives.h>
#include <testsupport/bytes.h>
#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

#include <packwell/zlibfile.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <zlib.h>

#include <functional>
#include <vector>

namespace
{
using namespace DocTests;
using TestSupport::Hex;
using TestSupport::RaisesCheck;

// The object's own archive form, without its class name.
std::string Body(Korv::IObject* object)
{
    // Calling Serialize directly keeps the class name out of the result, so the expected strings
    // start with the object's first own field. StoreObject is the variant that includes the name.
    return TestSupport::Store([&](Korv::CArchive& ar) { object->Serialize(ar); });
}

// Counterpart of Body: the caller names the class because the bytes do not. T needs a default
// constructor, and an error raised by Serialize passes through to the caller.
template <class T> Korv::CPtr<T> LoadBody(const std::string& bytes)
{
    Korv::CPtr<T> object(new T());
    TestSupport::Load(bytes, [&](Korv::CArchive& ar) { object->Serialize(ar); });
    return object;
}

// Consecutive byte values, so a field that is shifted, swapped or cut short shows up in a
// comparison, which a run of zeros would hide. Sequence(3, 0x40) gives 40 41 42.
std::string Sequence(int count, int first = 0)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>(first + i);
    return s;
}

// The pointer carries no length and is good only while the string lives. The receiving constructor
// reads a fixed count, so the string must be long enough: 30 and 18 bytes for a comment, 22 for a
// text box, 26 for a shape.
const std::uint8_t* U8(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Builds picture data: a 68-byte header, a name with a length byte in front if mm is 0x66, then
// the records. The first field is the total length; 0x44 repeats the header size. For any other mm
// the name is ignored. The scales count thousandths, so the defaults give a width of 1440 * 500 /
// 1000 = 720.
std::string Picf(unsigned mm, const std::string& name, const std::string& records, unsigned goalWidth = 1440,
                 unsigned scaleX = 500)
{
    std::string header(68, '\0');
    const std::string nameBytes = mm == 0x66 ? Bytes({static_cast<unsigned>(name.size())}) + name : "";
    header.replace(0, 8, Le32({static_cast<unsigned>(68 + nameBytes.size() + records.size())}) + Le16({0x44, mm}));
    header.replace(28, 8, Le16({goalWidth, 720, scaleX, 2000}));
    return header + nameBytes + records;
}

// Smallest shape used here: a container around one record that holds the shape id 1025 and zero
// flags.
const std::string shapeRecord = Container(0xF004, Record(2, 1, 0xF00A, Le32({1025, 0})));
// After the record header come a 16-byte identifier and one tag byte, and then the image itself.
// WriteImage must hand out only the last part, "PNGDATA".
const std::string pngBlip = Record(0, 0x6E0, 0xF01E, std::string(16, '\x11') + Bytes({0xFF}) + "PNGDATA");
// Wraps the same blip in a store entry: 36 bytes of fixed fields, then the complete blip record
// with its own header.
const std::string pngEntry =
    Record(2, 6, 0xF007, Bytes({6, 6}) + std::string(16, '\x11') + Le16({0}) + Le32({7, 1, 0}) + Bytes({0, 0, 0, 0}) + pngBlip);

// The reader ends with this function while the result lives on inside a storage object, so the
// picture data must not depend on the reader after Read returns.
std::unique_ptr<Doc::CPictureData> PictureData(const std::string& bytes)
{
    auto data = std::make_unique<Doc::CPictureData>();
    CReader ar(bytes);
    data->Read(ar.ar);
    return data;
}

// The header has to be read first: that moves the archive to the body, which the record's
// constructor then reads from the same archive.
std::unique_ptr<Quillex::CBlipRecord> Blip(unsigned type, unsigned instance, const std::string& body)
{
    const std::string bytes = Record(0, instance, type, body);
    CReader ar(bytes);
    const Quillex::CRecordHeader header = Quillex::ReadRecordHeader(ar.ar);
    return std::make_unique<Quillex::CBlipRecord>(header, ar.ar);
}

// xaLeft 100, yaTop 200, xaRight 1540, yaBottom 920 after spid 1026; flags; cTxbx.
const std::string fspa = Le32({1026, 100, 200, 1540, 920}) + Le16({0}) + Le32({0});

// The archive form of each class, byte for byte, and what it reads back as.
TEST(DocStorages, ArchiveFormsAreFixed)
{
    // The two blocks use separate value ranges, 0x01 to 0x1E and 0x40 to 0x51, so exchanging them
    // or moving their border changes the archive form.
    const std::string atrd = Sequence(30, 1);
    const std::string extra = Sequence(18, 0x40);
    Korv::CPtr<Doc::CCommentAnchor> comment(new Doc::CCommentAnchor(12, U8(atrd), U8(extra)));
    Korv::CPtr<Doc::CDocFieldStorage> field(new Doc::CDocFieldStorage(Doc::CDocFieldStorage::noFieldType, 7));
    field->fDiffer = true;
    field->separatorSprms = List(Bytes({0x55, 0x08, 1}));
    const struct
    {
        const char* name;
        Korv::CPtr<Korv::IObject> object;
        std::string body;
    } cases[] = {
        {"file", new Quillex::CCompoundFileStorage(Korv::CString("abc")), Bytes({0}) + Le32({3}) + "abc"},
        {"formatting", new Doc::CFormattingStorage(), Bytes({0}) + Le32({0})},
        {"text box", new Doc::CTextboxStorage(6, 2, U8(Sequence(22))), Bytes({6}) + Le32({2}) + Sequence(22)},
        {"note", new Quillex::CFootnoteAnchor(3, 1), Le32({3}) + Le16({1})},
        {"comment", comment.Get(), Le32({12}) + atrd + extra + Le32({0})},
        {"shape", new Doc::CShapeAnchor(U8(fspa), nullptr), fspa + Bytes({0, 0})},
        {"inline", new Doc::CInlineShapeStorage(PictureData(Picf(0x64, "", shapeRecord))), Picf(0x64, "", shapeRecord)},
        {"field", field.Get(),
         Bytes({0, 0, 0, 0, 0, 0}) + Le32({7, 0}) + Bytes({0}) + Le32({0xFFFFFFFE}) + Bytes({1, 0}) + Le32({3}) +
             Bytes({0x55, 0x08, 1})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(Body(c.object.Get())), Hex(c.body));
        // The second form includes the class name. Loading it must choose the right class without
        // help, which the typeid comparison checks, and storing the loaded object again must
        // reproduce the same bytes.
        const std::string stored = TestSupport::StoreObject(c.object.Get());
        const Korv::CPtr<Korv::IObject> back = TestSupport::LoadObject(stored);
        ASSERT_TRUE(back);
        EXPECT_EQ(typeid(*back.Get()), typeid(*c.object.Get()));
        EXPECT_TRUE(Korv::IsEqualBySerialization(back.Get(), c.object.Get()));
        EXPECT_EQ(TestSupport::StoreObject(back.Get()), stored);
    }
}

// The header image is a small table stream headed by a FIB: a new document's one holds the
// defaults, a fixture's its structures.
TEST(DocStorages, HeaderStorageKeepsTheStructures)
{
    Korv::CPtr<Doc::CHeaderStorage> fresh(new Doc::CHeaderStorage());
    const std::string body = Body(fresh.Get());
    ASSERT_GT(body.size(), 4u);
    // The first four bytes are the image's length, so the FIB begins at offset 4 with its magic
    // number 0xA5EC.
    EXPECT_EQ(body.substr(4, 2), Le16({0xA5EC}));
    Doc::CFib fib;
    CReader image(body.substr(4));
    fib.Read(image.ar);
    EXPECT_EQ(fib.GetLcb(Doc::pairDop), 616u);
    // The document properties must start at an even offset in the image.
    EXPECT_EQ(fib.GetFc(Doc::pairDop) % 2, 0);

    const CDocStreams streams = LoadFixture("drawing.doc");
    Doc::CTableStreamData source;
    CReader table(streams.table);
    CReader main(streams.main);
    source.Read(table.ar, main.ar, streams.fib);
    Korv::CPtr<Doc::CHeaderStorage> kept(new Doc::CHeaderStorage(source));
    // Goes through the archive form and back, then compares with the structures read from the
    // fixture. Storing the reread header must give the same bytes again, so nothing is lost or
    // reordered on the second pass.
    const auto back = LoadBody<Doc::CHeaderStorage>(Body(kept.Get()));
    EXPECT_EQ(back->GetStructures().styleSheet.styles.size(), source.styleSheet.styles.size());
    EXPECT_EQ(back->GetStructures().drawings->GetDrawingCount(), source.drawings->GetDrawingCount());
    EXPECT_EQ(Body(back.Get()), Body(kept.Get()));
}

// How the text engine's copy, move and insertion treat each class.
TEST(DocStorages, CopyMoveAndInsertionAnswers)
{
    const std::string atrd(30, '\0');
    const std::string extra(18, '\0');
    Korv::CPtr<Text::ITextAttribute> comment(new Doc::CCommentAnchor(12, U8(atrd), U8(extra)));
    Korv::CPtr<Text::ITextAttribute> field(new Doc::CDocFieldStorage(5, 40));
    Korv::CPtr<Text::ITextAttribute> formatting(new Doc::CFormattingStorage(List("ab")));
    const struct
    {
        const char* name;
        Korv::CPtr<Text::ITextAttribute> object;
        bool copied;
        bool insertedTakes;
    } cases[] = {
        {"file", new Quillex::CCompoundFileStorage(Korv::CString("x")), false, false},
        {"block", new Doc::CBlockStorage(5), false, false},
        {"header", new Doc::CHeaderStorage(), false, false},
        {"text box", new Doc::CTextboxStorage(6, 0, U8(std::string(22, '\0'))), false, false},
        {"note", new Quillex::CFootnoteAnchor(0, 1), false, false},
        {"formatting", formatting, false, true},
        {"comment", comment, true, false},
        {"field", field, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A null duplicate is how a class says that it does not take part in copying. Where a
        // duplicate exists, it must be a separate object with equal contents.
        const Korv::CPtr<Korv::IObject> copy = c.object->Duplicate();
        EXPECT_EQ(copy != nullptr, c.copied);
        if (copy)
        {
            EXPECT_NE(copy.Get(), static_cast<Korv::IObject*>(c.object.Get()));
            EXPECT_TRUE(Korv::IsEqualBySerialization(copy.Get(), c.object.Get()));
        }
        // Share, unlike Duplicate, returns the very same object for each class in the table,
        // including those that refuse to be copied.
        EXPECT_EQ(c.object->Share().Get(), static_cast<Korv::IObject*>(c.object.Get()));
        // Inserted text takes on the attribute only for formatting, and then as the same object.
        // The other classes answer null, so typing beside a note or a field does not create a
        // second one.
        const Korv::CPtr<Korv::IObject> inserted = c.object->GetValueForInsertedText(nullptr, nullptr, nullptr);
        EXPECT_EQ(inserted.Get(), c.insertedTakes ? static_cast<Korv::IObject*>(c.object.Get()) : nullptr);
        EXPECT_FALSE(c.object->SpansLevels());
        EXPECT_TRUE(c.object->IsMergeable());
        // Compares pointers, which works because the table row holds the same object as the local
        // variable. Only the comment has a name, and it is built from its index, 12.
        EXPECT_EQ(c.object->IsNamed(), c.object == comment);
        EXPECT_TRUE(c.object->IsEqual(nullptr, c.object.Get()));
    }
    EXPECT_EQ(comment->GetName(), Korv::CUnicodeString(u"Qlx.Doc.Comment.12"));
    // The sort key is the comment's index, but for a field it is the second constructor argument,
    // 40, and not the field type 5.
    EXPECT_EQ(dynamic_cast<Quillex::CRangedObject*>(comment.Get())->GetSortKey(), 12);
    EXPECT_EQ(dynamic_cast<Quillex::CRangedObject*>(field.Get())->GetSortKey(), 40);
    Korv::CPtr<Text::ITextAttribute> other(new Doc::CFormattingStorage(List("ac")));
    EXPECT_FALSE(formatting->IsEqual(nullptr, other.Get()));
}

TEST(DocStorages, RepliesLiveInsideTheirParent)
{
    const std::string atrd(30, '\0');
    const std::string extra(18, '\0');
    Korv::CPtr<Doc::CCommentAnchor> parent(new Doc::CCommentAnchor(0, U8(atrd), U8(extra)));
    Korv::CPtr<Doc::CCommentAnchor> reply(new Doc::CCommentAnchor(1, U8(atrd), U8(extra)));
    Korv::CPtr<Doc::CCommentAnchor> nested(new Doc::CCommentAnchor(2, U8(atrd), U8(extra)));
    reply->AddReply(nested.Get());
    parent->AddReply(reply.Get());
    // The first call would close a circle, as parent already holds nested through reply. The
    // second would give nested two parents. Both must be refused, since Serialize writes replies
    // inside their parent.
    EXPECT_THROW(nested->AddReply(parent.Get()), Korv::CInternalError);
    EXPECT_THROW(parent->AddReply(nested.Get()), Korv::CInternalError);

    const auto back = LoadBody<Doc::CCommentAnchor>(Body(parent.Get()));
    ASSERT_EQ(back->GetReplies().GetSize(), 1);
    ASSERT_EQ(back->GetReplies()[0]->GetReplies().GetSize(), 1);
    EXPECT_EQ(back->GetReplies()[0]->GetReplies()[0]->index, 2);
}

// A comment's archive form up to the reply count: index 0 and then 48 zero bytes, which are the
// blocks of 30 and 18. The cases append the count and whatever follows it.
std::string CommentHead()
{
    return Le32({0}) + std::string(48, '\0');
}

std::string ObjectName(const char16_t* name)
{
    return TestSupport::Store([&](Korv::CArchive& ar) { ar << Korv::CUnicodeString(name); });
}

// Damaged archives: each a small crafted form.
TEST(DocStorages, DamagedArchivesAreRefused)
{
    // Each row damages one thing and keeps the rest well formed. The reply of another class, for
    // example, is followed by a proper six-byte note body, so only its class can be the reason for
    // refusal. The factory gives each case a fresh object to load into.
    const struct
    {
        const char* name;
        std::function<Korv::CPtr<Korv::IObject>()> make;
        std::string bytes;
    } cases[] = {
        {"file longer than the archive", [] { return Korv::CPtr<Korv::IObject>(new Quillex::CCompoundFileStorage()); },
         Bytes({0}) + Le32({0x7FFFFFF0}) + "ab"},
        {"header image longer than the archive", [] { return Korv::CPtr<Korv::IObject>(new Doc::CHeaderStorage()); },
         Le32({0xFFFFFFFF}) + "ab"},
        {"negative reply count", [] { return Korv::CPtr<Korv::IObject>(new Doc::CCommentAnchor()); },
         CommentHead() + Le32({0xFFFFFFFF})},
        {"reply of another class", [] { return Korv::CPtr<Korv::IObject>(new Doc::CCommentAnchor()); },
         CommentHead() + Le32({1}) + ObjectName(u"ZVK.Qlx.Doc.Fn") + Le32({0}) + Le16({0})},
        {"bool of 2", [] { return Korv::CPtr<Korv::IObject>(new Doc::CShapeAnchor()); }, fspa + Bytes({2})},
        {"picture record that is no picture", [] { return Korv::CPtr<Korv::IObject>(new Doc::CShapeAnchor()); },
         fspa + Bytes({1}) + Record(0, 0, 0xF00D, "xy") + Bytes({0})},
        {"newer version", [] { return Korv::CPtr<Korv::IObject>(new Doc::CFormattingStorage()); }, Bytes({1}) + Le32({0})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Korv::CPtr<Korv::IObject> object = c.make();
        EXPECT_TRUE(RaisesCheck([&] { TestSupport::Load(c.bytes, [&](Korv::CArchive& ar) { object->Serialize(ar); }); },
                                Korv::ERR_BAD_ARCHIVE));
    }
    // The picture-data reader's own errors pass.
    Korv::CPtr<Doc::CInlineShapeStorage> inlineShape(new Doc::CInlineShapeStorage());
    std::string badPicture = Picf(0x64, "", shapeRecord);
    // Byte 4 is the low byte of the header size, after the four-byte length. The size becomes 0x40
    // instead of 0x44, and the error must keep the reader's own code instead of turning into
    // ERR_BAD_ARCHIVE.
    badPicture[4] = 0x40;
    EXPECT_TRUE(RaisesCheck([&] { TestSupport::Load(badPicture, [&](Korv::CArchive& ar) { inlineShape->Serialize(ar); }); },
                            Quillex::ERR_QLX_FILE_CORRUPT));
    // Uses the object whose load has just failed: the failure must leave it without picture data,
    // so storing it throws.
    EXPECT_THROW(Body(inlineShape.Get()), Korv::CInternalError); // stored without picture data
    Korv::CPtr<Quillex::CCompoundFileStorage> empty(new Quillex::CCompoundFileStorage());
    EXPECT_THROW(Body(empty.Get()), Korv::CCOMException);
}

// A compressed document cannot tell its length: a header image whose length the data does not hold
// is found out at the end of the data, never allocated first.
TEST(DocStorages, FalseHeaderLengthInACompressedArchiveAllocatesNothingLarge)
{
    Korv::CMemoryFile compressed;
    {
        Zlib::CZlibFile deflate(&compressed, Zlib::CZlibFile::write);
        const std::string payload = Le32({0x7FFFFFF0}) + "ab";
        deflate.Write(payload.data(), static_cast<int>(payload.size()));
        // Close comes before compressed is read below, because the deflater holds back output
        // until the stream is finished.
        deflate.Close();
    }
    Korv::CMemoryFile source(compressed.Data(), compressed.Size());
    Zlib::CZlibFile inflate(&source, Zlib::CZlibFile::read);
    Korv::CArchive ar(&inflate, Korv::CArchive::load);
    // INT64_MAX stands for an unknown length. The assertion makes sure that the check against the
    // remaining bytes cannot catch the false length here, so the test really reaches the reading
    // loop.
    ASSERT_EQ(ar.BytesRemaining(), INT64_MAX);
    Korv::CPtr<Doc::CHeaderStorage> header(new Doc::CHeaderStorage());
    // ru_maxrss is the highest resident size so far, so the difference is the growth of that peak.
    // Linux counts it in KiB, which makes the limit 262144 KiB, or 256 MiB, far below the nearly 2
    // GiB that the header claims.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(RaisesCheck([&] { header->Serialize(ar); }, Korv::ERR_BAD_ARCHIVE));
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L << 10);
}

TEST(DocStorages, ShapeImageTypesAndSizes)
{
    // Without a picture the size is empty too, although fspa holds a rectangle. With one, the same
    // rectangle gives 1540 - 100 = 1440 by 920 - 200 = 720 twips.
    Korv::CPtr<Doc::CShapeAnchor> bare(new Doc::CShapeAnchor(U8(fspa), nullptr));
    EXPECT_EQ(bare->GetImageType(), Quillex::imageNone);
    EXPECT_EQ(bare->GetWidth(), Text::measure{});
    EXPECT_EQ(bare->GetHeight(), Text::measure{});

    // A metafile blip has 34 bytes before its data, with the size 6 given twice for "BYTES!". The
    // 0xFE in the compression byte marks the data as stored plain, so WriteImage returns it
    // unchanged.
    const std::string metafileHeader = Le32({6}) + std::string(16, '\0') + std::string(8, '\0') + Le32({6}) + Bytes({0xFE, 0xFE});
    const struct
    {
        unsigned type;
        unsigned instance;
        int imageType;
    } pictures[] = {
        {0xF01A, 0x3D4, Quillex::imageEmf},  {0xF01B, 0x216, Quillex::imageWmf}, {0xF01D, 0x46A, Quillex::imageJpeg},
        {0xF01E, 0x6E0, Quillex::imagePng},  {0xF01F, 0x7A8, Quillex::imageDib}, {0xF029, 0x6E4, Quillex::imageTiff},
        {0xF02A, 0x6E2, Quillex::imageJpeg},
    };
    for (const auto& p : pictures)
    {
        SCOPED_TRACE(p.type);
        const bool metafile = p.type <= 0xF01C;
        // Declared before shape and so destroyed after it, which keeps the blip alive for as long
        // as the shape may use it.
        const auto blip = Blip(p.type, p.instance, std::string(16, '\x22') + (metafile ? metafileHeader : Bytes({0xFF})) + "BYTES!");
        Korv::CPtr<Doc::CShapeAnchor> shape(new Doc::CShapeAnchor(U8(fspa), blip.get()));
        EXPECT_EQ(shape->GetImageType(), p.imageType);
        EXPECT_EQ(shape->GetWidth(), (Text::measure{Text::unitTwip, 1440}));
        EXPECT_EQ(shape->GetHeight(), (Text::measure{Text::unitTwip, 720}));
        Korv::CMemoryFile out;
        shape->WriteImage(p.imageType, &out);
        EXPECT_EQ(out.ToString().Std(), "BYTES!");
    }
    // Two types outside the table: 0xF01C has no image type, while 0xF00D, which is no picture
    // record, still answers imageWmf.
    EXPECT_EQ(Doc::GetImageTypeOfRecord(0xF01C), Quillex::imageNone);
    EXPECT_EQ(Doc::GetImageTypeOfRecord(0xF00D), Quillex::imageWmf);
    Korv::CMemoryFile out;
    EXPECT_THROW(bare->WriteImage(Quillex::imageNone, &out), Korv::CInternalError);
}

TEST(DocStorages, InlinePictures)
{
    // An embedded picture takes its type from the blip, a linked one from the extension of its
    // name. An unknown extension loses the type but keeps the width; an empty name loses both. The
    // last row needs the goal width read as signed: -1000 * 3 / 1000 is -3, whereas the unsigned
    // 64536 would give 193.
    const struct
    {
        std::string picf;
        int imageType;
        int width;
    } cases[] = {
        {Picf(0x64, "", shapeRecord + pngEntry), Quillex::imagePng, 720},
        {Picf(0x66, "photo.png", shapeRecord), Quillex::imagePng, 720},
        {Picf(0x66, "photo.xyz", shapeRecord), Quillex::imageNone, 720},
        {Picf(0x66, "", shapeRecord), Quillex::imageNone, 0},
        {Picf(0x64, "", shapeRecord + pngEntry, static_cast<unsigned>(-1000) & 0xFFFF, 3), Quillex::imagePng, -3},
    };
    for (const auto& c : cases)
    {
        // The rows have no names, so the trace shows the first 12 bytes after the 68-byte header,
        // where the name or the first record begins.
        SCOPED_TRACE(Hex(c.picf.substr(68, 12)));
        Korv::CPtr<Doc::CInlineShapeStorage> shape(new Doc::CInlineShapeStorage(PictureData(c.picf)));
        EXPECT_EQ(shape->GetImageType(), c.imageType);
        EXPECT_EQ(shape->GetWidth().Value, c.width);
    }
    Korv::CPtr<Doc::CInlineShapeStorage> embedded(new Doc::CInlineShapeStorage(PictureData(cases[0].picf)));
    Korv::CMemoryFile out;
    embedded->WriteImage(Quillex::imagePng, &out);
    EXPECT_EQ(out.ToString().Std(), "PNGDATA");
    // A linked picture names a file that is never read.
    Korv::CPtr<Doc::CInlineShapeStorage> linked(new Doc::CInlineShapeStorage(PictureData(cases[1].picf)));
    EXPECT_THROW(linked->WriteImage(Quillex::imagePng, &out), Korv::CUserException);
}

// A deflated metafile that inflates far past what it holds stops at the framework's limits.
TEST(DocStorages, MetafileBombsAreCorrupt)
{
    // 80 MiB of zeros deflate to a tiny fraction of that, while the header below declares only 100
    // bytes.
    const std::string zeros(80 << 20, '\0');
    uLongf size = compressBound(static_cast<uLong>(zeros.size()));
    std::string deflated(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
                        static_cast<uLong>(zeros.size()), 9),
              Z_OK);
    // compress2 replaced the upper bound in size with the real length. Both the string and the
    // header's stored size need that value, so the header is built afterwards.
    deflated.resize(size);
    // Same 34-byte layout as the plain metafile header, but with 0 in the compression byte, which
    // sends WriteImage through inflation.
    const std::string header = Le32({100}) + std::string(24, '\0') + Le32({static_cast<unsigned>(size)}) + Bytes({0, 0xFE});
    const auto blip = Blip(0xF01B, 0x216, std::string(16, '\0') + header + deflated);
    Korv::CPtr<Doc::CShapeAnchor> shape(new Doc::CShapeAnchor(U8(fspa), blip.get()));
    Korv::CMemoryFile out;
    EXPECT_TRUE(RaisesCheck([&] { shape->WriteImage(Quillex::imageWmf, &out); }, Quillex::ERR_QLX_FILE_CORRUPT));
}

TEST(DocStorages, FileStorageOpensItsImage)
{
    // A real document is full of zero bytes, so it goes through std::string, which carries its
    // length. The final comparison would fail if the image were cut at the first zero.
    const std::string bytes = TestSupport::ReadFile(FixturePath("empty.doc"));
    Korv::CPtr<Quillex::CCompoundFileStorage> file(new Quillex::CCompoundFileStorage(Korv::CString(bytes)));
    const Ole::CCompoundReader reader = file->Open();
    EXPECT_TRUE(reader.Root().HasStream(u"WordDocument"));
    const auto back = LoadBody<Quillex::CCompoundFileStorage>(Body(file.Get()));
    EXPECT_EQ(back->GetImage().Std(), bytes);
}
} // namespace
