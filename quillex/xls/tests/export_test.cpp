// The export: an unchanged document rewrites only the records that carry text and copies every
// other record and stream; edits of cells, sheet names, text boxes and shapes reach the file; the
// shared-string index, fonts and XFs are written from their tables; bad names, cancel.
#include "xlstestsupport.h"

#include "general/storagefunctions.h"
#include "xls/xlsattributes.h"
#include "xls/xlsdocumentinfo.h"
#include "xls/xlsexporter.h"
#include "xls/xlsuniquerecordtable.h"

#include <quillex/errors.h>
#include <text/paragraph.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{
using namespace XlsTests;

// Checks the XLS export by reading the written file back: as raw records, through the importer,
// and, where installed, through xlrd and LibreOffice. Records cuts a workbook stream into records,
// and CopiedRecords leaves out the kinds that the export rebuilds, so that source and target
// compare with ==. The document tests import a workbook, edit it in memory, export it into a
// temporary folder and import the result again. The table tests need no document: they fill the
// string, font and XF tables and pass them to their writers through a memory file.
struct CRawRecord
{
    int type;
    std::string body;
    bool operator==(const CRawRecord&) const = default;
};

// Walks the stream by its 4-byte headers, a 16-bit type and a 16-bit body size, low byte first: a
// 20-byte body moves the position on by 24. Fewer than 4 bytes at the end are ignored. A body that
// runs past the end is cut short by substr, and the loop then stops.
std::vector<CRawRecord> Records(const std::string& stream)
{
    std::vector<CRawRecord> records;
    for (size_t at = 0; at + 4 <= stream.size();)
    {
        // Without the casts, a byte from 0x80 up would be negative where char is signed and would
        // set the high bits of the result.
        const int type = static_cast<unsigned char>(stream[at]) | static_cast<unsigned char>(stream[at + 1]) << 8;
        const size_t size = static_cast<unsigned char>(stream[at + 2]) | static_cast<unsigned char>(stream[at + 3]) << 8;
        records.push_back({type, stream.substr(at + 4, size)});
        at += 4 + size;
    }
    return records;
}

// The records that the export copies: all but the rewritten ones and their CONTINUE records.
std::vector<CRawRecord> CopiedRecords(const std::string& stream)
{
    // Records that hold stream positions (INDEX, BOUNDSHEET) or indexes into rebuilt tables
    // (LABELSST) can differ in a correct export, so their bodies cannot be compared. When the
    // export begins to rewrite another type, the type belongs here too, or the comparisons of
    // copied records can fail.
    const std::set<int> rewritten = {RT::FONT, RT::XF, RT::SST, RT::EXTSST, RT::BOUNDSHEET, RT::LABELSST, RT::TXO,
                                     RT::INDEX, RT::MSODRAWING, RT::SERIESTEXT, RT::BOF};
    std::vector<CRawRecord> kept;
    int owner = 0;
    for (const CRawRecord& record : Records(stream))
    {
        // A CONTINUE takes the side of the last record of another type before it, and owner lasts
        // over a run of them: after an SST, two CONTINUE records are both dropped, while one after
        // a copied record is kept and compared.
        if (record.type != RT::CONTINUE)
            owner = record.type;
        if (!rewritten.count(owner))
            kept.push_back(record);
    }
    return kept;
}

// Opens the file on disk anew at each call, so a test sees what the export really wrote and not
// what the document holds.
std::string Stream(const CUnicodeString& path, const char16_t* name = u"Workbook")
{
    return Ole::CCompoundReader::OpenFile(path).Root().ReadStream(name, 1 << 26).Std();
}

// Progress stays null except where a test counts or cancels the steps. Exceptions pass through to
// the caller, which the cancel test relies on.
void Export(Text::ITextDocument* document, const CUnicodeString& path, IProgressCallback* progress = nullptr)
{
    Quillex::CreateXlsFilter()->Export(document, path, progress, nullptr);
}

// GetEnd gives the range's own end, so moving it back by one shortens the range that ReplaceText
// gets. The last position of the block, its closing mark, stays out of the replacement.
void SetBlockText(Text::IBlock* block, const CUnicodeString& text)
{
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    range->GetEnd()->Move(-1, 0);
    block->GetDocument()->ReplaceText(text, range->GetStart(), range->GetEnd(), nullptr, 0);
}

using XlsxTests::CommandOutput;

// Exit status 0 means that the import worked. It asks the same interpreter that XlrdReading runs,
// so a module found here is found there too.
bool HasXlrd()
{
    return std::system("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1") == 0;
}

// xlrd's reading of a workbook: sheet names and the cells of the first sheet, one a line.
std::string XlrdReading(const CUnicodeString& path)
{
    // The cells are printed from a list comprehension because Python takes no for statement after
    // a semicolon. A cell comes out as row, column and repr, counted from 0, such as 3 3 'edited
    // cell', and the edit test searches for that form.
    return CommandOutput("/usr/bin/python3 -c \"import sys, xlrd; b = xlrd.open_workbook(sys.argv[1]); "
                "print('|'.join(b.sheet_names())); s = b.sheet_by_index(0); "
                "[print(r, c, repr(s.cell_value(r, c))) for r in range(s.nrows) for c in range(s.ncols)]\" '" +
                path.ToUtf8() + "'");
}

// Exports twice. The first result is compared with the source, where rewritten records may differ;
// the second is made from the first and must equal it byte for byte, so the writer's own form is
// stable.
TEST(XlsExportTest, AnUnchangedExportCopiesAllButTheRewrittenRecords)
{
    // The patched fixtures: formatted blank cells with no cell of their own still have their
    // BLANK and MULBLANK records written back; a 20-byte BOF.
    const struct
    {
        const char* name;
        bool xlrd; // lastcell's sheet reaches IV65536: xlrd's reading is left to the others
    } cases[] = {{"sample", true}, {"blanks", true}, {"lastcell", false}, {"bof20", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        const CUnicodeString source = FrameworkTests::Fixture(("xls/" + std::string(c.name) + ".xls").c_str());
        auto document = ImportXls(source);
        const CUnicodeString target = folder.File(u"out.xls");
        Export(document.Get(), target);
        // Order counts as well as content: a copied record that moved, was lost or came twice
        // makes the lists unequal.
        EXPECT_EQ(CopiedRecords(Stream(target)), CopiedRecords(Stream(source)));
        // Two of the names are split after the control character because a hex escape takes in
        // every hex digit that follows: unsplit, the D of Document and the C of CompObj would
        // become part of it. The S of Summary is no hex digit, so that name needs no split.
        for (const char16_t* name : {u"\x05SummaryInformation", u"\x05" u"DocumentSummaryInformation", u"\x01" u"CompObj"})
            EXPECT_EQ(Stream(target, name), Stream(source, name));
        // Unchanged text boxes and shared strings read back the same.
        auto again = ImportXls(target);
        const auto before = Tables(*document);
        const auto after = Tables(*again);
        // The loop indexes both lists by the count of the first, so unequal counts must end the
        // test here.
        ASSERT_EQ(after.size(), before.size());
        for (size_t t = 0; t < before.size(); ++t)
            EXPECT_EQ(TextOf(after[t]), TextOf(before[t]));
        const CUnicodeString second = folder.File(u"again.xls");
        Export(again.Get(), second);
        EXPECT_EQ(Stream(second), Stream(target)) << "our own workbook round trips byte for byte";
        // Goes on instead of skipping, so that the cases after this one still get the checks that
        // need no Python. The skip is reported once, after the loop.
        if (!HasXlrd() || !c.xlrd)
            continue;
        EXPECT_EQ(XlrdReading(target), XlrdReading(source));
        // A second reader of the compound file itself: a directory that our own reader alone
        // accepts would pass the checks above.
        const std::string olefile = CommandOutput("/usr/bin/python3 -c \"import sys, olefile; o = olefile.OleFileIO(sys.argv[1]); "
                                         "print(sorted('/'.join(e) for e in o.listdir()))\" '" + target.ToUtf8() + "'");
        EXPECT_NE(olefile.find("Workbook"), std::string::npos) << olefile;
    }
    if (!HasXlrd())
        GTEST_SKIP() << "python3-xlrd is not installed: the peer's reading is not compared";
}

TEST(XlsExportTest, EditsReachTheFile)
{
    CTempFolder folder;
    auto document = ImportXls(FrameworkTests::Fixture("xls/sample.xls"));
    Text::ITable* sheet = Tables(*document).at(0);
    SetBlockText(CellAt(sheet, 3, 3), u"edited cell");
    // CellAt takes the column first: this is column 0, row 1, which holds 42.5. The reimport below
    // finds 42.5 again, so text put over a number does not reach the file.
    SetBlockText(CellAt(sheet, 0, 1), u"a number cell is not written");
    Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> name(new Quillex::CObjectStorage<CUnicodeString>(u"Renamed", true));
    sheet->SetAttribute(Xls::sheetNameAttributeName, name.Get());
    Xls::CDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info.GetBlockAuxBodies(sheet, bodies);
    // Both bodies are used by index below: the first is the text box to be edited, the second the
    // shape that must keep its words.
    ASSERT_EQ(bodies.GetSize(), 2);
    std::u16string longText;
    // The letters run from a to z over and over, and the pieces of 1,000 begin at different ones:
    // 'a', then 'm' (1000 % 26 is 12), then 'y' (2000 % 26 is 24). A piece that is lost, doubled
    // or swapped therefore changes the text read back.
    for (int i = 0; i < 2500; ++i)
        longText += static_cast<char16_t>(u'a' + i % 26);
    SetBlockText(bodies[0].Get(), CUnicodeString(longText));
    const CUnicodeString target = folder.File(u"edited.xls");
    Export(document.Get(), target);

    // The long text box is three pieces of 1,000, 1,000 and 500 characters, then its runs.
    const std::vector<CRawRecord> records = Records(Stream(target));
    // Bytes 10 and 11 of a TXO body give the length of its text, so 2500 picks out the edited box
    // and passes over the short one.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].type == RT::TXO && (static_cast<unsigned char>(records[i].body[10]) | static_cast<unsigned char>(records[i].body[11]) << 8) == 2500)
        {
            ASSERT_LT(i + 4, records.size());
            // A piece begins with one flag byte, and these plain letters take one byte each: 1 +
            // 1,000 twice, then 1 + 500.
            EXPECT_EQ(records[i + 1].body.size(), 1001u);
            EXPECT_EQ(records[i + 2].body.size(), 1001u);
            EXPECT_EQ(records[i + 3].body.size(), 501u);
            const std::string& runs = records[i + 4].body;
            ASSERT_GE(runs.size(), 16u);
            // A run takes 8 bytes and begins with the character position where it applies. The
            // last one must stand at the end of the text, 2500, so a stale end from the shorter
            // source text would show here.
            EXPECT_EQ(static_cast<unsigned char>(runs[runs.size() - 8]) | static_cast<unsigned char>(runs[runs.size() - 7]) << 8, 2500);
        }

    auto again = ImportXls(target);
    Text::ITable* back = Tables(*again).at(0);
    EXPECT_EQ(info.GetSheetName(back), u"Renamed");
    EXPECT_EQ(TextOf(CellAt(back, 3, 3)), "edited cell");
    EXPECT_EQ(TextOf(CellAt(back, 0, 1)), "42.5");
    EXPECT_EQ(TextOf(CellAt(back, 0, 0)), "plain bold and red") << "nothing else changes";
    EXPECT_EQ(info.GetSheetName(Tables(*again).at(1)).ToUtf8(), "Строки");
    // The array still holds the two bodies of the first document. The call fills it afresh, or the
    // size below would be 4.
    info.GetBlockAuxBodies(back, bodies);
    ASSERT_EQ(bodies.GetSize(), 2);
    EXPECT_EQ(TextOf(bodies[0].Get()), CUnicodeString(longText).ToUtf8());
    EXPECT_EQ(TextOf(bodies[1].Get()), "Shape words");
    bodies.RemoveAll(); // before the document they belong to goes
    if (!HasXlrd())
        GTEST_SKIP() << "python3-xlrd is not installed: the peer's reading is not compared";
    const std::string reading = XlrdReading(target);
    EXPECT_NE(reading.find("Renamed|"), std::string::npos) << reading;
    EXPECT_NE(reading.find("3 3 'edited cell'"), std::string::npos) << reading;
}

// Builds the drawing by hand so that its sizes and the place where it is split are known, then
// edits both kinds of text and checks that the export keeps the split.
TEST(XlsExportTest, ShapeTextsAndSeriesTextsAreWrittenBack)
{
    CTempFolder folder;
    std::string data;
    // The text is stored as 16-bit units with a closing zero: 8 characters and the zero make 18
    // bytes.
    for (char16_t c : std::u16string(u"Word art") + u'\0')
        data += U16(c);
    const std::string fopt = U16(0x0013) + U16(0xF00B) + U32(static_cast<std::uint32_t>(6 + data.size())) + U16(0x80C0) +
                             U32(static_cast<std::uint32_t>(data.size())) + data;
    // Lengths are written ahead of their content, so the parts are built from the inside out: 18
    // bytes of text give 32 with the property header, 40 with the inner container and 48 with the
    // outer one. The cut at 16 falls right behind the two 8-byte container headers.
    const std::string shape = U16(0x000F) + U16(0xF004) + U32(static_cast<std::uint32_t>(fopt.size())) + fopt;
    const std::string drawing = U16(0x000F) + U16(0xF002) + U32(static_cast<std::uint32_t>(shape.size())) + shape;
    // The drawing is split over two records around an OBJ record.
    const std::string records = Number(0, 0, 1) + Record(RT::MSODRAWING, drawing.substr(0, 16)) + Record(0x005D, "obj") +
                                Record(RT::MSODRAWING, drawing.substr(16)) + Bof(Xls::substreamChart) +
                                Record(RT::SERIESTEXT, U16(0) + ShortString(u"Series")) + Eof();
    const CUnicodeString path = WriteCompoundFile(folder, Workbook(StandardFormats() + Sst({}), {{u"A", records}}));
    auto document = ImportXls(path);
    Xls::CDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info.GetBlockAuxBodies(Tables(*document).at(0), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    SetBlockText(bodies[0]->GetFirstChild(), u"New art text");
    // The text of the shape hangs at the sheet's table, that of the series at the document's body,
    // so the two are asked for separately.
    info.GetBlockAuxBodies(document->GetBody(), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    // A series text has a one-byte length, which ends at 255; 300 characters go past it.
    SetBlockText(bodies[0].Get(), CUnicodeString(std::u16string(300, u's')));
    const CUnicodeString target = folder.File(u"out.xls");
    Export(document.Get(), target);

    auto again = ImportXls(target);
    info.GetBlockAuxBodies(Tables(*again).at(0), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(TextOf(bodies[0].Get()), "New art text");
    info.GetBlockAuxBodies(again->GetBody(), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(TextOf(bodies[0].Get()), std::string(255, 's')) << "cut to 255 characters";
    bodies.RemoveAll();
    // Still two drawing records around the OBJ, the first with the two container headers.
    const std::vector<CRawRecord> out = Records(Stream(target));
    // The new text has 12 characters, so its data grows from 18 to 26 bytes. The growth belongs in
    // the second drawing record; the first keeps its 16 bytes and has to give the new container
    // lengths.
    int drawingsSeen = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].type == RT::MSODRAWING)
        {
            ++drawingsSeen;
            if (drawingsSeen == 1)
            {
                EXPECT_EQ(out[i].body.size(), 16u);
                EXPECT_EQ(out[i + 1].type, 0x005D);
            }
        }
    EXPECT_EQ(drawingsSeen, 2);
}

// One document is exported twice, first untouched and then with its title edited, so the first
// export must leave the document fit for another.
TEST(XlsExportTest, AChartIsCopiedAndItsEditedTitleWritten)
{
    CTempFolder folder;
    const CUnicodeString source = FrameworkTests::Fixture("xls/chart.xls");
    auto document = ImportXls(source);
    const CUnicodeString unchanged = folder.File(u"same.xls");
    Export(document.Get(), unchanged);
    EXPECT_EQ(CopiedRecords(Stream(unchanged)), CopiedRecords(Stream(source)));
    Xls::CDocumentInfo info;
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info.GetBlockAuxBodies(document->GetBody(), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    // The last letter lies outside Latin-1, so the title cannot be written with one byte a
    // character.
    SetBlockText(bodies[0].Get(), u"Umsätze Ж");
    bodies.RemoveAll();
    const CUnicodeString target = folder.File(u"out.xls");
    Export(document.Get(), target);
    auto again = ImportXls(target);
    info.GetBlockAuxBodies(again->GetBody(), bodies);
    ASSERT_EQ(bodies.GetSize(), 1);
    EXPECT_EQ(TextOf(bodies[0].Get()), "Umsätze Ж");
    // The reimported document is declared after the array and so is destroyed before it: the array
    // has to let go of the bodies here.
    bodies.RemoveAll();
}

TEST(XlsExportTest, SharedStringIndex)
{
    struct CCase
    {
        int strings;
        int dsst;
        int buckets;
    };
    // The bucket size is the string count / 128 + 1, but at least 8. For 1023 strings that is 8
    // and gives 128 buckets (1023 / 8, rounded up); for 1024 it is 9 and gives 114.
    for (const CCase& c : {CCase{1023, 8, 128}, CCase{1024, 9, 114}, CCase{0, 8, 0}})
    {
        SCOPED_TRACE(c.strings);
        Xls::CSstTable table;
        for (int i = 0; i < c.strings; ++i)
            table.Add(i, Xls::CSstEntry(Korv::UnicodeStr(i)));
        // With no strings before it, this text is the first and takes index 0 itself. The table
        // then holds one string, which is why one bucket is expected for that case.
        table.Add(-1, Xls::CSstEntry(u"0")); // an equal text takes the same index
        EXPECT_EQ(table.FindCell(-1), c.strings > 0 ? 0 : 0);
        // The total counts cells, not different texts: 1023 strings and the repeated one make
        // 1024.
        EXPECT_EQ(table.GetTotal(), c.strings + 1);
        Korv::CMemoryFile file;
        {
            Korv::CArchive ar(&file, Korv::CArchive::store);
            Xls::WriteSst(table, false, ar);
        }
        file.Seek(0, Korv::CBaseFile::begin);
        const std::vector<CRawRecord> records = Records(file.ReadAll().Std());
        const CRawRecord& extsst = records.back();
        ASSERT_EQ(extsst.type, RT::EXTSST);
        const int expectedBuckets = c.strings == 0 ? 1 : c.buckets;
        // Two bytes for the bucket size, then 8 for each bucket: 1026 bytes for 128 buckets, 914
        // for 114 and 10 for one.
        EXPECT_EQ(extsst.body.size(), static_cast<size_t>(8 * expectedBuckets + 2));
        EXPECT_EQ(static_cast<unsigned char>(extsst.body[0]), c.dsst);
    }
    Xls::CSstTable twice;
    twice.Add(1, {});
    EXPECT_THROW(twice.Add(1, {}), Korv::CInternalError) << "a cell key given twice";
}

TEST(XlsExportTest, AStringHeaderThatDoesNotFitStartsAContinueAndItsBucketPointsThere)
{
    // The first string leaves exactly 2 bytes in the SST record: the next header (3 bytes) goes on.
    Xls::CSstTable table;
    // 8224 is the largest record body. Less 8 bytes for the two counts, 3 for the string's header
    // and the 2 to be left over, this makes 8211 letters and a body of 8222 bytes.
    table.Add(0, Xls::CSstEntry(CUnicodeString(std::u16string(8224 - 8 - 3 - 2, u'a'))));
    table.Add(1, Xls::CSstEntry(u"b"));
    // One-digit texts of 4 bytes each, like the "b" before them. With the long string they fill
    // the first bucket of 8, so the string added next opens the second.
    for (int i = 2; i < 8; ++i)
        table.Add(i, Xls::CSstEntry(Korv::UnicodeStr(i)));
    table.Add(8, Xls::CSstEntry(u"bucket two"));
    Korv::CMemoryFile file;
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        Xls::WriteSst(table, false, ar);
    }
    file.Seek(0, Korv::CBaseFile::begin);
    const std::string bytes = file.ReadAll().Std();
    const std::vector<CRawRecord> records = Records(bytes);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].body.size(), 8222u);
    EXPECT_EQ(records[1].type, RT::CONTINUE);
    const std::string& extsst = records[2].body;
    // Entry 0 of the index takes bytes 2 to 9, so entry 1 begins at 10: four bytes of position, of
    // which the lower three are enough here, then two bytes of offset within the record.
    const std::uint32_t ib = static_cast<unsigned char>(extsst[10]) | static_cast<unsigned char>(extsst[11]) << 8 |
                             static_cast<unsigned char>(extsst[12]) << 16;
    const int cbOffset = static_cast<unsigned char>(extsst[14]) | static_cast<unsigned char>(extsst[15]) << 8;
    // The SST begins the file, so positions count from 0: its header and body (4 + 8222), the
    // header of the CONTINUE (4) and seven strings of 4 bytes make 8258. Within the CONTINUE the
    // same string lies at 4 + 28 = 32.
    EXPECT_EQ(ib, 4u + 8222u + 4u + (3 + 1) * 7u);
    EXPECT_EQ(cbOffset, 4 + 28);

    // A workbook without cells writes an empty SST and 127 empty buckets.
    Korv::CMemoryFile empty;
    {
        Korv::CArchive ar(&empty, Korv::CArchive::store);
        Xls::WriteSst(Xls::CSstTable(), true, ar);
    }
    empty.Seek(0, Korv::CBaseFile::begin);
    const std::vector<CRawRecord> none = Records(empty.ReadAll().Std());
    EXPECT_EQ(none.back().body, U16(8) + std::string(8 * 127, '\0'));
}

TEST(XlsExportTest, FontsAndXfsComeFromTheirTables)
{
    Xls::CFontRecord font;
    font.name = u"Arial";
    Xls::CFontRecord other = font;
    other.SetWord(6, 700);
    // Index 4 is a gap in the numbering of fonts, filled here by an empty entry, so that the sixth
    // entry has index 5.
    Xls::CFontTable fonts({font, font, font, font, {}, font});
    EXPECT_EQ(fonts.FindOrAdd(font, 5), 5) << "the hint when it holds the font";
    // A hint past the end is no error: the search then starts from the front and finds the first
    // equal font.
    EXPECT_EQ(fonts.FindOrAdd(font, 40), 0);
    // A font that differs in one word is new and goes to the end, at 6. Asked for again, it is
    // found there and not added twice.
    EXPECT_EQ(fonts.FindOrAdd(other, 0), 6);
    EXPECT_EQ(fonts.FindOrAdd(other, 0), 6);
    Korv::CMemoryFile file;
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        Xls::WriteFonts(fonts, ar);
    }
    file.Seek(0, Korv::CBaseFile::begin);
    // The table now has seven places, 0 to 6, and the gap at 4 gets no record.
    EXPECT_EQ(Records(file.ReadAll().Std()).size(), 6u) << "index 4 is not written";

    Xls::CXfRecord xf;
    Xls::CXfTable xfs({xf});
    Xls::CXfRecord centred = xf;
    centred.bytes[6] = 2;
    // The first argument is a cell's key, the second its format. Equal formats share an index: the
    // first cell takes the entry the table began with, the other two share the one that is added.
    EXPECT_EQ(xfs.Add(10, xf), 0);
    EXPECT_EQ(xfs.Add(11, centred), 1);
    EXPECT_EQ(xfs.Add(12, centred), 1);
    EXPECT_EQ(xfs.FindCell(12), 1);
}

TEST(XlsExportTest, RefusedSheetNamesKeepTheSourceNameAndWarn)
{
    CTempFolder folder;
    const std::string workbook = Workbook(StandardFormats() + Sst({u"x"}), {{u"One", LabelSst(0, 0, 0, 0)}, {u"Two", ""}});
    const CUnicodeString path = WriteCompoundFile(folder, workbook);
    // An empty name, three with forbidden characters, one equal to the second sheet's name but for
    // case, and one of 32 characters, one over the limit of 31.
    for (const char16_t* bad : {u"", u"a:b", u"q?", u"[x]", u"TWO", u"0123456789012345678901234567890x"})
    {
        SCOPED_TRACE(CUnicodeString(bad).ToUtf8());
        // Imported anew for each name, so that the attribute set in one round is gone in the next.
        auto document = ImportXls(path);
        Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> name(new Quillex::CObjectStorage<CUnicodeString>(bad, true));
        Tables(*document).at(0)->SetAttribute(Xls::sheetNameAttributeName, name.Get());
        std::vector<std::string> warnings;
        auto previous = Korv::SetWarningHook([&](const Korv::CException& e) { warnings.push_back(e.Describe()); });
        const CUnicodeString target = folder.File(u"out.xls");
        Export(document.Get(), target);
        // The hook writes into a list local to this round, so it must be taken out before the list
        // goes. Done ahead of the reimport, it also keeps that import's warnings out of the count.
        Korv::SetWarningHook(previous);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(Xls::CDocumentInfo().GetSheetName(Tables(*ImportXls(target)).at(0)), u"One");
    }
}

TEST(XlsExportTest, ACancelLeavesTheTargetAsItWas)
{
    CTempFolder folder;
    auto document = ImportXls(FrameworkTests::Fixture("xls/sample.xls"));
    const CUnicodeString target = folder.Write(u"out.xls", "before");
    // This first run only counts the reports. The places to cancel at are taken from the count, so
    // the test still fits when the export reports more or less often.
    FrameworkTests::CRecordingProgress all;
    Export(document.Get(), folder.File(u"all.xls"), &all);
    ASSERT_GT(all.reported.size(), 2u);
    for (int at : {1, static_cast<int>(all.reported.size()) / 2, static_cast<int>(all.reported.size()) - 1})
    {
        FrameworkTests::CRecordingProgress cancel(at);
        EXPECT_THROW(Export(document.Get(), target, &cancel), Korv::CUserException);
        EXPECT_EQ(FrameworkTests::ReadFile(target), Korv::CString("before"));
    }
    // The last report comes before the target is replaced: its answer is taken too.
    FrameworkTests::CRecordingProgress late(static_cast<int>(all.reported.size()));
    EXPECT_THROW(Export(document.Get(), target, &late), Korv::CUserException);
    EXPECT_EQ(FrameworkTests::ReadFile(target), Korv::CString("before"));
    // The same target and document go through once nothing cancels, so the refused exports left
    // neither of them unusable.
    Export(document.Get(), target, nullptr);
    EXPECT_NE(FrameworkTests::ReadFile(target), Korv::CString("before"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path().ToUtf8()))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"all.xls", "out.xls"})) << "no temporary file is left";
}

TEST(XlsExportTest, LibreOfficeReadsTheExport)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: its reading of the export is not checked";
    CTempFolder folder;
    auto document = ImportXls(FrameworkTests::Fixture("xls/sample.xls"));
    SetBlockText(CellAt(Tables(*document).at(0), 3, 3), u"edited cell");
    const CUnicodeString target = folder.File(u"out.xls");
    Export(document.Get(), target);
    const std::string dir = folder.Path().ToUtf8();
    // The profile of its own in the test folder keeps the user's settings and a running
    // LibreOffice out of the conversion. The change of directory makes out.csv land beside the
    // workbook, where it is read below.
    CommandOutput("cd '" + dir + "' && soffice -env:UserInstallation=file://" + dir + "/profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' out.xls");
    std::ifstream in(dir + "/out.csv");
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(csv.find("plain bold and red"), std::string::npos) << csv;
    EXPECT_NE(csv.find("edited cell"), std::string::npos) << csv;
    EXPECT_NE(csv.find("Grüße ünd €uro"), std::string::npos) << csv;
}
} // namespace
