/*
 * Checks that RTF storage objects survive archiving and that damaged archives are refused.
 * SampleObjects builds filled objects; StoreObject turns one into bytes, LoadObject reads it back,
 * and storing the loaded copy must give the same bytes again. IsBadArchive runs the same load but
 * expects an error, fed either with bytes cut short or with forms that Named, Picture and Shape
 * write by hand. The remaining tests use the same samples to pin equality, copying, numbering and
 * the way a shape passes picture calls on.
 */
#include "rtftestsupport.h"

#include "rtf/rtfstorage.h"

#include <testsupport/archives.h>

#include <korv/archive.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Korv::CPtr;
using Korv::CUnicodeString;
using TestSupport::StoreObject;

// Loads one object; a cut-short archive is damage like any other.
CPtr<Korv::IObject> LoadObject(const std::string& bytes)
{
    CPtr<Korv::IObject> object;
    // The inner lambda assigns object only once ReadObject has returned, so a load that fails
    // midway throws out of here without handing the caller a half-read object.
    TestSupport::Load(bytes, [&](Korv::CArchive& ar)
                      { Korv::LoadOrBadArchive(ar, [&] { object = ar.ReadObject(); }); });
    return object;
}

// Throws the loaded object away and asks for one particular error code, since a test of damage
// should not be satisfied by some unrelated failure.
bool IsBadArchive(const std::string& bytes)
{
    return RtfTest::RaisesCheck([&] { LoadObject(bytes); }, Korv::ERR_BAD_ARCHIVE);
}

// Covers a property without a value, integers, a border and a text. The five Add calls must give
// five entries, which the archive test counts after loading a block.
Rtf::CPropertySet SampleSet()
{
    Rtf::CPropertySet set;
    set.Add(u"b", Rtf::CValue());
    set.Add(u"fs", Rtf::CValue(20));
    set.Add(u"b", Rtf::CValue(0)); // a name twice stays two entries
    set.Add(u"brdrt", Rtf::CValue(Rtf::CBorderProperty{u"brdrs", 10, 2, -1}));
    set.Add(u"Underline_", Rtf::CValue(CUnicodeString(u"uldb")));
    return set;
}

Rtf::CDestinationRecord SampleRecord(const char16_t* name)
{
    Rtf::CDestinationRecord r;
    r.name = name;
    r.ignorable = true;
    // The length is explicit because the text holds a zero byte: six visible characters, the zero
    // and 0xFF make 8. Without it the string would end at the zero and the last two bytes would go
    // untested.
    r.text = Korv::CString(std::string("{\\x y}\0\xff", 8));
    return r;
}

CPtr<Rtf::CPictureStorage> SamplePicture()
{
    CPtr<Rtf::CPictureStorage> p(new Rtf::CPictureStorage);
    p->data = {'\\', 'p', 0, '4', '1'};
    p->imageType = Quillex::imagePng;
    p->cutKind = Rtf::ckWordArt;
    // Index of the zero byte in data above. Loading refuses a cut that lies on another byte, so
    // the two must change together.
    p->cutPosition = 2;
    p->wordArtId = 7;
    p->width = {5, 1440};
    p->height = {5, -20};
    return p;
}

// One object of every class with every field set.
std::vector<CPtr<Korv::IObject>> SampleObjects()
{
    // The order is relied on: entry i is paired with names[i] in the archive test, entries 0 to 5
    // are the text attributes, and tests fetch single entries by index, such as 8 for the shape.
    std::vector<CPtr<Korv::IObject>> out;
    out.emplace_back(new Rtf::CBlockStorage(Rtf::bkRow, SampleSet()));
    out.emplace_back(new Rtf::CTagStorage(u"highlight", Rtf::CValue(3)));
    CPtr<Rtf::CHeaderStorage> header(new Rtf::CHeaderStorage);
    header->headerSettings.Assign(SampleSet());
    header->documentProperties.Assign(SampleSet());
    header->destinations.Add(SampleRecord(u"fonttbl"));
    header->destinations.Add(SampleRecord(u"docvar"));
    header->tables.colours.Add(Rtf::CColorEntry{0xFF, true});
    header->tables.fonts.SetAt(3, Rtf::CFontEntry{u"Arial", 1251, true});
    header->tables.defaultFont = 3;
    out.emplace_back(header.Get());
    out.emplace_back(new Rtf::CDestinationStorage(SampleRecord(u"xmlopen")));
    out.emplace_back(new Rtf::CBookmarkStorage(u"mark", u"prot"));
    CPtr<Rtf::CRtfFieldStorage> field(new Rtf::CRtfFieldStorage(41, SampleSet()));
    // U+FFFC is Unicode's object replacement character. The code holds one of them, matching the
    // one nested field added below.
    field->code = u"PAGE \uFFFC";
    field->result = u"3";
    field->separated = field->locked = field->privateResult = true;
    field->AddObject(new Rtf::CRtfFieldStorage(42, {}));
    out.emplace_back(field.Get());
    // The temporary pointer lives to the end of the statement, so the vector's own CPtr has taken
    // hold of the picture before it goes.
    out.emplace_back(SamplePicture().Get());
    CPtr<Rtf::CDualPictureStorage> dual(new Rtf::CDualPictureStorage);
    dual->data = {'a', 'b'};
    dual->imageType = Quillex::imageJpeg;
    dual->alternative = SamplePicture();
    out.emplace_back(dual.Get());
    CPtr<Rtf::CShapeStorage> shape(new Rtf::CShapeStorage);
    shape->data = {'{', '\\', 's', 'h', 'p', ' '};
    // A cut takes one byte at the current end of data. With 6 bytes present this one lands at 6,
    // the 'x' at 7, the picture's cut at 8 and the last cut at 9.
    shape->AddCut(4, Rtf::ckShapeText);
    shape->data.Add('x');
    // Adds a cut of its own, so the shape ends with three cuts from two AddCut calls. The picture
    // is shared with the previous entry.
    shape->SetPicture(dual.Get());
    shape->AddCut(9, Rtf::ckWordArt);
    out.emplace_back(shape.Get());
    return out;
}

// Comparing bytes reaches nested objects without an equality for each class. A field that loading
// forgot would come back as its default and change the second store, so sample values should
// differ from the defaults.
TEST(RtfStorages, EveryClassArchivesByteIdentically)
{
    const char16_t* names[] = {u"ZVK.Qlx.Rtf.Block",       u"ZVK.Qlx.Rtf.Tag",      u"ZVK.Qlx.Rtf.Header",
                               u"ZVK.Qlx.Rtf.Destination", u"ZVK.Qlx.Rtf.Bookmark", u"ZVK.Qlx.Rtf.Field",
                               u"ZVK.Qlx.Rtf.Pict",        u"ZVK.Qlx.Rtf.Shppict",  u"ZVK.Qlx.Rtf.Shape"};
    std::vector<CPtr<Korv::IObject>> objects = SampleObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        EXPECT_EQ(Korv::GetRegisteredClassName(*objects[i]), CUnicodeString(names[i]));
        EXPECT_TRUE(Korv::IsLoadableClassName(names[i]));
        std::string bytes = StoreObject(objects[i].Get());
        CPtr<Korv::IObject> loaded = LoadObject(bytes);
        // Stops the test here on null, as the next line dereferences the object.
        ASSERT_TRUE(loaded != nullptr);
        EXPECT_EQ(StoreObject(loaded.Get()), bytes) << CUnicodeString(names[i]).ToUtf8();
        // Cut short anywhere after the class name, the object is damage, not a crash.
        std::size_t nameBytes = 1 + 2 * CUnicodeString(names[i]).Length();
        // The name is stored as one length byte and two bytes for each character, so the 15
        // characters of the Tag name take 31 bytes. The loop starts with nothing after the name
        // and ends one byte short of the whole.
        for (std::size_t n = nameBytes; n < bytes.size(); ++n)
            EXPECT_TRUE(IsBadArchive(bytes.substr(0, n))) << CUnicodeString(names[i]).ToUtf8() << " at " << n;
    }

    // The parts read back where the writer looks for them.
    auto shape = Korv::DynamicCast<Rtf::CShapeStorage>(LoadObject(StoreObject(objects[8].Get())));
    ASSERT_EQ(shape->cuts.GetSize(), 3);
    EXPECT_EQ(shape->cuts[1].position, 8);
    // The shape answers with the type of the dual picture, JPEG, and not with the PNG type of its
    // alternative.
    EXPECT_EQ(shape->GetImageType(), Quillex::imageJpeg);
    ASSERT_TRUE(Korv::DynamicCast<Rtf::CDualPictureStorage>(shape->picture)->alternative != nullptr);
    auto block = Korv::DynamicCast<Rtf::CBlockStorage>(LoadObject(StoreObject(objects[0].Get())));
    Rtf::CPropertySet set;
    block->properties.CopyTo(set);
    EXPECT_EQ(set.Count(), 5);
}

// Equality goes by content: two separate tags holding 10 are equal, 10 and 12 are not. The loop
// then takes the samples that are text attributes and checks which of them can be duplicated.
TEST(RtfStorages, EqualityAndCopies)
{
    CPtr<Rtf::CTagStorage> ten(new Rtf::CTagStorage(u"up", Rtf::CValue(10)));
    CPtr<Rtf::CTagStorage> otherTen(new Rtf::CTagStorage(u"up", Rtf::CValue(10)));
    CPtr<Rtf::CTagStorage> twelve(new Rtf::CTagStorage(u"up", Rtf::CValue(12)));
    EXPECT_TRUE(ten->IsEqual(nullptr, otherTen.Get()));
    EXPECT_FALSE(ten->IsEqual(nullptr, twelve.Get()));

    std::vector<CPtr<Korv::IObject>> objects = SampleObjects();
    // Stops before the pictures and the shape, entries 6 to 8, which are not asked for
    // ITextAttribute here.
    for (std::size_t i = 0; i < 6; ++i)
    {
        auto* attribute = dynamic_cast<Text::ITextAttribute*>(objects[i].Get());
        ASSERT_NE(attribute, nullptr);
        CPtr<Korv::IObject> copy = attribute->Duplicate();
        // Block, tag and header stay with their document; destinations, marks and fields are copied.
        EXPECT_EQ(copy == nullptr, i < 3) << i;
        if (copy)
        {
            EXPECT_EQ(StoreObject(copy.Get()), StoreObject(objects[i].Get()));
        }
        EXPECT_TRUE(attribute->IsMergeable());
        EXPECT_FALSE(attribute->SpansLevels());
    }
    auto destination = Korv::DynamicCast<Rtf::CDestinationStorage>(objects[3]);
    EXPECT_EQ(destination->GetSortKey(), destination->record.id);
    // The largest 32-bit key, so no other key can sort after a bookmark.
    EXPECT_EQ(Korv::DynamicCast<Rtf::CBookmarkStorage>(objects[4])->GetSortKey(), INT32_MAX);
    EXPECT_EQ(Korv::DynamicCast<Rtf::CRtfFieldStorage>(objects[5])->GetSortKey(), 41);
}

TEST(RtfStorages, LoadedDestinationsKeepTheirIds)
{
    CPtr<Rtf::CDestinationStorage> d(new Rtf::CDestinationStorage(SampleRecord(u"atnid")));
    std::int32_t id = d->record.id;
    std::string bytes = StoreObject(d.Get());
    // Taking a number here marks the counter. If this returns 50, the object made during the load
    // takes 51 and the call at the end returns at least 52, hence the comparison with before + 1.
    // The id read from the archive then replaces the 51.
    std::int32_t before = Rtf::NextStorageId();
    auto loaded = Korv::DynamicCast<Rtf::CDestinationStorage>(LoadObject(bytes));
    EXPECT_EQ(loaded->record.id, id);
    EXPECT_GT(Rtf::NextStorageId(), before + 1); // the empty object took a number all the same
}

// Archive forms written field by field, to damage one place.
std::string Named(const char16_t* name, const std::function<void(Korv::CArchive&)>& body)
{
    // Writes the class name and version 0, so body starts directly with the fields of the class.
    return TestSupport::Store(
        [&](Korv::CArchive& ar)
        {
            ar << CUnicodeString(name);
            ar.SerializeVersion(0);
            body(ar);
        });
}

void PictureBody(Korv::CArchive& ar, const std::string& data, std::int32_t cutKind, std::int32_t cutPosition,
                 int imageType = Quillex::imagePng)
{
    // The picture's own version. It belongs to the body because the dual form holds a whole
    // picture, version included, behind its own version.
    ar.WriteSmallValue(0);
    ar.WriteCount(static_cast<int>(data.size()));
    ar.Write(data.data(), static_cast<int>(data.size()));
    ar.WriteSmallValue(imageType);
    ar.WriteSmallValue(5);
    ar << std::int32_t{10};
    ar.WriteSmallValue(5);
    ar << std::int32_t{10};
    ar.WriteSmallValue(cutKind);
    ar << cutPosition << std::int32_t{-1};
}

std::string Picture(const std::string& data, std::int32_t cutKind, std::int32_t cutPosition,
                    int imageType = Quillex::imagePng)
{
    // Does not go through Named, which would put a second version in front of the one PictureBody
    // writes.
    return TestSupport::Store(
        [&](Korv::CArchive& ar)
        {
            ar << CUnicodeString(u"ZVK.Qlx.Rtf.Pict");
            PictureBody(ar, data, cutKind, cutPosition, imageType);
        });
}

struct CCut
{
    std::int32_t kind, position;
};

std::string Shape(const std::string& data, std::vector<CCut> cuts)
{
    return Named(u"ZVK.Qlx.Rtf.Shape",
                 [&](Korv::CArchive& ar)
                 {
                     ar.WriteCount(static_cast<int>(data.size()));
                     ar.Write(data.data(), static_cast<int>(data.size()));
                     ar.WriteCount(static_cast<int>(cuts.size()));
                     for (const CCut& c : cuts)
                     {
                         ar.WriteSmallValue(c.kind);
                         ar << c.position << std::int32_t{1};
                     }
                     // One object follows the list of cuts when a cut has kind 0, the picture's
                     // kind; the break keeps it to one however many such cuts there are. A null
                     // object is accepted in this place.
                     for (const CCut& c : cuts)
                         if (c.kind == 0)
                         {
                             ar.WriteObject(nullptr);
                             break;
                         }
                 });
}

TEST(RtfStorages, DamagedArchivesAreRefused)
{
    // The only zero byte is at position 2, so a cut fits there and nowhere else. Doubled, the data
    // has zeros at 2 and 6.
    const std::string zero("ab\0c", 4);
    // Sound forms first, so that the damaged ones below differ in one place only.
    EXPECT_FALSE(IsBadArchive(Picture(zero, 2, 2)));
    // In a picture, kind 0 means that nothing is cut and goes with position -1; in a shape, kind 0
    // is the cut for the picture.
    EXPECT_FALSE(IsBadArchive(Picture(zero, 0, -1)));
    EXPECT_FALSE(IsBadArchive(Shape(zero + zero, {{1, 2}, {0, 6}})));

    // Positions are chosen against the 4 data bytes: 4 is the first one past the end and 1 is the
    // letter b. The cuts out of order, 6 then 2, both lie on zero bytes, so the order alone is
    // wrong. Equal positions are refused too, so positions must rise strictly.
    struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"picture cut past the data", Picture(zero, 2, 4)},
        {"picture cut before the data", Picture(zero, 2, -1)},
        {"picture cut on a data byte", Picture(zero, 2, 1)},
        {"picture cut of an unknown kind", Picture(zero, 1, 2)},
        {"nothing cut at a position", Picture(zero, 0, 2)},
        {"picture of an unknown type", Picture(zero, 0, -1, 9)},
        {"shape cut past the data", Shape(zero, {{1, 9}})},
        {"shape cut on a data byte", Shape(zero, {{2, 0}})},
        {"shape cuts out of order", Shape(zero + zero, {{1, 6}, {2, 2}})},
        {"shape cuts at one place", Shape(zero, {{1, 2}, {2, 2}})},
        {"shape cut of an unknown kind", Shape(zero, {{3, 2}})},
        {"negative data count",
         Named(u"ZVK.Qlx.Rtf.Shape", [](Korv::CArchive& ar) { ar << std::int32_t{-1}; })},
        {"data count beyond the bytes", Named(u"ZVK.Qlx.Rtf.Block",
                                              [](Korv::CArchive& ar)
                                              {
                                                  ar.WriteSmallValue(1);
                                                  // Claims 2147483647 entries with no bytes behind the
                                                  // count.
                                                  ar << std::int32_t{0x7FFFFFFF};
                                              })},
        {"names without values", Named(u"ZVK.Qlx.Rtf.Block",
                                       [](Korv::CArchive& ar)
                                       {
                                           ar.WriteSmallValue(1);
                                           // Names and values are two lists with a count each;
                                           // here one name stands against no values.
                                           ar << std::int32_t{1} << CUnicodeString(u"b") << std::int32_t{0};
                                       })},
        {"flag byte 2",
         Named(u"ZVK.Qlx.Rtf.Destination", [](Korv::CArchive& ar)
               { ar << CUnicodeString(u"x") << std::uint8_t{2} << Korv::CString("t") << std::int32_t{1}; })},
        {"alternative flag byte 2", Named(u"ZVK.Qlx.Rtf.Shppict",
                                          [&](Korv::CArchive& ar)
                                          {
                                              PictureBody(ar, zero, 0, -1);
                                              // The flag is a boolean byte, for which only 0 and 1
                                              // are valid.
                                              ar << std::uint8_t{2};
                                          })},
        {"alternative of another class",
         Named(u"ZVK.Qlx.Rtf.Shppict",
               [&](Korv::CArchive& ar)
               {
                   PictureBody(ar, zero, 0, -1);
                   ar << true;
                   // The object itself is well formed, but a tag cannot serve as the alternative
                   // picture.
                   ar.WriteObject(CPtr<Rtf::CTagStorage>(new Rtf::CTagStorage(u"b", Rtf::CValue())).Get());
               })},
        {"missing alternative", Named(u"ZVK.Qlx.Rtf.Shppict",
                                      [&](Korv::CArchive& ar)
                                      {
                                          PictureBody(ar, zero, 0, -1);
                                          ar << true;
                                          // The flag promises an alternative, so null is damage
                                          // here, unlike the null picture of a shape.
                                          ar.WriteObject(nullptr);
                                      })},
        {"shape picture of another class",
         Named(u"ZVK.Qlx.Rtf.Shape",
               [&](Korv::CArchive& ar)
               {
                   ar.WriteCount(1);
                   // One zero data byte with a cut at position 0 makes the shape sound up to this
                   // point, leaving the bookmark as the only damage.
                   ar << std::uint8_t{0};
                   ar.WriteCount(1);
                   ar.WriteSmallValue(0);
                   ar << std::int32_t{0} << std::int32_t{-1};
                   ar.WriteObject(
                       CPtr<Rtf::CBookmarkStorage>(new Rtf::CBookmarkStorage(u"b", u"prot")).Get());
               })},
        {"version 1", TestSupport::Store(
                          [](Korv::CArchive& ar)
                          {
                              ar << CUnicodeString(u"ZVK.Qlx.Rtf.Tag");
                              // The fields after the version are complete, so the refusal can only
                              // come from the version.
                              ar.SerializeVersion(1);
                              ar << CUnicodeString(u"b") << Rtf::CValue();
                          })},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(IsBadArchive(c.bytes)) << c.what;
}

TEST(RtfStorages, PicturesAreArchivedOnlyWhereACutNeedsThem)
{
    CPtr<Rtf::CShapeStorage> shape(new Rtf::CShapeStorage);
    shape->AddCut(1, Rtf::ckShapeText);
    std::string without = StoreObject(shape.Get());
    // Set directly, because SetPicture would also add a picture cut and the bytes would rightly
    // differ.
    shape->picture = SamplePicture();
    EXPECT_EQ(StoreObject(shape.Get()), without);

    CPtr<Rtf::CDualPictureStorage> dual(new Rtf::CDualPictureStorage);
    std::string bytes = StoreObject(dual.Get());
    // Without an alternative the form ends with its flag byte, 0.
    EXPECT_EQ(bytes.back(), '\0');
    CPtr<Rtf::CPictureStorage> plain(new Rtf::CPictureStorage);
    // The dual form comes out 8 bytes longer than the plain one: 6 for a name with three more
    // characters, 1 for its version and 1 for the flag.
    std::string pictureBytes = StoreObject(plain.Get());
    // the dual form: its version, the picture's whole form, the flag byte
    EXPECT_EQ(bytes.size(), 1 + 2 * CUnicodeString(u"ZVK.Qlx.Rtf.Shppict").Length() + 1 +
                                (pictureBytes.size() - 1 - 2 * CUnicodeString(u"ZVK.Qlx.Rtf.Pict").Length()) +
                                1);
}

// Without a picture the shape reports type 0 and an empty size, but writing an image is an
// internal error. SetPicture on empty data puts the cut at position 0.
TEST(RtfStorages, PictureCallsOfAShapeGoToItsPicture)
{
    CPtr<Rtf::CShapeStorage> shape(new Rtf::CShapeStorage);
    EXPECT_EQ(shape->GetImageType(), 0);
    EXPECT_EQ(shape->GetWidth(), Text::measure{});
    Korv::CMemoryFile file;
    EXPECT_THROW(shape->WriteImage(Quillex::imagePng, &file), Korv::CInternalError);
    shape->SetPicture(SamplePicture().Get());
    EXPECT_EQ(shape->GetImageType(), Quillex::imagePng);
    EXPECT_EQ(shape->GetHeight(), (Text::measure{5, -20}));
    EXPECT_EQ(shape->cuts.Last().kind, Rtf::ckPicture);
    EXPECT_EQ(shape->cuts.Last().position, 0);

    CPtr<Rtf::CPictureStorage> none(new Rtf::CPictureStorage);
    EXPECT_THROW(none->WriteImage(Quillex::imagePng, &file), Korv::CInternalError);
    EXPECT_THROW(SamplePicture()->WriteImage(0, &file), Korv::CInternalError);
    // Another type is a conversion, which only a metafile source offers.
    EXPECT_THROW(SamplePicture()->WriteImage(Quillex::imageDib, &file), Korv::CUserException);
    // The four refused writes share this file, so none of them may have written a byte before
    // throwing.
    EXPECT_EQ(file.Size(), 0);
}
} // namespace
