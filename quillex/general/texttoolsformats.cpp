/*
 * Translates list formatting between the list bits of a block format, the list attributes of a
 * style and real list blocks in the tree, and computes the block, character and line-spacing
 * formats that other code reads or writes. ConvertListFormatsToLists merges a paragraph's style
 * and own format, then hands it to WrapParagraphInLists, which joins a list standing just before
 * the paragraph, so the order of the calls decides what ends up in one list. Style list values
 * pass through SetStyleBlockFormat and GetStyleBlockFormat as a pair. Broken preconditions raise
 * an internal error, while too deep a list level is reported as a corrupt file.
 */
#include "general/texttoolsformats.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"

#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/style.h>
#include <text/table.h>
#include <text/textattribute.h>

#include <korv/exception.h>
#include <quillex/errors.h>

#include <vector>

namespace Quillex
{
namespace
{
constexpr std::uint32_t listBits = Text::bfListType | Text::bfListLevel;
// Each level nests a list and an item: deeper levels, which only a damaged source asks for, would
// build a tree the document archive refuses to load (and a huge level would never end).
constexpr int maxListLevel = 64;
// The first six borders: a block does not pass them on to what exporters write for it.
constexpr std::uint32_t uninheritedBorders = 0x3F0000;
// What a complete character format defines at least one of: the effects, the font or the size.
constexpr std::uint32_t completeCharFeatures = Text::cfEffects | Text::cfFontName | Text::cfSize;

Text::CBlockFormat Combine(const Text::CBlockFormat& base, const Text::CBlockFormat& over)
{
    Text::CBlockFormat out;
    return GetStyleTools()->CombineBlockFormats(out, base, over);
}

Korv::CPtr<Text::IListItem> AppendNewItem(Text::IBlock* list)
{
    Korv::CPtr<Text::IListItem> item = Korv::CreateObject<Text::IListItem>(Text::listItemClassName);
    list->AppendChild(item.Get());
    return item;
}

// A style chain that returns to a style it has passed is cut there.
template <class F> void ForEachStyleOnChain(Text::IStyle* style, F&& visit)
{
    // Styles are compared by address, and the visitor ends the walk early by returning true. With
    // A based on B and B based on A, the walk visits A, then B, and stops when it meets A again.
    std::vector<Text::IStyle*> passed;
    for (Text::IStyle* s = style; s; s = s->GetBaseStyle())
    {
        for (Text::IStyle* p : passed)
            if (p == s)
                return;
        passed.push_back(s);
        if (visit(s))
            return;
    }
}

void SetIntAttribute(Text::IStyle* style, const char16_t* name, bool defined, int value)
{
    // The temporary smart pointer lives until the end of the whole statement, so the new storage
    // is still held while SetAttribute runs. An undefined value is passed as null.
    style->SetAttribute(name, defined ? Korv::CPtr<CObjectStorage<int>>(new CObjectStorage<int>(value, true)).Get()
                                      : nullptr);
}
} // namespace

void WrapParagraphInLists(Text::IParagraph* paragraph, int listType, int level)
{
    if (!paragraph || !paragraph->GetParent() || level < 1)
        KORV_INTERNAL_ERROR();
    if (level > maxListLevel)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    Korv::CPtr<Text::IListItem> item; // null: the cursor is at the paragraph
    // Goes one level deeper on each pass, reusing what it finds. For level 3 after a one-level
    // list, depth 1 takes that list and its last item, depth 2 builds a list inside that item,
    // depth 3 builds one inside the new item, and the paragraph goes into the innermost item.
    for (int depth = 1; depth <= level; ++depth)
    {
        const bool innermost = depth == level;
        Text::IBlock* candidate = item ? item->GetLastChild() : paragraph->GetPrevious();
        Korv::CPtr<Text::IList> list(dynamic_cast<Text::IList*>(candidate));
        // The list type matters only at the innermost level: outer lists are joined whatever their
        // type. An innermost list of another type is left as it is, and a new list starts right
        // after it.
        if (list && innermost && list->GetBlockFormat(false).ListType != listType)
            list = nullptr;
        if (!list)
        {
            list = Korv::CreateObject<Text::IList>(Text::listClassName);
            if (item)
                item->AppendChild(list.Get());
            else
                paragraph->InsertBefore(list.Get());
            Text::CBlockFormat format;
            format.Mask = listBits;
            format.ListType = listType;
            format.ListLevel = depth;
            list->SetBlockFormat(format);
        }
        Korv::CPtr<Text::IListItem> last(dynamic_cast<Text::IListItem*>(list->GetLastChild()));
        // The innermost level gets a fresh item each time, so two paragraphs never share one
        // through this function. Outer levels continue the last item, which keeps a sublist under
        // the entry it follows.
        item = !innermost && last ? last : AppendNewItem(list.Get());
    }
    // The smart pointer holds the paragraph between leaving its old parent and entering the item.
    Korv::CPtr<Text::IBlock> moved = paragraph->GetParent()->RemoveChild(paragraph);
    item->AppendChild(moved.Get());
}

void ConvertListFormatsToLists(Text::IBlock* block)
{
    // The paragraphs are gathered before the first one is touched, because wrapping moves them to
    // other parents and would upset a walk over the live tree.
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    CollectParagraphs(block, paragraphs);
    for (const auto& paragraph : paragraphs)
    {
        Text::CBlockFormat own = paragraph->GetBlockFormat(false);
        Text::IStyle* style = paragraph->GetStyle();
        // The own format is laid over that of the style, so a paragraph can override the list type
        // its style asks for, including with type 0 to stay out of a list.
        const Text::CBlockFormat combined = style ? Combine(GetStyleBlockFormat(style), own) : own;
        const int listType = combined.Defines(Text::bfListType) ? combined.ListType : 0;
        if (listType != 0)
        {
            // A list type without a level counts as level 1. A level of 0 or less leaves the
            // paragraph where it is.
            const int level = combined.Defines(Text::bfListLevel) ? combined.ListLevel : 1;
            if (level > 0)
                WrapParagraphInLists(paragraph.Get(), listType, level);
        }
        // The bits go even when no list was built, so afterwards the tree alone tells whether the
        // paragraph is in a list.
        own.Mask &= ~listBits;
        paragraph->SetBlockFormat(own);
    }
}

void NormalizeDefaultFormats(Text::IBlock* block)
{
    if (!block || !block->GetDocument())
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = block->GetDocument();
    Text::CBlockFormat blockFormat;
    GetStyleTools()->CombineBlockFormats(blockFormat, document->GetDefaultBlockFormat(0),
                                         block->GetBlockFormat(false));
    block->SetBlockFormat(blockFormat);
    Text::CCharFormat charFormat;
    GetStyleTools()->CombineCharFormats(charFormat, document->GetDefaultCharFormat(0), block->GetCharFormat(false));
    block->SetCharFormat(charFormat);
    // The merged formats must be complete: an alignment has to be defined, and at least one of
    // effects, font name and size. Defaults that supply neither fail here instead of in a later
    // reader.
    if (!block->GetBlockFormat(false).Defines(Text::bfAlignment) ||
        (block->GetCharFormat(false).Mask & completeCharFeatures) == 0)
        KORV_INTERNAL_ERROR();
}

Text::CBlockFormat GetExportBlockFormat(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat result = block->GetBlockFormat(true);
    // Borders are dropped from the effective format only; those the block defines itself return
    // when its own format is laid over the result at the end.
    result.Mask &= ~uninheritedBorders;
    Text::IBlock* root = block->GetRoot();
    if (result.Defines(Text::bfBackgroundColor) && block != root)
    {
        // Only the nearest enclosing cell is compared, hence the break after the first one found.
        // The walk starts at the parent, so a block that is itself a cell is not compared with its
        // own background. Reaching null before the root means the tree is inconsistent.
        for (Text::IBlock* b = block->GetParent(); b != root; b = b->GetParent())
        {
            if (!b)
                KORV_INTERNAL_ERROR();
            if (!dynamic_cast<Text::ITableCell*>(b))
                continue;
            const Text::CBlockFormat cell = b->GetBlockFormat(false);
            if (cell.Defines(Text::bfBackgroundColor) && cell.BackgroundColor == result.BackgroundColor)
                result.Mask &= ~Text::bfBackgroundColor;
            break;
        }
    }
    return Combine(result, block->GetBlockFormat(false));
}

Text::CBlockFormat GetBlockFormatWithListLevel(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat format = block->GetBlockFormat(true);
    if (format.Defines(Text::bfListType))
    {
        // The nesting level is counted from 0 here: a result of 0 becomes list level 1, and 2
        // becomes 3. A negative result means a list type without a matching list around the block,
        // which is an internal error.
        const int level = GetListNestingLevel(block) + 1;
        if (level < 1)
            KORV_INTERNAL_ERROR();
        format.ListLevel = level;
        format.Mask |= Text::bfListLevel;
    }
    else
    {
        // Type 0 is marked as defined, so a reader sees an explicit "no list" rather than a
        // missing value, and a leftover level is hidden.
        format.ListType = 0;
        format.Mask = (format.Mask | Text::bfListType) & ~Text::bfListLevel;
    }
    return format;
}

void SetStyleBlockFormat(Text::IStyle* style, const Text::CBlockFormat& format)
{
    if (!style)
        KORV_INTERNAL_ERROR();
    SetIntAttribute(style, styleListTypeAttributeName, format.Defines(Text::bfListType), format.ListType);
    SetIntAttribute(style, styleListLevelAttributeName, format.Defines(Text::bfListLevel), format.ListLevel);
    Text::CBlockFormat stored = format;
    // GetStyleBlockFormat raises an internal error when it finds list bits in the format itself,
    // so they must be cleared before storing.
    stored.Mask &= ~listBits;
    style->SetBlockFormat(stored);
}

Text::CBlockFormat GetStyleBlockFormat(Text::IStyle* style)
{
    if (!style)
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat format = style->GetBlockFormat(true);
    if (format.Mask & listBits)
        KORV_INTERNAL_ERROR();
    // Type and level are looked up separately, each taken from the style nearest to the given one.
    // A style with level 3 over a base with level 1 reads as 3.
    ForEachStyleOnChain(style, [&](Text::IStyle* s) {
        int value = 0;
        if (!format.Defines(Text::bfListType) && TryGetIntAttribute(s, styleListTypeAttributeName, value))
        {
            format.ListType = value;
            format.Mask |= Text::bfListType;
        }
        if (!format.Defines(Text::bfListLevel) && TryGetIntAttribute(s, styleListLevelAttributeName, value))
        {
            format.ListLevel = value;
            format.Mask |= Text::bfListLevel;
        }
        return format.Defines(listBits);
    });
    return format;
}

void SetLineSpacing(const CLineSpacing& spacing, Text::CBlockFormat& format)
{
    const auto [kind, value] = spacing;
    if (kind == 0)
    {
        format.Mask &= ~Text::bfLineSpacing;
        return;
    }
    if (kind < 1 || kind > 3)
        KORV_INTERNAL_ERROR();
    // Kind 1 shares the exact rule with kind 3 and differs only by its unit. {1, 360} is stored as
    // 360 units of a 240th, one and a half lines; {2, 240} as at least 240 twips, which is 12
    // points.
    format.LineSpacingRule = kind == 2 ? Text::lineSpacingAtLeast : Text::lineSpacingExactly;
    format.LineSpacing = {kind == 1 ? Text::unit240th : Text::unitTwip, value};
    format.Mask |= Text::bfLineSpacing;
}

CLineSpacing GetLineSpacing(const Text::CBlockFormat& format)
{
    if (!format.Defines(Text::bfLineSpacing))
        return {0, 0};
    if (format.LineSpacingRule == Text::lineSpacingSingle)
        return {2, 0};
    // The unit decides before the rule does: a spacing that converts to 240ths is a multiple of a
    // line, which mirrors how SetLineSpacing stores kind 1. The conversion works on a copy, taken
    // afresh for the second attempt.
    Text::measure m = format.LineSpacing;
    if (GetStyleTools()->ConvertMeasure(m, Text::unit240th, 0, Text::measure{}))
        return {1, m.Value};
    m = format.LineSpacing;
    // A spacing that converts to neither unit is read like single spacing, as at least 0.
    if (!GetStyleTools()->ConvertMeasure(m, Text::unitTwip, 0, Text::measure{}))
        return {2, 0};
    switch (format.LineSpacingRule)
    {
    case Text::lineSpacingAtLeast:
        return {2, m.Value};
    case Text::lineSpacingExactly:
        return {3, m.Value};
    default:
        KORV_INTERNAL_ERROR();
    }
}

Text::CCharFormat OverlayCharFormat(const Text::CCharFormat& a, const Text::CCharFormat& b)
{
    Text::CCharFormat base = b;
    // Features that only b defines are masked out before the comparison, so they cannot show up as
    // differences that a never asked for.
    base.Mask &= a.Mask;
    Text::CCharFormat out;
    return GetStyleTools()->DiffCharFormats(out, a, base);
}

void SetBaseStyleSafe(Text::IStyle* style, Text::IStyle* base)
{
    if (!style)
        KORV_INTERNAL_ERROR();
    // The walk goes up from base and looks for style. If B is based on A, making B the base of A
    // would meet A on the way, so the link is left as it was. A style offered as its own base is
    // caught at the first step, and a null base passes.
    bool closesCycle = false;
    ForEachStyleOnChain(base, [&](Text::IStyle* s) {
        closesCycle = s == style;
        return closesCycle;
    });
    if (!closesCycle)
        style->SetBaseStyle(base);
}

void ApplyNamedObjectOnce(Text::ITextDocument* document, const Korv::CUnicodeString& attributeName,
                          Text::ITextAttribute* object, Text::ITextPosition* start, Text::ITextPosition* end)
{
    if (!document || !object)
        KORV_INTERNAL_ERROR();
    // Unnamed objects are added each time; for named ones the first object of a name wins and
    // later ones are dropped without an error.
    if (object->IsNamed() && document->HasNamedObject(object->GetName()))
        return;
    document->AddObjectAttribute(attributeName, object, start, end);
}

bool TryGetIntAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name, int& value)
{
    return TryGetStoredValue(object, name, value);
}
} // namespace Quillex
