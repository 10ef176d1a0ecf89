// Importing WordprocessingML packages through the filters, checked against what LibreOffice makes
// of the same files and against small hand-made packages.
#include "docx/docxdocumentinfo.h"
#include "docx/docxfilters.h"
#include "docx/docxmainimporter.h"
#include "docx/docxpackage.h"
#include "docx/docxpreviewreader.h"
#include "docx/wmlattributeobjects.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/package.h"
#include "plaintext/plaintextfilter.h"
#include "word/wordstorages.h"

#include "docxtestsupport.h"
#include "importtestsupport.h"
#include "textfiltertestsupport.h"

#include <text/attributedobject.h>
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/list.h>
#include <text/pattern.h>
#include <text/table.h>
#include <text/style.h>
#include <quillex/documentinfo.h>
#include <quillex/errors.h>

#include <korv/filesystem.h>
#include <packwell/ziparchive.h>

#include <gtest/gtest.h>

#include <vector>

#include <string>

namespace
{
using Korv::CUnicodeString;
using FrameworkTests::CTempFolder;
using DocxTests::Import;
using DocxTests::PlainText;
using DocxTests::ReferenceText;
using DocxTests::WritePackage;

// Imports fixtures and small generated packages through the DOCX filters and compares a printed
// form of the resulting document with an expected string: PlainText for the story, Layout for
// tables, Outline for lists, BookmarkAt and FieldsAt for ranges. Packages that break a rule must
// fail with the file-corrupt error or a check exception. CBodyImport goes below the filters and
// leaves the import context open, so a test can look at the state before the document is finished.
// The preview tests read the zip and the flat form of one package, and the document information
// tests ask a hand-built document which bodies belong to a position or page.
TEST(DocxImport, TextEqualsLibreOfficeText)
{
    const auto filter = Quillex::CreateDocxFilter();
    const auto document = Import(*filter, FrameworkTests::Fixture("docx/sample.docx"));
    EXPECT_EQ(PlainText(*document), ReferenceText("docx/sample.txt"));
}

TEST(DocxImport, MainStoryLiesInASectionBlockWithTheKeptPackageAndProperties)
{
    const auto filter = Quillex::CreateDocxFilter();
    const auto document = Import(*filter, FrameworkTests::Fixture("docx/sample.docx"));
    Text::IBody* body = document->GetBody();
    ASSERT_NE(body->GetFirstChild(), nullptr);
    // First and last child being the same means the body holds one block, and the cast below shows
    // that it is not a paragraph: the paragraphs of the story lie inside it.
    EXPECT_EQ(body->GetFirstChild(), body->GetLastChild());
    EXPECT_EQ(dynamic_cast<Text::IParagraph*>(body->GetFirstChild()), nullptr);
    EXPECT_NE(body->GetStyleCollection()->FindStyle(u"Big"), nullptr);
    // The imported package stays with the document as an attribute; the cancel test below relies
    // on the same name to show that nothing was left behind.
    EXPECT_NE(document->GetAttribute(OXml::docxPackageAttributeName), nullptr);
    EXPECT_NE(document->GetAttribute(u"ZVK.Qlx.MetadataInfo"), nullptr);
}

// One body and its expected text. WritePackage puts the content into w:body. What the text looks
// like depends on the test: PlainText ends paragraphs with a line feed, the preview with CR LF,
// and the object test compares a single paragraph without its mark.
struct CBodyCase
{
    const char* name;
    const char* body;
    const char* text;
};

// Inserted runs count as text, deleted and moved-away ones don't. A deleted paragraph mark joins
// its paragraph to the next, so "one" and "two" become "onetwo". Content controls are transparent
// at both levels, and an unknown element goes together with everything inside it.
TEST(DocxImport, RevisionsBreaksAndContentControls)
{
    const CBodyCase cases[] = {
        {"inserted kept, deleted dropped",
         "<w:p><w:ins w:id='1'><w:r><w:t>new</w:t></w:r></w:ins><w:del w:id='2'><w:r><w:delText>old</w:delText></w:r>"
         "</w:del><w:moveFrom><w:r><w:t>gone</w:t></w:r></w:moveFrom></w:p>",
         "new\n"},
        {"deleted mark joins paragraphs",
         "<w:p><w:pPr><w:rPr><w:del w:id='1'/></w:rPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
         "<w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p>",
         "onetwo\nthree\n"},
        {"page break adds no character",
         "<w:p><w:r><w:t>a</w:t><w:br w:type='page'/><w:t>b</w:t><w:tab/><w:t>c</w:t></w:r></w:p>", "ab\tc\n"},
        {"content control at body and run level",
         "<w:sdt><w:sdtContent><w:p><w:sdt><w:sdtContent><w:r><w:t>in</w:t></w:r></w:sdtContent></w:sdt></w:p>"
         "</w:sdtContent></w:sdt>",
         "in\n"},
        {"unknown elements dropped with their content",
         "<w:p><w:r><w:t>x</w:t><w:softHyphen/><w:unknownThing><w:t>no</w:t></w:unknownThing></w:r></w:p>"
         "<w:unknownBlock><w:p><w:r><w:t>no</w:t></w:r></w:p></w:unknownBlock>",
         "x\n"},
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const CBodyCase& c : cases)
    {
        CTempFolder folder;
        const auto document = Import(*filter, WritePackage(folder, c.body));
        // The page break does take a place in the paragraph, as the object test at the end shows
        // with the same content; PlainText just prints nothing for it.
        EXPECT_EQ(PlainText(*document), c.text) << c.name;
    }
}

TEST(DocxImport, DamagedMainPartsFail)
{
    const auto filter = Quillex::CreateDocxFilter();
    CTempFolder folder;
    // An element under w:document outside the body.
    const CUnicodeString stray = WritePackage(folder, "</w:body><w:p/><w:body>", u"stray.docx");
    // WritePackage sets the string inside the body's own tags, so its leading end tag closes the
    // body early and the w:p ends up directly under w:document.
    FrameworkTests::ExpectCheck([&] { Import(*filter, stray); }, Quillex::ERR_QLX_FILE_CORRUPT);
}

TEST(DocxImport, CancelLeavesAnEmptyDocumentAndRaisesTheUserException)
{
    const auto filter = Quillex::CreateDocxFilter();
    FrameworkTests::CRecordingProgress progress(1);
    // The document is made here and not by the Import helper, because it has to be looked at after
    // the exception.
    auto document = FrameworkTests::NewDocument();
    EXPECT_THROW(filter->Import(document.Get(), FrameworkTests::Fixture("docx/sample.docx"), &progress, nullptr),
                 Korv::CUserException);
    // Blocks read before the cancel have to be taken out again, and the package attribute with
    // them.
    EXPECT_EQ(document->GetBody()->GetFirstChild(), nullptr);
    EXPECT_EQ(document->GetAttribute(OXml::docxPackageAttributeName), nullptr);
}

TEST(DocxFilters, DetectTheirOwnFormOnly)
{
    const auto zip = Quillex::CreateDocxFilter();
    const auto flat = Quillex::CreateDocxXmlFilter();
    const CUnicodeString docx = FrameworkTests::Fixture("docx/sample.docx");
    EXPECT_TRUE(zip->CanReadFile(docx));
    EXPECT_FALSE(flat->CanReadFile(docx));
    // A .fodt is a single XML file as well, so being XML is not enough for the flat filter to
    // accept it.
    EXPECT_FALSE(zip->CanReadFile(FrameworkTests::Fixture("docx/sample.fodt")));
    EXPECT_FALSE(flat->CanReadFile(FrameworkTests::Fixture("docx/sample.fodt")));
    Korv::CArray<CUnicodeString> extensions;
    // The entry already there shows that GetExtensions appends: after both calls the array holds
    // "x", "docx" and "xml", in that order.
    extensions.Add(u"x");
    zip->GetExtensions(extensions);
    flat->GetExtensions(extensions);
    ASSERT_EQ(extensions.GetSize(), 3);
    EXPECT_TRUE(extensions[1] == u"docx");
    EXPECT_TRUE(extensions[2] == u"xml");
}
} // namespace

namespace
{
// Depth first, testing the block itself before its children, so an outer table is found before one
// nested in it. Gives null when there is none.
Text::ITable* FirstTable(Text::IBlock* block)
{
    if (auto* table = dynamic_cast<Text::ITable*>(block))
        return table;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        if (Text::ITable* found = FirstTable(child))
            return found;
    return nullptr;
}

// Both strings go into the XML as they are, so they must be well-formed there; the properties may
// be empty.
std::string Cell(const std::string& properties, const std::string& text)
{
    return "<w:tc><w:tcPr>" + properties + "</w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

// The paragraph has no run. When such a cell is merged into the one above, its empty paragraph
// leaves no trace in the layout, as the "a|c" of the vertical chain shows.
std::string EmptyCell(const std::string& properties)
{
    return "<w:tc><w:tcPr>" + properties + "</w:tcPr><w:p/></w:tc>";
}

// Each cell as "text@column,row+columnsxrows", row by row.
std::string Layout(Text::ITable& table)
{
    std::string result;
    // Children of a row that are not cells are passed over by the cast.
    for (Text::IBlock* row = table.GetFirstChild(); row; row = row->GetNext())
        for (Text::IBlock* block = row->GetFirstChild(); block; block = block->GetNext())
            if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
            {
                std::string text;
                for (Text::IBlock* p = cell->GetFirstChild(); p; p = p->GetNext())
                    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(p))
                    {
                        Text::ITextDocument* document = paragraph->GetDocument();
                        const auto start = document->CreatePosition(paragraph, 0);
                        // A paragraph's length includes its mark, so one less gives the bare text.
                        const CUnicodeString t = document->GetTextByLength(start.Get(), paragraph->GetLength() - 1, 0);
                        // The bar parts the paragraphs of one cell; two cells merged into one
                        // print as "a|c".
                        text += t.ToUtf8() + (p->GetNext() ? "|" : "");
                    }
                // Position and span are in grid columns and rows, not a count of cells: after a
                // w:gridBefore of 2 the first cell prints as "a@2,0+1x1".
                const Korv::CPoint at = cell->GetPosition();
                const Korv::CSize span = cell->GetSpan();
                result += text + "@" + std::to_string(at.x) + "," + std::to_string(at.y) + "+" +
                          std::to_string(span.cx) + "x" + std::to_string(span.cy) + " ";
            }
    // The grid's own size closes the line, so columns or rows that no cell starts in still show.
    const Korv::CSize size = table.GetSize();
    return result + "size " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

Korv::CPtr<Text::ITextDocument> NewDocumentWithStyles()
{
    // The context below is given this document's body, and the collection has to be there before
    // content is read into it.
    auto document = FrameworkTests::NewDocument();
    document->GetBody()->CreateStyleCollection();
    return document;
}

// A main part of the given body content read into a fresh document, its context still open.
struct CBodyImport
{
    explicit CBodyImport(const std::string& body)
        : package(WritePackage(folder, body), OXml::CPackage::zipKind), document(NewDocumentWithStyles()),
          context(document->GetBody(), OXml::wmlStoryMain, package, package.GetMainPartRelationships())
    {
        // Goes around the filter: the part is parsed here and the children of w:body are
        // dispatched to the context. Finish is left to the test, since the state before it, or
        // right after it, is what the tests want to see.
        OXml::COXmlFileDocument part(package.GetMainPartPath(), OXml::WordprocessingMLNamespaces, false);
        OXml::DispatchWmlChildren(context, part.GetRoot().GetChild(u"w:body"));
    }

    // Members are initialized in this order, whatever the initializer list says: the package is
    // read from a file in the folder, and the context needs the package and the document. They are
    // destroyed in reverse, so the context goes before what it refers to.
    CTempFolder folder;
    OXml::CDocxPackage package;
    Korv::CPtr<Text::ITextDocument> document;
    OXml::CWmlImportContext context;
};

// The rows go inside one w:tbl, and layout is in the form Layout prints.
struct CTableCase
{
    const char* name;
    std::string rows;
    const char* layout;
};

TEST(DocxTables, CellsArePlacedAndMergedOnTheGrid)
{
    const std::string vRestart = "<w:vMerge w:val='restart'/>";
    // A w:vMerge without a value continues the merge from the row above.
    const std::string vContinue = "<w:vMerge/>";
    // A continuing cell joins the one above only when that cell belongs to a merge and starts at
    // the same column with the same span. So "e" stays alone because the row between has no cell
    // in column 1, and "b" because "a" is two columns wide. Spans of 'x' and '0' count as 1. The
    // grid is as wide as its longest row: spans of 3, 5 and 1+1 give 5x3. A row whose one cell is
    // joined upwards goes, yet the grid keeps its height, so "a" spans 1x2 in a grid of 1x2.
    const CTableCase cases[] = {
        {"grid before",
         "<w:tr><w:trPr><w:gridBefore w:val='2'/></w:trPr>" + Cell("", "a") + Cell("", "b") + "</w:tr>",
         "a@2,0+1x1 b@3,0+1x1 size 4x1"},
        {"rows of different lengths",
         "<w:tr>" + Cell("<w:gridSpan w:val='3'/>", "a") + "</w:tr><w:tr>" + Cell("<w:gridSpan w:val='5'/>", "b") +
             "</w:tr><w:tr>" + Cell("<w:gridSpan w:val='x'/>", "c") + Cell("<w:gridSpan w:val='0'/>", "d") + "</w:tr>",
         "a@0,0+3x1 b@0,1+5x1 c@0,2+1x1 d@1,2+1x1 size 5x3"},
        {"vertical chain",
         "<w:tr>" + Cell(vRestart, "a") + Cell("", "x") + "</w:tr><w:tr>" + EmptyCell(vContinue) + Cell("", "y") +
             "</w:tr><w:tr>" + Cell(vContinue, "c") + Cell("", "z") + "</w:tr>",
         "a|c@0,0+1x3 x@1,0+1x1 y@1,1+1x1 z@1,2+1x1 size 2x3"},
        {"continue without restart and across a gap",
         "<w:tr>" + Cell(vContinue, "a") + Cell(vRestart, "b") + "</w:tr><w:tr>" + Cell("", "c") + "</w:tr><w:tr>" +
             Cell("", "d") + Cell(vContinue, "e") + "</w:tr>",
         "a@0,0+1x1 b@1,0+1x1 c@0,1+1x1 d@0,2+1x1 e@1,2+1x1 size 2x3"},
        {"different column spans stay apart",
         "<w:tr>" + Cell(vRestart + "<w:gridSpan w:val='2'/>", "a") + "</w:tr><w:tr>" + Cell(vContinue, "b") +
             Cell("", "c") + "</w:tr>",
         "a@0,0+2x1 b@0,1+1x1 c@1,1+1x1 size 2x2"},
        {"horizontal merge",
         "<w:tr>" + Cell("<w:hMerge w:val='restart'/>", "a") + EmptyCell("<w:hMerge/>") + Cell("", "b") + "</w:tr>",
         "a@0,0+2x1 b@2,0+1x1 size 3x1"},
        {"a row joined upwards goes",
         "<w:tr>" + Cell(vRestart, "a") + "</w:tr><w:tr>" + EmptyCell(vContinue) + "</w:tr>", "a@0,0+1x2 size 1x2"},
    };
    for (const CTableCase& c : cases)
    {
        // Laid out as the table ends, before the document's normalization rearranges the grid.
        CBodyImport imported("<w:tbl>" + c.rows + "</w:tbl>");
        // Finish comes before the layout is read; no document normalization is run here.
        imported.context.Finish();
        Text::ITable* table = FirstTable(imported.document->GetBody());
        ASSERT_NE(table, nullptr) << c.name;
        EXPECT_EQ(Layout(*table), c.layout) << c.name;
    }
}

// Text goes before the mark of the last paragraph, wherever that paragraph stands and whatever
// follows it: the place a step back from the paragraph's range end would give.
TEST(DocxImportContext, TheEndIsBeforeTheLastParagraphsMark)
{
    // The last paragraph stands at the top level, inside a table cell, and empty after a table. In
    // the third body its length is 1, the mark alone, so the end is at offset 0.
    const std::string bodies[] = {
        "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:tbl><w:tr>" + Cell("", "cell") + "</w:tr></w:tbl>",
        "<w:tbl><w:tr>" + Cell("", "a") + Cell("", "b") + "</w:tr></w:tbl><w:p/>",
    };
    for (const std::string& body : bodies)
        for (const bool withNote : {false, true})
        {
            CBodyImport imported(body);
            OXml::CWmlImportContext& context = imported.context;
            Text::ITextDocument* document = imported.document.Get();
            if (withNote)
            {
                // A later body, as a note makes one: the range's end moves into it.
                auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
                document->GetBody()->CreateAuxBody()->AppendChild(paragraph.Get());
            }
            // Asked while the context is still open, the state in which content is being added.
            const Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
            // Finds the last paragraph independently of the context, by going down the last
            // children. The auxiliary body must not be met on the way, which the comparison with
            // the end's paragraph confirms.
            Text::IBlock* block = document->GetBody();
            while (!dynamic_cast<Text::IParagraph*>(block) && block->GetLastChild())
                block = block->GetLastChild();
            auto* last = dynamic_cast<Text::IParagraph*>(block);
            ASSERT_NE(last, nullptr) << body;
            EXPECT_EQ(end->GetParagraph(), last) << body;
            // A clone is moved, so the range's own end stays where it is. One step back from it is
            // the place before the mark.
            Korv::CPtr<Text::ITextPosition> stepped = last->GetRange()->GetEnd()->Clone();
            stepped->Move(-1, 0);
            EXPECT_TRUE(end->IsEqual(stepped.Get())) << body << (withNote ? " with a note" : "");
            // For "two" the length is 4 with the mark, so the end is at offset 3.
            EXPECT_EQ(end->GetOffset(), last->GetLength() - 1) << body;
            context.Finish();
        }
}

TEST(DocxTables, HugeSpansAndDeepNestingAreRefused)
{
    // Each turn wraps the content in a table, a row and a cell, so 70 turns give tables nested 70
    // deep around a single empty paragraph.
    std::string deep = "<w:p/>";
    for (int i = 0; i < 70; ++i)
        deep = "<w:tbl><w:tr><w:tc>" + deep + "</w:tc></w:tr></w:tbl>";
    // A grid can grow too wide in three ways: one huge span, columns skipped before the first
    // cell, and spans adding up along a row, here 4000 + 4000 = 8000. Refusing them keeps a few
    // bytes of XML from asking for an enormous grid.
    const std::string bodies[] = {
        "<w:tbl><w:tr>" + Cell("<w:gridSpan w:val='2000000000'/>", "a") + "</w:tr></w:tbl>",
        "<w:tbl><w:tr><w:trPr><w:gridBefore w:val='5000'/></w:trPr>" + Cell("", "a") + "</w:tr></w:tbl>",
        "<w:tbl><w:tr>" + Cell("<w:gridSpan w:val='4000'/>", "a") + Cell("<w:gridSpan w:val='4000'/>", "b") +
            "</w:tr></w:tbl>",
        deep,
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const std::string& body : bodies)
    {
        CTempFolder folder;
        const CUnicodeString path = WritePackage(folder, body);
        FrameworkTests::ExpectCheck([&] { Import(*filter, path); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
}
} // namespace

namespace
{
// The single-file form of a zip package, as the package writes it.
CUnicodeString FlatCopy(const CTempFolder& folder, const CUnicodeString& zip)
{
    // The name is fixed, so a folder holds one flat copy at a time.
    const CUnicodeString target = folder.File(u"flat.xml");
    OXml::CPackage package(zip, OXml::CPackage::zipKind);
    package.Save(target, OXml::CPackage::flatKind);
    return target;
}

TEST(DocxImport, FlatFormGivesTheSameTextWithoutDocumentInformation)
{
    CTempFolder folder;
    const CUnicodeString flat = FlatCopy(folder, FrameworkTests::Fixture("docx/sample.docx"));
    const auto filter = Quillex::CreateDocxXmlFilter();
    ASSERT_TRUE(filter->CanReadFile(flat));
    // The same content in its other form: the zip filter must turn it down, so exactly one of the
    // two filters claims the file.
    EXPECT_FALSE(Quillex::CreateDocxFilter()->CanReadFile(flat));
    const auto document = Import(*filter, flat);
    EXPECT_EQ(PlainText(*document), ReferenceText("docx/sample.txt"));
    // The flat import leaves this attribute out, while the zip import below sets it, with the name
    // of its filter.
    EXPECT_EQ(document->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);
    const auto zipped = Import(*Quillex::CreateDocxFilter(), FrameworkTests::Fixture("docx/sample.docx"));
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(zipped->GetAttribute(u"Qlx.DocumentInfo.1"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->GetFilterName() == u"WordDocXFilter");
}

TEST(DocxPreview, TextOfParagraphsRowsAndBreaksUpToTheLimit)
{
    // Paragraphs end in CR LF and a table row adds one more, so "x" and "y" in one row give
    // "x\r\ny\r\n\r\n". A line break is a CR LF too, a page break nothing. Deleted text, field
    // codes and the content of text boxes are left out, though the run around them is read.
    const CBodyCase cases[] = {
        {"two paragraphs", "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>B</w:t></w:r></w:p>", "A\r\nB\r\n"},
        {"deleted mark", "<w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>B</w:t></w:r></w:p>",
         "AB\r\n"},
        {"left out",
         "<w:p><w:r><w:delText>d</w:delText><w:instrText>PAGE</w:instrText><w:t>r</w:t><w:pict><w:txbxContent><w:p><w:r>"
         "<w:t>box</w:t></w:r></w:p></w:txbxContent></w:pict></w:r></w:p>",
         "r\r\n"},
        {"table row", "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>y</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
         "x\r\ny\r\n\r\n"},
        {"breaks", "<w:p><w:r><w:t>a</w:t><w:br w:type='page'/><w:t>b</w:t><w:br/><w:t>c</w:t><w:tab/></w:r></w:p>",
         "ab\r\nc\t\r\n"},
    };
    for (const CBodyCase& c : cases)
    {
        CTempFolder folder;
        const CUnicodeString zip = WritePackage(folder, c.body);
        // 1000 is more than any case needs, so nothing is cut here, and both forms of the package
        // must give the same text.
        EXPECT_EQ(OXml::ReadDocxPreviewText(zip, 1000).ToUtf8(), c.text) << c.name;
        EXPECT_EQ(OXml::ReadDocxXmlPreviewText(FlatCopy(folder, zip), 1000).ToUtf8(), c.text) << c.name;
    }
    CTempFolder folder;
    const CUnicodeString zip = WritePackage(folder, "<w:p><w:r><w:t>0123456789abcdef</w:t></w:r></w:p><w:p/>");
    // The limit counts characters and cuts inside a paragraph: ten of the sixteen letters come
    // back, without the CR LF that would have followed.
    EXPECT_EQ(OXml::ReadDocxPreviewText(zip, 10).ToUtf8(), "0123456789");
    EXPECT_EQ(OXml::ReadDocxXmlPreviewText(FlatCopy(folder, zip), 10).ToUtf8(), "0123456789");
    // A package whose main part is missing.
    EXPECT_EQ(OXml::ReadDocxXmlPreviewText(FrameworkTests::Fixture("docx/sample.fodt"), 10).ToUtf8(), "");
}

TEST(DocxPreview, FlatFormStopsAfterTheMainPart)
{
    // A damaged part after the main part is never parsed.
    const std::string flat =
        "<?xml version='1.0'?><pkg:package xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'>"
        "<pkg:part pkg:name='/word/styles.xml'><pkg:xmlData><x/></pkg:xmlData></pkg:part>"
        "<pkg:part pkg:name='/word/document.xml'><pkg:xmlData>" +
        DocxTests::WordPart("document", "<w:body><w:p><w:r><w:t>T</w:t></w:r></w:p></w:body>") +
        "</pkg:xmlData></pkg:part><pkg:part><broken></pkg:package>";
    CTempFolder folder;
    const CUnicodeString path = DocxTests::WriteFile(folder, u"f.xml", flat);
    // The styles part standing first is passed over, and the main part is recognized by its name.
    // The element left open after it would make a reader fail that went on to the end of the file.
    EXPECT_EQ(OXml::ReadDocxXmlPreviewText(path, 1000).ToUtf8(), "T\r\n");
}
} // namespace

namespace
{
// Stores the number the way the document information looks it up, as a storage object under the
// attribute's name. The local pointer ends with the call, so the object has to hold the storage
// from then on.
void SetStored(Text::IAttributedObject* object, const char16_t* name, int value)
{
    Korv::CPtr<Quillex::CObjectStorage<int>> storage(new Quillex::CObjectStorage<int>(value, true));
    object->SetAttribute(name, storage.Get());
}

TEST(DocxDocumentInfo, PageHeadersFollowThePageWithoutFallback)
{
    const auto document = FrameworkTests::NewDocument();
    auto section = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    document->GetBody()->AppendChild(section.Get());
    auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    section->AppendChild(paragraph.Get());
    // Story and header/footer type are what tells these bodies apart; without both attributes a
    // body can't be taken for the header or footer of a page.
    auto addBody = [&](int story, int type) {
        Text::IAuxBody* body = section->CreateAuxBody();
        SetStored(body, Quillex::docxStoryTypeAttributeName, story);
        SetStored(body, Quillex::docxHeaderFooterTypeAttributeName, type);
        return static_cast<Text::IBlock*>(body);
    };
    const OXml::CDocxDocumentInfo info;
    Text::IBlock* defaultHeader = addBody(OXml::wmlStoryHeader, Quillex::docxHeaderFooterDefault);
    // With just a default header there, page 1 asks for a first-page header and page 2 for an even
    // one. Both get null, since the default doesn't stand in for them; page 3 is odd and gets it.
    EXPECT_EQ(info.GetPageHeader(paragraph.Get(), 1), nullptr);
    EXPECT_EQ(info.GetPageHeader(paragraph.Get(), 2), nullptr);
    EXPECT_EQ(info.GetPageHeader(paragraph.Get(), 3), defaultHeader);
    EXPECT_EQ(info.GetPageFooter(paragraph.Get(), 3), nullptr);
    // The information object made above is asked again after these bodies are added, so its
    // answers have to follow the document.
    Text::IBlock* evenHeader = addBody(OXml::wmlStoryHeader, Quillex::docxHeaderFooterEven);
    Text::IBlock* firstHeader = addBody(OXml::wmlStoryHeader, Quillex::docxHeaderFooterFirst);
    Text::IBlock* footer = addBody(OXml::wmlStoryFooter, Quillex::docxHeaderFooterDefault);
    // Page 1 is the first page, other odd pages take the default header and even ones the even
    // header. 0 counts as even and -1 as odd; as -1 % 2 is -1 in C++, comparing the remainder with
    // 1 would get that one wrong.
    const std::pair<int, Text::IBlock*> pages[] = {{1, firstHeader}, {2, evenHeader},   {3, defaultHeader},
                                                   {4, evenHeader},  {5, defaultHeader}, {0, evenHeader},
                                                   {-1, defaultHeader}};
    for (const auto& [page, header] : pages)
        EXPECT_EQ(info.GetPageHeader(paragraph.Get(), page), header) << page;
    // The question may start from the section block as well as from a paragraph inside it.
    EXPECT_EQ(info.GetPageFooter(section.Get(), 7), footer);
}

// A document whose main body holds one paragraph "ab", and positions in it.
struct CTwoLetters
{
    CTwoLetters()
    {
        // The paragraph is put into the body first, as the position for the text is made in this
        // document. Replacing the empty range at offset 0 inserts the letters.
        document->GetBody()->AppendChild(paragraph.Get());
        const auto start = document->CreatePosition(paragraph.Get(), 0);
        document->ReplaceText(u"ab", start.Get(), start.Get(), nullptr, 0);
    }
    // Lets the tests write at(1) for the position before the "b"; offset 2 is before the paragraph
    // mark.
    Korv::CPtr<Text::ITextPosition> operator()(int offset) const
    {
        return document->CreatePosition(paragraph.Get(), offset);
    }
    // The "b" refers to the footnote of the id.
    void ReferFootnote(int id) const
    {
        // The id alone is not enough, because footnotes and endnotes are numbered separately. So
        // the story is laid over the same character, offsets 1 to 2, in a second attribute.
        Korv::CPtr<Quillex::CObjectStorage<int>> note(new Quillex::CObjectStorage<int>(id, true));
        Korv::CPtr<Quillex::CObjectStorage<int>> story(new Quillex::CObjectStorage<int>(OXml::wmlStoryFootnote, true));
        document->AddObjectAttribute(Quillex::docxNoteIdAttributeName, note.Get(), (*this)(1).Get(), (*this)(2).Get());
        document->AddObjectAttribute(Quillex::docxStoryTypeAttributeName, story.Get(), (*this)(1).Get(), (*this)(2).Get());
    }

    const Korv::CPtr<Text::ITextDocument> document = FrameworkTests::NewDocument();
    const Korv::CPtr<Text::IParagraph> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
};

TEST(DocxDocumentInfo, AnchoredBodiesOfDrawingsAndNotes)
{
    const CTwoLetters at;
    const auto& document = at.document;
    auto named = [&](const char16_t* name) {
        Text::IAuxBody* body = document->GetBody()->CreateAuxBody();
        Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> storage(
            new Quillex::CObjectStorage<CUnicodeString>(CUnicodeString(name), true));
        body->SetAttribute(OXml::auxNameAttributeName, storage.Get());
        return body;
    };
    // Made in the opposite order to the names in the drawing, so that the answer below, box1 then
    // box2, can only follow the drawing's list.
    Text::IAuxBody* second = named(u"box2");
    Text::IAuxBody* first = named(u"box1");
    Korv::CArray<CUnicodeString> names;
    names.Add(u"box1");
    names.Add(u"box2");
    Korv::CPtr<OXml::CObjectAttribute> drawing(new OXml::CObjectAttribute(2, u"<w:drawing/>", names));
    document->AddObjectAttribute(u"ZVK.Qlx.Word.Ranged", drawing.Get(), at(0).Get(), at(1).Get());
    Text::IAuxBody* note = document->GetBody()->CreateAuxBody();
    // The body carries the same pair, id and story, that ReferFootnote puts on the "b"; the two
    // together link them.
    SetStored(note, Quillex::docxNoteIdAttributeName, 7);
    SetStored(note, Quillex::docxStoryTypeAttributeName, OXml::wmlStoryFootnote);
    at.ReferFootnote(7);

    const OXml::CDocxDocumentInfo info;
    // Passed to all three calls without being cleared. The sizes 2, 1 and 0 show that a call
    // replaces what the last one left.
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info.GetAnchoredAuxBodies(at(0).Get(), bodies, nullptr);
    ASSERT_EQ(bodies.GetSize(), 2);
    EXPECT_EQ(bodies[0].Get(), first);
    EXPECT_EQ(bodies[1].Get(), second);
    info.GetAnchoredAuxBodies(at(1).Get(), bodies, nullptr);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(bodies[0].Get(), note);
    // Offset 2 is past both ranges: the end of a range doesn't belong to it.
    info.GetAnchoredAuxBodies(at(2).Get(), bodies, nullptr);
    EXPECT_EQ(bodies.GetSize(), 0);
}

// One information object answers while the document changes under it: each answer follows the
// bodies and their names as they are at the time of asking.
TEST(DocxDocumentInfo, AnchoredBodiesFollowEditsBetweenQuestions)
{
    const CTwoLetters at;
    const auto& document = at.document;
    auto name = [&](Text::IAuxBody* body, const char16_t* text) {
        Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> storage(
            new Quillex::CObjectStorage<CUnicodeString>(CUnicodeString(text), true));
        body->SetAttribute(OXml::auxNameAttributeName, storage.Get());
    };
    auto note = [&](int id) {
        Text::IAuxBody* body = document->GetBody()->CreateAuxBody();
        SetStored(body, Quillex::docxNoteIdAttributeName, id);
        SetStored(body, Quillex::docxStoryTypeAttributeName, OXml::wmlStoryFootnote);
        return body;
    };
    Korv::CArray<CUnicodeString> names;
    names.Add(u"box");
    Korv::CPtr<OXml::CObjectAttribute> drawing(new OXml::CObjectAttribute(2, u"<w:drawing/>", names));
    document->AddObjectAttribute(u"ZVK.Qlx.Word.Ranged", drawing.Get(), at(0).Get(), at(1).Get());
    // Drawing and reference are in place before any of the bodies exists, so a link can't be fixed
    // when the attribute is set; it has to be looked up by name or id.
    at.ReferFootnote(7);

    const OXml::CDocxDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    // Uses the one information object and the one array throughout, and hands out a copy as a
    // vector, so that order and content compare in one go.
    auto answer = [&](int offset) {
        info.GetAnchoredAuxBodies(at(offset).Get(), bodies, nullptr);
        std::vector<Text::IAuxBody*> found;
        for (int i = 0; i < bodies.GetSize(); ++i)
            found.push_back(bodies[i].Get());
        return found;
    };
    Text::IAuxBody* box = document->GetBody()->CreateAuxBody();
    name(box, u"box");
    Text::IAuxBody* seven = note(7);
    EXPECT_EQ(answer(0), std::vector<Text::IAuxBody*>{box});
    EXPECT_EQ(answer(1), std::vector<Text::IAuxBody*>{seven});

    // Renamed away, and another given the name, with no body added or removed.
    Text::IAuxBody* other = note(8);
    // Asked with the body for note 8 already there, so the two renamings that follow are the sole
    // change before the next question. An answer remembered by the number of bodies would still
    // give the old box there.
    EXPECT_EQ(answer(1), std::vector<Text::IAuxBody*>{seven});
    name(box, u"old");
    name(other, u"box");
    EXPECT_EQ(answer(0), std::vector<Text::IAuxBody*>{other});
    // A second note of the id joins; a deleted one leaves.
    Text::IAuxBody* again = note(7);
    // Bodies with the same id come in the order they were made.
    EXPECT_EQ(answer(1), (std::vector<Text::IAuxBody*>{seven, again}));
    document->GetBody()->DeleteAuxBody(seven);
    EXPECT_EQ(answer(1), std::vector<Text::IAuxBody*>{again});
    // Deleted and added in one go: the count is the same, the bodies are not.
    document->GetBody()->DeleteAuxBody(again);
    // One body deleted and one made, with no question in between, so the number of bodies is the
    // same as at the last answer.
    Text::IAuxBody* last = note(7);
    EXPECT_EQ(answer(1), std::vector<Text::IAuxBody*>{last});
    // The body stays and just its id changes; the reference to 7 then finds nothing.
    SetStored(last, Quillex::docxNoteIdAttributeName, 9);
    EXPECT_TRUE(answer(1).empty());
}
} // namespace

namespace
{
// Lists as nested blocks: "L(I(paragraph text) ...)".
std::string Outline(Text::IBlock* block)
{
    std::string result;
    // Blocks that are neither paragraph, list nor item, such as the section block around the
    // story, add nothing of their own and show through their children. A space ends each piece, so
    // one list with one item "a" prints as "L(I(a ) ) ".
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* paragraph = dynamic_cast<Text::IParagraph*>(child))
        {
            Text::ITextDocument* document = paragraph->GetDocument();
            const auto start = document->CreatePosition(paragraph, 0);
            result += document->GetTextByLength(start.Get(), paragraph->GetLength() - 1, 0).ToUtf8() + " ";
        }
        else if (dynamic_cast<Text::IList*>(child))
            result += "L(" + Outline(child) + ") ";
        else if (dynamic_cast<Text::IListItem*>(child))
            result += "I(" + Outline(child) + ") ";
        else
            result += Outline(child);
    }
    return result;
}

// Numbers the paragraph directly, without a style. The level goes in unchecked, since one case
// needs a negative one.
std::string Numbered(const char* text, int numId, int level)
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val='" + std::to_string(level) + "'/><w:numId w:val='" +
           std::to_string(numId) + "'/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

TEST(DocxLists, NumberedParagraphsNestByLevel)
{
    struct CListCase
    {
        const char* name;
        std::string body;
        const char* outline;
    };
    // A deeper list gets an item of its own, next to the one before it and not inside that. A
    // skipped level is filled with a list and an item: "b" at level 2 after "a" at level 0 lies in
    // three lists. numId 0 leaves the paragraph without a list, and level -3 is taken as 0.
    const CListCase cases[] = {
        {"levels 0 1 1 0",
         (Numbered("a", 5, 0) + Numbered("b", 5, 1) + Numbered("c", 5, 1) + Numbered("d", 5, 0)),
         "L(I(a ) I(L(I(b ) I(c ) ) ) I(d ) ) "},
        {"first at level 1", Numbered("a", 5, 1), "L(I(L(I(a ) ) ) ) "},
        {"levels 0 then 2", (Numbered("a", 5, 0) + Numbered("b", 5, 2)),
         "L(I(a ) I(L(I(L(I(b ) ) ) ) ) ) "},
        {"an unnumbered paragraph ends the list; numId 0 is none; level clamped",
         (Numbered("a", 5, 0) + "<w:p><w:r><w:t>x</w:t></w:r></w:p>" + Numbered("b", 0, 0) + Numbered("c", 5, -3))
             ,
         "L(I(a ) ) x b L(I(c ) ) "},
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const CListCase& c : cases)
    {
        CTempFolder folder;
        const auto document = Import(*filter, WritePackage(folder, c.body));
        EXPECT_EQ(Outline(document->GetBody()), c.outline) << c.name;
    }
}

TEST(DocxNotes, EachItemIsImportedOnceHoweverOftenItIsReferenced)
{
    // One letter, then 2000 references to note 2 and one to note 3, which sit at offsets 1 to 2000
    // and 2001.
    std::string body = "<w:p><w:r><w:t>a</w:t></w:r>";
    for (int i = 0; i < 2000; ++i)
        body += "<w:r><w:footnoteReference w:id='2'/></w:r>";
    body += "<w:r><w:footnoteReference w:id='3'/></w:r></w:p>";
    // Note 3 itself refers to note 2, so the rule of one import for each note has to hold across
    // stories as well.
    const std::string footnotes = "<w:footnote w:id='2'><w:p><w:r><w:t>note two</w:t></w:r></w:p></w:footnote>"
                                  "<w:footnote w:id='3'><w:p><w:r><w:footnoteReference w:id='2'/><w:t>three</w:t>"
                                  "</w:r></w:p></w:footnote>";
    CTempFolder folder;
    const auto document = Import(*Quillex::CreateDocxFilter(), WritePackage(folder, body, u"n.docx", footnotes));
    Text::IBody* main = document->GetBody();
    // Two bodies for 2002 references: a note is imported at its first reference and found again at
    // the others.
    ASSERT_EQ(main->GetAuxBodyCount(), 2);
    const std::pair<int, const char*> expected[] = {{2, "note two"}, {3, "three"}};
    for (int i = 0; i < 2; ++i)
    {
        Text::IAuxBody* aux = main->GetAuxBody(i);
        int id = 0;
        int story = 0;
        ASSERT_TRUE(Quillex::TryGetStoredValue(aux, Quillex::docxNoteIdAttributeName, id));
        ASSERT_TRUE(Quillex::TryGetStoredValue(aux, Quillex::docxStoryTypeAttributeName, story));
        EXPECT_EQ(id, expected[i].first);
        EXPECT_EQ(story, OXml::wmlStoryFootnote);
        // For note 3 this is "three" alone: the reference inside the note leaves no character in
        // its text.
        EXPECT_EQ(Outline(aux), std::string(expected[i].second) + " ");
    }
    // Every reference keeps its character, and the document information finds the one body.
    const OXml::CDocxDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    Text::IParagraph* paragraph = OXml::FindLastParagraph(main);
    // Near the end of the references to note 2, far from the one at which the note was imported;
    // the answer must still be the first body.
    const auto last = document->CreatePosition(paragraph, 1999);
    info.GetAnchoredAuxBodies(last.Get(), bodies, nullptr);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(bodies[0].Get(), main->GetAuxBody(0));
    // The letter, 2001 references of one character each, and the mark: 2003.
    EXPECT_EQ(paragraph->GetLength(), 1 + 2001 + 1);
    // A reference to an item the part lacks.
    const CUnicodeString missing =
        WritePackage(folder, "<w:p><w:r><w:footnoteReference w:id='9'/></w:r></w:p>", u"m.docx", footnotes);
    // A note that isn't in the part makes the file corrupt; the reference is not just dropped.
    FrameworkTests::ExpectCheck([&] { Import(*Quillex::CreateDocxFilter(), missing); }, Quillex::ERR_QLX_FILE_CORRUPT);
}
} // namespace

namespace
{
// The text of the bookmark at the offset of the body's last paragraph, or "none".
std::string BookmarkAt(Text::ITextDocument& document, int offset)
{
    // The last paragraph is taken, so a case may have other content before the one it asks about.
    Text::IParagraph* paragraph = OXml::FindLastParagraph(document.GetBody());
    const auto position = document.CreatePosition(paragraph, offset);
    Text::IBookmark* bookmark = document.GetBookmark(position.Get());
    if (!bookmark)
        return "none";
    // The text comes from the bookmark's whole range, not from the offset asked about, so a
    // bookmark that covers too much or too little shows in the result.
    const Korv::CPtr<Text::ITextRange> range = bookmark->GetRange();
    return bookmark->GetName().ToUtf8() + "=" + document.GetText(range->GetStart(), range->GetEnd(), 0).ToUtf8();
}

std::string TextRun(const char* text)
{
    return std::string("<w:r><w:t>") + text + "</w:t></w:r>";
}

TEST(DocxRanges, BookmarksCoverTheTextBetweenStartAndEnd)
{
    struct CRangeCase
    {
        const char* name;
        std::string body;
        int offset;
        const char* bookmark;
    };
    // Starts and ends are paired by kind and id: the end of comment 1 leaves bookmark 1 open, and
    // it goes on to cover "ab". An empty bookmark gets the object character U+FFFC, whose UTF-8
    // bytes are expected here, to have something to cover. Of two bookmarks with one name the
    // first stays, so there is none over the "b". A start before the first paragraph waits for
    // that paragraph's text.
    const CRangeCase cases[] = {
        {"inside a paragraph",
         "<w:p>" + TextRun("a") + "<w:bookmarkStart w:id='1' w:name='bm'/>" + TextRun("b") + "<w:bookmarkEnd w:id='1'/>" +
             TextRun("c") + "</w:p>",
         1, "bm=b"},
        {"empty gets a character", "<w:p>" + TextRun("a") + "<w:bookmarkStart w:id='1' w:name='e'/><w:bookmarkEnd w:id='1'/></w:p>",
         1, "e=\xEF\xBF\xBC"},
        {"the second of one name is not made",
         "<w:p><w:bookmarkStart w:id='1' w:name='x'/>" + TextRun("a") + "<w:bookmarkEnd w:id='1'/>" +
             "<w:bookmarkStart w:id='2' w:name='x'/>" + TextRun("b") + "<w:bookmarkEnd w:id='2'/></w:p>",
         1, "none"},
        {"an end of another name does not close it",
         "<w:p><w:commentRangeStart w:id='1'/><w:bookmarkStart w:id='1' w:name='k'/>" + TextRun("a") +
             "<w:commentRangeEnd w:id='1'/>" + TextRun("b") + "<w:bookmarkEnd w:id='1'/></w:p>",
         1, "k=ab"},
        {"one before the first paragraph makes no paragraph of its own",
         "<w:bookmarkStart w:id='1' w:name='top'/><w:p>" + TextRun("a") + "</w:p><w:bookmarkEnd w:id='1'/>", 0,
         "top=a"},
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const CRangeCase& c : cases)
    {
        CTempFolder folder;
        const auto document = Import(*filter, WritePackage(folder, c.body));
        EXPECT_EQ(BookmarkAt(*document, c.offset), c.bookmark) << c.name;
    }
}

TEST(DocxRanges, ManyUnmatchedStartsAndAMissingIdAreHandled)
{
    std::string body = "<w:p>";
    // The ends are numbered from 1000000, so none meets its start. The number of open starts grows
    // to 20000, and each end is looked up among them in vain.
    for (int i = 0; i < 20000; ++i)
        body += "<w:commentRangeStart w:id='" + std::to_string(i) + "'/><w:commentRangeEnd w:id='" +
                std::to_string(i + 1000000) + "'/>";
    body += TextRun("a") + "</w:p>";
    CTempFolder folder;
    const auto document = Import(*Quillex::CreateDocxFilter(), WritePackage(folder, body));
    // Neither the unmatched starts nor the unmatched ends add text or fail the import.
    EXPECT_EQ(PlainText(*document), "a\n");
    const CUnicodeString noId = WritePackage(folder, "<w:p><w:bookmarkStart w:name='n'/></w:p>", u"noid.docx");
    // Without an id a start could never be paired, so here the import fails, unlike for an id that
    // merely has no partner.
    EXPECT_THROW(Import(*Quillex::CreateDocxFilter(), noId), Korv::CCheckException);
}
} // namespace

namespace
{
TEST(DocxHyperlinks, TargetsFromRelationshipsAndAnchors)
{
    struct CLinkCase
    {
        const char* name;
        std::string body;
        const char* target; // null: no link
    };
    // An anchor becomes "#" and its name. With neither anchor nor relationship the link is still
    // made, with the bare "#". A hyperlink without runs has no characters to lie on, so none is
    // made, and the "a" after it must not be taken in.
    const CLinkCase cases[] = {
        {"anchor", "<w:p><w:hyperlink w:anchor='top'><w:r><w:t>a</w:t></w:r></w:hyperlink></w:p>", "#top"},
        {"neither", "<w:p><w:hyperlink><w:r><w:t>a</w:t></w:r></w:hyperlink></w:p>", "#"},
        {"no text", "<w:p><w:hyperlink w:anchor='top'/><w:r><w:t>a</w:t></w:r></w:p>", nullptr},
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const CLinkCase& c : cases)
    {
        CTempFolder folder;
        const auto document = Import(*filter, WritePackage(folder, c.body));
        Text::IParagraph* paragraph = OXml::FindLastParagraph(document->GetBody());
        const auto position = document->CreatePosition(paragraph, 0);
        Text::IHyperLink* link = document->GetHyperLink(position.Get());
        // The position is before the "a", so null here also shows that the empty link did not
        // spread to the text behind it.
        if (!c.target)
        {
            EXPECT_EQ(link, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(link, nullptr) << c.name;
        EXPECT_EQ(link->GetTarget().ToUtf8(), c.target) << c.name;
        EXPECT_EQ(PlainText(*document), "a\n") << c.name;
    }
    // An r:id the part's relationships lack.
    CTempFolder folder;
    const CUnicodeString path =
        WritePackage(folder, "<w:p><w:hyperlink r:id='rId77' xmlns:r='http://schemas.openxmlformats.org/"
                             "officeDocument/2006/relationships'><w:r><w:t>a</w:t></w:r></w:hyperlink></w:p>");
    // The id names a relationship the part doesn't have. Its target can't be known, so the file is
    // refused rather than read without the link.
    FrameworkTests::ExpectCheck([&] { Import(*filter, path); }, Quillex::ERR_QLX_FILE_CORRUPT);
}
} // namespace

namespace
{
// The fields over the characters of the last paragraph: "code=result" each, in attach order.
std::string FieldsAt(Text::ITextDocument& document, int offset)
{
    Text::IParagraph* paragraph = OXml::FindLastParagraph(document.GetBody());
    const auto position = document.CreatePosition(paragraph, offset);
    // The pattern at a position holds the attributes lying over the character there, so
    // overlapping fields would all be found in one go.
    const auto pattern = document.GetAttributePatternAt(position.Get());
    std::vector<Korv::CPtr<Korv::IObject>> values;
    pattern->GetObjectAttributeValues(values, u"ZVK.Qlx.Word.Ranged");
    std::string result;
    // Drawings and other kept elements lie under the same attribute name as fields, so the cast
    // picks out the fields.
    for (const auto& value : values)
        if (auto* field = dynamic_cast<Quillex::CFieldStorage*>(value.Get()))
            result += field->code.ToUtf8() + "=" + field->result.ToUtf8() + " ";
    return result;
}

// A complex field is a run of such marks, begin, separate and end, with the code between the first
// two and the result between the last two.
std::string FieldChar(const char* type)
{
    return std::string("<w:r><w:fldChar w:fldCharType='") + type + "'/></w:r>";
}

std::string Instr(const char* code)
{
    return std::string("<w:r><w:instrText>") + code + "</w:instrText></w:r>";
}

TEST(DocxFields, CodesResultsAndNesting)
{
    struct CFieldCase
    {
        const char* name;
        std::string body;
        const char* text;
        const char* fields; // at offset 0
    };
    // The result is ordinary text in the paragraph and the stored result stays empty, hence "PAGE=
    // " beside the text "3". A field without a result is still found at offset 0. A field nested
    // in a code is one U+FFFC in the outer code, so its own code doesn't mix in, and a tab in the
    // code is kept. Code text outside a field is read as plain text.
    const CFieldCase cases[] = {
        {"complex", "<w:p>" + FieldChar("begin") + Instr("PAGE") + FieldChar("separate") + "<w:r><w:t>3</w:t></w:r>" +
                        FieldChar("end") + "</w:p>",
         "3\n", "PAGE= "},
        {"empty result", "<w:p>" + FieldChar("begin") + Instr("DATE") + FieldChar("end") + "</w:p>", "\n", "DATE= "},
        {"nested in the code",
         "<w:p>" + FieldChar("begin") + Instr("IF ") + FieldChar("begin") + Instr("PAGE") + FieldChar("end") +
             FieldChar("separate") + "<w:r><w:t>x</w:t></w:r>" + FieldChar("end") + "</w:p>",
         "x\n", "IF \xEF\xBF\xBC= "},
        {"code outside a field is text", "<w:p>" + Instr("TEXT") + "</w:p>", "TEXT\n", ""},
        {"tab in the code",
         "<w:p>" + FieldChar("begin") + Instr("PAGE") + "<w:r><w:tab/></w:r>" + Instr("\\* MERGEFORMAT") +
             FieldChar("separate") + "<w:r><w:t>3</w:t></w:r>" + FieldChar("end") + "</w:p>",
         "3\n", "PAGE\t\\* MERGEFORMAT= "},
        {"simple", "<w:p><w:fldSimple w:instr='NUMPAGES'><w:r><w:t>9</w:t></w:r></w:fldSimple></w:p>", "9\n",
         "NUMPAGES= "},
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const CFieldCase& c : cases)
    {
        CTempFolder folder;
        const auto document = Import(*filter, WritePackage(folder, c.body));
        EXPECT_EQ(PlainText(*document), c.text) << c.name;
        EXPECT_EQ(FieldsAt(*document, 0), c.fields) << c.name;
    }
    CTempFolder folder;
    const CUnicodeString bad = WritePackage(folder, "<w:p>" + FieldChar("middle") + "</w:p>");
    // 'middle' is none of the three marks of a field, and guessing would put code into the text or
    // text into the code, so the import fails.
    FrameworkTests::ExpectCheck([&] { Import(*filter, bad); }, Quillex::ERR_QLX_FILE_CORRUPT);
}
} // namespace

namespace
{
TEST(DocxObjects, KeptElementsStandAsOneCharacterOrAnEmptyParagraph)
{
    // The elements have no text of their own, so U+FFFC stands for each of them: two date parts
    // give two characters. In "a", page break, "b" it holds the place between the letters.
    const CBodyCase cases[] = {
        {"page break", "<w:p><w:r><w:t>a</w:t><w:br w:type='page'/><w:t>b</w:t></w:r></w:p>", "a\xEF\xBF\xBC" "b"},
        {"short month among the date parts", "<w:p><w:r><w:monthShort/><w:dayLong/></w:r></w:p>",
         "\xEF\xBF\xBC\xEF\xBF\xBC"},
        {"math in a paragraph", "<w:p><w:oMath/></w:p>", "\xEF\xBF\xBC"},
    };
    const auto filter = Quillex::CreateDocxFilter();
    for (const CBodyCase& c : cases)
    {
        CTempFolder folder;
        const auto document = Import(*filter, WritePackage(folder, c.body));
        Text::IParagraph* paragraph = OXml::FindLastParagraph(document->GetBody());
        const auto start = document->CreatePosition(paragraph, 0);
        const CUnicodeString text = document->GetTextByLength(start.Get(), paragraph->GetLength() - 1, 0);
        EXPECT_EQ(text.ToUtf8(), c.text) << c.name;
        // The first object character; in the case with two of them the second is covered by the
        // text comparison alone.
        const auto object = document->CreatePosition(paragraph, static_cast<int>(text.Std().find(u'\uFFFC')));
        const auto pattern = document->GetAttributePatternAt(object.Get());
        std::vector<Korv::CPtr<Korv::IObject>> values;
        pattern->GetObjectAttributeValues(values, u"ZVK.Qlx.Word.Ranged");
        // One attached object for the character: it is the element kept, and a second one would
        // mean it had been taken in twice.
        EXPECT_EQ(values.size(), 1u) << c.name;
    }
    CTempFolder folder;
    // Directly under w:tbl there is no paragraph for a character to stand in, so the same element
    // that is kept in a paragraph makes the file corrupt here.
    const CUnicodeString inTable = WritePackage(folder, "<w:tbl><w:oMath/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>");
    FrameworkTests::ExpectCheck([&] { Import(*filter, inTable); }, Quillex::ERR_QLX_FILE_CORRUPT);
}
} // namespace
