// The attribute objects that carry DOCX constructs: names, how copies and moves treat them, and
// their archive forms.
#include "docx/wmlattributeobjects.h"
#include "oxml/oxmlnamespaces.h"

#include "docxtestsupport.h"

#include <testsupport/archives.h>
#include <testsupport/bytes.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace
{
using Korv::CUnicodeString;
using CStrings = Korv::CArray<CUnicodeString>;

// GetAuxName later takes an index into this array, so the strings must keep the order of the list.
CStrings Strings(std::initializer_list<const char16_t*> items)
{
    CStrings result;
    for (const char16_t* item : items)
        result.Add(item);
    return result;
}

// The four attributes are chosen for their namespaces: two share the local name "id" in different
// ones, "plain" has none, and "tag" returns to the first. The archive lists a namespace once, at
// its first use, so the list has three entries and the attributes refer to it as 0, 1, 2, 0.
// Changing an attribute here changes the bytes that ArchiveImages expects.
CXMLAttributes SdtAttributes()
{
    CXMLAttributes attributes(OXml::WordprocessingMLNamespaces);
    attributes.AddAttribute(OXml::WordprocessingMLNamespaceUri, u"id", u"7");
    attributes.AddAttribute(OXml::OfficeRelationshipsNamespaceUri, u"id", u"rId2");
    attributes.AddAttribute(u"", u"plain", u"p");
    attributes.AddAttribute(OXml::WordprocessingMLNamespaceUri, u"tag", u"t");
    return attributes;
}

// A string as the archive writes it: a compact length, then UTF-16LE units.
std::string Str(const std::u16string& text)
{
    // The length counts UTF-16 units, not bytes, and goes out as a single byte, which suits the
    // short strings of these tests. "T1" becomes 02 54 00 31 00.
    std::string bytes(1, static_cast<char>(text.size()));
    for (const char16_t unit : text)
        bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
}
// Turns hex digits into bytes. TestSupport::Hex goes the other way, from bytes to digits, and is
// what the comparisons print.
std::string Hex(std::string_view hex)
{
    return TestSupport::Bytes(hex);
}
const std::u16string wordUri = OXml::WordprocessingMLNamespaceUri;
const std::u16string relationshipsUri = OXml::OfficeRelationshipsNamespaceUri;

// Holds the object's own fields and nothing about its class, because Serialize is called directly.
// The result is hex text, so that a failed comparison can be read.
std::string StoreObject(Korv::IObject& object)
{
    return TestSupport::Hex(TestSupport::Store([&](Korv::CArchive& ar) { object.Serialize(ar); }));
}

// WriteObject and ReadObject take the object through a base pointer, so the archive has to say
// which class to create. The expectation on Load does not stop the function, and a failed load can
// return null; callers assert the result before they use it.
Korv::CPtr<Korv::IObject> ReloadByName(Korv::IObject* object)
{
    const std::string bytes = TestSupport::Store([&](Korv::CArchive& ar) { ar.WriteObject(object); });
    Korv::CPtr<Korv::IObject> loaded;
    EXPECT_TRUE(TestSupport::Load(bytes, [&](Korv::CArchive& ar) { loaded = ar.ReadObject(); }));
    return loaded;
}

// A range's name is its end element's name without "End", then a dot and the id: "w:permEnd" with
// -1 gives "w:perm.-1". Different ids thus keep ranges of one kind apart.
TEST(WmlAttributeObjects, RangeNames)
{
    struct
    {
        const char16_t* start;
        int id;
        const char16_t* end;
        const char16_t* name;
    } const cases[] = {
        {u"w:bookmarkStart", 0, u"w:bookmarkEnd", u"w:bookmark.0"},
        {u"w:commentRangeStart", 3, u"w:commentRangeEnd", u"w:commentRange.3"},
        {u"w:customXmlDelRangeStart", 4, u"w:customXmlDelRangeEnd", u"w:customXmlDelRange.4"},
        {u"w:customXmlMoveFromRangeStart", 9, u"w:customXmlMoveFromRangeEnd", u"w:customXmlMoveFromRange.9"},
        {u"w:permStart", -1, u"w:permEnd", u"w:perm.-1"},
    };
    for (const auto& c : cases)
    {
        // The derived end name also goes into the attribute below, so a wrong one shows in both
        // checks.
        const CUnicodeString end = OXml::GetRangeEndElementName(c.start);
        EXPECT_EQ(end, c.end);
        OXml::CCrossLevelRangeAttribute range(1, u"<w:x/>", end, c.id);
        EXPECT_EQ(range.GetName(), c.name);
    }
}

// Copied text takes a duplicate, moved text the shared object; null leaves the text without it.
TEST(WmlAttributeObjects, CopiesAndMoves)
{
    // Knows the namespaces but holds no attribute, which is enough for objects whose attributes
    // don't matter here.
    CXMLAttributes none(OXml::WordprocessingMLNamespaces);
    struct
    {
        const char* what;
        Korv::CPtr<Quillex::CRangedObject> object;
        // In order: Duplicate gives an object, Share gives one, SpansLevels, IsNamed.
        bool copied, moved, spans, named;
        // Four of the objects sort by the number given to their constructor. CObjectAttribute has
        // only a level there, 1 in this table, and answers INT_MAX, which puts it behind the
        // others.
        int sortKey;
    } const cases[] = {
        {"structure range", Korv::CPtr<Quillex::CRangedObject>(new OXml::CStructureRangeAttribute(4, 1, u"w:sdt", none, {}, u"w:sdtContent")),
         false, false, false, false, 4},
        {"cross-level range", Korv::CPtr<Quillex::CRangedObject>(new OXml::CCrossLevelRangeAttribute(5, u"<w:bookmarkStart/>", u"w:bookmarkEnd", 1)),
         false, true, true, true, 5},
        {"object", Korv::CPtr<Quillex::CRangedObject>(new OXml::CObjectAttribute(1, u"<w:drawing/>", {})),
         false, true, false, false, INT_MAX},
        {"complex field", Korv::CPtr<Quillex::CRangedObject>(new OXml::CDocxFieldStorage(u"<w:fldChar/>", 6)),
         true, true, false, false, 6},
        {"simple field", Korv::CPtr<Quillex::CRangedObject>(new OXml::CSimpleFieldStorage(7, none, {})),
         true, true, false, false, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Korv::CPtr<Korv::IObject> copy = c.object->Duplicate();
        EXPECT_EQ(copy != nullptr, c.copied);
        if (copy)
        {
            // Both sides are compared as IObject pointers. A duplicate has to be a separate object
            // that is still equal to the first one.
            EXPECT_NE(copy.Get(), static_cast<Korv::IObject*>(c.object.Get()));
            EXPECT_TRUE(c.object->IsEqual(nullptr, dynamic_cast<Text::ITextAttribute*>(copy.Get())));
        }
        Korv::CPtr<Korv::IObject> shared = c.object->Share();
        // Sharing must give back the very same object, hence a comparison of addresses and not of
        // contents.
        EXPECT_EQ(shared.Get(), c.moved ? static_cast<Korv::IObject*>(c.object.Get()) : nullptr);
        EXPECT_EQ(c.object->SpansLevels(), c.spans);
        EXPECT_EQ(c.object->IsNamed(), c.named);
        EXPECT_TRUE(c.object->IsMergeable());
        EXPECT_EQ(c.object->GetSortKey(), c.sortKey);
    }
}

// Two checks work together. The bytes written must match a fixed image, which keeps documents
// already stored readable; then the object is loaded by class and stored again, which shows that
// reading puts back what writing took.
TEST(WmlAttributeObjects, ArchiveImages)
{
    OXml::CStructureRangeAttribute sdt(3, 0, u"w:sdt", SdtAttributes(), Strings({u"<w:sdtPr/>"}), u"w:sdtContent");
    OXml::CCrossLevelRangeAttribute bookmark(2, u"<b/>", u"w:bookmarkEnd", -1);
    OXml::CObjectAttribute object(2, u"<p/>", Strings({u"T1"}));
    OXml::CDocxFieldStorage field(u"<f/>", 8);
    field.code = u"PAGE";
    // Only one of the three flags is set, so its place in the image, 00 01 00, shows the order
    // they are written in.
    field.locked = true;
    CXMLAttributes instr(OXml::WordprocessingMLNamespaces);
    instr.AddAttribute(OXml::WordprocessingMLNamespaceUri, u"instr", u"X");
    OXml::CSimpleFieldStorage simple(9, instr, {});
    OXml::CWmlImageStorage image;
    struct
    {
        const char* what;
        // A reference, so the objects declared above must outlive the table.
        Korv::IObject& object;
        std::string image;
    } const cases[] = {
        // Version, order, level, name; local names, namespace indexes, values, namespace names;
        // kept XML, content element.
        {"structure range", sdt,
         Hex("00 03000000 00") + Str(u"w:sdt") + Hex("04000000") + Str(u"id") + Str(u"id") + Str(u"plain") +
             Str(u"tag") + Hex("04000000 00000000 01000000 02000000 00000000 04000000") + Str(u"7") + Str(u"rId2") +
             Str(u"p") + Str(u"t") + Hex("03000000") + Str(wordUri) + Str(relationshipsUri) + Str(u"") +
             Hex("01000000") + Str(u"<w:sdtPr/>") + Str(u"w:sdtContent")},
        {"cross-level range", bookmark, Hex("00 02000000") + Str(u"<b/>") + Str(u"w:bookmarkEnd") + Hex("FFFFFFFF")},
        {"object", object, Hex("01 02") + Str(u"<p/>") + Hex("01000000") + Str(u"T1")},
        // The field's own part: version, code, three flags (locked second), type, objects, result.
        {"complex field", field,
         Hex("00 00") + Str(u"PAGE") + Hex("00 01 00 08000000 00000000") + Str(u"") + Str(u"<f/>")},
        {"simple field", simple,
         Hex("00 00 09000000 01") + Str(u"w:fldSimple") + Hex("01000000") + Str(u"instr") +
             Hex("01000000 00000000 01000000") + Str(u"X") + Hex("01000000") + Str(wordUri) + Hex("00000000") +
             Str(u"") + Hex("00") + Str(u"") + Hex("00 00 00 09000000 00000000") + Str(u"")},
        {"image", image, Hex("00 00 00000000 00 00 00000000 00 00000000")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StoreObject(c.object), TestSupport::Hex(c.image));
        Korv::CPtr<Korv::IObject> loaded = ReloadByName(&c.object);
        ASSERT_TRUE(loaded);
        // Applied to a reference to a polymorphic class, typeid gives the class of the object
        // itself, so this catches a reload that creates another class.
        const Korv::IObject& object = *loaded;
        EXPECT_EQ(typeid(object), typeid(c.object));
        EXPECT_EQ(StoreObject(*loaded), TestSupport::Hex(c.image));
    }
}

// The archive keeps local names and namespaces but no prefixes. Loading has to find "w:" and "r:"
// again from the namespace, and must leave "plain", which has none, without a prefix.
TEST(WmlAttributeObjects, ReloadedAttributesKeepTheirPrefixes)
{
    OXml::CStructureRangeAttribute sdt(3, 0, u"w:sdt", SdtAttributes(), {}, u"w:sdtContent");
    auto loaded = Korv::DynamicCast<OXml::CStructureRangeAttribute>(ReloadByName(&sdt));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->attributes.GetCount(), 4);
    const char16_t* names[] = {u"w:id", u"r:id", u"plain", u"w:tag"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(loaded->attributes.GetName(i), names[i]);
        EXPECT_EQ(loaded->attributes.GetValue(i), sdt.attributes.GetValue(i));
    }
    auto field = Korv::MakeObject<OXml::CSimpleFieldStorage>(9, SdtAttributes(), Strings({u"<w:fldData/>"}));
    auto simple = Korv::DynamicCast<OXml::CSimpleFieldStorage>(ReloadByName(field.Get()));
    ASSERT_TRUE(simple && simple->GetElement());
    // A simple field holds its element as a structure range made by the field itself: name
    // w:fldSimple, level 1, and the field's type, 9, as its sort key.
    EXPECT_EQ(simple->GetElement()->elementName, u"w:fldSimple");
    EXPECT_EQ(simple->GetElement()->level, 1);
    EXPECT_EQ(simple->GetElement()->GetSortKey(), 9);
    EXPECT_EQ(simple->GetElement()->attributes.GetName(3), u"w:tag");
    EXPECT_EQ(simple->GetFieldType(), 9);
}

// Version 1 ends with a counted array of names. Version 0 stops after the element's XML, so the
// reader must not ask for a count there and leaves the array empty.
TEST(WmlAttributeObjects, ObjectOfVersionZeroHasNoAuxNames)
{
    // Version 0, level 1, element "<a/>".
    OXml::CObjectAttribute object;
    ASSERT_TRUE(TestSupport::Load(Hex("00 01") + Str(u"<a/>"), [&](Korv::CArchive& ar) { object.Serialize(ar); }));
    EXPECT_EQ(object.level, 1);
    EXPECT_EQ(object.elementXml, u"<a/>");
    EXPECT_EQ(object.auxNames.GetSize(), 0);
    EXPECT_THROW(object.GetAuxName(0), Korv::CInternalError);
    OXml::CObjectAttribute named(0, u"<w:pict/>", Strings({u"A", u"B"}));
    EXPECT_EQ(named.GetAuxName(1), u"B");
    // Valid indexes run from 0 to the size less one; both neighbours of that range are internal
    // errors, not empty strings.
    EXPECT_THROW(named.GetAuxName(-1), Korv::CInternalError);
    EXPECT_THROW(named.GetAuxName(2), Korv::CInternalError);
}

// Each case puts a damaged attribute block between a sound beginning and a sound end, so the
// refusal comes from the block. Its parts depend on one another: as many indexes and values as
// names, and indexes that lie within the namespace names.
TEST(WmlAttributeObjects, DamagedArchives)
{
    // Version 0, order 1, level 0 and the element name.
    const std::string head = Hex("00 01000000 00") + Str(u"w:sdt");
    // No kept XML and an empty content element name.
    const std::string tail = Hex("00000000") + Str(u"");
    const std::string oneName = Hex("01000000") + Str(u"val");
    const std::string oneValue = Hex("01000000") + Str(u"v");
    const std::string oneUri = Hex("01000000") + Str(wordUri);
    struct
    {
        // With one namespace name the only valid index is 0, so 1 and -1 are refused. The count
        // FFFFFF7F is 2147483647, far more than the bytes that follow could hold.
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"namespace index outside the names", head + oneName + Hex("01000000 01000000") + oneValue + oneUri + tail},
        {"negative index", head + oneName + Hex("01000000 FFFFFFFF") + oneValue + oneUri + tail},
        {"no namespace names", head + oneName + Hex("01000000 00000000") + oneValue + Hex("00000000") + tail},
        {"fewer indexes than names", head + oneName + Hex("00000000") + oneValue + oneUri + tail},
        {"more values than names", head + oneName + Hex("01000000 00000000 02000000") + Str(u"v") + Str(u"w") + oneUri + tail},
        {"negative count", head + Hex("FFFFFFFF") + tail},
        {"count beyond the bytes", head + Hex("FFFFFF7F") + Str(u"val") + tail},
        {"truncated", head + oneName},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OXml::CStructureRangeAttribute sdt;
        FrameworkTests::ExpectCheck(
            [&] { TestSupport::Load(c.bytes, [&](Korv::CArchive& ar) { sdt.Serialize(ar); }); },
            Korv::ERR_BAD_ARCHIVE);
        // A load that fails must not leave half of the attributes in the object.
        EXPECT_EQ(sdt.attributes.GetCount(), 0);
    }
    // CObjectAttribute writes version 1 and reads 0 and 1. Version 2 is refused, even though the
    // bytes after it have the shape of a version 0 object.
    OXml::CObjectAttribute object;
    FrameworkTests::ExpectCheck(
        [&] { TestSupport::Load(Hex("02 00") + Str(u"<a/>"), [&](Korv::CArchive& ar) { object.Serialize(ar); }); },
        Korv::ERR_BAD_ARCHIVE);
}
} // namespace
