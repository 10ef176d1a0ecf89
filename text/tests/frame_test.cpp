/*
 * Exercises frames inside a live document: geometry notifications, the scope of styles, style
 * import, aux bodies and copying a whole document into a frame. The Frames fixture puts one frame
 * into the document's body, and the tests reach the same objects both through their interfaces and
 * through the engine classes, where parent walks and child links can be read. Much of the checking
 * is on what the document lists and counts: aux bodies and their paragraphs enter and leave it
 * together with the block that holds them, and a refused append must leave no trace.
 */
#include "blockkinds_helpers.h"

#include "engine/auxbody.h"
#include "engine/frameimpl.h"
#include "engine/listimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/tableimpl.h"
#include "format/stylecollection.h"

#include <text/body.h>
#include <text/list.h>
#include <text/style.h>
#include <text/table.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// Logs one entry per call, so the test sees both the order and the number of notifications.
struct CFrameListener : IFrameNotification
{
    std::vector<std::string> log;
    void OnPositionChanged(IFrame*) override { log.push_back("position"); }
    void OnSizeChanged(IFrame*) override { log.push_back("size"); }
    void OnMarginsChanged(IFrame*) override { log.push_back("margins"); }
};

// The members are initialized in this order, and frame must be set before engineFrame is taken
// from it. engineFrame is a second view of the same object and does not own it; frame does.
struct Frames : DocumentFixture
{
    IStyleCollection* bodyStyles = document->GetMainBody()->GetStyleCollection();
    CPtr<IFrame> frame = Append<IFrame>(body, frameClassName);
    CFrame* engineFrame = dynamic_cast<CFrame*>(frame.Get());
};
} // namespace

TEST_F(Frames, GeometrySettersNotifyChangesOnly)
{
    CFrameListener listener;
    static_cast<INotifySource<IFrameNotification>*>(engineFrame)->AddListener(&listener);
    // An empty position equals the initial one, so this call is silent. Of the six setter calls
    // here three change something, and only those reach the log.
    frame->SetPosition({});
    frame->SetPosition({measure{unitTwip, 720}, measure{unitTwip, 0}});
    frame->SetSize({measure{unitPoint, 100}, measure{unitPoint, 50}});
    CFrameMargins margins = frame->GetMargins();
    frame->SetMargins(margins);
    margins[3].Value = 1;
    frame->SetMargins(margins);
    frame->SetMargins(margins);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"position", "size", "margins"}));
    EXPECT_EQ(frame->GetPosition()[0], (measure{unitTwip, 720}));
    EXPECT_EQ(frame->GetMargins()[3].Value, 1);
    // The listener is a local while the frame lives on in the fixture, so it has to be taken off
    // before the test returns.
    static_cast<INotifySource<IFrameNotification>*>(engineFrame)->RemoveListener(&listener);
}

TEST_F(Frames, AFrameWithItsOwnStylesIsItsOwnScope)
{
    CPtr<IBlock> inside = AppendParagraph(frame.Get());
    CBlock* paragraph = CBlock::FromInterface(inside.Get());
    IStyle* bodyStyle = bodyStyles->CreateStyle(u"Body only");
    EXPECT_FALSE(frame->HasStyleCollection());
    EXPECT_EQ(paragraph->GetEnclosingStyleCollection(), nullptr); // a frame without one ends the walk
    EXPECT_TRUE(paragraph->IsStyleDefined(bodyStyle));             // but definitions come from above

    frame->CreateStyleCollection();
    IStyle* own = frame->GetStyleCollection()->CreateStyle(u"Frame only");
    EXPECT_EQ(paragraph->GetEnclosingStyleCollection(), frame->GetStyleCollection());
    EXPECT_TRUE(paragraph->IsStyleDefined(own));
    EXPECT_TRUE(paragraph->IsStyleDefined(bodyStyle));
    // Definitions are looked up towards the parents only: the body does not see a style of a frame
    // inside it.
    EXPECT_FALSE(body->IsStyleDefined(own));
}

TEST_F(Frames, BodyStyleImportMapsEachStyleOnce)
{
    CPtr<CTextDocument> other(new CTextDocument());
    IStyleCollection* theirs = other->GetMainBody()->GetStyleCollection();
    IStyle* loop = theirs->CreateStyle(u"Loop");
    // A style that is its own next style. The import has to know the copy before it follows this
    // link, or it would go round without end.
    loop->SetNextStyle(loop);
    IStyle* base = theirs->CreateStyle(u"Base");
    CCharFormat big;
    big.Size = {unitPoint, 20};
    big.Mask = cfSize;
    base->SetCharFormat(big);
    IStyle* heading = theirs->CreateStyle(u"Heading");
    heading->SetBaseStyle(base);
    IStyle* existing = theirs->CreateStyle(u"Existing");
    IStyle* mine = bodyStyles->CreateStyle(u"Existing");

    EXPECT_THROW(body->ImportStyle(heading), Korv::CInternalError); // no operation
    // ImportStyle is not handed the operation, but it needs one to be alive: it threw just above
    // and works from here on. The same operation covers the imports below, and a style met twice
    // gives the same copy.
    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(document.Get());
    IStyle* copy = body->ImportStyle(heading);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, bodyStyles->FindStyle(u"Heading"));
    EXPECT_EQ(copy->GetBaseStyle(), bodyStyles->FindStyle(u"Base"));
    // Heading has no size of its own; the 20 comes from Base, which was imported along with it.
    EXPECT_EQ(copy->GetCharFormat(true).Size.Value, 20);
    EXPECT_EQ(body->ImportStyle(heading), copy);
    EXPECT_EQ(body->ImportStyle(existing), mine); // found by name, used unchanged
    IStyle* loopCopy = body->ImportStyle(loop);
    EXPECT_EQ(loopCopy->GetNextStyle(), loopCopy);

    // Through a block: the block's parent chain ends at the body.
    CPtr<IBlock> block = Append(frame.Get(), blockClassName);
    EXPECT_EQ(CBlock::FromInterface(block.Get())->ImportStyle(heading), copy);
}

TEST_F(Frames, SimplifyingTheBodyEmptiesItsStyles)
{
    IStyle* a = bodyStyles->CreateStyle(u"A");
    bodyStyles->CreateStyle(u"B")->SetBaseStyle(a);
    body->Simplify(nullptr, 0);
    EXPECT_NE(bodyStyles->FindStyle(u"A"), nullptr);
    // With 0 the styles stay, with 1 they go, B together with the A it is based on. The collection
    // itself remains, only empty.
    body->Simplify(nullptr, 1);
    Korv::CArray<CPtr<IStyle>> left;
    bodyStyles->GetStyles(left);
    EXPECT_EQ(left.GetSize(), 0);
    EXPECT_TRUE(document->GetMainBody()->HasStyleCollection());
}

namespace
{
struct CUndoLog : IUndoReceiver
{
    // Holding the events keeps them usable after the call that reported them, so a test can undo
    // later.
    std::vector<CPtr<IUndoEvent>> events;
    void OnSourceDestroyed() override {}
    void AddEvent(IUndoEvent* event) override { events.emplace_back(event); }
};
} // namespace

TEST_F(Frames, AuxBodiesOfABlockLiveInTheDocument)
{
    CPtr<ITable> table = Append<ITable>(body, tableClassName);
    IAuxBody* note = table->CreateAuxBody();
    IAuxBody* comment = table->CreateAuxBody();
    EXPECT_EQ(note->GetAnchorParagraph(), table.Get());
    EXPECT_EQ(note->GetAnchorRange(), nullptr);
    EXPECT_EQ(table->GetAuxBodyCount(), 2);
    EXPECT_EQ(table->GetAuxBody(0), note);
    EXPECT_EQ(table->GetAuxBody(1), comment);
    ASSERT_EQ(document->GetAuxBodyCount(), 2);
    CBlock* engineNote = CBlock::FromInterface(note);
    EXPECT_TRUE(engineNote->IsAttached());
    EXPECT_EQ(note->GetDocument(), document.Get());
    EXPECT_EQ(engineNote->GetEnclosingStyleCollection(), bodyStyles); // through its anchor
    CPtr<IBlock> inNote = AppendParagraph(note);
    EXPECT_EQ(document->GetParagraphCount(), 1);

    // The receiver is set only after the aux bodies were created, so the deletion is the one event
    // in the log.
    CPtr<CUndoLog> log(new CUndoLog());
    document->SetUndoReceiver(log.Get());
    // Keeps the aux body alive through its deletion, since the raw pointers to it are used again
    // below.
    CPtr<IAuxBody> keep(note);
    table->DeleteAuxBody(note);
    EXPECT_EQ(document->GetAuxBodyCount(), 1);
    EXPECT_FALSE(engineNote->IsAttached());
    EXPECT_EQ(document->GetParagraphCount(), 0);
    // A block can delete only an aux body it holds; the second attempt throws and adds no event.
    EXPECT_THROW(table->DeleteAuxBody(note), Korv::CInternalError);
    ASSERT_EQ(log->events.size(), 1u);
    log->events[0]->Undo();
    // Undo puts it back at its old index, ahead of comment, not at the end.
    EXPECT_EQ(table->GetAuxBody(0), note);
    EXPECT_EQ(document->GetAuxBodyCount(), 2);
    EXPECT_TRUE(engineNote->IsAttached());

    // Leaving with its anchor: the table's removal takes both out of the document.
    body->RemoveChild(table.Get());
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    EXPECT_EQ(table->GetAuxBodyCount(), 2);
}

TEST_F(Frames, CopyFromDocumentCopiesTheBodyWithItsStylesAndAuxBodiesOnce)
{
    CPtr<CTextDocument> source(new CTextDocument());
    CBodyItem* sourceBody = source->GetMainBody();
    IStyle* quote = sourceBody->GetStyleCollection()->CreateStyle(u"Quote");
    CPtr<IFrame> box = Korv::CreateObject<IFrame>(frameClassName);
    sourceBody->AppendChild(box.Get());
    box->SetSize({measure{unitPoint, 144}, measure{unitPoint, 72}});
    box->CreateStyleCollection();
    box->GetStyleCollection()->CreateStyle(u"Boxed");
    CPtr<IList> list = Korv::CreateObject<IList>(listClassName);
    box->AppendChild(list.Get());
    for (int i = 0; i < 2; ++i)
    {
        CPtr<IListItem> item = Append<IListItem>(list.Get(), listItemClassName);
        item->SetStyle(quote);
        AppendParagraph(item.Get());
    }
    CPtr<ITable> table = Korv::CreateObject<ITable>(tableClassName);
    sourceBody->AppendChild(table.Get());
    table->SetSize(1, 1);
    CPtr<ITableCell> cell = Append<ITableCell>(table.Get(), tableCellClassName);
    cell->SetSpan(1, 1);
    IAuxBody* note = cell->CreateAuxBody();
    AppendParagraph(note);
    CPtr<IBlock> after = Korv::CreateObject<IBlock>(paragraphClassName);
    sourceBody->AppendChild(after.Get());
    CBlock::FromInterface(after.Get())->InsertAuxBody(note, 0); // held twice, copied once

    // The children of the source body become children of the frame: the box, the table and the
    // paragraph, in that order.
    frame->CopyFromDocument(source.Get());

    // The tree, kind by kind.
    CBlock* boxCopy = engineFrame->GetFirstChild();
    ASSERT_TRUE(boxCopy && boxCopy->IsFrame());
    auto* boxFrame = dynamic_cast<CFrame*>(boxCopy);
    EXPECT_EQ(boxFrame->GetSize()[0], (measure{unitPoint, 144}));
    EXPECT_TRUE(boxFrame->HasStyleCollection());
    CBlock* listCopy = boxCopy->GetFirstChild();
    ASSERT_TRUE(listCopy && listCopy->IsList());
    CBlock* first = listCopy->GetFirstChild();
    ASSERT_TRUE(first && first->IsListItem() && first->GetNext() && first->GetNext()->IsListItem());
    EXPECT_TRUE(first->GetFirstChild()->IsParagraph());
    CBlock* tableCopy = boxCopy->GetNext();
    ASSERT_TRUE(tableCopy && tableCopy->IsTable());
    EXPECT_EQ(dynamic_cast<CTable*>(tableCopy)->GetSize(), Korv::CSize(1, 1));
    auto* cellCopy = dynamic_cast<CTableCell*>(tableCopy->GetFirstChild());
    ASSERT_TRUE(cellCopy);
    EXPECT_EQ(cellCopy->GetSpan(), Korv::CSize(1, 1));

    // Styles land in this document's body, each once: both items use the same copy.
    IStyle* quoteCopy = bodyStyles->FindStyle(u"Quote");
    ASSERT_NE(quoteCopy, nullptr);
    EXPECT_NE(quoteCopy, quote);
    EXPECT_EQ(first->GetStyle(), quoteCopy);
    EXPECT_EQ(first->GetNext()->GetStyle(), quoteCopy);
    EXPECT_NE(bodyStyles->FindStyle(u"Boxed"), nullptr); // a plain frame's styles go to its body

    // The aux body is copied once, listed in this document and anchored at the cell's copy.
    ASSERT_EQ(cellCopy->GetAuxBodyCount(), 1);
    IAuxBody* noteCopy = cellCopy->GetAuxBody(0);
    EXPECT_NE(noteCopy, note);
    EXPECT_EQ(noteCopy->GetAnchorParagraph(), static_cast<IBlock*>(cellCopy));
    ASSERT_EQ(document->GetAuxBodyCount(), 1);
    EXPECT_EQ(document->GetAuxBody(0), noteCopy);
    EXPECT_TRUE(CBlock::FromInterface(noteCopy->GetFirstChild())->IsParagraph());
    CBlock* afterCopy = tableCopy->GetNext();
    ASSERT_TRUE(afterCopy && afterCopy->GetAuxBodyCount() == 1);
    EXPECT_EQ(afterCopy->GetAuxBody(0), noteCopy);
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(noteCopy), 2);
    // Two paragraphs in the list items, one in the aux body and one after the table. The aux body
    // has two holders, but its paragraph counts once.
    EXPECT_EQ(document->GetParagraphCount(), 4);
    EXPECT_EQ(source->GetAuxBodyCount(), 1); // the source keeps its own

    // The target must be empty and must belong to a document; a frame that fails either condition
    // throws.
    EXPECT_THROW(frame->CopyFromDocument(source.Get()), Korv::CInternalError); // not empty
    CPtr<IFrame> loose = Korv::CreateObject<IFrame>(frameClassName);
    EXPECT_THROW(loose->CopyFromDocument(source.Get()), Korv::CInternalError); // no document
}

TEST_F(Frames, AnAuxBodyWhoseParagraphsDoNotFitIsRefusedWithItsBlock)
{
    CPtr<IBlock> block = Append(body, blockClassName);
    IAuxBody* note = block->CreateAuxBody();
    AppendParagraph(note);
    body->RemoveChild(block.Get());
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    EXPECT_EQ(document->GetParagraphCount(), 0);
    // The block is no paragraph itself; the one inside its aux body is what breaks the limit of 0.
    document->SetParagraphLimit(0);
    EXPECT_THROW(body->AppendChild(block.Get()), Korv::CCheckException);
    // A refused append must undo its own steps: the aux body is neither listed nor held, no
    // paragraph is counted and the block has no parent.
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    EXPECT_EQ(document->GetParagraphCount(), 0);
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(note), 0);
    EXPECT_EQ(block->GetParent(), nullptr);
    // With -1 in place of 0 the same block fits, and its aux body and paragraph are each counted
    // once.
    document->SetParagraphLimit(-1);
    body->AppendChild(block.Get()); // and fits again once there is room
    EXPECT_EQ(document->GetAuxBodyCount(), 1);
    EXPECT_EQ(document->GetParagraphCount(), 1);
}
