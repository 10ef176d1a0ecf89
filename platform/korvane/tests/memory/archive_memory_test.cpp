// Loading an archive while memory runs out: every failing allocation ends in the memory exception,
// nothing leaks, and what the load was filling keeps its old content.
#include <korv/archive.h>

#include <testsupport/archives.h>
#include <testsupport/failingallocator.h>

#include <gtest/gtest.h>

using namespace Korv;

namespace
{
// Holds a number, a string, an array, a map and a child object, so that loading one node goes
// through several kinds of allocation.
class CNode : public IObject
{
public:
    std::int32_t number = 0;
    CUnicodeString text;
    CArray<CUnicodeString> words;
    CHashMap<CUnicodeString, std::int32_t> counts;
    CPtr<CNode> child;
    void Serialize(CArchive& ar) override
    {
        ar.SerializeVersion(1);
        // This one order fixes the byte layout for storing and loading alike, so a member moved or
        // added here changes both directions together.
        ar.Transfer(number).Transfer(text).Transfer(words).Transfer(counts);
        ar.SerializeObject(child);
    }
};

CPtr<CNode> Chain(int length)
{
    // The chain grows from its tail: each new node takes the previous head as its child. Chain(4)
    // therefore returns the node numbered 3, followed by 2, 1 and 0.
    CPtr<CNode> first;
    for (int i = 0; i < length; ++i)
    {
        CPtr<CNode> node = MakeObject<CNode>();
        node->number = i;
        node->text = u"a text long enough to be allocated on the heap, number " + UnicodeStr(i);
        node->words = {u"one", u"two", u"three"};
        node->counts.SetAt(u"first", i);
        node->counts.SetAt(u"second", 2 * i);
        node->child = first;
        first = node;
    }
    return first;
}

class ArchiveMemory : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterClass<CNode>(u"T.Memory.Node"); }
    static void TearDownTestSuite() { UnregisterCreateObjectFunction(typeid(CNode)); }
};
} // namespace

TEST_F(ArchiveMemory, ObjectGraphLoadsOrRaisesTheMemoryException)
{
    const std::string bytes = TestSupport::Store([](CArchive& ar) { ar.WriteObject(Chain(4).Get()); });
    CPtr<CNode> loaded;
    const int failures = TestSupport::RunWithEachAllocationFailing(
        [&] { TestSupport::Load(bytes, [&](CArchive& ar) { loaded = ar.ReadObject<CNode>(); }); },
        [&] { EXPECT_FALSE(loaded); }); // a failed load hands out nothing
    // Guards the test itself: with hardly any failing allocation the checks above would prove
    // little.
    EXPECT_GT(failures, 10);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->number, 3);
    // Storing the loaded graph again and comparing bytes covers the strings, containers and
    // children without walking them.
    EXPECT_EQ(TestSupport::Store([&](CArchive& ar) { ar.WriteObject(loaded.Get()); }), bytes);
}

TEST_F(ArchiveMemory, ContainersKeepTheirContentWhenLoadingFails)
{
    CArray<CUnicodeString> words{u"kept", u"as", u"they were"};
    CHashMap<CUnicodeString, std::int32_t> counts;
    counts.SetAt(u"kept", 1);
    // Untouched copies to compare with, since the load writes into words and counts themselves.
    const CArray<CUnicodeString> oldWords = words;
    const CHashMap<CUnicodeString, std::int32_t> oldCounts = counts;
    CArray<CUnicodeString> newWords;
    CHashMap<CUnicodeString, std::int32_t> newCounts;
    for (int i = 0; i < 20; ++i)
    {
        newWords.Add(u"a word long enough for the heap, number " + UnicodeStr(i));
        newCounts.SetAt(u"a key long enough for the heap, number " + UnicodeStr(i), i);
    }
    const std::string bytes = TestSupport::Store([&](CArchive& ar) { ar << newWords << newCounts; });
    TestSupport::RunWithEachAllocationFailing(
        [&]
        {
            // An earlier attempt may have replaced words before it failed in counts, so both start
            // again from the old content.
            words = oldWords;
            counts = oldCounts;
            TestSupport::Load(bytes, [&](CArchive& ar) { ar >> words >> counts; });
        },
        [&]
        {
            // Each container is either what it was or completely loaded, never a part of either.
            EXPECT_TRUE(words == oldWords || words == newWords);
            // counts is read last. A failure while reading it can leave words already new, but
            // counts itself must still be old.
            EXPECT_TRUE(counts == oldCounts);
        });
    EXPECT_TRUE(words == newWords);
    EXPECT_TRUE(counts == newCounts);
}
