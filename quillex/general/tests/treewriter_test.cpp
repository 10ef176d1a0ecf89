#include "general/treewriter.h"

#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/style.h>
#include <text/table.h>
#include <text/undo.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Quillex::CTextTreeWriter;

struct TreeWriter : testing::Test
{
    // Must stay the first member: body and writer are initialised from it in declaration order,
    // and body is a plain pointer into the document.
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Text::IBlock* body = document->GetBody();
    CTextTreeWriter writer{document.Get()};

    std::u16string Text(Text::IBlock* block)
    {
        Korv::CPtr<Text::ITextRange> range = block->GetRange();
        return document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
    }
    // Counts direct children only, so a paragraph inside a cell does not add to the body's count.
    static int ChildCount(Text::IBlock* block)
    {
        int n = 0;
        for (Text::IBlock* b = block->GetFirstChild(); b; b = b->GetNext())
            ++n;
        return n;
    }
    template <class T> Korv::CPtr<T> Make(const char16_t* className) { return Korv::CreateObject<T>(className); }
};

TEST_F(TreeWriter, StartsAtTheBodyWithTheDefaultFormats)
{
    EXPECT_EQ(writer.container.Get(), body);
    EXPECT_EQ(writer.paragraph.Get(), nullptr);
    EXPECT_EQ(writer.charStyle.Get(), nullptr);
    EXPECT_EQ(writer.blockFormat, document->GetDefaultBlockFormat(0));
    EXPECT_EQ(writer.charFormat, document->GetDefaultCharFormat(0));
    EXPECT_THROW(CTextTreeWriter(nullptr), Korv::CInternalError);
}

TEST_F(TreeWriter, TextOpensOneParagraphAtTheEndOfTheContainer)
{
    // Appended through the body, behind the writer's back, so the writer has no current paragraph
    // and has to open its own.
    Korv::CPtr<Text::IParagraph> earlier = Make<Text::IParagraph>(Text::paragraphClassName);
    body->AppendChild(earlier.Get());
    writer.AppendText(u"a");
    writer.AppendText(u"b");
    Text::IParagraph* made = writer.paragraph.Get();
    ASSERT_TRUE(made);
    EXPECT_EQ(body->GetLastChild(), made);
    EXPECT_EQ(made->GetPrevious(), earlier.Get()) << "a new paragraph, not the one already there";
    EXPECT_EQ(Text(made), u"ab\u2029");
    EXPECT_EQ(Text(earlier.Get()), u"\u2029");
}

TEST_F(TreeWriter, BlocksBecomeContainers)
{
    writer.AppendText(u"before");
    Text::IParagraph* first = writer.paragraph.Get();
    auto table = Make<Text::ITable>(Text::tableClassName);
    // The open paragraph is dropped here and the table becomes the container, which is why the
    // cell that follows lands inside the table.
    writer.AppendChild(table.Get());
    auto cell = Make<Text::ITableCell>(Text::tableCellClassName);
    writer.AppendChild(cell.Get());
    EXPECT_EQ(writer.container.Get(), cell.Get());
    EXPECT_EQ(writer.paragraph.Get(), nullptr);
    writer.AppendText(u"in cell");
    EXPECT_EQ(writer.paragraph->GetParent(), cell.Get());
    EXPECT_EQ(Text(first), u"before\u2029");
    EXPECT_EQ(Text(cell.Get()), u"in cell\u2029");

    // Climbs out of the cell; without this the list would be appended to the cell.
    writer.SetContainer(body);
    auto list = Make<Text::IList>(Text::listClassName);
    writer.AppendChild(list.Get());
    writer.AppendChild(Make<Text::IListItem>(Text::listItemClassName).Get());
    writer.AppendText(u"item");
    writer.SetContainer(body);
    writer.AppendText(u"after");
    EXPECT_EQ(body->GetLastChild(), writer.paragraph.Get()) << "a new paragraph at the end of the body";
    EXPECT_EQ(writer.paragraph->GetPrevious(), list.Get());
    EXPECT_EQ(Text(body), u"before\u2029in cell\u2029item\u2029after\u2029");

    // A null container is accepted: AppendChild then falls back to the body, whereas AppendText
    // refuses, as MisuseChangesNothing checks.
    writer.SetContainer(nullptr);
    auto loose = Make<Text::IBlock>(u"ZVK.Text.Block");
    writer.AppendChild(loose.Get());
    EXPECT_EQ(loose->GetParent(), body) << "without a container, the main body";
}

TEST_F(TreeWriter, ContinuesAGivenParagraph)
{
    writer.AppendText(u"one");
    Korv::CPtr<Text::IParagraph> first(writer.paragraph.Get());
    // The caret and the letter have to arrive as two ordinary characters, not as a paragraph
    // break.
    writer.AppendText(u"^p");
    // Null ends the current paragraph but keeps the container, so "two" opens a second paragraph
    // in the body.
    writer.SetParagraph(nullptr);
    writer.AppendText(u"two");
    writer.SetParagraph(first.Get());
    writer.AppendText(u" more");
    EXPECT_EQ(Text(body), u"one^p more\u2029two\u2029") << "no break markers, and back in the first";
}

TEST_F(TreeWriter, TextTakesTheCurrentCharacterStyle)
{
    Text::IStyle* style = document->GetBody()->GetStyleCollection()->CreateStyle(u"Emphasis");
    writer.AppendText(u"plain");
    writer.charStyle = style;
    writer.AppendText(u"styled");
    writer.charStyle = nullptr;
    writer.AppendText(u"x");
    Text::IParagraph* p = writer.paragraph.Get();
    // The probes sit at the ends of the runs: "plain" covers offsets 0 to 4, "styled" 5 to 10 and
    // "x" 11. The last one shows that a cleared style is not inherited from the text before it.
    const struct
    {
        int offset;
        Text::IStyle* style;
    } expected[] = {{0, nullptr}, {4, nullptr}, {5, style}, {10, style}, {11, nullptr}};
    for (const auto& e : expected)
        EXPECT_EQ(document->GetCharStyle(document->CreatePosition(p, e.offset).Get()), e.style) << e.offset;
}

// Keeps a reference to each event, so the events can be undone after the receiver is detached.
class CRecordedEvents : public Text::IUndoReceiver
{
public:
    void OnSourceDestroyed() override {}
    void AddEvent(Text::IUndoEvent* event) override { events.emplace_back(event); }
    std::vector<Korv::CPtr<Text::IUndoEvent>> events;
};

TEST_F(TreeWriter, AppendedTextIsUndoneThroughTheEngine)
{
    Text::IStyle* style = document->GetBody()->GetStyleCollection()->CreateStyle(u"Strong");
    // Written before the receiver is attached, so no event covers it and the undo has to leave it
    // in place.
    writer.AppendText(u"x");
    auto* undoable = dynamic_cast<Text::IUndoable*>(document.Get());
    ASSERT_TRUE(undoable);
    Korv::CPtr<CRecordedEvents> receiver(new CRecordedEvents);
    undoable->SetUndoReceiver(receiver.Get());
    writer.charStyle = style;
    writer.AppendText(u"yz");
    // Detached before undoing, since an event added during the loop below could invalidate its
    // iterators.
    undoable->DetachUndoReceiver();
    EXPECT_EQ(Text(writer.paragraph.Get()), u"xyz\u2029");
    ASSERT_GE(receiver->events.size(), 2u) << "the replacement and the style change";
    // Newest first, because a later event builds on the state the earlier ones left.
    for (auto event = receiver->events.rbegin(); event != receiver->events.rend(); ++event)
        (*event)->Undo();
    EXPECT_EQ(Text(writer.paragraph.Get()), u"x\u2029");
    EXPECT_EQ(document->GetCharStyle(document->CreatePosition(writer.paragraph.Get(), 0).Get()), nullptr);
}

TEST_F(TreeWriter, MisuseChangesNothing)
{
    writer.AppendText(u"a");
    Korv::CPtr<Text::IParagraph> first(writer.paragraph.Get());
    auto cell = Make<Text::ITableCell>(Text::tableCellClassName);
    body->AppendChild(cell.Get());
    Korv::CPtr<Text::IParagraph> elsewhere = Make<Text::IParagraph>(Text::paragraphClassName);
    cell->AppendChild(elsewhere.Get());

    // The paragraph's parent is the cell while the container is still the body, so it cannot
    // become the current paragraph.
    EXPECT_THROW(writer.SetParagraph(elsewhere.Get()), Korv::CInternalError);
    EXPECT_EQ(writer.paragraph.Get(), first.Get());
    EXPECT_THROW(writer.SetContainer(first.Get()), Korv::CInternalError);
    EXPECT_EQ(writer.container.Get(), body);
    EXPECT_THROW(writer.AppendChild(Make<Text::IParagraph>(Text::paragraphClassName).Get()), Korv::CInternalError);
    EXPECT_EQ(writer.paragraph.Get(), first.Get());

    writer.SetContainer(nullptr);
    const int children = ChildCount(body);
    EXPECT_EQ(writer.GetEndPosition(), nullptr);
    // The refusal has to come before a paragraph is made, which the unchanged child count shows.
    EXPECT_THROW(writer.AppendText(u"b"), Korv::CInternalError);
    EXPECT_EQ(ChildCount(body), children) << "nothing was made";
    EXPECT_EQ(Text(body), u"a\u2029\u2029");
}

TEST_F(TreeWriter, KeepsPendingObjects)
{
    Korv::CPtr<Korv::IObject> object = Korv::CreateObject<Korv::IObject>(Text::paragraphClassName);
    writer.AddPendingObject(object.Get());
    writer.AddPendingObject(object.Get());
    ASSERT_EQ(writer.pendingObjects.GetSize(), 2);
    EXPECT_EQ(writer.pendingObjects[1].Get(), object.Get());
    // One reference is the local pointer's and two belong to the list, which keeps duplicates as
    // separate entries.
    EXPECT_EQ(object->RefCount(), 3);
}
} // namespace
