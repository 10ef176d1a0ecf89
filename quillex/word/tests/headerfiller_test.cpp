/*
 * Runs CollectHeaderData over small documents built in memory, with a header that logs each
 * callback, and compares the log and the resulting number maps with what is expected. The fixture
 * supplies an emptied body and its style collection; the tests add styles, formats and nested
 * lists, and may attach a kept number as an attribute. A kept number under the name for the
 * exported format must appear in the map without an Add call. The second argument of
 * CollectHeaderData picks that name, and the third is a set of flags for what to collect.
 */
#include "word/headerfiller.h"

#include "general/storage.h"
#include "word/wordstorages.h"

#include "exporttree_fakes.h"
#include "wordtestsupport.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/style.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace Quillex;

namespace
{
// Logs every call; styles and list levels are numbered from 100 in call order.
class CLoggingHeader : public CWordHeaderFiller
{
public:
    int AddListLevel(Text::IList*, int level) override
    {
        log.push_back("list " + std::to_string(level));
        return next++;
    }
    int AddStyle(Text::IStyle* style) override
    {
        log.push_back("style " + style->GetName().ToUtf8());
        return next++;
    }
    void LinkStyle(Text::IStyle* style) override { log.push_back("link " + style->GetName().ToUtf8()); }
    void AddFont(const Text::CCharFormat& format) override { log.push_back("font " + format.FontName.ToUtf8()); }
    void AddColor(int color) override { log.push_back("color " + std::to_string(color)); }

    std::vector<std::string> log;
    // Shared by styles and list levels. Starting at 100 keeps assigned numbers apart from the
    // small kept ones, such as 7 and 42, so a test can tell where a number came from.
    int next = 100;
};

// A negative colour leaves cfTextColor out of the mask, so the format defines a font alone.
Text::CCharFormat Font(const char16_t* name, int color = -1)
{
    Text::CCharFormat format;
    format.FontName = name;
    format.Mask = Text::cfFontName;
    if (color >= 0)
    {
        format.TextColor = static_cast<std::uint32_t>(color);
        format.Mask |= Text::cfTextColor;
    }
    return format;
}

class HeaderFiller : public testing::Test, protected ExportTreeFakes::CBlockMaker
{
protected:
    // ListsUpToNineLevels also calls this by hand for each depth, so it must replace the document
    // and refresh both raw pointers, which would otherwise still point into the previous one.
    void SetUp() override
    {
        document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        body = document->GetBody();
        body->RemoveAllChildren();
        if (!body->HasStyleCollection())
            body->CreateStyleCollection();
        styles = body->GetStyleCollection();
    }
    void Keep(Text::IAttributedObject* object, const Korv::CUnicodeString& name, int number)
    {
        Korv::CPtr<CIntStorage> kept(new CIntStorage(number, true));
        object->SetAttribute(name, kept.Get());
    }

    Text::IBody* body = nullptr;
    Text::IStyleCollection* styles = nullptr;
};
} // namespace

TEST_F(HeaderFiller, KeptStyleNumbersSkipAddStyle)
{
    Text::IStyle* imported = styles->CreateStyle(u"Imported");
    Keep(imported, GetStyleIdAttributeName(1), 7);
    Text::IStyle* added = styles->CreateStyle(u"Added");
    // The .doc name does not count for an RTF export.
    Keep(added, GetStyleIdAttributeName(0), 3);
    Paragraph(body);

    CLoggingHeader header;
    header.CollectHeaderData(document.Get(), 1, CWordHeaderFiller::collectStyles);
    // The order matters: first an Add for each style without a kept number, in collection order,
    // then a Link for every style, the kept one included.
    std::vector<std::string> expected;
    Korv::CArray<Korv::CPtr<Text::IStyle>> all;
    styles->GetStyles(all);
    for (const auto& style : all)
        if (style.Get() != imported)
            expected.push_back("style " + style->GetName().ToUtf8());
    for (const auto& style : all)
        expected.push_back("link " + style->GetName().ToUtf8());
    EXPECT_EQ(header.log, expected);
    EXPECT_EQ(header.GetStyles().Get(imported), 7);
    // The 3 kept under the name for format 0 must be ignored. The test is for at least 100, not an
    // exact number, because other styles of the collection may be numbered first.
    EXPECT_GE(header.GetStyles().Get(added), 100);
    EXPECT_EQ(header.GetStyles().GetCount(), all.GetSize());

    // A kept number of another class is a broken invariant.
    Korv::CPtr<CStringStorage> wrong(new CStringStorage(u"7", true));
    imported->SetAttribute(GetStyleIdAttributeName(1), wrong.Get());
    CLoggingHeader again;
    EXPECT_THROW(again.CollectHeaderData(document.Get(), 1, 15), Korv::CInternalError);
}

TEST_F(HeaderFiller, FontsAndColoursByFlags)
{
    // No paragraph uses this style, yet its font and its text, background and border colours must
    // be collected.
    Text::IStyle* unused = styles->CreateStyle(u"Unused");
    unused->SetCharFormat(Font(u"StyleFont", 0x0000FF));
    Text::CBlockFormat shaded;
    shaded.BackgroundColor = 0x00FF00;
    shaded.Borders[Text::borderBottom].Color = 0x123456;
    shaded.Mask = Text::bfBackgroundColor | Text::BorderMaskBit(Text::borderBottom);
    unused->SetBlockFormat(shaded);

    Text::IBlock* section = Append(body, u"ZVK.Text.Block");
    Text::IParagraph* direct = Paragraph(section, u"plain");
    direct->SetCharFormat(Font(u"BlockFont"));
    Text::IParagraph* run = Paragraph(section, u"abc");
    // Covers only the "b" of "abc", so RunFont is found only if formats inside a paragraph are
    // visited.
    document->SetCharFormat(Font(u"RunFont", 0xFF0000), document->CreatePosition(run, 1).Get(),
                            document->CreatePosition(run, 2).Get(), false);

    auto has = [](const std::vector<std::string>& log, const std::string& entry) {
        return std::find(log.begin(), log.end(), entry) != log.end();
    };
    CLoggingHeader rtf;
    rtf.CollectHeaderData(document.Get(), 1, 15);
    // Colours are logged in decimal: 0x0000FF is 255, 0x00FF00 is 65280, 0x123456 is 1193046 and
    // 0xFF0000 is 16711680.
    for (const char* entry : {"font StyleFont", "font BlockFont", "font RunFont", "color 255", "color 65280",
                              "color 1193046", "color 16711680"})
        EXPECT_TRUE(has(rtf.log, entry)) << entry;

    CLoggingHeader doc;
    // 13 is 15 without the bit of value 2; fonts must still arrive, but no colour.
    doc.CollectHeaderData(document.Get(), 0, 13);
    for (const std::string& entry : doc.log)
        EXPECT_NE(entry.rfind("color", 0), 0u) << entry;
    EXPECT_TRUE(has(doc.log, "font RunFont"));
    EXPECT_TRUE(has(doc.log, "font BlockFont"));
}

TEST_F(HeaderFiller, ListsUpToNineLevels)
{
    for (int depth : {9, 10})
    {
        SetUp();
        Text::IBlock* parent = Append(body, u"ZVK.Text.Block");
        std::vector<Text::IList*> lists;
        // Each list goes into the item of the list before it, so lists[n] sits at level n.
        for (int level = 0; level < depth; ++level)
        {
            auto* list = Append<Text::IList>(parent, Text::listClassName);
            lists.push_back(list);
            parent = Append(list, Text::listItemClassName);
            Paragraph(parent);
        }
        Keep(lists[1], GetListIdAttributeName(0), 42);
        CLoggingHeader header;
        if (depth == 10)
        {
            EXPECT_TRUE(WordTests::RaisesCheck([&] { header.CollectHeaderData(document.Get(), 0, 13); },
                                               ERR_QLX_DOC_LIST_LEVELS_EXCEEDED));
            continue;
        }
        header.CollectHeaderData(document.Get(), 0, 13);
        // "list 1" is absent because that list keeps 42, but the lists below it still report their
        // true levels.
        EXPECT_EQ(header.log, (std::vector<std::string>{"list 0", "list 2", "list 3", "list 4", "list 5", "list 6",
                                                        "list 7", "list 8"}));
        EXPECT_EQ(header.GetLists().Get(lists[1]), 42);
        // Eight calls take 100 to 107: level 0 gets 100, level 2 gets 101, and so on to level 8.
        EXPECT_EQ(header.GetLists().Get(lists[8]), 107);
        // Without the lists flag no list is registered.
        CLoggingHeader none;
        none.CollectHeaderData(document.Get(), 0, CWordHeaderFiller::collectFonts);
        EXPECT_EQ(none.GetLists().GetCount(), 0);
    }
}
