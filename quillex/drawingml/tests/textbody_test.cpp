// DrawingML text bodies into paragraphs and back: kept XML, fields, line breaks, hyperlinks,
// lists and the edits that change the written runs.
#include "drawingml/dmlfield.h"
#include "drawingml/dmltextexporter.h"
#include "drawingml/dmltextimporter.h"

#include "drawingml_helpers.h"
#include "general/texttools.h"

#include <quillex/errors.h>
#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using DrawingMLTests::Source;
using DrawingMLTests::Utf8;
using Korv::CUnicodeString;

struct TextBody : testing::Test
{
    DrawingMLTests::CPartWithRelationships part;
    Source source;
    Korv::CPtr<Text::ITextDocument> document =
        Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Text::IBlock* body = document->GetBody();
    CXMLElement element;

    void Import(const std::u16string& paragraphs, OXml::IDMLImportCallback* callback = nullptr)
    {
        element = source.Load(u"<a:txBody><a:bodyPr/><a:lstStyle/>" + paragraphs + u"</a:txBody>");
        OXml::CDmlTextImporter(element, body, nullptr, *part.relationships, callback).Import();
    }
    Korv::CArray<Korv::CPtr<Text::IParagraph>> Paragraphs()
    {
        Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
        Quillex::CollectParagraphs(body, paragraphs);
        return paragraphs;
    }
    Text::IParagraph* Paragraph(int i) { return Paragraphs()[i].Get(); }
    Korv::CPtr<Text::ITextPosition> At(int paragraph, int offset)
    {
        return document->CreatePosition(Paragraph(paragraph), offset);
    }
    std::u16string Text(int i)
    {
        Text::IParagraph* p = Paragraph(i);
        return document->GetText(At(i, 0).Get(), At(i, p->GetLength() - 1).Get(), 0).Std();
    }
    // The paragraphs written back into the body, without a:bodyPr and a:lstStyle.
    std::string Export()
    {
        OXml::CDmlTextExporter(Paragraphs(), element, nullptr, *part.relationships, nullptr).Export();
        std::string written = Source::Written(element);
        const std::string head = "<a:txBody><a:bodyPr/><a:lstStyle/>";
        EXPECT_EQ(written.substr(0, head.size()), head);
        return written.substr(head.size(), written.size() - head.size() - std::string("</a:txBody>").size());
    }
    OXml::CDMLField* Field(int paragraph, int offset)
    {
        return dynamic_cast<OXml::CDMLField*>(
            document->GetObjectAttribute(OXml::dmlFieldName, At(paragraph, offset).Get()));
    }
};

TEST_F(TextBody, RunsBreaksAndMarksKeepTheirXml)
{
    Import(u"<a:p><a:pPr algn=\"ctr\"><a:spcBef><a:spcPts val=\"600\"/></a:spcBef></a:pPr>"
           u"<a:r><a:rPr lang=\"en-US\" b=\"1\"/><a:t>Hello </a:t></a:r><a:r><a:t>world</a:t></a:r>"
           u"<a:r><a:rPr lang=\"de-DE\"/><a:t></a:t></a:r><a:endParaRPr lang=\"fr-FR\" sz=\"2400\"/></a:p>"
           u"<a:p/><a:p><a:br><a:rPr lang=\"en-GB\"/></a:br></a:p>");
    ASSERT_EQ(Paragraphs().GetSize(), 3);
    EXPECT_EQ(Text(0), u"Hello world");
    EXPECT_TRUE(document->GetCharFormat(At(0, 0).Get(), true).Defines(Text::cfBold));
    EXPECT_FALSE(document->GetCharFormat(At(0, 6).Get(), true).Defines(Text::cfBold));
    // The mark has the a:endParaRPr format, not the runs'.
    const Text::CCharFormat mark = document->GetCharFormat(At(0, 11).Get(), true);
    EXPECT_EQ(mark.Size, (Text::measure{Text::unitTwip, 480}));
    EXPECT_FALSE(mark.Defines(Text::cfBold));
    EXPECT_EQ(Paragraph(0)->GetBlockFormat(false).Alignment, Text::alignCenter);
    EXPECT_EQ(Text(2), u"\u2028");

    // Unedited, every kept element comes back as it was; the empty ones are new.
    EXPECT_EQ(Export(),
              "<a:p><a:pPr algn=\"ctr\"><a:spcBef><a:spcPts val=\"600\"/></a:spcBef></a:pPr>"
              "<a:r><a:rPr lang=\"en-US\" b=\"1\"/><a:t>Hello </a:t></a:r><a:r><a:rPr/><a:t>world</a:t></a:r>"
              "<a:endParaRPr lang=\"fr-FR\" sz=\"2400\"/></a:p>"
              "<a:p><a:pPr/><a:endParaRPr/></a:p>"
              "<a:p><a:pPr/><a:br><a:rPr lang=\"en-GB\"/></a:br><a:endParaRPr/></a:p>");
}

TEST_F(TextBody, EditsSplitRunsAndAddBreaks)
{
    Import(u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>one two three</a:t></a:r></a:p>"
           u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>left right</a:t></a:r></a:p>");
    Text::CCharFormat bold;
    bold.Mask = bold.Flags = Text::cfBold;
    document->SetCharFormat(bold, At(0, 4).Get(), At(0, 7).Get(), false);
    document->ReplaceText(u"\u2028", At(1, 4).Get(), At(1, 5).Get(), nullptr, 0);
    EXPECT_EQ(
        Export(),
        "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\"/><a:t>one </a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\" b=\"true\"/><a:t>two</a:t></a:r>"
        "<a:r><a:rPr lang=\"en-US\"/><a:t> three</a:t></a:r><a:endParaRPr/></a:p>"
        "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\"/><a:t>left</a:t></a:r><a:br><a:rPr lang=\"en-US\"/></a:br>"
        "<a:r><a:rPr lang=\"en-US\"/><a:t>right</a:t></a:r><a:endParaRPr/></a:p>");
}

TEST_F(TextBody, FieldsKeepTheirIdentityAndTakeTheNewText)
{
    Import(u"<a:p><a:r><a:t>Slide </a:t></a:r><a:fld id=\"{A1}\" type=\"slidenum\"><a:rPr lang=\"en-US\"/>"
           u"<a:pPr algn=\"r\"/><a:t>7</a:t></a:fld><a:fld id=\"{B2}\"/><a:fld "
           u"id=\"{C3}\"><a:t/></a:fld></a:p>");
    EXPECT_EQ(Text(0), u"Slide 7\uFFFC\uFFFC");
    ASSERT_TRUE(Field(0, 6));
    EXPECT_EQ(Field(0, 6)->GetId(), u"{A1}");
    EXPECT_EQ(Field(0, 6)->GetType(), u"slidenum");
    EXPECT_FALSE(Field(0, 5));
    // A field without text, and one whose a:t is empty, sit on one placeholder each.
    ASSERT_TRUE(Field(0, 7) && Field(0, 8));
    EXPECT_EQ(Field(0, 7)->GetId(), u"{B2}");
    EXPECT_TRUE(Field(0, 7)->GetType().IsEmpty());
    EXPECT_EQ(Field(0, 8)->GetId(), u"{C3}");

    document->ReplaceText(u"12", At(0, 6).Get(), At(0, 7).Get(), nullptr, 0);
    EXPECT_EQ(
        Export(),
        "<a:p><a:pPr/><a:r><a:rPr/><a:t>Slide </a:t></a:r>"
        "<a:fld id=\"{A1}\" type=\"slidenum\"><a:rPr lang=\"en-US\"/><a:pPr algn=\"r\"/><a:t>12</a:t></a:fld>"
        "<a:fld id=\"{B2}\"><a:rPr/></a:fld><a:fld id=\"{C3}\"><a:rPr/></a:fld><a:endParaRPr/></a:p>");
}

TEST_F(TextBody, HyperlinksComeFromExternalRelationshipsAndGoBack)
{
    Import(u"<a:p><a:r><a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>out</a:t></a:r>"
           u"<a:r><a:rPr><a:hlinkClick r:id=\"rId2\"/><a:hlinkMouseOver "
           u"r:id=\"rId2\"/></a:rPr><a:t>in</a:t></a:r>"
           u"<a:r><a:rPr lang=\"en-US\"/><a:t>plain</a:t></a:r></a:p>");
    Text::IHyperLink* link = document->GetHyperLink(At(0, 0).Get());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetTarget(), u"http://example.com/a%20b");
    EXPECT_FALSE(document->GetHyperLink(At(0, 3).Get()));

    // Link the plain run, unlink the first: one new relationship, no link left on "out".
    document->CreateHyperLink(At(0, 5).Get(), At(0, 10).Get())->SetTarget(u"http://example.org/");
    document->SetObjectAttribute(Text::hyperLinkClassName, nullptr, At(0, 0).Get(), At(0, 3).Get());
    const size_t before = part.relationships->GetRecords().size();
    const std::string written = Export();
    ASSERT_EQ(part.relationships->GetRecords().size(), before + 1);
    const OXml::CRelationship& added = part.relationships->GetRecords().back();
    EXPECT_EQ(added.Target, u"http://example.org/");
    // The internal jump reads as no link and none is set, so its elements stay as they were.
    EXPECT_EQ(written, "<a:p><a:pPr/><a:r><a:rPr/><a:t>out</a:t></a:r>"
                       "<a:r><a:rPr><a:hlinkClick r:id=\"rId2\"/><a:hlinkMouseOver "
                       "r:id=\"rId2\"/></a:rPr><a:t>in</a:t></a:r>"
                       "<a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"" +
                           added.Id.ToUtf8() + "\"/></a:rPr><a:t>plain</a:t></a:r><a:endParaRPr/></a:p>");
}

TEST_F(TextBody, BulletsBecomeListsAndAnEmptyItemKeepsItsBullet)
{
    Import(u"<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar "
           u"char=\"-\"/></a:pPr><a:r><a:t>item</a:t></a:r></a:p>"
           u"<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar char=\"-\"/></a:pPr></a:p>");
    EXPECT_NE(Paragraph(0)->GetParent(), body);
    EXPECT_EQ(Paragraph(1)->GetParent(), body);
    EXPECT_EQ(
        Export(),
        "<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar char=\"-\"/></a:pPr>"
        "<a:r><a:rPr/><a:t>item</a:t></a:r><a:endParaRPr/></a:p>"
        "<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar char=\"-\"/></a:pPr><a:endParaRPr/></a:p>");
}

struct CLevels : OXml::IDMLImportCallback
{
    std::vector<int> asked;
    Text::IStyle* GetLevelStyle(int level) override
    {
        asked.push_back(level);
        if (level > 9)
            Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT, {}, {}, {});
        return nullptr;
    }
};

TEST_F(TextBody, AHugeLevelReachesTheCallbackBounded)
{
    CLevels levels;
    Import(u"<a:p><a:pPr lvl=\"3\"/></a:p><a:p/>", &levels);
    EXPECT_EQ(levels.asked, (std::vector<int>{4, 1}));
    FrameworkTests::ExpectCheck([&] { Import(u"<a:p><a:pPr lvl=\"999999999\"/></a:p>", &levels); },
                                Quillex::ERR_QLX_FILE_CORRUPT);
    EXPECT_EQ(levels.asked.back(), 10);
}

// One style for every level, through both callbacks.
struct CLevelStyle : OXml::IDMLImportCallback, OXml::IDMLExporterCallback
{
    Text::IStyle* style = nullptr;
    Text::IStyle* GetLevelStyle(int) override { return style; }
};

TEST_F(TextBody, TheLevelStyleDecidesWhereTheKeptPropertiesSayNothing)
{
    document->GetBody()->CreateStyleCollection();
    CLevelStyle levels;
    levels.style = document->GetBody()->GetStyleCollection()->CreateStyle(u"level");
    Text::CCharFormat bold;
    bold.Mask = bold.Flags = Text::cfBold;
    levels.style->SetCharFormat(bold);
    element = source.Load(u"<a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>x</a:t></a:r></a:p>"
                          u"<a:p><a:pPr><a:defRPr b=\"0\"/></a:pPr><a:r><a:t>y</a:t></a:r></a:p></a:txBody>");
    OXml::CDmlTextImporter(element, body, nullptr, *part.relationships, &levels).Import();
    ASSERT_EQ(Paragraph(0)->GetStyle(), levels.style);
    Paragraph(1)->SetCharFormat(bold);

    OXml::CDmlTextExporter(Paragraphs(), element, nullptr, *part.relationships, &levels).Export();
    const std::string written = Source::Written(element);
    // The style's bold writes no a:defRPr; bold over a kept b="0" is written.
    EXPECT_NE(written.find("<a:p><a:pPr/><a:r>"), std::string::npos) << written;
    EXPECT_NE(written.find("<a:pPr><a:defRPr b=\"true\"/></a:pPr>"), std::string::npos) << written;
}

TEST_F(TextBody, MalformedParagraphsRaiseTheirErrors)
{
    const struct
    {
        const char16_t* xml;
        Korv::CError error;
    } cases[] = {
        {u"<a:p><a:extLst/></a:p>", Quillex::ERR_QLX_FILE_CORRUPT},
        {u"<a:p><b:r xmlns:b=\"urn:other\"/></a:p>", Quillex::ERR_QLX_FILE_CORRUPT},
        {u"<a:p><a:r><a:rPr/></a:r></a:p>", ERR_XML_ERROR},
        {u"<a:p><a:fld type=\"slidenum\"><a:t>1</a:t></a:fld></a:p>", ERR_XML_ERROR},
        {u"<a:p><a:r><a:rPr><a:hlinkClick r:id=\"rId9\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.xml));
        FrameworkTests::ExpectCheck([&] { Import(c.xml); }, c.error);
    }
}
} // namespace
