// The importers of tables, their rows and cells, and of frame sets and frames, which become
// tables of frames.
#include "htmlfilter/htmlattributes.h"
#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlfilter/htmltablegrid.h"
#include "htmlfilter/htmltag.h"

#include "general/rangedexport.h"
#include "general/storage.h"
#include "general/texttools.h"
#include "general/treewriter.h"

#include <text/block.h>
#include <text/body.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>

namespace Html
{
namespace
{
constexpr const char16_t* plainBlockClassName = u"ZVK.Text.Block";
// The sides' style before "frame", "rules" and "border" say more.
constexpr int tableBorderStyle = Text::borderEmboss;

// The loop relies on borderTop and borderRight being the lowest and highest side indexes. Without
// a colour the sides keep what they have.
void SetBorderColor(const CNullableColor& color, Text::CBlockFormat& blockFormat)
{
    if (color.IsNull())
        return;
    for (int side = Text::borderTop; side <= Text::borderRight; ++side)
        blockFormat.Borders[side].Color = color.GetValue();
}


// Gives the importer classes one creation signature, so that tableEntries can hold them as plain
// function pointers.
template <class T> std::unique_ptr<CHTMLTagImporter> Create(const CTagImportContext& context)
{
    return std::make_unique<T>(context);
}

class CHTMLImporter_Table : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;
    // The attributes are turned into formats first and the base is called last, because the base
    // hands both formats to the style index and gives the resulting style's block format to the
    // new block. A format set after that call would not reach the block.
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        for (int side = Text::borderTop; side <= Text::borderRight; ++side)
            blockFormat.Borders[side] = Text::CBorder{tableBorderStyle, {}, 0};
        const CNullableTableFrame frame = GetAttributeTableFrame(u"frame");
        if (!frame.IsNull())
            SetBorderSides(frame.GetValue(), blockFormat);
        // The rules replace what the frame set.
        const CNullableTableRules rules = GetAttributeTableRules(u"rules");
        if (!rules.IsNull())
            SetBorderSides(rules.GetValue(), blockFormat);
        ApplyBackground(GetAttributeColor(u"bgcolor"), charFormat, blockFormat);
        ApplyAlignment(blockFormat);
        const CNullableInt border = GetAttributeInt(u"border");
        if (!border.IsNull())
            for (int side = Text::borderTop; side <= Text::borderRight; ++side)
                blockFormat.Borders[side].Width = Text::measure{Text::unitPixel, border.GetValue()};
        SetBorderColor(GetAttributeColor(u"borderColor"), blockFormat);
        CHTMLNodeTag::OnEnter(charFormat, blockFormat);
    }
    void OnExit() override
    {
        // By now the rows and cells inside are in the tree with the spans they asked for, which
        // the grid needs. When CreateBlock made a plain block instead of a table the cast gives
        // null and no grid is built.
        if (auto* table = dynamic_cast<Text::ITable*>(GetBlock()))
            CTableGridBuilder(table).Build();
        CHTMLTagImporter::OnExit();
        FinishBlock();
    }

protected:
    // A TABLE between a table and its cells nests no table.
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        // The plain block lets the outer table's grid walk pass through: rows below it count as
        // rows of the outer table, and inside a TR its cells join that row. A real table at this
        // place would be an internal error in the walk.
        Text::IBlock* container = m_context.writer->container.Get();
        return AppendBlock(container && Quillex::IsDirectlyInTable(container) ? plainBlockClassName
                                                                              : Text::tableClassName);
    }
};

// TD, TH and TR: the cell features.
template <class Base> class CHTMLCellFeatures : public Base
{
public:
    using Base::Base;
    // As with tables, the formats must be filled before Base::OnEnter. The calls through this->
    // are needed because Base is a template parameter, so its members are not found by plain name
    // lookup.
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        this->ApplyAlignment(blockFormat);
        ApplyBackground(this->GetAttributeColor(u"bgcolor"), charFormat, blockFormat);
        SetBorderColor(this->GetAttributeColor(u"borderColor"), blockFormat);
        Base::OnEnter(charFormat, blockFormat);
    }
};

class CPlainBlock : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;

protected:
    // A row has no object of its own in the table. It is a plain block that IsTableRowBlock knows
    // by the kept TR tag, so that tag must still be there when the table exits.
    Korv::CPtr<Text::IBlock> CreateBlock() override { return AppendBlock(plainBlockClassName); }
};

using CHTMLImporter_Tr = CHTMLCellFeatures<CPlainBlock>;

class CTdBlock : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;

protected:
    // A TD or TH becomes a cell only where the nearest table or cell above is an HTML table.
    // Outside a table, directly inside another cell or directly in a frame set it becomes a plain
    // block, and its spans and width are not read.
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        Text::IBlock* container = m_context.writer->container.Get();
        if (!container || !IsInHtmlTable(container))
            return AppendBlock(plainBlockClassName);
        Korv::CPtr<Text::IBlock> block = AppendBlock(Text::tableCellClassName);
        auto* cell = dynamic_cast<Text::ITableCell*>(block.Get());
        KORV_ASSERT(cell);
        // These are the spans the page asks for. CTableGridBuilder sets the position at the
        // table's exit and may cut the spans to fit.
        cell->SetSpan(Span(u"colSpan", maxColumnSpan), Span(u"rowSpan", maxRowSpan));
        const CNullableLength width = GetAttributeLength(u"width");
        if (!width.IsNull())
            cell->SetWidth(width.GetValue().Unit, width.GetValue().Value);
        return block;
    }

private:
    // A missing attribute counts as 1, and so does 0 or a negative number. A column span of 5000
    // becomes 1000.
    int Span(const char16_t* name, int most) const
    {
        const CNullableInt value = GetAttributeInt(name);
        return value.IsNull() ? 1 : std::clamp(value.GetValue(), 1, most);
    }
};

using CHTMLImporter_Td = CHTMLCellFeatures<CTdBlock>;
} // namespace

// Each side has one bit: 0x10000 top, 0x20000 bottom, 0x40000 left and 0x80000 right. Code 5 is
// therefore 0x10000 + 0x20000 = 0x30000, and a code outside 1 to 8 clears all four.
void SetBorderSides(int value, Text::CBlockFormat& blockFormat)
{
    std::uint32_t sides = 0;
    switch (value)
    {
    case 1: sides = 0x10000; break;
    case 2: sides = 0x20000; break;
    case 3:
    case 4: sides = 0xF0000; break;
    case 5: sides = 0x30000; break;
    case 6: sides = 0x40000; break;
    case 7: sides = 0x80000; break;
    case 8: sides = 0xC0000; break;
    default: break;
    }
    // The four side bits are replaced and the other mask bits stay. Frame code 1 followed by rules
    // code 8 leaves 0xC0000, without the top bit.
    blockFormat.Mask = (blockFormat.Mask & ~0xF0000u) | sides;
}

// Frames of a frame set fill its grid row by row.
class CHTMLImporter_FrameSet : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override
    {
        // The slot names the innermost open frame set, and m_outer links to the one around it.
        // Both must be set before the base call, because CreateBlock, which runs inside it, uses
        // m_outer to find the cell for a nested set.
        m_outer = *m_context.framesetSlot;
        *m_context.framesetSlot = this;
        CHTMLNodeTag::OnEnter(charFormat, blockFormat);
    }
    void OnExit() override
    {
        if (!m_table)
            KORV_INTERNAL_ERROR();
        // The table takes the size announced by "cols" and "rows", whatever number of frames came.
        m_table->SetSize(m_columns, m_rows);
        *m_context.framesetSlot = m_outer;
        CHTMLTagImporter::OnExit();
        FinishBlock();
    }
    // Hands out cells from left to right, then down. With 2 columns the calls give (0,0), (1,0),
    // (0,1). The cell is appended to m_table directly, so the writer's container plays no part in
    // where it lands.
    Korv::CPtr<Text::IBlock> NextFrameCell()
    {
        // m_cellColumn starts at -1, so the first call lands on column 0 without starting a new
        // row. That needs at least one column, which CountItems ensures.
        if (++m_cellColumn == m_columns)
        {
            ++m_cellRow;
            m_cellColumn = 0;
        }
        Korv::CPtr<Text::ITableCell> cell = Korv::CreateObject<Text::ITableCell>(Text::tableCellClassName);
        m_table->AppendChild(cell.Get());
        cell->SetPosition(m_cellColumn, m_cellRow);
        cell->SetSpan(1, 1);
        return Korv::CPtr<Text::IBlock>(cell.Get());
    }

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        m_table = Korv::CreateObject<Text::ITable>(Text::tableClassName);
        if (m_outer)
        {
            // A nested set takes the next cell of the outer one. Its table does not go through the
            // writer here, so the container has to be set by hand.
            m_outer->NextFrameCell()->AppendChild(m_table.Get());
            m_context.writer->SetContainer(m_table.Get());
        }
        else
            m_context.writer->AppendChild(m_table.Get());
        m_columns = CountItems(u"cols");
        m_rows = CountItems(u"rows");
        m_cellColumn = -1;
        m_cellRow = 0;
        return Korv::CPtr<Text::IBlock>(m_table.Get());
    }
    // The FRAMESET tag is not kept.
    void FinishBlock() override
    {
        // The tag put there on entry serves while the set is open: IsInHtmlTable reads it and
        // answers false, so a TD directly in a frame set makes no cell.
        m_table->SetAttribute(Quillex::rangedAttributeName, nullptr);
        m_context.writer->SetContainer(m_table->GetParent());
    }

private:
    // A missing attribute counts as one item, and an empty list is raised to one, so neither
    // dimension of the grid is ever 0.
    int CountItems(const char16_t* name) const
    {
        CNullableStringList list;
        list.SetFromBstr(GetElementAttribute(*m_context.page, m_context.element, name, 0));
        return list.IsNull() ? 1 : std::max(1, list.GetValue().GetSize());
    }

    Korv::CPtr<Text::ITable> m_table;
    int m_columns = 1;
    int m_rows = 1;
    int m_cellColumn = -1;
    int m_cellRow = 0;
    CHTMLImporter_FrameSet* m_outer = nullptr;
};

namespace
{
// Serves FRAME and IFRAME alike; what decides is whether a frame set is open. Inside one the
// element takes the set's next cell, elsewhere it gets a plain block in the text flow.
class CHTMLImporter_Frame : public CHTMLNodeTag
{
public:
    using CHTMLNodeTag::CHTMLNodeTag;

protected:
    Korv::CPtr<Text::IBlock> CreateBlock() override
    {
        if (CHTMLImporter_FrameSet* frameSet = *m_context.framesetSlot)
        {
            Korv::CPtr<Text::IBlock> cell = frameSet->NextFrameCell();
            m_context.writer->SetContainer(cell.Get());
            return cell;
        }
        return AppendBlock(plainBlockClassName);
    }
    // The frame's page is loaded into the frame after the walk; the FRAME tag is not kept.
    void FinishBlock() override
    {
        // The frame object is added at exit, so it comes after anything the element's own content
        // put into the block.
        Text::IBlock* block = GetBlock();
        block->SetAttribute(Quillex::rangedAttributeName, nullptr);
        Korv::CPtr<Text::IBlock> frame = Korv::CreateObject<Text::IBlock>(Text::frameClassName);
        block->AppendChild(frame.Get());
        m_context.writer->AddPendingObject(frame.Get());
        // A missing "src" is stored as an empty string, so the frame carries the source attribute
        // in either case.
        const CNullableString source = GetAttributeString(u"src");
        Korv::CPtr<Quillex::CStringStorage> storage(
            new Quillex::CStringStorage(source.IsNull() ? Korv::CUnicodeString() : source.GetValue(), true));
        frame->SetAttribute(frameSourceName, storage.Get());
        // For a frame in a set the parent is the set's table, for one outside the block around it.
        m_context.writer->SetContainer(block->GetParent());
    }
};

// The order is free, since CHtmlTagTable sorts its entries. A name must not be listed twice across
// the tag lists, because which of two equal entries the search finds would be left open.
const CHtmlTagEntry tableEntries[] = {
    {u"TABLE", &Create<CHTMLImporter_Table>},
    {u"TR", &Create<CHTMLImporter_Tr>},
    {u"TD", &Create<CHTMLImporter_Td>},
    {u"TH", &Create<CHTMLImporter_Td>},
    {u"FRAMESET", &Create<CHTMLImporter_FrameSet>},
    {u"FRAME", &Create<CHTMLImporter_Frame>},
    {u"IFRAME", &Create<CHTMLImporter_Frame>},
};
} // namespace

std::span<const CHtmlTagEntry> GetTableTagEntries()
{
    return tableEntries;
}
} // namespace Html
