/*
 * Checks the text tool functions by building small documents or plain format structs by hand and
 * comparing results with literal values. Most document tests start from an empty body, append
 * blocks through the fixture's helpers, call one function and then read the tree, the formats or a
 * compact string of the tree's shape. A derived fixture adds two paragraphs with text, on which
 * the iterator and attribute tests work by character offsets. Many tests end with misuse cases
 * that must throw an internal error, so those preconditions are part of the tested contract.
 */
#include "general/storage.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "general/texttoolsiterator.h"

#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/style.h>
#include <text/table.h>

#include <korv/exception.h>
#include <quillex/errors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Quillex;

TEST(TextToolsColors, RoundingAndMixing)
{
    // Halves round away from zero, on both sides: 3/2 gives 2 and -5/2 gives -3. The sign may
    // stand on the denominator, so 5/-2 is also -3 and -4/-2 is 2.
    const struct
    {
        long long n, d;
        int rounded;
    } fractions[] = {{1, 2, 1}, {-1, 2, -1}, {3, 2, 2}, {-5, 2, -3}, {1, 3, 0}, {2, 3, 1}, {5, -2, -3}, {-4, -2, 2}};
    for (const auto& f : fractions)
        EXPECT_EQ(RoundRational(f.n, f.d), f.rounded) << f.n << "/" << f.d;
    EXPECT_THROW(RoundRational(1, 0), Korv::CInternalError);

    // Red sits in the lowest byte and blue in the third, the reverse of the usual hex text order.
    // The automatic colour has all bits set, so it can't be mixed channel by channel.
    const std::uint32_t red = 0x000000FF, blue = 0x00FF0000, automatic = 0xFFFFFFFF;
    // The weight c/d belongs to the first colour and the rest to the second, with each channel
    // rounded on its own. At 1/3, 0x102030 over black gives 16/3 = 5, 32/3 = 11 and 48/3 = 16,
    // hence 0x050B10. An automatic colour makes the whole mix automatic unless its own weight is
    // zero.
    const struct
    {
        std::uint32_t first, second;
        int c, d;
        std::uint32_t mixed;
    } mixes[] = {
        {red, blue, 1, 2, 0x00800080}, {red, blue, 0, 2, blue},           {red, blue, 2, 2, red},
        {automatic, blue, 1, 2, automatic}, {red, automatic, 1, 2, automatic}, {automatic, blue, 0, 2, blue},
        {red, automatic, 2, 2, red},   {0x00102030, 0x00000000, 1, 3, 0x00050B10},
    };
    for (const auto& m : mixes)
        EXPECT_EQ(MixColors(m.first, m.second, m.c, m.d), m.mixed) << std::hex << m.first << " " << m.second;
    // The weight must lie between 0 and d: 3/2 and -1/2 are refused rather than clamped.
    EXPECT_THROW(MixColors(red, blue, 3, 2), Korv::CInternalError);
    EXPECT_THROW(MixColors(red, blue, -1, 2), Korv::CInternalError);
}

// Text is written red first while the number holds red lowest, so "FF8000" parses to 0x000080FF.
// Lower case digits are read, but formatting writes upper case.
TEST(TextToolsColors, HexText)
{
    std::uint32_t color = 7;
    EXPECT_TRUE(ParseHexColor(u"FF8000", color));
    EXPECT_EQ(color, 0x000080FFu);
    EXPECT_EQ(FormatHexColor(0x000080FF), Korv::CUnicodeString(u"FF8000"));
    EXPECT_TRUE(ParseHexColor(u"4f81bd", color));
    EXPECT_EQ(FormatHexColor(color), Korv::CUnicodeString(u"4F81BD"));
    for (const char16_t* bad : {u"", u"GG0000", u"12 34", u"#FF0000"})
    {
        // The value is reset before each attempt so that the check below proves a failed parse
        // leaves the caller's colour untouched.
        color = 7;
        EXPECT_FALSE(ParseHexColor(bad, color)) << Korv::CUnicodeString(bad).ToUtf8();
        EXPECT_EQ(color, 7u);
    }
}

// A document whose blocks the tests put together by hand.
struct TextToolsDocument : testing::Test
{
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    // Initialised from document, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    Text::IBlock* body = document->GetBody();

    // Creates a block by class name and appends it as the last child. The local owning pointer
    // ends with the call, so the raw pointer returned is valid only as long as the tree holds the
    // block.
    template <class T> T* Add(const char16_t* className, Text::IBlock* parent)
    {
        Korv::CPtr<T> block = Korv::CreateObject<T>(className);
        parent->AppendChild(block.Get());
        return block.Get();
    }
    Text::IParagraph* Paragraph(Text::IBlock* parent) { return Add<Text::IParagraph>(Text::paragraphClassName, parent); }
    Text::IList* List(Text::IBlock* parent) { return Add<Text::IList>(Text::listClassName, parent); }
    Text::IListItem* Item(Text::IBlock* parent) { return Add<Text::IListItem>(Text::listItemClassName, parent); }

    // The tree below the block: "P" a paragraph, "L(...)" a list, "I(...)" a list item, "B(...)" anything else.
    static std::string Shape(Text::IBlock* block)
    {
        std::string s;
        for (Text::IBlock* b = block->GetFirstChild(); b; b = b->GetNext())
        {
            // Paragraphs are leaves here: their children are not visited, so "P" has no
            // parentheses. An empty list, by contrast, gives "L()".
            if (dynamic_cast<Text::IParagraph*>(b))
            {
                s += "P";
                continue;
            }
            s += dynamic_cast<Text::IList*>(b) ? "L" : dynamic_cast<Text::IListItem*>(b) ? "I" : "B";
            s += "(" + Shape(b) + ")";
        }
        return s;
    }
    // Level 0 means "no level given": the type bit is still set but the level bit is left out of
    // the mask. ListFormat(2, 0) therefore defines type 2 alone.
    static Text::CBlockFormat ListFormat(int type, int level)
    {
        Text::CBlockFormat f;
        f.ListType = type;
        f.ListLevel = level;
        f.Mask = Text::bfListType | (level ? Text::bfListLevel : 0);
        return f;
    }
};

TEST_F(TextToolsDocument, BlockTreeQuestions)
{
    // body > list > item > (p0, list > item > p1), then a table > cell > p2 and p3 in the body.
    Text::IList* outer = List(body);
    Text::IListItem* outerItem = Item(outer);
    Text::IParagraph* p0 = Paragraph(outerItem);
    Text::IList* inner = List(outerItem);
    // An empty item placed first, so that innerItem has index 1 and the index check can't pass
    // with a constant 0.
    Item(inner);
    Text::IListItem* innerItem = Item(inner);
    Text::IParagraph* p1 = Paragraph(innerItem);
    auto* table = Add<Text::ITable>(Text::tableClassName, body);
    auto* cell = Add<Text::ITableCell>(Text::tableCellClassName, table);
    Text::IParagraph* p2 = Paragraph(cell);
    Text::IParagraph* p3 = Paragraph(body);
    // Stands in the inner list without an item between, which is what tells IsDirectlyInList apart
    // from merely being somewhere inside a list.
    Text::IParagraph* straightInList = Paragraph(inner);

    // The level counts the enclosing lists from zero: p1 has two lists around it and gets 1, p0
    // has one and gets 0, and a block outside lists gets -1.
    EXPECT_EQ(GetListNestingLevel(p1), 1);
    EXPECT_EQ(GetListNestingLevel(p0), 0);
    EXPECT_EQ(GetListNestingLevel(inner), 1) << "the block itself counts";
    EXPECT_EQ(GetListNestingLevel(p3), -1);
    EXPECT_EQ(GetParentList(p1), inner);
    EXPECT_EQ(GetParentList(inner), outer) << "not the block itself";
    EXPECT_EQ(GetParentList(p3), nullptr);
    EXPECT_EQ(GetParentListItem(p1), innerItem);
    EXPECT_EQ(GetParentListItem(inner), outerItem);
    EXPECT_EQ(GetListItemIndex(outerItem), 0);
    EXPECT_EQ(GetListItemIndex(innerItem), 1);
    EXPECT_EQ(GetListItemIndex(nullptr), -1);

    // The search upwards begins at the block itself and the first list or item met decides. A list
    // therefore answers true for itself and an item false.
    EXPECT_TRUE(IsDirectlyInList(inner));
    EXPECT_FALSE(IsDirectlyInList(innerItem)) << "the block itself is met first";
    EXPECT_FALSE(IsDirectlyInList(p1)) << "a list item comes first";
    EXPECT_FALSE(IsDirectlyInList(p3));
    EXPECT_TRUE(IsDirectlyInList(straightInList));
    // The same rule holds for tables: the cell is met before the table, so both the cell and its
    // paragraph answer false.
    EXPECT_FALSE(IsDirectlyInTable(cell));
    EXPECT_FALSE(IsDirectlyInTable(p2));
    EXPECT_TRUE(IsDirectlyInTable(table));

    // The array starts with p3 in it to show that collecting adds to what is there: one old entry
    // plus five found in document order make six, with p3 appearing twice.
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    paragraphs.Add(Korv::CPtr<Text::IParagraph>(p3));
    CollectParagraphs(body, paragraphs);
    // An assertion rather than an expectation, because the loop below indexes six entries.
    ASSERT_EQ(paragraphs.GetSize(), 6) << "appended";
    const Text::IParagraph* expected[] = {p3, p0, p1, straightInList, p2, p3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(paragraphs[i].Get(), expected[i]) << i;
    paragraphs.RemoveAll();
    // A paragraph given as the root is collected itself.
    CollectParagraphs(p1, paragraphs);
    EXPECT_EQ(paragraphs.GetSize(), 1);
    EXPECT_THROW(CollectParagraphs(nullptr, paragraphs), Korv::CInternalError);

    // Asked in both argument orders, so that an answer which merely returns the first argument
    // would fail.
    Korv::CPtr<Text::ITextPosition> a = document->CreatePosition(p0, 0), b = document->CreatePosition(p2, 0);
    EXPECT_EQ(GetEarlierPosition(a.Get(), b.Get()).Get(), a.Get());
    EXPECT_EQ(GetEarlierPosition(b.Get(), a.Get()).Get(), a.Get());
}

TEST_F(TextToolsDocument, ChildrenMadeByNameOrByCreator)
{
    // A creator looked up once makes the same children as the name, appended in order.
    const Korv::CreateObjectFunction makeCell = GetBlockCreator(Text::tableCellClassName);
    const Korv::CreateObjectFunction makeParagraph = GetBlockCreator(Text::paragraphClassName);
    Korv::CPtr<Text::ITable> table = CreateChildTable(Text::tableClassName, body);
    // The row is a plain block between table and cells; the creation functions accept it as a
    // parent like any other.
    Korv::CPtr<Text::IBlock> row = CreateChildBlock(GetBlockCreator(u"ZVK.Text.Block"), table.Get());
    Korv::CPtr<Text::ITableCell> first = CreateChildTableCell(Text::tableCellClassName, row.Get());
    Korv::CPtr<Text::ITableCell> second = CreateChildTableCell(makeCell, row.Get());
    Korv::CPtr<Text::IParagraph> inFirst = CreateChildParagraph(Text::paragraphClassName, first.Get());
    Korv::CPtr<Text::IParagraph> inSecond = CreateChildParagraph(makeParagraph, second.Get());
    EXPECT_EQ(row->GetParent(), table.Get());
    EXPECT_EQ(row->GetFirstChild(), first.Get());
    EXPECT_EQ(first->GetNext(), second.Get());
    EXPECT_EQ(second->GetFirstChild(), inSecond.Get());
    EXPECT_EQ(inFirst->GetParent(), first.Get());

    // An unknown name, a class of another kind, a null creator or parent: internal errors.
    EXPECT_THROW(GetBlockCreator(u"ZVK.Text.NoSuchBlock"), Korv::CInternalError);
    EXPECT_THROW(CreateChildParagraph(u"ZVK.Text.NoSuchBlock", body), Korv::CInternalError);
    // The creator is valid but makes a paragraph where a cell is asked for, so the failure comes
    // from the kind of the object, not from the lookup.
    EXPECT_THROW(CreateChildTableCell(makeParagraph, row.Get()), Korv::CInternalError);
    // The explicit type picks the overload that takes a creator instead of the one that takes a
    // name.
    EXPECT_THROW(CreateChildParagraph(Korv::CreateObjectFunction(nullptr), body), Korv::CInternalError);
    EXPECT_THROW(CreateChildParagraph(makeParagraph, nullptr), Korv::CInternalError);
    // The refused cell would have been appended to the row after second, so a null next sibling
    // shows the row unchanged.
    EXPECT_EQ(second->GetNext(), nullptr) << "nothing appended by a failed creation";
}

TEST_F(TextToolsDocument, ListFormatsBecomeLists)
{
    // Has no list format, so the conversion must leave it directly in the body, ahead of the
    // lists.
    Text::IParagraph* before = Paragraph(body);
    // Type and level of five consecutive paragraphs. They cover joining a list, going one level
    // deeper, a change of type and a missing level.
    const Text::CBlockFormat formats[] = {ListFormat(1, 1), ListFormat(1, 1), ListFormat(1, 2), ListFormat(2, 1),
                                          ListFormat(2, 0)};
    std::vector<Text::IParagraph*> items;
    for (const auto& f : formats)
    {
        items.push_back(Paragraph(body));
        items.back()->SetBlockFormat(f);
    }
    ConvertListFormatsToLists(body);

    // The first two in one list; the third in an inner list of the second item; the fourth starts
    // a list of its own type, the fifth (type 2, no level) joins it as level 1.
    EXPECT_EQ(Shape(body), "PL(I(P)I(PL(I(P))))L(I(P)I(P))");
    // Paragraph, item, list: two steps up lead to the list, which the first two paragraphs must
    // share although each has its own item.
    EXPECT_EQ(items[0]->GetParent()->GetParent(), items[1]->GetParent()->GetParent());
    EXPECT_EQ(GetListNestingLevel(items[2]), 1);
    EXPECT_EQ(GetParentListItem(GetParentList(items[2])), GetParentListItem(items[1]));
    // The list itself carries the type and level taken from the paragraph. Levels in formats count
    // from 1 while the nesting level counts from 0, so the same list is 2 here and 1 above.
    const Text::CBlockFormat innerList = GetParentList(items[2])->GetBlockFormat(false);
    EXPECT_EQ(innerList.ListType, 1);
    EXPECT_EQ(innerList.ListLevel, 2);
    EXPECT_EQ(innerList.Mask, Text::bfListType | Text::bfListLevel);
    for (Text::IParagraph* p : items)
        EXPECT_EQ(p->GetBlockFormat(false).Mask & (Text::bfListType | Text::bfListLevel), 0u)
            << "list bits leave the paragraph";
    EXPECT_EQ(before->GetParent(), body);
    // Format levels start at 1, so wrapping at level 0 is refused.
    EXPECT_THROW(WrapParagraphInLists(items[0], 1, 0), Korv::CInternalError);
}

// The level comes from the source document, so an absurd one is reported as a corrupt file and not
// as an internal error. One list per level would otherwise mean a million nested blocks for a
// single paragraph.
TEST_F(TextToolsDocument, AHugeListLevelIsADamagedSource)
{
    Text::IParagraph* p = Paragraph(body);
    p->SetBlockFormat(ListFormat(1, 1000000));
    // Caught by hand because the error code inside the exception has to be examined, which
    // EXPECT_THROW doesn't do.
    try
    {
        ConvertListFormatsToLists(body);
        ADD_FAILURE() << "converted";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(ERR_QLX_FILE_CORRUPT));
    }
    EXPECT_EQ(Shape(body), "P") << "nothing built";
    // A depth of 64 is still accepted; counted from zero the innermost list is at 63.
    WrapParagraphInLists(p, 1, 64);
    EXPECT_EQ(GetListNestingLevel(p), 63);
}

TEST_F(TextToolsDocument, ListFormatsFromStylesAndListLevels)
{
    Text::IStyleCollection* styles = document->GetBody()->GetStyleCollection();
    ASSERT_TRUE(styles);
    Text::IStyle* base = styles->CreateStyle(u"List base");
    Text::IStyle* derived = styles->CreateStyle(u"List derived");
    derived->SetBaseStyle(base);
    SetStyleBlockFormat(base, ListFormat(6, 0));
    Text::CBlockFormat level2 = ListFormat(0, 2);
    // Replaces the mask made by ListFormat, which also holds the type bit. With that bit left in,
    // the derived style would define type 0 and hide the 6 of its base.
    level2.Mask = Text::bfListLevel | Text::bfAlignment;
    level2.Alignment = Text::alignCenter;
    SetStyleBlockFormat(derived, level2);

    // A style keeps list type and level as attributes and not in its block format, so the format
    // must not define them while the attribute does. The level has no attribute since base gave
    // none.
    EXPECT_EQ(base->GetBlockFormat(false).Mask & (Text::bfListType | Text::bfListLevel), 0u);
    int value = 0;
    EXPECT_TRUE(TryGetIntAttribute(base, styleListTypeAttributeName, value));
    EXPECT_EQ(value, 6);
    EXPECT_FALSE(TryGetIntAttribute(base, styleListLevelAttributeName, value));
    // The effective format joins both styles: the type comes from base, the level and alignment
    // from derived.
    const Text::CBlockFormat effective = GetStyleBlockFormat(derived);
    EXPECT_EQ(effective.ListType, 6) << "from the base style";
    EXPECT_EQ(effective.ListLevel, 2);
    EXPECT_TRUE(effective.Defines(Text::bfListType | Text::bfListLevel | Text::bfAlignment));

    SetStyleBlockFormat(base, Text::CBlockFormat());
    EXPECT_EQ(base->GetAttribute(styleListTypeAttributeName), nullptr) << "an absent bit removes its attribute";

    // The type was just removed from base and has to be back, since the conversion below depends
    // on the paragraph inheriting it through derived.
    SetStyleBlockFormat(base, ListFormat(6, 0));
    Text::IParagraph* styled = Paragraph(body);
    styled->SetStyle(derived);
    ConvertListFormatsToLists(body);
    // Level 2 with no list before it builds both levels at once, the outer item holding nothing
    // but the inner list.
    EXPECT_EQ(Shape(body), "L(I(L(I(P))))");
    EXPECT_EQ(GetListNestingLevel(styled), 1);

    // The attribute exists but stores a long long, not an int, which must be an error and not a
    // silent conversion.
    base->SetAttribute(styleListLevelAttributeName, Korv::CPtr<CObjectStorage<long long>>(new CObjectStorage<long long>(1, true)).Get());
    // Clears derived's own level, so that the lookup goes on to the bad value in base.
    SetStyleBlockFormat(derived, Text::CBlockFormat());
    EXPECT_THROW(GetStyleBlockFormat(derived), Korv::CInternalError) << "a level that is no integer storage";
    EXPECT_THROW(GetStyleBlockFormat(nullptr), Korv::CInternalError);
    EXPECT_THROW(SetStyleBlockFormat(nullptr, level2), Korv::CInternalError);
}

TEST_F(TextToolsDocument, ListLevelsOfBlocks)
{
    Text::IList* list = List(body);
    Text::IParagraph* inList = Paragraph(Item(list));
    Text::IParagraph* outside = Paragraph(body);
    // Claims level 5 while standing in a single list, so the result shows which of the two sources
    // counts.
    inList->SetBlockFormat(ListFormat(1, 5));
    const Text::CBlockFormat leveled = GetBlockFormatWithListLevel(inList);
    EXPECT_EQ(leveled.ListLevel, 1) << "the nesting decides";
    EXPECT_TRUE(leveled.Defines(Text::bfListLevel));
    // Outside lists the type is defined as 0, an explicit "no list", while the level stays
    // undefined.
    const Text::CBlockFormat none = GetBlockFormatWithListLevel(outside);
    EXPECT_EQ(none.ListType, 0);
    EXPECT_TRUE(none.Defines(Text::bfListType));
    EXPECT_FALSE(none.Defines(Text::bfListLevel));
    outside->SetBlockFormat(ListFormat(1, 1));
    EXPECT_THROW(GetBlockFormatWithListLevel(outside), Korv::CInternalError) << "a list type outside every list";
}

TEST_F(TextToolsDocument, ExportBlockFormats)
{
    auto* table = Add<Text::ITable>(Text::tableClassName, body);
    auto* cell = Add<Text::ITableCell>(Text::tableCellClassName, table);
    // Three properties on the cell: a background, an ordinary border and border 6, a diagonal. The
    // first two are drawn by the cell when exported, so its paragraphs needn't repeat them; the
    // diagonal is treated differently.
    Text::CBlockFormat shaded;
    shaded.BackgroundColor = 0x00123456;
    shaded.Borders[Text::borderTop].Style = Text::borderSingle;
    shaded.Borders[6].Style = Text::borderSingle;
    shaded.Mask = Text::bfBackgroundColor | Text::BorderMaskBit(Text::borderTop) | Text::BorderMaskBit(6);
    cell->SetBlockFormat(shaded);
    Text::IParagraph* inCell = Paragraph(cell);

    const Text::CBlockFormat inherited = GetExportBlockFormat(inCell);
    EXPECT_FALSE(inherited.Defines(Text::bfBackgroundColor)) << "the cell already gives it";
    EXPECT_FALSE(inherited.Defines(Text::BorderMaskBit(Text::borderTop)));
    EXPECT_TRUE(inherited.Defines(Text::BorderMaskBit(6))) << "the diagonals are passed on";

    // The background equals the cell's on purpose: a property set on the block itself is written
    // even when it changes nothing.
    Text::CBlockFormat own;
    own.BackgroundColor = 0x00123456;
    own.Borders[Text::borderTop].Style = Text::borderDouble;
    own.Mask = Text::bfBackgroundColor | Text::BorderMaskBit(Text::borderTop);
    inCell->SetBlockFormat(own);
    const Text::CBlockFormat written = GetExportBlockFormat(inCell);
    EXPECT_TRUE(written.Defines(Text::bfBackgroundColor)) << "the block's own format wins";
    EXPECT_EQ(written.Borders[Text::borderTop].Style, Text::borderDouble);

    Text::CBlockFormat other;
    other.BackgroundColor = 0x00FFFFFF;
    other.Mask = Text::bfBackgroundColor;
    Text::IParagraph* differently = Paragraph(cell);
    // A block between cell and paragraph overrides the inherited background. The nested paragraph
    // then differs from the cell and must state its colour, while its sibling directly in the cell
    // need not.
    Text::IBlock* group = Add<Text::IBlock>(u"ZVK.Text.Block", cell);
    group->SetBlockFormat(other);
    Text::IParagraph* nested = Paragraph(group);
    EXPECT_TRUE(GetExportBlockFormat(nested).Defines(Text::bfBackgroundColor)) << "another colour than the cell's";
    EXPECT_FALSE(GetExportBlockFormat(differently).Defines(Text::bfBackgroundColor));
    EXPECT_TRUE(GetExportBlockFormat(cell).Defines(Text::bfBackgroundColor)) << "the cell itself";
}

TEST_F(TextToolsDocument, DefaultFormatsUnderTheBody)
{
    // Only bold is set beforehand. Normalising must fill in the missing properties, such as font
    // name and size from the document's defaults, without dropping the bold bit.
    Text::CCharFormat bold;
    bold.Flags = bold.Mask = Text::cfBold;
    body->SetCharFormat(bold);
    NormalizeDefaultFormats(body);
    const Text::CCharFormat chars = body->GetCharFormat(false);
    EXPECT_TRUE(chars.Defines(Text::cfBold | Text::cfFontName | Text::cfSize));
    EXPECT_EQ(chars.FontName, document->GetDefaultCharFormat(0).FontName);
    EXPECT_TRUE(body->GetBlockFormat(false).Defines(Text::bfAlignment));
    EXPECT_THROW(NormalizeDefaultFormats(nullptr), Korv::CInternalError);
    // Belongs to no document, so there are no defaults to take.
    Korv::CPtr<Text::IParagraph> loose = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    EXPECT_THROW(NormalizeDefaultFormats(loose.Get()), Korv::CInternalError) << "a block without a document";
}

// A list labels the paragraphs of its items, also in a list nested in a table cell, but not those
// of a table that stands in one of its items.
TEST_F(TextToolsDocument, LabellingListsStopAtTableCells)
{
    Text::IList* list = List(body);
    Text::IListItem* item = Item(list);
    Text::IParagraph* labelled = Paragraph(item);
    // The table stands inside the list item, so list, item, table and cell are all ancestors of
    // inCell. The search upwards has to end at the cell, or the outer list would label it.
    auto* table = Add<Text::ITable>(Text::tableClassName, item);
    auto* cell = Add<Text::ITableCell>(Text::tableCellClassName, table);
    Text::IParagraph* inCell = Paragraph(cell);
    // A list within the cell is met before the cell and therefore does label its paragraphs.
    Text::IList* inner = List(cell);
    Text::IParagraph* innerItem = Paragraph(Item(inner));
    EXPECT_EQ(GetLabellingList(labelled), list);
    EXPECT_EQ(GetLabellingList(inCell), nullptr);
    EXPECT_EQ(GetLabellingList(innerItem), inner);
    EXPECT_EQ(GetLabellingList(Paragraph(body)), nullptr);
    EXPECT_EQ(GetLabellingList(nullptr), nullptr);
}

TEST_F(TextToolsDocument, SafeBaseStyles)
{
    Text::IStyleCollection* styles = document->GetBody()->GetStyleCollection();
    Text::IStyle* a = styles->CreateStyle(u"a");
    Text::IStyle* b = styles->CreateStyle(u"b");
    Text::IStyle* c = styles->CreateStyle(u"c");
    SetBaseStyleSafe(b, a);
    SetBaseStyleSafe(c, b);
    EXPECT_EQ(c->GetBaseStyle(), b);
    // The chain is c on b on a, so basing a on c would close the loop a, c, b, a. The call is
    // ignored without an exception and a keeps no base.
    SetBaseStyleSafe(a, c);
    EXPECT_EQ(a->GetBaseStyle(), nullptr) << "a cycle is refused";
    SetBaseStyleSafe(a, a);
    EXPECT_EQ(a->GetBaseStyle(), nullptr);
    // Null is a valid base and removes the present one; only a null style to change is an error.
    SetBaseStyleSafe(c, nullptr);
    EXPECT_EQ(c->GetBaseStyle(), nullptr);
    EXPECT_THROW(SetBaseStyleSafe(nullptr, a), Korv::CInternalError);
}

TEST_F(TextToolsDocument, IntegerAttributes)
{
    Text::IParagraph* p = Paragraph(body);
    // A missing attribute is an ordinary false and leaves the output as it was, here 9.
    int value = 9;
    EXPECT_FALSE(TryGetIntAttribute(p, u"n", value));
    EXPECT_EQ(value, 9);
    p->SetAttribute(u"n", Korv::CPtr<CObjectStorage<int>>(new CObjectStorage<int>(-4, false)).Get());
    EXPECT_TRUE(TryGetIntAttribute(p, u"n", value));
    EXPECT_EQ(value, -4);
    // The text "4" is not parsed: a value of the wrong storage type throws, unlike an absent one.
    p->SetAttribute(u"s", Korv::CPtr<CObjectStorage<Korv::CUnicodeString>>(new CObjectStorage<Korv::CUnicodeString>(u"4", true)).Get());
    EXPECT_THROW(TryGetIntAttribute(p, u"s", value), Korv::CInternalError);
    EXPECT_THROW(TryGetIntAttribute(nullptr, u"n", value), Korv::CInternalError);
}

// A spacing is a pair of kind and value. Kinds 1 and 3 share the exact rule and differ only in the
// unit, 240ths against twips, so reading back has to look at both rule and unit.
TEST(TextToolsFormats, LineSpacing)
{
    const struct
    {
        CLineSpacing set;
        int rule, unit;
        CLineSpacing got;
    } cases[] = {
        {{1, 360}, Text::lineSpacingExactly, Text::unit240th, {1, 360}},
        {{2, 300}, Text::lineSpacingAtLeast, Text::unitTwip, {2, 300}},
        {{3, 280}, Text::lineSpacingExactly, Text::unitTwip, {3, 280}},
    };
    for (const auto& c : cases)
    {
        Text::CBlockFormat f;
        SetLineSpacing(c.set, f);
        EXPECT_EQ(f.LineSpacingRule, c.rule);
        EXPECT_EQ(f.LineSpacing, (Text::measure{c.unit, c.set.second}));
        EXPECT_TRUE(f.Defines(Text::bfLineSpacing));
        EXPECT_EQ(GetLineSpacing(f), c.got) << c.set.first;
    }

    Text::CBlockFormat f;
    SetLineSpacing({3, 280}, f);
    // The 99 must not reach the format: the old 280 stays in the field, and only the cleared mask
    // bit makes it count as unset.
    SetLineSpacing({0, 99}, f);
    EXPECT_FALSE(f.Defines(Text::bfLineSpacing));
    EXPECT_EQ(f.LineSpacing.Value, 280) << "kind 0 only clears the bit";
    EXPECT_EQ(GetLineSpacing(f), (CLineSpacing{0, 0}));
    EXPECT_THROW(SetLineSpacing({4, 1}, f), Korv::CInternalError);
    EXPECT_THROW(SetLineSpacing({-1, 1}, f), Korv::CInternalError);

    // The fields are set directly from here on, to reach combinations that SetLineSpacing doesn't
    // write. Single spacing reads as kind 2 with 0, ignoring the 280 twips still stored.
    f.Mask = Text::bfLineSpacing;
    f.LineSpacingRule = Text::lineSpacingSingle;
    EXPECT_EQ(GetLineSpacing(f), (CLineSpacing{2, 0}));
    f.LineSpacingRule = Text::lineSpacingAtLeast;
    // A point is 20 twips, so 12 points read back as 240.
    f.LineSpacing = {Text::unitPoint, 12};
    EXPECT_EQ(GetLineSpacing(f), (CLineSpacing{2, 240})) << "converted into twips";
    f.LineSpacing = {Text::unitNone, 50};
    EXPECT_EQ(GetLineSpacing(f), (CLineSpacing{2, 0})) << "a measure that converts into neither";
    f.LineSpacingRule = 7;
    f.LineSpacing = {Text::unitTwip, 10};
    EXPECT_THROW(GetLineSpacing(f), Korv::CInternalError) << "an unknown rule";
}

TEST(TextToolsFormats, OverlayKeepsWhatDiffers)
{
    // Bold is on in both, italic is defined but off in both, and only a defines a size. The
    // overlay keeps what a defines and b lacks or has otherwise.
    Text::CCharFormat a;
    a.Flags = Text::cfBold;
    a.Mask = Text::cfBold | Text::cfItalic | Text::cfSize;
    a.Size = {Text::unitPoint, 12};
    Text::CCharFormat b;
    b.Flags = Text::cfBold | Text::cfUnderline;
    b.Mask = Text::cfBold | Text::cfItalic | Text::cfUnderline | Text::cfTextColor;
    b.TextColor = 0x00FF0000;

    const Text::CCharFormat overlay = OverlayCharFormat(a, b);
    EXPECT_FALSE(overlay.Defines(Text::cfBold)) << "the same in both";
    EXPECT_FALSE(overlay.Defines(Text::cfUnderline)) << "a does not define it";
    EXPECT_FALSE(overlay.Defines(Text::cfTextColor));
    EXPECT_TRUE(overlay.Defines(Text::cfSize)) << "b does not define it";
    EXPECT_EQ(overlay.Size, a.Size);
    // Italic was already in b's mask; switching on its flag makes the values differ, so a's "off"
    // now has to be kept.
    b.Flags |= Text::cfItalic;
    EXPECT_TRUE(OverlayCharFormat(a, b).Defines(Text::cfItalic)) << "off in a, on in b";
}
} // namespace

namespace
{
// "one two three" in one paragraph, then "four" in a second.
struct TextToolsText : TextToolsDocument
{
    // The base fixture's members are initialised first, so body already exists when the two
    // paragraphs are appended to it.
    Text::IParagraph* first = Paragraph(body);
    Text::IParagraph* second = Paragraph(body);

    void SetUp() override
    {
        // Start and end are the same position, so the replacement is a pure insertion. The text
        // has 13 characters, with "two" at 4 to 7 and "three" at 8 to 13.
        document->ReplaceText(u"one two three", At(first, 0).Get(), At(first, 0).Get(), nullptr, 0);
        document->ReplaceText(u"four", At(second, 0).Get(), At(second, 0).Get(), nullptr, 0);
    }
    Korv::CPtr<Text::ITextPosition> At(Text::IParagraph* p, int offset) { return document->CreatePosition(p, offset); }
    Korv::CPtr<Text::ITextRange> Range(int from, int to)
    {
        return document->CreateRange(At(first, from).Get(), At(first, to).Get());
    }
    void Bold(int from, int to)
    {
        Text::CCharFormat bold;
        bold.Flags = bold.Mask = Text::cfBold;
        document->SetCharFormat(bold, At(first, from).Get(), At(first, to).Get(), false);
    }
    // The pieces as "from-to" offsets in the first paragraph.
    static std::string Pieces(CTextIterator& iterator)
    {
        // Runs the iterator to its end, so each check needs a fresh one. The text holds offsets
        // without naming the paragraph, so it's meaningful only for ranges within one.
        std::string s;
        while (Korv::CPtr<Text::ITextRange> piece = iterator.Next())
        {
            s += s.empty() ? "" : " ";
            s += std::to_string(piece->GetStart()->GetOffset()) + "-" + std::to_string(piece->GetEnd()->GetOffset());
        }
        return s;
    }
};

// Refuses the objects of one value.
class CChoosyIterator : public CTextIterator
{
public:
    // Passes 0 for the break flags, so that only attributes listed in names can cut the text.
    CChoosyIterator(Text::ITextRange* range, Korv::IObject* refused) : CTextIterator(range, 0), m_refused(refused) {}
    bool AcceptsAttribute(const Korv::CUnicodeString&, Korv::IObject* value, Text::ITextPosition*) override
    {
        // Compares the object's identity, not its content: another storage holding the same number
        // would be accepted.
        return value != m_refused;
    }

private:
    Korv::IObject* m_refused;
};

TEST_F(TextToolsText, IteratorCutsAtTheChosenChanges)
{
    CTextIterator uniform(Range(0, 13).Get(), CTextIterator::breakCharFormat);
    EXPECT_EQ(Pieces(uniform), "0-13");
    EXPECT_EQ(uniform.Next(), nullptr) << "and stays done";

    Bold(4, 7);
    CTextIterator byFormat(Range(0, 13).Get(), CTextIterator::breakCharFormat);
    EXPECT_EQ(Pieces(byFormat), "0-4 4-7 7-13");
    // The range begins inside the bold run and ends in plain text, so the pieces are clipped to
    // it: 5-7 and 7-11 instead of 4-7 and 7-13.
    CTextIterator inside(Range(5, 11).Get(), CTextIterator::breakCharFormat);
    EXPECT_EQ(Pieces(inside), "5-7 7-11");
    CTextIterator byStyle(Range(0, 13).Get(), CTextIterator::breakCharStyle);
    EXPECT_EQ(Pieces(byStyle), "0-13") << "a format change does not count for styles";
    // An empty range yields no piece at all, not one of zero length.
    CTextIterator empty(Range(3, 3).Get(), CTextIterator::breakCharFormat);
    EXPECT_EQ(empty.Next(), nullptr);
}

TEST_F(TextToolsText, IteratorCutsAtNamedAttributes)
{
    document->SetStringAttribute(u"lang", u"fr", At(first, 8).Get(), At(first, 13).Get());
    // Both objects go under the same attribute name, at 2 to 3 and 5 to 6, so that only the filter
    // can tell them apart.
    Korv::CPtr<CObjectStorage<int>> kept(new CObjectStorage<int>(1, true)), ignored(new CObjectStorage<int>(2, true));
    document->SetObjectAttribute(u"kept", kept.Get(), At(first, 2).Get(), At(first, 3).Get());
    document->SetObjectAttribute(u"kept", ignored.Get(), At(first, 5).Get(), At(first, 6).Get());

    // Without flags or names the attributes set above don't cut anything.
    CTextIterator unnamed(Range(0, 13).Get(), 0);
    EXPECT_EQ(Pieces(unnamed), "0-13");
    CTextIterator byLanguage(Range(0, 13).Get(), 0);
    byLanguage.names.Add(u"lang");
    EXPECT_EQ(Pieces(byLanguage), "0-8 8-13");
    CChoosyIterator choosy(Range(0, 13).Get(), ignored.Get());
    choosy.names.Add(u"kept");
    // Accepting both would also cut at 5 and 6; with the second refused, 3 to 13 stays whole.
    EXPECT_EQ(Pieces(choosy), "0-2 2-3 3-13") << "the refused object ends no piece";
}

TEST_F(TextToolsText, IteratorMisuse)
{
    EXPECT_THROW(CTextIterator(nullptr, 1), Korv::CInternalError);
    Korv::CPtr<Text::IParagraph> loose = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    // A position can be made in a paragraph that was never inserted; it is the iterator that has
    // to refuse the resulting range.
    Korv::CPtr<Text::ITextPosition> outside = document->CreatePosition(loose.Get(), 0);
    Korv::CPtr<Text::ITextRange> range = document->CreateRange(outside.Get(), outside.Get());
    EXPECT_THROW(CTextIterator(range.Get(), 1), Korv::CInternalError) << "a range in no document";
}

// A named attribute value of the tests' own.
class CNamedValue : public Text::ITextAttribute
{
public:
    explicit CNamedValue(Korv::CUnicodeString name) : m_name(std::move(name)) {}
    bool IsNamed() override { return true; }
    Korv::CUnicodeString GetName() override { return m_name; }

private:
    Korv::CUnicodeString m_name;
};

TEST_F(TextToolsText, NamedObjectsAreAppliedOnce)
{
    // Two separate objects with one name, so the name and not the pointer is what gets recognised.
    Korv::CPtr<CNamedValue> a(new CNamedValue(u"target")), again(new CNamedValue(u"target"));
    Korv::CPtr<CObjectStorage<int>> unnamed(new CObjectStorage<int>(3, true)), unnamedToo(new CObjectStorage<int>(4, true));
    ApplyNamedObjectOnce(document.Get(), u"link", a.Get(), At(first, 0).Get(), At(first, 3).Get());
    // The ranges don't overlap, yet the second call does nothing: a name counts as used for the
    // attribute wherever in the document it was applied.
    ApplyNamedObjectOnce(document.Get(), u"link", again.Get(), At(first, 4).Get(), At(first, 7).Get());
    EXPECT_EQ(document->GetObjectAttribute(u"link", At(first, 1).Get()), a.Get());
    EXPECT_EQ(document->GetObjectAttribute(u"link", At(first, 5).Get()), nullptr) << "the name is taken";

    // Unnamed objects are not subject to that rule. The ranges 0-3 and 2-5 overlap; offset 4 lies
    // only in the second and offset 0 only in the first, so both must still be found.
    ApplyNamedObjectOnce(document.Get(), u"n", unnamed.Get(), At(first, 0).Get(), At(first, 3).Get());
    ApplyNamedObjectOnce(document.Get(), u"n", unnamedToo.Get(), At(first, 2).Get(), At(first, 5).Get());
    EXPECT_EQ(document->GetObjectAttribute(u"n", At(first, 4).Get()), unnamedToo.Get());
    EXPECT_TRUE(document->GetObjectAttribute(u"n", At(first, 0).Get())) << "added beside, not in place";
    EXPECT_THROW(ApplyNamedObjectOnce(nullptr, u"n", unnamed.Get(), At(first, 0).Get(), At(first, 1).Get()),
                 Korv::CInternalError);
    EXPECT_THROW(ApplyNamedObjectOnce(document.Get(), u"n", nullptr, At(first, 0).Get(), At(first, 1).Get()),
                 Korv::CInternalError);
}
} // namespace
