/*
 * Exports documents to a binary .doc and checks what is read back from the file, not the
 * exporter's own state. ExportAndRead writes into a temporary folder, then fills a CWrittenDoc
 * with the streams, the FIB, the text and the formatting runs; ReadSections parses the section
 * table from the same strings. The FIB is read first because it holds the offsets and lengths of
 * the tables. The fixture's tests build their blocks in an emptied body, while the last test
 * exports imported RTF fixtures.
 */
#include "doc/docblockstorage.h"
#include "doc/docexporter.h"
#include "doc/docpropertyconversion.h"
#include "rtf/rtffilter.h"

#include "doctestsupport.h"
#include "exporttree_fakes.h"
#include "frameworktestsupport.h"
#include "importtestsupport.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <gtest/gtest.h>

#include <string>

using namespace DocTests;
using FrameworkTests::CTempFolder;

namespace
{
// The main stream, its text as 16-bit units and the runs read back through the reader.
struct CWrittenDoc
{
    std::string main;
    std::string table;
    Doc::CFib fib;
    std::u16string text;
    Doc::CChpxBinTable characters;
    Doc::CPapxBinTable paragraphs;
};

CWrittenDoc ExportAndRead(Text::ITextDocument* document)
{
    CTempFolder folder;
    const Korv::CUnicodeString path = folder.File(u"t.doc");
    Doc::CExporter(document).Export(path, nullptr);
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    CWrittenDoc written;
    written.main = ReadStream(file.Root(), u"WordDocument");
    written.table = ReadStream(file.Root(), u"0Table");
    const std::string data = ReadStream(file.Root(), u"Data");
    CReader fibIn(written.main);
    written.fib.Read(fibIn.ar);
    const int count = written.fib.GetCount(Doc::ccpText);
    // Two bytes per character: in "ab" plus its mark, the mark is character 2 and is read at
    // textStart + 4.
    for (int i = 0; i < count; ++i)
        written.text += static_cast<char16_t>(Doc::GetWord(reinterpret_cast<const std::uint8_t*>(&written.main[Doc::textStart + 2 * i])));
    CReader main(written.main);
    CReader table(written.table);
    CReader dataIn(data);
    // Read is given a length but no offset, so the table stream must already stand at the start of
    // the table.
    table.ar.Seek(written.fib.GetFc(Doc::pairPlcfBteChpx));
    written.characters.Read(main.ar, table.ar, written.fib.GetLcb(Doc::pairPlcfBteChpx));
    table.ar.Seek(written.fib.GetFc(Doc::pairPlcfBtePapx));
    written.paragraphs.Read(main.ar, table.ar, &dataIn.ar, written.fib.GetLcb(Doc::pairPlcfBtePapx));
    return written;
}

Doc::CSectionTable ReadSections(const CWrittenDoc& written)
{
    Doc::CSectionTable sections;
    CReader table(written.table);
    CReader main(written.main);
    table.ar.Seek(written.fib.GetFc(Doc::pairPlcfSed));
    sections.Read(table.ar, main.ar, written.fib.GetLcb(Doc::pairPlcfSed));
    return sections;
}

class DocExportTree : public testing::Test, protected ExportTreeFakes::CBlockMaker
{
protected:
    void SetUp() override
    {
        body = document->GetBody();
        body->RemoveAllChildren();
    }
    // With null sprms the block is still marked as a section, but no section formatting is kept
    // for it.
    Text::IBlock* Section(const Doc::CByteList* sprms = nullptr)
    {
        Text::IBlock* section = Append(body, u"ZVK.Text.Block");
        Korv::CPtr<Doc::CBlockStorage> kept(new Doc::CBlockStorage(Quillex::domSection, sprms));
        section->SetAttribute(Quillex::docBlockStorageClassName, kept.Get());
        return section;
    }

    Text::IBody* body = nullptr;
};
} // namespace

TEST_F(DocExportTree, ParagraphOfTwoLetters)
{
    Paragraph(body, u"ab");
    const CWrittenDoc written = ExportAndRead(document.Get());
    EXPECT_EQ(written.text, std::u16string(u"ab\r"));
    // One run after the letters, one after the mark, one paragraph run after the mark.
    ASSERT_EQ(written.characters.GetRunCount(), 2);
    // The fcs are byte offsets: two letters take 4 bytes and the mark 2 more.
    EXPECT_EQ(written.characters.fcs[1], Doc::textStart + 4);
    EXPECT_EQ(written.characters.fcs[2], Doc::textStart + 6);
    ASSERT_EQ(written.paragraphs.GetRunCount(), 1);
    EXPECT_EQ(written.paragraphs.fcs[1], Doc::textStart + 6);
    // Only the main story: no closing mark after it.
    EXPECT_EQ(written.fib.GetCount(Doc::ccpText), 3);
}

TEST_F(DocExportTree, CharactersWrittenInTheirFileForm)
{
    // The literals are split after \x1E and \x0B because the b that follows is a hex digit and
    // would become part of the escape; the h after \x1F is not one.
    const struct
    {
        std::u16string text;
        std::u16string written;
    } cases[] = {
        {u"soft\u00ADhyphen", u"soft\x1Fhyphen"},
        {u"non\u2011breaking", u"non\x1E" u"breaking"},
        {u"line\u2028break", u"line\x0B" u"break"},
        {u"x\uFFFCy", u"xy"},
    };
    for (const auto& c : cases)
    {
        // Empties the body again, since all cases share one document and the text would otherwise
        // still hold the earlier paragraphs.
        SetUp();
        Paragraph(body, c.text);
        EXPECT_EQ(ExportAndRead(document.Get()).text, c.written + u"\r");
    }
}

TEST_F(DocExportTree, SectionsEndWithSectionBreaks)
{
    Paragraph(Section(), u"one");
    Doc::CByteList sprms = List(Le16({0x3009}) + Bytes({2}));
    Paragraph(Section(&sprms), u"two");
    const CWrittenDoc written = ExportAndRead(document.Get());
    EXPECT_EQ(written.text, std::u16string(u"one\x0Ctwo\r"));
    // The section table: two sections, the second with its kept sprms.
    const Doc::CSectionTable sections = ReadSections(written);
    ASSERT_EQ(sections.GetCount(), 2);
    // "one" fills CPs 0 to 2 and the section break takes CP 3, so the second section starts at CP
    // 4.
    EXPECT_EQ(sections.GetCps()[1], 4);
    ASSERT_TRUE(sections.GetSepx(1).has_value());
    EXPECT_EQ(Str(*sections.GetSepx(1)), Str(sprms));
}

TEST_F(DocExportTree, OversizedKeptParagraphSprmsGiveWayToTheConversion)
{
    Text::IParagraph* paragraph = Paragraph(body, u"a");
    // 486 bytes of sprmPJc80, with the conversion more than a page's PAPX holds.
    std::string sprms;
    for (int i = 0; i < 162; ++i)
        sprms += Le16({0x2403}) + Bytes({1});
    const Doc::CByteList kept = List(sprms);
    Korv::CPtr<Doc::CBlockStorage> storage(new Doc::CBlockStorage(Quillex::domParagraph, &kept));
    paragraph->SetAttribute(Quillex::docBlockStorageClassName, storage.Get());
    const CWrittenDoc written = ExportAndRead(document.Get());
    ASSERT_EQ(written.paragraphs.GetRunCount(), 1);
    EXPECT_LT(written.paragraphs.runs[0].list.GetSize(), 484);
    // Ten repeats in a row are searched for, 30 bytes of the 3-byte sprm, because the conversion
    // may write a single one of its own.
    EXPECT_EQ(Str(written.paragraphs.runs[0].list).find(sprms.substr(0, 30)), std::string::npos);
}

TEST(DocExportTreeSources, RtfSectionsAndRowsKeepTheirBlocks)
{
    // The document is returned by value, and at the calls below that temporary lives until
    // ExportAndRead has returned, so the raw pointer from Get stays valid.
    const auto import = [](const char* name) {
        Quillex::CRtfFilter filter;
        return DocxTests::Import(filter, Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/rtf/" + name), nullptr);
    };
    // Two sections stay two, the first ending in a section break.
    const CWrittenDoc sections = ExportAndRead(import("abiword.rtf").Get());
    EXPECT_EQ(ReadSections(sections).GetCount(), 2);
    EXPECT_NE(sections.text.find(u'\x0C'), std::u16string::npos);

    // Both rows of the 2x2 table end with a row mark whose cells have the source's widths.
    const CWrittenDoc rows = ExportAndRead(import("sample.rtf").Get());
    int rowEnds = 0;
    for (const Doc::CPapx& papx : rows.paragraphs.runs)
    {
        // Fresh for each run, so that a rowEnd set by one row mark does not carry over to the next
        // paragraph.
        Doc::CParagraphProperties properties;
        Doc::CStyleSheet styles;
        Doc::ApplyParagraphSprms(papx.list, styles, properties);
        if (!properties.rowEnd)
            continue;
        ++rowEnds;
        const Doc::CTableRowProperties row = Doc::ReadTableRowProperties(papx.list);
        ASSERT_EQ(row.cells.size(), 2u);
        EXPECT_EQ(row.cells[0].width, 1440);
        EXPECT_EQ(row.cells[1].width, 4320);
    }
    // Without this count the test would pass when no row mark was found, as the width checks would
    // never run.
    EXPECT_EQ(rowEnds, 2);
}
