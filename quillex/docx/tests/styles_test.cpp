// The styles part: style types and defaults, engine styles with their bases, and styles added on export.
#include "formattestsupport.h"

#include "general/texttoolsformats.h"
#include "oxml/oxmlattributes.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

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

// A w:style without w:styleId names nothing: it is passed over, and the rest of the part counts.
TEST_F(Styles, StylesWithoutAnIdArePassedOver)
{
    IStyle* defaults = Import("<w:style/>"
                              "<w:style w:type='paragraph'><w:name w:val='Orphan'/><w:basedOn w:val='Body'/></w:style>"
                              "<w:style w:styleId=''><w:rPr><w:i/></w:rPr></w:style>"
                              "<w:style w:type='paragraph' w:default='1' w:styleId='Body'><w:rPr><w:b/></w:rPr></w:style>");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(fixture->part.GetDefaultParagraphStyleId(), u"Body");
    ASSERT_TRUE(Get(u"Body"));
    EXPECT_EQ(Get(u"Body")->GetBaseStyle(), defaults);
    EXPECT_EQ(Get(u""), nullptr);
    Korv::CArray<Korv::CPtr<IStyle>> all;
    fixture->Styles()->GetStyles(all);
    EXPECT_EQ(all.GetSize(), 2);
}

// The resolved formats of a small style graph equal those of a naive model: links made one by one
// in document order, each refused when the chain of the base already holds the style, and each
// feature taken from the nearest style on the chain that defines it.
TEST_F(Styles, BaseChainsResolveAsLinkingOneByOneDoes)
{
    struct CElement
    {
        const char* id;
        const char* type;
        const char* basedOn; // null: none
        const char* rPr;
    };
    const CElement elements[] = {
        {"P3", "paragraph", "P2", "<w:i/>"},        // before its base
        {"P0", "paragraph", nullptr, "<w:b/><w:sz w:val='20'/>"},
        {"P1", "paragraph", "P0", "<w:b w:val='0'/>"},
        {"P2", "paragraph", "P1", "<w:sz w:val='28'/>"},
        {"P4", "paragraph", "P3", ""},
        {"A", "paragraph", "B", "<w:i/>"},
        {"B", "paragraph", "A", "<w:b/>"},          // closes a cycle: refused
        {"Self", "paragraph", "Self", ""},
        {"Lost", "paragraph", "Missing", "<w:sz w:val='40'/>"},
        {"C1", "character", nullptr, "<w:i/>"},
        {"C2", "character", "C1", "<w:b/>"},
        {"P0", "paragraph", "P4", ""},              // a repeated id relinks: would close P0..P4
        {"A", "paragraph", "P2", ""},               // relinks A below P2
        {"P5", "paragraph", "A", "<w:sz w:val='36'/>"},
        {"B", "paragraph", "P5", ""},               // now allowed: A no longer reaches B
    };
    std::string xml;
    for (const CElement& e : elements)
        xml += std::string("<w:style w:type='") + e.type + "' w:styleId='" + e.id + "'>" +
               (e.basedOn ? std::string("<w:basedOn w:val='") + e.basedOn + "'/>" : "") + "<w:rPr>" + e.rPr +
               "</w:rPr></w:style>";
    IStyle* defaults = Import(xml);
    ASSERT_TRUE(defaults);

    // The model: the first element of an id gives its formats and type; every element links.
    std::map<std::string, std::string> base, type;
    std::map<std::string, const char*> rPr;
    for (const CElement& e : elements)
        if (!type.contains(e.id))
        {
            type[e.id] = e.type;
            rPr[e.id] = e.rPr;
        }
    auto chainHolds = [&](std::string from, const std::string& style) {
        for (int steps = 0; !from.empty() && steps < 100; from = base.contains(from) ? base[from] : "", ++steps)
            if (from == style)
                return true;
        return false;
    };
    for (const CElement& e : elements)
    {
        if (!e.basedOn && type[e.id] != "paragraph")
            continue; // a character style without w:basedOn keeps what it has
        std::string target = e.basedOn ? e.basedOn : "defaultFormattingStyle";
        if (!target.empty() && !type.contains(target) && target != "defaultFormattingStyle")
            target.clear(); // no such style
        if (target.empty() || !chainHolds(target, e.id))
            base[e.id] = target;
    }
    auto nearest = [&](std::string style, const std::string& element) -> std::string {
        for (; !style.empty(); style = base.contains(style) ? base.at(style) : "")
            if (style != "defaultFormattingStyle")
                if (const std::string own = rPr.at(style); own.find("<" + element) != std::string::npos)
                    return own.substr(own.find("<" + element));
        return {};
    };
    for (const auto& [id, expectedBase] : base)
    {
        IStyle* style = Get(CUnicodeString::FromUtf8(id).Str());
        ASSERT_TRUE(style) << id;
        EXPECT_EQ(style->GetBaseStyle() ? style->GetBaseStyle()->GetName().ToUtf8() : "", expectedBase) << id;
        const CCharFormat format = style->GetCharFormat(true);
        const std::string bold = nearest(id, "w:b"), italic = nearest(id, "w:i"), size = nearest(id, "w:sz");
        EXPECT_EQ(format.Defines(cfBold), !bold.empty()) << id;
        if (!bold.empty())
        {
            EXPECT_EQ((format.Flags & cfBold) != 0, bold.rfind("<w:b/>", 0) == 0) << id;
        }
        EXPECT_EQ(format.Defines(cfItalic), !italic.empty()) << id;
        EXPECT_EQ(format.Defines(cfSize), !size.empty()) << id;
        if (!size.empty())
        {
            EXPECT_EQ(format.Size.Value, std::stoi(size.substr(size.find('\'') + 1))) << id;
        }
    }
    EXPECT_EQ(Get(u"B")->GetBaseStyle(), Get(u"P5"));
    EXPECT_EQ(Get(u"P0")->GetBaseStyle(), defaults);
}

// One w:basedOn chain of 20,000 styles, each based on the one before it: linked, resolved and
// written back in far less time than a walk of the chain per style would take (the benchmark
// takes a chain of 100,000).
TEST_F(Styles, AChainOfTwentyThousandStylesCostsLinearTime)
{
    constexpr int count = 20000;
    std::string xml = "<w:style w:type='paragraph' w:styleId='S0'><w:rPr><w:b/></w:rPr></w:style>";
    for (int i = 1; i < count; ++i)
        xml += "<w:style w:type='paragraph' w:styleId='S" + std::to_string(i) + "'><w:basedOn w:val='S" +
               std::to_string(i - 1) + "'/></w:style>";
    Load(xml);
    const auto start = std::chrono::steady_clock::now();
    fixture->part.ImportStyles(fixture->Styles(), fixture->format);
    IStyle* last = Get(CUnicodeString::FromUtf8("S" + std::to_string(count - 1)).Str());
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->GetCharFormat(true).Defines(cfBold));
    int depth = 0;
    for (IStyle* s = last; s; s = s->GetBaseStyle())
        ++depth;
    EXPECT_EQ(depth, count + 1); // the defaults style at the root

    // Written into a new part, the whole chain comes along without a stack as deep as the chain.
    FrameworkTests::CTempFolder folder;
    OXml::CDocxStylesPart written(folder.File(u"styles.xml"));
    written.ExportStyle(last, 0, fixture->format);
    int styles = 0;
    for (CXMLElement e = written.GetDocument().GetRoot().GetFirstChildElement(); !e.IsEmpty();
         e = e.GetNextSiblingElement())
        ++styles;
    EXPECT_EQ(styles, count); // the defaults style is the part's own
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linear work takes a fraction of a second in a release build and some seconds under the
    // sanitizers, nearly all of it in the XML tree; a walk of the chain per style takes hours.
    EXPECT_LT(seconds, 300.0);
}
} // namespace
