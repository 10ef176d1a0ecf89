// The styles part: style types and defaults, engine styles with their bases, and styles added on export.
#include "formattestsupport.h"

#include "general/texttoolsformats.h"
#include "oxml/oxmlattributes.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

namespace
{
using Korv::CUnicodeString;
using namespace Text;

struct Styles : testing::Test
{
    std::unique_ptr<DocxTests::CStylesFixture> fixture;
    void Load(const std::string& styles) { fixture = std::make_unique<DocxTests::CStylesFixture>(styles); }
    IStyle* Import(const std::string& styles)
    {
        Load(styles);
        fixture->part.ImportStyles(fixture->Styles(), fixture->format);
        return fixture->Styles()->GetStyle(OXml::defaultFormattingStyleName);
    }
    IStyle* Get(const char16_t* name) { return fixture->Styles()->FindStyle(name); }
};

TEST_F(Styles, TypesAndDefaults)
{
    Load("<w:style w:type='character' w:styleId='Dup'/>"
         "<w:style w:type='paragraph' w:default='1' w:styleId='Dup'/>"
         "<w:style w:type='paragraph' w:default='true' w:styleId='Body'/>"
         "<w:style w:type='table' w:default='on' w:styleId='T1'/>"
         "<w:style w:type='table' w:default='1' w:styleId='T2'/>"
         "<w:style w:type='character' w:default='off' w:styleId='C1'/>"
         "<w:style w:type='numbering' w:default='1' w:styleId='List'/>"
         "<w:style w:type='odd' w:styleId='Odd'/>");
    const OXml::CDocxStylesPart& part = fixture->part;
    EXPECT_EQ(part.GetStyleType(u"Dup"), 1);
    EXPECT_EQ(part.GetStyleType(u"List"), 3);
    EXPECT_EQ(part.GetStyleType(u"Odd"), 0);
    EXPECT_EQ(part.GetStyleType(u"defaultFormattingStyle"), 0);
    EXPECT_EQ(part.GetDefaultParagraphStyleId(), u"Body");
    EXPECT_EQ(part.GetDefaultTableStyleId(), u"T2");
    EXPECT_EQ(part.GetDefaultCharacterStyleId(), u"");
    EXPECT_THROW(part.GetStyleType(u"Missing"), Korv::CInternalError);
    EXPECT_FALSE(fixture->part.IsChanged());
}

TEST_F(Styles, DamagedParts)
{
    FrameworkTests::CTempFolder folder;
    const CUnicodeString noId = DocxTests::WriteFile(folder, u"a.xml", DocxTests::WordPart("styles", "<w:style/>"));
    FrameworkTests::ExpectCheck([&] { OXml::CDocxStylesPart part(noId); }, ERR_XML_ERROR);
    const CUnicodeString other = DocxTests::WriteFile(folder, u"b.xml", DocxTests::WordPart("numbering", ""));
    FrameworkTests::ExpectCheck([&] { OXml::CDocxStylesPart part(other); }, Quillex::ERR_QLX_FILE_CORRUPT);
    const CUnicodeString broken = DocxTests::WriteFile(folder, u"c.xml", "<w:styles");
    FrameworkTests::ExpectCheck([&] { OXml::CDocxStylesPart part(broken); }, ERR_XML_ERROR);
    OXml::CDocxStylesPart missing(folder.File(u"none.xml"));
    EXPECT_TRUE(missing.IsChanged());
    EXPECT_EQ(missing.GetDocument().GetRoot().GetName(), u"w:styles");
}

TEST_F(Styles, DefaultsBecomeTheBaseOfParagraphStyles)
{
    IStyle* defaults = Import(
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme='minorHAnsi'/><w:sz w:val='22'/></w:rPr></w:rPrDefault>"
        "<w:pPrDefault><w:pPr><w:spacing w:after='160' w:line='259' w:lineRule='auto'/></w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type='paragraph' w:default='1' w:styleId='Normal'><w:name w:val='Normal text'/></w:style>"
        "<w:style w:type='paragraph' w:styleId='Title'><w:basedOn w:val='Normal'/><w:next w:val='Normal'/>"
        "<w:pPr><w:numPr><w:numId w:val='4'/></w:numPr><w:jc w:val='center'/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type='character' w:styleId='Strong'><w:rPr><w:b/></w:rPr></w:style>"
        "<w:style w:type='table' w:styleId='Grid'><w:tblPr><w:tblBorders><w:top w:val='single' w:sz='4'/></w:tblBorders>"
        "</w:tblPr></w:style>"
        "<w:style w:type='paragraph' w:styleId='defaultFormattingStyle'><w:rPr><w:i/></w:rPr></w:style>");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->GetCharFormat(false).FontName, u"Calibri");
    EXPECT_EQ(defaults->GetCharFormat(false).Size, (measure{unitHalfPoint, 22}));
    EXPECT_EQ(Quillex::GetLineSpacing(defaults->GetBlockFormat(false)), Quillex::CLineSpacing(1, 259));
    EXPECT_FALSE(defaults->GetCharFormat(false).Defines(cfItalic)); // never redefined by a w:style
    IStyle* normal = Get(u"Normal");
    IStyle* title = Get(u"Title");
    ASSERT_TRUE(normal && title && Get(u"Strong") && Get(u"Grid"));
    EXPECT_EQ(normal->GetDisplayName(), u"Normal text");
    EXPECT_EQ(normal->GetBaseStyle(), defaults);
    EXPECT_EQ(title->GetBaseStyle(), normal);
    EXPECT_EQ(title->GetNextStyle(), normal);
    EXPECT_EQ(title->GetBlockFormat(false).Alignment, alignCenter);
    EXPECT_TRUE(title->GetCharFormat(true).Defines(cfSize));
    int numId = 0;
    EXPECT_TRUE(OXml::GetIntAttribute(title, u"ZVK.Qlx.Docx.NumberingId", numId));
    EXPECT_EQ(numId, 4);
    EXPECT_EQ(Get(u"Strong")->GetBaseStyle(), nullptr);
    EXPECT_EQ(Get(u"Grid")->GetBaseStyle(), nullptr);
    EXPECT_TRUE(Get(u"Grid")->GetBlockFormat(false).Defines(BorderMaskBit(borderTop)));
}

TEST_F(Styles, LinksThatCannotBeMade)
{
    IStyle* defaults = Import(
        "<w:style w:type='paragraph' w:styleId='A'><w:basedOn w:val='B'/></w:style>"
        "<w:style w:type='paragraph' w:styleId='B'><w:basedOn w:val='A'/></w:style>"
        "<w:style w:type='paragraph' w:styleId='Self'><w:basedOn w:val='Self'/></w:style>"
        "<w:style w:type='numbering' w:styleId='List'/>"
        "<w:style w:type='paragraph' w:styleId='OnList'><w:basedOn w:val='List'/><w:next w:val='Gone'/></w:style>"
        "<w:style w:type='character' w:styleId='Twice'><w:rPr><w:i/></w:rPr></w:style>"
        "<w:style w:type='paragraph' w:default='1' w:styleId='Twice'><w:basedOn w:val='A'/><w:rPr><w:b/></w:rPr></w:style>");
    EXPECT_EQ(Get(u"A")->GetBaseStyle(), Get(u"B"));
    EXPECT_EQ(Get(u"B")->GetBaseStyle(), nullptr); // a link to A would close a cycle
    EXPECT_EQ(Get(u"Self")->GetBaseStyle(), nullptr);
    EXPECT_EQ(Get(u"OnList")->GetNextStyle(), nullptr);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(Get(u"List"), nullptr);
    EXPECT_EQ(Get(u"OnList")->GetBaseStyle(), nullptr);
    EXPECT_EQ(Get(u"OnList")->GetNextStyle(), nullptr);
    // The first element of an id decides its type and formats; the second still links it.
    EXPECT_EQ(fixture->part.GetStyleType(u"Twice"), 1);
    EXPECT_EQ(fixture->part.GetDefaultParagraphStyleId(), u"defaultFormattingStyle");
    EXPECT_TRUE(Get(u"Twice")->GetCharFormat(false).Defines(cfItalic));
    EXPECT_FALSE(Get(u"Twice")->GetCharFormat(false).Defines(cfBold));
    EXPECT_EQ(Get(u"Twice")->GetBaseStyle(), Get(u"A"));
    // Without document defaults the defaults style defines nothing.
    EXPECT_EQ(defaults->GetCharFormat(false).Mask, 0u);
    EXPECT_EQ(defaults->GetBlockFormat(false).Mask, 0u);
    EXPECT_THROW(fixture->part.ImportStyles(nullptr, fixture->format), Korv::CInternalError);
}

TEST_F(Styles, ExportAddsMissingStyles)
{
    Import("<w:style w:type='paragraph' w:styleId='Normal'/>");
    IStyleCollection* styles = fixture->Styles();
    IStyle* quote = styles->CreateStyle(u"Quote");
    IStyle* emphasis = styles->CreateStyle(u"Emphasis");
    CCharFormat italic;
    italic.Mask = italic.Flags = cfItalic;
    emphasis->SetCharFormat(italic);
    CBlockFormat centred;
    centred.Alignment = alignCenter;
    centred.Mask = bfAlignment;
    quote->SetBlockFormat(centred);
    quote->SetBaseStyle(emphasis);
    quote->SetNextStyle(quote);
    quote->SetDisplayName(u"Block quote");
    EXPECT_FALSE(fixture->part.IsChanged());
    fixture->part.ExportStyle(quote, 0, fixture->format);
    fixture->part.ExportStyle(styles->GetStyle(u"Normal"), 0, fixture->format);
    EXPECT_TRUE(fixture->part.IsChanged());
    EXPECT_EQ(fixture->part.GetStyleType(u"Emphasis"), 0);
    const std::string expected = DocxTests::WordPart(
        "styles", "<w:style w:type='paragraph' w:styleId='Normal'/>"
                  "<w:style w:styleId='Quote' w:type='paragraph'><w:name w:val='Block quote'/><w:basedOn w:val='Emphasis'/>"
                  "<w:next w:val='Quote'/><w:rPr/><w:pPr><w:jc w:val='center'/></w:pPr></w:style>"
                  "<w:style w:styleId='Emphasis' w:type='paragraph'><w:name w:val='Emphasis'/><w:rPr><w:i w:val='true'/></w:rPr>"
                  "<w:pPr/></w:style>");
    EXPECT_EQ(DocxTests::Canonical(fixture->part.GetDocument().GetRoot()), DocxTests::Canonical(expected));
    EXPECT_THROW(fixture->part.ExportStyle(nullptr, 0, fixture->format), Korv::CInternalError);
}
} // namespace
