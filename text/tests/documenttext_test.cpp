// Reading and replacing text through the document: across paragraphs, bodies and block
// structures, against a plain model of the characters, and undone event by event.
#include "archive_helpers.h"
#include "content_dump.h"
#include "paragraph_helpers.h"

#include "engine/attributepattern.h"
#include "engine/paragraphiterator.h"
#include "engine/tableimpl.h"

#include <text/list.h>
#include <text/style.h>
#include <text/table.h>
#include <text/textpiece.h>

#include <gtest/gtest.h>

#include <random>
#include <tuple>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
constexpr char16_t mark = paragraphMark;

// Gives the tests two views of one document: doc for calls through the interface, and document and
// body for looking at the engine's own objects. Offsets are either local to a paragraph, made with
// At, or global, made with Pos, where a paragraph's mark counts as one character.
struct DocumentText : testing::Test, CParagraphDocument
{
    ITextDocument* doc = document.Get();

    // A failed ASSERT leaves a test at once, for instance between SetUndoReceiver and
    // DetachUndoReceiver in the undo test, so a receiver that is still attached is taken off here.
    void TearDown() override
    {
        if (document->GetUndoReceiver())
            document->DetachUndoReceiver();
    }

    // Every paragraph in reading order, as the document stands now.
    std::vector<CParagraph*> Paragraphs() const
    {
        std::vector<CParagraph*> all;
        CParagraph* p = document->GetFirstParagraph();
        // The iterator needs a paragraph to start from, so a document without one gives an empty
        // list here.
        if (!p)
            return all;
        all.push_back(p);
        // Next moves on before it returns, so the first paragraph is stored by hand and the loop
        // adds only those after it.
        CParagraphIterator it(p);
        while (CParagraph* next = it.Next(0))
            all.push_back(next);
        return all;
    }
    // Joins the paragraphs' texts with their marks, so "ab" and "cd" give six characters, and an
    // index into the result is the number that Pos takes and Global returns.
    std::u16string Everything() const
    {
        std::u16string text;
        for (CParagraph* p : Paragraphs())
            text += p->GetTextRef().Std();
        return text;
    }
    // The place of a global character index (the total: after the last mark).
    CPtr<ITextPosition> Pos(int global)
    {
        // Walks the paragraphs and takes off the lengths that lie wholly before the index. In
        // "ab|cd|", 4 loses the first length of 3 and becomes offset 1 of the second paragraph. 3
        // becomes offset 0 there, not offset 3 of the first, so a place between two paragraphs
        // belongs to the later one.
        const std::vector<CParagraph*> all = Paragraphs();
        for (CParagraph* p : all)
        {
            if (global < p->GetLength())
                return At(p, global);
            global -= p->GetLength();
        }
        // Only an index at or past the total gets here. The total itself has been counted down to
        // 0, which gives the place after the last mark. The document must hold at least one
        // paragraph.
        return At(all.back(), all.back()->GetLength() + global);
    }
    // The inverse of Pos. The place after a paragraph's mark and the start of the next paragraph
    // give the same number, so a test that has to tell them apart checks the paragraph itself. A
    // paragraph that the walk does not meet gives -1.
    int Global(ITextPosition* position) const
    {
        auto& engine = CTextPosition::FromInterface(position);
        int index = 0;
        for (CParagraph* p : Paragraphs())
        {
            if (p == engine.GetParagraphObject())
                return index + engine.GetOffset();
            index += p->GetLength();
        }
        return -1;
    }
    CPtr<CBlock> AddBlock(const char16_t* className, CBlock* parent = nullptr)
    {
        CPtr<IBlock> block = Korv::CreateObject<IBlock>(className);
        (parent ? parent : body)->AppendChild(block.Get());
        // The returned pointer holds its own reference, so a test can still ask a block for its
        // parent or children after an edit has taken it out of the document.
        return CPtr<CBlock>(CBlock::FromInterface(block.Get()));
    }
};

// Lets expected texts show a paragraph mark as a visible bar, so a bar cannot stand for itself in
// them.
std::u16string Marked(const std::u16string& s)
{
    std::u16string out = s;
    for (char16_t& c : out)
        if (c == u'|')
            c = mark;
    return out;
}

TEST_F(DocumentText, ReadsAcrossParagraphsAndBodies)
{
    CParagraph* p0 = Add(u"ab");
    CParagraph* p1 = Add(u"cd");
    CPtr<CBlock> group = AddBlock(u"ZVK.Text.Block");
    Add(u"e\uFFFCf", group.Get());
    // Flag 0 returns marks and object characters as they are. Flag 1 turns both into spaces, one
    // for one, so the length of the result does not depend on the flag.
    EXPECT_EQ(doc->GetText(At(p0, 0).Get(), At(p1, 1).Get(), 0).Std(), Marked(u"ab|c"));
    EXPECT_EQ(doc->GetText(At(p0, 0).Get(), At(p1, 1).Get(), 1).Std(), u"ab c");
    EXPECT_EQ(doc->GetText(At(p1, 1).Get(), At(p1, 1).Get(), 0).Std(), u"");
    // A length that runs past the end is no error: of the 100 characters asked for, the seven that
    // exist come back.
    EXPECT_EQ(doc->GetTextByLength(At(p1, 0).Get(), 100, 0).Std(), Marked(u"cd|e\uFFFCf|"));
    EXPECT_EQ(doc->GetTextByLength(At(p1, 0).Get(), 100, 1).Std(), u"cd e f ");
    // Three characters from offset 1 are b, the mark and c, so a mark counts toward the length.
    EXPECT_EQ(doc->GetTextByLength(At(p0, 1).Get(), 3, 0).Std(), Marked(u"b|c"));
    EXPECT_EQ(doc->GetTextByLength(At(p0, 1).Get(), 0, 0).Std(), u"");
    // A start at a paragraph's end reads on from the next one.
    EXPECT_EQ(doc->GetText(At(p0, 3).Get(), At(p1, 1).Get(), 0).Std(), u"c");
    EXPECT_EQ(doc->GetTextByLength(At(p0, 3).Get(), 2, 0).Std(), u"cd");
    EXPECT_EQ(doc->GetChar(At(p0, 2).Get(), 0), mark);
    EXPECT_EQ(doc->GetChar(At(p0, 2).Get(), 1), u' ');
    EXPECT_EQ(doc->GetChar(At(p0, 1).Get(), 1), u'b');

    EXPECT_THROW(doc->GetChar(nullptr, 0), Korv::CInternalError);
    // Offset 3 lies behind the mark of "ab". GetChar refuses it, although the two range readers
    // above go on from the same place into "cd".
    EXPECT_THROW(doc->GetChar(At(p0, 3).Get(), 0), Korv::CInternalError);
    EXPECT_THROW(doc->GetTextByLength(At(p0, 0).Get(), -1, 0), Korv::CInternalError);
    EXPECT_THROW(doc->GetText(At(p0, 0).Get(), nullptr, 0), Korv::CInternalError);
}

TEST_F(DocumentText, BreakMarkersSplitOnlyWhenAsked)
{
    CParagraph* p = Add(u"abcd");
    // The two characters of the marker become one mark. Offset 2 plus x, the mark and y gives 5,
    // so the returned place stands just before c.
    CPtr<ITextPosition> after = doc->ReplaceText(U(u"x^py"), At(p, 2).Get(), At(p, 2).Get(), nullptr, 1);
    EXPECT_EQ(Everything(), Marked(u"abx|ycd|"));
    EXPECT_EQ(Global(after.Get()), 5);
    EXPECT_EQ(doc->GetChar(after.Get(), 0), u'c');

    // With flag 0 the same text goes in as four plain characters, so the returned place is 4.
    after = doc->ReplaceText(U(u"x^py"), Pos(0).Get(), Pos(0).Get(), nullptr, 0);
    EXPECT_EQ(Everything(), Marked(u"x^pyabx|ycd|"));
    EXPECT_EQ(Global(after.Get()), 4);

    // Two markers side by side make an empty paragraph between them.
    doc->ReplaceText(U(u"^p^p"), Pos(1).Get(), Pos(1).Get(), nullptr, 1);
    // Only the inserted text is searched for markers: the "^p" that the call before left as plain
    // text is still text here.
    EXPECT_EQ(Everything(), Marked(u"x||^pyabx|ycd|"));
}

TEST_F(DocumentText, TheParagraphLimitRefusesBeforeAnyChange)
{
    Add(u"ab");
    Add(u"cd");
    doc->SetParagraphLimit(2);
    for (const char16_t* text : {u"x^p", u"^p^py"})
    {
        try
        {
            // The range "b|c" takes one mark out, so "x^p" would leave just two paragraphs,
            // "ax|d|". It is refused all the same: removed marks are not set against new breaks.
            doc->ReplaceText(U(text), Pos(1).Get(), Pos(4).Get(), nullptr, 1);
            ADD_FAILURE() << "no error";
        }
        catch (const Korv::CCheckException& error)
        {
            // The exception is caught by hand because its error code is checked as well as its
            // type.
            EXPECT_TRUE(error.Is(ERR_TEXT_TOO_LARGE));
        }
        EXPECT_EQ(Everything(), Marked(u"ab|cd|"));
    }
    EXPECT_THROW(doc->SplitParagraph(Pos(1).Get(), nullptr), Korv::CCheckException);
    EXPECT_EQ(Everything(), Marked(u"ab|cd|"));
    // Without flag 1 the marker is only text, so the limit has nothing to refuse. The edit also
    // joins the two paragraphs into one, which leaves room for the split below.
    doc->ReplaceText(U(u"x^p"), Pos(1).Get(), Pos(4).Get(), nullptr, 0);
    EXPECT_EQ(Everything(), Marked(u"ax^pd|"));
    doc->SplitParagraph(Pos(1).Get(), nullptr);
    EXPECT_EQ(Everything(), Marked(u"a|x^pd|"));
}

TEST_F(DocumentText, ReplacingAcrossStructures)
{
    // main body: "abc", a group with "def", "ghi"; a table cell with "jkl".
    CParagraph* p0 = Add(u"abc");
    CPtr<CBlock> group = AddBlock(u"ZVK.Text.Block");
    CParagraph* p1 = Add(u"def", group.Get());
    CParagraph* p2 = Add(u"ghi");
    CPtr<CBlock> table = AddBlock(tableClassName);
    CPtr<CBlock> cell = AddBlock(tableCellClassName, table.Get());
    CParagraph* p3 = Add(u"jkl", cell.Get());

    // The middle of one paragraph to the middle of the next under the same parent joins them.
    doc->ReplaceText(U(u"X"), At(p2, 1).Get(), At(p3, 1).Get(), nullptr, 0);
    // P3 stays in its cell: a table cell is no sibling of P2.
    EXPECT_EQ(Everything(), Marked(u"abc|def|gX|kl|"));
    // Only h, i and j are gone. The mark between i and j has to survive, because it keeps p2 in
    // the body apart from p3 in the cell.
    EXPECT_EQ(p2->GetParent(), body);

    // From a paragraph's start into a cell: the joined paragraph stays in the cell, the group
    // emptied by the removal goes.
    CPtr<ITextPosition> after = doc->ReplaceText(U(u"Y"), At(p1, 0).Get(), At(p3, 1).Get(), nullptr, 0);
    // The range "def|gX|k" holds two marks, and this time both go, since its first paragraph has
    // no text before the start that would have to move into the cell. "abc|" stays whole, and its
    // four characters plus Y make the returned place 5.
    EXPECT_EQ(Everything(), Marked(u"abc|Yl|"));
    const std::vector<CParagraph*> all = Paragraphs();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->GetParent(), cell.Get());
    EXPECT_EQ(group->GetParent(), nullptr);
    EXPECT_EQ(Global(after.Get()), 5);
    (void)p0;
}

// body: "abc", a list of two items holding "def" and "ghi", then "jkl".
TEST_F(DocumentText, JoiningAcrossListItems)
{
    // The paragraphs of "abc|def|ghi|jkl|" start at 0, 4, 8 and 12, so each range begins and ends
    // one character into a paragraph: 5 to 9 takes out "ef|g" and leaves "dXhi". Some text stays
    // before the start, so the joined paragraph keeps the start's parent, unlike a start at offset
    // 0 in the test above. A list item does not stop the join as a table cell does, and an item
    // left without a paragraph goes.
    struct Case
    {
        int from, to;         // global offsets
        const char16_t* text; // after the replacement
        int itemsLeft;        // list items still in the list
        int joinedIn;         // the joined paragraph's parent: 0 body, 1 first item, 2 second item
    } cases[] = {
        {1, 5, u"aXef|ghi|jkl|", 1, 0},  // from the body into the first item
        {5, 9, u"abc|dXhi|jkl|", 1, 1},  // from the first item into the second
        {9, 13, u"abc|def|gXkl|", 2, 2}, // from the second item into the body after the list
        {1, 13, u"aXkl|", 0, 0},         // from the body over the whole list
    };
    for (const Case& c : cases)
    {
        // An edit changes the tree for good, so each case builds its document again.
        body->RemoveAllChildren();
        Add(u"abc");
        CPtr<CBlock> list = AddBlock(listClassName);
        CPtr<CBlock> items[2] = {AddBlock(listItemClassName, list.Get()),
                                 AddBlock(listItemClassName, list.Get())};
        Add(u"def", items[0].Get());
        Add(u"ghi", items[1].Get());
        Add(u"jkl");
        CPtr<ITextPosition> after = doc->ReplaceText(U(u"X"), Pos(c.from).Get(), Pos(c.to).Get(), nullptr, 0);
        EXPECT_EQ(Everything(), Marked(c.text)) << c.from;
        int count = 0;
        // In the last case both items are gone and the walk ends at 0. The list can be asked in
        // any case, because the test holds a reference to it.
        for (CBlock* item = list->GetFirstChild(); item; item = item->GetNext())
            ++count;
        EXPECT_EQ(count, c.itemsLeft) << c.from;
        CBlock* parents[3] = {body, items[0].Get(), items[1].Get()};
        EXPECT_EQ(CTextPosition::FromInterface(after.Get()).GetParagraphObject()->GetParent(),
                  parents[c.joinedIn])
            << c.from;
        // X is one character, so the returned place is one past the start, however much was
        // removed and wherever the paragraph ended up.
        EXPECT_EQ(Global(after.Get()), c.from + 1) << c.from;
    }
}

TEST_F(DocumentText, AnEndInAnotherBodyCutsAtTheStartsBody)
{
    Add(u"ab");
    Add(u"cd");
    CPtr<CTestAuxBody> aux(new CTestAuxBody());
    aux->AttachTo(*document);
    CParagraph* a0 = Add(u"mn", aux.Get());
    // The start lies in the main body, so the removal runs from b to the last character of that
    // body and leaves its closing mark. The m before the given end is in the other body and stays
    // too: "ab|cd|mn|" becomes "aZ|mn|".
    CPtr<ITextPosition> after = doc->ReplaceText(U(u"Z"), Pos(1).Get(), At(a0, 1).Get(), nullptr, 0);
    EXPECT_EQ(Everything(), Marked(u"aZ|mn|"));
    EXPECT_EQ(Global(after.Get()), 2);
    // The test attached this body by itself, so it also detaches it while the document still
    // exists.
    aux->DetachFrom(*document);
}

TEST_F(DocumentText, TextAtAParagraphsStartTakesItsFirstCharacter)
{
    Add(u"ab");
    CParagraph* p = Add(u"cd");
    const Korv::CUnicodeString link = U(u"L");
    CPtr<Korv::IObject> object(new Korv::IObject());
    // The link and the bold format cover only c, the paragraph's first character. Nothing stands
    // before the insertion in this paragraph, so x and y can take both only from c.
    doc->SetObjectAttribute(link, object.Get(), At(p, 0).Get(), At(p, 1).Get());
    CCharFormat bold;
    bold.Mask = bold.Flags = cfBold;
    doc->SetCharFormat(bold, At(p, 0).Get(), At(p, 1).Get(), false);

    CPtr<ITextPosition> after = doc->ReplaceText(U(u"xy"), At(p, 0).Get(), At(p, 0).Get(), nullptr, 0);
    EXPECT_EQ(Everything(), Marked(u"ab|xycd|"));
    EXPECT_EQ(after->GetParagraph(), p);
    EXPECT_EQ(after->GetOffset(), 2);
    // Indexes 0 and 1 are the new letters and 2 is c, which keeps what it had. Index 3, checked
    // below, is d, which never had the link.
    for (int i : {0, 1, 2})
    {
        EXPECT_EQ(p->GetOwnCharFormatAt(i).Flags & cfBold, cfBold) << i;
        EXPECT_EQ(p->GetObjectAt(link, i), object.Get()) << i;
    }
    EXPECT_EQ(p->GetObjectAt(link, 3), nullptr);

    // The given format replaces the first character's; its values stay.
    CCharFormat italic;
    italic.Mask = italic.Flags = cfItalic;
    doc->ReplaceTextWithFormat(U(u"z"), At(p, 0).Get(), At(p, 0).Get(), nullptr, 0, italic, nullptr);
    EXPECT_EQ(Everything(), Marked(u"ab|zxycd|"));
    // The whole mask is compared, so a bold bit carried over from the next character would fail
    // here.
    EXPECT_EQ(p->GetOwnCharFormatAt(0).Mask, cfItalic);
    EXPECT_EQ(p->GetObjectAt(link, 0), object.Get());
    EXPECT_EQ(p->GetOwnCharFormatAt(1).Flags & cfBold, cfBold);
}

// A paragraph without values takes new text at its start, with the first character's format or a
// given one, without an attribute pattern; one that only holds an empty name goes the pattern's
// way. Both must leave the same characters, formats, styles and places, whatever the paragraph's
// characters and mark carry.
TEST_F(DocumentText, TextAtAFreshParagraphsStartMatchesThePatternsWay)
{
    IStyle* quote = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Quote");
    const std::vector<IStyle*> styles = {nullptr, quote};
    const Korv::CUnicodeString spare = U(u"spare");
    // The fixed seed gives the same sequence in every run, so a round that fails can be reached
    // again.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round)
    {
        // Gives "", "a", "ab" or "abc". For the empty one, offset 0 is the mark, so the attribute
        // calls below still have a character to work on.
        const std::u16string old = std::u16string(u"abc").substr(0, random() % 4);
        CParagraph* fast = Add(old);
        CParagraph* patterned = Add(old);
        // The spare name enters and loses its only value: no character carries a value.
        doc->SetDataAttribute(spare, 7, At(patterned, 0).Get(), At(patterned, 1).Get());
        doc->SetDataAttribute(spare, 0, At(patterned, 0).Get(), At(patterned, 1).Get());
        // If setting 0 dropped the name as well, both paragraphs would take the same way and
        // comparing them would prove nothing.
        ASSERT_EQ(patterned->GetContent().Data.GetNameCount(), 1);
        for (CParagraph* p : {fast, patterned})
        {
            // Both generators start from the same seed, so the two paragraphs get the same choices
            // in the same order. Drawing from the outer generator here would make them differ.
            std::mt19937 same(static_cast<std::uint32_t>(round));
            // The length counts the mark, so the mark can get a format and a style too.
            for (int at = 0; at < p->GetLength(); ++at)
            {
                CCharFormat format;
                if (same() % 2)
                    format.Mask = format.Flags = cfBold;
                if (same() % 2)
                {
                    format.Mask |= cfFontName;
                    format.FontName = U(same() % 2 ? u"Serif Display Condensed" : u"Mono");
                }
                if (same() % 3 == 0)
                {
                    format.Mask |= cfSize;
                    format.Size = {unitPoint, 10 + static_cast<int>(same() % 3)};
                }
                if (format.Mask)
                    doc->SetCharFormat(format, At(p, at).Get(), At(p, at + 1).Get(), false);
                if (IStyle* style = styles[same() % styles.size()])
                    doc->SetCharStyle(style, At(p, at).Get(), At(p, at + 1).Get());
            }
        }
        // The two must agree before the insertion, or a difference afterwards could not be blamed
        // on it.
        ASSERT_EQ(Dump(fast->GetContent()), Dump(patterned->GetContent())) << "round " << round;
        const Korv::CUnicodeString text = U(round % 5 == 0 ? u"x" : u"new text");
        // Odd rounds give the new text a format and style of its own instead.
        CCharFormat given;
        // Odd rounds alternate between a format alone and a style alone: round 1 has italic and,
        // as 1 / 2 is 0, no style, while round 3 has an empty format and Quote. Even rounds use
        // neither value.
        if (round % 4 == 1)
            given.Mask = given.Flags = cfItalic;
        IStyle* givenStyle = styles[(round / 2) % styles.size()];
        const auto insert = [&](CParagraph* p)
        {
            return round % 2 ? doc->ReplaceTextWithFormat(text, At(p, 0).Get(), At(p, 0).Get(), nullptr, 0, given,
                                                          givenStyle)
                             : doc->ReplaceText(text, At(p, 0).Get(), At(p, 0).Get(), nullptr, 0);
        };
        CPtr<ITextPosition> a = insert(fast);
        CPtr<ITextPosition> b = insert(patterned);
        EXPECT_EQ(Dump(fast->GetContent()), Dump(patterned->GetContent())) << "round " << round;
        EXPECT_EQ(a->GetParagraph(), fast);
        EXPECT_EQ(b->GetParagraph(), patterned);
        EXPECT_EQ(a->GetOffset(), b->GetOffset());
    }
}

TEST_F(DocumentText, TheNewCharactersInheritOrTakeTheGivenFormat)
{
    CParagraph* p = Add(u"abcd");
    const Korv::CUnicodeString link = U(u"L");
    CPtr<Korv::IObject> object(new Korv::IObject());
    // The link covers b and c while bold covers a and b. They end at different places, so the
    // insertions below can tell how values spread from how formats do.
    doc->SetObjectAttribute(link, object.Get(), At(p, 1).Get(), At(p, 3).Get());
    CCharFormat bold;
    bold.Mask = bold.Flags = cfBold;
    doc->SetCharFormat(bold, At(p, 0).Get(), At(p, 2).Get(), false);

    // Typing inside the value extends it; just after it, it does not; the format comes from
    // the character before.
    doc->ReplaceText(U(u"x"), At(p, 2).Get(), At(p, 2).Get(), nullptr, 0);
    // The text is now "abxcd" and the link runs from 1 to 4, so offset 4 lies just behind it. The
    // new letter takes its format from c, which is not bold.
    doc->ReplaceText(U(u"y"), At(p, 4).Get(), At(p, 4).Get(), nullptr, 0);
    EXPECT_EQ(Everything(), Marked(u"abxcyd|"));
    EXPECT_EQ(p->GetObjectAt(link, 2), object.Get());
    EXPECT_EQ(p->GetObjectAt(link, 4), nullptr);
    EXPECT_EQ(p->GetOwnCharFormatAt(2).Flags & cfBold, cfBold);
    EXPECT_EQ(p->GetOwnCharFormatAt(4).Mask & cfBold, 0);

    IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Quote");
    CCharFormat italic;
    italic.Mask = italic.Flags = cfItalic;
    // One character gives way to two, so the new letters sit at 0 and 1 and b moves to 2, where
    // the style must not reach.
    doc->ReplaceTextWithFormat(U(u"zz"), At(p, 0).Get(), At(p, 1).Get(), nullptr, 0, italic, style);
    EXPECT_EQ(Everything(), Marked(u"zzbxcyd|"));
    for (int i : {0, 1})
    {
        EXPECT_EQ(p->GetCharStyleAt(i), style);
        EXPECT_EQ(p->GetOwnCharFormatAt(i).Mask, cfItalic);
    }
    EXPECT_EQ(p->GetCharStyleAt(2), nullptr);

    // An empty text deletes; an empty range with an empty text changes nothing.
    doc->ReplaceText(U(u""), At(p, 0).Get(), At(p, 2).Get(), nullptr, 0);
    CPtr<ITextPosition> same = doc->ReplaceText(U(u""), At(p, 1).Get(), At(p, 1).Get(), nullptr, 0);
    EXPECT_EQ(Everything(), Marked(u"bxcyd|"));
    EXPECT_EQ(Global(same.Get()), 1);

    EXPECT_THROW(doc->ReplaceText(U(u"q"), nullptr, At(p, 1).Get(), nullptr, 0), Korv::CInternalError);
    // No paragraph follows the last mark that could take the text, so an insertion there is
    // refused.
    EXPECT_THROW(doc->ReplaceText(U(u"q"), doc->GetEnd().Get(), doc->GetEnd().Get(), nullptr, 0),
                 Korv::CInternalError);
    // A range given back to front is refused, not swapped.
    EXPECT_THROW(doc->ReplaceText(U(u"q"), At(p, 3).Get(), At(p, 1).Get(), nullptr, 0), Korv::CInternalError);
}

// Builds the list for ReplaceTextByPieces. With keep set, a piece carries over the old characters
// between its two offsets. Without it, the piece is new text, and the offsets name old characters
// whose format and values it copies, or are -1 for none. Offsets count from the start of the
// replaced range, not of the paragraph.
Korv::CArray<CPtr<Korv::IObject>>
Pieces(std::initializer_list<std::tuple<int, int, bool, const char16_t*>> list)
{
    Korv::CArray<CPtr<Korv::IObject>> pieces;
    for (const auto& [from, to, keep, text] : list)
        pieces.Add(CPtr<Korv::IObject>(new CTextPiece(from, to, keep, U(text))));
    return pieces;
}

struct PiecesFixture : DocumentText
{
    CParagraph* p = nullptr;
    CPtr<Korv::IObject> link{new Korv::IObject()};
    const Korv::CUnicodeString L = U(u"L"), D = U(u"D"), E = U(u"E"), S = U(u"S");

    // "abcdef": c bold and italic, f bold; D=1 on c and f, E=2 on c; a link over d and e; S over all.
    void SetUp() override
    {
        p = Add(u"abcdef");
        CCharFormat both, bold;
        both.Mask = both.Flags = cfBold | cfItalic;
        bold.Mask = bold.Flags = cfBold;
        // c and f share bold and D but not italic and E, and the link lies strictly between them,
        // so the look of a new letter tells which old characters it was formed after.
        doc->SetCharFormat(both, At(p, 2).Get(), At(p, 3).Get(), false);
        doc->SetCharFormat(bold, At(p, 5).Get(), At(p, 6).Get(), false);
        doc->SetDataAttribute(D, 1, At(p, 2).Get(), At(p, 3).Get());
        doc->SetDataAttribute(D, 1, At(p, 5).Get(), At(p, 6).Get());
        doc->SetDataAttribute(E, 2, At(p, 2).Get(), At(p, 3).Get());
        doc->SetObjectAttribute(L, link.Get(), At(p, 3).Get(), At(p, 5).Get());
        doc->SetStringAttribute(S, U(u"s"), At(p, 0).Get(), At(p, 6).Get());
    }
};

TEST_F(PiecesFixture, NewTextBetweenKeptPiecesTakesWhatTheirNeighboursShare)
{
    // The first three lines of the dump stand for a, b and c. Comparing them whole shows that kept
    // characters come through with everything they carry.
    const std::vector<std::string> before = Dump(p->GetContent());
    const std::vector<std::string> keptAbc(before.begin(), before.begin() + 3);
    doc->ReplaceTextByPieces(Pieces({{0, 3, true, u""}, {-1, -1, false, u"XY"}, {5, 6, true, u""}}),
                             At(p, 0).Get(), At(p, 6).Get(), nullptr);
    EXPECT_EQ(Everything(), Marked(u"abcXYf|"));
    const std::vector<std::string> now = Dump(p->GetContent());
    EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 3), keptAbc);
    for (int i : {3, 4})
    {
        // c is bold and italic and f only bold, so bold is what they share. D is 1 on both and is
        // taken, while E is on c alone and is not.
        EXPECT_EQ(p->GetOwnCharFormatAt(i).Mask & (cfBold | cfItalic), cfBold) << i;
        EXPECT_EQ(p->GetDataAt(D, i), 1) << i;
        EXPECT_EQ(p->GetDataAt(E, i), 0) << i;
        // The values of the replaced d and e go to the new letters.
        EXPECT_EQ(p->GetObjectAt(L, i), link.Get()) << i;
        EXPECT_EQ(p->GetStringAt(S, i), U(u"s")) << i;
    }
    EXPECT_EQ(p->GetOwnCharFormatAt(5).Mask & cfItalic, 0);
    EXPECT_EQ(p->GetDataAt(D, 5), 1);
    EXPECT_EQ(p->GetObjectAt(L, 5), nullptr);
}

TEST_F(PiecesFixture, NewTextAfterTheLastKeptPieceTakesItsLastCharacter)
{
    doc->ReplaceTextByPieces(Pieces({{0, 3, true, u""}, {-1, -1, false, u"XY"}}), At(p, 0).Get(),
                             At(p, 6).Get(), nullptr);
    EXPECT_EQ(Everything(), Marked(u"abcXY|"));
    for (int i : {3, 4})
    {
        // No kept piece follows, so the new text has only c to go by and takes italic and E as
        // well, which the test above must leave out.
        EXPECT_EQ(p->GetOwnCharFormatAt(i).Mask & (cfBold | cfItalic), cfBold | cfItalic) << i;
        EXPECT_EQ(p->GetDataAt(D, i), 1) << i;
        EXPECT_EQ(p->GetDataAt(E, i), 2) << i;
        // The link covered only part of what was dropped.
        EXPECT_EQ(p->GetObjectAt(L, i), nullptr) << i;
        EXPECT_EQ(p->GetStringAt(S, i), U(u"s")) << i;
    }
    // Only the test's own reference is left, so dropping d and e must also have released the
    // paragraph's hold on the link.
    EXPECT_EQ(link->RefCount(), 1);
}

TEST_F(PiecesFixture, NewTextFormattedLikeNamedOldCharactersAndReorderedKeptPieces)
{
    // Kept pieces may come in any order: f is placed first, a and b last. Q names c without
    // keeping it, so it takes over c's format and values while c itself goes. d and e are named
    // nowhere and vanish.
    doc->ReplaceTextByPieces(Pieces({{5, 6, true, u""}, {2, 3, false, u"Q"}, {0, 2, true, u""}}),
                             At(p, 0).Get(), At(p, 6).Get(), nullptr);
    EXPECT_EQ(Everything(), Marked(u"fQab|"));
    EXPECT_EQ(p->GetDataAt(D, 0), 1);
    EXPECT_EQ(p->GetDataAt(E, 1), 2);
    EXPECT_EQ(p->GetOwnCharFormatAt(1).Mask & cfItalic, cfItalic);
    EXPECT_EQ(p->GetDataAt(D, 2), 0);
}

TEST_F(PiecesFixture, BadPiecesAreRefusedBeforeAnyChange)
{
    CParagraph* other = Add(u"gh");
    auto refused = [&](Korv::CArray<CPtr<Korv::IObject>> pieces, ITextPosition* end)
    {
        EXPECT_THROW(doc->ReplaceTextByPieces(pieces, At(p, 0).Get(), end, nullptr), Korv::CInternalError);
        EXPECT_EQ(Everything(), Marked(u"abcdef|gh|"));
    };
    // The piece itself is good here, but the range runs into another paragraph.
    refused(Pieces({{0, 1, true, u""}}), At(other, 1).Get());
    // A kept piece must name old characters, and the next two must name them in order and within
    // the range: it has six characters, so an end of 7 is too far.
    refused(Pieces({{-1, -1, true, u""}}), At(p, 6).Get());
    refused(Pieces({{2, 1, true, u""}}), At(p, 6).Get());
    refused(Pieces({{0, 7, true, u""}}), At(p, 6).Get());
    // New text may not be empty, whereas a kept piece may cover no characters, as the undo test
    // does.
    refused(Pieces({{-1, -1, false, u""}}), At(p, 6).Get());
    Korv::CArray<CPtr<Korv::IObject>> foreign;
    foreign.Add(CPtr<Korv::IObject>(new Korv::IObject()));
    refused(foreign, At(p, 6).Get());
}

// The whole document as a comparable picture: the block tree with kinds, each block's own
// style and formats, and each paragraph's content.
struct CTreeState
{
    std::vector<std::string> lines;
    // Styles are compared by address, so an undo that puts back an equal but different style
    // object does not match.
    std::vector<std::tuple<IStyle*, CCharFormat, CBlockFormat>> formats;
    bool operator==(const CTreeState&) const = default;
};

void Picture(CBlock* block, int depth, CTreeState& state)
{
    std::string kind = block->IsParagraph() ? "p" : block->IsTable() ? "t" : block->IsTableCell() ? "c" : "b";
    // The depth goes into the line as leading spaces, so a paragraph moved from a group into the
    // body shows up even when the order of the blocks is unchanged.
    state.lines.push_back(std::string(static_cast<size_t>(depth), ' ') + kind);
    state.formats.emplace_back(block->GetStyle(), block->GetCharFormat(false), block->GetBlockFormat(false));
    if (CParagraph* p = block->AsParagraph())
        for (const std::string& line : Dump(p->GetContent()))
            state.lines.push_back(line);
    for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        Picture(child, depth + 1, state);
}

// Starts at the main body, so the picture holds only that tree. The undo test compares the number
// of aux bodies and the archive as well.
CTreeState StateOf(CTextDocument& document)
{
    CTreeState state;
    Picture(document.GetMainBody(), 0, state);
    return state;
}

// Random replacements over flat paragraphs agree with a plain string of every character; a
// range that reaches the document's end keeps the last mark.
TEST_F(DocumentText, RandomReplacementsMatchAPlainModel)
{
    std::mt19937 random(18);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char16_t* pieces[] = {u"x", u"yz", u"^p", u"", u"w^pv", u"\uFFFC"};
    for (int round = 0; round < 40; ++round)
    {
        body->RemoveAllChildren();
        Add(u"abc");
        Add(u"");
        Add(u"defgh");
        std::u16string model = Everything();
        for (int step = 0; step < 25; ++step)
        {
            const int total = static_cast<int>(model.size());
            // The start stays below the total, where text can still be inserted, and the end may
            // reach it. "abc||defgh|" has 11 characters, so a is 0 to 10 and b is 0 to 11, and the
            // swap keeps a in its range.
            int a = pick(total), b = pick(total + 1);
            if (a > b)
                std::swap(a, b);
            std::u16string text;
            for (int n = pick(3); n > 0; --n)
                text += pieces[pick(6)];
            const int flags = pick(2);
            // In about one step of four the limit equals the present number of paragraphs, so a
            // single break is already too many.
            const int limit = pick(4) == 0 ? static_cast<int>(Paragraphs().size()) : -1;
            doc->SetParagraphLimit(limit);
            std::u16string expected = text;
            int breaks = 0;
            if (flags)
                for (size_t at = expected.find(u"^p"); at != std::u16string::npos;
                     at = expected.find(u"^p", at))
                {
                    // Two characters shrink to one, and the search goes on from the mark just
                    // written, so "^p^p" gives two marks and two breaks.
                    expected.replace(at, 2, 1, mark);
                    ++breaks;
                }
            // The range does not matter here: a break is refused at the limit even if the edit
            // would take marks out.
            const bool refused = limit != -1 && breaks > 0;
            CPtr<ITextPosition> after;
            try
            {
                after = doc->ReplaceText(U(text), Pos(a).Get(), Pos(b).Get(), nullptr, flags);
                EXPECT_FALSE(refused);
            }
            catch (const Korv::CCheckException& error)
            {
                EXPECT_TRUE(refused);
                EXPECT_TRUE(error.Is(ERR_TEXT_TOO_LARGE));
            }
            doc->SetParagraphLimit(-1);
            if (!refused)
            {
                // An end at the total would cut off the last mark, so the model stops before it.
                // For "ab|cd|" with 4 to 6 and "x", end is 5 and the result is "ab|cx|".
                const int end = std::min(b, total - 1);
                model = model.substr(0, static_cast<size_t>(a)) + expected +
                        model.substr(static_cast<size_t>(end));
                if (!(a == b && text.empty()))
                {
                    EXPECT_EQ(Global(after.Get()), a + static_cast<int>(expected.size()))
                        << round << " " << step;
                }
            }
            // This also runs after a refusal, when the model has not changed, so an edit that was
            // applied in part would show.
            ASSERT_EQ(Everything(), model) << round << " " << step;
            for (CParagraph* p : Paragraphs())
                ASSERT_TRUE(HasOneLength(p->GetContent()));
        }
    }
}

// Random replacements and splits over nested blocks, with attributes on the text, then every
// undo event applied in reverse: the tree and every paragraph's content are as they started.
TEST_F(DocumentText, RandomEditsUndoneInReverseGiveBackTheStart)
{
    std::mt19937 random(18);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // An archivable value, so that the whole document can be compared by its archive.
    CPtr<Korv::IObject> object = Korv::DoCreateObject(u"ZVK.Text.TextObject");
    IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Heading");
    const auto archive = [&] { return Store([&](Korv::CArchive& ar) { document->Serialize(ar); }); };
    for (int round = 0; round < 80; ++round)
    {
        body->RemoveAllChildren();
        Add(u"abc");
        CPtr<CBlock> group = AddBlock(u"ZVK.Text.Block");
        Add(u"de", group.Get());
        Add(u"fgh", group.Get());
        CParagraph* styled = Add(u"ijk");
        styled->SetStyle(style);
        CPtr<CBlock> table = AddBlock(tableClassName);
        CPtr<CBlock> cell = AddBlock(tableCellClassName, table.Get());
        Add(u"lmn", cell.Get());
        CPtr<CBlock> list = AddBlock(listClassName);
        for (const char16_t* text : {u"qr", u"st"})
            Add(text, AddBlock(listItemClassName, list.Get()).Get());
        Add(u"op");
        // Taken before the note is added: the text has 28 characters, so O runs from 4 to 26, from
        // d to o. D covers 1 to 9, bold 2 to 12 and the note 5 to 14, so the ranges overlap and
        // cross block borders.
        const int total = static_cast<int>(Everything().size());
        doc->SetDataAttribute(U(u"D"), 2, Pos(1).Get(), Pos(9).Get());
        doc->AddObjectAttribute(U(u"O"), object.Get(), Pos(4).Get(), Pos(total - 2).Get());
        CCharFormat bold;
        bold.Mask = bold.Flags = cfBold;
        doc->SetCharFormat(bold, Pos(2).Get(), Pos(12).Get(), false);
        IAuxBody* note = doc->CreateAuxBody(Pos(5).Get(), Pos(14).Get());
        Add(u"note", CBlock::FromInterface(note));
        const CTreeState start = StateOf(*document);
        const std::string startBytes = archive();
        const int notes = doc->GetAuxBodyCount();

        CKeepingReceiver* receiver = new CKeepingReceiver();
        // The receiver comes in only after the start has been recorded, so it gets the events of
        // the edits below and not those of the setup.
        document->SetUndoReceiver(receiver);
        for (int step = 0; step < 6; ++step)
        {
            const int length = static_cast<int>(Everything().size());
            int a = pick(length), b = pick(length + 1);
            if (a > b)
                std::swap(a, b);
            CPtr<ITextPosition> s = Pos(a), e = Pos(b);
            const CTextPosition& first = CTextPosition::FromInterface(s.Get());
            const CTextPosition& last = CTextPosition::FromInterface(e.Get());
            if (pick(5) == 0)
                doc->SplitParagraph(Pos(a).Get(), nullptr);
            else if (first.GetParagraphObject() == last.GetParagraphObject() && b > a + 1 && pick(2))
            {
                // Counts the range's characters without the paragraph's mark. When the end is the
                // total, its offset lies behind the mark and is cut back: for a last paragraph
                // "op|" taken from 0, min(3, 2) - 0 gives 2.
                const int n =
                    std::max(std::min(last.GetOffset(), first.GetParagraphObject()->GetLength() - 1) -
                                 first.GetOffset(),
                             0);
                // Cuts the range in two, and the pieces swap the parts around N: "fgh" with k = 1
                // becomes "ghNf". With k at 0 or n one of the kept pieces is empty.
                const int k = pick(n + 1);
                doc->ReplaceTextByPieces(
                    Pieces({{k, n, true, u""}, {-1, -1, false, u"N"}, {0, k, true, u""}}), s.Get(), e.Get(),
                    nullptr);
            }
            else
                doc->ReplaceText(U(pick(3) ? u"XY" : u"Z^pW"), Pos(a).Get(), Pos(b).Get(), nullptr, pick(2));
            for (CParagraph* p : Paragraphs())
                ASSERT_TRUE(HasOneLength(p->GetContent()));
        }
        // Detached first, so that undoing is not recorded in its turn. The returned pointer keeps
        // the receiver alive for the raw pointer used on the next line.
        CPtr<IUndoReceiver> kept = document->DetachUndoReceiver();
        receiver->UndoAll();
        ASSERT_EQ(StateOf(*document), start) << round;
        ASSERT_EQ(doc->GetAuxBodyCount(), notes) << round;
        // The archive is a second measure beside the picture, so a difference that the block walk
        // does not cover can still be found.
        ASSERT_EQ(archive(), startBytes) << round;
        // The next round makes its own note, so this one must not stay behind.
        doc->DeleteAllAuxBodies();
    }
}
} // namespace
