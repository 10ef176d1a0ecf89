// Previews: slide texts by slide number, up to the length asked for, in both package forms; and
// the filters' file tests.
#include "pptxtestsupport.h"

#include "pptx/pptxpreviewreader.h"

#include <quillex/documentinfo.h>
#include <quillex/previewreader.h>
#include <testsupport/archives.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

namespace
{
using namespace PptxTests;

// The texts hold the XML inside each paragraph, not plain text: an empty string makes an empty
// paragraph, and a caller may join runs and breaks.
std::string Paragraphs(const std::vector<std::string>& texts)
{
    std::string body = "<p:txBody><a:bodyPr/>";
    for (const std::string& text : texts)
        body += "<a:p>" + text + "</a:p>";
    return body + "</p:txBody>";
}

std::string TextRun(const std::string& text)
{
    return "<a:r><a:t>" + text + "</a:t></a:r>";
}

std::string TextShape(const std::vector<std::string>& paragraphs)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id='2' name='s'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/>" +
           Paragraphs(paragraphs) + "</p:sp>";
}

// A zip holding only the slide parts named.
CUnicodeString SlidesPackage(const CTempFolder& folder, const std::map<int, std::string>& slides,
                             const CUnicodeString& name = u"p.pptx")
{
    // There is no content types part, no presentation part and no relationships, so a text read
    // from this package shows that the slides were found by part name.
    CParts parts;
    // The word "broken" becomes a cut-off tag, so the slide fails when it is parsed; this is how a
    // case shows whether a slide was read at all.
    for (const auto& [number, shapes] : slides)
        parts["ppt/slides/slide" + std::to_string(number) + ".xml"] = shapes == "broken" ? "<p:sld" : SlideXml("sld", shapes);
    return WritePackage(folder, parts, name);
}

// The single-file form of the parts named, in the order given.
CUnicodeString FlatPackage(const CTempFolder& folder, const std::vector<std::pair<std::string, std::string>>& parts,
                           const std::string& tail = {})
{
    // The tail goes in after the last part, still inside the package element, and lets a test put
    // something unreadable behind valid slides.
    std::string xml = "<?xml version='1.0'?><pkg:package xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'>";
    for (const auto& [name, shapes] : parts)
        xml += "<pkg:part pkg:name='" + name + "' pkg:contentType='application/xml'><pkg:xmlData>" +
               SlideXml("sld", shapes) + "</pkg:xmlData></pkg:part>";
    return folder.Write(u"p.xml", Korv::CString(xml + tail + "</pkg:package>"));
}

TEST(PptxPreview, SlideTexts)
{
    const std::string title = TextShape({TextRun("Hello")});
    // A paragraph ends with "\r\n", and the limit counts those characters too. In the last case
    // "Hello\r\n" takes 7 of the 10, which leaves 3 for "sec". In the gap case slides 1 and 2 are
    // read, slide 3 is missing, and the text of slide 4 stays out.
    struct
    {
        const char* what;
        std::map<int, std::string> slides;
        int maxLength;
        const char16_t* text;
    } const cases[] = {
        {"title and two paragraphs", {{1, title + TextShape({TextRun("a"), TextRun("b")})}}, 100, u"Hello\r\na\r\nb\r\n"},
        {"tabs left out, breaks ended", {{1, TextShape({TextRun("x\ty") + "<a:br/>" + TextRun("z")})}}, 100, u"xy\r\nz\r\n"},
        {"one empty paragraph adds nothing", {{1, TextShape({""}) + title}}, 100, u"Hello\r\n"},
        {"two empty paragraphs add two line ends", {{1, TextShape({"", ""})}}, 100, u"\r\n\r\n"},
        {"table cells", {{1, Table("<a:tr h='1'>" + Cell("", "c1") + Cell("", "c2") + "</a:tr>")}}, 100, u"c1\r\nc2\r\n"},
        {"slides by number, ending at a gap", {{2, TextShape({TextRun("two")})}, {1, title}, {4, TextShape({TextRun("four")})}},
         100, u"Hello\r\ntwo\r\n"},
        {"no first slide", {{2, title}}, 100, u""},
        {"nothing asked for", {{1, title}}, 0, u""},
        {"a limit inside the first slide; the next is not read", {{1, TextShape({TextRun("Hello world")})}, {2, "broken"}}, 5,
         u"Hello"},
        {"a limit inside the second slide", {{1, title}, {2, TextShape({TextRun("second slide")})}}, 10, u"Hello\r\nsec"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempFolder folder;
        EXPECT_EQ(OXml::ReadPptxPreviewText(SlidesPackage(folder, c.slides), c.maxLength), CUnicodeString(c.text));
        std::vector<std::pair<std::string, std::string>> flat;
        // FlatPackage does not know the word "broken" and would wrap it as plain content, so such
        // a slide is left out here.
        for (const auto& [number, shapes] : c.slides)
            if (shapes != "broken")
                flat.push_back({"/ppt/slides/slide" + std::to_string(number) + ".xml", shapes});
        EXPECT_EQ(OXml::ReadPptxXmlPreviewText(FlatPackage(folder, flat), c.maxLength), CUnicodeString(c.text));
    }
    CTempFolder folder;
    // Here slide 1 must be parsed to give any text, so the error comes out, unlike with the broken
    // slide 2 in the case with limit 5.
    FrameworkTests::ExpectCheck([&] { OXml::ReadPptxPreviewText(SlidesPackage(folder, {{1, "broken"}}), 10); },
                                ERR_XML_ERROR);
}

TEST(PptxPreview, FlatPartsOutOfOrderAndOddNames)
{
    CTempFolder folder;
    const std::string one = TextShape({TextRun("one")});
    const std::string two = TextShape({TextRun("two")});
    // Slide 2 first; names without the slash, of slide 0, with a sign or past an int are no slides.
    const CUnicodeString path = FlatPackage(folder, {{"/ppt/slides/slide2.xml", two},
                                                     {"ppt/slides/slide3.xml", one},
                                                     {"/ppt/slides/slide0.xml", one},
                                                     {"/ppt/slides/slide+3.xml", one},
                                                     {"/ppt/slides/slide4294967299.xml", one},
                                                     {"/ppt/slides/slide1.xml", one}});
    // The texts tell the parts apart: if one of the odd names passed as slide 3, a second "one"
    // would follow "two". 4294967299 is 2^32 + 3, so a number cut to 32 bits would become 3 as
    // well.
    EXPECT_EQ(OXml::ReadPptxXmlPreviewText(path, 100), u"one\r\ntwo\r\n");
    // 0 stands for no slide. The extension is compared with case, a number is required, and
    // 2147483648 is one more than the largest 32-bit int.
    for (const char16_t* name : {u"/ppt/slides/slide.xml", u"/ppt/slides/slide1.XML", u"/ppt/slides/slide2147483648.xml"})
        EXPECT_EQ(OXml::GetFlatSlideNumber(name), 0) << CUnicodeString(name).ToUtf8();
    EXPECT_EQ(OXml::GetFlatSlideNumber(u"/ppt/slides/slide2147483647.xml"), 2147483647);
    // Once the text is long enough the rest of the file is not read.
    EXPECT_EQ(OXml::ReadPptxXmlPreviewText(FlatPackage(folder, {{"/ppt/slides/slide1.xml", one}}, "<pkg:part/>"), 3),
              u"one");
    // The same file with a higher limit: "one\r\n" has 5 characters, fewer than 30, so reading
    // goes on to the pkg:part without a name and fails there.
    FrameworkTests::ExpectCheck(
        [&] { OXml::ReadPptxXmlPreviewText(FlatPackage(folder, {{"/ppt/slides/slide1.xml", one}}, "<pkg:part/>"), 30); },
        ERR_XML_ERROR);
}

TEST(PptxPreview, ThroughThePreviewReader)
{
    const auto reader = Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1");
    ASSERT_TRUE(reader);
    // "Quarterly review" has 16 characters, so the limit cuts off right before the line end. Here
    // the caller names the filter; the second call has to find it from the file.
    EXPECT_EQ(reader->GetPreviewText(u"PptxFilter", FrameworkTests::Fixture("pptx/sample.pptx"), 16, nullptr),
              u"Quarterly review");
    EXPECT_EQ(reader->DetectAndGetPreviewText(FrameworkTests::Fixture("pptx/sample-flat.xml"), 16), u"Quarterly review");
}

TEST(PptxFilters, FileTestsNamesAndExtensions)
{
    CTempFolder folder;
    CParts show = Presentation({Shape(2, "s")});
    auto& types = show["[Content_Types].xml"];
    // The main part's content type is the whole difference from what Presentation builds. The
    // reference points into show, so the change must be made before the package is written below.
    types.replace(types.find("presentation.main+xml"), std::string("presentation.main+xml").size(), "slideshow.main+xml");
    struct
    {
        const char* what;
        CUnicodeString path;
        bool zip;
        bool flat;
    } const cases[] = {
        {"a presentation", FrameworkTests::Fixture("pptx/sample.pptx"), true, false},
        {"its single-file form", FrameworkTests::Fixture("pptx/sample-flat.xml"), false, true},
        {"a slide show", WritePackage(folder, show, u"show.ppsx"), true, false},
        {"a zip presentation named .xml", WritePackage(folder, Presentation({}), u"zip.xml"), true, false},
        {"a WordprocessingML package", FrameworkTests::Fixture("docx/sample.docx"), false, false},
        {"a single-file WordprocessingML package", FrameworkTests::Fixture("oxml/text.flat.xml"), false, false},
        {"plain text", folder.Write(u"a.txt", Korv::CString("PK not a zip")), false, false},
    };
    // Both filters are asked about every file, so a file taken by the wrong one fails the test
    // too. The zip named .xml belongs to the zip filter, which shows that contents decide and not
    // the name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Quillex::CreatePptxFilter()->CanReadFile(c.path), c.zip);
        EXPECT_EQ(Quillex::CreatePptxXmlFilter()->CanReadFile(c.path), c.flat);
    }
    Korv::CArray<CUnicodeString> extensions;
    // The entry put in beforehand shows that GetExtensions adds to the array instead of replacing
    // it: 1 + 2 + 1 gives the 4 entries expected.
    extensions.Add(u"doc");
    Quillex::CreatePptxFilter()->GetExtensions(extensions);
    Quillex::CreatePptxXmlFilter()->GetExtensions(extensions);
    ASSERT_EQ(extensions.GetSize(), 4);
    EXPECT_EQ(extensions[1], u"pptx");
    EXPECT_EQ(extensions[2], u"ppsx");
    EXPECT_EQ(extensions[3], u"xml");
    EXPECT_FALSE(Quillex::CreatePptxFilter()->GetDisplayName().StartsWith(u"MSG_"));
    EXPECT_FALSE(Quillex::CreatePptxXmlFilter()->GetDisplayName().StartsWith(u"MSG_"));
}

TEST(PptxFilters, DocumentInfoComesBackFromAnArchive)
{
    auto document = Import(*Quillex::CreatePptxXmlFilter(), FrameworkTests::Fixture("pptx/sample-flat.xml"));
    Korv::IObject* info = document->GetAttribute(u"Qlx.DocumentInfo.1");
    ASSERT_NE(info, nullptr);
    // Storing and loading gives a second object, so the filter name checked below must have gone
    // through the archive.
    auto loaded = TestSupport::LoadObject(TestSupport::StoreObject(info));
    auto* restored = dynamic_cast<Quillex::IDocumentInfo*>(loaded.Get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetFilterName(), u"PptxXmlFilter");
}
} // namespace
