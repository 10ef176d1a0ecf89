/*
 * Tests how the format reader keeps its character, paragraph and section sets while RTF is parsed.
 * CReaders joins a parser, the border and format readers and a CSnapshot; when the parser meets
 * the text x, the snapshot renders the three sets in force as strings, which are compared with the
 * expected items. The border reader has to be registered first, because the format reader refuses
 * to register without it.
 */
#include "rtftestsupport.h"

#include "rtf/rtfformatreader.h"

#include <quillex/errors.h>

#include <gtest/gtest.h>

namespace
{
using Rtf::CFormatReader;
using Rtf::CParser;

// The set of one kind as "name=value" items in list order: a flag is the bare name, a border
// {style,width,colour,space}.
std::vector<std::string> Items(const Rtf::CPropertySet& set)
{
    std::vector<std::string> out;
    for (const auto& a : set)
    {
        std::string item = a.Name().ToUtf8();
        const Rtf::CValue& v = a.Value();
        switch (v.GetType())
        {
        case Rtf::VT_Flag:
            break;
        case Rtf::VT_Integer:
            item += "=" + std::to_string(v.GetInteger());
            break;
        case Rtf::VT_String:
            item += "=" + v.GetString().ToUtf8();
            break;
        case Rtf::VT_Border:
        {
            // All four members are shown, with -1 for a number that no word has set, as in
            // {brdrs,15,-1,-1}.
            const Rtf::CBorderProperty& b = v.GetBorder();
            item += "={" + b.style.ToUtf8() + "," + std::to_string(b.width) + "," + std::to_string(b.colour) +
                    "," + std::to_string(b.space) + "}";
            break;
        }
        }
        out.push_back(item);
    }
    return out;
}

// Captures the sets in force at the text event "x".
class CSnapshot
{
public:
    void OnText(const Rtf::CHandlerKey& event, CParser& parser)
    {
        // Without an x in the body the three lists stay empty, which looks the same as empty sets.
        if (event.keyword != u"x")
            return;
        CFormatReader* reader = Rtf::FindFormatReader(parser);
        // Rendered at once, because the end of the group brings back the sets of the outer one.
        character = Items(reader->CharacterSet());
        paragraph = Items(reader->ParagraphSet());
        section = Items(reader->SectionSet());
    }
    std::vector<std::string> character, paragraph, section;
};

struct CReaders
{
    CReaders()
    {
        border.RegisterHandlers(parser);
        format.Register(parser);
        parser.AddHandler(Rtf::CHandlerKey(Rtf::ET_Text), &snapshot, &CSnapshot::OnText);
    }
    void Parse(const std::string& body)
    {
        // The body follows the number of rtf1 directly, so it must not begin with a digit, which
        // would be read as part of that number.
        RtfTest::CMemoryInput in("{\\rtf1" + body + "}");
        parser.Parse(&in.file, nullptr);
    }
    CParser parser;
    Rtf::CBorderReader border;
    CFormatReader format;
    CSnapshot snapshot;
};

using Strings = std::vector<std::string>;

TEST(RtfFormatReader, KeywordTablesHaveTheirWords)
{
    EXPECT_EQ(Rtf::GetFormatWords(Rtf::FK_Character).GetSize(), 79);
    EXPECT_EQ(Rtf::GetFormatWords(Rtf::FK_Paragraph).GetSize(), 145);
    EXPECT_EQ(Rtf::GetFormatWords(Rtf::FK_Section).GetSize(), 149);
    EXPECT_EQ(Rtf::GetBorderStyleWords().GetSize(), 31);
    EXPECT_EQ(Rtf::GetFormatWords(Rtf::FK_Section)[0].word, u"sectd");
    const auto& section = Rtf::GetFormatWords(Rtf::FK_Section);
    for (int i = 0; i < section.GetSize(); ++i)
    {
        if (section[i].word == u"stextflow")
        {
            EXPECT_TRUE(section[i + 1].word == u"pgbrdrt" && section[i + 4].word == u"pgbrdrr");
        }
    }
    EXPECT_EQ(Rtf::GetFormatWords(Rtf::FK_Character)[78].word, u"deleted");
}

struct CSetCase
{
    std::string body; // "x" marks where the sets are taken
    // A kind left out of a case is expected to be empty.
    Strings character, paragraph = {}, section = {};
};

TEST(RtfFormatReader, SetsFollowTheWords)
{
    // For a flag such as b, the parameter 0 removes it and other values set it; given again, it
    // moves to the end, while tx and sbkpage pile up. Underline words share one item, so ul
    // followed by uldb leaves only uldb; ul0 removes that item, but uldb0 sets it. Changes made in
    // a group end with it. The resets plain, pard and sectd each clear their own kind only.
    const CSetCase cases[] = {
        {"{\\b x}", {"b"}},
        {"{\\b}x", {}},
        {"\\b\\b0 x", {}},
        {"\\b1 x", {"b"}},
        {"\\b5 x", {"b"}},
        {"\\fs x", {"fs=-1"}},
        {"\\ul\\uldb x", {"Underline_=uldb"}},
        {"\\uldb\\ul0 x", {}},
        {"\\uldb0 x", {"Underline_=uldb"}},
        {"\\ul\\ulnone x", {}},
        {"\\super\\nosupersub x", {}},
        {"\\sub\\super x", {"SuperSub_=super"}},
        {"\\accdot\\accnone x", {}},
        {"\\striked1\\striked0 x", {}},
        {"\\b\\i\\b x", {"i", "b"}},
        {"\\qc\\ql x", {}, {"Alignment_=ql"}},
        {"\\tx720\\tqr\\tx1440 x", {}, {"tx=720", "tqr", "tx=1440"}},
        {"\\sbkpage\\sbkpage x", {}, {}, {"sbkpage", "sbkpage"}},
        {"\\sbkpage\\sbkpage{\\sectd x}", {}, {}, {}},
        {"{\\b\\li20\\plain x}", {}, {"li=20"}},
        {"{\\b\\li20\\pard x}", {"b"}, {}},
        {"\\brdrt\\brdrs\\brdrw15 x", {}, {"brdrt={brdrs,15,-1,-1}"}},
        {"\\box\\brdrw15\\brdrdb\\brdrcf2\\brsp40 x", {}, {"box={brdrdb,15,2,40}"}},
        {"\\chbrdr\\brdrth x", {"chbrdr={brdrth,-1,-1,-1}"}},
        // A page border word given twice: the words after it fill the one just added.
        {"\\pgbrdrt\\brdrw5\\pgbrdrt\\brdrw9 x", {}, {}, {"pgbrdrt={,5,-1,-1}", "pgbrdrt={,9,-1,-1}"}},
        // After a group close or a reset the border words go nowhere.
        {"\\brdrt{}\\brdrw10 x", {}, {"brdrt={,-1,-1,-1}"}},
        {"{\\brdrt\\pard\\brdrw10\\brdrs x}", {}, {}},
        {"{\\pgbrdrl\\sectd\\brdrw10 x}", {}, {}, {}},
        {"\\brdrw10 x", {}, {}},
    };
    for (const CSetCase& c : cases)
    {
        CReaders r;
        r.Parse(c.body);
        EXPECT_EQ(r.snapshot.character, c.character) << c.body;
        EXPECT_EQ(r.snapshot.paragraph, c.paragraph) << c.body;
        EXPECT_EQ(r.snapshot.section, c.section) << c.body;
    }
}

TEST(RtfFormatReader, ResetBeforeAnyGroupChangesNothing)
{
    CParser parser;
    Rtf::CBorderReader border;
    border.RegisterHandlers(parser);
    CFormatReader format;
    format.Register(parser);
    format.Current(Rtf::FK_Paragraph).Set(u"li", Rtf::CValue(5));
    // Dispatched by hand without Parse, so no group has been opened and only the bottom sets
    // exist; pard leaves their li alone.
    parser.Dispatch(Rtf::CHandlerKey(Rtf::ET_ControlWord, u"pard"));
    EXPECT_TRUE(format.ParagraphSet().Has(u"li"));
    EXPECT_EQ(Rtf::FindFormatReader(parser), &format);
}

TEST(RtfFormatReader, NeedsTheBorderReader)
{
    CParser parser;
    CFormatReader format;
    // A failed registration must leave no reader behind for FindFormatReader to return.
    EXPECT_THROW(format.Register(parser), Korv::CInternalError);
    EXPECT_EQ(Rtf::FindFormatReader(parser), nullptr);
}

TEST(RtfFormatReader, WellFormedFilesEndAtTheBottomSets)
{
    CReaders r;
    // The last b belongs to the outermost group, which Parse adds, and is dropped when that group
    // closes. Depth 1 is the bottom sets alone, with no group open.
    r.Parse("{\\b{\\i{\\ul x}}}\\b");
    EXPECT_EQ(r.format.Depth(), 1);
    EXPECT_TRUE(r.format.CharacterSet().IsEmpty());
}
} // namespace
