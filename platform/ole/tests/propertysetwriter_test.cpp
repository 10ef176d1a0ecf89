#include <ole/propertysetwriter.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

namespace
{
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
        std::vector<const Ole::CPropertyValue*> expected;
        for (const Ole::CPropertyValue& value : written.properties)
            if (value.id != 1)
                expected.push_back(&value);
        ASSERT_EQ(read.properties.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i)
        {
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

TEST(PropertySetWriter, ASectionWithoutCodePageOrAnUnknownTypeIsRefused)
{
    Ole::CPropertySet set;
    set.sections.resize(1);
    EXPECT_THROW(Ole::BuildPropertySet(set), Korv::CInternalError);
    set.sections[0].codePage = 1252;
    set.sections[0].properties = {Value(2, Ole::vtBlob)};
    EXPECT_THROW(Ole::BuildPropertySet(set), Korv::CInternalError);
}
