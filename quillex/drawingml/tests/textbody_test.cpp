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

#include <functional>
#include <vector>

namespace
{
using DrawingMLTests::Source;
using DrawingMLTests::Utf8;
using Korv::CUnicodeString;

// A document imported from a text body and written back into it.
struct CTextBody
{
    // One relationship part serves both Import and Export, so ids read from the XML and ids added
    // while writing share one numbering.
    DrawingMLTests::CPartWithRelationships part;
    Source source;
    Korv::CPtr<Text::ITextDocument> document =
        Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    // The document owns the body and this is a plain pointer into it. Default member initialisers
    // run in declaration order, so document has to stay declared above body.
    Text::IBlock* body = document->GetBody();
    // Set by Import and written into by Export. Because it is the same element, a:bodyPr and
    // a:lstStyle are still around the new paragraphs afterwards.
    CXMLElement element;

    // Takes only the a:p elements and wraps them in a minimal text body. Without a callback the
    // importer gets null and no level style is asked for.
    void Import(const std::u16string& paragraphs, OXml::IDMLImportCallback* callback = nullptr)
    {
        element = source.Load(u"<a:txBody><a:bodyPr/><a:lstStyle/>" + paragraphs + u"</a:txBody>");
        OXml::CDmlTextImporter(element, body, nullptr, *part.relationships, callback).Import();
    }
    Korv::CArray<Korv::CPtr<Text::IParagraph>> Paragraphs()
    {
        // Collected afresh on each call, so an index is right after an edit too. Paragraphs inside
        // lists are found as well as those directly in the body, which the bullet test relies on.
        Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
        Quillex::CollectParagraphs(body, paragraphs);
        return paragraphs;
    }
    // The array is a temporary, so the returned pointer relies on the document still holding the
    // paragraph. Fetch it again after an edit instead of keeping it.
    Text::IParagraph* Paragraph(int i) { return Paragraphs()[i].Get(); }
    // Both numbers count from zero. A line break and the placeholder of an empty field each take
    // one offset, just like a letter.
    Korv::CPtr<Text::ITextPosition> At(int paragraph, int offset)
    {
        return document->CreatePosition(Paragraph(paragraph), offset);
    }
    std::u16string Text(int i)
    {
        Text::IParagraph* p = Paragraph(i);
        // The length counts the paragraph mark, so one is taken off to stop before it: "Hello
        // world" has 11 characters, its mark is at offset 11 and its length is 12.
        return document->GetText(At(i, 0).Get(), At(i, p->GetLength() - 1).Get(), 0).Std();
    }
    // The paragraphs written back into the body, without a:bodyPr and a:lstStyle.
    std::string Export()
    {
        // No exporter callback is given here, so a test that needs level styles has to build its
        // own exporter.
        OXml::CDmlTextExporter(Paragraphs(), element, nullptr, *part.relationships, nullptr).Export();
        // The body is compared as text, so the order of elements and attributes matters in every
        // expected string.
        std::string written = Source::Written(element);
        const std::string head = "<a:txBody><a:bodyPr/><a:lstStyle/>";
        EXPECT_EQ(written.substr(0, head.size()), head);
        // Cuts off the checked head in front and the closing tag behind, leaving just the
        // paragraphs. The check above is an EXPECT because an ASSERT cannot be used in a function
        // that returns a value.
        return written.substr(head.size(), written.size() - head.size() - std::string("</a:txBody>").size());
    }
    OXml::CDMLField* Field(int paragraph, int offset)
    {
        // Gives null both where there is no field attribute and where the object is of another
        // type, so a caller can test the result as a condition.
        return dynamic_cast<OXml::CDMLField*>(
            document->GetObjectAttribute(OXml::dmlFieldName, At(paragraph, offset).Get()));
    }
};

// Tests call Import, Export and At as their own members through this base. The table test also
// creates plain CTextBody objects, which is why the helper is not itself a fixture.
struct TextBody : testing::Test, CTextBody
{
};

TEST_F(TextBody, RunsBreaksAndMarksKeepTheirXml)
{
    // Three paragraphs: one with kept properties, a run without a:rPr and a run with empty text;
    // one with nothing in it; and one holding just a break. The empty run leaves no text and is
    // absent from the output.
    Import(u"<a:p><a:pPr algn=\"ctr\"><a:spcBef><a:spcPts val=\"600\"/></a:spcBef></a:pPr>"
           u"<a:r><a:rPr lang=\"en-US\" b=\"1\"/><a:t>Hello </a:t></a:r><a:r><a:t>world</a:t></a:r>"
           u"<a:r><a:rPr lang=\"de-DE\"/><a:t></a:t></a:r><a:endParaRPr lang=\"fr-FR\" sz=\"2400\"/></a:p>"
           u"<a:p/><a:p><a:br><a:rPr lang=\"en-GB\"/></a:br></a:p>");
    ASSERT_EQ(Paragraphs().GetSize(), 3);
    EXPECT_EQ(Text(0), u"Hello world");
    // Offset 0 is in the bold run. "Hello " is six characters long, so offset 6 is the first
    // letter of the run without a:rPr.
    EXPECT_TRUE(document->GetCharFormat(At(0, 0).Get(), true).Defines(Text::cfBold));
    EXPECT_FALSE(document->GetCharFormat(At(0, 6).Get(), true).Defines(Text::cfBold));
    // The mark has the a:endParaRPr format, not the runs'.
    const Text::CCharFormat mark = document->GetCharFormat(At(0, 11).Get(), true);
    // The sz attribute counts hundredths of a point and a twip is a twentieth of a point: 2400 is
    // 24 points, and 24 times 20 is 480.
    EXPECT_EQ(mark.Size, (Text::measure{Text::unitTwip, 480}));
    EXPECT_FALSE(mark.Defines(Text::cfBold));
    EXPECT_EQ(Paragraph(0)->GetBlockFormat(false).Alignment, Text::alignCenter);
    // An a:br is held in the text as one line separator character, and this is what the exporter
    // turns back into a:br.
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
    // The mask says which flags the format sets and the flags give their values. With bold in
    // both, bold is switched on and other properties are left alone.
    bold.Mask = bold.Flags = Text::cfBold;
    // The end offset is exclusive: 4 to 7 covers "two" in "one two three". The one kept run is
    // then written as three, each repeating its lang.
    document->SetCharFormat(bold, At(0, 4).Get(), At(0, 7).Get(), false);
    // Replaces the space at offset 4 of "left right". The break takes over the properties of the
    // run it was put into, so its a:rPr has the same lang.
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
    // One field with text and its own a:pPr, one with no children, and one whose a:t is empty.
    Import(u"<a:p><a:r><a:t>Slide </a:t></a:r><a:fld id=\"{A1}\" type=\"slidenum\"><a:rPr lang=\"en-US\"/>"
           u"<a:pPr algn=\"r\"/><a:t>7</a:t></a:fld><a:fld id=\"{B2}\"/><a:fld "
           u"id=\"{C3}\"><a:t/></a:fld></a:p>");
    // Seven characters of text, then one placeholder for each of the two fields without text, at
    // offsets 7 and 8.
    EXPECT_EQ(Text(0), u"Slide 7\uFFFC\uFFFC");
    ASSERT_TRUE(Field(0, 6));
    EXPECT_EQ(Field(0, 6)->GetId(), u"{A1}");
    EXPECT_EQ(Field(0, 6)->GetType(), u"slidenum");
    // Offset 5 is the space in front of the field, which shows that the attribute starts exactly
    // at 6.
    EXPECT_FALSE(Field(0, 5));
    // A field without text, and one whose a:t is empty, sit on one placeholder each.
    ASSERT_TRUE(Field(0, 7) && Field(0, 8));
    EXPECT_EQ(Field(0, 7)->GetId(), u"{B2}");
    EXPECT_TRUE(Field(0, 7)->GetType().IsEmpty());
    EXPECT_EQ(Field(0, 8)->GetId(), u"{C3}");

    // Covers the whole text of the first field, "7". The field object stays on the new text, so
    // id, type and a:pPr are written again around "12", while the placeholders of the other two
    // never appear as a:t.
    document->ReplaceText(u"12", At(0, 6).Get(), At(0, 7).Get(), nullptr, 0);
    EXPECT_EQ(
        Export(),
        "<a:p><a:pPr/><a:r><a:rPr/><a:t>Slide </a:t></a:r>"
        "<a:fld id=\"{A1}\" type=\"slidenum\"><a:rPr lang=\"en-US\"/><a:pPr algn=\"r\"/><a:t>12</a:t></a:fld>"
        "<a:fld id=\"{B2}\"><a:rPr/></a:fld><a:fld id=\"{C3}\"><a:rPr/></a:fld><a:endParaRPr/></a:p>");
}

TEST_F(TextBody, HyperlinksComeFromExternalRelationshipsAndGoBack)
{
    // The first run links through rId1, which has an outside address; the second refers to rId2, a
    // jump inside the file.
    Import(u"<a:p><a:r><a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>out</a:t></a:r>"
           u"<a:r><a:rPr><a:hlinkClick r:id=\"rId2\"/><a:hlinkMouseOver "
           u"r:id=\"rId2\"/></a:rPr><a:t>in</a:t></a:r>"
           u"<a:r><a:rPr lang=\"en-US\"/><a:t>plain</a:t></a:r></a:p>");
    Text::IHyperLink* link = document->GetHyperLink(At(0, 0).Get());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetTarget(), u"http://example.com/a%20b");
    // "out" takes offsets 0 to 2, so offset 3 is the start of "in".
    EXPECT_FALSE(document->GetHyperLink(At(0, 3).Get()));

    // Link the plain run, unlink the first: one new relationship, no link left on "out".
    document->CreateHyperLink(At(0, 5).Get(), At(0, 10).Get())->SetTarget(u"http://example.org/");
    // Setting a null object removes the link attribute from the range. The a:hlinkClick kept from
    // the import has to disappear with it.
    document->SetObjectAttribute(Text::hyperLinkClassName, nullptr, At(0, 0).Get(), At(0, 3).Get());
    // Counted after the link is made but before Export, because the relationship is added while
    // writing and not by SetTarget.
    const size_t before = part.relationships->GetRecords().size();
    const std::string written = Export();
    ASSERT_EQ(part.relationships->GetRecords().size(), before + 1);
    // Read after Export, when the new record is the last one. Its generated id is then used to
    // build the expected XML.
    const OXml::CRelationship& added = part.relationships->GetRecords().back();
    EXPECT_EQ(added.Target, u"http://example.org/");
    // The internal jump reads as no link and none is set, so its elements stay as they were.
    EXPECT_EQ(written, "<a:p><a:pPr/><a:r><a:rPr/><a:t>out</a:t></a:r>"
                       "<a:r><a:rPr><a:hlinkClick r:id=\"rId2\"/><a:hlinkMouseOver "
                       "r:id=\"rId2\"/></a:rPr><a:t>in</a:t></a:r>"
                       "<a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"" +
                           added.Id.ToUtf8() + "\"/></a:rPr><a:t>plain</a:t></a:r><a:endParaRPr/></a:p>");
}

// How the run walk cuts a paragraph: at format changes, kept a:rPr boundaries, fields, breaks, link
// changes and pictures, with edits that move each. The written XML of every case is fixed.
TEST_F(TextBody, TheRunWalkCutsWhereFormatKeptPropertiesFieldsBreaksAndLinksChange)
{
    using CEdit = std::function<void(CTextBody&)>;
    // Takes the body as an argument because each case has its own. A break counts as one
    // character, so in the last case 0 to 8 covers break, "mid", break, break and "en", and the
    // final "d" is written as a run of its own.
    auto bold = [](CTextBody& t, int paragraph, int from, int to) {
        Text::CCharFormat format;
        format.Mask = format.Flags = Text::cfBold;
        t.document->SetCharFormat(format, t.At(paragraph, from).Get(), t.At(paragraph, to).Get(), false);
    };
    // The target is set on the object that CreateHyperLink returns, so each call makes a separate
    // link.
    auto link = [](CTextBody& t, int paragraph, int from, int to, const char16_t* target) {
        t.document->CreateHyperLink(t.At(paragraph, from).Get(), t.At(paragraph, to).Get())->SetTarget(target);
    };
    // Each case imports xml, applies edit and compares the export with written. Some expected
    // strings name new ids outright, beginning with rId3, since the relationship part already has
    // rId1 and rId2.
    const struct
    {
        const char* name;
        const char16_t* xml;
        // May be null, for a case that is exported just as it was imported.
        CEdit edit;
        const char* written;
    } cases[] = {
        {"kept runs alike in format stay apart",
         u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>one </a:t></a:r><a:r><a:rPr lang=\"en-US\"/><a:t>two </a:t></a:r>"
         u"<a:r><a:rPr lang=\"de-DE\"/><a:t>drei</a:t></a:r></a:p>",
         nullptr,
         "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\"/><a:t>one </a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\"/><a:t>two </a:t></a:r>"
         "<a:r><a:rPr lang=\"de-DE\"/><a:t>drei</a:t></a:r><a:endParaRPr/></a:p>"},
        {"a format edit across kept runs",
         u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>one two</a:t></a:r><a:r><a:rPr lang=\"fr-FR\"/><a:t> trois quatre</a:t></a:r></a:p>",
         [&](CTextBody& t) { bold(t, 0, 4, 12); },
         "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\"/><a:t>one </a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\" b=\"true\"/><a:t>two</a:t></a:r>"
         "<a:r><a:rPr lang=\"fr-FR\" b=\"true\"/><a:t> troi</a:t></a:r>"
         "<a:r><a:rPr lang=\"fr-FR\"/><a:t>s quatre</a:t></a:r><a:endParaRPr/></a:p>"},
        {"text typed after a kept run",
         u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>kept</a:t></a:r></a:p>",
         [](CTextBody& t) { t.document->ReplaceText(u" new", t.At(0, 4).Get(), t.At(0, 4).Get(), nullptr, 0); },
         "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\"/><a:t>kept</a:t></a:r>"
         "<a:r><a:rPr/><a:t> new</a:t></a:r><a:endParaRPr/></a:p>"},
        {"links over parts of runs, one across two runs",
         u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>alpha beta</a:t></a:r><a:r><a:rPr b=\"1\"/><a:t> gamma delta</a:t></a:r></a:p>",
         [&](CTextBody& t) {
             // "alpha beta" is ten characters, so 2 to 4 is "ph", inside the first run.
             link(t, 0, 2, 4, u"http://example.org/one");
             // Covers "beta" in the first run and " ga" in the second, crossing the kept boundary
             // at offset 10. It is written as two runs, and each gets its own relationship, rId4
             // and rId5, for the same target.
             link(t, 0, 6, 13, u"http://example.org/two");
             // Starts where the previous link ends, within one kept run of one format. The cut at
             // 13 therefore comes from the change of link alone.
             link(t, 0, 13, 16, u"http://example.org/three");
         },
         "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\"/><a:t>al</a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"rId3\"/></a:rPr><a:t>ph</a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\"/><a:t>a </a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\"><a:hlinkClick r:id=\"rId4\"/></a:rPr><a:t>beta</a:t></a:r>"
         "<a:r><a:rPr b=\"1\"><a:hlinkClick r:id=\"rId5\"/></a:rPr><a:t> ga</a:t></a:r>"
         "<a:r><a:rPr b=\"1\"><a:hlinkClick r:id=\"rId6\"/></a:rPr><a:t>mma</a:t></a:r>"
         "<a:r><a:rPr b=\"1\"/><a:t> delta</a:t></a:r><a:endParaRPr/></a:p>"},
        {"a kept link, with a break inside",
         u"<a:p><a:r><a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>out side</a:t></a:r><a:r><a:t>after</a:t></a:r></a:p>",
         [](CTextBody& t) { t.document->ReplaceText(u"\u2028", t.At(0, 3).Get(), t.At(0, 4).Get(), nullptr, 0); },
         "<a:p><a:pPr/><a:r><a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>out</a:t></a:r>"
         "<a:br><a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr></a:br>"
         "<a:r><a:rPr><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>side</a:t></a:r>"
         "<a:r><a:rPr/><a:t>after</a:t></a:r><a:endParaRPr/></a:p>"},
        {"fields among runs, with new text and a break after",
         u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Slide </a:t></a:r><a:fld id=\"{A1}\" type=\"slidenum\"><a:rPr b=\"1\"/>"
         u"<a:t>7</a:t></a:fld><a:r><a:rPr lang=\"en-US\"/><a:t> of </a:t></a:r><a:fld id=\"{B2}\" type=\"datetime1\">"
         u"<a:t>today</a:t></a:fld><a:br/><a:r><a:t>end</a:t></a:r></a:p>",
         [&](CTextBody& t) {
             // The field's text grows by one character, which moves everything behind it. The bold
             // range below lies in front of the field and keeps its offsets.
             t.document->ReplaceText(u"12", t.At(0, 6).Get(), t.At(0, 7).Get(), nullptr, 0);
             bold(t, 0, 0, 3);
         },
         "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\" b=\"true\"/><a:t>Sli</a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\"/><a:t>de </a:t></a:r>"
         "<a:fld id=\"{A1}\" type=\"slidenum\"><a:rPr b=\"1\"/><a:t>12</a:t></a:fld>"
         "<a:r><a:rPr lang=\"en-US\"/><a:t> of </a:t></a:r>"
         "<a:fld id=\"{B2}\" type=\"datetime1\"><a:rPr/><a:t>today</a:t></a:fld><a:br><a:rPr/></a:br>"
         "<a:r><a:rPr/><a:t>end</a:t></a:r><a:endParaRPr/></a:p>"},
        {"a field made longer inside a link",
         u"<a:p><a:r><a:t>a </a:t></a:r><a:fld id=\"{C3}\" type=\"slidenum\"><a:t>1</a:t></a:fld><a:r><a:t> z</a:t></a:r></a:p>",
         [&](CTextBody& t) {
             // Has to come before the link: with "123" the paragraph is 2 + 3 + 2 = 7 characters
             // long, which is the end offset used below. The field and the runs around it are
             // three pieces, so one link gives rId3 to rId5.
             t.document->ReplaceText(u"123", t.At(0, 2).Get(), t.At(0, 3).Get(), nullptr, 0);
             link(t, 0, 0, 7, u"http://example.org/field");
         },
         "<a:p><a:pPr/><a:r><a:rPr><a:hlinkClick r:id=\"rId3\"/></a:rPr><a:t>a </a:t></a:r>"
         "<a:fld id=\"{C3}\" type=\"slidenum\"><a:rPr><a:hlinkClick r:id=\"rId4\"/></a:rPr><a:t>123</a:t></a:fld>"
         "<a:r><a:rPr><a:hlinkClick r:id=\"rId5\"/></a:rPr><a:t> z</a:t></a:r><a:endParaRPr/></a:p>"},
        {"pictures among runs and at the start",
         u"<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>left right</a:t></a:r></a:p><a:p><a:r><a:t>x</a:t></a:r></a:p>",
         [&](CTextBody& t) {
             // The picture takes offset 4, between "left" and the space.
             t.document->InsertPicture(t.At(0, 4).Get());
             t.document->InsertPicture(t.At(1, 0).Get());
             // Covers "t", the picture and the space. The expected text is a single bold run "t ",
             // with nothing written for the picture.
             bold(t, 0, 3, 6);
         },
         "<a:p><a:pPr/><a:r><a:rPr lang=\"en-US\"/><a:t>lef</a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\" b=\"true\"/><a:t>t </a:t></a:r>"
         "<a:r><a:rPr lang=\"en-US\"/><a:t>right</a:t></a:r><a:endParaRPr/></a:p><a:p><a:pPr/>"
         "<a:r><a:rPr/><a:t>x</a:t></a:r><a:endParaRPr/></a:p>"},
        {"breaks in a row and at both ends",
         u"<a:p><a:br/><a:r><a:t>mid</a:t></a:r><a:br/><a:br><a:rPr lang=\"en-GB\"/></a:br><a:r><a:t>end</a:t></a:r><a:br/></a:p>",
         [&](CTextBody& t) { bold(t, 0, 0, 8); },
         "<a:p><a:pPr/><a:br><a:rPr b=\"true\"/></a:br><a:r><a:rPr b=\"true\"/><a:t>mid</a:t></a:r>"
         "<a:br><a:rPr b=\"true\"/></a:br><a:br><a:rPr lang=\"en-GB\" b=\"true\"/></a:br>"
         "<a:r><a:rPr b=\"true\"/><a:t>en</a:t></a:r><a:r><a:rPr/><a:t>d</a:t></a:r><a:br><a:rPr/></a:br>"
         "<a:endParaRPr/></a:p>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new body for every case: text and relationships from one case would otherwise shift
        // the offsets and the rId numbers expected by the next.
        CTextBody t;
        t.Import(c.xml);
        // Calling an empty std::function throws, so the cases without an edit have to be passed
        // over.
        if (c.edit)
            c.edit(t);
        EXPECT_EQ(t.Export(), c.written);
    }
}

TEST_F(TextBody, BulletsBecomeListsAndAnEmptyItemKeepsItsBullet)
{
    Import(u"<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar "
           u"char=\"-\"/></a:pPr><a:r><a:t>item</a:t></a:r></a:p>"
           u"<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar char=\"-\"/></a:pPr></a:p>");
    // A paragraph with text and a bullet is moved into a list, so its parent is no longer the
    // body.
    EXPECT_NE(Paragraph(0)->GetParent(), body);
    // The empty paragraph stays directly in the body. Its bullet comes back on export from the
    // kept a:pPr.
    EXPECT_EQ(Paragraph(1)->GetParent(), body);
    EXPECT_EQ(
        Export(),
        "<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar char=\"-\"/></a:pPr>"
        "<a:r><a:rPr/><a:t>item</a:t></a:r><a:endParaRPr/></a:p>"
        "<a:p><a:pPr><a:buFont typeface=\"Arial\"/><a:buChar char=\"-\"/></a:pPr><a:endParaRPr/></a:p>");
}

struct CLevels : OXml::IDMLImportCallback
{
    // Levels in the order the importer asked for them. It is never cleared, so a second import
    // adds to the end.
    std::vector<int> asked;
    Text::IStyle* GetLevelStyle(int level) override
    {
        // Recorded before the check below, so that a refused level can still be examined after the
        // error.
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
    // The callback counts from one: lvl 3 is asked for as 4, and a paragraph without lvl as 1.
    EXPECT_EQ(levels.asked, (std::vector<int>{4, 1}));
    FrameworkTests::ExpectCheck([&] { Import(u"<a:p><a:pPr lvl=\"999999999\"/></a:p>", &levels); },
                                Quillex::ERR_QLX_FILE_CORRUPT);
    // The huge value arrives as 10, the first level past the nine accepted above. It is bounded
    // before the call yet still far enough out to be refused.
    EXPECT_EQ(levels.asked.back(), 10);
}

// One style for every level, through both callbacks.
struct CLevelStyle : OXml::IDMLImportCallback, OXml::IDMLExporterCallback
{
    // Not owned; the test points it at a style that belongs to the document's collection.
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
    // Made bold before the import, so that paragraphs get a style that already differs from plain
    // text.
    levels.style->SetCharFormat(bold);
    // The first paragraph says nothing about its default run format; the second keeps an explicit
    // b="0".
    element = source.Load(u"<a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>x</a:t></a:r></a:p>"
                          u"<a:p><a:pPr><a:defRPr b=\"0\"/></a:pPr><a:r><a:t>y</a:t></a:r></a:p></a:txBody>");
    OXml::CDmlTextImporter(element, body, nullptr, *part.relationships, &levels).Import();
    ASSERT_EQ(Paragraph(0)->GetStyle(), levels.style);
    // Now both paragraphs are bold, the first through its style and the second through its own
    // format, which contradicts what it kept.
    Paragraph(1)->SetCharFormat(bold);

    // Built here because the exporter must know the level style to tell which formatting is
    // already given by it.
    OXml::CDmlTextExporter(Paragraphs(), element, nullptr, *part.relationships, &levels).Export();
    const std::string written = Source::Written(element);
    // The style's bold writes no a:defRPr; bold over a kept b="0" is written.
    EXPECT_NE(written.find("<a:p><a:pPr/><a:r>"), std::string::npos) << written;
    EXPECT_NE(written.find("<a:pPr><a:defRPr b=\"true\"/></a:pPr>"), std::string::npos) << written;
}

TEST_F(TextBody, MalformedParagraphsRaiseTheirErrors)
{
    // Content that does not belong in a paragraph, by name or by namespace, and an unknown
    // relationship id are reported as a corrupt file. A run without a:t and a field without an id
    // lack something required and give the XML error.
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
        // All cases import into the fixture's one body, so just the error is checked and not the
        // state of the document afterwards.
        FrameworkTests::ExpectCheck([&] { Import(c.xml); }, c.error);
    }
}
} // namespace
