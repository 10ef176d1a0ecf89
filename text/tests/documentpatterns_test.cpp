// Format and attribute patterns over document ranges: what a range's pattern holds, laying one
// over text across paragraphs and undoing it, comparing two characters, and the ends of runs of
// characters formatted alike.
#include "document_helpers.h"

#include "engine/undoevents.h"

#include <text/style.h>

#include <tuple>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// Takes formatting and named values from one stretch of a document, lays them over another and
// checks both sides character by character. Positions are global offsets that count paragraph
// marks. Signature reads what a single character carries and State gathers this for the whole
// document, so undo and refused calls are checked by comparing two snapshots. The format-run test
// reuses the signatures as its reference scan. Values are stored under one shared attribute name,
// so data and string values sit side by side on the same characters.
const Korv::CUnicodeString name = U(u"N");

struct DocumentPatterns : CRangeDocument
{
    // Mask says which property the format speaks about and Flags gives its setting. Bold(false) is
    // therefore an explicit "not bold", unlike a default format with no bold bit in its mask; the
    // comparison test relies on that difference.
    static CCharFormat Bold(bool on)
    {
        CCharFormat f;
        f.Mask = cfBold;
        f.Flags = on ? cfBold : 0;
        return f;
    }
    // Sorted so that expectations do not depend on the order in which the pattern lists its
    // values. A pattern with nothing under the name gives an empty vector.
    static std::vector<int> DataValues(IAttributePattern* pattern)
    {
        Korv::CArray<int> values;
        pattern->GetDataAttributeValues(values, name);
        std::vector<int> result;
        for (int i = 0; i < values.GetSize(); ++i)
            result.push_back(values[i]);
        std::sort(result.begin(), result.end());
        return result;
    }
    // What a character carries, for comparing with a naive scan and across undo.
    using CSignature = std::tuple<char16_t, CCharFormat, IStyle*, int, std::u16string>;
    // The position must be below Length(), since its offset indexes the paragraph's text. The
    // style is compared by pointer, and GetDataAt yields a single value, so a second value
    // overlapping on the same character does not show here.
    CSignature Signature(int global)
    {
        CPtr<ITextPosition> at = Pos(global);
        auto& engine = CTextPosition::FromInterface(at.Get());
        CParagraph* p = engine.GetParagraphObject();
        const int o = engine.GetOffset();
        return {p->GetTextRef()[o], p->GetOwnCharFormatAt(o), p->GetCharStyleAt(o), p->GetDataAt(name, o),
                p->GetStringAt(name, o).Std()};
    }
    std::vector<CSignature> State()
    {
        std::vector<CSignature> state;
        for (int g = 0; g < Length(); ++g)
            state.push_back(Signature(g));
        return state;
    }
};

// With equal start and end the format comes from the character on the left, while a value counts
// only if both neighbours carry it. At 4, "d" is bold and has 5 but the mark has no value, so the
// result is bold with no values. At 5 there is no character to the left within P1, so "e" answers
// alone.
TEST_F(DocumentPatterns, AnEmptyRangeTakesTheFormatBeforeItAndTheValuesBothNeighboursShare)
{
    doc->SetCharFormat(Bold(true), Pos(1).Get(), Pos(4).Get(), false);
    doc->SetDataAttribute(name, 5, Pos(1).Get(), Pos(4).Get()); // "bcd" of P0
    struct
    {
        int at;
        bool bold;
        std::vector<int> values;
    } cases[] = {
        {2, true, {5}}, // between "b" and "c"
        {4, true, {}},  // after "d": its mark carries no value
        {1, false, {}}, // after "a", before "b"
        {5, false, {}}, // offset 0 of P1: "e" alone
    };
    for (const auto& c : cases)
    {
        CPtr<IAttributePattern> pattern =
            doc->CreateAttributePattern(Pos(c.at).Get(), Pos(c.at).Get(), false);
        ASSERT_TRUE(pattern) << c.at;
        EXPECT_EQ((pattern->GetCharFormat().Flags & cfBold) != 0, c.bold) << c.at;
        EXPECT_EQ(DataValues(pattern.Get()), c.values) << c.at;
    }
    // The first character of a paragraph, not the previous paragraph's mark.
    doc->SetDataAttribute(name, 8, Pos(5).Get(), Pos(6).Get());
    // Position 5 lies between P0's mark and "e". Had the mark, which has no value, counted as a
    // neighbour, nothing would be shared and the 8 would be lost.
    EXPECT_EQ(DataValues(doc->CreateAttributePattern(Pos(5).Get(), Pos(5).Get(), false).Get()),
              (std::vector<int>{8}));
}

TEST_F(DocumentPatterns, CommonModeKeepsSharedValuesUnionModeEveryValueAcrossParagraphs)
{
    doc->SetDataAttribute(name, 1, Pos(3).Get(), Pos(5).Get()); // "d" and P0's mark
    doc->SetDataAttribute(name, 2, Pos(5).Get(), Pos(6).Get()); // "e"
    doc->SetCharFormat(Bold(true), Pos(5).Get(), Pos(6).Get(), false);
    // The range [3, 6) holds "d", P0's mark and "e" with the values 1, 1 and 2. No value is on all
    // three, so common mode gives none, while union mode gives 1 and 2.
    CPtr<IAttributePattern> common = doc->CreateAttributePattern(Pos(3).Get(), Pos(6).Get(), false);
    CPtr<IAttributePattern> all = doc->CreateAttributePattern(Pos(3).Get(), Pos(6).Get(), true);
    EXPECT_EQ(DataValues(common.Get()), std::vector<int>{});
    EXPECT_EQ(DataValues(all.Get()), (std::vector<int>{1, 2}));
    // Common mode takes the first character's format: "d" is not bold, "e" is.
    EXPECT_FALSE(common->GetCharFormat().Flags & cfBold);
    EXPECT_TRUE(doc->CreateAttributePattern(Pos(5).Get(), Pos(9).Get(), false)->GetCharFormat().Flags &
                cfBold);
    // Without "e" the two remaining characters both carry 1, so common mode keeps it even though
    // one of them is a paragraph mark.
    EXPECT_EQ(DataValues(doc->CreateAttributePattern(Pos(3).Get(), Pos(5).Get(), false).Get()),
              std::vector<int>{1});
    EXPECT_THROW(doc->CreateAttributePattern(nullptr, Pos(1).Get(), false), Korv::CInternalError);
}

TEST_F(DocumentPatterns, AppliedPatternCoversEveryPieceAndUndoRestoresEveryParagraph)
{
    IStyle* strong = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Strong");
    doc->SetCharStyle(strong, Pos(0).Get(), Pos(1).Get());
    doc->SetCharFormat(Bold(true), Pos(0).Get(), Pos(1).Get(), false);
    doc->SetDataAttribute(name, 4, Pos(0).Get(), Pos(1).Get());
    doc->SetStringAttribute(name, U(u"s"), Pos(0).Get(), Pos(1).Get());
    doc->SetDataAttribute(name, 6, Pos(6).Get(), Pos(8).Get());
    CPtr<IAttributePattern> pattern = doc->GetAttributePatternAt(Pos(0).Get());
    // Taken after the source character is set up and before the receiver is attached, so undo has
    // to lead back to this formatted state and not to plain text.
    const std::vector<CSignature> before = State();

    CKeepingReceiver* receiver = new CKeepingReceiver();
    document->SetUndoReceiver(receiver);
    // One listener per main body paragraph. They live on the stack, so they are removed before the
    // test ends, and before the undo, so the traces show only what applying the pattern reported.
    CParagraphTrace trace[3];
    for (int i = 0; i < 3; ++i)
        order[i]->AddListener(&trace[i]);
    // The range [2, 11) splits into [2, 5) of P0, [5, 9) of P1 and [9, 11) of P2. That makes three
    // pieces, hence at least three undo events and a notification in each of the three paragraphs.
    doc->ApplyAttributePattern(pattern.Get(), Pos(2).Get(), Pos(11).Get()); // "cd", P1, "hi"
    for (int i = 0; i < 3; ++i)
        order[i]->RemoveListener(&trace[i]);
    ASSERT_GE(receiver->events.size(), 3u); // at least the pattern event of each piece
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(trace[i].trace.empty()) << i;
    for (int g = 0; g < Length(); ++g)
    {
        // Character 0 is the pattern's source and had these attributes from the start, so it is
        // expected to match along with the covered range.
        const bool inside = g >= 2 && g < 11;
        const CSignature s = Signature(g);
        EXPECT_EQ(std::get<2>(s) == strong, inside || g == 0) << g;
        EXPECT_EQ((std::get<1>(s).Flags & cfBold) != 0, inside || g == 0) << g;
        EXPECT_EQ(std::get<4>(s), inside || g == 0 ? u"s" : u"") << g;
    }
    // Values already on the text stay: "fg" keep their 6 beside the added 4.
    EXPECT_TRUE(doc->FindDataRunInRange(name, 6, Range(0, Length()).Get()));
    // Detached before replaying, so the changes made by the undo are not recorded into the
    // receiver being replayed. The returned pointer keeps the receiver alive while the raw one is
    // used.
    CPtr<IUndoReceiver> kept = document->DetachUndoReceiver();
    receiver->UndoAll();
    EXPECT_EQ(State(), before);
}

TEST_F(DocumentPatterns, PatternsAreRefusedByOtherDocumentsAndFormatPatternsCopyStyleAndFormat)
{
    CParagraphDocument other;
    other.Add(u"xy");
    CPtr<IAttributePattern> foreign =
        other.document->CreateAttributePattern(other.At(other.body->GetFirstParagraph(), 0).Get(),
                                               other.At(other.body->GetFirstParagraph(), 1).Get(), false);
    const std::vector<CSignature> before = State();
    // The refusal has to come before any change: the snapshot compared next would show a partly
    // applied pattern.
    EXPECT_THROW(doc->ApplyAttributePattern(foreign.Get(), Pos(0).Get(), Pos(3).Get()), Korv::CInternalError);
    EXPECT_EQ(State(), before);
    EXPECT_THROW(doc->ApplyAttributePattern(nullptr, Pos(0).Get(), Pos(3).Get()), Korv::CInternalError);

    IStyle* strong = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Strong");
    doc->SetCharStyle(strong, Pos(5).Get(), Pos(6).Get());
    doc->SetCharFormat(Bold(true), Pos(5).Get(), Pos(6).Get(), false);
    // An empty range reads the character before it; a range its first character.
    CPtr<IFormatPattern> format = doc->GetFormatPattern(Pos(6).Get(), Pos(6).Get());
    // Position 6 is just after "e", so the empty range reads the style from "e" and not from the
    // unstyled "f".
    EXPECT_EQ(format->GetStyle(), strong);
    EXPECT_EQ(doc->GetFormatPattern(Pos(5).Get(), Pos(9).Get())->GetStyle(), strong);
    // At the start of P1 there is no earlier character in the paragraph, so the empty range falls
    // back to "e", the one that follows.
    EXPECT_EQ(doc->GetFormatPattern(Pos(5).Get(), Pos(5).Get())->GetStyle(), strong);
    doc->ApplyFormatPattern(format.Get(), Pos(8).Get(), Pos(10).Get()); // P1's mark, "h"
    for (int g : {8, 9})
    {
        EXPECT_EQ(doc->GetCharStyle(Pos(g).Get()), strong) << g;
        EXPECT_TRUE(doc->GetCharFormat(Pos(g).Get(), false).Flags & cfBold) << g;
    }
    // The end is exclusive: [8, 10) stops before "i", which stays without a style.
    EXPECT_EQ(doc->GetCharStyle(Pos(10).Get()), nullptr);
    // A pattern without a style leaves the styles alone.
    CPtr<IFormatPattern> plain = doc->GetFormatPattern(Pos(0).Get(), Pos(1).Get());
    doc->ApplyFormatPattern(plain.Get(), Pos(8).Get(), Pos(9).Get());
    EXPECT_EQ(doc->GetCharStyle(Pos(8).Get()), strong);
    EXPECT_THROW(doc->ApplyFormatPattern(nullptr, Pos(0).Get(), Pos(1).Get()), Korv::CInternalError);
}

// Neither character has bold of its own; it comes from the styles. Without resolving styles the
// difference is the style alone and bold is absent from the mask. With it, bold appears on both
// sides, on for the first and explicitly off for the second.
TEST_F(DocumentPatterns, CompareFormattingOfCharactersThatDifferOnlyInStyle)
{
    IStyle* a = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"A");
    IStyle* b = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"B");
    a->SetCharFormat(Bold(true));
    b->SetCharFormat(Bold(false));
    doc->SetCharStyle(a, Pos(0).Get(), Pos(1).Get());
    doc->SetCharStyle(b, Pos(6).Get(), Pos(7).Get());
    CPtr<IDiffAttributePattern> plain = doc->CompareFormatting(Pos(0).Get(), Pos(6).Get(), false);
    EXPECT_EQ(plain->GetFirstOnly()->GetStyle(), a);
    EXPECT_EQ(plain->GetSecondOnly()->GetStyle(), b);
    EXPECT_FALSE(plain->GetFirstOnly()->GetCharFormat().Mask & cfBold);
    CPtr<IDiffAttributePattern> styled = doc->CompareFormatting(Pos(0).Get(), Pos(6).Get(), true);
    EXPECT_TRUE(styled->GetFirstOnly()->GetCharFormat().Mask & cfBold);
    EXPECT_TRUE(styled->GetFirstOnly()->GetCharFormat().Flags & cfBold);
    EXPECT_TRUE(styled->GetSecondOnly()->GetCharFormat().Mask & cfBold);
    // Length() is a valid position but has no character after it to compare, so the call is
    // refused.
    EXPECT_THROW(doc->CompareFormatting(Pos(0).Get(), Pos(Length()).Get(), false), Korv::CInternalError);
    EXPECT_THROW(doc->CompareFormatting(nullptr, Pos(0).Get(), false), Korv::CInternalError);
}

// The three attributes change at 2, 3, 6, 7 and 10, so the runs end there and at 18. With bit 1
// set a run also stops at a paragraph's end: from 10 the end is 18 without the bit, across P2's
// mark into the aux body, and 15 with it.
TEST_F(DocumentPatterns, FormatRunEndsMatchANaiveScan)
{
    doc->SetCharFormat(Bold(true), Pos(2).Get(), Pos(7).Get(), false);
    doc->SetDataAttribute(name, 3, Pos(3).Get(), Pos(10).Get());
    doc->SetStringAttribute(name, U(u"t"), Pos(6).Get(), Pos(7).Get());
    const int length = Length();
    // Adds up paragraph lengths until the sum passes g, which gives the exclusive end of the
    // paragraph holding it: 4 gives 5, and 5 gives 9.
    auto paragraphEnd = [&](int g)
    {
        int end = 0;
        for (CParagraph* p : order)
            if ((end += p->GetLength()) > g)
                return end;
        return end;
    };
    for (int flags : {0, 1})
        for (int g = 0; g < length; ++g)
        {
            // Only the formatting counts, not the characters themselves.
            int naive = g + 1;
            auto alike = [&](int h)
            {
                auto x = Signature(h), y = Signature(g);
                std::get<0>(x) = std::get<0>(y);
                return x == y;
            };
            // The paragraph check comes into play only once the scan reaches the border, so a run
            // that ends earlier is unaffected. From 3 with the bit set it stops at 5, although "e"
            // is formatted like "d".
            while (naive < length && alike(naive) && !((flags & 1) && naive == paragraphEnd(g)))
                ++naive;
            CPtr<ITextPosition> end = doc->FindFormatRunEnd(Pos(g).Get(), flags);
            ASSERT_TRUE(end) << g;
            EXPECT_EQ(Global(end.Get()), naive) << "from " << g << " flags " << flags;
        }
    EXPECT_EQ(doc->FindFormatRunEnd(Pos(length).Get(), 0), nullptr);
    // A null start means the beginning of the document, where "ab" is the first run and ends at 2.
    EXPECT_EQ(Global(doc->FindFormatRunEnd(nullptr, 0).Get()), 2);
}
} // namespace
