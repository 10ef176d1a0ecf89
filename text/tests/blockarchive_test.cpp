// The block archive: a document tree with every block kind stores, loads and stores again to the
// same bytes and keeps what each block carries; damaged archives are refused with ERR_BAD_ARCHIVE.
#include "containertesthelpers.h"
#include "paragraph_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/auxbody.h"
#include "engine/blockarchive.h"
#include "engine/bodyimpl.h"
#include "engine/documentimpl.h"
#include "engine/frameimpl.h"
#include "engine/listimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/repeatobjectcollection.h"
#include "engine/tableimpl.h"

#include <text/body.h>
#include <text/list.h>
#include <text/style.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

using namespace Text;
using namespace TextTests;
using namespace ContainerTests;
using Korv::CPtr;

namespace
{
// The document archive's tree part around a body: the aux-body keys announced first, the body
// and its children, then each aux body of the document and its children.
std::string StoreTree(CTextDocument* document, CBodyItem* body)
{
    return StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            repeat.SetTargetDocument(document);
            const int n = document->GetAuxBodyCount();
            ar.WriteCount(n);
            // The keys are handed out before any object is written, in the document's order, and
            // the reader passes them on before its first object. Both sides thus know the order of
            // the aux bodies, whichever of them the tree mentions first.
            for (int i = 0; i < n; ++i)
                ar << static_cast<std::int32_t>(repeat.GetStoreKey(ar, document->GetAuxBody(i)));
            repeat.WriteObject(ar, static_cast<IBlock*>(body));
            StoreBlockChildren(ar, body);
            // All aux bodies come first and then the children of each, in two loops; ReadTree has
            // to follow the same order.
            for (int i = 0; i < n; ++i)
                repeat.WriteObject(ar, document->GetAuxBody(i));
            for (int i = 0; i < n; ++i)
                StoreBlockChildren(ar, CBlock::FromInterface(document->GetAuxBody(i)));
        });
}

// A body loaded into a fresh document as a root of its own; detached again at the end.
struct CLoadedTree
{
    CPtr<CTextDocument> document{new CTextDocument()};
    CPtr<CBodyItem> body;
    // This runs before the members are destroyed, so the tree is detached while its document still
    // exists. The members then go in reverse order, the body before the document.
    ~CLoadedTree()
    {
        // The body is null when loading failed before it was read.
        if (body)
            body->DetachSubtree();
    }
};

// Mirrors StoreTree step by step. What is read goes into out as it comes, so after a failure out
// may hold part of a tree, which its destructor then detaches.
void ReadTree(Korv::CArchive& ar, CLoadedTree& out)
{
    Korv::LoadOrBadArchive(ar,
                           [&]
                           {
                               CRepeatObjectCollection repeat;
                               repeat.SetTargetDocument(out.document.Get());
                               const int n = ar.ReadCount(4);
                               Korv::CArray<int> keys;
                               for (int i = 0; i < n; ++i)
                               {
                                   std::int32_t key;
                                   ar >> key;
                                   keys.Add(key);
                               }
                               repeat.SetAnnouncedOrder(keys);
                               // A temporary holds the object until the end of the statement, by
                               // which time out.body has taken its own reference. Another kind of
                               // object makes the cast null and ends in BadArchive.
                               out.body = dynamic_cast<CBodyItem*>(repeat.ReadObject(ar).Get());
                               if (!out.body)
                                   ar.BadArchive();
                               out.body->OnLinked();
                               // The body becomes a root before its children are read; the check
                               // of the aux bodies below asks whether each is attached.
                               out.body->AttachAsRoot();
                               LoadBlockChildren(ar, out.body.Get());
                               std::vector<CPtr<CAuxBody>> auxBodies;
                               for (int i = 0; i < n; ++i)
                               {
                                   auxBodies.emplace_back(
                                       dynamic_cast<CAuxBody*>(repeat.ReadObject(ar).Get()));
                                   // An aux body gets its place from the tree read before it, so
                                   // one that is still unattached here has no anchor in that tree
                                   // and is refused.
                                   if (!auxBodies.back() || !auxBodies.back()->IsAttached())
                                       ar.BadArchive();
                               }
                               for (const CPtr<CAuxBody>& aux : auxBodies)
                                   LoadBlockChildren(ar, aux.Get());
                           });
}

void LoadTree(const std::string& bytes, CLoadedTree& out)
{
    LoadBytes(bytes, [&](Korv::CArchive& ar) { ReadTree(ar, out); });
}

// The class of the given name must have the interface I. After AppendChild the parent holds the
// block, and the caller may drop the returned pointer.
template <class I = IBlock> CPtr<I> Append(IBlock* parent, const char16_t* className)
{
    CPtr<I> block = Korv::CreateObject<I>(className);
    parent->AppendChild(block.Get());
    return block;
}

// The text is put in after the paragraph has joined the tree. The raw pointer returned stays good
// because the parent holds the paragraph.
CParagraph* AddParagraph(IBlock* parent, const std::u16string& text)
{
    CPtr<CParagraph> paragraph(new CParagraph());
    parent->AppendChild(paragraph.Get());
    paragraph->ReplaceText(0, 0, U(text), nullptr, 0);
    return paragraph.Get();
}

// A body with a styled paragraph carrying values and own formats, a list with two items, a
// table with two cells (one holding an aux body with a paragraph), a frame with its own styles
// and geometry, and a plain grouping block.
struct CRichTree
{
    CParagraphDocument doc;
    // Initialised from doc, so doc has to be declared before it.
    CBodyItem* body = doc.document->GetMainBody();
    IStyle* plain = nullptr;
    IStyle* boxed = nullptr;

    CRichTree()
    {
        plain = body->GetStyleCollection()->CreateStyle(u"Plain");
        CParagraph* first = AddParagraph(body, u"Hello world");
        first->SetStyle(plain);
        first->SetData(u"level", 3, 0, 5);
        first->SetString(u"lang", u"en", 2, 9);
        CCharFormat bold;
        bold.Flags = cfBold;
        bold.Mask = cfBold;
        first->SetCharFormat(bold);
        CBlockFormat centred;
        centred.Alignment = alignCenter;
        centred.FirstLineIndent = measure{unitPoint, -18};
        centred.Mask = 0xFFFFFFFF;
        // The highest and the lowest bit are set, so a word cut short at either end would show in
        // the comparison.
        centred.Flags = 0x80000001;
        first->SetBlockFormat(centred);
        first->SetAttribute(u"mark", Korv::MakeObject<CBookmark>(doc.document.Get(), U(u"start")).Get());

        CPtr<IList> list = Append<IList>(body, listClassName);
        for (const char16_t* text : {u"one", u"two"})
            AddParagraph(Append<IListItem>(list.Get(), listItemClassName).Get(), text);

        CPtr<ITable> table = Append<ITable>(body, tableClassName);
        table->SetSize(2, 1);
        for (int x = 0; x < 2; ++x)
        {
            CPtr<ITableCell> cell = Append<ITableCell>(table.Get(), tableCellClassName);
            cell->SetPosition(x, 0);
            cell->SetSpan(1, 1);
            cell->SetWidth(unitPoint, 1440 + x);
            if (x == 0)
                AddParagraph(CBlock::FromInterface(cell.Get())->CreateAuxBody(), u"note");
            AddParagraph(cell.Get(), x ? u"right" : u"left");
        }

        CPtr<IFrame> frame = Append<IFrame>(body, frameClassName);
        // The frame needs its own collection first: the style Boxed is defined there and not in
        // the body's.
        frame->CreateStyleCollection();
        boxed = frame->GetStyleCollection()->CreateStyle(u"Boxed");
        frame->SetPosition({measure{unitPoint, 10}, measure{unitPoint, -20}});
        frame->SetSize({measure{unitPoint, 144}, measure{unitPoint, 1 << 20}});
        frame->SetMargins({measure{unitPoint, 1}, measure{unitPoint, 2}, measure{unitPoint, 3}, measure{}});
        AddParagraph(frame.Get(), u"boxed")->SetStyle(boxed);

        CPtr<IBlock> group = Append(body, blockClassName);
        AddParagraph(group.Get(), u"grouped");
    }
};

// Gives the n-th child, counted from 0, or null past the end; the tests use that null to check the
// number of children. With two children and n = 2 the loop steps to the second child and then to
// null.
CBlock* Child(CBlock* block, int n)
{
    CBlock* child = block->GetFirstChild();
    while (child && n-- > 0)
        child = child->GetNext();
    return child;
}

TEST(BlockArchive, EveryBlockKindStoresLoadsAndStoresToTheSameBytes)
{
    CRichTree tree;
    const std::string bytes = StoreTree(tree.doc.document.Get(), tree.body);
    CLoadedTree loaded;
    LoadTree(bytes, loaded);
    // Equal bytes cover all stored fields at once, but a field that is neither stored nor loaded
    // would pass too, so the checks below look at the values themselves.
    EXPECT_EQ(StoreTree(loaded.document.Get(), loaded.body.Get()), bytes);

    CBodyItem* body = loaded.body.Get();
    EXPECT_EQ(body->GetDocument(), loaded.document.Get());
    ASSERT_TRUE(body->HasStyleCollection());
    CParagraph* first = Child(body, 0)->AsParagraph();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->GetStyle());
    EXPECT_EQ(first->GetStyle()->GetName(), U(u"Plain"));
    // Offset 4 is the last one in the run [0, 5), as 8 is in [2, 9) for the string, so a run that
    // came back shorter would fail.
    EXPECT_EQ(first->GetDataAt(u"level", 4), 3);
    EXPECT_EQ(first->GetStringAt(u"lang", 8), U(u"en"));
    EXPECT_EQ(first->GetCharFormat(false), tree.body->GetFirstChild()->GetCharFormat(false));
    EXPECT_EQ(first->GetBlockFormat(false), tree.body->GetFirstChild()->GetBlockFormat(false));
    EXPECT_TRUE(dynamic_cast<IBookmark*>(first->GetAttribute(u"mark")));

    CBlock* list = Child(body, 1);
    ASSERT_TRUE(list && list->IsList());
    EXPECT_TRUE(Child(list, 0)->IsListItem() && Child(list, 1)->IsListItem() && !Child(list, 2));

    auto* table = dynamic_cast<CTable*>(Child(body, 2));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetSize(), Korv::CSize(2, 1));
    auto* right = dynamic_cast<CTableCell*>(Child(table, 1));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->GetPosition(), Korv::CPoint(1, 0));
    EXPECT_EQ(right->GetSpan(), Korv::CSize(1, 1));
    EXPECT_EQ(right->GetWidth(), (measure{unitPoint, 1441}));
    // The aux body is anchored at its cell again, listed by the document and holds its paragraph.
    CBlock* left = Child(table, 0);
    ASSERT_EQ(left->GetAuxBodyCount(), 1);
    IAuxBody* note = left->GetAuxBody(0);
    EXPECT_EQ(note->GetAnchorParagraph(), static_cast<IBlock*>(left));
    ASSERT_EQ(loaded.document->GetAuxBodyCount(), 1);
    EXPECT_EQ(loaded.document->GetAuxBody(0), note);
    EXPECT_TRUE(CBlock::FromInterface(note)->GetFirstParagraph());

    auto* frame = dynamic_cast<CFrame*>(Child(body, 3));
    ASSERT_TRUE(frame && frame->HasStyleCollection());
    EXPECT_EQ(frame->GetSize(), (CFrameSize{measure{unitPoint, 144}, measure{unitPoint, 1 << 20}}));
    EXPECT_EQ(frame->GetPosition()[1], (measure{unitPoint, -20}));
    IStyle* boxed = Child(frame, 0)->GetStyle();
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->GetName(), U(u"Boxed"));
    EXPECT_TRUE(frame->IsStyleDefined(boxed));

    CBlock* group = Child(body, 4);
    ASSERT_TRUE(group && group->IsPlainBlock() && group->GetFirstParagraph());
    // Hello world, one, two, left, right, boxed and grouped make seven, and the note inside the
    // aux body is the eighth.
    EXPECT_EQ(loaded.document->GetParagraphCount(), 8);
}

TEST(BlockArchive, ABareBlockWritesAZeroKeyTwoZeroFlagsAZeroCountAndAnEmptyBag)
{
    CPtr<CBlock> block(new CBlock());
    const std::string bytes = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            block->Serialize(ar);
        });
    // The key takes four bytes, the two flags one byte each, the count four and the bag four, 14
    // bytes in all. The tests that patch a stored record find their place by counting back through
    // this layout.
    EXPECT_EQ(Hex(bytes), "00 00 00 00 "
                          "00 "
                          "00 "
                          "00 00 00 00 "
                          "00 00 00 00");
}

// The tree is small but has an aux body, so the cuts fall into the announced keys, the records and
// the child counts alike. Each length from 0 to one byte short of the whole must be refused and
// not load as a smaller tree.
TEST(BlockArchive, EveryTruncationIsABadArchive)
{
    CParagraphDocument doc;
    CBodyItem* body = doc.document->GetMainBody();
    CPtr<ITable> table = Append<ITable>(body, tableClassName);
    CPtr<ITableCell> cell = Append<ITableCell>(table.Get(), tableCellClassName);
    IAuxBody* note = CBlock::FromInterface(cell.Get())->CreateAuxBody();
    AddParagraph(note, u"n");
    AddParagraph(cell.Get(), u"x");
    const std::string bytes = StoreTree(doc.document.Get(), body);
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        CLoadedTree loaded;
        ExpectBadArchive(
            bytes.substr(0, n), [&](Korv::CArchive& ar) { ReadTree(ar, loaded); },
            "cut at " + std::to_string(n));
    }
}

// A tree written by hand: no aux bodies, a fresh body, then what the case writes as its children.
std::string HandWritten(const std::function<void(Korv::CArchive&, CRepeatObjectCollection&)>& children)
{
    // The count 0 announces no aux bodies. The callback must write the body's child count itself,
    // followed by each child and the count of that child's own children.
    return StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            ar.WriteCount(0);
            CPtr<CBodyItem> body(new CBodyItem());
            repeat.WriteObject(ar, static_cast<IBlock*>(body.Get()));
            children(ar, repeat);
        });
}

TEST(BlockArchive, DamagedTreesAreBadArchives)
{
    using CWrite = std::function<void(Korv::CArchive&, CRepeatObjectCollection&)>;
    // Builds a writer for exactly one child without children of its own: count 1, the object,
    // count 0. The inner lambda keeps its own reference, as the parameter is gone by the time the
    // case runs.
    auto one = [](CPtr<Korv::IObject> child) -> CWrite
    {
        return [child](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
        {
            ar.WriteCount(1);
            repeat.WriteObject(ar, child.Get());
            ar.WriteCount(0);
        };
    };
    CPtr<CParagraph> paragraph(new CParagraph());
    const struct
    {
        const char* what;
        CWrite write;
    } cases[] = {
        {"a style as a child", one(CPtr<Korv::IObject>(MakeTestStyle(U(u"S")).Get()))},
        {"a body as a child", one(CPtr<Korv::IObject>(static_cast<IBlock*>(new CBodyItem())))},
        {"a bookmark as a child", one(CPtr<Korv::IObject>(new CBookmark()))},
        {"one block twice",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             ar.WriteCount(2);
             for (int i = 0; i < 2; ++i)
             {
                 // Both writes go through one collection, so the second child is the same object
                 // again and not a copy; a block cannot have two places in a tree.
                 repeat.WriteObject(ar, static_cast<IBlock*>(paragraph.Get()));
                 ar.WriteCount(0);
             }
         }},
        {"a paragraph with a child",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             ar.WriteCount(1);
             repeat.WriteObject(ar, static_cast<IBlock*>(paragraph.Get()));
             ar.WriteCount(1);
             CPtr<CBlock> inner(new CBlock());
             repeat.WriteObject(ar, static_cast<IBlock*>(inner.Get()));
             ar.WriteCount(0);
         }},
        {"more children than bytes",
         [](Korv::CArchive& ar, CRepeatObjectCollection&) { ar.WriteCount(0x7FFFFFFF); }},
        {"a negative child count", [](Korv::CArchive& ar, CRepeatObjectCollection&) { ar.WriteCount(-1); }},
        {"nesting beyond the limit",
         [](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             // Counts from 0 to the limit plus 1 inclusive, which nests maxBlockTreeDepth + 2
             // blocks; the single count after the loop closes the innermost.
             for (int depth = 0; depth <= maxBlockTreeDepth + 1; ++depth)
             {
                 ar.WriteCount(1);
                 CPtr<CBlock> block(new CBlock());
                 repeat.WriteObject(ar, static_cast<IBlock*>(block.Get()));
             }
             ar.WriteCount(0);
         }},
    };
    for (const auto& c : cases)
    {
        CLoadedTree loaded;
        ExpectBadArchive(
            HandWritten(c.write), [&](Korv::CArchive& ar) { ReadTree(ar, loaded); }, c.what);
    }

    // Bytes of the block record: the flags and the aux-body count of the last block, which ends
    // its record with two flags, a count, an empty bag and then its own child count.
    const std::string good = HandWritten(one(CPtr<Korv::IObject>(static_cast<IBlock*>(new CBlock()))));
    {
        // The unchanged bytes must load, otherwise the refusals below would prove nothing about
        // the changed ones.
        CLoadedTree loaded;
        LoadTree(good, loaded);
        EXPECT_TRUE(loaded.body->GetFirstChild());
    }
    // Counted from the end: child count 4, bag 4, aux-body count 4 and two flags make 14 bytes.
    // The next line fails if a change of the record moves them.
    const size_t flags = good.size() - 14;
    ASSERT_EQ(Hex(good.substr(flags)), "00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    for (size_t at : {flags, flags + 1})
    {
        std::string bad = good;
        bad[at] = 2;
        CLoadedTree loaded;
        ExpectBadArchive(
            bad, [&](Korv::CArchive& ar) { ReadTree(ar, loaded); }, "flag byte 2");
    }
    std::string negative = good;
    // Four bytes of FF are -1 as a signed count, in any byte order.
    negative.replace(flags + 2, 4, "\xFF\xFF\xFF\xFF");
    CLoadedTree loaded;
    ExpectBadArchive(
        negative, [&](Korv::CArchive& ar) { ReadTree(ar, loaded); }, "negative aux-body count");
}

TEST(BlockArchive, AnAuxBodyAnchoredOutsideTheTreeIsABadArchive)
{
    CPtr<CBlock> stray(new CBlock());
    CPtr<CAuxBody> aux(new CAuxBody(stray.Get(), CAuxBody::anchorBlock, 0));
    CPtr<CBlock> holder(new CBlock());
    // The holder lists the aux body, but the aux body names stray as its anchor, and stray is
    // never written as a child of the tree.
    holder->InsertAuxBody(aux.Get(), 0);
    CPtr<CBodyItem> body(new CBodyItem());
    const std::string bytes = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            ar.WriteCount(1);
            ar << static_cast<std::int32_t>(repeat.GetStoreKey(ar, static_cast<IAuxBody*>(aux.Get())));
            repeat.WriteObject(ar, static_cast<IBlock*>(body.Get()));
            ar.WriteCount(1);
            repeat.WriteObject(ar, static_cast<IBlock*>(holder.Get()));
            ar.WriteCount(0);
            repeat.WriteObject(ar, static_cast<IAuxBody*>(aux.Get()));
            ar.WriteCount(0);
        });
    CLoadedTree loaded;
    ExpectBadArchive(
        bytes, [&](Korv::CArchive& ar) { ReadTree(ar, loaded); }, "anchor outside the tree");
}

TEST(BlockArchive, EveryWordOfAnOwnBlockFormatComesBack)
{
    static_assert(std::is_trivially_copyable_v<CBlockFormat>);
    CBlockFormat format;
    std::uint32_t words[47];
    // Unsigned products wrap modulo 2^32: word 1 is 0x9E3779B9 and word 2 is 0x3C6EF372. The
    // factor is odd, so all 47 words differ and two swapped fields would be noticed.
    for (int i = 0; i < 47; ++i)
        words[i] = static_cast<std::uint32_t>(i) * 0x9E3779B9u; // small, large and negative as int32
    std::memcpy(&format, words, sizeof words);
    CPtr<CBlock> block(new CBlock());
    const std::string stored = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            repeat.WriteObject(ar, static_cast<IBlock*>(block.Get()));
        });
    // A setter needs a document: the record of a bare block gets the flag and the format spliced in.
    const std::string formatBytes = StoreBytes([&](Korv::CArchive& ar) { ar << format; });
    std::string bytes = stored;
    // The last nine bytes are the second flag, the aux-body count and the bag, so this is the flag
    // for an own block format; the format itself follows right after it.
    const size_t blockFlag = bytes.size() - 9;
    ASSERT_EQ(Hex(bytes.substr(blockFlag)), "00 00 00 00 00 00 00 00 00");
    bytes[blockFlag] = 1;
    bytes.insert(blockFlag + 1, formatBytes);
    CPtr<CBlock> loaded;
    LoadBytes(bytes,
              [&](Korv::CArchive& ar)
              {
                  CRepeatObjectCollection repeat;
                  loaded = dynamic_cast<CBlock*>(repeat.ReadObject(ar).Get());
              });
    ASSERT_TRUE(loaded && loaded->HasOwnBlockFormat());
    EXPECT_EQ(loaded->GetBlockFormat(false), format);
    // The spliced record was put together by hand, so storing the loaded block shows that it
    // writes the flag and the format in this same place.
    const std::string again = StoreBytes(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            repeat.WriteObject(ar, static_cast<IBlock*>(loaded.Get()));
        });
    EXPECT_EQ(again, bytes);
}
} // namespace
