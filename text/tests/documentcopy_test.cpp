// Copying blocks and documents into a document, and simplifying a document.
#include "paragraph_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/style.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Text;
using Korv::CPtr;

namespace TextTests
{
namespace
{
// The length of a paragraph counts its closing mark, so the text is read up to one short of it. An
// empty paragraph has length 1 and yields an empty string.
std::u16string TextOf(CParagraph* paragraph)
{
    Korv::CUnicodeString text = paragraph->GetText(0, paragraph->GetLength() - 1, 0);
    return text.Std();
}

// The texts of the body's children, "*" for a child that is no paragraph.
std::vector<std::u16string> Children(CBlock* body)
{
    // Looks at direct children alone: a table shows up as a single "*", and the text in its cells
    // stays out of the list. To check a cell's text, the cell itself is passed in.
    std::vector<std::u16string> texts;
    for (CBlock* child = body->GetFirstChild(); child; child = child->GetNext())
        texts.push_back(child->AsParagraph() ? TextOf(child->AsParagraph()) : u"*");
    return texts;
}

using Texts = std::vector<std::u16string>;

// "abc" with a bookmark and a note anchored over "b".
struct CSource : CParagraphDocument
{
    // Members are initialised in the order they are declared, after the base has built the
    // document, so the paragraph and the bookmark both exist when the constructor body ties them
    // together.
    CParagraph* p = Add(u"abc");
    CPtr<CBookmark> mark{new CBookmark(document.Get(), U(u"here"))};
    CSource()
    {
        // The bookmark covers offsets 0 and 1, the note's anchor offset 1 alone. Offset 1
        // therefore lies in both, which is why the copy test probes there.
        p->SetObject(bookmarkClassName, mark.Get(), 0, 2);
        Add(u"note", CBlock::FromInterface(document->CreateAuxBody(At(p, 1).Get(), At(p, 2).Get())));
    }
};
} // namespace

TEST(DocumentCopy, ABlockCopyTakesItsTextValuesAndNotesAlong)
{
    CSource source;
    CParagraphDocument target;
    CParagraph* x = target.Add(u"x");
    // Passing x as the third argument puts the copy right after it, giving "x", "abc".
    auto* copy = dynamic_cast<CParagraph*>(target.document->InsertBlockCopy(source.p, nullptr, x, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Children(target.body), (Texts{u"x", u"abc"}));
    Korv::IObject* mark = copy->GetObjectAt(bookmarkClassName, 1);
    ASSERT_NE(mark, nullptr);
    // The copy must carry a bookmark object of its own. The next check shows that its name is
    // registered with the target document too.
    EXPECT_NE(mark, source.mark.Get());
    EXPECT_TRUE(target.document->HasNamedObject(U(u"here")));
    ASSERT_EQ(target.document->GetAuxBodyCount(), 1);
    EXPECT_EQ(TextOf(CBlock::FromInterface(target.document->GetAuxBody(0))->FindParagraph(false)), u"note");
    // The copied anchor again covers offset 1 of the copied paragraph, so the body found at that
    // position is the one in the target's list, not the source's.
    EXPECT_EQ(target.document->GetAuxBodyAt(target.At(copy, 1).Get(), 0), target.document->GetAuxBody(0));
    // The source is untouched.
    EXPECT_EQ(source.document->GetAuxBodyCount(), 1);
    EXPECT_EQ(source.p->GetObjectAt(bookmarkClassName, 0), source.mark.Get());
}

TEST(DocumentCopy, AReplacedBlockGivesItsPlaceToTheCopy)
{
    CSource source;
    CParagraphDocument target;
    CParagraph* x = target.Add(u"x");
    target.Add(u"y");
    // The copy takes over the place of x, so "y" still follows it and x is gone from the children.
    target.document->ReplaceBlockWithCopy(source.p, x, nullptr);
    EXPECT_EQ(Children(target.body), (Texts{u"abc", u"y"}));
}

TEST(DocumentCopy, ACopiedDocumentTakesAttributesFromItsSourceOnlyWhereTheTreesMatch)
{
    CSource source;
    source.document->SetAttribute(u"info", Korv::MakeObject<CHyperLink>(source.document.Get()).Get());
    CParagraphDocument copy;
    {
        CRepeatObjectCollection repeat;
        copy.document->CopyDocumentContent(source.document.Get());
    }
    EXPECT_EQ(Children(copy.body), (Texts{u"abc"}));
    EXPECT_EQ(copy.document->GetAuxBodyCount(), 1);
    ASSERT_NE(copy.document->GetAttribute(U(u"info")), nullptr);
    // Copying the content duplicates the attribute object: both documents have "info", but with
    // different pointers.
    EXPECT_NE(copy.document->GetAttribute(U(u"info")), source.document->GetAttribute(U(u"info")));
    {
        CRepeatObjectCollection repeat;
        EXPECT_TRUE(copy.document->TakeAttributesFrom(source.document.Get(), true));
    }
    // After taking the attributes from the source, both documents hold the very same object,
    // unlike after the copy above.
    EXPECT_EQ(copy.document->GetAttribute(U(u"info")), source.document->GetAttribute(U(u"info")));
    // The copy's body now has two children against the source's one. The trees no longer match,
    // and the second attempt has to return false.
    copy.Add(u"more");
    {
        CRepeatObjectCollection repeat;
        EXPECT_FALSE(copy.document->TakeAttributesFrom(source.document.Get(), true));
    }
}

namespace
{
struct DocumentSimplify : testing::Test, CParagraphDocument
{
    // A test may end with its receiver still set, as the one that checks GetUndoReceiver after
    // Simplify does, so it is detached here. Tests that set none skip the call.
    void TearDown() override
    {
        if (document->GetUndoReceiver())
            document->DetachUndoReceiver();
    }
    // Builds a table of one row with a column for each text, appended to the fixture's current
    // body. The size is set before the cells go in.
    CPtr<ITable> AddTable(const std::vector<std::u16string>& cells)
    {
        CPtr<ITable> table = Korv::CreateObject<ITable>(tableClassName);
        body->AppendChild(table.Get());
        table->SetSize(static_cast<int>(cells.size()), 1);
        for (size_t x = 0; x < cells.size(); ++x)
        {
            CPtr<ITableCell> cell = Korv::CreateObject<ITableCell>(tableCellClassName);
            table->AppendChild(cell.Get());
            // The first argument is the column and the second the row: "left" and "right" land at
            // (0, 0) and (1, 0).
            cell->SetPosition(static_cast<int>(x), 0);
            cell->SetSpan(1, 1);
            Add(cells[x], CBlock::FromInterface(cell.Get()));
        }
        return table;
    }
};
} // namespace

TEST_F(DocumentSimplify, TableCellsAreLiftedUnlessTablesStayWhole)
{
    AddTable({u"left", u"right"});
    document->Simplify(0);
    EXPECT_EQ(Children(body), (Texts{u"left", u"right"}));

    CParagraphDocument other;
    // AddTable works through the fixture's body and document, so both must point at the second
    // document before it is called again.
    body = other.body;
    document = other.document;
    AddTable({u"left", u"right"});
    document->Simplify(0x100);
    EXPECT_EQ(Children(body), (Texts{u"*"}));
}

TEST_F(DocumentSimplify, EmptyParagraphsGoOnlyWhenAsked)
{
    struct CCase
    {
        Texts paragraphs;
        int flags;
        Texts expected;
    };
    // With 0x8 empty paragraphs go, but a body of nothing else keeps one. Without 0x10 blanks at
    // both ends go and runs shrink to one: "  a   b  " becomes "a b". U+FFFC is dropped as well,
    // and the blanks on either side of it merge, so "c d" is left.
    const std::vector<CCase> cases = {
        {{u"a", u"", u"b"}, 0x8, {u"a", u"b"}},
        {{u"a", u"", u"b"}, 0, {u"a", u"", u"b"}},
        {{u"", u""}, 0x8, {u""}},
        {{u"  a   b  ", u"c \uFFFC d"}, 0, {u"a b", u"c d"}},
        {{u"  a   b  "}, 0x10, {u"  a   b  "}},
    };
    for (const CCase& c : cases)
    {
        CParagraphDocument doc;
        for (const std::u16string& text : c.paragraphs)
            doc.Add(text);
        doc.document->Simplify(c.flags);
        EXPECT_EQ(Children(doc.body), c.expected) << c.flags;
    }
}

TEST_F(DocumentSimplify, AuxBodyParagraphsFollowTheMainBodyAndAttributesAndEventsGo)
{
    CParagraph* a = Add(u"main");
    Add(u"note", CBlock::FromInterface(document->CreateAuxBody(At(a, 0).Get(), At(a, 2).Get())));
    a->SetData(u"level", 2, 0, 3);
    document->SetAttribute(u"info", Korv::MakeObject<CHyperLink>(document.Get()).Get());
    CPtr<CKeepingReceiver> receiver(new CKeepingReceiver());
    // Set only after the text, note and attribute are in place, so an event found at the end could
    // come from Simplify alone.
    document->SetUndoReceiver(receiver.Get());
    document->Simplify(0x2);
    EXPECT_EQ(Children(body), (Texts{u"main", u"note"}));
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    EXPECT_EQ(document->GetAttributeCount(), 0);
    EXPECT_EQ(a->GetDataAt(U(u"level"), 0), 0);
    // Simplify changed the text and the attributes without reporting an event, yet the receiver is
    // still in place afterwards.
    EXPECT_TRUE(receiver->events.empty());
    EXPECT_EQ(document->GetUndoReceiver(), receiver.Get());
}
} // namespace TextTests

namespace TextTests
{
namespace
{
// The range runs from offset b of paragraph p to offset e of paragraph q, counted before the
// insertion. The result pair is counted after it and names the place just behind the inserted
// text.
struct CInsertCase
{
    Texts target;
    int p, b, q, e; // the range replaced
    Texts source;
    bool separateLast;
    Texts expected;
    int resultParagraph, resultOffset;
};

// Keeps one entry per child, so an index here equals the child's place in the body. A child that
// is no paragraph would leave a null entry.
std::vector<CParagraph*> Paragraphs(CBlock* body)
{
    std::vector<CParagraph*> all;
    for (CBlock* child = body->GetFirstChild(); child; child = child->GetNext())
        all.push_back(child->AsParagraph());
    return all;
}
} // namespace

TEST(DocumentInsert, TheCopyJoinsTheTextAroundTheRangeAsTheSourceEnds)
{
    // In the third case "o" of "one" and "ree" of "three" survive, "two" goes whole, and X joins
    // both ends into "oXree" with the result at offset 2. With separateLast the remainder starts a
    // paragraph of its own, so the result is its offset 0.
    const std::vector<CInsertCase> cases = {
        {{u"headtail"}, 0, 4, 0, 4, {u"AA", u"BB"}, false, {u"headAA", u"BBtail"}, 1, 2},
        {{u"headtail"}, 0, 4, 0, 4, {u"AA", u"BB"}, true, {u"headAA", u"BB", u"tail"}, 2, 0},
        {{u"one", u"two", u"three"}, 0, 1, 2, 2, {u"X"}, false, {u"oXree"}, 0, 2},
        {{u"one", u"two", u"three"}, 0, 1, 2, 2, {u"X"}, true, {u"oX", u"ree"}, 1, 0},
        {{u"xyz"}, 0, 0, 0, 0, {u"AA"}, true, {u"AA", u"xyz"}, 1, 0},
        {{u"xyz"}, 0, 0, 0, 0, {u"AA"}, false, {u"AAxyz"}, 0, 2},
    };
    for (const CInsertCase& c : cases)
    {
        CParagraphDocument target;
        for (const std::u16string& text : c.target)
            target.Add(text);
        CParagraphDocument source;
        for (const std::u16string& text : c.source)
            source.Add(text);
        source.document->SetSeparateLastParagraph(c.separateLast);
        // The positions need the paragraphs as they stand before the call. The list is taken anew
        // afterwards because the insertion adds and removes paragraphs.
        std::vector<CParagraph*> before = Paragraphs(target.body);
        CPtr<ITextPosition> result =
            target.document->InsertDocument(source.document.Get(), target.At(before[size_t(c.p)], c.b).Get(),
                                            target.At(before[size_t(c.q)], c.e).Get(), nullptr);
        // c is a reference into the vector, so this difference is the index of the failing case.
        EXPECT_EQ(Children(target.body), c.expected) << &c - cases.data();
        std::vector<CParagraph*> after = Paragraphs(target.body);
        ASSERT_LT(size_t(c.resultParagraph), after.size());
        EXPECT_TRUE(result->IsEqual(target.At(after[size_t(c.resultParagraph)], c.resultOffset).Get()))
            << &c - cases.data();
        EXPECT_EQ(target.document->GetParagraphCount(), static_cast<int>(c.expected.size()));
    }
}

TEST(DocumentInsert, AtAParagraphStartTheParagraphKeepsItsStyleAndMovesIntoALeadingTable)
{
    CParagraphDocument target;
    CParagraph* p = target.Add(u"xyz");
    IStyle* heading = target.body->GetEnclosingStyleCollection()->CreateStyle(u"Heading");
    p->SetStyle(heading);
    CParagraphDocument source;
    source.Add(u"AA");
    target.document->InsertDocument(source.document.Get(), target.At(p, 0).Get(), target.At(p, 0).Get(),
                                    nullptr);
    EXPECT_EQ(Children(target.body), (Texts{u"AA", u"xyz"}));
    // The paragraph object p stays first and now holds "AA", still with its heading style, while
    // "xyz" stands in the paragraph after it.
    EXPECT_EQ(target.body->GetFirstChild(), p);
    EXPECT_EQ(p->GetStyle(), heading);

    // A source that begins with a table: the emptied paragraph joins the first cell's paragraph.
    CParagraphDocument tabled;
    CPtr<ITable> table = Korv::CreateObject<ITable>(tableClassName);
    tabled.body->AppendChild(table.Get());
    table->SetSize(1, 1);
    CPtr<ITableCell> cell = Korv::CreateObject<ITableCell>(tableCellClassName);
    table->AppendChild(cell.Get());
    tabled.Add(u"cell", CBlock::FromInterface(cell.Get()));
    CParagraphDocument into;
    CParagraph* q = into.Add(u"after");
    into.document->InsertDocument(tabled.document.Get(), into.At(q, 0).Get(), into.At(q, 0).Get(), nullptr);
    EXPECT_EQ(Children(into.body), (Texts{u"*", u"after"}));
    CBlock* copiedCell = into.body->GetFirstChild()->GetFirstChild();
    ASSERT_NE(copiedCell, nullptr);
    EXPECT_EQ(Children(copiedCell), (Texts{u"cell"}));
    // The cell's paragraph and "after" are the two counted, so no empty paragraph is left beside
    // the table.
    EXPECT_EQ(into.document->GetParagraphCount(), 2);
}

TEST(DocumentInsert, CopiedNotesAreListedWhereTheStartBelongsAndBadCallsChangeNothing)
{
    CParagraphDocument target;
    CParagraph* a = target.Add(u"aaaa");
    CParagraph* b = target.Add(u"bbbb");
    target.Add(u"first", CBlock::FromInterface(
                             target.document->CreateAuxBody(target.At(a, 0).Get(), target.At(a, 1).Get())));
    target.Add(u"last", CBlock::FromInterface(
                            target.document->CreateAuxBody(target.At(b, 2).Get(), target.At(b, 3).Get())));
    CSource source;
    // Offset 1 of b lies after the anchor in a and before the one at offset 2 of b, so the copied
    // note has to be listed between "first" and "last".
    target.document->InsertDocument(source.document.Get(), target.At(b, 1).Get(), target.At(b, 1).Get(),
                                    nullptr);
    ASSERT_EQ(target.document->GetAuxBodyCount(), 3);
    std::vector<std::u16string> notes;
    for (int i = 0; i < 3; ++i)
        notes.push_back(TextOf(CBlock::FromInterface(target.document->GetAuxBody(i))->FindParagraph(false)));
    EXPECT_EQ(notes, (Texts{u"first", u"note", u"last"}));

    const Texts before = Children(target.body);
    EXPECT_THROW(target.document->InsertDocument(source.document.Get(), target.document->GetEnd().Get(),
                                                 target.document->GetEnd().Get(), nullptr),
                 Korv::CException);
    // One more paragraph is allowed, and this insertion needs more: it splits the text of a, and
    // the note brings a paragraph of its own.
    target.document->SetParagraphLimit(target.document->GetParagraphCount() + 1);
    try
    {
        target.document->InsertDocument(source.document.Get(), target.At(a, 1).Get(), target.At(a, 1).Get(),
                                        nullptr);
        ADD_FAILURE() << "inserted beyond the limit";
    }
    catch (const Korv::CCheckException& e)
    {
        // The error code matters here, not just the exception type, hence the try block with an
        // explicit failure when nothing is thrown.
        EXPECT_TRUE(e.Is(ERR_TEXT_TOO_LARGE));
    }
    EXPECT_EQ(Children(target.body), before);
}
} // namespace TextTests

namespace TextTests
{
TEST_F(DocumentSimplify, StylesOfADissolvedFrameJoinTheMainCollectionUnlessItHasTheName)
{
    IStyleCollection* main = body->GetEnclosingStyleCollection();
    IStyle* shared = main->CreateStyle(u"Shared");
    CPtr<IFrame> frame = Korv::CreateObject<IFrame>(frameClassName);
    body->AppendChild(frame.Get());
    // The frame gets a collection of its own first, so that "Shared" can exist in it beside the
    // style of that name in the main collection.
    frame->CreateStyleCollection();
    IStyle* boxed = frame->GetStyleCollection()->CreateStyle(u"Boxed");
    frame->GetStyleCollection()->CreateStyle(u"Shared");
    Add(u"boxed", CBlock::FromInterface(frame.Get()))->SetStyle(boxed);
    document->Simplify(0);
    EXPECT_EQ(Children(body), (Texts{u"boxed"}));
    // The style object itself moves over, so the paragraph's style pointer stays valid. For
    // "Shared" the main collection keeps the style it already had.
    EXPECT_EQ(main->FindStyle(U(u"Boxed")), boxed);
    EXPECT_EQ(main->FindStyle(U(u"Shared")), shared);
    EXPECT_EQ(body->GetFirstChild()->GetStyle(), boxed);
}
} // namespace TextTests
