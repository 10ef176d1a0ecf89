// Lists and tables: the block class follows from the surroundings, so that badly nested markup
// still gives a valid block tree, and the table's grid is laid out when it closes.
#include "htmlonlibxml/htmlonlibxmltags.h"

#include "htmlonlibxml/htmlonlibxmlcssproperties.h"
#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include "general/listnumbering.h"
#include "general/texttools.h"
#include "general/treewriter.h"

#include <htmlfilter/htmlnullabletypes.h>
#include <htmlfilter/htmltablegrid.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
constexpr const char16_t* commonBlockClassName = u"ZVK.Text.Block";
// The sides' style before "frame", "rules" and "border" say more.
constexpr int tableBorderStyle = Text::borderEmboss;

// A writer without a container writes into the document's body, so the callers below can ask about
// their surroundings without handling that case themselves.
Text::IBlock* CurrentContainer(Quillex::CTextTreeWriter* writer)
{
    return writer->container ? writer->container.Get() : writer->document->GetBody();
}

Korv::CPtr<Text::IBlock> AppendBlock(Quillex::CTextTreeWriter* writer, const char16_t* className)
{
    Korv::CPtr<Text::IBlock> created = Korv::CreateObject<Text::IBlock>(className);
    if (!created)
        KORV_INTERNAL_ERROR();
    writer->AppendChild(created.Get());
    return created;
}

// A row is a common block like many others, and this attribute is what tells it apart, for IsInRow
// as well as for the grid built when the table closes. The cast tests for the very type IsRowBlock
// looks for, so a mark that IsRowBlock could not see raises an error here.
void SetRowMark(Text::IBlock* block)
{
    Korv::CPtr<Korv::IObject> mark = Korv::CreateObject<Korv::IObject>(rowMarkClassName);
    if (!dynamic_cast<CHtmlOnLibxmlRowMark*>(mark.Get()))
        KORV_INTERNAL_ERROR();
    block->SetAttribute(rowMarkClassName, mark.Get());
}

// Whether a row holds the container, looking no further up than the nearest table.
bool IsInRow(Text::IBlock* container)
{
    // The container itself is tested first, so a cell directly in a row finds it at once. Stopping
    // at a table matters for nesting: a td straight in an inner table, which stands in a cell of
    // an outer row, would otherwise find the outer row and get no row in its own table.
    for (Text::IBlock* b = container; b; b = b->GetParent())
    {
        if (IsRowBlock(b))
            return true;
        if (dynamic_cast<Text::ITable*>(b))
            return false;
    }
    return false;
}

// A span as written, 1 when absent, not a number or not positive.
int ReadSpan(const CHtmlItem& item, const char16_t* name)
{
    const CUnicodeString text = item.GetAttributeValue(name);
    int value = 0;
    // "3" gives 3, while "0", "-2" and an empty text give 1, so the cell is given a span of at
    // least 1 in both directions.
    if (text.IsEmpty() || !text.Value(value, 10) || value <= 0)
        return 1;
    return value;
}
} // namespace

bool IsRowBlock(Text::IBlock* block)
{
    // A null block is no row, and neither is one whose attribute of that name has another type.
    return block && dynamic_cast<CHtmlOnLibxmlRowMark*>(block->GetAttribute(rowMarkClassName));
}

// ---- lists

void CHtmlOnLibxmlTagList::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // Both bits are set even without a type attribute, so that the default type below counts as
    // stated by this list.
    blockFormat.Mask |= Text::bfListType | Text::bfListLevel;
    // The block does not exist yet, so no list level is known.
    blockFormat.ListLevel = -1;
    blockFormat.ListType = defaultListType;
    const CUnicodeString type = item.GetAttributeValue(u"type");
    if (!type.IsEmpty())
        blockFormat.ListType = std::max(Html::FindHtmlListType(type), 0);
    // The element's own style wins over the attribute, as in a browser.
    if (const auto style = CHtmlOnLibxmlCssProperties::Parse(item.GetAttributeValue(u"style")))
    {
        CUnicodeString value;
        // Both properties are tried and the later one wins when both are recognised. An
        // unrecognised list-style-type leaves the result of list-style in place.
        for (const char16_t* property : {u"list-style", u"list-style-type"})
            if (style->GetValue(property, value))
                if (const int cssType = Html::FindCssListStyleType(value); cssType >= 0)
                    blockFormat.ListType = cssType;
    }
    // The formats must be complete by now: this call turns them into the element's style and then
    // makes the block. The numbering below needs that block, so it can only follow.
    CHtmlOnLibxmlTreeNodeTag::Start(charFormat, blockFormat);
    // Where an ol's labels start, for the writers of other formats.
    CUnicodeString name;
    if (int start = 1; block && item.GetName(name) && name.CompareNoCase(u"ol") &&
                       Html::ParseListStart(item.GetAttributeValue(u"start"), start))
        Quillex::SetListNumbering(*block, {}, start, {});
}

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTagList::CreateBlock()
{
    return AppendBlock(writer, Text::listClassName);
}

void CHtmlOnLibxmlTagListItem::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    CHtmlOnLibxmlTreeNodeTag::Start(charFormat, blockFormat);
    // This has to follow the base call, which creates the item's block; earlier, the placeholder
    // would land in the surrounding container.
    if (leadingPlaceholder)
        writer->AppendText(CUnicodeString::FromChar(Text::objectReplacementChar));
}

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTagListItem::CreateBlock()
{
    // An li outside a list becomes a common block, so its content is kept without an item that has
    // no list around it.
    const bool inList = Quillex::IsDirectlyInList(CurrentContainer(writer));
    return AppendBlock(writer, inList ? Text::listItemClassName : commonBlockClassName);
}

// ---- tables

void CHtmlOnLibxmlTag_Table::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    // This replaces whole border records, so it has to come before the steps that refine them.
    // ApplyBorder then changes just the width and ApplyBorderColor just the colour, and both keep
    // the style chosen before them.
    for (int side = Text::borderTop; side <= Text::borderRight; ++side)
        blockFormat.Borders[side] = Text::CBorder{tableBorderStyle, {}, 0};
    int code = 0;
    if (ParseTableFrame(item.GetAttributeValue(u"frame"), code))
        Html::SetBorderSides(code, blockFormat);
    // The rules replace what the frame set.
    if (ParseTableRules(item.GetAttributeValue(u"rules"), code))
        Html::SetBorderSides(code, blockFormat);
    ApplyBgColor(charFormat, blockFormat);
    ApplyAlign(blockFormat);
    ApplyBorder(item, blockFormat);
    ApplyBorderColor(blockFormat);
    CHtmlOnLibxmlTreeNodeTag::Start(charFormat, blockFormat);
}

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTag_Table::CreateBlock()
{
    // Inside a table but outside its cells a table cannot stand.
    const bool misplaced = Quillex::IsDirectlyInTable(CurrentContainer(writer));
    return AppendBlock(writer, misplaced ? commonBlockClassName : Text::tableClassName);
}

void CHtmlOnLibxmlTag_Table::End()
{
    // A misplaced table was created as a common block, fails this cast and gets no grid. The grid
    // builder recognises rows by the same mark that Tr and the cells set.
    if (auto* table = dynamic_cast<Text::ITable*>(block.Get()))
        Html::CTableGridBuilder(table, &IsRowBlock).Build();
    CHtmlOnLibxmlTreeNodeTag::End();
}

void CHtmlOnLibxmlTag_Table::KeepAttributes()
{
    CHtmlOnLibxmlTreeNodeTag::KeepAttributes();
    KeepAttributeAsAuxString(u"summary");
}

void CHtmlOnLibxmlTag_Tr::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    ApplyAlign(blockFormat);
    ApplyBgColor(charFormat, blockFormat);
    ApplyBorderColor(blockFormat);
    CHtmlOnLibxmlTreeNodeTag::Start(charFormat, blockFormat);
}

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTag_Tr::CreateBlock()
{
    Korv::CPtr<Text::IBlock> row = AppendBlock(writer, commonBlockClassName);
    // The mark is set while the row is still empty, so the cells that follow find it through
    // IsInRow.
    SetRowMark(row.Get());
    return row;
}

void CHtmlOnLibxmlTagCell::Start(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    ApplyAlign(blockFormat);
    ApplyBgColor(charFormat, blockFormat);
    ApplyBorderColor(blockFormat);
    if (header)
    {
        // Flag and mask go together: the flag carries the value and the mask says that the element
        // states it.
        charFormat.Flags |= Text::cfBold;
        charFormat.Mask |= Text::cfBold;
    }
    CHtmlOnLibxmlTreeNodeTag::Start(charFormat, blockFormat);
}

Korv::CPtr<Text::IBlock> CHtmlOnLibxmlTagCell::CreateBlock()
{
    Text::IBlock* container = CurrentContainer(writer);
    if (!Quillex::IsDirectlyInTable(container))
        return AppendBlock(writer, commonBlockClassName);
    // A cell written straight into a table gets a row of its own.
    if (!IsInRow(container))
    {
        // This row belongs to no element, so it gets no style or stored tag here, and no other tag
        // will close it; implicitRow tells End to do so.
        SetRowMark(AppendBlock(writer, commonBlockClassName).Get());
        implicitRow = true;
    }
    // When a row was just made, the cell goes into it, since appending the row made it the
    // writer's container. End relies on that too.
    Korv::CPtr<Text::IBlock> created = AppendBlock(writer, Text::tableCellClassName);
    auto* cell = dynamic_cast<Text::ITableCell*>(created.Get());
    if (!cell)
        KORV_INTERNAL_ERROR();
    cell->SetSpan(ReadSpan(item, u"colSpan"), ReadSpan(item, u"rowSpan"));
    Text::measure width;
    if (ParseCssLength(item.GetAttributeValue(u"width"), width))
        cell->SetWidth(width.Unit, width.Value);
    return created;
}

void CHtmlOnLibxmlTagCell::End()
{
    // The base call moves the writer from the cell to its parent, which for an implicit row is
    // that row. One more step up leads back to the table, so two td elements written straight into
    // a table end in two rows of one cell, not in a shared one.
    CHtmlOnLibxmlTreeNodeTag::End();
    if (!implicitRow)
        return;
    Text::IBlock* row = writer->container.Get();
    if (!IsRowBlock(row))
        KORV_INTERNAL_ERROR();
    Text::IBlock* parent = row->GetParent();
    if (!parent)
        KORV_INTERNAL_ERROR();
    writer->SetContainer(parent);
}
} // namespace HtmlOnLibxml
