/*
 * Checks the hash containers, the growing array, the owning list and the tree against expected
 * values, and the hash map also against a model built from standard containers. The random test
 * has a fixed seed, so a failure repeats with the same sequence of operations. The list and tree
 * tests share the counter g_alive, which node constructors raise and destructors lower; both reset
 * it before making nodes, then read it to prove which calls delete a node and which only unlink
 * it.
 */
#include <korv/containers.h>
#include <korv/exception.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Korv;

// The result is the smallest prime not below n: 8 gives 11, and a prime gives itself. Inputs below
// 2 give 2. The last row sits at the top of the int range, where 2147483647 is itself prime, so
// the search has to end there without stepping past it.
TEST(UpperPrimeNumber, PrimeNotBelow)
{
    struct Case
    {
        int n, prime;
    } cases[] = {{-1, 2},  {0, 2},   {2, 2},   {7, 7},     {8, 11},
                 {31, 31}, {61, 61}, {62, 67}, {205, 211}, {2147483646, 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(UpperPrimeNumber(c.n), c.prime) << c.n;
}

// The map against std::unordered_map on a long random sequence of operations; iteration must give
// insertion order (a std::map keyed by insertion stamp is the model of that).
TEST(HashMap, DifferentialAgainstStandardMap)
{
    std::mt19937 random(12345);
    CHashMap<CUnicodeString, int> map;
    // model holds the expected contents; stamp holds the clock value at which a key last entered
    // the map.
    std::unordered_map<std::u16string, int> model;
    std::unordered_map<std::u16string, long> stamp;
    long clock = 0;
    for (int step = 0; step < 20000; ++step)
    {
        CUnicodeString key = UnicodeStr(static_cast<int>(random() % 500));
        int value = static_cast<int>(random());
        switch (random() % 4)
        {
        case 0:
        case 1:
            map.SetAt(key, value);
            // The stamp is taken before model is assigned, since that assignment creates the key
            // and would make it look old. An overwritten key keeps its stamp; one that was removed
            // and set again gets a new one and so moves to the end.
            if (!model.count(key.Std()))
                stamp[key.Std()] = clock++;
            model[key.Std()] = value;
            break;
        case 2:
            EXPECT_EQ(map.RemoveKey(key), static_cast<int>(model.erase(key.Std())));
            stamp.erase(key.Std());
            break;
        default:
        {
            int found = -1;
            bool present = map.Lookup(key, found);
            ASSERT_EQ(present, model.count(key.Std()) == 1);
            if (present)
                EXPECT_EQ(found, model[key.Std()]);
            else
                EXPECT_EQ(found, -1); // untouched
        }
        }
        ASSERT_EQ(map.GetCount(), static_cast<int>(model.size()));
    }
    // Swapping key and stamp sorts the keys by time of entry. The clock rises with each new stamp,
    // so no two keys share one and none is lost here.
    std::map<long, std::u16string> order;
    for (auto& [k, s] : stamp)
        order[s] = k;
    std::vector<std::u16string> expected, actual;
    for (auto& [s, k] : order)
        expected.push_back(k);
    for (auto& e : map)
        actual.push_back(e.first.Std());
    EXPECT_EQ(actual, expected);
    EXPECT_GT(map.GetHashSize(), 31); // it was rebuilt as it grew
    // A number equals the prime at or above it only when it is prime itself, so this proves the
    // grown table size is prime.
    EXPECT_EQ(map.GetHashSize(), UpperPrimeNumber(map.GetHashSize()));

    CHashMap<CUnicodeString, int> copy = map;
    EXPECT_TRUE(copy == map);
    EXPECT_EQ(copy.GetHashSize(), map.GetHashSize());
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), map.begin(), map.end()));
}

TEST(HashMap, GetSetAndKeys)
{
    CHashMap<CUnicodeString, int> map;
    EXPECT_EQ(map.GetHashSize(), 31);
    map.SetAt(u"B", 1);
    // The default hash and equality tell case apart, so B and b are two entries.
    map.SetAt(u"b", 2);
    map.SetAt(u"B", 3); // replaces, keeps its place
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.Get(u"B"), 3);
    EXPECT_EQ(map.Get(u"b"), 2);
    EXPECT_EQ(map.begin()->first, u"B");
    EXPECT_THROW(map.Get(u"c"), CInternalError);
    EXPECT_EQ(map.RemoveKey(u"c"), 0);
    EXPECT_FALSE(map.Insert(u"b", 9));
    EXPECT_EQ(map[u"new"], 0);

    // Point keys hash as (x << 16) xor y.
    CHashMap<CPoint, int> cells(UpperPrimeNumber(7));
    EXPECT_EQ(CHashOf<CPoint>()(CPoint(3, 5)), (3u << 16) ^ 5u);
    // y stays below 100, so x * 100 + y differs for each cell and a mixed-up entry would show:
    // (29, 7) holds 2907.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y)
            cells.SetAt(CPoint(x, y), x * 100 + y);
    EXPECT_EQ(cells.GetCount(), 900);
    EXPECT_EQ(cells.Get(CPoint(29, 7)), 2907);
    EXPECT_EQ(cells.RemoveKeyWithHash(CPoint(29, 7).HashKey(), CPoint(29, 7)), 1);
    EXPECT_FALSE(cells.Contains(CPoint(29, 7)));

    // Pointer and composite keys, and a caller's own hash and equality.
    int a = 0, b = 0;
    CHashMap<const int*, int> byAddress;
    // Both ints hold 0, so only their addresses can tell the two entries apart.
    byAddress.SetAt(&a, 1);
    byAddress.SetAt(&b, 2);
    EXPECT_EQ(byAddress.Get(&b), 2);
    CHashMap<std::pair<int, CUnicodeString>, int> composite;
    composite.SetAt({1, u"x"}, 1);
    composite.SetAt({2, u"x"}, 2);
    EXPECT_EQ(composite.Get({2, u"x"}), 2);
    struct NoCaseHash
    {
        // Lowercases a copy before hashing. Keys that the map's equality treats as the same must
        // have the same hash, or a lookup may search the wrong bucket.
        unsigned operator()(const CUnicodeString& s) const { return CUnicodeString(s).MakeLower().HashKey(); }
    };
    struct NoCaseEqual
    {
        bool operator()(const CUnicodeString& x, const CUnicodeString& y) const { return x.CompareNoCase(y); }
    };
    CHashMap<CUnicodeString, int, NoCaseHash, NoCaseEqual> noCase;
    noCase.SetAt(u"Arial", 1);
    noCase.SetAt(u"ARIAL", 2);
    EXPECT_EQ(noCase.GetCount(), 1);
    EXPECT_EQ(noCase.Get(u"arial"), 2);
}

TEST(HashMap, MultiMapAndSet)
{
    CHashMultiMap<int, CUnicodeString> multi(3); // a tiny table forces shared buckets
    for (int i = 0; i < 40; ++i)
        multi.Add(i % 4, UnicodeStr(i));
    EXPECT_EQ(multi.GetCount(), 40);
    EXPECT_EQ(multi.CountOf(1), 10);
    // Key 1 received 1, 5, 9 and so on up to 37; the values come back in the order they were
    // added.
    std::vector<CUnicodeString> ones = multi.Values(1);
    ASSERT_EQ(ones.size(), 10u);
    EXPECT_EQ(ones.front(), u"1");
    EXPECT_EQ(ones.back(), u"37");
    EXPECT_TRUE(multi.RemoveValue(1, u"5"));
    EXPECT_EQ(multi.CountOf(1), 9);
    EXPECT_EQ(multi.RemoveKey(2), 10);
    // 40 less the one removed value and the ten that went with key 2.
    EXPECT_EQ(multi.GetCount(), 29);

    CHashSet<CUnicodeString> set;
    EXPECT_TRUE(set.Add(u"x"));
    EXPECT_FALSE(set.Add(u"x"));
    EXPECT_TRUE(set.Add(u"X"));
    EXPECT_TRUE(set.Contains(u"X"));
    EXPECT_EQ(set.GetCount(), 2);
}

TEST(FastArray, GrowthRule)
{
    // capacity + max(capacity / 2, 1, shortfall)
    struct Case
    {
        int capacity, needed, grown;
    } cases[] = {{0, 1, 1}, {1, 2, 2},    {2, 3, 3},    {3, 4, 4},      {4, 5, 6},
                 {6, 7, 9}, {10, 11, 15}, {10, 40, 40}, {1, 1000, 1000}};
    // In {4, 5} half the capacity wins: 4 + 2 = 6. In {10, 40} the shortfall of 30 wins. In {1, 2}
    // half of 1 rounds down to 0, so the floor of 1 applies.
    for (const Case& c : cases)
        EXPECT_EQ((CFastArray<int, 1>::GrownCapacity(c.capacity, c.needed)), c.grown)
            << c.capacity << "," << c.needed;

    CFastArray<std::string, 1> a;
    EXPECT_TRUE(a.IsInPlace());
    a.Add("one");
    EXPECT_TRUE(a.IsInPlace());
    EXPECT_EQ(a.Capacity(), 1);
    std::vector<int> capacities;
    for (int i = 0; i < 10; ++i)
    {
        a.Add(std::string(30, static_cast<char>('a' + i))); // long enough to live on the heap
        capacities.push_back(a.Capacity());
    }
    // "one" already fills the single slot, so the first Add here needs two. Capacity then changes
    // only when the size passes it: 4 + 2 = 6 at the fifth element, 6 + 3 = 9 at the seventh, 9 +
    // 4 = 13 at the tenth.
    EXPECT_EQ(capacities, (std::vector<int>{2, 3, 4, 6, 6, 9, 9, 9, 13, 13}));
    EXPECT_FALSE(a.IsInPlace());
    EXPECT_EQ(a[0], "one");
    EXPECT_EQ(a.Last(), std::string(30, 'j'));
    a.InsertAt(1, "two", 2);
    a.RemoveAt(0);
    EXPECT_EQ(a[0], "two");
    EXPECT_EQ(a[1], "two");
    EXPECT_EQ(a.GetSize(), 12);
    a.Add(a[0]); // an element of the array itself, added while it grows
    EXPECT_EQ(a.Last(), "two");

    CFastArray<std::string, 1> copy = a;
    EXPECT_TRUE(copy == a);
    CFastArray<std::string, 1> moved = std::move(copy);
    EXPECT_TRUE(moved == a);
    a.SetSize(1);
    EXPECT_EQ(a.GetSize(), 1);
    // One remaining element fits the one-element storage inside the object, so the heap block can
    // go.
    a.FreeExtra();
    EXPECT_TRUE(a.IsInPlace());
    EXPECT_THROW(a[0], CInternalError);
}

namespace
{
int g_alive = 0;
// An item is its own list node, so the list takes the raw pointer from new. The destructor
// overrides a virtual one, so deleting through the base still lowers the counter.
struct CItem : CListNode
{
    explicit CItem(int v) : value(v) { ++g_alive; }
    ~CItem() override { --g_alive; }
    int value;
};

struct CNode : CTree<CNode>
{
    explicit CNode(std::string n) : name(std::move(n)) { ++g_alive; }
    ~CNode() override { --g_alive; }
    std::string name;
};

// Renders a subtree as its name followed by its children in brackets, such as "a(a1 a2)", so one
// string comparison checks names, nesting and sibling order. A leaf is its bare name.
std::string Walk(const CNode* n)
{
    std::string out = n->name;
    if (n->HasChildren())
    {
        out += "(";
        for (const CNode* c = n->GetFirstChild(); c; c = c->GetNext())
            out += Walk(c) + (c->GetNext() ? " " : "");
        out += ")";
    }
    return out;
}
} // namespace

TEST(List, OwnsItsNodes)
{
    g_alive = 0;
    {
        CList<CItem> list;
        list.AddTail(new CItem(2));
        list.AddHead(new CItem(1));
        CItem* three = list.AddTail(new CItem(3));
        list.InsertBefore(three, new CItem(25));
        std::vector<int> values;
        for (CItem& i : list)
            values.push_back(i.value);
        EXPECT_EQ(values, (std::vector<int>{1, 2, 25, 3}));
        EXPECT_EQ(list.GetLast()->value, 3);
        EXPECT_EQ(list.GetPrev(three)->value, 25);
        // Remove unlinks and deletes: four items were made and three stay alive.
        list.Remove(list.GetPrev(three));
        EXPECT_EQ(g_alive, 3);
        // Detach unlinks without deleting. The caller now owns the item, hence the explicit delete
        // below.
        CItem* detached = list.Detach(list.GetFirst());
        EXPECT_EQ(list.Count(), 2);
        EXPECT_THROW(list.Detach(detached), CInternalError);
        delete detached;
        EXPECT_EQ(g_alive, 2);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(Tree, LinksDetachAndSubtreeDeletion)
{
    g_alive = 0;
    CNode* root = new CNode("r");
    CNode* a = root->AppendChild(new CNode("a"));
    CNode* c = root->AppendChild(new CNode("c"));
    a->InsertAfter(new CNode("b"));
    root->InsertFirstChild(new CNode("0"));
    a->AppendChild(new CNode("a1"));
    a->AppendChild(new CNode("a2"));
    // A null position means "before nothing", so c0 goes at the end.
    c->InsertChildBefore(new CNode("c0"), nullptr);
    EXPECT_EQ(Walk(root), "r(0 a(a1 a2) b c(c0))");
    EXPECT_EQ(root->GetChildCount(), 4);
    EXPECT_EQ(a->GetFirstChild()->GetParent(), a);
    EXPECT_EQ(root->GetLastChild(), c);
    EXPECT_THROW(a->AppendChild(root), CInternalError); // a node cannot go under its own subtree

    a->Detach();
    EXPECT_EQ(Walk(root), "r(0 b c(c0))");
    EXPECT_TRUE(a->IsRoot());
    c->AppendChild(a);
    EXPECT_EQ(Walk(root), "r(0 b c(c0 a(a1 a2)))");
    delete c->GetFirstChild(); // a node deleted in place unlinks itself
    EXPECT_EQ(Walk(root), "r(0 b c(a(a1 a2)))");
    // Eight nodes were made and only c0 has been deleted; detaching and moving a kept its two
    // children.
    EXPECT_EQ(g_alive, 7);
    delete root;
    EXPECT_EQ(g_alive, 0);
}
