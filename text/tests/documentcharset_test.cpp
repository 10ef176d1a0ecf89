// Searching for a character of a set, against a scan of all characters in reading order.
#include "document_helpers.h"

#include "engine/textsearch.h"

#include <gtest/gtest.h>

#include <random>

namespace TextTests
{
namespace
{
struct DocumentCharSet : CRangeDocument
{
    std::u16string all;
    void SetUp() override
    {
        CRangeDocument::SetUp();
        for (Text::CParagraph* p : order)
            all += p->GetTextRef().Std();
    }
    int Scan(const Korv::CUnicodeSet& set, int a, int b, bool backward) const
    {
        for (int i = backward ? b - 1 : a; backward ? i >= a : i < b; i += backward ? -1 : 1)
            if (set.Has(all[static_cast<size_t>(i)]))
                return i;
        return -1;
    }
    int At(const Korv::CPtr<Text::ITextPosition>& position) const
    {
        return position ? Global(position.Get()) : -1;
    }
};

TEST_F(DocumentCharSet, InRangesAgreesWithAScan)
{
    std::mt19937 rng(5);
    const int n = Length();
    for (int round = 0; round < 300; ++round)
    {
        Korv::CUnicodeSet set;
        for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k)
            set.Add(u"aeimn\u2029x"[rng() % 7]);
        int a = static_cast<int>(rng() % (n + 1)), b = static_cast<int>(rng() % (n + 1));
        if (a == b)
            continue;
        if (a > b)
            std::swap(a, b);
        for (bool backward : {false, true})
            EXPECT_EQ(At(doc->FindCharOfSetInRange(set, Pos(a).Get(), Pos(b).Get(),
                                                   backward ? Text::findBackward : 0)),
                      Scan(set, a, b, backward))
                << round << " [" << a << ", " << b << ")" << (backward ? " backward" : "");
    }
}

TEST_F(DocumentCharSet, MarksScopesAndWrongArguments)
{
    Korv::CUnicodeSet marks;
    marks.Add(u'\u2029');
    // Over two paragraphs: the first one's mark forward, the last mark inside the range backward.
    EXPECT_EQ(At(doc->FindCharOfSetInRange(marks, Pos(1).Get(), Pos(11).Get(), 0)), 4);
    EXPECT_EQ(At(doc->FindCharOfSetInRange(marks, Pos(1).Get(), Pos(11).Get(), Text::findBackward)), 8);
    EXPECT_THROW(doc->FindCharOfSetInRange(marks, Pos(3).Get(), Pos(3).Get(), 0), Korv::CInternalError);
    EXPECT_THROW(doc->FindCharOfSetInRange(marks, Pos(4).Get(), Pos(3).Get(), 0), Korv::CInternalError);
    EXPECT_THROW(doc->FindCharOfSetInRange(Korv::CUnicodeSet(), Pos(0).Get(), Pos(3).Get(), 0),
                 Korv::CInternalError);
    EXPECT_THROW(doc->FindCharOfSet(Korv::CUnicodeSet(), nullptr, 0), Korv::CInternalError);

    Korv::CUnicodeSet letters;
    letters.Add(u'm');
    letters.Add(u'a');
    EXPECT_EQ(At(doc->FindCharOfSet(letters, nullptr, 0)), 0);
    EXPECT_EQ(At(doc->FindCharOfSet(letters, Pos(1).Get(), 0)), 15);
    EXPECT_EQ(At(doc->FindCharOfSet(letters, nullptr, Text::findBackward)), 15);
    // Kept in the main body: nothing after its start, and backward from no position its end.
    EXPECT_EQ(At(doc->FindCharOfSet(letters, Pos(1).Get(), Text::findInBody)), -1);
    EXPECT_EQ(At(doc->FindCharOfSet(letters, nullptr, Text::findInBody | Text::findBackward)), 0);
    // From the scope's end forward there is nothing.
    EXPECT_EQ(At(doc->FindCharOfSet(marks, Pos(Length()).Get(), 0)), -1);
    // Backward, a start at a body's first place stands for the end of the body before it.
    EXPECT_EQ(At(doc->FindCharOfSet(marks, Pos(15).Get(), Text::findBackward | Text::findInBody)), 14);
    EXPECT_EQ(At(doc->FindCharOfSet(marks, Pos(16).Get(), Text::findBackward | Text::findInBody)), -1);
}
} // namespace
} // namespace TextTests
