// The import of hand-made workbooks: the grid over the used range, cell values and their formats,
// rich strings, text boxes, drawings, charts, what is kept for the export, cancel and damage.
#include "xlstestsupport.h"

#include "general/metadatainfo.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "xls/xlsattributes.h"
#include "xls/xlsdocumentinfo.h"
#include "xls/xlsformats.h"
#include "xls/xlspreviewreader.h"

#include <quillex/errors.h>
#include <text/paragraph.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <tuple>

namespace
{
using namespace XlsTests;
using FrameworkTests::ExpectCheck;

// Takes the raw RK word: bit 0 divides by 100 and bit 1 marks an integer in the upper 30 bits, so
// an integer n is passed as n * 4 + 2.
std::string Rk(int row, int column, std::uint32_t rk, int xf = 0)
{
    return Record(RT::RK, U16(row) + U16(column) + U16(xf) + U32(rk));
}

// -1 stands for a missing attribute, so the tests can tell a cell without an XF from one whose XF
// is 0.
int IntAttribute(Text::IAttributedObject* object, const char16_t* name)
{
    int value = -1;
    return Quillex::TryGetStoredValue(object, name, value) ? value : -1;
}

// A drawing container holding one shape container whose property table has a WordArt text.
std::string ShapeDrawing(const std::u16string& text)
{
    std::string data;
    // The stored text ends with a zero character, which counts in the data length: "Word art"
    // gives 9 characters, 18 bytes.
    for (char16_t c : text + u'\0')
        data += U16(c);
    // The high 12 bits of 0x0013 are the number of properties, 1. The entry takes 6 bytes, an id
    // and the length of its data, and the data follow the table. For 18 bytes of text the length
    // is 6 + 18 = 24.
    const std::string fopt = U16(0x0013) + U16(0xF00B) + U32(static_cast<std::uint32_t>(6 + data.size())) +
                             U16(0x80C0) + U32(static_cast<std::uint32_t>(data.size())) + data;
    // A length counts the bytes behind its own 8-byte header, so the parts are built from the
    // inside out. For "Word art" the shape's length is 8 + 24 = 32 and the drawing's 8 + 32 = 40.
    const std::string shape = U16(0x000F) + U16(0xF004) + U32(static_cast<std::uint32_t>(fopt.size())) + fopt;
    return U16(0x000F) + U16(0xF002) + U32(static_cast<std::uint32_t>(shape.size())) + shape;
}

std::string Txo(const std::u16string& text)
{
    // The TXO body carries no text, only the character count and the size of the runs, two of 8
    // bytes each. Text and runs follow in CONTINUE records of their own, in this order. The first
    // run sets font 5 from character 0; the second closes the list at the text's length.
    return Record(RT::TXO, std::string(10, '\0') + U16(static_cast<int>(text.size())) + U16(16) + U32(0)) +
           Record(RT::CONTINUE, Chars(text)) + Record(RT::CONTINUE, U16(0) + U16(5) + U32(0) + U16(static_cast<int>(text.size())) + U16(0) + U32(0));
}

std::string SimpleWorkbook(const std::string& sheetRecords, const std::vector<std::u16string>& strings = {u"x", u"y"})
{
    // Sheet B has no records, so a document built from this has a second, empty table behind the
    // one under test.
    return Workbook(StandardFormats() + Sst(strings), {{u"A", sheetRecords}, {u"B", ""}});
}

TEST(XlsImportTest, TheGridSpansTheUsedRangeWithACellAPlace)
{
    CTempFolder folder;
    // C3 and E4 hold values; a BLANK inside the range, one at a value's place and one outside it.
    const std::string records = Number(2, 2, 1.5) + Record(RT::BLANK, U16(3) + U16(3) + U16(3)) + LabelSst(3, 4, 0, 0) +
                                Record(RT::BLANK, U16(2) + U16(2) + U16(4)) + Record(RT::BLANK, U16(9) + U16(9) + U16(0));
    auto document = ImportXls(WriteCompoundFile(folder, SimpleWorkbook(records)));
    const std::vector<Text::ITable*> tables = Tables(*document);
    ASSERT_EQ(tables.size(), 2u);
    // Only values set the range: columns 2 to 4 and rows 2 to 3 give 3 x 2, and the BLANK at row
    // 9, column 9 does not widen it. Places count from the range's corner, so E4 is at (4 - 2, 3 -
    // 2) = (2, 1).
    EXPECT_EQ(tables[0]->GetSize(), Korv::CSize(3, 2));
    EXPECT_EQ(TextOf(CellAt(tables[0], 0, 0)), "1.5");
    EXPECT_EQ(TextOf(CellAt(tables[0], 2, 1)), "x");
    EXPECT_EQ(IntAttribute(CellAt(tables[0], 0, 0), Xls::cellXfAttributeName), 4) << "a BLANK at a value's place keeps its XF";
    // Every place is a cell of its own; the BLANK's keeps its XF, the places without a record have none.
    EXPECT_EQ(CountCells(tables[0]), 6);
    // The tuples are column, row and expected XF. Of these places only (1, 1), cell D4, has a
    // BLANK, with XF 3.
    for (const auto& [x, y, xf] : {std::tuple{1, 0, -1}, {2, 0, -1}, {0, 1, -1}, {1, 1, 3}})
    {
        Text::ITableCell* cell = CellAt(tables[0], x, y);
        ASSERT_TRUE(cell);
        EXPECT_EQ(TextOf(cell), "");
        EXPECT_EQ(cell->GetSpan(), Korv::CSize(1, 1));
        EXPECT_EQ(IntAttribute(cell, Xls::cellXfAttributeName), xf) << x << "," << y;
    }
    // The table is made all the same, so the sheet keeps its name and its position among the
    // tables.
    EXPECT_EQ(tables[1]->GetSize(), Korv::CSize(0, 0)) << "a sheet without values";
    EXPECT_EQ(CellAt(tables[1], 0, 0), nullptr) << "no cells (the engine gives the empty table a paragraph)";
    EXPECT_EQ(Quillex::GetStringAttribute(tables[1], Xls::sheetNameAttributeName), u"B");
}

TEST(XlsImportTest, ValuesFarApartCostOnlyTheirCells)
{
    CTempFolder folder;
    // A1 and IV16001: a grid of 256 x 16001 places, four million of them blank.
    const std::string records = Number(0, 0, 1) + Record(RT::MULRK, U16(8000) + U16(3) + U16(0) + U32(6) + U16(0) + U32(10) + U16(4)) +
                                Number(16000, 255, 2);
    auto document = ImportXls(WriteCompoundFile(folder, SimpleWorkbook(records)));
    Text::ITable* table = Tables(*document).at(0);
    EXPECT_EQ(table->GetSize(), Korv::CSize(256, 16001));
    EXPECT_EQ(TextOf(CellAt(table, 0, 0)), "1");
    // The MULRK words 6 and 10 are the integers 1 and 2 with the integer bit set: 1 * 4 + 2 and 2
    // * 4 + 2.
    EXPECT_EQ(TextOf(CellAt(table, 3, 8000)), "1");
    EXPECT_EQ(TextOf(CellAt(table, 4, 8000)), "2");
    EXPECT_EQ(TextOf(CellAt(table, 255, 16000)), "2");
    // Per row with values: the values and a cell a place of the short runs around them; the runs of
    // rows between, of more than 1,024 places: one cell each.
    EXPECT_EQ(CountCells(table), (1 + 255) + 1 + (3 + 2 + 251) + 1 + (255 + 1));
    // Rows 1 to 7999 hold no value. Their 7,999 x 256 = 2,047,744 places are far over the limit of
    // 1,024 and share one cell; with a cell for each, the cost would grow with the distance
    // between values. The whole grid has 770 cells.
    EXPECT_EQ(CellAt(table, 0, 1)->GetSpan(), Korv::CSize(256, 7999));
}

TEST(XlsImportTest, CellValues)
{
    CTempFolder folder;
    // A formula's 8-byte result is not a number when its last two bytes are 0xFFFF. Byte 0 is then
    // the kind, 1 for a boolean and 2 for an error, and byte 2 the value.
    const std::string booleanResult = U8(1) + U8(0) + U8(1) + std::string(3, '\0') + U16(0xFFFF);
    const std::string errorResult = U8(2) + U8(0) + U8(7) + std::string(3, '\0') + U16(0xFFFF);
    // In a BOOLERR the value comes first and the last byte says whether it is an error: 1, 0 is
    // true and 7, 1 an error. The RK word is 12345 with both flag bits, 12345 / 100 = 123.45. Row
    // 1, column 2 gets the LABEL and then a NUMBER of 0, so the place must show 0, neither z nor
    // nothing.
    const std::string records =
        Rk(0, 0, 12345u * 4 + 3) + Record(RT::BOOLERR, U16(0) + U16(1) + U16(0) + U8(1) + U8(0)) +
        Record(RT::BOOLERR, U16(0) + U16(2) + U16(0) + U8(7) + U8(1)) +
        Record(RT::FORMULA, U16(0) + U16(3) + U16(0) + errorResult + U16(0) + U32(0) + U16(0)) +
        Record(RT::FORMULA, U16(0) + U16(4) + U16(0) + booleanResult + U16(0) + U32(0) + U16(0)) +
        Record(RT::MULRK, U16(1) + U16(0) + U16(0) + U32(4 * 4 + 2) + U16(0) + U32(5 * 4 + 2) + U16(1)) +
        Record(0x0204, U16(1) + U16(2) + U16(0) + U16(1) + Chars(u"z")) + // LABEL: left empty
        LabelSst(1, 3, 0, 2) + Number(1, 2, 0);
    auto document = ImportXls(WriteCompoundFile(folder, SimpleWorkbook(records, {u"x", u"y", u"one\ntwo"})));
    Text::ITable* table = Tables(*document).at(0);
    // Places are column, row here, the reverse of the order in the records. The line feed of the
    // last string becomes U+2028, a line separator, which keeps the cell's text in one paragraph.
    const std::pair<std::pair<int, int>, std::string> expected[] = {
        {{0, 0}, "123.45"}, {{1, 0}, "true"}, {{2, 0}, Xls::GetErrorText().ToUtf8()},
        {{3, 0}, Xls::GetErrorText().ToUtf8()}, {{4, 0}, "true"}, {{0, 1}, "4"}, {{1, 1}, "5"},
        {{2, 1}, "0"}, {{3, 1}, "one\u2028two"},
    };
    for (const auto& [place, text] : expected)
        EXPECT_EQ(TextOf(CellAt(table, place.first, place.second)), text) << place.first << "," << place.second;
    Text::IBlock* rich = CellAt(table, 3, 1);
    EXPECT_EQ(dynamic_cast<Text::IParagraph*>(rich->GetFirstChild())->GetNext(), nullptr) << "one paragraph";
}

TEST(XlsImportTest, RichStringsTakeTheirRunsFontsAndTheCellsFontBefore)
{
    CTempFolder folder;
    // "plain bold": the cell's XF 16 uses font 0; run at 6 uses font 5 (bold); a run at the end is
    // ignored. A second string starts its run at 0: nothing takes the cell's font.
    const std::string sst = Record(RT::SST, U32(2) + U32(2) + U16(10) + U8(0x08) + U16(2) + "plain bold" + U16(6) +
                                                U16(5) + U16(10) + U16(0) + U16(2) + U8(0x08) + U16(1) + "ab" + U16(0) + U16(5));
    // StandardFormats gives 16 XFs, so the one added here gets index 16. It uses font 0 and
    // alignment code 3, right.
    const std::string globals = StandardFormats() + Record(RT::XF, XfBody(0, 0, 0xFFF, 3)) + sst;
    auto document = ImportXls(WriteCompoundFile(
        folder, Workbook(globals, {{u"S", LabelSst(0, 0, 16, 0) + LabelSst(0, 1, 0, 1)}})));
    Text::ITable* table = Tables(*document).at(0);
    Text::IParagraph* first = dynamic_cast<Text::IParagraph*>(CellAt(table, 0, 0)->GetFirstChild());
    ASSERT_TRUE(first);
    auto at = [&](Text::IParagraph* p, int offset) { return document->CreatePosition(p, offset); };
    // Reads the font index laid over the text at the offset. A missing attribute or one of another
    // type gives -1, which cannot pass for font 0.
    auto font = [&](Text::IParagraph* p, int offset) {
        auto* storage = dynamic_cast<Quillex::CObjectStorage<int>*>(document->GetObjectAttribute(Xls::cellFontAttributeName, at(p, offset).Get()));
        return storage ? storage->value : -1;
    };
    EXPECT_EQ(font(first, 0), 0);
    EXPECT_EQ(font(first, 6), 5);
    // The runs must reach the character format as well as the stored index; the index alone would
    // leave the text looking plain.
    EXPECT_FALSE(document->GetCharFormat(at(first, 0).Get(), true).Flags & Text::cfBold);
    EXPECT_TRUE(document->GetCharFormat(at(first, 6).Get(), true).Flags & Text::cfBold);
    EXPECT_EQ(CellAt(table, 0, 0)->GetBlockFormat(false).Alignment, Text::alignRight) << "XF 16";
    EXPECT_GT(IntAttribute(CellAt(table, 0, 0), Xls::cellKeyAttributeName), 0);
    // CellAt takes the column first, so this is the second string, in row 0, column 1.
    Text::IParagraph* second = dynamic_cast<Text::IParagraph*>(CellAt(table, 1, 0)->GetFirstChild());
    EXPECT_EQ(font(second, 0), 5) << "a run at 0: the cell's font is not laid over it";
}

TEST(XlsImportTest, TextBoxesDrawingsAndCharts)
{
    CTempFolder folder;
    const std::string shape = ShapeDrawing(u"Word art");
    // A drawing container with one empty atom: its length of 8 is just the atom's header.
    const std::string empty = U16(0x000F) + U16(0xF002) + U32(8) + U16(0) + U16(0xF011) + U32(0);
    // An embedded chart is a whole substream among the sheet's records, with a BOF and an EOF of
    // its own.
    const std::string chart = Bof(Xls::substreamChart) + Record(RT::SERIESTEXT, U16(0) + ShortString(u"Series one")) + Eof();
    const std::string records = Number(0, 0, 1) + Record(RT::MSODRAWING, shape) + Txo(u"Box text") +
                                Record(RT::MSODRAWING, empty) + chart;
    const std::string chartSheet = Record(RT::SERIESTEXT, U16(0) + ShortString(u"Sheet series"));
    auto document = ImportXls(WriteCompoundFile(
        folder, Workbook(StandardFormats() + Sst({}), {{u"A", records}, {u"Chart", chartSheet, Xls::substreamChart}})));
    Text::IBody* body = document->GetBody();
    Text::ITable* table = Tables(*document).at(0);
    Xls::CDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    // The bodies come in the order of their records, the drawing before the text box, and the
    // checks by index rely on it.
    info.GetBlockAuxBodies(table, bodies);
    ASSERT_EQ(bodies.GetSize(), 2) << "the drawing without texts leaves nothing";
    EXPECT_GE(IntAttribute(bodies[0].Get(), Xls::drawingAttributeName), 0);
    EXPECT_EQ(TextOf(bodies[0].Get()), "Word art");
    EXPECT_GE(IntAttribute(bodies[1].Get(), Xls::textBoxAttributeName), 0);
    EXPECT_EQ(TextOf(bodies[1].Get()), "Box text");

    // The embedded chart made no block; the chart sheet did, and both series texts hang at the body.
    int blocks = 0;
    // The loop below overwrites this at each step, so it ends on the last child, the chart sheet's
    // block.
    Text::IBlock* chartBlock = nullptr;
    for (Text::IBlock* child = body->GetFirstChild(); child; child = child->GetNext(), ++blocks)
        chartBlock = child;
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(Quillex::GetStringAttribute(chartBlock, Xls::sheetNameAttributeName), u"Chart");
    // The chart's block carries the name attribute, yet GetSheetName refuses it, while for a table
    // it gives the name.
    EXPECT_THROW(info.GetSheetName(chartBlock), Korv::CInternalError);
    EXPECT_EQ(info.GetSheetName(table), u"A");
    // The call replaces what the array held: it has 2 entries afterwards, not 4.
    info.GetBlockAuxBodies(body, bodies);
    ASSERT_EQ(bodies.GetSize(), 2);
    EXPECT_EQ(TextOf(bodies[0].Get()), "Series one");
    EXPECT_EQ(TextOf(bodies[1].Get()), "Sheet series");
}

TEST(XlsImportTest, WhatTheExportNeedsIsKept)
{
    CTempFolder folder;
    const CUnicodeString path = WriteCompoundFile(folder, SimpleWorkbook(LabelSst(0, 0, 0, 1)));
    auto document = ImportXls(path);
    auto* file = dynamic_cast<Quillex::CCompoundFileStorage*>(document->GetAttribute(Xls::fileAttributeName));
    ASSERT_TRUE(file);
    // The whole source file is kept byte for byte, not just the parts the import reads.
    EXPECT_EQ(file->GetImage().Std(), FrameworkTests::ReadFile(path).Std());
    auto* formats = dynamic_cast<Xls::CFormatStorage*>(document->GetAttribute(Xls::formatAttributeName));
    ASSERT_TRUE(formats);
    // Font indexes in the file skip 4. The empty entry there keeps a font's place in the vector
    // equal to its index, so the file's fifth font is fonts[5].
    EXPECT_EQ(formats->fonts.size(), 6u) << "with the empty font at index 4";
    EXPECT_EQ(formats->fonts[4].name, u"");
    EXPECT_EQ(formats->xfs.size(), 16u);
    EXPECT_TRUE(dynamic_cast<Quillex::CMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName)));
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(u"Qlx.DocumentInfo.1"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFilterName(), u"XlsFilter");
    Text::ITable* table = Tables(*document).at(0);
    // A sheet's records start behind the workbook's globals, so a real offset is above 0, and -1
    // would mean that none was stored.
    EXPECT_GT(IntAttribute(table, Xls::sheetOffsetAttributeName), 0);
    // Index 0 has to be stored too: left out, it would read as -1, a cell without an XF.
    EXPECT_EQ(IntAttribute(CellAt(table, 0, 0), Xls::cellXfAttributeName), 0);
}

TEST(XlsImportTest, ACancelAtAnyReportEmptiesTheDocument)
{
    CTempFolder folder;
    const CUnicodeString path = WriteCompoundFile(folder, SimpleWorkbook(Number(0, 0, 1) + Number(3, 1, 2) + LabelSst(1, 0, 0, 0)));
    // A first import without a cancel shows how many reports there are; the loop below then
    // cancels at each of them in turn.
    FrameworkTests::CRecordingProgress all;
    ImportXls(path, &all);
    ASSERT_GT(all.reported.size(), 3u);
    EXPECT_EQ(all.reported.back(), 100);
    // Reports may repeat a percentage but not go back.
    for (size_t i = 1; i < all.reported.size(); ++i)
        EXPECT_LE(all.reported[i - 1], all.reported[i]);
    // Reports are counted from 1. The last round cancels at the final report of 100, and even then
    // the document must end up empty.
    for (int at = 1; at <= static_cast<int>(all.reported.size()); ++at)
    {
        SCOPED_TRACE(at);
        FrameworkTests::CRecordingProgress cancel(at);
        // Each round has a document of its own, so what it finds afterwards can only come from its
        // own cancelled import.
        auto document = FrameworkTests::NewDocument();
        EXPECT_THROW(Quillex::CreateXlsFilter()->Import(document.Get(), path, &cancel, nullptr), Korv::CUserException);
        // The cancel has to undo blocks, auxiliary bodies and the document's attributes alike.
        EXPECT_FALSE(document->GetBody()->GetFirstChild());
        EXPECT_EQ(document->GetAuxBodyCount(), 0);
        EXPECT_FALSE(document->GetAttribute(u"Qlx.DocumentInfo.1"));
    }
}

TEST(XlsPreviewTest, SheetsAndCellsAsText)
{
    CTempFolder folder;
    const std::string records = LabelSst(0, 0, 0, 0) + LabelSst(0, 2, 0, 1) + Number(2, 0, 1.5) +
                                Bof(Xls::substreamChart) + Record(RT::SERIESTEXT, U16(0) + ShortString(u"no")) + Eof();
    const CUnicodeString path = WriteCompoundFile(folder, SimpleWorkbook(records));
    // A sheet gives its name and then a line for each row. Tabs part the columns, so the empty
    // column 1 shows as two tabs in a row, and the empty row 1 as an empty line. The chart's
    // series text stays out.
    EXPECT_EQ(Xls::CPreviewReader().ReadPreviewText(path, 1000), u"A\r\nx\t\ty\r\n\r\n1.5\r\nB\r\n");
    // The limit counts the line end too: the name and its CR LF are exactly 3 characters.
    EXPECT_EQ(Xls::CPreviewReader().ReadPreviewText(path, 3), u"A\r\n");
    const CUnicodeString lines = WriteCompoundFile(folder, SimpleWorkbook(LabelSst(0, 0, 0, 0), {u"a\nb"}), u"l.xls");
    // A line feed inside a string is dropped, so a row stays on one line of the preview.
    EXPECT_EQ(Xls::CPreviewReader().ReadPreviewText(lines, 100), u"A\r\nab\r\nB\r\n");
    // The preview needs its rows in ascending order; a cell in row 0 after one in row 1 counts as
    // damage.
    ExpectCheck([&] { Xls::CPreviewReader().ReadPreviewText(WriteCompoundFile(folder, SimpleWorkbook(Number(1, 0, 1) + Number(0, 0, 1)), u"o.xls"), 100); },
                Quillex::ERR_QLX_FILE_CORRUPT);
}

TEST(XlsFilterTest, NamesAndFileTest)
{
    CTempFolder folder;
    auto filter = Quillex::CreateXlsFilter();
    EXPECT_EQ(filter->GetName(), u"XlsFilter");
    EXPECT_EQ(filter->GetDefaultExtension(), u"xls");
    EXPECT_TRUE(filter->CanExportDocumentFrom(u"XlsFilter"));
    EXPECT_FALSE(filter->CanExportDocumentFrom(u"XlsxFilter"));
    EXPECT_TRUE(filter->CanReadFile(WriteCompoundFile(folder, SimpleWorkbook(""))));
    // This is a compound file like the one before, so the name of its stream decides: Book is
    // turned down.
    EXPECT_FALSE(filter->CanReadFile(WriteCompoundFile(folder, SimpleWorkbook(""), u"old.xls", u"Book")));
    // A file that is no compound file, or that does not exist, gives false and not an exception.
    EXPECT_FALSE(filter->CanReadFile(folder.Write(u"plain.xls", "not a compound file")));
    EXPECT_FALSE(filter->CanReadFile(folder.File(u"missing.xls")));
}

// Hostile workbooks: each is refused with its error, fast and without a large allocation, by the
// import and by the preview.
TEST(XlsImportTest, HostileWorkbooksAreRefused)
{
    const std::string formats = StandardFormats();
    // The substreams are opened and not closed, so both the depth and the missing ends are wrong.
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += Bof(Xls::substreamChart);
    // A row that leaves out the last two members expects import and preview to refuse the file as
    // corrupt.
    struct CCase
    {
        const char* name;
        std::string stream;
        Korv::CError error = Quillex::ERR_QLX_FILE_CORRUPT;
        bool preview = true; // the preview meets the fault too
    };
    // A container header with nothing behind it. Read as a signed 32-bit number the length is -16,
    // so a check against the bytes left has to hold for that reading too.
    const std::string bigDrawing = U16(0x000F) + U16(0xF002) + U32(0xFFFFFFF0u);
    // XF 40 and parent 99 are past the XF table, font 9 past the six fonts. The MULRK has one
    // value, for column 0, but names 5 as its last column. The five rows with false lie in fonts,
    // parent styles, text boxes, drawings and the column limit, for which the preview is not run.
    // FILEPASS stands before the other globals and has an error of its own.
    const CCase cases[] = {
        {"a record past the stream", Workbook(formats, {{u"A", Header(RT::NUMBER, 5000)}})},
        {"a missing CONTINUE", Workbook(formats + Record(RT::SST, U32(1) + U32(1) + U16(5) + U8(0) + "ab") + Record(RT::LABELSST, "cde"), {})},
        {"unique count 2^32 - 1 with one string", Workbook(formats + Record(RT::SST, U32(1) + U32(0xFFFFFFFF) + U16(1) + U8(0) + "a"), {})},
        {"extended length 2^32 - 1", Workbook(formats + Record(RT::SST, U32(1) + U32(1) + U16(1) + U8(4) + U32(0xFFFFFFFF) + "a"), {})},
        {"a string index past the table", Workbook(formats + Sst({u"a"}), {{u"A", LabelSst(0, 0, 0, 1)}})},
        {"an XF index past the table", Workbook(formats + Sst({u"a"}), {{u"A", LabelSst(0, 0, 40, 0)}})},
        {"an XF whose font is past the table", Workbook(formats + Record(RT::XF, XfBody(9)) + Sst({u"a"}), {{u"A", LabelSst(0, 0, 16, 0)}}), Quillex::ERR_QLX_FILE_CORRUPT, false},
        {"an XF whose parent is past the table", Workbook(formats + Record(RT::XF, XfBody(0, 0, 99)) + Sst({u"a"}), {{u"A", LabelSst(0, 0, 16, 0)}}), Quillex::ERR_QLX_FILE_CORRUPT, false},
        {"100 nested substreams", Workbook(formats, {{u"A", nested}})},
        {"a text box piece of size 0", Workbook(formats, {{u"A", Number(0, 0, 1) + Record(RT::TXO, std::string(10, '\0') + U16(3) + U16(0) + U32(0)) + Record(RT::CONTINUE, "")}}), Quillex::ERR_QLX_FILE_CORRUPT, false},
        {"a drawing of length 0xFFFFFFF0", Workbook(formats, {{u"A", Number(0, 0, 1) + Record(RT::MSODRAWING, bigDrawing)}}), Quillex::ERR_QLX_FILE_CORRUPT, false},
        {"a cell in column 300", Workbook(formats, {{u"A", Number(0, 0, 1) + Number(65535, 300, 1)}}), Quillex::ERR_QLX_FILE_CORRUPT, false},
        {"a worksheet no BOUNDSHEET names", Workbook(formats, {{u"A", Number(0, 0, 1)}}, false)},
        {"an encrypted workbook", Workbook(Record(RT::FILEPASS, U16(1) + std::string(52, '\0')) + formats, {{u"A", ""}}), Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
        {"a MULRK whose last column is wrong", Workbook(formats, {{u"A", Record(RT::MULRK, U16(0) + U16(0) + U16(0) + U32(2) + U16(5))}})},
    };
    CTempFolder folder;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CUnicodeString path = WriteCompoundFile(folder, c.stream);
        // The time covers import and preview together. A steady clock does not jump when the
        // system time is set.
        const auto started = std::chrono::steady_clock::now();
        auto document = FrameworkTests::NewDocument();
        ExpectCheck([&] { Quillex::CreateXlsFilter()->Import(document.Get(), path, nullptr, nullptr); }, c.error);
        if (c.preview)
            ExpectCheck([&] { Xls::CPreviewReader().ReadPreviewText(path, 100000); }, c.error);
        // Working through a claimed count of 2^32 - 1 would take far longer than this, so the
        // limit shows that it was checked first.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
}
} // namespace
