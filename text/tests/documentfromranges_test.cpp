// Documents made from ranges: which containers come along with and without trimming, how the end
// paragraphs are cut, notes that come with the copied text, and the source left as it was.
#include "document_helpers.h"

#include "engine/auxbody.h"
#include "engine/listimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/tableimpl.h"

#include <text/list.h>
#include <text/table.h>

#include <gtest/gtest.h>

namespace TextTests
{
namespace
{
using Text::CBlock;
using Text::CParagraph;

// The tree as text: B body, A aux body, L list, I item, T table, C cell, G group; a paragraph as
// its text in quotes, without the mark.
std::string Shape(const CBlock* block)
{
    if (const auto* paragraph = dynamic_cast<const CParagraph*>(block))
    {
        const Korv::CUnicodeString& text = paragraph->GetTextRef();
        return "'" + text.Left(text.Length() - 1).ToUtf8() + "'";
    }
    std::string out = block->IsAux()         ? "A"
                      : block->IsBody()      ? "B"
                      : block->IsList()      ? "L"
                      : block->IsListItem()  ? "I"
                      : block->IsTable()     ? "T"
                      : block->IsTableCell() ? "C"
                                             : "G";
    out += "[";
    for (const CBlock* child = CBlock::FromInterface(block->GetFirstChild()); child;
         child = child->GetNext() ? CBlock::FromInterface(child->GetNext()) : nullptr)
        out += (out.back() == '[' ? "" : " ") + Shape(child);
    return out + "]";
}

std::string Shape(Text::ITextDocument* document)
{
    auto& engine = Text::CTextDocument::FromInterface(document);
    std::string out = Shape(engine.GetMainBody());
    for (int i = 0; i < engine.GetAuxBodyCount(); ++i)
        out += " " + Shape(CBlock::FromInterface(engine.GetAuxBody(i)));
    return out;
}

// main body: "intro text", a list of two items, a table of two cells ("cell a", "more a" | "cell
// b"), "last"; a note on "text" of the first paragraph.
struct DocumentFromRanges : testing::Test, CParagraphDocument
{
    CParagraph* intro = Add(u"intro text");
    Korv::CPtr<Text::IBlock> list = Korv::CreateObject<Text::IBlock>(Text::listClassName);
    CParagraph* itemOne = nullptr;
    CParagraph* itemTwo = nullptr;
    Korv::CPtr<Text::ITable> table = Korv::CreateObject<Text::ITable>(Text::tableClassName);
    CParagraph* cellA = nullptr;
    CParagraph* moreA = nullptr;
    CParagraph* cellB = nullptr;
    CParagraph* last = nullptr;
    Text::IAuxBody* note = nullptr;

    void SetUp() override
    {
        body->AppendChild(list.Get());
        for (CParagraph** item : {&itemOne, &itemTwo})
        {
            Korv::CPtr<Text::IBlock> block = Korv::CreateObject<Text::IBlock>(Text::listItemClassName);
            list->AppendChild(block.Get());
            *item = Add(item == &itemOne ? u"item one" : u"item two", CBlock::FromInterface(block.Get()));
        }
        body->AppendChild(table.Get());
        table->SetSize(2, 1);
        for (int x : {0, 1})
        {
            Korv::CPtr<Text::ITableCell> cell =
                Korv::CreateObject<Text::ITableCell>(Text::tableCellClassName);
            table->AppendChild(cell.Get());
            cell->SetPosition(x, 0);
            cell->SetSpan(1, 1);
            if (x == 0)
            {
                cellA = Add(u"cell a", CBlock::FromInterface(cell.Get()));
                moreA = Add(u"more a", CBlock::FromInterface(cell.Get()));
            }
            else
                cellB = Add(u"cell b", CBlock::FromInterface(cell.Get()));
        }
        last = Add(u"last");
        note = document->CreateAuxBody(At(intro, 6).Get(), At(intro, 10).Get());
        Add(u"note", CBlock::FromInterface(note));
    }

    Korv::CPtr<Text::ITextDocument> From(std::vector<std::tuple<CParagraph*, int, CParagraph*, int>> spans,
                                         bool trim)
    {
        Korv::CArray<Korv::CPtr<Text::ITextRange>> ranges;
        for (const auto& [a, b, c, d] : spans)
            ranges.Add(document->CreateRange(At(a, b).Get(), At(c, d).Get()));
        return document->CreateDocumentFromRanges(ranges, trim);
    }
};

TEST_F(DocumentFromRanges, ContainersWithAndWithoutTrimming)
{
    const std::string source = Shape(document.Get());
    struct Case
    {
        const char* what;
        CParagraph *from, *to;
        int begin, end;
        const char *plain, *trimmed;
    } cases[] = {
        {"inside one paragraph", intro, intro, 2, 5, "B['tro']", "B['tro']"},
        {"across list items", itemOne, itemTwo, 5, 6, "B[L[I['one'] I['item t']]]",
         "B[L[I['one'] I['item t']]]"},
        {"inside one cell", cellA, moreA, 1, 4, "B[T[C['ell a' 'more']]]", "B['ell a' 'more']"},
        {"across cells", moreA, cellB, 5, 2, "B[T[C['a'] C['ce']]]", "B[T[C['a'] C['ce']]]"},
        {"whole paragraphs", itemTwo, last, 0, 4,
         "B[L[I['item two']] T[C['cell a' 'more a'] C['cell b']] 'last']",
         "B[L[I['item two']] T[C['cell a' 'more a'] C['cell b']] 'last']"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Shape(From({{c.from, c.begin, c.to, c.end}}, false).Get()), c.plain) << c.what;
        EXPECT_EQ(Shape(From({{c.from, c.begin, c.to, c.end}}, true).Get()), c.trimmed) << c.what;
    }
    // Two ranges in one table share one copy of it.
    EXPECT_EQ(Shape(From({{cellA, 0, cellA, 2}, {cellB, 1, cellB, 3}}, false).Get()),
              "B[T[C['ce'] C['el']]]");
    EXPECT_EQ(Shape(document.Get()), source);
    EXPECT_THROW(From({}, false), Korv::CInternalError);
    // Empty ranges copy nothing, also at a paragraph's start and where two bodies meet.
    CParagraph* inNote = CBlock::FromInterface(note)->GetFirstParagraph();
    EXPECT_EQ(Shape(From({{intro, 3, intro, 3},
                          {itemOne, 0, itemOne, 0},
                          {intro, 11, itemOne, 0},
                          {last, 5, inNote, 0}},
                         true)
                        .Get()),
              "B['']");
}

TEST_F(DocumentFromRanges, ACutParagraphGetsANewMarkFormattedLikeItsLastCharacter)
{
    intro->SetData(u"d", 7, 4, 5);
    Korv::CPtr<Text::ITextDocument> cut = From({{intro, 2, intro, 5}}, false);
    auto& engine = Text::CTextDocument::FromInterface(cut.Get());
    CParagraph* copy = engine.GetFirstParagraph();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetDataAt(u"d", 2), 7);
    EXPECT_EQ(copy->GetDataAt(u"d", 3), 7); // the new mark
    EXPECT_FALSE(engine.GetSeparateLastParagraph());
    // Ending at a paragraph's end keeps its own mark and the flag.
    Korv::CPtr<Text::ITextDocument> whole = From({{intro, 2, intro, 11}}, false);
    EXPECT_EQ(Shape(whole.Get()).substr(0, 14), "B['tro text'] ");
    EXPECT_TRUE(Text::CTextDocument::FromInterface(whole.Get()).GetSeparateLastParagraph());
}

TEST_F(DocumentFromRanges, NotesInTheCopiedTextComeAlong)
{
    Korv::CPtr<Text::ITextDocument> copy = From({{intro, 0, intro, 8}}, false);
    EXPECT_EQ(Shape(copy.Get()), "B['intro te'] A['note']");
    ASSERT_EQ(copy->GetAuxBodyCount(), 1);
    EXPECT_NE(copy->GetAuxBody(0), note);
    Korv::CPtr<Text::ITextRange> anchor = copy->GetAuxBody(0)->GetAnchorRange();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->GetStart()->GetOffset(), 6);
    // Text without the note's anchor leaves the note behind.
    EXPECT_EQ(Shape(From({{intro, 0, intro, 5}}, false).Get()), "B['intro']");
    EXPECT_EQ(document->GetAuxBodyCount(), 1);
    // A note anchored in a note's text comes along with it.
    CParagraph* inNote = CBlock::FromInterface(note)->GetFirstParagraph();
    Text::IAuxBody* inner = document->CreateAuxBody(At(inNote, 0).Get(), At(inNote, 2).Get());
    Add(u"inner", CBlock::FromInterface(inner));
    EXPECT_EQ(Shape(From({{intro, 0, intro, 8}}, false).Get()), "B['intro te'] A['note'] A['inner']");
    // A note anchored at a copied block comes along too.
    Text::IAuxBody* atItem = CBlock::FromInterface(itemTwo->GetParent())->CreateAuxBody();
    Add(u"at item", CBlock::FromInterface(atItem));
    Korv::CPtr<Text::ITextDocument> items = From({{itemOne, 0, itemTwo, 3}}, false);
    EXPECT_EQ(Shape(items.Get()), "B[L[I['item one'] I['ite']]] A['at item']");
    EXPECT_EQ(Text::CTextDocument::FromInterface(items.Get()).GetAuxBody(0)->GetAnchorParagraph(),
              Text::CTextDocument::FromInterface(items.Get()).GetFirstParagraph()->GetParent()->GetNext());
}
} // namespace
} // namespace TextTests

namespace TextTests
{
namespace
{
// The new document's text is the range's, with a new mark where the range ends inside a
// paragraph, whatever the range and the trimming.
struct EveryRange : CRangeDocument
{
};

std::u16string AllText(Text::ITextDocument* document)
{
    std::u16string all;
    Text::CParagraph* p = Text::CTextDocument::FromInterface(document).GetFirstParagraph();
    for (Text::CParagraphIterator it(p); p; p = it.Next(0))
        all += p->GetTextRef().Std();
    return all;
}

TEST_F(EveryRange, TheCopyHoldsTheRangesText)
{
    const std::u16string all = AllText(doc);
    const int mainLength = 15;
    for (int a = 0; a < Length(); ++a)
        for (int b = a + 1; b <= Length(); ++b)
        {
            // Both ends in one body.
            if ((a < mainLength) != (b <= mainLength))
                continue;
            std::u16string expected = all.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
            if (expected.back() != u'\u2029')
                expected += u'\u2029';
            Korv::CArray<Korv::CPtr<Text::ITextRange>> ranges{Range(a, b)};
            for (bool trim : {false, true})
            {
                Korv::CPtr<Text::ITextDocument> copy = doc->CreateDocumentFromRanges(ranges, trim);
                EXPECT_EQ(AllText(copy.Get()), expected) << a << " " << b << (trim ? " trimmed" : "");
            }
        }
    EXPECT_EQ(AllText(doc), all);
}
} // namespace
} // namespace TextTests
