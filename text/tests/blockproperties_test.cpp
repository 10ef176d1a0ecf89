/*
 * Checks what a block carries beside its place in the tree: style, formats, attributes and aux
 * bodies, and how these are set, undone, stripped, copied and moved. The fixture puts one empty
 * block into a document's body, then an undo log on the document and a listener on the block, so a
 * test can compare what was recorded with what was announced. The same block is reached as an
 * interface for the setters and as the engine's class for calls such as Simplify and CopyOnceInto.
 * Setters need a block that belongs to a document, and CopyOnceInto needs a repeat collection in
 * scope.
 */
#include "blockkinds_helpers.h"

#include "engine/auxbody.h"
#include "engine/listimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/list.h>
#include <text/style.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
class CValue : public Korv::IObject
{
public:
    std::int32_t number = 0;
    // The number is the only state that goes through the archive; the copy test knows a duplicate
    // by a different address holding the same number.
    void Serialize(Korv::CArchive& ar) override { ar.Transfer(number); }
};

struct CUndoLog : IUndoReceiver
{
    std::vector<CPtr<IUndoEvent>> events;
    void OnSourceDestroyed() override {}
    // The log holds a reference to each event, so a test can undo it long after the setter has
    // returned.
    void AddEvent(IUndoEvent* event) override { events.emplace_back(event); }
};

struct CBlockListener : IBlockNotification
{
    std::vector<std::string> log;
    void OnChildAttached(IBlock*, IBlock*) override {}
    void OnChildDetached(IBlock*, IBlock*) override {}
    void OnStyleChanged(IBlock*) override { log.push_back("style"); }
    void OnFormatChanged(IBlock*) override { log.push_back("format"); }
};

struct BlockProperties : DocumentFixture
{
    // The block and the style are made by member initialisers, before SetUp installs the undo
    // receiver, so making them leaves no events. The exact count of 4 in the first test depends on
    // that.
    CPtr<CUndoLog> undo{new CUndoLog()};
    CPtr<IBlock> block = Append(body, blockClassName);
    CBlock* engine = CBlock::FromInterface(block.Get());
    CBlockListener listener;
    IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Plain");

    static void SetUpTestSuite() { Korv::RegisterClass<CValue>(u"Test.BlockProperties.Value"); }
    static void TearDownTestSuite() { Korv::UnregisterCreateObjectFunction(typeid(CValue)); }
    void SetUp() override
    {
        document->SetUndoReceiver(undo.Get());
        static_cast<INotifySource<IBlockNotification>*>(engine)->AddListener(&listener);
    }
    void TearDown() override
    {
        // The listener is declared after the block and so destroyed before it; taking it off here
        // keeps the block from holding a pointer to a dead listener.
        static_cast<INotifySource<IBlockNotification>*>(engine)->RemoveListener(&listener);
    }
};
} // namespace

TEST_F(BlockProperties, SettersRecordTheOldValueThenNotifyAndSkipNoChange)
{
    block->SetStyle(style);
    block->SetStyle(style);
    block->SetStyle(nullptr);
    CCharFormat empty;
    block->SetCharFormat(empty); // no own format yet: taken even when empty
    block->SetCharFormat(empty);
    CBlockFormat centred;
    centred.Alignment = alignCenter;
    centred.Mask = bfAlignment;
    EXPECT_EQ(block->GetBlockFormat(false), CBlockFormat());
    block->SetBlockFormat(centred);
    // Six setter calls make four changes: style set, style cleared, empty character format,
    // centred block format. The repeated style and the repeated empty format add nothing to either
    // list.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"style", "style", "format", "format"}));
    ASSERT_EQ(undo->events.size(), 4u);

    // Undoing in reverse order restores every old value (and records the reverse events).
    std::vector<CPtr<IUndoEvent>> events = std::move(undo->events);
    // Each Undo may append to undo->events, which is why the list was moved into a local first:
    // growing the vector being walked would invalidate its iterators.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        (*it)->Undo();
    // The three are the centring taken away, the style put back and the style cleared again.
    EXPECT_EQ(undo->events.size(), 3u); // the empty format was its own already: no change
    EXPECT_EQ(block->GetStyle(), nullptr);
    EXPECT_EQ(block->GetBlockFormat(false), CBlockFormat());
    EXPECT_EQ(block->GetCharFormat(false), empty);
}

// Blocks given equal formats share one record: changing, undoing or removing the format of one
// must leave the others' as they were.
TEST_F(BlockProperties, EqualFormatsOfManyBlocksStayApart)
{
    CBlockFormat centred;
    centred.Alignment = alignCenter;
    centred.Mask = bfAlignment;
    CCharFormat bold;
    bold.Flags = cfBold;
    bold.Mask = cfBold;
    std::vector<CPtr<IBlock>> blocks;
    for (int i = 0; i < 12; ++i) // more than the formats remembered for sharing
    {
        blocks.push_back(Append(body, blockClassName));
        blocks.back()->SetBlockFormat(centred);
        blocks.back()->SetCharFormat(bold);
    }
    // Starting from centred keeps the mask, so the two formats differ in the alignment value
    // alone.
    CBlockFormat right = centred;
    right.Alignment = alignRight;
    blocks[0]->SetBlockFormat(right);
    CCharFormat italic = bold;
    italic.Flags = cfItalic;
    blocks[1]->SetCharFormat(italic);
    CBlock::FromInterface(blocks[2].Get())->RemoveOwnBlockFormat();
    // The removal just above is the newest event, so back() gives block 2 its centring again.
    // Another recorded call between the two would make this undo a different change.
    undo->events.back()->Undo();
    CBlock::FromInterface(blocks[3].Get())->RemoveOwnCharFormat();
    EXPECT_EQ(blocks[0]->GetBlockFormat(false), right);
    EXPECT_EQ(blocks[0]->GetCharFormat(false), bold);
    EXPECT_EQ(blocks[1]->GetCharFormat(false), italic);
    EXPECT_EQ(blocks[2]->GetBlockFormat(false), centred);
    EXPECT_FALSE(CBlock::FromInterface(blocks[3].Get())->HasOwnCharFormat());
    // Blocks 4 to 11 were not touched after the loop, so a write into a shared record would show
    // up in them.
    for (size_t i = 4; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i]->GetBlockFormat(false), centred) << i;
        EXPECT_EQ(blocks[i]->GetCharFormat(false), bold) << i;
    }
}

TEST_F(BlockProperties, SettersNeedTheEnginesDocument)
{
    CPtr<CBlock> loose(new CBlock());
    EXPECT_THROW(loose->SetStyle(style), Korv::CInternalError);
    EXPECT_THROW(loose->SetBlockFormat(CBlockFormat()), Korv::CInternalError);
    EXPECT_EQ(loose->GetStyle(), nullptr);
}

TEST_F(BlockProperties, SimplifyStripsAuxBodiesAndAttributesAndWithBit0TheFormats)
{
    CPtr<CValue> value(new CValue());
    block->SetAttribute(u"a", value.Get());
    block->SetStyle(style);
    CCharFormat bold;
    bold.Flags = bold.Mask = cfBold;
    block->SetCharFormat(bold);
    block->CreateAuxBody();
    ASSERT_EQ(document->GetAuxBodyCount(), 1);
    // Counted after the preparation, since the setters above record events themselves; the later
    // comparison then covers the two Simplify calls alone.
    size_t events = undo->events.size();
    engine->Simplify(nullptr, 0);
    EXPECT_EQ(block->GetAuxBodyCount(), 0);
    // This block was the only holder of the aux body, so the document's count falls from 1 to 0
    // with it.
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    EXPECT_EQ(block->GetAttribute(u"a"), nullptr);
    EXPECT_EQ(block->GetStyle(), style);
    engine->Simplify(nullptr, 1);
    EXPECT_EQ(block->GetStyle(), nullptr);
    EXPECT_EQ(block->GetCharFormat(false), CCharFormat());
    EXPECT_EQ(undo->events.size(), events); // no undo event of its own
}

TEST_F(BlockProperties, CopyOnceIntoCopiesEachBlockOnceAndLinksItFirst)
{
    CPtr<IBlock> target = Append(body, blockClassName);
    CBlock* parent = CBlock::FromInterface(target.Get());
    CPtr<CValue> value(new CValue());
    value->number = 7;
    block->SetAttribute(u"v", value.Get());
    block->SetStyle(style);
    // The collection is not a parameter of CopyOnceInto: the call finds the one in scope, and
    // here, before any is declared, it throws.
    EXPECT_THROW(engine->CopyOnceInto(parent, nullptr, 0), Korv::CInternalError); // no operation

    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(document.Get());
    CPtr<CBlock> copy = engine->CopyOnceInto(parent, nullptr, 0);
    EXPECT_EQ(copy->GetParent(), parent);
    // While the same collection lives, a second call for the same source returns the first copy
    // instead of making another.
    EXPECT_EQ(engine->CopyOnceInto(parent, nullptr, 0), copy);
    EXPECT_EQ(parent->GetFirstChild(), parent->GetLastChild()); // linked once
    EXPECT_EQ(copy->GetStyle(), style); // the same document: the body finds it by name
    auto* copied = dynamic_cast<CValue*>(copy->GetAttribute(u"v"));
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, value.Get());
    EXPECT_EQ(copied->number, 7);

    CPtr<IBlock> sibling = Append(body, blockClassName);
    // With a null parent the copy is placed by the sibling it is given: it lands directly after
    // copy, and so in the same parent.
    CPtr<CBlock> after = CBlock::FromInterface(sibling.Get())->CopyOnceInto(nullptr, copy.Get(), 0);
    EXPECT_EQ(copy->GetNext(), after.Get());
}

TEST_F(BlockProperties, CopyFromTakesTheSourcesPropertiesOnlyWithinOneClass)
{
    CPtr<IList> list = Append<IList>(body, listClassName);
    CPtr<IListItem> item = Append<IListItem>(list.Get(), listItemClassName);
    CPtr<CValue> value(new CValue());
    CBlock* engineList = CBlock::FromInterface(list.Get());
    engineList->SetAttribute(u"v", value.Get());
    EXPECT_FALSE(CBlock::FromInterface(item.Get())->CopyFrom(engineList, false, true));
    EXPECT_EQ(item->GetAttribute(u"v"), nullptr);

    CPtr<IList> other = Append<IList>(body, listClassName);
    CBlock* engineOther = CBlock::FromInterface(other.Get());
    EXPECT_TRUE(engineOther->CopyFrom(engineList, false, true));
    EXPECT_EQ(other->GetAttribute(u"v"), value.Get()); // shared: the same object
    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(document.Get());
    // The last argument chooses between sharing and duplicating the attribute objects. This second
    // call replaces the shared object left by the first with one of the list's own.
    EXPECT_TRUE(engineOther->CopyFrom(engineList, false, false));
    EXPECT_NE(other->GetAttribute(u"v"), value.Get()); // duplicated
    EXPECT_NE(other->GetAttribute(u"v"), nullptr);
}

TEST_F(BlockProperties, FormatsAndAuxBodiesMoveToABlockThatAbsorbsAnother)
{
    CPtr<IBlock> target = Append(body, blockClassName);
    CBlock* absorbing = CBlock::FromInterface(target.Get());
    block->SetStyle(style);
    CBlockFormat right;
    right.Alignment = alignRight;
    right.Mask = bfAlignment;
    block->SetBlockFormat(right);
    IAuxBody* note = block->CreateAuxBody();
    engine->CopyFormatsTo(absorbing);
    EXPECT_EQ(target->GetStyle(), style);
    EXPECT_EQ(target->GetBlockFormat(false), right);
    {
        CRepeatObjectCollection repeat;
        engine->MoveAuxBodiesTo(absorbing, true);
    }
    ASSERT_EQ(target->GetAuxBodyCount(), 1);
    EXPECT_EQ(target->GetAuxBody(0), note);
    EXPECT_EQ(note->GetAnchorParagraph(), target.Get());
    // The note was created on the block that leaves the tree here, but target is attached and now
    // holds it, so the document goes on counting it.
    body->RemoveChild(block.Get());
    EXPECT_EQ(document->GetAuxBodyCount(), 1); // still held by the absorbing block
}

TEST_F(BlockProperties, FirstAndLastParagraphAndRange)
{
    EXPECT_EQ(engine->GetFirstParagraph(), nullptr);
    EXPECT_EQ(block->GetRange(), nullptr); // an empty container has no range
    EXPECT_THROW(engine->GetAuxBody(0), Korv::CInternalError);
    EXPECT_THROW(engine->InsertAuxBody(nullptr, 0), Korv::CInternalError);
}

// The listeners and aux bodies of a block are kept beside its attributes: every way of dropping
// the attributes leaves them in place.
TEST_F(BlockProperties, DroppingTheAttributesKeepsListenersAndAuxBodies)
{
    for (const std::string way : {"remove", "copy shared", "simplify"})
    {
        SCOPED_TRACE(way);
        CPtr<IBlock> own = Append(body, blockClassName);
        CBlock* target = CBlock::FromInterface(own.Get());
        CBlockListener watcher;
        static_cast<INotifySource<IBlockNotification>*>(target)->AddListener(&watcher);
        CPtr<CValue> value(new CValue());
        own->SetAttribute(u"a", value.Get());
        own->CreateAuxBody();
        // The fixture's block has no attributes, so the shared copy from it drops the target's by
        // replacing them with none.
        if (way == "remove")
            target->RemoveAllAttributes();
        else if (way == "copy shared")
            EXPECT_TRUE(target->CopyFrom(engine, false, true));
        else
            target->Simplify(nullptr, 0);
        EXPECT_EQ(own->GetAttribute(u"a"), nullptr);
        // Simplify strips aux bodies as a step of its own, hence 0 there; the other two ways must
        // leave the one that was created.
        EXPECT_EQ(own->GetAuxBodyCount(), way == "simplify" ? 0 : 1);
        // Setting a style afterwards is the probe: only a listener that is still registered can
        // log it.
        own->SetStyle(style);
        EXPECT_EQ(watcher.log, std::vector<std::string>{"style"});
        // The watcher lives for one pass of the loop, so it has to come off before the pass ends.
        static_cast<INotifySource<IBlockNotification>*>(target)->RemoveListener(&watcher);
        body->RemoveChild(own.Get());
    }
}
