// The positions index against a walk over the paragraphs laid end to end, after edits, and
// attached again.
#include "document_helpers.h"

#include "engine/textpositionsindex.h"

#include <gtest/gtest.h>

namespace TextTests
{
namespace
{
const std::pair<Text::CParagraph*, int> nowhere{nullptr, -1};

struct PositionsIndex : CRangeDocument
{
    Korv::CPtr<Text::CTextPositionsIndex> index{new Text::CTextPositionsIndex()};

    std::pair<Text::CParagraph*, int> PlaceAt(int offset)
    {
        Korv::CPtr<Text::ITextPosition> p = index->GetPosition(offset);
        if (!p)
            return {nullptr, -1};
        return {Text::CTextPosition::FromInterface(p.Get()).GetParagraphObject(), p->GetOffset()};
    }
};

TEST_F(PositionsIndex, AgreesWithAWalkOverAllParagraphs)
{
    index->Attach(doc);
    EXPECT_EQ(index->GetDocument(), doc);
    // Every place of every paragraph, its end included.
    for (Text::CParagraph* p : order)
        for (int offset = 0; offset <= p->GetLength(); ++offset)
            EXPECT_EQ(index->GetOffset(At(p, offset).Get()), Global(At(p, offset).Get()));
    // A boundary gives the later paragraph's start; only the very end gives a paragraph's end.
    for (int offset = 0; offset < Length(); ++offset)
    {
        Korv::CPtr<Text::ITextPosition> expected = Pos(offset);
        EXPECT_EQ(PlaceAt(offset),
                  std::pair(Text::CTextPosition::FromInterface(expected.Get()).GetParagraphObject(),
                            expected->GetOffset()))
            << offset;
    }
    EXPECT_EQ(PlaceAt(Length()), std::pair(a0, a0->GetLength()));
    EXPECT_EQ(PlaceAt(Length() + 1), nowhere);
    EXPECT_EQ(index->GetOffset(At(a0, 0).Get()), p0->GetLength() + p1->GetLength() + p2->GetLength());
}

TEST_F(PositionsIndex, StaleAfterEditsAndEmptiedByASecondAttach)
{
    index->Attach(doc);
    // A paragraph added later is measured from the document's start.
    Text::CParagraph* added = Add(u"zz");
    EXPECT_EQ(index->GetOffset(At(added, 1).Get()), 16);
    // A removed paragraph is never read from freed memory; its old offsets find nothing.
    Korv::CPtr<Text::IBlock> removed = group->RemoveChild(p1);
    removed = nullptr;
    EXPECT_EQ(PlaceAt(6), nowhere);
    EXPECT_EQ(PlaceAt(9), std::pair(p2, 0));

    // Attached to another document it knows only that one.
    CParagraphDocument other;
    Text::CParagraph* first = other.Add(u"abcd");
    Text::CParagraph* second = other.Add(u"ab");
    index->Attach(other.document.Get());
    EXPECT_EQ(PlaceAt(0), std::pair(first, 0));
    EXPECT_EQ(PlaceAt(4), std::pair(first, 4));
    EXPECT_EQ(PlaceAt(5), std::pair(second, 0));
    EXPECT_EQ(PlaceAt(8), std::pair(second, 3));
    EXPECT_EQ(PlaceAt(9), nowhere);
    EXPECT_EQ(index->GetOffset(At(second, 2).Get()), 7);
    EXPECT_EQ(index->GetOffset(At(first, 5).Get()), 5);
    // A position of the first document is no longer indexed and can't be measured here.
    EXPECT_THROW(index->GetOffset(At(p0, 1).Get()), Korv::CInternalError);
}

TEST_F(PositionsIndex, WrongArgumentsAreInternalErrors)
{
    EXPECT_EQ(index->GetPosition(0), nullptr); // never attached
    EXPECT_THROW(index->GetOffset(At(p0, 0).Get()), Korv::CInternalError);
    EXPECT_THROW(index->Attach(nullptr), Korv::CInternalError);
    index->Attach(doc);
    EXPECT_THROW(index->GetOffset(nullptr), Korv::CInternalError);
    EXPECT_THROW(index->GetPosition(-1), Korv::CInternalError);
}
} // namespace
} // namespace TextTests
