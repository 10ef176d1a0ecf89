/*
 * Builds property-set streams byte by byte and checks what Ole::ParsePropertySet makes of them,
 * then reads real streams out of fixture files. Sample() gives one sound stream with a single
 * section; the first test compares its parsed values, and the second overwrites or cuts the same
 * bytes at fixed positions and expects a refusal. Those positions rest on the layout that
 * CPropertySetBuilder writes and on Sample() having one section, so a change to either moves the
 * damage elsewhere. The last test goes through Ole::CCompoundReader and Ole::ReadPropertySet
 * instead.
 */
#include "propertysetbuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Korv::CString;

using OleTests::CPropertySetBuilder;
using OleTests::Lpstr;

struct B
{
    static std::string U16(std::uint16_t v) { return OleTests::U16(v); }
    static std::string U32(std::uint32_t v) { return OleTests::U32(v); }
    static std::string U64(std::uint64_t v) { return OleTests::U64(v); }
};

CPropertySetBuilder Sample()
{
    CPropertySetBuilder b;
    b.Add(1, B::U32(Ole::vtI2) + B::U16(1252))
        .Add(2, Lpstr("A title"))
        .Add(14, B::U32(Ole::vtI4) + B::U32(static_cast<std::uint32_t>(-7)))
        .Add(12, B::U32(Ole::vtFiletime) + B::U64(0x01D0000000000000ull))
        .Add(20, B::U32(Ole::vtLpwstr) + B::U32(3) + std::string("h\0i\0\0\0", 6))
        .Add(21, B::U32(Ole::vtBool) + B::U16(0xFFFF))
        .Add(22, B::U32(0x101E) + B::U32(0));
    return b;
}

TEST(PropertySet, ValuesOfTheCommonTypesAreRead)
{
    const Ole::CPropertySet set = Ole::ParsePropertySet(CString(Sample().Build()));
    ASSERT_EQ(set.sections.size(), 1u);
    const Ole::CPropertySection& s = set.sections[0];
    // Sample() never calls Section(), so the format id is the builder's defaultFormat.
    EXPECT_EQ(s.formatId[0], 0x11);
    EXPECT_EQ(s.codePage, 1252);
    ASSERT_NE(s.Find(2), nullptr);
    EXPECT_EQ(s.Find(2)->bytes, CString("A title"));
    // The stream holds the 32-bit pattern 0xFFFFFFF9; widened without its sign it would read as
    // 4294967289.
    EXPECT_EQ(s.Find(14)->integer, -7);
    EXPECT_EQ(s.Find(12)->integer, 0x01D0000000000000ll);
    EXPECT_EQ(s.Find(20)->text, u"hi");
    // True is stored as 0xFFFF but comes back as 1, not as -1 or 65535.
    EXPECT_EQ(s.Find(21)->integer, 1);
    EXPECT_EQ(s.Find(22)->type, 0x101E) << "a vector keeps its type";
    EXPECT_EQ(s.Find(99), nullptr);
}

TEST(PropertySet, DamagedStreamsAreRefused)
{
    const std::string good = Sample().Build();
    // Works on a copy and replaces as many bytes as it writes, so the length and all later
    // positions stay as they were. With one section, 24 is the section count, 44 the section's
    // offset, 48 its size, 52 its property count and 60 the first property's value offset.
    auto patched = [&](size_t at, const std::string& bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"wrong byte order", patched(0, B::U16(0xFEFF))},
        {"cut in the header", good.substr(0, 20)},
        {"huge section count", patched(24, B::U32(0x7FFFFFFF))},
        {"section offset past the end", patched(44, B::U32(0x10000))},
        {"section larger than the stream", patched(48, B::U32(0x7FFFFFF0))},
        {"huge property count", patched(52, B::U32(0x40000000))},
        {"value offset past the section", patched(60, B::U32(0x7FFFFFF0))},
        {"value offset inside the table", patched(60, B::U32(4))},
        {"string longer than the section", CPropertySetBuilder().Add(2, B::U32(Ole::vtLpstr) + B::U32(0xFFFFFFF0u) + "abc").Build()},
        {"wide string longer than the section", CPropertySetBuilder().Add(2, B::U32(Ole::vtLpwstr) + B::U32(0x80000000u) + "ab").Build()},
        {"blob cut short", CPropertySetBuilder().Add(2, B::U32(Ole::vtBlob) + B::U32(9) + "abcd").Build()},
        {"value cut short", good.substr(0, good.size() - 40)},
        {"huge dictionary count", CPropertySetBuilder().Add(1, B::U32(Ole::vtI2) + B::U16(1252)).Add(0, B::U32(0x7FFFFFFF)).Build()},
        {"dictionary name longer than the section",
         CPropertySetBuilder().Add(1, B::U32(Ole::vtI2) + B::U16(1252)).Add(0, B::U32(1) + B::U32(2) + B::U32(0xFFFFFF) + "ab").Build()},
        {"wide dictionary name longer than the section",
         CPropertySetBuilder().Add(1, B::U32(Ole::vtI2) + B::U16(1200)).Add(0, B::U32(1) + B::U32(2) + B::U32(0x80000000u) + "ab").Build()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            Ole::ParsePropertySet(CString(c.bytes));
            ADD_FAILURE() << "accepted";
        }
        catch (const Korv::CCheckException& e)
        {
            // Refusal has to carry this error code. An exception of another kind is not caught
            // here and fails the test as well.
            EXPECT_TRUE(e.Is(Ole::ERR_QLX_FILE_CORRUPT));
        }
    }
}
} // namespace

namespace
{
// The summary streams that LibreOffice writes into its binary Office files.
TEST(PropertySet, SummaryStreamsOfFilesWrittenByAnotherOfficeSuite)
{
    // Written out in full, so the comparison does not depend on the library's own constant for
    // this format.
    const Ole::CClassId summaryFormat = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                         0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    for (const char* file : {"written.doc", "written.xls", "written.ppt"})
    {
        SCOPED_TRACE(file);
        const auto reader = Ole::CCompoundReader::OpenFile(
            Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/detect/" + file));
        const Ole::CPropertySet summary = Ole::ReadPropertySet(reader.Root(), u"\x0005SummaryInformation");
        ASSERT_FALSE(summary.sections.empty());
        EXPECT_EQ(summary.sections[0].formatId, summaryFormat);
        EXPECT_NE(summary.sections[0].codePage, 0);
        EXPECT_FALSE(summary.sections[0].properties.empty());
        // The literal is split because a hex escape takes as many hex digits as follow, and "D" is
        // one: joined, it would start with the character 0x5D. The "S" of the other stream's name
        // ends the escape by itself.
        EXPECT_NO_THROW(Ole::ReadPropertySet(reader.Root(), u"\x0005" "DocumentSummaryInformation"));
    }
    // What the Word file's summary holds: UTF-8 text, revision "0", times of creation and saving.
    const auto doc = Ole::CCompoundReader::OpenFile(
        Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/detect/written.doc"));
    // Taken by value, since the property set is a temporary that is gone after this statement.
    // at() throws if there is no section, which fails the test.
    const Ole::CPropertySection section = Ole::ReadPropertySet(doc.Root(), u"\x0005SummaryInformation").sections.at(0);
    EXPECT_EQ(section.codePage, 65001);
    ASSERT_NE(section.Find(9), nullptr);
    EXPECT_EQ(section.Find(9)->bytes, CString("0"));
    ASSERT_NE(section.Find(12), nullptr);
    EXPECT_EQ(section.Find(12)->type, Ole::vtFiletime);
}
} // namespace
