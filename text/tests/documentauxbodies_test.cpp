// Aux bodies anchored at text and at blocks: listed in the reading order of their anchors, found
// at positions, deleted one by one or all at once, and put back by undo.
#include "content_dump.h"
#include "paragraph_helpers.h"

#include "engine/auxbody.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"
#include "engine/undoevents.h"

#include <text/flags.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Text;
using Korv::CPtr;

namespace TextTests
{
namespace
{
struct DocumentAuxBodies : testing::Test, CParagraphDocument
{
    // Three paragraphs of the main body: "abcdefgh", "ijkl", "mnopqr".
    std::vector<CParagraph*> paragraphs{Add(u"abcdefgh"), Add(u"ijkl"), Add(u"mnopqr")};

    void TearDown() override
    {
        if (document->GetUndoReceiver())
            document->DetachUndoReceiver();
    }
    IAuxBody* Create(int p, int b, int q, int e)
    {
        return document->CreateAuxBody(At(paragraphs[size_t(p)], b).Get(),
                                       At(paragraphs[size_t(q)], e).Get());
    }
    // The start of a place in reading order as one number.
    int Global(int p, int offset) const
    {
        for (int i = 0; i < p; ++i)
            offset += paragraphs[size_t(i)]->GetLength();
        return offset;
    }
    std::vector<IAuxBody*> Listed() const
    {
        std::vector<IAuxBody*> listed;
        for (int i = 0; i < document->GetAuxBodyCount(); ++i)
            listed.push_back(document->GetAuxBody(i));
        return listed;
    }
    std::vector<std::vector<std::string>> Contents() const
    {
        std::vector<std::vector<std::string>> all;
        for (CParagraph* p : paragraphs)
            all.push_back(Dump(p->GetContent()));
        return all;
    }
};

struct CAnchor
{
    int p, b, q, e;
};
} // namespace

TEST_F(DocumentAuxBodies, TextAnchoredBodiesAreListedInTheReadingOrderOfTheirStarts)
{
    // Within one paragraph, across paragraphs, sharing a start, nested and overlapping.
    const std::vector<CAnchor> anchors = {{0, 4, 0, 6}, {0, 1, 1, 2}, {2, 1, 2, 3}, {1, 1, 1, 4},
                                          {0, 4, 0, 5}, {0, 0, 2, 6}, {2, 5, 2, 7}, {1, 3, 2, 1},
                                          {0, 7, 1, 0}, {0, 1, 0, 2}};
    for (unsigned seed = 0; seed < 20; ++seed)
    {
        document->DeleteAllAuxBodies();
        ASSERT_EQ(document->GetAuxBodyCount(), 0);
        std::vector<size_t> creation(anchors.size());
        for (size_t i = 0; i < creation.size(); ++i)
            creation[i] = i;
        std::mt19937 random(seed);
        std::shuffle(creation.begin(), creation.end(), random);
        // The naive order: by start, and of equal starts the one created first.
        struct CMade
        {
            IAuxBody* aux;
            int start;
            size_t made;
        };
        std::vector<CMade> made;
        for (size_t k = 0; k < creation.size(); ++k)
        {
            const CAnchor& a = anchors[creation[k]];
            made.push_back({Create(a.p, a.b, a.q, a.e), Global(a.p, a.b), k});
        }
        std::stable_sort(made.begin(), made.end(),
                         [](const CMade& x, const CMade& y) { return x.start < y.start; });
        std::vector<IAuxBody*> want;
        for (const CMade& m : made)
            want.push_back(m.aux);
        EXPECT_EQ(Listed(), want) << "seed " << seed;
    }
}

TEST_F(DocumentAuxBodies, ABodyAnchoredAtAParagraphGoesBeforeTheTextAnchoredAfterIt)
{
    IAuxBody* late = Create(2, 1, 2, 2);
    IAuxBody* early = Create(0, 2, 0, 3);
    IAuxBody* atBlock = paragraphs[1]->CreateAuxBody();
    EXPECT_EQ(Listed(), (std::vector<IAuxBody*>{early, atBlock, late}));
    EXPECT_EQ(atBlock->GetAnchorParagraph(), static_cast<IBlock*>(paragraphs[1]));
    EXPECT_EQ(atBlock->GetAnchorRange(), nullptr);
    // Anchored at text: no anchor block, and deleting it through the document changes nothing.
    EXPECT_EQ(late->GetAnchorParagraph(), nullptr);
    document->DeleteAuxBody(atBlock);
    EXPECT_EQ(Listed(), (std::vector<IAuxBody*>{early, atBlock, late}));
    // After every body anchored in the main body.
    IAuxBody* last = Create(2, 6, 2, 7);
    EXPECT_EQ(document->GetAuxBodyAt(At(paragraphs[2], 6).Get(), 0), last);
    EXPECT_EQ(Listed().back(), last);
}

TEST(DocumentAuxBodiesMoved, ABodyGoesBeforeAnchorsThatEditsCarriedIntoLaterParagraphs)
{
    // Each edit carries the anchor made at the end of the last paragraph into paragraphs after
    // it; a body anchored at the start of that paragraph must still be listed before it.
    struct CEdit
    {
        const char* name;
        void (*apply)(CParagraphDocument&, CParagraph*);
    };
    const CEdit edits[] = {
        {"split before the anchor",
         [](CParagraphDocument&, CParagraph* p) { p->Split(2, nullptr); }},
        {"paragraphs inserted before the anchor",
         [](CParagraphDocument& d, CParagraph* p)
         {
             d.document->ReplaceText(U(u"x^py^pz"), d.At(p, 1).Get(), d.At(p, 1).Get(), nullptr,
                                     replaceBreakMarkers);
         }},
        {"moved to the end of the body",
         [](CParagraphDocument& d, CParagraph* p)
         {
             CPtr<IBlock> moved = d.body->RemoveChild(p);
             d.body->AppendChild(moved.Get());
         }},
    };
    for (const CEdit& edit : edits)
    {
        CParagraphDocument d;
        for (int i = 0; i < 40; ++i)
            d.Add(u"filler");
        CParagraph* p = d.Add(u"abcdefgh");
        d.Add(u"after");
        IAuxBody* late = d.document->CreateAuxBody(d.At(p, 5).Get(), d.At(p, 7).Get());
        edit.apply(d, p);
        // Found again where the anchor went: the first paragraph after p with a strip.
        CParagraph* start = d.body->FindParagraph(false);
        IAuxBody* early = d.document->CreateAuxBody(d.At(start, 0).Get(), d.At(start, 1).Get());
        ASSERT_EQ(d.document->GetAuxBodyCount(), 2) << edit.name;
        EXPECT_EQ(d.document->GetAuxBody(0), early) << edit.name;
        EXPECT_EQ(d.document->GetAuxBody(1), late) << edit.name;
        // And one anchored at the body's last character goes after it.
        CParagraph* end = d.body->FindParagraph(true);
        IAuxBody* last = d.document->CreateAuxBody(d.At(end, end->GetLength() - 2).Get(),
                                                   d.At(end, end->GetLength() - 1).Get());
        EXPECT_EQ(d.document->GetAuxBody(2), last) << edit.name;
    }
}

TEST_F(DocumentAuxBodies, BodiesAnchoredAtBlocksAloneGoInCreationOrderUntilOneIsAnchoredAtText)
{
    // Notes as an importer makes them: one body after another at the main body and at paragraphs.
    IAuxBody* second = paragraphs[2]->CreateAuxBody();
    IAuxBody* atBody = document->GetBody()->CreateAuxBody();
    IAuxBody* first = paragraphs[0]->CreateAuxBody();
    EXPECT_EQ(Listed(), (std::vector<IAuxBody*>{second, atBody, first}));
    // Once one is anchored at text, a body anchored before it in reading order goes before it.
    IAuxBody* text = Create(1, 1, 1, 2);
    IAuxBody* before = paragraphs[0]->CreateAuxBody();
    IAuxBody* after = paragraphs[2]->CreateAuxBody();
    EXPECT_EQ(Listed(), (std::vector<IAuxBody*>{second, atBody, first, before, text, after}));
}

TEST_F(DocumentAuxBodies, BodiesAreFoundAtThePositionsTheyCoverAndGiveBackTheirRange)
{
    IAuxBody* wide = Create(0, 2, 1, 3);
    IAuxBody* narrow = Create(0, 3, 0, 5);
    const struct
    {
        int p, offset;
        std::vector<IAuxBody*> found;
    } cases[] = {{0, 1, {}},     {0, 2, {wide}}, {0, 3, {wide, narrow}}, {0, 4, {wide, narrow}},
                 {0, 5, {wide}}, {0, 8, {wide}}, {1, 0, {wide}},         {1, 2, {wide}},
                 {1, 3, {}},     {2, 0, {}}};
    for (const auto& c : cases)
    {
        CPtr<ITextPosition> at = At(paragraphs[size_t(c.p)], c.offset);
        ASSERT_EQ(document->GetAuxBodyCountAt(at.Get()), int(c.found.size())) << c.p << ":" << c.offset;
        for (size_t n = 0; n < c.found.size(); ++n)
            EXPECT_EQ(document->GetAuxBodyAt(at.Get(), int(n)), c.found[n]) << c.p << ":" << c.offset;
        EXPECT_THROW(document->GetAuxBodyAt(at.Get(), int(c.found.size())), Korv::CInternalError);
    }
    // The range of the body spanning two paragraphs and the one inside a paragraph.
    const struct
    {
        IAuxBody* aux;
        CAnchor want;
    } ranges[] = {{wide, {0, 2, 1, 3}}, {narrow, {0, 3, 0, 5}}};
    for (const auto& r : ranges)
    {
        CPtr<ITextRange> range = r.aux->GetAnchorRange();
        ASSERT_TRUE(range);
        EXPECT_TRUE(range->GetStart()->IsEqual(At(paragraphs[size_t(r.want.p)], r.want.b).Get()));
        EXPECT_TRUE(range->GetEnd()->IsEqual(At(paragraphs[size_t(r.want.q)], r.want.e).Get()));
    }
}

TEST_F(DocumentAuxBodies, AnAnchorUpToAParagraphEndRangesToTheNextParagraphsStart)
{
    IAuxBody* aux = Create(0, 6, 1, 0);
    CPtr<ITextRange> range = aux->GetAnchorRange();
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->GetStart()->IsEqual(At(paragraphs[0], 6).Get()));
    EXPECT_TRUE(range->GetEnd()->IsEqual(At(paragraphs[1], 0).Get()));
    document->DeleteAuxBody(aux);
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
}

TEST_F(DocumentAuxBodies, DeletingThroughTheDocumentIsUndoneInReverse)
{
    CPtr<IAuxBody> a(Create(0, 1, 0, 3)), b(Create(0, 5, 2, 2)), c(Create(1, 1, 1, 2));
    CPtr<IAuxBody> d(paragraphs[2]->CreateAuxBody());
    const std::vector<IAuxBody*> listed = Listed();
    ASSERT_EQ(listed.size(), 4u);
    const auto contents = Contents();

    CPtr<CKeepingReceiver> undo(new CKeepingReceiver());
    document->SetUndoReceiver(undo.Get());
    // The middle one, then all of them; both kinds of anchor go.
    document->DeleteAuxBody(b.Get());
    EXPECT_EQ(document->GetAuxBodyCount(), 3);
    EXPECT_EQ(b->GetAnchorRange(), nullptr);
    EXPECT_FALSE(CBlock::FromInterface(b.Get())->IsAttached());
    document->DeleteAllAuxBodies();
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    EXPECT_EQ(paragraphs[2]->GetAuxBodyCount(), 0);
    for (CParagraph* p : paragraphs)
        EXPECT_EQ(p->GetContent().Anchors.GetStripCount(), 0);

    document->DetachUndoReceiver();
    undo->UndoAll();
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(Contents(), contents);
    EXPECT_EQ(paragraphs[2]->GetAuxBodyCount(), 1);
    EXPECT_TRUE(CBlock::FromInterface(b.Get())->IsAttached());
}

TEST_F(DocumentAuxBodies, CreatingIsUndoneByDeleting)
{
    IAuxBody* kept = Create(0, 0, 0, 2);
    const auto contents = Contents();
    CPtr<CKeepingReceiver> undo(new CKeepingReceiver());
    document->SetUndoReceiver(undo.Get());
    Create(0, 1, 2, 3);
    ASSERT_EQ(undo->events.size(), 1u);
    document->DetachUndoReceiver();
    undo->UndoAll();
    EXPECT_EQ(Listed(), std::vector<IAuxBody*>{kept});
    EXPECT_EQ(Contents(), contents);
}

TEST_F(DocumentAuxBodies, InvalidAnchorsAreRefusedAndLeaveNothingListed)
{
    CPtr<CTestAuxBody> other(new CTestAuxBody());
    other->AttachTo(*document);
    CParagraph* elsewhere = Add(u"xyz", other.Get());
    const int count = document->GetAuxBodyCount();
    EXPECT_THROW(document->CreateAuxBody(At(paragraphs[0], 2).Get(), At(paragraphs[0], 2).Get()),
                 Korv::CInternalError);
    EXPECT_THROW(document->CreateAuxBody(At(paragraphs[1], 2).Get(), At(paragraphs[0], 2).Get()),
                 Korv::CInternalError);
    EXPECT_THROW(document->CreateAuxBody(nullptr, At(paragraphs[0], 2).Get()), Korv::CInternalError);
    EXPECT_THROW(document->CreateAuxBody(At(paragraphs[0], 2).Get(), nullptr), Korv::CInternalError);
    EXPECT_THROW(document->CreateAuxBody(At(paragraphs[0], 2).Get(), At(elsewhere, 1).Get()),
                 Korv::CInternalError);
    EXPECT_EQ(document->GetAuxBodyCount(), count);
    for (CParagraph* p : paragraphs)
        EXPECT_EQ(p->GetContent().Anchors.GetStripCount(), 0);
    other->DetachFrom(*document);
}

TEST_F(DocumentAuxBodies, DeletingAllEndsWithABodyPutBackWithoutHolders)
{
    CPtr<IAuxBody> aux(Create(0, 1, 0, 2));
    document->DeleteAuxBody(aux.Get());
    document->GetAuxBodies().InsertAt(aux.Get(), 0);
    ASSERT_EQ(document->GetAuxBodyCount(), 1);
    document->DeleteAllAuxBodies();
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
}

TEST_F(DocumentAuxBodies, InABatchBodiesListedAgainKeepTheirPlaceBesideTheOthers)
{
    IAuxBody* first = Create(0, 1, 0, 2);
    IAuxBody* second = Create(1, 1, 1, 2);
    IAuxBody* third = Create(2, 1, 2, 2);
    const std::vector<IAuxBody*> listed{first, second, third};
    ASSERT_EQ(Listed(), listed);
    {
        // The paragraphs of the first two leave and come back, the first one first.
        CTextDocument::CAuxBatch batch(*document);
        CPtr<IBlock> p0 = body->RemoveChild(paragraphs[0]);
        CPtr<IBlock> p1 = body->RemoveChild(paragraphs[1]);
        EXPECT_EQ(Listed(), std::vector<IAuxBody*>{third});
        body->PrependChild(p0.Get());
        p0->InsertAfter(p1.Get());
    }
    EXPECT_EQ(Listed(), listed);
    {
        // One the batch did not see has no place in it and is refused, leaving nothing behind.
        CTextDocument::CAuxBatch batch(*document);
        EXPECT_THROW(Create(0, 3, 0, 4), Korv::CInternalError);
        EXPECT_EQ(Listed(), listed);
        EXPECT_EQ(paragraphs[0]->GetAuxAnchorCountAt(3), 0);
    }
    // Closed: a new body takes its index from its anchor again.
    IAuxBody* before = Create(0, 0, 0, 1);
    EXPECT_EQ(Listed().front(), before);
}
TEST_F(DocumentAuxBodies, AddAndDeleteEventsOfTheCollectionUndoTheirChange)
{
    IAuxBody* atText = Create(0, 1, 0, 2);
    IAuxBody* atBlock = paragraphs[1]->CreateAuxBody();
    CPtr<IAuxBody> keep(atBlock);
    // Undoing the addition takes the body from its anchor, a block or the text.
    CPtr<CAddAuxUndoEvent> added(new CAddAuxUndoEvent(atBlock));
    added->Undo();
    EXPECT_EQ(paragraphs[1]->GetAuxBodyCount(), 0);
    EXPECT_EQ(Listed(), std::vector<IAuxBody*>{atText});
    CPtr<CAddAuxUndoEvent> addedText(new CAddAuxUndoEvent(atText));
    addedText->Undo();
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    // Undoing a deletion lists the body again at the index it had.
    paragraphs[1]->InsertAuxBody(atBlock, 0);
    IAuxBody* later = Create(2, 1, 2, 2);
    ASSERT_EQ(Listed(), (std::vector<IAuxBody*>{atBlock, later}));
    CPtr<CDeleteAuxUndoEvent> deleted(new CDeleteAuxUndoEvent(document.Get(), atBlock));
    document->GetAuxBodies().Unlist(atBlock);
    EXPECT_EQ(Listed(), std::vector<IAuxBody*>{later});
    deleted->Undo();
    EXPECT_EQ(Listed(), (std::vector<IAuxBody*>{atBlock, later}));
}
// The range starts at the first paragraph carrying the strips however they came and went there:
// strips added before the first one, the first one's text or paragraph taken away.
TEST_F(DocumentAuxBodies, TheRangeFollowsItsFirstStripThroughEdits)
{
    CPtr<IAuxBody> aux(Create(1, 1, 1, 3));
    paragraphs[2]->AddAuxAnchor(aux.Get(), 2, 4);
    auto startsAt = [&](CParagraph* paragraph, int offset)
    {
        CPtr<ITextRange> range = aux->GetAnchorRange();
        return range && range->GetStart()->IsEqual(At(paragraph, offset).Get());
    };
    EXPECT_TRUE(startsAt(paragraphs[1], 1));
    paragraphs[0]->AddAuxAnchor(aux.Get(), 5, 6);
    EXPECT_TRUE(startsAt(paragraphs[0], 5));
    paragraphs[0]->ReplaceText(4, 7, Korv::CUnicodeString(u"x"), nullptr, 0);
    EXPECT_TRUE(startsAt(paragraphs[1], 1));
    CPtr<IBlock> removed = body->RemoveChild(paragraphs[1]);
    EXPECT_TRUE(startsAt(paragraphs[2], 2));
    // Put back at the body's start, it carries the first strip again.
    body->PrependChild(removed.Get());
    EXPECT_TRUE(startsAt(paragraphs[1], 1));
    paragraphs[1]->RemoveAuxAnchors(aux.Get());
    paragraphs[2]->RemoveAuxAnchors(aux.Get());
    EXPECT_EQ(aux->GetAnchorRange(), nullptr);
}

TEST_F(DocumentAuxBodies, OnlyTheFirstStretchIsTheRangeAndDeletingAllTakesTheRest)
{
    CPtr<IAuxBody> aux(Create(0, 2, 0, 4));
    paragraphs[2]->AddAuxAnchor(aux.Get(), 1, 3);
    CPtr<ITextRange> range = aux->GetAnchorRange();
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->GetEnd()->IsEqual(At(paragraphs[0], 4).Get()));
    document->DeleteAuxBody(aux.Get());
    EXPECT_EQ(document->GetAuxBodyCount(), 1); // the later stretch still holds it
    EXPECT_TRUE(aux->GetAnchorRange()->GetStart()->IsEqual(At(paragraphs[2], 1).Get()));
    paragraphs[0]->AddAuxAnchor(aux.Get(), 0, 1);
    document->DeleteAllAuxBodies();
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    for (CParagraph* p : paragraphs)
        EXPECT_EQ(p->GetAuxAnchorCountAt(1), 0);
}

// A copy through serialization stands outside every tree: it has the body's own record but no
// anchors, and no place in a collection.
TEST_F(DocumentAuxBodies, ACopyThroughSerializationHasNoAnchors)
{
    for (bool textAnchored : {false, true})
    {
        IAuxBody* aux = textAnchored ? Create(0, 1, 0, 3) : paragraphs[1]->CreateAuxBody();
        Add(u"note", CBlock::FromInterface(aux));
        CCharFormat bold;
        bold.Mask = bold.Flags = cfBold;
        CBlock::FromInterface(aux)->SetCharFormat(bold);
        CPtr<Korv::IObject> copy = Korv::DuplicateObject(aux);
        auto* body = dynamic_cast<CAuxBody*>(copy.Get());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetAnchorBlock(), nullptr);
        EXPECT_EQ(body->GetAnchorRoot(), nullptr);
        EXPECT_EQ(body->TakeCollectionIndex(), -1);
        EXPECT_EQ(body->GetCharFormat(false).Flags, cfBold);
    }
}
} // namespace TextTests
