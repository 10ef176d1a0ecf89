// The numbering part: list types of instances, style links, level overrides and new lists.
#include "docx/docxfilters.h"
#include "docx/docxnumberingspart.h"
#include "oxml/oxmlattributes.h"

#include "docxtestsupport.h"
#include "importtestsupport.h"

#include <quillex/errors.h>
#include <text/body.h>
#include <text/document.h>
#include <text/style.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

namespace
{
using DocxTests::WordPart;
using Korv::CUnicodeString;

// Builds one w:lvl element. An empty format leaves w:numFmt out altogether, which is how the tests
// get a level with no format; extra is raw XML placed after it. Nothing checks ilvl, so Level(9,
// ...) and Level(-1, ...) give levels outside the range 0 to 8 on purpose.
std::string Level(int ilvl, const std::string& format, const std::string& extra = "")
{
    return "<w:lvl w:ilvl='" + std::to_string(ilvl) + "'>" +
           (format.empty() ? "" : "<w:numFmt w:val='" + format + "'/>") + extra + "</w:lvl>";
}

// Gives each test a temporary folder of its own, since googletest builds a new fixture object per
// test. Parts are locals of the test bodies, so they are gone before the folder is.
struct Numbering : testing::Test
{
    // Wraps the content in a w:numbering root and returns the path of the file. The name is fixed,
    // so a second call in one test replaces the first file; a part must be read before the next
    // Write.
    CUnicodeString Write(const std::string& content)
    {
        return DocxTests::WriteFile(folder, u"word/numbering.xml", WordPart("numbering", content));
    }
    FrameworkTests::CTempFolder folder;
};

// With no file at the path the part starts from an empty root and already counts as changed. An
// unknown instance reads as 1 (decimal), while a negative level is a caller's error and throws.
TEST_F(Numbering, MissingPartGivesAnEmptyRoot)
{
    OXml::CDocxNumberingsPart part(folder.File(u"word/numbering.xml"));
    EXPECT_EQ(part.GetDocument().GetRoot().GetName(), u"w:numbering");
    EXPECT_TRUE(part.IsChanged());
    EXPECT_EQ(part.GetLevelFormat(1, 0), 1);
    EXPECT_THROW(part.GetLevelFormat(1, -1), Korv::CInternalError);
}

// Reads formats through the whole chain: instance, its level overrides, its definition, and the
// definition a style link leads to. The codes met here are 0 for a level that is not defined, 1
// decimal, 2 russianLower, 3 upperLetter, 4 lowerRoman and 5 upperRoman.
TEST_F(Numbering, LevelFormatsOfInstances)
{
    // Instance 3 shows most of the rules. Its override of level 0 turns the bullet into upperRoman
    // (5). The override of level 1 holds a w:lvl that says level 2, and it changes neither: both
    // stay 1. Had the second definition of id 1 replaced the first, levels 1 and 2 would read 0.
    const std::string xml =
        "<w:abstractNum w:abstractNumId='1'>" + Level(0, "bullet") + Level(1, "ordinal") + Level(2, "") +
        Level(9, "upperRoman") + Level(-1, "upperRoman") + "</w:abstractNum>"
        // A second definition of id 1 is passed over.
        "<w:abstractNum w:abstractNumId='1'>" + Level(0, "lowerRoman") + "</w:abstractNum>"
        "<w:abstractNum w:abstractNumId='2'><w:numStyleLink w:val='ListA'/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId='5'><w:styleLink w:val='ListA'/>" + Level(0, "upperLetter") +
        Level(1, "russianLower") + "</w:abstractNum>"
        // A link no definition declares leaves the levels as read.
        "<w:abstractNum w:abstractNumId='6'><w:numStyleLink w:val='Nobody'/>" + Level(0, "lowerRoman") +
        "</w:abstractNum>"
        "<w:num w:numId='3'><w:abstractNumId w:val='1'/>"
        "<w:lvlOverride w:ilvl='0'>" + Level(0, "upperRoman") + "</w:lvlOverride>"
        "<w:lvlOverride w:ilvl='1'>" + Level(2, "upperRoman") + "</w:lvlOverride></w:num>"
        "<w:num w:numId='4'><w:abstractNumId w:val='2'/></w:num>"
        "<w:num w:numId='7'><w:abstractNumId w:val='6'/></w:num>"
        "<w:num w:numId='9'><w:abstractNumId w:val='77'/></w:num>";
    OXml::CDocxNumberingsPart part(Write(xml));
    // Reading alone leaves the part unchanged, even with duplicate ids, dangling links and levels
    // out of range in it.
    EXPECT_FALSE(part.IsChanged());
    struct
    {
        // A level from 0 to 8 that a known definition lacks gives 0, as 3/3 does. Level 9 gives 1
        // although the XML holds an upperRoman level 9, and so does an instance that is unknown or
        // names the absent definition 77.
        int numId, level, format;
    } const cases[] = {
        {3, 0, 5}, {3, 1, 1}, {3, 2, 1}, {3, 3, 0}, {3, 8, 0}, {3, 9, 1}, // ordinal and a missing numFmt read as decimal
        {4, 0, 3}, {4, 1, 2}, {4, 2, 0},                                   // through the style link
        {7, 0, 4}, {9, 0, 1}, {10, 0, 1},                                  // unknown definition, unknown instance
    };
    for (const auto& c : cases)
        EXPECT_EQ(part.GetLevelFormat(c.numId, c.level), c.format) << c.numId << "/" << c.level;
}

// Two kinds of damage are told apart: a required element or attribute that is absent or not a
// number is an XML error, while readable values that break a rule of the numbering, such as
// instance id 0 or two definitions declaring the same style link, make the file corrupt.
TEST_F(Numbering, DamagedParts)
{
    struct
    {
        std::string xml;
        const Korv::CError& error;
    } const cases[] = {
        {"<w:abstractNum/>", ERR_XML_ERROR},
        {"<w:abstractNum w:abstractNumId='x'/>", ERR_XML_ERROR},
        {"<w:abstractNum w:abstractNumId='1'><w:lvl/></w:abstractNum>", ERR_XML_ERROR},
        {"<w:abstractNum w:abstractNumId='1'/><w:num><w:abstractNumId w:val='1'/></w:num>", ERR_XML_ERROR},
        {"<w:abstractNum w:abstractNumId='1'/><w:num w:numId='2'/>", ERR_XML_ERROR},
        {"<w:abstractNum w:abstractNumId='1'/><w:num w:numId='2'><w:abstractNumId/></w:num>", ERR_XML_ERROR},
        {"<w:abstractNum w:abstractNumId='1'/><w:num w:numId='0'><w:abstractNumId w:val='1'/></w:num>",
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"<w:abstractNum w:abstractNumId='1'><w:styleLink w:val='L'/></w:abstractNum>"
         "<w:abstractNum w:abstractNumId='2'><w:styleLink w:val='L'/></w:abstractNum>",
         Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const CUnicodeString path = Write(c.xml);
        // The constructor alone must raise the error: it reads and checks the whole part, so no
        // later call is needed to find the damage.
        FrameworkTests::ExpectCheck([&] { OXml::CDocxNumberingsPart part(path); }, c.error);
    }
    // Ids at the top of int leave no room for a new one.
    OXml::CDocxNumberingsPart full(Write("<w:abstractNum w:abstractNumId='2147483647'/>"
                                         "<w:num w:numId='2147483647'><w:abstractNumId w:val='2147483647'/></w:num>"));
    // A new id is the highest one plus 1, which would overflow past 2147483647. CreateNum gets a
    // definition that exists, so its error comes from the instance id and not from an unknown
    // definition, which raises an internal error instead.
    FrameworkTests::ExpectCheck([&] { full.CreateAbstractNum(); }, Quillex::ERR_QLX_FILE_CORRUPT);
    FrameworkTests::ExpectCheck([&] { full.CreateNum(2147483647); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // Well-formed XML with another root, here w:styles, is refused as a numbering part.
    const CUnicodeString other = DocxTests::WriteFile(folder, u"other.xml", WordPart("styles", ""));
    FrameworkTests::ExpectCheck([&] { OXml::CDocxNumberingsPart part(other); }, Quillex::ERR_QLX_FILE_CORRUPT);
}

// Follows a new list from its ids to the XML written for it, then changes one level again. New ids
// come from the highest ones in the file, not from the first gap: definitions 4 and 1 give 5,
// instances 2 and 7 give 8.
TEST_F(Numbering, NewListAfterTheHighestIds)
{
    // Instance 7 names a missing definition and is ignored, yet new ids still pass it.
    OXml::CDocxNumberingsPart part(Write("<w:abstractNum w:abstractNumId='4'>" + Level(0, "decimal") +
                                         "</w:abstractNum><w:abstractNum w:abstractNumId='1'/>"
                                         "<w:num w:numId='2'><w:abstractNumId w:val='4'/></w:num>"
                                         "<w:num w:numId='7'><w:abstractNumId w:val='3'/></w:num>"));
    // None of these three calls may touch the part: the first sets the format already there, the
    // second names an instance that does not exist, and the third a level above 8. The last two
    // are ignored without an exception.
    part.SetLevelFormat(2, 0, 1); // already decimal
    part.SetLevelFormat(99, 0, 6);
    part.SetLevelFormat(2, 9, 6);
    EXPECT_FALSE(part.IsChanged());

    const int num = part.CreateNum(part.CreateAbstractNum());
    EXPECT_EQ(num, 8);
    // The new definition has no levels yet, so the format is 0 and not the decimal that an unknown
    // instance gives.
    EXPECT_EQ(part.GetLevelFormat(num, 0), 0);
    part.SetLevelFormat(num, 0, 6);
    part.SetLevelFormat(num, 1, 1);
    part.SetLevelFormat(num, 2, 1);
    // Setting the same format twice must leave a single override of level 2, as the expected XML
    // below shows.
    part.SetLevelFormat(num, 2, 1);
    EXPECT_TRUE(part.IsChanged());
    EXPECT_EQ(part.GetLevelFormat(num, 0), 6);
    EXPECT_EQ(part.GetLevelFormat(num, 2), 1);

    // Format 6 is the round bullet, character U+00B7 in the Symbol font. The left indent grows by
    // 720 a level: 720, 1440, 2160.
    const std::string level0 =
        "<w:lvl w:ilvl='0'><w:numFmt w:val='bullet'/>"
        "<w:lvlText w:val='\xC2\xB7'/><w:rPr><w:rFonts w:hAnsi='Symbol' w:cs='Symbol' w:ascii='Symbol'/></w:rPr>"
        "<w:start w:val='1'/><w:pPr><w:ind w:left='720'/></w:pPr></w:lvl>";
    // A decimal level shows the numbers of the levels above it too, so level 1 has %1.%2. and
    // level 2 has %1.%2.%3., even though level 0 is a bullet here.
    const std::string level1 = "<w:lvl w:ilvl='1'><w:numFmt w:val='decimal'/>"
                               "<w:lvlText w:val='%1.%2.'/><w:start w:val='1'/><w:pPr><w:ind w:left='1440'/></w:pPr></w:lvl>";
    const std::string level2 = "<w:lvl w:ilvl='2'><w:numFmt w:val='decimal'/>"
                               "<w:lvlText w:val='%1.%2.%3.'/><w:start w:val='1'/><w:pPr><w:ind w:left='2160'/></w:pPr></w:lvl>";
    // Each override carries both a start value of 1 and a full copy of the level.
    auto override = [](int level, const std::string& lvl) {
        return "<w:lvlOverride w:ilvl='" + std::to_string(level) + "'><w:startOverride w:val='1'/>" + lvl +
               "</w:lvlOverride>";
    };
    // The new definition holds the levels as well, for readers that look at it alone.
    const std::string expected = WordPart(
        "numbering", "<w:abstractNum w:abstractNumId='4'>" + Level(0, "decimal") +
                         "</w:abstractNum><w:abstractNum w:abstractNumId='1'/><w:abstractNum w:abstractNumId='5'>" +
                         level0 + level1 + level2 +
                         "</w:abstractNum>"
                         "<w:num w:numId='2'><w:abstractNumId w:val='4'/></w:num>"
                         "<w:num w:numId='7'><w:abstractNumId w:val='3'/></w:num>"
                         "<w:num w:numId='8'><w:abstractNumId w:val='5'/>" +
                         override(0, level0) + override(1, level1) + override(2, level2) + "</w:num>");
    // Definition 5 must stand after the other definitions and before the first w:num, because the
    // WordprocessingML schema wants all w:abstractNum elements ahead of the instances.
    EXPECT_EQ(DocxTests::Canonical(part.GetDocument().GetRoot()), DocxTests::Canonical(expected));

    // A changed level replaces its own override only.
    part.SetLevelFormat(num, 1, 3);
    // The replaced level is taken out and added at the end, so the order becomes 0, 2, 1 and index
    // 2 below is level 1. Its text is now %2. alone: upper letters show only their own level,
    // unlike decimals.
    EXPECT_EQ(part.GetLevelFormat(num, 1), 3);
    CXMLElement added = part.GetDocument().GetRoot().GetLastChildElement();
    Korv::CArray<CXMLElement> overrides;
    added.FindChildren(u"w:lvlOverride", overrides);
    ASSERT_EQ(overrides.GetSize(), 3);
    EXPECT_EQ(overrides[2].GetChildRequiredAttribute(u"w:lvl/w:lvlText", u"w:val"), u"%2.");
    EXPECT_EQ(overrides[2].GetRequiredValue(u"w:ilvl"), u"1");
    Korv::CArray<CXMLElement> levels;
    // Three steps back from instance 8 pass instances 7 and 2 and reach definition 5.
    added.GetPreviousSiblingElement().GetPreviousSiblingElement().GetPreviousSiblingElement().FindChildren(u"w:lvl", levels);
    ASSERT_EQ(levels.GetSize(), 3) << "the definition's level is replaced as well";
    EXPECT_EQ(levels[2].GetChildRequiredAttribute(u"w:lvlText", u"w:val"), u"%2.");
}

// Checks the texts and fonts of formats 7 and 8 and of a numbered level in a part that starts
// empty, where the first instance gets id 1. An unknown definition passed to CreateNum is a
// caller's error, not a damaged file.
TEST_F(Numbering, OtherBulletKindsAndLetters)
{
    OXml::CDocxNumberingsPart part(folder.File(u"numbering.xml"));
    const int num = part.CreateNum(part.CreateAbstractNum());
    EXPECT_EQ(num, 1);
    EXPECT_THROW(part.CreateNum(42), Korv::CInternalError);
    part.SetLevelFormat(num, 0, 7);
    part.SetLevelFormat(num, 1, 8);
    // Level 2 is skipped, so the third w:lvl found below is level 3. Placeholders count from 1,
    // which makes its text %4.
    part.SetLevelFormat(num, 3, 4);
    CXMLElement element = part.GetDocument().GetRoot().GetLastChildElement();
    Korv::CArray<CXMLElement> levels;
    // The levels lie inside w:lvlOverride elements, so a search of direct children would not find
    // them.
    element.FindDescendants(u"w:lvl", levels);
    ASSERT_EQ(levels.GetSize(), 3);
    EXPECT_EQ(levels[0].GetChildRequiredAttribute(u"w:lvlText", u"w:val"), u"o");
    EXPECT_EQ(levels[0].GetChildRequiredAttribute(u"w:rPr/w:rFonts", u"w:ascii"), u"Courier New");
    EXPECT_EQ(levels[1].GetChildRequiredAttribute(u"w:lvlText", u"w:val"), u"\u00A7");
    EXPECT_EQ(levels[1].GetChildRequiredAttribute(u"w:rPr/w:rFonts", u"w:cs"), u"Wingdings");
    EXPECT_EQ(levels[2].GetChildRequiredAttribute(u"w:lvlText", u"w:val"), u"%4.");
    // Only the bullets need a font for their character; the numbered level gets no run properties.
    EXPECT_TRUE(levels[2].FindChild(u"w:rPr").IsEmpty());
}

// MarkStyleLevels stores a level's index as an attribute on the style that its w:pStyle names.
// Levels 2 and 4 both name Heading3 and 2 is the one kept; the name Missing has no style in the
// collection and is passed over without an error.
TEST_F(Numbering, StyleLevelsMarkTheirStyles)
{
    OXml::CDocxNumberingsPart part(Write("<w:abstractNum w:abstractNumId='1'>" +
                                         Level(2, "decimal", "<w:pStyle w:val='Heading3'/>") +
                                         Level(4, "decimal", "<w:pStyle w:val='Heading3'/>") +
                                         Level(1, "decimal", "<w:pStyle w:val='Missing'/>") + "</w:abstractNum>"));
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    document->GetBody()->CreateStyleCollection();
    Text::IStyleCollection* styles = document->GetBody()->GetStyleCollection();
    Text::IStyle* heading = styles->CreateStyle(u"Heading3");
    part.MarkStyleLevels(styles);
    // Starts at a value that is no level, so that a read which sets nothing cannot pass for level
    // 2.
    int level = -1;
    EXPECT_TRUE(OXml::GetIntAttribute(heading, u"ZVK.Qlx.Docx.NumberingLevelIndex", level));
    EXPECT_EQ(level, 2);
    EXPECT_THROW(part.MarkStyleLevels(nullptr), Korv::CInternalError);
}
// A package of the body and the numbering part given.
CUnicodeString WriteNumberedPackage(const FrameworkTests::CTempFolder& folder, const std::string& body,
                                    const std::string& numbering)
{
    const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const CUnicodeString target = folder.File(u"numbered.docx");
    Zlib::CZipArchive zip;
    zip.Create(target);
    // Both parts need an Override, since the default for the xml extension is only the general
    // application/xml.
    zip.AddData(u"[Content_Types].xml",
                Korv::CString("<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                              "<Default Extension='rels' ContentType='application/"
                              "vnd.openxmlformats-package.relationships+xml'/>"
                              "<Default Extension='xml' ContentType='application/xml'/>"
                              "<Override PartName='/word/document.xml' ContentType='application/"
                              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/>"
                              "<Override PartName='/word/numbering.xml' ContentType='application/"
                              "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml'/></Types>"));
    zip.AddData(u"_rels/.rels",
                Korv::CString("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                              "<Relationship Id='rId1' Type='" + relationships +
                              "officeDocument' Target='word/document.xml'/></Relationships>"));
    // The main part's own relationships lead to the numbering. The id rId1 is used again without a
    // clash, as ids need to be unique only within one relationships part.
    zip.AddData(u"word/_rels/document.xml.rels",
                Korv::CString("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                              "<Relationship Id='rId1' Type='" + relationships +
                              "numbering' Target='numbering.xml'/></Relationships>"));
    zip.AddData(u"word/document.xml", Korv::CString(WordPart("document", "<w:body>" + body + "</w:body>")));
    zip.AddData(u"word/numbering.xml", Korv::CString(WordPart("numbering", numbering)));
    // The archive must be closed before the import opens it: a zip's central directory is written
    // last.
    zip.Close();
    return target;
}

// The text goes into the XML as it is, so it must hold no characters that need escaping.
std::string NumberedParagraph(int numId, int level, const std::string& text)
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val='" + std::to_string(level) + "'/><w:numId w:val='" +
           std::to_string(numId) + "'/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Runs a whole import and checks the labels as text, so the counting across instances, levels and
// plain paragraphs is tested together.
TEST_F(Numbering, PlainTextLabelsCountAsTheNumberingSays)
{
    // Level 0 lower letters from c, level 1 lower roman. Instances 1 and 2 go on with the count of
    // their definition; instance 3 starts level 0 again at a.
    const std::string numbering =
        "<w:abstractNum w:abstractNumId='0'>" + Level(0, "lowerLetter", "<w:start w:val='3'/>") +
        Level(1, "lowerRoman") + "</w:abstractNum>"
        "<w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num>"
        "<w:num w:numId='2'><w:abstractNumId w:val='0'/></w:num>"
        "<w:num w:numId='3'><w:abstractNumId w:val='0'/>"
        "<w:lvlOverride w:ilvl='0'><w:startOverride w:val='1'/></w:lvlOverride></w:num>";
    // Level 0 gives c, then d after the nested i and ii, and e for instance 2 after the plain
    // paragraph. Instance 3 begins at a, and its start value applies once: after another plain
    // paragraph it goes on with b.
    const std::string body = NumberedParagraph(1, 0, "one") + NumberedParagraph(1, 1, "x") +
                             NumberedParagraph(1, 1, "y") + NumberedParagraph(1, 0, "two") +
                             "<w:p><w:r><w:t>plain</w:t></w:r></w:p>" + NumberedParagraph(2, 0, "three") +
                             NumberedParagraph(3, 0, "again") + "<w:p><w:r><w:t>plain</w:t></w:r></w:p>" +
                             NumberedParagraph(3, 0, "on");
    const auto document = DocxTests::Import(*Quillex::CreateDocxFilter(), WriteNumberedPackage(folder, body, numbering));
    EXPECT_EQ(DocxTests::PlainText(*document),
              "c. one\n\ti. x\n\tii. y\nd. two\nplain\ne. three\na. again\nplain\nb. on\n");
}
} // namespace
