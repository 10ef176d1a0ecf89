// Editing a parallel text's chain: splits, merges, cells, moves, the paragraph-mark move, the
// exchange of the sides, and the undo of every event they record.
#include "parallel_helpers.h"

#include "parallel/parallelundo.h"

#include <functional>
#include <random>

using namespace Text;
using namespace TextTests;

namespace
{
// Side 0 "ab/cd/ef/", side 1 "x/yz/", cut into three fragments: "ab/|x/ cd/|yz/ ef/|".
struct CParallelEditing : CParallelFixture
{
    void SetUp() override
    {
        Fill(0, "ab/cd/ef/");
        Fill(1, "x/yz/");
        // Offsets count paragraph marks, so 3 and 6 cut side 0 into "ab/", "cd/" and "ef/". On
        // side 1 the second cut, 5, is the end of the text, which leaves the third fragment with
        // an empty cell there. The tests of moving and filling rely on that empty cell.
        text->SplitFragment(Fr(0), Positions(0, {3, 6}), Positions(1, {2, 5}));
        ASSERT_EQ(Chain(), "ab/|x/ cd/|yz/ ef/|");
    }
};

TEST_F(CParallelEditing, SplitAtTwoPositionsPerSideGivesConsecutivePiecesAfterTheFragment)
{
    // Held across the split to show that a fragment behind the split one is kept as it is: two new
    // pieces go in after fragment 0, so the old fragment 2 is found at index 4.
    CParallelFragment* last = Fr(2);
    // "ab/" is cut at 1 and 2 into "a", "b" and "/", while "x/" is cut at 0 and 1 into nothing,
    // "x" and "/". A cut at the fragment's own start is legal and gives an empty cell.
    text->SplitFragment(Fr(0), Positions(0, {1, 2}), Positions(1, {0, 1}));
    EXPECT_EQ(Chain(), "a| b|x /|/ cd/|yz/ ef/|");
    EXPECT_EQ(Fr(4), last);
    EXPECT_EQ(Fr(0)->GetNext(), Fr(1));
    EXPECT_EQ(Fr(3)->GetPrevious(), Fr(2));
    ExpectWhole();
}

TEST_F(CParallelEditing, SplitArgumentsAreChecked)
{
    CChainTrace trace;
    text->AddListener(&trace);
    // Two empty position lists mean there is nothing to split, which is accepted silently: no
    // listener is told.
    text->SplitFragment(Fr(0), {}, {});
    EXPECT_TRUE(trace.trace.empty());
    // Both sides must bring the same number of cuts, because each new piece takes one stretch from
    // either side.
    EXPECT_THROW(text->SplitFragment(Fr(0), Positions(0, {1}), {}), Korv::CInternalError);
    EXPECT_THROW(text->SplitFragment(nullptr, Positions(0, {1}), Positions(1, {1})), Korv::CInternalError);
    // Out of order, with the test setting on.
    EXPECT_THROW(text->SplitFragment(Fr(0), Positions(0, {2, 1}), Positions(1, {0, 1})),
                 Korv::CInternalError);
    // The trace is a local object, so it has to leave the listeners before the test ends. It is
    // still empty because the refused calls throw before they tell any listener.
    text->RemoveListener(&trace);
    EXPECT_TRUE(trace.trace.empty());
    EXPECT_EQ(Chain(), "ab/|x/ cd/|yz/ ef/|");
}

TEST_F(CParallelEditing, MergeJoinsBothSidesAndTellsTheSameListTwice)
{
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    CChainTrace trace;
    text->AddListener(&trace);
    text->SetUndoReceiver(receiver.Get());
    // A merge from a fragment to itself has nothing to join, so it neither records an event nor
    // tells the listeners.
    text->MergeFragments(Fr(0), Fr(0));
    EXPECT_TRUE(receiver->events.empty());
    EXPECT_TRUE(trace.trace.empty());
    text->MergeFragments(Fr(0), Fr(2));
    EXPECT_EQ(Chain(), "ab/cd/ef/|x/yz/");
    // The 3 is the number of fragments in the merge, the first and last included; the list is the
    // same before and after, although two of its fragments have left the chain by then.
    EXPECT_EQ(trace.trace, (std::vector<std::string>{"before merge 3", "after merge 3"}));
    EXPECT_TRUE(trace.sameList);
    ASSERT_FALSE(receiver->events.empty());
    EXPECT_TRUE(dynamic_cast<CMergeFragmentsUndoEvent*>(receiver->events.front().Get()));
    EXPECT_THROW(text->MergeFragments(Fr(0), nullptr), Korv::CInternalError);
    text->RemoveListener(&trace);
    text->DetachUndoReceiver();
    ExpectWhole();
}

TEST_F(CParallelEditing, MergeUndoGivesBackTheSameFragments)
{
    // Plain pointers, used for comparison alone: the undo has to put the very same objects back
    // into the chain, not new ones with equal text.
    std::vector<CParallelFragment*> before = {Fr(0), Fr(1), Fr(2)};
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    text->SetUndoReceiver(receiver.Get());
    text->MergeFragments(Fr(0), Fr(2));
    // The receiver is detached before the undo so that the edits the undo makes are not recorded
    // into the list it is working through.
    text->DetachUndoReceiver();
    receiver->UndoAll();
    EXPECT_EQ(Chain(), "ab/|x/ cd/|yz/ ef/|");
    EXPECT_EQ((std::vector<CParallelFragment*>{Fr(0), Fr(1), Fr(2)}), before);
    ExpectWhole();
}

TEST_F(CParallelEditing, MergeCellsGathersOneSideIntoTheTargetAndLeavesTheOther)
{
    // Side 0 of fragments 0 to 2 goes to the last argument, fragment 1, in text order, and the
    // cells it came from stay behind empty. The fragments themselves remain, so side 1 keeps its
    // division "x/", "yz/" and nothing.
    text->MergeCells(0, Fr(0), Fr(2), Fr(1));
    EXPECT_EQ(Chain(), "|x/ ab/cd/ef/|yz/ |");
    ExpectWhole();
    EXPECT_THROW(text->MergeCells(2, Fr(0), Fr(2), Fr(1)), Korv::CInternalError);
}

TEST_F(CParallelEditing, MovesPassTheTextToTheEmptyNeighbour)
{
    // Fragment 2 has an empty side 1 and can take "yz/". That empties fragment 1 there, which is
    // what makes the move back in the next step legal.
    text->MoveToNext(1, Fr(1));
    EXPECT_EQ(Chain(), "ab/|x/ cd/| ef/|yz/");
    text->MoveToPrevious(1, Fr(2));
    EXPECT_EQ(Chain(), "ab/|x/ cd/|yz/ ef/|");
    ExpectWhole();
    struct Case
    {
        const char* what;
        // The move is wrapped in a function so that it runs inside the EXPECT_THROW below and not
        // while the table is being built.
        std::function<void()> move;
    } refused[] = {
        {"both have text", [&] { text->MoveToPrevious(0, Fr(1)); }},
        {"first has no previous", [&] { text->MoveToPrevious(1, Fr(0)); }},
        {"last has no next", [&] { text->MoveToNext(1, Fr(2)); }},
        {"bad side", [&] { text->MoveToNext(3, Fr(1)); }},
    };
    for (const Case& c : refused)
        EXPECT_THROW(c.move(), Korv::CInternalError) << c.what;
    // Refused moves must leave the chain untouched; the later cases also count on this, since they
    // look their fragments up when they run.
    EXPECT_EQ(Chain(), "ab/|x/ cd/|yz/ ef/|");
}

TEST_F(CParallelEditing, DeletingAFragmentDeletesItsTextAndTheFragmentUnlessItReachesTheEnd)
{
    // The middle fragment's side-1 text reaches the end: it stays, with nothing but the mark.
    text->DeleteFragment(Fr(1));
    // "cd" and its mark are gone from side 0, but "yz/" ends side 1, whose final paragraph mark
    // cannot be deleted. The fragment has to stay to hold that mark.
    EXPECT_EQ(Chain(), "ab/|x/ |/ ef/|");
    EXPECT_EQ(text->GetFragmentCount(), 3);
    // Hands the final mark to the last fragment. The middle one is now empty on both sides and
    // reaches neither end, so the next deletion can take it out of the chain.
    text->MoveToNext(1, Fr(1));
    CChainTrace trace;
    text->AddListener(&trace);
    // Keeps the fragment alive after it leaves the chain, so that its address can still be
    // compared with the one the listener noted.
    Korv::CPtr<CParallelFragment> middle(Fr(1));
    text->DeleteFragment(middle.Get());
    EXPECT_EQ(Chain(), "ab/|x/ ef/|/");
    EXPECT_EQ(trace.removed, std::vector<IParallelFragment*>{middle.Get()});
    ExpectWhole();
    text->RemoveListener(&trace);
    ExpectWhole();
}

TEST_F(CParallelEditing, UndoingADeletionBringsBackTheTextAndTheFragment)
{
    // Passes side 1's final mark to the last fragment first. With "yz" no longer reaching the end,
    // the deletion removes the middle fragment as well as its text, and the undo has both to
    // restore.
    text->FillEmptyLastFragment();
    ASSERT_EQ(Chain(), "ab/|x/ cd/|yz ef/|/");
    CParallelFragment* middle = Fr(1);
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    text->SetUndoReceiver(receiver.Get());
    text->DeleteFragment(middle);
    text->DetachUndoReceiver();
    ASSERT_EQ(Chain(), "ab/|x/ ef/|/");
    receiver->UndoAll();
    EXPECT_EQ(Chain(), "ab/|x/ cd/|yz ef/|/");
    EXPECT_EQ(Fr(1), middle);
    ExpectWhole();
}

TEST_F(CParallelEditing, FillEmptyLastFragmentMovesTheFinalMarkOfSideOne)
{
    // The last fragment's side 1 is empty, so it receives the closing mark of "yz/": the fragment
    // before keeps "yz" and the last one gets "/".
    text->FillEmptyLastFragment();
    EXPECT_EQ(Chain(), "ab/|x/ cd/|yz ef/|/");
    ExpectWhole();
}

TEST_F(CParallelEditing, MarkMoveChecksItsNeighbours)
{
    // The two fragments must be direct neighbours, given in chain order: 0 with 2 skips one, and 2
    // with 1 is the wrong way round.
    EXPECT_THROW(text->MoveParagraphMark(Fr(0), Fr(2), 0, 0), Korv::CInternalError);
    EXPECT_THROW(text->MoveParagraphMark(Fr(2), Fr(1), 1, 1), Korv::CInternalError);
    // The border on side 0 moves one character into the next paragraph: "c" passes from the second
    // fragment to the first, giving "ab/c" and "d/". Side 1 stays as it was.
    text->MoveParagraphMark(Fr(0), Fr(1), 0, 1);
    EXPECT_EQ(Chain(), "ab/c|x/ d/|yz/ ef/|");
    ExpectWhole();
}

TEST_F(CParallelEditing, SwappingTwiceRestoresAndRecordsNothing)
{
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    text->SetUndoReceiver(receiver.Get());
    // Remembered to show that the swap exchanges the documents themselves, in the text and in its
    // fragments, and does not copy text from one to the other.
    ITextDocument* side0 = text->GetDocument(0);
    text->SwapSides();
    EXPECT_EQ(Chain(), "x/|ab/ yz/|cd/ |ef/");
    EXPECT_EQ(text->GetDocument(1), side0);
    EXPECT_EQ(Fr(0)->GetDocument(1), side0);
    ExpectWhole();
    text->SwapSides();
    EXPECT_EQ(Chain(), "ab/|x/ cd/|yz/ ef/|");
    // A swap leaves no undo event even with a receiver set, so whoever needs it reversed has to
    // swap again.
    EXPECT_TRUE(receiver->events.empty());
    text->DetachUndoReceiver();
}

// Each operation recorded with the receiver set and then undone, last event first, gives back the
// chain and every character's fragment.
TEST_F(CParallelEditing, UndoOfEveryChainEventRestoresTheChain)
{
    struct Case
    {
        const char* what;
        std::function<void()> edit;
        // Tells the event type the edit is expected to record. An edit may record other events
        // too, so the loop looks for one match among them.
        std::function<bool(IUndoEvent*)> recorded;
    } cases[] = {
        {"split", [&] { text->SplitFragment(Fr(1), Positions(0, {4}), Positions(1, {3})); },
         [](IUndoEvent* e) { return dynamic_cast<CSplitFragmentUndoEvent*>(e) != nullptr; }},
        {"merge", [&] { text->MergeFragments(Fr(0), Fr(1)); },
         [](IUndoEvent* e) { return dynamic_cast<CMergeFragmentsUndoEvent*>(e) != nullptr; }},
        {"merge cells", [&] { text->MergeCells(1, Fr(0), Fr(2), Fr(2)); },
         [](IUndoEvent* e) { return dynamic_cast<CMergeCellsUndoEvent*>(e) != nullptr; }},
        {"move to next", [&] { text->MoveToNext(1, Fr(1)); },
         [](IUndoEvent* e) { return dynamic_cast<CMoveFragmentUndoEvent*>(e) != nullptr; }},
        {"move to previous", [&] { text->MoveToPrevious(1, Fr(2)); },
         [](IUndoEvent* e) { return dynamic_cast<CMoveFragmentUndoEvent*>(e) != nullptr; }},
        {"fill last", [&] { text->FillEmptyLastFragment(); },
         [](IUndoEvent* e) { return dynamic_cast<CChangeParagraphSignFragmentUndoEvent*>(e) != nullptr; }},
        {"insert",
         [&]
         {
             // The new fragment is empty on both sides but still needs the documents of this text,
             // in side order, before it joins the chain.
             Korv::CPtr<CParallelFragment> added(new CParallelFragment());
             added->SetDocuments(&Doc(0), &Doc(1));
             text->InsertFragment(Fr(2), added.Get());
         },
         [](IUndoEvent* e) { return dynamic_cast<CInsertFragmentUndoEvent*>(e) != nullptr; }},
        {"split cell",
         [&] {
             // Cuts "ab/cd/ef/" at 3 and 6 and deals the pieces out to consecutive fragments from
             // the last argument on: fragment 0 keeps "ab/", 1 gets "cd/" and 2 gets "ef/".
             text->SplitCell(0, Fr(0), Positions(0, {3, 6}), Fr(0));
         },
         [](IUndoEvent* e) { return dynamic_cast<CSplitCellUndoEvent*>(e) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        // The move to the previous fragment needs an empty previous cell first, the cell split
        // one cell holding the text.
        const std::string what = c.what;
        // These preparations run before the receiver is set. They are therefore not recorded, and
        // the undo must lead back to the prepared chain, not to the fixture's.
        if (what == "move to previous")
            text->MoveToNext(1, Fr(1));
        if (what == "split cell")
            text->MergeCells(0, Fr(0), Fr(2), Fr(0));
        // Read after the preparation; for the cell split it is "ab/cd/ef/|x/ |yz/ |".
        const std::string before = Chain();
        Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
        text->SetUndoReceiver(receiver.Get());
        c.edit();
        EXPECT_NE(Chain(), before) << c.what;
        bool found = false;
        for (auto& event : receiver->events)
            found = found || c.recorded(event.Get());
        EXPECT_TRUE(found) << c.what;
        ExpectWhole();
        text->DetachUndoReceiver();
        receiver->UndoAll();
        EXPECT_EQ(Chain(), before) << c.what;
        ExpectWhole();
        // The cases share one text, so each preparation is taken back by its opposite edit and the
        // next case starts from the fixture's chain.
        if (what == "move to previous")
            text->MoveToPrevious(1, Fr(2));
        if (what == "split cell")
            text->SplitCell(0, Fr(0), Positions(0, {3, 6}), Fr(0));
        EXPECT_EQ(Chain(), "ab/|x/ cd/|yz/ ef/|") << what;
    }
}

TEST_F(CParallelEditing, RecordingChecksItsArguments)
{
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    text->SetUndoReceiver(receiver.Get());
    EXPECT_THROW(RecordSplitFragmentUndo(nullptr, Fr(0), 1), Korv::CInternalError);
    EXPECT_THROW(RecordSplitFragmentUndo(text.Get(), nullptr, 1), Korv::CInternalError);
    EXPECT_THROW(RecordDeleteFragmentUndo(text.Get(), nullptr), Korv::CInternalError);
    EXPECT_TRUE(receiver->events.empty());
    text->DetachUndoReceiver();
    // A move's undo needs the neighbour it moved to.
    CMoveFragmentUndoEvent orphan(text.Get(), 0, Fr(0), true);
    // This event was built without being given a neighbour, so undoing it must throw instead of
    // moving text to nowhere.
    EXPECT_THROW(orphan.Undo(), Korv::CInternalError);
}

// Random chain edits and text edits on both sides, checked after every step; undoing all of
// them gives back the starting chain.
TEST_F(CParallelEditing, RandomEditsKeepTheTextWholeAndUndoBackToTheStart)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        std::mt19937 random(seed);
        // The standard fixes the numbers mt19937 yields for a seed, and the plain remainder keeps
        // the picks the same with every library, which a standard distribution would not. The
        // argument must be above zero.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const std::string start = Chain();
        Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
        text->SetUndoReceiver(receiver.Get());
        for (int step = 0; step < 40; ++step)
        {
            const int side = pick(2);
            const int n = text->GetFragmentCount();
            std::string what;
            switch (pick(9))
            {
            case 8:
            {
                what = "replace through the document";
                const int length = Length(side);
                // Both offsets stop at length - 1, in front of the final paragraph mark, and b is
                // never below a. With length 9 and a = 7, b is 7 or 8; equal offsets make it a
                // pure insertion, or no change for the empty string.
                int a = pick(length), b = std::min(length - 1, a + pick(6));
                Doc(side).ReplaceText(pick(2) ? u"rs" : u"", Pos(side, a).Get(), Pos(side, b).Get(), nullptr,
                                      0);
                break;
            }
            case 7:
            {
                what = "delete fragment";
                text->DeleteFragment(Fr(pick(n)));
                break;
            }
            case 0:
            {
                what = "split";
                CParallelFragment* f = Fr(pick(n));
                CPositionArray positions[2];
                for (int s = 0; s < 2; ++s)
                {
                    Korv::CPtr<ITextRange> r = f->GetRange(s);
                    // The distance from the fragment back to the document's start is negative, so
                    // it is negated to get an offset. For "cd/" that is 3 with length 3, and the
                    // cut falls on 3 to 6; both borders are allowed, so empty cells come up often.
                    int a = r->GetStart()->GetDistance(Doc(s).GetStart().Get()) * -1;
                    int length = r->GetStart()->GetDistance(r->GetEnd());
                    positions[s].Add(Pos(s, a + pick(length + 1)));
                }
                text->SplitFragment(f, positions[0], positions[1]);
                break;
            }
            case 1:
            {
                what = "merge";
                int a = pick(n), b = std::min(n - 1, a + pick(3));
                text->MergeFragments(Fr(a), Fr(b));
                break;
            }
            case 2:
            {
                what = "merge cells";
                int a = pick(n), b = std::min(n - 1, a + pick(3));
                // The target has to lie within the merged stretch, hence a plus a pick from the b
                // - a + 1 fragments in it.
                text->MergeCells(side, Fr(a), Fr(b), Fr(a + pick(b - a + 1)));
                break;
            }
            case 3:
            {
                what = "move";
                int i = pick(n);
                // A move needs exactly one empty cell of the two, as a pair that both hold text is
                // refused. The index tests keep the first and last fragments from asking for a
                // missing neighbour.
                if (i > 0 && Fr(i)->IsSideEmpty(side) != Fr(i - 1)->IsSideEmpty(side))
                    text->MoveToPrevious(side, Fr(i));
                else if (i + 1 < n && Fr(i)->IsSideEmpty(side) != Fr(i + 1)->IsSideEmpty(side))
                    text->MoveToNext(side, Fr(i));
                break;
            }
            case 4:
            {
                what = "type";
                auto ps = Paragraphs(side);
                CParagraph* p = ps[static_cast<size_t>(pick(static_cast<int>(ps.size())))];
                Type(p, pick(p->GetLength()), u"q");
                break;
            }
            case 5:
            {
                what = "delete inside a run";
                auto ps = Paragraphs(side);
                CParagraph* p = ps[static_cast<size_t>(pick(static_cast<int>(ps.size())))];
                int b = pick(p->GetLength()), e = b;
                Korv::IObject* owner = p->GetObjectAt(fragmentAttributeName, b);
                // Grows the stretch while its characters belong to the fragment found at b, with a
                // coin toss at each step. It ends at length - 1 at the latest, so the paragraph
                // mark is never deleted; if it does not grow, nothing is deleted.
                while (e + 1 < p->GetLength() && p->GetObjectAt(fragmentAttributeName, e) == owner && pick(2))
                    ++e;
                if (e > b && p->GetObjectAt(fragmentAttributeName, e - 1) == owner)
                    p->ReplaceText(b, e, {}, nullptr, 0);
                break;
            }
            default:
            {
                what = "new paragraph";
                auto ps = Paragraphs(side);
                CParagraph* p = ps[static_cast<size_t>(pick(static_cast<int>(ps.size())))];
                Korv::CPtr<CParagraph> added(new CParagraph());
                if (pick(2))
                    p->InsertAfter(added.Get());
                else
                    p->InsertBefore(added.Get());
                break;
            }
            }
            ASSERT_TRUE(text->CheckIntegrity()) << "seed " << seed << " step " << step << " " << what;
            ExpectWhole();
            // Stops at the first broken step, since further random edits on a damaged text would
            // bury the cause.
            if (HasFailure())
                return;
        }
        text->DetachUndoReceiver();
        // Each undo step leaves the text whole as well.
        for (size_t k = receiver->events.size(); k-- > 0;)
        {
            // Newest first, because each event expects the chain as it was right after its own
            // edit. The loop tests k before lowering it, so the unsigned counter ends cleanly at 0
            // and an empty list runs no step.
            receiver->events[k]->Undo();
            ASSERT_TRUE(text->CheckIntegrity()) << "seed " << seed << " undo " << k;
        }
        receiver->events.clear();
        // The next seed goes on with the same text, so every seed must end on the chain it began
        // with.
        ASSERT_EQ(Chain(), start) << "seed " << seed;
        ExpectWhole();
    }
}
} // namespace
