/*
 * Checks Ole::BuildPropertySet by passing its result straight to Ole::ParsePropertySet and
 * comparing the parsed set with the one put in. An error that writer and reader share would
 * therefore go unnoticed here; streams built independently of the writer are parsed in
 * propertyset_test.cpp. The last test covers input that the writer refuses, which is reported as
 * Korv::CInternalError.
 */
#include <ole/propertysetwriter.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Makes a property value or a dictionary entry. The fields a type does not use stay 0 or empty, so
// comparing integer, bytes and text together also shows that the reader fills in nothing extra.
Ole::CPropertyValue Value(std::uint32_t id, std::uint16_t type, std::int64_t integer = 0, const char* bytes = "",
                          const char16_t* text = u"")
{
    Ole::CPropertyValue value;
    value.id = id;
    value.type = type;
    value.integer = integer;
    value.bytes = Korv::CString(bytes);
    value.text = Korv::CUnicodeString(text);
    return value;
}
} // namespace

// What the writer builds, our reader takes back value for value: both sections, every type the
// writer knows, strings of every length modulo four (the padding), the code page first.
TEST(PropertySetWriter, ReaderTakesBackEverySectionAndValue)
{
    Ole::CPropertySet set;
    set.classId[0] = 0x42;
    Ole::CPropertySection summary;
    summary.formatId = Ole::summaryInformationId;
    // 65001 is above 32767: a 16-bit code page taken as signed would come back as -535. The
    // section lists no property 1, so the writer has to make it from this field.
    summary.codePage = 65001;
    summary.properties = {Value(2, Ole::vtLpstr, 0, "T"),         Value(3, Ole::vtLpstr, 0, "Su"),
                          Value(4, Ole::vtLpstr, 0, "Aut"),       Value(5, Ole::vtLpstr, 0, "Keyw"),
                          Value(6, Ole::vtLpstr, 0, ""),          Value(12, Ole::vtFiletime, 0x01D0000000000001ll),
                          Value(14, Ole::vtI4, -7),               Value(19, Ole::vtI2, 3),
                          Value(20, Ole::vtBool, 1),              Value(21, Ole::vtLpwstr, 0, "", u"h\u00E9"),
                          Value(22, Ole::vtUI4, 0xFFFFFFFFll),    Value(23, Ole::vtI8, -2)};
    Ole::CPropertySection document;
    document.formatId = Ole::documentSummaryInformationId;
    document.codePage = 1252;
    // Property 1 says 437 while the section's codePage is 1252. The checks below expect 1252 and a
    // single property 1, so the field wins over the listed property.
    document.properties = {Value(1, Ole::vtI2, 437), Value(15, Ole::vtLpstr, 0, "Company")};
    set.sections = {summary, document};

    const Ole::CPropertySet back = Ole::ParsePropertySet(Ole::BuildPropertySet(set));
    EXPECT_EQ(back.classId, set.classId);
    ASSERT_EQ(back.sections.size(), 2u);
    for (size_t s = 0; s < 2; ++s)
    {
        SCOPED_TRACE(s);
        const Ole::CPropertySection& written = set.sections[s];
        const Ole::CPropertySection& read = back.sections[s];
        EXPECT_EQ(read.formatId, written.formatId);
        EXPECT_EQ(read.codePage, written.codePage);
        ASSERT_FALSE(read.properties.empty());
        EXPECT_EQ(read.properties[0].id, 1u);
        // Holds what should follow the code page: the written properties without property 1, in
        // their order. The pointers lead into set, which must not change while they are in use.
        std::vector<const Ole::CPropertyValue*> expected;
        for (const Ole::CPropertyValue& value : written.properties)
            if (value.id != 1)
                expected.push_back(&value);
        // The one extra property is the code page: the summary section writes 12 and reads back
        // 13, the other writes 2 and reads back 2.
        ASSERT_EQ(read.properties.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // Shifted by one, as index 0 holds the code page.
            const Ole::CPropertyValue& r = read.properties[i + 1];
            SCOPED_TRACE(expected[i]->id);
            EXPECT_EQ(r.id, expected[i]->id);
            EXPECT_EQ(r.type, expected[i]->type);
            EXPECT_EQ(r.integer, expected[i]->integer);
            EXPECT_EQ(r.bytes.Std(), expected[i]->bytes.Std());
            EXPECT_EQ(r.text, expected[i]->text);
        }
    }
}

// The names of user-defined properties come back with their ids, in an 8-bit section (names of
// every length modulo four, unpadded) and in a UTF-16 one (each name padded); the values after
// the dictionary are still found.
TEST(PropertySetWriter, DictionariesComeBackWithTheirIds)
{
    for (const int codePage : {65001, 1200})
    {
        SCOPED_TRACE(codePage);
        Ole::CPropertySet set;
        Ole::CPropertySection first;
        first.formatId = Ole::documentSummaryInformationId;
        first.codePage = 1252;
        Ole::CPropertySection user;
        user.formatId = Ole::userDefinedPropertiesId;
        user.codePage = codePage;
        // The last name is UTF-8 with a two-byte character: four bytes in the 8-bit section, but
        // three units in the UTF-16 one, so a length counted in the wrong unit shows up.
        const char* const names[] = {"A", "Bc", "Def", "Ghij", "Kl\xC3\xA9"};
        std::uint32_t id = 2;
        for (const char* name : names)
        {
            const bool wide = codePage == 1200;
            // The code page decides where a name lives: in text for 1200, otherwise in bytes. The
            // other field stays empty and is compared too.
            Ole::CPropertyValue entry = Value(id, wide ? Ole::vtLpwstr : Ole::vtLpstr, 0, wide ? "" : name);
            if (wide)
                entry.text = Korv::CUnicodeString::FromUtf8(name);
            user.dictionary.push_back(entry);
            // The id moves on only here, after the dictionary entry has used it, so that name and
            // value share it; the five names take ids 2 to 6.
            user.properties.push_back(Value(id++, Ole::vtLpstr, 0, "value"));
        }
        // Id 0 belongs to the dictionary in the stream, so an ordinary property with that id must
        // be dropped without disturbing the others.
        user.properties.push_back(Value(0, Ole::vtLpstr, 0, "left out: the dictionary's id"));
        set.sections = {first, user};

        const Ole::CPropertySet back = Ole::ParsePropertySet(Ole::BuildPropertySet(set));
        ASSERT_EQ(back.sections.size(), 2u);
        // The first section has neither names nor properties, which shows that the second one's
        // names stay with their own section.
        EXPECT_TRUE(back.sections[0].dictionary.empty());
        const Ole::CPropertySection& read = back.sections[1];
        EXPECT_EQ(read.formatId, Ole::userDefinedPropertiesId);
        ASSERT_EQ(read.dictionary.size(), std::size(names));
        for (size_t i = 0; i < std::size(names); ++i)
        {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(read.dictionary[i].id, i + 2);
            EXPECT_EQ(read.dictionary[i].type, user.dictionary[i].type);
            EXPECT_EQ(read.dictionary[i].bytes.Std(), user.dictionary[i].bytes.Std());
            EXPECT_EQ(read.dictionary[i].text, user.dictionary[i].text);
            ASSERT_NE(read.Find(static_cast<std::uint32_t>(i + 2)), nullptr);
            // Finding the values by id shows that their offsets are right after a dictionary whose
            // length varies with the names and the code page.
            EXPECT_EQ(read.Find(static_cast<std::uint32_t>(i + 2))->bytes, Korv::CString("value"));
        }
        EXPECT_EQ(read.Find(0), nullptr);
    }
}

TEST(PropertySetWriter, ASectionWithoutCodePageOrAnUnknownTypeIsRefused)
{
    Ole::CPropertySet set;
    // The new section has its default fields, with no code page set.
    set.sections.resize(1);
    EXPECT_THROW(Ole::BuildPropertySet(set), Korv::CInternalError);
    // With the code page set, only the property's type is left as a cause for the second refusal.
    // The reader knows vtBlob, but the writer does not write it.
    set.sections[0].codePage = 1252;
    set.sections[0].properties = {Value(2, Ole::vtBlob)};
    EXPECT_THROW(Ole::BuildPropertySet(set), Korv::CInternalError);
}
