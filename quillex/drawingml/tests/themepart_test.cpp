// Theme parts: typefaces and colours of a LibreOffice theme, colour forms, and damaged themes.
#include "drawingml/themepart.h"

#include "frameworktestsupport.h"

#include <quillex/errors.h>

#include <testsupport/command.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using OXml::CThemePart;

// A real colour uses the low 24 bits, at most 0xFFFFFF, so this value cannot be mistaken for one.
constexpr std::uint32_t noColor = 0xFFFFFFFFu;

// Describes a complete theme by default. A test changes single members before calling Xml, so each
// one differs from a good theme in a known place.
struct ThemeSource
{
    std::string prefix = "a";
    // The empty a:ea typeface is allowed: the attribute has to be present but may say nothing.
    std::string majorFont = "<a:latin typeface='Calibri Light'/><a:ea typeface=''/><a:cs typeface='Arial'/>";
    std::string minorFont =
        "<a:latin typeface=' Calibri '/><a:ea typeface='MS Mincho'/><a:cs typeface='Tahoma'/>";
    // One system colour with its last value and one without, to show that the reader depends on
    // lastClr.
    std::string dk1 = "<a:sysClr val='windowText' lastClr='000000'/>";
    std::string lt1 = "<a:sysClr val='window'/>";
    std::string accent1 = "<a:srgbClr val='4F81BD'/>";
    std::string accent2 = "<a:schemeClr val='accent1'/>";
    std::string accent3 = "<a:prstClr val='red'/>";
    // Includes the prefix and is used for both the opening and the closing tag, so another root
    // still gives well-formed XML.
    std::string root = "a:theme";
    std::string hlink = "hlink";

    std::string Xml() const
    {
        std::string colors =
            "<a:dk1>" + dk1 + "</a:dk1><a:lt1>" + lt1 + "</a:lt1>" +
            "<a:dk2><a:srgbClr val='1F497D'/></a:dk2><a:lt2><a:srgbClr val='EEECE1'/></a:lt2>" +
            "<a:accent1>" + accent1 + "</a:accent1><a:accent2>" + accent2 + "</a:accent2>" + "<a:accent3>" +
            accent3 + "</a:accent3>";
        // The name for hlink comes from the member, so changing it takes the expected element away
        // while the XML stays well formed.
        for (const std::string& name : {std::string("accent4"), std::string("accent5"),
                                        std::string("accent6"), hlink, std::string("folHlink")})
            colors += "<a:" + name + "><a:srgbClr val='010203'/></a:" + name + ">";
        std::string xml = "<" + root +
                          " xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'>"
                          "<a:themeElements><a:clrScheme name='x'>" +
                          colors +
                          "</a:clrScheme>"
                          "<a:fontScheme name='x'><a:majorFont>" +
                          majorFont + "</a:majorFont><a:minorFont>" + minorFont +
                          "</a:minorFont></a:fontScheme></a:themeElements></" + root + ">";
        if (prefix != "a")
        {
            // The declaration has no "a:" in it and the loop below would pass it by, so it is
            // replaced on its own.
            xml.replace(xml.find("xmlns:a="), 8, "xmlns:" + prefix + "=");
            // Moves past the text just written. Without that step, a prefix that itself ends in
            // "a" would be found again and again.
            for (size_t at = 0; (at = xml.find("a:", at)) != std::string::npos; at += prefix.size() + 1)
                xml.replace(at, 2, prefix + ":");
        }
        return xml;
    }
};

std::unique_ptr<CThemePart> Load(const CTempFolder& folder, const ThemeSource& source)
{
    // The part is constructed from a path, so the XML goes through a file in the test's folder.
    // Errors in the theme are raised from here.
    return std::make_unique<CThemePart>(folder.Write(u"theme1.xml", Korv::CString(source.Xml())));
}

TEST(ThemePart, TypefacesAndColorForms)
{
    CTempFolder folder;
    ThemeSource source;
    source.prefix = "d"; // the namespace decides, not the prefix
    // Declared outside the try block because the checks after it use the theme.
    std::unique_ptr<CThemePart> theme;
    try
    {
        theme = Load(folder, source);
    }
    catch (const Korv::CException& e)
    {
        FAIL() << e.Describe() << "\n" << source.Xml();
    }
    // The indexes run a:ea, a:cs and twice a:latin for the major font, then the same four for the
    // minor font.
    EXPECT_EQ(theme->GetFontTypeface(0), u"");
    EXPECT_EQ(theme->GetFontTypeface(1), u"Arial");
    EXPECT_EQ(theme->GetFontTypeface(2), u"Calibri Light");
    EXPECT_EQ(theme->GetFontTypeface(3), u"Calibri Light");
    EXPECT_EQ(theme->GetFontTypeface(4), u"MS Mincho");
    EXPECT_EQ(theme->GetFontTypeface(5), u"Tahoma");
    // The spaces around the name are kept as they are in the attribute.
    EXPECT_EQ(theme->GetFontTypeface(6), u" Calibri ");
    EXPECT_EQ(theme->GetFontTypeface(7), u" Calibri ");

    const auto& colors = theme->GetThemeColors();
    EXPECT_EQ(colors[0], noColor);   // lt1: a system colour without its last value
    EXPECT_EQ(colors[1], 0u);        // dk1: lastClr 000000
    // The bytes are turned round, with red lowest: EEECE1 in the file becomes 0xE1ECEE.
    EXPECT_EQ(colors[2], 0xE1ECEEu); // lt2
    EXPECT_EQ(colors[3], 0x7D491Fu); // dk2
    EXPECT_EQ(colors[4], 0xBD814Fu); // red 0x4F in the low byte
    // The entry names accent1, whose colour is known, but the reference is not followed.
    EXPECT_EQ(colors[5], noColor);   // a scheme colour
    EXPECT_EQ(colors[6], noColor);   // a preset colour
    EXPECT_EQ(colors[11], 0x030201u);
}

TEST(ThemePart, DamagedThemesRaiseTheirErrors)
{
    struct Case
    {
        const char* what;
        std::function<void(ThemeSource&)> damage;
        Korv::CError error;
    };
    // A missing element or attribute gives the XML error; a wrong root or a value that is not a
    // colour gives the corrupt file error. In 4F81BG just the last digit is wrong, so a reader
    // that stops at the first bad character would let it pass.
    const Case cases[] = {
        {"another root", [](ThemeSource& s) { s.root = "a:themeOverride"; }, Quillex::ERR_QLX_FILE_CORRUPT},
        {"no a:ea", [](ThemeSource& s) { s.majorFont = "<a:latin typeface='x'/><a:cs typeface='y'/>"; },
         ERR_XML_ERROR},
        {"no typeface",
         [](ThemeSource& s) { s.minorFont = "<a:latin/><a:ea typeface=''/><a:cs typeface=''/>"; },
         ERR_XML_ERROR},
        {"srgbClr without val", [](ThemeSource& s) { s.accent1 = "<a:srgbClr/>"; }, ERR_XML_ERROR},
        {"srgbClr not hexadecimal", [](ThemeSource& s) { s.accent1 = "<a:srgbClr val='4F81BG'/>"; },
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"lastClr not a colour",
         [](ThemeSource& s) { s.dk1 = "<a:sysClr val='windowText' lastClr='black'/>"; },
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"a colour element missing", [](ThemeSource& s) { s.hlink = "hyperlink"; }, ERR_XML_ERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        ThemeSource source;
        // Changes the default source in place, so it has to run before Load builds the XML.
        c.damage(source);
        ExpectCheck([&] { Load(folder, source); }, c.error);
    }
}

// The fixture's expected values come from xmllint, so the reader is checked against an
// independent reading of the same file.
TEST(ThemePart, LibreOfficeThemeAgreesWithXmllint)
{
    int status = 0;
    // Run just for its exit status, which RunCommand stores in the second argument.
    TestSupport::RunCommand("xmllint --version 2>&1", status);
    if (status != 0)
        GTEST_SKIP() << "xmllint is not installed";
    const std::string path = std::string(QUILLEX_FIXTURES) + "/oxml/theme-pptx.xml";
    auto xpath = [&](const std::string& expression)
    {
        std::string out =
            TestSupport::RunCommand("xmllint --xpath \"" + expression + "\" '" + path + "'", status);
        // The tool ends its output with a newline, which would make every comparison fail.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    // Matches by local name, since the expression has no namespace prefixes bound to it.
    auto child = [](const std::string& parent, const std::string& name)
    { return "//*[local-name()='" + parent + "']/*[local-name()='" + name + "']"; };
    const CThemePart theme(Korv::CUnicodeString::FromUtf8(path));
    // Row i names the element that GetFontTypeface(i) should read; a:latin is listed twice because
    // two indexes share it.
    const char* const fonts[8][2] = {{"majorFont", "ea"},    {"majorFont", "cs"},   {"majorFont", "latin"},
                                     {"majorFont", "latin"}, {"minorFont", "ea"},   {"minorFont", "cs"},
                                     {"minorFont", "latin"}, {"minorFont", "latin"}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(theme.GetFontTypeface(i).ToUtf8(),
                  xpath("string(" + child(fonts[i][0], fonts[i][1]) + "/@typeface)"))
            << i;
    // In the order of GetThemeColors, where each light colour comes before its dark one.
    const char* const colors[12] = {"lt1",     "dk1",     "lt2",     "dk2",     "accent1", "accent2",
                                    "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
    for (int i = 0; i < 12; ++i)
    {
        const std::string element = child("clrScheme", colors[i]);
        std::string rgb = xpath("string(" + element + "/*[local-name()='srgbClr']/@val)");
        // string() of a missing node is empty, so an empty answer means the colour is not an
        // a:srgbClr and the system colour's last value is used.
        if (rgb.empty())
            rgb = xpath("string(" + element + "/*[local-name()='sysClr']/@lastClr)");
        // Stops here if neither form gave six digits, before std::stoul is handed something it
        // cannot convert.
        ASSERT_EQ(rgb.size(), 6u) << colors[i];
        const std::uint32_t value = std::stoul(rgb, nullptr, 16);
        // Swaps the outer bytes and leaves the middle one: 0x4F81BD becomes 0xBD0000 | 0x8100 |
        // 0x4F, which is 0xBD814F.
        EXPECT_EQ(theme.GetThemeColors()[i], (value & 0xFF) << 16 | (value & 0xFF00) | value >> 16)
            << colors[i];
    }
}
} // namespace
