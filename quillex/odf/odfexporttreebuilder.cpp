/*
 * Turns the blocks of a body into the tree of export items that is later written as XML. Build
 * makes the root item and BuildChildren walks down from it: CreateItem picks an item for a block,
 * or null when the block's content belongs in the parent's item, and FinishItem adjusts an item
 * once everything under it is built. The content of paragraphs is left to m_paragraphs, which gets
 * callbacks for nested bodies; such a body has a builder of its own, with the same context and
 * styles exporter.
 */
#include "odf/odfexporttreebuilder.h"

#include "general/blankruns.h"
#include "general/storagefunctions.h"
#include "odf/elementdata.h"
#include "odf/odfexportcontext.h"
#include "odf/odfexporttree.h"
#include "odf/odflistnumbering.h"
#include "odf/odflisttables.h"
#include "odf/odfnamespaces.h"
#include "odf/odfstylesexporter.h"

#include "general/outlinelevel.h"
#include "general/listnumbering.h"

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/exception.h>

namespace Odf
{
namespace
{
// Lists that hold the list, the list itself counted: 1 for a list at the top.
int ListLevel(Text::IBlock* list)
{
    int level = 1;
    for (Text::IBlock* parent = list->GetParent(); parent; parent = parent->GetParent())
        if (Text::CachedCast<Text::IList>(parent))
            ++level;
    return level;
}
} // namespace

// Goes down from a body to the first block with element data. Each block passed on the way must
// have exactly one child, since the result becomes a single root item and a sibling would have no
// place in it.
Text::IBlock* COdfExportTreeBuilder::FindKeptElementBlock(Text::IBlock* body)
{
    Text::IBlock* block = body;
    while (!block->GetAttribute(ElementDataName()))
    {
        block = block->GetFirstChild();
        if (!block || block->GetNext())
            KORV_INTERNAL_ERROR();
    }
    return block;
}

// With 0, for text, tables and lists made in the model can get elements; kind 1 allows that for
// lists only, and kind 2 for neither.
int COdfExportTreeBuilder::FlagsOfKind(int kind)
{
    return kind == 1 ? keptTablesOnly
           : kind == 2 ? keptTablesOnly | keptListsOnly | noParagraphStyles | cellFirstParagraph
                       : 0;
}

// The callbacks capture this, so the builder must stay at its address for as long as m_paragraphs
// and m_fixer may call them.
COdfExportTreeBuilder::COdfExportTreeBuilder(COdfExportContext& context, COdfStylesExporter& styles,
                                             Text::IBlock* root, int flags,
                                             COdfParagraphTreeBuilder::CPictureStore pictures)
    : m_context(context), m_styles(styles), m_root(root), m_flags(flags), m_pictures(pictures),
      m_paragraphs(
          context, styles,
          [this](Text::IBlock* body) {
              // With both flags added, a table or list made in the model gets no item in such a
              // body, even in a text document, and its paragraphs move up to the parent.
              return BuildNested(body, FlagsOfKind(m_context.kind) | keptTablesOnly | keptListsOnly);
          },
          pictures),
      m_fixer(
          styles, [this](int id) { return m_context.GetAuxBody(id); },
          [this](Text::IBlock* body, int nestedFlags) { return BuildNested(body, nestedFlags); })
{
    if (!root)
        KORV_INTERNAL_ERROR();
    // Unlike the nested build above, this one keeps the plain flags of the kind and fills an item
    // that the caller already has.
    m_paragraphs.SetStoryBuild([this](Text::IBlock* body, IExportItem& item) {
        COdfExportTreeBuilder nested(m_context, m_styles, body, FlagsOfKind(m_context.kind), m_pictures);
        nested.BuildInto(item);
    });
}

COdfExportTreeBuilder::~COdfExportTreeBuilder() = default;

std::unique_ptr<IExportItem> COdfExportTreeBuilder::BuildNested(Text::IBlock* body, int flags)
{
    COdfExportTreeBuilder nested(m_context, m_styles, body, flags, m_pictures);
    return nested.Build();
}

// The document's own body gets a body item even without element data; another root must lead to a
// block with an element. The root does not pass through FinishItem, so a body of one empty
// paragraph keeps it.
std::unique_ptr<IExportItem> COdfExportTreeBuilder::Build()
{
    Text::IBlock* block = m_root.Get();
    std::unique_ptr<IExportItem> root;
    if (block == m_context.document->GetBody())
        root = std::make_unique<CBodyExportItem>(GetContainerElementData(block), m_context.kind);
    else
    {
        block = FindKeptElementBlock(block);
        root.reset(CreateItem(block));
        if (!root)
            KORV_INTERNAL_ERROR();
    }
    BuildChildren(block, root.get());
    return root;
}

void COdfExportTreeBuilder::BuildInto(IExportItem& item)
{
    BuildChildren(m_root.Get(), &item);
}

void COdfExportTreeBuilder::BuildChildren(Text::IBlock* block, IExportItem* item)
{
    if (!block || !item)
        KORV_INTERNAL_ERROR();
    if (item->GetKind() == itemParagraph)
    {
        auto* paragraph = Text::CachedCast<Text::IParagraph>(block);
        if (!paragraph)
            KORV_INTERNAL_ERROR();
        m_paragraphs.BuildParagraph(paragraph, static_cast<CParagraphExportItem*>(item));
        return;
    }
    for (Text::IBlock* child : GetChildBlocks(block))
    {
        IExportItem* childItem = CreateItem(child);
        if (!childItem)
        {
            // A block of the model without an element of its own: its content goes into the parent's.
            BuildChildren(child, item);
            continue;
        }
        // Appended before its children are built and finished after them, because FinishItem looks
        // at the parent and needs the whole subtree. The loop runs over blocks, so FinishItem can
        // rearrange items without disturbing it.
        item->AppendChild(childItem);
        BuildChildren(child, childItem);
        FinishItem(childItem);
    }
}

// Auxiliary bodies come first, in the order of their ids, then the block's own children.
std::vector<Text::IBlock*> COdfExportTreeBuilder::GetChildBlocks(Text::IBlock* block) const
{
    std::vector<Text::IBlock*> children;
    if (auto* extra = dynamic_cast<CAuxData*>(block->GetAttribute(ExtraChildrenName())))
        for (int id : extra->AuxIds)
            children.push_back(m_context.GetAuxBody(id));
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

// The caller takes ownership of the new item. The typed blocks are tested first, so the kept
// element name decides only for a block that is none of them.
IExportItem* COdfExportTreeBuilder::CreateItem(Text::IBlock* block)
{
    CContainerElementData* data = GetContainerElementData(block);
    if (auto* table = Text::CachedCast<Text::ITable>(block))
    {
        if ((m_flags & keptTablesOnly) && !data)
            return nullptr;
        return new CTableExportItem(data,
                                    dynamic_cast<CTableExtraData*>(table->GetAttribute(tableExtraDataAttributeName)));
    }
    if (auto* cell = Text::CachedCast<Text::ITableCell>(block))
    {
        // A cell without data still gets an item when its table has kept data. When neither has
        // any, the table got no item either, and the cell's content moves up with it.
        if (m_flags & keptTablesOnly)
        {
            Text::IBlock* table = cell->GetParent();
            while (table && !Text::CachedCast<Text::ITable>(table))
                table = table->GetParent();
            if (!table)
                KORV_INTERNAL_ERROR();
            if (!data && !GetContainerElementData(table))
                return nullptr;
        }
        auto* item = new CTableCellExportItem(data);
        item->styleName = m_styles.GetCellStyleName(cell, (m_flags & cellFirstParagraph) != 0);
        item->width = cell->GetWidth();
        item->position = cell->GetPosition();
        item->span = cell->GetSpan();
        static const Korv::CUnicodeString blankRunName(Quillex::blankRunAttributeName);
        item->blankRun = Quillex::HasMarkAttribute(cell, blankRunName);
        return item;
    }
    if (Text::CachedCast<Text::IList>(block))
    {
        // A heading outline gets no list or item elements, so its headings stand directly in the
        // parent. OnList runs before OnListItem for the items inside, because a block's item is
        // created before its children are visited.
        if (((m_flags & keptListsOnly) || IsHeadingOutline(block)) && !data)
            return nullptr;
        auto* item = new CListExportItem(data);
        item->styleName = m_styles.GetListStyleName(block, ListLevel(block));
        if (!data)
            m_context.lists->OnList(*block, *item);
        return item;
    }
    if (auto* listItem = Text::CachedCast<Text::IListItem>(block))
    {
        if (((m_flags & keptListsOnly) || IsHeadingOutline(listItem->GetParent())) && !data)
            return nullptr;
        auto* item = new CListItemExportItem(data);
        if (!data)
            m_context.lists->OnListItem(*listItem, *item);
        return item;
    }
    if (auto* paragraph = Text::CachedCast<Text::IParagraph>(block))
    {
        if (CAtomElementData* atom = GetAtomElementData(paragraph))
        {
            // The kept element stands in place of a paragraph of one placeholder.
            if (paragraph->GetLength() != 2)
                KORV_INTERNAL_ERROR();
            return new CAtomExportItem(atom);
        }
        auto* item = new CParagraphExportItem(data);
        if (!(m_flags & noParagraphStyles))
            item->styleName = m_styles.GetParagraphStyleName(paragraph);
        if (!data && m_context.kind == 0)
            item->outlineLevel = Quillex::GetOutlineLevel(paragraph);
        // Must follow the choice of the paragraph style, because the name found above is passed in
        // and then replaced; under noParagraphStyles it is empty.
        if (const auto start = m_context.masterPageStarts.find(paragraph); start != m_context.masterPageStarts.end())
            item->styleName = m_styles.GetMasterPageStyleName(item->styleName, start->second);
        return item;
    }
    // A row gets an item only from kept data. The cells of a table made in the model go directly
    // under the table item, which FinishItem then hands to m_fixer.
    if (!data)
        return nullptr;
    if (data->ElementName == u"table:table-row")
        return new CTableRowExportItem(data);
    return new CContainerExportItem(data);
}

// Tells whether a list of a text document serves only to hold headings. A list of type listNone
// with headings of levels 1 and 2 qualifies; one paragraph of level 0, a table anywhere inside, or
// no paragraph at all makes it false.
bool COdfExportTreeBuilder::IsHeadingOutline(Text::IBlock* list)
{
    if (m_context.kind != 0 || !list || !Text::CachedCast<Text::IList>(list) || GetContainerElementData(list))
        return false;
    // CreateItem asks for the list and again for each of its items, so the answer is stored by
    // block pointer; it would go stale if the list changed during the build.
    if (const auto known = m_headingOutlines.find(list); known != m_headingOutlines.end())
        return known->second;
    bool headings = Quillex::WrittenListTypeOf(*list) == Text::listNone;
    bool any = false;
    // Depth first without recursion: every paragraph under the list must be a heading.
    std::vector<Text::IBlock*> pending;
    for (Text::IBlock* child = list->GetFirstChild(); headings && child; child = child->GetNext())
        pending.push_back(child);
    while (headings && !pending.empty())
    {
        Text::IBlock* block = pending.back();
        pending.pop_back();
        if (Text::CachedCast<Text::IParagraph>(block))
        {
            headings = Quillex::GetOutlineLevel(block) > 0;
            any = true;
            continue;
        }
        if (Text::CachedCast<Text::ITable>(block))
            headings = false;
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            pending.push_back(child);
    }
    headings = headings && any;
    m_headingOutlines.emplace(list, headings);
    return headings;
}

void COdfExportTreeBuilder::FinishItem(IExportItem* item)
{
    if (!item)
        KORV_INTERNAL_ERROR();
    if (item->GetKind() == itemTable)
        m_fixer.Fix(static_cast<CTableExportItem*>(item));
    // A list made anew is cut around the tables of its items once it is whole, at its outermost
    // level (its parent is no list item).
    if (item->GetKind() == itemList && !static_cast<CListExportItem*>(item)->elementData && m_context.lists &&
        item->GetParent() && item->GetParent()->GetKind() != itemListItem)
        MoveTablesOutOfList(*static_cast<CListExportItem*>(item),
                            [this](CListExportItem& list) { return m_context.lists->IdOf(list); });
    // A cell, list item or kept container that holds only one empty paragraph is written empty.
    IExportItem* only = item->GetFirstChild();
    // Read after the steps above, since they can change the children. Two empty paragraphs both
    // stay, because the first has a next one. Detach comes before delete so that the parent keeps
    // no link to the item.
    if (only && !only->GetNext() && only->GetKind() == itemParagraph && !only->HasChildren())
        delete only->Detach();
}
} // namespace Odf
