// The places a counted collection answers while its order is edited anywhere, and at a size where
// looking each object up by walking the order would take minutes.
#include "engine/objectcollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Text;
using Korv::CPtr;
using Korv::IObject;

namespace
{
class CItem : public IObject
{
public:
    void Serialize(Korv::CArchive&) override {}
};

// Lists each new object at the place it is told.
class CPlacingCallback : public IObjectCollectionCallback<IObject>
{
public:
    int place = 0;
    int GetInsertIndex(IObject*) override { return place; }
    void OnAdded(IObject*) override {}
    void OnRemoved(IObject*) override {}
};

std::vector<CPtr<IObject>> MakeItems(int count)
{
    std::vector<CPtr<IObject>> items;
    for (int i = 0; i < count; ++i)
        items.emplace_back(new CItem());
    return items;
}
} // namespace

// Inserts and removals at the front, in the middle and at the end, by every path that changes the
// order, mixed with lookups: each listed object is found where it stands, each other one nowhere.
TEST(CollectionPlaces, EditsAnywhereKeepEveryPlaceRight)
{
    CPlacingCallback callback;
    CObjectCollection<IObject> collection(&callback);
    std::vector<CPtr<IObject>> items = MakeItems(400);
    std::vector<IObject*> expected;
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound)
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % bound);
    };
    for (int step = 0; step < 3000; ++step)
    {
        IObject* item = items[static_cast<size_t>(next(400))].Get();
        auto listed = std::find(expected.begin(), expected.end(), item);
        const int size = static_cast<int>(expected.size());
        // The front and the end are picked as often as any place between.
        const int choice = next(3);
        const int place = choice == 0 ? 0 : choice == 1 ? size : next(static_cast<std::uint32_t>(size) + 1);
        if (listed == expected.end())
        {
            if (next(2) == 0)
            {
                callback.place = place;
                collection.Add(item);
            }
            else
                collection.InsertAt(item, place);
            expected.insert(expected.begin() + place, item);
        }
        else
        {
            if (collection.GetHolderCount(item) > 0)
                collection.Release(item);
            else
                collection.Unlist(item);
            expected.erase(listed);
        }
        if (step % 7 == 0)
            for (const CPtr<IObject>& each : items)
            {
                auto at = std::find(expected.begin(), expected.end(), each.Get());
                const int want = at == expected.end() ? -1 : static_cast<int>(at - expected.begin());
                ASSERT_EQ(collection.IndexOf(each.Get()), want) << "step " << step;
            }
    }
    ASSERT_EQ(collection.GetCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < collection.GetCount(); ++i)
        EXPECT_EQ(collection.GetAt(i), expected[static_cast<size_t>(i)]);

    // A new order replaces every place.
    std::vector<CPtr<IObject>> reversed(expected.rbegin(), expected.rend());
    collection.SetOrder(reversed);
    for (size_t i = 0; i < reversed.size(); ++i)
        EXPECT_EQ(collection.IndexOf(reversed[i].Get()), static_cast<int>(i));
}

TEST(CollectionPlaces, ALongListIsLookedUpWithoutWalkingIt)
{
    constexpr int count = 200000;
    CPlacingCallback callback;
    CObjectCollection<IObject> collection(&callback);
    std::vector<CPtr<IObject>> items = MakeItems(count);
    // Appended in order, each looked up as it comes.
    for (int i = 0; i < count; ++i)
    {
        callback.place = i;
        collection.Add(items[static_cast<size_t>(i)].Get());
        ASSERT_EQ(collection.IndexOf(items[static_cast<size_t>(i)].Get()), i);
    }
    // Ten leave from the front and ten from the middle; then all are looked up from
    // the back.
    for (int i = 0; i < 10; ++i)
    {
        collection.Release(items[static_cast<size_t>(i)].Get());
        collection.Release(items[static_cast<size_t>(count / 2 + i)].Get());
    }
    for (int i = count - 1; i >= 0; --i)
    {
        const int want = i < 10 || (i >= count / 2 && i < count / 2 + 10) ? -1 : i < count / 2 ? i - 10 : i - 20;
        ASSERT_EQ(collection.IndexOf(items[static_cast<size_t>(i)].Get()), want);
    }
    EXPECT_EQ(collection.GetCount(), count - 20);
}
