/*
 * Tests the attributes that keep pieces of HTML source with a document (tags, standalone tags,
 * image tags and lists of them) and the helpers for escaping, style declarations and data: URLs.
 * The sample functions build a new object on each call, so a test may change one without touching
 * another. Objects are mostly compared through their stored bytes: store, load and store again
 * must give the same bytes, and a refused archive must leave the target's bytes as they were. The
 * picture tests go through CImageTagStorage, which takes its bytes from a file path or from a
 * decoded data: URL.
 */
#include "htmlfilter/htmlattributes.h"
#include "htmlfilter/htmlstorages.h"

#include "general/imagefetcher.h"

#include <testsupport/archives.h>
#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Korv::CUnicodeString;
using namespace Html;

namespace
{
CUnicodeString U(const std::string& s)
{
    return CUnicodeString::FromUtf8(s);
}

// Other tests rely on these values: class is the first attribute, and the index 12 is expected as
// the sort key. The quotes in the title check that stored text is kept raw, not escaped.
Korv::CPtr<CTagStorage> SampleTag()
{
    CAttributePair pair;
    pair.Add(u"class", u"note");
    pair.Add(u"title", u"a \"quoted\" title");
    return Korv::CPtr<CTagStorage>(new CTagStorage(u"div", &pair, 12, u"html.div.12"));
}

Korv::CPtr<CStandaloneTagStorage> Declaration(const char16_t* text, int index)
{
    return Korv::CPtr<CStandaloneTagStorage>(new CStandaloneTagStorage(text, index));
}

// The null item in the middle is deliberate: storing must keep the gap, or the third item would
// move to the second place.
Korv::CPtr<CTagStorageList> SampleList()
{
    Korv::CPtr<CTagStorageList> list(new CTagStorageList);
    list->items.Add(Declaration(u"<!DOCTYPE html>", 0));
    list->items.Add(Korv::CPtr<CStandaloneTagStorage>());
    list->items.Add(Declaration(u"<!-- kept -->", 1));
    return list;
}

// A kept IMG tag whose src was a data: URL of a small GIF.
Korv::CPtr<CImageTagStorage> DataImage()
{
    Korv::CPtr<CImageTagStorage> image(new CImageTagStorage(u"<img src=\"data:image/gif,...\">", 9, u"", 1, 1));
    // Percent-encoded so that zero bytes can be written: 6 bytes of signature, 7 from the escapes
    // and the semicolon make 14.
    image->dataPicture = DecodeDataPicture(u"data:image/gif,GIF89a%01%00%01%00%00%00%00;");
    return image;
}

// Reads the bytes straight into an existing object through its own Serialize, unlike LoadObject,
// which creates the object from the archive. That lets the caller check what a failed read did to
// it.
bool RaisesBadArchive(const std::string& bytes, Korv::IObject& into)
{
    return TestSupport::RaisesCheck([&] { TestSupport::Load(bytes, [&](Korv::CArchive& ar) { into.Serialize(ar); }); },
                                    Korv::ERR_BAD_ARCHIVE);
}
} // namespace

TEST(HtmlStorages, StoreLoadStoreIsByteIdenticalAndEqual)
{
    // A tag without attributes is given an empty pair object; a null pointer makes the constructor
    // throw.
    CAttributePair none;
    const std::vector<Korv::CPtr<Text::ITextAttribute>> objects = {
        SampleTag(),
        Korv::CPtr<Text::ITextAttribute>(new CTagStorage(u"span", &none, 3, u"")),
        Declaration(u"<br class=x>", 7),
        Korv::CPtr<Text::ITextAttribute>(new CImageTagStorage(u"<img src=\"a.png\" alt=\"A\">", 5, u"/p/a.png", 40, 0)),
        DataImage(),
        SampleList(),
    };
    for (const auto& object : objects)
    {
        const std::string stored = TestSupport::StoreObject(object.Get());
        Korv::CPtr<Korv::IObject> loaded = TestSupport::LoadObject(stored);
        ASSERT_TRUE(loaded);
        // Comparing bytes also catches fields that IsEqual might not look at.
        EXPECT_EQ(TestSupport::StoreObject(loaded.Get()), stored);
        auto* attribute = dynamic_cast<Text::ITextAttribute*>(loaded.Get());
        ASSERT_TRUE(attribute);
        EXPECT_TRUE(object->IsEqual(nullptr, attribute));
        Korv::CPtr<Korv::IObject> copy = object->Duplicate();
        ASSERT_TRUE(copy);
        // Duplicate must return a separate object; handing back the same one would pass the byte
        // comparison below.
        EXPECT_NE(copy.Get(), object.Get());
        EXPECT_EQ(TestSupport::StoreObject(copy.Get()), stored);
    }
    // The smart pointer has to stay in scope, since image below is only a plain pointer into the
    // object it holds.
    const Korv::CPtr<Korv::IObject> loadedImage = TestSupport::LoadObject(TestSupport::StoreObject(DataImage().Get()));
    auto* image = dynamic_cast<CImageTagStorage*>(loadedImage.Get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetImageType(), Quillex::imageGif);
    Korv::CMemoryFile bytes;
    // Shows that the decoded picture itself travels through the archive; there is no file path to
    // read it from again.
    image->WriteImage(Quillex::imageGif, &bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()),
              std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));

    const Korv::CPtr<Korv::IObject> loadedList = TestSupport::LoadObject(TestSupport::StoreObject(SampleList().Get()));
    auto* list = dynamic_cast<CTagStorageList*>(loadedList.Get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items.GetSize(), 3);
    // The empty slot comes back as a null pointer in its old place.
    EXPECT_FALSE(list->items[1]);
    EXPECT_EQ(list->items[2]->text, CUnicodeString(u"<!-- kept -->"));

    // A changed field makes the objects unequal; the sort key is the source index.
    Korv::CPtr<CTagStorage> other = SampleTag();
    other->attributeValues[0] = u"other";
    EXPECT_FALSE(SampleTag()->IsEqual(nullptr, other.Get()));
    EXPECT_EQ(other->GetSortKey(), 12);
}

TEST(HtmlStorages, EmptyObjectsFromTheRegistry)
{
    // Objects made by class name start out empty, as loading needs them: the index is -1, which
    // sets them apart from a tag at source index 0.
    auto tag = Korv::CreateObject<CTagStorage>(tagStorageClassName);
    EXPECT_EQ(tag->sourceIndex, -1);
    EXPECT_TRUE(tag->tagName.IsEmpty());
    EXPECT_EQ(tag->attributeNames.GetSize(), 0);
    EXPECT_EQ(Korv::CreateObject<CStandaloneTagStorage>(standaloneTagStorageClassName)->GetSortKey(), -1);
    auto image = Korv::CreateObject<CImageTagStorage>(imageTagStorageClassName);
    EXPECT_EQ(image->GetImageType(), Quillex::imageNone);
    EXPECT_EQ(image->GetWidth().Unit, 0);
    EXPECT_EQ(Korv::CreateObject<CTagStorageList>(tagStorageListClassName)->items.GetSize(), 0);
    EXPECT_THROW(CTagStorage(u"p", nullptr, 0, u""), Korv::CInternalError);
}

TEST(HtmlStorages, DamagedArchivesAreRefusedAndLeaveTheObject)
{
    // Complete stored objects, class information included, used below as list items: one of the
    // right class to be cut short, one of a class the list does not hold.
    const std::string declaration = TestSupport::StoreObject(Declaration(u"<hr>", 1).Get());
    const std::string foreign = TestSupport::StoreObject(SampleTag().Get());
    using Writer = std::function<void(Korv::CArchive&)>;
    // The flag list chooses which sample object the bytes are read into, so it must agree with the
    // layout that write produces.
    struct Case
    {
        const char* what;
        bool list;
        Writer write;
    };
    // Apart from the row about a newer version, each writer begins with version 0, so that the
    // reader gets past the version and fails at the damage the row names. The two huge counts have
    // almost no bytes behind them, so they must be refused and not believed.
    const Case cases[] = {
        {"negative name count", false, [](Korv::CArchive& ar) { ar.SerializeVersion(0); ar.WriteCount(-1); }},
        {"name count beyond the bytes", false,
         [](Korv::CArchive& ar) { ar.SerializeVersion(0); ar.WriteCount(0x40000000); ar.WriteCount(0); }},
        {"values fewer than names", false,
         [](Korv::CArchive& ar) {
             ar.SerializeVersion(0);
             ar.WriteCount(1);
             ar << CUnicodeString(u"id");
             ar.WriteCount(0);
             // The rest of the record is well formed, so one name against no values is the only
             // thing wrong with it.
             ar << std::int32_t{4} << CUnicodeString(u"p") << CUnicodeString();
         }},
        {"cut after the index", false,
         [](Korv::CArchive& ar) { ar.SerializeVersion(0); ar.WriteCount(0); ar.WriteCount(0); ar << std::int32_t{4}; }},
        {"a newer version", false, [](Korv::CArchive& ar) { ar.SerializeVersion(1); }},
        {"negative item count", true, [](Korv::CArchive& ar) { ar.SerializeVersion(0); ar.WriteCount(-5); }},
        {"item count beyond the bytes", true, [](Korv::CArchive& ar) { ar.SerializeVersion(0); ar.WriteCount(1000000); }},
        {"an item of another class", true,
         [&](Korv::CArchive& ar) {
             // The item is intact and readable on its own; it is refused for its class, because
             // the list holds standalone tags and this is a CTagStorage.
             ar.SerializeVersion(0);
             ar.WriteCount(1);
             ar.Write(foreign.data(), static_cast<int>(foreign.size()));
         }},
        {"an item cut short", true,
         [&](Korv::CArchive& ar) {
             ar.SerializeVersion(0);
             ar.WriteCount(1);
             // Loses the last two bytes, so the damage shows up inside the item, after the list's
             // own count was read without trouble.
             ar.Write(declaration.data(), static_cast<int>(declaration.size() - 2));
         }},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = TestSupport::Store(c.write);
        Korv::CPtr<Korv::IObject> target = c.list ? Korv::CPtr<Korv::IObject>(SampleList().Get())
                                                  : Korv::CPtr<Korv::IObject>(SampleTag().Get());
        // A snapshot of the whole object. Some rows fail only after valid fields have been read,
        // and even then none of those may have reached the target, so a loader has to finish
        // reading before it assigns.
        const std::string before = TestSupport::StoreObject(target.Get());
        EXPECT_TRUE(RaisesBadArchive(bytes, *target)) << c.what;
        EXPECT_EQ(TestSupport::StoreObject(target.Get()), before) << c.what;
    }
}

TEST(HtmlStorages, EscapeAndStyleDeclarations)
{
    // Text that already looks like an entity is escaped again, so "&lt;" survives as literal text.
    // A line separator becomes a carriage return and line feed in numeric form, while U+2029
    // passes unchanged. Single quotes are left alone, so the result fits an attribute value only
    // between double quotes.
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a&b<c>", "a&amp;b&lt;c&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"&lt;", "&amp;lt;"},
        {"one\u2028two\u2029", "one&#13;&#10;two\u2029"},
        {"plain 'single'", "plain 'single'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeHtmlText(U(c.text)).ToUtf8(), c.escaped) << c.text;

    CUnicodeString declarations;
    // The separator goes in front of a declaration when there is already one, so the first has
    // none and the text does not end in a semicolon.
    AppendStyleDeclaration(declarations, u"color", u"red");
    EXPECT_EQ(declarations, CUnicodeString(u"color: red"));
    AppendStyleDeclaration(declarations, u"font-style", u"italic");
    EXPECT_EQ(declarations, CUnicodeString(u"color: red; font-style: italic"));

    // The index and the attribute name are joined with nothing between them, after a fixed prefix.
    EXPECT_EQ(MakeAuxStringName(12, u"title"), CUnicodeString(u"ZVK.Qlx.Html.AuxString.12title"));
}

TEST(HtmlStorages, KeptImagePictureFile)
{
    TestSupport::CTempFolder folder;
    const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    folder.Write("pic.gif", gif);
    folder.Write("upper.JPG", "x");
    // Writing a file below it makes dir.png a folder whose name ends like a picture's.
    folder.Write("dir.png/inner", "x");

    const struct
    {
        const char* name;
        int type;
    } cases[] = {
        {"pic.gif", Quillex::imageGif},
        {"upper.JPG", Quillex::imageNone}, // the extension table is exact
        {"missing.png", Quillex::imageNone},
        {"dir.png", Quillex::imageNone}, // a folder is no picture
        {"", Quillex::imageNone},
    };
    for (const auto& c : cases)
    {
        // The empty name has to stay an empty path; joined with the folder it would name the
        // folder and test something else.
        CImageTagStorage image(u"<img>", 0, *c.name ? U(folder / c.name) : CUnicodeString(), 0, 0);
        EXPECT_EQ(image.GetImageType(), c.type) << c.name;
    }
    EXPECT_EQ(CImageTagStorage(u"<img>", 0, U("/dev/null.gif"), 0, 0).GetImageType(), Quillex::imageNone);

    // Width 16 and height 0 show both cases: a size that was given comes back with a unit and its
    // number, and 0 stands for no size, with unit and value both 0.
    CImageTagStorage image(u"<img src=pic.gif>", 0, U(folder / "pic.gif"), 16, 0);
    EXPECT_EQ(image.GetWidth().Unit, 6);
    EXPECT_EQ(image.GetWidth().Value, 16);
    EXPECT_EQ(image.GetHeight().Unit, 0);
    EXPECT_EQ(image.GetHeight().Value, 0);

    Korv::CMemoryFile copy;
    // Asked for the type the file already has, WriteImage hands over its bytes unchanged.
    image.WriteImage(Quillex::imageGif, &copy);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Data()), copy.Size()), gif);
    Korv::CMemoryFile converted;
    // Asking for another format is an error reported to the user, and nothing may have been
    // written by then, which the size check confirms. Asking for no format at all is a mistake in
    // the calling code and raises the internal error instead.
    EXPECT_THROW(image.WriteImage(Quillex::imageDib, &converted), Korv::CUserException);
    EXPECT_EQ(converted.Size(), 0);
    EXPECT_THROW(image.WriteImage(Quillex::imageNone, &converted), Korv::CInternalError);
}

// What a data: URL gives as a picture: the media types the picture readers know, in base64 (white
// space and missing padding allowed) or percent-encoded, whose bytes begin as the type says.
TEST(HtmlStorages, DataUrlPictures)
{
    // The eight bytes every PNG begins with; the PNG rows that succeed decode to exactly these.
    const std::string png8 = "\x89PNG\r\n\x1a\n";
    // Percent escapes are resolved before base64, so %47 stands for the letter G in the middle of
    // the data. Without its padding, iVBORw0KGgo has 11 characters, 66 bits, which still hold the
    // 8 bytes. The TIFF row gives its length explicitly because the text ends in a zero byte. In
    // the refused rows a good media type is not enough: the decoded bytes must start with that
    // type's signature.
    const struct
    {
        const char* url;
        int type;
        std::string bytes;
    } cases[] = {
        {"data:image/png;base64,iVBORw0KGgo=", Quillex::imagePng, png8},
        {"data:image/png;base64,iVBORw0KGgo", Quillex::imagePng, png8},
        {"  DATA:Image/PNG ; Base64 ,iVBO\r\nRw0K Ggo=", Quillex::imagePng, png8},
        {"data:image/png;base64,iVBORw0K%47go=", Quillex::imagePng, png8},
        {"data:image/gif,GIF89a%3b", Quillex::imageGif, "GIF89a;"},
        {"data:image/jpeg;base64,/9j/4A==", Quillex::imageJpeg, "\xFF\xD8\xFF\xE0"},
        {"data:image/tiff,II*%00", Quillex::imageTiff, std::string("II*\0", 4)},
        {"data:image/png;base64,iVBORw0KGgo!", Quillex::imageNone, ""},   // no base64
        {"data:image/png;base64,iVBORw0KGg", Quillex::imageNone, ""},     // a lone sixth bit group
        {"data:image/png,%89PNG", Quillex::imageNone, ""},               // cut before its signature ends
        {"data:image/png;base64,R0lGODlh", Quillex::imageNone, ""},      // a GIF said to be a PNG
        {"data:image/svg+xml,%3Csvg/%3E", Quillex::imageNone, ""},       // no picture reader of its own
        {"data:text/plain,GIF89a", Quillex::imageNone, ""},
        {"data:image/gif;base64", Quillex::imageNone, ""},               // no comma
        {"data:image/gif,GIF89a\xC3\xA9", Quillex::imageNone, ""},       // a character that is no byte
        {"image/gif,GIF89a", Quillex::imageNone, ""},
        {"file:///tmp/data:image/gif,GIF89a", Quillex::imageNone, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        const CDataPicture picture = DecodeDataPicture(U(c.url));
        EXPECT_EQ(picture.type, c.type);
        // For a refused URL this checks that no partly decoded bytes are left in the result.
        EXPECT_EQ(std::string(picture.data.bytes.begin(), picture.data.bytes.end()), c.bytes);
    }

    // The bound: a picture one byte larger than it is left out, one of its size is kept.
    for (const int size : {maxDataPictureBytes, maxDataPictureBytes + 1})
    {
        SCOPED_TRACE(size);
        std::string url = "data:image/gif,GIF89a";
        // The URL already carries the 6 bytes of GIF89a, so size minus 6 semicolons bring the
        // picture to exactly size bytes. A semicolon after the comma is plain data and counts as
        // one byte.
        url.append(static_cast<size_t>(size) - 6, ';');
        EXPECT_EQ(DecodeDataPicture(U(url)).type, size <= maxDataPictureBytes ? Quillex::imageGif : Quillex::imageNone);
    }
}
