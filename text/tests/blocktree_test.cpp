/*
 * Checks the block tree: linking and unlinking, the order of notifications and undo events, the
 * paragraph limit, normalizing, merge and removal rules, aux body counts and the memory that
 * blocks live in. The document listener, the body listener and the undo receiver of the fixture
 * write into one trace, so a test can compare their order as a single list of strings. Blocks take
 * their trace names from Make, and Section supplies a detached subtree with an emptied trace. Only
 * an attached parent takes children, so trees are built from the body downwards. The sibling test
 * compares the links with a plain vector, and the pool test works without the fixture.
 */
#include "blocktree_helpers.h"
#include "interface_stubs.h"

#include "engine/blockimpl.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
class CTestList : public CBlock
{
public:
    bool IsList() const override { return true; }
    // Ends the walk up from a child: in StructuralRules a paragraph alone in its item, itself
    // alone in the list, answers true, while one directly in the body answers false.
    bool IsOnlyChildChain() const override { return true; }
};

class CTestListItem : public CBlock
{
public:
    bool IsListItem() const override { return true; }
};

// Counts its attach and detach hooks.
// Another implementation of the interface.
class CForeignBlock : public CStubBlock
{
public:
    IBlock* GetParent() const override { return nullptr; }
    IStyle* GetStyle() const override { return nullptr; }
    CCharFormat GetCharFormat(bool) const override { return {}; }
    CBlockFormat GetBlockFormat(bool) const override { return {}; }
};

class CHookedBlock : public CBlock
{
public:
    // Totals over the block's whole life, not a balance: two insertions give 2 attaches, whatever
    // was detached between them.
    int attaches = 0, detaches = 0;
    void OnAttach() override
    {
        ++attaches;
        CBlock::OnAttach();
    }
    void OnDetach() override
    {
        ++detaches;
        CBlock::OnDetach();
    }
};

struct BlockTree : testing::Test
{
    // Declaration order matters here. The listeners and the receiver keep references to the trace
    // and the names, so those two come first, and the document comes after all of them so that it
    // is destroyed before anything it reports to.
    CTrace trace;
    CNames names;
    CTraceListener documentListener{trace, names, "doc"};
    CTraceListener bodyListener{trace, names, "body"};
    CPtr<CTraceReceiver> receiver{new CTraceReceiver(trace)};
    CPtr<CTextDocument> document{new CTextDocument()};
    CBlock* body = document->GetMainBody();

    void SetUp() override
    {
        names.names.emplace_back(body, "body");
        document->AddListener(&documentListener);
        static_cast<INotifySource<IBlockNotification>*>(body)->AddListener(&bodyListener);
        document->SetUndoReceiver(receiver.Get());
    }
    void TearDown() override
    {
        document->RemoveListener(&documentListener);
        static_cast<INotifySource<IBlockNotification>*>(body)->RemoveListener(&bodyListener);
    }

    template <class T = CBlock> CPtr<T> Make(const std::string& name)
    {
        CPtr<T> block(new T());
        names.names.emplace_back(block.Get(), name);
        return block;
    }
    CPtr<CBlock> Paragraph(const std::string& name)
    {
        // The temporary pointer from Make lives until the end of the full expression, so the new
        // pointer takes its reference before the first one is dropped and the count never reaches
        // zero.
        return CPtr<CBlock>(Make<CCountedParagraph>(name).Get());
    }

    // A detached section: p1, and a group holding p2. Only an attached parent takes children,
    // so it is built in the body and removed again.
    CPtr<CBlock> Section(const std::string& prefix)
    {
        CPtr<CBlock> section = Make(prefix);
        CPtr<CBlock> group = Make(prefix + ".group");
        // Building attaches two paragraphs for a while. In the refusal test the limit is 2 and one
        // paragraph is already there, so without lifting the limit the section could not even be
        // built.
        int limit = document->GetParagraphLimit();
        document->SetParagraphLimit(-1);
        body->AppendChild(section.Get());
        section->AppendChild(Paragraph(prefix + ".p1").Get());
        section->AppendChild(group.Get());
        group->AppendChild(Paragraph(prefix + ".p2").Get());
        body->RemoveChild(section.Get());
        document->SetParagraphLimit(limit);
        // Forgets the building steps, but also everything recorded before the call; a test that
        // counts events must read the count after calling Section.
        trace.clear();
        receiver->events.clear();
        return section;
    }
};
} // namespace

TEST_F(BlockTree, InsertingASubtreeAttachesItPreOrderWithOneUndoEvent)
{
    CPtr<CBlock> section = Section("s");
    trace.clear();
    body->AppendChild(section.Get());
    // Parents are announced before their children, and the body's own listener hears of the top
    // block alone, since the deeper ones are not its children. The single undo event comes last,
    // once the whole subtree is in.
    EXPECT_EQ(trace, (CTrace{"doc attached body/s", "body child attached body/s", "doc attached s/s.p1",
                             "doc attached s/s.group", "doc attached s.group/s.p2", "undo attach"}));
    // Just p1 and p2 count: the section and its group are containers.
    EXPECT_EQ(document->GetParagraphCount(), 2);
    EXPECT_TRUE(section->IsAttached() && section->GetLastChild()->GetFirstChild()->IsAttached());
    EXPECT_EQ(section->GetLastChild()->GetFirstChild()->GetDocument(), document.Get());
    EXPECT_EQ(section->GetRoot(), body);
}

TEST_F(BlockTree, RemovingDetachesDeepestFirstAfterTheUndoEvent)
{
    CPtr<CBlock> section = Section("s");
    body->AppendChild(section.Get());
    trace.clear();
    CPtr<IBlock> removed = body->RemoveChild(section.Get());
    EXPECT_EQ(removed.Get(), static_cast<IBlock*>(section.Get()));
    // The undo event leads, then each block follows its own children, which go from first to last:
    // p1, then p2, the group that held it, and the section at the end.
    EXPECT_EQ(trace, (CTrace{"undo detach", "doc detached s/s.p1", "doc detached s.group/s.p2",
                             "doc detached s/s.group", "doc detached body/s", "body child detached body/s"}));
    EXPECT_EQ(document->GetParagraphCount(), 0);
    EXPECT_EQ(section->GetParent(), nullptr);
    EXPECT_EQ(section->GetPrevious(), nullptr);
    EXPECT_EQ(section->GetDocument(), document.Get()); // kept after removal
    EXPECT_EQ(body->GetFirstChild(), nullptr);
    EXPECT_EQ(section->GetFirstChild()->GetNext(), section->GetLastChild()); // its own links stay
}

TEST_F(BlockTree, PrependAndAppendOnAParentWithChildrenGoThroughTheSiblings)
{
    CPtr<CBlock> a = Paragraph("a"), b = Paragraph("b"), c = Paragraph("c");
    body->AppendChild(b.Get());
    EXPECT_EQ(body->GetFirstChild(), b.Get());
    EXPECT_EQ(body->GetLastChild(), b.Get());
    trace.clear();
    body->PrependChild(a.Get());
    body->AppendChild(c.Get());
    // An insertion beside existing children reports the same three steps as one into an empty
    // parent, and the neighbour b is not mentioned.
    EXPECT_EQ(trace, (CTrace{"doc attached body/a", "body child attached body/a", "undo attach",
                             "doc attached body/c", "body child attached body/c", "undo attach"}));
    EXPECT_EQ(a->GetNext(), b.Get());
    EXPECT_EQ(c->GetPrevious(), b.Get());
    // Removing the middle one joins its neighbours.
    body->RemoveChild(b.Get());
    EXPECT_EQ(a->GetNext(), c.Get());
    EXPECT_EQ(c->GetPrevious(), a.Get());
    EXPECT_EQ(b->GetNext(), nullptr);
}

TEST_F(BlockTree, UndoEventsReverseTheirChange)
{
    CPtr<CBlock> a = Paragraph("a"), b = Paragraph("b");
    body->AppendChild(a.Get());
    body->AppendChild(b.Get());
    body->RemoveChild(a.Get());
    // Index 0 is the attach of a, 1 the attach of b and 2 the detach of a. Undo appends its
    // reverse event at the end, so these positions stay good below.
    ASSERT_EQ(receiver->events.size(), 3u);
    // Undoing the detach links a again before b, as first child; that records a new attach.
    receiver->events[2]->Undo();
    EXPECT_EQ(body->GetFirstChild(), a.Get());
    EXPECT_EQ(a->GetNext(), b.Get());
    ASSERT_EQ(receiver->events.size(), 4u);
    receiver->events[1]->Undo(); // b's attach: b goes again
    EXPECT_EQ(body->GetLastChild(), a.Get());
    EXPECT_EQ(b->GetParent(), nullptr);
    CPtr<CBlock> c = Paragraph("c");
    body->AppendChild(b.Get());
    body->RemoveChild(b.Get());
    // The newest event is the detach from the line before. Here b was the last child, so its place
    // is found from a, where the earlier undo had to restore a first child.
    receiver->events.back()->Undo(); // linked again after its previous sibling a
    EXPECT_EQ(a->GetNext(), b.Get());
    EXPECT_EQ(document->GetParagraphCount(), 2);
}

TEST_F(BlockTree, ARefusedAttachLeavesTheDocumentAsItWas)
{
    CPtr<CBlock> first = Paragraph("first");
    body->AppendChild(first.Get());
    document->SetParagraphLimit(2);
    CPtr<CBlock> section = Section("s"); // two paragraphs: the second passes the limit
    trace.clear();
    // Read after Section, which empties the list.
    size_t events = receiver->events.size();
    try
    {
        // The count goes from 1 to 2 with s.p1, and s.p2 would make it 3, so the exception comes
        // with part of the subtree already attached.
        body->AppendChild(section.Get());
        ADD_FAILURE() << "attached beyond the limit";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(ERR_TEXT_TOO_LARGE));
    }
    EXPECT_EQ(document->GetParagraphCount(), 1);
    EXPECT_EQ(body->GetLastChild(), first.Get());
    EXPECT_EQ(first->GetNext(), nullptr);
    EXPECT_EQ(section->GetParent(), nullptr);
    // Section, first paragraph and group had all been attached before the refusal, so each of them
    // must have been taken back. The trace below shows it happening in exact reverse of attaching,
    // the group before s.p1, unlike an ordinary removal, where s.p1 goes first.
    EXPECT_FALSE(section->IsAttached());
    EXPECT_FALSE(section->GetFirstChild()->IsAttached());
    EXPECT_FALSE(section->GetLastChild()->IsAttached());
    EXPECT_EQ(receiver->events.size(), events); // no attach recorded
    // What was announced is taken back, deepest first.
    EXPECT_EQ(trace, (CTrace{"doc attached body/s", "body child attached body/s", "doc attached s/s.p1",
                             "doc attached s/s.group", "doc detached s/s.group", "doc detached s/s.p1",
                             "doc detached body/s", "body child detached body/s"}));
    // A limit set below the count is not checked until the next paragraph arrives.
    document->SetParagraphLimit(-1);
    // The very section that was refused goes in now, which shows that the rollback left it whole
    // and unattached: 1 + 2 gives 3 paragraphs.
    body->AppendChild(section.Get());
    EXPECT_EQ(document->GetParagraphCount(), 3);
    document->SetParagraphLimit(1);
    EXPECT_EQ(document->GetParagraphLimit(), 1);
    EXPECT_THROW(body->AppendChild(Paragraph("more").Get()), Korv::CCheckException);
}

TEST_F(BlockTree, EachBlockIsAttachedOnceAndAgainAfterRemoval)
{
    CPtr<CHookedBlock> block = Make<CHookedBlock>("h");
    body->AppendChild(block.Get());
    EXPECT_EQ(block->attaches, 1);
    body->RemoveChild(block.Get());
    EXPECT_EQ(block->detaches, 1);
    CPtr<CBlock> holder = Make("holder");
    body->AppendChild(holder.Get());
    // The holder went into the body first, because a detached parent refuses children.
    holder->AppendChild(block.Get());
    EXPECT_EQ(block->attaches, 2);
    EXPECT_EQ(block->GetParent(), holder.Get());
}

TEST_F(BlockTree, DestroyingADetachedTreeUnlinksItsChildrenSilently)
{
    CPtr<CBlock> section = Section("s");
    // A reference of its own keeps p1 alive past its parent, so its links can be looked at
    // afterwards.
    CPtr<CBlock> p1(section->GetFirstChild());
    CTraceListener sectionListener(trace, names, "section");
    // This listener is not taken off again: the section is destroyed by Reset while the listener
    // is still in scope.
    static_cast<INotifySource<IBlockNotification>*>(section.Get())->AddListener(&sectionListener);
    trace.clear();
    size_t events = receiver->events.size();
    section.Reset();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(receiver->events.size(), events);
    EXPECT_EQ(p1->GetParent(), nullptr);
    EXPECT_EQ(p1->GetNext(), nullptr);
    // The one reference left is the local pointer, so the dying parent gave back the one it held.
    EXPECT_EQ(p1->RefCount(), 1);
}

TEST_F(BlockTree, MisuseIsAnInternalError)
{
    CPtr<CBlock> loose = Make("loose"), other = Make("other");
    CPtr<CBlock> paragraph = Paragraph("p");
    CPtr<CForeignBlock> foreign(new CForeignBlock());
    EXPECT_THROW(loose->InsertBefore(other.Get()), Korv::CInternalError); // no parent
    EXPECT_THROW(loose->AppendChild(other.Get()), Korv::CInternalError);  // not attached
    EXPECT_THROW(body->AppendChild(foreign.Get()), Korv::CInternalError); // not an engine block
    EXPECT_THROW(body->AppendChild(nullptr), Korv::CInternalError);
    // The same paragraph is appended twice: the first call must succeed, as it is the parent
    // gained there that makes the second one an error.
    body->AppendChild(paragraph.Get());
    EXPECT_THROW(body->AppendChild(paragraph.Get()), Korv::CInternalError); // has a parent
    EXPECT_THROW(paragraph->AppendChild(other.Get()), Korv::CInternalError);
    EXPECT_THROW(body->RemoveChild(other.Get()), Korv::CInternalError);  // not a child
    EXPECT_THROW(body->InsertBefore(other.Get()), Korv::CInternalError); // bodies have no siblings
}

TEST_F(BlockTree, NormalizeFillsEmptyContainersWithAParagraph)
{
    // The flag means that this test did the registering. A paragraph class already present under
    // the name is used as it is, and the end of the test then leaves it registered.
    bool registered = !Korv::IsRegisteredClassName(paragraphClassName);
    if (registered)
        Korv::RegisterClass<CCountedParagraph>(paragraphClassName);
    CPtr<CBlock> list = Make<CTestList>("list");
    CPtr<CBlock> filled = Make("filled");
    body->AppendChild(list.Get());
    body->AppendChild(filled.Get());
    CPtr<CBlock> kept = Paragraph("kept");
    filled->AppendChild(kept.Get());
    // Creates the missing paragraph through the registered class name, so the registration has to
    // come first. Filled already has a child and must keep exactly that one.
    document->Normalize();
    ASSERT_NE(list->GetFirstChild(), nullptr);
    EXPECT_TRUE(list->GetFirstChild()->IsParagraph()); // a list receives a paragraph, not an item
    EXPECT_EQ(list->GetFirstChild(), list->GetLastChild());
    EXPECT_EQ(filled->GetFirstChild(), kept.Get());
    EXPECT_EQ(filled->GetLastChild(), kept.Get());

    // A new document starts without any paragraph; normalizing gives its main body one, which is
    // enough to make it count as not empty.
    CPtr<CTextDocument> fresh(new CTextDocument());
    EXPECT_TRUE(fresh->IsEmpty());
    fresh->Normalize();
    EXPECT_FALSE(fresh->IsEmpty());
    EXPECT_EQ(fresh->GetParagraphCount(), 1);
    if (registered)
        Korv::UnregisterCreateObjectFunction(typeid(CCountedParagraph));
}

TEST_F(BlockTree, StructuralRules)
{
    // The tree becomes body with container and direct, container with list, list with item, item
    // with inItem. The expectations below are about these places.
    CPtr<CBlock> container = Make("container");
    CPtr<CBlock> list = Make<CTestList>("list");
    CPtr<CBlock> item = Make<CTestListItem>("item");
    CPtr<CBlock> inItem = Paragraph("inItem");
    CPtr<CBlock> direct = Paragraph("direct");
    body->AppendChild(container.Get());
    body->AppendChild(direct.Get());
    container->AppendChild(list.Get());
    list->AppendChild(item.Get());
    item->AppendChild(inItem.Get());

    EXPECT_TRUE(inItem->IsOnlyChildChain());
    EXPECT_FALSE(direct->IsOnlyChildChain());
    // Merging looks through the list: item sits in list, and the parent of list is container, so
    // container may take either of them.
    EXPECT_TRUE(container->CanMergeWith(item.Get()));
    EXPECT_TRUE(container->CanMergeWith(list.Get()));
    EXPECT_FALSE(body->CanMergeWith(item.Get()));        // the list's parent is the container
    EXPECT_FALSE(container->CanMergeWith(direct.Get())); // neither a list nor an item

    EXPECT_TRUE(body->CanRemoveEmptyChild(direct.Get()));
    CPtr<CBlock> empty = Make("empty");
    container->AppendChild(empty.Get());
    EXPECT_TRUE(container->CanRemoveEmptyChild(empty.Get()));
    // Flag 0x10 cleared on the child while its surroundings have it: the child stays.
    CBlockFormat on, off;
    // The mask says which flags a format decides. On sets 0x10; off has the same mask with the
    // flag at zero, which is an explicit no and not an unset value.
    on.Mask = off.Mask = 0x10;
    on.Flags = 0x10;
    body->SetBlockFormat(on);
    // The list has no format of its own yet and so takes the flag from the body, while empty now
    // denies it. That difference from its surroundings is what keeps empty from being removable.
    empty->SetBlockFormat(off);
    EXPECT_FALSE(container->CanRemoveEmptyChild(empty.Get()));
    list->SetBlockFormat(off); // the previous sibling lacks the flag: removable again
    EXPECT_TRUE(container->CanRemoveEmptyChild(empty.Get()));
}

TEST_F(BlockTree, StyleAndFormatsOfABlock)
{
    CPtr<CBlock> block = Make("block");
    body->AppendChild(block.Get());
    trace.clear();
    CTraceListener blockListener(trace, names, "block");
    static_cast<INotifySource<IBlockNotification>*>(block.Get())->AddListener(&blockListener);
    CCharFormat bold;
    bold.Flags = bold.Mask = cfBold;
    block->SetCharFormat(bold);
    block->SetCharFormat(bold); // equal: nothing happens
    EXPECT_EQ(block->GetCharFormat(false), bold);
    IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Heading");
    block->SetStyle(style);
    block->SetStyle(style);
    EXPECT_EQ(block->GetStyle(), style);
    // Neither the block nor anything between it and the body brings a style collection, so the
    // main body's is the one in force.
    EXPECT_EQ(block->GetEnclosingStyleCollection(), document->GetMainBody()->GetStyleCollection());
    // Each change records its undo event before it notifies; equal values record nothing.
    EXPECT_EQ(trace, (CTrace{"undo block char format", "block format null/block", "undo block style",
                             "block style null/block"}));
    // The block stays in the document after the test body ends, but the listener is a local, so it
    // has to come off here.
    static_cast<INotifySource<IBlockNotification>*>(block.Get())->RemoveListener(&blockListener);
}

namespace
{
class CTestAux : public CBodyItem, public virtual IAuxBody
{
public:
    bool IsAux() const override { return true; }
    IBlock* GetAnchorParagraph() const override { return nullptr; }
    Korv::CPtr<ITextRange> GetAnchorRange() override { return nullptr; }
};
} // namespace

TEST_F(BlockTree, AuxBodiesOfABlockAreCountedWhileItIsAttached)
{
    CPtr<CTestAux> aux(new CTestAux());
    CPtr<CBlock> first = Make("first"), second = Make("second");
    // Position 0 in an empty list. The block holds the body at once, while the document starts
    // counting when the block is attached further down.
    first->InsertAuxBody(aux.Get(), 0); // detached: held, not counted
    CObjectCollection<IAuxBody>& auxBodies = document->GetAuxBodies();
    EXPECT_EQ(auxBodies.GetHolderCount(aux.Get()), 0);
    // First holds one aux body, so position 2 lies beyond the end of its list.
    EXPECT_THROW(first->InsertAuxBody(aux.Get(), 2), Korv::CInternalError);
    body->AppendChild(first.Get());
    body->AppendChild(second.Get());
    // Second is already attached, so this insertion counts immediately, whereas first was counted
    // on being appended. That makes two holders.
    second->InsertAuxBody(aux.Get(), 0);
    EXPECT_EQ(auxBodies.GetHolderCount(aux.Get()), 2);
    // Holders and bodies are counted apart: two blocks hold the same aux body, yet the document
    // lists it once.
    EXPECT_EQ(document->GetAuxBodyCount(), 1);
    EXPECT_EQ(document->GetAuxBody(0), static_cast<IAuxBody*>(aux.Get()));
    EXPECT_EQ(first->GetAuxBody(0), static_cast<IAuxBody*>(aux.Get()));
    EXPECT_THROW(first->GetAuxBody(1), Korv::CInternalError);
    body->AssertValid();
    body->RemoveChild(first.Get());
    EXPECT_EQ(auxBodies.GetHolderCount(aux.Get()), 1);
    EXPECT_EQ(first->GetAuxBodyCount(), 1); // kept, no longer counted
    // The last attached holder leaves, and the body drops out of the document's list although both
    // detached blocks still hold it.
    body->RemoveChild(second.Get());
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
}

// Every way of linking and unlinking, in a long mixed sequence, against a plain list of the
// children: first, last, previous, next and parent links agree with it after each step, at the
// ends and for a single child too.
TEST_F(BlockTree, SiblingLinksFollowAModelOfTheChildList)
{
    CPtr<CBlock> parent(new CBlock());
    body->AppendChild(parent.Get());
    std::vector<CPtr<CBlock>> model;
    // A fixed seed makes each run take the same steps, so a step number in a failure message can
    // be reproduced.
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound)
    {
        seed = seed * 1103515245u + 12345u;
        // Unsigned arithmetic wraps by definition here. The upper bits are used because the low
        // bits of such a generator repeat after very short periods.
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 400; ++step)
    {
        SCOPED_TRACE(step);
        // 0 appends, 1 prepends, 2 inserts before, 3 inserts after and 4 removes. The last three
        // need an existing child, so an empty model draws from the first two only.
        const std::uint32_t op = model.empty() ? next(2) : next(5);
        CPtr<CBlock> block(new CBlock());
        if (op == 0)
        {
            parent->AppendChild(block.Get());
            model.push_back(block);
        }
        else if (op == 1)
        {
            parent->PrependChild(block.Get());
            model.insert(model.begin(), block);
        }
        else
        {
            // Reached with op 2 or more, hence with a model that is not empty, so the bound is at
            // least 1 and the modulo is valid.
            const std::size_t at = next(static_cast<std::uint32_t>(model.size()));
            if (op == 2)
            {
                model[at]->InsertBefore(block.Get());
                // The vector has to mirror the call: with children x, y, z and at 1, inserting
                // before gives x, b, y, z and inserting after gives x, y, b, z.
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), block);
            }
            else if (op == 3)
            {
                model[at]->InsertAfter(block.Get());
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at + 1), block);
            }
            else
            {
                // Copied out of the model first, so the block outlives the erase and its cleared
                // links can be checked.
                CPtr<CBlock> removed = model[at];
                parent->RemoveChild(removed.Get());
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                EXPECT_EQ(removed->GetParent(), nullptr);
                EXPECT_EQ(removed->GetPrevious(), nullptr);
                EXPECT_EQ(removed->GetNext(), nullptr);
                EXPECT_FALSE(removed->IsAttached());
            }
        }
        // These are assertions, so the first step that disagrees ends the test instead of
        // repeating the same mismatch in the steps after it.
        ASSERT_EQ(parent->GetFirstChild(), model.empty() ? nullptr : model.front().Get());
        ASSERT_EQ(parent->GetLastChild(), model.empty() ? nullptr : model.back().Get());
        for (std::size_t i = 0; i < model.size(); ++i)
        {
            ASSERT_EQ(model[i]->GetParent(), parent.Get());
            ASSERT_TRUE(model[i]->IsAttached());
            ASSERT_EQ(model[i]->GetPrevious(), i == 0 ? nullptr : model[i - 1].Get());
            ASSERT_EQ(model[i]->GetNext(), i + 1 == model.size() ? nullptr : model[i + 1].Get());
        }
    }
    // The model lets go of its references first: the children live on in the parent alone.
    std::vector<CBlock*> kept;
    // Plain pointers keep the expected order without holding references. Once the model is
    // cleared, only the parent's references can keep the children alive for the walk below.
    for (auto& child : model)
        kept.push_back(child.Get());
    model.clear();
    int count = 0;
    for (CBlock* child = parent->GetFirstChild(); child; child = child->GetNext())
        ASSERT_EQ(child, kept[static_cast<std::size_t>(count++)]);
    EXPECT_EQ(count, static_cast<int>(kept.size()));
}

namespace
{
// A block kind of another size, to share the pool with the engine's own.
class CWideBlock : public CBlock
{
public:
    // Adds 40 bytes, so that this kind differs in size from a plain block and has room for a
    // pattern to check.
    std::uint64_t payload[5] = {};
};
} // namespace

// Blocks of several sizes made and let go in a mixed order, more than a slab holds of each: live
// blocks never share bytes, keep what was written into them, and places given back are taken again.
TEST(BlockPool, LiveBlocksNeverOverlapAndFreedPlacesAreReused)
{
    // The size is noted at creation, because through a CBlock pointer sizeof would give the base's
    // size and the spans would come out too short.
    struct CLive
    {
        CPtr<CBlock> block;
        std::size_t size;
        std::uint64_t mark;
    };
    std::vector<CLive> live;
    std::uint64_t counter = 0;
    auto make = [&](int kind)
    {
        CPtr<CBlock> block;
        std::size_t size = 0;
        if (kind == 0)
            block = CPtr<CBlock>(new CBlock()), size = sizeof(CBlock);
        else if (kind == 1)
            block = CPtr<CBlock>(new CParagraph()), size = sizeof(CParagraph);
        else
        {
            CPtr<CWideBlock> wide(new CWideBlock());
            for (auto& word : wide->payload)
                word = counter;
            block = CPtr<CBlock>(wide.Get()), size = sizeof(CWideBlock);
        }
        // The payload was filled before this increment, so its words equal mark - 1: the third
        // block made holds 2 in each word and gets mark 3.
        live.push_back({block, size, ++counter});
    };
    auto check = [&]
    {
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
        for (const CLive& entry : live)
        {
            // What a place given back holds first is its list link, where a live block keeps its
            // virtual table: a block handed out twice would answer wrongly or not at all.
            ASSERT_EQ(entry.block->IsParagraph(), entry.size == sizeof(CParagraph));
            // No block here is ever given a child, so anything but null means its memory was
            // written by someone else.
            ASSERT_EQ(entry.block->GetFirstChild(), nullptr);
            if (auto* wide = dynamic_cast<CWideBlock*>(entry.block.Get()))
            {
                for (auto word : wide->payload)
                    ASSERT_EQ(word, entry.mark - 1);
            }
            // The cast to void gives the start of the complete object, which need not be where its
            // CBlock part begins; begin plus the noted size then covers the object exactly.
            const auto begin = reinterpret_cast<std::uintptr_t>(dynamic_cast<void*>(entry.block.Get()));
            spans.emplace_back(begin, begin + entry.size);
        }
        // Sorted by start, it is enough to compare neighbours: if each span ends no later than the
        // next begins, no two overlap. Equal is allowed, as blocks may touch.
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i)
            ASSERT_LE(spans[i - 1].second, spans[i].first);
    };
    for (int i = 0; i < 1500; ++i)
        make(i % 3);
    check();
    // Addresses only, taken while the blocks are still alive; later they are compared and not
    // followed.
    std::vector<const void*> freed;
    for (std::size_t i = 0; i < live.size(); i += 2)
        freed.push_back(dynamic_cast<void*>(live[i].block.Get()));
    // Moves the odd entries to the front: 1 goes to 0, 3 goes to 1, and so on. The target index is
    // always below the source, so no survivor is overwritten before it has been copied.
    for (std::size_t i = 0, kept = 0; i < live.size(); ++i)
        if (i % 2)
            live[kept++] = live[i];
    // Drops the tail of 750 entries. Even-numbered blocks lose their last reference here or by
    // being overwritten above, while the survivors have their copies in front.
    live.resize(live.size() / 2);
    // The 750 freed blocks were 250 of each kind, and this makes 250 of each again, so every size
    // has places waiting for it.
    for (int i = 0; i < 750; ++i)
        make(i % 3);
    // The survivors kept their marks, so this also shows that freeing and refilling the places
    // around them did not touch their contents.
    check();
#if !defined(__SANITIZE_ADDRESS__)
    // The made blocks take freed places (the address sanitizer keeps freed memory back a while).
    std::size_t reused = 0;
    // The new blocks are the last 750 entries. The freed addresses all differ, having been alive
    // together, so each new block adds 0 or 1.
    for (std::size_t i = live.size() - 750; i < live.size(); ++i)
        reused += static_cast<std::size_t>(
            std::count(freed.begin(), freed.end(), dynamic_cast<const void*>(live[i].block.Get())));
    // Asks for some reuse and not for a share of it, so the order in which places are handed out
    // stays open.
    EXPECT_GT(reused, 0u);
#endif
}
