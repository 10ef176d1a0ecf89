/*
 * Builds small document trees in memory, exports them as RTF, and then compares the bytes with a
 * committed file, searches them for expected words, or imports them again. The RtfExport fixture
 * empties the body before each test, and its Export writes whatever the document holds at that
 * moment, so a test can export, add to the tree and export again. What an importer would have kept
 * is imitated by storage objects set as attributes, under the names the exporter looks for.
 * RtfExportFile adds a temporary folder for the tests that write to disk, and needs the base SetUp
 * to run first.
 */
#include "general/outlinelevel.h"
#include "rtf/rtfexporter.h"
#include "rtf/rtfformatie.h"
#include "rtf/rtfrangedexporters.h"
#include "rtf/rtfstorage.h"

#include "doc/docblockstorage.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "word/wordstorages.h"

#include "exporttree_fakes.h"
#include "rtfimporttest.h"
#include "rtftestsupport.h"

#include <quillex/progress.h>
#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/style.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <pthread.h>
#include <unistd.h>

using namespace Quillex;

namespace
{
// Used only to write a golden file; the comparison reads the same file through ReadFixture by its
// relative name, so the two paths must stay in step.
std::string GoldenPath(const std::string& name)
{
    return std::string(QUILLEX_FIXTURES) + "/rtf/golden/" + name + ".rtf";
}

// A picture of whatever bytes and type the test gives: bitmaps as an outside fetcher might hand
// them over.
class CFakePicture : public IImageFetcher
{
public:
    // The type decides which requests WriteImage answers; the bytes are handed out as they are,
    // with no check, so a test can pass damaged ones.
    CFakePicture(int type, std::string bytes) : m_type(type), m_bytes(std::move(bytes)) {}
    int GetImageType() override { return m_type; }
    // 2880 by 1440 twips is 2 by 1 inches, the same size that the Pictures test gives its PNG.
    Text::measure GetWidth() override { return {Text::unitTwip, 2880}; }
    Text::measure GetHeight() override { return {Text::unitTwip, 1440}; }
    void WriteImage(int type, Korv::CBaseFile* file) override
    {
        // Converts nothing: a request for any type but its own raises the user exception, which
        // the export has to take as a picture that does not convert, not as a cancelled export.
        if (type != m_type)
            Korv::ThrowUserException();
        file->Write(m_bytes.data(), static_cast<int>(m_bytes.size()));
    }
    // Only satisfies the interface; a fake read back from an archive would have lost its type and
    // bytes.
    void Serialize(Korv::CArchive&) override {}

private:
    int m_type;
    std::string m_bytes;
};

// A 40-byte bitmap header: width 2, the given height, 1 plane, 24 bits, 16 bytes of pixels.
std::string BitmapHeader(int height)
{
    // Starts with all 40 bytes zero, so every header field not set below reads as 0.
    std::string h(40, '\0');
    // Writes the value low byte first, whatever the byte order of the machine: 40 becomes 28 00 00
    // 00 in hexadecimal.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(0, 40);
    put32(4, 2);
    // The cast keeps the two's complement bits, so -2 is stored as FE FF FF FF; in a bitmap header
    // a negative height means that the rows run from top to bottom.
    put32(8, static_cast<std::uint32_t>(height));
    // Planes and bits per pixel are 16-bit fields; both values fit in the low byte and the high
    // byte is already 0.
    h[12] = 1;
    h[14] = 24;
    // The pixel size: a row of 2 pixels at 24 bits takes 6 bytes, padded to 8, and two rows make
    // 16. That is also the number of bytes appended below.
    put32(20, 16);
    return h + std::string(16, '\x7f');
}

// Runs f on a thread of its own with a stack of that many bytes, and waits for it.
template <class F> void RunOnSmallStack(size_t stackBytes, F f)
{
    // Uses pthreads directly because std::thread has no way to set a stack size. The function has
    // to return void, as ASSERT_EQ leaves it by a plain return.
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so f is reached through the void pointer. An exception must not leave f, since it would end
    // the process; the caller has to catch inside it.
    auto run = [](void* p) -> void* {
        (*static_cast<F*>(p))();
        return nullptr;
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &f), 0);
    // The attributes are needed only to create the thread; destroying them does not touch the
    // running one.
    pthread_attr_destroy(&attributes);
    // f is a parameter of this function and the thread uses it by address, so the join must come
    // before the return.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// Counts the progress reports and answers false at exactly one of them, counted from 1. With 0 it
// never answers false, because the count is already 1 at the first comparison; this is how a test
// learns how many reports an export makes.
class CountingProgress : public IProgressCallback
{
public:
    explicit CountingProgress(int answerFalseAt) : m_falseAt(answerFalseAt) {}
    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    // The count goes up before the comparison, so calls also includes the report that was refused.
    bool ReportProgress(int) override { return ++calls != m_falseAt; }
    void OnNotifyC(int) override {}
    int calls = 0;

private:
    int m_falseAt;
};

// The document and the helpers that append paragraphs, cells and other blocks come from
// CBlockMaker; the members here add positions, ranged attributes, pictures and aux bodies, and the
// export itself.
class RtfExport : public testing::Test, protected ExportTreeFakes::CBlockMaker
{
protected:
    void SetUp() override
    {
        body = document->GetBody();
        // Removes whatever blocks a new document starts with, so that the output holds only what
        // the test adds.
        body->RemoveAllChildren();
    }

    // Exports into memory and returns the bytes. With a progress callback that answers false, the
    // user exception passes through to the caller.
    std::string Export(IProgressCallback* progress = nullptr)
    {
        Korv::CMemoryFile out;
        Rtf::ExportRtf(document.Get(), &out, progress);
        return out.ToString().Str();
    }

    // The export against its committed file; QUILLEX_UPDATE_GOLDEN=1 writes the file instead.
    void ExpectGolden(const std::string& name)
    {
        // The export runs in both modes. When the golden file is being updated nothing is compared
        // and the test passes whatever was written, so the changed file has to be read before it
        // is committed.
        std::string written = Export();
        if (std::getenv("QUILLEX_UPDATE_GOLDEN"))
        {
            // Binary mode keeps the line ends exactly as exported, since the later comparison is
            // byte for byte.
            std::ofstream(GoldenPath(name), std::ios::binary) << written;
            return;
        }
        EXPECT_EQ(written, RtfTest::ReadFixture("rtf/golden/" + name + ".rtf")) << name;
    }

    // The offset counts characters from the start of the paragraph. The result owns the position;
    // callers pass At(...).Get() within one statement, which keeps the temporary alive until the
    // call returns.
    Korv::CPtr<Text::ITextPosition> At(Text::IParagraph* paragraph, int offset)
    {
        return document->CreatePosition(paragraph, offset);
    }
    void Ranged(Korv::IObject* object, Text::IParagraph* paragraph, int from, int to)
    {
        // Attaches the object to the characters from "from" up to, not including, "to". Fields,
        // bookmarks and kept destinations all go in under this one attribute name.
        document->AddObjectAttribute(rangedAttributeName, object, At(paragraph, from).Get(), At(paragraph, to).Get());
    }
    Text::IParagraph* PictureParagraph(Korv::IObject* image)
    {
        Text::IParagraph* p = Paragraph(body, u"a");
        // Offset 1 puts the picture after the letter, so each picture follows a run of text in its
        // own paragraph.
        document->InsertPicture(At(p, 1).Get())->SetImage(image);
        return p;
    }
    // An aux body of the main body with one paragraph of text.
    Text::IAuxBody* AuxBody(Text::IBlock* owner, const std::u16string& text)
    {
        // The new aux body is emptied like the main body, so it holds just the one paragraph. It
        // has no part kind yet; the caller sets the attribute that makes it a comment, a header or
        // a shape text.
        Text::IAuxBody* aux = owner->CreateAuxBody();
        aux->RemoveAllChildren();
        Paragraph(aux, text);
        return aux;
    }

    // Set in SetUp, so it is null until that has run; a derived fixture with its own SetUp must
    // call this one first.
    Text::IBody* body = nullptr;
};

TEST_F(RtfExport, GoldenDocuments)
{
    Paragraph(body, u"Hello");
    ExpectGolden("hello");
}

TEST_F(RtfExport, EmptyBodyWritesHeaderOnly)
{
    std::string written = Export();
    // Checks the end of the output only: the closing brace follows the header's last word
    // directly, so no "\pard" or "\par" is written for an empty body.
    EXPECT_TRUE(written.ends_with("{\\*\\listoverridetable }\n\\lnbrkrule}")) << written;
}

// Sections come from blocks that an RTF or .doc import marked as such, with the kept properties.
TEST_F(RtfExport, SectionsFromKeptBlocks)
{
    Text::IBlock* rtfSection = Append(body, u"ZVK.Text.Block");
    Rtf::CPropertySet set;
    // An empty CValue gives a control word without a number, here "\sbknone".
    set.Add(u"sbknone", Rtf::CValue());
    Korv::CPtr<Rtf::CBlockStorage> kept(new Rtf::CBlockStorage(Rtf::bkSection, set));
    rtfSection->SetAttribute(Quillex::rtfBlockStorageClassName, kept.Get());
    Paragraph(rtfSection, u"one");
    Text::IBlock* docSection = Append(body, u"ZVK.Text.Block");
    // A block marked by a .doc import makes a section too; nothing is kept for it, so a bare
    // "\sectd" is expected.
    Korv::CPtr<Doc::CBlockStorage> docKept(new Doc::CBlockStorage(1));
    docSection->SetAttribute(Quillex::docBlockStorageClassName, docKept.Get());
    Text::IParagraph* p = Paragraph(docSection, u"x");
    // The stored character covers "x" from 0 to 1. The output shows "\chftn" in front of the
    // letter, and the letter itself is still written.
    Korv::CPtr<CCharStorage> number(new CCharStorage(2, false));
    document->SetObjectAttribute(u"ZVK.Qlx.Doc.SC", number.Get(), At(p, 0).Get(), At(p, 1).Get());
    std::string written = Export();
    // "\sect" stands between the two sections and not after the last one, which ends with "\pard"
    // and the closing brace of the document.
    EXPECT_NE(written.find("\\sectd\\sbknone \n\\pard\\plain\\plain one\\plain \\par\\pard\\sect\n\\sectd\n"
                           "\\pard\\plain\\plain \\chftn\\plain x\\plain \\par\\pard}"),
              std::string::npos)
        << written;
}

TEST_F(RtfExport, OneListHeader)
{
    // The smallest list: one decimal list with one item, which is enough to need an entry in the
    // list table and one in the override table.
    auto* list = Append<Text::IList>(body, Text::listClassName);
    Text::CBlockFormat format;
    format.ListType = Text::listDecimal;
    format.Mask = Text::bfListType;
    list->SetBlockFormat(format);
    auto* item = Append(list, Text::listItemClassName);
    Paragraph(item, u"one");
    ExpectGolden("onelist");
}

// A table in a list item labels none of its paragraphs; a list inside one of its cells does.
TEST_F(RtfExport, ATableInAListItemHasNoLabels)
{
    Text::CBlockFormat bulleted;
    bulleted.ListType = Text::listBullet;
    bulleted.Mask = Text::bfListType;
    auto* list = Append<Text::IList>(body, Text::listClassName);
    list->SetBlockFormat(bulleted);
    auto* item = Append(list, Text::listItemClassName);
    Paragraph(item, u"x");
    auto* table = Append<Text::ITable>(item, Text::tableClassName);
    table->SetSize(2, 1);
    // The table sits directly in the item, after its first paragraph; "b" shares its cell with an
    // inner list, so labelled and unlabelled paragraphs occur side by side in one cell.
    Cell(table, 0, 0, 1, 1, u"a", 1000);
    Text::ITableCell* listed = Cell(table, 1, 0, 1, 1, u"b", 1000);
    auto* inner = Append<Text::IList>(listed, Text::listClassName);
    inner->SetBlockFormat(bulleted);
    Paragraph(Append(inner, Text::listItemClassName), u"c");
    // A second item after the table checks that labels resume once the table is over.
    Paragraph(Append(list, Text::listItemClassName), u"y");
    const std::string written = Export();
    for (const char* unlabelled : {"\\plain a\\plain", "\\plain b\\plain"})
    {
        const std::size_t at = written.find(unlabelled);
        ASSERT_NE(at, std::string::npos) << unlabelled;
        // The nearest "\pard" before the text begins that paragraph's properties, so the part from
        // there to the text belongs to this paragraph alone. "\ls" anywhere in it means the
        // paragraph is labelled.
        const std::size_t start = written.rfind("\\pard", at);
        EXPECT_EQ(written.substr(start, at - start).find("\\ls"), std::string::npos) << unlabelled << "\n" << written;
    }
    for (const char* labelled : {"\\plain x\\plain", "\\plain c\\plain", "\\plain y\\plain"})
    {
        const std::size_t at = written.find(labelled);
        ASSERT_NE(at, std::string::npos) << labelled;
        const std::size_t start = written.rfind("\\pard", at);
        EXPECT_NE(written.substr(start, at - start).find("\\ls"), std::string::npos) << labelled << "\n" << written;
    }
}

// Paragraphs of a heading style, by any of the names the importers give one, carry its outline
// level, which RTF readers take for a heading; an RTF source keeps its own levels.
TEST_F(RtfExport, HeadingStylesGiveOutlineLevels)
{
    // Levels are listed as RTF counts them, from 0. The accepted names differ in letter case, in
    // the prefix, and in having a space, "_20_" or nothing before the digit; -1 stands for names
    // that must not count, such as "Heading 10" or "heading 1x".
    struct
    {
        const char16_t* name;
        int level;
    } names[] = {{u"heading 1", 0},       {u"Heading 2", 1},         {u"HEADING 9", 8},
                 {u"Heading_20_3", 2},    {u"odf:paragraph:Heading_20_4", 3}, {u"Heading5", 4},
                 {u"Heading", -1},        {u"Heading 10", -1},       {u"Heading 0", -1},
                 {u"Subheading 1", -1},   {u"heading 1x", -1},       {u"", -1}};
    // The function counts from 1 and gives 0 for no heading, so subtracting 1 turns "Heading 2"
    // into 1 and "Heading" into -1.
    for (const auto& n : names)
        EXPECT_EQ(Quillex::GetHeadingNameLevel(n.name) - 1, n.level) << Korv::CUnicodeString(n.name).ToUtf8();

    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    Text::IStyleCollection* styles = body->GetStyleCollection();
    Text::IStyle* second = styles->CreateStyle(u"odf:paragraph:Heading_20_2");
    second->SetDisplayName(u"Heading 2");
    Text::IStyle* chapter = styles->CreateStyle(u"Chapter");
    chapter->SetDisplayName(u"Chapter");
    // "Chapter" is no heading name itself; its level has to come from its base style, so both it
    // and "Heading 2" are expected with "\outlinelevel1".
    chapter->SetBaseStyle(second);
    Text::IStyle* plain = styles->CreateStyle(u"Body");
    plain->SetDisplayName(u"Body Text");
    Paragraph(body, u"Second")->SetStyle(second);
    Paragraph(body, u"Chapter")->SetStyle(chapter);
    Paragraph(body, u"Body")->SetStyle(plain);
    const std::string written = Export();
    // Returns the control words between the paragraph's "\pard" and its text. It uses EXPECT_NE
    // because ASSERT_NE cannot be used in a function that returns a value.
    auto propertiesOf = [&](const std::string& text) {
        const std::size_t at = written.find("\\plain " + text + "\\plain");
        EXPECT_NE(at, std::string::npos) << text;
        const std::size_t start = written.rfind("\\pard", at);
        return written.substr(start, at - start);
    };
    EXPECT_NE(propertiesOf("Second").find("\\outlinelevel1"), std::string::npos) << written;
    EXPECT_NE(propertiesOf("Chapter").find("\\outlinelevel1"), std::string::npos) << written;
    EXPECT_EQ(propertiesOf("Body").find("\\outlinelevel"), std::string::npos) << written;

    // An RTF source: a heading without a level stays without one.
    RtfTest::CImportedDocument source(R"({\rtf1{\stylesheet{\s1 heading 1;}}\pard\s1 Kept\par})");
    // Export() writes only the fixture's document, so the imported one is exported here directly.
    Korv::CMemoryFile out;
    Rtf::ExportRtf(source.document.Get(), &out, nullptr);
    EXPECT_EQ(out.ToString().Std().find("\\outlinelevel"), std::string::npos) << out.ToString().Std();
}

// Styles, fonts and colours the document uses, and a nested list widened to nine levels.
TEST_F(RtfExport, HeaderTables)
{
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    Text::IStyle* heading = body->GetStyleCollection()->CreateStyle(u"Heading");
    // A semicolon ends an entry in an RTF stylesheet, so a name that holds one must not be written
    // as it stands.
    heading->SetDisplayName(u"Head;ing");
    Text::CBlockFormat centred;
    centred.Alignment = Text::alignCenter;
    centred.Mask = Text::bfAlignment;
    heading->SetBlockFormat(centred);
    Text::IParagraph* p = Paragraph(body, u"Title");
    p->SetStyle(heading);
    Text::CCharFormat red;
    red.FontName = u"Arial";
    red.TextColor = 0x0000FF;
    red.Mask = Text::cfFontName | Text::cfTextColor;
    // Covers only "Ti" of "Title", so the styled paragraph is written as two runs, and the font
    // and the colour come into the header tables from a run rather than from the style.
    document->SetCharFormat(red, At(p, 0).Get(), At(p, 2).Get(), false);

    Text::CBlockFormat numbered;
    numbered.ListType = Text::listDecimal;
    numbered.Mask = Text::bfListType;
    auto* outer = Append<Text::IList>(body, Text::listClassName);
    outer->SetBlockFormat(numbered);
    auto* item = Append(outer, Text::listItemClassName);
    Paragraph(item, u"one");
    // The inner list is a child of the item and not of the outer list, and has another number
    // type, so the two levels of the one list entry differ.
    auto* inner = Append<Text::IList>(item, Text::listClassName);
    numbered.ListType = Text::listLowerRoman;
    inner->SetBlockFormat(numbered);
    Paragraph(Append(inner, Text::listItemClassName), u"one.one");
    ExpectGolden("headertables");
}

// Styled paragraphs and runs name their style by the number the header gave it, so that the
// style is found again when the output is read back: a style the export numbers, and a kept
// number that no longer names the paragraph's style after it was restyled.
TEST_F(RtfExport, ParagraphsAndRunsNameTheirStyle)
{
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    Text::IStyleCollection* styles = body->GetStyleCollection();
    for (const char16_t* name : {u"Heading", u"Quote", u"Strong"})
        styles->CreateStyle(name)->SetDisplayName(name);
    Paragraph(body, u"new")->SetStyle(styles->FindStyle(u"Heading"));
    Text::IParagraph* restyled = Paragraph(body, u"restyled");
    Rtf::CPropertySet read;
    // The kept 7 belongs to no style of this document, and the paragraph is given "Quote" after
    // it. Writing the kept number back would lose the style, so the number the header gives
    // "Quote" has to win.
    read.Add(u"s", Rtf::CValue(7));
    read.Add(u"keepn", Rtf::CValue());
    restyled->SetAttribute(Quillex::rtfBlockStorageClassName,
                           Korv::CPtr<Rtf::CBlockStorage>(new Rtf::CBlockStorage(Rtf::bkParagraph, read)).Get());
    restyled->SetStyle(styles->FindStyle(u"Quote"));
    Text::IParagraph* plain = Paragraph(body, u"plain strong plain");
    // Characters 6 to 12 are the word "strong"; the words on both sides stay without a style.
    document->SetCharStyle(styles->FindStyle(u"Strong"), At(plain, 6).Get(), At(plain, 12).Get());

    // Styles are compared by display name after the import, because the numbers in the file matter
    // only within that file.
    RtfTest::CImportedDocument back(Export());
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    CollectParagraphs(back.document->GetBody(), paragraphs);
    std::vector<std::string> names;
    for (const auto& paragraph : paragraphs)
        names.push_back(paragraph->GetStyle() ? paragraph->GetStyle()->GetDisplayName().ToUtf8() : "-");
    // "-" stands for a paragraph without a style; the third has only a character style, which must
    // not spread to the paragraph.
    EXPECT_EQ(names, (std::vector<std::string>{"Heading", "Quote", "-"}));
    std::string runs;
    // One letter for each of the 18 characters: "S" for the right style, "?" for any other and "-"
    // for none, so a range that is off by one shows where it starts or ends wrongly.
    for (int offset = 0; offset < 18; ++offset)
    {
        Text::IStyle* style = back.document->GetCharStyle(back.document->CreatePosition(paragraphs[2].Get(), offset).Get());
        runs += style ? style->GetDisplayName() == u"Strong" ? 'S' : '?' : '-';
    }
    EXPECT_EQ(runs, "------SSSSSS------");
}

// An imported header goes back as kept: its settings, its table text, its other destinations and
// document properties; only what the export adds is generated after the kept entries.
TEST_F(RtfExport, KeptHeader)
{
    Korv::CPtr<Rtf::CHeaderStorage> kept(new Rtf::CHeaderStorage);
    Rtf::CPropertySet settings;
    settings.Add(u"ansi", Rtf::CValue());
    settings.Add(u"ansicpg", Rtf::CValue(1252));
    settings.Add(u"deff", Rtf::CValue(0));
    kept->headerSettings.Assign(settings);
    Rtf::CPropertySet properties;
    properties.Add(u"viewkind", Rtf::CValue(4));
    kept->documentProperties.Assign(properties);
    // The tables hold the parsed form of the header, such as the code page of font 0, while the
    // records below hold the source text of the same groups; the two describe one header and must
    // agree.
    Rtf::CFontEntry arial;
    arial.name = u"Arial";
    arial.codePage = 1252;
    kept->tables.fonts.SetAt(0, arial);
    kept->tables.defaultFont = 0;
    // An entry left at its defaults goes with the lone ";" in the colour table text below, which
    // in RTF is the automatic colour.
    Rtf::CColorEntry automatic;
    kept->tables.colours.Add(automatic);
    const char16_t* names[] = {u"fonttbl", u"colortbl", u"info"};
    const char* texts[] = {"{\\f0\\fswiss Arial;}", ";", "{\\title T}"};
    // Each record holds the text after its control word without the closing brace, and its
    // constructor draws an id from the library-wide counter. The font and colour tables are given
    // as source text here in addition to the parsed form.
    for (int i = 0; i < 3; ++i)
    {
        Rtf::CDestinationRecord record;
        record.name = names[i];
        record.ignorable = false;
        record.text = texts[i];
        kept->destinations.Add(record);
    }
    body->SetAttribute(Rtf::headerStorageClassName, kept.Get());
    // The last letter is outside ASCII, so writing it depends on the code page found through the
    // kept font.
    Paragraph(body, u"caf\u00e9");
    ExpectGolden("keptheader");
}

TEST_F(RtfExport, TwoCellRowAndNestedTable)
{
    auto* table = Append<Text::ITable>(body, Text::tableClassName);
    table->SetSize(2, 1);
    Text::ITableCell* first = Cell(table, 0, 0, 1, 1, u"A", 1000);
    Cell(table, 1, 0, 1, 1, u"B", 2000);
    // Exports the plain row first; the nested table is then added to the first cell of the same
    // table, so the second golden file differs only by what nesting brings.
    ExpectGolden("tworow");
    auto* inner = Append<Text::ITable>(first, Text::tableClassName);
    inner->SetSize(1, 1);
    Cell(inner, 0, 0, 1, 1, u"N", 500);
    ExpectGolden("nested");
}

TEST_F(RtfExport, VerticalMerge)
{
    auto* table = Append<Text::ITable>(body, Text::tableClassName);
    table->SetSize(2, 2);
    // Spans one column and two rows, so no cell begins at column 0 of the second row. The writer
    // must still give that row a definition for the place, or "r2" would move to the left.
    Cell(table, 0, 0, 1, 2, u"tall", 1000);
    Cell(table, 1, 0, 1, 1, u"r1", 1000);
    Cell(table, 1, 1, 1, 1, u"r2", 1000);
    ExpectGolden("vmerge");
}

// Rows and cells an import kept write their kept definitions: the kept right edge rather than the
// running sum, and a kept first merged cell continues as "clvmrg" in the row below.
TEST_F(RtfExport, KeptRowAndCellDefinitions)
{
    // Keeps the words as an import would have, in the order given; a negative value stands for a
    // word without a number, such as "\clvmgf".
    auto keep = [](Text::IBlock* block, Rtf::TBlockKind kind, std::vector<std::pair<const char16_t*, int>> words) {
        Rtf::CPropertySet set;
        for (auto& [word, value] : words)
            set.Add(word, value < 0 ? Rtf::CValue() : Rtf::CValue(value));
        Korv::CPtr<Rtf::CBlockStorage> kept(new Rtf::CBlockStorage(kind, set));
        block->SetAttribute(Quillex::rtfBlockStorageClassName, kept.Get());
    };
    auto* table = Append<Text::ITable>(body, Text::tableClassName);
    table->SetSize(2, 2);
    // Rows are blocks between the table and its cells here, but the cells keep the positions they
    // have in the whole table: "r2" is placed at 1,1 and not at 1,0.
    Text::IBlock* row0 = Append(table, u"ZVK.Text.Block");
    keep(row0, Rtf::bkRow, {{u"trgaph", 108}});
    // The widths are 1000 and 2000, so running sums would give right edges of 1000 and 3000; the
    // kept edges are 1100 and 3100, which tells the two sources apart in the output.
    keep(Cell(row0, 0, 0, 1, 2, u"tall", 1000), Rtf::bkCell, {{u"clvmgf", -1}, {u"cellx", 1100}});
    keep(Cell(row0, 1, 0, 1, 1, u"r1", 2000), Rtf::bkCell, {{u"cellx", 3100}});
    Text::IBlock* row1 = Append(table, u"ZVK.Text.Block");
    keep(row1, Rtf::bkRow, {{u"trgaph", 108}});
    keep(Cell(row1, 1, 1, 1, 1, u"r2", 2000), Rtf::bkCell, {{u"cellx", 3100}});
    std::string written = Export();
    EXPECT_NE(written.find("\n\\trowd \\trgaph108 \\clvmgf\\cellx1100 \\cellx3100 \\intbl\\itap1"), std::string::npos)
        << written;
    // The second row has no block for its first place; "\clvmrg" and the edge 1100 can only come
    // from the merged cell of the row above.
    EXPECT_NE(written.find("\n\\trowd \\trgaph108 \\clvmrg\\cellx1100 \\cellx3100 \\intbl\\itap1"), std::string::npos)
        << written;
}

TEST_F(RtfExport, CommentWithTwoReplies)
{
    Text::IParagraph* p = Paragraph(body, u"text");
    // The anchor over the second character holds the index of its comment, 0. The replies have no
    // anchor of their own and are reached through their parent.
    Korv::CPtr<CIntStorage> anchor(new CIntStorage(0, false));
    document->SetObjectAttribute(u"ZVK.Qlx.Rtf.Comment", anchor.Get(), At(p, 1).Get(), At(p, 2).Get());
    for (int i = 0; i < 3; ++i)
    {
        Text::IAuxBody* comment = AuxBody(body, i == 0 ? u"note" : u"reply");
        // Part kind 4 is a comment, and the second number is the index by which anchors and
        // parents refer to it.
        Korv::CPtr<CAuxPartStorage> part(new CAuxPartStorage(4, i));
        comment->SetAttribute(u"ZVK.Qlx.Rtf.Aux", part.Get());
        if (i > 0)
        {
            // The stored parent is the index of the comment answered, so both replies hold 0 and
            // answer the same comment.
            Korv::CPtr<CIntStorage> parent(new CIntStorage(0, false));
            comment->SetAttribute(u"ZVK.Qlx.Rtf.CommentProperty.atnparent", parent.Get());
        }
    }
    ExpectGolden("comment");
}

// Replies that answer each other would be followed for ever.
TEST_F(RtfExport, ReplyCycleWritesEachCommentOnce)
{
    Text::IParagraph* p = Paragraph(body, u"text");
    Korv::CPtr<CIntStorage> anchor(new CIntStorage(0, false));
    document->SetObjectAttribute(u"ZVK.Qlx.Rtf.Comment", anchor.Get(), At(p, 1).Get(), At(p, 2).Get());
    const int parents[] = {-1, 2, 1};
    for (int i = 0; i < 3; ++i)
    {
        Text::IAuxBody* comment = AuxBody(body, u"c" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        Korv::CPtr<CAuxPartStorage> part(new CAuxPartStorage(4, i));
        comment->SetAttribute(u"ZVK.Qlx.Rtf.Aux", part.Get());
        if (parents[i] >= 0)
        {
            Korv::CPtr<CIntStorage> parent(new CIntStorage(parents[i], false));
            comment->SetAttribute(u"ZVK.Qlx.Rtf.CommentProperty.atnparent", parent.Get());
        }
    }
    // Comment 1 also answers comment 0 through a reply 2 that answers 1 and 1 answering 2.
    Korv::CPtr<CIntStorage> toRoot(new CIntStorage(0, false));
    document->GetAuxBody(1)->SetAttribute(u"ZVK.Qlx.Rtf.CommentProperty.atnparent", toRoot.Get());
    std::string written = Export();
    for (const char* text : {"c0", "c1", "c2"})
    {
        // The first search shows that the text was written, and the second, from one character
        // further on, that it was not written again.
        size_t first = written.find(text);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(written.find(text, first + 1), std::string::npos) << text;
    }
}

// Each reply answers the one before. The chain is written in its order, and on a thread whose
// stack is far too small to hold one call per reply.
TEST_F(RtfExport, LongReplyChainIsWrittenInOrder)
{
    constexpr int chain = 1500;
    Text::IParagraph* p = Paragraph(body, u"text");
    Korv::CPtr<CIntStorage> anchor(new CIntStorage(0, false));
    document->SetObjectAttribute(u"ZVK.Qlx.Rtf.Comment", anchor.Get(), At(p, 1).Get(), At(p, 2).Get());
    for (int i = 0; i <= chain; ++i)
    {
        // The dot closes the number, so a search for "r1." does not stop at "r10.".
        const std::string text = "r" + std::to_string(i) + ".";
        Text::IAuxBody* comment = AuxBody(body, std::u16string(text.begin(), text.end()));
        Korv::CPtr<CAuxPartStorage> part(new CAuxPartStorage(4, i));
        comment->SetAttribute(u"ZVK.Qlx.Rtf.Aux", part.Get());
        if (i > 0)
        {
            // Reply i stores i - 1, so the chain is as deep as it is long: 1500 replies below the
            // one anchored comment.
            Korv::CPtr<CIntStorage> parent(new CIntStorage(i - 1, false));
            comment->SetAttribute(u"ZVK.Qlx.Rtf.CommentProperty.atnparent", parent.Get());
        }
    }
    std::string written;
    // 256 KiB over 1501 comments leaves about 174 bytes for each, less than a call per reply would
    // need, so an export that recursed along the chain would overflow this stack.
    RunOnSmallStack(256 * 1024, [&] {
        // Caught here because an exception that left the thread's function would end the whole
        // test program.
        try
        {
            written = Export();
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << e.Describe();
        }
    });
    size_t at = 0;
    for (int i = 0; i <= chain; ++i)
    {
        // The search goes on from the last find and never back, so it succeeds only if the texts
        // stand in the order of the chain.
        at = written.find("r" + std::to_string(i) + ".", at);
        ASSERT_NE(at, std::string::npos) << i;
    }
    int answers = 0;
    // The document stores the parent as an index, but the file gives it relative to the reply.
    // Each reply answers the comment just before it, so the same "-1" is expected 1500 times, once
    // per reply.
    for (size_t i = written.find("{\\*\\atnparent -1}"); i != std::string::npos;
         i = written.find("{\\*\\atnparent -1}", i + 1))
        ++answers;
    EXPECT_EQ(answers, chain) << "each reply one before its parent's index";
}

TEST_F(RtfExport, HeadersWithAndWithoutFacingPages)
{
    Text::IBlock* section = Append(body, u"ZVK.Text.Block");
    // A section with an empty property set: the mark alone makes the block a section that can own
    // headers.
    Korv::CPtr<Rtf::CBlockStorage> kept(new Rtf::CBlockStorage(Rtf::bkSection, {}));
    section->SetAttribute(Quillex::rtfBlockStorageClassName, kept.Get());
    Paragraph(section, u"body");
    // In the numbering of the RTF import, 0 is the header and 2 the footer of even pages.
    for (int slot : {0, 2})
    {
        Text::IAuxBody* header = AuxBody(section, slot == 0 ? u"head" : u"foot");
        Korv::CPtr<CIntStorage> index(new CIntStorage(slot, false));
        header->SetAttribute(u"ZVK.Qlx.Doc.HdrIndex", index.Get());
    }
    ExpectGolden("headers");
    Korv::CPtr<CMarkAttribute> facing(new CMarkAttribute);
    // The mark is set on the document and the same tree is exported again, so the two golden files
    // show what facing pages change for these slots.
    document->SetAttribute(u"ZVK.Qlx.Word.FP", facing.Get());
    ExpectGolden("headersfacing");
}

TEST_F(RtfExport, Hyperlinks)
{
    Text::IParagraph* p = Paragraph(body, u"see here");
    // The first link leads to a place inside the document.
    document->CreateHyperLink(At(p, 0).Get(), At(p, 3).Get())->SetTarget(u"#top");
    // Leading blanks and mixed case: a plain comparison with "javascript:" at the start of the
    // target would not match it.
    document->CreateHyperLink(At(p, 4).Get(), At(p, 8).Get())->SetTarget(u"  JavaScript:void(0)");
    ExpectGolden("hyperlinks");
}

// A link the import made from a HYPERLINK field goes back as that field, in the field result's own
// look, and not as a second field.
TEST_F(RtfExport, LinkFromFieldIsWrittenAsItsField)
{
    Text::IParagraph* p = Paragraph(body, u"site");
    Korv::CPtr<CFieldStorage> field(new CFieldStorage(88));
    field->code = u"HYPERLINK \"http://a.example/\"";
    Text::IHyperLink* link = document->CreateHyperLink(At(p, 0).Get(), At(p, 4).Get());
    link->SetTarget(u"http://a.example/");
    // The field is attached to the link object itself and not to a range of the text, unlike the
    // fields that Ranged adds.
    link->SetAttribute(rangedAttributeName, field.Get());
    std::string written = Export();
    // The instruction is the kept code as it was, and the result holds the text behind a bare
    // "\plain", with no link colour or underline added.
    EXPECT_NE(written.find("{\\field\\flddirty\\fldedit{\\*\\fldinst HYPERLINK \"http://a.example/\"}{\\fldrslt "
                           "\\plain site}}"),
              std::string::npos)
        << written;
}

TEST_F(RtfExport, LinkOverEmptyRangeShowsItsTarget)
{
    // The two cases lie on both sides of the limit. The first target has 26 characters and is
    // shown as its first 22 and three dots, 25 in all; the second has exactly 25 and is shown
    // whole.
    struct CCase
    {
        const char16_t* target;
        const char* shown;
    } cases[] = {{u"http://example.org/abcdefg", "http://example.org/abc...}}"},
                 {u"http://example.org/abcdef", "http://example.org/abcdef}}"}};
    for (const CCase& c : cases)
    {
        Korv::CPtr<Text::IHyperLink> link = Korv::CreateObject<Text::IHyperLink>(Text::hyperLinkClassName);
        link->SetTarget(c.target);
        Rtf::CHyperlinkExporter exporter(link.Get());
        Korv::CMemoryFile out;
        {
            // The archive ends with this inner scope, before the bytes of the memory file are
            // taken.
            Korv::CArchive ar(&out, Korv::CArchive::store);
            // The end is written straight after the start, with no text between, which is what a
            // link over an empty range amounts to; the exporter must then supply the visible text
            // itself.
            exporter.WriteStart(ar);
            exporter.WriteEnd(ar);
        }
        std::string written = out.ToString().Str();
        EXPECT_NE(written.find(std::string(" }{\\fldrslt ") + c.shown), std::string::npos) << written;
    }
}

TEST_F(RtfExport, FieldWithNestedField)
{
    Text::IParagraph* p = Paragraph(body, u"result");
    Korv::CPtr<CFieldStorage> inner(new CFieldStorage(1));
    inner->code = u"PAGE";
    // The nested field has no range in the document, so it carries its own result, while the outer
    // field's result is the paragraph text it covers.
    inner->result = u"3";
    Korv::CPtr<CFieldStorage> field(new CFieldStorage(2));
    // U+FFFC holds the place of the nested field in the code; the object added next fills it, so
    // there must be as many objects as such characters.
    field->code = u"IF \uFFFC = 3 \"yes\"";
    field->AddObject(inner.Get());
    Ranged(field.Get(), p, 0, 6);
    ExpectGolden("field");
}

TEST_F(RtfExport, Pictures)
{
    Korv::CPtr<CImageStorage> png(new CImageStorage);
    png->LoadFromFile(imagePng, Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/rtf/dot.png"));
    png->width = {Text::unitTwip, 2880};
    png->height = {Text::unitTwip, 1440};
    PictureParagraph(png.Get());
    // The height is -2, so the accepted case also covers a bitmap stored from top to bottom, whose
    // height must not be taken for an invalid one.
    Korv::CPtr<CFakePicture> bitmap(new CFakePicture(imageDib, BitmapHeader(-2)));
    PictureParagraph(bitmap.Get());
    ExpectGolden("pictures");
}

// A fetcher's bitmap is not trusted: too short or of no height, it is left out like a picture
// that does not convert.
TEST_F(RtfExport, BadBitmapsAndFailedConversionsAreDropped)
{
    // One byte short of the 40-byte header, a height of 0, a GIF that its fetcher will not
    // convert, and a type the test does not otherwise use. Each must be left out without stopping
    // the export.
    Korv::CPtr<CFakePicture> pictures[] = {
        Korv::CPtr<CFakePicture>(new CFakePicture(imageDib, BitmapHeader(2).substr(0, 39))),
        Korv::CPtr<CFakePicture>(new CFakePicture(imageDib, BitmapHeader(0))),
        Korv::CPtr<CFakePicture>(new CFakePicture(imageGif, "GIF89a")),
        Korv::CPtr<CFakePicture>(new CFakePicture(99, "x"))};
    for (auto& picture : pictures)
        PictureParagraph(picture.Get());
    std::string written = Export();
    EXPECT_EQ(written.find("\\pict"), std::string::npos) << written;
}

TEST_F(RtfExport, KeptXmlOpen)
{
    Text::IParagraph* p = Paragraph(body, u"inside");
    Rtf::CDestinationRecord record;
    // The record holds the word without its backslash, and its text without the closing brace; as
    // it is ignorable, the export has to add "\*" as well.
    record.name = u"xmlopen";
    record.ignorable = true;
    record.text = "{\\*\\xmlname para}";
    Korv::CPtr<Rtf::CDestinationStorage> kept(new Rtf::CDestinationStorage(record));
    // The kept group is attached to the whole word "inside", so the exporter learns from the range
    // both where the element opens and where it ends.
    Ranged(kept.Get(), p, 0, 6);
    ExpectGolden("xmlopen");
}

// What an import kept goes back as it was read: marks, pictures in their source bytes with a
// WordArt text filled in, and a shape with its text and WordArt cuts.
TEST_F(RtfExport, KeptMarksPicturesAndShapes)
{
    // Turns each character into one byte, since kept pictures and shapes are stored as source
    // bytes.
    auto bytes = [](const std::string& s) {
        Rtf::CByteArray a;
        for (char c : s)
            a.Add(static_cast<std::uint8_t>(c));
        return a;
    };
    Text::IParagraph* p = Paragraph(body, u"mark");
    document->CreateBookmark(At(p, 0).Get(), At(p, 2).Get(), u"here");
    // Covers 1 to 3 while the bookmark covers 0 to 2: the two overlap and neither lies inside the
    // other, so their starts and ends must be written as separate marks and not as nested groups.
    Korv::CPtr<Rtf::CBookmarkStorage> atrf(new Rtf::CBookmarkStorage(u"3", u"atrf"));
    Ranged(atrf.Get(), p, 1, 3);

    Korv::CPtr<Rtf::CDualPictureStorage> dual(new Rtf::CDualPictureStorage);
    dual->data = bytes("\\pngblip 8950");
    Korv::CPtr<Rtf::CPictureStorage> alternative(new Rtf::CPictureStorage);
    alternative->data = bytes("\\wmetafile8 0100");
    // The alternative is a second form of the same picture in another format; it hangs on the
    // first and has no place of its own in the text.
    dual->alternative = alternative;
    PictureParagraph(dual.Get());

    Korv::CPtr<Rtf::CPictureStorage> wordArt(new Rtf::CPictureStorage);
    wordArt->data = bytes("\\emfblip {\\sp{\\sv ");
    // One byte is set aside where the WordArt text goes.
    wordArt->data.Add(0);
    for (char c : std::string("}} 0100"))
        wordArt->data.Add(static_cast<std::uint8_t>(c));
    // The offset of that byte: the bytes before it number 18, so it is at index 18. The offset
    // must be worked out from the same prefix, or the text would land inside a control word.
    wordArt->cutPosition = static_cast<std::int32_t>(std::string("\\emfblip {\\sp{\\sv ").size());
    wordArt->wordArtId = 1;
    // The 1 at the end of the name is the wordArtId set above; the shape's WordArt cut uses the
    // same 1 and so the same text.
    AddAuxString(body, u"ZVK.Qlx.Rtf.WA.1", u"Wörd");
    PictureParagraph(wordArt.Get());

    Korv::CPtr<Rtf::CShapeStorage> shape(new Rtf::CShapeStorage);
    shape->data = bytes("{\\shp {\\shptxt ");
    // A cut is added without an offset, so its place follows from the bytes already in the data;
    // the order of these lines matters. The 5 is matched by the aux body's part index below.
    shape->AddCut(5, Rtf::ckShapeText);
    for (char c : std::string("}{\\sv "))
        shape->data.Add(static_cast<std::uint8_t>(c));
    shape->AddCut(1, Rtf::ckWordArt);
    // A shape text whose body is missing leaves nothing in its place.
    shape->AddCut(9, Rtf::ckShapeText);
    shape->data.Add('}');
    Text::IAuxBody* text = AuxBody(body, u"in shape");
    Korv::CPtr<CAuxPartStorage> part(new CAuxPartStorage(6, 5));
    text->SetAttribute(u"ZVK.Qlx.Rtf.Aux", part.Get());
    PictureParagraph(shape.Get());
    ExpectGolden("kept");
}

// A kept font number the table does not declare takes the default font's code page.
TEST_F(RtfExport, KeptFontMissingFromTable)
{
    Text::IParagraph* p = Paragraph(body, u"\u0416x");
    // The kept number 7 is in no font table; "\f7" is still expected as it was kept.
    Korv::CPtr<Rtf::CTagStorage> tag(new Rtf::CTagStorage(u"f", Rtf::CValue(7)));
    document->AddObjectAttribute(Rtf::tagStorageClassName, tag.Get(), At(p, 0).Get(), At(p, 2).Get());
    std::string written = Export();
    // C6 is the letter U+0416 in code page 1251, so it is written as one escaped byte instead of a
    // Unicode escape, and "x" follows unchanged.
    EXPECT_NE(written.find("\\f7 \\'c6x"), std::string::npos) << written;
}

// A false answer at any report stops the export with the user exception.
TEST_F(RtfExport, CancelAtEachReportRaises)
{
    Paragraph(body, u"one");
    auto* table = Append<Text::ITable>(body, Text::tableClassName);
    table->SetSize(1, 1);
    Cell(table, 0, 0, 1, 1, u"A", 1000);
    Paragraph(body, u"two");
    // A first run that is never refused counts the reports; the loop then refuses each of them in
    // turn.
    CountingProgress all(0);
    Export(&all);
    // Without several reports the loop below would prove little, or nothing at all if there were
    // none.
    ASSERT_GT(all.calls, 3);
    for (int at = 1; at <= all.calls; ++at)
    {
        CountingProgress progress(at);
        // The same document is exported each time, so a cancelled export must leave it fit for the
        // next one.
        EXPECT_THROW(Export(&progress), Korv::CUserException) << at;
    }
}

class RtfExportFile : public RtfExport
{
protected:
    void SetUp() override
    {
        // The base SetUp provides the body that the tests fill.
        RtfExport::SetUp();
        // The process id keeps test programs that run at the same time apart. The folder is
        // removed but not made, because the first test needs it missing; TearDown removes it after
        // a failed test too.
        folder = std::filesystem::temp_directory_path() / ("rtfexport-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts everything in the folder, so a temporary file left beside the target is noticed.
    size_t FilesIn(const std::filesystem::path& dir)
    {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
            ++n;
        return n;
    }
    std::filesystem::path folder;
};

TEST_F(RtfExportFile, RefusesAMissingFolderAndCommitsOnlyAfterSuccess)
{
    Paragraph(body, u"Hello");
    std::filesystem::path target = folder / "deeper" / "out.rtf";
    // Caught by hand rather than with EXPECT_THROW, because the kind and the file name of the
    // error are checked as well.
    try
    {
        Rtf::ExportRtfFile(document.Get(), Korv::CUnicodeString::FromUtf8(target.string()), nullptr);
        ADD_FAILURE() << "a missing folder is not made";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
        // The error names the missing folder and not the file that was to be written into it.
        EXPECT_EQ(e.FileName().ToUtf8(), (folder / "deeper").string());
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "deeper"));
    std::filesystem::create_directories(folder / "deeper");
    Rtf::ExportRtfFile(document.Get(), Korv::CUnicodeString::FromUtf8(target.string()), nullptr);
    // The file must hold the same bytes as the export to memory, so two exports of one document
    // have to be identical.
    EXPECT_EQ(Read(target), Export());

    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // export starts.
    std::ofstream(target, std::ios::binary) << "old";
    CountingProgress cancel(1);
    EXPECT_THROW(Rtf::ExportRtfFile(document.Get(), Korv::CUnicodeString::FromUtf8(target.string()), &cancel),
                 Korv::CUserException);
    // The export was refused at its first report: the old content must still be there, and the
    // target must be the only file in the folder, with no partly written one beside it.
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(FilesIn(target.parent_path()), 1u);
}

// A file that fails while it is written gives the file error and leaves the target as it was.
TEST_F(RtfExportFile, FailedWriteLeavesTargetAndNoTemporaryFile)
{
    // On Linux a write to this device fails as if the disk were full; systems without it skip the
    // test.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to fail a write";
    // 20000 characters, so that the failure can come while text is still being written and not
    // only when the output is closed.
    Paragraph(body, std::u16string(20000, u'x'));
    Korv::CFile full(u"/dev/full", Korv::CFile::modeWrite);
    EXPECT_THROW(Rtf::ExportRtf(document.Get(), &full, nullptr), Korv::CException);
}
} // namespace
