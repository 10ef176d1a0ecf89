// The paragraph's text, attribute values, anchors, formats, undo events and notifications.
#include "paragraph_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/bodyimpl.h"

#include <gtest/gtest.h>

#include <random>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// Checks what a paragraph holds and reports: its text, attribute strips, formats, undo events and
// notifications. A typical test fills a paragraph with Add before it installs a receiver, so the
// set-up edits leave no events behind, and it detaches the receiver again before undoing what was
// kept. The long random test makes the same edits on the engine and on a plain model. There CCells
// follows strips by identity, CModelParagraph combines them with text and fonts, and Snapshot and
// View reduce the two sides to per-character values that can be compared.
const Korv::CUnicodeString d = u"d";
const Korv::CUnicodeString s = u"s";
const Korv::CUnicodeString o = u"o";

struct Paragraph : testing::Test, CParagraphDocument
{
    // Created with the fixture but not installed: a test that wants events passes it to
    // SetUndoReceiver itself, after its set-up edits.
    CPtr<CKeepingReceiver> receiver{new CKeepingReceiver()};
};

TEST_F(Paragraph, HoldsItsMarkAndReadsSpecialCharactersAsSpaces)
{
    CPtr<CParagraph> fresh(new CParagraph());
    // The mark counts as a character, so an empty paragraph has length 1 and its last valid index
    // is 0.
    EXPECT_EQ(fresh->GetLength(), 1);
    EXPECT_EQ(fresh->GetCharAt(0, 0), paragraphMark);
    EXPECT_EQ(fresh->GetCharAt(0, 1), u' ');

    CParagraph* p = Add(u"a\uFFFCb");
    // Four characters: a, U+FFFC, b and the mark. With flag 0 they come back as stored; with flag
    // 1 both the object character and the mark turn into spaces.
    EXPECT_EQ(p->GetText(0, 4, 0), U(u"a\uFFFCb\u2029"));
    EXPECT_EQ(p->GetText(0, 4, 1), U(u"a b "));
    EXPECT_EQ(p->GetText(1, 1, 0), U(u""));
    // An empty range is accepted at 1 but refused at 4: the start must be the index of an existing
    // character, here 0 to 3, even when nothing is read.
    EXPECT_THROW(p->GetText(4, 4, 0), Korv::CInternalError);
    EXPECT_THROW(p->GetCharAt(4, 0), Korv::CInternalError);
    CPtr<CParagraph> child(new CParagraph());
    // A paragraph is a leaf of the block tree and refuses children.
    EXPECT_THROW(p->AppendChild(child.Get()), Korv::CInternalError);
}

TEST_F(Paragraph, ReplacementKeepsTheMarkAndRecordsOnlyRealChanges)
{
    // The stored text is "ab" plus the mark, so the mark sits at index 2 and the range 2 to 3
    // below covers exactly it.
    CParagraph* p = Add(u"ab");
    document->SetUndoReceiver(receiver.Get());
    CParagraphTrace first, second;
    p->AddListener(&first);
    p->AddListener(&second);

    p->ReplaceText(2, 3, u"c", nullptr, 0); // the end is pulled back before the mark
    EXPECT_EQ(p->GetTextRef(), U(u"abc\u2029"));
    // An empty range replaced by empty text changes nothing: it leaves no undo event, and the
    // expected trace has no line for it either.
    p->ReplaceText(1, 1, u"", nullptr, 0);
    EXPECT_EQ(receiver->events.size(), 1u);
    // The trace throws only on a notice that carries a new length, which is the one sent after a
    // replacement. ReplaceText must absorb that exception, since nothing here catches it.
    first.throwOnReplaced = true; // a failing listener does not keep the next one uninformed
    p->ReplaceText(0, 2, u"", nullptr, 0);
    EXPECT_EQ(p->GetTextRef(), U(u"c\u2029"));
    EXPECT_EQ(receiver->events.size(), 2u);
    const std::vector<std::string> expected{"before 2 2", "replaced 2 2 1", "before 0 2", "replaced 0 2 0"};
    EXPECT_EQ(second.trace, expected);
    // The failing listener has the full trace too, because Log stores its line before it throws.
    EXPECT_EQ(first.trace, expected);
    // Replacing the mark needs the flag and a new mark.
    EXPECT_THROW(p->ReplaceText(0, 2, u"x", nullptr, paragraphWithMark), Korv::CInternalError);
    // The refused call left the text as it was, so the check on the mark comes before any change
    // to it.
    EXPECT_EQ(p->GetTextRef(), U(u"c\u2029"));
    p->RemoveListener(&first);
    // Both listeners are locals of this test and must be taken off before they go out of scope, as
    // the paragraph may outlive them.
    p->RemoveListener(&second);
}

// Writes the paragraph's state at each undo event, and each notification, into one trace.
class COrderReceiver : public IUndoReceiver, public CParagraphTrace
{
public:
    // Must be set before the receiver is installed, because AddEvent reads the paragraph through
    // it without a null check.
    CParagraph* paragraph = nullptr;
    void OnSourceDestroyed() override {}
    void AddEvent(IUndoEvent*) override
    {
        // Reads the paragraph at the moment the event arrives. The line therefore shows whether
        // the event was recorded before or after the change, which the event itself would not
        // tell.
        trace.push_back("undo " + paragraph->GetTextRef().ToUtf8() + " " +
                        std::to_string(paragraph->GetDataAt(d, 0)));
    }
};

TEST_F(Paragraph, EachChangeRecordsItsUndoEventBeforeItChangesAndNotifiesAfter)
{
    CParagraph* p = Add(u"ab");
    CPtr<COrderReceiver> order(new COrderReceiver());
    // One object serves as receiver and as listener, so undo events and notifications land in a
    // single trace in the order they happen.
    order->paragraph = p;
    document->SetUndoReceiver(order.Get());
    p->AddListener(static_cast<IParagraphNotification*>(order.Get()));
    p->ReplaceText(0, 1, u"x", nullptr, 0);
    p->SetData(d, 3, 0, 2);
    // The character has no style and null is set, yet the expected trace still shows an event and
    // a notice: setting a style is not skipped for being equal. The notice is asked for with
    // paragraphNotify.
    p->SetCharStyle(nullptr, 0, 1, paragraphNotify);
    // Each undo line shows the state before its own edit. The second still reads data 0 because
    // SetData has not yet written 3; the third reads 3 because that edit is complete by then.
    const std::vector<std::string> expected{"undo ab\u2029 0", "before 0 1", "replaced 0 1 1",
                                            "undo xb\u2029 0", "data 0 2",
                                            "undo xb\u2029 3", "style 0 1"};
    EXPECT_EQ(order->trace, expected);
    p->RemoveListener(static_cast<IParagraphNotification*>(order.Get()));
}

TEST_F(Paragraph, InsertedTextCarriesAValueOnlyStrictlyInsideItsRun)
{
    struct Case
    {
        int at;
        int expected;
    } cases[] = {{1, 0}, {2, 5}, {3, 5}, {4, 0}};
    // The value covers characters 1 to 3. Inserting at 2 or 3 lands between two characters of the
    // strip and takes 5; inserting at 1 or 4 lands on an edge and takes nothing.
    for (const Case& c : cases)
    {
        CParagraph* p = Add(u"abcde");
        p->SetData(d, 5, 1, 4);
        // The font covers the whole paragraph, mark included, so each insertion point lies inside
        // its run. The new character still has no font: own formats, unlike attribute values, are
        // not inherited by inserted text.
        p->SetOwnCharFormat(CCharFormat{u"Arial", {}, 0, 0, 0, cfFontName}, 0, 6, 0);
        p->ReplaceText(c.at, c.at, u"X", nullptr, 0);
        EXPECT_EQ(p->GetDataAt(d, c.at), c.expected) << c.at;
        EXPECT_TRUE(p->GetCharFormatAt(c.at, false).FontName.IsEmpty());
    }
}

TEST_F(Paragraph, SetReplacesWhileAddOverlays)
{
    CParagraph* p = Add(u"abcdef");
    p->SetData(d, 1, 0, 4);
    p->SetData(d, 2, 2, 6);
    EXPECT_EQ(p->GetDataAt(d, 1), 1);
    EXPECT_EQ(p->GetDataAt(d, 3), 2);
    int b, e;
    // The second SetData cut the strip of 1 down to 0 to 2, so a forward search from 2 finds no
    // more of it.
    EXPECT_FALSE(p->FindDataForward(b, e, d, 1, 2));
    p->AddString(s, u"x", 0, 4);
    p->AddString(s, u"y", 2, 3);
    EXPECT_EQ(p->GetStringAt(s, 2), U(u"y"));
    EXPECT_EQ(p->GetStringAt(s, 3), U(u"x"));
    // The added y lies over x without cutting it. The search finds x as one strip up to 4, and the
    // start it reports is the position searched from, 1, not the strip's own start at 0.
    ASSERT_TRUE(p->FindStringForward(b, e, s, u"x", 1));
    EXPECT_EQ(std::make_pair(b, e), std::make_pair(1, 4));
    // An empty range is an error for an attribute, while for ReplaceText it is a plain insertion.
    EXPECT_THROW(p->SetData(d, 1, 3, 3), Korv::CInternalError);
}

TEST_F(Paragraph, NamedObjectsAndAnchorsAreRegisteredOnlyWhileAttached)
{
    CParagraph* p = Add(u"abcd");
    CPtr<CBookmark> mark(new CBookmark(document.Get(), u"bm"));
    CPtr<CTestAuxBody> aux(new CTestAuxBody());
    p->SetObject(o, mark.Get(), 0, 2);
    p->AddAuxAnchor(aux.Get(), 1, 3);
    EXPECT_EQ(document->GetNamedObjects().GetHolderCount(mark.Get()), 1);
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(aux.Get()), 1);
    EXPECT_EQ(p->GetAuxAnchorCountAt(2), 1);
    EXPECT_EQ(p->GetFirstAuxAnchorAfter(0), aux.Get());
    // The run ends at the nearest edge of any strip: the anchor begins at 1, before the bookmark
    // ends at 2.
    EXPECT_EQ(p->GetAttributeRunEnd(0), 1);

    // The returned pointer keeps the paragraph alive while it is outside the tree; p is a raw
    // pointer and is still used below.
    CPtr<IBlock> removed = body->RemoveChild(p);
    EXPECT_EQ(document->GetNamedObjects().GetHolderCount(mark.Get()), 0);
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(aux.Get()), 0);
    // Detaching drops the registrations in the document, but the paragraph keeps its strips. That
    // is what lets the counts come back when it is appended again.
    EXPECT_EQ(p->GetObjectAt(o, 1), mark.Get());
    body->AppendChild(removed.Get());
    EXPECT_EQ(document->GetNamedObjects().GetHolderCount(mark.Get()), 1);
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(aux.Get()), 1);

    // Deleting every anchored character removes the strip and its registration.
    p->ReplaceText(1, 3, u"", nullptr, 0);
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(aux.Get()), 0);
    // Once the last holder is gone the body is no longer listed at all, not merely listed with a
    // count of 0.
    EXPECT_EQ(document->GetAuxBodies().IndexOf(aux.Get()), -1);
}

TEST_F(Paragraph, AuxAnchorRemovalIsUndoable)
{
    CParagraph* p = Add(u"abcd");
    CPtr<CTestAuxBody> aux(new CTestAuxBody());
    p->AddAuxAnchor(aux.Get(), 0, 2);
    p->AddAuxAnchor(aux.Get(), 3, 4);
    document->SetUndoReceiver(receiver.Get());
    // Takes away both strips of the body in one call, the one over 0 to 2 and the one over 3 to 4.
    p->RemoveAuxAnchors(aux.Get());
    int b, e;
    EXPECT_FALSE(p->FindAuxAnchor(aux.Get(), b, e));
    // Detach before undoing: UndoAll walks the receiver's vector, and an event recorded meanwhile
    // would be appended to that vector and could invalidate the iterators.
    document->DetachUndoReceiver();
    receiver->UndoAll();
    EXPECT_EQ(p->GetAuxAnchorAt(3, 0), aux.Get());
    // Holders are counted per strip, not per paragraph: one paragraph with two strips of this body
    // counts 2.
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(aux.Get()), 2);
    // Character 2 lies in the gap between the two strips, so it has no anchor with index 0 and
    // asking for one is an error.
    EXPECT_THROW(p->GetAuxAnchorAt(2, 0), Korv::CInternalError);
}

TEST_F(Paragraph, FormatsAreSetPerRunWithOneNotification)
{
    CParagraph* p = Add(u"abcdef");
    const char16_t* fonts[] = {u"A", u"B", u"C"};
    for (int i = 0; i < 3; ++i)
        p->SetOwnCharFormat(CCharFormat{fonts[i], {}, 0, 0, 0, cfFontName}, 2 * i, 2 * i + 2, 0);
    EXPECT_EQ(p->GetCharFormatRunEnd(0), 2);
    // The mark at 6 has no font and forms a run of its own, ending at 7. Position 7 is past the
    // last character and gives -1 instead of an exception.
    EXPECT_EQ(p->GetCharFormatRunEnd(6), 7);
    EXPECT_EQ(p->GetCharFormatRunEnd(7), -1);
    CParagraphTrace trace;
    p->AddListener(&trace);
    document->SetUndoReceiver(receiver.Get());
    p->SetCharFormat(CCharFormat{{}, {}, 0, 0, cfBold, cfBold}, 0, 6, false, paragraphNotify);
    // Three font runs, so three events, each run keeping its own font when bold is laid over it.
    // The listener hears of the whole range once.
    EXPECT_EQ(receiver->events.size(), 3u);
    EXPECT_EQ(trace.trace, std::vector<std::string>{"format set 0 6"});
    EXPECT_EQ(p->GetOwnCharFormatAt(3).FontName, U(u"B"));
    EXPECT_TRUE(p->GetOwnCharFormatAt(3).Defines(cfBold));
    // The range 1 to 5 cuts the runs into the pieces 1 to 2, 2 to 4 and 4 to 5, which adds three
    // events to the three already kept.
    p->ChangeCharFormat(CCharFormat{{}, {}, 0, 0, 0, cfItalic}, 1, 5);
    EXPECT_EQ(receiver->events.size(), 6u);
    EXPECT_EQ(trace.trace.back(), "format changed 1 5");
    document->DetachUndoReceiver();
    receiver->UndoAll();
    // Undone last first, the italic change goes before the bold one, leaving the font alone in the
    // format, with neither bit in its mask.
    EXPECT_EQ(p->GetOwnCharFormatAt(3), (CCharFormat{u"B", {}, 0, 0, 0, cfFontName}));
    p->RemoveListener(&trace);
}

TEST_F(Paragraph, StylesAndOwnFormatsAreIndependent)
{
    IStyleCollection* styles = document->GetMainBody()->GetStyleCollection();
    IStyle* bold = styles->CreateStyle(u"Strong");
    bold->SetCharFormat(CCharFormat{{}, {}, 0, 0, cfBold, cfBold});
    CParagraph* p = Add(u"abcd");
    p->SetOwnCharFormat(CCharFormat{u"Arial", {}, 0, 0, 0, cfFontName}, 0, 4, 0);
    p->SetCharStyle(bold, 1, 3, 0);
    EXPECT_EQ(p->GetOwnCharFormatAt(1).FontName, U(u"Arial"));
    EXPECT_EQ(p->GetCommonCharStyle(1, 3), bold);
    // Character 0 has no style, so the range has no common one and the answer is null, not the
    // style of the larger part.
    EXPECT_EQ(p->GetCommonCharStyle(0, 3), nullptr);
    // Relative to the style, a value the style already gives is not stored.
    p->SetCharFormat(CCharFormat{{}, {}, 0, 0, cfBold, cfBold}, 1, 3, true, 0);
    EXPECT_FALSE(p->GetCharFormatAt(1, false).Defines(cfBold));
    // The last argument decides whether the style takes part: bold is missing from the own format
    // and appears once the style is counted in.
    EXPECT_TRUE(p->GetCharFormatAt(1, true).Defines(cfBold));
    EXPECT_EQ(p->GetCommonCharFormat(0, 4, false).Mask & cfBold, 0u);
    CPtr<CParagraph> bare(Add(u"x"));
    // With neither style nor own format, the effective format comes down to the document's
    // default.
    EXPECT_EQ(bare->GetEffectiveCharFormatAt(0, true), document->GetDefaultCharFormat(0));
}

// A plain model of one kind of strip values: per character its value and the identity of the
// strip that gives it, a strip being a maximal stretch of one (value, identity). It follows the
// strip rules: text opened strictly inside a strip belongs to it, setting a value joins the strips
// of that value it overlaps or touches, and a strip cut in two becomes two strips.
template <class V> struct CCells
{
    struct CCell
    {
        V value{};
        // 0 means no strip and goes with the empty value. Two neighbours with equal values but
        // different identities belong to separate strips.
        int id = 0;
        friend bool operator==(const CCell&, const CCell&) = default;
    };
    std::vector<CCell> cells;
    // Shared by every CCells of the same value type, so an identity handed out for one paragraph
    // cannot clash with one already used in another.
    static inline int lastId = 0;

    int Length() const { return static_cast<int>(cells.size()); }
    void Insert(int at, int count)
    {
        CCell opened;
        // Value and identity must both match across the gap. Where two strips of the same value
        // merely touch, the opened cells stay empty, as they do at either end of the paragraph.
        if (at > 0 && at < Length() && cells[at - 1] == cells[at] && cells[at].value != V{})
            opened = cells[at];
        cells.insert(cells.begin() + at, static_cast<size_t>(count), opened);
    }
    void Erase(int b, int e) { cells.erase(cells.begin() + b, cells.begin() + e); }
    void Relabel(int at, int id)
    {
        // A copy, not a reference: the first pass of the loop overwrites this very cell, and the
        // comparisons still need the old label.
        const CCell old = cells[at];
        for (int i = at; i >= 0 && cells[i] == old; --i)
            cells[i].id = id;
        for (int i = at + 1; i < Length() && cells[i] == old; ++i)
            cells[i].id = id;
    }
    void Set(const V& value, int b, int e)
    {
        // Starts false for the empty value, so clearing is carried out even where the range is
        // partly or wholly empty.
        bool covered = value != V{};
        for (int i = b; i < e; ++i)
            covered = covered && cells[i] == cells[b] && cells[i].value == value;
        // The range already lies in one strip of this value. Going on would give that strip a new
        // identity for no change.
        if (covered)
            return;
        const int id = value == V{} ? 0 : ++lastId;
        // A strip of the same value that reaches or touches the range is relabelled over its whole
        // length, so the old part and the new range become one strip. With 1 on 0 to 3, setting 1
        // on 3 to 5 gives a single strip 0 to 5.
        if (id && b > 0 && cells[b - 1].value == value)
            Relabel(b - 1, id);
        if (id && e < Length() && cells[e].value == value)
            Relabel(e, id);
        for (int i = b; i < e; ++i)
            cells[i] = {value, id};
        // Writing into the middle of a strip leaves its identity on both sides. A strip on 0 to 6
        // overwritten on 2 to 4 keeps its label on 0 to 2 and gets a new one on 4 to 6; otherwise
        // erasing the middle later would fuse the halves.
        Normalize();
    }
    // Pastes the other's strips at the place, each set in turn.
    void Paste(const CCells& other, int at)
    {
        // Append passes the current length, so the opened cells are at the end and empty. That is
        // why empty stretches of the other can be skipped below.
        Insert(at, other.Length());
        for (int i = 0; i < other.Length();)
        {
            int j = i;
            while (j < other.Length() && other.cells[j] == other.cells[i])
                ++j;
            // Goes through Set instead of copying cells, so a pasted strip gets a fresh identity
            // and joins an equal value just before it.
            if (other.cells[i].value != V{})
                Set(other.cells[i].value, at + i, at + j);
            i = j;
        }
    }
    // An identity met again after another strip gives a strip of its own.
    void Normalize()
    {
        std::vector<int> seen;
        for (int i = 0; i < Length(); ++i)
        {
            // Looks only at the first cell of each stretch; empty cells and continuations are
            // passed over.
            if (!cells[i].id || (i > 0 && cells[i] == cells[i - 1]))
                continue;
            if (std::find(seen.begin(), seen.end(), cells[i].id) != seen.end())
                Relabel(i, ++lastId);
            seen.push_back(cells[i].id);
        }
    }
    // The cells keep their identities, so a slice placed back in the model continues the strips it
    // was cut from.
    CCells Slice(int b, int e) const { return {{cells.begin() + b, cells.begin() + e}}; }
    std::vector<V> Values() const
    {
        // Identities are left out because the engine is not asked for them. A wrong one shows up
        // later, when an insertion takes or misses a value.
        std::vector<V> values;
        for (const CCell& c : cells)
            values.push_back(c.value);
        return values;
    }
};

// A plain model of a document: per paragraph its text, its data and string strips and the own
// font name of every character.
struct CModelParagraph
{
    std::u16string text;
    CCells<int> data;
    CCells<std::u16string> strings;
    // Plain values without identities: inserted text takes no font, so it does not matter here
    // where one run ends and the next begins.
    std::vector<std::u16string> fonts;
    CCells<Korv::IObject*> objects;

    int Length() const { return static_cast<int>(text.size()); }
    void Insert(int at, const std::u16string& t)
    {
        text.insert(static_cast<size_t>(at), t);
        data.Insert(at, static_cast<int>(t.size()));
        strings.Insert(at, static_cast<int>(t.size()));
        fonts.insert(fonts.begin() + at, t.size(), u"");
        objects.Insert(at, static_cast<int>(t.size()));
    }
    void Erase(int b, int e)
    {
        text.erase(static_cast<size_t>(b), static_cast<size_t>(e - b));
        data.Erase(b, e);
        strings.Erase(b, e);
        fonts.erase(fonts.begin() + b, fonts.begin() + e);
        objects.Erase(b, e);
    }
    CModelParagraph Slice(int b, int e) const
    {
        return {text.substr(static_cast<size_t>(b), static_cast<size_t>(e - b)), data.Slice(b, e),
                strings.Slice(b, e), {fonts.begin() + b, fonts.begin() + e}, objects.Slice(b, e)};
    }
    // Pasted at the end, as a merge or a split pastes.
    void Append(const CModelParagraph& other)
    {
        // Taken before the text grows, since Length reads the size of the text and the strips must
        // be pasted at the old end.
        const int at = Length();
        text += other.text;
        data.Paste(other.data, at);
        strings.Paste(other.strings, at);
        fonts.insert(fonts.end(), other.fonts.begin(), other.fonts.end());
        objects.Paste(other.objects, at);
    }
};

// What the engine is compared on: the text and every character's values.
struct CSeen
{
    std::u16string text;
    std::vector<int> data;
    std::vector<std::u16string> strings;
    std::vector<std::u16string> fonts;
    std::vector<Korv::IObject*> objects;
    friend bool operator==(const CSeen&, const CSeen&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. Objects
// are not printed, so two views that differ just in objects look the same in the message.
void PrintTo(const CSeen& m, std::ostream* out)
{
    auto utf8 = [](const std::u16string& v) { return Korv::CUnicodeString(v.c_str(), static_cast<int>(v.size())).ToUtf8(); };
    *out << utf8(m.text) << " data";
    for (int v : m.data)
        *out << " " << v;
    *out << " strings";
    for (const auto& v : m.strings)
        *out << " '" << utf8(v) << "'";
    *out << " fonts";
    for (const auto& v : m.fonts)
        *out << " '" << utf8(v) << "'";
}

using CModel = std::vector<CModelParagraph>;
using CView = std::vector<CSeen>;

CView Snapshot(CBlock* body)
{
    CView view;
    for (CBlock* b = body->GetFirstChild(); b; b = b->GetNext())
    {
        // Assumes each child of the body is a paragraph; the result is used without a null check.
        CParagraph* p = b->AsParagraph();
        CSeen m;
        m.text = p->GetTextRef().Std();
        for (int i = 0; i < p->GetLength(); ++i)
        {
            m.data.push_back(p->GetDataAt(d, i));
            m.strings.push_back(p->GetStringAt(s, i).Std());
            m.fonts.push_back(p->GetOwnCharFormatAt(i).FontName.Std());
            m.objects.push_back(p->GetObjectAt(o, i));
        }
        view.push_back(m);
    }
    return view;
}

CView View(const CModel& model)
{
    CView view;
    for (const CModelParagraph& m : model)
        view.push_back({m.text, m.data.Values(), m.strings.Values(), m.fonts, m.objects.Values()});
    return view;
}

// A model of paragraphs made of plain strings.
CModel ModelOf(std::initializer_list<std::u16string> texts)
{
    CModel model;
    for (const std::u16string& t : texts)
    {
        CModelParagraph m;
        // The mark is part of the model's text, so lengths and indices agree with the engine's.
        m.Insert(0, t + u"\u2029");
        model.push_back(m);
    }
    return model;
}

TEST_F(Paragraph, RandomEditsFollowAPlainModelAndUndoRestoresTheStart)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        CParagraphDocument doc;
        doc.Add(u"hello");
        doc.Add(u"world");
        CModel model = ModelOf({u"hello", u"world"});
        const CView start = View(model);
        CPtr<CKeepingReceiver> keep(new CKeepingReceiver());
        // Plain objects, of which touching runs stay apart after a merge; null clears.
        const CPtr<Korv::IObject> pool[] = {CPtr<Korv::IObject>(new CParagraph()), CPtr<Korv::IObject>(new CParagraph()),
                                            nullptr};
        // Installed after the two paragraphs are added, so undoing everything leads back to them
        // and not to an empty body.
        doc.document->SetUndoReceiver(keep.Get());
        std::mt19937 random(seed);
        // Takes the remainder of the raw generator output, giving 0 to n - 1; n must be positive,
        // which holds because a paragraph has at least its mark.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 250; ++step)
        {
            const int index = pick(static_cast<int>(model.size()));
            // A reference into the model's vector: the split and merge cases below may invalidate
            // it, so they read all they need from it first.
            CModelParagraph& m = model[static_cast<size_t>(index)];
            CBlock* block = doc.body->GetFirstChild();
            for (int i = 0; i < index; ++i)
                block = block->GetNext();
            CParagraph* p = block->AsParagraph();
            const int length = m.Length();
            const int b = pick(length);
            // With length 6 and b 4, pick(2) gives 0 or 1 and e is 5 or 6. The range is thus not
            // empty and may include the mark, which can carry values too.
            const int e = b + 1 + pick(length - b); // b < e <= length
            const std::u16string text(static_cast<size_t>(pick(3)), static_cast<char16_t>(u'a' + pick(26)));
            // Of nine equal chances, two go to text edits, two to splits and one to each other
            // edit.
            switch (pick(9))
            {
            case 0: // insert, delete or replace before the mark
            case 1:
            {
                const int end = std::min(e, length - 1);
                p->ReplaceText(b, std::max(b, end), U(text), nullptr, 0);
                // Erase comes before insert because it decides what the new text inherits. With a
                // value on 1 to 4 and 2 to 4 replaced, the new text ends up at the strip's edge
                // and takes nothing; inserted first, it would have been inside.
                m.Erase(b, std::max(b, end));
                m.Insert(b, text);
                break;
            }
            case 2:
            {
                // From 1 to 3, as 0 is the absent value in the model. Clearing is tried with
                // objects, where the pool holds a null.
                const int value = 1 + pick(3);
                p->SetData(d, value, b, e);
                m.data.Set(value, b, e);
                break;
            }
            case 3:
            {
                const std::u16string value(1, static_cast<char16_t>(u'p' + pick(3)));
                p->SetString(s, U(value), b, e);
                m.strings.Set(value, b, e);
                break;
            }
            case 4:
            {
                const std::u16string font(1, static_cast<char16_t>(u'F' + pick(3)));
                p->SetOwnCharFormat(CCharFormat{U(font), {}, 0, 0, 0, cfFontName}, b, e, 0);
                std::fill(m.fonts.begin() + b, m.fonts.begin() + e, font);
                break;
            }
            case 5:
            case 6:
            {
                p->Split(b, nullptr);
                CModelParagraph rest;
                rest.Append(m.Slice(b, length));
                CModelParagraph first = m.Slice(0, b);
                // The new mark takes the values of the character at the split. "hello" split at 2
                // gives "he" and "llo", and the mark after "he" carries what the first l had.
                CModelParagraph mark = m.Slice(b, b + 1);
                mark.text = u"\u2029";
                first.Append(mark);
                model[static_cast<size_t>(index)] = first;
                // The insertion may move the vector's elements, so m must not be used after this
                // line.
                model.insert(model.begin() + index + 1, rest);
                break;
            }
            case 7:
            {
                Korv::IObject* value = pool[static_cast<size_t>(pick(3))].Get();
                p->SetObject(o, value, b, e);
                m.objects.Set(value, b, e);
                break;
            }
            default:
                if (index + 1 < static_cast<int>(model.size()))
                {
                    p->MergeNext(false);
                    // Drops the first paragraph's mark with its values; the joined paragraph ends
                    // with the mark of the second.
                    CModelParagraph joined = m.Slice(0, length - 1);
                    joined.Append(model[static_cast<size_t>(index) + 1]);
                    model[static_cast<size_t>(index)] = joined;
                    model.erase(model.begin() + index + 1);
                }
            }
            // Compared after each step, so a failure names the very edit that caused it, and the
            // fatal form stops before later steps pile up on it.
            ASSERT_EQ(Snapshot(doc.body), View(model)) << "seed " << seed << " step " << step;
            ASSERT_EQ(doc.document->GetParagraphCount(), static_cast<int>(model.size()));
        }
        doc.document->DetachUndoReceiver();
        keep->UndoAll();
        EXPECT_EQ(Snapshot(doc.body), start) << "seed " << seed;
    }
}

TEST_F(Paragraph, AttributeUndoRestoresOverlappingValues)
{
    CParagraph* p = Add(u"abcdefgh");
    p->AddData(d, 1, 0, 6);
    p->AddData(d, 2, 2, 4);
    CPtr<CBookmark> first(new CBookmark(document.Get(), u"a"));
    CPtr<CBookmark> second(new CBookmark(document.Get(), u"b"));
    p->AddObject(o, first.Get(), 0, 5);
    p->AddObject(o, second.Get(), 3, 8);
    // Taken with overlapping strips already in place, so undo has to restore which value shows in
    // the overlaps too.
    const CView before = Snapshot(body);
    std::vector<Korv::IObject*> objects;
    for (int i = 0; i < 9; ++i)
        objects.push_back(p->GetObjectAt(o, i));
    document->SetUndoReceiver(receiver.Get());
    p->SetData(d, 7, 1, 7);
    p->AddData(d, 9, 3, 5);
    p->SetObject(o, nullptr, 1, 6);
    // Deletes characters that carry the strips changed just before. Undo must first bring back the
    // text with its strips, and then reverse each earlier attribute change at its old positions.
    p->ReplaceText(2, 6, u"", nullptr, 0);
    document->DetachUndoReceiver();
    receiver->UndoAll();
    EXPECT_EQ(Snapshot(body), before);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p->GetObjectAt(o, i), objects[static_cast<size_t>(i)]) << i;
    // The bookmark must still be listed among the named objects after its strip was cut, partly
    // deleted and restored.
    EXPECT_EQ(document->GetNamedObjects().IndexOf(first.Get()) >= 0, true);
}
} // namespace
