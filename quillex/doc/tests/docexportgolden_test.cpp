// Byte goldens of the three streams the exporter writes for small documents, each beside a
// readable dump made by the module's own readers: a failing case shows the difference of the
// dumps. QUILLEX_UPDATE_GOLDENS=1 rewrites the files (check every change by hand before committing).
#include "doc/docfilter.h"
#include "docexportdump.h"
#include "exportertestsupport.h"
#include "exporttree_fakes.h"
#include "frameworktestsupport.h"
#include "importtestsupport.h"

#include "doc/docartcontent.h"
#include "doc/docblockstorage.h"
#include "doc/docexporter.h"
#include "doc/docstorage.h"
#include "word/footnoteanchor.h"

#include "general/imagefetcher.h"
#include "general/imagetools.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "word/wordstorages.h"

#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/exception.h>
#include <korv/filesystem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace DocTests;
using FrameworkTests::CTempFolder;

namespace
{
// Below the fixtures folder.
std::string GoldenName(const std::string& name)
{
    // The name stays relative so that it suits both ReadFixture, which takes such names, and
    // FixtureFile.
    return "doc/golden/" + name;
}

// The full path, needed where a golden is written.
std::string FixtureFile(const std::string& name)
{
    return std::string(QUILLEX_FIXTURES) + "/" + name;
}

// The documents of the cases, built as importers leave them.
class CDocuments : public ExportTreeFakes::CBlockMaker
{
public:
    // The new document's own content is removed, so a case holds just the blocks that it adds. The
    // body comes from document, a member of the base, which is ready before this initializer runs.
    CDocuments() : body(document->GetBody()) { body->RemoveAllChildren(); }

    // What makes the plain block a section is its block storage of kind domSection, given here
    // without sprms. Each call adds a section at the end of the body.
    Text::IBlock* Section()
    {
        Text::IBlock* section = Append(body, u"ZVK.Text.Block");
        Korv::CPtr<Doc::CBlockStorage> kept(new Doc::CBlockStorage(Quillex::domSection));
        section->SetAttribute(Quillex::docBlockStorageClassName, kept.Get());
        return section;
    }
    // The range [from, to) of a paragraph's text.
    void Attach(const char16_t* name, Korv::IObject* object, Text::IParagraph* paragraph, int from, int to)
    {
        document->AddObjectAttribute(name, object, document->CreatePosition(paragraph, from).Get(),
                                     document->CreatePosition(paragraph, to).Get());
    }
    // Fields and comments both go under this one attribute name; the class of the object tells
    // them apart.
    void AttachRanged(Korv::IObject* object, Text::IParagraph* paragraph, int from, int to)
    {
        Attach(Quillex::rangedAttributeName, object, paragraph, from, to);
    }
    // A special character of the source: U+FFFC carrying the character and the sprmCFSpec mark.
    void MarkSpecial(Text::IParagraph* paragraph, int at, char16_t character)
    {
        Attach(u"ZVK.Qlx.Doc.SC", Korv::CPtr<Quillex::CCharStorage>(new Quillex::CCharStorage(character, true)).Get(), paragraph,
               at, at + 1);
        Attach(u"ZVK.Qlx.Doc.CFSpec", Korv::CPtr<Quillex::CMarkAttribute>(new Quillex::CMarkAttribute).Get(), paragraph, at, at + 1);
    }
    // The mark says which part the body is, such as a comment, a text box or a header with its
    // index. The text becomes a single paragraph.
    Text::IAuxBody* AuxBody(Text::IBlock* owner, const char16_t* name, Korv::IObject* mark, const std::u16string& text)
    {
        Text::IAuxBody* aux = owner->CreateAuxBody();
        aux->SetAttribute(name, mark);
        Paragraph(aux, text);
        return aux;
    }

    // A plain pointer into document, valid as long as this object lives.
    Text::IBody* body;
};

// The cases pass true for separated where the field has a result and false for the index entry,
// which has none.
Korv::CPtr<Quillex::CFieldStorage> Field(const char16_t* code, bool separated)
{
    Korv::CPtr<Quillex::CFieldStorage> field(new Quillex::CFieldStorage(1));
    field->code = code;
    field->separated = separated;
    return field;
}

// In "go here" the range from 3 to 7 covers "here", so the paragraph has text outside the link as
// well.
void Hyperlink(CDocuments& d, const char16_t* target)
{
    Text::IParagraph* p = d.Paragraph(d.body, u"go here");
    Text::IHyperLink* link =
        d.document->CreateHyperLink(d.document->CreatePosition(p, 3).Get(), d.document->CreatePosition(p, 7).Get());
    link->SetTarget(target);
}

// Position 1 lies between "a" and "b", so there is text on both sides of the picture.
void Picture(CDocuments& d, int type, const std::string& bytes)
{
    Text::IParagraph* p = d.Paragraph(d.body, u"ab");
    Text::IPicture* picture = d.document->InsertPicture(d.document->CreatePosition(p, 1).Get());
    picture->SetImage(Korv::CPtr<CBytesPicture>(new CBytesPicture(type, bytes)).Get());
}

// One row of cells, each with one letter; the letters start again after "z", so cell 26 holds "a"
// like cell 0. It serves both the widest row that has a golden, 63 cells, and the row of 64 that
// the export refuses.
void Row(CDocuments& d, int cells)
{
    auto* table = d.Append<Text::ITable>(d.body, Text::tableClassName);
    table->SetSize(cells, 1);
    for (int x = 0; x < cells; ++x)
        d.Cell(table, x, 0, 1, 1, std::u16string(1, static_cast<char16_t>(u'a' + x % 26)), 100);
}

// The name is also the stem of the golden's two files, so renaming a case needs the files renamed
// with it. build runs afresh in each test and must give the same document every time.
struct CGoldenCase
{
    const char* name;
    std::function<void(CDocuments&)> build;
};

// Three tests walk this table: one against the goldens, one that reads the runs back and one that
// imports the file again. A new case needs its golden files before the first of them can pass.
const CGoldenCase goldenCases[] = {
    {"paragraph-ab", [](CDocuments& d) { d.Paragraph(d.body, u"ab"); }},
    {"empty-arial",
     [](CDocuments& d) {
         // The body has no paragraph in this case, just a character format. The mask bit marks the
         // font name as the one field that is set.
         Text::CCharFormat arial;
         arial.FontName = u"Arial";
         arial.Mask |= Text::cfFontName;
         d.body->SetCharFormat(arial);
     }},
    {"docver-00c1",
     [](CDocuments& d) {
         // This case and the next have the same text and differ just in the kept version, so any
         // difference between their goldens comes from that number.
         d.document->SetAttribute(u"ZVK.Qlx.Doc.DocVer", Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(0x00C1, true)).Get());
         d.Paragraph(d.body, u"v");
     }},
    {"docver-00c3",
     [](CDocuments& d) {
         d.document->SetAttribute(u"ZVK.Qlx.Doc.DocVer", Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(0x00C3, true)).Get());
         d.Paragraph(d.body, u"v");
     }},
    {"hyperlink-top", [](CDocuments& d) { Hyperlink(d, u"#Top"); }},
    {"hyperlink-empty", [](CDocuments& d) { Hyperlink(d, u""); }},
    {"hyperlink-javascript", [](CDocuments& d) { Hyperlink(d, u"  JavaScript:alert(1)"); }},
    {"fields-page-xe-nested",
     [](CDocuments& d) {
         // PAGE over its result "1", an index entry over nothing, and PAGE inside the code of an IF.
         Text::IParagraph* p = d.Paragraph(d.body, u"p1 x r");
         // In "p1 x r" the three ranges cover "1" at 1, "x" at 3 and "r" at 5, with plain text
         // between them.
         d.AttachRanged(Field(u"PAGE ", true).Get(), p, 1, 2);
         d.AttachRanged(Field(u"XE \"x\"", false).Get(), p, 3, 4);
         // The U+FFFC in the code holds the place of the inner field, which AddObject supplies.
         // The inner field carries its result itself, since no text of the paragraph stands for
         // it.
         auto outer = Field(u"IF \xFFFC = 1 ", true);
         auto inner = Field(u"PAGE", true);
         inner->result = u"1";
         outer->AddObject(inner.Get());
         d.AttachRanged(outer.Get(), p, 5, 6);
     }},
    {"comment-two-replies",
     [](CDocuments& d) {
         Text::IParagraph* p = d.Paragraph(d.body, u"see this");
         std::uint8_t atrd[Doc::CCommentAnchor::atrdSize] = {};
         Doc::SetLong(&atrd[26], 7); // a bookmark tag: the comment covers a range
         const std::uint8_t extra[Doc::CCommentAnchor::atrdExtraSize] = {};
         Korv::CPtr<Doc::CCommentAnchor> comment(new Doc::CCommentAnchor(0, atrd, extra));
         // The replies cover no range of their own, which a tag of 0xFFFFFFFF says; the comment
         // was given 7 above.
         Doc::SetLong(&atrd[26], 0xFFFFFFFF);
         for (int i = 1; i <= 2; ++i)
             comment->AddReply(Korv::CPtr<Doc::CCommentAnchor>(new Doc::CCommentAnchor(i, atrd, extra)).Get());
         // The range from 4 to 8 is "this", and the one attached object brings both replies with
         // it.
         d.AttachRanged(comment.Get(), p, 4, 8);
         // The index ties a body to its anchor: 0 is the comment itself, 1 and 2 are the replies,
         // matching the numbers given to the anchors above.
         for (int i = 0; i < 3; ++i)
             d.AuxBody(d.body, Quillex::auxPartStorageClassName,
                       Korv::CPtr<Quillex::CAuxPartStorage>(new Quillex::CAuxPartStorage(Doc::storyComments, i)).Get(),
                       i == 0 ? u"first" : i == 1 ? u"reply one" : u"reply two");
     }},
    {"textboxes-0-and-2",
     [](CDocuments& d) {
         d.Paragraph(d.body, u"main");
         std::uint8_t ftxbxs[Doc::CTextboxStorage::ftxbxsSize] = {};
         Doc::SetLong(ftxbxs, 1);
         // Index 1 is left out on purpose of the case: the numbering has a gap. The record of box
         // 0 holds 1025 at byte 14 and that of box 2 holds 1027.
         for (int index : {0, 2})
         {
             Doc::SetLong(&ftxbxs[14], static_cast<std::uint32_t>(1025 + index));
             d.AuxBody(d.body, Quillex::auxPartStorageClassName,
                       Korv::CPtr<Doc::CTextboxStorage>(new Doc::CTextboxStorage(Doc::storyTextboxes, index, ftxbxs)).Get(),
                       index == 0 ? u"box zero" : u"box two");
         }
     }},
    {"first-page-header-of-second-section",
     [](CDocuments& d) {
         d.Paragraph(d.Section(), u"one");
         Text::IBlock* second = d.Section();
         d.Paragraph(second, u"two");
         // The index counts within the section that owns the body, and 4 is the first-page header.
         // The first section has no header at all, so the text must not end up there.
         d.AuxBody(second, u"ZVK.Qlx.Doc.HdrIndex", Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(4, true)).Get(),
                   u"first page");
     }},
    {"footnotes-without-bodies",
     [](CDocuments& d) {
         Text::IParagraph* p = d.Paragraph(d.body, u"a\uFFFC b\uFFFC");
         for (int i = 0; i < 2; ++i)
         {
             // In the text "a", U+FFFC, space, "b", U+FFFC the two placeholders stand at 1 and 4.
             // Each is marked as the special character 2 and gets an anchor, but no body is added
             // for either.
             const int at = i == 0 ? 1 : 4;
             d.MarkSpecial(p, at, 0x0002);
             d.Attach(Quillex::footnoteAnchorClassName, Korv::CPtr<Quillex::CFootnoteAnchor>(new Quillex::CFootnoteAnchor(i, 1)).Get(), p, at,
                      at + 1);
         }
     }},
    {"table-2x2-vertical-merge",
     [](CDocuments& d) {
         auto* table = d.Append<Text::ITable>(d.body, Text::tableClassName);
         table->SetSize(2, 2);
         // The spans are one column and two rows, so this cell also fills column 0 of the second
         // row. That is why the calls below set column 1 alone.
         d.Cell(table, 0, 0, 1, 2, u"tall", 1440);
         d.Cell(table, 1, 0, 1, 1, u"b", 1440);
         d.Cell(table, 1, 1, 1, 1, u"d", 1440);
         d.Paragraph(d.body, u"after");
     }},
    {"row-of-63-cells", [](CDocuments& d) { Row(d, 63); }},
    {"picture-gif", [](CDocuments& d) { Picture(d, Quillex::imageGif, ReadFixture("images/quadrant.gif")); }},
    {"picture-bmp", [](CDocuments& d) { Picture(d, Quillex::imageBmp, OnePixelBmp()); }},
    {"picture-wmf", [](CDocuments& d) { Picture(d, Quillex::imageWmf, ReadFixture("images/quadrant.wmf")); }},
    {"shape-with-its-picture",
     [](CDocuments& d) {
         Text::IParagraph* p = d.Paragraph(d.body, u"ab");
         std::uint8_t fspa[Doc::CShapeAnchor::fspaSize] = {};
         // The same number, 1025, is given to the picture data below, which ties the anchor and
         // the picture to one shape.
         Doc::SetLong(fspa, 1025);
         Korv::CPtr<Doc::CShapeAnchor> shape(new Doc::CShapeAnchor(fspa, nullptr));
         const std::string png = ReadFixture("images/quadrant.png");
         // 0xF01E is the record type of a PNG blip and has to fit the bytes, which come from a PNG
         // file.
         shape->SetPictureData(std::make_unique<Doc::CPictureData>(
             std::make_unique<Quillex::CBlipRecord>(0xF01E, png.data(), static_cast<int>(png.size())), 1025, 960, 480));
         d.document->InsertPicture(d.document->CreatePosition(p, 1).Get())->SetImage(shape.Get());
     }},
    {"kept-400-converted-100",
     [](CDocuments& d) {
         Text::IParagraph* p = d.Paragraph(d.body, u"a");
         // 400 kept bytes of sprmPJc80, and a format whose conversion takes about 100 more.
         std::string sprms;
         // Each sprm takes 3 bytes, so 133 of them make 399. The zero added after the loop brings
         // the list to 400 and is too short to be a sprm itself.
         for (int i = 0; i < 133; ++i)
             sprms += Le16({0x2403}) + Bytes({1});
         sprms += Bytes({0});
         const Doc::CByteList kept = List(sprms.substr(0, 400));
         p->SetAttribute(Quillex::docBlockStorageClassName, Korv::CPtr<Doc::CBlockStorage>(new Doc::CBlockStorage(Quillex::domParagraph, &kept)).Get());
         Text::CBlockFormat format;
         // Each side needs its own mask bit; width and style are the same on all four.
         for (int side = 0; side < 4; ++side)
         {
             format.Borders[side].Width = {Text::unitTwip, 10};
             format.Borders[side].Style = 1;
             format.Mask |= Text::BorderMaskBit(side);
         }
         format.Alignment = 2;
         format.FirstLineIndent = {Text::unitTwip, 720};
         format.BackgroundColor = 0x00FF00;
         format.Mask |= Text::bfAlignment | Text::bfFirstLineIndent | Text::bfBackgroundColor;
         p->SetBlockFormat(format);
     }},
};

struct CStreams
{
    std::string main;
    std::string table;
    std::string data;
};

// The streams as they lie in the file, beside the runs that the exporter recorded while it wrote
// them. A test can thus compare what is read back with what was meant.
struct CExported
{
    CStreams streams;
    Doc::CChpxBinTable charRuns;
    Doc::CPapxBinTable paragraphRuns;
};

// Uses the exporter itself and not the filter, because the recorded runs are taken from its header
// afterwards. The streams are read into memory before the temporary folder goes away.
CExported Export(const CGoldenCase& c)
{
    CDocuments documents;
    try
    {
        c.build(documents);
    }
    catch (const Korv::CException& e)
    {
        // The failure names the stage and the error; the exception then goes on, since there are
        // no streams to return.
        ADD_FAILURE() << "building: " << e.Describe();
        throw;
    }
    CTempFolder folder;
    const Korv::CUnicodeString path = folder.File(u"golden.doc");
    Doc::CExporter exporter(documents.document.Get());
    try
    {
        exporter.Export(path, nullptr);
    }
    catch (const Korv::CException& e)
    {
        ADD_FAILURE() << "exporting: " << e.Describe();
        throw;
    }
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    CExported exported;
    exported.streams.main = ReadStream(file.Root(), u"WordDocument");
    exported.streams.table = ReadStream(file.Root(), u"0Table");
    exported.streams.data = ReadStream(file.Root(), u"Data");
    exported.charRuns = exporter.GetHeader().GetCharRuns();
    exported.paragraphRuns = exporter.GetHeader().GetParagraphRuns();
    return exported;
}

// Takes the joined form's type, so fresh streams and those split from a golden go through the same
// dump.
std::string Dump(const DocFuzzing::CInput& streams)
{
    return DumpStreams(streams.main, streams.table, streams.data);
}

// Writes the runs again into archives placed as the export's were (main at the first page, the
// Data stream where the pages' own lists begin) and compares what lands there.
bool WritesPagesAlike(const CStreams& s, const Doc::CFib& fib, int pair,
                      const std::function<int(Korv::CArchive&, Korv::CArchive&, Korv::CArchive&)>& write)
{
    CReader table(s.table);
    table.ar.Seek(fib.GetFc(pair));
    Doc::CPageNumberPlc pages;
    pages.Read(table.ar, fib.GetLcb(pair));
    // Without a page there is no place to start writing at, so nothing could be compared.
    if (pages.GetCount() == 0)
        return false;
    // A page number counts whole pages from the start of the stream: with pages of 512 bytes, page
    // 3 starts at 1536.
    const std::int64_t first = std::int64_t{pages.GetPage(0)} * Doc::pageSize;
    const auto run = [&](std::int64_t dataStart, std::string& main, std::string& tableBytes, std::string& data) {
        CWriter mainOut;
        CWriter tableOut;
        CWriter dataOut;
        // One run of zeros long enough for either archive. It moves each to its starting position,
        // because page numbers and Data offsets follow from where the writing begins.
        const std::string zeros(static_cast<size_t>(std::max<std::int64_t>(first, dataStart)), '\0');
        mainOut.ar.Write(zeros.data(), static_cast<int>(first));
        dataOut.ar.Write(zeros.data(), static_cast<int>(dataStart));
        const int length = write(mainOut.ar, tableOut.ar, dataOut.ar);
        main = mainOut.Bytes();
        tableBytes = tableOut.Bytes();
        data = dataOut.Bytes();
        return length;
    };
    std::string main;
    std::string tableBytes;
    std::string data;
    // A trial run that serves just to learn how many bytes the lists add to the Data stream. Its
    // other output is overwritten by the second run.
    run(0, main, tableBytes, data);
    const auto added = static_cast<std::int64_t>(data.size());
    // The lists are taken to be the last thing in the Data stream: if it has 1000 bytes and the
    // lists take 200, they start at 800. For character runs nothing is added and the start is the
    // stream's end.
    const std::int64_t dataStart = static_cast<std::int64_t>(s.data.size()) - added;
    if (dataStart < 0)
        return false;
    // Written again at the true start, since a page may hold offsets into the Data stream that
    // would differ after a start at 0.
    const int length = run(dataStart, main, tableBytes, data);
    const auto pageBytes = static_cast<size_t>(pages.GetCount()) * Doc::pageSize;
    // The length returned, the bin table, the pages and the Data lists must all agree. The size
    // test stands before substr, which throws when its start lies past the end. Just the pages of
    // this table are compared in the main stream, as other structures may follow them.
    return length == static_cast<int>(fib.GetLcb(pair)) && tableBytes == Slice(s.table, fib.GetFc(pair), fib.GetLcb(pair)) &&
           main.size() >= static_cast<size_t>(first) + pageBytes &&
           main.substr(static_cast<size_t>(first), pageBytes) == Slice(s.main, first, static_cast<std::int64_t>(pageBytes)) &&
           data.substr(static_cast<size_t>(dataStart)) == s.data.substr(static_cast<size_t>(dataStart));
}
} // namespace

TEST(DocExportGolden, StreamsMatchTheirGoldens)
{
    // The variable just has to be set; its value is not looked at, so even "0" rewrites the files.
    const bool update = std::getenv("QUILLEX_UPDATE_GOLDENS") != nullptr;
    for (const CGoldenCase& c : goldenCases)
    {
        SCOPED_TRACE(c.name);
        const CExported exported = Export(c);
        const DocFuzzing::CInput written{exported.streams.main, exported.streams.table, exported.streams.data};
        const std::string bytes = DocFuzzing::Join(written);
        const std::string binName = GoldenName(std::string(c.name) + ".bin");
        const std::string dumpName = GoldenName(std::string(c.name) + ".txt");
        if (update)
        {
            // Each stream object is a temporary that closes at the end of its statement, so the
            // reads below see the complete files. The comparisons run in this mode too, against
            // what was just written.
            std::ofstream(FixtureFile(binName), std::ios::binary) << bytes;
            std::ofstream(FixtureFile(dumpName), std::ios::binary) << Dump(written) << std::flush;
        }
        const std::string golden = ReadFixture(binName);
        // A case without a golden ends the test here, before an empty string could be split and
        // dumped.
        ASSERT_FALSE(golden.empty()) << binName;
        const DocFuzzing::CInput expected = DocFuzzing::Split(reinterpret_cast<const std::uint8_t*>(golden.data()), golden.size());
        // The committed dump is the golden's own.
        EXPECT_EQ(ReadFixture(dumpName), Dump(expected));
        // Bytes decide and the dumps explain. When they differ, the comparison of the dumps shows
        // where.
        if (bytes != golden)
        {
            // A difference the dump cannot show is still a difference.
            EXPECT_EQ(Dump(written), Dump(expected));
            ADD_FAILURE() << "the streams differ from " << binName;
        }
    }
}

TEST(DocExportGolden, RunsReadBackAsRecordedAndWriteAgainAlike)
{
    for (const CGoldenCase& c : goldenCases)
    {
        SCOPED_TRACE(c.name);
        const CExported exported = Export(c);
        const CStreams& s = exported.streams;
        CReader fibIn(s.main);
        Doc::CFib fib;
        fib.Read(fibIn.ar);
        // Every pair lies inside the table stream.
        for (int pair = 0; pair < fib.GetPairCount(); ++pair)
            EXPECT_LE(std::int64_t{fib.GetFc(pair)} + fib.GetLcb(pair), static_cast<std::int64_t>(s.table.size())) << pair;

        CReader main(s.main);
        CReader table(s.table);
        CReader data(s.data);
        table.ar.Seek(fib.GetFc(Doc::pairPlcfBteChpx));
        Doc::CChpxBinTable chars;
        chars.Read(main.ar, table.ar, fib.GetLcb(Doc::pairPlcfBteChpx));
        table.ar.Seek(fib.GetFc(Doc::pairPlcfBtePapx));
        Doc::CPapxBinTable paragraphs;
        paragraphs.Read(main.ar, table.ar, &data.ar, fib.GetLcb(Doc::pairPlcfBtePapx));

        const Doc::CChpxBinTable& recordedChars = exported.charRuns;
        // The loops below index the recorded runs by the count that was read, so unequal counts
        // must stop the test first.
        ASSERT_EQ(chars.GetRunCount(), recordedChars.GetRunCount());
        // There is one bound more than there are runs, hence the <=: the last one is the end of
        // the final run.
        for (int i = 0; i <= chars.GetRunCount(); ++i)
            EXPECT_EQ(chars.fcs[i], recordedChars.fcs[i]) << i;
        // The lists are compared in their printed form, so a failure shows sprm codes and
        // operands.
        for (int i = 0; i < chars.GetRunCount(); ++i)
            EXPECT_EQ(DumpDetail::Sprms(chars.runs[static_cast<size_t>(i)]), DumpDetail::Sprms(recordedChars.runs[static_cast<size_t>(i)])) << i;
        const Doc::CPapxBinTable& recordedParagraphs = exported.paragraphRuns;
        ASSERT_EQ(paragraphs.GetRunCount(), recordedParagraphs.GetRunCount());
        for (int i = 0; i <= paragraphs.GetRunCount(); ++i)
            EXPECT_EQ(paragraphs.fcs[i], recordedParagraphs.fcs[i]) << i;
        for (int i = 0; i < paragraphs.GetRunCount(); ++i)
        {
            const auto at = static_cast<size_t>(i);
            // The style index is kept beside the list and does not show in Sprms, so it needs its
            // own check.
            EXPECT_EQ(paragraphs.runs[at].istd, recordedParagraphs.runs[at].istd) << i;
            EXPECT_EQ(DumpDetail::Sprms(paragraphs.runs[at].list), DumpDetail::Sprms(recordedParagraphs.runs[at].list)) << i;
        }

        // Written again from what was read, the pages, bin tables and Data lists are the same bytes.
        EXPECT_TRUE(WritesPagesAlike(s, fib, Doc::pairPlcfBteChpx, [&](Korv::CArchive& m, Korv::CArchive& t, Korv::CArchive&) {
            // Character runs put nothing into the Data stream, so the third archive goes unused
            // and stays at its starting length.
            return chars.Write(m, t);
        }));
        EXPECT_TRUE(WritesPagesAlike(s, fib, Doc::pairPlcfBtePapx, [&](Korv::CArchive& m, Korv::CArchive& t, Korv::CArchive& d) {
            // Paragraph runs do get the Data archive, for the lists that are stored there and not
            // in a page.
            return paragraphs.Write(m, t, &d);
        }));
    }
}

TEST(DocExportGolden, RowOf64CellsHasNoDocForm)
{
    CDocuments documents;
    // One cell more than the widest row among the golden cases, which exports without error.
    Row(documents, 64);
    CTempFolder folder;
    const Korv::CUnicodeString path = folder.File(u"wide.doc");
    FrameworkTests::ExpectCheck([&] { Doc::CExporter(documents.document.Get()).Export(path, nullptr); },
                                Quillex::ERR_QLX_DOC_COLUMNS_EXCEEDED);
    // The refusal must also leave no file under the target name.
    EXPECT_FALSE(Korv::FileSystem::AccessFile(path));
}

// Our file imported and exported again settles after one round: the kept sprms of the re-import
// and the conversion agree, so a third export writes what the second did.
TEST(DocExportGolden, ExportOfTheReimportSettles)
{
    for (const CGoldenCase& c : goldenCases)
    {
        SCOPED_TRACE(c.name);
        CDocuments documents;
        c.build(documents);
        CTempFolder folder;
        Quillex::CDocFilter filter;
        // The chain is built document to a.doc, then its import to b.doc, then the import of that
        // to c.doc. The first file is not compared: the built document lacks the kept sprms that
        // an import brings, so a.doc and b.doc may differ.
        filter.Export(documents.document.Get(), folder.File(u"a.doc"), nullptr, nullptr);
        auto again = DocxTests::Import(filter, folder.File(u"a.doc"), nullptr);
        filter.Export(again.Get(), folder.File(u"b.doc"), nullptr, nullptr);
        auto third = DocxTests::Import(filter, folder.File(u"b.doc"), nullptr);
        filter.Export(third.Get(), folder.File(u"c.doc"), nullptr, nullptr);
        // Gives the dump of a file's three streams, so a mismatch between the second and third
        // export can be read directly.
        const auto load = [&](const char16_t* name) {
            const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(folder.File(name));
            return DumpStreams(ReadStream(file.Root(), u"WordDocument"), ReadStream(file.Root(), u"0Table"), ReadStream(file.Root(), u"Data"));
        };
        EXPECT_EQ(load(u"b.doc"), load(u"c.doc"));
    }
}
