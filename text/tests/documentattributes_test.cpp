// Named attributes over document ranges, and undo of every change made through the document:
// random edits of formats, styles and values across paragraphs, undone in reverse, give back the
// starting paragraphs exactly.
#include "document_helpers.h"

#include "engine/patternundo.h"
#include "engine/undoevents.h"

#include <text/style.h>

#include <random>
#include <tuple>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
const Korv::CUnicodeString name = U(u"N");

// Global indexes in this document, marks included: P0 has 0 to 4, P1 has 5 to 8, P2 has 9 to 14
// and A0 has 15 to 17. The length is therefore 18, and 4, 8, 14 and 17 are the marks.
struct DocumentAttributes : CRangeDocument
{
};

TEST_F(DocumentAttributes, SetIsExclusiveAddOverlaps)
{
    doc->SetDataAttribute(name, 7, Pos(0).Get(), Pos(10).Get());
    // [2, 6) runs over P0's mark into the first character of P1, so the change has to be split
    // between two paragraphs.
    doc->SetDataAttribute(name, 5, Pos(2).Get(), Pos(6).Get());
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(doc->GetDataAttribute(name, Pos(g).Get()), g >= 2 && g < 6 ? 5 : 7) << g;
    EXPECT_EQ(doc->FindDataRunInRange(name, 7, Range(6, 7).Get()).IsNull(), false);

    doc->SetDataAttribute(name, 7, Pos(0).Get(), Pos(10).Get());
    // Unlike Set, this leaves the 7 in place below. Reading gives the value added last, so the
    // loop sees the same numbers as before, and the search for 7 afterwards tells the two apart.
    doc->AddDataAttribute(name, 5, Pos(2).Get(), Pos(6).Get());
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(doc->GetDataAttribute(name, Pos(g).Get()), g >= 2 && g < 6 ? 5 : 7) << g;
    // 7 still covers all ten characters.
    EXPECT_EQ(Span(doc->FindDataRunInRange(name, 7, Range(3, 4).Get()).Get()), std::pair(0, 10));

    // The empty value removes every value of the name; names differ by case.
    doc->AddDataAttribute(name, 0, Pos(1).Get(), Pos(8).Get());
    EXPECT_EQ(doc->GetDataAttribute(name, Pos(4).Get()), 0);
    // The removal covered [1, 8), so 8, P1's mark, is the first place that keeps its value.
    EXPECT_EQ(doc->GetDataAttribute(name, Pos(8).Get()), 7);
    EXPECT_EQ(doc->GetDataAttribute(U(u"n"), Pos(8).Get()), 0);

    doc->SetStringAttribute(name, U(u"s"), Pos(3).Get(), Pos(12).Get());
    EXPECT_EQ(doc->GetStringAttribute(name, Pos(11).Get()), U(u"s"));
    doc->SetStringAttribute(name, U(u""), Pos(3).Get(), Pos(12).Get());
    EXPECT_EQ(doc->GetStringAttribute(name, Pos(11).Get()), U(u""));

    CPtr<Korv::IObject> object(new Korv::IObject());
    // Places 15 and 16 are the two letters of the aux body, so attributes work there as in the
    // main body.
    doc->AddObjectAttribute(name, object.Get(), Pos(15).Get(), Pos(17).Get());
    EXPECT_EQ(doc->GetObjectAttribute(name, Pos(16).Get()), object.Get());
    EXPECT_EQ(doc->GetObjectAttributeDirect(name, Pos(15).Get()), object.Get());
    // A null object removes the name's values. The range goes to the end of the document and so
    // takes in the aux body.
    doc->SetObjectAttribute(name, nullptr, Pos(0).Get(), Pos(Length()).Get());
    EXPECT_EQ(object->RefCount(), 1); // the strips gave their references back

    // The place after the last mark can end a range, as above, but no character stands there to be
    // asked for a value.
    EXPECT_THROW(doc->GetDataAttribute(name, Pos(Length()).Get()), Korv::CInternalError);
    EXPECT_THROW(doc->GetDataAttribute(name, nullptr), Korv::CInternalError);
    EXPECT_THROW(doc->SetDataAttribute(name, 1, Pos(0).Get(), nullptr), Korv::CInternalError);
}

TEST_F(DocumentAttributes, OneEventAndOneNoticePerParagraphPiece)
{
    // The document holds the reference once the receiver is set, so the plain pointer stays good
    // until TearDown detaches it.
    CKeepingReceiver* receiver = new CKeepingReceiver();
    document->SetUndoReceiver(receiver);
    CParagraphTrace trace[3];
    for (int i = 0; i < 3; ++i)
        order[i]->AddListener(&trace[i]);
    // [2, offset 0 of P2): P2 is not touched.
    doc->SetDataAttribute(name, 3, Pos(2).Get(), Pos(9).Get());
    doc->AddStringAttribute(name, U(u"x"), Pos(2).Get(), Pos(12).Get());
    // Start and end are the same place, so this must give neither an event nor a notice.
    doc->SetDataAttribute(name, 3, Pos(4).Get(), Pos(4).Get());
    // Two events for the data on P0 and P1, three for the string on P0, P1 and P2, none for the
    // empty range.
    EXPECT_EQ(receiver->events.size(), 5u);
    EXPECT_EQ(trace[0].trace, (std::vector<std::string>{"data 2 5", "string 2 5"}));
    EXPECT_EQ(trace[1].trace, (std::vector<std::string>{"data 0 4", "string 0 4"}));
    // P2 starts at 9, so a range ending at 12 covers its offsets 0 to 3.
    EXPECT_EQ(trace[2].trace, (std::vector<std::string>{"string 0 3"}));
    // The traces are locals and die before the paragraphs do, so they have to be taken off first.
    for (int i = 0; i < 3; ++i)
        order[i]->RemoveListener(&trace[i]);
    EXPECT_EQ(doc->GetDataAttribute(name, Pos(4).Get()), 3); // P0's mark
}

TEST_F(DocumentAttributes, RangesInOrJustPastOneParagraphTouchOnlyTheirPieces)
{
    // p0 "abcd" + mark (5), p1 "efg" + mark (4), p2 "hijkl" + mark (6). A place is a paragraph
    // and an offset as given, not normalized: (p0, 5) is p0's end, (p1, 0) the same place forward.
    struct CCase
    {
        int startParagraph, startOffset, endParagraph, endOffset;
        std::vector<std::string> expected[3];
    };
    const CCase cases[] = {
        {0, 1, 0, 3, {{"data 1 3", "format changed 1 3"}, {}, {}}},
        {0, 2, 0, 5, {{"data 2 5", "format changed 2 5"}, {}, {}}},
        {0, 2, 1, 0, {{"data 2 5", "format changed 2 5"}, {}, {}}},
        {0, 4, 1, 0, {{"data 4 5", "format changed 4 5"}, {}, {}}},
        {0, 3, 0, 1, {{}, {}, {}}}, // a start after the end covers nothing
        {0, 5, 1, 2, {{}, {"data 0 2", "format changed 0 2"}, {}}},
        {1, 0, 2, 0, {{}, {"data 0 4", "format changed 0 4"}, {}}},
        {0, 3, 1, 1, {{"data 3 5", "format changed 3 5"}, {"data 0 1", "format changed 0 1"}, {}}},
        {1, 3, 2, 2, {{}, {"data 3 4", "format changed 3 4"}, {"data 0 2", "format changed 0 2"}}},
    };
    Text::CCharFormat bold;
    bold.Flags = bold.Mask = Text::cfBold;
    int value = 0;
    for (const CCase& c : cases)
    {
        // New traces for every case, so no notice from an earlier one is counted.
        CParagraphTrace trace[3];
        for (int i = 0; i < 3; ++i)
            order[static_cast<size_t>(i)]->AddListener(&trace[i]);
        // Built directly and not through Pos, which could not name every place wanted here: global
        // index 5 gives (p1, 0), never (p0, 5).
        const CPtr<ITextPosition> start(new CTextPosition(order[static_cast<size_t>(c.startParagraph)], c.startOffset));
        const CPtr<ITextPosition> end(new CTextPosition(order[static_cast<size_t>(c.endParagraph)], c.endOffset));
        // A new value for each case, so that no case sets what an earlier one left behind and
        // passes in silence.
        doc->AddDataAttribute(name, ++value, start.Get(), end.Get());
        // The mask keeps the bold bit while the flag flips, so the first case turns bold off, the
        // second on, and so forth.
        bold.Flags ^= Text::cfBold; // a change each time
        doc->ChangeCharFormat(bold, start.Get(), end.Get());
        for (int i = 0; i < 3; ++i)
        {
            order[static_cast<size_t>(i)]->RemoveListener(&trace[i]);
            EXPECT_EQ(trace[i].trace, c.expected[i])
                << "(" << c.startParagraph << ", " << c.startOffset << ") to (" << c.endParagraph << ", "
                << c.endOffset << "), paragraph " << i;
        }
    }
}

TEST_F(DocumentAttributes, UndoOfAnAddTakesTheAddedValueAway)
{
    // Set before the receiver comes, so undoing everything must stop at this value and not remove
    // it.
    doc->SetDataAttribute(name, 7, Pos(0).Get(), Pos(5).Get());
    CKeepingReceiver* receiver = new CKeepingReceiver();
    document->SetUndoReceiver(receiver);
    doc->AddDataAttribute(name, 5, Pos(1).Get(), Pos(3).Get());
    // Place 6 is offset 1 of P1, a paragraph that has no values yet.
    doc->AddDataAttribute(U(u"fresh"), 9, Pos(6).Get(), Pos(7).Get());
    ASSERT_EQ(doc->GetDataAttribute(name, Pos(2).Get()), 5);
    // Detached first so that the undo does not record new events into the receiver being played
    // back; the returned pointer keeps the receiver alive meanwhile.
    CPtr<IUndoReceiver> kept = document->DetachUndoReceiver();
    receiver->UndoAll();
    EXPECT_EQ(doc->GetDataAttribute(name, Pos(2).Get()), 7);
    // The 5 must be gone altogether, not merely hidden behind the 7.
    EXPECT_EQ(doc->FindDataRunInRange(name, 5, Range(0, 5).Get()), nullptr);
    // A name the paragraph did not have before is gone again.
    EXPECT_EQ(p1->GetContent().Data.FindStrips(U(u"fresh")), nullptr);
}

TEST_F(DocumentAttributes, UndoKeepsWhichOfTwoStripsOverTheSameCharactersAnswers)
{
    doc->AddDataAttribute(name, 1, Pos(0).Get(), Pos(3).Get());
    doc->AddDataAttribute(name, 2, Pos(0).Get(), Pos(3).Get()); // the later strip answers
    CKeepingReceiver* receiver = new CKeepingReceiver();
    document->SetUndoReceiver(receiver);
    // Touching [0, 3): the strip of 1 joins the new one, which then runs past the strip of 2.
    doc->AddDataAttribute(name, 1, Pos(3).Get(), Pos(5).Get());
    // The strip of 1 now covers [0, 5) and the strip of 2 still [0, 3). Having grown does not let
    // the 1 answer where both lie.
    ASSERT_EQ(doc->GetDataAttribute(name, Pos(0).Get()), 2);
    ASSERT_EQ(doc->GetDataAttribute(name, Pos(3).Get()), 1);
    CPtr<IUndoReceiver> kept = document->DetachUndoReceiver();
    receiver->UndoAll();
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(doc->GetDataAttribute(name, Pos(g).Get()), 2) << g;
    EXPECT_EQ(doc->GetDataAttribute(name, Pos(3).Get()), 0);
}

TEST_F(DocumentAttributes, BlockStyleAndFormatEventsRestoreTheOldValues)
{
    IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"S");
    CKeepingReceiver* receiver = new CKeepingReceiver();
    document->SetUndoReceiver(receiver);
    p0->SetStyle(style);
    p0->SetStyle(style); // the same style: nothing recorded
    CCharFormat bold;
    bold.Mask = bold.Flags = cfBold;
    p0->SetCharFormat(bold);
    CBlockFormat flagged;
    flagged.Mask = flagged.Flags = bfFlag10;
    p0->SetBlockFormat(flagged);
    // One event each for the style, the character format and the block format.
    ASSERT_EQ(receiver->events.size(), 3u);
    EXPECT_TRUE(dynamic_cast<CBlockSetStyleUndoEvent*>(receiver->events[0].Get()));
    EXPECT_TRUE(dynamic_cast<CBlockSetCharFormatUndoEvent*>(receiver->events[1].Get()));
    EXPECT_TRUE(dynamic_cast<CBlockSetBlockFormatUndoEvent*>(receiver->events[2].Get()));
    // Newest first, as an undo has to run. The receiver is still set, so each call adds its redo
    // event at the end of the same list.
    receiver->events[2]->Undo();
    receiver->events[1]->Undo();
    receiver->events[0]->Undo();
    EXPECT_EQ(p0->GetStyle(), nullptr);
    EXPECT_EQ(p0->GetCharFormat(false), CCharFormat());
    EXPECT_EQ(p0->GetBlockFormat(false), CBlockFormat());
    // The undo recorded the redo events, whose undo sets the new values again.
    ASSERT_EQ(receiver->events.size(), 6u);
    // The undo ran over events 2, 1 and 0 and added 3, 4 and 5 in that order, so the last one
    // belongs to the style.
    receiver->events[5]->Undo();
    EXPECT_EQ(p0->GetStyle(), style);

    // A paragraph made with a style records its event while nobody holds it yet; dropping the
    // event must not take the paragraph with it.
    CPtr<CParagraph> made(new CParagraph(doc, style));
    EXPECT_EQ(made->GetStyle(), style);
    receiver->events.clear();
    // The one reference left is the local pointer's own.
    EXPECT_EQ(made->RefCount(), 1);
}

TEST_F(DocumentAttributes, PatternEventPutsThePartBackWithItsAttributes)
{
    doc->SetDataAttribute(name, 4, Pos(1).Get(), Pos(3).Get());
    CKeepingReceiver* receiver = new CKeepingReceiver();
    document->SetUndoReceiver(receiver);
    // [0, 5) is the whole of P0 with its mark.
    RecordApplyAttributePatternUndo(doc, p0, 0, 5);
    // An empty part is refused and leaves no event, as the count of one below confirms.
    EXPECT_THROW(RecordApplyAttributePatternUndo(doc, p0, 2, 2), Korv::CInternalError);
    ASSERT_EQ(receiver->events.size(), 1u);
    CPtr<IUndoEvent> event = receiver->events[0];
    CPtr<IUndoReceiver> kept = document->DetachUndoReceiver();
    // Made without a receiver, so nothing but the saved part can bring the old values back.
    doc->SetDataAttribute(name, 9, Pos(0).Get(), Pos(5).Get());
    event->Undo();
    EXPECT_EQ(p0->GetTextRef(), U(u"abcd\u2029"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p0->GetDataAt(name, i), i >= 1 && i < 3 ? 4 : 0) << i;
}

// Everything the paragraphs hold, strip by strip, for comparing whole states.
using CStrips = std::vector<std::tuple<int, int, std::u16string>>;
// A copy of what one paragraph holds, compared member by member through the defaulted operator.
// Styles are kept as pointers, so an equal style at another address counts as a difference.
struct CParagraphState
{
    std::u16string text;
    std::vector<std::pair<std::u16string, CStrips>> data, strings, objects;
    std::vector<CCharFormat> formats;
    std::vector<IStyle*> styles;
    IStyle* blockStyle;
    CCharFormat blockChar;
    CBlockFormat blockFormat;
    bool operator==(const CParagraphState&) const = default;
};

// Lists each name with its strips in the order the map stores them. Two maps that answer alike but
// split or order their strips differently therefore compare as different. The show function turns
// a value into text, so that maps of numbers, strings and objects give one type.
template <class M, class F> std::vector<std::pair<std::u16string, CStrips>> MapState(const M& map, F show)
{
    std::vector<std::pair<std::u16string, CStrips>> state;
    for (int i = 0; i < map.GetNameCount(); ++i)
    {
        CStrips strips;
        const auto& array = map.GetStripsAt(i);
        for (int k = 0; k < array.GetStripCount(); ++k)
        {
            int b, e;
            const auto& v = array.GetStrip(k, b, e);
            strips.emplace_back(b, e, show(v));
        }
        state.emplace_back(map.GetName(i).Std(), strips);
    }
    return state;
}

std::vector<CParagraphState> StateOf(const std::vector<CParagraph*>& paragraphs)
{
    std::vector<CParagraphState> state;
    for (CParagraph* p : paragraphs)
    {
        CParagraphState s;
        const CParagraphContent& c = p->GetContent();
        s.text = c.Text.Std();
        // The random edits use the values 0 to 2, which become the digits "0" to "2".
        s.data = MapState(c.Data, [](int v) { return std::u16string(1, char16_t(u'0' + v)); });
        s.strings = MapState(c.Strings, [](const Korv::CUnicodeString& v) { return v.Std(); });
        // An object is shown by its address modulo 65521, which always fits into one 16-bit
        // character.
        s.objects =
            MapState(c.Objects, [](const CNamedCollectionRef& v)
                     { return std::u16string(1, char16_t(reinterpret_cast<uintptr_t>(v.Get()) % 65521)); });
        // Runs over the mark too, since the length counts it, so a format left on the mark shows
        // up.
        for (int i = 0; i < p->GetLength(); ++i)
        {
            s.formats.push_back(p->GetOwnCharFormatAt(i));
            s.styles.push_back(p->GetCharStyleAt(i));
        }
        s.blockStyle = p->GetStyle();
        s.blockChar = p->GetCharFormat(false);
        s.blockFormat = p->GetBlockFormat(false);
        state.push_back(s);
    }
    return state;
}

TEST_F(DocumentAttributes, RandomEditsUndoneInReverseGiveBackTheStart)
{
    IStyle* plain = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Plain");
    IStyle* strong = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Strong");
    CCharFormat off, on;
    off.Mask = on.Mask = cfBold;
    on.Flags = cfBold;
    // The two styles differ just in bold, switched off by one and on by the other, so a wrong
    // style shows in the formats.
    plain->SetCharFormat(off);
    strong->SetCharFormat(on);
    CPtr<Korv::IObject> objects[2] = {CPtr<Korv::IObject>(new Korv::IObject()),
                                      CPtr<Korv::IObject>(new Korv::IObject())};
    const Korv::CUnicodeString names[2] = {U(u"A"), U(u"B")};
    // A fixed seed gives the same edits on every run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(18);
    // Gives a number from 0 to n - 1; n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    // The document is not reset between rounds. Each ends with its edits redone, so later rounds
    // start from ever more tangled strips.
    for (int round = 0; round < 150; ++round)
    {
        // Some values before the receiver comes, so undo meets old strips too.
        doc->SetDataAttribute(names[0], 1, Pos(1).Get(), Pos(7).Get());
        doc->AddStringAttribute(names[1], U(u"s"), Pos(3).Get(), Pos(11).Get());
        const std::vector<CParagraphState> start = StateOf(order);
        CKeepingReceiver* receiver = new CKeepingReceiver();
        document->SetUndoReceiver(receiver);
        for (int step = 0; step < 12; ++step)
        {
            // One more than the length lets a range end after the last mark; two equal picks give
            // an empty range.
            int a = pick(Length() + 1), b = pick(Length() + 1);
            if (a > b)
                std::swap(a, b);
            CPtr<ITextPosition> s = Pos(a), e = Pos(b);
            const Korv::CUnicodeString& n = names[pick(2)];
            CCharFormat format;
            // Bold is always in the mask, size and italic by chance. The flags are picked
            // separately, so italic may be set in them while the mask leaves it out.
            format.Mask = cfBold | (pick(2) ? cfSize : 0) | (pick(2) ? cfItalic : 0);
            format.Flags = (pick(2) ? cfBold : 0) | (pick(2) ? cfItalic : 0);
            format.Size = {3, 8 + pick(3)};
            CBlockFormat block;
            block.Mask = bfAlignment | bfFlag10;
            block.Alignment = pick(3);
            block.Flags = pick(2) ? bfFlag10 : 0;
            IStyle* styles[3] = {nullptr, plain, strong};
            switch (pick(10))
            {
            case 0:
                doc->SetCharFormat(format, s.Get(), e.Get(), pick(2));
                break;
            case 1:
                doc->ChangeCharFormat(format, s.Get(), e.Get());
                break;
            case 2:
                doc->SetCharStyle(styles[pick(3)], s.Get(), e.Get());
                break;
            case 3:
                doc->SetBlockFormat(block, s.Get(), e.Get(), pick(2));
                break;
            case 4:
                // One pick in three is 0, the value that removes, so strips are cut away as well
                // as added.
                doc->SetDataAttribute(n, pick(3), s.Get(), e.Get());
                break;
            case 5:
                doc->AddDataAttribute(n, pick(3), s.Get(), e.Get());
                break;
            case 6:
                doc->SetStringAttribute(n, pick(2) ? U(u"x") : U(u""), s.Get(), e.Get());
                break;
            case 7:
                doc->AddStringAttribute(n, pick(2) ? U(u"y") : U(u"z"), s.Get(), e.Get());
                break;
            case 8:
                // One time in three the object is null, which removes the name's objects from the
                // range.
                doc->SetObjectAttribute(n, pick(3) ? objects[pick(2)].Get() : nullptr, s.Get(), e.Get());
                break;
            default:
                doc->AddObjectAttribute(n, objects[pick(2)].Get(), s.Get(), e.Get());
                break;
            }
        }
        const std::vector<CParagraphState> edited = StateOf(order);
        // Undoing with a receiver set records the redo events, which give the edits back.
        CPtr<IUndoReceiver> kept = document->DetachUndoReceiver();
        // A second receiver collects what the undo does, apart from the events being undone.
        CKeepingReceiver* redo = new CKeepingReceiver();
        document->SetUndoReceiver(redo);
        receiver->UndoAll();
        // An ASSERT, because every later round would start from the wrong state after a failure.
        ASSERT_EQ(StateOf(order), start) << "round " << round;
        CPtr<IUndoReceiver> keptRedo = document->DetachUndoReceiver();
        // No receiver is set now, so playing the redo events back records nothing further.
        redo->UndoAll();
        ASSERT_EQ(StateOf(order), edited) << "round " << round;
    }
}
} // namespace
