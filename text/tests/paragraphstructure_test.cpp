// Paragraphs in the block tree: order keys, the paragraph limit, split and merge.
#include "paragraph_helpers.h"

#include "engine/tableimpl.h"

#include <text/style.h>
#include <text/textattribute.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
struct Structure : testing::Test, CParagraphDocument
{
    CPtr<CParagraph> Make(const std::u16string& text)
    {
        CPtr<CParagraph> paragraph(new CParagraph());
        paragraph->ReplaceText(0, 0, U(text), nullptr, 0);
        return paragraph;
    }
    // Every paragraph in reading order, by a plain walk of the tree.
    static void Walk(CBlock* block, std::vector<CParagraph*>& out)
    {
        if (CParagraph* p = block->AsParagraph())
            out.push_back(p);
        for (CBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            Walk(child, out);
    }
    void ExpectKeysIncrease()
    {
        std::vector<CParagraph*> all;
        Walk(body, all);
        for (size_t i = 0; i < all.size(); ++i)
        {
            ASSERT_NE(all[i]->GetOrderKey(), 0u) << i;
            if (i > 0)
            {
                ASSERT_LT(all[i - 1]->GetOrderKey(), all[i]->GetOrderKey()) << i;
            }
        }
    }
};

void ExpectTooLarge(const std::function<void()>& f)
{
    try
    {
        f();
        ADD_FAILURE() << "no error";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_EQ(e.ErrorId(), U(u"ERR_TEXT_TOO_LARGE"));
    }
}

TEST_F(Structure, KeysStartAtTheFirstKeyAndStepGeometrically)
{
    CParagraph* first = Add(u"a");
    EXPECT_EQ(first->GetOrderKey(), 0x0001000000000000ull);
    CParagraph* second = Add(u"b");
    EXPECT_EQ(second->GetOrderKey(), 0x0001FFFE00000000ull);
    CPtr<CParagraph> before = Make(u"c");
    first->InsertBefore(before.Get());
    EXPECT_EQ(before->GetOrderKey(), 0x0000800000000000ull);
    CPtr<IBlock> removed = body->RemoveChild(second);
    EXPECT_EQ(second->GetOrderKey(), 0u);
    EXPECT_EQ(second->GetDocument(), nullptr);
    EXPECT_EQ(CParagraph::OrderKeyStep(CParagraph::orderKeyCeiling - 3), 0u);
    EXPECT_EQ(CParagraph::OrderKeyStep(CParagraph::orderKeyCeiling - 4), 1u);
}

TEST_F(Structure, KeysFollowTheTreeUnderRandomInsertionsAndRenumbering)
{
    // Always inserting before the first paragraph halves its key until a renumbering is needed.
    CParagraph* front = Add(u"z");
    for (int i = 0; i < 60; ++i)
    {
        CPtr<CParagraph> p = Make(u"f");
        front->InsertBefore(p.Get());
        front = p.Get();
    }
    ExpectKeysIncrease();
    std::mt19937 random(7);
    std::vector<CBlock*> blocks{body};
    for (int i = 0; i < 300; ++i)
    {
        std::vector<CParagraph*> all;
        Walk(body, all);
        CParagraph* at = all[random() % all.size()];
        if (random() % 4 == 0)
        {
            // A container with two paragraphs, linked as one subtree.
            CPtr<CBlock> group(new CBlock());
            CPtr<CParagraph> inner = Make(u"i");
            at->InsertAfter(group.Get());
            group->AppendChild(inner.Get());
            group->AppendChild(Make(u"j").Get());
        }
        else if (random() % 3 == 0 && all.size() > 2)
            at->GetParent()->RemoveChild(at);
        else
            (random() % 2 ? at->InsertAfter(Make(u"n").Get()) : at->InsertBefore(Make(u"n").Get()));
        ExpectKeysIncrease();
    }
}

TEST_F(Structure, KeysRunOnThroughTheAuxBodiesInTheirListedOrder)
{
    CParagraph* front = Add(u"a");
    std::vector<CBlock*> notes;
    for (int n = 0; n < 3; ++n)
    {
        notes.push_back(CBlock::FromInterface(body->CreateAuxBody()));
        Add(u"note", notes.back());
        Add(u"more", notes.back());
    }
    auto expectKeysIncrease = [&] {
        std::vector<CParagraph*> all;
        Walk(body, all);
        ASSERT_EQ(document->GetAuxBodyCount(), 3);
        for (int n = 0; n < 3; ++n)
        {
            ASSERT_EQ(CBlock::FromInterface(document->GetAuxBody(n)), notes[size_t(n)]);
            Walk(notes[size_t(n)], all);
        }
        for (size_t i = 1; i < all.size(); ++i)
            ASSERT_LT(all[i - 1]->GetOrderKey(), all[i]->GetOrderKey()) << i;
    };
    // Appending to the main body in front of the notes, as an importer does, leaves their keys:
    // nothing is renumbered.
    const std::uint64_t noteKey = notes[0]->FindParagraph(false)->GetOrderKey();
    for (int i = 0; i < 2000; ++i)
        Add(u"p");
    EXPECT_EQ(notes[0]->FindParagraph(false)->GetOrderKey(), noteKey);
    expectKeysIncrease();
    // Inserting before the first paragraph again and again uses up the gap there many times
    // over; the keys are spread again near it only, so the notes keep theirs.
    const std::uint64_t lastKey = body->FindParagraph(true)->GetOrderKey();
    for (int i = 0; i < 600; ++i)
    {
        CPtr<CParagraph> p = Make(u"f");
        front->InsertBefore(p.Get());
        front = p.Get();
    }
    EXPECT_EQ(notes[0]->FindParagraph(false)->GetOrderKey(), noteKey);
    EXPECT_EQ(body->FindParagraph(true)->GetOrderKey(), lastKey);
    expectKeysIncrease();
}

TEST_F(Structure, ASubtreeBeyondTheLimitIsRolledBackWhole)
{
    Add(u"a");
    CPtr<CBlock> group(new CBlock());
    body->AppendChild(group.Get());
    CParagraph* x = Add(u"x", group.Get());
    CParagraph* y = Add(u"y", group.Get());
    CPtr<IBlock> removed = body->RemoveChild(group.Get());
    document->SetParagraphLimit(2);
    ExpectTooLarge([&] { body->AppendChild(group.Get()); });
    EXPECT_EQ(document->GetParagraphCount(), 1);
    EXPECT_EQ(group->GetParent(), nullptr);
    for (CParagraph* p : {x, y})
    {
        EXPECT_FALSE(p->IsAttached());
        EXPECT_EQ(p->GetOrderKey(), 0u);
    }
    document->SetParagraphLimit(3);
    body->AppendChild(group.Get());
    EXPECT_EQ(document->GetParagraphCount(), 3);
    ExpectKeysIncrease();
}

TEST_F(Structure, LimitRollsBackAttachAndSplit)
{
    CParagraph* a = Add(u"ab");
    Add(u"c");
    document->SetParagraphLimit(3);
    Add(u"d");
    CPtr<CParagraph> fourth = Make(u"e");
    ExpectTooLarge([&] { body->AppendChild(fourth.Get()); });
    EXPECT_EQ(document->GetParagraphCount(), 3);
    EXPECT_FALSE(fourth->IsAttached());
    EXPECT_EQ(fourth->GetParent(), nullptr);
    EXPECT_EQ(fourth->GetOrderKey(), 0u);
    ExpectTooLarge([&] { a->Split(1, nullptr); });
    EXPECT_EQ(a->GetTextRef(), U(u"ab\u2029"));
    EXPECT_EQ(document->GetParagraphCount(), 3);
    document->SetParagraphLimit(-1);
    body->AppendChild(fourth.Get());
    EXPECT_EQ(document->GetParagraphCount(), 4);
}

TEST_F(Structure, SplitChoosesStyleAndFormatsByPlace)
{
    IStyleCollection* styles = document->GetMainBody()->GetStyleCollection();
    IStyle* heading = styles->CreateStyle(u"Heading");
    IStyle* normal = styles->CreateStyle(u"Normal");
    heading->SetNextStyle(normal);
    CParagraph* p = Add(u"abcd");
    p->SetStyle(heading);
    p->SetCharFormat(CCharFormat{u"Arial", {}, 0, 0, 0, cfFontName});
    CPtr<CParagraph> tag(new CParagraph());
    p->SetAttribute(u"tag", tag.Get());
    p->SetData(u"d", 4, 2, 3);

    p->Split(2, nullptr);
    auto* middle = p->GetNext()->AsParagraph();
    EXPECT_EQ(p->GetTextRef(), U(u"ab\u2029"));
    EXPECT_EQ(p->GetDataAt(u"d", 2), 4); // the new mark carries what the character at the cut had
    EXPECT_EQ(middle->GetTextRef(), U(u"cd\u2029"));
    EXPECT_EQ(middle->GetDataAt(u"d", 0), 4);
    EXPECT_EQ(middle->GetStyle(), heading);
    EXPECT_TRUE(middle->HasOwnCharFormat());
    EXPECT_EQ(middle->GetAttribute(u"tag"), tag.Get());

    middle->Split(2, nullptr);
    auto* last = middle->GetNext()->AsParagraph();
    EXPECT_EQ(last->GetTextRef(), U(u"\u2029"));
    EXPECT_EQ(last->GetStyle(), normal);
    EXPECT_FALSE(last->HasOwnCharFormat());
    EXPECT_EQ(last->GetAttribute(u"tag"), nullptr);
    EXPECT_EQ(document->GetParagraphCount(), 3);
}

TEST_F(Structure, MergeTakesTheNextParagraphOnlyWhenItIsOne)
{
    CParagraph* p = Add(u"ab");
    CPtr<CBlock> table(new CBlock());
    p->InsertAfter(table.Get());
    p->MergeNext(false);
    EXPECT_EQ(p->GetNext(), table.Get());
    body->RemoveChild(table.Get());
    CPtr<CParagraph> q(Add(u"cd"));
    IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"S");
    q->SetStyle(style);
    p->MergeNext(true);
    EXPECT_EQ(p->GetTextRef(), U(u"abcd\u2029"));
    EXPECT_EQ(p->GetStyle(), style);
    EXPECT_EQ(q->GetParent(), nullptr);
    EXPECT_EQ(document->GetParagraphCount(), 1);
}

// Equal to every other one of its kind; spans levels when asked to.
class CSpanning : public ITextAttribute
{
public:
    explicit CSpanning(bool spans) : m_spans(spans) {}
    bool SpansLevels() override { return m_spans; }
    bool IsEqual(ITextDocument*, const ITextAttribute* other) override
    {
        return dynamic_cast<const CSpanning*>(other) != nullptr;
    }

private:
    bool m_spans;
};

TEST_F(Structure, MergeJoinsTouchingRunsOfEqualLevelSpanningValues)
{
    for (bool spans : {true, false})
    {
        CParagraphDocument doc;
        CParagraph* p = doc.Add(u"ab");
        CParagraph* q = doc.Add(u"cd");
        CPtr<CSpanning> left(new CSpanning(spans)), right(new CSpanning(spans));
        p->SetObject(u"o", left.Get(), 1, 3);
        q->SetObject(u"o", right.Get(), 0, 1);
        p->MergeNext(false);
        int b, e;
        ASSERT_TRUE(p->FindAnyObjectForward(b, e, u"o", 0));
        EXPECT_EQ(p->GetObjectAt(u"o", 2), spans ? static_cast<Korv::IObject*>(left.Get()) : right.Get());
        EXPECT_EQ(e, spans ? 3 : 2);
    }
}
// Told when its source goes (by then only the block part of a paragraph is left): what it is then.
class CReleaseWitness : public IGenericNotifyListener
{
public:
    bool told = false, inDocument = true, linked = true;
    void OnSourceReleased(Korv::IObject* source) override
    {
        auto* block = dynamic_cast<CBlock*>(source);
        ASSERT_NE(block, nullptr);
        told = true;
        inDocument = block->GetDocument() != nullptr;
        linked = block->GetParent() != nullptr;
    }
};

// A sheet's shape in the document: a table, a row, and cells each holding a paragraph "12".
struct CSmallSheet
{
    CPtr<CTable> table;
    CPtr<CBlock> row;
    std::vector<CPtr<CTableCell>> cells;
    std::vector<CParagraph*> paragraphs;

    CSmallSheet(CParagraphDocument& doc, int count) : table(new CTable()), row(new CBlock())
    {
        doc.body->AppendChild(table.Get());
        table->AppendChild(row.Get());
        for (int i = 0; i < count; ++i)
        {
            cells.emplace_back(new CTableCell());
            row->AppendChild(cells.back().Get());
            paragraphs.push_back(doc.Add(u"12", cells.back().Get()));
        }
    }
    // Lets go of the sheet's blocks: what else holds them keeps them.
    void Release()
    {
        table.Reset();
        row.Reset();
        cells.clear();
    }
};

TEST_F(Structure, BlocksOutlivingTheirDocumentAreLeftUnlinkedDetachedAndWithoutKeys)
{
    // The held block and every paragraph under it leave the dying document the way a removal
    // leaves them.
    for (const std::string held : {"row", "cell", "paragraph", "none"})
    {
        SCOPED_TRACE(held);
        CParagraphDocument doc;
        CSmallSheet sheet(doc, 2);
        const std::vector<CParagraph*>& paragraphs = sheet.paragraphs;
        // Nothing holds the second paragraph but its cell; it is watched as it goes.
        CReleaseWitness witness;
        static_cast<IGenericNotifySource*>(paragraphs[1])->AddListener(&witness);
        CPtr<CBlock> keep;
        if (held == "row")
            keep = sheet.row;
        else if (held == "cell")
            keep = CPtr<CBlock>(sheet.cells[0].Get());
        else if (held == "paragraph")
            keep = CPtr<CBlock>(paragraphs[0]);
        CPtr<CParagraph> first(paragraphs[0]);
        sheet.Release();
        doc.document.Reset();

        if (keep)
        {
            EXPECT_EQ(keep->GetParent(), nullptr);
            EXPECT_FALSE(keep->IsAttached());
        }
        EXPECT_EQ(first->GetDocument(), nullptr);
        EXPECT_EQ(first->GetOrderKey(), 0u);
        EXPECT_FALSE(first->IsAttached());
        EXPECT_EQ(first->GetParent() != nullptr, held == "row" || held == "cell");
        if (held == "row")
        {
            // The row keeps its cells and their paragraphs, out of any document.
            EXPECT_FALSE(witness.told);
            EXPECT_EQ(first->GetParent()->GetParent(), keep.Get());
            EXPECT_EQ(paragraphs[1]->GetDocument(), nullptr);
            EXPECT_EQ(paragraphs[1]->GetOrderKey(), 0u);
            static_cast<IGenericNotifySource*>(paragraphs[1])->RemoveListener(&witness);
        }
        else
        {
            EXPECT_TRUE(witness.told);
            EXPECT_FALSE(witness.inDocument);
            EXPECT_FALSE(witness.linked);
        }
    }
}
} // namespace

namespace
{
// Something outside a dying sheet that holds one part of it, or an attribute that registers
// with the document: each must leave its part, and every paragraph under it, out of the document
// the way a removal does, though the rest of the tree goes without being detached first.
TEST(DyingDocument, WhatOutlivesASheetIsDetachedHoweverDeepItSits)
{
    for (const std::string held : {"table", "row", "last cell", "last paragraph", "position", "none"})
    {
        SCOPED_TRACE(held);
        CParagraphDocument doc;
        CSmallSheet sheet(doc, 3);
        const std::vector<CParagraph*>& paragraphs = sheet.paragraphs;
        CPtr<CBlock> keep;
        CPtr<ITextPosition> position;
        if (held == "table")
            keep = CPtr<CBlock>(sheet.table.Get());
        else if (held == "row")
            keep = sheet.row;
        else if (held == "last cell")
            keep = CPtr<CBlock>(sheet.cells.back().Get());
        else if (held == "last paragraph")
            keep = CPtr<CBlock>(paragraphs.back());
        else if (held == "position")
            position = doc.At(paragraphs.back(), 1);
        sheet.Release();
        doc.document.Reset();

        if (keep)
        {
            EXPECT_EQ(keep->GetParent(), nullptr);
            EXPECT_FALSE(keep->IsAttached());
        }
        // The last paragraph survives whenever anything is held: under the held block, or alone.
        if (held != "none")
        {
            CParagraph* last = CParagraph::FromInterface(position ? position->GetParagraph() : paragraphs.back());
            EXPECT_FALSE(last->IsAttached());
            EXPECT_EQ(last->GetDocument(), nullptr);
            EXPECT_EQ(last->GetOrderKey(), 0u);
            EXPECT_EQ(last->GetText(0, last->GetLength(), 0), U(u"12\u2029"));
        }
    }
}
} // namespace
