// Copying blocks and documents into a document, and simplifying a document.
#include "paragraph_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/attributeobjects.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Text;
using Korv::CPtr;

namespace TextTests
{
namespace
{
std::u16string TextOf(CParagraph* paragraph)
{
    Korv::CUnicodeString text = paragraph->GetText(0, paragraph->GetLength() - 1, 0);
    return text.Std();
}

// The texts of the body's children, "*" for a child that is no paragraph.
std::vector<std::u16string> Children(CBlock* body)
{
    std::vector<std::u16string> texts;
    for (CBlock* child = body->GetFirstChild(); child; child = child->GetNext())
        texts.push_back(child->AsParagraph() ? TextOf(child->AsParagraph()) : u"*");
    return texts;
}

using Texts = std::vector<std::u16string>;

// "abc" with a bookmark and a note anchored over "b".
struct CSource : CParagraphDocument
{
    CParagraph* p = Add(u"abc");
    CPtr<CBookmark> mark{new CBookmark(document.Get(), U(u"here"))};
    CSource()
    {
        p->SetObject(bookmarkClassName, mark.Get(), 0, 2);
        Add(u"note", CBlock::FromInterface(document->CreateAuxBody(At(p, 1).Get(), At(p, 2).Get())));
    }
};
} // namespace

TEST(DocumentCopy, ABlockCopyTakesItsTextValuesAndNotesAlong)
{
    CSource source;
    CParagraphDocument target;
    CParagraph* x = target.Add(u"x");
    auto* copy = dynamic_cast<CParagraph*>(target.document->InsertBlockCopy(source.p, nullptr, x, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Children(target.body), (Texts{u"x", u"abc"}));
    Korv::IObject* mark = copy->GetObjectAt(bookmarkClassName, 1);
    ASSERT_NE(mark, nullptr);
    EXPECT_NE(mark, source.mark.Get());
    EXPECT_TRUE(target.document->HasNamedObject(U(u"here")));
    ASSERT_EQ(target.document->GetAuxBodyCount(), 1);
    EXPECT_EQ(TextOf(CBlock::FromInterface(target.document->GetAuxBody(0))->FindParagraph(false)), u"note");
    EXPECT_EQ(target.document->GetAuxBodyAt(target.At(copy, 1).Get(), 0), target.document->GetAuxBody(0));
    // The source is untouched.
    EXPECT_EQ(source.document->GetAuxBodyCount(), 1);
    EXPECT_EQ(source.p->GetObjectAt(bookmarkClassName, 0), source.mark.Get());
}

TEST(DocumentCopy, AReplacedBlockGivesItsPlaceToTheCopy)
{
    CSource source;
    CParagraphDocument target;
    CParagraph* x = target.Add(u"x");
    target.Add(u"y");
    target.document->ReplaceBlockWithCopy(source.p, x, nullptr);
    EXPECT_EQ(Children(target.body), (Texts{u"abc", u"y"}));
}

TEST(DocumentCopy, ACopiedDocumentTakesAttributesFromItsSourceOnlyWhereTheTreesMatch)
{
    CSource source;
    source.document->SetAttribute(u"info", Korv::MakeObject<CHyperLink>(source.document.Get()).Get());
    CParagraphDocument copy;
    {
        CRepeatObjectCollection repeat;
        copy.document->CopyDocumentContent(source.document.Get());
    }
    EXPECT_EQ(Children(copy.body), (Texts{u"abc"}));
    EXPECT_EQ(copy.document->GetAuxBodyCount(), 1);
    ASSERT_NE(copy.document->GetAttribute(U(u"info")), nullptr);
    EXPECT_NE(copy.document->GetAttribute(U(u"info")), source.document->GetAttribute(U(u"info")));
    {
        CRepeatObjectCollection repeat;
        EXPECT_TRUE(copy.document->TakeAttributesFrom(source.document.Get(), true));
    }
    EXPECT_EQ(copy.document->GetAttribute(U(u"info")), source.document->GetAttribute(U(u"info")));
    copy.Add(u"more");
    {
        CRepeatObjectCollection repeat;
        EXPECT_FALSE(copy.document->TakeAttributesFrom(source.document.Get(), true));
    }
}

namespace
{
struct DocumentSimplify : testing::Test, CParagraphDocument
{
    void TearDown() override
    {
        if (document->GetUndoReceiver())
            document->DetachUndoReceiver();
    }
    CPtr<ITable> AddTable(const std::vector<std::u16string>& cells)
    {
        CPtr<ITable> table = Korv::CreateObject<ITable>(tableClassName);
        body->AppendChild(table.Get());
        table->SetSize(static_cast<int>(cells.size()), 1);
        for (size_t x = 0; x < cells.size(); ++x)
        {
            CPtr<ITableCell> cell = Korv::CreateObject<ITableCell>(tableCellClassName);
            table->AppendChild(cell.Get());
            cell->SetPosition(static_cast<int>(x), 0);
            cell->SetSpan(1, 1);
            Add(cells[x], CBlock::FromInterface(cell.Get()));
        }
        return table;
    }
};
} // namespace

TEST_F(DocumentSimplify, TableCellsAreLiftedUnlessTablesStayWhole)
{
    AddTable({u"left", u"right"});
    document->Simplify(0);
    EXPECT_EQ(Children(body), (Texts{u"left", u"right"}));

    CParagraphDocument other;
    body = other.body;
    document = other.document;
    AddTable({u"left", u"right"});
    document->Simplify(0x100);
    EXPECT_EQ(Children(body), (Texts{u"*"}));
}

TEST_F(DocumentSimplify, EmptyParagraphsGoOnlyWhenAsked)
{
    struct CCase
    {
        Texts paragraphs;
        int flags;
        Texts expected;
    };
    const std::vector<CCase> cases = {
        {{u"a", u"", u"b"}, 0x8, {u"a", u"b"}},
        {{u"a", u"", u"b"}, 0, {u"a", u"", u"b"}},
        {{u"", u""}, 0x8, {u""}},
        {{u"  a   b  ", u"c \uFFFC d"}, 0, {u"a b", u"c d"}},
        {{u"  a   b  "}, 0x10, {u"  a   b  "}},
    };
    for (const CCase& c : cases)
    {
        CParagraphDocument doc;
        for (const std::u16string& text : c.paragraphs)
            doc.Add(text);
        doc.document->Simplify(c.flags);
        EXPECT_EQ(Children(doc.body), c.expected) << c.flags;
    }
}

TEST_F(DocumentSimplify, AuxBodyParagraphsFollowTheMainBodyAndAttributesAndEventsGo)
{
    CParagraph* a = Add(u"main");
    Add(u"note", CBlock::FromInterface(document->CreateAuxBody(At(a, 0).Get(), At(a, 2).Get())));
    a->SetData(u"level", 2, 0, 3);
    document->SetAttribute(u"info", Korv::MakeObject<CHyperLink>(document.Get()).Get());
    CPtr<CKeepingReceiver> receiver(new CKeepingReceiver());
    document->SetUndoReceiver(receiver.Get());
    document->Simplify(0x2);
    EXPECT_EQ(Children(body), (Texts{u"main", u"note"}));
    EXPECT_EQ(document->GetAuxBodyCount(), 0);
    EXPECT_EQ(document->GetAttributeCount(), 0);
    EXPECT_EQ(a->GetDataAt(U(u"level"), 0), 0);
    EXPECT_TRUE(receiver->events.empty());
    EXPECT_EQ(document->GetUndoReceiver(), receiver.Get());
}
} // namespace TextTests
