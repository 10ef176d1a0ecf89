#include "archive_helpers.h"

#include "engine/attributedobjectimpl.h"
#include "engine/attributeobjects.h"
#include "engine/documentimpl.h"
#include "engine/objectcollection.h"
#include "engine/repeatobjectcollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;
using Korv::IObject;

namespace
{
class CItem : public IObject
{
public:
    void Serialize(Korv::CArchive&) override {}
};

// Records the callbacks and answers a chosen index.
class CRecordingCallback : public IObjectCollectionCallback<IObject>
{
public:
    int answer = 0;
    bool useAnswer = false;
    std::vector<std::string> log;
    CObjectCollection<IObject>* collection = nullptr;

    int GetInsertIndex(IObject*) override
    {
        log.push_back("index");
        return useAnswer ? answer : collection->GetCount();
    }
    void OnAdded(IObject* object) override
    {
        log.push_back("added " + std::to_string(collection->IndexOf(object)));
    }
    void OnRemoved(IObject* object) override
    {
        log.push_back("removed " + std::to_string(collection->IndexOf(object)));
    }
};

struct Collections : testing::Test
{
    CRecordingCallback callback;
    CObjectCollection<IObject> collection{&callback};
    CPtr<IObject> a{new CItem()}, b{new CItem()}, c{new CItem()};
    void SetUp() override { callback.collection = &collection; }
};
} // namespace

TEST_F(Collections, ObjectIsListedFromItsFirstHolderToItsLast)
{
    EXPECT_EQ(collection.Add(a.Get()), 1);
    EXPECT_EQ(collection.Add(a.Get()), 2);
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(a->RefCount(), 2); // the collection holds the listed object
    EXPECT_EQ(collection.Release(a.Get()), 1);
    EXPECT_EQ(collection.IndexOf(a.Get()), 0);
    EXPECT_EQ(collection.Release(a.Get()), 0);
    EXPECT_EQ(collection.IndexOf(a.Get()), -1);
    EXPECT_EQ(a->RefCount(), 1);
    // OnRemoved sees the object still listed.
    EXPECT_EQ(callback.log, (std::vector<std::string>{"index", "added 0", "removed 0"}));
    EXPECT_THROW(collection.Release(a.Get()), Korv::CInternalError);
}

TEST_F(Collections, CallbackChoosesThePlace)
{
    collection.Add(a.Get());
    collection.Add(b.Get());
    callback.useAnswer = true;
    callback.answer = 0;
    collection.Add(c.Get());
    EXPECT_EQ(collection.GetAt(0), c.Get());
    callback.answer = 99; // beyond the end: listed last
    CPtr<IObject> d(new CItem());
    collection.Add(d.Get());
    EXPECT_EQ(collection.IndexOf(d.Get()), 3);

    // -1: counted but not listed, and no OnRemoved at its last release.
    callback.answer = -1;
    CPtr<IObject> hidden(new CItem());
    callback.log.clear();
    EXPECT_EQ(collection.Add(hidden.Get()), 1);
    EXPECT_EQ(collection.IndexOf(hidden.Get()), -1);
    EXPECT_EQ(collection.GetHolderCount(hidden.Get()), 1);
    EXPECT_EQ(collection.Release(hidden.Get()), 0);
    EXPECT_EQ(callback.log, (std::vector<std::string>{"index"}));
}

TEST_F(Collections, InsertAtPutsAnObjectBackWithoutHolders)
{
    collection.Add(a.Get());
    collection.InsertAt(b.Get(), 0);
    EXPECT_EQ(collection.GetAt(0), b.Get());
    EXPECT_EQ(collection.GetHolderCount(b.Get()), 0);
    EXPECT_EQ(collection.Add(b.Get()), 1); // already listed: not listed again
    EXPECT_EQ(collection.GetCount(), 2);
}

TEST_F(Collections, HoldersCountOncePerHolder)
{
    {
        CCollectionRef<IObject> first(a.Get(), &collection);
        CCollectionRef<IObject> copy(first);
        CCollectionRef<IObject> assigned;
        assigned = copy;
        EXPECT_EQ(collection.GetHolderCount(a.Get()), 3);
        assigned.SetObject(b.Get());
        EXPECT_EQ(collection.GetHolderCount(a.Get()), 2);
        EXPECT_EQ(collection.GetHolderCount(b.Get()), 1);
        copy.SetCollection(nullptr);
        EXPECT_EQ(collection.GetHolderCount(a.Get()), 1);
        EXPECT_EQ(copy.Get(), a.Get());
        CCollectionRef<IObject> detached(c.Get(), nullptr);
        EXPECT_EQ(collection.GetHolderCount(c.Get()), 0);
    }
    EXPECT_EQ(collection.GetCount(), 0);
    EXPECT_EQ(a->RefCount(), 1);
}

TEST_F(Collections, LoadingKeepsTheCountsOfObjectsAlreadyKnown)
{
    Korv::RegisterClass<CItem>(u"Test.Collections.Item");
    collection.Add(a.Get());
    collection.Add(a.Get());
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            collection.Serialize(ar);
        });
    // Loaded into the same collection: the object read is a new one, with count 0; a's count
    // would survive, but a is no longer listed.
    callback.log.clear();
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection repeat;
             collection.Serialize(ar);
         });
    ASSERT_EQ(collection.GetCount(), 1);
    EXPECT_NE(collection.GetAt(0), a.Get());
    EXPECT_EQ(collection.GetHolderCount(collection.GetAt(0)), 0);
    EXPECT_EQ(callback.log, (std::vector<std::string>{"added 0"}));

    // A null object in the order is refused.
    std::string withNull = Store([](Korv::CArchive& ar) { ar << std::int32_t(1) << std::int32_t(0); });
    EXPECT_THROW(Load(withNull,
                      [&](Korv::CArchive& ar)
                      {
                          CRepeatObjectCollection repeat;
                          collection.Serialize(ar);
                      }),
                 Korv::CCheckException);
    Korv::UnregisterCreateObjectFunction(typeid(CItem));
}

TEST(NamedCollections, NamesFollowTheObjectThatHoldsThem)
{
    CPtr<CTextDocument> document(new CTextDocument());
    CNamedObjectCollection& named = document->GetNamedObjects();
    CPtr<CBookmark> first(new CBookmark(document.Get(), u"mark"));
    CPtr<CBookmark> second(new CBookmark(document.Get(), u"mark"));
    CPtr<CHyperLink> link(new CHyperLink(document.Get()));

    CPtr<IObject> notAnAttribute(new CItem());
    EXPECT_THROW(named.Add(notAnAttribute.Get()), Korv::CInternalError);
    named.Add(first.Get());
    named.Add(second.Get());
    EXPECT_EQ(named.FindName(u"mark"), second.Get()); // the one added last
    // Releasing the first must not take the name from the second, which still holds it.
    named.Remove(first.Get());
    EXPECT_EQ(named.FindName(u"mark"), second.Get());
    named.Remove(second.Get());
    EXPECT_FALSE(named.HasName(u"mark"));

    // Holders register only named text attributes.
    {
        CNamedCollectionRef holdsLink(link.Get(), &named);
        CNamedCollectionRef holdsMark(first.Get(), &named);
        EXPECT_EQ(holdsLink.GetCollection(), nullptr);
        EXPECT_EQ(holdsMark.GetCollection(), &named);
        EXPECT_TRUE(document->HasNamedObject(u"mark"));
    }
    EXPECT_FALSE(document->HasNamedObject(u"mark"));
    EXPECT_EQ(named.GetCount(), 0);
}

TEST(NamedCollections, LoadingRebuildsTheNames)
{
    CPtr<CTextDocument> document(new CTextDocument());
    CNamedObjectCollection& named = document->GetNamedObjects();
    CPtr<CBookmark> mark(new CBookmark(document.Get(), u"mark"));
    named.Add(mark.Get());
    auto store = [&](CNamedObjectCollection& collection)
    {
        return Store(
            [&](Korv::CArchive& ar)
            {
                CRepeatObjectCollection repeat;
                repeat.SetTargetDocument(document.Get());
                collection.Serialize(ar);
            });
    };
    auto load = [&](const std::string& bytes, CNamedObjectCollection& collection)
    {
        Load(bytes,
             [&](Korv::CArchive& ar)
             {
                 CRepeatObjectCollection repeat;
                 repeat.SetTargetDocument(document.Get());
                 collection.Serialize(ar);
             });
    };
    CNamedObjectCollection read;
    load(store(named), read);
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_TRUE(read.HasName(u"mark"));
    EXPECT_EQ(read.FindName(u"mark"), read.GetAt(0));
    EXPECT_NE(read.GetAt(0), mark.Get());
    named.Remove(mark.Get());

    // A listed object that is not a text attribute is damage.
    CNamedObjectCollection plain;
    static_cast<CObjectCollection<IObject>&>(plain).Add(CPtr<IObject>(new CItem()).Get());
    Korv::RegisterClass<CItem>(u"Test.Collections.Item");
    std::string bytes = store(plain);
    CNamedObjectCollection again;
    EXPECT_THROW(load(bytes, again), Korv::CCheckException);
    Korv::UnregisterCreateObjectFunction(typeid(CItem));
}

// The places a collection answers while its order is edited anywhere, and at a size where looking
// each object up by walking the order would take minutes.
namespace
{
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
