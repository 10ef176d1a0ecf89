// Copying parallel texts and sides: side 1 rebuilt from side 0, blocks of side 0 copied into
// side 1, another text's fragments taken over whole or onto chosen paragraphs, simplification.
#include "parallel_helpers.h"

#include "engine/bodyimpl.h"

#include <testsupport/archives.h>

using namespace Text;
using namespace TextTests;

namespace
{
using CParallelCopy = CParallelFixture;

TEST_F(CParallelCopy, RebuildingSideOneGivesOneFragmentPerParagraph)
{
    // Side 0 is the source and stays as it is, while "old/" on side 1 is lost. Three paragraphs
    // need two cuts, told as one "split 2" and not as two splits.
    Fill(0, "ab/cd/ef/");
    Fill(1, "old/");
    CChainTrace trace;
    text->AddListener(&trace);
    text->CopySide0ToSide1();
    text->RemoveListener(&trace);
    EXPECT_EQ(Chain(), "ab/|ab/ cd/|cd/ ef/|ef/");
    // The reset is nested in the rebuild: the chain first shrinks to one fragment and is then
    // split, so a listener must expect "before reset" between the two rebuild events.
    EXPECT_EQ(trace.trace, (std::vector<std::string>{"before rebuild", "before reset", "after reset",
                                                     "split 2", "after rebuild"}));
    ExpectWhole();
}

TEST_F(CParallelCopy, RebuildingFromOneParagraphGivesOneFragment)
{
    // One paragraph needs no cut, so the fragment left by the reset already is the result.
    Fill(0, "only/");
    text->CopySide0ToSide1();
    EXPECT_EQ(Chain(), "only/|only/");
    ExpectWhole();
}

TEST_F(CParallelCopy, ABlockInsertedAfterTheLastJoinsTheFragmentOfTheLastCharacter)
{
    Fill(0, "ab/");
    Fill(1, "x/y/");
    // The cut at 3 is the end of side 0, so fragment 1 is empty there and holds only "y/" on side
    // 1.
    text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {2}));
    ASSERT_EQ(Chain(), "ab/|x/ |y/");
    CBodyItem* body1 = Doc(1).GetMainBody();
    // The last argument is the child after which the copy goes. It lands behind "y/" and joins
    // fragment 1, although its source "ab/" lies in fragment 0: the place decides, not the source.
    IBlock* copy = text->InsertSide1Block(First(0), body1, body1->GetLastChild());
    ASSERT_TRUE(copy);
    EXPECT_EQ(Chain(), "ab/|x/ |y/ab/");
    ExpectWhole();
    // First under the body: the fragment of the first paragraph.
    text->InsertSide1Block(First(0), body1, nullptr);
    EXPECT_EQ(Chain(), "ab/|ab/x/ |y/ab/");
    ExpectWhole();
    // A null third argument is legal and means the front, but the source block and the parent are
    // both required.
    EXPECT_THROW(text->InsertSide1Block(First(0), nullptr, nullptr), Korv::CInternalError);
    EXPECT_THROW(text->InsertSide1Block(nullptr, body1, nullptr), Korv::CInternalError);
}

TEST_F(CParallelCopy, AReplacedBlockTakesTheFragmentOfTheBlockItReplaces)
{
    Fill(0, "ab/");
    Fill(1, "x/y/");
    text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {2}));
    // The copy of "ab/" comes from fragment 0 but stands where "y/" stood, so it belongs to
    // fragment 1, and fragment 0 keeps its "x/".
    IBlock* copy = text->ReplaceSide1Block(First(0), Paragraphs(1)[1]);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Chain(), "ab/|x/ |ab/");
    ExpectWhole();
    EXPECT_THROW(text->ReplaceSide1Block(First(0), nullptr), Korv::CInternalError);
}

// Adds a second text to copy from, "ab/|x/ cd/|y/".
struct CParallelCopyFrom : CParallelFixture
{
    Korv::CPtr<CParallelText> other = MakeParallelText();
    void SetUp() override
    {
        // The fixture's helpers work on the member text, so the other text is swapped in while it
        // is filled and split. The second swap must come last, or the tests would run with the two
        // exchanged.
        std::swap(text, other);
        Fill(0, "ab/cd/");
        Fill(1, "x/y/");
        text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {2}));
        std::swap(text, other);
    }
};

TEST_F(CParallelCopyFrom, TakesOverTheFragmentsOfATextWithTheSameSideZero)
{
    Fill(0, "ab/cd/");
    Fill(1, "old/");
    CChainTrace trace;
    text->AddListener(&trace);
    // Side 0 is equal in both texts, so only side 1 and the chain are replaced: the one old
    // fragment is removed and two new ones come in. They are copies, so the other text keeps its
    // own fragments.
    EXPECT_TRUE(text->CopyFrom(other.Get()));
    text->RemoveListener(&trace);
    EXPECT_EQ(Chain(), "ab/|x/ cd/|y/");
    EXPECT_EQ(trace.trace, (std::vector<std::string>{"removed", "inserted", "inserted"}));
    EXPECT_NE(Fr(0), other->GetFragment(0));
    ExpectWhole();
}

TEST_F(CParallelCopyFrom, ADifferentSideZeroGivesFalseAndKeepsSideOne)
{
    Fill(0, "ab/xx/");
    Fill(1, "old/");
    // The second paragraphs differ, "xx/" against "cd/", which gives false and no exception. False
    // does not mean that nothing changed: the chain has gone from one fragment to two, and only
    // side 1's text is as before.
    EXPECT_FALSE(text->CopyFrom(other.Get()));
    EXPECT_EQ(text->GetFragmentCount(), 2);
    EXPECT_EQ(Str(Doc(1).CreateRange(Doc(1).GetStart().Get(), Doc(1).GetEnd().Get()).Get()), "old/");
}

TEST_F(CParallelCopyFrom, OntoChosenParagraphsFillsTheGapsAroundThem)
{
    // This side 0 has an extra paragraph before the two that match the other's.
    Fill(0, "zz/ab/cd/");
    auto ps = Paragraphs(0);
    Korv::CArray<Korv::CPtr<IParagraph>> chosen;
    // The elements pair up with the other text's paragraphs by index: the first stands for its
    // "ab/", the second for its "cd/". The "zz/" in front is not chosen and ends up in a fragment
    // with an empty side 1.
    chosen.Add(Korv::CPtr<IParagraph>(ps[1]));
    chosen.Add(Korv::CPtr<IParagraph>(ps[2]));
    EXPECT_TRUE(text->CopyFromOntoParagraphs(other.Get(), chosen));
    // The gap after the chosen ones covered side 1 as it was before its copy came in.
    EXPECT_EQ(Chain(), "zz/| ab/|x/ cd/|y/ |");
    ExpectWhole();
    // A null element skips the other's paragraph; a paragraph of other text refuses.
    Korv::CArray<Korv::CPtr<IParagraph>> skipFirst;
    // The null passes over "ab/", so "zz/" is held against "cd/" and the copy is refused.
    skipFirst.Add(nullptr);
    skipFirst.Add(Korv::CPtr<IParagraph>(ps[0]));
    EXPECT_FALSE(text->CopyFromOntoParagraphs(other.Get(), skipFirst));
}

TEST_F(CParallelCopy, SimplifyDropsNamedAttributesAndKeepsTheFragmentValues)
{
    Fill(0, "ab/cd/");
    text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {0}));
    // The same object is put in three places, on the text, on a fragment and on the character "c",
    // to show that Simplify clears named attributes from each of them.
    Korv::CPtr<Korv::IObject> mark(static_cast<IParallelFragment*>(new CParallelFragment()));
    text->SetAttribute(u"own", mark.Get());
    Fr(1)->SetAttribute(u"note", mark.Get());
    Paragraphs(0)[1]->SetObject(u"other", mark.Get(), 0, 1);
    text->Simplify(0);
    EXPECT_EQ(text->GetAttribute(u"own"), nullptr);
    EXPECT_EQ(Fr(1)->GetAttribute(u"note"), nullptr);
    // The fragments are themselves values on the characters. They have to outlive the clearing,
    // since without them the chain would no longer match the text.
    EXPECT_EQ(Chain(), "ab/| cd/|/");
    EXPECT_EQ(Paragraphs(0)[1]->GetObjectAt(u"other", 0), nullptr);
    ExpectWhole();
}
} // namespace

namespace
{
// This text "ab/cd/|x/" in two fragments, the other "PQ/|R/" in one.
struct CParallelInsert : CParallelCopyFrom
{
    // This does not call the inherited SetUp, so the other text is still as it was made when it is
    // swapped in and filled here.
    void SetUp() override
    {
        Fill(0, "ab/cd/");
        Fill(1, "x/");
        text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {2}));
        std::swap(text, other);
        Fill(0, "PQ/");
        Fill(1, "R/");
        std::swap(text, other);
        ASSERT_EQ(Chain(), "ab/|x/ cd/|");
    }
};

TEST_F(CParallelInsert, AtTheFrontOrAfterAFragmentTheCopyKeepsItsAlignment)
{
    // A null second argument puts the copy at the front. Its "PQ/" and "R/" go in on both sides
    // together and form a fragment of their own, so the old fragments keep their pairs.
    text->InsertParallelText(other.Get(), nullptr);
    EXPECT_EQ(Chain(), "PQ/|R/ ab/|x/ cd/|");
    ExpectWhole();
    // Fr(0) is now the copy inserted just before, so the second copy lands between it and
    // "ab/|x/". The source is copied each time and keeps its one fragment.
    text->InsertParallelText(other.Get(), Fr(0));
    EXPECT_EQ(Chain(), "PQ/|R/ PQ/|R/ ab/|x/ cd/|");
    ExpectWhole();
    EXPECT_EQ(other->GetFragmentCount(), 1);
    EXPECT_NE(Fr(0), other->GetFragment(0));
}

TEST_F(CParallelInsert, AfterAFragmentThatReachesTheEndIsRefused)
{
    // The last fragment holds the end of side 0, where the document refuses an insertion.
    EXPECT_THROW(text->InsertParallelText(other.Get(), Fr(1)), Korv::CInternalError);
}

TEST_F(CParallelInsert, PassingAParagraphLimitIsRefusedBeforeAnyChange)
{
    // Two paragraphs here, one in the other: a limit of three is passed by the one added.
    Doc(0).SetParagraphLimit(3);
    try
    {
        text->InsertParallelText(other.Get(), nullptr);
        ADD_FAILURE() << "inserted";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(ERR_TEXT_TOO_LARGE));
    }
    // The refusal comes before either side is touched, so side 1 has not received "R/" although
    // only side 0 has a limit here. With the limit at 4 the same call goes through.
    EXPECT_EQ(Chain(), "ab/|x/ cd/|");
    Doc(0).SetParagraphLimit(4);
    text->InsertParallelText(other.Get(), nullptr);
    EXPECT_EQ(Chain(), "PQ/|R/ ab/|x/ cd/|");
}

TEST_F(CParallelInsert, UndoTakesTheInsertedTextAndFragmentsOut)
{
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    // The receiver is set after the texts are built, so it records the insertion alone. It is
    // detached again before UndoAll, so the undoing is not reported back to it.
    text->SetUndoReceiver(receiver.Get());
    text->InsertParallelText(other.Get(), nullptr);
    text->DetachUndoReceiver();
    ASSERT_EQ(Chain(), "PQ/|R/ ab/|x/ cd/|");
    receiver->UndoAll();
    EXPECT_EQ(Chain(), "ab/|x/ cd/|");
    ExpectWhole();
}
} // namespace

namespace
{
// Side 1 ranges replaced by copies of side 0 ranges take the fragment at the target's start.
TEST_F(CParallelCopy, AReplacedRangeOfSideOneTakesTheTargetsFragment)
{
    Fill(0, "ab/cd/");
    Fill(1, "x/yz/");
    text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {2}));
    ASSERT_EQ(Chain(), "ab/|x/ cd/|yz/");
    // Makes a range inside one paragraph from offsets counted within that paragraph, where the
    // mark is the last character.
    auto range = [&](int side, CParagraph* p, int b, int e)
    { return Doc(side).CreateRange(At(p, b).Get(), At(p, e).Get()); };
    struct CCase
    {
        int sourceParagraph, sourceBegin, sourceEnd, targetParagraph, targetBegin, targetEnd;
        const char* chain;
    } cases[] = {
        // "ab" of fragment 0 over "z" of fragment 1.
        {0, 0, 2, 1, 1, 2, "ab/|x/ cd/|yab/"},
        // Inserted at an empty target: "d" before "x".
        {1, 1, 2, 0, 0, 0, "ab/|dx/ cd/|yab/"},
        // An empty source removes the target's text.
        {1, 0, 0, 1, 0, 1, "ab/|dx/ cd/|ab/"},
    };
    // The cases build on each other, so their order matters: the third removes the "y" of the
    // "yab/" that the first one made. The paragraphs are looked up anew on each pass.
    for (const CCase& c : cases)
    {
        // In the first case "ab" replaces offsets 1 to 2 of "yz/", giving "yab/". The new text
        // belongs to fragment 1, where the target starts, and not to fragment 0, where it was
        // copied from.
        text->ReplaceSide1Range(range(0, Paragraphs(0)[c.sourceParagraph], c.sourceBegin, c.sourceEnd).Get(),
                                range(1, Paragraphs(1)[c.targetParagraph], c.targetBegin, c.targetEnd).Get());
        EXPECT_EQ(Chain(), c.chain);
        ExpectWhole();
    }
    // Either range over two paragraphs is refused.
    Korv::CPtr<ITextRange> two0 =
        Doc(0).CreateRange(At(Paragraphs(0)[0], 1).Get(), At(Paragraphs(0)[1], 1).Get());
    Korv::CPtr<ITextRange> two1 =
        Doc(1).CreateRange(At(Paragraphs(1)[0], 1).Get(), At(Paragraphs(1)[1], 1).Get());
    // These two ranges are valid, so each refusal below is due to the other argument.
    Korv::CPtr<ITextRange> one0 = range(0, Paragraphs(0)[0], 0, 1);
    Korv::CPtr<ITextRange> one1 = range(1, Paragraphs(1)[0], 0, 1);
    EXPECT_THROW(text->ReplaceSide1Range(two0.Get(), one1.Get()), Korv::CInternalError);
    EXPECT_THROW(text->ReplaceSide1Range(one0.Get(), two1.Get()), Korv::CInternalError);
    EXPECT_THROW(text->ReplaceSide1Range(nullptr, one1.Get()), Korv::CInternalError);
    // None of the refused calls has changed the chain.
    EXPECT_EQ(Chain(), "ab/|dx/ cd/|ab/");
}

TEST_F(CParallelCopy, UndoOfAReplacedRangeOfSideOneRestoresTheChain)
{
    Fill(0, "ab/");
    Fill(1, "x/yz/");
    text->SplitFragment(Fr(0), Positions(0, {3}), Positions(1, {2}));
    Korv::CPtr<CParallelReceiver> receiver(new CParallelReceiver());
    text->SetUndoReceiver(receiver.Get());
    // Offsets 1 to 2 of this paragraph are the "z", which "ab" replaces. The paragraph's fragment
    // is empty on side 0, which does not keep it from owning the new text.
    CParagraph* target = Paragraphs(1)[1];
    text->ReplaceSide1Range(Doc(0).CreateRange(At(First(0), 0).Get(), At(First(0), 2).Get()).Get(),
                            Doc(1).CreateRange(At(target, 1).Get(), At(target, 2).Get()).Get());
    text->DetachUndoReceiver();
    ASSERT_EQ(Chain(), "ab/|x/ |yab/");
    // The undo has to bring back both the "z" and its fragment value; with the letter alone the
    // text would not be whole.
    receiver->UndoAll();
    EXPECT_EQ(Chain(), "ab/|x/ |yz/");
    ExpectWhole();
}

struct CParallelFromFragments : CParallelFixture
{
    void SetUp() override
    {
        FillThreeFragments();
        ASSERT_EQ(Chain(), "ab/|x/ cd/| ef/|yz/");
    }
    // The chain of the text made from fragments first..last, checked whole.
    std::string ChainFrom(int first, int last, Korv::CPtr<CParallelText>* made = nullptr)
    {
        // The call gives an interface pointer. FromInterface leads back to the class, and result
        // then holds the copy by a pointer of its own.
        Korv::CPtr<IParallelText> copy = text->CreateFromFragments(Fr(first), Fr(last));
        Korv::CPtr<CParallelText> result(&CParallelText::FromInterface(copy.Get()));
        // After this swap text is the copy and result the source, so the helpers check the copy.
        // The loop relies on it: Fr(i) is the copy's fragment, and first + i finds the one it came
        // from.
        std::swap(text, result);
        ExpectWhole();
        for (int i = 0; i < text->GetFragmentCount(); ++i)
            EXPECT_NE(Fr(i), result->GetFragment(first + i));
        const std::string chain = Chain();
        // The swap is undone before the copy is handed out; otherwise the caller would get the
        // source and go on testing the copy.
        std::swap(text, result);
        if (made)
            *made = result;
        return chain;
    }
};

TEST_F(CParallelFromFragments, CopiesTheStretchAndLeavesTheTextAlone)
{
    // The listener is on the source text and has to stay silent through all four copies, which
    // only read it.
    CChainTrace trace;
    text->AddListener(&trace);
    EXPECT_EQ(ChainFrom(0, 2), "ab/|x/ cd/| ef/|yz/");
    EXPECT_EQ(ChainFrom(1, 2), "cd/| ef/|yz/");
    EXPECT_EQ(ChainFrom(0, 1), "ab/|x/ cd/|");
    // A side with nothing in the stretch stays without paragraphs.
    Korv::CPtr<IParallelText> single = text->CreateFromFragments(Fr(1), Fr(1));
    CParallelText& one = CParallelText::FromInterface(single.Get());
    EXPECT_EQ(one.GetFragmentCount(), 1);
    EXPECT_EQ(Str(one.GetFragment(0)->GetRange(0).Get()), "cd/");
    EXPECT_EQ(one.GetEngineDocument(1)->GetFirstParagraph(), nullptr);
    EXPECT_TRUE(one.CheckIntegrity());
    text->RemoveListener(&trace);
    EXPECT_TRUE(trace.trace.empty());
    EXPECT_EQ(Chain(), "ab/|x/ cd/| ef/|yz/");
    ExpectWhole();
}

TEST_F(CParallelFromFragments, TheCopyKeepsFragmentAttributesAndSurvivesAnArchive)
{
    Korv::CPtr<CParallelText> copy;
    ChainFrom(1, 2, &copy);
    // The attribute sat on fragment 1 of the source, which is fragment 0 of the copy because the
    // stretch begins there.
    EXPECT_NE(copy->GetFragment(0)->GetAttribute(u"note"), nullptr);
    const std::string bytes = TestSupport::Store([&](Korv::CArchive& ar) { copy->Serialize(ar); });
    // The new text already has a fragment of its own, which loading replaces with the stored
    // chain.
    Korv::CPtr<CParallelText> loaded = MakeParallelText();
    TestSupport::Load(bytes, [&](Korv::CArchive& ar) { loaded->Serialize(ar); });
    std::swap(text, loaded);
    EXPECT_EQ(Chain(), "cd/| ef/|yz/");
    ExpectWhole();
}

TEST_F(CParallelFromFragments, AStretchOutOfOrderOrOfAnotherTextIsRefused)
{
    // The first fragment may equal the last but must not come after it, and both must belong to
    // this text; a null is refused as well.
    EXPECT_THROW(text->CreateFromFragments(Fr(2), Fr(1)), Korv::CInternalError);
    Korv::CPtr<CParallelText> other = MakeParallelText();
    EXPECT_THROW(text->CreateFromFragments(Fr(0), other->GetFragment(0)), Korv::CInternalError);
    EXPECT_THROW(text->CreateFromFragments(nullptr, Fr(0)), Korv::CInternalError);
}
} // namespace
