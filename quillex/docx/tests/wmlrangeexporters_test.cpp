// Ranged objects written between runs: fields, hyperlinks and bookmarks.
#include "exportertestsupport.h"

#include "docx/docxdocumentinfo.h"
#include "docx/docxexporter.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmlrangeexporters.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "general/rangedexport.h"
#include "oxml/package.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;

// One paragraph of text; objects are laid over offsets of it.
struct CRangedDocument
{
    // Clears the body that a new document starts with, so that the export holds this one paragraph
    // and the expected strings can begin at its w:p.
    explicit CRangedDocument(const CUnicodeString& text)
    {
        Text::IBody* body = document->GetBody();
        body->RemoveAllChildren();
        paragraph = DocxTests::AppendParagraph(*document, *body, text);
    }
    // Offsets count the characters of the paragraph from 0, and the text length itself is a valid
    // end: in "xyz" the last character lies between At(2) and At(3).
    Korv::CPtr<Text::ITextPosition> At(int offset) { return document->CreatePosition(paragraph, offset); }
    // Lays the field over the characters from start up to, but not including, end. The covered
    // text is what the export writes as the field's result, between the separate and end marks.
    void AddField(Quillex::CFieldStorage* field, int start, int end)
    {
        document->AddObjectAttribute(Quillex::rangedAttributeName, field, At(start).Get(), At(end).Get());
    }
    std::string Export(const CTempFolder& folder) { return DocxTests::ExportToFolder(document.Get(), folder).Body(); }
    // Initialized before the constructor body runs, which already needs the document to add the
    // paragraph.
    Korv::CPtr<Text::ITextDocument> document = FrameworkTests::NewDocument();
    Text::IParagraph* paragraph = nullptr;
};

// The result is needed only for a field nested in another's code, which covers no text of the
// document. A field laid over text leaves it empty.
Korv::CPtr<Quillex::CFieldStorage> Field(const CUnicodeString& code, const CUnicodeString& result = {})
{
    Korv::CPtr<Quillex::CFieldStorage> field(new Quillex::CFieldStorage(1));
    field->code = code;
    field->result = result;
    return field;
}

// The lock state is written on each begin mark, also when it is false, so the expected strings
// must carry it.
const std::string begin = "<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"false\"/>";
const std::string separate = "<w:fldChar w:fldCharType=\"separate\"/>";
const std::string end = "<w:fldChar w:fldCharType=\"end\"/>";

TEST(WmlRangeExporters, FieldsAsBeginCodeSeparateResultEnd)
{
    const CTempFolder folder;
    CRangedDocument page(u"p7.");
    // The field covers the "7" alone. Begin, code and separate share one run, the covered text
    // keeps a run of its own, and the end mark follows in a third, so the paragraph comes out as
    // five runs.
    page.AddField(Field(u"PAGE").Get(), 1, 2);
    EXPECT_EQ(page.Export(folder), "<w:p><w:r><w:t>p</w:t></w:r><w:r>" + begin + "<w:instrText>PAGE</w:instrText>" +
                                       separate + "</w:r><w:r><w:t>7</w:t></w:r><w:r>" + end +
                                       "</w:r><w:r><w:t>.</w:t></w:r></w:p>");

    // The inner field is written whole inside the outer field's first run, its result as code.
    CRangedDocument nested(u"yes");
    // U+FFFC in the code marks the place of an inner field, and AddObject supplies the field for
    // it. The code is cut there into "IF " and " = 1 yes"; both have a blank at an edge and
    // therefore need xml:space, while PAGE does not.
    auto outer = Field(u"IF \uFFFC = 1 yes");
    outer->AddObject(Field(u"PAGE", u"1").Get());
    nested.AddField(outer.Get(), 0, 3);
    EXPECT_EQ(nested.Export(folder),
              "<w:p><w:r>" + begin + "<w:instrText xml:space=\"preserve\">IF </w:instrText>" + begin +
                  "<w:instrText>PAGE</w:instrText>" + separate + "<w:instrText>1</w:instrText>" + end +
                  "<w:instrText xml:space=\"preserve\"> = 1 yes</w:instrText>" + separate +
                  "</w:r><w:r><w:t>yes</w:t></w:r><w:r>" + end + "</w:r></w:p>");
}

TEST(WmlRangeExporters, FieldsThatCannotBeWritten)
{
    const CTempFolder folder;
    CRangedDocument missing(u"x");
    // The code has a place for an inner field but AddObject is never called, so the two do not
    // match.
    missing.AddField(Field(u"IF \uFFFC").Get(), 0, 1);
    EXPECT_THROW(missing.Export(folder), Korv::CInternalError) << "a U+FFFC without its inner field";

    // Fields nested past 64 levels, as a crafted file can make them, are refused.
    CRangedDocument looped(u"x");
    // The outer field and the 64 added below make 65 levels. The innermost one also has a U+FFFC
    // without a field, which alone would raise the internal error tested above; the expected error
    // shows that the depth is refused first.
    auto outer = Field(u"\uFFFC");
    Quillex::CFieldStorage* inner = outer.Get();
    for (int depth = 0; depth < 64; ++depth)
    {
        auto next = Field(u"\uFFFC");
        inner->AddObject(next.Get());
        // A raw pointer that is used again in the next turn, after "next" has gone out of scope.
        // It stays valid because the parent holds the field.
        inner = next.Get();
    }
    looped.AddField(outer.Get(), 0, 1);
    // The target exists before the export, so the test can tell whether a refused export leaves
    // the earlier file as it was.
    const CUnicodeString target = folder.Write(u"kept.docx", Korv::CString("old"));
    FrameworkTests::ExpectCheck([&] { OXml::ExportDocx(looped.document.Get(), target, 0, nullptr); },
                                Quillex::ERR_QLX_FILE_CORRUPT);
    EXPECT_EQ(FrameworkTests::ReadFile(target).Std(), "old");
}

TEST(WmlRangeExporters, HyperlinkInstructions)
{
    // A plain target is quoted, with a backslash before each quote and backslash inside it. A
    // target that starts with # names a place in the document: the # is dropped and the \l switch
    // is put before the quoted name.
    const struct
    {
        const char16_t* target;
        const char16_t* instruction;
    } cases[] = {
        {u"x.html", u"HYPERLINK \"x.html\""},
        {u"say \"hi\"\\x", u"HYPERLINK \"say \\\"hi\\\"\\\\x\""},
        {u"#name", u"HYPERLINK \\l \"name\""},
        {u"#two words", u"HYPERLINK \\l \"two words\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OXml::CHyperlinkExporter::BuildInstruction(c.target), CUnicodeString(c.instruction)) << CUnicodeString(c.target).ToUtf8();
}

TEST(WmlRangeExporters, HyperlinksAroundTheirRuns)
{
    const CTempFolder folder;
    CRangedDocument link(u"go here");
    // Offsets 3 to 7 cover "here". A hyperlink is written as one w:fldSimple around its runs, not
    // with begin and end marks, and the quotes of the instruction are escaped because it stands in
    // an XML attribute.
    link.document->CreateHyperLink(link.At(3).Get(), link.At(7).Get())->SetTarget(u"x.html");
    EXPECT_EQ(link.Export(folder), "<w:p><w:r><w:t xml:space=\"preserve\">go </w:t></w:r>"
                                   "<w:fldSimple w:instr=\"HYPERLINK &quot;x.html&quot;\"><w:r><w:t>here</w:t></w:r>"
                                   "</w:fldSimple></w:p>");

    CRangedDocument script(u"go here");
    // Only the field is dropped. The text stays, and the range still splits it into two runs at
    // offset 3.
    script.document->CreateHyperLink(script.At(3).Get(), script.At(7).Get())->SetTarget(u"javascript:alert(1)");
    EXPECT_EQ(script.Export(folder),
              "<w:p><w:r><w:t xml:space=\"preserve\">go </w:t></w:r><w:r><w:t>here</w:t></w:r></w:p>")
        << "script links lose the field";
}

TEST(WmlRangeExporters, BookmarkIdsCountThroughTheExport)
{
    const CTempFolder folder;
    CRangedDocument marks(u"xyz");
    // Ids follow the order of writing, starting at 1, and the start and end elements of one
    // bookmark share the same id. The "y" between the two bookmarks belongs to neither.
    marks.document->CreateBookmark(marks.At(0).Get(), marks.At(1).Get(), u"a");
    marks.document->CreateBookmark(marks.At(2).Get(), marks.At(3).Get(), u"b");
    const std::string once = marks.Export(folder);
    EXPECT_EQ(once, "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
                    "<w:r><w:t>y</w:t></w:r><w:bookmarkStart w:id=\"2\" w:name=\"b\"/><w:r><w:t>z</w:t></w:r>"
                    "<w:bookmarkEnd w:id=\"2\"/></w:p>");
    // The same document is written twice, so a count kept in the document or in static state would
    // give ids 3 and 4 here.
    EXPECT_EQ(marks.Export(folder), once) << "a second export counts from 1 again";
}
// A kept drawing on the object character, its text box held by an aux body.
struct CKeptDrawing : CRangedDocument
{
    // The object character is at offset 1, so the drawing covers offsets 1 to 2. The drawing and
    // its text box are tied by name only: "box" is in the object's list of names and in the
    // AuxName attribute of the aux body.
    CKeptDrawing() : CRangedDocument(u"a\uFFFCb")
    {
        Korv::CArray<CUnicodeString> names;
        names.Add(u"box");
        object = new OXml::CObjectAttribute(2, drawing, names);
        document->AddObjectAttribute(Quillex::rangedAttributeName, object.Get(), At(1).Get(), At(2).Get());
        Text::IAuxBody* box = document->GetBody()->CreateAuxBody();
        OXml::SetIntAttribute(7, box, u"ZVK.Qlx.Docx.StoryType");
        OXml::SetStringAttribute(box, u"ZVK.Qlx.Docx.AuxName", u"box");
        box->RemoveAllChildren();
        // The object character at offset 3 has nothing laid over it yet. A test can put an object
        // there, and without one the export writes just "new".
        boxText = DocxTests::AppendParagraph(*document, *box, u"new\uFFFC");
    }
    // The kept XML declares its own namespace because it is held as a separate string. Its "old"
    // text differs from the "new" of the aux body, which shows where the written text comes from.
    const CUnicodeString drawing = CUnicodeString::FromUtf8("<w:drawing xmlns:w='" + DocxTests::wordNamespace +
                                                            "'><w:txbxContent><w:p><w:r><w:t>old</w:t></w:r></w:p>"
                                                            "</w:txbxContent></w:drawing>");
    // Kept as a member so that a test can lay the same object over a second place.
    Korv::CPtr<OXml::CObjectAttribute> object;
    Text::IParagraph* boxText = nullptr;
};

TEST(WmlRangeExporters, KeptDrawingsWithTheirEditedTextBoxes)
{
    const CTempFolder folder;
    CKeptDrawing kept;
    const std::string written = kept.Export(folder);
    EXPECT_NE(written.find("<w:r><w:rPr/><w:drawing"), std::string::npos) << written;
    // The box content comes from the aux body, not from the kept XML, and the closing tags show
    // that the rest of the drawing is still around it.
    EXPECT_NE(written.find("<w:txbxContent><w:p><w:r><w:t>new</w:t></w:r></w:p></w:txbxContent></w:drawing></w:r>"),
              std::string::npos)
        << written;

    // A drawing inside its own text box, as a crafted file can make it, stops the export.
    CKeptDrawing looped;
    auto mark = looped.document->CreatePosition(looped.boxText, 3);
    auto after = looped.document->CreatePosition(looped.boxText, 4);
    looped.document->AddObjectAttribute(Quillex::rangedAttributeName, looped.object.Get(), mark.Get(), after.Get());
    // The macro checks only the type of the exception, so the inner handler checks the error id
    // and throws it on.
    EXPECT_THROW(
        try { looped.Export(folder); } catch (const Korv::CCheckException& e) {
            EXPECT_EQ(e.ErrorId(), CUnicodeString(u"ERR_QLX_FILE_CORRUPT"));
            throw;
        },
        Korv::CCheckException);
}
// By name, the first listed of two bodies of one name, as the scan it replaces answered; read once,
// so a second document is read anew.
TEST(WmlRangeExporters, AuxBodiesFoundByTheirKeptName)
{
    CRangedDocument d(u"text");
    Text::IBody* body = d.document->GetBody();
    Text::IAuxBody* first = body->CreateAuxBody();
    Text::IAuxBody* second = body->CreateAuxBody();
    Text::IAuxBody* other = body->CreateAuxBody();
    OXml::SetStringAttribute(first, OXml::auxNameAttributeName, u"box");
    OXml::SetStringAttribute(second, OXml::auxNameAttributeName, u"box");
    OXml::SetStringAttribute(other, OXml::auxNameAttributeName, u"art");
    // One object serves both documents, so the last check would fail if the names of the first
    // document were still in use for the second.
    OXml::CWmlAuxNames names;
    EXPECT_EQ(names.Find(d.document.Get(), u"box"), first);
    EXPECT_EQ(names.Find(d.document.Get(), u"art"), other);
    EXPECT_EQ(names.Find(d.document.Get(), u"none"), nullptr);
    CRangedDocument another(u"more");
    Text::IAuxBody* there = another.document->GetBody()->CreateAuxBody();
    OXml::SetStringAttribute(there, OXml::auxNameAttributeName, u"box");
    EXPECT_EQ(names.Find(another.document.Get(), u"box"), there);
}

TEST(WmlRangeExporters, StructureElementsAroundBlocks)
{
    const CTempFolder folder;
    CRangedDocument content(u"x");
    Korv::CArray<CUnicodeString> kept;
    // Kept children are whole elements in string form. They are written before the content
    // element, so w:sdtPr comes ahead of w:sdtContent.
    kept.Add(CUnicodeString::FromUtf8("<w:sdtPr xmlns:w='" + DocxTests::wordNamespace + "'><w:alias w:val='a'/></w:sdtPr>"));
    Korv::CPtr<OXml::CStructureRangeAttribute> sdt(new OXml::CStructureRangeAttribute(
        1, 0, u"w:sdt", CXMLAttributes(OXml::WordprocessingMLNamespaces), kept, u"w:sdtContent"));
    // Set on the paragraph itself and not over a range of its characters, so the element encloses
    // the whole w:p.
    content.paragraph->SetAttribute(Quillex::rangedAttributeName, sdt.Get());
    const std::string written = content.Export(folder);
    // Two separate searches leave open what stands between the w:sdtPr tag name and its child,
    // such as the namespace declaration of the kept XML.
    EXPECT_EQ(written.find("<w:sdt><w:sdtPr"), 0u) << written;
    EXPECT_NE(written.find("<w:alias w:val=\"a\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>x</w:t></w:r></w:p>"
                           "</w:sdtContent></w:sdt>"),
              std::string::npos)
        << written;
}
TEST(WmlRangeExporters, KeptRangesKeepTheirIdsAndNewBookmarksCountAboveThem)
{
    const CTempFolder folder;
    CRangedDocument marks(u"xyz");
    const std::string w = "xmlns:w='" + DocxTests::wordNamespace + "'";
    // The comment range covers "y" with id 4, and the kept bookmark below covers "z" with id 9.
    // The new bookmark on "x" has no id until it is written.
    Korv::CPtr<OXml::CCrossLevelRangeAttribute> comment(new OXml::CCrossLevelRangeAttribute(
        1, CUnicodeString::FromUtf8("<w:commentRangeStart " + w + " w:id='4'/>"), u"w:commentRangeEnd", 4));
    marks.document->AddObjectAttribute(Quillex::rangedAttributeName, comment.Get(), marks.At(1).Get(), marks.At(2).Get());
    Korv::CPtr<OXml::CCrossLevelRangeAttribute> kept(new OXml::CCrossLevelRangeAttribute(
        1, CUnicodeString::FromUtf8("<w:bookmarkStart " + w + " w:id='9' w:name='k'/>"), u"w:bookmarkEnd", 9));
    marks.document->AddObjectAttribute(Quillex::rangedAttributeName, kept.Get(), marks.At(2).Get(), marks.At(3).Get());
    marks.document->CreateBookmark(marks.At(0).Get(), marks.At(1).Get(), u"a");
    const std::string written = marks.Export(folder);
    // Counting starts above the comment's 4, so the new bookmark gets 5. The 9 of the kept
    // bookmark does not count, or this would be 10.
    EXPECT_NE(written.find("<w:bookmarkStart w:id=\"5\" w:name=\"a\"/>"), std::string::npos) << written;
    EXPECT_NE(written.find("w:id=\"4\"/><w:r><w:t>y</w:t></w:r><w:commentRangeEnd w:id=\"4\"/>"), std::string::npos)
        << written;
    // The kept bookmark is written second and gets 6 in place of 9. Its start and end elements
    // must change together, or they would no longer form a pair.
    EXPECT_NE(written.find("w:id=\"6\" w:name=\"k\"/><w:r><w:t>z</w:t></w:r><w:bookmarkEnd w:id=\"6\"/>"),
              std::string::npos)
        << "an imported bookmark takes a new id: " << written;
}
} // namespace
