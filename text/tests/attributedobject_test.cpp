/*
 * Exercises CAttributedObject as a small ordered map from names to reference-counted values, and
 * as the link between those values and a document's named-object registry. The tests on plain
 * values check entry order and reference counts. The tests on CBookmark follow holder counts in
 * the document's collection as bags are attached and detached. Copying, sharing and archiving run
 * while a CRepeatObjectCollection is alive on the stack. The fixture gives each test a new
 * document, so registered names don't carry over.
 */
#include "archive_helpers.h"

#include "engine/attributedobjectimpl.h"
#include "engine/attributeobjects.h"
#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;
using Korv::IObject;

namespace
{
// The smallest value a bag can hold and an archive can carry. The one Transfer call serves both
// storing and loading.
class CValue : public IObject
{
public:
    std::int32_t number = 0;
    void Serialize(Korv::CArchive& ar) override { ar.Transfer(number); }
};

// Republishes the extension accessors so that the tests can call them from outside the class.
class CBag : public CAttributedObject
{
public:
    using CAttributedObject::CAttributedObject;
    using CAttributedObject::GetBagExtension;
    using CAttributedObject::SetBagExtension;
};

class CExtension : public CAttributeBagExtension
{
public:
    int mark = 0;
};

// Returns the entries in the order the bag reports them. The object pointers add no reference, so
// they leave the counts under test alone and are good only while something else holds the values.
std::vector<std::pair<Korv::CUnicodeString, IObject*>> Entries(const CAttributedObject& bag)
{
    std::vector<std::pair<Korv::CUnicodeString, IObject*>> entries;
    bag.ForEachAttribute([&](const Korv::CUnicodeString& name, IObject* value) { entries.emplace_back(name, value); });
    return entries;
}

struct AttributedObjects : testing::Test
{
    CPtr<CTextDocument> document{new CTextDocument()};
    // Bound through document, so it must stay declared after it: members are initialised in
    // declaration order.
    CNamedObjectCollection& named = document->GetNamedObjects();
    // ArchiveRoundTrip has to create CValue objects while loading. The registry outlives the
    // fixture, so the suite takes its entry out again at the end.
    static void SetUpTestSuite() { Korv::RegisterClass<CValue>(u"Test.Attributed.Value"); }
    static void TearDownTestSuite() { Korv::UnregisterCreateObjectFunction(typeid(CValue)); }
};
} // namespace

TEST_F(AttributedObjects, SetGetAndRemove)
{
    CBag bag;
    CPtr<CValue> value(new CValue());
    EXPECT_EQ(bag.GetAttribute(u"a"), nullptr);
    bag.SetAttribute(u"a", value.Get());
    EXPECT_EQ(bag.GetAttribute(u"a"), value.Get());
    EXPECT_EQ(bag.GetAttribute(u"A"), nullptr); // names compare exactly
    EXPECT_EQ(value->RefCount(), 2);            // the bag holds its value; GetAttribute adds nothing
    // Setting null removes an entry; for a name the bag lacks it does nothing, and no empty entry
    // is left to be counted.
    bag.SetAttribute(u"missing", nullptr);
    bag.SetAttribute(u"a", nullptr);
    EXPECT_EQ(bag.GetAttributeCount(), 0);
    EXPECT_EQ(value->RefCount(), 1);
}

TEST_F(AttributedObjects, GrowingReplacingAndRemovingKeepTheOtherEntriesInOrder)
{
    CBag bag;
    std::vector<CPtr<CValue>> values;
    // Names of one length that differ in one place only: at the end, in the middle, at the start.
    const char16_t* const names[] = {u"mod.aa1", u"mod.aa2", u"mod.ab1", u"nod.aa1", u"mod.aa3", u"Mod.aa1", u"mod.aa4"};
    for (const char16_t* name : names)
    {
        values.emplace_back(new CValue());
        bag.SetAttribute(name, values.back().Get());
    }
    ASSERT_EQ(bag.GetAttributeCount(), 7);
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ(bag.GetAttribute(names[i]), values[i].Get()) << i;
        EXPECT_EQ(values[i]->RefCount(), 2) << i; // no copy left behind by the bag's growth
    }

    CPtr<CValue> replacement(new CValue());
    // Replacing a value moves its entry to the end. Of the seven entries, index 2 goes and comes
    // back last and index 3 is removed, which leaves 0, 1, 4, 5, 6 and then the replacement.
    bag.SetAttribute(Korv::CUnicodeString(u"mod.ab1"), replacement.Get()); // an equal name, not the same string
    bag.SetAttribute(u"nod.aa1", nullptr);
    EXPECT_EQ(values[2]->RefCount(), 1);
    EXPECT_EQ(values[3]->RefCount(), 1);
    const std::vector<std::pair<Korv::CUnicodeString, IObject*>> expected = {
        {u"mod.aa1", values[0].Get()}, {u"mod.aa2", values[1].Get()}, {u"mod.aa3", values[4].Get()},
        {u"Mod.aa1", values[5].Get()}, {u"mod.aa4", values[6].Get()}, {u"mod.ab1", replacement.Get()}};
    EXPECT_EQ(Entries(bag), expected);

    bag.RemoveAllAttributes();
    EXPECT_EQ(bag.GetAttributeCount(), 0);
    for (const CPtr<CValue>& value : values)
        EXPECT_EQ(value->RefCount(), 1);
}

TEST_F(AttributedObjects, TheOwnersExtensionOutlivesGrowthAndRemoval)
{
    CBag bag;
    // The bag takes ownership and hands back the object it was given, which makes the downcast
    // valid. An extension is not counted as an attribute.
    auto& extension = static_cast<CExtension&>(bag.SetBagExtension(std::make_unique<CExtension>()));
    extension.mark = 7;
    EXPECT_EQ(bag.GetAttributeCount(), 0);
    CPtr<CValue> value(new CValue());
    // One value under five names: each entry holds its own reference, and all five must be gone
    // for the count to be back at 1 below.
    for (int i = 0; i < 5; ++i)
        bag.SetAttribute(Korv::UnicodeStr(i), value.Get());
    EXPECT_EQ(bag.GetBagExtension(), &extension);
    bag.RemoveAllAttributes();
    EXPECT_EQ(bag.GetBagExtension(), &extension);
    EXPECT_EQ(extension.mark, 7);
    EXPECT_EQ(value->RefCount(), 1);
    bag.SetAttribute(u"again", value.Get());
    EXPECT_EQ(bag.GetAttribute(u"again"), value.Get());
    EXPECT_EQ(bag.GetBagExtension(), &extension);
}

TEST_F(AttributedObjects, NamedValuesRegisterWhileTheOwnerIsInADocument)
{
    CBag bag(document.Get());
    CPtr<CBookmark> mark(new CBookmark(document.Get(), u"m"));
    CPtr<CBookmark> sameName(new CBookmark(document.Get(), u"m"));
    bag.SetAttribute(u"x", mark.Get());
    EXPECT_EQ(named.GetHolderCount(mark.Get()), 1);
    // A name the document already knows is not stored, not even for the same object.
    bag.SetAttribute(u"y", sameName.Get());
    bag.SetAttribute(u"z", mark.Get());
    EXPECT_EQ(bag.GetAttribute(u"y"), nullptr);
    EXPECT_EQ(bag.GetAttribute(u"z"), nullptr);

    // Detaching gives up the names but keeps the entries, so attaching again can register mark
    // from what the bag still holds.
    bag.DetachFromDocument();
    EXPECT_FALSE(named.HasName(u"m"));
    bag.AttachToDocument();
    EXPECT_EQ(named.GetHolderCount(mark.Get()), 1);
}

TEST_F(AttributedObjects, DetachedBagAcceptsAnyNameAndRegistersNestedValuesOnAttach)
{
    CPtr<CBookmark> outer(new CBookmark(nullptr, u"outer"));
    CPtr<CBookmark> inner(new CBookmark(nullptr, u"inner"));
    outer->SetAttribute(u"nested", inner.Get()); // outer is in no document yet: not registered
    // Setting the document alone registers nothing; that waits for AttachToDocument.
    outer->SetAttributeDocument(document.Get());
    EXPECT_EQ(named.GetHolderCount(inner.Get()), 0);
    CBag bag;
    bag.SetAttribute(u"1", outer.Get());
    bag.SetAttribute(u"2", outer.Get()); // detached: no name test
    EXPECT_EQ(bag.GetAttributeCount(), 2);
    bag.SetAttributeDocument(document.Get());
    bag.AttachToDocument();
    // Holders are counted per entry, nested values once per attached owner. Entry 1 registers
    // outer and, through it, inner; entry 2 raises outer to 2 without walking into it again.
    EXPECT_EQ(named.GetHolderCount(outer.Get()), 2);
    EXPECT_EQ(named.GetHolderCount(inner.Get()), 1);
    bag.DetachFromDocument();
    EXPECT_EQ(named.GetCount(), 0);
}

TEST_F(AttributedObjects, DuplicateAndShareRunInsideAnOperation)
{
    CBag source;
    CPtr<CValue> value(new CValue());
    value->number = 5;
    source.SetAttribute(u"v", value.Get());
    CBag target;
    CPtr<CValue> kept(new CValue());
    target.SetAttribute(u"other", kept.Get());
    // Outside an operation duplicating throws, and the entry target already had survives, as the
    // check on "other" shows later.
    EXPECT_THROW(source.DuplicateAttributesTo(target), Korv::CInternalError);
    {
        // Never passed to the calls below: its lifetime alone marks the operation, so the braces
        // decide where that ends.
        CRepeatObjectCollection repeat;
        repeat.SetTargetDocument(document.Get());
        source.DuplicateAttributesTo(target);
        source.ShareAttributesTo(target); // duplicated earlier in the operation: the same copy
    }
    auto* copy = dynamic_cast<CValue*>(target.GetAttribute(u"v"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, value.Get());
    EXPECT_EQ(copy->number, 5);
    EXPECT_EQ(target.GetAttribute(u"other"), kept.Get());
    CBag shared;
    {
        // A new operation knows nothing of the earlier copy, so sharing hands over the original
        // object.
        CRepeatObjectCollection repeat;
        source.ShareAttributesTo(shared);
    }
    EXPECT_EQ(shared.GetAttribute(u"v"), value.Get());
}

TEST_F(AttributedObjects, ArchiveRoundTrip)
{
    CBag source;
    CPtr<CValue> value(new CValue());
    value->number = 9;
    source.SetAttribute(u"first", value.Get());
    source.SetAttribute(u"second", value.Get());
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            source.Serialize(ar);
        });
    CBag loaded;
    // Loading replaces the contents instead of adding to them, so this entry must be gone
    // afterwards.
    loaded.SetAttribute(u"old", value.Get());
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             CRepeatObjectCollection repeat;
             loaded.Serialize(ar);
         });
    EXPECT_EQ(loaded.GetAttributeCount(), 2);
    EXPECT_EQ(loaded.GetAttribute(u"old"), nullptr);
    // Without this check two missing entries would compare equal as nulls below, and the
    // dereference after that would be invalid.
    ASSERT_NE(loaded.GetAttribute(u"first"), nullptr);
    EXPECT_EQ(loaded.GetAttribute(u"first"), loaded.GetAttribute(u"second")); // one shared value
    EXPECT_EQ(dynamic_cast<CValue&>(*loaded.GetAttribute(u"first")).number, 9);

    // A count beyond what the archive holds is refused before anything is allocated.
    std::string huge = Store([](Korv::CArchive& ar) { ar << std::int32_t(0x7FFFFFFF); });
    // Only the count was written: 2147483647 entries announced and none following.
    EXPECT_THROW(Load(huge,
                      [&](Korv::CArchive& ar)
                      {
                          CRepeatObjectCollection repeat;
                          loaded.Serialize(ar);
                      }),
                 Korv::CCheckException);
}

TEST_F(AttributedObjects, BagsHoldingEachOtherAreAttachedOnce)
{
    CPtr<CBookmark> a(new CBookmark(document.Get(), u"a"));
    CPtr<CBookmark> b(new CBookmark(nullptr, u"b"));
    b->SetAttribute(u"back", a.Get());
    a->SetAttribute(u"next", b.Get());
    b->SetAttributeDocument(document.Get());
    // The walk goes from a to b and back to a, which is already attached, and stops there. Each
    // ends with one holder: b through "next", a through "back".
    a->AttachToDocument();
    EXPECT_EQ(named.GetHolderCount(a.Get()), 1);
    EXPECT_EQ(named.GetHolderCount(b.Get()), 1);
    a->DetachFromDocument();
    EXPECT_EQ(named.GetCount(), 0);
    a->SetAttribute(u"next", nullptr); // breaks the ring, so both go
}
