// Positions, ranges and the paragraph iterators over a document with nested blocks and an aux body.
#include "document_helpers.h"

#include "engine/bodyimpl.h"
#include "engine/paragraphiterator.h"

#include <gtest/gtest.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// main body: P0 "ab", a group holding an empty group and P1 "cd" and P2 "e", then P3 "fgh";
// one aux body: A0 "xy".
struct Positions : testing::Test, CParagraphDocument
{
    // Add can be called here because the base classes are constructed before the members. A length
    // counts the paragraph's end as one character, so "ab" is 3 long; the five paragraphs are 3,
    // 3, 2, 4 and 3 long, together 15.
    CParagraph* p0 = Add(u"ab");
    CPtr<CBlock> group{new CBlock()};
    CPtr<CBlock> empty{new CBlock()};
    CParagraph* p1 = nullptr;
    CParagraph* p2 = nullptr;
    CParagraph* p3 = nullptr;
    CPtr<CTestAuxBody> aux{new CTestAuxBody()};
    CParagraph* a0 = nullptr;
    std::vector<CParagraph*> order;

    // The tree is built in reading order, and order must list the same sequence, because Global
    // and Rank take their answers from it and not from the document.
    void SetUp() override
    {
        body->AppendChild(group.Get());
        group->AppendChild(empty.Get());
        p1 = Add(u"cd", group.Get());
        p2 = Add(u"e", group.Get());
        p3 = Add(u"fgh");
        aux->AttachTo(*document);
        a0 = Add(u"xy", aux.Get());
        order = {p0, p1, p2, p3, a0};
    }
    // Runs before the fixture's members are destroyed, so aux and the document both still exist
    // when they part.
    void TearDown() override { aux->DetachFrom(*document); }
    // The place's index among all characters of the document in reading order.
    int Global(CParagraph* p, int offset) const
    {
        // The paragraphs start at 0, 3, 6, 8 and 12. A paragraph's end shares its index with the
        // next one's start: p0 at 3 and p1 at 0 both give 3.
        int index = 0;
        for (CParagraph* q : order)
        {
            if (q == p)
                return index + offset;
            index += q->GetLength();
        }
        return -1;
    }
    int Rank(CParagraph* p) const
    {
        // A paragraph that isn't in order ranks 5, one past the last.
        return static_cast<int>(std::find(order.begin(), order.end(), p) - order.begin());
    }
};

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST_F(Positions, IteratorsWalkReadingOrderAcrossBlocksAndBodies)
{
    // With flags 0 the iterator crosses blocks and bodies. The step that finds nothing returns
    // null but keeps the current paragraph, so the same iterator can turn round at a0 and walk
    // back.
    CParagraphIterator it(p0);
    std::vector<CParagraph*> forward{p0};
    while (CParagraph* p = it.Next(0))
        forward.push_back(p);
    EXPECT_EQ(forward, order);
    EXPECT_EQ(it.GetCurrent(), a0);
    std::vector<CParagraph*> backward{a0};
    while (CParagraph* p = it.Previous(0))
        backward.push_back(p);
    EXPECT_EQ(backward, std::vector<CParagraph*>(order.rbegin(), order.rend()));

    // p3 ends the main body and a0 begins the aux body, so both steps are refused. A refused step
    // doesn't move the iterator, which is why Previous(0) from a0 still finds p3 afterwards.
    CParagraphIterator within(p3);
    EXPECT_EQ(within.Next(moveWithinBody), nullptr);
    EXPECT_EQ(within.GetCurrent(), p3);
    CParagraphIterator back(a0);
    EXPECT_EQ(back.Previous(moveWithinBody), nullptr);
    EXPECT_EQ(back.Previous(0), p3);

    CParagraphIterator leaves(a0);
    // Unlike Next, this call gives up the current paragraph when it runs out. An iterator without
    // one throws on the next step instead of returning null again.
    EXPECT_EQ(leaves.NextLeafParagraph(false), nullptr);
    EXPECT_EQ(leaves.GetCurrent(), nullptr);
    EXPECT_THROW(leaves.Next(0), Korv::CInternalError);
    CPtr<CParagraph> loose(new CParagraph());
    EXPECT_THROW(CParagraphIterator{loose.Get()}, Korv::CInternalError);
}

TEST_F(Positions, CompareAndDistanceAgreeWithANaiveWalk)
{
    std::vector<CPtr<ITextPosition>> all;
    // Offsets run up to and including the length, so both forms of every border take part: 4 + 4 +
    // 3 + 5 + 4 = 20 positions, 400 pairs.
    for (CParagraph* p : order)
        for (int offset = 0; offset <= p->GetLength(); ++offset)
            all.push_back(At(p, offset));
    for (const auto& a : all)
        for (const auto& b : all)
        {
            const auto& pa = CTextPosition::FromInterface(a.Get());
            const auto& pb = CTextPosition::FromInterface(b.Get());
            const int rankA = Rank(pa.GetParagraphObject()), rankB = Rank(pb.GetParagraphObject());
            const int naive = rankA != rankB ? Sign(rankA - rankB) : Sign(pa.GetOffset() - pb.GetOffset());
            ASSERT_EQ(Sign(a->Compare(b.Get())), naive);
            // The distance is signed and runs from a to b. For p0 at 3 and p1 at 0 it is 0,
            // although Compare tells the two apart.
            const int distance = Global(pb.GetParagraphObject(), pb.GetOffset()) -
                                 Global(pa.GetParagraphObject(), pa.GetOffset());
            ASSERT_EQ(a->GetDistance(b.Get()), distance)
                << rankA << ":" << pa.GetOffset() << " to " << rankB << ":" << pb.GetOffset();
        }
    // Inside one paragraph Compare returns the difference of the offsets, here 3 - 0, so the loop
    // above compares signs and not values.
    EXPECT_EQ(At(p3, 3)->Compare(At(p3, 0).Get()), 3);
}

TEST_F(Positions, MovesAgreeWithANaiveWalk)
{
    const int total = Global(a0, a0->GetLength());
    // Counts up to 17 exceed the 15 characters of the document, so every starting place is also
    // moved into both ends.
    for (CParagraph* p : order)
        for (int offset = 0; offset <= p->GetLength(); ++offset)
            for (int count = -17; count <= 17; ++count)
            {
                CPtr<ITextPosition> position = At(p, offset);
                const int from = Global(p, offset);
                // A move stops at the document's ends and reports what it really did: from index
                // 13 a count of 5 gives 15 - 13 = 2.
                const int expected = std::clamp(from + count, 0, total) - from;
                ASSERT_EQ(position->Move(count, 0), expected) << from << " by " << count;
                const auto& moved = CTextPosition::FromInterface(position.Get());
                // The index is the same for both forms of a border, so this line alone doesn't fix
                // which one the move picked; for forward moves the next check does. One step from
                // p0 at 2 must give p1 at 0, not p0 at 3.
                ASSERT_EQ(Global(moved.GetParagraphObject(), moved.GetOffset()), from + expected);
                // A forward move lands before a paragraph's end, unless at the document's end.
                if (count > 0 && from + expected < total)
                {
                    ASSERT_LT(moved.GetOffset(), moved.GetParagraphObject()->GetLength());
                }
            }
}

TEST_F(Positions, AParagraphEndAndTheNextStartAreDistinctButAdjacent)
{
    // At has to keep an offset at the paragraph's end as given, or both positions would be p1 at 0
    // and the test would compare a place with itself.
    CPtr<ITextPosition> end = At(p0, 3), next = At(p1, 0);
    EXPECT_FALSE(end->IsEqual(next.Get()));
    EXPECT_EQ(end->Compare(next.Get()), -1);
    CPtr<ITextRange> range(new CTextRange(end.Get(), next.Get()));
    EXPECT_FALSE(range->IsEmpty());
    // The range covers no character: no span, not the rest of the document.
    CParagraphRangeIterator it(end.Get(), next.Get());
    int b, e;
    EXPECT_EQ(it.First(b, e), nullptr);

    CPtr<ITextPosition> set(new CTextPosition());
    // Set moves a paragraph's end on to the next paragraph's start, even into another body. The
    // end of a0 has no paragraph after it and stays where it is.
    set->Set(p3, 4);
    EXPECT_EQ(set->GetParagraph(), a0);
    EXPECT_EQ(set->GetOffset(), 0);
    set->Set(a0, 3);
    EXPECT_EQ(set->GetParagraph(), a0);
    EXPECT_EQ(set->GetOffset(), 3);
}

TEST_F(Positions, RangeIteratorsGiveCoveredSpans)
{
    struct Case
    {
        CParagraph* from;
        int fromOffset;
        CParagraph* to;
        int toOffset;
        // Each span is a paragraph with its begin and end offset, the end not included.
        std::vector<std::tuple<CParagraph*, int, int>> spans;
    };
    // In the second case the span of p0 is 1 to 3: its "b" and its paragraph end. A span that
    // would be empty is left out, so the third case yields p1 alone.
    const std::vector<Case> cases{
        {p1, 0, p1, 2, {{p1, 0, 2}}},
        {p0, 1, p2, 1, {{p0, 1, 3}, {p1, 0, 3}, {p2, 0, 1}}},
        {p0, 3, p2, 0, {{p1, 0, 3}}},         // start normalized forward, end backward
        {p3, 2, a0, 1, {{p3, 2, 4}, {a0, 0, 1}}},
        {p2, 1, p0, 1, {}},                   // start after end: nothing
        {p1, 1, p1, 1, {}},
    };
    for (const Case& c : cases)
    {
        CPtr<ITextPosition> from = At(c.from, c.fromOffset), to = At(c.to, c.toOffset);
        std::vector<std::tuple<CParagraph*, int, int>> forward, backward;
        int b, e;
        CParagraphRangeIterator f(from.Get(), to.Get());
        for (CParagraph* p = f.First(b, e); p; p = f.Next(b, e))
            forward.emplace_back(p, b, e);
        EXPECT_EQ(forward, c.spans);
        CParagraphRangeIterator r(from.Get(), to.Get());
        // Walking back turns only the order of the spans; b and e still mean begin and end.
        for (CParagraph* p = r.Last(b, e); p; p = r.Previous(b, e))
            backward.emplace_back(p, b, e);
        EXPECT_EQ(backward, decltype(backward)(c.spans.rbegin(), c.spans.rend()));
    }
    // A walk is started once, in one direction.
    CPtr<ITextPosition> from = At(p0, 0), to = At(p3, 1);
    int b, e;
    // First or Last fixes the direction. After First, neither a second start nor a step the other
    // way is allowed, and Next needs a start before it.
    CParagraphRangeIterator twice(from.Get(), to.Get());
    ASSERT_NE(twice.First(b, e), nullptr);
    EXPECT_THROW(twice.Last(b, e), Korv::CInternalError);
    EXPECT_THROW(twice.Previous(b, e), Korv::CInternalError);
    CParagraphRangeIterator unstarted(from.Get(), to.Get());
    EXPECT_THROW(unstarted.Next(b, e), Korv::CInternalError);
    EXPECT_THROW(CParagraphRangeIterator(from.Get(), nullptr), Korv::CInternalError);
}

TEST_F(Positions, MoveCountsWhatItMoved)
{
    // In the sixth case the move starts at index 6 and the main body ends at 12, so 6 is returned.
    // The place is p3 at 4, not a0 at 0 with the same index, because the move may not leave the
    // body.
    struct Case
    {
        CParagraph* from;
        int offset;
        int count;
        int flags;
        CParagraph* to;
        int toOffset;
        int moved;
    } cases[] = {
        {p0, 1, 0, 0, p0, 1, 0},
        {p0, 2, 1, 0, p1, 0, 1},
        {p1, 0, -1, 0, p0, 2, -1},
        {p0, 0, 100, 0, a0, 3, 15},
        {a0, 1, -100, 0, p0, 0, -13},
        {p2, 0, 100, moveWithinBody, p3, 4, 6},
        {a0, 1, -5, moveWithinBody, a0, 0, -1},
    };
    for (const Case& c : cases)
    {
        CPtr<ITextPosition> position = At(c.from, c.offset);
        EXPECT_EQ(position->Move(c.count, c.flags), c.moved) << c.count;
        EXPECT_EQ(position->GetParagraph(), c.to) << c.count;
        EXPECT_EQ(position->GetOffset(), c.toOffset) << c.count;
    }
    EXPECT_TRUE(At(p0, 0)->IsAtStart());
    EXPECT_FALSE(At(p1, 0)->IsAtStart());
    // The end of the main body is not the document's end while an aux body follows.
    EXPECT_FALSE(At(p3, 4)->IsAtEnd());
    EXPECT_TRUE(At(a0, 3)->IsAtEnd());
}

TEST_F(Positions, RangesContainTheirStartButNotTheirEnd)
{
    CPtr<ITextPosition> start = At(p1, 1), end = At(p3, 1);
    CTextRange range(start.Get(), end.Get());
    EXPECT_TRUE(range.Contains(start.Get()));
    EXPECT_FALSE(range.Contains(end.Get()));
    EXPECT_TRUE(range.Contains(At(p2, 0).Get()));
    // Moves from p1 at 1 to p1 at 0. The range's start follows because the constructor keeps the
    // position it is given; Clone below makes positions of its own.
    start->Move(-1, 0); // the range holds this very position
    EXPECT_EQ(range.GetStart()->GetOffset(), 0);
    CPtr<ITextRange> copy = range.Clone();
    EXPECT_NE(copy->GetStart(), range.GetStart());
    EXPECT_TRUE(copy->GetStart()->IsEqual(range.GetStart()));

    CParagraphDocument other;
    CPtr<ITextPosition> elsewhere = other.At(other.Add(u"q"), 0);
    EXPECT_THROW(CTextRange(start.Get(), elsewhere.Get()), Korv::CInternalError);
    EXPECT_THROW(start->Compare(elsewhere.Get()), Korv::CInternalError);
    EXPECT_THROW(start->IsEqual(nullptr), Korv::CInternalError);

    // The empty block adds nothing, so the range starts at p1. It ends at the start of p3, the
    // first paragraph after the group, and a block without paragraphs has no range at all.
    CPtr<ITextRange> groupRange = group->GetRange();
    EXPECT_TRUE(groupRange->GetStart()->IsEqual(At(p1, 0).Get()));
    EXPECT_TRUE(groupRange->GetEnd()->IsEqual(At(p3, 0).Get()));
    EXPECT_EQ(empty->GetRange(), nullptr);
}

TEST_F(Positions, APositionOutlivesItsParagraphLeavingTheDocument)
{
    CPtr<ITextPosition> held = At(p2, 1);
    CPtr<ITextPosition> other = At(p0, 0);
    // From here on p2 belongs to no document. Its offset can still be read, but whatever needs the
    // reading order throws, from either side.
    group->RemoveChild(p2);
    EXPECT_EQ(held->GetOffset(), 1);
    EXPECT_THROW(held->Compare(other.Get()), Korv::CInternalError);
    EXPECT_THROW(other->GetDistance(held.Get()), Korv::CInternalError);
    EXPECT_THROW(held->IsAtStart(), Korv::CInternalError);
    EXPECT_EQ(held->Move(-1, 0), -1); // within its own text it still moves
    // The position is now at 0 of a text 2 long, so 5 would have to leave the paragraph, and there
    // is no neighbour to go to.
    EXPECT_THROW(held->Move(5, 0), Korv::CInternalError);

    CPtr<ITextPosition> survivor;
    {
        CParagraphDocument gone;
        survivor = gone.At(gone.Add(u"abc"), 2);
    }
    // The paragraph is used after its document is gone, so the position itself must keep it alive.
    EXPECT_EQ(survivor->GetParagraph()->GetDocument(), nullptr);
    EXPECT_THROW(survivor->IsAtEnd(), Korv::CInternalError);
}

TEST_F(Positions, TheDocumentMakesPositionsAndRanges)
{
    CPtr<CTextDocument> fresh(new CTextDocument());
    EXPECT_EQ(fresh->GetStart(), nullptr);
    EXPECT_EQ(fresh->GetEnd(), nullptr);
    // A new document has no paragraph and therefore no start or end; Normalize supplies one.
    fresh->Normalize();
    ASSERT_NE(fresh->GetStart(), nullptr);
    EXPECT_EQ(fresh->GetStart()->GetOffset(), 0);

    EXPECT_EQ(document->GetStart()->GetParagraph(), p0);
    CPtr<ITextPosition> end = document->GetEnd();
    EXPECT_EQ(end->GetParagraph(), a0);
    EXPECT_EQ(end->GetOffset(), 3);
    CPtr<ITextPosition> position = document->CreatePosition(p0, 3);
    EXPECT_EQ(position->GetParagraph(), p1);
    CPtr<ITextPosition> same = document->CreateMovedPosition(position.Get(), 0);
    EXPECT_NE(same.Get(), position.Get());
    EXPECT_TRUE(same->IsEqual(position.Get()));
    // From index 3 four steps lead to 7, which is p2 at 1. The source position stays at p1, as the
    // later lines rely on.
    EXPECT_EQ(document->CreateMovedPosition(position.Get(), 4)->GetParagraph(), p2);
    CPtr<ITextRange> range = document->CreateRange(position.Get(), end.Get());
    // CreateRange copies the positions, unlike the CTextRange constructor, so moving position
    // later wouldn't change this range.
    EXPECT_NE(range->GetStart(), position.Get());
    EXPECT_EQ(document->GetStyleCollection(position.Get()), document->GetMainBody()->GetStyleCollection());
    EXPECT_THROW(document->CreateMovedPosition(nullptr, 1), Korv::CInternalError);
}
} // namespace
