// Formats, character styles and block formats over document ranges: the paragraph walk, the
// character read for an empty range, and format runs.
#include "document_helpers.h"

#include "engine/blockimpl.h"

#include <text/style.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
struct DocumentFormats : CRangeDocument
{
    CCharFormat Bold(bool on) const
    {
        CCharFormat f;
        f.Mask = cfBold;
        f.Flags = on ? cfBold : 0;
        return f;
    }
    CCharFormat Sized(int points) const
    {
        CCharFormat f;
        f.Mask = cfSize;
        f.Size = {3, points};
        return f;
    }
    IStyle* MakeStyle(const char16_t* name, const CCharFormat& format)
    {
        IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(name);
        style->SetCharFormat(format);
        return style;
    }
};

TEST_F(DocumentFormats, SetCharFormatCombinesOverEachRunAndCoversMarks)
{
    doc->SetCharFormat(Sized(10), Pos(0).Get(), Pos(Length()).Get(), false);
    CParagraphTrace trace0, trace1;
    p0->AddListener(&trace0);
    p1->AddListener(&trace1);
    // [2, 7): "cd", the mark of P0, "ef".
    doc->SetCharFormat(Bold(true), Pos(2).Get(), Pos(7).Get(), false);
    for (int g = 0; g < Length(); ++g)
    {
        const CCharFormat f = doc->GetCharFormat(Pos(g).Get(), false);
        EXPECT_EQ(f.Size.Value, 10) << g;
        EXPECT_EQ((f.Flags & cfBold) != 0, g >= 2 && g < 7) << g;
    }
    EXPECT_EQ(trace0.trace, (std::vector<std::string>{"format set 2 5"}));
    EXPECT_EQ(trace1.trace, (std::vector<std::string>{"format set 0 2"}));
    p0->RemoveListener(&trace0);
    p1->RemoveListener(&trace1);
    // A range that ends at offset 0 of a paragraph leaves it alone; an empty range changes nothing.
    doc->SetCharFormat(Bold(true), Pos(9).Get(), Pos(9).Get(), false);
    doc->SetCharFormat(Bold(true), Pos(8).Get(), Pos(9).Get(), false);
    EXPECT_FALSE(doc->GetCharFormat(Pos(9).Get(), false).Flags & cfBold);
    EXPECT_THROW(doc->SetCharFormat(Bold(true), nullptr, Pos(1).Get(), false), Korv::CInternalError);
    EXPECT_THROW(doc->GetCharFormat(Pos(Length()).Get(), false), Korv::CInternalError);
}

TEST_F(DocumentFormats, RelativeToStyleAddsOnlyWhatDiffersFromTheStyle)
{
    IStyle* strong = MakeStyle(u"Strong", Bold(true));
    doc->SetCharStyle(strong, Pos(0).Get(), Pos(2).Get());
    CCharFormat boldSized = Bold(true);
    boldSized.Mask |= cfSize;
    boldSized.Size = {3, 14};
    doc->SetCharFormat(boldSized, Pos(0).Get(), Pos(4).Get(), true);
    EXPECT_EQ(doc->GetCharFormat(Pos(0).Get(), false).Mask, cfSize); // bold comes from the style
    EXPECT_EQ(doc->GetCharFormat(Pos(3).Get(), false).Mask, cfSize | cfBold);
    EXPECT_TRUE(doc->GetCharFormat(Pos(0).Get(), true).Flags & cfBold);
    // A format that leaves undefined what the style defines cannot be taken relative to it.
    EXPECT_THROW(doc->SetCharFormat(Sized(9), Pos(0).Get(), Pos(1).Get(), true), Korv::CInternalError);
    EXPECT_EQ(doc->GetCharStyle(Pos(1).Get()), strong);
    EXPECT_EQ(doc->GetCharStyle(Pos(2).Get()), nullptr);
}

TEST_F(DocumentFormats, CommonFormatsAndStylesIntersectOverPieces)
{
    doc->SetCharFormat(Bold(true), Pos(0).Get(), Pos(Length()).Get(), false);
    doc->SetCharFormat(Sized(10), Pos(0).Get(), Pos(3).Get(), false);
    doc->SetCharFormat(Sized(12), Pos(3).Get(), Pos(9).Get(), false);
    CCharFormat common = doc->GetCommonCharFormat(Pos(1).Get(), Pos(7).Get(), false);
    EXPECT_EQ(common.Mask, cfBold); // sizes differ
    EXPECT_TRUE(common.Flags & cfBold);
    EXPECT_EQ(doc->GetCommonCharFormat(Pos(4).Get(), Pos(8).Get(), false).Size.Value, 12);
    // With the default laid beneath, what the text leaves open comes from the document.
    EXPECT_EQ(doc->GetCommonCharFormat(Pos(4).Get(), Pos(8).Get(), true).FontName, U(u"Times New Roman"));

    // An empty range reads the character before it, or at offset 0 the paragraph's first one.
    EXPECT_EQ(doc->GetCommonCharFormat(Pos(3).Get(), Pos(3).Get(), false).Size.Value, 10);
    EXPECT_EQ(doc->GetCommonCharFormat(Pos(5).Get(), Pos(5).Get(), false).Size.Value, 12);
    doc->SetCharFormat(Sized(20), Pos(4).Get(), Pos(5).Get(), false); // P0's mark
    EXPECT_EQ(doc->GetCommonCharFormat(Pos(5).Get(), Pos(5).Get(), false).Size.Value, 12);
    // The interface's helper reads the character at the position; at the end the one before.
    EXPECT_EQ(doc->GetCharFormatAt(Pos(4).Get()).Size.Value, 20);
    EXPECT_EQ(doc->GetCharFormatAt(Pos(Length()).Get()).Mask, cfBold);

    IStyle* a = MakeStyle(u"A", Bold(true));
    IStyle* b = MakeStyle(u"B", Bold(false));
    doc->SetCharStyle(a, Pos(2).Get(), Pos(8).Get());
    doc->SetCharStyle(b, Pos(8).Get(), Pos(9).Get());
    EXPECT_EQ(doc->GetCommonCharStyle(Pos(2).Get(), Pos(8).Get()), a);
    EXPECT_EQ(doc->GetCommonCharStyle(Pos(2).Get(), Pos(9).Get()), nullptr); // two styles
    EXPECT_EQ(doc->GetCommonCharStyle(Pos(1).Get(), Pos(6).Get()), nullptr); // one piece has none
    EXPECT_EQ(doc->GetCommonCharStyle(Pos(5).Get(), Pos(5).Get()), a);
    doc->SetCharStyle(nullptr, Pos(2).Get(), Pos(9).Get());
    EXPECT_EQ(doc->GetCommonCharStyle(Pos(2).Get(), Pos(9).Get()), nullptr);
    EXPECT_EQ(doc->GetCharStyle(Pos(3).Get()), nullptr);
}

TEST_F(DocumentFormats, BlockFormatsOfTheParagraphsARangeTouches)
{
    CBlockFormat centred;
    centred.Mask = bfAlignment;
    centred.Alignment = alignCenter;
    // Equal positions address one paragraph.
    doc->SetBlockFormat(centred, Pos(6).Get(), Pos(6).Get(), false);
    EXPECT_EQ(p1->GetBlockFormat(false).Alignment, alignCenter);
    EXPECT_FALSE(p0->HasOwnBlockFormat());
    EXPECT_FALSE(p2->HasOwnBlockFormat());
    EXPECT_EQ(doc->GetBlockFormat(Pos(6).Get(), Pos(6).Get()).Alignment, alignCenter);
    // [P1, offset 0 of P2): P2 takes no part.
    EXPECT_TRUE(doc->GetBlockFormat(Pos(5).Get(), Pos(9).Get()).Defines(bfAlignment));
    EXPECT_FALSE(doc->GetBlockFormat(Pos(5).Get(), Pos(10).Get()).Defines(bfAlignment));

    CBlockFormat flagged;
    flagged.Mask = bfFlag10 | bfAlignment;
    flagged.Flags = bfFlag10;
    flagged.Alignment = alignCenter;
    doc->SetBlockFormat(flagged, Pos(2).Get(), Pos(10).Get(), true);
    // Only what differed from P1's effective format was laid over its own format.
    EXPECT_EQ(p1->GetBlockFormat(false).Mask, bfAlignment | bfFlag10);
    EXPECT_EQ(p0->GetBlockFormat(false).Alignment, alignCenter);
    EXPECT_EQ(p2->GetBlockFormat(false).Flags, bfFlag10);
    EXPECT_THROW(doc->GetBlockFormat(Pos(1).Get(), nullptr), Korv::CInternalError);
}

TEST_F(DocumentFormats, CharStyleRunEndsFollowFormattingAcrossParagraphs)
{
    doc->SetCharFormat(Bold(true), Pos(0).Get(), Pos(7).Get(), false);
    struct Case
    {
        int from; // -1: none
        int flags;
        int expected; // -1: null
    } cases[] = {
        {1, 0, 7},           // through P0's mark into P1
        {1, 1, 5},           // flag 1 stops at P0's end, given as the next paragraph's start
        {-1, 0, 7},          // no start: the document's start
        {7, 0, 18},          // plain text to the document's end, across the bodies
        {7, 0x10000000, 15}, // the main body only, its end given as the aux body's start
        {Length(), 0, -1},   // at the scope's end
    };
    for (const Case& c : cases)
    {
        CPtr<ITextPosition> from = c.from < 0 ? nullptr : Pos(c.from);
        CPtr<ITextPosition> end = doc->FindCharStyleRunEnd(from.Get(), c.flags);
        EXPECT_EQ(end ? Global(end.Get()) : -1, c.expected) << c.from << " " << c.flags;
    }
    // After the mark of the main body's last paragraph: nothing is left of the main body.
    EXPECT_EQ(doc->FindCharStyleRunEnd(At(p2, 6).Get(), 0x10000000), nullptr);
    EXPECT_EQ(Global(doc->FindCharStyleRunEnd(At(p0, 5).Get(), 0).Get()), 7);
}
} // namespace
