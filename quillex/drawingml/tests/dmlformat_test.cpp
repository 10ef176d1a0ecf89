// DrawingML paragraph and run properties both ways, and run hyperlinks through relationships.
#include "drawingml/dmlformat.h"
#include "drawingml/themepart.h"

#include "drawingml_helpers.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Korv::CUnicodeString;
using Text::CBlockFormat;
using Text::CCharFormat;

using DrawingMLTests::Source;
using DrawingMLTests::Utf8;

// Runs DrawingML property elements through the reader into Text formats and through the writer
// back into XML, and compares both results with tables of cases. The reader and the writer work on
// the same element, so whatever the formats do not define must still stand in the output as it
// was. Where the model is coarser than the XML, a case names a different output, which pins the
// rounding or the substitute value. The last tests resolve, reuse, add and remove run hyperlinks,
// whose targets live in a part's relationships and not in the element.
struct ParagraphCase
{
    std::u16string in;
    // Fills in the expected formats and checks nothing itself; the loop applies it to fresh
    // formats and compares them with what was read.
    std::function<void(CBlockFormat&, CCharFormat&)> expect;
    std::u16string out; // empty: written back unchanged
};

TEST(DmlFormat, ParagraphPropertiesReadAndWrittenBack)
{
    using namespace Text;
    // List levels count from 1 in the model and from 0 in the XML, so lvl 0 reads as 1; the
    // bounded 10 is written as 8, the highest lvl the writer gives. Among bullets, a:buNone wins
    // over a character beside it, and writing a list type replaces the old font and character but
    // keeps the colour. A number type the model cannot express falls back to a near one, as
    // thaiAlphaPeriod does to decimal. An unknown algn sets no mask bit and so stays in place.
    const ParagraphCase cases[] = {
        {u"<a:pPr algn=\"dist\"/>", [](auto& b, auto&) { b.Alignment = alignJustify, b.Mask = bfAlignment; },
         u"<a:pPr algn=\"just\"/>"},
        {u"<a:pPr algn=\"r\"/>", [](auto& b, auto&) { b.Alignment = alignRight, b.Mask = bfAlignment; }, u""},
        {u"<a:pPr algn=\"middle\"/>", [](auto&, auto&) {}, u""},
        {u"<a:pPr indent=\"-342900\"/>", [](auto&, auto&) {}, u""},
        {u"<a:pPr indent=\"457200\"/>",
         [](auto& b, auto&) {
             // A positive indent is taken over in EMU unchanged. The negative one in the case
             // above sets no mask bit, so the writer leaves that attribute alone.
             b.FirstLineIndent = {unitEmu, 457200}, b.Mask = bfFirstLineIndent;
         },
         u""},
        {u"<a:pPr><a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc></a:pPr>",
         [](auto& b, auto&) {
             // Percentages are in thousandths and the model counts 240ths of a line: 150000 is 150
             // %, and 240 * 1.5 = 360.
             b.LineSpacingRule = lineSpacingAtLeast, b.LineSpacing = {unit240th, 360}, b.Mask = bfLineSpacing;
         },
         u""},
        {u"<a:pPr><a:lnSpc><a:spcPct val=\"115500\"/></a:lnSpc></a:pPr>",
         [](auto& b, auto&) {
             // The fraction of a percent is dropped: 115.5 % becomes 115 %, 240 * 1.15 = 276, and
             // 276 goes back as 115000. Keeping the fraction would have given 277.
             b.LineSpacingRule = lineSpacingAtLeast, b.LineSpacing = {unit240th, 276}, b.Mask = bfLineSpacing;
         },
         u"<a:pPr><a:lnSpc><a:spcPct val=\"115000\"/></a:lnSpc></a:pPr>"},
        {u"<a:pPr><a:lnSpc><a:spcPts val=\"1234\"/></a:lnSpc><a:spcBef><a:spcPts "
         u"val=\"600\"/></a:spcBef></a:pPr>",
         [](auto& b, auto&) {
             // Points are in hundredths and a twip is a twentieth of a point: 12.34 pt is 246.8
             // twips, cut to 246, which is 12.3 pt or 1230 on the way back. The space before is
             // not read and survives as it was.
             b.LineSpacingRule = lineSpacingAtLeast, b.LineSpacing = {unitTwip, 246}, b.Mask = bfLineSpacing;
         },
         u"<a:pPr><a:lnSpc><a:spcPts val=\"1230\"/></a:lnSpc><a:spcBef><a:spcPts "
         u"val=\"600\"/></a:spcBef></a:pPr>"},
        {u"<a:pPr><a:buFont typeface=\"Arial\"/><a:buNone/><a:buChar char=\"-\"/></a:pPr>",
         [](auto& b, auto&) { b.ListType = listNone, b.Mask = bfListType; }, u"<a:pPr><a:buNone/></a:pPr>"},
        {u"<a:pPr><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr><a:buBlip/></a:pPr>",
         [](auto& b, auto&) { b.ListType = listBullet, b.Mask = bfListType; },
         u"<a:pPr><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr><a:buFont typeface=\"Symbol\"/>"
         u"<a:buChar char=\"&#xB7;\"/></a:pPr>"},
        {u"<a:pPr><a:buAutoNum type=\"thaiAlphaPeriod\"/></a:pPr>",
         [](auto& b, auto&) { b.ListType = listDecimal, b.Mask = bfListType; },
         u"<a:pPr><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>"},
        {u"<a:pPr><a:buAutoNum type=\"romanLcPeriod\"/></a:pPr>",
         [](auto& b, auto&) { b.ListType = listLowerRoman, b.Mask = bfListType; },
         u"<a:pPr><a:buAutoNum type=\"romanLcParenBoth\"/></a:pPr>"},
        {u"<a:pPr lvl=\"0\"/>", [](auto& b, auto&) { b.ListLevel = 1, b.Mask = bfListLevel; }, u""},
        // A huge level stays bounded: the reader's callers refuse anything past the tenth.
        {u"<a:pPr lvl=\"2000000000\"/>", [](auto& b, auto&) { b.ListLevel = 10, b.Mask = bfListLevel; },
         u"<a:pPr lvl=\"8\"/>"},
        {u"<a:pPr marL=\"5\"><a:defRPr b=\"1\"/><a:lnSpc><a:spcPct val=\"100000\"/></a:lnSpc></a:pPr>",
         [](auto& b, auto& r)
         {
             // The line spacing is found even though it follows a:defRPr here; the output has it
             // in front, where the schema's order wants it.
             b.LineSpacingRule = lineSpacingAtLeast, b.LineSpacing = {unit240th, 240}, b.Mask = bfLineSpacing;
             // The nested a:defRPr goes into the run format, and "1" comes back as "true".
             r.Flags = r.Mask = cfBold;
         },
         u"<a:pPr marL=\"5\"><a:lnSpc><a:spcPct val=\"100000\"/></a:lnSpc><a:defRPr b=\"true\"/></a:pPr>"},
    };
    for (const ParagraphCase& c : cases)
    {
        SCOPED_TRACE(Utf8(c.in));
        Source source;
        CXMLElement element = source.Load(c.in);
        CBlockFormat format, expected;
        CCharFormat run, expectedRun;
        format.Alignment = 7; // cleared by the reader
        OXml::ReadDmlParagraphProperties(nullptr, element, format, run);
        c.expect(expected, expectedRun);
        EXPECT_EQ(format, expected);
        EXPECT_EQ(run, expectedRun);
        // The element still holds its source XML, so this shows both what the writer replaces and
        // what it leaves.
        OXml::WriteDmlParagraphProperties(element, format, run);
        EXPECT_EQ(Source::Written(element), Utf8(c.out.empty() ? c.in : c.out));
    }
}

TEST(DmlFormat, ParagraphFeaturesWrittenFromTheModel)
{
    using namespace Text;
    struct Case
    {
        // Sets the formats that are written; no reader runs in this test, so values it would never
        // produce can be tried too.
        std::function<void(CBlockFormat&, CCharFormat&)> set;
        std::u16string out;
    };
    // Values out of range are brought back into it: level 12 gives lvl 8 and level 0 gives lvl 0,
    // not -1. The unknown alignment 9 comes out as centred.
    const Case cases[] = {
        {[](auto& b, auto&) { b.ListType = listLowerRoman, b.Mask = bfListType; },
         u"<a:pPr><a:buAutoNum type=\"romanLcParenBoth\"/></a:pPr>"},
        {[](auto& b, auto&) { b.ListType = listWhiteBullet, b.Mask = bfListType; },
         u"<a:pPr><a:buFont typeface=\"Courier New\"/><a:buChar char=\"o\"/></a:pPr>"},
        {[](auto& b, auto&) { b.ListType = listHyphenBullet, b.Mask = bfListType; },
         u"<a:pPr><a:buFont typeface=\"Wingdings\"/><a:buChar char=\"&#xA7;\"/></a:pPr>"},
        {[](auto& b, auto&) { b.ListLevel = 12, b.Mask = bfListLevel; }, u"<a:pPr lvl=\"8\"/>"},
        {[](auto& b, auto&) { b.ListLevel = 0, b.Mask = bfListLevel; }, u"<a:pPr lvl=\"0\"/>"},
        {[](auto& b, auto&) { b.Alignment = 9, b.Mask = bfAlignment; }, u"<a:pPr algn=\"ctr\"/>"},
        {[](auto& b, auto&) {
             // A point is 12700 EMU, so 36 points make 457200.
             b.FirstLineIndent = {unitPoint, 36}, b.Mask = bfFirstLineIndent;
         },
         u"<a:pPr indent=\"457200\"/>"},
        // Relative to the font: no length, so the old attribute stays.
        {[](auto& b, auto&) {
             b.FirstLineIndent = {unitPercent, 50}, b.Mask = bfFirstLineIndent;
         },
         u"<a:pPr/>"},
        {[](auto& b, auto&) {
             // The unit decides the element, not the rule, which is left unset here: a length
             // becomes a:spcPts in hundredths of a point, while 240ths of a line become a:spcPct.
             b.LineSpacing = {unitPoint, 12}, b.Mask = bfLineSpacing;
         },
         u"<a:pPr><a:lnSpc><a:spcPts val=\"1200\"/></a:lnSpc></a:pPr>"},
        {[](auto& b, auto&) { b.Alignment = alignLeft, b.Mask = bfAlignment; }, u"<a:pPr algn=\"l\"/>"},
        // A default run format that defines nothing adds no a:defRPr.
        {[](auto&, auto& r) { r.FontName = u"Arial"; }, u"<a:pPr/>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.out));
        Source source;
        CXMLElement element = source.Load(u"<a:pPr/>");
        CBlockFormat format;
        CCharFormat run;
        c.set(format, run);
        OXml::WriteDmlParagraphProperties(element, format, run);
        EXPECT_EQ(Source::Written(element), Utf8(c.out));
    }
}

// A missing type and an unknown one are both refused. This differs from a type that is known but
// has no equal in the model, such as thaiAlphaPeriod, which is read as decimal.
TEST(DmlFormat, AutoNumberingWithoutAKnownTypeIsInvalidXml)
{
    for (const char16_t* xml :
         {u"<a:pPr><a:buAutoNum/></a:pPr>", u"<a:pPr><a:buAutoNum type=\"greek\"/></a:pPr>"})
    {
        Source source;
        CBlockFormat format;
        CCharFormat run;
        FrameworkTests::ExpectCheck(
            [&] { OXml::ReadDmlParagraphProperties(nullptr, source.Load(xml), format, run); }, ERR_XML_ERROR);
    }
}

// Works as ParagraphCase does, with a single format; an empty out again means that the element is
// written back unchanged.
struct RunCase
{
    std::u16string in;
    std::function<void(CCharFormat&)> expect;
    std::u16string out;
};

TEST(DmlFormat, RunPropertiesReadAndWrittenBack)
{
    using namespace Text;
    // The expected "DejaVu Sans" for +mn-ea and "Arial" for +mj-cs come from this fixture, so
    // changing its fonts breaks those cases.
    const OXml::CThemePart theme(FrameworkTests::Fixture("oxml/theme-pptx.xml"));
    // A value that is no boolean, such as b="yes", defines nothing and stays. Richer variants
    // shrink to the one kind the model has: a double underline to a single one, small caps to all
    // caps. The baseline sets both script bits in the mask: 24999 still counts as neither, -25000
    // already as subscript, and the writer gives 0, 30000 or -30000.
    const RunCase cases[] = {
        {u"<a:rPr b=\"1\" i=\"false\"/>", [](auto& r) { r.Mask = cfBold | cfItalic, r.Flags = cfBold; },
         u"<a:rPr b=\"true\" i=\"false\"/>"},
        {u"<a:rPr b=\"yes\"/>", [](auto&) {}, u""},
        {u"<a:rPr u=\"dbl\" cap=\"small\"/>", [](auto& r) { r.Mask = r.Flags = cfUnderline | cfAllCaps; },
         u"<a:rPr u=\"sng\" cap=\"all\"/>"},
        {u"<a:rPr u=\"none\" strike=\"noStrike\"/>", [](auto& r) { r.Mask = cfUnderline | cfStrikeThrough; },
         u""},
        {u"<a:rPr strike=\"dblStrike\"/>", [](auto& r) { r.Mask = r.Flags = cfStrikeThrough; },
         u"<a:rPr strike=\"sngStrike\"/>"},
        {u"<a:rPr baseline=\"30000\"/>",
         [](auto& r) { r.Mask = cfSubscript | cfSuperscript, r.Flags = cfSuperscript; }, u""},
        {u"<a:rPr baseline=\"24999\"/>", [](auto& r) { r.Mask = cfSubscript | cfSuperscript; },
         u"<a:rPr baseline=\"0\"/>"},
        {u"<a:rPr baseline=\"-25000\"/>",
         [](auto& r) { r.Mask = cfSubscript | cfSuperscript, r.Flags = cfSubscript; },
         u"<a:rPr baseline=\"-30000\"/>"},
        {u"<a:rPr sz=\"1050\"/>",
         [](auto& r) {
             // 1050 hundredths are 10.5 points, and 10.5 * 20 = 210 twips, so nothing is lost on
             // the way back.
             r.Size = {unitTwip, 210}, r.Mask = cfSize;
         },
         u""},
        {u"<a:rPr><a:ea typeface=\"+mn-ea\"/></a:rPr>",
         [](auto& r) { r.FontName = u"DejaVu Sans", r.Mask = cfFontName; },
         u"<a:rPr><a:latin typeface=\"DejaVu Sans\"/><a:ea typeface=\"DejaVu Sans\"/>"
         u"<a:cs typeface=\"DejaVu Sans\"/><a:sym typeface=\"DejaVu Sans\"/></a:rPr>"},
        {u"<a:rPr><a:extLst/><a:cs typeface=\"+mj-cs\"/><a:solidFill/></a:rPr>",
         [](auto& r) { r.FontName = u"Arial", r.Mask = cfFontName; },
         u"<a:rPr><a:solidFill/><a:latin typeface=\"Arial\"/><a:ea typeface=\"Arial\"/>"
         u"<a:cs typeface=\"Arial\"/><a:sym typeface=\"Arial\"/><a:extLst/></a:rPr>"},
        {u"<a:rPr><a:latin typeface=\"  Liberation Serif \"/><a:ea typeface=\"Other\"/></a:rPr>",
         [](auto& r) { r.FontName = u"Liberation Serif", r.Mask = cfFontName; },
         u"<a:rPr><a:latin typeface=\"Liberation Serif\"/><a:ea typeface=\"Liberation Serif\"/>"
         u"<a:cs typeface=\"Liberation Serif\"/><a:sym typeface=\"Liberation Serif\"/></a:rPr>"},
    };
    for (const RunCase& c : cases)
    {
        SCOPED_TRACE(Utf8(c.in));
        Source source;
        CXMLElement element = source.Load(c.in);
        CCharFormat format, expected;
        // The model has one font name: a:latin wins over a:ea, but either a:ea or a:cs serves when
        // it stands alone. Blanks around the name are trimmed. The writer then puts that name into
        // all four font elements, between the fill and a:extLst.
        OXml::ReadDmlRunProperties(&theme, element, format);
        c.expect(expected);
        EXPECT_EQ(format, expected);
        OXml::WriteDmlRunProperties(element, format);
        EXPECT_EQ(Source::Written(element), Utf8(c.out.empty() ? c.in : c.out));
    }
}

// With no theme to look it up in, the reference itself becomes the font name.
TEST(DmlFormat, ThemeReferencesStayWithoutATheme)
{
    Source source;
    CCharFormat format;
    OXml::ReadDmlRunProperties(nullptr, source.Load(u"<a:rPr><a:latin typeface=\"+mj-cs\"/></a:rPr>"),
                               format);
    EXPECT_EQ(format.FontName, u"+mj-cs");
}

TEST(DmlFormat, SizeInPointsIsWrittenInHundredths)
{
    Source source;
    CXMLElement element = source.Load(u"<a:rPr sz=\"900\"/>");
    CCharFormat format;
    // Twelve points become 1200 and replace the old 900; the reading cases cover only sizes in
    // twips.
    format.Size = {Text::unitPoint, 12};
    format.Mask = Text::cfSize;
    OXml::WriteDmlRunProperties(element, format);
    EXPECT_EQ(Source::Written(element), "<a:rPr sz=\"1200\"/>");
}

struct Hyperlinks : testing::Test
{
    DrawingMLTests::CPartWithRelationships part;
    // Borrowed from part, which owns it. Members are initialized in the order of declaration, so
    // part has to stay above this line.
    OXml::CRelationships* relationships = part.relationships.get();
    Source source;

    CUnicodeString Target(const std::u16string& xml)
    {
        return OXml::GetDmlHyperlinkTarget(*relationships, source.Load(xml));
    }
};

TEST_F(Hyperlinks, OnlyExternalHyperlinkRelationshipsAreTargets)
{
    EXPECT_EQ(Target(u"<a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr>"), u"http://example.com/a%20b");
    // A click link without an id is passed over, and the mouse-over link supplies the target.
    EXPECT_EQ(Target(u"<a:rPr><a:hlinkClick/><a:hlinkMouseOver r:id=\"rId1\"/></a:rPr>"),
              u"http://example.com/a%20b");
    // rId2 is of the hyperlink type but internal, so it gives no target, just like the empty id
    // below.
    EXPECT_EQ(Target(u"<a:rPr><a:hlinkClick r:id=\"rId2\"/></a:rPr>"), u"");
    EXPECT_EQ(Target(u"<a:rPr><a:hlinkClick r:id=\"\"/></a:rPr>"), u"");
    // An id that the relationships do not hold is reported as damage and not as a missing link.
    FrameworkTests::ExpectCheck([&] { Target(u"<a:rPr><a:hlinkClick r:id=\"rId9\"/></a:rPr>"); },
                                Quillex::ERR_QLX_FILE_CORRUPT);
}

TEST_F(Hyperlinks, SettingAddsOneRelationshipOrRemovesTheLink)
{
    CXMLElement element =
        source.Load(u"<a:rPr><a:hlinkClick r:id=\"rId1\"/><a:hlinkMouseOver r:id=\"rId1\"/></a:rPr>");
    // This is the target rId1 already has, so no record is added and both links keep their id.
    OXml::SetDmlHyperlinkTarget(element, *relationships, u"http://example.com/a%20b");
    EXPECT_EQ(relationships->GetRecords().size(), 2u);
    EXPECT_EQ(Source::Written(element),
              "<a:rPr><a:hlinkClick r:id=\"rId1\"/><a:hlinkMouseOver r:id=\"rId1\"/></a:rPr>");

    OXml::SetDmlHyperlinkTarget(element, *relationships, u"");
    // Removing the link takes both elements out of the run but keeps the relationship record, so
    // the count stays at 2.
    EXPECT_EQ(relationships->GetRecords().size(), 2u);
    EXPECT_EQ(Source::Written(element), "<a:rPr/>");

    CXMLElement other = source.Load(u"<a:rPr><a:latin typeface=\"A\"/><a:extLst/></a:rPr>");
    // The letter outside ASCII is stored as its percent-encoded UTF-8 bytes, C3 A4, and is read
    // back in that form.
    OXml::SetDmlHyperlinkTarget(other, *relationships, u"http://example.com/\u00E4");
    ASSERT_EQ(relationships->GetRecords().size(), 3u);
    const OXml::CRelationship& added = relationships->GetRecords().back();
    EXPECT_TRUE(added.external);
    EXPECT_EQ(added.Target, u"http://example.com/%C3%A4");
    // The new id is chosen by the relationships, so the expected text takes it from the record.
    // The link has to stand after the font and before a:extLst.
    EXPECT_EQ(Source::Written(other), "<a:rPr><a:latin typeface=\"A\"/><a:hlinkClick r:id=\"" +
                                          added.Id.ToUtf8() + "\"/><a:extLst/></a:rPr>");
    EXPECT_EQ(OXml::GetDmlHyperlinkTarget(*relationships, other), u"http://example.com/%C3%A4");
}
} // namespace
