// The format and character style of imported text: each run carries what its group's properties
// say, and nothing of the run before it.
#include "rtfimporttest.h"

#include <text/formats.h>
#include <text/position.h>
#include <text/style.h>

#include <gtest/gtest.h>

namespace
{
// Bold, font, size in twips and the character style's display name of the character at offset.
std::string DescribeCharacter(Text::ITextDocument* document, int offset)
{
    Korv::CPtr<Text::ITextPosition> at = document->CreateMovedPosition(document->GetStart().Get(), offset);
    Korv::CPtr<Text::ITextPosition> next = document->CreateMovedPosition(at.Get(), 1);
    const Text::CCharFormat format = document->GetCommonCharFormat(at.Get(), next.Get(), false);
    Text::IStyle* style = document->GetCharStyle(at.Get());
    std::string s = format.Defines(Text::cfBold) && (format.Flags & Text::cfBold) ? "bold" : "plain";
    if (!format.FontName.IsEmpty())
        s += " " + format.FontName.ToUtf8();
    if (format.Size.Value != 0)
        s += " " + std::to_string(format.Size.Value);
    if (style)
        s += " /" + style->GetDisplayName().ToUtf8();
    return s;
}

TEST(RtfRunFormats, EachRunCarriesItsOwnFormatAndStyle)
{
    struct Case
    {
        const char* body;
        std::vector<std::string> characters;
    };
    const Case cases[] = {
        {R"({\b a}b)", {"bold Times 24", "plain Times 24"}},
        {R"({\f1\fs30 a}b)", {"plain Arial 30", "plain Times 24"}},
        {R"({\cs5 a}{\cs5\b b}c)", {"plain Times 24 /Strong", "bold Times 24 /Strong", "plain Times 24"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        RtfTest::CImportedDocument imported(std::string(R"({\rtf1{\fonttbl{\f0 Times;}{\f1 Arial;}})"
                                                        R"({\stylesheet{\*\cs5 Strong;}})") +
                                            c.body + "}");
        std::vector<std::string> characters;
        for (int i = 0; i < static_cast<int>(c.characters.size()); ++i)
            characters.push_back(DescribeCharacter(imported.document.Get(), i));
        EXPECT_EQ(characters, c.characters);
    }
}
} // namespace
