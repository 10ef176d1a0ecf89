/*
 * Checks the rules for list and list item blocks: what a list takes as a child, what normalizing
 * adds to empty ones, what an item may merge with and where an only-child chain ends. The fixture
 * builds a holder block with a list of two empty items, and the tests append what else they need.
 * The tree is built through the public interfaces, while the rules are asked of the engine classes
 * behind them.
 */
#include "blockkinds_helpers.h"

#include "engine/listimpl.h"

#include <text/list.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// The initializers run in the order of declaration, after the base fixture is built, and use the
// members above them as parents, so the order must stay.
struct Lists : DocumentFixture
{
    CPtr<IBlock> holder = Append(body, blockClassName);
    CPtr<IList> list = Append<IList>(holder.Get(), listClassName);
    CPtr<IListItem> first = Append<IListItem>(list.Get(), listItemClassName);
    CPtr<IListItem> second = Append<IListItem>(list.Get(), listItemClassName);
    CListImpl* engineList = dynamic_cast<CListImpl*>(list.Get());
    CListItem* engineFirst = dynamic_cast<CListItem*>(first.Get());
};
} // namespace

TEST_F(Lists, AListTakesItemsAndKeepsThem)
{
    ASSERT_TRUE(engineList && engineFirst);
    CPtr<IBlock> paragraph = AppendParagraph(body);
    EXPECT_TRUE(engineList->CanContainChild(second.Get()));
    EXPECT_FALSE(engineList->CanContainChild(paragraph.Get()));
    EXPECT_FALSE(engineList->CanAcceptBlock(second.Get()));
    EXPECT_TRUE(engineList->CanAcceptBlock(paragraph.Get()));
    EXPECT_TRUE(engineList->IsList() && engineFirst->IsListItem());

    // The tree operations themselves do not ask.
    CPtr<IBlock> direct = Korv::CreateObject<IBlock>(paragraphClassName);
    list->PrependChild(direct.Get());
    EXPECT_EQ(list->GetFirstChild(), direct.Get());
}

TEST_F(Lists, NormalizingAnEmptyListGivesItAParagraph)
{
    CPtr<IList> empty = Append<IList>(body, listClassName);
    document->Normalize();
    ASSERT_NE(empty->GetFirstChild(), nullptr);
    EXPECT_TRUE(CBlock::FromInterface(empty->GetFirstChild())->IsParagraph());
    // The fixture's first item was empty too, so one call reaches items as well as lists.
    EXPECT_TRUE(CBlock::FromInterface(first->GetFirstChild())->IsParagraph());
}

TEST_F(Lists, AnItemMergesWithItsSiblingsAndWithTheListsHolder)
{
    CPtr<IBlock> elsewhere = Append(body, blockClassName);
    CPtr<IBlock> nested = Append(first.Get(), blockClassName);
    EXPECT_TRUE(engineFirst->CanMergeWith(second.Get()));
    EXPECT_TRUE(engineFirst->CanMergeWith(holder.Get()));
    EXPECT_FALSE(engineFirst->CanMergeWith(elsewhere.Get()));
    EXPECT_FALSE(engineFirst->CanMergeWith(nested.Get()));

    CPtr<IListItem> loose = Append<IListItem>(body, listItemClassName); // no list above it
    CPtr<IBlock> inner = Append(holder.Get(), blockClassName);
    // The limit to siblings and the holder comes from the list: without one, a block in another
    // branch will do.
    EXPECT_TRUE(CBlock::FromInterface(loose.Get())->CanMergeWith(inner.Get()));
}

TEST_F(Lists, TheOnlyParagraphOfTheOnlyItemIsAnOnlyChildChain)
{
    CPtr<IList> single = Append<IList>(body, listClassName);
    CPtr<IListItem> item = Append<IListItem>(single.Get(), listItemClassName);
    CPtr<IBlock> paragraph = AppendParagraph(item.Get());
    // The chain ends at the list: it has the holder as a sibling under the body and the answer is
    // still true.
    EXPECT_TRUE(CBlock::FromInterface(paragraph.Get())->IsOnlyChildChain());
    CPtr<IBlock> inFirst = AppendParagraph(first.Get());
    EXPECT_FALSE(CBlock::FromInterface(inFirst.Get())->IsOnlyChildChain()); // the item has a sibling
}
