// Sections of the main story and their headers and footers, from small hand-made packages.
#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "docx/wmlsectionproperties.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"

#include "docxtestsupport.h"
#include "textfiltertestsupport.h"

#include <quillex/errors.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <xmltools/xmlcommonimpl.h>

#include <packwell/ziparchive.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// Writes tiny DOCX packages to a temporary folder, runs the DOCX import on them and checks which
// sections, headers and footers the document then holds. WriteSectionPackage zips the given body,
// relationship records and extra parts. Rel and Ref build a relationship and a header or footer
// reference that meet through the same id. Import returns the filled document, or lets the error
// out to ExpectCheck in the tests of bad input. TextOf, KeptSectPr and StoredInt then read back
// what the import stored on the blocks.
const std::string relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The body content given, with the main part's relationships (their records) and further entries.
CUnicodeString WriteSectionPackage(const CTempFolder& folder, const std::string& body,
                                   const std::string& rels = {},
                                   const std::vector<std::pair<std::u16string, std::string>>& parts = {})
{
    // The file name is fixed, so two packages in one folder would share a path. The loop over bad
    // cases makes a folder for each case.
    const CUnicodeString target = folder.File(u"s.docx");
    Zlib::CZipArchive zip;
    zip.Create(target);
    zip.AddData(
        u"[Content_Types].xml",
        Korv::CString("<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                      "<Default Extension='rels' "
                      "ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
                      "<Default Extension='xml' ContentType='application/xml'/>"
                      "<Override PartName='/word/document.xml' ContentType='application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"));
    zip.AddData(
        u"_rels/.rels",
        Korv::CString("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                      "<Relationship Id='rId1' Type='" +
                      relNs + "/officeDocument' Target='word/document.xml'/></Relationships>"));
    // Both prefixes are bound on the root because the body is pasted in as text: Ref writes w:type
    // and r:id, and r:id means nothing unless xmlns:r is declared here.
    zip.AddData(u"word/document.xml",
                Korv::CString("<w:document xmlns:w='" + DocxTests::wordNamespace + "' xmlns:r='" + relNs +
                              "'><w:body>" + body + "</w:body></w:document>"));
    // This part is written even when rels is empty, as an empty list. Targets in it are relative
    // to word/, so "header1.xml" means the entry that callers add as "word/header1.xml".
    zip.AddData(
        u"word/_rels/document.xml.rels",
        Korv::CString("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>" +
                      rels + "</Relationships>"));
    // These parts get only the default content type for xml, as just the main part has an
    // override. What marks a part as a header or a footer is the relationship and the reference to
    // it.
    for (const auto& [name, text] : parts)
        zip.AddData(CUnicodeString(name), Korv::CString(text));
    // The archive has to be finished before the path is returned, because the import opens the
    // file by that path.
    zip.Close();
    return target;
}

std::string Rel(const std::string& id, const std::string& type, const std::string& target)
{
    return "<Relationship Id='" + id + "' Type='" + relNs + "/" + type + "' Target='" + target + "'/>";
}

std::string Ref(const char* element, const char* type, const char* id)
{
    // The leading std::string makes the whole chain a string concatenation; two plain character
    // pointers cannot be added.
    return std::string("<w:") + element + " w:type='" + type + "' r:id='" + id + "'/>";
}

Korv::CPtr<Text::ITextDocument> Import(const CUnicodeString& path)
{
    auto document = FrameworkTests::NewDocument();
    Quillex::CreateDocxFilter()->Import(document.Get(), path, nullptr, nullptr);
    return document;
}

CUnicodeString TextOf(Text::IBlock* block)
{
    CUnicodeString text;
    // Only paragraphs directly under the block count; tables and other children are passed over.
    // Texts are joined without a separator, so paragraphs "a" and "b" give "ab".
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (auto* paragraph = dynamic_cast<Text::IParagraph*>(child))
        {
            Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
            // The end is cloned and moved back by one to leave out the paragraph's end mark, so
            // the text compares as "one" and not as "one" plus a mark.
            Korv::CPtr<Text::ITextPosition> end = range->GetEnd()->Clone();
            end->Move(-1, 0);
            text += block->GetDocument()->GetText(range->GetStart(), end.Get(), 0);
        }
    return text;
}

std::string KeptSectPr(Text::IBlock* block)
{
    return OXml::GetStringAttribute(block, OXml::MakeXmlDataAttributeName(u"w:sectPr")).ToUtf8();
}

int StoredInt(Text::IAttributedObject* object, const char16_t* name)
{
    // A missing value is reported under its attribute name without ending the test, and the -1
    // then returned equals none of the story or type numbers expected here.
    int value = -1;
    EXPECT_TRUE(Quillex::TryGetStoredValue(object, name, value)) << CUnicodeString(name).ToUtf8();
    return value;
}

TEST(DocxSections, ParagraphAndBodySectionPropertiesCloseTheirSections)
{
    // The temporary folder lives until the end of this full expression, so the package still
    // exists while Import reads it. Binding only the path first would let the folder go before the
    // import.
    const auto document = Import(WriteSectionPackage(
        CTempFolder(),
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w='100'/></w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>two</w:t></w:r></w:p><w:sectPr><w:pgSz w:w='200'/></w:sectPr>"));
    Text::IBody* body = document->GetBody();
    Text::IBlock* first = body->GetFirstChild();
    ASSERT_NE(first, nullptr);
    Text::IBlock* second = first->GetNext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetNext(), nullptr);
    EXPECT_EQ(TextOf(first).ToUtf8(), "one");
    EXPECT_EQ(TextOf(second).ToUtf8(), "two");
    // The page widths differ so that each section can be told by its number: 100 comes from the
    // paragraph's w:sectPr and belongs to "one", 200 from the body's and belongs to "two".
    EXPECT_NE(KeptSectPr(first).find("100"), std::string::npos);
    EXPECT_NE(KeptSectPr(second).find("200"), std::string::npos);
}

TEST(DocxSections, BodyWithoutBlocksGetsAnEmptySection)
{
    const auto document =
        Import(WriteSectionPackage(CTempFolder(), "<w:sectPr><w:pgSz w:w='300'/></w:sectPr>"));
    Text::IBlock* section = document->GetBody()->GetFirstChild();
    ASSERT_NE(section, nullptr);
    // The child must be the section itself, not a paragraph put straight into the body to carry
    // the properties.
    EXPECT_EQ(dynamic_cast<Text::IParagraph*>(section), nullptr);
    EXPECT_NE(KeptSectPr(section).find("300"), std::string::npos);
}

TEST(DocxSections, HeadersAndFootersBecomeAuxBodiesInOrder)
{
    CTempFolder folder;
    // rId3 names a part whose root says footer: it is still read as the header it is referred to as.
    const auto document = Import(WriteSectionPackage(
        folder,
        "<w:p><w:r><w:t>main</w:t></w:r></w:p><w:sectPr>" + Ref("footerReference", "default", "rId4") +
            Ref("headerReference", "default", "rId2") + Ref("headerReference", "first", "rId3") +
            "</w:sectPr>",
        Rel("rId2", "header", "header1.xml") + Rel("rId3", "header", "header2.xml") +
            Rel("rId4", "footer", "footer1.xml"),
        {{u"word/header1.xml", DocxTests::WordPart("hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p>")},
         {u"word/header2.xml", DocxTests::WordPart("ftr", "<w:p><w:r><w:t>title</w:t></w:r></w:p>")},
         {u"word/footer1.xml", DocxTests::WordPart("ftr", "<w:p><w:r><w:t>foot</w:t></w:r></w:p>")}}));
    Text::IBlock* section = document->GetBody()->GetFirstChild();
    ASSERT_NE(section, nullptr);
    // A wrong count has to stop the test here, because the loop below reads the bodies 0 to 2.
    ASSERT_EQ(section->GetAuxBodyCount(), 3);
    // Story 5 is a header and 4 a footer; type 0 is default and 2 is first. The references stand
    // as footer, default header, first header, yet the first header is expected before the default
    // one and the footer last, so the order does not follow the XML.
    const struct
    {
        int story, type;
        const char* id;
        const char* text;
    } expected[] = {{5, 2, "rId3", "title"}, {5, 0, "rId2", "head"}, {4, 0, "rId4", "foot"}};
    for (int i = 0; i < 3; ++i)
    {
        Text::IAuxBody* aux = section->GetAuxBody(i);
        EXPECT_EQ(StoredInt(aux, Quillex::docxStoryTypeAttributeName), expected[i].story) << i;
        EXPECT_EQ(StoredInt(aux, Quillex::docxHeaderFooterTypeAttributeName), expected[i].type) << i;
        EXPECT_EQ(OXml::GetStringAttribute(aux, OXml::headerFooterRelationshipIdAttributeName).ToUtf8(),
                  expected[i].id);
        EXPECT_EQ(TextOf(aux).ToUtf8(), expected[i].text) << i;
    }
    // TextOf walks the section's own children, so this shows that no header or footer text ended
    // up among the main paragraphs.
    EXPECT_EQ(TextOf(section).ToUtf8(), "main");
}

TEST(DocxSections, BadReferencesAndPartsAreErrors)
{
    // A valid header1.xml is in the package for each case, so a failure comes from the reference,
    // its relationship or its target and not from a broken header.
    const std::string header = DocxTests::WordPart("hdr", "<w:p/>");
    // The first five cases break the way from the reference to its part and expect the corrupt
    // file error. The last three break the reference element itself, by an unknown w:type or a
    // missing r:id or w:type, and expect the XML error.
    const struct
    {
        const char* name;
        std::string sectPr;
        std::string rels;
        const Korv::CError& error;
    } cases[] = {
        {"no relationship", Ref("headerReference", "default", "rId7"), Rel("rId2", "header", "header1.xml"),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"relationship of the other kind", Ref("footerReference", "default", "rId2"),
         Rel("rId2", "header", "header1.xml"), Quillex::ERR_QLX_FILE_CORRUPT},
        {"target outside the package", Ref("headerReference", "default", "rId2"),
         Rel("rId2", "header", "../../outside.xml"), Quillex::ERR_QLX_FILE_CORRUPT},
        {"missing part", Ref("headerReference", "default", "rId2"), Rel("rId2", "header", "none.xml"),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"root neither header nor footer", Ref("headerReference", "default", "rId2"),
         Rel("rId2", "header", "wrong.xml"), Quillex::ERR_QLX_FILE_CORRUPT},
        {"unknown type", Ref("headerReference", "odd", "rId2"), Rel("rId2", "header", "header1.xml"),
         ERR_XML_ERROR},
        {"no id", "<w:headerReference w:type='default'/>", Rel("rId2", "header", "header1.xml"),
         ERR_XML_ERROR},
        {"no type", "<w:headerReference r:id='rId2'/>", Rel("rId2", "header", "header1.xml"), ERR_XML_ERROR},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        // The package is written outside the lambda, so that an error while writing cannot pass
        // for the expected import error.
        const CUnicodeString path =
            WriteSectionPackage(folder, "<w:p/><w:sectPr>" + c.sectPr + "</w:sectPr>", c.rels,
                                {{u"word/header1.xml", header},
                                 {u"word/wrong.xml", DocxTests::WordPart("document", "<w:body/>")}});
        FrameworkTests::ExpectCheck([&] { Import(path); }, c.error);
    }
}

TEST(DocxSections, RepeatedHeaderCopiesAreBounded)
{
    // One part of 1 MiB referred to from 70 sections passes the bound on the copies.
    const std::string header = DocxTests::WordPart(
        "hdr", "<w:p><w:r><w:t>" + std::string(std::size_t(1) << 20, 'h') + "</w:t></w:r></w:p>");
    std::string body;
    // Each paragraph closes a section of its own and each section refers to the same rId2. The
    // part is stored once, but a copy for each section would come to 70 times 1,048,576
    // characters.
    for (int i = 0; i < 70; ++i)
        body += "<w:p><w:pPr><w:sectPr>" + Ref("headerReference", "default", "rId2") +
                "</w:sectPr></w:pPr></w:p>";
    CTempFolder folder;
    const CUnicodeString path = WriteSectionPackage(folder, body, Rel("rId2", "header", "header1.xml"),
                                                    {{u"word/header1.xml", header}});
    FrameworkTests::ExpectCheck([&] { Import(path); }, Quillex::ERR_QLX_FILE_CORRUPT);
}

TEST(DocxSections, SectionPropertiesOutsideTheMainStoryAreIgnored)
{
    // No relationship rId5 exists in this package. If the import followed this reference, it would
    // fail as in the "no relationship" case above, so a finished import already shows that it was
    // ignored.
    const std::string footnotes = DocxTests::WordPart(
        "footnotes", "<w:footnote w:id='1'><w:p><w:pPr><w:sectPr><w:headerReference w:type='default' "
                     "r:id='rId5'/></w:sectPr></w:pPr><w:r><w:t>note</w:t></w:r></w:p></w:footnote>");
    // The r namespace is inserted before the first '>' of the text, which has to be the end of the
    // root's start tag. That holds as long as WordPart's result begins with the root element and
    // not with an XML declaration.
    const auto document = Import(WriteSectionPackage(
        CTempFolder(), "<w:p><w:r><w:t>a</w:t><w:footnoteReference w:id='1'/></w:r></w:p>",
        Rel("rId9", "footnotes", "footnotes.xml"),
        {{u"word/footnotes.xml", footnotes.substr(0, footnotes.find('>')) + " xmlns:r='" + relNs + "'" +
                                     footnotes.substr(footnotes.find('>'))}}));
    Text::IBlock* section = document->GetBody()->GetFirstChild();
    // The body has no w:sectPr at all, yet its paragraph is still expected inside a section. That
    // it has no sibling shows that the footnote's properties did not split the main story.
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetNext(), nullptr);
    EXPECT_EQ(section->GetAuxBodyCount(), 0);
}
} // namespace
