#include "rtftestsupport.h"

#include "rtf/rtfexporttools.h"

#include <testsupport/archives.h>

#include <korv/archive.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Rtf::CBorderProperty;
using Rtf::CValue;

std::string Written(const std::function<void(Korv::CArchive&)>& write)
{
    return TestSupport::Store(write);
}

std::string Text(const std::u16string& text, int codePage)
{
    return Written([&](Korv::CArchive& ar) { Rtf::WriteText(Korv::CUnicodeString(text), codePage, ar); });
}

std::string Ascii(const std::u16string& text)
{
    return Written([&](Korv::CArchive& ar) { Rtf::WriteAsciiText(Korv::CUnicodeString(text), ar); });
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(RtfExportTools, Properties)
{
    struct
    {
        const char* name;
        CValue value;
        std::string written;
    } cases[] = {
        {"b", CValue(), "\\b"},
        {"fs", CValue(24), "\\fs24"},
        {"li", CValue(-360), "\\li-360"},
        {"Underline_", CValue(Korv::CUnicodeString(u"ulw")), "\\ulw"},
        {"brdrt", CValue(CBorderProperty{u"brdrs", 10, -1, -1}), "\\brdrt\\brdrs\\brdrw10"},
        {"box", CValue(CBorderProperty{u"brdrs", -1, 3, 20}), "\\box\\brdrs\\brsp20\\brdrcf3"},
        {"brdrb", CValue(CBorderProperty{}), "\\brdrb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WriteProperty(c.name, c.value, ar); }), c.written);

    Rtf::CPropertySet set;
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WritePropertySet(set, ar); }), "");
    set.Add(u"b", CValue());
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WritePropertySet(set, ar); }), "\\b ");
    set.Add(u"fs", CValue(20));
    set.Add(u"b", CValue(0));
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WritePropertySet(set, ar); }), "\\b\\fs20\\b0 ");

    Rtf::CStoredProperties list;
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WriteStoredProperties(list, ar); }), "");
    list.Assign(set);
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WriteStoredProperties(list, ar); }), "\\b\\fs20\\b0 ");
}

TEST(RtfExportTools, DestinationsAndIndents)
{
    Rtf::CDestinationRecord record;
    record.name = u"atnid";
    record.text = "XY";
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WriteStoredDestination(record, ar); }), "{\\atnid XY}");
    record.ignorable = true;
    record.text = Korv::CString(std::string("{\\a}\0\xff", 6));
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WriteStoredDestination(record, ar); }),
              std::string("{\\*\\atnid {\\a}\0\xff}", 17));

    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WriteListLevelIndent(0, ar); }),
              "\\li360\\lin360\\fi-360\\jclisttab\\tx360");
    EXPECT_EQ(Written([&](Korv::CArchive& ar) { Rtf::WriteListLevelIndent(8, ar); }),
              "\\li3240\\lin3240\\fi-360\\jclisttab\\tx3240");
}

TEST(RtfExportTools, TextInCodePages)
{
    struct
    {
        std::u16string text;
        int codePage;
        std::string written;
    } cases[] = {
        {u"{x}", 1252, "\\{x\\}"},
        {u"{x}", -1, "\\{\\u120\\'3f\\}"},
        {u"a\tb\nc\u2028\\", 1251, "a\\tab b\\line c\\line \\\\"},
        {u"\u0416", 1251, "\\'c6"},
        {u"\u0416", 1252, "\\u1046\\'3f"},
        {u"A", -1, "\\u65\\'3f"},
        {u"A", 77777, "\\u65\\'3f"},
        {u"\uFFFF\u8000", 1252, "\\u-1\\'3f\\u-32768\\'3f"},
        {u"\U0001F600", 1252, "\\u-10179\\'3f\\u-8704\\'3f"},
        {u"\u00e9", 1252, "\\'e9"},
        {u"\u65e5", 932, "\\u26085\\'3f"}, // two bytes in that page
        // readers drop a raw CR and take other control bytes as nothing: they go as escapes
        {u"a\rb\u0001", 1252, "a\\'0db\\'01"},
        // a byte that would read as markup or as a control byte, whatever character gave it
        {u"\u00a5", 10001, "\\'5c"},
        {u"\u00a7", 5003, "\\'15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.text, c.codePage), c.written) << c.codePage;

    // 255 escapes in a row, then an empty group; a mapped character does not restart the count,
    // a character written through the code page does.
    std::string escape = "\\u1046\\'3f";
    EXPECT_EQ(Text(std::u16string(300, u'\u0416'), 1252), Repeat(escape, 255) + "{}" + Repeat(escape, 45));
    EXPECT_EQ(Text(std::u16string(200, u'\u0416') + u"\t" + std::u16string(100, u'\u0416'), 1252),
              Repeat(escape, 200) + "\\tab " + Repeat(escape, 55) + "{}" + Repeat(escape, 45));
    EXPECT_EQ(Text(std::u16string(200, u'\u0416') + u"a" + std::u16string(100, u'\u0416'), 1252),
              Repeat(escape, 200) + "a" + Repeat(escape, 100));
}

TEST(RtfExportTools, AsciiText)
{
    struct
    {
        std::u16string text;
        std::string written;
    } cases[] = {
        {u"Caf\u00e9", "Caf\\u233\\'3f"}, {u"C:\\docs", "C:\\\\docs"}, {u"\u03a9", "\\u937\\'3f"},
        {u"{a}\t", "\\{a\\}\\tab "},      {u"a\rb", "a\\'0db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ascii(c.text), c.written);
    EXPECT_EQ(Ascii(std::u16string(300, u'\u03a9')), Repeat("\\u937\\'3f", 300));
}
} // namespace
