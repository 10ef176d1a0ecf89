#include "doc/docrangedexporters.h"

#include "doc/docfileheader.h"
#include "doc/docstorage.h"

#include "general/imagetools.h"
#include "word/wordstorages.h"

#include "doctestsupport.h"
#include "wordtestsupport.h"

#include <text/attributeobjects.h>

#include <korv/file.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DocTests;

namespace
{
// The export of objects into a main story, read back as characters and FLDs.
struct CStory
{
    CStory() : factory(header, data.ar)
    {
        main.ar.Seek(Doc::textStart);
        header.BeginStory(Doc::storyMain);
    }
    std::unique_ptr<Quillex::CRangedExporter> Exporter(Korv::IObject* object) { return factory.CreateExporter(object, nullptr); }
    // Start, the covered text, end.
    void Write(Korv::IObject* object, const std::u16string& covered = u"")
    {
        auto exporter = Exporter(object);
        ASSERT_TRUE(exporter);
        exporter->WriteStart(main.ar);
        for (char16_t c : covered)
            main.ar << static_cast<std::uint16_t>(c);
        exporter->WriteEnd(main.ar);
    }
    std::u16string Text()
    {
        Finish();
        return m_text;
    }
    // The FLDs the field PLC received, written and read back.
    std::vector<unsigned> Flds()
    {
        Finish();
        return m_flds;
    }
    std::string Data()
    {
        Finish();
        return m_data;
    }

private:
    // Ends the story, writes the file and reads back its text and field PLC.
    void Finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        const std::int64_t end = main.ar.GetPosition();
        header.EndStory(end);
        header.AddSectionEnd(static_cast<std::int32_t>((end - Doc::textStart) / 2), nullptr);
        CWriter table;
        header.WriteAll(main.ar, table.ar, data.ar);
        const std::string mainBytes = main.Bytes();
        m_data = data.Bytes();
        for (std::int64_t i = Doc::textStart; i + 1 < end; i += 2)
            m_text += static_cast<char16_t>(static_cast<std::uint8_t>(mainBytes[static_cast<size_t>(i)]) |
                                            (static_cast<std::uint8_t>(mainBytes[static_cast<size_t>(i + 1)]) << 8));
        CReader in(mainBytes);
        Doc::CFib fib;
        fib.Read(in.ar);
        const std::string tableBytes = table.Bytes();
        if (fib.GetLcb(Doc::pairPlcfFldMom) == 0)
            return;
        CReader plcIn(tableBytes);
        plcIn.ar.Seek(fib.GetFc(Doc::pairPlcfFldMom));
        Doc::CPlc plc(2);
        plc.Read(plcIn.ar, fib.GetLcb(Doc::pairPlcfFldMom));
        for (int i = 0; i < plc.GetCount(); ++i)
            m_flds.push_back(Doc::GetWord(plc.GetEntry(i)));
    }

    bool m_finished = false;
    std::u16string m_text;
    std::vector<unsigned> m_flds;
    std::string m_data;

public:
    Doc::CFileHeader header{nullptr};
    CWriter main;
    CWriter data;
    Doc::CRangedExporterFactory factory;
};

Korv::CPtr<Text::IHyperLink> Link(const char16_t* target)
{
    auto link = Korv::CreateObject<Text::IHyperLink>(Text::hyperLinkClassName);
    link->SetTarget(target);
    return link;
}

Korv::CPtr<Quillex::CFieldStorage> Field(const char16_t* code, bool separated = false, const char16_t* result = u"")
{
    Korv::CPtr<Quillex::CFieldStorage> field(new Quillex::CFieldStorage(1));
    field->code = code;
    field->separated = separated;
    field->result = result;
    return field;
}

} // namespace

TEST(DocRangedExporters, FieldTableIsExactAndCaseSensitive)
{
    const struct
    {
        const char16_t* code;
        int type;
    } cases[] = {{u"PAGE ", 33}, {u"  HYPERLINK \"x\"", 88}, {u"=", 34}, {u"XE \"entry\"", 4},
                 {u"TC \"t\" \\l 2", 9}, {u"PRIVATE", 77}, {u" page", -1}, {u"PAGEX", -1}, {u"", -1}, {u"SHAPE  \\* MERGEFORMAT", 95}};
    for (const auto& c : cases)
        EXPECT_EQ(Doc::FindFieldType(Doc::GetFieldCodeName(c.code)), c.type) << Korv::CUnicodeString(c.code).ToUtf8();
}

TEST(DocRangedExporters, HyperlinksWriteAFieldOrPlainText)
{
    CStory story;
    for (const char16_t* target : {u"", u"  JavaScript:alert(1)"})
        EXPECT_FALSE(story.Exporter(Link(target).Get())) << Korv::CUnicodeString(target).ToUtf8();
    story.Write(Link(u"#Top").Get(), u"here");
    const std::u16string text = story.Text();
    EXPECT_EQ(text.front(), 0x13);
    EXPECT_EQ(text.rfind(u"HYPERLINK ", 1), 1u);
    EXPECT_NE(text.find(u"Top"), std::u16string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), std::u16string(u"\x14here\x15"));
    EXPECT_EQ(story.Flds(), (std::vector<unsigned>{0x5813, 0xFF14, 0x8015}));
}

TEST(DocRangedExporters, FieldsAndTheirNesting)
{
    // " page": the names are matched with their case, so no field.
    CStory lower;
    EXPECT_FALSE(lower.Exporter(Field(u" page").Get()));

    CStory page;
    page.Write(Field(u"PAGE ", true, u"1").Get());
    EXPECT_EQ(page.Text(), std::u16string(u"\x13PAGE \x14" u"1\x15"));
    EXPECT_EQ(page.Flds(), (std::vector<unsigned>{0x2113, 0xFF14, 0x8015}));

    // An index entry is a field of its own type, so that readers hide its code.
    CStory index;
    index.Write(Field(u"XE \"a\"").Get());
    EXPECT_EQ(index.Text(), std::u16string(u"\x13XE \"a\"\x15"));
    EXPECT_EQ(index.header.GetFieldNestingDepth(), 0);
    EXPECT_EQ(index.Flds(), (std::vector<unsigned>{0x0413, 0x0015}));

    // A kept field its source listed in no field table writes its characters and still no entry.
    CStory unlisted;
    Korv::CPtr<Doc::CDocFieldStorage> kept(new Doc::CDocFieldStorage(Doc::CDocFieldStorage::noFieldType, 1));
    kept->code = u"XE \"b\"";
    unlisted.Write(kept.Get());
    EXPECT_EQ(unlisted.Text(), std::u16string(u"\x13XE \"b\"\x15"));
    EXPECT_EQ(unlisted.header.GetFieldNestingDepth(), 0);
    EXPECT_TRUE(unlisted.Flds().empty());

    // A field nested in the code ends with fNested; the outer one without.
    CStory nested;
    auto outer = Field(u"IF \xFFFC = 1 ", true, u"r");
    outer->AddObject(Field(u"PAGE", true, u"1").Get());
    nested.Write(outer.Get());
    EXPECT_EQ(nested.Text(), std::u16string(u"\x13IF \x13PAGE\x14" u"1\x15 = 1 \x14r\x15"));
    EXPECT_EQ(nested.Flds(), (std::vector<unsigned>{0x0713, 0x2113, 0xFF14, 0xC015, 0xFF14, 0x8015}));

    // U+FFFC and embedded objects must match in number.
    CStory missing;
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { missing.Write(Field(u"IF \xFFFC").Get()); }));
    CStory left;
    auto extra = Field(u"IF");
    extra->AddObject(Field(u"PAGE").Get());
    EXPECT_TRUE(WordTests::RaisesInternalError([&] { left.Write(extra.Get()); }));
}

TEST(DocRangedExporters, HostileNestingIsRefused)
{
    // A chain of 70 fields, each in the code of the one before: what a field embedding itself
    // would make of the export, without the reference cycle that would outlive the test.
    auto chain = Field(u"IF \xFFFC");
    Quillex::CFieldStorage* last = chain.Get();
    for (int i = 0; i < 69; ++i)
    {
        auto next = Field(i == 68 ? u"PAGE" : u"IF \xFFFC");
        last->AddObject(next.Get());
        last = next.Get();
    }
    CStory story;
    EXPECT_TRUE(WordTests::RaisesCheck([&] { story.Write(chain.Get()); }));

    // A reply chain deeper than 64.
    const std::uint8_t atrd[30] = {};
    const std::uint8_t extraBytes[18] = {};
    Korv::CPtr<Doc::CCommentAnchor> root(new Doc::CCommentAnchor(0, atrd, extraBytes));
    Doc::CCommentAnchor* parent = root.Get();
    for (int i = 1; i < 70; ++i)
    {
        Korv::CPtr<Doc::CCommentAnchor> reply(new Doc::CCommentAnchor(i, atrd, extraBytes));
        parent->AddReply(reply.Get());
        parent = reply.Get();
    }
    CStory replies;
    EXPECT_TRUE(WordTests::RaisesCheck([&] { replies.Write(root.Get()); }));
}

TEST(DocRangedExporters, CommentWithTwoRepliesMarksAndEndsAll)
{
    const std::uint8_t atrd[30] = {};
    const std::uint8_t extra[18] = {};
    Korv::CPtr<Doc::CCommentAnchor> comment(new Doc::CCommentAnchor(0, atrd, extra));
    for (int i = 1; i <= 2; ++i)
    {
        Korv::CPtr<Doc::CCommentAnchor> reply(new Doc::CCommentAnchor(i, atrd, extra));
        comment->AddReply(reply.Get());
    }
    CStory story;
    story.Write(comment.Get(), u"ab");
    // Three marks with a special-character run each, all at the range's end, after the text:
    // readers look for a ranged comment's references there. (The text's own run is the paragraph
    // writer's, which this story leaves out.)
    const Doc::CChpxBinTable& runs = story.header.GetCharRuns();
    ASSERT_EQ(runs.GetRunCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(runs.fcs[i + 1], Doc::textStart + 4 + 2 * (i + 1));
    EXPECT_EQ(Str(runs.runs[2]), Le16({0x0855}) + Bytes({1}));
    ASSERT_EQ(story.header.GetComments().size(), 3u);
    // Each end is set once: a second end is a broken invariant for all three.
    for (const auto& anchor : story.header.GetComments())
        EXPECT_TRUE(WordTests::RaisesInternalError(
            [&] { story.header.SetCommentRangeEnd(Doc::textStart + 20, anchor.Get()); }));
}

TEST(DocRangedExporters, PicturesByType)
{
    const std::string bmp = OnePixelBmp();
    const struct
    {
        int type;
        std::string bytes;
        int recordType; // 0: nothing written
    } cases[] = {
        {Quillex::imageGif, ReadFixture("images/quadrant.gif"), 0xF01E},
        {Quillex::imagePng, ReadFixture("images/quadrant.png"), 0xF01E},
        {Quillex::imageJpeg, ReadFixture("images/quadrant.jpg"), 0xF01D},
        {Quillex::imageBmp, bmp, 0xF01F},
        {Quillex::imageWmf, ReadFixture("images/quadrant.wmf"), 0},
        {Quillex::imageGif, "GIF89a cut", 0},
    };
    for (const auto& c : cases)
    {
        int warnings = 0;
        const Korv::WarningHook previous = Korv::SetWarningHook([&](const Korv::CException&) { ++warnings; });
        CStory story;
        Korv::CPtr<CBytesPicture> picture(new CBytesPicture(c.type, c.bytes));
        story.Write(picture.Get());
        Korv::SetWarningHook(previous);
        const std::string data = story.Data();
        if (c.recordType == 0)
        {
            EXPECT_TRUE(story.Text().empty()) << c.type;
            EXPECT_TRUE(data.empty());
            EXPECT_EQ(warnings, 1) << c.type;
            continue;
        }
        EXPECT_EQ(warnings, 0) << c.type;
        EXPECT_EQ(story.Text(), std::u16string(u"\x01"));
        // The data holds the blip record of the type, a PNG for the GIF, the bitmap without its
        // file header for the BMP.
        const std::string type = Le16({static_cast<unsigned>(c.recordType)});
        const size_t at = data.find(type);
        ASSERT_NE(at, std::string::npos) << c.type;
        if (c.type == Quillex::imageGif)
        {
            EXPECT_NE(data.find("\x89PNG"), std::string::npos);
        }
        if (c.type == Quillex::imageBmp)
        {
            EXPECT_EQ(data.find("BM"), std::string::npos);
        }
    }
}

TEST(DocRangedExporters, FloatingShapeWithItsPicture)
{
    std::uint8_t fspa[26] = {};
    Doc::SetLong(fspa, 1025);
    Korv::CPtr<Doc::CShapeAnchor> shape(new Doc::CShapeAnchor(fspa, nullptr));
    const std::string png = ReadFixture("images/quadrant.png");
    shape->SetPictureData(std::make_unique<Doc::CPictureData>(
        std::make_unique<Quillex::CBlipRecord>(0xF01E, png.data(), static_cast<int>(png.size())), 1025, 960, 480));
    CStory story;
    story.Write(shape.Get());
    EXPECT_EQ(story.Text(), std::u16string(u"\x08\x01"));
    EXPECT_FALSE(story.Data().empty());
}
