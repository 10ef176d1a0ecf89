/*
 * Checks what bookmarks, links and pictures keep when they are archived or duplicated, and what
 * counts as equal among them. The fixture holds a source and a target document: a test makes an
 * object for the source, sends it through RoundTrip or Duplicate, and expects an object with the
 * same content that belongs to the target. Both ways go through a CRepeatObjectCollection whose
 * target document must be set first. Two small classes, registered for the whole suite, serve as
 * nested values and as an attribute that overrides nothing but its archiving.
 */
#include "archive_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <gtest/gtest.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;
using Korv::IObject;

namespace
{
class CImage : public IObject
{
public:
    std::int32_t pixels = 0;
    void Serialize(Korv::CArchive& ar) override { ar.Transfer(pixels); }
};

// A text attribute with every default.
class CPlainAttribute : public ITextAttribute
{
public:
    std::int32_t value = 0;
    void Serialize(Korv::CArchive& ar) override { ar.Transfer(value); }
};

struct AttributeObjects : testing::Test
{
    CPtr<CTextDocument> source{new CTextDocument()};
    CPtr<CTextDocument> target{new CTextDocument()};
    // Reading creates objects by their registered names, so the classes must be known before the
    // first test loads one. The tear-down removes them again, by type and not by name.
    static void SetUpTestSuite()
    {
        Korv::RegisterClass<CImage>(u"Test.AttributeObjects.Image");
        Korv::RegisterClass<CPlainAttribute>(u"Test.AttributeObjects.Plain");
    }
    static void TearDownTestSuite()
    {
        Korv::UnregisterCreateObjectFunction(typeid(CImage));
        Korv::UnregisterCreateObjectFunction(typeid(CPlainAttribute));
    }

    // Stores the object and reads it back for the target document.
    CPtr<IObject> RoundTrip(IObject* object)
    {
        std::string bytes = Store(
            [&](Korv::CArchive& ar)
            {
                // Writer and reader each use a collection of their own, so nothing but the bytes
                // passes from one document to the other.
                CRepeatObjectCollection repeat;
                repeat.SetTargetDocument(source.Get());
                repeat.WriteObject(ar, object);
            });
        CPtr<IObject> read;
        Load(bytes,
             [&](Korv::CArchive& ar)
             {
                 CRepeatObjectCollection repeat;
                 repeat.SetTargetDocument(target.Get());
                 read = repeat.ReadObject(ar);
             });
        return read;
    }

    CPtr<IObject> Duplicate(IObject* object)
    {
        CRepeatObjectCollection repeat;
        repeat.SetTargetDocument(target.Get());
        return repeat.DuplicateOnce(object);
    }
};

CPtr<CImage> Image(std::int32_t pixels)
{
    CPtr<CImage> image(new CImage());
    image->pixels = pixels;
    return image;
}
} // namespace

TEST_F(AttributeObjects, EachArchivesItsFieldAndItsAttributes)
{
    CPtr<CBookmark> bookmark(new CBookmark(source.Get(), u"Chapter 1"));
    CPtr<CHyperLink> link(new CHyperLink(source.Get()));
    link->SetTarget(u"https://example.org/a");
    CPtr<CPicture> picture(new CPicture(source.Get()));
    picture->SetImage(Image(42).Get());
    // The three objects share this one note, but each is stored in an archive of its own, so each
    // result carries its own copy.
    CPtr<CImage> note = Image(7);
    bookmark->SetAttribute(u"note", note.Get());
    link->SetAttribute(u"note", note.Get());
    picture->SetAttribute(u"note", note.Get());

    auto read = [&](IObject* object) { return RoundTrip(object); };
    CPtr<IObject> readBookmark = read(bookmark.Get()), readLink = read(link.Get()),
                  readPicture = read(picture.Get());
    auto* b = dynamic_cast<CBookmark*>(readBookmark.Get());
    auto* l = dynamic_cast<CHyperLink*>(readLink.Get());
    auto* p = dynamic_cast<CPicture*>(readPicture.Get());
    // An object of another class makes its cast null, and the test must stop before the pointers
    // are used.
    ASSERT_TRUE(b && l && p);
    EXPECT_EQ(b->GetName(), u"Chapter 1");
    EXPECT_EQ(l->GetTarget(), u"https://example.org/a");
    ASSERT_NE(p->GetImage(), nullptr);
    EXPECT_EQ(dynamic_cast<CImage&>(*p->GetImage()).pixels, 42);
    for (CAttributedObject* object : {static_cast<CAttributedObject*>(b), static_cast<CAttributedObject*>(l),
                                      static_cast<CAttributedObject*>(p)})
    {
        EXPECT_EQ(object->GetAttributeDocument(), target.Get());
        ASSERT_NE(object->GetAttribute(u"note"), nullptr);
        EXPECT_EQ(dynamic_cast<CImage&>(*object->GetAttribute(u"note")).pixels, 7);
    }

    // A picture without image stays without one.
    CPtr<CPicture> empty(new CPicture(source.Get()));
    CPtr<IObject> readEmpty = read(empty.Get());
    EXPECT_EQ(dynamic_cast<CPicture&>(*readEmpty).GetImage(), nullptr);
}

TEST_F(AttributeObjects, LoadingAndDuplicatingNeedATargetDocument)
{
    CPtr<CBookmark> bookmark(new CBookmark(source.Get(), u"m"));
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            // Storing works without a target document; only the way back needs one, as the loaded
            // bookmark must belong to some document.
            CRepeatObjectCollection repeat;
            repeat.WriteObject(ar, bookmark.Get());
        });
    EXPECT_THROW(Load(bytes,
                      [&](Korv::CArchive& ar)
                      {
                          CRepeatObjectCollection repeat;
                          repeat.ReadObject(ar);
                      }),
                 Korv::CInternalError);
    CRepeatObjectCollection repeat;
    EXPECT_THROW(repeat.DuplicateOnce(bookmark.Get()), Korv::CInternalError);
}

TEST_F(AttributeObjects, DuplicatesBelongToTheTargetDocument)
{
    CPtr<CImage> note = Image(3);
    CPtr<CPicture> picture(new CPicture(source.Get()));
    CPtr<CImage> image = Image(5);
    picture->SetImage(image.Get());
    picture->SetAttribute(u"note", note.Get());
    CPtr<IObject> copy = Duplicate(picture.Get());
    // The reference points into the object that copy holds, so copy must outlive it.
    auto& duplicate = dynamic_cast<CPicture&>(*copy);
    EXPECT_NE(&duplicate, picture.Get());
    EXPECT_EQ(duplicate.GetAttributeDocument(), target.Get());
    ASSERT_NE(duplicate.GetImage(), nullptr);
    EXPECT_NE(duplicate.GetImage(), image.Get()); // each picture carries its own image
    EXPECT_EQ(dynamic_cast<CImage&>(*duplicate.GetImage()).pixels, 5);
    ASSERT_NE(duplicate.GetAttribute(u"note"), nullptr);
    // The attribute is duplicated along with its picture, so a change to the copy's note cannot
    // reach the source.
    EXPECT_NE(duplicate.GetAttribute(u"note"), note.Get());

    CPtr<CBookmark> bookmark(new CBookmark(source.Get(), u"b"));
    CPtr<IObject> bookmarkCopy = Duplicate(bookmark.Get());
    EXPECT_EQ(dynamic_cast<CBookmark&>(*bookmarkCopy).GetName(), u"b");
    CPtr<CHyperLink> link(new CHyperLink(source.Get()));
    link->SetTarget(u"x");
    CPtr<IObject> linkCopy = Duplicate(link.Get());
    EXPECT_EQ(dynamic_cast<CHyperLink&>(*linkCopy).GetTarget(), u"x");
}

TEST_F(AttributeObjects, BookmarksAreEqualByNameAlone)
{
    CPtr<CBookmark> a(new CBookmark(source.Get(), u"Name"));
    CPtr<CBookmark> b(new CBookmark(target.Get(), u"Name"));
    CPtr<CBookmark> c(new CBookmark(source.Get(), u"name"));
    CPtr<CImage> note = Image(1);
    // The documents differ and b alone has an attribute, yet a and b are equal; c differs from a
    // just in the case of one letter and is not.
    b->SetAttribute(u"note", note.Get());
    EXPECT_TRUE(a->IsNamed());
    EXPECT_TRUE(a->IsEqual(nullptr, b.Get()));
    EXPECT_FALSE(a->IsEqual(nullptr, c.Get()));
    CPtr<CHyperLink> link(new CHyperLink(source.Get()));
    // Another kind of object is a caller's error and not merely unequal.
    EXPECT_THROW(a->IsEqual(nullptr, link.Get()), Korv::CInternalError);
}

TEST_F(AttributeObjects, HyperlinkTargetChangesEvenInLetterCaseOnly)
{
    CPtr<CHyperLink> link(new CHyperLink(source.Get()));
    EXPECT_EQ(link->GetTarget(), u"");
    link->SetTarget(u"http://Example.org/Page");
    // This differs from the former target in letter case alone, so a comparison that ignores case
    // would drop the change.
    link->SetTarget(u"http://example.org/page");
    EXPECT_EQ(link->GetTarget(), u"http://example.org/page");
    EXPECT_FALSE(link->IsNamed());
    EXPECT_EQ(link->GetName(), u"");
}

TEST_F(AttributeObjects, DefaultsOfATextAttribute)
{
    CPtr<CPlainAttribute> a(new CPlainAttribute()), b(new CPlainAttribute()), c(new CPlainAttribute());
    a->value = b->value = 1;
    // a and b are two objects with the value 1, so their being equal below rests on content and
    // not on identity.
    c->value = 2;
    EXPECT_FALSE(a->IsNamed());
    EXPECT_EQ(a->GetName(), u"");
    EXPECT_TRUE(a->IsMergeable());
    EXPECT_FALSE(a->SpansLevels());
    EXPECT_TRUE(a->IsEqual(nullptr, b.Get()));
    EXPECT_FALSE(a->IsEqual(nullptr, c.Get()));
    EXPECT_EQ(a->GetValueForInsertedText(nullptr, nullptr, nullptr), nullptr);
    // Sharing hands back the same object, duplicating a new one with the same content, so a change
    // to a shared value is seen by all its holders.
    EXPECT_EQ(a->Share().Get(), a.Get());
    CPtr<IObject> copy = a->Duplicate();
    EXPECT_NE(copy.Get(), a.Get());
    EXPECT_EQ(dynamic_cast<CPlainAttribute&>(*copy).value, 1);
}

TEST_F(AttributeObjects, RegisteredByTheirAttributeNames)
{
    // These constants are also the names under which paragraphs hold the objects, so the factory
    // must find each class by the same constant.
    for (const char16_t* name : {bookmarkClassName, hyperLinkClassName, pictureClassName})
    {
        CPtr<IObject> made = Korv::DoCreateObject(name);
        EXPECT_NE(dynamic_cast<ITextAttribute*>(made.Get()), nullptr);
    }
    CPtr<IObject> picture = Korv::DoCreateObject(pictureClassName);
    EXPECT_NE(dynamic_cast<IPicture*>(picture.Get()), nullptr);
}
