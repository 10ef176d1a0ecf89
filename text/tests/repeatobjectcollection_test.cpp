/*
 * Checks how objects and names that occur repeatedly are stored once in an archive, read back as
 * one object, and duplicated once per operation. Most tests write through a collection made inside
 * Store and read the bytes through another one inside Load. Small node classes serialize a value
 * and a child; the child goes through the collection current on the thread, so nested objects
 * share its keys. Reads must follow the order of the writes. A collection made while another is
 * current works on the outer one's state, so tests keep each one in a scope that ends before the
 * next begins, unless nesting is what they check.
 */
#include "archive_helpers.h"

#include "engine/attributedobjectimpl.h"
#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/attributedobject.h>
#include <text/document.h>
#include <text/textattribute.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;
using Korv::IObject;

namespace
{
// An archivable node with a value and one shared reference; it binds itself before reading its
// content, so references back to it resolve.
class CNode : public IObject
{
public:
    std::int32_t value = 0;
    CPtr<IObject> child;
    void Serialize(Korv::CArchive& ar) override
    {
        // Must come before the child is read: the child may be a bare key that names this very
        // object. For a node with value 5 that refers to itself, the content is 5 and then its own
        // key.
        if (ar.IsLoading() && BindsEarly())
            CRepeatObjectCollection::Current().SetObjectBeingRead(this);
        ar.Transfer(value);
        // Writes the child's key, followed by the child itself only at its first occurrence; a
        // null child is key 0.
        SerializeSharedObject(child, ar);
    }
    virtual bool BindsEarly() const { return true; }
};

// The same without binding itself first.
class CLateNode : public CNode
{
public:
    // Leaves the node unbound while its content is read, so a reference back to it finds no
    // object.
    bool BindsEarly() const override { return false; }
};

// A text attribute that counts how often it is asked to duplicate itself.
class CCountingAttribute : public ITextAttribute
{
public:
    // Shared by all attribute objects and never reset, so tests compare it with a value taken just
    // before.
    static inline int duplicates = 0;
    std::int32_t value = 0;
    void Serialize(Korv::CArchive& ar) override { ar.Transfer(value); }
    CPtr<IObject> Duplicate() override
    {
        ++duplicates;
        return ITextAttribute::Duplicate();
    }
};

// A text attribute that is also an attribute bag (an engine attribute object).
class CEngineAttribute : public CCountingAttribute, public CAttributedObject
{
public:
    // Only the attribute side is serialized, so a copy made through an archive carries value and
    // nothing from the bag.
    void Serialize(Korv::CArchive& ar) override { CCountingAttribute::Serialize(ar); }
};

// Another library's attribute that also carries a bag: still foreign to the engine.
class CForeignBagAttribute : public CCountingAttribute, public IAttributedObject
{
public:
    // The bag holds nothing: every name gives null and SetAttribute drops its value. What counts
    // is that the class has the interface without deriving from CAttributedObject.
    IObject* GetAttribute(const Korv::CUnicodeString&) const override { return nullptr; }
    void SetAttribute(const Korv::CUnicodeString&, IObject*) override {}
};

void RegisterTestClasses()
{
    // SetUp runs for every test, but a class name is to be registered once per process.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Archives store this name. The expected bytes and the hand-made archives
                       // below spell it out, so a new name must be changed there as well.
                       Korv::RegisterClass<CNode>(u"Test.Node");
                       Korv::RegisterClass<CLateNode>(u"Test.LateNode");
                       Korv::RegisterClass<CCountingAttribute>(u"Test.Attribute");
                       Korv::RegisterClass<CEngineAttribute>(u"Test.EngineAttribute");
                       Korv::RegisterClass<CForeignBagAttribute>(u"Test.ForeignBagAttribute");
                   });
}

CPtr<CNode> Node(std::int32_t value, IObject* child = nullptr)
{
    CPtr<CNode> node(new CNode());
    node->value = value;
    // The node holds its own reference, so a temporary may be passed as the child.
    node->child = child;
    return node;
}

struct RepeatObjects : testing::Test
{
    void SetUp() override { RegisterTestClasses(); }
    // The test's locals are gone by now, so a current collection here would mean that one failed
    // to unregister itself and would leak into the next test.
    void TearDown() override { EXPECT_EQ(CRepeatObjectCollection::GetCurrent(), nullptr); }
};

bool IsBadArchive(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const Korv::CCheckException& e)
    {
        // Both the error code and the archive's name must fit. A normal return gives false, and an
        // exception of another type passes through and fails the test.
        return e.Is(Korv::ERR_BAD_ARCHIVE) && e.Param(0) == u"test archive";
    }
    return false;
}
} // namespace

TEST_F(RepeatObjects, ObjectWrittenThreeTimesIsStoredOnceAndReadAsOne)
{
    // Covers the whole round trip of one object, including the exact byte layout.
    CPtr<CNode> node = Node(7);
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            for (int i = 0; i < 3; ++i)
                collection.WriteObject(ar, node.Get());
            // A null takes key 0, with neither a class name nor content after it.
            collection.WriteObject(ar, nullptr);
        });
    // key 1, the object ("Test.Node", value 7, null child), then two bare keys and the null key
    std::string expected = "01 00 00 00 09 54 00 65 00 73 00 74 00 2E 00 4E 00 6F 00 64 00 65 00 "
                           "07 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00";
    // Integers take four bytes, lowest first. The class name is its length, 9, in one byte and
    // then two bytes per character.
    EXPECT_EQ(Hex(bytes), expected);

    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             // Reading needs a collection of its own, since the keys are bound anew to the objects
             // that the archive creates.
             CRepeatObjectCollection collection;
             CPtr<IObject> read[3];
             for (CPtr<IObject>& r : read)
                 r = collection.ReadObject(ar);
             EXPECT_EQ(collection.ReadObject(ar), nullptr);
             ASSERT_TRUE(read[0]);
             EXPECT_EQ(read[0], read[1]);
             EXPECT_EQ(read[0], read[2]);
             EXPECT_NE(read[0].Get(), node.Get());
             EXPECT_EQ(dynamic_cast<CNode&>(*read[0]).value, 7);
         });
}

TEST_F(RepeatObjects, SharedObjectsInsideAWebStayShared)
{
    // Two nodes share one leaf, and only one of them hangs below root. Keys are given as the
    // objects are met: root 1, left 2, leaf 3, right 4. The child of right is then the bare key 3,
    // though it was written in a separate call.
    CPtr<CNode> leaf = Node(3);
    CPtr<CNode> left = Node(1, leaf.Get()), right = Node(2, leaf.Get());
    CPtr<CNode> root = Node(0, left.Get());
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            collection.WriteObject(ar, root.Get());
            collection.WriteObject(ar, right.Get());
        });
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection collection;
             CPtr<CNode> r, rr;
             SerializeSharedObject(r, ar);
             SerializeSharedObject(rr, ar);
             auto& readLeft = dynamic_cast<CNode&>(*r->child);
             // Identity is compared here, not value: two equal leaves would fail.
             EXPECT_EQ(readLeft.child, rr->child);
             EXPECT_EQ(dynamic_cast<CNode&>(*rr->child).value, 3);
         });
}

TEST_F(RepeatObjects, ObjectReferringBackToItself)
{
    CPtr<CNode> node = Node(5);
    // The node now holds a reference to itself and can't be freed until the child is reset. That
    // is done after storing, and again for the copy that was read.
    node->child = node.Get();
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            collection.WriteObject(ar, node.Get());
        });
    node->child.Reset();
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection collection;
             CPtr<IObject> read = collection.ReadObject(ar);
             auto& n = dynamic_cast<CNode&>(*read);
             EXPECT_EQ(n.child.Get(), read.Get());
             // read still holds the object, so n stays valid while its own reference is dropped.
             n.child.Reset();
         });

    // An object that doesn't bind itself before its content can't resolve the reference back.
    CPtr<CNode> late(new CLateNode());
    late->child = late.Get();
    bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            collection.WriteObject(ar, late.Get());
        });
    late->child.Reset();
    // Key 1 comes up again while its object is still being read and isn't bound yet. That is
    // reported as a bad archive, not read as null.
    EXPECT_TRUE(IsBadArchive(
        [&]
        {
            Load(bytes,
                 [&](Korv::CArchive& ar)
                 {
                     CRepeatObjectCollection collection;
                     collection.ReadObject(ar);
                 });
        }));
}

TEST_F(RepeatObjects, KeysAreCountersOfOneArchive)
{
    CPtr<CNode> a = Node(1), b = Node(2);
    // Collects the keys that one archive gives to a list of objects; the bytes themselves are of
    // no interest.
    auto keysOf = [](const std::vector<IObject*>& objects)
    {
        std::vector<int> keys;
        Store(
            [&](Korv::CArchive& ar)
            {
                CRepeatObjectCollection collection;
                for (IObject* o : objects)
                    keys.push_back(collection.GetStoreKey(ar, o));
            });
        return keys;
    };
    // The counter advances only for a new object: b gets 2, the second a gets 1 again, and null
    // gets 0 without using up a number.
    EXPECT_EQ(keysOf({a.Get(), b.Get(), a.Get(), nullptr}), (std::vector<int>{1, 2, 1, 0}));
    EXPECT_EQ(keysOf({b.Get(), a.Get()}), (std::vector<int>{1, 2})); // another archive, other keys

    // A key announced before the object is written is still followed by the object once.
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            // b takes key 1 before anything is written, so a gets 2. The archive holds key 2 with
            // a, key 1 with b, then a bare 1; keys therefore needn't rise through an archive.
            EXPECT_EQ(collection.GetStoreKey(ar, b.Get()), 1);
            collection.WriteObject(ar, a.Get());
            collection.WriteObject(ar, b.Get());
            collection.WriteObject(ar, b.Get());
        });
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection collection;
             EXPECT_EQ(dynamic_cast<CNode&>(*collection.ReadObject(ar)).value, 1);
             CPtr<IObject> readB = collection.ReadObject(ar);
             EXPECT_EQ(dynamic_cast<CNode&>(*readB).value, 2);
             EXPECT_EQ(collection.ReadObject(ar), readB);
         });
}

TEST_F(RepeatObjects, InlineObjectsAndAnnouncedOrder)
{
    CPtr<CNode> inlineObject = Node(9);
    CPtr<CNode> first = Node(1), second = Node(2, inlineObject.Get());
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            // Takes key 1 without writing a class name or content. References to the object from
            // elsewhere, such as the child of second, then become that key.
            collection.RegisterStoredObject(ar, inlineObject.Get());
            ar << inlineObject->value; // its owner writes the data in place
            // The left operand of << is evaluated first, so second gets key 2 and first gets 3.
            // They are written the other way round below, which makes the announced order differ
            // from the order in the archive.
            ar << std::int32_t(collection.GetStoreKey(ar, second.Get()))
               << std::int32_t(collection.GetStoreKey(ar, first.Get()));
            collection.WriteObject(ar, first.Get());
            collection.WriteObject(ar, second.Get());
            collection.RegisterStoredObject(ar, inlineObject.Get()); // its key again
        });
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection collection;
             CPtr<CNode> placeholder = Node(0);
             // Bound before its data is read, in step with the storing side. When second is read
             // later, its child key 1 resolves to this object.
             collection.RegisterLoadedObject(ar, placeholder.Get());
             ar >> placeholder->value;
             Korv::CArray<int> order;
             std::int32_t k1, k2;
             ar >> k1 >> k2;
             order.Add(k1);
             order.Add(k2);
             collection.SetAnnouncedOrder(order);
             CPtr<IObject> a = collection.ReadObject(ar);
             CPtr<IObject> b = collection.ReadObject(ar);
             EXPECT_EQ(dynamic_cast<CNode&>(*b).child.Get(), placeholder.Get());
             CPtr<CNode> other = Node(0);
             // The key read here already belongs to placeholder, so other is not bound and
             // placeholder keeps its 9.
             collection.RegisterLoadedObject(ar, other.Get()); // a bound key keeps its first binding
             EXPECT_EQ(placeholder->value, 9);
             EXPECT_THROW(collection.IndexOfKeyBeingRead(), Korv::CInternalError); // nothing being read
         });
}

namespace
{
// Reports where it stands in the announced order while it is read.
class CAnnouncedNode : public IObject
{
public:
    // Starts at a value that is none of the results expected below, so a Serialize that never ran
    // would show.
    static inline int index = -2;
    // Writes no content, so each node in the archive is just its key and class name.
    void Serialize(Korv::CArchive& ar) override
    {
        if (ar.IsLoading())
            index = CRepeatObjectCollection::Current().IndexOfKeyBeingRead();
    }
};
} // namespace

TEST_F(RepeatObjects, IndexOfKeyBeingRead)
{
    static std::once_flag once;
    // Registered here because the class is defined after RegisterTestClasses.
    std::call_once(once, [] { Korv::RegisterClass<CAnnouncedNode>(u"Test.AnnouncedNode"); });
    CPtr<IObject> a(new CAnnouncedNode()), b(new CAnnouncedNode());
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            collection.WriteObject(ar, a.Get());
            collection.WriteObject(ar, b.Get());
        });
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection collection;
             // The nodes are stored with keys 1 and 2. In the order {2, 1} key 1 stands at index 1
             // and key 2 at index 0, so the first node read reports 1 and the second 0.
             collection.SetAnnouncedOrder({2, 1});
             collection.ReadObject(ar);
             EXPECT_EQ(CAnnouncedNode::index, 1);
             collection.ReadObject(ar);
             EXPECT_EQ(CAnnouncedNode::index, 0);
         });
    EXPECT_TRUE(IsBadArchive(
        [&]
        {
            Load(bytes,
                 [&](Korv::CArchive& ar)
                 {
                     CRepeatObjectCollection collection;
                     // Key 1 is read first but isn't in the announced order, which counts as
                     // damage to the archive.
                     collection.SetAnnouncedOrder({2});
                     collection.ReadObject(ar);
                 });
        }));
}

TEST_F(RepeatObjects, NamesAreWrittenOnceAsEightBitStrings)
{
    // "a", "b", "a" are the bytes of the original layout: a new name's odd index and its 8-bit
    // string, a repeated name's even index. A name beyond ASCII is its UTF-8 in the same string.
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            // Names are numbered from 0. A new name is written as 2 * index + 1 with its text, a
            // known one as 2 * index alone: "a" gives 1, "b" gives 3, the second "a" gives 0.
            CRepeatObjectCollection collection;
            collection.WriteName(ar, u"a");
            collection.WriteName(ar, u"b");
            collection.WriteName(ar, u"a");
            collection.WriteName(ar, u"caf\u00e9");
            collection.WriteName(ar, u"\u0418\u043c\u044f");
        });
    // The length counts bytes, not characters: the fourth name has four characters but length 5,
    // the last one three characters and length 6.
    EXPECT_EQ(Hex(bytes), "01 01 61 03 01 62 00 05 05 63 61 66 C3 A9 07 06 D0 98 D0 BC D1 8F");
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection collection;
             EXPECT_EQ(collection.ReadName(ar), u"a");
             EXPECT_EQ(collection.ReadName(ar), u"b");
             EXPECT_EQ(collection.ReadName(ar), u"a");
             EXPECT_EQ(collection.ReadName(ar), u"caf\u00e9");
             EXPECT_EQ(collection.ReadName(ar), u"\u0418\u043c\u044f");
         });
    // An unpaired surrogate has no 8-bit form.
    EXPECT_THROW(Store(
                     [&](Korv::CArchive& ar)
                     {
                         // The name comes from the caller and not from an archive, so this is an
                         // internal error rather than a bad archive.
                         CRepeatObjectCollection collection;
                         collection.WriteName(ar, Korv::CUnicodeString(u"a\xD800"));
                     }),
                 Korv::CInternalError);

    // The literals are split because a letter such as "a" right after \x01 would be taken as
    // another digit of the escape. In the first case the value 2 is 2 * 1 and names index 1, while
    // only index 0 exists; in the second, 3 introduces index 1 where 0 is due.
    const std::string bad[] = {
        std::string("\x01\x01"
                    "a"
                    "\x02",
                    4), // index 1 before a second name was read
        std::string("\x03\x01"
                    "a",
                    3),                         // skips index 0
        std::string("\xFF\xFE\xFF\xFF\xFF", 5), // negative
        std::string("\x01\x02\xC3\x28", 4),      // a byte above 0x7F that starts no UTF-8
        std::string("\x01\x01\xE9", 3),          // a lone Latin-1 byte is no UTF-8 either
        std::string("\x01\x03\xED\xA0\x80", 5), // nor an encoded surrogate
    };
    for (const std::string& b : bad)
        EXPECT_TRUE(IsBadArchive(
            [&]
            {
                Load(b,
                     [&](Korv::CArchive& ar)
                     {
                         CRepeatObjectCollection collection;
                         // Leaves only by an exception. The loop is needed because the first
                         // archive starts with a good name and fails at the second read.
                         for (;;)
                             collection.ReadName(ar);
                     });
            }))
            << Hex(b);
    // Announces 5 bytes and holds 2. Running out of data is checked only as some CException, not
    // as a bad archive.
    std::string shortName("\x01\x05"
                          "ab",
                          4); // shorter than its length
    EXPECT_THROW(Load(shortName,
                      [&](Korv::CArchive& ar)
                      {
                          CRepeatObjectCollection collection;
                          collection.ReadName(ar);
                      }),
                 Korv::CException);
}

TEST_F(RepeatObjects, DamagedObjectArchivesFail)
{
    // Nodes nested far deeper than any document: each one's child is a new key.
    std::string deep;
    // Each piece is a key, a class name and the value 0. The child key isn't written, so the next
    // piece takes its place and becomes the child. With twice the permitted depth the limit is
    // reached before the data runs out.
    for (int i = 1; i <= 2 * CRepeatObjectCollection::maxReadDepth; ++i)
        deep += Store([&](Korv::CArchive& ar)
                      { ar << std::int32_t(i) << Korv::CUnicodeString(u"Test.Node") << std::int32_t(0); });
    std::string unknownClass = Store([&](Korv::CArchive& ar)
                                     { ar << std::int32_t(1) << Korv::CUnicodeString(u"Test.NoSuchClass"); });
    std::string keyWithoutObject =
        Store([&](Korv::CArchive& ar) { ar << std::int32_t(4) << Korv::CUnicodeString(); });
    // All three are complete enough to be read up to the faulty spot, so the error comes from the
    // collection's own checks.
    for (const std::string& bytes : {deep, unknownClass, keyWithoutObject})
        EXPECT_TRUE(IsBadArchive(
            [&]
            {
                Load(bytes,
                     [&](Korv::CArchive& ar)
                     {
                         CRepeatObjectCollection collection;
                         collection.ReadObject(ar);
                     });
            }));

    std::string truncated = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            collection.WriteObject(ar, Node(1).Get());
        });
    // Cuts the last of the four bytes of the null child key, so reading fails inside that integer.
    truncated.pop_back();
    EXPECT_THROW(Load(truncated,
                      [&](Korv::CArchive& ar)
                      {
                          CRepeatObjectCollection collection;
                          collection.ReadObject(ar);
                      }),
                 Korv::CException);
}

TEST_F(RepeatObjects, OneDirectionPerCollection)
{
    // The archives are made by hand because this test holds a storing and a loading one at the
    // same time, with a single collection for both.
    Korv::CMemoryFile file;
    Korv::CArchive store(&file, Korv::CArchive::store);
    CRepeatObjectCollection collection;
    EXPECT_EQ(collection.GetState(), CRepeatObjectCollection::stateIdle);
    // The first operation settles the direction, and a name does so as much as an object. From
    // then on reading is refused, whichever archive is passed.
    collection.WriteName(store, u"x");
    EXPECT_EQ(collection.GetState(), CRepeatObjectCollection::stateStoring);
    Korv::CMemoryFile empty;
    Korv::CArchive load(&empty, Korv::CArchive::load);
    EXPECT_THROW(collection.ReadObject(load), Korv::CInternalError);
    EXPECT_THROW(collection.ReadName(store), Korv::CInternalError);

    CRepeatObjectCollection* current = CRepeatObjectCollection::GetCurrent();
    EXPECT_EQ(current, &collection);
    // Without a target document the getter throws instead of returning null, and null can't be set
    // as one either.
    EXPECT_THROW(collection.GetTargetDocument(), Korv::CInternalError);
    EXPECT_THROW(collection.SetTargetDocument(nullptr), Korv::CInternalError);
    // There is no object whose content is being read, so there is no key to bind.
    EXPECT_THROW(collection.SetObjectBeingRead(Node(1).Get()), Korv::CInternalError);
}

TEST_F(RepeatObjects, NestedOperationsShareTheOuterCollection)
{
    // Current demands a collection; GetCurrent returns null when there is none.
    EXPECT_THROW(CRepeatObjectCollection::Current(), Korv::CInternalError);
    CPtr<CTextDocument> outerDocument(new CTextDocument()), innerDocument(new CTextDocument());
    CPtr<CNode> node = Node(1);
    CRepeatObjectCollection outer;
    outer.SetTargetDocument(outerDocument.Get());
    outer.SetArchiveVersion(25);
    // Made before inner exists, so that finding it through inner proves the pairs are shared.
    CPtr<IObject> copy = outer.DuplicateOnce(node.Get());
    {
        // Doesn't become the current collection. Its settings and duplicates are those of outer,
        // and what is set through it lands there too.
        CRepeatObjectCollection inner;
        EXPECT_EQ(CRepeatObjectCollection::GetCurrent(), &outer);
        EXPECT_EQ(inner.GetTargetDocument(), outerDocument.Get());
        EXPECT_EQ(inner.GetArchiveVersion(), 25);
        EXPECT_EQ(inner.FindDuplicate(node.Get()), copy.Get());
        EXPECT_EQ(inner.DuplicateOnce(node.Get()), copy);
        inner.SetTargetDocument(innerDocument.Get());
    }
    EXPECT_EQ(CRepeatObjectCollection::GetCurrent(), &outer);
    EXPECT_EQ(outer.GetTargetDocument(), innerDocument.Get()); // the nested operation's setting stays

    // Another thread has no current collection, and its own when it makes one.
    CRepeatObjectCollection* seenBefore = &outer;
    CRepeatObjectCollection* seenInside = nullptr;
    IObject* threadCopy = nullptr;
    std::thread(
        [&]
        {
            seenBefore = CRepeatObjectCollection::GetCurrent();
            CRepeatObjectCollection own;
            seenInside = CRepeatObjectCollection::GetCurrent() == &own ? &own : nullptr;
            // Compared by address only, as the thread's collection is gone by then. copy lives
            // through the whole test, so the two can't have had the same address.
            threadCopy = own.DuplicateOnce(node.Get()).Get();
        })
        .join();
    // The thread has been joined, so its results can be read without a lock.
    EXPECT_EQ(seenBefore, nullptr);
    EXPECT_NE(seenInside, nullptr);
    EXPECT_NE(threadCopy, copy.Get());
    EXPECT_EQ(CRepeatObjectCollection::GetCurrent(), &outer);
}

TEST_F(RepeatObjects, DuplicateOrShareIsDecidedOncePerSource)
{
    CRepeatObjectCollection collection;
    CPtr<CCountingAttribute> attribute(new CCountingAttribute());
    attribute->value = 4;
    int before = CCountingAttribute::duplicates;
    CPtr<IObject> copy = collection.DuplicateOnce(attribute.Get());
    // The second request is answered from the recorded pair, so the attribute is asked to
    // duplicate itself once only.
    EXPECT_EQ(collection.DuplicateOnce(attribute.Get()), copy);
    EXPECT_EQ(CCountingAttribute::duplicates, before + 1);
    EXPECT_NE(copy.Get(), attribute.Get());
    EXPECT_EQ(dynamic_cast<CCountingAttribute&>(*copy).value, 4);

    CPtr<CNode> node = Node(8);
    // Sharing records the object as its own duplicate. That entry decides every later request, so
    // DuplicateOnce returns the original too.
    CPtr<IObject> shared = collection.ShareOnce(node.Get());
    EXPECT_EQ(shared.Get(), node.Get());
    EXPECT_EQ(collection.DuplicateOnce(node.Get()), shared); // shared earlier: the same result

    CPtr<CNode> plain = Node(6, node.Get());
    CPtr<IObject> plainCopy = collection.DuplicateOnce(plain.Get()); // not an attribute: by serialization
    EXPECT_NE(plainCopy.Get(), plain.Get());
    EXPECT_EQ(dynamic_cast<CNode&>(*plainCopy).value, 6);
    EXPECT_EQ(collection.DuplicateOnce(nullptr), nullptr);

    // With the foreign flag, attributes that are not engine attribute objects are copied by
    // serialization; engine attribute objects still copy themselves.
    collection.SetCopyForeignAttributes(true);
    CPtr<CCountingAttribute> foreign(new CCountingAttribute());
    CPtr<CForeignBagAttribute> foreignBag(new CForeignBagAttribute());
    CPtr<CEngineAttribute> engine(new CEngineAttribute());
    before = CCountingAttribute::duplicates;
    collection.DuplicateOnce(foreign.Get());
    collection.DuplicateOnce(foreignBag.Get());
    // Neither foreign attribute was asked to copy itself. Implementing IAttributedObject isn't
    // enough to count as an engine object; deriving from CAttributedObject, as the third one does,
    // is.
    EXPECT_EQ(CCountingAttribute::duplicates, before);
    collection.DuplicateOnce(engine.Get());
    EXPECT_EQ(CCountingAttribute::duplicates, before + 1);
}

TEST_F(RepeatObjects, PendingSourcesAreTakenOnce)
{
    CRepeatObjectCollection collection;
    CPtr<CNode> a = Node(1), b = Node(2), copyA = Node(1), copyB = Node(2);
    collection.AddDuplicate(a.Get(), copyA.Get());
    collection.AddDuplicate(b.Get(), copyB.Get());
    // The same pair again: it neither fails nor queues a a second time.
    collection.AddDuplicate(a.Get(), copyA.Get());
    EXPECT_EQ(collection.FindDuplicate(b.Get()), copyB.Get());
    // Hands over the waiting sources in the order they were first added and empties the queue. The
    // source-to-copy pairs are kept apart from it, so lookups still work afterwards.
    Korv::CArray<CPtr<IObject>> pending = collection.TakePendingSources();
    ASSERT_EQ(pending.GetSize(), 2);
    EXPECT_EQ(pending[0].Get(), a.Get());
    EXPECT_EQ(pending[1].Get(), b.Get());
    EXPECT_EQ(collection.GetPendingSourceCount(), 0);
    EXPECT_EQ(collection.FindDuplicate(a.Get()), copyA.Get()); // the pairs stay
}

TEST_F(RepeatObjects, CopiesThroughSerializationRunInAFreshCollection)
{
    CPtr<CNode> node = Node(1, Node(2).Get());
    // With no operation running: the copy still has a collection for its shared references.
    CPtr<IObject> copy = Korv::DuplicateObject(node.Get());
    // The child is a shared reference, so copying it needs a collection even though none is
    // current here.
    EXPECT_EQ(dynamic_cast<CNode&>(*dynamic_cast<CNode&>(*copy).child).value, 2);
    EXPECT_TRUE(Korv::IsEqualBySerialization(node.Get(), copy.Get()));
    // Equal values aren't enough: this node has no child, so its serialized form differs.
    EXPECT_FALSE(Korv::IsEqualBySerialization(node.Get(), Node(1).Get()));

    // In the middle of storing: neither the copy nor the outer archive get mixed up.
    CPtr<CTextDocument> document(new CTextDocument());
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection collection;
            collection.SetTargetDocument(document.Get());
            collection.WriteObject(ar, node.Get());
            // The child already has key 2 in the running archive. Its copy goes through
            // serialization with a fresh set of keys, so it must not use up or reuse keys of the
            // outer one.
            CPtr<IObject> inner = collection.DuplicateOnce(node->child.Get());
            EXPECT_EQ(dynamic_cast<CNode&>(*inner).value, 2);
            EXPECT_EQ(CRepeatObjectCollection::GetCurrent(), &collection);
            collection.WriteObject(ar, node->child.Get()); // already written inside node: a bare key
        });
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection collection;
             CPtr<IObject> n = collection.ReadObject(ar);
             // The second object in the archive is only key 2, so it must resolve to the child
             // created while the first was read.
             EXPECT_EQ(collection.ReadObject(ar), dynamic_cast<CNode&>(*n).child);
         });
}

namespace
{
class CDocumentAwareNode : public IObject
{
public:
    static inline ITextDocument* seen = nullptr;
    void Serialize(Korv::CArchive& ar) override
    {
        // Looks while loading, which is when a copy made through serialization reads its content.
        if (ar.IsLoading())
            seen = CRepeatObjectCollection::Current().GetTargetDocument();
    }
};
} // namespace

TEST_F(RepeatObjects, FreshCollectionKeepsTheTargetDocument)
{
    static std::once_flag once;
    std::call_once(once, [] { Korv::RegisterClass<CDocumentAwareNode>(u"Test.DocumentAwareNode"); });
    CPtr<CTextDocument> document(new CTextDocument());
    CRepeatObjectCollection collection;
    // Set before the copy is made. The node is no attribute, so DuplicateOnce copies it by
    // serialization in a fresh collection; if that one didn't take over the document,
    // GetTargetDocument would throw.
    collection.SetTargetDocument(document.Get());
    CPtr<IObject> source(new CDocumentAwareNode());
    collection.DuplicateOnce(source.Get());
    EXPECT_EQ(CDocumentAwareNode::seen, document.Get());
}
