// The parallel text's model and its fragments: creation, queries, ranges, the integrity test,
// the undo receiver shared with both documents and the listeners' delivery.
#include "parallel_helpers.h"

#include "engine/attributepattern.h"
#include "engine/repeatobjectcollection.h"

using namespace Text;
using namespace TextTests;

namespace
{
using CParallelModel = CParallelFixture;

// A "/" in Chain() stands for a paragraph mark, "|" parts side 0 from side 1 of a fragment, and a
// space parts fragments. A text made by name thus starts as "/|/": one empty paragraph on each
// side, both owned by the same fragment, which is first and last at once.
TEST_F(CParallelModel, CreatedByNameHoldsOneFragmentOverBothMarks)
{
    ASSERT_EQ(text->GetFragmentCount(), 1);
    EXPECT_EQ(text->GetFirstFragment(), text->GetLastFragment());
    EXPECT_EQ(Chain(), "/|/");
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ(text->GetFragmentAt(side, Pos(side, 0).Get()), Fr(0));
        EXPECT_EQ(Fr(0)->GetDocument(side), text->GetDocument(side));
        ASSERT_TRUE(First(side)->GetStyle());
        EXPECT_EQ(First(side)->GetStyle()->GetName(), Korv::CUnicodeString(u"default"));
    }
    EXPECT_NE(text->GetDocument(0), text->GetDocument(1));
    ExpectWhole();
}

TEST_F(CParallelModel, BadSidesAreInternalErrorsExceptWhereAnyNonZeroSideReadsSideOne)
{
    EXPECT_THROW(text->GetDocument(2), Korv::CInternalError);
    EXPECT_THROW(text->GetFragmentAt(-1, Pos(0, 0).Get()), Korv::CInternalError);
    EXPECT_THROW(Fr(0)->GetDocument(2), Korv::CInternalError);
    // Text is put on side 1 alone so that the two sides can be told apart: a range for side 7 that
    // read side 0 would give "/", not "xyz/". GetRange and IsSideEmpty therefore accept indexes
    // that GetDocument and GetFragmentAt refuse.
    Fill(1, "xyz/");
    EXPECT_EQ(Str(Fr(0)->GetRange(7).Get()), "xyz/");
    EXPECT_FALSE(Fr(0)->IsSideEmpty(7));
}

TEST_F(CParallelModel, TextWithoutParagraphsHasNoFragmentAndPassesTheTest)
{
    Korv::CPtr<CParallelText> bare(new CParallelText(false));
    EXPECT_EQ(bare->GetFragmentCount(), 0);
    EXPECT_EQ(bare->GetFirstFragment(), nullptr);
    EXPECT_EQ(bare->GetLastFragment(), nullptr);
    EXPECT_TRUE(bare->CheckIntegrity());
}

TEST_F(CParallelModel, CharacterWithoutFragmentValueGivesNoFragment)
{
    Fill(0, "abc/");
    // A null value over offsets 1 to 2 takes the fragment off "b" alone. The lookup reads the
    // character at the position, so offset 1 gives null while offset 0 still gives the fragment.
    First(0)->SetObject(fragmentAttributeName, nullptr, 1, 2);
    EXPECT_EQ(text->GetFragmentAt(0, Pos(0, 1).Get()), nullptr);
    EXPECT_EQ(text->GetFragmentAt(0, Pos(0, 0).Get()), Fr(0));
}

TEST_F(CParallelModel, AssignedRangesAreStoredNormalizedAndGivenBackEndingAtTheNextParagraph)
{
    // Each paragraph here has three characters, its mark included, so offset 3 of the first and
    // offset 0 of the second name the same place. The stored form and the form handed out each
    // settle on one of the two names.
    Fill(0, "ab/cd/");
    auto ps = Paragraphs(0);
    CParallelFragment* f = Fr(0);
    // Ending at offset 0 of the second paragraph: stored as ending after the first one's mark.
    f->SetRange(0, At(ps[0], 0).Get(), At(ps[1], 0).Get());
    CTextRange* stored = f->GetStoredRange(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetEnd()->GetParagraph(), ps[0]);
    EXPECT_EQ(stored->GetEnd()->GetOffset(), 3);
    // GetRange turns the stored end (first paragraph, offset 3) back into the second paragraph at
    // offset 0, so callers must not expect the same position objects that GetStoredRange holds.
    Korv::CPtr<ITextRange> given = f->GetRange(0);
    EXPECT_EQ(given->GetEnd()->GetParagraph(), ps[1]);
    EXPECT_EQ(given->GetEnd()->GetOffset(), 0);
    // A start at a paragraph's end is stored at offset 0 of the next.
    f->SetRange(0, At(ps[0], 3).Get(), At(ps[1], 2).Get());
    // The end at offset 2 lies before the second paragraph's mark, which is why the text read back
    // is "cd" without a "/".
    EXPECT_EQ(f->GetStoredRange(0)->GetStart()->GetParagraph(), ps[1]);
    EXPECT_EQ(Str(f->GetRange(0).Get()), "cd");
}

TEST_F(CParallelModel, AssigningAnEmptyStretchEmptiesTheSideWithoutTouchingTheText)
{
    Fill(0, "ab/cd/");
    auto ps = Paragraphs(0);
    CParallelFragment* f = Fr(0);
    CParagraphTrace trace;
    ps[0]->AddListener(&trace);
    // Both positions name the same place, so the stretch holds no character and side 0 of the
    // fragment becomes empty. Side 1 still has its mark, hence the fragment as a whole is not
    // empty.
    f->AssignRange(0, At(ps[0], 3).Get(), At(ps[1], 0).Get());
    ps[0]->RemoveListener(&trace);
    EXPECT_TRUE(f->IsSideEmpty(0));
    EXPECT_FALSE(f->IsEmpty());
    // AssignRange changes only what the fragment knows of its range. The paragraph reports nothing
    // and its characters still carry the fragment, so a caller has to bring the two into line
    // itself.
    EXPECT_TRUE(trace.trace.empty());
    EXPECT_EQ(ps[0]->GetObjectAt(fragmentAttributeName, 0), static_cast<IParallelFragment*>(f));
}

TEST_F(CParallelModel, EmptySideRangeSitsAtTheEndOfTheNearestEarlierTextOrAtTheStart)
{
    Fill(0, "ab/cd/");
    // Two cuts on each side make three fragments. Side 0 is cut at 0 and 3 into "", "ab/" and
    // "cd/"; side 1 is cut at 0 and 1 into "", "/" and "".
    text->SplitFragment(Fr(0), Positions(0, {0, 3}), Positions(1, {0, 1}));
    // Fragment 0 is empty on both sides, fragment 2 on side 1 after fragment 1's text.
    ASSERT_EQ(Chain(), "| ab/|/ cd/|");
    for (int side = 0; side < 2; ++side)
    {
        Korv::CPtr<ITextRange> r = Fr(0)->GetRange(side);
        EXPECT_TRUE(r->GetStart()->IsEqual(Doc(side).GetStart().Get())) << side;
        EXPECT_TRUE(r->IsEmpty());
    }
    // The empty side 1 of fragment 2 has no text of its own to point at, so its range collapses
    // onto the end of fragment 1's "/".
    Korv::CPtr<ITextRange> r = Fr(2)->GetRange(1);
    EXPECT_TRUE(r->IsEmpty());
    EXPECT_TRUE(IsSamePlace(r->GetStart(), Fr(1)->GetRange(1)->GetEnd()));
    ExpectWhole();
}

TEST_F(CParallelModel, FindInParagraphGivesTheFirstRunAndChecksItsArgument)
{
    Fill(0, "abcd/");
    CParagraph* p = First(0);
    int b = -1, e = -1;
    // The run is given as begin and end offsets with the end left out: 0 and 5 cover the four
    // letters and the mark.
    EXPECT_TRUE(Fr(0)->FindInParagraph(&b, &e, p));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e, 5);
    Korv::CPtr<CParallelFragment> other(new CParallelFragment());
    // With the same two documents set, the new fragment is a legal one to ask about and is merely
    // carried by no character, so the answer is false. A paragraph of a foreign document, or an
    // item that is no paragraph, is an error instead.
    other->SetDocuments(&Doc(0), &Doc(1));
    EXPECT_FALSE(other->FindInParagraph(&b, &e, p));
    CParagraphDocument foreign;
    CParagraph* q = foreign.Add(u"x");
    EXPECT_THROW(Fr(0)->FindInParagraph(&b, &e, q), Korv::CInternalError);
    EXPECT_THROW(Fr(0)->FindInParagraph(&b, &e, Doc(0).GetMainBody()), Korv::CInternalError);
}

TEST_F(CParallelModel, AttributePatternCarriesTheFragmentAndOnlyForItsDocuments)
{
    Korv::CPtr<IAttributePattern> pattern = Fr(0)->CreateAttributePattern();
    Korv::CArray<Korv::CPtr<Korv::IObject>> values;
    // The pattern offers the fragment under the reserved attribute name as a single value, the
    // same object and not a copy.
    pattern->GetObjectAttributeValues(values, fragmentAttributeName);
    ASSERT_EQ(values.GetSize(), 1);
    EXPECT_EQ(values[0].Get(), static_cast<IParallelFragment*>(Fr(0)));
    EXPECT_TRUE(Fr(0)->IsValidFor(&Doc(0)));
    EXPECT_TRUE(Fr(0)->IsValidFor(&Doc(1)));
    CParagraphDocument foreign;
    EXPECT_FALSE(Fr(0)->IsValidFor(foreign.document.Get()));
}

TEST_F(CParallelModel, FragmentAsTextAttribute)
{
    CParallelFragment* f = Fr(0);
    EXPECT_FALSE(f->IsMergeable());
    EXPECT_EQ(f->Share().Get(), static_cast<Korv::IObject*>(static_cast<IParallelFragment*>(f)));
    // Duplicate takes no operation as an argument but needs one to be alive: outside any
    // CRepeatObjectCollection it throws, and inside the block below the same call succeeds.
    EXPECT_THROW(f->Duplicate(), Korv::CInternalError);
    Korv::CPtr<Korv::IObject> mark(new CParallelFragment());
    f->SetAttribute(u"note", mark.Get());
    {
        CRepeatObjectCollection operation;
        Korv::CPtr<Korv::IObject> held = f->Duplicate();
        auto* copy = dynamic_cast<CParallelFragment*>(held.Get());
        ASSERT_TRUE(copy);
        // No document was mapped in this operation, so the copy belongs to none and has no ranges,
        // yet it brings its own attributes along.
        EXPECT_EQ(copy->GetDocument(0), nullptr);
        EXPECT_TRUE(copy->IsEmpty());
        EXPECT_NE(copy->GetAttribute(u"note"), nullptr);
        // Once per operation: the second meeting of the fragment is a new operation's.
        CRepeatObjectCollection second(CRepeatObjectCollection::fresh);
        // Only document 0 is mapped, to document 1. The copy's side 0 therefore points at document
        // 1, and its side 1, which has no mapping, stays null.
        second.SetDuplicate(static_cast<ITextDocument*>(&Doc(0)), static_cast<ITextDocument*>(&Doc(1)));
        Korv::CPtr<Korv::IObject> heldMapped = f->Duplicate();
        auto* mapped = dynamic_cast<CParallelFragment*>(heldMapped.Get());
        ASSERT_TRUE(mapped);
        EXPECT_EQ(mapped->GetDocument(0), &Doc(1));
        EXPECT_EQ(mapped->GetDocument(1), nullptr);
    }
    Korv::CPtr<ITextPosition> start = Pos(0, 0), end = Pos(0, 0);
    // Start and end are equal, a plain insertion, and the new text gets the fragment that was
    // asked.
    EXPECT_EQ(f->GetValueForInsertedText(&Doc(0), start.Get(), end.Get()).Get(),
              static_cast<Korv::IObject*>(static_cast<IParallelFragment*>(f)));
    // Replacing text that begins in another fragment gives the new text that one.
    Fill(0, "ab/");
    // The cut at 1 leaves "a" in f and "b/" in fragment 1. Replacing offsets 0 to 2 touches both
    // but begins in f, so f answers with itself and fragment 1 with null; one fragment alone
    // claims the new text.
    text->SplitFragment(f, Positions(0, {1}), Positions(1, {0}));
    EXPECT_EQ(f->GetValueForInsertedText(&Doc(0), Pos(0, 0).Get(), Pos(0, 2).Get()).Get(),
              static_cast<Korv::IObject*>(static_cast<IParallelFragment*>(f)));
    EXPECT_EQ(Fr(1)->GetValueForInsertedText(&Doc(0), Pos(0, 0).Get(), Pos(0, 2).Get()), nullptr);
    EXPECT_THROW(f->GetValueForInsertedText(&Doc(0), nullptr, Pos(0, 1).Get()), Korv::CInternalError);
}

TEST_F(CParallelModel, IntegrityFailsWhereTheTilingBreaks)
{
    Fill(0, "ab/cd/");
    Fill(1, "xy/");
    // The result is "ab/|x cd/|y/". On side 0 the fragments cover 0 to 3 and 3 to 6, on side 1
    // they cover 0 to 1 and 1 to 3; each case below spoils one of these four ranges.
    text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {1}));
    ASSERT_TRUE(text->CheckIntegrity());
    auto ps = Paragraphs(0);
    struct Case
    {
        const char* what;
        int fragment, side, from, to;
    } cases[] = {
        {"first does not start at the start", 0, 0, 1, 3},
        {"a gap between two", 1, 0, 4, 6},
        {"last does not reach the end", 1, 0, 3, 5},
        {"side 1 overlaps", 1, 1, 0, 3},
    };
    // For example, moving fragment 1 to 4..6 on side 0 leaves offset 3 to nobody, and 0..3 on side
    // 1 takes in the "x" that fragment 0 owns. CheckIntegrity reports this by its result,
    // TestIntegrity by throwing.
    for (const Case& c : cases)
    {
        Korv::CPtr<ITextRange> saved = Fr(c.fragment)->GetRange(c.side);
        Fr(c.fragment)->SetRange(c.side, Pos(c.side, c.from).Get(), Pos(c.side, c.to).Get());
        EXPECT_FALSE(text->CheckIntegrity()) << c.what;
        EXPECT_THROW(text->TestIntegrity(), Korv::CInternalError) << c.what;
        // The saved range goes back before the next case, so every case breaks a text that is
        // otherwise whole.
        Fr(c.fragment)->SetRangeFrom(c.side, saved.Get());
        EXPECT_TRUE(text->CheckIntegrity()) << c.what;
    }
}

TEST_F(CParallelModel, UndoReceiverIsSharedWithBothDocumentsAndToldOfTheDestruction)
{
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    text->SetUndoReceiver(receiver.Get());
    EXPECT_EQ(Doc(0).GetUndoReceiver(), receiver.Get());
    EXPECT_EQ(Doc(1).GetUndoReceiver(), receiver.Get());
    // A receiver must be detached before another is set, even if it is the same one. Detaching
    // hands it back and clears it in both documents, after which setting it works again.
    EXPECT_THROW(text->SetUndoReceiver(receiver.Get()), Korv::CInternalError);
    Korv::CPtr<IUndoReceiver> detached = text->DetachUndoReceiver();
    EXPECT_EQ(detached.Get(), receiver.Get());
    EXPECT_EQ(Doc(0).GetUndoReceiver(), nullptr);
    EXPECT_EQ(Doc(1).GetUndoReceiver(), nullptr);
    text->SetUndoReceiver(receiver.Get());
    // This resets the pointer and so destroys the text, unlike text->Reset(), which rebuilds the
    // chain. The test's own pointer keeps the receiver alive to be asked, and it is told once, not
    // once per document.
    text.Reset();
    EXPECT_EQ(receiver->destroyed, 1);
}

TEST_F(CParallelModel, ReservesOnlyTheFragmentNameExactly)
{
    // The name is compared whole and with case: one more character or one letter in another case
    // makes it an ordinary attribute. The reserved name is refused even with a null value.
    EXPECT_TRUE(text->IsReserved(u"ZVK.Text.Fr"));
    EXPECT_FALSE(text->IsReserved(u"zvk.text.fr"));
    EXPECT_FALSE(text->IsReserved(u"ZVK.Text.Fr2"));
    EXPECT_FALSE(text->AcceptsAttribute(u"ZVK.Text.Fr", nullptr));
    EXPECT_TRUE(text->AcceptsAttribute(u"ZVK.Text.FR", nullptr));
    EXPECT_TRUE(text->AcceptsAttribute(u"other", nullptr));
}

using CParallelNotifications = CParallelFixture;

TEST_F(CParallelNotifications, ResetTellsBeforeEachRemovalInChainOrderAndAfter)
{
    Fill(0, "a/b/c/");
    // Cuts at 2 and 4 give "a/", "b/" and "c/" on side 0. Both side 1 cuts are at 0, so its single
    // mark falls to the third fragment.
    text->SplitFragment(Fr(0), Positions(0, {2, 4}), Positions(1, {0, 0}));
    // The fragments are noted before the reset, since afterwards Fr() would find only the new one.
    std::vector<IParallelFragment*> chain = {Fr(0), Fr(1), Fr(2)};
    CChainTrace trace;
    trace.text = text.Get();
    text->AddListener(&trace);
    text->Reset();
    text->RemoveListener(&trace);
    // The single fragment that takes over all the text is not announced as inserted; a listener
    // learns of it from "after reset".
    EXPECT_EQ(trace.trace,
              (std::vector<std::string>{"before reset", "removed", "removed", "removed", "after reset"}));
    EXPECT_EQ(trace.removed, chain);
    ASSERT_EQ(text->GetFragmentCount(), 1);
    EXPECT_EQ(Chain(), "a/b/c/|/");
    ExpectWhole();
}

TEST_F(CParallelNotifications, AListenerFailingOnARemovalStillHearsTheRest)
{
    Fill(0, "a/b/c/");
    text->SplitFragment(Fr(0), Positions(0, {2, 4}), Positions(1, {0, 0}));
    CChainTrace trace;
    // The first listener throws at each removal, yet it hears all three, the second listener hears
    // them too, and the reset runs to its end.
    trace.throwOn = "removed";
    CChainTrace second;
    text->AddListener(&trace);
    text->AddListener(&second);
    text->Reset();
    EXPECT_EQ(trace.removed.size(), 3u);
    EXPECT_EQ(second.removed.size(), 3u);
    EXPECT_EQ(text->GetFragmentCount(), 1);
    text->RemoveListener(&trace);
    text->RemoveListener(&second);
}

TEST_F(CParallelNotifications, MemoryExhaustionInAListenerStopsTheResetBeforeAnyRemoval)
{
    Fill(0, "a/b/");
    text->SplitFragment(Fr(0), Positions(0, {2}), Positions(1, {0}));
    CChainTrace trace;
    trace.throwOn = "before reset";
    // Unlike other failures of a listener, memory exhaustion leaves Reset as an exception. It is
    // thrown at "before reset", so both fragments are still there.
    trace.throwMemory = true;
    text->AddListener(&trace);
    EXPECT_THROW(text->Reset(), Korv::CMemoryException);
    text->RemoveListener(&trace);
    EXPECT_EQ(text->GetFragmentCount(), 2);
}

TEST_F(CParallelNotifications, WithoutListenersNothingIsFired)
{
    Fill(0, "a/b/");
    text->SplitFragment(Fr(0), Positions(0, {2}), Positions(1, {0}));
    // Merging joins the two stretches on each side: "a/" with "b/", and nothing with "/".
    text->MergeFragments(Fr(0), Fr(1));
    EXPECT_EQ(Chain(), "a/b/|/");
}
} // namespace
