/*
 * Checks the storage objects that keep values, files and pictures in an archive, and the helper
 * functions that hang such objects on text paragraphs. A table of golden forms pairs a factory for
 * each object with its exact bytes, and drives the tests for storing, loading and truncated data.
 * Further tests cover damaged and compressed archives, copying, file access and picture
 * conversion. The last part works on live paragraphs: markers, string attributes, and named aux
 * strings attached to a whole block or to a range of text.
 */
#include "general/storage.h"
#include "general/storagefunctions.h"

#include "frameworktestsupport.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <packwell/zlibfile.h>

#include <testsupport/archives.h>
#include <testsupport/bytes.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <vector>
#include <string>

namespace
{
using namespace Quillex;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using TestSupport::Bytes;
using TestSupport::Hex;
using TestSupport::LoadObject;
using TestSupport::StoreObject;

// The peak is a high-water mark that does not fall when memory is freed, so only the difference
// between two readings says anything about the code between them. Linux reports it in kilobytes.
long PeakMemoryKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Serialize is called directly on the object, so the result holds its fields alone and can be
// compared with the golden payloads. StoreObject is used where the class must be found again on
// loading.
std::string StorePayload(Korv::IObject& object)
{
    return TestSupport::Store([&](Korv::CArchive& ar) { object.Serialize(ar); });
}

// Both sizes use different units and values, so a swap of width and height or a lost unit shows up
// in the bytes.
Korv::CPtr<CImageStorage> SizedImage()
{
    Korv::CPtr<CImageStorage> image(new CImageStorage);
    image->imageType = imagePng;
    // Two bytes are no complete picture, which is enough here because storing and loading keep the
    // bytes without decoding them.
    image->file.bytes = {0x89, 0x50};
    image->width = {Text::unitTwip, 1440};
    image->height = {Text::unitPoint, 300};
    return image;
}

// The factory gives every test a fresh object, so a test that loads into one cannot affect the
// next. The payload is written as hex text, and className is the name the object is registered
// under.
struct CGoldenForm
{
    const char* what;
    const char16_t* className;
    std::function<Korv::CPtr<Korv::IObject>()> make;
    const char* payload;
};

// A payload starts with a version byte 0, then come the fields in little-endian order. The int -2
// gives FE FF FF FF and then 01 for copyable. The image nests a whole file form, 00 02 00 00 00 89
// 50, followed by its type and two measures of a unit byte and four value bytes: A0 05 00 00 is
// 1440 and 2C 01 00 00 is 300. The mark stores nothing at all. A change to these bytes means that
// archives already written no longer match.
const CGoldenForm goldenForms[] = {
    {"string", u"ZVK.Qlx.String",
     [] { return Korv::CPtr<Korv::IObject>(new CObjectStorage<Korv::CUnicodeString>(u"ab", false)); },
     "00 02 61 00 62 00 00"},
    {"int", u"ZVK.Qlx.Int", [] { return Korv::CPtr<Korv::IObject>(new CObjectStorage<int>(-2, true)); },
     "00 FE FF FF FF 01"},
    {"int64", u"ZVK.Qlx.Int64",
     [] { return Korv::CPtr<Korv::IObject>(new CObjectStorage<long long>(0x0102030405060708LL, true)); },
     "00 08 07 06 05 04 03 02 01 01"},
    {"char", u"ZVK.Qlx.Char", [] { return Korv::CPtr<Korv::IObject>(new CObjectStorage<char16_t>(u'\u042F', false)); },
     "00 2F 04 00"},
    {"mark", u"ZVK.Qlx.Mark", [] { return Korv::CPtr<Korv::IObject>(new CMarkAttribute); }, ""},
    {"empty file", u"ZVK.Qlx.FileStorage", [] { return Korv::CPtr<Korv::IObject>(new CFileStorage); },
     "00 00 00 00 00"},
    {"file", u"ZVK.Qlx.FileStorage",
     [] {
         // The zero byte at the front of the data shows that the count sets the length, not a
         // terminator.
         Korv::CPtr<CFileStorage> file(new CFileStorage);
         file->bytes = {0x00, 0xFF, 0x41};
         return Korv::CPtr<Korv::IObject>(file.Get());
     },
     "00 03 00 00 00 00 FF 41"},
    {"compound file", compoundFileStorageClassName,
     [] { return Korv::CPtr<Korv::IObject>(new CCompoundFileStorage(Korv::CString("\0\xFF" "A", 3))); },
     "00 03 00 00 00 00 FF 41"},
    {"empty compound file", compoundFileStorageClassName,
     [] { return Korv::CPtr<Korv::IObject>(new CCompoundFileStorage(Korv::CString())); }, "00 00 00 00 00"},
    {"image", u"ZVK.Qlx.ImageStorage", [] { return Korv::CPtr<Korv::IObject>(SizedImage().Get()); },
     "00 00 02 00 00 00 89 50 04 05 A0 05 00 00 03 2C 01 00 00"},
    {"default image", u"ZVK.Qlx.ImageStorage", [] { return Korv::CPtr<Korv::IObject>(new CImageStorage); },
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
};

// Objects created by name start with empty or zero values. Copyable starts as true, so a storage
// that should stay behind has to say so.
TEST(StorageObjects, DefaultObjectsByName)
{
    auto s = Korv::CreateObject<CObjectStorage<Korv::CUnicodeString>>(u"ZVK.Qlx.String");
    EXPECT_TRUE(s->value.IsEmpty());
    EXPECT_TRUE(s->copyable);
    auto i = Korv::CreateObject<CObjectStorage<int>>(u"ZVK.Qlx.Int");
    EXPECT_EQ(i->value, 0);
    EXPECT_TRUE(i->copyable);
    EXPECT_EQ(Korv::CreateObject<CObjectStorage<long long>>(u"ZVK.Qlx.Int64")->value, 0);
    EXPECT_EQ(Korv::CreateObject<CObjectStorage<char16_t>>(u"ZVK.Qlx.Char")->value, u'\0');
    EXPECT_TRUE(Korv::CreateObject<CMarkAttribute>(u"ZVK.Qlx.Mark"));
    EXPECT_TRUE(Korv::CreateObject<CFileStorage>(u"ZVK.Qlx.FileStorage")->bytes.IsEmpty());
    // The picture is requested through its interface, which shows that the registered class can be
    // reached without naming the concrete type.
    auto image = Korv::CreateObject<IImageFetcher>(u"ZVK.Qlx.ImageStorage");
    EXPECT_EQ(image->GetImageType(), imageNone);
    EXPECT_EQ(image->GetWidth(), Text::measure{});
}

// Stored bytes are compared with fixed text first, because a round trip alone would still pass if
// storing and loading changed in the same way.
TEST(StorageObjects, GoldenPayloadsAndRoundTrips)
{
    for (const auto& form : goldenForms)
    {
        SCOPED_TRACE(form.what);
        Korv::CPtr<Korv::IObject> object = form.make();
        EXPECT_EQ(Korv::GetRegisteredClassName(*object), Korv::CUnicodeString(form.className));
        EXPECT_EQ(Hex(StorePayload(*object)), form.payload);

        // This form carries the class identity, so loading creates the object itself. Storing it
        // again must give identical bytes.
        const std::string stored = StoreObject(object.Get());
        Korv::CPtr<Korv::IObject> loaded = LoadObject(stored);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Korv::GetRegisteredClassName(*loaded), Korv::CUnicodeString(form.className));
        EXPECT_EQ(Hex(StoreObject(loaded.Get())), Hex(stored));
    }
}

// Fields are read directly here, since equal bytes in a round trip would not reveal a field that
// is neither stored nor loaded.
TEST(StorageObjects, LoadedValuesKeepEveryField)
{
    auto s = Korv::DynamicCast<CObjectStorage<Korv::CUnicodeString>>(
        LoadObject(StoreObject(Korv::CPtr<Korv::IObject>(new CObjectStorage<Korv::CUnicodeString>(u"x\u00E9", false)).Get())));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->value, Korv::CUnicodeString(u"x\u00E9"));
    EXPECT_FALSE(s->copyable);

    auto image = Korv::DynamicCast<CImageStorage>(LoadObject(StoreObject(SizedImage().Get())));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetImageType(), imagePng);
    EXPECT_EQ(image->GetWidth(), (Text::measure{Text::unitTwip, 1440}));
    EXPECT_EQ(image->GetHeight(), (Text::measure{Text::unitPoint, 300}));
    EXPECT_EQ(image->file.bytes, (Korv::CArray<unsigned char>{0x89, 0x50}));
}

// Every proper prefix of a payload is tried, including the empty one: the six bytes of the int are
// cut at 0 to 5. The mark has an empty payload and so adds no cases.
TEST(StorageObjects, TruncatedPayloadsAreBadArchives)
{
    for (const auto& form : goldenForms)
    {
        const std::string payload = Bytes(form.payload);
        for (size_t cut = 0; cut < payload.size(); ++cut)
        {
            SCOPED_TRACE(std::string(form.what) + " cut at " + std::to_string(cut));
            Korv::CPtr<Korv::IObject> object = form.make();
            // This snapshot is what the object must still store after the failed load, so a load
            // may not assign its fields one by one while data can still run out.
            const std::string before = StorePayload(*object);
            ExpectCheck([&] { TestSupport::Load(payload.substr(0, cut), [&](Korv::CArchive& ar) { object->Serialize(ar); }); },
                        Korv::ERR_BAD_ARCHIVE);
            EXPECT_EQ(Hex(StorePayload(*object)), Hex(before)) << "a failed load changes nothing";
        }
    }
}

TEST(StorageObjects, DamagedPayloadsAreBadArchives)
{
    // Each payload breaks one rule. FF FF FF FF reads as the count -1, and FF FF FF 7F as
    // 2147483647 with two bytes behind it. In the image the nested file announces 40 00 00 00,
    // which is 64 bytes, while two remain. A flag byte must be 0 or 1, and the version must be 0.
    const struct
    {
        const char* what;
        const char16_t* className;
        const char* payload;
    } damaged[] = {
        {"flag byte 2", u"ZVK.Qlx.String", "00 01 61 00 02"},
        {"int flag byte 2", u"ZVK.Qlx.Int", "00 01 00 00 00 02"},
        {"version 1", u"ZVK.Qlx.Int", "01 01 00 00 00 01"},
        {"negative byte count", u"ZVK.Qlx.FileStorage", "00 FF FF FF FF"},
        {"byte count beyond the data", u"ZVK.Qlx.FileStorage", "00 FF FF FF 7F 41 42"},
        {"negative compound file length", compoundFileStorageClassName, "00 FF FF FF FF"},
        {"compound file longer than the data", compoundFileStorageClassName, "00 03 00 00 00 41 42"},
        {"image whose byte count is beyond the data", u"ZVK.Qlx.ImageStorage", "00 00 40 00 00 00 41 04"},
    };
    for (const auto& d : damaged)
    {
        SCOPED_TRACE(d.what);
        Korv::CPtr<Korv::IObject> object = Korv::DoCreateObject(d.className);
        ASSERT_TRUE(object);
        // The exception is caught by hand because its first parameter is examined as well as its
        // kind.
        try
        {
            // The last argument names the archive, and the error has to carry that name back.
            TestSupport::Load(Bytes(d.payload), [&](Korv::CArchive& ar) { object->Serialize(ar); }, u"damaged.mltd");
            ADD_FAILURE() << "loaded";
        }
        catch (const Korv::CCheckException& e)
        {
            EXPECT_TRUE(e.Is(Korv::ERR_BAD_ARCHIVE));
            EXPECT_EQ(e.Param(0), Korv::CUnicodeString(u"damaged.mltd")) << "names the archive";
        }
    }
}

TEST(StorageObjects, DuplicateHonoursTheCopyableFlag)
{
    CObjectStorage<int> kept(7, true);
    Korv::CPtr<Korv::IObject> copy = kept.Duplicate();
    // A null copy also gives a null cast, so the assertion below covers both a missing copy and
    // one of the wrong type.
    auto* copied = dynamic_cast<CObjectStorage<int>*>(copy.Get());
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, &kept);
    EXPECT_EQ(copied->value, 7);
    EXPECT_TRUE(copied->copyable);
    // Equality goes by value and not by identity: the separate copy with 7 is equal, the one with
    // 8 is not.
    EXPECT_TRUE(kept.IsEqual(nullptr, copied));
    EXPECT_FALSE(kept.IsEqual(nullptr, Korv::CPtr<CObjectStorage<int>>(new CObjectStorage<int>(8, true)).Get()));

    CObjectStorage<Korv::CUnicodeString> left(u"x", false);
    EXPECT_FALSE(left.Duplicate()) << "a storage that is not copyable stays behind";
}

// The bytes of a kept package travel with a copied document; a kept compound file stays behind, and
// one that was never given a file has nothing to store until it is loaded.
TEST(StorageObjects, KeptPackageAndCompoundFileDifferOnlyWhereTheirDocumentsDo)
{
    Korv::CPtr<CFileStorage> package(new CFileStorage(Korv::CString("PK")));
    EXPECT_FALSE(dynamic_cast<Text::ITextAttribute*>(package.Get())) << "copied through its archive form";
    Korv::CPtr<CCompoundFileStorage> compound(new CCompoundFileStorage(Korv::CString("\xD0\xCF")));
    EXPECT_EQ(compound->Duplicate(), nullptr);
    EXPECT_EQ(compound->GetImage().Std(), "\xD0\xCF");

    // An object created by name has no file, which differs from one given an empty file. The
    // latter is in the golden table and stores a count of 0, while this one refuses to be stored.
    auto fresh = Korv::CreateObject<CCompoundFileStorage>(compoundFileStorageClassName);
    EXPECT_FALSE(fresh->HasImage());
    EXPECT_THROW(fresh->GetImage(), Korv::CInternalError);
    EXPECT_THROW(StorePayload(*fresh), Korv::CCOMException);
    // The count says five bytes and one follows, so the load fails and must leave the object
    // without a file.
    ExpectCheck([&] { TestSupport::Load(Bytes("00 05 00 00 00 41"), [&](Korv::CArchive& ar) { fresh->Serialize(ar); }); },
                Korv::ERR_BAD_ARCHIVE);
    EXPECT_FALSE(fresh->HasImage()) << "a failed load gives no file";
    // The same object can still be loaded after the failure, and from then on it stores normally.
    TestSupport::Load(Bytes("00 01 00 00 00 41"), [&](Korv::CArchive& ar) { fresh->Serialize(ar); });
    EXPECT_TRUE(fresh->HasImage());
    EXPECT_EQ(Hex(StorePayload(*fresh)), "00 01 00 00 00 41");
}

// A compressed document cannot tell its length, so a length that the data does not hold is only
// found out at the end of the data: it must not be allocated first.
TEST(StorageObjects, FalseLengthInACompressedArchiveAllocatesNothingLarge)
{
    Korv::CMemoryFile compressed;
    {
        Zlib::CZlibFile deflate(&compressed, Zlib::CZlibFile::write);
        // F0 FF FF 7F is a count of 2147483632, followed by just two bytes of data.
        const std::string payload = Bytes("00 F0 FF FF 7F 41 42");
        deflate.Write(payload.data(), static_cast<int>(payload.size()));
        // Closing finishes the compressed stream, so it has to happen before compressed is read
        // below.
        deflate.Close();
    }
    const struct
    {
        const char* what;
        std::function<Korv::CPtr<Korv::IObject>()> make;
    } storages[] = {
        {"compound file", [] { return Korv::CPtr<Korv::IObject>(new CCompoundFileStorage); }},
        {"package", [] { return Korv::CPtr<Korv::IObject>(new CFileStorage); }},
    };
    for (const auto& storage : storages)
    {
        SCOPED_TRACE(storage.what);
        // Each storage reads through its own file, stream and archive, since the failed load
        // before it has used up its input.
        Korv::CMemoryFile source(compressed.Data(), compressed.Size());
        Zlib::CZlibFile inflate(&source, Zlib::CZlibFile::read);
        Korv::CArchive ar(&inflate, Korv::CArchive::load);
        // The largest value stands for an unknown length. Without this the count could be refused
        // by a simple comparison, and the test would not reach the case it is about.
        ASSERT_EQ(ar.BytesRemaining(), INT64_MAX);
        const Korv::CPtr<Korv::IObject> object = storage.make();
        // The reading is taken after the streams are set up, so their buffers do not count towards
        // the difference.
        const long peakBefore = PeakMemoryKilobytes();
        ExpectCheck([&] { object->Serialize(ar); }, Korv::ERR_BAD_ARCHIVE);
        // 256 shifted by 10 is 262144 kilobytes, or 256 MB. That leaves room for ordinary buffers
        // but is far below the nearly 2 GB that the count announces.
        EXPECT_LT(PeakMemoryKilobytes() - peakBefore, 256L << 10);
    }
}

TEST(StorageObjects, FileStorageReadsAndWritesWholeFiles)
{
    FrameworkTests::CTempFolder folder;
    // 70000 bytes is more than a 16-bit length can hold.
    std::string content(70000, '\0');
    // The pattern runs through all 256 byte values, zero included, before it repeats. Byte 37, for
    // example, is 259 reduced to 3.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    const Korv::CUnicodeString source = folder.Write(u"source.bin", Korv::CString(content.data(), static_cast<int>(content.size())));

    CFileStorage storage(source);
    ASSERT_EQ(storage.bytes.GetSize(), 70000);
    storage.SaveToFile(folder.File(u"copy.bin"));
    const Korv::CString copy = FrameworkTests::ReadFile(folder.File(u"copy.bin"));
    EXPECT_EQ(copy.Std(), content);

    Korv::CFile partly(source, Korv::CFile::modeRead);
    partly.Seek(69990, Korv::CBaseFile::begin);
    // The ten bytes replace the 70000 held before and are not added to them.
    storage.Load(partly);
    EXPECT_EQ(storage.bytes.GetSize(), 10) << "from the current position to the end";

    try
    {
        // The constructor reads the file itself, so a missing one is reported here and no empty
        // storage comes into being.
        CFileStorage missing(folder.File(u"missing.bin"));
        ADD_FAILURE() << "opened";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
    }
}

TEST(StorageObjects, ImageStorageLoadsAndWritesPictures)
{
    const Korv::CUnicodeString png = Fixture("images/quadrant.png");
    const Korv::CString pngBytes = FrameworkTests::ReadFile(png);

    // The image starts with a size of its own so that the reset by LoadFromFile can be seen.
    Korv::CPtr<CImageStorage> image = SizedImage();
    image->LoadFromFile(imagePng, png);
    EXPECT_EQ(image->GetImageType(), imagePng);
    EXPECT_EQ(image->GetWidth(), Text::measure{}) << "loading resets the size";
    EXPECT_EQ(image->GetHeight(), Text::measure{});

    Korv::CMemoryFile same;
    // Asking for the type that is already held gives the bytes unchanged.
    image->WriteImage(imagePng, &same);
    EXPECT_EQ(same.ToString(), pngBytes);

    Korv::CMemoryFile converted;
    // A conversion that is not available is an error for the user, and nothing is written to the
    // target. The type imageNone below is a mistake of the caller and raises an internal error
    // instead.
    EXPECT_THROW(image->WriteImage(imageDib, &converted), Korv::CUserException);
    EXPECT_EQ(converted.Size(), 0);
    EXPECT_THROW(image->WriteImage(imageNone, &converted), Korv::CInternalError);
    EXPECT_THROW(image->LoadFromFile(imageNone, png), Korv::CInternalError);
    Korv::CMemoryFile empty;
    EXPECT_THROW(image->Load(imageNone, empty), Korv::CInternalError);
    EXPECT_EQ(image->GetImageType(), imagePng) << "refused loads change nothing";
}

TEST(StorageObjects, MetafileBecomesBitmapThroughConversion)
{
    CImageStorage image;
    image.LoadFromFile(imageWmf, Fixture("images/quadrant.wmf"));
    // The size is set after loading, because loading resets it.
    image.width = {Text::unitPixel, 40};
    image.height = {Text::unitPixel, 20};
    Korv::CMemoryFile dib;
    image.WriteImage(imageDib, &dib);
    // The header fields below are read at fixed offsets, so the test must stop here if the output
    // is shorter than 40 bytes.
    ASSERT_GE(dib.Size(), 40);
    const unsigned char* header = dib.Data();
    auto dword = [header](int at) { return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24; };
    // A DIB begins with the size of its header, followed by width and height. The 40 by 20 pixels
    // asked for come out as 80 by 40, twice as many each way.
    EXPECT_EQ(dword(0), 40);
    EXPECT_EQ(dword(4), 80);
    EXPECT_EQ(dword(8), 40);
    // Four bytes per pixel and no colour table: 40 + 80 * 40 * 4 makes 12840 bytes.
    EXPECT_EQ(dib.Size(), 40 + 80 * 40 * 4);
}

// The paragraph belongs to no document until it is appended to a body. The fixture below does
// that, and one check relies on a paragraph left loose.
Korv::CPtr<Text::IParagraph> NewParagraph()
{
    return Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
}

// A marker is the mere presence of a mark attribute under a name. Setting it to false removes the
// attribute instead of storing a false value.
TEST(StorageFunctions, Markers)
{
    Korv::CPtr<Text::IParagraph> p = NewParagraph();
    EXPECT_FALSE(HasMarkAttribute(p.Get(), u"m"));
    SetMarkAttribute(false, p.Get(), u"m");
    EXPECT_FALSE(HasMarkAttribute(p.Get(), u"m")) << "clearing an absent marker leaves nothing behind";
    SetMarkAttribute(true, p.Get(), u"m");
    EXPECT_TRUE(HasMarkAttribute(p.Get(), u"m"));
    EXPECT_TRUE(dynamic_cast<CMarkAttribute*>(p->GetAttribute(u"m")));
    EXPECT_FALSE(HasMarkAttribute(p.Get(), u"M")) << "names are exact";
    SetMarkAttribute(false, p.Get(), u"m");
    EXPECT_EQ(p->GetAttribute(u"m"), nullptr);

    // An attribute of another type under the requested name is an error and does not count as an
    // absent marker.
    p->SetAttribute(u"s", Korv::CPtr<CObjectStorage<int>>(new CObjectStorage<int>(1, true)).Get());
    EXPECT_THROW(HasMarkAttribute(p.Get(), u"s"), Korv::CInternalError);
    EXPECT_THROW(HasMarkAttribute(nullptr, u"m"), Korv::CInternalError);
    EXPECT_THROW(SetMarkAttribute(true, nullptr, u"m"), Korv::CInternalError);
}

TEST(StorageFunctions, StringAttributes)
{
    Korv::CPtr<Text::IParagraph> p = NewParagraph();
    // The text set in advance shows that a failed lookup leaves the output alone, while
    // GetStringAttribute answers with an empty string.
    Korv::CUnicodeString out = u"unchanged";
    EXPECT_FALSE(TryGetStringAttribute(p.Get(), u"s", out));
    EXPECT_EQ(out, Korv::CUnicodeString(u"unchanged"));
    EXPECT_TRUE(GetStringAttribute(p.Get(), u"s").IsEmpty());

    p->SetAttribute(u"s", Korv::CPtr<CObjectStorage<Korv::CUnicodeString>>(new CObjectStorage<Korv::CUnicodeString>(u"v", false)).Get());
    EXPECT_TRUE(TryGetStringAttribute(p.Get(), u"s", out));
    EXPECT_EQ(out, Korv::CUnicodeString(u"v"));
    EXPECT_EQ(GetStringAttribute(p.Get(), u"s"), Korv::CUnicodeString(u"v"));

    SetMarkAttribute(true, p.Get(), u"m");
    // Only an absent attribute gives the empty string; one that holds something other than a
    // string raises an error.
    EXPECT_THROW(GetStringAttribute(p.Get(), u"m"), Korv::CInternalError);
    EXPECT_THROW(TryGetStringAttribute(nullptr, u"s", out), Korv::CInternalError);
}
} // namespace

namespace
{
// Gives each test a new document with one paragraph that reads "hello world", so offsets run from
// 0 to 11.
struct AuxStrings : testing::Test
{
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Korv::CPtr<Text::IParagraph> paragraph = NewParagraph();

    void SetUp() override
    {
        // The paragraph joins the body before the tests look anything up by position, since that
        // lookup throws for a paragraph outside a document.
        document->GetBody()->AppendChild(paragraph.Get());
        Korv::CPtr<Text::ITextPosition> at = document->CreatePosition(paragraph.Get(), 0);
        // Start and end are the same position, so the replacement is a plain insertion.
        document->ReplaceText(u"hello world", at.Get(), at.Get(), nullptr, 0);
    }
    // The returned pointer owns the position, so At(n).Get() is valid only until the end of the
    // full expression that contains it.
    Korv::CPtr<Text::ITextPosition> At(int offset) { return document->CreatePosition(paragraph.Get(), offset); }
    // Order and duplicates are kept, because the tests expect the names in the order the strings
    // were added.
    static std::vector<std::u16string> Names(const Korv::CArray<Korv::CUnicodeString>& names)
    {
        std::vector<std::u16string> v;
        for (const auto& n : names)
            v.push_back(n.Std());
        return v;
    }
};

// Aux strings are aux bodies that carry a name attribute. Several may share a name: lookup by name
// finds the first, while the list of names shows them all.
TEST_F(AuxStrings, OnBlocks)
{
    AddAuxString(paragraph.Get(), u"note", u"first text");
    paragraph->CreateAuxBody(); // an aux body that is no aux string
    AddAuxString(paragraph.Get(), u"other", u"x");
    AddAuxString(paragraph.Get(), u"note", u"second");

    EXPECT_EQ(GetAuxStringTextIn(paragraph.Get(), u"note"), Korv::CUnicodeString(u"first text")) << "the first wins";
    EXPECT_EQ(GetAuxStringTextIn(paragraph.Get(), u"other"), Korv::CUnicodeString(u"x"));
    EXPECT_TRUE(GetAuxStringTextIn(paragraph.Get(), u"Note").IsEmpty()) << "names are exact";
    // The old element shows that the call replaces the contents of the array and does not append
    // to them.
    Korv::CArray<Korv::CUnicodeString> names{u"stale"};
    GetAuxStringNamesIn(paragraph.Get(), names);
    EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"note", u"other", u"note"}));

    Text::IAuxBody* other = FindAuxStringIn(paragraph.Get(), u"other");
    ASSERT_TRUE(other);
    // The index counts every aux body: note is 0, the unnamed one is 1 and other is 2. The unnamed
    // one is skipped when names are listed.
    EXPECT_EQ(other, paragraph->GetAuxBody(2));
    auto* name = dynamic_cast<CObjectStorage<Korv::CUnicodeString>*>(other->GetAttribute(auxStringAttributeName));
    ASSERT_TRUE(name);
    // The name is copyable, so it can be duplicated along with the body that it identifies.
    EXPECT_TRUE(name->copyable);
    EXPECT_EQ(FindAuxStringIn(paragraph.Get(), u"missing"), nullptr);

    EXPECT_THROW(AddAuxString(nullptr, u"n", u"t"), Korv::CInternalError);
    EXPECT_THROW(GetAuxStringTextIn(nullptr, u"n"), Korv::CInternalError);
    EXPECT_THROW(AddAuxStringBody(nullptr, u"n", u"t"), Korv::CInternalError);
}

// The ranges 0 to 5 and 2 to 8 overlap under one name. Offset 3 lies in both and the one added
// first wins, 6 lies only in the second, and 9 in neither.
TEST_F(AuxStrings, OnRanges)
{
    AddAuxStringAt(At(0).Get(), At(5).Get(), u"greeting", u"kept text");
    AddAuxStringAt(At(2).Get(), At(8).Get(), u"greeting", u"later");

    EXPECT_EQ(GetAuxStringText(At(0).Get(), u"greeting"), Korv::CUnicodeString(u"kept text"));
    EXPECT_EQ(GetAuxStringText(At(3).Get(), u"greeting"), Korv::CUnicodeString(u"kept text"));
    EXPECT_EQ(GetAuxStringText(At(6).Get(), u"greeting"), Korv::CUnicodeString(u"later"));
    EXPECT_TRUE(GetAuxStringText(At(9).Get(), u"greeting").IsEmpty());
    Korv::CArray<Korv::CUnicodeString> names;
    GetAuxStringNames(At(3).Get(), names);
    EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"greeting", u"greeting"}));
    // The array still holds two names from the call before, so an empty result shows that it is
    // cleared even when nothing is found.
    GetAuxStringNames(At(9).Get(), names);
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_TRUE(FindAuxString(At(6).Get(), u"greeting"));
    EXPECT_EQ(FindAuxString(At(6).Get(), u"other"), nullptr);

    EXPECT_THROW(GetAuxStringText(nullptr, u"n"), Korv::CInternalError);
    Korv::CPtr<Text::IParagraph> loose = NewParagraph();
    Korv::CPtr<Text::ITextDocument> elsewhere = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    // A position can be created for a loose paragraph, so it is the lookup that has to refuse it.
    Korv::CPtr<Text::ITextPosition> outside = elsewhere->CreatePosition(loose.Get(), 0);
    EXPECT_THROW(GetAuxStringText(outside.Get(), u"n"), Korv::CInternalError) << "a paragraph in no document";
}
} // namespace
