// Workbooks made by hand into documents: the grid over the used range, cell values, shared and
// inline rich text, merged cells, hyperlinks, comments, kept worksheet children, and the faults a
// hostile package may carry.
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "word/wordstorages.h"
#include "xlsx/sharedstringsimporter.h"
#include "xlsx/textimporter.h"
#include "xlsx/xlsxattributes.h"
#include "xlsx/xlsxdocumentinfo.h"
#include "xlsx/xlsxfilter.h"

#include "textfiltertestsupport.h"
#include "xlsxtestsupport.h"

#include <quillex/errors.h>
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace
{
using namespace XlsxTests;
using FrameworkTests::ExpectCheck;

// Builds workbooks from strings of XML, writes them as packages into a temporary folder, imports
// them and inspects the document. Helpers turn a table into one line of text, so a whole grid is
// checked by a single comparison, and fetch cells by their place in the table. Further tests
// follow shared strings, merges, links and comments into the attributes and bodies that hold them.
// The last ones give the import faulty packages, cancel it at each progress report and check which
// files the filter accepts.
std::vector<Text::IBlock*> Children(Text::IBlock* block)
{
    std::vector<Text::IBlock*> children;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

std::string BlockText(Text::IBlock* block)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    // A block without a range counts as empty text.
    if (!range)
        return {};
    CUnicodeString text = block->GetDocument()->GetText(range->GetStart(), range->GetEnd(), 0);
    // Paragraph ends become "|" and line separators a backslash followed by n, so that both are
    // visible in the expected strings. A cell with one paragraph therefore ends with "|".
    text.Replace(u"\u2029", u"|");
    text.Replace(u"\u2028", u"\\n");
    return text.ToUtf8();
}

// The cells of a table as "x,y[wxh]=text" lines in row order (spans only when not 1 by 1).
std::string Grid(Text::ITable* table)
{
    std::string out;
    for (Text::IBlock* row : Children(table))
        for (Text::IBlock* child : Children(row))
        {
            auto* cell = dynamic_cast<Text::ITableCell*>(child);
            // No expected grid contains these words, so a child of another type makes the
            // comparison fail with a readable reason.
            if (!cell)
                return "not a cell";
            // As the workbook holds it: without a comment's reference character.
            std::string text = BlockText(cell);
            // The three bytes are U+FFFC, the object replacement character, in UTF-8. It stands in
            // the cell for the reference to its comment.
            for (size_t at; (at = text.find("\xEF\xBF\xBC")) != std::string::npos;)
                text.erase(at, 3);
            // Takes off the end of the last paragraph only, so the ends of earlier paragraphs stay
            // visible in the result.
            if (text.ends_with("|"))
                text.pop_back();
            // Places count from the table's own top-left corner, not from A1 of the sheet. With
            // the used range starting at C3, the cell C3 is printed as 0,0.
            out += std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y);
            if (cell->GetSpan() != Korv::CSize(1, 1))
                out += "[" + std::to_string(cell->GetSpan().cx) + "x" + std::to_string(cell->GetSpan().cy) + "]";
            out += "=" + text + " ";
        }
    return out;
}

// Takes zero-based places within the table. A place covered by a merge has no cell of its own, so
// null comes back for it.
Text::ITableCell* CellAt(Text::ITable* table, int x, int y)
{
    for (Text::IBlock* row : Children(table))
        for (Text::IBlock* child : Children(row))
            if (auto* cell = dynamic_cast<Text::ITableCell*>(child);
                cell && cell->GetPosition() == Korv::CPoint(x, y))
                return cell;
    return nullptr;
}

OXml::CCellProperties* PropertiesOf(Text::IBlock* cell)
{
    // Accepts null, so the result of CellAt can be passed on directly. A cell without such
    // properties also gives null.
    return cell ? dynamic_cast<OXml::CCellProperties*>(cell->GetAttribute(OXml::cellPropertiesName)) : nullptr;
}

// String 0 is plain, 1 has a bold run and a plain one, 2 mixes line ends with phonetic text, and 3
// is empty. CR is written as a character reference because an XML parser turns a literal CR into a
// line feed before the import sees it.
const std::string sst2 = Part("sst", "<si><t>x</t></si><si><r><rPr><b/><sz val='11'/><family val='2'/></rPr><t>bold</t></r>"
                                     "<r><t xml:space='preserve'> plain</t></r></si><si><t>a&#13;\nb\nc&#13;d</t>"
                                     "<rPh sb='0' eb='1'><t>phonetic</t></rPh></si><si/>",
                              " count='9' uniqueCount='4'");
// A cell's s attribute is an index into cellXfs, counted from 0. 1 is a date format, 2 is the
// custom 0.00 with the bold font, and 3 has a right and a bottom border.
const std::string styles = Part("styleSheet",
                                "<numFmts><numFmt numFmtId='164' formatCode='0.00'/></numFmts>"
                                "<fonts><font><sz val='11'/></font><font><b/></font></fonts>"
                                "<borders><border/><border><right style='thin'/><bottom style='thick'/></border></borders>"
                                "<cellXfs><xf/><xf numFmtId='14'/><xf numFmtId='164' fontId='1'/><xf borderId='1'/></cellXfs>");

TEST(XlsxImportTest, ValuesAndTheUsedRange)
{
    CTempFolder folder;
    // Content in C3:E4 only; A1 has a style but no value, so it is not part of the table.
    const std::string sheet = Sheet("<row r='1'><c r='A1' s='1'/></row>"
                                    "<row r='3'><c r='C3' t='s'><v>0</v></c><c r='D3' s='1'><v>45000</v></c>"
                                    "<c r='E3' t='b'><v>1</v></c></row>"
                                    "<row r='4'><c r='C4' t='e'><v>#N/A</v></c><c r='D4' t='str'><f>A1&amp;\"\"</f><v>txt</v></c>"
                                    "<c r='E4' t='inlineStr'><is><t>in</t></is></c></row>");
    auto document = ImportXlsx(WritePackage(folder, Workbook({{"Alpha", sheet}}, sst2, styles)));
    const auto tables = Tables(*document);
    ASSERT_EQ(tables.size(), 1u);
    // The day number 45000 in format 1 is shown as 03/15/2023. A true value comes out as 1, an
    // error as its own text, and the formula cell shows the stored result and not the formula.
    EXPECT_EQ(Grid(tables[0]), "0,0=x 1,0=03/15/2023 2,0=1 0,1=#N/A 1,1=txt 2,1=in ");
    auto* properties = dynamic_cast<OXml::CSheetProperties*>(tables[0]->GetAttribute(OXml::sheetPropertiesName));
    ASSERT_TRUE(properties);
    // C3 is the first cell with content, and counted from zero it lies at column 2 and row 2. The
    // origin is what links places in the table to references in the sheet.
    EXPECT_EQ(properties->Origin, Korv::CPoint(2, 2));
    EXPECT_EQ(properties->SheetId, 1);
    EXPECT_EQ(OXml::CXlsxDocumentInfo().GetSheetName(tables[0]).ToUtf8(), "Alpha");
    OXml::CCellProperties* formula = PropertiesOf(CellAt(tables[0], 1, 1));
    ASSERT_TRUE(formula);
    // The entities in the source are resolved, so the formula is kept as it would be typed. Its
    // stored result is held separately in Value.
    EXPECT_EQ(formula->Formula.ToUtf8(), "A1&\"\"");
    EXPECT_EQ(formula->Value.ToUtf8(), "txt");
    EXPECT_NE(document->GetAttribute(OXml::xlsxPackageAttributeName), nullptr);
    EXPECT_NE(document->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);
}

TEST(XlsxImportTest, SharedStringsKeepTheirRuns)
{
    CTempFolder folder;
    // These cells have no r attribute and so take the next places in turn, A1 to D1. Strings 1 to
    // 3 are used here, and the last cell is a plain number.
    const std::string sheet = Sheet("<row><c t='s'><v>1</v></c><c t='s'><v>2</v></c><c t='s'><v>3</v></c>"
                                    "<c><v>7</v></c></row>");
    auto document = ImportXlsx(WritePackage(folder, Workbook({{"S", sheet}}, sst2, styles)));
    const auto tables = Tables(*document);
    ASSERT_EQ(tables.size(), 1u);
    // CR LF and a lone LF become one line separator each, a lone CR goes; phonetic text is not read.
    EXPECT_EQ(Grid(tables[0]), "0,0=bold plain 1,0=a\\nb\\ncd 2,0= 3,0=7 ");
    Text::ITableCell* rich = CellAt(tables[0], 0, 0);
    Korv::CPtr<Text::ITextRange> range = rich->GetRange();
    // The word "bold" has 4 characters, so 5 positions on from the start lies inside the second
    // run.
    Korv::CPtr<Text::ITextPosition> second = document->CreateMovedPosition(range->GetStart(), 5);
    EXPECT_TRUE(document->GetCharFormat(range->GetStart(), false).Flags & Text::cfBold);
    EXPECT_FALSE(document->GetCharFormat(second.Get(), false).Flags & Text::cfBold);
    // Only a run with an rPr element in the source carries this attribute, so the plain run has
    // none.
    EXPECT_NE(document->GetObjectAttribute(OXml::GetRunPropertiesAttributeName(), range->GetStart()), nullptr);
    EXPECT_EQ(document->GetObjectAttribute(OXml::GetRunPropertiesAttributeName(), second.Get()), nullptr);
}

// A string read back once serves every cell that uses it: each gets its runs, its formats and an
// rPr object of its own, as if it had been the only one.
TEST(XlsxImportTest, SharedStringUsedByManyCells)
{
    CTempFolder folder;
    const std::string sheet = Sheet("<row><c t='s'><v>1</v></c><c t='s'><v>0</v></c><c t='s'><v>1</v></c></row>"
                                    "<row><c t='s'><v>1</v></c></row>");
    auto document = ImportXlsx(WritePackage(folder, Workbook({{"S", sheet}}, sst2, styles)));
    const auto tables = Tables(*document);
    ASSERT_EQ(tables.size(), 1u);
    // The second row has a single cell, but the table is as wide as its widest row, so the places
    // 1,1 and 2,1 are filled with empty cells.
    EXPECT_EQ(Grid(tables[0]), "0,0=bold plain 1,0=x 2,0=bold plain 0,1=bold plain 1,1= 2,1= ");
    std::vector<Korv::IObject*> kept;
    for (const Korv::CPoint& place : {Korv::CPoint(0, 0), Korv::CPoint(2, 0), Korv::CPoint(0, 1)})
    {
        Text::ITableCell* cell = CellAt(tables[0], place.x, place.y);
        ASSERT_TRUE(cell) << place.x << "," << place.y;
        Korv::CPtr<Text::ITextRange> range = cell->GetRange();
        Korv::CPtr<Text::ITextPosition> second = document->CreateMovedPosition(range->GetStart(), 5);
        EXPECT_TRUE(document->GetCharFormat(range->GetStart(), false).Flags & Text::cfBold);
        EXPECT_FALSE(document->GetCharFormat(second.Get(), false).Flags & Text::cfBold);
        // The pointers are only compared with each other later, while the document that holds the
        // objects is still alive.
        kept.push_back(document->GetObjectAttribute(OXml::GetRunPropertiesAttributeName(), range->GetStart()));
        EXPECT_NE(kept.back(), nullptr);
        EXPECT_EQ(document->GetObjectAttribute(OXml::GetRunPropertiesAttributeName(), second.Get()), nullptr);
    }
    // Three different objects are required. If cells shared one, a change made through one cell
    // would show in the others.
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_NE(kept[1], kept[2]);
    EXPECT_NE(kept[0], kept[2]);
}

TEST(XlsxImportTest, MergedCellsHyperlinksAndComments)
{
    CTempFolder folder;
    const std::string sheet = Sheet(
        "<row r='1'><c r='A1'><v>1</v></c></row>"
        "<row r='2'><c r='B2'><v>2</v></c><c r='C2' s='0'><v>3</v></c></row>"
        "<row r='3'><c r='B3'/><c r='C3' s='3'/></row>"
        "<row r='5'><c r='A5'><v>5</v></c></row>",
        "<mergeCells count='2'><mergeCell ref='B2:C3'/><mergeCell ref='G9:H10'/></mergeCells>"
        "<hyperlinks><hyperlink ref='A1:B2' r:id='rId1'/><hyperlink ref='A5' location='S!A1'/></hyperlinks>");
    CParts parts = Workbook({{"S", sheet}}, {}, styles);
    // Targets are relative to the folder of the sheet, so ../comments1.xml names xl/comments1.xml.
    // rId1 is used by the first hyperlink, while the comments part is found by the type of its
    // relationship.
    parts["xl/worksheets/_rels/sheet1.xml.rels"] =
        "<Relationships xmlns='" + relsNs + "'><Relationship Id='rId1' Type='" + rNs +
        "/hyperlink' Target='https://example.org/a' TargetMode='External'/><Relationship Id='rId2' Type='" + rNs +
        "/comments' Target='../comments1.xml'/></Relationships>";
    // authorId is an index into the authors list, so 1 means Y and 0 means X. Z99 lies outside the
    // used range A1:C5, so its comment has no cell to go to.
    parts["xl/comments1.xml"] = Part("comments", "<authors><author>X</author><author>Y</author></authors><commentList>"
                                                 "<comment ref='A1' authorId='1' guid='{1}'><text><t>one</t></text></comment>"
                                                 "<comment ref='Z99' authorId='0'><text><t>gone</t></text></comment>"
                                                 "<comment ref='A5' authorId='0'><text><r><t>two</t></r></text></comment>"
                                                 "</commentList>");
    auto document = ImportXlsx(WritePackage(folder, parts, u"m.xlsx"));
    const auto tables = Tables(*document);
    ASSERT_EQ(tables.size(), 1u);
    Text::ITable* table = tables[0];
    // Every place of the used range is a cell of its own, also where the sheet has no c element
    // (row 4 has none at all). The range outside the used one is dropped.
    EXPECT_EQ(Grid(table), "0,0=1 1,0= 2,0= 0,1= 1,1[2x2]=32 0,2= 0,3= 1,3= 2,3= 0,4=5 1,4= 2,4= ");
    OXml::CCellProperties* merged = PropertiesOf(CellAt(table, 1, 1));
    ASSERT_TRUE(merged);
    // Covered cells are kept in the merged cell's properties by their offset from its top-left:
    // 1,0 is C2, 0,1 is B3 and 1,1 is C3.
    EXPECT_TRUE(merged->GetCoveredCell({1, 0}));
    EXPECT_TRUE(merged->GetCoveredCell({0, 1}));
    EXPECT_TRUE(merged->GetCoveredCell({1, 1}));
    // The borders come from C3, the bottom-right cell of the range, which has style 3. B2 itself
    // has no style, so the merged cell must take its outer borders from the cells it covers.
    const Text::CBlockFormat format = CellAt(table, 1, 1)->GetBlockFormat(false);
    EXPECT_TRUE(format.Mask & Text::BorderMaskBit(Text::borderBottom));
    EXPECT_TRUE(format.Mask & Text::BorderMaskBit(Text::borderRight));

    // A1 gets the link, and B2 too (merged into B2:C3: its top-left cell gets it), one properties
    // object; B1 and A2 have no c element: their empty cells get none.
    // A commented cell's text starts after the comment's reference.
    auto link = [&](int x, int y) {
        Korv::CPtr<Text::ITextRange> range = CellAt(table, x, y)->GetRange();
        int comment = 0;
        // Only whether the attribute is there matters here; its value is not used. Looking at the
        // very first position of a commented cell would hit the reference character and not the
        // linked text.
        const bool commented = Quillex::TryGetIntStorageAt(range->GetStart(), Quillex::commentAnchorAttributeName, comment);
        return document->GetHyperLink(document->CreateMovedPosition(range->GetStart(), commented ? 1 : 0).Get());
    };
    ASSERT_TRUE(link(0, 0));
    EXPECT_EQ(link(0, 0)->GetTarget().ToUtf8(), "https://example.org/a");
    ASSERT_TRUE(link(1, 1));
    // Compares pointers: one hyperlink element over a range gives one properties object for all
    // links made from it.
    EXPECT_EQ(link(0, 0)->GetAttribute(OXml::hyperlinkPropertiesName), link(1, 1)->GetAttribute(OXml::hyperlinkPropertiesName));
    // A3 lies below the linked range A1:B2.
    EXPECT_FALSE(link(0, 2));
    ASSERT_TRUE(link(0, 4));
    // The link to a place in the workbook has a location but no relationship. It still becomes a
    // link, with an empty target.
    EXPECT_EQ(link(0, 4)->GetTarget().ToUtf8(), "");

    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    OXml::CXlsxDocumentInfo info;
    info.GetBlockAuxBodies(CellAt(table, 0, 0), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(BlockText(bodies[0].Get()), "one|");
    auto* comment = dynamic_cast<OXml::CCommentProperties*>(bodies[0]->GetAttribute(OXml::commentPropertiesName));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->Author.ToUtf8(), "Y");
    EXPECT_EQ(comment->Guid.ToUtf8(), "{1}");
    // The array is filled afresh by each call, so it can be used for the next cell without being
    // cleared.
    info.GetBlockAuxBodies(CellAt(table, 0, 4), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(BlockText(bodies[0].Get()), "two|");
    // The other writers find each comment as a Word-family one: its body marked with its number in
    // the workbook (the dropped comment takes none), its reference first in the cell.
    for (const auto& [x, y, number] : {std::tuple{0, 0, 0}, std::tuple{0, 4, 1}})
    {
        info.GetBlockAuxBodies(CellAt(table, x, y), bodies);
        ASSERT_EQ(bodies.GetSize(), 1);
        auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(bodies[0]->GetAttribute(Quillex::commentPartAttributeName));
        ASSERT_TRUE(part);
        EXPECT_EQ(part->GetPartKind(), Quillex::wordPartComment);
        EXPECT_EQ(part->GetIndex(), number);
        EXPECT_EQ(Quillex::GetStringAttribute(bodies[0].Get(), Quillex::commentAuthorAttributeName).ToUtf8(),
                  number == 0 ? "Y" : "X");
        Korv::CPtr<Text::ITextRange> range = CellAt(table, x, y)->GetRange();
        // Starts at -1, which is no valid number here, so an anchor that is not found cannot pass
        // as comment 0.
        int anchor = -1;
        EXPECT_TRUE(Quillex::TryGetIntStorageAt(range->GetStart(), Quillex::commentAnchorAttributeName, anchor));
        EXPECT_EQ(anchor, number);
        EXPECT_EQ(BlockText(CellAt(table, x, y)).substr(0, 3), "\xEF\xBF\xBC");
    }
    // Comments belong to cells and not to the table around them. The array held one body before
    // the call and must be empty after it.
    info.GetBlockAuxBodies(table, bodies);
    EXPECT_EQ(bodies.GetSize(), 0);
}

TEST(XlsxImportTest, MergedRangeWhoseTopLeftCellHasNoElement)
{
    // Only the covered C2 has a c element: the merged cell gets properties of its own to hold it.
    CTempFolder folder;
    const std::string sheet = Sheet("<row r='2'><c r='C2'><v>5</v></c></row>", "<mergeCells><mergeCell ref='B2:C2'/></mergeCells>");
    auto document = ImportXlsx(WritePackage(folder, Workbook({{"S", sheet}})));
    Text::ITable* table = Tables(*document).at(0);
    // The used range alone would be just C2. The merge that overlaps it brings in B2, so the table
    // begins at B and its one cell spans two columns.
    EXPECT_EQ(Grid(table), "0,0[2x1]=5 ");
    OXml::CCellProperties* merged = PropertiesOf(CellAt(table, 0, 0));
    ASSERT_TRUE(merged);
    // No attributes came from the sheet for B2, so the list is empty and the properties exist only
    // to hold the covered cell.
    EXPECT_EQ(merged->CellAttributes.GetCount(), 0);
    // C2 lies one column to the right of the top-left cell, hence the offset 1,0. Its value stays
    // with it there.
    ASSERT_TRUE(merged->GetCoveredCell({1, 0}));
    EXPECT_EQ(merged->GetCoveredCell({1, 0})->Value.ToUtf8(), "5");
}

TEST(XlsxImportTest, KeptWorksheetChildrenInDocumentOrder)
{
    CTempFolder folder;
    // Names that occur twice and neighbours that are easily swapped are used on purpose of order:
    // the check below fails if equal names are joined or sorted.
    const std::string sheet = Sheet("<row><c><v>1</v></c></row>",
                                    "<conditionalFormatting sqref='A1'><cfRule type='x' priority='1'/></conditionalFormatting>"
                                    "<conditionalFormatting sqref='B1'><cfRule type='y' priority='2'/></conditionalFormatting>"
                                    "<legacyDrawingHF r:id='rId9'/><drawingHF r:id='rId8'/><extLst/>",
                                    "<sheetPr/><dimension ref='A1'/><cols><col min='1' max='1'/></cols><cols><col min='2' max='2'/></cols>");
    auto document = ImportXlsx(WritePackage(folder, Workbook({{"S", sheet}})));
    auto* properties = dynamic_cast<OXml::CSheetProperties*>(Tables(*document).at(0)->GetAttribute(OXml::sheetPropertiesName));
    ASSERT_TRUE(properties);
    std::string names;
    for (const auto& [name, xml] : properties->Elements)
        names += name.ToUtf8() + " ";
    // The dimension element is given in the source but is not among the kept ones.
    EXPECT_EQ(names, "sheetPr cols cols conditionalFormatting conditionalFormatting legacyDrawingHF drawingHF extLst ");
    // Counted from 0, entry 4 is the second conditional format. The kept text has double quotes
    // where the source had single ones, so it is written anew and not copied.
    EXPECT_NE(properties->Elements[4].second.ToUtf8().find("sqref=\"B1\""), std::string::npos);
}

TEST(XlsxImportTest, HostilePackages)
{
    CTempFolder folder;
    const std::string canary = "canary";
    folder.Write(u"canary.xml", Korv::CString(canary));
    // The references in the first case span the whole sheet, 16384 columns by 1048576 rows, or
    // about 17 thousand million places, so the import cannot make a cell for each. The merge case
    // covers 16384 * 65536 = 1073741824 cells. The case with the large uniqueCount has one string
    // only, so that number must not decide how much is allocated.
    const struct
    {
        const char* name;
        CParts parts;
        // Null means that the import has to succeed. Otherwise the import must fail with exactly
        // this error.
        const Korv::CError* error;
    } cases[] = {
        {"corner cells", Workbook({{"S", Sheet("<row r='1'><c r='A1'><v>1</v></c></row><row r='1048576'><c r='XFD1048576'><v>2</v></c></row>")}}),
         nullptr},
        {"long reference", Workbook({{"S", Sheet("<row r='1'><c r='AAAAAAAAAAAA1'><v>1</v></c><c r='A1'><v>1</v></c></row>")}}),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"uniqueCount 2^31", Workbook({{"S", Sheet("<row><c t='s'><v>0</v></c></row>")}},
                                      Part("sst", "<si><t>a</t></si>", " uniqueCount='2147483647'")),
         nullptr},
        {"string index -1", Workbook({{"S", Sheet("<row><c t='s'><v>-1</v></c></row>")}}, Part("sst", "<si><t>a</t></si>")),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"string index past the table", Workbook({{"S", Sheet("<row><c t='s'><v>1</v></c></row>")}}, Part("sst", "<si><t>a</t></si>")),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"string index no number", Workbook({{"S", Sheet("<row><c t='s'><v>abc</v></c></row>")}}, Part("sst", "<si><t>a</t></si>")),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"no shared strings part", Workbook({{"S", Sheet("<row><c t='s'><v>0</v></c></row>")}}), &Quillex::ERR_QLX_FILE_CORRUPT},
        {"style past cellXfs", Workbook({{"S", Sheet("<row><c s='9'><v>1</v></c></row>")}}, {}, styles),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"merge over 10^9 cells", Workbook({{"S", Sheet("<row><c><v>1</v></c></row>", "<mergeCells><mergeCell ref='A1:XFD65536'/></mergeCells>")}}),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"rows out of order", Workbook({{"S", Sheet("<row r='2'/><row r='2'/>")}}), &Quillex::ERR_QLX_FILE_CORRUPT},
        {"extLst in a row", Workbook({{"S", Sheet("<row><c><v>1</v></c><extLst/></row>")}}), &Quillex::ERR_QLX_FILE_CORRUPT},
        {"unknown worksheet child", Workbook({{"S", Sheet("<row><c><v>1</v></c></row>", "<bogus/>")}}),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"is in a number cell", Workbook({{"S", Sheet("<row><c><is><t>a</t></is></c></row>")}}), &Quillex::ERR_QLX_FILE_CORRUPT},
        {"mergeCell without ref", Workbook({{"S", Sheet("<row><c><v>1</v></c></row>", "<mergeCells><mergeCell/></mergeCells>")}}),
         &ERR_XML_ERROR},
        {"hyperlink ref no cell", Workbook({{"S", Sheet("<row><c><v>1</v></c></row>", "<hyperlinks><hyperlink ref='?'/></hyperlinks>")}}),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"hyperlink id of no relationship",
         Workbook({{"S", Sheet("<row><c><v>1</v></c></row>", "<hyperlinks><hyperlink ref='A1' r:id='rId5'/></hyperlinks>")}}),
         &Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CUnicodeString path = WritePackage(folder, c.parts, u"h.xlsx");
        // The steady clock is not moved by changes of the system time. The limit counts for
        // refused packages as well, as a refusal after long work would be no better.
        const auto started = std::chrono::steady_clock::now();
        if (c.error)
            ExpectCheck([&] { ImportXlsx(path); }, *c.error);
        else
            ImportXlsx(path);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    }

    // Targets outside the package name no part.
    CParts outside = Workbook({{"S", Sheet("<row><c><v>1</v></c></row>")}});
    // From the folder xl, the first step up reaches the package root and the second leaves it.
    // Such a target must be refused and not looked up on disk, where a file of that name does
    // exist.
    outside["xl/_rels/workbook.xml.rels"] = Rels({{"worksheet", "../../canary.xml"}});
    ExpectCheck([&] { ImportXlsx(WritePackage(folder, outside, u"o.xlsx")); }, Quillex::ERR_QLX_FILE_CORRUPT);
    CParts sst = Workbook({{"S", Sheet("<row><c t='s'><v>0</v></c></row>")}});
    sst["xl/_rels/workbook.xml.rels"] = Rels({{"worksheet", "worksheets/sheet1.xml"}, {"sharedStrings", "../../../canary.xml"}});
    ExpectCheck([&] { ImportXlsx(WritePackage(folder, sst, u"p.xlsx")); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // Here the relationship is in order but the part it names has been taken out of the package.
    CParts missing = Workbook({{"S", Sheet("")}});
    missing.erase("xl/worksheets/sheet1.xml");
    ExpectCheck([&] { ImportXlsx(WritePackage(folder, missing, u"q.xlsx")); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // The file beside the packages must still have its 6 bytes after all these imports.
    EXPECT_EQ(FrameworkTests::ReadFile(folder.File(u"canary.xml")).Length(), static_cast<int>(canary.size()));
}

TEST(XlsxImportTest, WorkbookListFaults)
{
    CTempFolder folder;
    // Two errors are told apart. An attribute that is absent or cannot be read as a number is an
    // XML error, while a value that can be read but makes no sense, such as -1 or an id without a
    // relationship, marks the file as corrupt.
    const struct
    {
        const char* sheets;
        const Korv::CError* error;
    } cases[] = {
        {"", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<sheet name='a' sheetId='-1' r:id='rId1'/>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"<sheet name='a' sheetId='x' r:id='rId1'/>", &ERR_XML_ERROR},
        {"<sheet name='a' sheetId='1'/>", &ERR_XML_ERROR},
        {"<sheet sheetId='1' r:id='rId1'/>", &ERR_XML_ERROR},
        {"<sheet name='a' sheetId='1' r:id='rId7'/>", &Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        CParts parts = Workbook({{"S", Sheet("")}});
        // Only the workbook part is replaced, so rId1 still leads to a good sheet and the list
        // itself is the one fault.
        parts["xl/workbook.xml"] = Part("workbook", std::string("<sheets>") + c.sheets + "</sheets>");
        ExpectCheck([&] { ImportXlsx(WritePackage(folder, parts)); }, *c.error);
    }
    // sheetId 0 is a sheet like any other; an empty sheet gives a table of no size.
    CParts zero = Workbook({{"S", Sheet("")}});
    zero["xl/workbook.xml"] = Part("workbook", "<sheets><sheet name='a' sheetId='0' r:id='rId1'/></sheets>");
    auto document = ImportXlsx(WritePackage(folder, zero));
    ASSERT_EQ(Tables(*document).size(), 1u);
    EXPECT_EQ(Tables(*document)[0]->GetSize(), Korv::CSize(0, 0));
}

TEST(XlsxImportTest, ProgressAndCancel)
{
    CTempFolder folder;
    // Both sheets use the same rows, with strings and numbers, so that progress is reported over
    // more than one sheet.
    const std::string rows = "<row><c t='s'><v>0</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>";
    const CUnicodeString path = WritePackage(folder, Workbook({{"A", Sheet(rows)}, {"B", Sheet(rows)}}, sst2, styles));
    FrameworkTests::CRecordingProgress progress;
    ImportXlsx(path, &progress);
    ASSERT_FALSE(progress.reported.empty());
    // Equal values in a row are allowed; only a step back fails.
    EXPECT_TRUE(std::is_sorted(progress.reported.begin(), progress.reported.end()));
    EXPECT_LE(progress.reported.back(), 100);
    // The first run shows how many reports there are, and each of them is then used once as the
    // point to cancel at. New stages of the import are covered as soon as they report.
    for (int stop = 1; stop <= static_cast<int>(progress.reported.size()); ++stop)
    {
        SCOPED_TRACE(stop);
        FrameworkTests::CRecordingProgress cancel(stop);
        auto cancelled = FrameworkTests::NewDocument();
        EXPECT_THROW(Quillex::CreateXlsxFilter()->Import(cancelled.Get(), path, &cancel, nullptr), Korv::CUserException);
        // A cancelled import must leave no comment bodies, no document info and no tables in the
        // document, at whatever stage it stopped.
        EXPECT_EQ(cancelled->GetAuxBodyCount(), 0);
        EXPECT_EQ(cancelled->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);
        EXPECT_TRUE(Tables(*cancelled).empty());
    }
}

TEST(XlsxImportTest, FilterAnswers)
{
    CTempFolder folder;
    auto filter = Quillex::CreateXlsxFilter();
    EXPECT_TRUE(filter->CanReadFile(WritePackage(folder, Workbook({{"S", Sheet("")}}))));
    // The parts are the same as in the accepted package and the name ends in .xlsx too, so only
    // the content type of the workbook part can make the difference.
    CParts other = Workbook({{"S", Sheet("")}});
    other["[Content_Types].xml"] = "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                                   "<Default Extension='xml' ContentType='application/xml'/><Override PartName='/xl/workbook.xml' "
                                   "ContentType='application/vnd.ms-excel.sheet.macroEnabled.main+xml'/></Types>";
    EXPECT_FALSE(filter->CanReadFile(WritePackage(folder, other, u"m.xlsx")));
    // The file begins like a zip but is none. The answer has to be false and not an exception,
    // since the question is asked of files of any kind.
    EXPECT_FALSE(filter->CanReadFile(folder.Write(u"z.xlsx", Korv::CString("PK\x03\x04 not a zip"))));
    // The export tests pass this same name to CanExportDocumentFrom, so the two have to change
    // together.
    EXPECT_EQ(filter->GetName().ToUtf8(), "XlsxFilter");
    EXPECT_EQ(filter->GetDefaultExtension().ToUtf8(), "xlsx");
}
} // namespace
