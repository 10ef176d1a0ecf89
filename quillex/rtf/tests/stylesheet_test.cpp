/*
 * Parses small RTF documents and one fixture, then checks the style table that results.
 * CStyleReaders joins the module's readers to a trace of the body text, so a test can see both the
 * entries and whether style names leaked into the document. Styles() reduces the table to numbers,
 * links and names, while StyleOf fetches a full entry for its formats.
 */
#include "rtftestsupport.h"

#include "rtfreaders.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A link that the sheet does not give is -1, which differs from 0, a real style number.
struct CStyle
{
    int basedOn, next;
    std::string name;
    friend bool operator==(const CStyle&, const CStyle&) = default;
};

struct CStyleReaders : RtfTest::CModuleReaders
{
    CStyleReaders() { trace.RegisterAll(parser, false); }
    void Parse(const std::string& rtf)
    {
        RtfTest::CMemoryInput in(rtf);
        parser.Parse(&in.file, nullptr);
    }
    std::map<int, CStyle> Styles() const
    {
        // The ordered map makes the comparison independent of the table's own order, and a surplus
        // style fails it as surely as a missing one.
        std::map<int, CStyle> out;
        for (const auto& s : tables.styles)
            out[s.first] = {s.second.basedOn, s.second.next, s.second.name.ToUtf8()};
        return out;
    }
    std::vector<std::string> Texts() const { return trace.Texts(); }
    RtfTest::CTrace trace;
};

const Rtf::CStyleEntry& StyleOf(const CStyleReaders& r, int number)
{
    const Rtf::CStyleEntry* e = r.tables.styles.FindValue(number);
    EXPECT_NE(e, nullptr) << number;
    // Returned after a failed lookup, so the caller's checks go on against an empty entry instead
    // of a null pointer. It is static because a reference to it leaves the function.
    static const Rtf::CStyleEntry none;
    return e ? *e : none;
}

TEST(RtfStyleSheet, DefinitionsBecomeEntries)
{
    // A definition without a number becomes style 0, and of several numbers the last one counts:
    // \s6\ts7 gives only 7. Text after the semicolon is dropped, and the end of the group
    // completes a name that has none.
    struct
    {
        const char* sheet;
        std::map<int, CStyle> styles;
    } cases[] = {
        {"{\\s1\\sbasedon0\\snext1\\b\\fs28 heading 1;}", {{1, {0, 1, "heading 1"}}}},
        // "\*" does not hide "cs", which has a handler
        {"{\\*\\cs10 \\additive Default Paragraph Font;}", {{10, {-1, -1, "Default Paragraph Font"}}}},
        {"{\\s2 Normal;}{\\cs2 Emphasis;}", {{2, {-1, -1, "Emphasis"}}}},
        {"{\\s4 Four;}{\\sbasedon3 Plain;}", {{0, {3, -1, "Plain"}}, {4, {-1, -1, "Four"}}}},
        {"{\\s5 Name;x}", {{5, {-1, -1, "Name"}}}},
        {"{\\s6\\ts7 Last{\\i  wins};}", {{7, {-1, -1, "Last wins"}}}},
        {"{\\ds8 No semicolon}", {{8, {-1, -1, "No semicolon"}}}},
        // a destination nobody claims adds nothing to the name
        {"{\\s9 A{\\*\\unknowndest hidden}B;}", {{9, {-1, -1, "AB"}}}},
    };
    for (const auto& c : cases)
    {
        CStyleReaders r;
        r.Parse(std::string("{\\rtf1{\\stylesheet") + c.sheet + "}\\s5 body\\par}");
        EXPECT_EQ(r.Styles(), c.styles) << c.sheet;
        // Style names never become document text, and \s inside the sheet sets no paragraph style.
        EXPECT_EQ(r.Texts(), std::vector<std::string>{"3:body:-1"}) << c.sheet;
    }

    CStyleReaders r;
    r.Parse(
        "{\\rtf1{\\fonttbl{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet"
        "{\\s1\\sbasedon0\\snext1\\b\\fs28\\f1\\cf1\\qc\\fi-360\\sl-240\\slmult0 heading 1;}}\\s1 x\\par}");
    const Rtf::CStyleEntry& e = StyleOf(r, 1);
    EXPECT_EQ(e.charFormat.FontName.ToUtf8(), "Arial");
    EXPECT_EQ(e.charFormat.Size, (Text::measure{4, 28}));
    EXPECT_EQ(e.charFormat.Flags, Text::cfBold);
    // The colour table opens with an empty entry 0, so \cf1 is the red one; red sits in the low
    // byte.
    EXPECT_EQ(e.charFormat.TextColor, 0x0000FFu);
    EXPECT_EQ(e.blockFormat.Alignment, Text::alignCenter);
    EXPECT_EQ(e.blockFormat.FirstLineIndent, (Text::measure{5, -360}));
    // The minus in \sl-240 marks exact spacing and is not kept in the value, whereas \fi-360 keeps
    // its sign.
    EXPECT_EQ(e.blockFormat.LineSpacing, (Text::measure{5, 240}));
}

TEST(RtfStyleSheet, LibreOfficeFile)
{
    CStyleReaders r;
    r.Parse(RtfTest::ReadFixture("rtf/stylesheet.rtf"));
    std::map<int, CStyle> expected = {
        {0, {-1, 0, "Normal"}},     {15, {-1, 15, "Strong Red"}}, {16, {0, 17, "Heading"}},
        {17, {0, 17, "Text Body"}}, {18, {17, 18, "List"}},       {19, {0, 19, "Caption"}},
        {20, {0, 20, "Index"}},     {21, {-1, 21, "Plain"}},      {22, {-1, 22, "Big Title"}},
        {23, {-1, 23, "Quote"}},
    };
    EXPECT_EQ(r.Styles(), expected);
    const Rtf::CStyleEntry& strong = StyleOf(r, 15);
    EXPECT_EQ(strong.charFormat.Flags, Text::cfBold);
    EXPECT_EQ(strong.charFormat.TextColor, 0x0000FFu);
    const Rtf::CStyleEntry& title = StyleOf(r, 22);
    EXPECT_EQ(title.blockFormat.Alignment, Text::alignCenter);
    EXPECT_EQ(title.charFormat.Size, (Text::measure{4, 28}));
    EXPECT_EQ(title.charFormat.FontName.ToUtf8(), "DejaVu Serif");
    const Rtf::CStyleEntry& quote = StyleOf(r, 23);
    EXPECT_EQ(quote.charFormat.Flags, Text::cfItalic);
    EXPECT_EQ(quote.blockFormat.FirstLineIndent, (Text::measure{5, 720}));
    EXPECT_EQ(quote.blockFormat.LineSpacingRule, Text::lineSpacingExactly);
    EXPECT_EQ(quote.blockFormat.LineSpacing, (Text::measure{5, 360}));
    const Rtf::CStyleEntry& body = StyleOf(r, 17);
    // Multiple spacing counts in 240ths of a line: 276 / 240 is 1.15 lines.
    EXPECT_EQ(body.blockFormat.LineSpacing, (Text::measure{Text::unit240th, 276}));
}
} // namespace
