// The kept-markup objects and style records: each class stored, loaded and stored again gives the
// same bytes; damaged counts and wrong classes are bad archives; and the value conversions of
// style attributes.
#include "odftestsupport.h"

#include "odf/stylerecords.h"

#include <testsupport/archives.h>
#include <testsupport/bytes.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace OdfTests;
using Korv::CPtr;

// ObjectName stays empty here; a test that needs a named atom sets it afterwards.
CPtr<Odf::CAtomElementData> Atom(const char16_t* name, const char16_t* xml)
{
    auto atom = Korv::MakeObject<Odf::CAtomElementData>();
    atom->ElementName = name;
    atom->Xml = xml;
    return atom;
}

// One filled object of each kept-markup class. The order is part of the contract:
// ContainerKeepsAttributesWithTheirNamespaces takes the container at index 1 and the mark at index
// 2, so new samples belong at the end.
std::vector<std::pair<const char*, CPtr<Korv::IObject>>> Samples()
{
    auto container = Korv::MakeObject<Odf::CContainerElementData>();
    container->ObjectName = u"odf.obj.7";
    container->ElementName = u"text:p";
    container->Attributes.AddAttribute(u"urn:oasis:names:tc:opendocument:xmlns:text:1.0", u"style-name", u"P1");
    container->Attributes.AddAttribute(u"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", u"color",
                                       u"#112233");
    container->Attributes.AddAttribute(u"urn:oasis:names:tc:opendocument:xmlns:text:1.0", u"id", u"x");
    container->PreludeChildrenXml.Add(u"<text:number>1.</text:number>");
    container->EpilogueChildrenXml.Add(u"<a/>");
    container->EpilogueChildrenXml.Add(u"<b/>");

    auto mark = Korv::MakeObject<Odf::CMarkData>();
    mark->ObjectName = u"odf.obj.8";
    // EndData is left null, so the mark also takes a null object through the archive.
    mark->StartData = Atom(u"text:reference-mark-start", u"<text:reference-mark-start text:name='r'/>");

    auto aux = Korv::MakeObject<Odf::CAuxData>();
    aux->AuxIds.Add(4);
    aux->AuxIds.Add(2);

    auto styles = Korv::MakeObject<Odf::CStylesExtraData>();
    styles->FontFaceDeclsXml = u"<office:font-face-decls/>";
    // The same name in two families, with different sections: a section is found by family and
    // name together, so the second call does not replace the first.
    styles->SetStyleSection(0, u"P1", 0);
    styles->SetStyleSection(1, u"P1", 2);
    Odf::CListStyleRecord list;
    list.Name = u"L1";
    // Each pair is a level and its type; GetLevels returns the first of the two.
    list.LevelTypes = {{1, 1}, {2, 6}};
    list.ElementData = Atom(u"text:list-style", u"<text:list-style/>");
    styles->GetSection(2).ListStyles.Add(list);
    Odf::CColumnStyleRecord column;
    column.Name = u"co1";
    // 2540 thousandths of a centimetre are 2.54 cm.
    column.Width = {Text::unitThousandthCm, 2540};
    column.ParentName = u"default";
    styles->GetSection(0).AddColumnStyle(column);
    styles->GetSection(3).KeptStyleXml.Add(u"<style:page-layout/>");
    styles->MasterPageAuxIds.Add(9);

    auto table = Korv::MakeObject<Odf::CTableExtraData>();
    table->OriginColumn = 2;
    table->OriginRow = 3;
    table->CoveredCells[{4, 5}] = 6;
    table->CoveredCells[{1, 0}] = -1;

    auto master = Korv::MakeObject<Odf::CMasterPageExtraData>();
    master->HeaderFooterAuxIds = {{0, 5}, {2, 7}};

    return {{"atom", Atom(u"text:s", u"<text:s/>")}, {"container", container}, {"mark", mark}, {"aux", aux},
            {"styles", styles},  {"table", table},  {"master page", master}};
}

// Comparing the bytes of two stores covers the stored fields without naming them. A field added to
// one of these classes is exercised only when Samples gives it a value other than its default.
TEST(OdfElementData, StoreLoadStoreGivesTheSameBytes)
{
    for (const auto& [what, object] : Samples())
    {
        const std::string stored = TestSupport::StoreObject(object.Get());
        CPtr<Korv::IObject> loaded = TestSupport::LoadObject(stored);
        ASSERT_TRUE(loaded) << what;
        // typeid of the dereferenced pointers gives the class of the object itself, not the
        // interface, so this shows that the load made the same class again.
        EXPECT_EQ(typeid(*loaded), typeid(*object)) << what;
        EXPECT_EQ(TestSupport::Hex(TestSupport::StoreObject(loaded.Get())), TestSupport::Hex(stored)) << what;
    }
}

TEST(OdfElementData, AtomArchiveFormAndNames)
{
    // In the expected bytes "00 00 00" are the versions, "01 6E 00" is a length of one and the
    // letter n, "06" leads the six characters of text:s and "04" the four of <x/>. Lengths count
    // UTF-16 units, not bytes, and the low byte of a unit comes first.
    auto atom = Atom(u"text:s", u"<x/>");
    atom->ObjectName = u"n";
    // Three versions, then the object name, the element name and the XML.
    EXPECT_EQ(TestSupport::Hex(TestSupport::Store([&](Korv::CArchive& ar) { atom->Serialize(ar); })),
              "00 00 00 01 6E 00 06 74 00 65 00 78 00 74 00 3A 00 73 00 04 3C 00 78 00 2F 00 3E 00");
    EXPECT_TRUE(atom->IsNamed());
    EXPECT_EQ(atom->GetName(), u"n");
    EXPECT_FALSE(Atom(u"a", u"").Get()->IsNamed());
    // Duplicate gives null for an atom.
    EXPECT_FALSE(atom->Duplicate());
}

TEST(OdfElementData, ContainerKeepsAttributesWithTheirNamespaces)
{
    auto samples = Samples();
    CPtr<Korv::IObject> loaded = TestSupport::LoadObject(TestSupport::StoreObject(samples[1].second.Get()));
    auto* container = dynamic_cast<Odf::CContainerElementData*>(loaded.Get());
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->Attributes.GetCount(), 3);
    // Samples added this attribute by namespace URI and local name; the fo prefix of the qualified
    // name is found from the URI.
    EXPECT_EQ(container->Attributes.GetName(1), u"fo:color");
    EXPECT_EQ(container->Attributes.GetValue(1), u"#112233");
    EXPECT_EQ(container->Attributes.GetName(2), u"text:id");
    ASSERT_EQ(container->EpilogueChildrenXml.GetSize(), 2);
    EXPECT_EQ(container->EpilogueChildrenXml[1], u"<b/>");
    CPtr<Korv::IObject> loadedMark = TestSupport::LoadObject(TestSupport::StoreObject(samples[2].second.Get()));
    auto* mark = dynamic_cast<Odf::CMarkData*>(loadedMark.Get());
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->StartData);
    // The null end element must come back as null, not as an empty atom.
    EXPECT_FALSE(mark->EndData);
}

// Bytes of an object's archive with one field changed: a count that the bytes cannot hold, a
// negative count, an object of another class where a start element goes.
TEST(OdfElementData, DamagedArchivesAreBadArchives)
{
    const auto bad = [](const std::string& bytes) {
        FrameworkTests::ExpectCheck([&] { TestSupport::LoadObject(bytes); }, Korv::ERR_BAD_ARCHIVE);
    };
    auto aux = Korv::MakeObject<Odf::CAuxData>();
    aux->AuxIds.Add(1);
    std::string bytes = TestSupport::StoreObject(aux.Get());
    // The archive ends with a count of one and the id 1, each in four bytes with the lowest first.
    const std::string one = TestSupport::Bytes("01000000" "01000000");
    // Checks that the tail is where the damage below assumes it. If the archive form changes, the
    // test stops here instead of altering some other field.
    ASSERT_EQ(bytes.substr(bytes.size() - one.size()), one);
    // The count becomes 2147483647 while only one id follows.
    bad(bytes.substr(0, bytes.size() - one.size()) + TestSupport::Bytes("FFFFFF7F" "01000000"));
    // The count becomes -1.
    bad(bytes.substr(0, bytes.size() - one.size()) + TestSupport::Bytes("FFFFFFFF"));

    auto table = Korv::MakeObject<Odf::CTableExtraData>();
    table->CoveredCells[{1, 1}] = 2;
    bytes = TestSupport::StoreObject(table.Get());
    // A count of one, the two halves of the key {1, 1} and the value 2.
    const std::string entry = TestSupport::Bytes("01000000" "01000000" "01000000" "02000000");
    ASSERT_EQ(bytes.substr(bytes.size() - entry.size()), entry);
    // The count becomes 0x10000000, or 268435456 entries, and substr(4) keeps the one real entry
    // after it.
    bad(bytes.substr(0, bytes.size() - entry.size()) + TestSupport::Bytes("00000010") + entry.substr(4));

    // A mark whose start element is an aux data object.
    auto mark = Korv::MakeObject<Odf::CMarkData>();
    const std::string empty = TestSupport::StoreObject(mark.Get());
    const std::string auxObject = TestSupport::StoreObject(aux.Get());
    // The empty mark ends with two null objects (two empty names); the first becomes the aux data.
    ASSERT_EQ(TestSupport::Hex(empty.substr(empty.size() - 2)), "00 00");
    // The aux object takes the place of the first null byte, and one zero byte is put back for the
    // second. The string is built with a length because a "\0" literal would be read as empty.
    bad(empty.substr(0, empty.size() - 2) + auxObject + std::string(1, '\0'));

    auto styles = Korv::MakeObject<Odf::CStylesExtraData>();
    bytes = TestSupport::StoreObject(styles.Get());
    // Three bytes short, so the load runs out of data.
    bad(bytes.substr(0, bytes.size() - 3));
}

TEST(OdfElementData, MasterPageIdsAndStyleSections)
{
    Odf::CMasterPageExtraData master;
    // The -1 and the second 5 are left out, which leaves 5 and 9 in the order they are first met.
    master.HeaderFooterAuxIds = {{0, 5}, {1, -1}, {2, 5}, {3, 9}};
    Korv::CArray<int> ids;
    master.CollectAuxIds(ids);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 9);

    Odf::CStylesExtraData styles;
    styles.SetStyleSection(Odf::familyParagraph, u"S", 2);
    int section = -1;
    EXPECT_TRUE(styles.FindStyleSection(Odf::familyParagraph, u"S", section));
    EXPECT_EQ(section, 2);
    EXPECT_FALSE(styles.FindStyleSection(Odf::familyText, u"S", section));
    // Sections run from 0 to 3, so 4 is the first index refused.
    EXPECT_THROW(styles.GetSection(4), Korv::CInternalError);

    Odf::CListStyleRecord list;
    list.LevelTypes = {{3, 1}, {1, 1}, {10, 6}};
    // The array still holds the two ids from above. The size of three shows that GetLevels
    // replaces the contents, and the levels 3, 1, 10 come out ascending.
    list.GetLevels(ids);
    ASSERT_EQ(ids.GetSize(), 3);
    EXPECT_EQ(ids[0] * 100 + ids[1] * 10 + ids[2], 100 + 30 + 10);
}

TEST(OdfStyleValues, Lengths)
{
    // Units are read without regard to case, and a missing or unknown unit counts as points.
    // Worked values: 10.5pt is 10.5 * 20 = 210 twentieths, 0.06pt is 1.2 and becomes 1, and 1.5pc
    // is 18 points or 360 twentieths.
    struct
    {
        const char16_t* text;
        bool ok;
        Text::measure length;
    } const cases[] = {
        {u"2.54cm", true, {Text::unitThousandthCm, 2540}},
        {u"0.5in", true, {Text::unitThousandthInch, 500}},
        {u"1.5IN", true, {Text::unitThousandthInch, 1500}},
        {u"12pt", true, {Text::unitPoint, 12}},
        {u"12", true, {Text::unitPoint, 12}},
        {u"3furlong", true, {Text::unitPoint, 3}},
        {u"50%", true, {Text::unitPercent, 50}},
        {u"0.423cm", true, {Text::unitThousandthCm, 423}},
        // Points and picas that are not whole are kept in twentieths of a point.
        {u"10.5pt", true, {Text::unitTwip, 210}},
        {u"0.06pt", true, {Text::unitTwip, 1}},
        {u"-1.5pt", true, {Text::unitTwip, -30}},
        {u"1.5pc", true, {Text::unitTwip, 360}},
        {u"2pc", true, {Text::unitPica, 2}},
        {u"abc", false, {}},
        {u"", false, {}},
        {u"1e400pt", true, {Text::unitPoint, 1}}, // no exponents: "e400pt" is an unknown unit
        {u"99999999999pt", false, {}},
    };
    for (const auto& c : cases)
    {
        // A marker value: a refused text must leave the caller's length as it was.
        Text::measure length{77, 77};
        EXPECT_EQ(Odf::ParseOdfLength(c.text, length), c.ok) << CUnicodeString(c.text).ToUtf8();
        if (c.ok)
            EXPECT_EQ(length, c.length) << CUnicodeString(c.text).ToUtf8();
        else
            EXPECT_EQ(length, (Text::measure{77, 77})) << CUnicodeString(c.text).ToUtf8();
    }
    EXPECT_EQ(Odf::FormatLength({Text::unitThousandthCm, 2540}), u"2.54cm");
    // The way back from twentieths: 210 / 20 gives 10.5pt.
    EXPECT_EQ(Odf::FormatLength({Text::unitTwip, 210}), u"10.5pt");
    EXPECT_EQ(Odf::FormatLength({Text::unitNone, 5}), u"");
}

TEST(OdfStyleValues, StyleNamesAndFamilies)
{
    Odf::COdfStyleKey key;
    // The family is matched without regard to case, and the name is everything after the second
    // colon, so it may hold colons itself.
    ASSERT_TRUE(Odf::ParseOdfStyleName(u"odf:Paragraph:a:b", key));
    EXPECT_EQ(key.family, Odf::familyParagraph);
    EXPECT_EQ(key.name, u"a:b");
    // Refused in turn for a prefix in capitals, a missing name part, an unknown family and a
    // missing prefix.
    for (const char16_t* refused : {u"ODF:paragraph:x", u"odf:paragraph", u"odf:nofamily:x", u"paragraph:x"})
        EXPECT_FALSE(Odf::ParseOdfStyleName(refused, key)) << CUnicodeString(refused).ToUtf8();
    EXPECT_EQ(Odf::MakeOdfStyleName({Odf::familyText, u"Emphasis"}), u"odf:text:Emphasis");
    EXPECT_THROW(Odf::GetFamilyName(14), Korv::CInternalError);
}

TEST(OdfStyleValues, ColoursAndBorders)
{
    std::uint32_t color = 0;
    EXPECT_TRUE(Odf::ParseOdfColor(u"#fffffe", color));
    // Red sits in the lowest byte and blue in the third, so #fffffe becomes 0x00FEFFFF.
    EXPECT_EQ(color, 0x00FEFFFFu);
    EXPECT_FALSE(Odf::ParseOdfColor(u"white", color));
    EXPECT_FALSE(Odf::ParseOdfColor(u"#fffff", color));
    // 0xFFFFFFFF means no colour and is written as an empty string.
    EXPECT_EQ(Odf::FormatColor(0xFFFFFFFF), u"");

    struct
    {
        const char16_t* value;
        bool ok;
        // Line type, width and colour. A colour that is not given reads as 0, while a missing
        // style, an unknown style or a surplus word refuses the whole value.
        Text::CBorder border;
    } const cases[] = {
        {u"0.06pt solid #00FF00", true, {1, {Text::unitTwip, 1}, 0x0000FF00}},
        {u"thin double", true, {7, {4, 1}, 0}},
        {u"0.5mm DASHED #000000", true, {3, {Text::unitMicrometre, 500}, 0}},
        {u"thin", false, {}},
        {u"thin solid #00FF00 x", false, {}},
        {u"thin wavy", false, {}},
        {u"none", false, {}},
    };
    for (const auto& c : cases)
    {
        CXMLAttributes attributes(Odf::OdfNamespaces);
        attributes.SetAttribute(u"fo:border", c.value);
        // Filled with markers, so that a refused value can be seen to leave the border unchanged.
        Text::CBorder border{99, {9, 9}, 9};
        EXPECT_EQ(Odf::ReadOdfBorderAttribute(attributes, u"fo:border", border), c.ok) << CUnicodeString(c.value).ToUtf8();
        EXPECT_EQ(border, c.ok ? c.border : (Text::CBorder{99, {9, 9}, 9})) << CUnicodeString(c.value).ToUtf8();
    }
    CXMLAttributes attributes(Odf::OdfNamespaces);
    // Type 9 is written as "double", which reads back as type 7, so writing and reading again need
    // not return the same type. With no colour set, the value ends after the style.
    Odf::WriteOdfBorderAttribute({9, {Text::unitPoint, 1}, 0xFFFFFFFF}, attributes, u"fo:border");
    EXPECT_EQ(attributes.GetRequiredValue(u"fo:border"), u"1pt double");
    EXPECT_THROW(Odf::WriteOdfBorderAttribute({25, {}, 0}, attributes, u"fo:border"), Korv::CInternalError);
    // With no colour to write, the attribute is not added at all.
    Odf::WriteOdfColorAttribute(attributes, u"fo:color", 0xFFFFFFFF);
    Korv::CUnicodeString none;
    EXPECT_FALSE(attributes.FindAttribute(u"fo:color", none));
}
} // namespace
