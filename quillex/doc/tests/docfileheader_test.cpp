/*
 * Drives Doc::CFileHeader directly and checks the tables it collects and the bytes it writes. Its
 * constructor gathers fonts, styles, lists and the version from a document, or takes null where
 * only recording is tested. Text positions are then recorded story by story between BeginStory and
 * EndStory, as byte offsets from Doc::textStart, and WriteAll turns the records into the main,
 * table and data streams. The local WriteAll helper puts the text in place first and reads the FIB
 * back, and ReadPlc uses that FIB to find a table.
 */
#include "doc/docfileheader.h"

#include "doc/docstorage.h"

#include "general/storage.h"

#include "doctestsupport.h"
#include "exporttree_fakes.h"
#include "wordtestsupport.h"

#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/style.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DocTests;

namespace
{
// Keeps the order of the font table, because other records refer to a font by its index there.
std::vector<std::string> FontNames(const Doc::CFileHeader& header)
{
    std::vector<std::string> names;
    for (const Doc::CFontEntry& font : header.GetTables().fonts.fonts)
        names.push_back(font.name.ToUtf8());
    return names;
}

class FileHeader : public testing::Test, protected ExportTreeFakes::CBlockMaker
{
protected:
    void SetUp() override
    {
        body = document->GetBody();
        body->RemoveAllChildren();
    }
    void SetBodyFont(const char16_t* name)
    {
        Text::CCharFormat format;
        format.FontName = name;
        // The mask says which fields of the format count; without the bit the font name would not
        // be marked as set.
        format.Mask = Text::cfFontName;
        body->SetCharFormat(format);
    }
    // A list of the type with one paragraph per level, nested to depth levels.
    std::vector<Text::IList*> NestedLists(int type, int depth)
    {
        std::vector<Text::IList*> lists;
        // Each further list goes into the item of the list before it, after that item's paragraph.
        // Depth 3 therefore gives body, list, item, list, item, list, item, and the lists are
        // returned outermost first.
        Text::IBlock* parent = body;
        for (int level = 0; level < depth; ++level)
        {
            auto* list = Append<Text::IList>(parent, Text::listClassName);
            Text::CBlockFormat format;
            format.ListType = type;
            format.Mask = Text::bfListType;
            list->SetBlockFormat(format);
            lists.push_back(list);
            parent = Append(list, Text::listItemClassName);
            Paragraph(parent, u"x");
        }
        return lists;
    }

    Text::IBody* body = nullptr;
};

// The three streams a header writes, and the FIB read back from the main one.
struct CWritten
{
    std::string main;
    std::string table;
    std::string data;
    Doc::CFib fib;
};

CWritten WriteAll(Doc::CFileHeader& header, const std::u16string& text)
{
    CWriter main;
    CWriter table;
    CWriter data;
    // The text starts at textStart, leaving the space before it for the FIB. The header is written
    // only after the text, with the main stream standing at the text's end.
    main.ar.Seek(Doc::textStart);
    for (char16_t c : text)
        main.ar << static_cast<std::uint16_t>(c);
    header.WriteAll(main.ar, table.ar, data.ar);
    CWritten written{main.Bytes(), table.Bytes(), data.Bytes(), {}};
    CReader in(written.main);
    written.fib.Read(in.ar);
    return written;
}

// The header of a document with one story of text: every character its own run, one paragraph.
void RecordMainStory(Doc::CFileHeader& header, const std::u16string& text)
{
    header.BeginStory(Doc::storyMain);
    // Runs are recorded by their end, not their start, so counting begins at 1: for "ab" the ends
    // are textStart + 2 and textStart + 4.
    for (size_t i = 1; i <= text.size(); ++i)
        header.AddCharRun(Doc::textStart + 2 * static_cast<std::int64_t>(i), {});
    const std::int64_t end = Doc::textStart + 2 * static_cast<std::int64_t>(text.size());
    header.AddParagraphRun(end, {});
    // Sections end at a CP, while the runs and the story end at byte offsets: for "ab" this passes
    // 2 and EndStory gets textStart + 4.
    header.AddSectionEnd(static_cast<std::int32_t>(text.size()), nullptr);
    header.EndStory(end);
}

// Reads one PLC of the table stream; entrySize is the size of the data kept beside each CP. A PLC
// of n entries has n + 1 CPs, which is why the tests look at cps[GetCount()] for the closing one.
Doc::CPlc ReadPlc(const CWritten& written, int pair, int entrySize)
{
    Doc::CPlc plc(entrySize);
    CReader in(written.table);
    in.ar.Seek(written.fib.GetFc(pair));
    plc.Read(in.ar, written.fib.GetLcb(pair));
    return plc;
}
} // namespace

TEST_F(FileHeader, FontTableStartsWithTheDefaultFont)
{
    const struct
    {
        const char16_t* font;
        std::vector<std::string> fonts;
    } cases[] = {
        {u"Arial", {"Arial", "Symbol", "Times New Roman", "Used"}},
        {u"Times New Roman", {"Times New Roman", "Symbol", "Used"}},
    };
    for (const auto& c : cases)
    {
        // Drops the previous case's paragraph, whose "Used" run would otherwise still be in the
        // document.
        SetUp();
        SetBodyFont(c.font);
        Text::IParagraph* paragraph = Paragraph(body, u"abc");
        Text::CCharFormat used;
        used.FontName = u"Used";
        used.Mask = Text::cfFontName;
        // Sets the font on "ab" only, as character formatting inside the paragraph, so "Used" can
        // reach the table only if the runs are searched as well as the body. It has to be set
        // before the header is built, since the constructor collects the fonts.
        document->SetCharFormat(used, document->CreatePosition(paragraph, 0).Get(),
                                document->CreatePosition(paragraph, 2).Get(), false);
        Doc::CFileHeader header(document.Get());
        // The default font is not repeated: with Times New Roman first, the table has three names
        // instead of four.
        EXPECT_EQ(FontNames(header), c.fonts);
        // Every standard font of the new style sheet is the default font.
        EXPECT_EQ(Doc::GetWord(&header.GetTables().styleSheet.head[12]), 0);
    }
}

TEST_F(FileHeader, VersionOfTheSourceSetsTheFibSizes)
{
    const struct
    {
        int version;
        int pairs;
        int wordsNew;
    } cases[] = {{0x00C1, 0x005D, 0}, {0x00C3, 0x00A4, 2}, {0x00D9, 0x006C, 2}, {0x0112, 0x00B7, 5}};
    for (const auto& c : cases)
    {
        Korv::CPtr<Quillex::CIntStorage> version(new Quillex::CIntStorage(c.version, true));
        document->SetAttribute(u"ZVK.Qlx.Doc.DocVer", version.Get());
        Doc::CFileHeader header(document.Get());
        // The version is reported for 0x00C1 too, although that version has no new words in its
        // FIB.
        EXPECT_EQ(header.GetFib().GetVersionNew(), c.version);
        EXPECT_EQ(header.GetFib().GetPairCount(), c.pairs) << c.version;
        EXPECT_EQ(header.GetFib().GetWordNewCount(), c.wordsNew) << c.version;
    }
}

TEST_F(FileHeader, ListLevels)
{
    // Levels 0 and 2 used: nine levels, the one between empty, no longer simple.
    std::vector<Text::IList*> lists = NestedLists(Text::listDecimal, 3);
    // The middle list keeps the number of the outer one, so its level is never added.
    Korv::CPtr<Quillex::CIntStorage> kept(new Quillex::CIntStorage(1, true));
    lists[1]->SetAttribute(Quillex::GetListIdAttributeName(0), kept.Get());
    Text::IList* bullets = NestedLists(Text::listBullet, 1)[0];
    Text::IList* other = NestedLists(Text::listWhiteBullet, 1)[0];
    Doc::CFileHeader header(document.Get());
    const Doc::CTableStreamData& tables = header.GetTables();
    // Five list blocks give three definitions, because the three nested decimal lists are levels
    // of a single one.
    ASSERT_EQ(tables.lists.size(), 3u);
    ASSERT_EQ(tables.listOverrides.size(), 3u);
    EXPECT_EQ(header.GetListOverride(lists[0]), 1);
    // The innermost list has no kept number of its own and still gets the override of the
    // outermost, so a whole nest shares one number.
    EXPECT_EQ(header.GetListOverride(lists[2]), 1);
    EXPECT_EQ(header.GetListOverride(bullets), 2);

    const Doc::CListDefinition& decimal = *tables.lists[0];
    EXPECT_EQ(decimal.GetLsid(), 1);
    EXPECT_FALSE(decimal.IsSimple());
    ASSERT_EQ(decimal.levels.size(), 9u);
    EXPECT_TRUE(decimal.levels[1].numberText.IsEmpty());
    const Doc::CListLevel& third = decimal.levels[2];
    // The first character is a placeholder whose value is the level's index, here 2, and the full
    // stop after it is literal text.
    EXPECT_EQ(third.numberText, Korv::CUnicodeString(u"\x0002."));
    // Byte 4 is the number format, 0 for decimal and 23 for the bullets below; the four bytes
    // before it hold the number the level starts at.
    EXPECT_EQ(third.lvlf[4], 0);
    EXPECT_EQ(Doc::GetLong(&third.lvlf[0]), 1u);
    // The operand grows with the depth: 360 at level 0, as the bullet list shows below, and 3 *
    // 360 = 1080 at level 2.
    EXPECT_EQ(Str(third.paragraphList), Le16({0x845E, 1080}));

    const Doc::CListDefinition& bullet = *tables.lists[1];
    EXPECT_EQ(bullet.GetLsid(), 2);
    EXPECT_TRUE(bullet.IsSimple());
    ASSERT_EQ(bullet.levels.size(), 1u);
    EXPECT_EQ(bullet.levels[0].lvlf[4], 23);
    EXPECT_EQ(bullet.levels[0].numberText, Korv::CUnicodeString(u"\xF0B7"));
    EXPECT_EQ(Str(bullet.levels[0].paragraphList), Le16({0x845E, 360}));
    // The level's character list names a font of the table: "Symbol" for bullets.
    EXPECT_EQ(bullet.levels[0].lvlf[24], bullet.levels[0].characterList.GetSize());
    EXPECT_NE(Str(bullet.levels[0].characterList), Str(decimal.levels[0].characterList));
    // The white bullet is a bullet too, drawn as Word draws it: a small o of "Courier New".
    EXPECT_EQ(tables.lists[2]->levels[0].lvlf[4], 23);
    EXPECT_EQ(tables.lists[2]->levels[0].numberText, Korv::CUnicodeString(u"o"));
    EXPECT_EQ(header.GetListOverride(other), 3);
}

// Readers number 2,046 overrides: past them a bullet list shares the first override of its kind,
// and a numbered list, which must keep its own count, gets one past the refused number 2,047.
TEST_F(FileHeader, ListsPastTheOverrideLimit)
{
    std::vector<Text::IList*> lists;
    // Uses up the overrides exactly: list i gets number i + 1, so the only black bullet list has
    // number 1 and the last decimal list 2046.
    for (int i = 0; i < 2046; ++i)
        lists.push_back(NestedLists(i == 0 ? Text::listBullet : Text::listDecimal, 1)[0]);
    Text::IList* bullet = NestedLists(Text::listBullet, 1)[0];
    Text::IList* white = NestedLists(Text::listWhiteBullet, 1)[0];
    Text::IList* numbered = NestedLists(Text::listDecimal, 1)[0];
    Text::IList* secondBullet = NestedLists(Text::listBullet, 1)[0];
    Doc::CFileHeader header(document.Get());
    EXPECT_EQ(header.GetListOverride(lists.back()), 2046);
    EXPECT_EQ(header.GetListOverride(bullet), 1) << "shares the first bullet list's";
    EXPECT_EQ(header.GetListOverride(white), 2048) << "no override of its kind to share";
    EXPECT_EQ(header.GetListOverride(numbered), 2049);
    EXPECT_EQ(header.GetListOverride(secondBullet), 1);
    // The table is counted from 1, so the refused number 2047 still takes up an entry: 2046
    // ordinary ones, the skipped one, then 2048 and 2049. The two bullet lists that share number 1
    // add nothing.
    EXPECT_EQ(header.GetTables().listOverrides.size(), 2049u);
}

TEST_F(FileHeader, StylesAreAddedAndLinked)
{
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    Text::IStyleCollection* styles = body->GetStyleCollection();
    Text::IStyle* base = styles->CreateStyle(u"Base");
    base->SetDisplayName(u"Base shown");
    Text::IStyle* derived = styles->CreateStyle(u"Derived");
    // An empty display name makes the style fall back to its own name and sets the hidden bit,
    // value 2 in the word at byte 8.
    derived->SetDisplayName(u"");
    derived->SetBaseStyle(base);
    derived->SetNextStyle(base);
    Paragraph(body, u"a");
    Doc::CFileHeader header(document.Get());
    const Doc::CStyleSheet& sheet = header.GetTables().styleSheet;
    EXPECT_EQ(sheet.GetStyleCount(), static_cast<int>(sheet.styles.size()));
    // GetStyleIndex gives the position in the sheet, the same number by which other styles refer
    // to this one.
    const Doc::CStyleEntry& baseEntry = *sheet.styles[static_cast<size_t>(header.GetStyleIndex(base))];
    const Doc::CStyleEntry& derivedEntry = *sheet.styles[static_cast<size_t>(header.GetStyleIndex(derived))];
    EXPECT_EQ(baseEntry.name.ToUtf8(), "Base shown");
    EXPECT_EQ(Doc::GetWord(&baseEntry.base[8]) & 2, 0);
    // A style without a display name is written hidden under its own name.
    EXPECT_EQ(derivedEntry.name.ToUtf8(), "Derived");
    EXPECT_EQ(Doc::GetWord(&derivedEntry.base[8]) & 2, 2);
    // The base and next styles are stored in the upper 12 bits of their words, so the index is
    // read after a shift by 4. An index of 15 in a word with low bits 1 would be 0x00F1.
    EXPECT_EQ(Doc::GetWord(&derivedEntry.base[2]) >> 4, header.GetStyleIndex(base));
    EXPECT_EQ(Doc::GetWord(&derivedEntry.base[4]) >> 4, header.GetStyleIndex(base));
    // A style without a base has all 12 index bits set, which makes the whole word 0xFFF1 with the
    // low bits 1.
    EXPECT_EQ(Doc::GetWord(&baseEntry.base[2]), (0x0FFF << 4) | 1);
}

TEST_F(FileHeader, StoriesAreCheckedAndCounted)
{
    Doc::CFileHeader header(nullptr);
    // Nothing can be recorded outside a story, because a position there would have no start to
    // count from.
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { header.AddTextBoundary(Doc::textStart); }));
    header.BeginStory(Doc::storyMain);
    // Stories do not nest: the open one must end before another begins, and one that has ended
    // cannot be begun again.
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { header.BeginStory(Doc::storyFootnotes); }));
    // Eight bytes are four characters, which becomes the story's count in the FIB.
    header.EndStory(Doc::textStart + 8);
    EXPECT_EQ(header.GetFib().GetCount(Doc::ccpText), 4);
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { header.BeginStory(Doc::storyMain); }));
    header.BeginStory(Doc::storyFootnotes);
    // CPs of a later story count from its own start.
    EXPECT_EQ(header.GetStoryCp(Doc::textStart + 12), 2);
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { header.AddShapeAnchor(Doc::textStart + 8, nullptr); }));
    header.EndStory(Doc::textStart + 12);
    EXPECT_EQ(header.GetFib().GetCount(Doc::ccpFtn), 2);

    // Positions are 32-bit: one past them is refused before a CP wraps.
    EXPECT_TRUE(WordTests::RaisesCheck([] { Doc::GetFileCp(std::int64_t{1} << 31); }, Doc::ERR_TEXT_TOO_LARGE));
    // GetFileCp counts from the start of the text and not of a story. The largest position allowed
    // gives 2147482017 / 2, rounded down to 1073741008.
    EXPECT_EQ(Doc::GetFileCp(0x7FFFFFFF), (0x7FFFFFFF - 1630) / 2);
}

TEST_F(FileHeader, FieldsNestAtMost64Deep)
{
    Doc::CFileHeader header(nullptr);
    header.BeginStory(Doc::storyMain);
    // The last argument alternates, yet the depth still reaches 64, so fields of both kinds count
    // towards the limit.
    for (int depth = 0; depth < Doc::maxWrittenNesting; ++depth)
        header.AddFieldCharacter(Doc::textStart + 2 * depth, 0x0013, depth % 2 == 0);
    EXPECT_EQ(header.GetFieldNestingDepth(), 64);
    EXPECT_TRUE(WordTests::RaisesCheck([&] { header.AddFieldCharacter(Doc::textStart + 200, 0x0013, true); }));
    // The refused 65th start must leave the depth alone: one end brings it from 64 to 63, where a
    // counted start would have left 64.
    header.AddFieldCharacter(Doc::textStart + 200, 0x8015, false);
    EXPECT_EQ(header.GetFieldNestingDepth(), 63);
}

TEST_F(FileHeader, WrittenFileReadsBack)
{
    SetBodyFont(u"Arial");
    Doc::CFileHeader header(document.Get());
    const std::u16string text = u"ab\r";
    header.BeginStory(Doc::storyMain);
    header.AddBookmarkStart(Doc::textStart, u"mark");
    header.AddFieldCharacter(Doc::textStart, 0x2113, true);
    header.AddFieldCharacter(Doc::textStart + 2, 0x8015, true);
    header.AddBookmarkEnd(Doc::textStart + 4, u"mark");
    // An end needs a start of the same name recorded before it.
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { header.AddBookmarkEnd(Doc::textStart + 4, u"other"); }));
    // Covers "ab" with one sprm; the next run covers the paragraph mark and has no formatting.
    header.AddCharRun(Doc::textStart + 4, List(Le16({0x0835}) + Bytes({1})));
    header.AddCharRun(Doc::textStart + 6, {});
    header.AddParagraphRun(Doc::textStart + 6, {});
    header.AddSectionEnd(3, nullptr);
    header.EndStory(Doc::textStart + 6);
    const CWritten written = WriteAll(header, text);

    // Every pair lies inside the table stream, and the FIB names "0Table".
    EXPECT_FALSE(written.fib.UsesTable1());
    // The sum is made in 64 bits so that a large offset plus its length cannot wrap and pass the
    // check.
    for (int pair = 0; pair < written.fib.GetPairCount(); ++pair)
        EXPECT_LE(std::int64_t{written.fib.GetFc(pair)} + written.fib.GetLcb(pair), static_cast<std::int64_t>(written.table.size()))
            << pair;
    EXPECT_EQ(written.fib.GetCount(Doc::ccpText), 3);
    EXPECT_EQ(written.fib.Long(24), 1630u);
    EXPECT_EQ(written.fib.Long(28), 1634u);

    // Runs read back through the reader as recorded, and write again byte for byte.
    CReader mainIn(written.main);
    CReader tableIn(written.table);
    tableIn.ar.Seek(written.fib.GetFc(Doc::pairPlcfBteChpx));
    Doc::CChpxBinTable chpx;
    chpx.Read(mainIn.ar, tableIn.ar, written.fib.GetLcb(Doc::pairPlcfBteChpx));
    ASSERT_EQ(chpx.GetRunCount(), 2);
    EXPECT_EQ(Str(chpx.runs[0]), Le16({0x0835}) + Bytes({1}));
    EXPECT_EQ(chpx.fcs[1], 1634);
    EXPECT_EQ(chpx.fcs[2], 1636);

    // The field PLC and the bookmark: E as the last CP.
    const std::int32_t e = ((written.fib.GetCount(0) - 1631) >> 1) + 1;
    const Doc::CPlc fields = ReadPlc(written, Doc::pairPlcfFldMom, 2);
    ASSERT_EQ(fields.GetCount(), 2);
    EXPECT_EQ(fields.cps[0], 0);
    EXPECT_EQ(fields.cps[1], 1);
    EXPECT_EQ(fields.cps[2], e);
    EXPECT_EQ(Doc::GetWord(fields.GetEntry(0)), 0x2113);
    const Doc::CPlc starts = ReadPlc(written, Doc::pairPlcfBkf, 4);
    ASSERT_EQ(starts.GetCount(), 1);
    EXPECT_EQ(starts.cps[1], e);
    // The bookmark ends have no data beside their CPs, so one bookmark takes 8 bytes: its end at
    // CP 2, from textStart + 4, and the closing e.
    EXPECT_EQ(Slice(written.table, written.fib.GetFc(Doc::pairPlcfBkl), 8), Le32({2, static_cast<unsigned>(e)}));
    // The piece table is one piece over all text at 1630.
    EXPECT_EQ(Slice(written.table, written.fib.GetFc(Doc::pairClx), 21),
              Bytes({2}) + Le32({16, 0, 3}) + Le16({0}) + Le32({1630}) + Le16({0}));
    // Nothing that was not recorded gets a pair.
    for (int pair : {Doc::pairPlcffndRef, Doc::pairPlcfandRef, Doc::pairPlcfHdd, Doc::pairPlcSpaMom, Doc::pairPlcftxbxTxt})
        EXPECT_EQ(written.fib.GetLcb(pair), 0u) << pair;
}

TEST_F(FileHeader, NotesHeadersAndTextboxesWriteTheirPlcs)
{
    Doc::CFileHeader header(nullptr);
    RecordMainStory(header, u"ab");
    Korv::CPtr<Quillex::CFootnoteAnchor> note(new Quillex::CFootnoteAnchor(0, 1));
    header.AddFootnoteReference(Doc::textStart, note.Get());
    header.AddFootnoteReference(Doc::textStart + 2, note.Get());
    std::int64_t fc = Doc::textStart + 4;
    // Two empty notes, then the guard mark.
    header.BeginStory(Doc::storyFootnotes);
    // Boundaries mark where a note ends, so two at the same offset are two empty notes. The story
    // is still one character long because of the guard mark.
    header.AddTextBoundary(fc);
    header.AddTextBoundary(fc);
    fc += 2;
    header.EndStory(fc);
    // One header group of six with the third slot filled.
    header.BeginStory(Doc::storyHeaders);
    for (int slot = 0; slot < 6; ++slot)
    {
        // The offset moves before the boundary is added, as the boundary closes the slot. The CPs
        // are thus 0, 0, 2, 2, 2, 2 after the starting 0, which gives slot 2 two characters and
        // the other slots none.
        if (slot == 2)
            fc += 4;
        header.AddTextBoundary(fc);
    }
    fc += 2;
    header.EndStory(fc);
    // Text boxes 0 and 2: slot 1 and the final slot are reusable.
    header.BeginStory(Doc::storyTextboxes);
    std::uint8_t kept[22] = {1};
    std::uint8_t reusable[22] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1};
    for (int slot = 0; slot < 4; ++slot)
    {
        fc += 2;
        header.AddTextboxEntry(fc, slot % 2 == 0 ? kept : reusable);
    }
    header.EndStory(fc);
    // The filler has to reach the last recorded offset: 2 characters of main text, 1 for notes, 3
    // for headers and 4 for text boxes make 10.
    std::u16string text(static_cast<size_t>((fc - Doc::textStart) / 2), u'x');
    const CWritten written = WriteAll(header, text);

    const std::int32_t e = ((written.fib.GetCount(0) - 1631) >> 1) + 1;
    EXPECT_EQ(written.fib.GetCount(Doc::ccpFtn), 1);
    EXPECT_EQ(Slice(written.table, written.fib.GetFc(Doc::pairPlcffndTxt), written.fib.GetLcb(Doc::pairPlcffndTxt)),
              Le32({0, 0, 0, static_cast<unsigned>(e)}));
    EXPECT_EQ(Slice(written.table, written.fib.GetFc(Doc::pairPlcffndRef), written.fib.GetLcb(Doc::pairPlcffndRef)),
              Le32({0, 1, static_cast<unsigned>(e)}) + Le16({1, 1}));
    EXPECT_EQ(Slice(written.table, written.fib.GetFc(Doc::pairPlcfHdd), written.fib.GetLcb(Doc::pairPlcfHdd)),
              Le32({0, 0, 0, 2, 2, 2, 2, static_cast<unsigned>(e)}));
    const Doc::CPlc boxes = ReadPlc(written, Doc::pairPlcftxbxTxt, 22);
    ASSERT_EQ(boxes.GetCount(), 4);
    EXPECT_EQ(boxes.cps[4], e);
    // Byte 8 is set only in the reusable array, so this shows that slot 1 was written from it.
    EXPECT_EQ(boxes.GetEntry(1)[8], 1);
    const Doc::CPlc breaks = ReadPlc(written, 75, 6);
    ASSERT_EQ(breaks.GetCount(), 4);
    EXPECT_EQ(breaks.cps[0], 0);
    EXPECT_EQ(Doc::GetWord(breaks.GetEntry(3)), 3);

    // A header document that is not whole groups of six is a broken invariant.
    Doc::CFileHeader broken(nullptr);
    RecordMainStory(broken, u"a");
    broken.BeginStory(Doc::storyHeaders);
    // One boundary instead of six. Recording it and ending the story are accepted; the count is
    // checked when the file is written.
    broken.AddTextBoundary(Doc::textStart + 2);
    broken.EndStory(Doc::textStart + 4);
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { WriteAll(broken, u"ab"); }));
}

TEST_F(FileHeader, CommentRangesByBookmarkTag)
{
    Doc::CFileHeader header(nullptr);
    RecordMainStory(header, u"abcd");
    std::uint8_t atrd[30] = {};
    // Both comments are built from this array, so they carry the same tag, 7, at byte 26.
    Doc::SetLong(&atrd[26], 7);
    const std::uint8_t extra[18] = {};
    Korv::CPtr<Doc::CCommentAnchor> first(new Doc::CCommentAnchor(0, atrd, extra));
    Korv::CPtr<Doc::CCommentAnchor> reply(new Doc::CCommentAnchor(1, atrd, extra));
    header.AddCommentReference(Doc::textStart, first.Get());
    header.AddCommentReference(Doc::textStart, reply.Get());
    header.SetCommentRangeEnd(Doc::textStart + 6, first.Get());
    // A comment's range can be ended once; a second end for the same anchor raises an error, while
    // the reply, sharing the tag, may still be given its own.
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { header.SetCommentRangeEnd(Doc::textStart + 6, first.Get()); }));
    // An end for a comment never referenced is ignored.
    Korv::CPtr<Doc::CCommentAnchor> stray(new Doc::CCommentAnchor(9, atrd, extra));
    header.SetCommentRangeEnd(Doc::textStart + 6, stray.Get());
    header.SetCommentRangeEnd(Doc::textStart + 6, reply.Get());
    std::int64_t fc = Doc::textStart + 8;
    header.BeginStory(Doc::storyComments);
    // The argument advances fc first and passes the new value, so the two comments end at
    // textStart + 10 and textStart + 12, and the story, with its guard mark, at textStart + 14.
    header.AddTextBoundary(fc += 2);
    header.AddTextBoundary(fc += 2);
    header.EndStory(fc += 2);
    const CWritten written = WriteAll(header, std::u16string(7, u'x'));
    // Two comments sharing one tag make one range.
    EXPECT_EQ(written.fib.GetLcb(Doc::pairAtrdExtra), 36u);
    // One entry with an empty string and 10 bytes of extra data: a 2-byte word, the tag 7 and a
    // 4-byte value with all bits set.
    EXPECT_EQ(Slice(written.table, written.fib.GetFc(Doc::pairSttbfAtnBkmk), written.fib.GetLcb(Doc::pairSttbfAtnBkmk)),
              Le16({0xFFFF, 1, 10, 0, 0x0100}) + Le32({7, 0xFFFFFFFF}));
    const std::int32_t e = ((written.fib.GetCount(0) - 1631) >> 1) + 1;
    // The range ends at textStart + 6, which is CP 3, followed only by the closing e, as both
    // comments share the one range.
    EXPECT_EQ(Slice(written.table, written.fib.GetFc(Doc::pairPlcfAtnBkl), written.fib.GetLcb(Doc::pairPlcfAtnBkl)),
              Le32({3, static_cast<unsigned>(e)}));
}
