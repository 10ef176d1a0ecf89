// Keeping fragments whole while the documents are edited through their own operations: text
// typed and deleted, paragraphs added and removed in the main text and in aux bodies.
#include "parallel_helpers.h"

using namespace Text;
using namespace TextTests;

namespace
{
// Side 0 "ab/cd/ef/" in three fragments, one paragraph each; side 1 "x/" in the first.
struct CParallelWhole : CParallelFixture
{
    void SetUp() override
    {
        Fill(0, "ab/cd/ef/");
        Fill(1, "x/");
        text->SplitFragment(Fr(0), Positions(0, {3, 6}), Positions(1, {2, 2}));
        ASSERT_EQ(Chain(), "ab/|x/ cd/| ef/|");
    }
    CParagraph* P(int i) { return Paragraphs(0)[static_cast<size_t>(i)]; }
    void MergeAll() { text->MergeFragments(Fr(0), Fr(text->GetFragmentCount() - 1)); }
};

TEST_F(CParallelWhole, TypedTextJoinsTheFragmentItIsTypedInto)
{
    Type(P(1), 1, u"123");
    EXPECT_EQ(Chain(), "ab/|x/ c123d/| ef/|");
    Type(P(2), 0, u"Z");
    EXPECT_EQ(Chain(), "ab/|x/ c123d/| Zef/|");
    ExpectWhole();
}

TEST_F(CParallelWhole, DeletingAFragmentsOnlyTextInOneParagraphEmptiesItThere)
{
    // Two fragments share the middle paragraph: "cd" and its mark.
    text->SplitFragment(Fr(1), Positions(0, {5}), Positions(1, {2}));
    ASSERT_EQ(Chain(), "ab/|x/ cd| /| ef/|");
    P(1)->ReplaceText(0, 2, {}, nullptr, 0);
    EXPECT_TRUE(Fr(1)->IsSideEmpty(0));
    EXPECT_EQ(Chain(), "ab/|x/ | /| ef/|");
    ExpectWhole();
}

TEST_F(CParallelWhole, RemovingAParagraphWithARangesEndMovesTheEndBack)
{
    MergeAll();
    ASSERT_EQ(Chain(), "ab/cd/ef/|x/");
    // A second fragment starting inside the last paragraph keeps its own text there.
    text->SplitFragment(Fr(0), Positions(0, {7}), Positions(1, {2}));
    ASSERT_EQ(Chain(), "ab/cd/e|x/ f/|");
    CParagraph* middle = P(1);
    Korv::CPtr<IBlock> removed = Doc(0).GetMainBody()->RemoveChild(middle);
    EXPECT_EQ(Chain(), "ab/e|x/ f/|");
    ExpectWhole();
}

TEST_F(CParallelWhole, RemovingAParagraphHoldingTheEndButNotTheStart)
{
    MergeAll();
    text->SplitFragment(Fr(0), Positions(0, {7}), Positions(1, {2}));
    // Fragment 0 runs from "ab/" to "e" in the last paragraph; the last paragraph goes.
    Korv::CPtr<IBlock> removed = Doc(0).GetMainBody()->RemoveChild(P(2));
    Korv::CPtr<ITextRange> range = Fr(0)->GetStoredRange(0)->Clone();
    EXPECT_EQ(range->GetEnd()->GetParagraph(), P(1));
    EXPECT_EQ(range->GetEnd()->GetOffset(), 3);
    EXPECT_TRUE(Fr(1)->IsSideEmpty(0));
}

TEST_F(CParallelWhole, AParagraphWithoutFragmentJoinsTheTextBeforeItOrAtTheStartTheTextAfterIt)
{
    Korv::CPtr<CParagraph> middle(new CParagraph());
    P(1)->InsertAfter(middle.Get());
    EXPECT_EQ(Chain(), "ab/|x/ cd//| ef/|");
    Korv::CPtr<CParagraph> first(new CParagraph());
    P(0)->InsertBefore(first.Get());
    EXPECT_EQ(Chain(), "/ab/|x/ cd//| ef/|");
    EXPECT_EQ(first->GetObjectAt(fragmentAttributeName, 0), static_cast<IParallelFragment*>(Fr(0)));
    ExpectWhole();
}

TEST_F(CParallelWhole, AnAuxParagraphOpensTheAuxFragmentAtTheEndOnce)
{
    Korv::CPtr<CTestAuxBody> aux(new CTestAuxBody());
    aux->AttachTo(Doc(0));
    Korv::CPtr<CParagraph> note(new CParagraph());
    aux->AppendChild(note.Get());
    ASSERT_EQ(text->GetFragmentCount(), 4);
    EXPECT_EQ(text->GetAuxFragment(), Fr(3));
    EXPECT_EQ(note->GetObjectAt(fragmentAttributeName, 0), static_cast<IParallelFragment*>(Fr(3)));
    Korv::CPtr<CParagraph> second(new CParagraph());
    aux->AppendChild(second.Get());
    EXPECT_EQ(text->GetFragmentCount(), 4);
    EXPECT_EQ(Chain(), "ab/|x/ cd/| ef/| //|");
    ExpectWhole();
    // A main-text paragraph after the main text joins the last main fragment, not the aux one.
    Korv::CPtr<CParagraph> more(new CParagraph());
    P(2)->InsertAfter(more.Get());
    EXPECT_EQ(Chain(), "ab/|x/ cd/| ef//| //|");
    ExpectWhole();
    aux->DetachFrom(Doc(0));
}

TEST_F(CParallelWhole, FormatsAndOtherAttributesCauseNoReaction)
{
    CChainTrace trace;
    text->AddListener(&trace);
    CCharFormat bold;
    bold.Flags = cfBold;
    bold.Mask = cfBold;
    P(1)->SetCharFormat(bold, 0, 2, false, paragraphNotify);
    P(1)->SetData(u"d", 3, 0, 2);
    P(1)->SetString(u"s", u"v", 0, 2);
    P(1)->SetObject(u"o", Fr(0), 0, 2);
    text->RemoveListener(&trace);
    EXPECT_TRUE(trace.trace.empty());
    EXPECT_EQ(Chain(), "ab/|x/ cd/| ef/|");
    ExpectWhole();
}
} // namespace
