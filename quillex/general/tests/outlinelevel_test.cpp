/*
 * Pins down how an outline level is found. One test feeds names straight to the heading name
 * parser; the other builds a document with a few styles, gives paragraphs a style and a level of
 * their own, and reads back the level that results, with 0 for none.
 */
#include "general/outlinelevel.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/style.h>

#include <gtest/gtest.h>

namespace
{
TEST(OutlineLevel, HeadingStyleNames)
{
    // Case is ignored, _20_ counts as the space and a leading odf:paragraph: is skipped. Just one
    // digit from 1 to 9 may follow, after at most one space, so "Heading 10" gives 0 and not 1.
    const struct
    {
        const char16_t* name;
        int level;
    } cases[] = {
        {u"Heading 1", 1},      {u"heading 9", 9},  {u"HEADING 3", 3},     {u"Heading_20_2", 2},
        {u"odf:paragraph:Heading_20_4", 4},         {u"Heading5", 5},      {u"Heading", 0},
        {u"Heading 0", 0},      {u"Heading 10", 0}, {u"Headings 1", 0},    {u"Heading  1", 0},
        {u"Subheading 1", 0},   {u"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quillex::GetHeadingNameLevel(c.name), c.level) << Korv::CUnicodeString(c.name).ToUtf8();
}

// The paragraph's own level comes first, then the first style of the base chain that records one
// or is named as a heading; levels outside 1 to 9 record nothing.
TEST(OutlineLevel, ParagraphThenStyleChain)
{
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Text::IBody* body = document->GetBody();
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    Text::IStyleCollection* styles = body->GetStyleCollection();
    Text::IStyle* heading = styles->CreateStyle(u"h2");
    // The level 2 is read from this display name; no level is recorded on the style itself.
    heading->SetDisplayName(u"Heading 2");
    Text::IStyle* derived = styles->CreateStyle(u"Derived");
    derived->SetBaseStyle(heading);
    Text::IStyle* chapter = styles->CreateStyle(u"Chapter");
    Quillex::SetStyleOutlineLevel(chapter, 3);
    Text::IStyle* plain = styles->CreateStyle(u"Body");
    Quillex::SetStyleOutlineLevel(plain, 10);

    // Builds a fresh paragraph for each pair of style and own level and returns what the lookup
    // makes of them; an own level of 0 leaves the decision to the style.
    auto paragraph = [&](Text::IStyle* style, int own) {
        Korv::CPtr<Text::IParagraph> p = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        body->AppendChild(p.Get());
        p->SetStyle(style);
        Quillex::SetOutlineLevel(p.Get(), own);
        return Quillex::GetOutlineLevel(p.Get());
    };
    EXPECT_EQ(paragraph(nullptr, 0), 0);
    EXPECT_EQ(paragraph(nullptr, 4), 4);
    EXPECT_EQ(paragraph(heading, 0), 2);
    EXPECT_EQ(paragraph(derived, 0), 2) << "from the base";
    EXPECT_EQ(paragraph(chapter, 0), 3) << "recorded on a style of no heading name";
    EXPECT_EQ(paragraph(heading, 5), 5) << "the paragraph's own wins";
    EXPECT_EQ(paragraph(plain, 0), 0);
    // 12 is out of range for the paragraph, as 10 was for its style, so neither counts.
    EXPECT_EQ(paragraph(plain, 12), 0);
    EXPECT_EQ(Quillex::GetOutlineLevel(nullptr), 0);
}
} // namespace
