// Export back into the kept package: an unchanged document keeps every other part byte for byte
// and reads back the same; edits of strings, numbers, a table header and a comment show.
#include "docx/docxfilters.h"
#include "odf/odffilters.h"
#include "rtf/rtffilter.h"
#include "xlsx/sharedstringsexporter.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxdocumentinfo.h"
#include "xlsx/xlsxfilter.h"
#include "xlsx/xlsxtools.h"

#include "docxtestsupport.h"
#include "textfiltertestsupport.h"
#include "xlsxtestsupport.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <gtest/gtest.h>


namespace
{
using namespace XlsxTests;

// Imports a workbook, exports the resulting document into a new package, and then judges that
// package in two ways. The package's entries are searched or compared as text or bytes, and the
// package is imported again so that cell texts, spans and comments can be held against the first
// document. Small helpers reach a cell by its sheet reference, overwrite its text and fetch one
// entry of a zip. Two tests also ask outside programs, openpyxl and LibreOffice, to read the
// result, and skip that part when the program gives no output.
Text::ITable* Table(Text::ITextDocument& document, int index)
{
    return Tables(document).at(static_cast<size_t>(index));
}

Text::ITableCell* CellAt(Text::ITable* table, const char* ref)
{
    return SheetCell(table, ref);
}

std::string Text(Text::IBlock* block)
{
    return TextOf(block);
}

// Replaces a cell's or body's text (its first paragraph's) with the text given.
void SetText(Text::IBlock* block, const CUnicodeString& text)
{
    // Goes down through first children until a paragraph is met, so a table cell, a comment body
    // or a paragraph itself can be passed. Later paragraphs of the block stay as they are.
    Text::IBlock* paragraph = block;
    while (paragraph && !dynamic_cast<Text::IParagraph*>(paragraph))
        paragraph = paragraph->GetFirstChild();
    // A failed ASSERT leaves only this helper, not the calling test, so the caller's own checks
    // still run after it.
    ASSERT_TRUE(paragraph);
    auto* p = dynamic_cast<Text::IParagraph*>(paragraph);
    Text::ITextDocument* document = block->GetDocument();
    Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(p, 0);
    // The range ends one short of the paragraph's length, which keeps its closing character out of
    // the replacement. For a paragraph of length 5, positions 0 to 4 are replaced.
    Korv::CPtr<Text::ITextPosition> end = document->CreatePosition(p, p->GetLength() - 1);
    document->ReplaceText(text, start.Get(), end.Get(), nullptr, 0);
}

std::string Entry(const CUnicodeString& path, const std::string& name, bool compressed = false)
{
    const auto entries = DocxTests::ZipEntries(path, compressed);
    const auto found = entries.find(name);
    return found == entries.end() ? std::string("<none>") : found->second;
}

TEST(XlsxExportTest, UnchangedExportKeepsOtherPartsAndValues)
{
    CTempFolder folder;
    const CUnicodeString source = FrameworkTests::Fixture("xlsx/sample.xlsx");
    auto document = ImportXlsx(source);
    const CUnicodeString target = folder.File(u"out.xlsx");
    auto filter = Quillex::CreateXlsxFilter();
    // The argument is the name of the filter a document came from. "XlsxFilter" is what this
    // filter's own GetName returns, so only documents it imported itself are shown to be accepted,
    // and those of the older format are not.
    EXPECT_TRUE(filter->CanExportDocumentFrom(u"XlsxFilter"));
    EXPECT_FALSE(filter->CanExportDocumentFrom(u"XlsFilter"));
    filter->Export(document.Get(), target, nullptr, nullptr);

    // Both packages are read in compressed form, so a part that was unpacked and packed again
    // could differ here even with the same content. That makes the check stricter than comparing
    // texts.
    const auto before = DocxTests::ZipEntries(source, true);
    const auto after = DocxTests::ZipEntries(target, true);
    for (const auto& [name, bytes] : before)
    {
        // These parts may be written anew by the export, so their bytes are not compared.
        // Relationship parts are matched anywhere in the name because they lie at several depths,
        // such as the package root and beside the worksheets. If the export starts to rewrite
        // another part, it has to be listed here.
        if (name.starts_with("xl/worksheets/") || name == "xl/sharedStrings.xml" || name == "xl/workbook.xml" ||
            name.starts_with("xl/comments") || name.starts_with("xl/tables/") || name.starts_with("xl/drawings/") ||
            name == "[Content_Types].xml" || name.find("_rels/") != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        // Must be an ASSERT: at() on the next line throws for a name the export has dropped, and
        // the trace would then not say which expectation failed.
        ASSERT_TRUE(after.count(name));
        EXPECT_EQ(after.at(name), bytes);
    }
    // The kept worksheet children come back as they were.
    const std::string sheet = Entry(target, "xl/worksheets/sheet1.xml");
    for (const char* kept : {"<cols>", "conditionalFormatting", "<tableParts"})
        EXPECT_NE(sheet.find(kept), std::string::npos) << kept;
    std::string::size_type at = 0;
    int conditional = 0;
    // Moving on by one character keeps the next search from finding the same element again, which
    // would loop forever. The opening bracket in the search text keeps closing tags out of the
    // count.
    while ((at = sheet.find("<conditionalFormatting", at)) != std::string::npos)
        ++conditional, ++at;
    EXPECT_EQ(conditional, 2);

    // What the export holds reads back as the source did.
    auto back = ImportXlsx(target);
    for (const char* ref : {"A1", "B2", "C2", "D2", "A3", "C3", "A6", "A7"})
    {
        SCOPED_TRACE(ref);
        ASSERT_TRUE(CellAt(Table(*back, 0), ref));
        // The expected text comes from the first import and not from literals, so this test
        // follows changes of the fixture as long as the listed cells exist.
        EXPECT_EQ(Text(CellAt(Table(*back, 0), ref)), Text(CellAt(Table(*document, 0), ref)));
    }
    // A span of 2 by 2 at D2 is the merged range D2:E3, so the merge has survived both the export
    // and the second import.
    EXPECT_EQ(CellAt(Table(*back, 0), "D2")->GetSpan(), Korv::CSize(2, 2));
    EXPECT_EQ(OXml::CXlsxDocumentInfo().GetSheetName(Table(*back, 1)).ToUtf8(), "Notes");
    // Exporting twice gives equal shared strings.
    const CUnicodeString again = folder.File(u"again.xlsx");
    // Uses the same document and filter again. A first export that changed the document or left
    // numbering behind in the filter would give the strings another order or count here.
    filter->Export(document.Get(), again, nullptr, nullptr);
    EXPECT_EQ(Entry(again, "xl/sharedStrings.xml"), Entry(target, "xl/sharedStrings.xml"));
}

// The references that let other writers find a cell's comment leave no trace in the workbook:
// the sheet and its shared strings come out as those of the same workbook read without its
// comments, also for comments on a linked cell, on a repeated string and on a cell the sheet
// has no element for.
TEST(XlsxExportTest, CommentReferencesStayOutOfTheCells)
{
    CTempFolder folder;
    CParts parts = DocxTests::ZipEntries(FrameworkTests::Fixture("xlsx/sample.xlsx"), false);
    const std::string list = "<commentList>";
    std::string& comments = parts.at("xl/comments/comment1.xml");
    ASSERT_NE(comments.find(list), std::string::npos);
    // The new comments go directly behind the opening tag, ahead of those already in the list.
    // Their authorId values are indexes into the authors list of the same part, so 0 and 1 need
    // two authors there.
    comments.insert(comments.find(list) + list.size(),
                    "<comment ref=\"A2\" authorId=\"0\"><text><t>linked</t></text></comment>"
                    "<comment ref=\"C4\" authorId=\"1\"><text><t>blank</t></text></comment>");
    std::string& sheet = parts.at("xl/worksheets/sheet1.xml");
    const std::string south = "<c r=\"A3\" t=\"inlineStr\"><is><t>South</t></is></c>";
    ASSERT_NE(sheet.find(south), std::string::npos);
    // A count of 0 makes this replace an insertion. Row 5 has to stand before row 6, as the import
    // refuses rows out of order. A5 repeats the text of A3, so one string is used by two cells.
    sheet.replace(sheet.find("<row r=\"6\">"), 0, "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>South</t></is></c></row>");
    // Written before the relationship is cut out below, since both packages come from the same map
    // of parts. The second differs from this one only in that relationship.
    const CUnicodeString commented = WritePackage(folder, parts, u"commented.xlsx");
    std::string& relationships = parts.at("xl/worksheets/_rels/sheet1.xml.rels");
    const size_t comment = relationships.find("<Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\"");
    ASSERT_NE(comment, std::string::npos);
    // Erases from the start of the element through its "/>", which is why 2 is added. An element
    // starting at 100 whose "/>" is at 180 loses 82 characters. The comments part itself stays in
    // the package, but nothing leads the import to it any more.
    relationships.erase(comment, relationships.find("/>", comment) + 2 - comment);
    const CUnicodeString plain = WritePackage(folder, parts, u"plain.xlsx");

    const CUnicodeString fromCommented = folder.File(u"commented-out.xlsx");
    const CUnicodeString fromPlain = folder.File(u"plain-out.xlsx");
    // The imported document is a temporary that lives to the end of the whole statement, so the
    // raw pointer from Get() stays valid while Export runs.
    Quillex::CreateXlsxFilter()->Export(ImportXlsx(commented).Get(), fromCommented, nullptr, nullptr);
    Quillex::CreateXlsxFilter()->Export(ImportXlsx(plain).Get(), fromPlain, nullptr, nullptr);
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"})
        EXPECT_EQ(Entry(fromCommented, part), Entry(fromPlain, part)) << part;
    // Equal sheets alone would also result if the comments had been lost, so the comments part is
    // checked for the two added texts and two others.
    const std::string written = Entry(fromCommented, "xl/comments/comment1.xml");
    for (const char* text : {"linked", "blank", "checked", "net of tax"})
        EXPECT_NE(written.find(text), std::string::npos) << text;
}

// The text writers give a cell's comment its author.
TEST(XlsxExportTest, CommentsReachTheTextWritersWithTheirAuthors)
{
    CTempFolder folder;
    auto document = ImportXlsx(FrameworkTests::Fixture("xlsx/sample.xlsx"));
    const CUnicodeString rtf = folder.File(u"out.rtf"), docx = folder.File(u"out.docx"), odt = folder.File(u"out.odt");
    Quillex::CreateRtfFilter()->Export(document.Get(), rtf, nullptr, nullptr);
    Quillex::CreateDocxFilter()->Export(document.Get(), docx, nullptr, nullptr);
    Quillex::CreateOdtFilter()->Export(document.Get(), odt, nullptr, nullptr);
    // RTF is one plain file, while docx and odt are zip packages whose comments sit in the named
    // entries. The order here has to match the rows of forms, because the loop below pairs them by
    // index.
    const std::string written[] = {FrameworkTests::ReadFile(rtf).Std(), Entry(docx, "word/comments.xml"),
                                   Entry(odt, "content.xml")};
    const char* const forms[][2] = {{"{\\*\\atnauthor Ann}", "{\\*\\atnauthor Bob}"},
                                    {"w:author=\"Ann\"", "w:author=\"Bob\""},
                                    {"<dc:creator>Ann</dc:creator>", "<dc:creator>Bob</dc:creator>"}};
    for (size_t i = 0; i < std::size(written); ++i)
        for (const char* form : forms[i])
            EXPECT_NE(written[i].find(form), std::string::npos) << form;
}

TEST(XlsxExportTest, EditsShow)
{
    CTempFolder folder;
    auto document = ImportXlsx(FrameworkTests::Fixture("xlsx/sample.xlsx"));
    Text::ITable* table = Table(*document, 0);
    SetText(CellAt(table, "A2"), u"Nord");      // a shared string
    SetText(CellAt(table, "B3"), u"n/a");       // a number
    SetText(CellAt(table, "B1"), u"Net\u2028Sales"); // the table part's header
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    OXml::CXlsxDocumentInfo().GetBlockAuxBodies(CellAt(table, "A3"), bodies);
    // The array is indexed on the next line, so a count other than one has to end the test here.
    ASSERT_EQ(bodies.GetSize(), 1);
    SetText(bodies[0].Get(), u"rechecked");
    const CUnicodeString target = folder.File(u"edited.xlsx");
    Quillex::CreateXlsxFilter()->Export(document.Get(), target, nullptr, nullptr);

    auto back = ImportXlsx(target);
    Text::ITable* read = Table(*back, 0);
    EXPECT_EQ(Text(CellAt(read, "A2")), "Nord");
    EXPECT_EQ(Text(CellAt(read, "B3")), "n/a");
    EXPECT_EQ(Text(CellAt(read, "B2")), "1200"); // unedited: value kept
    // The array still holds the body of the first document. The call replaces the content and does
    // not append, otherwise the size would now be 2.
    OXml::CXlsxDocumentInfo().GetBlockAuxBodies(CellAt(read, "A3"), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(Text(bodies[0].Get()), "rechecked");
    bodies.RemoveAll(); // before the documents go
    // The line separator typed into B1 is written as the escape _x000a_ in the table's column
    // name. "Net", separator, "Sales" therefore becomes Net_x000a_Sales, and the name still agrees
    // with the header cell.
    EXPECT_NE(Entry(target, "xl/tables/table1.xml").find("name=\"Net_x000a_Sales\""), std::string::npos);
    // The edited number keeps its style but no longer its value.
    const std::string sheet = Entry(target, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.find("<v>800.5</v>"), std::string::npos);

    // openpyxl reads the same, when it is there.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
        "print(ws['A2'].value, ws['B3'].value, ws['B2'].value, ws['A3'].comment.text, "
        "ws.tables['Sales'].tableColumns[1].name.replace(chr(10), '|'), sep=';')\" " + target.ToUtf8());
    // Stands last because GTEST_SKIP returns from the test. The checks above have run by then,
    // whether or not Python is there.
    if (out.empty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    EXPECT_EQ(out, "Nord;n/a;1200;rechecked;Net|Sales\n");
}

TEST(XlsxExportTest, LibreOfficeReadsTheExportAsTheSource)
{
    if (CommandOutput("soffice --version").empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    CTempFolder folder;
    auto document = ImportXlsx(FrameworkTests::Fixture("xlsx/calc.xlsx"));
    const CUnicodeString target = folder.File(u"calc.xlsx");
    // The converter names its result after its input, so calc.xlsx gives the calc.csv that is read
    // below. Another target name would need another name there too.
    Quillex::CreateXlsxFilter()->Export(document.Get(), target, nullptr, nullptr);
    // A profile of its own, so that parallel runs do not meet.
    CommandOutput("soffice -env:UserInstallation=file://" + folder.Path().ToUtf8() + "/profile --headless --convert-to csv --outdir " +
                  folder.Path().ToUtf8() + " " + target.ToUtf8());
    // The expected csv is the same fixture that the import tests compare cell texts with.
    // Comparing whole files also covers separators, quoting and the number of rows.
    EXPECT_EQ(FrameworkTests::ReadFile(folder.File(u"calc.csv")), FrameworkTests::ReadFile(FrameworkTests::Fixture("xlsx/calc.csv")));
}

TEST(XlsxExportTest, SharedStringsFromNewAndEqualCells)
{
    CTempFolder folder;
    // No shared strings part in the source: the export makes one.
    const CParts parts = Workbook({{"S", Sheet("<row><c t='inlineStr'><is><t>same</t></is></c><c t='inlineStr'><is><t>same</t></is></c>"
                                               "<c t='inlineStr'><is><r><rPr><b/></rPr><t>same</t></r></is></c></row>")}});
    auto document = ImportXlsx(WritePackage(folder, parts));
    const CUnicodeString target = folder.File(u"o.xlsx");
    Quillex::CreateXlsxFilter()->Export(document.Get(), target, nullptr, nullptr);
    const std::string sst = Entry(target, "xl/sharedStrings.xml");
    // Three cells use strings, so count is 3. The two plain ones share an entry and the bold one
    // needs its own, so uniqueCount is 2. Equal text alone is not enough for sharing.
    EXPECT_NE(sst.find("count=\"3\" uniqueCount=\"2\""), std::string::npos) << sst;
    // A new part is found by readers only through its content type and a relationship from the
    // workbook, so both are checked beside the part itself.
    EXPECT_NE(Entry(target, "[Content_Types].xml").find("sharedStrings+xml"), std::string::npos);
    EXPECT_NE(Entry(target, "xl/_rels/workbook.xml.rels").find("sharedStrings"), std::string::npos);
    auto back = ImportXlsx(target);
    EXPECT_EQ(Text(CellAt(Table(*back, 0), "C1")), "same");
}
} // namespace

namespace
{
// The v elements of a sheet, in order.
std::vector<std::string> Values(const std::string& sheet)
{
    std::vector<std::string> values;
    // The 3 is the length of "<v>". In "<v>12</v>" at position 0 the closing tag is at 5, so 5 - 0
    // - 3 = 2 characters are taken. Searching on from at + 3 finds the next element.
    for (size_t at = sheet.find("<v>"); at != std::string::npos; at = sheet.find("<v>", at + 3))
        values.push_back(sheet.substr(at + 3, sheet.find("</v>", at) - at - 3));
    return values;
}

TEST(XlsxExportTest, EqualTextsWithOtherFormatsShareByFirstEqualEntry)
{
    CTempFolder folder;
    // One text in three formats, interleaved: each cell gets the first entry with its format, and
    // a text of its own the entry after the last.
    const CParts parts = Workbook({{"S", Sheet("<row>"
                                               "<c t='inlineStr'><is><r><rPr><b/></rPr><t>x</t></r></is></c>"
                                               "<c t='inlineStr'><is><t>x</t></is></c>"
                                               "<c t='inlineStr'><is><r><rPr><b/></rPr><t>x</t></r></is></c>"
                                               "<c t='inlineStr'><is><r><rPr><i/></rPr><t>x</t></r></is></c>"
                                               "<c t='inlineStr'><is><t>x</t></is></c>"
                                               "<c t='inlineStr'><is><t>y</t></is></c>"
                                               "<c t='inlineStr'><is><r><rPr><i/></rPr><t>x</t></r></is></c>"
                                               "</row>")}});
    auto document = ImportXlsx(WritePackage(folder, parts));
    const CUnicodeString target = folder.File(u"o.xlsx");
    Quillex::CreateXlsxFilter()->Export(document.Get(), target, nullptr, nullptr);
    // Bold x makes entry 0 and plain x entry 1, the third cell finds 0 again, and italic x makes
    // 2. Plain x then returns to 1, y makes 3 and the last italic x returns to 2. Looking only at
    // the latest entry with an equal text would fail at the third cell.
    EXPECT_EQ(Values(Entry(target, "xl/worksheets/sheet1.xml")),
              (std::vector<std::string>{"0", "1", "0", "2", "1", "3", "2"}));
    const std::string sst = Entry(target, "xl/sharedStrings.xml");
    EXPECT_NE(sst.find("count=\"7\" uniqueCount=\"4\""), std::string::npos) << sst;
}
} // namespace
