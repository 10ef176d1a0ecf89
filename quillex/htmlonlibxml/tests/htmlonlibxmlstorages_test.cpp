/*
 * Pins the objects that keep a page's tags, pictures and marks as text attributes: what they take
 * from a parsed node, the bytes they store, and what they refuse to load. Golden byte strings fix
 * the archive layout, and store-load-store runs show that loading and duplicating lose nothing.
 * Hand-written archives with wrong versions or counts, or cut short, must all end in
 * ERR_BAD_ARCHIVE. The last test builds picture tags against a real folder on disk and checks
 * which paths are kept.
 */
#include "htmlonlibxml/htmlonlibxmlstorages.h"

#include "htmlonlibxmltestsupport.h"

#include <testsupport/archives.h>
#include <testsupport/bytes.h>
#include <testsupport/checks.h>
#include <testsupport/tempfolder.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace HtmlOnLibxml;
using HtmlOnLibxmlTests::ByName;
using HtmlOnLibxmlTests::ParsePage;
using Korv::CUnicodeString;

namespace
{
// Lets the expected strings group their bytes by field with spaces, which do not count in the
// comparison.
std::string Compact(std::string hex)
{
    std::erase(hex, ' ');
    return hex;
}

// Calls Serialize() directly, so the bytes are the object's own fields. The round-trip test uses
// StoreObject instead, whose bytes must be enough for LoadObject to create the right class.
std::string ObjectBytes(Korv::IObject* object)
{
    return Compact(TestSupport::Hex(TestSupport::Store([&](Korv::CArchive& ar) { object->Serialize(ar); })));
}

bool RaisesBadArchive(const std::string& bytes, Korv::IObject& into)
{
    return TestSupport::RaisesCheck([&] { TestSupport::Load(bytes, [&](Korv::CArchive& ar) { into.Serialize(ar); }); },
                                    Korv::ERR_BAD_ARCHIVE);
}

Korv::CPtr<CHtmlOnLibxmlTagStorage> FontTag(const CHtmlItem& font)
{
    return Korv::CPtr<CHtmlOnLibxmlTagStorage>(new CHtmlOnLibxmlTagStorage(font, u"S1", 5));
}
} // namespace

TEST(HtmlOnLibxmlStorages, GoldenArchiveBytes)
{
    auto page = ParsePage("<font size=\"3\" color=\"red\">x</font><img src=a.png width=4 height=2>");
    Korv::CPtr<CHtmlOnLibxmlTagStorage> font = FontTag(ByName(*page, "font"));
    // Numbers are little-endian and strings are a length byte followed by UTF-16 units. Read in
    // order: version 0, node number 5, kind 1, not stand-alone, the name "font", an empty string,
    // "S1", then two attributes. Each attribute is a version, a name, a four-byte count of values
    // and the values, so 01000000 01 3300 is one value, "3".
    const std::string fontForm = "00 05000000 01 00 04 6600 6F00 6E00 7400 00 02 5300 3100 02000000"
                                 " 00 04 7300 6900 7A00 6500 01000000 01 3300"
                                 " 00 05 6300 6F00 6C00 6F00 7200 01000000 03 7200 6500 6400";
    EXPECT_EQ(ObjectBytes(font.Get()), Compact(fontForm));

    // The node number 300 is 0x12C, stored as 2C010000. Width and height appear twice: as the
    // attribute texts "4" and "2", and as the parsed numbers at the end. The path is empty because
    // no folder is given, although the tag has a src.
    Korv::CPtr<CHtmlOnLibxmlImageTagStorage> img(
        new CHtmlOnLibxmlImageTagStorage(ByName(*page, "img"), u"", 300, u""));
    // The tag form inside (node number 300, stand-alone, three attributes), then width, height, path.
    const std::string imgForm = "00 00 2C010000 01 01 03 6900 6D00 6700 00 00 03000000"
                                " 00 03 7300 7200 6300 01000000 05 6100 2E00 7000 6E00 6700"
                                " 00 05 7700 6900 6400 7400 6800 01000000 01 3400"
                                " 00 06 6800 6500 6900 6700 6800 7400 01000000 01 3200"
                                " 04000000 02000000 00";
    EXPECT_EQ(ObjectBytes(img.Get()), Compact(imgForm));

    // The marks have no fields; their whole form is the version byte.
    Korv::CPtr<CHtmlOnLibxmlImportMark> mark(new CHtmlOnLibxmlImportMark);
    Korv::CPtr<CHtmlOnLibxmlRowMark> row(new CHtmlOnLibxmlRowMark);
    EXPECT_EQ(ObjectBytes(mark.Get()), "00");
    EXPECT_EQ(ObjectBytes(row.Get()), "00");
}

TEST(HtmlOnLibxmlStorages, StoreLoadStoreEqualAndDuplicate)
{
    auto page = ParsePage("<font size=\"3\" color=\"red\" flag>x</font><!-- note --><img width=100 height=50>");
    // Built from the default constructor and filled by hand, which covers a node kind that has
    // text but neither name nor attributes.
    Korv::CPtr<CHtmlOnLibxmlTagStorage> comment(new CHtmlOnLibxmlTagStorage());
    comment->nodeKind = itemComment;
    comment->nodeNumber = 9;
    comment->text = u" note ";
    const std::vector<Korv::CPtr<Text::ITextAttribute>> objects = {
        FontTag(ByName(*page, "font")),
        comment,
        Korv::CPtr<Text::ITextAttribute>(new CHtmlOnLibxmlImageTagStorage(ByName(*page, "img"), u"S", 7, u"")),
        Korv::CPtr<Text::ITextAttribute>(new CHtmlOnLibxmlImportMark),
        Korv::CPtr<Text::ITextAttribute>(new CHtmlOnLibxmlRowMark),
    };
    for (const auto& object : objects)
    {
        // Comparing stored bytes covers every stored field at once, so a field that is written but
        // not read back, or missed by Duplicate(), shows up as a difference.
        const std::string stored = TestSupport::StoreObject(object.Get());
        Korv::CPtr<Korv::IObject> loaded = TestSupport::LoadObject(stored);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(TestSupport::StoreObject(loaded.Get()), stored);
        auto* attribute = dynamic_cast<Text::ITextAttribute*>(loaded.Get());
        ASSERT_TRUE(attribute);
        EXPECT_TRUE(object->IsEqual(nullptr, attribute));
        Korv::CPtr<Korv::IObject> copy = object->Duplicate();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.Get(), object.Get());
        EXPECT_EQ(TestSupport::StoreObject(copy.Get()), stored);
    }
    // Same tag, style name and number as objects[0], with one value changed from "red" to "blue";
    // equality has to look into the values of the attributes. The sort key is the node number
    // given in FontTag.
    Korv::CPtr<CHtmlOnLibxmlTagStorage> other = FontTag(ByName(*page, "font"));
    other->attributes[1].values[0] = u"blue";
    EXPECT_FALSE(objects[0]->IsEqual(nullptr, other.Get()));
    EXPECT_EQ(other->GetSortKey(), 5);
}

TEST(HtmlOnLibxmlStorages, KeptNodes)
{
    auto page = ParsePage("<font size=\"3\" color=\"red\" flag>x</font><input value=v><span></span><img width=100>"
                          "<img width=100 height=50><img width=abc height=50>");
    Korv::CPtr<CHtmlOnLibxmlTagStorage> font = FontTag(ByName(*page, "font"));
    EXPECT_EQ(font->nodeKind, itemElement);
    EXPECT_EQ(font->tagName, u"font");
    EXPECT_FALSE(font->standAlone);
    ASSERT_EQ(font->attributes.GetSize(), 3);
    EXPECT_EQ(font->attributes[0].name, u"size");
    EXPECT_EQ(font->attributes[1].name, u"color");
    ASSERT_EQ(font->attributes[1].values.GetSize(), 1);
    EXPECT_EQ(font->attributes[2].values.GetSize(), 0); // without a value

    // The empty span is not stand-alone, so having no children is not enough to make a tag so.
    EXPECT_TRUE(CHtmlOnLibxmlTagStorage(ByName(*page, "input"), u"", 1).standAlone);
    EXPECT_FALSE(CHtmlOnLibxmlTagStorage(ByName(*page, "span"), u"", 1).standAlone);

    struct Size
    {
        int nth, width, height;
    };
    // A width without a height leaves both at 0, while a width that is no number becomes 0 and the
    // height of 50 stays.
    for (const Size& s : {Size{0, 0, 0}, Size{1, 100, 50}, Size{2, 0, 50}})
    {
        Korv::CPtr<CHtmlOnLibxmlImageTagStorage> img(
            new CHtmlOnLibxmlImageTagStorage(ByName(*page, "img", s.nth), u"", 1, u""));
        EXPECT_EQ(img->width, s.width) << s.nth;
        EXPECT_EQ(img->height, s.height) << s.nth;
        EXPECT_EQ(img->GetImageType(), Quillex::imageNone);
        EXPECT_TRUE(img->path.IsEmpty());
    }
    Korv::CPtr<CHtmlOnLibxmlImageTagStorage> sized(
        new CHtmlOnLibxmlImageTagStorage(ByName(*page, "img", 1), u"", 1, u""));
    EXPECT_EQ(sized->GetWidth().Unit, Text::unitPixel);
    EXPECT_EQ(sized->GetWidth().Value, 100);
    EXPECT_EQ(sized->GetHeight().Value, 50);
    EXPECT_EQ(CHtmlOnLibxmlImageTagStorage().GetWidth().Unit, 0);

    EXPECT_THROW(CHtmlOnLibxmlAttributeStorage(u"", u"x"), Korv::CInternalError);
    CHtmlOnLibxmlAttributeStorage record(u"a", u"b");
    // Goes through a reference because compilers may warn about a variable assigned to itself by
    // name.
    CHtmlOnLibxmlAttributeStorage& self = record;
    EXPECT_THROW(record = self, Korv::CInternalError);
    EXPECT_THROW(Korv::CPtr<CHtmlOnLibxmlImageTagStorage>(new CHtmlOnLibxmlImageTagStorage)->WriteImage(0, nullptr),
                 Korv::CInternalError);
}

TEST(HtmlOnLibxmlStorages, DamagedArchivesAreRefused)
{
    using Writer = std::function<void(Korv::CArchive&)>;
    // Writes a valid tag up to, but not including, the attribute count: version, node number 1,
    // kind 1, not stand-alone, the name "p" and two empty strings. Each case goes on from there
    // with one damaged part.
    auto head = [](Korv::CArchive& ar) {
        ar.SerializeVersion(0);
        ar << std::int32_t{1};
        ar.WriteSmallValue(1);
        ar << false << CUnicodeString(u"p") << CUnicodeString() << CUnicodeString();
    };
    struct Case
    {
        const char* what;
        Writer write;
    };
    // The large counts have no data behind them, so loading must end in ERR_BAD_ARCHIVE and not in
    // a failed allocation. An attribute with an empty name is refused here too, in line with the
    // constructor, which throws on one.
    const Case cases[] = {
        {"a newer version", [](Korv::CArchive& ar) { ar.SerializeVersion(1); }},
        {"a negative attribute count", [&](Korv::CArchive& ar) { head(ar); ar.WriteCount(-1); }},
        {"more attributes than bytes", [&](Korv::CArchive& ar) { head(ar); ar.WriteCount(0x40000000); }},
        {"an attribute of a newer version",
         [&](Korv::CArchive& ar) { head(ar); ar.WriteCount(1); ar.SerializeVersion(1); }},
        {"an attribute without a name",
         [&](Korv::CArchive& ar) { head(ar); ar.WriteCount(1); ar.SerializeVersion(0); ar << CUnicodeString(); ar.WriteCount(0); }},
        {"a negative value count",
         [&](Korv::CArchive& ar) { head(ar); ar.WriteCount(1); ar.SerializeVersion(0); ar << CUnicodeString(u"a"); ar.WriteCount(-2); }},
        {"more values than bytes",
         [&](Korv::CArchive& ar) { head(ar); ar.WriteCount(1); ar.SerializeVersion(0); ar << CUnicodeString(u"a"); ar.WriteCount(1000000); }},
        {"cut inside the tag", [&](Korv::CArchive& ar) { ar.SerializeVersion(0); ar << std::int32_t{1}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string bytes = TestSupport::Store(c.write);
        CHtmlOnLibxmlTagStorage tag;
        tag.tagName = u"kept";
        EXPECT_TRUE(RaisesBadArchive(bytes, tag));
        // The image form holds the same tag form after its own version.
        const std::string imageBytes = TestSupport::Store([&](Korv::CArchive& ar) {
            ar.SerializeVersion(0);
            c.write(ar);
        });
        CHtmlOnLibxmlImageTagStorage image;
        EXPECT_TRUE(RaisesBadArchive(imageBytes, image));
    }
    CHtmlOnLibxmlImportMark mark;
    EXPECT_TRUE(RaisesBadArchive(TestSupport::Store([](Korv::CArchive& ar) { ar.SerializeVersion(1); }), mark));
    CHtmlOnLibxmlImageTagStorage image;
    // Two versions come first, the image's own and the one written by head. The archive then ends
    // after the width of 4, where the height should follow.
    EXPECT_TRUE(RaisesBadArchive(TestSupport::Store([&](Korv::CArchive& ar) {
                                     ar.SerializeVersion(0);
                                     head(ar);
                                     ar.WriteCount(0);
                                     ar << std::int32_t{4};
                                 }),
                                 image));
}

// A page may only make its own folder's files pictures: nothing outside is kept or read.
TEST(HtmlOnLibxmlStorages, PicturePathsStayInsideThePagesFolder)
{
    TestSupport::CTempFolder temp;
    const std::string site = temp / "site";
    TestSupport::WriteFile(site + "/pic.gif", "GIF89a");
    TestSupport::WriteFile(site + "/sub/inner.png", "png");
    // Lies beside the site folder, not in it. The link and the directory carry picture names
    // inside the site, so checking the name or the text of the path alone would let them through.
    const std::string canary = temp.Write("secret.png", "canary");
    ASSERT_EQ(::symlink(canary.c_str(), (site + "/link.png").c_str()), 0);
    ASSERT_EQ(::mkdir((site + "/dir.png").c_str(), 0700), 0);
    struct Case
    {
        std::string path;
        std::string kept; // relative to the site, empty: none
        bool clipboard = false;
    };
    // Kept paths come out resolved: "sub/../pic.gif" is stored as pic.gif under the site. Going up
    // is allowed as long as the result stays inside, so "sub/../../secret.png" gives an empty
    // path, as do an absolute path and one with backslashes. The file inner.png holds only the
    // letters "png" and is still kept, so a path does not depend on valid picture data. The
    // clipboard case passes an empty folder, and then even an existing file is not kept.
    const Case cases[] = {
        {"pic.gif", "pic.gif"},
        {"./pic.gif", "pic.gif"},
        {"sub/../pic.gif", "pic.gif"},
        {"sub/inner.png", "sub/inner.png"},
        {"../secret.png", ""},
        {"sub/../../secret.png", ""},
        {canary, ""},
        {"link.png", ""},
        {"dir.png", ""},
        {"missing.png", ""},
        {"sub\\..\\..\\secret.png", ""},
        {"", ""},
        {"pic.gif", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + (c.clipboard ? " (clipboard)" : ""));
        auto page = ParsePage("<img path=\"" + c.path + "\">");
        Korv::CPtr<CHtmlOnLibxmlImageTagStorage> img(new CHtmlOnLibxmlImageTagStorage(
            ByName(*page, "img"), u"", 1, c.clipboard ? CUnicodeString() : CUnicodeString::FromUtf8(site)));
        EXPECT_EQ(img->path.ToUtf8(), c.kept.empty() ? std::string() : site + "/" + c.kept);
    }
    auto page = ParsePage("<img path=\"pic.gif\">");
    Korv::CPtr<CHtmlOnLibxmlImageTagStorage> gif(
        new CHtmlOnLibxmlImageTagStorage(ByName(*page, "img"), u"", 1, CUnicodeString::FromUtf8(site)));
    EXPECT_EQ(gif->GetImageType(), Quillex::imageGif);
    Korv::CMemoryFile out;
    // Reads the picture through the kept path; the six bytes written to pic.gif must come back
    // unchanged.
    gif->WriteImage(Quillex::imageGif, &out);
    EXPECT_EQ(out.ToString().Std(), "GIF89a");
}
